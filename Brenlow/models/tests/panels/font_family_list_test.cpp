// The font family picker's list: its split into recents and all families,
// the search and the category filters, the keys, the sample text, the live
// preview on hover and the choice, and the entries a picker is fed.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Brenlow/models/palettes/font_menu_state.h"
#include "Brenlow/models/text/WexoFontFamilyList.h"
#include "Brenlow/models/text/WexoFontPreview.h"
#include "Brenlow/models/text/font_family_collation.h"
#include "Brenlow/models/text/font_list_entries.h"
#include "Brenlow/models/window-state/WexoEditorEngine.h"
#include "platform/main_queue.h"
#include "platform/timer.h"
#include "platform/user_defaults.h"
#include "testing/temp_dir.h"

namespace brenlow {
namespace {

using namespace std::chrono_literals;
using Names = std::vector<std::string>;

// The marker entries travel in the same list as the family names, so they are turned into strings
// once for use in the expected lists.
const std::string kHeader(kRecentHeaderEntry), kSeparator(kRecentSeparatorEntry), kMixed(kMixedFamilyEntry);

// Writes down the preview calls in order as short texts, so a test can compare the whole sequence.
// An end without a family is recorded as "end -", which tells restoring the text from ending on a
// chosen font.
class RecordingEngine : public WexoEditorEngine {
 public:
  void setActivePaintTarget(SVGPanelEnumColorType) override {}
  bool bridge_ready() const override { return true; }
  void js_font_preview_begin_now() override { calls.push_back("begin"); }
  void js_font_preview_apply_now(std::string_view f) override { calls.push_back("apply " + std::string(f)); }
  void js_font_preview_end_now(const std::optional<std::string>& f) override {
    calls.push_back("end " + f.value_or("-"));
  }
  Names calls;
};

// Lists made by one test share the defaults, the preview, the engine and the chosen and dismissed
// records, so a second list sees what the first left behind. Members are built in order: the
// directory comes before the defaults file in it, and the clock before the preview that reads it.
class FontFamilyList : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::mark_main_thread();
    // Work still queued by an earlier test is run now, so that it cannot land in the middle of
    // this one.
    platform::drain_main_queue();
  }
  // The setup holds raw pointers to fixture members and callbacks that capture the fixture, so a
  // list must not outlive it. Tests keep their lists in local variables, which go first.
  std::unique_ptr<WexoFontFamilyList> list(Names families, std::string selection = "Arial",
                                           std::string previewText = "Hello") {
    WexoFontFamilyList::Setup setup;
    setup.families = std::move(families);
    setup.selection = std::move(selection);
    setup.previewText = std::move(previewText);
    setup.bridge = engine;
    setup.onChoose = [this](const std::string& f) { chosen.push_back(f); };
    setup.dismiss = [this] { ++dismissed; };
    setup.defaults = &defaults;
    setup.preview = &preview;
    // Fixed answers replace the real font facts, so the category filters give the same rows
    // whatever fonts are installed.
    setup.facts.has_variants = [](const std::string& f) { return f == "Arial" || f == "DejaVu Sans"; };
    setup.facts.is_variable = [](const std::string& f) { return f == "Inter"; };
    setup.facts.has_colour = [](const std::string& f) { return f == "Noto Color Emoji"; };
    setup.facts.warm = [this](Names f) { warmed = std::move(f); };
    return std::make_unique<WexoFontFamilyList>(std::move(setup));
  }
  // Recents Marion and Arial; Arial is also first of all families.
  Names standard() {
    return {kHeader, "Marion", "Arial", kSeparator, kMixed, "Arial", "Arial Narrow", "DejaVu Sans",
            "Inter", "Marion", "Noto Color Emoji", "Zapfino"};
  }

  korvi::testing::TempDir dir;
  platform::UserDefaults defaults{dir / "defaults.json"};
  platform::ManualTimerClock clock;
  // Time comes from the manual clock, so tests move it forward themselves instead of sleeping.
  WexoFontPreview preview{{[this] { return clock.now(); }, nullptr, [](std::string_view) {}}};
  std::shared_ptr<RecordingEngine> engine = std::make_shared<RecordingEngine>();
  Names chosen, warmed;
  int dismissed = 0;
};

// The header opens the recents and the separator closes them; names before the header or after the
// separator belong to all families. With no separator, the recents run to the end of the list.
// Marker entries are dropped wherever they stand, even an unknown one that starts with the same
// control character.
TEST_F(FontFamilyList, entries_split_into_recents_and_all_families_without_markers) {
  struct Case {
    Names families, recents, all;
  } cases[] = {
      {{kHeader, "A", "B", kSeparator, "B", "C"}, {"A", "B"}, {"B", "C"}},
      {{kMixed, kHeader, "A", kSeparator, kMixed, "C"}, {"A"}, {"C"}},
      {{"C", kHeader, "A"}, {"A"}, {"C"}},
      {{"\x1dother", "C"}, {}, {"C"}},
      {{}, {}, {}},
  };
  for (const Case& c : cases) {
    const auto [recents, all] = WexoFontFamilyList::splitRecents(c.families);
    EXPECT_EQ(recents, c.recents);
    EXPECT_EQ(all, c.all);
  }
}

// The query is trimmed and matched anywhere in the name, so "ari" finds Marion as well as Arial. A
// blank query shows everything. Case is folded for accented letters too, but plain "eric" does not
// find the accented name, nor the reverse.
TEST_F(FontFamilyList, the_search_finds_substrings_ignoring_case_but_not_accents) {
  struct Case {
    std::string query;
    Names recents, all;
  } cases[] = {
      {"ari", {"Marion", "Arial"}, {"Arial", "Arial Narrow", "Marion"}},
      {"ARI", {"Marion", "Arial"}, {"Arial", "Arial Narrow", "Marion"}},
      {" \tari ", {"Marion", "Arial"}, {"Arial", "Arial Narrow", "Marion"}},
      {"   ", {"Marion", "Arial"}, {"Arial", "Arial Narrow", "DejaVu Sans", "Inter", "Marion", "Noto Color Emoji",
                                    "Zapfino", "\u00c9ric", "Eric"}},
      {"eric", {}, {"Eric"}},
      {"\u00c9RIC", {}, {"\u00c9ric"}},
      // The same letter composed and decomposed.
      {"E\u0301ric", {}, {"\u00c9ric"}},
      {"zz", {}, {}},
  };
  Names families = standard();
  families.push_back("\u00c9ric");
  families.push_back("Eric");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    auto l = list(families);
    l->setQuery(c.query);
    EXPECT_EQ(l->visibleRecents(), c.recents);
    EXPECT_EQ(l->visibleFamilies(), c.all);
  }
}

TEST_F(FontFamilyList, the_category_filters_and_is_shared_by_the_next_list_through_the_defaults) {
  auto first = list(standard());
  EXPECT_EQ(first->category(), WexoFontFamilyCategory::all);
  first->setCategory(WexoFontFamilyCategory::variants);
  EXPECT_EQ(first->visibleRecents(), (Names{"Arial"}));
  EXPECT_EQ(first->visibleFamilies(), (Names{"Arial", "DejaVu Sans"}));
  first->setCategory(WexoFontFamilyCategory::variable);
  EXPECT_EQ(first->visibleRecents(), Names{});
  // The variable category also lets the colour family through, although it is not reported as
  // variable.
  EXPECT_EQ(first->visibleFamilies(), (Names{"Inter", "Noto Color Emoji"}));
  EXPECT_EQ(defaults.get_string(WexoFontFamilyList::kCategoryKey, ""), "variable");
  // A new list reads the category back from the shared defaults, without being told of it by the
  // first.
  EXPECT_EQ(list(standard())->category(), WexoFontFamilyCategory::variable);
  // Stored text must match a raw value exactly: the capital in "Variable", an empty string and an
  // unknown word all fall back to showing all families.
  for (const char* stored : {"Variable", "", "colour"}) {
    defaults.set(WexoFontFamilyList::kCategoryKey, stored);
    EXPECT_EQ(list(standard())->category(), WexoFontFamilyCategory::all) << stored;
  }
  // Writing a category out and reading it back must give the same one, or a stored choice would be
  // lost at the next opening.
  for (const WexoFontFamilyCategoryRow& row : fontFamilyCategoryRows()) {
    EXPECT_EQ(fontFamilyCategoryFromRaw(rawValue(row.category)), row.category);
  }
}

TEST_F(FontFamilyList, opening_arms_the_preview_makes_the_selection_active_and_warms_every_family) {
  auto l = list(standard(), "Inter");
  // Until the list appears it shows the fallback word; the preview text is taken up by appear.
  EXPECT_EQ(l->sample(), "Sample");
  // The result is the row to scroll to, with the section in front: "a:" for all families and "r:"
  // for recents. Inter is not among the recents, so its row is in the full section.
  EXPECT_EQ(l->appear(), "a:Inter");
  EXPECT_TRUE(fontFamilyListOpen);
  EXPECT_EQ(l->active(), "Inter");
  EXPECT_EQ(l->sample(), "Hello");
  EXPECT_EQ(engine->calls, (Names{"begin"})) << "the selection is not previewed";
  // Families go to the warming call in list order with the markers removed. Marion and Arial
  // appear twice because they are both recent and in the full list.
  EXPECT_EQ(warmed, (Names{"Marion", "Arial", "Arial", "Arial Narrow", "DejaVu Sans", "Inter", "Marion",
                           "Noto Color Emoji", "Zapfino"}));
  l->disappear();
  EXPECT_FALSE(fontFamilyListOpen);
  // A mixed selection leaves no row active and nothing to centre.
  auto mixed = list(standard(), kMixed);
  EXPECT_EQ(mixed->appear(), std::nullopt);
  EXPECT_EQ(mixed->active(), std::nullopt);
  mixed->disappear();
}

// The rows of both sections form one sequence, recents first. Arial has a row in each, so the
// family name alone cannot say where the keys are: the active family stays Arial while the scroll
// target moves from "r:Arial" to "a:Arial". Up on the first row stays there.
TEST_F(FontFamilyList, arrow_keys_walk_the_visible_rows_clamped_and_scroll_to_each_section) {
  struct Step {
    WexoFontFamilyList::Key key;
    std::optional<std::string> scroll, active;
  };
  using K = WexoFontFamilyList::Key;
  const std::vector<Step> from_none_down = {
      {K::down, "r:Marion", "Marion"},
      {K::down, "r:Arial", "Arial"},
      // Arial again, now in all families, and on past it.
      {K::down, "a:Arial", "Arial"},
      {K::down, "a:Arial Narrow", "Arial Narrow"},
      {K::up, "a:Arial", "Arial"},
      {K::up, "r:Arial", "Arial"},
      {K::up, "r:Marion", "Marion"},
      {K::up, "r:Marion", "Marion"},
  };
  auto l = list(standard(), kMixed);
  l->appear();
  for (const Step& s : from_none_down) EXPECT_EQ(l->handleKey(s.key), s.scroll);
  EXPECT_EQ(l->active(), "Marion");
  // Up with no active row takes the last row; Down there stays.
  auto other = list(standard(), kMixed);
  other->appear();
  EXPECT_EQ(other->handleKey(K::up), "a:Zapfino");
  EXPECT_EQ(other->handleKey(K::down), "a:Zapfino");
  // Nothing visible: the keys do nothing and Return commits nothing.
  other->setQuery("zz");
  // Filtering away every row clears the active family, which is why the keys below have nothing to
  // act on.
  EXPECT_EQ(other->active(), std::nullopt);
  EXPECT_EQ(other->handleKey(K::down), std::nullopt);
  other->handleKey(K::enter);
  EXPECT_TRUE(chosen.empty());
  other->handleKey(K::escape);
  EXPECT_EQ(dismissed, 1);
}

// DejaVu Sans has variants, so it survives the category change. The query "arial" hides it and the
// first visible row, Arial, takes over, and it stays active when the filters are widened again.
// The engine has seen just the begin call, since filtering must not restyle the user's text.
TEST_F(FontFamilyList, a_filter_change_keeps_a_visible_active_row_else_takes_the_first_without_preview) {
  auto l = list(standard(), "DejaVu Sans");
  l->appear();
  l->setCategory(WexoFontFamilyCategory::variants);
  EXPECT_EQ(l->active(), "DejaVu Sans");
  l->setQuery("arial");
  EXPECT_EQ(l->active(), "Arial");
  EXPECT_EQ(engine->calls, (Names{"begin"}));
  l->setQuery("");
  l->setCategory(WexoFontFamilyCategory::all);
  EXPECT_EQ(l->active(), "Arial");
}

TEST_F(FontFamilyList, hovering_previews_each_new_row_escape_restores_and_a_choice_commits_nothing_here) {
  auto l = list(standard());
  l->appear();
  l->activate("Inter");
  clock.advance(100ms);
  l->activate("Zapfino");
  clock.advance(100ms);
  // Activating the row that is already active sends no second apply.
  l->activate("Zapfino");
  EXPECT_EQ(engine->calls, (Names{"begin", "apply Inter", "apply Zapfino"}));
  // Escape closes the list; going away without a choice restores the text.
  l->handleKey(WexoFontFamilyList::Key::escape);
  l->disappear();
  // The end call carries no family, which means the text goes back to what it was before the
  // preview.
  EXPECT_EQ(engine->calls.back(), "end -");
  EXPECT_TRUE(chosen.empty());
  // A choice goes to the picker, and going away then restores nothing.
  auto again = list(standard());
  again->appear();
  again->activate("Inter");
  again->handleKey(WexoFontFamilyList::Key::enter);
  EXPECT_EQ(chosen, (Names{"Inter"}));
  EXPECT_TRUE(again->committed());
  // The count is taken after the choice, so an end call sent by disappear would show up as a
  // difference.
  const std::size_t calls = engine->calls.size();
  again->disappear();
  EXPECT_EQ(engine->calls.size(), calls);
}

// Runs of white space, line breaks included, become one space and the ends are trimmed before the
// cut. "hello wor ld" cut to ten characters ends in a space, which is removed too, leaving nine.
// Text with no words gives the fallback word.
TEST_F(FontFamilyList, the_sample_is_the_first_ten_characters_of_the_words) {
  struct Case {
    std::string text, sample;
  } cases[] = {
      {"  hello   world\n\n again  ", "hello worl"},
      {"hello wor ld", "hello wor"},
      {"", "Sample"},
      {" \n\t\u2028 ", "Sample"},
      // Characters as the reader sees them: an accent and its letter are one.
      {"e\u0301t\u00e9\u00a0\u00e0 la plage", "e\u0301t\u00e9 \u00e0 la p"},
      {"\U0001F600x", "\U0001F600x"},
  };
  for (const Case& c : cases) EXPECT_EQ(WexoFontFamilyList::sampleText(c.text), c.sample) << c.text;
  auto l = list(standard());
  l->appear();
  // A text set while the list is open changes the sample at once, under the same ten character
  // limit.
  l->setPreviewText("Quick brown");
  EXPECT_EQ(l->sample(), "Quick brow");
  // Blank text gives way to the fallback, but text with content comes back with its spaces
  // untouched. An empty text with no fallback stays empty.
  EXPECT_EQ(nonBlankOr("  \n", std::string("Helvetica")), "Helvetica");
  EXPECT_EQ(nonBlankOr(" Inter ", std::string("Helvetica")), " Inter ");
  EXPECT_EQ(nonBlankOr("", std::nullopt), "");
}

// The selected family is added when it is not installed, as Inter is in the first case, but a
// marker as the selection is never listed as a family. Empty and repeated names are dropped. With
// no recents there is no header or separator, and with nothing installed and nothing selected four
// common families stand in.
TEST_F(FontFamilyList, the_picker_entries_put_mixed_and_recents_first_and_sort_the_rest_for_display) {
  struct Case {
    Names installed;
    std::string selected;
    bool mixed;
    Names recents, entries;
  } cases[] = {
      {{"Zapfino", "arial", "Font 10", "Font 2", "", "Arial Black", "Zapfino"},
       "Inter",
       true,
       {"Zapfino"},
       {kMixed, kHeader, "Zapfino", kSeparator, "arial", "Arial Black", "Font 2", "Font 10", "Inter", "Zapfino"}},
      {{}, "", false, {}, {"Arial", "Courier", "Helvetica", "Times New Roman"}},
      {{"B", "A"}, kMixed, false, {}, {"A", "B"}},
      {{"B", "\u00c9cole", "Ecole", "F"}, "\x1dx", false, {}, {"B", "Ecole", "\u00c9cole", "F"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fontFamilyPickerEntries(c.installed, c.selected, c.mixed, c.recents), c.entries) << c.selected;
  }
  // Case is ignored and digits compare as numbers, so 9 comes before 10; comparing character by
  // character would put "10" first.
  EXPECT_TRUE(familyOrderedBefore("font 9", "Font 10"));
  EXPECT_FALSE(familyOrderedBefore("Font 10", "font 9"));
}

}  // namespace
}  // namespace brenlow
