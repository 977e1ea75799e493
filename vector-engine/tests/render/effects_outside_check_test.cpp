// Pattern tiles, markers and filter effects checked from outside: the
// saved text of each command reads in xmllint, and rsvg-convert and
// Inkscape draw it like our renderer does (ImageMagick's `compare -metric
// AE -fuzz 2%`).

#include <cairo.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "testing/programs.h"
#include "testing/temp_dir.h"
#include "vector-engine/commands/markers.h"
#include "vector-engine/effects/filter_effects.h"
#include "vector-engine/effects/pattern_tiles.h"
#include "vector-engine/scene/scene.h"
#include "platform/atomic_file.h"
#include "vector-engine/tests/png_encoding.h"
#include "vector-engine/tests/render_support.h"
#include "vector-engine/tests/rsvg_compare.h"
#include "vector-engine/tests/test_trees.h"

namespace svgscene {
namespace {

// These must agree with the width, height and viewBox that page() writes as plain numbers. Their
// product, 51,200 pixels, is also the base for a case's tolerance: 0.002 allows 102 differing
// pixels, 0.015 allows 768.
constexpr int kWidth = 320, kHeight = 160;

// The white rectangle comes first in the document, so it lies under the body and the page has no
// transparent pixels. The renderers then can't differ merely in how they show an empty background.
std::string page(const std::string& body) {
  return R"~(<svg xmlns="http://www.w3.org/2000/svg" width="320" height="160" viewBox="0 0 320 160">)~"
         R"~(<rect width="320" height="160" fill="#ffffff"/>)~" +
         body + "</svg>";
}

// Translates an id attribute into the numeric node id that the editing commands take. A missing
// element is recorded as a failure, but the call still returns 0, because gtest's fatal assertions
// can't be used in a function that returns a value.
std::uint64_t id_of(const Scene& scene, const char* element_id) {
  const Node* node = testing::by_element_id(scene.root, element_id);
  EXPECT_NE(node, nullptr) << element_id;
  return node ? node->id : 0;
}

// A colourful picture for the image tile and the sepia effect.
std::string picture_uri() {
  std::vector<std::uint8_t> rgba(16 * 16 * 4);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      std::uint8_t* p = &rgba[(y * 16 + x) * 4];
      // Red grows to the right and green downwards, both from 0 to 240, while blue falls from 255
      // to 135. All three stay within a byte, and a flipped or transposed picture would show
      // different colours.
      p[0] = std::uint8_t(x * 16);
      p[1] = std::uint8_t(y * 16);
      p[2] = std::uint8_t(255 - x * 8);
      p[3] = 255;
    }
  }
  return png_data_uri(16, 16, rgba.data());
}

struct Case {
  const char* name;
  std::string body;
  // A failed ASSERT inside one of these functions leaves that function alone, not the test. The
  // loop still saves and renders the scene as far as it was edited, so later failures of the same
  // case may just follow from the first.
  std::function<void(Scene&)> apply;
  // Share of pixels either renderer may draw otherwise: edges of blurs and
  // anti-aliased diagonals.
  double tolerance;
};

// Debian's rsvg-convert and Inkscape draw no feDropShadow (the element
// vanishes); they are shown its definition in primitives they know.
std::string peer_text(const std::string& saved) {
  const std::size_t at = saved.find("<feDropShadow");
  if (at == std::string::npos) return saved;
  // The element must close itself with "/>", since the cut runs from its "<" to just past that
  // mark. Only the first drop shadow in the text is replaced.
  const std::size_t end = saved.find("/>", at) + 2;
  const std::string shadow = saved.substr(at, end - at);
  auto value = [&](const std::string& name) {
    // The leading space keeps a name from matching the tail of a longer one. The 3 counts that
    // space, the equals sign and the quote: for dx, the value starts 5 characters after the match.
    // Every name asked for has to be present in the tag, in double quotes.
    const std::size_t v = shadow.find(" " + name + "=\"") + name.size() + 3;
    return shadow.substr(v, shadow.find('"', v) - v);
  };
  // The source's alpha is blurred and shifted as "o", then a flood is cut to that shape. The first
  // merge node has no input of its own, so it takes the previous result, the coloured shadow; the
  // source graphic goes on top of it.
  const std::string chain = "<feGaussianBlur in=\"SourceAlpha\" stdDeviation=\"" + value("stdDeviation") +
                            "\"/><feOffset dx=\"" + value("dx") + "\" dy=\"" + value("dy") +
                            "\" result=\"o\"/><feFlood flood-color=\"" + value("flood-color") +
                            "\" flood-opacity=\"" + value("flood-opacity") +
                            "\"/><feComposite in2=\"o\" operator=\"in\"/><feMerge><feMergeNode/>"
                            "<feMergeNode in=\"SourceGraphic\"/></feMerge>";
  return saved.substr(0, at) + chain + saved.substr(end);
}

std::vector<Case> cases() {
  std::vector<Case> out;
  std::string tiles;
  for (int i = 0; i < 8; ++i) {
    // Four columns and two rows: x is 10, 88, 166 or 244 and y is 10 or 85. The last rectangle
    // ends at 314 by 150, inside the page.
    tiles += "<rect id=\"t" + std::to_string(i) + "\" x=\"" + std::to_string(10 + (i % 4) * 78) + "\" y=\"" +
             std::to_string(10 + (i / 4) * 75) + "\" width=\"70\" height=\"65\" stroke=\"#000\"/>";
  }
  out.push_back({"tiles", tiles,
                 [](Scene& scene) {
                   const std::string uri = picture_uri();
                   for (int i = 0; i < 8; ++i) {
                     // The index is the first field of the spec, so the eight rectangles get eight
                     // different ones. Rectangle 6 alone carries a second colour, and rectangle 7
                     // has its whole spec replaced by one that holds the picture.
                     TileSpec spec{i, 12, i % 2 ? "#1f4fbf" : "#b02020", i == 6 ? "#ffe9a0" : ""};
                     if (i == 7) spec = TileSpec{7, 12, "", "", uri, 16, 16};
                     const PatternFillResult r =
                         set_pattern(scene, {id_of(scene, ("t" + std::to_string(i)).c_str())}, PaintTarget::fill, spec,
                                     "", "tile" + std::to_string(i), {}, 0, 0);
                     ASSERT_TRUE(r.ok) << r.error;
                   }
                 },
                 0.015});
  out.push_back({"markers",
                 R"~(<path id="p" d="M30 130 L120 40 L200 120 L290 30" fill="none" stroke="#2050c0" stroke-width="4"/>)~"
                 R"~(<line id="l" x1="40" y1="20" x2="280" y2="20" stroke="#c03020" stroke-width="3"/>)~",
                 [](Scene& scene) {
                   const std::uint64_t p = id_of(scene, "p"), l = id_of(scene, "l");
                   ASSERT_TRUE(set_marker(scene, {p}, 0, MarkerSpec{0, "", -1}).ok);
                   ASSERT_TRUE(set_marker(scene, {p}, 1, MarkerSpec{1, "", 80}).ok);
                   // The last call takes both elements at once, so it also covers setting a marker
                   // on a selection of more than one.
                   ASSERT_TRUE(set_marker(scene, {p, l}, 2, MarkerSpec{0, "", 150}).ok);
                 },
                 0.002});
  // Bright paints: Inkscape blends filters in 8-bit linear light, which
  // moves dark channels by more than the fuzz.
  out.push_back({"blur", R"~(<circle id="c" cx="90" cy="80" r="40" fill="#e0608a"/><rect id="r" x="180" y="40" width="90" height="80" fill="#60a878"/>)~",
                 [](Scene& scene) {
                   ASSERT_TRUE(set_blur(scene, id_of(scene, "c"), "c_blur", 6).ok);
                   ASSERT_TRUE(set_blur(scene, id_of(scene, "r"), "r_blur", 2).ok);
                 },
                 0.03});
  out.push_back({"drop shadow", R"~(<rect id="r" x="60" y="30" width="120" height="80" fill="#6a8ae0"/>)~",
                 [](Scene& scene) {
                   DropShadowParams shadow{8, 10, 4, "#404040", 60, false};
                   ASSERT_TRUE(drop_shadow(scene, {id_of(scene, "r")}, shadow, {"wexo_dropshadow_r"}).ok);
                 },
                 0.005});
  out.push_back({"sepia",
                 R"~(<rect id="i" x="20" y="20" width="120" height="120" fill="#e04060"/>)~"
                 R"~(<rect id="r" x="170" y="20" width="120" height="120" fill="#20a0f0"/>)~",
                 [](Scene& scene) {
                   ImageEffectsParams sepia;
                   sepia.sepia = true;
                   sepia.contrast = 0.2;
                   ASSERT_TRUE(image_filter(scene, {id_of(scene, "i"), id_of(scene, "r")}, sepia,
                                            {"wexo_imgfx_i", "wexo_imgfx_r"})
                                   .ok);
                 },
                 0.002});
  return out;
}

// rsvg-convert and compare are required, and without them the test is skipped. xmllint and
// Inkscape are optional: if absent, their checks are left out and the rest still runs.
TEST(EffectsOutsideCheck, tiles_markers_and_filters_draw_alike_in_rsvg_inkscape_and_ours) {
  if (!korvi::testing::program_on_path("rsvg-convert")) GTEST_SKIP() << "rsvg-convert is not installed";
  if (!korvi::testing::program_on_path("compare")) GTEST_SKIP() << "ImageMagick's compare is not installed";
  const bool inkscape = korvi::testing::program_on_path("inkscape");
  const bool xmllint = korvi::testing::program_on_path("xmllint");
  korvi::testing::TempDir dir;
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    Scene scene(parse_svg(page(c.body)));
    c.apply(scene);
    const std::string saved = scene.to_xml();
    // Four letters name the files, which also drops the space in "drop shadow". The cases give
    // tile, mark, blur, drop and sepi; a new case that shares its first four letters with another
    // would write over that one's files.
    const std::string name = std::string(c.name).substr(0, 4);
    const auto svg_path = dir.path() / (name + ".svg");
    ASSERT_TRUE(platform::write_file_atomically(svg_path, saved));
    if (xmllint) {
      std::string error;
      EXPECT_TRUE(korvi::testing::run_program({"xmllint", "--noout", svg_path.string()}, {}, &error)) << error;
    }
    // Drawn from the scene in memory, whereas the other programs read its saved text. An effect
    // that is lost or changed in saving therefore shows up as a difference.
    const testing::Rendered ours = testing::render_scene(scene, kWidth, kHeight);
    const auto ours_path = dir.path() / (name + "_ours.png");
    ASSERT_EQ(cairo_surface_write_to_png(ours.surface.get(), ours_path.c_str()), CAIRO_STATUS_SUCCESS);
    const std::string peers = peer_text(saved);
    const auto peer_svg = dir.path() / (name + "_peers.svg");
    ASSERT_TRUE(platform::write_file_atomically(peer_svg, peers));
    const auto rsvg_path = testing::rsvg_render(dir.path(), name + "_rsvg", peers);
    const long long limit = static_cast<long long>(c.tolerance * kWidth * kHeight);
    const long long by_rsvg = testing::differing_png_pixels(ours_path, rsvg_path, "2%");
    // A negative count would satisfy the upper limit below, so it has to be ruled out separately.
    EXPECT_GE(by_rsvg, 0);
    EXPECT_LE(by_rsvg, limit) << "rsvg-convert";
    if (!inkscape) continue;
    const auto inkscape_path = dir.path() / (name + "_inkscape.png");
    std::string error;
    // The export background is white like the page. HOME points into the temporary directory, so a
    // profile that Inkscape writes there goes away with it and the user's own settings don't
    // affect the picture.
    ASSERT_TRUE(korvi::testing::run_program({"inkscape", "--export-type=png", "--export-background=#ffffff",
                                             "--export-filename=" + inkscape_path.string(), peer_svg.string()},
                                            {"HOME=" + dir.path().string(), "PATH=/usr/bin:/bin"}, &error))
        << error;
    const long long by_inkscape = testing::differing_png_pixels(ours_path, inkscape_path, "2%");
    EXPECT_GE(by_inkscape, 0);
    EXPECT_LE(by_inkscape, limit) << "inkscape";
  }
}

}  // namespace
}  // namespace svgscene
