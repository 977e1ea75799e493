/*
 * Checks how SVG path data is split into tokens and subpaths, how a square frame around a small
 * glyph is removed, and how a set of named shapes is read from JSON and written back. Subpaths
 * carry the start point, bounding box and source text, and frame stripping is checked on text
 * first. One test then draws the stripped data with an external renderer and compares pixels, and
 * it is skipped where that program is missing.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <fstream>

#include "Brenlow/models/geometry/WexoShapePath.h"
#include "Brenlow/models/palettes/SVGShapeContent.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace brenlow {
namespace {

using Token = WexoShapePath::Token;

TEST(ShapePath, tokens_of_numbers_and_commands) {
  const std::pair<const char*, std::vector<Token>> cases[] = {
      {"M10-20", {Token::cmd('M'), Token::num(10), Token::num(-20)}},
      {"1e-5,3", {Token::num(0.00001), Token::num(3)}},
      {"1.5.5", {Token::num(0)}},
      {"-", {Token::num(0)}},
      {"l.5.5", {Token::cmd('l'), Token::num(0)}},
      {"M 1E+2 x 3", {Token::cmd('M'), Token::num(100), Token::num(3)}},
      // A digit of another script starts a run that does not read.
      {"L\u0663 4", {Token::cmd('L'), Token::num(0), Token::num(4)}},
      {"z Z", {Token::cmd('z'), Token::cmd('Z')}},
  };
  // A run of number characters is read whole or becomes 0: "1.5.5" and a lone "-" each give a
  // single 0. A minus starts a new number in "M10-20" but belongs to the exponent in "1e-5". An
  // unknown letter such as x is dropped and the numbers around it stay.
  for (const auto& [data, tokens] : cases) EXPECT_EQ(WexoShapePath::tokenize(data), tokens) << data;
}

TEST(ShapePath, subpaths_carry_the_current_point) {
  {
    auto parts = WexoShapePath::subpaths("M 5 5");
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0].start, (WexoShapePath::Point{5, 5}));
    EXPECT_EQ(parts[0].box, (WexoRect{5, 5, 0, 0}));
  }
  {
    auto parts = WexoShapePath::subpaths("M0 0 L10 0 L10 10 Z");
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0].box, (WexoRect{0, 0, 10, 10}));
  }
  {
    // After a closepath, a relative move starts from the closed subpath's start.
    auto parts = WexoShapePath::subpaths("M10 10 h5 v5 z m 2 3 l 1 1 c 0 0 9 9 4 4");
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[1].start, (WexoShapePath::Point{12, 13}));
    // The move lands on (12, 13), the line on (13, 14) and the curve ends on (17, 18), which gives
    // a box 5 by 5. The control point at (22, 23) lies outside it, so only end points count.
    EXPECT_EQ(parts[1].box, (WexoRect{12, 13, 5, 5}));
    EXPECT_EQ(parts[1].text, "m 2 3 l 1 1 c 0 0 9 9 4 4");
  }
  {
    // Numbers left over after a closepath neither open a subpath nor stretch the box of the closed
    // one.
    auto parts = WexoShapePath::subpaths("M0 0 Z 5 5");
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0].box, (WexoRect{0, 0, 0, 0}));
  }
  // Drawing without a first move, or a move with half a coordinate pair, yields no subpath, and
  // the union of no boxes is an empty optional.
  EXPECT_TRUE(WexoShapePath::subpaths("L 1 2 3 4").empty());
  EXPECT_TRUE(WexoShapePath::subpaths("M 1").empty());
  EXPECT_FALSE(WexoShapePath::unionBox({}));
}

// The closing Z puts the current point back at (0, 0), so a relative glyph appended to this string
// has the same start in absolute terms.
const char* kSquare = "M0 0 L100 0 L100 100 L0 100 Z";

TEST(ShapePath, frame_is_stripped_only_around_a_small_glyph) {
  // German uses a decimal comma, which would corrupt path data if numbers were written through the
  // locale. setlocale returns null when the locale is not installed; the check then runs in the
  // current one and nothing needs restoring.
  const char* old = std::setlocale(LC_ALL, "de_DE.UTF-8");
  EXPECT_EQ(WexoShapePath::stripFrame(std::string(kSquare) + "m35 35 h30 v30 h-30 z M40 40 L45 45"),
            "M35.00000,35.00000 h30 v30 h-30 z M40 40 L45 45");
  const std::string unchanged[] = {
      std::string(kSquare) + "M20 20 h60 v60 h-60 z",          // the glyph covers 0.36
      std::string(kSquare) + "M30 30 h72 v30 h-72 z",          // reaches 2 outside
      "M0 0 L100 0 L100 110 L0 110 Z M35 35 h30 v30 h-30 z",   // not square within 6 percent
      kSquare,                                                 // a single subpath
      std::string(kSquare) + "M50 50 h2 v2 h-2 z",             // tiny
  };
  // Refusal must return the input byte for byte. In the second case 72 by 30 covers only 0.216 of
  // the frame, so the overhang at x = 102 is what decides.
  for (const std::string& data : unchanged) EXPECT_EQ(WexoShapePath::stripFrame(data), data) << data;
  if (old) std::setlocale(LC_ALL, "C");
}

// The stripped data drawn by another renderer shows the glyph alone: the
// frame's pixels are gone and the glyph's are where they were.
TEST(ShapePath, stripped_shape_renders_as_its_glyph_in_rsvg) {
  if (!korvi::testing::program_on_path("rsvg-convert")) GTEST_SKIP() << "rsvg-convert is not installed";
  korvi::testing::TempDir dir;
  const std::string framed = "M2 2 L98 2 L98 98 L2 98 Z";
  const std::string glyph = "m35 35 h30 v30 h-30 z";
  const std::string stripped = WexoShapePath::stripFrame(framed + glyph);
  ASSERT_NE(stripped, framed + glyph);
  auto render = [&](const std::string& d, const std::string& name) {
    const std::filesystem::path svg = dir.path() / (name + ".svg"), png = dir.path() / (name + ".png");
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // renderer opens it.
    std::ofstream(svg) << "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100'>"
                       << "<path fill='none' stroke='black' stroke-width='3' d='" << d << "'/></svg>";
    std::string error;
    EXPECT_TRUE(korvi::testing::run_program({"rsvg-convert", "-o", png.string(), svg.string()}, {}, &error)) << error;
    std::string ppm;
    // Comparing the alpha channel as plain PGM text leaves out differences that lie only in how
    // the PNG was packed.
    korvi::testing::run_program_output({"convert", png.string(), "-alpha", "extract", "-compress", "none", "pgm:-"},
                                       &ppm);
    return ppm;
  };
  // The relative glyph started where the frame closed, at (2, 2).
  const std::string alone = render("M37 37 h30 v30 h-30 z", "alone");
  // Two failed renders would both be empty and compare equal, so an empty reference has to stop
  // the test here.
  ASSERT_FALSE(alone.empty());
  EXPECT_TRUE(render(stripped, "stripped") == alone);
  // The unstripped drawing has to differ, which proves that the comparison can see the frame.
  EXPECT_FALSE(render(framed + glyph, "framed") == alone);
}

TEST(ShapePath, shape_content_reads_and_writes_its_json) {
  const auto content = SVGShapeContent::decode(R"({"data": {"star": "M0 0 L1 1", "box": "M0 0 h1"}})");
  ASSERT_TRUE(content);
  EXPECT_EQ(content->data.at("star"), "M0 0 L1 1");
  EXPECT_EQ(SVGShapeContent::decode(content->encode()), content);
  std::string error;
  for (const char* bad : {R"({"shapes": {}})", R"({"data": {"x": 3}})", "not json"}) {
    EXPECT_FALSE(SVGShapeContent::decode(bad, &error)) << bad;
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
}  // namespace brenlow
