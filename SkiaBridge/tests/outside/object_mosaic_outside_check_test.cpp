// Object Mosaic checked from outside: the tiles of a picture ImageMagick
// made take the colours ImageMagick's box filter gives the same picture
// shrunk to the tile grid, each channel within 1.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/vector-facade/effects.h"
#include "platform/base64.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"
#include "vector-engine/geometry/element_references.h"

namespace skiabridge {

namespace {

// Has convert make a gradient PNG and shrink it to one pixel per tile, then parses that text
// listing into a row-major table of expected channels. The same PNG bytes go into an SVG as a data
// URL, and the mosaic effect runs on that image. The group it returns is looked up in the scene,
// and its element children are compared in order with the table, so both sides must count cells
// row by row.
constexpr int kGrid = 20;

std::string read_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// "x,y: (r,g,b..." as ImageMagick's txt: writes it, read without the locale.
bool pixel_line(std::string_view line, int* x, int* y, double* r, double* g, double* b) {
  // Reads the text up to end, then drops it and the delimiter from line. The whole piece must be a
  // number, so a header line fails here. On failure line stays as it was, so the caller can try
  // another delimiter.
  const auto number = [&line](auto* out, char end) {
    const std::size_t stop = line.find(end);
    if (stop == std::string_view::npos) return false;
    const std::string_view text = line.substr(0, stop);
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), *out);
    if (ec != std::errc() || ptr != text.data() + text.size()) return false;
    line.remove_prefix(stop + 1);
    return true;
  };
  if (!number(x, ',') || !number(y, ':')) return false;
  if (!line.starts_with(" (")) return false;
  line.remove_prefix(2);
  // Blue ends at a comma if alpha follows, else at the bracket. In "32)  #E02020  srgb(224,32,32)"
  // the comma attempt takes "32)  #E02020  srgb(224" and fails, then the bracket attempt reads 32.
  return number(r, ',') && number(g, ',') && (number(b, ',') || number(b, ')'));
}

TEST(ObjectMosaicOutsideCheck, tiles_take_the_box_filtered_colours_of_the_picture) {
  if (!korvi::testing::program_on_path("convert")) GTEST_SKIP() << "ImageMagick's convert is not installed";
  korvi::testing::TempDir dir;
  const auto picture = dir / "picture.png";
  std::string error;
  ASSERT_TRUE(korvi::testing::run_program({"convert", "-size", "200x160", "xc:", "-sparse-color", "barycentric",
                                           "0,0 #e02020 199,0 #f0e040 0,159 #2040d0 199,159 #20c060",
                                           picture.string()},
                                          {}, &error))
      << error;
  std::string reference;
  // The exclamation mark ignores the aspect ratio; without it 200x160 would shrink to 20x16. Each
  // output pixel covers 10 by 8 source pixels, and the literal size must match kGrid.
  ASSERT_TRUE(korvi::testing::run_program_output(
      {"convert", picture.string(), "-filter", "box", "-resize", "20x20!", "-depth", "8", "txt:"}, &reference, {},
      &error))
      << error;
  // "x,y: (r,g,b)" lines after the header.
  std::vector<int> expected(kGrid * kGrid * 3, -1);
  std::istringstream lines(reference);
  for (std::string line; std::getline(lines, line);) {
    int x = 0, y = 0;
    double r = 0, g = 0, b = 0;
    if (!pixel_line(line, &x, &y, &r, &g, &b)) continue;
    if (x < 0 || y < 0 || x >= kGrid || y >= kGrid) continue;
    // Cell x = 3, y = 2 starts at (2 * 20 + 3) * 3 = 129; adding 0.5 rounds fractional levels to
    // the nearest.
    expected[(y * kGrid + x) * 3 + 0] = int(r + 0.5);
    expected[(y * kGrid + x) * 3 + 1] = int(g + 0.5);
    expected[(y * kGrid + x) * 3 + 2] = int(b + 0.5);
  }
  ASSERT_EQ(std::count(expected.begin(), expected.end(), -1), 0) << reference.substr(0, 200);

  WexoSkiaModel model;
  ASSERT_TRUE(model.loadMasterSVG(
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"400\" height=\"320\"><g id=\"L1\"><title>Layer 1</title>"
      "<image id=\"i\" data-wexo-nid=\"1\" x=\"0\" y=\"0\" width=\"200\" height=\"160\" href=\"data:image/png;base64," +
      platform::base64_encode(read_bytes(picture)) + "\"/></g></svg>"));
  // The "1" is the image's data-wexo-nid, and the returned id is searched for in that same
  // attribute below.
  const std::vector<std::string> made = model.effects().objectMosaic({"1"}, kGrid, kGrid, 0, 0, false, true, "");
  ASSERT_EQ(made.size(), 1u);
  const svgscene::Node* group = nullptr;
  std::vector<const svgscene::Node*> stack{&model.masterScene()->root};
  while (!stack.empty() && group == nullptr) {
    const svgscene::Node* n = stack.back();
    stack.pop_back();
    if (n->attr("data-wexo-nid") == made[0]) group = n;
    for (const svgscene::Node& child : n->children) stack.push_back(&child);
  }
  ASSERT_NE(group, nullptr);
  int tile = 0, worst = 0;
  for (const svgscene::Node& child : group->children) {
    // Text or other non-element children must not advance tile, or later tiles would meet the
    // wrong cell.
    if (child.type != svgscene::NodeType::element) continue;
    const std::string fill = child.attr("fill");
    // Seven characters means "#rrggbb", which keeps the pair offsets 1, 3 and 5 inside the string.
    ASSERT_EQ(fill.size(), 7u) << fill;
    unsigned r = 0, g = 0, b = 0;
    for (auto [at, out] : {std::pair{1, &r}, std::pair{3, &g}, std::pair{5, &b}}) {
      const auto [ptr, ec] = std::from_chars(fill.data() + at, fill.data() + at + 2, *out, 16);
      ASSERT_TRUE(ec == std::errc() && ptr == fill.data() + at + 2) << fill;
    }
    for (int c = 0; c < 3; ++c) {
      const int ours = int(c == 0 ? r : c == 1 ? g : b);
      worst = std::max(worst, std::abs(ours - expected[tile * 3 + c]));
    }
    ++tile;
  }
  EXPECT_EQ(tile, kGrid * kGrid);
  EXPECT_LE(worst, 1);
}

}  // namespace

}  // namespace skiabridge
