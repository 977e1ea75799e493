// The Calculations dialog: which entries each kind reads and refuses, the
// source pop-ups' rules, and Alt's Reset.
#include <gtest/gtest.h>

#include <optional>

#include "Brenlow/models/dialogs/WexoCalculateDialog.h"

namespace brenlow {
namespace {

using Slot = WexoCalculateDialog::Slot;
using K = WexoCalculateKind;

std::vector<WexoCalculateDoc> docs() {
  return {{0, "first", {"Red", "Green", "Blue", "Alpha 1"}}, {1, "second", {"Red", "Green", "Blue"}}, {2, "gray", {"Gray"}}};
}

// Each row fills all four entries, often with text that its kind must not read, so a row passes
// only if the unread entries are neither checked nor copied into the request.
TEST(CalculateDialog, ok_reads_only_the_kinds_entries_and_names_the_first_bad_one) {
  struct Case {
    K kind;
    const char* scale;
    const char* offset;
    const char* percent;
    const char* level;
    const char* message;  // null: applied
  };
  // In the first row both scale and offset are out of range and the sentence names scale, so scale
  // is checked first. The second row moves scale to its upper limit, 2000, and offset is then the
  // one named. The "x" entries stand where the kind does not read them.
  const Case cases[] = {
      {K::add, "2001", "999", "50", "0", "Scale must be a whole number from 1000 to 2000."},
      {K::add, "2000", "999", "50", "0", "Offset must be a whole number from -255 to 255."},
      {K::subtract, "1000", "-255", "0", "0", nullptr},
      {K::blend, "0", "0", "0", "0", "Percent must be a whole number from 1 to 99."},
      {K::blend, "0", "0", "100", "0", "Percent must be a whole number from 1 to 99."},
      {K::blend, "x", "x", "99", "x", nullptr},
      {K::constant, "x", "x", "x", "256", "Level must be a whole number from 0 to 255."},
      {K::constant, "x", "x", "x", "-1", "Level must be a whole number from 0 to 255."},
      {K::constant, "x", "x", "x", "255", nullptr},
      {K::multiply, "x", "x", "x", "x", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(blendingTitle(c.kind) + " " + c.scale + " " + c.offset + " " + c.percent + " " + c.level);
    // The optional stays empty unless the apply closure runs, which is how a refusal is told apart
    // from a request full of defaults.
    std::optional<WexoCalculateRequest> applied;
    WexoCalculateDialog dialog(c.kind, docs(), {1, 0}, [&](const auto& r) { applied = r; }, nullptr);
    dialog.scaleText = c.scale, dialog.offsetText = c.offset, dialog.percentText = c.percent, dialog.levelText = c.level;
    dialog.ok();
    if (c.message) {
      EXPECT_FALSE(applied);
      EXPECT_EQ(dialog.validationMessage(), c.message);
      continue;
    }
    ASSERT_TRUE(applied);
    EXPECT_EQ(applied->kind, c.kind);
    EXPECT_EQ(applied->source1, (WexoCalculateSource{1, 0}));
    // Entries that a kind does not read come back as 1000, 0, 50 and 0, whatever was typed. The
    // conditional operator evaluates only the branch it picks, so std::stoll never sees an "x", on
    // which it would throw.
    const bool numbers = c.kind == K::add || c.kind == K::subtract;
    EXPECT_EQ(applied->scale, numbers ? std::stoll(c.scale) : 1000);
    EXPECT_EQ(applied->offset, numbers ? std::stoll(c.offset) : 0);
    EXPECT_EQ(applied->percent, c.kind == K::blend ? std::stoll(c.percent) : 50);
    EXPECT_EQ(applied->level, c.kind == K::constant ? std::stoll(c.level) : 0);
  }
}

TEST(CalculateDialog, rows_follow_the_kind_and_a_document_without_the_channel_falls_back_to_the_first) {
  EXPECT_EQ(WexoCalculateDialog(K::composite, docs(), {}, nullptr, nullptr).sourceRows().size(), 3u);
  EXPECT_TRUE(WexoCalculateDialog(K::constant, docs(), {}, nullptr, nullptr).sourceRows().empty());
  EXPECT_EQ(WexoCalculateDialog(K::duplicate, docs(), {}, nullptr, nullptr).sourceRows().front().second, "Source:");
  EXPECT_TRUE(WexoCalculateDialog(K::subtract, docs(), {}, nullptr, nullptr).showsScaleAndOffset());
  EXPECT_FALSE(WexoCalculateDialog(K::overlay, docs(), {}, nullptr, nullptr).showsScaleAndOffset());

  WexoCalculateDialog dialog(K::overlay, docs(), {0, 0}, nullptr, nullptr);
  // Index 3 is "Alpha 1", which only document 0 has. Document 1 ends at index 2, so the switch
  // drops the choice to channel 0.
  dialog.chooseChannel(Slot::source2, 3);
  dialog.chooseDoc(Slot::source2, 1);
  EXPECT_EQ(dialog.source(Slot::source2).channel, 0) << "the second document has no fourth channel";
  dialog.chooseChannel(Slot::source2, 2);
  dialog.chooseDoc(Slot::source2, 0);
  EXPECT_EQ(dialog.source(Slot::source2).channel, 2) << "kept where the document has it";
  // No document in the list has index 7, so the channel shown is 0 and not the 2 chosen before.
  dialog.chooseDoc(Slot::source2, 7);
  EXPECT_EQ(dialog.shownChannel(Slot::source2), 0);
}

TEST(CalculateDialog, a_pop_up_choice_clears_the_sentence_typing_does_not_and_reset_goes_to_the_first_document) {
  std::optional<WexoCalculateRequest> applied;
  int cancels = 0;
  WexoCalculateDialog dialog(K::duplicate, docs(), {1, 2}, [&](const auto& r) { applied = r; }, [&] { ++cancels; });
  dialog.invert = true;
  dialog.ok();
  ASSERT_TRUE(applied);
  EXPECT_TRUE(applied->invert);

  WexoCalculateDialog blend(K::blend, docs(), {1, 2}, [&](const auto& r) { applied = r; }, [&] { ++cancels; });
  blend.invert = true;
  // Zero is below Blend's range of 1 to 99, so this OK leaves a sentence behind. Typing a good
  // value does not remove it; the pop-up choice further down does.
  blend.percentText = "0";
  blend.ok();
  blend.percentText = "5";
  EXPECT_TRUE(blend.validationMessage());
  blend.chooseChannel(Slot::source1, 1);
  EXPECT_FALSE(blend.validationMessage());
  // The Duplicate dialog above wrote to the same optional, so it is emptied first; otherwise the
  // assertion after OK could pass on the old request.
  applied.reset();
  blend.ok();
  ASSERT_TRUE(applied);
  EXPECT_FALSE(applied->invert) << "Invert is Duplicate's only";
  // With Option held the shared button resets instead of cancelling. The sources go to document 0,
  // channel 0, and not back to the {1, 2} the dialog opened with.
  blend.setOptionHeld(true);
  blend.cancelOrReset();
  EXPECT_EQ(blend.source(Slot::source1), (WexoCalculateSource{0, 0}));
  EXPECT_EQ(blend.source(Slot::back), (WexoCalculateSource{0, 0}));
  EXPECT_EQ(blend.percentText, "50");
  EXPECT_EQ(cancels, 0);
  blend.setOptionHeld(false);
  blend.cancelOrReset();
  EXPECT_EQ(cancels, 1);
}

}  // namespace
}  // namespace brenlow
