// Two-layer composites in every blend mode against libvips (`vips
// composite2`, PDF blend modes) and ImageMagick (`convert -compose`), where
// those programs are installed. Modes that use the same formula must agree
// within one level; the others differ by design and are only reported.
// Colour dodge and burn follow the W3C rule at b = 0, s = 1 (dodge gives 0)
// and b = 1, s = 0 (burn gives 1); PDF 1.7, which libvips follows, gives the
// opposite there, so those corner samples are left out of the comparison.

#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "raster-engine/compositor/layer_blend.h"
#include "raster-engine/tests/compositor_fixtures.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"
#include "vector-engine/render/cairo_objects.h"

namespace photodoc {
namespace {

constexpr int kSize = 16;

struct OutsideMode {
  std::uint8_t mode;
  const char* vips;    // composite2 mode, null when libvips has none
  const char* magick;  // -compose operator, null when ImageMagick has none
  bool vips_same;      // same formula: must agree within one level
  bool magick_same;
};

std::uint8_t backdrop_value(int c, int x, int y);
std::uint8_t source_value(int c, int x, int y);

// Samples where the W3C and PDF 1.7 dodge and burn disagree by definition.
bool pdf_corner(std::uint8_t mode, int backdrop, int source) {
  if (mode == kBlendColorDodge) return backdrop == 0 && source == 255;
  if (mode == kBlendColorBurn) return backdrop == 255 && source == 0;
  return false;
}

// The table of the report: which outside modes compute our formula.
constexpr OutsideMode kModes[] = {
    {kBlendNormal, "over", "Over", true, true},
    {kBlendMultiply, "multiply", "Multiply", true, true},
    {kBlendScreen, "screen", "Screen", true, true},
    {kBlendOverlay, "overlay", "Overlay", true, true},
    {kBlendDarken, "darken", "Darken", true, true},
    {kBlendLighten, "lighten", "Lighten", true, true},
    {kBlendColorDodge, "colour-dodge", "ColorDodge", true, true},
    {kBlendColorBurn, "colour-burn", "ColorBurn", true, true},
    {kBlendHardLight, "hard-light", "HardLight", true, true},
    {kBlendSoftLight, "soft-light", "SoftLight", true, true},
    {kBlendDifference, "difference", "Difference", true, true},
    {kBlendExclusion, "exclusion", "Exclusion", true, true},
    {kBlendHue, nullptr, "Hue", false, false},
    {kBlendSaturation, nullptr, "Saturate", false, false},
    {kBlendColor, nullptr, "Colorize", false, false},
    {kBlendLuminosity, nullptr, "Luminize", false, false},
    {kBlendLinearBurn, nullptr, "LinearBurn", false, true},
    {kBlendLinearDodge, "add", "LinearDodge", true, true},
    {kBlendVividLight, nullptr, "VividLight", false, false},
    {kBlendLinearLight, nullptr, "LinearLight", false, true},
    {kBlendPinLight, nullptr, "PinLight", false, true},
    {kBlendHardMix, nullptr, "HardMix", false, true},
    {kBlendSubtract, nullptr, "MinusSrc", false, true},
    {kBlendDivide, nullptr, "DivideSrc", false, true},
    {kBlendDarkerColor, nullptr, "DarkenIntensity", false, false},
    {kBlendLighterColor, nullptr, "LightenIntensity", false, false},
};

std::uint8_t backdrop_value(int c, int x, int y) {
  const int v[3] = {x * 17, y * 17, 40 + (x + y) * 6};
  return static_cast<std::uint8_t>(v[c]);
}
std::uint8_t source_value(int c, int x, int y) {
  const int v[3] = {255 - x * 16, (x * y * 3) % 256, y * 16 + 8};
  return static_cast<std::uint8_t>(v[c]);
}

bool write_png(const std::filesystem::path& path, std::uint8_t (*value)(int, int, int)) {
  const svgscene::cairo::Surface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSize, kSize));
  cairo_surface_t* s = surface.get();
  cairo_surface_flush(s);
  auto* data = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  for (int y = 0; y < kSize; ++y) {
    auto* row = reinterpret_cast<Argb32*>(data + y * stride);
    for (int x = 0; x < kSize; ++x) {
      row[x] = make_argb(255, value(0, x, y), value(1, x, y), value(2, x, y));
    }
  }
  cairo_surface_mark_dirty(s);
  return cairo_surface_write_to_png(s, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

std::unique_ptr<DivuzDocument> two_layers(std::uint8_t mode) {
  auto doc = testing::empty_rgb(kSize, kSize);
  PixelLayer* back = testing::solid_layer(*doc, {0, 0, kSize, kSize}, 0, 0, 0);
  PixelLayer* top = testing::solid_layer(*doc, {0, 0, kSize, kSize}, 0, 0, 0);
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      for (int c = 0; c < 3; ++c) {
        back->planes[c].row(y)[x] = backdrop_value(c, x, y);
        top->planes[c].row(y)[x] = source_value(c, x, y);
      }
    }
  }
  top->blend = static_cast<LayerBlend>(mode);
  return doc;
}

// Largest channel difference between our flatten and the tool's PNG; -1 when
// the tool's output cannot be read.
int max_difference(const RgbaBitmap& ours, const std::filesystem::path& png, std::uint8_t mode) {
  const svgscene::cairo::Surface read(cairo_image_surface_create_from_png(png.c_str()));
  cairo_surface_t* s = read.get();
  int worst = -1;
  if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS &&
      cairo_image_surface_get_width(s) == kSize && cairo_image_surface_get_height(s) == kSize) {
    const svgscene::cairo::Surface converted(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSize, kSize));
    cairo_surface_t* argb = converted.get();
    {
      const svgscene::cairo::Context cr(cairo_create(argb));
      cairo_set_source_surface(cr.get(), s, 0, 0);
      cairo_paint(cr.get());
    }
    cairo_surface_flush(argb);
    worst = 0;
    const auto* data = cairo_image_surface_get_data(argb);
    const int stride = cairo_image_surface_get_stride(argb);
    for (int y = 0; y < kSize; ++y) {
      const auto* row = reinterpret_cast<const Argb32*>(data + y * stride);
      for (int x = 0; x < kSize; ++x) {
        const std::uint8_t* p = &ours.pixels[static_cast<std::size_t>(y * kSize + x) * 4];
        const int theirs[3] = {int(argb_red(row[x])), int(argb_green(row[x])),
                               int(argb_blue(row[x]))};
        for (int c = 0; c < 3; ++c) {
          if (pdf_corner(mode, backdrop_value(c, x, y), source_value(c, x, y))) continue;
          worst = std::max(worst, std::abs(theirs[c] - p[c]));
        }
      }
    }
  }
  return worst;
}

// One outside compositor: its program, how it is asked whether it runs, its
// name of each mode and how it composites `top` over `base` into `out`.
struct OutsideTool {
  const char* name;
  const char* program;
  const char* probe;  // an argument that only prints the version
  const char* OutsideMode::*mode;
  bool OutsideMode::*same;
  std::vector<std::string> (*command)(const std::string& base, const std::string& top, const std::string& out,
                                      const char* mode);
};

const OutsideTool kTools[] = {
    {"vips", "/usr/bin/vips", "--version", &OutsideMode::vips, &OutsideMode::vips_same,
     [](const std::string& base, const std::string& top, const std::string& out, const char* mode) {
       return std::vector<std::string>{"/usr/bin/vips", "composite2", base, top, out, mode};
     }},
    // The real ImageMagick 6, not a wrapper earlier on the PATH.
    {"imagemagick", "/usr/bin/convert-im6.q16", "-version", &OutsideMode::magick, &OutsideMode::magick_same,
     [](const std::string& base, const std::string& top, const std::string& out, const char* mode) {
       return std::vector<std::string>{"/usr/bin/convert-im6.q16", base, top, "-compose", mode, "-composite", out};
     }},
};

class BlendModesOutsideCheck : public ::testing::TestWithParam<OutsideTool> {};

TEST_P(BlendModesOutsideCheck, same_formula_modes_agree) {
  const OutsideTool& tool = GetParam();
  std::string why;
  if (!korvi::testing::run_program({tool.program, tool.probe}, {}, &why)) GTEST_SKIP() << why;

  korvi::testing::TempDir dir;
  const auto base = dir / "base.png";
  const auto top = dir / "top.png";
  ASSERT_TRUE(write_png(base, backdrop_value));
  ASSERT_TRUE(write_png(top, source_value));

  std::string table = std::string("\nmode            ") + tool.name + "\n";
  int compared = 0;
  for (const OutsideMode& m : kModes) {
    const char* name = m.*tool.mode;
    if (name == nullptr) continue;
    const RgbaBitmap ours = export_planes_rgba(*two_layers(m.mode));
    ASSERT_FALSE(ours.empty());
    const auto out = dir / "out.png";
    std::filesystem::remove(out);
    std::string error;
    const bool ran = korvi::testing::run_program(tool.command(base.string(), top.string(), out.string(), name), {},
                                                 &error);
    const int diff = ran ? max_difference(ours, out, m.mode) : -1;
    if (m.*tool.same) {
      EXPECT_TRUE(ran) << error;
      EXPECT_GE(diff, 0) << tool.name << " gave no image for " << name;
      EXPECT_LE(diff, 1) << layer_blend_entry(m.mode).key << " vs " << tool.name << " " << name;
      ++compared;
    }
    std::string key(layer_blend_entry(m.mode).key);
    key.resize(16, ' ');
    table += key + std::to_string(diff) + "\n";
  }
  EXPECT_GT(compared, 10);
  std::printf("%s", table.c_str());
}

INSTANTIATE_TEST_SUITE_P(Tools, BlendModesOutsideCheck, ::testing::ValuesIn(kTools),
                         [](const ::testing::TestParamInfo<OutsideTool>& info) { return info.param.name; });

}  // namespace
}  // namespace photodoc
