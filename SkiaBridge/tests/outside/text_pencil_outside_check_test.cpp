// Text Pencil text from outside: the text on its carrying path that the
// vector facade writes is drawn by Inkscape where we draw it, with about as
// much ink (rsvg-convert draws no textPath at all, so it is no peer here).
// Skips only when Inkscape is absent.
#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/vector-facade/text.h"
#include "platform/atomic_file.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"
#include "vector-engine/tests/render_support.h"

namespace skiabridge {

namespace {

constexpr int kW = 320;
constexpr int kH = 160;

struct Ink {
  int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
  long long pixels = 0;
};

// Pixels drawn darker than mid grey over a white page.
Ink ink_of(cairo_surface_t* surface) {
  Ink ink;
  cairo_surface_flush(surface);
  const int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  for (int y = 0; y < h; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
    for (int x = 0; x < w; ++x) {
      const std::uint32_t p = row[x];
      const int a = static_cast<int>(p >> 24);
      // Premultiplied over white: the green channel says how dark it is.
      const int g = static_cast<int>((p >> 8) & 255) + (255 - a);
      if (g >= 128) continue;
      ++ink.pixels;
      ink.x0 = std::min(ink.x0, x);
      ink.y0 = std::min(ink.y0, y);
      ink.x1 = std::max(ink.x1, x);
      ink.y1 = std::max(ink.y1, y);
    }
  }
  return ink;
}

Ink ink_of_png(const std::filesystem::path& png) {
  cairo_surface_t* surface = cairo_image_surface_create_from_png(png.string().c_str());
  Ink ink;
  if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) ink = ink_of(surface);
  cairo_surface_destroy(surface);
  return ink;
}

void expect_near(const Ink& ours, const Ink& theirs, const char* who) {
  ASSERT_GT(ours.pixels, 200) << "we drew the text";
  EXPECT_NEAR(theirs.x0, ours.x0, 4) << who;
  EXPECT_NEAR(theirs.x1, ours.x1, 4) << who;
  EXPECT_NEAR(theirs.y0, ours.y0, 4) << who;
  EXPECT_NEAR(theirs.y1, ours.y1, 4) << who;
  EXPECT_NEAR(static_cast<double>(theirs.pixels), static_cast<double>(ours.pixels), 0.25 * ours.pixels) << who;
}

// A Text Pencil stroke with two styled runs along a gentle curve, written by
// the facade, as the saved document.
std::string pencil_document() {
  WexoSkiaModel model;
  EXPECT_TRUE(model.loadMasterSVG("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"320\" height=\"160\" "
                                  "viewBox=\"0 0 320 160\"><rect width=\"320\" height=\"160\" fill=\"#fff\"/>"
                                  "<g id=\"L1\"><title>Layer 1</title></g></svg>"));
  const std::optional<std::string> nid = model.text().textPencilStroke(
      "M 20 110 C 90 40 200 40 300 100", "Written along", {"Written ", "along"}, {1, 1.5},
      {std::nullopt, std::string("#003399")}, "DejaVu Sans", 24, 0, std::string("#000000"), std::nullopt);
  EXPECT_TRUE(nid);
  return model.serializeMaster().value_or("");
}

TEST(TextPencilOutsideCheck, inkscape_draws_the_text_on_its_path_where_we_do) {
  const std::string svg = pencil_document();
  ASSERT_FALSE(svg.empty());
  if (const char* keep = std::getenv("KORVI_KEEP_SVG")) platform::write_file_atomically(keep, svg);
  const svgscene::testing::Rendered ours = svgscene::testing::render_svg(svg, kW, kH);
  const Ink mine = ink_of(ours.surface.get());
  korvi::testing::TempDir dir;
  if (!korvi::testing::program_on_path("inkscape")) GTEST_SKIP() << "inkscape is not installed";
  const std::filesystem::path file = dir / "pencil.svg";
  const std::filesystem::path png = dir / "inkscape.png";
  ASSERT_TRUE(platform::write_file_atomically(file, svg));
  std::string error;
  ASSERT_TRUE(korvi::testing::run_program({"inkscape", file.string(), "--export-type=png", "--export-dpi=96",
                                           "--export-area-page", "--export-filename=" + png.string()},
                                          {"HOME=" + dir.path().string(), "PATH=/usr/bin:/bin"}, &error))
      << error;
  expect_near(mine, ink_of_png(png), "inkscape");
}

}  // namespace

}  // namespace skiabridge
