/*
 * Checks how the caret is placed, moved and drawn. Positions are indexes into the table of
 * character boundaries, so a test that assigns content directly has to call rebuild_boundaries
 * before it uses any index. The geometry comes from hand-made lines, whose stops give the x of
 * each boundary, and the editor turns a point into an index or an index into a rectangle. Vertical
 * moves remember their column between calls, and the other ways of moving forget it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vector-engine/tests/scene_fixture.h"
#include "vector-engine/text/text_editor.h"

namespace svgscene {
namespace {

using testing::SceneFixture;

constexpr unsigned kExtend = 1;
constexpr unsigned kWord = 2;

// Boundaries 10 apart from x = 0, one per character and one past the end.
CanvasTextLine even_line(std::size_t characters, double top = 0) {
  CanvasTextLine line{top, 20, {}};
  for (std::size_t i = 0; i <= characters; ++i) line.stops.push_back(10.0 * static_cast<double>(i));
  return line;
}

TEST(TextEditorNavigation, placing_the_caret_clamps_and_commits) {
  SceneFixture f(R"(<text id="t">hello</text>)");
  TextEditor ed(f.scene, f.id("t"));
  ed.insert_text("x");
  ed.goal_x = 5;
  ed.has_goal_x = true;
  // Placing the caret does three things: it commits the typing step, drops the remembered column
  // and cuts 1000 down to 6, the length of the text with its new letter.
  ed.set_caret(1000);
  EXPECT_FALSE(ed.tx.has_value());
  EXPECT_EQ(f.scene.history.size(), 1u);
  EXPECT_FALSE(ed.has_goal_x);
  EXPECT_EQ(ed.anchor, 6u);
  EXPECT_EQ(ed.caret, 6u);
  // Each end is clamped on its own and their order is kept, so the anchor may lie after the caret.
  ed.set_selection(9, 2);
  EXPECT_EQ(ed.anchor, 6u);
  EXPECT_EQ(ed.caret, 2u);
  ed.select_all();
  EXPECT_EQ(ed.anchor, 0u);
  EXPECT_EQ(ed.caret, 6u);
}

TEST(TextEditorNavigation, arrows_move_by_character_word_and_line) {
  struct Case {
    const char* text;
    std::size_t anchor;
    std::size_t caret;
    // Kinds 0 and 1 step left and right, 2 goes to the start of the line and 3 to its end. Without
    // kExtend, a step over a selection only collapses it: from 2 to 7, left gives 2 and right
    // gives 7.
    int kind;
    // With kWord, a step right lands on the start of the next word, from 0 to 4 in "abc def". A
    // step left skips spaces and then stops before a run of letters or of punctuation, so "a, b"
    // is crossed as 4, 3, 1, 0.
    unsigned flags;
    std::size_t anchor_after;
    std::size_t caret_after;
  } cases[] = {
      {"0123456789", 2, 7, 0, 0, 2, 2},
      {"0123456789", 2, 7, 1, 0, 7, 7},
      {"0123456789", 2, 7, 0, kExtend, 2, 6},
      {"0123456789", 7, 2, 1, kExtend, 7, 3},
      {"0123456789", 0, 0, 0, 0, 0, 0},
      {"0123456789", 10, 10, 1, 0, 10, 10},
      {"abc def", 7, 7, 0, kWord, 4, 4},
      {"abc def", 4, 4, 0, kWord, 0, 0},
      {"abc def", 0, 0, 1, kWord, 4, 4},
      {"abc def", 4, 4, 1, kWord, 7, 7},
      {"abc def", 7, 7, 1, kWord, 7, 7},
      {"abc def", 5, 5, 0, kWord | kExtend, 5, 4},
      {"a, b", 4, 4, 0, kWord, 3, 3},
      {"a, b", 3, 3, 0, kWord, 1, 1},
      {"a, b", 1, 1, 0, kWord, 0, 0},
      // Non-ASCII letters form words; a dash between them is punctuation.
      {"caf\xC3\xA9 \xE2\x80\x94 x", 8, 8, 0, kWord, 7, 7},
      {"caf\xC3\xA9 \xE2\x80\x94 x", 7, 7, 0, kWord, 5, 5},
      {"caf\xC3\xA9 \xE2\x80\x94 x", 0, 0, 1, kWord, 5, 5},
      {"ab\ncd\nef", 4, 4, 2, 0, 3, 3},
      {"ab\ncd\nef", 4, 4, 3, 0, 5, 5},
      {"ab\ncd\nef", 1, 1, 3, kExtend, 1, 2},
      {"ab\ncd\nef", 8, 8, 2, 0, 6, 6},
  };
  for (const Case& c : cases) {
    SceneFixture f(std::string("<text id=\"t\">") + c.text + "</text>");
    TextEditor ed(f.scene, f.id("t"));
    ed.content = c.text;
    ed.rebuild_boundaries();
    ed.set_selection(c.anchor, c.caret);
    // This has to come after set_selection, which clears the flag itself and would leave the last
    // check with nothing to prove.
    ed.has_goal_x = true;
    ed.move_horizontal(c.kind, c.flags);
    EXPECT_EQ(ed.anchor, c.anchor_after) << c.text << " kind " << c.kind << " flags " << c.flags << " at " << c.caret;
    EXPECT_EQ(ed.caret, c.caret_after) << c.text << " kind " << c.kind << " flags " << c.flags << " at " << c.caret;
    EXPECT_FALSE(ed.has_goal_x);
  }
}

TEST(TextEditorNavigation, vertical_moves_keep_the_first_column) {
  SceneFixture f(R"(<text id="t">x</text>)");
  TextEditor ed(f.scene, f.id("t"));
  ed.content = "0123456789ab\nxyz\n0123456789ab";
  ed.rebuild_boundaries();
  // The lines start at indexes 0, 13 and 17. Caret 10 is at x = 100; the short line ends at x =
  // 30, giving 13 + 3 = 16, and the third line reaches x = 100 again at 17 + 10 = 27.
  const std::vector<CanvasTextLine> lines{even_line(12, 0), even_line(3, 20), even_line(12, 40)};
  ed.set_caret(10);
  ed.move_vertical(true, false, lines);
  EXPECT_EQ(ed.caret, 16u);  // the short line's end, before its newline
  ed.move_vertical(true, false, lines);
  EXPECT_EQ(ed.caret, 27u);  // column 10 again
  EXPECT_EQ(ed.anchor, 27u);
  ed.move_vertical(true, true, lines);
  EXPECT_EQ(ed.caret, 29u);  // down on the last line: the end
  EXPECT_EQ(ed.anchor, 27u);
  // Placing the caret also drops the column kept from the moves above.
  ed.set_caret(3);
  ed.move_vertical(false, false, lines);
  EXPECT_EQ(ed.caret, 0u);  // up on the first line: the start
}

TEST(TextEditorNavigation, hits_pick_the_nearest_boundary_the_left_one_on_a_tie) {
  SceneFixture f(R"(<text id="t">abc</text>)");
  TextEditor ed(f.scene, f.id("t"));
  const CanvasTextLine line = even_line(3);
  struct Case {
    double x;
    std::size_t expected;
  } cases[] = {{-5, 0}, {4.9, 0}, {5, 0}, {5.1, 1}, {15, 1}, {29, 3}, {99, 3}};
  for (const Case& c : cases) EXPECT_EQ(ed.hit_grapheme(line, c.x), c.expected) << c.x;
  // A line without stops has no boundary to choose from and yields 0.
  EXPECT_EQ(ed.hit_grapheme({0, 1, {}}, 5), 0u);

  ed.content = "ab\ncd";
  ed.rebuild_boundaries();
  const std::vector<CanvasTextLine> lines{even_line(2, 0), even_line(2, 20)};
  EXPECT_EQ(ed.hit_caret(lines, 99, 5), 2u);  // right of the line: before its newline
  // On the second line x = 12 is nearest to stop 1, and the line starts at index 3, so the result
  // is 3 + 1 = 4.
  EXPECT_EQ(ed.hit_caret(lines, 12, 25), 4u);
  EXPECT_EQ(ed.hit_caret(lines, 0, 100), 3u);  // below everything: the last line
  EXPECT_EQ(ed.line_index_at(lines, -50), 0u);
  // A y exactly on the border between two lines belongs to the lower one.
  EXPECT_EQ(ed.line_index_at(lines, 20), 1u);
  EXPECT_EQ(ed.hit_caret({}, 0, 0), 0u);
}

TEST(TextEditorNavigation, caret_and_selection_rectangles_follow_the_lines) {
  SceneFixture f(R"(<text id="t">abcd</text>)");
  TextEditor ed(f.scene, f.id("t"));
  const CanvasTextLine line = even_line(4, 3);
  ed.set_caret(2);
  EXPECT_EQ(ed.line_caret_rect(line), (CaretRect{20, 3, 20}));
  EXPECT_FALSE(ed.line_selection_rect(line).has_value());
  ed.set_selection(3, 1);
  // The selection runs backwards, yet the rectangle spans from the smaller to the larger index, x
  // 10 to 30.
  EXPECT_EQ(ed.line_selection_rect(line), (TextRect{10, 3, 20, 20}));
  ed.set_selection(0, 4);
  // The selection ends at index 4 but this line has stops only up to 3, so no rectangle is made.
  EXPECT_FALSE(ed.line_selection_rect(even_line(3)).has_value());
  // The caret is first clamped to 4, the end of the text; a line with fewer stops then uses its
  // last one, at x = 20.
  ed.set_caret(9);
  EXPECT_EQ(ed.line_caret_rect(even_line(2)).x, 20);
  EXPECT_EQ(ed.line_caret_rect({0, 1, {}}).x, 0);

  ed.content = "ab\ncd\nef";
  ed.rebuild_boundaries();
  const std::vector<CanvasTextLine> lines{even_line(2, 0), even_line(2, 20), even_line(2, 40)};
  ed.set_caret(4);
  EXPECT_EQ(ed.caret_geometry(lines), (CaretRect{10, 20, 20}));
  EXPECT_EQ(ed.caret_geometry({}), (CaretRect{}));
  ed.set_selection(1, 7);
  EXPECT_EQ(ed.multiline_selection_rects(lines),
            (std::vector<TextRect>{{10, 0, 10, 20}, {0, 20, 20, 20}, {0, 40, 10, 20}}));
  ed.set_selection(1, 3);  // ends exactly at a line start
  // The second line is still reported, with width 0, because the selection reaches its first
  // boundary.
  EXPECT_EQ(ed.multiline_selection_rects(lines), (std::vector<TextRect>{{10, 0, 10, 20}, {0, 20, 0, 20}}));
}

}  // namespace
}  // namespace svgscene
