// Renders each feature fixture with the scene renderer and with rsvg-convert
// (when it is installed) and compares the pixels.

#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/atomic_file.h"
#include "testing/temp_dir.h"
#include "testing/programs.h"
#include "vector-engine/tests/render_support.h"

namespace svgscene {
namespace {

const std::filesystem::path kDataDir = std::filesystem::path(KORVI_TEST_DATA_DIR) / "render";

// rsvg-convert reads its languages from the environment; the renderer is told
// "en" directly.
bool run_rsvg(const std::filesystem::path& svg, const std::filesystem::path& png, int zoom) {
  const char* path = std::getenv("PATH");
  return korvi::testing::run_program(
      {"rsvg-convert", "--zoom=" + std::to_string(zoom), "-o", png.string(), svg.string()},
      {std::string("PATH=") + (path ? path : "/usr/bin:/bin"), "LANGUAGE=en", "LANG=C.UTF-8"});
}

// Each fixture holds one feature family; all must match a conforming
// renderer within anti-aliasing noise. Most are drawn three times enlarged,
// which also splits the frame into row bands; pictures are compared at their
// own size, since enlarged ones are sampled differently on purpose.
TEST(RenderConformance, fixtures_match_rsvg) {
  if (!korvi::testing::program_on_path("rsvg-convert")) GTEST_SKIP() << "rsvg-convert is not installed";
  struct Fixture {
    const char* name;
    int zoom;
  } fixtures[] = {
      {"fill_stroke", 3}, {"dashes", 3},     {"paths", 3},        {"linear_gradients", 3}, {"radial_gradients", 3},
      {"patterns", 3},    {"opacity_groups", 3}, {"blend_modes", 3}, {"use_symbol", 3},    {"clip_paths", 3},
      {"masks", 3},       {"markers", 3},    {"transforms", 3},   {"style_properties", 3}, {"switch", 3},
      {"images", 1},
  };
  korvi::testing::TempDir temp;
  for (const Fixture& fixture : fixtures) {
    const char* name = fixture.name;
    SCOPED_TRACE(name);
    const std::filesystem::path svg = kDataDir / (std::string(name) + ".svg");
    const std::filesystem::path png = temp / (std::string(name) + ".png");
    ASSERT_TRUE(run_rsvg(svg, png, fixture.zoom));
    ImageRef expected = adopt_surface(cairo_image_surface_create_from_png(png.c_str()));
    ASSERT_TRUE(expected);
    std::string text;
    ASSERT_TRUE(platform::read_file(svg, &text));
    Scene scene(parse_svg(text));
    const testing::Rendered ours =
        testing::render_scene(scene, cairo_image_surface_get_width(expected.get()),
                              cairo_image_surface_get_height(expected.get()),
                              [](SceneRenderer& r) { r.base_dir = kDataDir.string(); }, fixture.zoom);
    EXPECT_EQ(ours.result.unresolved, 0);
    const testing::SurfaceDifference d = testing::surface_difference(ours.surface.get(), expected.get(), 32);
    EXPECT_LE(d.mean, 1.0) << "max " << d.max << " far " << d.far_share;
    EXPECT_LE(d.far_share, 0.005) << "mean " << d.mean << " max " << d.max;
    if (std::getenv("KORVI_KEEP_RENDERS")) {
      cairo_surface_write_to_png(ours.surface.get(), (std::string(std::getenv("KORVI_KEEP_RENDERS")) + "/" + name + "_korvi.png").c_str());
      cairo_surface_write_to_png(expected.get(), (std::string(std::getenv("KORVI_KEEP_RENDERS")) + "/" + name + "_rsvg.png").c_str());
    }
  }
}

}  // namespace
}  // namespace svgscene
