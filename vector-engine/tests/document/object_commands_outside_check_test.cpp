// Checks the object commands from outside: what Convert to Path, Expand,
// Create Symbol then Break Link, and Make then Release Blend write must draw
// as the document drew before (rsvg-convert, compared with ImageMagick's
// `compare -metric AE -fuzz 1%`); Outline Stroke must fill what rsvg-convert
// strokes and what Inkscape's object-stroke-to-path gives; Convert to
// Grayscale must agree with ImageMagick's Rec. 709 luma.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/numbers.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"
#include "vector-engine/commands/recolouring.h"
#include "vector-engine/geometry/element_references.h"
#include "vector-engine/geometry/id_allocator.h"
#include "vector-engine/objects/blends.h"
#include "vector-engine/objects/convert_to_path.h"
#include "vector-engine/objects/expand.h"
#include "vector-engine/objects/outline_stroke.h"
#include "vector-engine/objects/symbols.h"
#include "vector-engine/scene/scene.h"
#include "vector-engine/tests/rsvg_compare.h"

namespace svgscene {
namespace {

// Shapes as editors write them: styles in "style", transforms, rounded
// corners, percentages, a nested viewport.
constexpr const char* kDocument = R"~(<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="240" height="160" viewBox="0 0 240 160">
  <rect width="240" height="160" fill="#ffffff"/>
  <g id="layer1" transform="translate(5,3)">
    <rect id="r1" x="10" y="10" width="50" height="30" rx="8" style="fill:#ff0000;stroke:#000000;stroke-width:3"/>
    <circle id="c1" cx="100" cy="30" r="20" style="fill:#0055d4;stroke:#ffcc00;stroke-width:4;opacity:0.8"/>
    <ellipse id="e1" cx="170" cy="30" rx="30" ry="15" fill="#00aa44" transform="rotate(15,170,30)"/>
    <polygon id="p1" points="20,60 60,60 50,100 10,90" fill="#aa00ff" stroke="#222222" stroke-width="2"/>
    <polyline id="l1" points="80,60 120,100 140,60" fill="none" stroke="#ff6600" stroke-width="5" stroke-linecap="round"/>
    <line id="n1" x1="160" y1="60" x2="220" y2="100" stroke="#333333" stroke-width="6" stroke-linecap="square"/>
    <path id="q1" d="M 150,110 C 170,90 200,140 220,120 L 225,150 Z" fill="#ffaa00" stroke="#550000" stroke-width="2"/>
  </g>
  <svg x="0" y="110" width="100" height="50" viewBox="0 0 200 100">
    <rect id="pc" x="10%" y="10%" width="50%" height="60%" fill="#008080"/>
  </svg>
</svg>
)~";

class ObjectCommandsOutsideCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!korvi::testing::program_on_path("rsvg-convert")) GTEST_SKIP() << "rsvg-convert is not installed";
    if (!korvi::testing::program_on_path("compare")) GTEST_SKIP() << "ImageMagick's compare is not installed";
  }

  // rsvg-convert's picture of the text at 2x.
  std::filesystem::path render(const std::string& name, const std::string& svg) {
    return testing::rsvg_render(dir_.path(), name, svg, {"-z", "2"});
  }

  // Pixels that differ by more than 1% (`compare -metric AE -fuzz 1%`); -1
  // when compare gives no count.
  long long differing_pixels(const std::string& name, const std::string& before, const std::string& after) {
    return testing::rsvg_differing_pixels(dir_.path(), name, before, after, {"-z", "2"}, "1%");
  }

  std::uint64_t id(const Scene& scene, const char* element_id) {
    const Node* node = find_element_by_id(scene.root, element_id);
    EXPECT_NE(node, nullptr) << element_id;
    return node ? node->id : 0;
  }

  std::vector<std::uint64_t> ids(const Scene& scene, std::initializer_list<const char*> names) {
    std::vector<std::uint64_t> out;
    for (const char* name : names) out.push_back(id(scene, name));
    return out;
  }

  korvi::testing::TempDir dir_;
};

// The picture is 480 x 320 pixels; edges redrawn from other geometry (a
// circle's cubics, three-decimal control points) may differ by antialiasing
// along a few edges, far below a moved or recoloured shape.
constexpr long long kEdgeNoise = 60;

// Outline points are written with three decimals; along long diagonal
// edges and round caps that moves antialiased pixels by a level or two
// (Inkscape's own outlines differ from rsvg-convert's stroking as much).
constexpr long long kOutlineNoise = 100;

TEST_F(ObjectCommandsOutsideCheck, convert_to_path_draws_the_same) {
  Scene scene(parse_svg(kDocument));
  const std::string before = scene.to_xml();
  const ConvertToPathResult r = convert_to_path(
      scene, ids(scene, {"r1", "c1", "e1", "p1", "l1", "q1", "pc"}), id_source(make_id_allocator(scene)));
  ASSERT_TRUE(r.ok);
  const long long diff = differing_pixels("convert", before, scene.to_xml());
  EXPECT_GE(diff, 0);
  EXPECT_LE(diff, kEdgeNoise) << scene.to_xml();
}

// Straight-line shapes, whose outlines are exact: styled, transformed,
// with opacity in the style and as an attribute.
constexpr const char* kStraightDocument = R"~(<svg xmlns="http://www.w3.org/2000/svg" width="200" height="120" viewBox="0 0 200 120">
  <rect width="200" height="120" fill="#ffffff"/>
  <g id="layer1">
    <rect x="10" y="10" width="50" height="30" style="fill:#ff0000;stroke:#000000;stroke-width:3;opacity:0.6"/>
    <polygon points="80,10 130,15 120,50 75,40" fill="#aa00ff" stroke="#222222" stroke-width="4" opacity="0.7" transform="rotate(10,100,30)"/>
    <polyline points="140,10 160,50 180,10" fill="none" stroke="#ff6600" stroke-width="5" stroke-linecap="round"/>
    <line x1="10" y1="70" x2="90" y2="110" stroke="#333333" stroke-width="6" stroke-linecap="square" stroke-opacity="0.5"/>
    <path d="M110,70 L190,70 L150,110 Z M140,80 L160,80 L150,95 Z" fill="#00aa44" stroke="#000080" stroke-width="2"/>
  </g>
</svg>
)~";

TEST_F(ObjectCommandsOutsideCheck, expand_draws_the_same) {
  // Strokes outlined: straight shapes, whose outlines follow them exactly.
  Scene straight(parse_svg(kStraightDocument));
  const std::string before = straight.to_xml();
  ASSERT_TRUE(expand_selection(straight, ids(straight, {"layer1"}), id_source(make_id_allocator(straight)), true).ok);
  const long long outlined = differing_pixels("expand_outlined", before, straight.to_xml());
  EXPECT_GE(outlined, 0);
  EXPECT_LE(outlined, kOutlineNoise) << straight.to_xml();

  // Fills only, curves and percentages among them.
  Scene scene(parse_svg(kDocument));
  const std::string curved = scene.to_xml();
  ASSERT_TRUE(expand_selection(scene, ids(scene, {"layer1", "pc"}), id_source(make_id_allocator(scene)), false).ok);
  const long long filled = differing_pixels("expand_filled", curved, scene.to_xml());
  EXPECT_GE(filled, 0);
  EXPECT_LE(filled, kEdgeNoise) << scene.to_xml();
}

TEST_F(ObjectCommandsOutsideCheck, symbol_then_break_link_draws_the_same) {
  Scene scene(parse_svg(kDocument));
  const std::string before = scene.to_xml();
  IdSource next = id_source(make_id_allocator(scene));
  // rsvg-convert clips an instance to its symbol's viewBox even when the
  // symbol's overflow is visible, so only the round trip is compared.
  const SymbolCreateResult made = symbol_create(scene, ids(scene, {"r1", "c1", "p1", "q1"}), next(), next(), "Art");
  ASSERT_TRUE(made.ok) << made.error;
  const BreakLinkResult broken = break_link_to_symbol(scene, {made.instance});
  ASSERT_TRUE(broken.ok) << broken.error;
  const long long diff = differing_pixels("break_link", before, scene.to_xml());
  EXPECT_GE(diff, 0);
  EXPECT_LE(diff, kEdgeNoise) << scene.to_xml();
}

TEST_F(ObjectCommandsOutsideCheck, make_then_release_blend_draws_the_same) {
  Scene scene(parse_svg(kDocument));
  const std::string before = scene.to_xml();
  const BlendResult made = blend_make(scene, ids(scene, {"r1", "c1", "p1"}), id_source(make_id_allocator(scene)), 4);
  ASSERT_TRUE(made.ok);
  EXPECT_EQ(made.count, 8);
  ASSERT_TRUE(blend_release(scene, made.ids).ok);
  const long long diff = differing_pixels("blend", before, scene.to_xml());
  EXPECT_GE(diff, 0);
  EXPECT_LE(diff, kEdgeNoise) << scene.to_xml();
}

std::string stroke_document(const std::string& body) {
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200\" height=\"120\" viewBox=\"0 0 200 120\">"
         "<rect width=\"200\" height=\"120\" fill=\"#fff\"/>" +
         body + "</svg>";
}

// Capped polylines and a sharp zig-zag (every corner still mitred: 40
// degrees inside, under a miter limit of 10), open and closed.
const char* const kStrokes[] = {
    R"~(<polyline id="s" points="20,20 90,50 170,20" fill="none" stroke="#000" stroke-width="10" stroke-linecap="butt" stroke-miterlimit="10"/>)~",
    R"~(<polyline id="s" points="20,20 90,50 170,20" fill="none" stroke="#000" stroke-width="10" stroke-linecap="square" stroke-miterlimit="10"/>)~",
    R"~(<polyline id="s" points="20,20 90,50 170,20" fill="none" stroke="#000" stroke-width="10" stroke-linecap="round" stroke-miterlimit="10"/>)~",
    R"~(<polyline id="s" points="20,100 40,45 60,100 80,45 100,100 120,45 140,100" fill="none" stroke="#000" stroke-width="8" stroke-miterlimit="10"/>)~",
    R"~(<polygon id="s" points="30,30 170,30 170,100 100,45 30,100" fill="#c00" stroke="#000" stroke-width="6" stroke-miterlimit="10"/>)~",
};

TEST_F(ObjectCommandsOutsideCheck, outline_stroke_fills_what_rsvg_strokes_and_inkscape_outlines) {
  const bool inkscape = korvi::testing::program_on_path("inkscape");
  for (std::size_t k = 0; k < std::size(kStrokes); ++k) {
    const std::string original = stroke_document(kStrokes[k]);
    Scene scene(parse_svg(original));
    const OutlineStrokeResult r = outline_stroke(scene, ids(scene, {"s"}), id_source(make_id_allocator(scene)));
    ASSERT_TRUE(r.ok) << kStrokes[k];
    const std::string outlined = scene.to_xml();
    const std::string name = "stroke" + std::to_string(k);
    const long long against_stroke = differing_pixels(name, original, outlined);
    EXPECT_GE(against_stroke, 0);
    EXPECT_LE(against_stroke, kOutlineNoise) << kStrokes[k] << "\n" << outlined;
    if (!inkscape) continue;
    const auto source = dir_ / (name + "_inkscape_in.svg");
    const auto result = dir_ / (name + "_inkscape_out.svg");
    ASSERT_TRUE(platform::write_file_atomically(source, original));
    std::string error;
    ASSERT_TRUE(korvi::testing::run_program(
        {"inkscape", "--actions=select-by-id:s;object-stroke-to-path;export-filename:" + result.string() +
                         ";export-plain-svg;export-do",
         source.string()},
        {}, &error))
        << error;
    std::string theirs;
    ASSERT_TRUE(platform::read_file(result, &theirs));
    const long long against_inkscape = differing_pixels(name + "_inkscape", theirs, outlined);
    EXPECT_GE(against_inkscape, 0);
    EXPECT_LE(against_inkscape, kOutlineNoise) << kStrokes[k];
  }
}

TEST_F(ObjectCommandsOutsideCheck, grayscale_matches_imagemagick_rec709_luma) {
  for (const char* colour : {"#FF0000", "#00FF00", "#0000FF", "#3366CC", "#808000", "#123456"}) {
    Scene scene(parse_svg(std::string("<svg><rect id=\"a\" fill=\"") + colour + "\"/></svg>"));
    filter_colors(scene, ids(scene, {"a"}), ColorFilter::grayscale);
    const std::string ours = find_element_by_id(scene.root, "a")->attr("fill");
    std::string theirs;
    ASSERT_TRUE(korvi::testing::run_program_output(
        {"convert", std::string("xc:") + colour, "-grayscale", "Rec709Luma", "-format", "%[fx:int(255*r+0.5)]", "info:"},
        &theirs));
    long long level = -1;
    ASSERT_TRUE(platform::parse_int(theirs, &level)) << theirs;
    const long long mine = std::stoll(ours.substr(1, 2), nullptr, 16);
    // ImageMagick keeps 16 bits and rounds once more on the way to 8.
    EXPECT_LE(std::llabs(mine - level), 1) << colour << " " << ours << " " << theirs;
    if (std::string_view(colour) == "#FF0000") EXPECT_EQ(mine, 54);
  }
}

}  // namespace
}  // namespace svgscene
