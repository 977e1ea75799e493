// The Swatches palette's second list: its sections, the texts of its
// headers and rows, the hover a drag keeps, and what drops on rows, cells
// and headers do to the library.
#include "Brenlow/models/window-controller/WexoSwatchesSecondList.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Brenlow/models/window-controller/WexoSwatchesPaletteModel.h"
#include "Brenlow/models/window-controller/WexoSwatchesVM.h"
#include "platform/main_queue.h"

namespace brenlow {
namespace {

WexoSwatch colour(std::string id, std::string hex, std::optional<std::string> group = std::nullopt) {
  // The id is copied, not moved, because the name on the next line is built from it.
  WexoSwatch s{id};
  s.name = "Swatch " + id;
  s.hex = std::move(hex);
  s.group = std::move(group);
  return s;
}

// "id/group" in library order, "id" for an ungrouped swatch.
std::string order(const WexoSwatchesVM& vm) {
  std::string out;
  for (const WexoSwatch& s : vm.swatches()) {
    // With None, a and a Warm b this gives "none a b/Warm", so one string comparison checks both
    // order and grouping.
    out += (out.empty() ? "" : " ") + s.id + (s.group ? "/" + *s.group : std::string());
  }
  return out;
}

// Drains until a pass runs nothing, since a task may post another. Drops change the library only
// once this has run.
void settle() {
  while (platform::drain_main_queue() > 0) {
  }
}

class SecondList : public ::testing::Test {
 protected:
  // The members below are already built when this body runs, so the list and palette must pick up
  // swatches set after their construction.
  SecondList() {
    platform::mark_main_thread();
    vm.swatches.set({colour("none", "none"), colour("a", "#FF0000"), colour("b", "#00FF00", "Warm"),
                     colour("c", "#0000FF", "Warm"), colour("d", "#FFFF00", "Cool")});
    vm.declaredGroups.set({"Warm", "Cool", "Empty"});
  }
  // Each of these three is built from the one before it, so their order matters for construction
  // and, in reverse, for destruction.
  WexoSwatchesVM vm;
  WexoSwatchesPaletteModel palette{vm};
  WexoSwatchesSecondList list{palette};
};

TEST_F(SecondList, sections_put_ungrouped_first_and_keep_a_collapsed_header_with_its_count) {
  palette.collapsedGroups = {"Warm"};
  const std::vector<WexoSecondListSection> got = list.sections();
  ASSERT_EQ(got.size(), 4u);
  EXPECT_FALSE(got[0].header) << "the ungrouped swatches have no header";
  ASSERT_EQ(got[0].rows.size(), 2u);
  EXPECT_EQ(got[0].rows[1].swatchId, "a");
  ASSERT_TRUE(got[1].header);
  EXPECT_EQ(got[1].header->groupName, "Warm");
  EXPECT_EQ(got[1].header->groupCount, 2) << "collapsing keeps the count";
  EXPECT_TRUE(got[1].header->groupCollapsed);
  EXPECT_TRUE(got[1].rows.empty()) << "a collapsed group shows no rows";
  EXPECT_EQ(got[2].header->groupName, "Cool");
  EXPECT_EQ(got[2].rows.size(), 1u);
  EXPECT_EQ(got[3].header->groupName, "Empty");
  EXPECT_EQ(got[3].header->groupCount, 0);

  palette.showFind = true;
  // Lower case and without "#", this matches only d's "#FFFF00". Groups with no match drop out,
  // including the collapsed Warm and the declared but unused Empty.
  palette.findText = "ffff00";
  const std::vector<WexoSecondListSection> found = list.sections();
  ASSERT_EQ(found.size(), 1u) << "the find filter leaves one section";
  EXPECT_EQ(found[0].header->groupName, "Cool");
  EXPECT_EQ(found[0].header->groupCount, 1);
}

TEST_F(SecondList, texts_of_headers_rows_and_chips) {
  // The argument is the collapsed state, so the text names what a click would do next.
  EXPECT_EQ(WexoSwatchesSecondList::headerTooltip(true), "Show the swatches of this group");
  EXPECT_EQ(WexoSwatchesSecondList::headerTooltip(false), "Hide the swatches of this group");
  EXPECT_EQ(WexoSwatchesSecondList::usageTooltip(0), "") << "an unused swatch shows no count";
  EXPECT_EQ(WexoSwatchesSecondList::usageTooltip(3), "Used by 3 paint(s) in this document");
  EXPECT_EQ(WexoSwatchesSecondList::chipSize(0), 16);
  EXPECT_EQ(WexoSwatchesSecondList::chipSize(1), 16);
  EXPECT_EQ(WexoSwatchesSecondList::chipSize(2), 28);
}

TEST_F(SecondList, one_hover_at_a_time_and_a_late_leave_keeps_the_newer_hover) {
  list.setTargeted("a", true);
  EXPECT_TRUE(list.targeted("a"));
  list.setTargeted("b", true);
  EXPECT_FALSE(list.targeted("a")) << "only one drop indicator shows";
  EXPECT_TRUE(list.targeted("b"));
  // A leave clears the hover only when it names the current target. During a drag the next row's
  // enter can arrive before the old row's leave, and an unconditional clear would lose the new
  // indicator.
  list.setTargeted("a", false);
  EXPECT_EQ(list.dropTargetID, "b") << "a's leave arriving after b's enter keeps b";
  list.setTargeted("b", false);
  EXPECT_FALSE(list.dropTargetID);
}

TEST_F(SecondList, drops_on_rows_and_headers) {
  struct Case {
    const char* what;
    std::string find;
    bool showFind;
    bool onHeader;
    std::string target;  // a swatch id, or a group for a header
    std::optional<std::string> dropped;
    bool taken;
    std::string after;
  };
  const std::string unchanged = "none a b/Warm c/Warm d/Cool";
  // The returned flag says whether the drop was accepted, not whether anything moved: a swatch
  // dropped onto itself and an unknown id are taken but change nothing. A row drop inserts before
  // the target and adopts its group, so d on b becomes d/Warm ahead of b, while None moves but
  // stays ungrouped. A header drop appends to the group. Any non-blank find text refuses the drop,
  // even with the find row hidden.
  const std::vector<Case> cases = {
      {"before a swatch of another group", "", false, false, "b", "d", true, "none a d/Warm b/Warm c/Warm"},
      {"the none swatch keeps no group", "", false, false, "c", "none", true, "a b/Warm none c/Warm d/Cool"},
      {"onto itself", "", false, false, "b", "b", true, unchanged},
      {"an unknown id", "", false, false, "b", "zz", true, unchanged},
      {"no text", "", false, false, "b", std::nullopt, false, unchanged},
      {"while filtered", "warm", true, false, "b", "d", false, unchanged},
      {"while the hidden find row still holds a query", "warm", false, false, "b", "d", false, unchanged},
      {"a query of blanks is no query", " \t ", true, false, "b", "d", true, "none a d/Warm b/Warm c/Warm"},
      {"into a group", "", false, true, "Cool", "a", true, "none b/Warm c/Warm d/Cool a/Cool"},
      {"into a group while filtered", "a", false, true, "Cool", "a", false, unchanged},
      {"into a group without text", "", false, true, "Cool", std::nullopt, false, unchanged},
  };
  for (const Case& c : cases) {
    // The library is restored for each case, because an accepted move from the previous one would
    // change the starting order.
    vm.swatches.set({colour("none", "none"), colour("a", "#FF0000"), colour("b", "#00FF00", "Warm"),
                     colour("c", "#0000FF", "Warm"), colour("d", "#FFFF00", "Cool")});
    palette.findText = c.find;
    palette.showFind = c.showFind;
    list.setTargeted(c.target, true);
    const bool taken = c.onHeader ? list.dropOnHeader(c.target, c.dropped) : list.dropOnSwatch(c.target, c.dropped);
    EXPECT_EQ(taken, c.taken) << c.what;
    if (!c.onHeader) EXPECT_FALSE(list.dropTargetID) << c.what << ": a drop ends the hover";
    // Header drops are not checked for ending the hover, so it is cleared here to keep it out of
    // the next case.
    list.dropTargetID.reset();
    // Compared before the queue runs: the answer to the drop comes at once, but the library must
    // not change while the drop is still being handled.
    EXPECT_EQ(order(vm), unchanged) << c.what << ": the move waits for the main queue";
    settle();
    EXPECT_EQ(order(vm), c.after) << c.what;
  }
}

TEST(SecondListLifetime, a_drop_whose_list_is_gone_changes_nothing) {
  platform::mark_main_thread();
  WexoSwatchesVM vm;
  vm.swatches.set({colour("a", "#FF0000"), colour("b", "#00FF00")});
  WexoSwatchesPaletteModel palette(vm);
  {
    // The inner scope destroys the list while its move is still queued. The queued task must
    // notice that and do nothing; had it run, b would stand before a. The palette and swatches
    // outlive it, so only the list's end is tested.
    WexoSwatchesSecondList list(palette);
    ASSERT_TRUE(list.dropOnSwatch("a", "b"));
  }
  settle();
  EXPECT_EQ(order(vm), "a b");
}

}  // namespace
}  // namespace brenlow
