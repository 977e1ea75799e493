/*
 * Lays out area text with an invented measure of half an em per character, so that each expected
 * line, position and flag can be worked out by hand without fonts. The table tests give their rows
 * to check(), which adjusts the common 20-unit attributes, reflows the text and compares the
 * outcome. The other tests call the reflow directly to try style hooks, a replacement paragraph
 * engine and a chain of frames. The replacement engine is registered for the whole program, so the
 * test that sets it also has to remove it.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "vector-engine/text/area_reflow.h"
#include "vector-engine/text/utf8_text.h"

namespace svgscene {
namespace {

// Every character is half an em wide; a hyphen has its own width.
AreaMeasureFn half_em_measure(double hyphen_em = 0.5) {
  // Just the string "-" gets the hyphen width; a hyphen within a longer text counts as a usual
  // character. Stepping by character length makes a two-byte letter count once, so seven
  // characters at size 20 are 70 wide.
  return [hyphen_em](const std::string& s, const AreaFont& f) {
    if (s == "-") return hyphen_em * f.size;
    double n = 0;
    for (std::size_t p = 0; p < s.size(); p += utf8_char_length(s, p)) ++n;
    return n * f.size / 2;
  };
}

// 20-unit type: ten characters fill a 100-wide line, lines are 24 apart and
// the first baseline lies 16 below the top.
AreaAttrs attrs_20() {
  AreaAttrs a;
  a.font.size = 20;
  a.leading = 24;
  return a;
}

// What x means depends on the anchor: the start of the line when it is empty, its centre for
// "middle" and its end for "end".
struct Line {
  std::string text;
  double x;
  double y;
  std::string anchor;
};

// Rows fill these fields by position, so a new field belongs at the end with a default, or
// existing rows would shift.
struct Case {
  const char* name;
  std::string text;
  AreaFrame frame;
  // May be empty, which leaves the attributes as attrs_20() made them.
  std::function<void(AreaAttrs&)> setup;
  std::vector<Line> lines;
  // Counted in bytes, so eleven two-byte letters give 22. When text is left over, it is where the
  // first unplaced word begins, after the space before it.
  std::uint64_t fit_end;  // the text length when everything fits
  bool overflow = false;
  bool placeholder = false;
  double hyphen_em = 0.5;
};

// The line count is asserted before the lines are indexed. A failure there leaves this function
// alone, so the remaining rows of the table still run.
void check(const Case& c) {
  SCOPED_TRACE(c.name);
  AreaAttrs attrs = attrs_20();
  if (c.setup) c.setup(attrs);
  const AreaReflow r = reflow_area_text(c.text, c.frame, attrs, half_em_measure(c.hyphen_em), nullptr);
  ASSERT_EQ(r.lines.size(), c.lines.size());
  for (std::size_t i = 0; i < c.lines.size(); ++i) {
    EXPECT_EQ(r.lines[i].text, c.lines[i].text) << "line " << i;
    EXPECT_DOUBLE_EQ(r.lines[i].x, c.lines[i].x) << "line " << i;
    EXPECT_DOUBLE_EQ(r.lines[i].y, c.lines[i].y) << "line " << i;
    EXPECT_EQ(r.lines[i].anchor, c.lines[i].anchor) << "line " << i;
  }
  EXPECT_EQ(r.fit_end, c.fit_end);
  EXPECT_EQ(r.overflow, c.overflow);
  EXPECT_EQ(r.placeholder, c.placeholder);
}

// With 10 units a character, "aaa bbb ccc" would need 110 of the 100 units, so it breaks after
// "aaa bbb". The space at the break is in no line but still counts in fit_end, which is 11.
TEST(AreaReflow, breaks_and_places_lines_in_open_frames) {
  // In this frame a single 24-high line that is centred starts at (200 - 24) / 2 = 88 and has its
  // baseline at 88 + 16 = 104. Aligned to the bottom it starts at 176, which gives 192. The last
  // line of a justified frame lands there too.
  const AreaFrame box{0, 0, 100, 200};
  // A line needs its full height inside the frame: 50 units hold two lines, ending at 48, and a
  // third would end at 72. A 10-high frame can't hold even one, so it yields an empty placeholder
  // line at 5 + 16 = 21 and a fit_end of 0.
  const Case cases[] = {
      {"empty text is one empty line", "", box, {}, {{"", 0, 16, ""}}, 0},
      {"words wrap", "aaa bbb ccc", box, {}, {{"aaa bbb", 0, 16, ""}, {"ccc", 0, 40, ""}}, 11},
      {"a closing line feed adds an empty line", "ab\n", box, {}, {{"ab", 0, 16, ""}, {"", 0, 40, ""}}, 3},
      {"the last line keeps its trailing spaces", "ab  ", box, {}, {{"ab  ", 0, 16, ""}}, 4},
      {"a long word is cut into pieces", "abcdefghijklmnopqrstuvwxy", box, {},
       {{"abcdefghij", 0, 16, ""}, {"klmnopqrst", 0, 40, ""}, {"uvwxy", 0, 64, ""}}, 25},
      {"pieces never split a character", "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", box, {},
       {{"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 0, 16, ""}, {"\xC3\xA9", 0, 40, ""}},
       22},
      {"centred lines drop trailing spaces", "aaa bbb ccc  ", box, [](AreaAttrs& a) { a.align = "c"; },
       {{"aaa bbb", 50, 16, "middle"}, {"ccc", 50, 40, "middle"}}, 13},
      {"right-aligned lines end at the right edge", "aaa bbb ccc", box, [](AreaAttrs& a) { a.align = "r"; },
       {{"aaa bbb", 100, 16, "end"}, {"ccc", 100, 40, "end"}}, 11},
      {"justified paragraphs centre only their last line", "aaa bbb ccc", box, [](AreaAttrs& a) { a.align = "jc"; },
       {{"aaa bbb", 0, 16, ""}, {"ccc", 50, 40, "middle"}}, 11},
      {"right to left, right-aligned, has no anchor", "ab", box,
       [](AreaAttrs& a) {
         // Right-to-left text starts at its right edge. Right alignment therefore needs no anchor
         // at x = 100, while left alignment places the end of the text at x = 0.
         a.rtl = true;
         a.align = "r";
       },
       {{"ab", 100, 16, ""}}, 2},
      {"right to left, left-aligned, ends at x", "ab", box, [](AreaAttrs& a) { a.rtl = true; },
       {{"ab", 0, 16, "end"}}, 2},
      {"insets shrink the content box", "aaaa bbbb", box,
       [](AreaAttrs& a) {
         // The side insets leave 80 units, eight characters, so the nine of "aaaa bbbb" no longer
         // fit on a line. The top inset moves the first baseline from 16 to 26.
         a.inset_top = 10;
         a.inset_left = 10;
         a.inset_right = 10;
       },
       {{"aaaa", 10, 26, ""}, {"bbbb", 10, 50, ""}}, 9},
      {"indents move lines, the first one more", "aaa bbb ccc", box,
       [](AreaAttrs& a) {
         // The first line starts at 10 + 20 = 30, and the remaining 70 units are just enough for
         // "aaa bbb", so a text that fits exactly is kept.
         a.indent_left = 10;
         a.indent_first = 20;
       },
       {{"aaa bbb", 30, 16, ""}, {"ccc", 10, 40, ""}}, 11},
      {"paragraph overrides and spacing", "aa\nbb", box,
       [](AreaAttrs& a) {
         // The second baseline adds the space after the first paragraph, the space before the
         // second and the second one's own leading: 16 + 5 + 7 + 30 = 58.
         a.paragraphs.resize(2);
         a.paragraphs[0].space_after = 5;
         a.paragraphs[1].align = "c";
         a.paragraphs[1].space_before = 7;
         a.paragraphs[1].leading = 30;
       },
       {{"aa", 0, 16, ""}, {"bb", 50, 58, "middle"}}, 5},
      {"a paragraph may ask for automatic leading", "aa\nbb\ncc", box,
       [](AreaAttrs& a) {
         // The second paragraph steps by the automatic 24, to 40. The third has no entry of its
         // own and goes back to the area's leading of 30, to 70.
         a.leading = 30;
         a.leading_auto = false;
         a.paragraphs.resize(2);
         a.paragraphs[1].leading_auto = true;
       },
       {{"aa", 0, 16, ""}, {"bb", 0, 40, ""}, {"cc", 0, 70, ""}}, 8},
      {"a zero leading stacks lines", "aaa bbb ccc", box,
       [](AreaAttrs& a) {
         a.leading = 0;
         a.leading_auto = false;
       },
       {{"aaa bbb", 0, 16, ""}, {"ccc", 0, 16, ""}}, 11},
      {"a negative leading moves up", "aaa bbb ccc", box,
       [](AreaAttrs& a) {
         a.leading = -5;
         a.leading_auto = false;
       },
       {{"aaa bbb", 0, 16, ""}, {"ccc", 0, 11, ""}}, 11},
      {"baseline shift raises every line", "ab", box, [](AreaAttrs& a) { a.baseline = 3; }, {{"ab", 0, 13, ""}}, 2},
      {"lines below the frame overflow", "aaa bbb ccc ddd", AreaFrame{0, 0, 100, 50}, {},
       {{"aaa bbb", 0, 16, ""}, {"ccc ddd", 0, 40, ""}}, 15},
      {"lines below the frame overflow, the rest reported", "aaa bbb ccc ddd eee", AreaFrame{0, 0, 100, 50}, {},
       {{"aaa bbb", 0, 16, ""}, {"ccc ddd", 0, 40, ""}}, 16, true},
      {"a frame too short for one line shows the placeholder", "ab", AreaFrame{5, 5, 100, 10}, {},
       {{"", 5, 21, ""}}, 0, true, true},
      {"vertical centring", "ab", box, [](AreaAttrs& a) { a.valign = "center"; }, {{"ab", 0, 104, ""}}, 2},
      {"bottom alignment", "ab", box, [](AreaAttrs& a) { a.valign = "bottom"; }, {{"ab", 0, 192, ""}}, 2},
      {"justifying one line leaves it", "ab", box, [](AreaAttrs& a) { a.valign = "justify"; }, {{"ab", 0, 16, ""}}, 2},
      {"justifying spreads lines to the bottom", "ab\ncd", box, [](AreaAttrs& a) { a.valign = "justify"; },
       {{"ab", 0, 16, ""}, {"cd", 0, 192, ""}}, 5},
  };
  for (const Case& c : cases) check(c);
}

// A break must leave room for the hyphen: after "xx " there are 70 units, so six letters and a
// hyphen fit. At least two letters must stay on each side of the break.
TEST(AreaReflow, hyphenates_between_letters_away_from_word_ends) {
  const AreaFrame box{0, 0, 100, 200};
  const auto on = [](AreaAttrs& a) { a.hyphenate = true; };
  // The rows with a hyphen width of 0 make sure that the letter rule refuses the break, not the
  // lack of room. In the 105-wide frame "xxx abcdef" would fit, but it would leave a lone "g", so
  // the break moves one letter back.
  const Case cases[] = {
      {"the longest fitting break", "xx abcdefghij", box, on, {{"xx abcdef-", 0, 16, ""}, {"ghij", 0, 40, ""}}, 13},
      {"four letters never break", "xxxxxxxx abcd", box, on, {{"xxxxxxxx", 0, 16, ""}, {"abcd", 0, 40, ""}}, 13},
      {"no break before the second letter", "xxxxxxxx abcdefg", box, on, {{"xxxxxxxx", 0, 16, ""}, {"abcdefg", 0, 40, ""}},
       16, false, false, 0},
      {"no break after the second-last letter", "xxx abcdefg", AreaFrame{0, 0, 105, 200}, on,
       {{"xxx abcde-", 0, 16, ""}, {"fg", 0, 40, ""}}, 11, false, false, 0},
      {"digits are no letters", "xx ab1234567", box, on, {{"xx", 0, 16, ""}, {"ab1234567", 0, 40, ""}}, 12},
      {"off unless asked", "xx abcdefghij", box, {}, {{"xx", 0, 16, ""}, {"abcdefghij", 0, 40, ""}}, 13},
      {"a paragraph may ask for itself", "xx abcdefghij", box,
       [](AreaAttrs& a) {
         // The paragraph's value wins over the area's, which stays off here.
         a.paragraphs.resize(1);
         a.paragraphs[0].hyphenate = 1;
       },
       {{"xx abcdef-", 0, 16, ""}, {"ghij", 0, 40, ""}}, 13},
  };
  for (const Case& c : cases) check(c);
}

TEST(AreaReflow, flows_around_exclusions_and_always_ends) {
  const AreaFrame box{0, 0, 100, 200};
  // Builds a setup function for a row. The boxes are captured by value because the returned
  // function runs after this call has ended.
  const auto wrap = [](std::vector<AreaFrame> boxes, double leading = 24) {
    return [boxes, leading](AreaAttrs& a) {
      a.wrap_boxes = boxes;
      a.leading = leading;
      // 24 is what automatic leading gives at size 20; any other value has to be taken as set by
      // hand.
      a.leading_auto = leading == 24;
    };
  };
  // The full-width box reaches down to 30, so it touches the bands 0 to 24 and 24 to 48. The line
  // goes into the third band, with its baseline at 48 + 16 = 64. With zero or negative leading it
  // starts right at the box's lower edge instead, at 30 + 16 = 46. The small box at 90, 90 touches
  // none of the lines in its rows; it just turns the flow around boxes on.
  const Case cases[] = {
      {"a box across the first band pushes the line down whole line heights", "ab", box,
       wrap({{0, 0, 100, 30}}), {{"ab", 0, 64, ""}}, 2},
      {"a box in the middle leaves the wider side", "aaa bbb ccc", box, wrap({{20, 0, 10, 100}}),
       {{"aaa bbb", 30, 16, ""}, {"ccc", 30, 40, ""}}, 11},
      {"equal sides take the left one", "aaa bbb", box, wrap({{40, 0, 20, 100}}),
       {{"aaa", 0, 16, ""}, {"bbb", 0, 40, ""}}, 7},
      {"a word wider than the room is cut", "abcdefgh", box, wrap({{40, 0, 20, 100}}),
       {{"abcd", 0, 16, ""}, {"efgh", 0, 40, ""}}, 8},
      {"a box taller than the frame leaves no room", "ab", AreaFrame{0, 0, 100, 100},
       wrap({{0, 0, 100, 1000}}), {{"", 0, 16, ""}}, 0, true, true},
      // A leading of zero or less would leave the band where it is for ever.
      {"zero leading still moves on", "ab", box, wrap({{0, -100, 100, 130}}, 0), {{"ab", 0, 46, ""}}, 2},
      {"negative leading still moves on", "ab", box, wrap({{0, -100, 100, 130}}, -24), {{"ab", 0, 46, ""}}, 2},
      {"zero leading with no way round ends in overflow", "ab", box, wrap({{0, -10, 100, 500}}, 0),
       {{"", 0, 16, ""}}, 0, true, true},
      {"a frame narrower than the type never has room", "ab", AreaFrame{0, 0, 10, 50}, wrap({{90, 90, 1, 1}}),
       {{"", 0, 16, ""}}, 0, true, true},
      {"boxes of no size are ignored", "ab", box, wrap({{0, 0, 0, 100}, {0, 0, 100, -5}}), {{"ab", 0, 16, ""}}, 2},
      {"empty paragraphs take a line", "a\n\nb", box, wrap({{90, 90, 1, 1}}),
       {{"a", 0, 16, ""}, {"", 0, 40, ""}, {"b", 0, 64, ""}}, 4},
      {"lines that stop fitting overflow", "aaaa bbbb cccc", AreaFrame{0, 0, 100, 60}, wrap({{40, 0, 20, 100}}),
       {{"aaaa", 0, 16, ""}, {"bbbb", 0, 40, ""}}, 10, true},
  };
  for (const Case& c : cases) check(c);
}

TEST(AreaReflow, style_hooks_measure_and_size_the_lines) {
  AreaAttrs attrs = attrs_20();
  AreaStyleHooks hooks;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> widths;
  // Added to the offsets the hooks receive, so the first word, bytes 0 to 4 of this text, is asked
  // for as 100 to 104.
  hooks.base = 100;
  hooks.width = [&](std::uint64_t b, std::uint64_t e, const AreaFont&) {
    widths.emplace_back(b, e);
    return static_cast<double>(e - b) * 5;  // 20 characters a line
  };
  // Gives a larger size to the line that starts the text. The 0 for other lines means no size of
  // their own, and they keep the font's 20.
  hooks.max_size = [](std::uint64_t b, std::uint64_t, const AreaFont&) { return b == 100 ? 40.0 : 0.0; };
  const AreaReflow r = reflow_area_text("aaaa bbbb cccc dddd eeee", {0, 0, 100, 200}, attrs, half_em_measure(), &hooks);
  ASSERT_EQ(r.lines.size(), 2u);
  EXPECT_EQ(r.lines[0].text, "aaaa bbbb cccc dddd");
  EXPECT_DOUBLE_EQ(r.lines[0].font_size, 40);
  EXPECT_DOUBLE_EQ(r.lines[0].y, 32);  // 0.8 of the first line's size
  EXPECT_DOUBLE_EQ(r.lines[1].font_size, 20);
  EXPECT_DOUBLE_EQ(r.lines[1].y, 56);
  ASSERT_FALSE(widths.empty());
  EXPECT_EQ(widths.front(), (std::pair<std::uint64_t, std::uint64_t>{100, 104}));

  // Half-set hooks are not used.
  AreaStyleHooks half;
  // With max_size missing, the width hook must be ignored too. By the hook these 14 characters
  // would be 70 wide and fit on one line; by the plain measure they are 140 and need two.
  half.width = hooks.width;
  const AreaReflow plain = reflow_area_text("aaaa bbbb cccc", {0, 0, 100, 200}, attrs, half_em_measure(), &half);
  EXPECT_EQ(plain.lines.size(), 2u);
}

TEST(AreaReflow, a_paragraph_engine_replaces_the_layout_only_when_asked) {
  AreaAttrs attrs = attrs_20();
  int calls = 0;
  bool accept = true;
  // Adds a line before it answers, even when it then declines, to show that a declined result is
  // thrown away and does not mix with the built-in layout.
  set_area_paragraph_engine([&](const std::string&, const AreaFrame&, const AreaAttrs&, const AreaMeasureFn&,
                                const AreaStyleHooks*, AreaReflow* out) {
    ++calls;
    out->lines.push_back({});
    out->lines.back().text = "engine";
    return accept;
  });
  ASSERT_TRUE(has_area_paragraph_engine());
  // The engine is registered, but these attributes don't ask for it, so it isn't called. That is
  // why the final count is 2 for three reflows.
  EXPECT_EQ(reflow_area_text("ab", {0, 0, 100, 100}, attrs, half_em_measure(), nullptr).lines[0].text, "ab");
  attrs.skia_engine = true;
  EXPECT_EQ(reflow_area_text("ab", {0, 0, 100, 100}, attrs, half_em_measure(), nullptr).lines[0].text, "engine");
  accept = false;
  const AreaReflow declined = reflow_area_text("ab", {0, 0, 100, 100}, attrs, half_em_measure(), nullptr);
  ASSERT_EQ(declined.lines.size(), 1u);
  EXPECT_EQ(declined.lines[0].text, "ab");
  EXPECT_EQ(calls, 2);
  // The registered function refers to local variables of this test, so it must be removed before
  // they go out of scope.
  set_area_paragraph_engine({});
  EXPECT_FALSE(has_area_paragraph_engine());
}

TEST(AreaReflow, threads_hand_the_rest_on_frame_by_frame) {
  const std::vector<AreaAttrs> attrs(3, attrs_20());
  const AreaMeasureFn measure = half_em_measure();
  // Each frame is 30 high and so holds one line of 24.
  const std::vector<AreaFrame> frames{{0, 0, 100, 30}, {0, 100, 100, 30}, {0, 200, 100, 30}};

  // The story ends in the first frame. The later ones then hold an empty text with one empty line,
  // which is not the placeholder of a frame that is too small.
  const AreaThreadReflow fits = reflow_area_thread("aaa", frames, attrs, measure, nullptr);
  ASSERT_EQ(fits.frames.size(), 3u);
  EXPECT_FALSE(fits.overflow);
  for (std::size_t i = 1; i < 3; ++i) {
    EXPECT_EQ(fits.frames[i].text, "");
    ASSERT_EQ(fits.frames[i].lines.size(), 1u);
    EXPECT_EQ(fits.frames[i].lines[0].text, "");
    EXPECT_FALSE(fits.frames[i].placeholder);
  }

  // Each frame keeps the story from its own first word to the very end, not just the part it
  // shows. Two words fit per frame, so the third one starts at "eee", shows "eee fff" and leaves
  // "ggg" over, which sets the overflow of the whole thread.
  const AreaThreadReflow spills = reflow_area_thread("aaa bbb ccc ddd eee fff ggg", frames, attrs, measure, nullptr);
  EXPECT_EQ(spills.frames[0].text, "aaa bbb ccc ddd eee fff ggg");
  EXPECT_EQ(spills.frames[1].text, "ccc ddd eee fff ggg");
  EXPECT_EQ(spills.frames[1].lines[0].text, "ccc ddd");
  // Line positions include the frame's own offset: 100 + 16.
  EXPECT_DOUBLE_EQ(spills.frames[1].lines[0].y, 116);
  EXPECT_EQ(spills.frames[2].text, "eee fff ggg");
  EXPECT_TRUE(spills.overflow);

  EXPECT_TRUE(reflow_area_thread("a", {}, {}, measure, nullptr).frames.empty());
  // The shorter list decides: three frames with one set of attributes give one laid-out frame.
  EXPECT_EQ(reflow_area_thread("a", frames, {attrs_20()}, measure, nullptr).frames.size(), 1u);
}

}  // namespace
}  // namespace svgscene
