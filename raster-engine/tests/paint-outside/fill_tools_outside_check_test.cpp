// The fill tools against outside programs: the Paint Bucket on flat
// patches against ImageMagick's flood fill, linear gradients (plain and,
// as 8 × 8 means, dithered) against rsvg-convert's rendering of the same
// SVG gradient, and lines with arrowheads against rsvg-convert's filling
// of their polygons (united by the larger coverage; exact where the peer
// is solid, within its sampled anti-aliasing on the edges). A check whose program is missing is skipped.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/numbers.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-engine/edits/gradient_fill.h"
#include "raster-engine/edits/line_tool.h"
#include "raster-engine/edits/paint_bucket.h"
#include "raster-engine/history/raster_history.h"
#include "raster-engine/kernels/line_shape.h"
#include "raster-engine/tests/pnm_files.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace photodoc {
namespace {

using photodoc::testing::PnmImage;

constexpr const char* kConvert = "/usr/local/bin/convert";
constexpr const char* kRsvg = "/usr/bin/rsvg-convert";

const char* convert_program() {
  if (std::filesystem::exists(kConvert)) return kConvert;
  return std::filesystem::exists("/usr/bin/convert") ? "/usr/bin/convert" : nullptr;
}

PnmImage rgb_of(const PixelLayer& layer) {
  PnmImage img{layer.bounds.width(), layer.bounds.height(), 3, {}};
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x)
      for (int k = 0; k < 3; ++k) img.pixels.push_back(layer.planes[k].row(y)[x]);
  return img;
}

// rsvg-convert's PNG of `svg`, flattened onto white by ImageMagick into a PPM.
bool render_svg(const std::filesystem::path& dir, const std::string& svg, PnmImage* out) {
  const char* convert = convert_program();
  if (convert == nullptr) return false;
  std::ofstream(dir / "in.svg") << svg;
  std::string why, said;
  EXPECT_TRUE(korvi::testing::run_program_output({kRsvg, "-o", (dir / "out.png").string(), (dir / "in.svg").string()},
                                                 &said, {}, &why))
      << why;
  EXPECT_TRUE(korvi::testing::run_program_output({convert, (dir / "out.png").string(), "-background", "white",
                                                  "-flatten", "-depth", "8", (dir / "out.ppm").string()},
                                                 &said, {}, &why))
      << why;
  *out = testing::read_pnm(dir / "out.ppm");
  return out->width > 0;
}

TEST(FillToolsOutsideCheck, bucket_on_flat_patches_equals_imagemagick_floodfill) {
  const char* convert = convert_program();
  if (convert == nullptr) GTEST_SKIP() << "ImageMagick's convert is not installed";
  // Flat patches: red, green, blue and green quadrants, a wall of green
  // inside the red one, and a red square inside the blue one that only a
  // non-contiguous fill reaches.
  auto doc = DivuzDocument::create(Mode::RGB, 60, 80, false);
  PixelLayer& layer = *doc->background_layer();
  const std::uint8_t colours[3][3] = {{200, 40, 40}, {40, 200, 40}, {40, 40, 200}};
  const auto paint = [&](int y, int x, int colour) {
    for (int k = 0; k < 3; ++k) layer.planes[k].row(y)[x] = colours[colour][k];
  };
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 80; ++x) paint(y, x, y < 30 ? (x < 40 ? 0 : 1) : (x < 40 ? 2 : 1));
  for (int y = 5; y < 25; ++y) paint(y, 15, 1);
  for (int y = 40; y < 50; ++y)
    for (int x = 10; x < 20; ++x) paint(y, x, 0);
  korvi::testing::TempDir dir;
  ASSERT_TRUE(testing::write_pnm(dir / "in.ppm", rgb_of(layer)));
  History history;
  const std::uint8_t ink[4] = {7, 99, 7, 0};
  for (const bool contiguous : {true, false}) {
    auto copy = DivuzDocument::create(Mode::RGB, 60, 80, false);
    for (int k = 0; k < 3; ++k) copy->background_layer()->planes[k].copy_rect(layer.planes[k], {0, 0, 60, 80}, 0, 0);
    History h;
    std::string error;
    ASSERT_TRUE(bucket_fill_at(*copy, h, copy->active_layer, 5, 5, 32, contiguous, false, ink, 255, 0, &error)) << error;
    const std::string method = contiguous ? "floodfill" : "replace";
    std::string why, said;
    ASSERT_TRUE(korvi::testing::run_program_output(
        {convert, (dir / "in.ppm").string(), "-fuzz", "10%", "-fill", "rgb(7,99,7)", "-draw", "color 5,5 " + method,
         "-depth", "8", (dir / "theirs.ppm").string()},
        &said, {}, &why))
        << why;
    const PnmImage theirs = testing::read_pnm(dir / "theirs.ppm");
    const PnmImage ours = rgb_of(*copy->background_layer());
    ASSERT_EQ(theirs.pixels.size(), ours.pixels.size());
    EXPECT_EQ(theirs.pixels, ours.pixels) << method;
  }
}

std::string number(double v) { return platform::format_trimmed(v, 4); }

TEST(FillToolsOutsideCheck, gradients_match_rsvg_convert_within_one) {
  if (!std::filesystem::exists(kRsvg) || convert_program() == nullptr)
    GTEST_SKIP() << "rsvg-convert or ImageMagick is not installed";
  korvi::testing::TempDir dir;
  struct Case {
    int x0, y0, x1, y1;
    bool dither;
  };
  for (const Case c : {Case{4, 0, 92, 0, false}, Case{10, 5, 70, 60, false}, Case{4, 0, 92, 0, true}}) {
    auto doc = DivuzDocument::create(Mode::RGB, 64, 96, false);
    History history;
    const std::uint8_t from[4] = {255, 0, 30, 0}, to[4] = {0, 255, 30, 0};
    std::string error;
    ASSERT_TRUE(gradient_tool(*doc, history, doc->active_layer, c.x0, c.y0, c.x1, c.y1, 0, from, to, 255, 0, c.dither,
                              false, 50, &error))
        << error;
    // Our ramp runs between pixel indices, SVG's between points: the same
    // line through the pixel centres.
    const std::string svg =
        "<svg xmlns='http://www.w3.org/2000/svg' width='96' height='64'><defs><linearGradient id='g' "
        "gradientUnits='userSpaceOnUse' x1='" + number(c.x0 + 0.5) + "' y1='" + number(c.y0 + 0.5) + "' x2='" +
        number(c.x1 + 0.5) + "' y2='" + number(c.y1 + 0.5) +
        "'><stop offset='0' stop-color='#ff001e'/><stop offset='1' stop-color='#00ff1e'/></linearGradient></defs>"
        "<rect width='96' height='64' fill='url(#g)'/></svg>";
    PnmImage theirs;
    ASSERT_TRUE(render_svg(dir.path(), svg, &theirs));
    const PnmImage ours = rgb_of(*doc->background_layer());
    ASSERT_EQ(theirs.pixels.size(), ours.pixels.size());
    int worst = 0;
    const int block = c.dither ? 8 : 1;
    for (int by = 0; by < 64; by += block)
      for (int bx = 0; bx < 96; bx += block)
        for (int k = 0; k < 2; ++k) {
          double a = 0, b = 0;
          for (int y = by; y < by + block; ++y)
            for (int x = bx; x < bx + block; ++x) {
              a += ours.pixels[static_cast<std::size_t>((y * 96 + x) * 3 + k)];
              b += theirs.pixels[static_cast<std::size_t>((y * 96 + x) * 3 + k)];
            }
          worst = std::max(worst, static_cast<int>(std::ceil(std::fabs(a - b) / (block * block) - 1e-9)));
        }
    EXPECT_LE(worst, 1) << c.x1 << "," << c.y1 << (c.dither ? " dithered (8 × 8 means)" : "");
  }
}

TEST(FillToolsOutsideCheck, lines_match_rsvg_convert_of_their_polygons_within_three) {
  if (!std::filesystem::exists(kRsvg) || convert_program() == nullptr)
    GTEST_SKIP() << "rsvg-convert or ImageMagick is not installed";
  korvi::testing::TempDir dir;
  struct Case {
    int x0, y0, x1, y1, width;
    bool start, end;
    ArrowSpec arrows;
  };
  const Case cases[] = {{8, 10, 88, 50, 5, true, true, {30, 20, 25}},
                        {10, 55, 85, 8, 1, false, true, {10, 5, 0}},
                        {20, 30, 76, 30, 9, true, false, {40, 45, 50}}};
  for (const Case& c : cases) {
    auto doc = DivuzDocument::create(Mode::RGB, 64, 96, false);
    History history;
    const std::uint8_t black[4] = {0, 0, 0, 0};
    std::string error;
    ASSERT_TRUE(line_tool(*doc, history, doc->active_layer, c.x0, c.y0, c.x1, c.y1, c.width, c.start, c.end, &c.arrows,
                          black, 255, true, &error))
        << error;
    LineSpec spec;
    spec.x0 = c.x0;
    spec.y0 = c.y0;
    spec.x1 = c.x1;
    spec.y1 = c.y1;
    spec.weight = c.width;
    spec.arrow_at_start = c.start;
    spec.arrow_at_end = c.end;
    spec.arrow_width = c.arrows.width;
    spec.arrow_length = c.arrows.length;
    spec.concavity = c.arrows.concavity;
    const LineShape shape = line_shape(spec);
    // Each polygon rendered on its own; the line unites them by the larger
    // coverage, as ours does, so the union is the pixelwise maximum.
    std::vector<int> theirs(96 * 64 * 3, 0);
    for (const std::vector<fast::PointD>* polygon : {&shape.body, &shape.start_arrow, &shape.end_arrow}) {
      if (polygon->empty()) continue;
      std::string svg = "<svg xmlns='http://www.w3.org/2000/svg' width='96' height='64'><polygon fill='black' points='";
      for (const fast::PointD& p : *polygon) svg += number(p.x) + "," + number(p.y) + " ";
      svg += "'/></svg>";

      PnmImage one;
      ASSERT_TRUE(render_svg(dir.path(), svg, &one));
      ASSERT_EQ(one.pixels.size(), theirs.size());
      for (std::size_t i = 0; i < theirs.size(); ++i) theirs[i] = std::max(theirs[i], 255 - one.pixels[i]);
    }
    const PnmImage ours = rgb_of(*doc->background_layer());
    ASSERT_EQ(theirs.size(), ours.pixels.size());
    // Where the peer is solid or empty the two agree within 3; on edge
    // pixels the peer samples its coverage (up to 16 levels off the exact
    // area ours computes), so there they agree within 20 and in total ink
    // within 1 %.
    int worst = 0, worstEdge = 0;
    double inkOurs = 0, inkTheirs = 0;
    for (std::size_t i = 0; i < ours.pixels.size(); ++i) {
      const int mine = 255 - ours.pixels[i];
      const int d = std::abs(mine - theirs[i]);
      if (theirs[i] == 0 || theirs[i] == 255) worst = std::max(worst, d);
      else worstEdge = std::max(worstEdge, d);
      inkOurs += mine;
      inkTheirs += theirs[i];
    }
    EXPECT_LE(worstEdge, 20) << c.x1 << "," << c.y1;
    EXPECT_NEAR(inkOurs, inkTheirs, inkTheirs * 0.01) << c.x1 << "," << c.y1;
    EXPECT_LE(worst, 3) << c.x1 << "," << c.y1;
  }
}

}  // namespace
}  // namespace photodoc
