// Area text reflowed through kept advances: after each edit of a table, the
// lines equal a reflow that measures everything anew, while only the
// changed lines are measured; fonts are told apart; the memo is bounded.
#include "vector-engine/text/area_measure_memo.h"

#include <gtest/gtest.h>

#include <string>

#include "vector-engine/tests/text_support.h"
#include "vector-engine/text/area_measure.h"

namespace svgscene {
namespace {

// Cycles through ten words and cuts the result to exactly n bytes, so the end may fall inside a
// word. One round with its spaces is 49 bytes and all of it is ASCII, so a byte offset can't split
// a character and the text at any offset is known.
std::string story(std::size_t n) {
  static const char* const kWords[] = {"quick", "brown", "fox", "jumps", "over", "the", "lazy", "dog", "and", "type"};
  std::string s;
  for (std::size_t i = 0; s.size() < n; ++i) s += std::string(kWords[i % 10]) + " ";
  s.resize(n);
  return s;
}

// Positions are compared exactly, with no tolerance, because a kept advance must be the very
// number a fresh measurement gives. The size check comes first since the loop indexes both lists.
// When it fails it leaves this helper but not the calling test.
void expect_same_lines(const AreaReflow& a, const AreaReflow& b) {
  ASSERT_EQ(a.lines.size(), b.lines.size());
  for (std::size_t i = 0; i < a.lines.size(); ++i) {
    EXPECT_EQ(a.lines[i].text, b.lines[i].text) << "line " << i;
    EXPECT_EQ(a.lines[i].begin, b.lines[i].begin) << "line " << i;
    EXPECT_EQ(a.lines[i].end, b.lines[i].end) << "line " << i;
    EXPECT_EQ(a.lines[i].x, b.lines[i].x) << "line " << i;
    EXPECT_EQ(a.lines[i].y, b.lines[i].y) << "line " << i;
    EXPECT_EQ(a.lines[i].justify_width, b.lines[i].justify_width) << "line " << i;
  }
  EXPECT_EQ(a.fit_end, b.fit_end);
  EXPECT_EQ(a.overflow, b.overflow);
}

TEST(AreaMeasureMemo, an_incremental_reflow_equals_a_full_one_on_a_table_of_edits) {
  TextEngine& engine = testing::shared_engine();
  if (!engine.ready()) GTEST_SKIP() << "no fonts";
  int measured = 0;
  const AreaMeasureFn shaped = area_measure(engine);
  // Sits beneath the memo, so while the memo is in use the counter grows just when an advance was
  // not kept. Passed to the reflow directly, it counts each measurement.
  const AreaMeasureFn counted = [&](const std::string& s, const AreaFont& f) {
    ++measured;
    return shaped(s, f);
  };
  AreaAttrs attrs;
  attrs.font.family = "DejaVu Sans";
  attrs.font.size = 16;
  attrs.leading = 19.2;
  attrs.align = "ja";
  const AreaFrame frame{20, 20, 400, 900};
  const std::string base = story(1200);
  // `kept_lines`: lines before the edit stay as they were, and are not
  // measured again.
  struct Edit {
    const char* what;
    std::string after;
    bool kept_lines;
  };
  // The offsets count on the 49-byte round of story(). Byte 300 is 6 past a round (6 * 49 = 294),
  // where "brown " begins, so leaving out bytes 300 to 305 removes one whole word with its space.
  // Byte 600 is 12 past a round, just before "fox". Changing the words in story() shifts what
  // these edits hit.
  const Edit edits[] = {
      {"a letter typed at the start", "x" + base, false},
      {"a letter typed in the middle", base.substr(0, 600) + "x" + base.substr(600), true},
      {"a long word that moves the next lines", base.substr(0, 100) + "extraordinarily " + base.substr(100), false},
      {"a paragraph break", base.substr(0, 500) + "\n" + base.substr(500), true},
      {"a word deleted", base.substr(0, 300) + base.substr(306), false},
      {"the end cut off", base.substr(0, 800), true},
  };
  for (const Edit& e : edits) {
    SCOPED_TRACE(e.what);
    // A new memo for each edit, so advances kept for an earlier row can't lower the count of this
    // one.
    AreaMeasureMemo memo;
    const AreaMeasureFn kept = memoised(counted, memo);
    // Fills the memo with the unedited text. The lines are not needed, and the counter is reset
    // after it so that just the edited text is counted.
    reflow_area_text(base, frame, attrs, kept, nullptr);
    measured = 0;
    const AreaReflow incremental = reflow_area_text(e.after, frame, attrs, kept, nullptr);
    const int incremental_measures = measured;
    measured = 0;
    const AreaReflow full = reflow_area_text(e.after, frame, attrs, counted, nullptr);
    ASSERT_GT(full.lines.size(), 5u);
    expect_same_lines(incremental, full);
    EXPECT_LE(incremental_measures, measured);
    // For example, if the full reflow measures 400 times, the incremental one must stay below 300.
    if (e.kept_lines) EXPECT_LT(incremental_measures, measured * 3 / 4) << "the unchanged lines are answered from the memo";
  }
}

TEST(AreaMeasureMemo, every_font_field_keeps_its_own_advance) {
  AreaMeasureMemo memo;
  int calls = 0;
  // Distinguishes each field, so an answer for the wrong font shows.
  const AreaMeasureFn measure = [&](const std::string& s, const AreaFont& f) {
    ++calls;
    // Each field has its own factor, so equal lengths in different fields still give different
    // sums: "1px" as letter spacing adds 21, as word spacing 33.
    return s.size() * f.size * f.hscale + f.family.size() + f.weight.size() * 3 + f.style.size() * 5 +
           f.letter_spacing.size() * 7 + f.word_spacing.size() * 11 + f.variation_settings.size() * 13 +
           f.stretch.size() * 17 + (f.kerning ? 19 : 0) + (f.rtl ? 23 : 0) + f.digits * 29 +
           (f.common_ligatures ? 31 : 0) + (f.discretionary_ligatures ? 37 : 0);
  };
  // The first font keeps the defaults and each of the others changes one field, so two fonts
  // sharing an entry would return a wrong advance for one of them.
  std::vector<AreaFont> fonts(14);
  fonts[1].family = "Serif";
  fonts[2].size = 17;
  fonts[3].weight = "bold";
  fonts[4].style = "italic";
  fonts[5].letter_spacing = "1px";
  fonts[6].word_spacing = "2px";
  fonts[7].variation_settings = "'wght' 500";
  fonts[8].stretch = "condensed";
  fonts[9].hscale = 1.5;
  fonts[10].kerning = false;
  fonts[11].rtl = true;
  fonts[12].digits = 1;
  fonts[13].discretionary_ligatures = true;
  // The first pass fills the memo and the second reads it back. A size equal to the number of
  // fonts afterwards shows that the second pass added nothing and that no two fonts were merged.
  for (int pass = 0; pass < 2; ++pass) {
    for (const AreaFont& f : fonts) EXPECT_EQ(memo.advance("type", f, measure), measure("type", f));
  }
  EXPECT_EQ(memo.size(), fonts.size());
  EXPECT_EQ(memo.advance("typed", fonts[0], measure), measure("typed", fonts[0])) << "the text is part of the key";
}

TEST(AreaMeasureMemo, starts_over_when_full) {
  AreaMeasureMemo memo;
  const AreaMeasureFn measure = [](const std::string& s, const AreaFont&) { return static_cast<double>(s.size()); };
  const AreaFont font;
  // The bound is inclusive, so this asks for one more distinct text than the memo may hold.
  for (std::size_t i = 0; i <= AreaMeasureMemo::kMaxEntries; ++i) memo.advance(std::to_string(i), font, measure);
  EXPECT_LE(memo.size(), AreaMeasureMemo::kMaxEntries);
  // Five characters measure 5 whether this entry was still kept or had to be measured again.
  EXPECT_EQ(memo.advance("12345", font, measure), 5);
}

}  // namespace
}  // namespace svgscene
