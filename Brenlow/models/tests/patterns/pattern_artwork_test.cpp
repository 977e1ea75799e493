/*
 * Checks how SVG markup is flattened into pattern rows, each an element name with a list of
 * attributes. A table drives PA::read with markup and an origin, and compares the rows, the first
 * image and the refused elements it returns. Further tests feed it broken or very deep markup,
 * where the parsed flag tells whether anything usable came out, and try the small helpers for
 * names, numbers and row markup on their own.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Brenlow/models/patterns/WexoPatternArtwork.h"

namespace brenlow {
namespace {

namespace PA = WexoPatternArtwork;
using Attrs = std::vector<std::pair<std::string, std::string>>;

// One call of PA::read and what it must return. x and y are the point of the artwork that has to
// end up at 0, 0.
struct ReadCase {
  const char* what;
  const char* markup;
  double x, y;
  WexoPatternRows rows;
  std::string image;
  std::vector<std::string> refused;
};

TEST(PatternArtwork, reads_rows_from_captured_markup) {
  // Attributes are compared in order: by name, with a folded opacity at the end. Opacities
  // multiply, 0.5 × 50% = 0.25, while for paint the shape's own value beats the group's. In a
  // transform list the leftmost entry acts last, so translate(-10,-20) moves the finished shape;
  // with an origin of 0, 0 it is not written. A refused element is named once, however often it
  // occurs.
  const std::vector<ReadCase> cases = {
      {"group paint and opacity fold in, percent opacity",
       "<g fill=\"red\" opacity=\"0.5\"><rect fill=\"blue\" opacity=\"50%\" width=\"4\" height=\"2\"/></g>", 0, 0,
       {{"rect", Attrs{{"fill", "blue"}, {"height", "2"}, {"width", "4"}, {"opacity", "0.25"}}}}, "", {}},
      {"nested transforms, outer first, the move to the origin before them",
       "<g transform=\"translate(5,0)\"><g transform=\"scale(2)\"><path d=\"M0 0L1 1\" transform=\"rotate(45)\"/></g></g>",
       10, 20,
       {{"path", Attrs{{"d", "M0 0L1 1"}, {"transform", "translate(-10,-20) translate(5,0) scale(2) rotate(45)"}}}}, "", {}},
      {"container style properties join the inherited ones; the shape's own win; its style alone is written",
       "<g style=\"fill:red; stroke-width:3\" stroke=\"green\"><circle r=\"1\" stroke-width=\"1\" style=\"stroke:blue\"/></g>",
       0, 0,
       {{"circle", Attrs{{"fill", "red"}, {"r", "1"}, {"stroke", "green"}, {"stroke-width", "1"}, {"style", "stroke:blue"}}}},
       "", {}},
      {"ids, program data and prefixed names stay out; class is copied",
       "<path id=\"p\" data-wexo-nid=\"3\" xlink:title=\"t\" class=\"c\" d=\"M0 0\"/>", 0, 0,
       {{"path", Attrs{{"class", "c"}, {"d", "M0 0"}}}}, "", {}},
      {"a bare line gives no row", "<line/>", 0, 0, {}, "", {}},
      {"text and use are refused, the tspan never named",
       "<text>a<tspan>b</tspan></text><use href=\"#s\"/><text/>", 0, 0, {}, "", {"text", "use"}},
      {"the first image is remembered, a rect after it still read",
       "<image xlink:href=\"data:image/png;base64,AA\"/><image href=\"second.png\"/><rect width=\"1\"/>", 0, 0,
       {{"rect", Attrs{{"width", "1"}}}}, "data:image/png;base64,AA", {}},
      {"a lone image", "<g><image href=\"tile.png\" width=\"5\" height=\"5\"/></g>", 3, 4, {}, "tile.png", {}},
      {"prefixed element names classify by their local part", "<svg:rect width=\"2\"/>", 0, 0,
       {{"rect", Attrs{{"width", "2"}}}}, "", {}},
      {"an empty group", "<g></g>", 0, 0, {}, "", {}},
  };
  for (const ReadCase& c : cases) {
    const PA::Result result = PA::read(c.markup, c.x, c.y);
    // Cases without rows must parse too: refusing an element or finding nothing to draw is not an
    // error.
    EXPECT_TRUE(result.parsed) << c.what;
    EXPECT_EQ(result.rows, c.rows) << c.what;
    EXPECT_EQ(result.imageHref, c.image) << c.what;
    EXPECT_EQ(result.refused, c.refused) << c.what;
  }
}

TEST(PatternArtwork, broken_and_hostile_markup) {
  EXPECT_TRUE(PA::read("", 0, 0).parsed);
  // The markup breaks before a single row is read, so the read fails. The next case breaks at a
  // wrong closing tag after two rows, and these are kept.
  EXPECT_FALSE(PA::read("<rect", 0, 0).parsed);
  const PA::Result partial = PA::read("<rect width=\"1\"/><g><circle r=\"2\"/></oops>", 0, 0);
  EXPECT_TRUE(partial.parsed) << "rows read before the break count";
  EXPECT_EQ(partial.rows.size(), 2u);
  // Markup cannot smuggle a DTD in (it sits inside the wrapper's root), and
  // deep nesting ends the read instead of growing without bound.
  EXPECT_FALSE(PA::read("<!DOCTYPE x [<!ENTITY a \"aaaa\">]><rect width=\"&a;\"/>", 0, 0).parsed);
  std::string deep;
  for (int i = 0; i < 2000; ++i) deep += "<g>";
  // The rect sits below 2000 open groups. Rows read before an error are kept, so the empty result
  // proves that the read stopped before it got this deep.
  deep += "<rect width=\"1\"/>";
  const PA::Result nested = PA::read(deep, 0, 0);
  EXPECT_TRUE(nested.rows.empty());
  EXPECT_FALSE(nested.parsed);
}

TEST(PatternArtwork, helpers) {
  EXPECT_EQ(PA::localName("svg:Rect"), "rect");
  // Empty parts around the colons are skipped, so the name does not come out empty.
  EXPECT_EQ(PA::localName("a::"), "a");
  EXPECT_EQ(PA::localName("plain"), "plain");
  EXPECT_TRUE(PA::isCopyableAttribute("stroke-width"));
  // A copied id would appear again with each use of the row and clash within the document.
  EXPECT_FALSE(PA::isCopyableAttribute("id"));
  EXPECT_FALSE(PA::isCopyableAttribute("data-wexo-nid"));
  EXPECT_FALSE(PA::isCopyableAttribute("xlink:href"));
  EXPECT_FALSE(PA::isCopyableAttribute(""));
  // A percentage is divided by 100 after trimming. The second argument is returned when the text
  // is empty or is no number, as with "x%".
  EXPECT_DOUBLE_EQ(PA::number(" 50% ", 1), 0.5);
  EXPECT_DOUBLE_EQ(PA::number("0.3", 1), 0.3);
  EXPECT_DOUBLE_EQ(PA::number("", 7), 7);
  EXPECT_DOUBLE_EQ(PA::number("x%", 7), 7);
  // The quote must be escaped, or it would end the attribute early and break the markup.
  EXPECT_EQ(PA::rowMarkup({"rect", {{"fill", "a\"b"}}}), "<rect fill=\"a&quot;b\"/>");
}

}  // namespace
}  // namespace brenlow
