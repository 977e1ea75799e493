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
#include "korvi_build_paths.h"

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

// Renders one fixture with rsvg-convert and with the scene renderer at the
// same zoom and compares the pixels; KORVI_KEEP_RENDERS names a folder that
// receives both pictures.
void expect_like_rsvg(const std::filesystem::path& svg, int zoom, const std::filesystem::path& temp) {
  const std::string name = svg.stem().string();
  SCOPED_TRACE(name);
  const std::filesystem::path png = temp / (name + ".png");
  ASSERT_TRUE(run_rsvg(svg, png, zoom));
  ImageRef expected = adopt_surface(cairo_image_surface_create_from_png(png.c_str()));
  ASSERT_TRUE(expected);
  std::string text;
  ASSERT_TRUE(platform::read_file(svg, &text));
  Scene scene(parse_svg(text));
  const testing::Rendered ours =
      testing::render_scene(scene, cairo_image_surface_get_width(expected.get()),
                            cairo_image_surface_get_height(expected.get()),
                            [](SceneRenderer& r) { r.base_dir = kDataDir.string(); }, zoom);
  EXPECT_EQ(ours.result.unresolved, 0);
  const testing::SurfaceDifference d = testing::surface_difference(ours.surface.get(), expected.get(), 32);
  EXPECT_LE(d.mean, 1.0) << "max " << d.max << " far " << d.far_share;
  EXPECT_LE(d.far_share, 0.005) << "mean " << d.mean << " max " << d.max;
  if (const char* keep = std::getenv("KORVI_KEEP_RENDERS")) {
    cairo_surface_write_to_png(ours.surface.get(), (std::string(keep) + "/" + name + "_korvi.png").c_str());
    cairo_surface_write_to_png(expected.get(), (std::string(keep) + "/" + name + "_rsvg.png").c_str());
  }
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
    expect_like_rsvg(kDataDir / (std::string(fixture.name) + ".svg"), fixture.zoom, temp.path());
  }
}

// The filter fixtures, one per primitive family or attribute table, found
// by their names and drawn three times enlarged, so that row bands meet
// inside the filtered elements.
TEST(RenderConformance, filter_fixtures_match_rsvg) {
  if (!korvi::testing::program_on_path("rsvg-convert")) GTEST_SKIP() << "rsvg-convert is not installed";
  std::vector<std::filesystem::path> fixtures;
  for (const auto& entry : std::filesystem::directory_iterator(kDataDir)) {
    const std::string name = entry.path().filename().string();
    if (entry.path().extension() == ".svg" && name.rfind("filter-", 0) == 0) {
      fixtures.push_back(entry.path());
    }
  }
  std::sort(fixtures.begin(), fixtures.end());
  ASSERT_FALSE(fixtures.empty());
  korvi::testing::TempDir temp;
  for (const std::filesystem::path& svg : fixtures) expect_like_rsvg(svg, 3, temp.path());
}

}  // namespace
}  // namespace svgscene
