// Draws every SVG file of tests/data/conformance the way the application
// loads SVG text (style sheets flattened, then parsed) and compares it with
// rsvg-convert's rendering of the same file, made once per run.

#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/atomic_file.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"
#include "vector-engine/export/css_flattening.h"
#include "vector-engine/tests/render_support.h"
#include "korvi_build_paths.h"

namespace svgscene {
namespace {

// This is both the folder fixture_names lists and the base_dir given to the renderer, so a fixture
// and the pictures it refers to belong side by side.
const std::filesystem::path kDataDir = std::filesystem::path(KORVI_TEST_DATA_DIR) / "conformance";

// Fixtures whose feature belongs to a renderer part not built yet.
const std::map<std::string_view, std::string_view> kWaiting{
    {"text-basic", "text drawing"},
    {"text-anchor-middle", "text drawing"},
    {"clip-text-child-waiting", "text drawing"},
    {"fx-blur", "filter primitives"},
    {"fx-drop-shadow", "filter primitives"},
};

// A pixel the SVG text decides: x, y in the test's image; unpremultiplied ARGB.
struct Probe {
  // Counted in the enlarged image, which is 120 pixels square at zoom 2 and 60 at zoom 1.
  // Rendered::pixel does no bounds check, so probes have to lie inside that square.
  int x;
  int y;
  // Alpha counts too: 0 asks for a fully transparent pixel, and 0xCC2E8B57 for that colour at
  // alpha 204.
  std::uint32_t argb;
};

// Fixtures not compared with rsvg-convert: those it draws wrongly (2.54,
// checked against what the SVG text asks for, as Chrome and Inkscape draw
// them) and those where Korvi keeps its own rule on purpose.
struct Exception {
  std::string_view name;
  std::string_view why;
  std::vector<Probe> probes;
};

// The list is built on the first call and later calls return the same vector, which lets the test
// take begin() and end() from separate calls.
const std::vector<Exception>& exceptions() {
  static const std::vector<Exception> list{
      // rsvg-convert is wrong:
      {"image-webp-file", "its image loaders have no WebP decoder, so the picture is left out",
       {{12, 18, 0xFFE62828}, {24, 30, 0xFFFAFAFA}, {2, 2, 0}}},
      {"singular-use", "it refuses the whole file over one use element's singular matrix",
       {{60, 60, 0xFF008000}, {10, 10, 0}}},
      {"nested-svg-zero-viewbox", "it draws a viewport whose viewBox has no width", {{60, 60, 0}, {10, 10, 0xFF008000}}},
      {"singular-nested-viewbox", "it draws a viewport whose viewBox is empty", {{10, 10, 0}, {60, 60, 0xFF008000}}},
      {"marker-orient-turn", "it reads an orient angle in turns as degrees", {{100, 96, 0xFFCC0000}, {104, 100, 0}}},
      {"clip-on-clip-path", "it ignores a clip path on a clipPath element", {{60, 90, 0}, {60, 40, 0xFF669933}}},
      {"clip-child-clip-path", "it ignores a clip path on a child of a clipPath element",
       {{30, 60, 0xFF336699}, {90, 60, 0}}},
      {"shape-polygon-odd-points", "it drops a polygon with an odd coordinate instead of the coordinate",
       {{60, 80, 0xFFDC143C}}},
      {"stroke-non-scaling", "it scales a non-scaling stroke", {{18, 60, 0xFF000000}, {23, 60, 0}}},
      {"struct-transform-origin", "it ignores the transform-origin attribute", {{60, 34, 0xFF33AA33}, {84, 84, 0}}},
      {"struct-transform-origin-css", "it ignores the transform-origin property",
       {{32, 32, 0xFFAA33AA}, {92, 92, 0}}},
      {"use-symbol-overflow", "it clips a symbol whose overflow is visible", {{32, 60, 0xFFAA3366}, {2, 2, 0}}},
      {"use-symbol-slice", "it does not clip a sliced symbol to its viewport",
       {{104, 60, 0}, {30, 60, 0xFF0066CC}, {90, 60, 0xFF33AA66}}},
      {"grad-objectbbox-zero-height", "it paints a bounding-box gradient on a box without height",
       {{60, 60, 0}, {10, 10, 0xFF008000}}},
      {"image-svg-data-uri", "it rasterises an SVG picture at its own size and scales the pixels",
       {{30, 17, 0xFF0066CC}, {39, 17, 0xFF0066CC}, {8, 8, 0xFFCC6600}}},
      {"image-svg-file", "it rasterises an SVG picture at its own size and scales the pixels",
       {{30, 38, 0xFFDC143C}, {5, 5, 0}}},
      {"fx-in-unknown-result", "it drops a primitive whose input names no result instead of reading it as no input",
       {{24, 30, 0}, {40, 30, 0xFF2E8B57}, {24, 90, 0}, {40, 90, 0xFF0000FF}}},
      {"blend-attribute", "it reads mix-blend-mode from an attribute, which the property does not have",
       {{60, 60, 0xFFCC9933}}},
      {"struct-system-language-outside-switch", "it reads systemLanguage only on the children of a switch",
       {{60, 20, 0}, {30, 90, 0xFF2E8B57}, {90, 90, 0}}},
      {"fx-region-transformed", "it grows the canvas box of a skewed or rotated filter region past the region's corners",
       {{28, 36, 0xCC2E8B57}, {80, 12, 0xCC2E8B57}, {92, 24, 0}, {67, 67, 0xCC2E8B57}, {85, 85, 0xCC2E8B57},
        {110, 90, 0}, {30, 80, 0}, {30, 100, 0xFF0000FF}, {16, 100, 0xFF0000FF}}},
      // Korvi's own rule:
      {"grad-no-stops", "a gradient without stops draws the paint's fallback colour, none when it names none",
       {{60, 60, 0xFF008000}}},
      {"struct-unknown-element", "unknown elements draw their children as a group", {{60, 60, 0xFFCC6633}}},
      {"image-magnified", "magnified pictures keep nearest-neighbour sampling", {{14, 20, 0xFFE62828}}},
      {"image-aspect-none", "magnified pictures keep nearest-neighbour sampling", {{12, 14, 0xFFE62828}}},
  };
  return list;
}

// Pictures are compared at their own size: magnified ones are sampled
// differently on purpose.
int zoom_of(std::string_view name) { return name.substr(0, 6) == "image-" || name == "unit-image-size" ? 1 : 2; }

// rsvg-convert reads its languages from the environment.
bool run_rsvg(const std::filesystem::path& svg, const std::filesystem::path& png, int zoom) {
  const char* path = std::getenv("PATH");
  return korvi::testing::run_program(
      {"rsvg-convert", "--zoom=" + std::to_string(zoom), "-o", png.string(), svg.string()},
      {std::string("PATH=") + (path ? path : "/usr/bin:/bin"), "LANGUAGE=en", "LANG=C.UTF-8"});
}

std::vector<std::string> fixture_names() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(kDataDir)) {
    if (entry.path().extension() == ".svg") names.push_back(entry.path().stem().string());
  }
  // The order of directory entries is unspecified; sorting makes runs and their failure lists
  // comparable.
  std::sort(names.begin(), names.end());
  return names;
}

// Turns Cairo's premultiplied pixel into the form the probes use. For 0xCC2E8B57 the stored green
// is 111, and (111 * 255 + 102) / 204 gives back 139, which is 0x8B.
std::uint32_t unpremultiplied(std::uint32_t p) {
  const std::uint32_t a = p >> 24;
  // Without alpha no colour can be recovered and the division would be by zero; 0 is also what the
  // transparent probes expect.
  if (a == 0) return 0;
  // Adding a / 2 rounds to nearest. The cap keeps a channel larger than its alpha from spilling
  // into the neighbouring bits when the channels are joined.
  auto ch = [&](int shift) { return std::min<std::uint32_t>(255, (((p >> shift) & 255) * 255 + a / 2) / a); };
  return (a << 24) | (ch(16) << 16) | (ch(8) << 8) | ch(0);
}

// Compares the four channels, alpha included, and accepts a difference of 24 but not 25:
// 0xFF009800 is near 0xFF008000, 0xFF009900 is not.
bool near(std::uint32_t a, std::uint32_t b) {
  for (int shift = 0; shift < 32; shift += 8) {
    if (std::abs(static_cast<int>((a >> shift) & 255) - static_cast<int>((b >> shift) & 255)) > 24) return false;
  }
  return true;
}

// w and h are the size after enlarging. The read is checked with EXPECT because ASSERT needs a
// function returning void, so after a failed read the drawing still runs and the test is marked
// failed.
testing::Rendered render_fixture(const std::string& name, int w, int h, int zoom) {
  std::string text;
  EXPECT_TRUE(platform::read_file(kDataDir / (name + ".svg"), &text));
  Scene scene(parse_svg(svgexport::flatten_css(text).text));
  return testing::render_scene(scene, w, h, [](SceneRenderer& r) { r.base_dir = kDataDir.string(); }, zoom);
}

// A fixture goes one of three ways: waiting ones are skipped, those in exceptions() are checked at
// their probes alone, and the rest are compared as whole pictures. Differing pictures are
// collected and reported together at the end.
TEST(SvgConformance, fixtures_match_rsvg_where_it_draws_them_right) {
  if (!korvi::testing::program_on_path("rsvg-convert")) GTEST_SKIP() << "rsvg-convert is not installed";
  korvi::testing::TempDir temp;
  const char* keep = std::getenv("KORVI_KEEP_RENDERS");
  std::vector<std::string> mismatched;
  int compared = 0;
  for (const std::string& name : fixture_names()) {
    if (kWaiting.count(name) > 0) continue;
    SCOPED_TRACE(name);
    const int zoom = zoom_of(name);
    const auto exception = std::find_if(exceptions().begin(), exceptions().end(),
                                        [&](const Exception& e) { return e.name == name; });
    if (exception != exceptions().end()) {
      // No reference picture sets the size here, so the probes rely on this fixed square of 60
      // units a side.
      const testing::Rendered ours = render_fixture(name, 60 * zoom, 60 * zoom, zoom);
      for (const Probe& p : exception->probes) {
        EXPECT_PRED2(near, unpremultiplied(ours.pixel(p.x, p.y)), p.argb) << "at " << p.x << "," << p.y;
      }
      continue;
    }
    const std::filesystem::path png = temp / (name + ".png");
    // A failed run ends the whole test at once, before the summary, unlike a differing picture.
    ASSERT_TRUE(run_rsvg(kDataDir / (name + ".svg"), png, zoom));
    ImageRef expected = adopt_surface(cairo_image_surface_create_from_png(png.c_str()));
    ASSERT_TRUE(expected);
    // Taking the size from the reference keeps the two surfaces equal in size, which
    // surface_difference needs: it walks both with the first one's width and height.
    const testing::Rendered ours = render_fixture(name, cairo_image_surface_get_width(expected.get()),
                                                  cairo_image_surface_get_height(expected.get()), zoom);
    // Done before the comparison, so matching pairs are kept as well; fixtures checked by probes
    // never get here.
    if (keep != nullptr) {
      cairo_surface_write_to_png(ours.surface.get(), (std::string(keep) + "/" + name + "_korvi.png").c_str());
      cairo_surface_write_to_png(expected.get(), (std::string(keep) + "/" + name + "_rsvg.png").c_str());
    }
    const testing::SurfaceDifference d = testing::surface_difference(ours.surface.get(), expected.get(), 16);
    ++compared;
    // far_share is the share of pixels with some channel off by more than 16. In a 120 × 120
    // picture 144 such pixels still pass and 145 fail.
    if (d.far_share > 0.01) {
      // The percentage is truncated to tenths: a share of 0.0123 becomes 12, then 1.2, and
      // to_string's 1.200000 is cut to 1.20.
      mismatched.push_back(name + " (" + std::to_string(static_cast<int>(d.far_share * 1000) / 10.0).substr(0, 4) +
                           "% far, max " + std::to_string(d.max) + ")");
    }
  }
  std::string list;
  for (const std::string& m : mismatched) list += "\n  " + m;
  EXPECT_TRUE(mismatched.empty()) << mismatched.size() << " of " << compared << " fixtures differ:" << list;
}

}  // namespace
}  // namespace svgscene
