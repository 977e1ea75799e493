// Text elements in the scene renderer, checked against rsvg-convert and
// Inkscape drawing the same files.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <iostream>

#include "platform/atomic_file.h"
#include "vector-engine/render/cairo_objects.h"
#include "vector-engine/text/glyph_masks.h"
#include "vector-engine/tests/ink_support.h"
#include "vector-engine/tests/render_support.h"
#include "vector-engine/tests/text_support.h"
#include "korvi_build_paths.h"

namespace svgscene {
namespace {

using testing::render_body;
using testing::Rendered;

const std::filesystem::path kTextData = std::filesystem::path(KORVI_TEST_DATA_DIR) / "text";

Rendered render_file(const std::filesystem::path& svg, int w, int h) {
  std::string text;
  EXPECT_TRUE(platform::read_file(svg, &text));
  Scene scene(parse_svg(text));
  return testing::render_scene(scene, w, h);
}

// The body drawn by a renderer that knows the generated fonts.
Rendered render_with_test_fonts(const std::string& body, int w, int h) {
  Rendered r = render_body(body, w, h, [](SceneRenderer& r) { testing::add_test_fonts(r.text_engine.get()); });
  if (const char* dir = std::getenv("KORVI_KEEP_RENDERS")) {
    static int n = 0;
    cairo_surface_write_to_png(r.surface.get(), (std::string(dir) + "/fonts" + std::to_string(n++) + ".png").c_str());
  }
  return r;
}

// Whether the pixel is painted (alpha above half).
bool inked(const Rendered& r, int x, int y) { return r.alpha(x, y) > 128; }

void keep(cairo_surface_t* surface, const char* name) {
  if (const char* dir = std::getenv("KORVI_KEEP_RENDERS")) {
    cairo_surface_write_to_png(surface, (std::string(dir) + "/" + name + ".png").c_str());
  }
}

TEST(TextDrawing, plain_text_lands_where_rsvg_puts_it) {
  KORVI_REQUIRE_PROGRAM("rsvg-convert");
  KORVI_REQUIRE_FONTS(testing::kDejaVuSans, testing::kLiberationSans);
  korvi::testing::TempDir dir;
  const std::filesystem::path svg = kTextData / "plain_text.svg";
  const std::filesystem::path png = dir / "rsvg.png";
  ASSERT_TRUE(korvi::testing::run_program({"rsvg-convert", "-o", png.string(), svg.string()}));
  ImageRef theirs = adopt_surface(cairo_image_surface_create_from_png(png.c_str()));
  ASSERT_TRUE(theirs);
  const Rendered ours = render_file(svg, 400, 300);
  EXPECT_EQ(ours.result.texts, 7);
  EXPECT_EQ(ours.result.unresolved, 0);
  keep(ours.surface.get(), "plain_text_korvi");
  keep(theirs.get(), "plain_text_rsvg");
  testing::expect_same_glyph_places(ours.surface.get(), theirs.get(), 0.5);
}

TEST(TextDrawing, text_on_a_path_lands_where_inkscape_puts_it) {
  KORVI_REQUIRE_PROGRAM("inkscape");
  KORVI_REQUIRE_FONTS(testing::kDejaVuSans);
  korvi::testing::TempDir dir;
  const std::filesystem::path svg = kTextData / "text_on_path.svg";
  const std::filesystem::path png = dir / "inkscape.png";
  ASSERT_TRUE(korvi::testing::run_program({"inkscape", "--export-type=png", "--export-filename=" + png.string(),
                                           "--export-width=400", "--export-background-opacity=0", svg.string()},
                                          {"HOME=" + dir.path().string(), "PATH=/usr/bin:/bin"}));
  ImageRef theirs = adopt_surface(cairo_image_surface_create_from_png(png.c_str()));
  ASSERT_TRUE(theirs);
  const Rendered ours = render_file(svg, 400, 260);
  EXPECT_EQ(ours.result.texts, 2);
  keep(ours.surface.get(), "text_on_path_korvi");
  keep(theirs.get(), "text_on_path_inkscape");
  testing::expect_same_glyph_places(ours.surface.get(), theirs.get(), 0.5);
}

// A path a fraction of a unit long shown a thousand times larger places its
// glyphs as the same drawing made with units a hundred times larger does.
TEST(TextDrawing, text_on_a_small_path_lands_where_a_large_one_does) {
  KORVI_REQUIRE_FONTS(testing::kDejaVuSans);
  std::string small;
  ASSERT_TRUE(platform::read_file(kTextData / "text_on_small_path.svg", &small));
  std::string large = small;
  for (auto [from, to] : {std::pair<std::string, std::string>{"viewBox=\"0 0 0.4 0.4\"", "viewBox=\"0 0 40 40\""},
                          {"cx=\"0.2\" cy=\"0.2\" r=\"0.15\"", "cx=\"20\" cy=\"20\" r=\"15\""},
                          {"font-size=\"0.02\"", "font-size=\"2\""}}) {
    const std::size_t at = large.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    large.replace(at, from.size(), to);
  }
  const Rendered a = testing::render_svg(small, 400, 400);
  const Rendered b = testing::render_svg(large, 400, 400);
  EXPECT_EQ(a.result.texts, 1);
  testing::expect_same_glyph_places(a.surface.get(), b.surface.get(), 0.05);
}

// As in browsers, the content of a text path whose path is missing is not
// shown; the text around it is drawn as ordinary text.
TEST(TextDrawing, a_text_path_to_nothing_draws_only_the_text_around_it) {
  KORVI_REQUIRE_FONTS(testing::kDejaVuSans);
  const Rendered r = render_body(
      R"(<text x="5" y="30" font-family="DejaVu Sans" font-size="30">I<textPath href="#none">HH</textPath></text>)", 60,
      40);
  EXPECT_EQ(r.result.texts, 1);
  EXPECT_EQ(r.result.unresolved_kinds.at("text-advanced"), 1);
  EXPECT_EQ(testing::ink_blobs(r.surface.get()).size(), 1u);
}

TEST(TextDrawing, unsupported_writing_modes_are_noted_and_drawn_across) {
  KORVI_REQUIRE_FONTS(testing::kDejaVuSans);
  const Rendered r =
      render_body(R"(<text x="2" y="30" writing-mode="tb" font-family="DejaVu Sans" font-size="30">HH</text>)", 60, 40);
  EXPECT_EQ(r.result.unresolved_kinds.at("text-advanced"), 1);
  EXPECT_EQ(r.result.texts, 1);
  const std::vector<Point> blobs = testing::ink_blobs(r.surface.get());
  ASSERT_EQ(blobs.size(), 2u);
  EXPECT_NEAR(blobs[0].y, blobs[1].y, 0.1);
}

// A gradient in object-box units spans the measured text.
TEST(TextDrawing, gradients_stretch_over_the_text) {
  KORVI_REQUIRE_FONTS(testing::kDejaVuSans);
  const Rendered r = render_body(
      R"~(<linearGradient id="g"><stop offset="0" stop-color="#ff0000"/><stop offset="1" stop-color="#0000ff"/></linearGradient>
         <text x="10" y="40" fill="url(#g)" font-family="DejaVu Sans" font-size="40">IIIIIIIIII</text>)~",
      200, 50);
  EXPECT_EQ(r.result.gradients, 1);
  const std::vector<Point> blobs = testing::ink_blobs(r.surface.get());
  ASSERT_GE(blobs.size(), 2u);
  const int x_first = static_cast<int>(blobs.front().x);
  const int x_last = static_cast<int>(blobs.back().x);
  EXPECT_GT(r.red(x_first, 30), 200);
  EXPECT_LT(r.blue(x_first, 30), 60);
  EXPECT_GT(r.blue(x_last, 30), 200);
  EXPECT_LT(r.red(x_last, 30), 60);
}

TEST(TextDrawing, opacity_takes_a_layer_and_hidden_text_draws_nothing) {
  KORVI_REQUIRE_FONTS(testing::kDejaVuSans);
  const Rendered r = render_body(
      R"(<text x="0" y="40" opacity="0.5" font-family="DejaVu Sans" font-size="50">I</text>
         <text x="20" y="40" visibility="hidden" font-family="DejaVu Sans" font-size="50">I</text>)",
      40, 50);
  EXPECT_EQ(r.result.layers, 1);
  EXPECT_EQ(r.result.texts, 1);
  const std::vector<Point> blobs = testing::ink_blobs(r.surface.get());
  ASSERT_EQ(blobs.size(), 1u);
  EXPECT_NEAR(r.alpha(static_cast<int>(blobs[0].x), 30), 128, 2);
}

// Unsized text is CSS's medium, 16 pixels, as browsers draw it (rsvg-convert
// and Inkscape take 12).
TEST(TextDrawing, the_initial_font_size_is_medium) {
  KORVI_REQUIRE_FONTS(testing::kDejaVuSans);
  const Rendered plain = render_body(R"(<text x="0" y="30" font-family="DejaVu Sans">H</text>)", 40, 40);
  const Rendered sized = render_body(R"(<text x="0" y="30" font-family="DejaVu Sans" font-size="16px">H</text>)", 40, 40);
  EXPECT_DOUBLE_EQ(testing::coverage_iou(plain.surface.get(), sized.surface.get()), 1.0);
  int top = 40;
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 40; ++x) {
      if (plain.alpha(x, y) > 0) top = std::min(top, y);
    }
  }
  // DejaVu's capitals are 0.73 em high: about 12 pixels at 16.
  EXPECT_NEAR(30 - top, 12, 1.5);
}

TEST(TextDrawing, non_scaling_strokes_of_text_are_counted) {
  KORVI_REQUIRE_FONTS(testing::kDejaVuSans);
  const Rendered r = render_body(
      R"(<text x="0" y="30" stroke="black" vector-effect="non-scaling-stroke" font-family="DejaVu Sans">H</text>)", 40,
      40);
  EXPECT_EQ(r.result.non_scaling_strokes, 1);
}

// Large pictures are drawn in row bands at once, each band laying out the
// text again with the renderer's one engine and drawing only the glyphs in
// its rows.
TEST(TextDrawing, banded_frames_draw_text_as_one_piece_does) {
  KORVI_REQUIRE_FONTS(testing::kDejaVuSans);
  std::string body;
  for (int i = 0; i < 40; ++i) {
    body += "<text x=\"" + std::to_string(10 + (i % 4) * 250) + "\" y=\"" + std::to_string(30 + i * 25) +
            "\" font-family=\"DejaVu Sans\" font-size=\"" + std::to_string(20 + i) + "\" stroke=\"red\">Banded text " +
            std::to_string(i) + "</text>";
  }
  const std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1100\" height=\"1100\">" + body + "</svg>";
  const Rendered banded = testing::render_svg(svg, 1100, 1100);
  EXPECT_EQ(banded.result.texts, 40);

  // Drawn into a group, the frame is not split.
  Scene scene(parse_svg(svg));
  SceneRenderer renderer(scene);
  ImageRef whole = adopt_surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1100, 1100));
  cairo::Context context(cairo_create(whole.get()));
  cairo_t* cr = context.get();
  cairo_push_group(cr);
  EXPECT_EQ(renderer.render(cr, Rect{}).texts, 40);
  cairo_pop_group_to_source(cr);
  cairo_paint(cr);
  context.reset();
  EXPECT_GT(testing::coverage_iou(banded.surface.get(), whole.get()), 0.999);
}

// The picture drawn in one piece: a group target is never split in bands.
struct WholeFrame {
  ImageRef surface;
  RenderResult result;
};
WholeFrame render_unbanded(const std::string& svg, int w, int h) {
  Scene scene(parse_svg(svg));
  SceneRenderer renderer(scene);
  WholeFrame out{adopt_surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h)), {}};
  cairo::Context context(cairo_create(out.surface.get()));
  cairo_push_group(context.get());
  out.result = renderer.render(context.get(), Rect{});
  cairo_pop_group_to_source(context.get());
  cairo_paint(context.get());
  return out;
}

// Each band draws only the lines whose reach meets its rows; whatever a
// line's ink or pen does, the bands together draw what one piece draws.
TEST(TextDrawing, banded_lines_draw_what_one_piece_draws) {
  KORVI_REQUIRE_FONTS(testing::kDejaVuSans);
  const auto lines = [](int count, int dy, const std::string& extra) {
    std::string s;
    for (int i = 0; i < count; ++i) {
      s += "<tspan x='20' y='" + std::to_string(40 + i * dy) + "'" + (i % 7 == 3 ? extra : std::string()) +
           ">line " + std::to_string(i) + " of quick brown fox jumps over</tspan>";
    }
    return s;
  };
  const std::string path = "<path id='curve' fill='none' d='M40 700 C300 500 500 900 900 650'/>";
  const struct Case {
    const char* name;
    std::string body;
  } cases[] = {
      {"point texts", "<text x='30' y='120' font-family='DejaVu Sans' font-size='40'>One point text</text>"
                      "<text x='30' y='800' font-family='DejaVu Sans' font-size='90' fill='blue'>Tall</text>"},
      {"lines of a frame", "<text font-family='DejaVu Sans' font-size='16' data-wexo-area='900,1000'>" +
                               lines(50, 19, " font-size='30'") + "</text>"},
      {"stroked lines, wide miters",
       "<text font-family='DejaVu Sans' font-size='24' stroke='red' stroke-width='9' stroke-miterlimit='20'>" +
           lines(30, 30, " stroke-width='25'") + "</text>"},
      {"anchored and underlined lines",
       "<text font-family='DejaVu Sans' font-size='18' text-anchor='middle'>" +
           lines(40, 22, " text-decoration='underline' dy='4'") + "</text>"},
      {"lines going on from the pen",
       "<text x='20' y='30' font-family='DejaVu Sans' font-size='20'>start<tspan dy='60'>then</tspan>"
       "<tspan dy='60'>more</tspan><tspan x='40' y='500'>own line</tspan><tspan dy='70'>after it</tspan></text>"},
      {"rotated lines", "<text font-family='DejaVu Sans' font-size='20' transform='rotate(28 500 500)'>" +
                            lines(40, 24, " font-style='italic'") + "</text>"},
      {"stretched lines", "<text font-family='DejaVu Sans' font-size='12' transform='scale(1.3 2.2)'>" +
                              lines(30, 15, "") + "</text>"},
      {"text on a path among lines",
       path + "<text font-family='DejaVu Sans' font-size='22'>" + lines(12, 25, "") +
           "<textPath href='#curve'>along the curve and on</textPath>then after it</text>"},
      {"lines under opacity and a clip",
       "<clipPath id='c'><rect x='0' y='150' width='1000' height='500'/></clipPath>"
       "<g opacity='0.6' clip-path='url(#c)'><text font-family='DejaVu Sans' font-size='16'>" +
           lines(50, 19, "") + "</text></g>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string svg =
        "<svg xmlns='http://www.w3.org/2000/svg' width='1000' height='1000'>" + c.body + "</svg>";
    const Rendered banded = testing::render_svg(svg, 1000, 1000);
    const WholeFrame whole = render_unbanded(svg, 1000, 1000);
    EXPECT_EQ(banded.result.texts, whole.result.texts);
    EXPECT_GT(banded.result.texts, 0);
    EXPECT_EQ(testing::surface_difference(banded.surface.get(), whole.surface.get(), 0).max, 0);
  }
}

// A run painted through its kept coverage mask gives the bytes a plain fill
// of its outlines gives, over a varied backdrop, banded and in one piece;
// paints and clips a mask cannot reproduce take the plain fill.
TEST(TextDrawing, glyph_masks_paint_what_the_plain_fill_paints) {
  KORVI_REQUIRE_FONTS(testing::kDejaVuSans);
  const auto lines = [](int count, int dy, const std::string& extra) {
    std::string s;
    for (int i = 0; i < count; ++i) {
      s += "<tspan x='20' y='" + std::to_string(40 + i * dy) + "'" + (i % 5 == 2 ? extra : std::string()) +
           ">line " + std::to_string(i) + " of quick brown fox jumps over</tspan>";
    }
    return s;
  };
  const std::string backdrop =
      "<defs><linearGradient id='g' x1='0' x2='1' y1='0' y2='1'><stop offset='0' stop-color='#f80' "
      "stop-opacity='0.7'/><stop offset='1' stop-color='#08f'/></linearGradient>"
      "<clipPath id='r'><rect x='0' y='150' width='1000' height='500'/></clipPath>"
      "<clipPath id='o'><circle cx='500' cy='400' r='330'/></clipPath></defs>"
      "<rect width='1000' height='1000' fill='url(#g)'/>";
  const struct Case {
    const char* name;
    std::string body;
    bool masked;  // whether any run takes the mask
  } cases[] = {
      {"opaque lines", "<text font-family='DejaVu Sans' font-size='17' fill='#2a6'>" + lines(45, 21, "") + "</text>",
       true},
      {"fractional scale", "<text font-family='DejaVu Sans' font-size='13' transform='matrix(1.37 0.11 -0.2 1.13 3.3 "
                           "0.7)'>" + lines(40, 19, " font-weight='bold'") + "</text>",
       true},
      {"turned glyphs", "<text font-family='DejaVu Sans' font-size='20'>" + lines(30, 30, " rotate='17'") + "</text>",
       true},
      {"under opacity and a clip",
       "<g opacity='0.6' clip-path='url(#r)'><text font-family='DejaVu Sans' font-size='16'>" + lines(50, 19, "") +
           "</text></g>",
       true},
      {"clipped by a circle", "<g clip-path='url(#o)'><text font-family='DejaVu Sans' font-size='16'>" +
                                  lines(50, 19, "") + "</text></g>",
       false},
      {"ink past the frame's edge",
       [] {
         std::string s = "<text font-family='DejaVu Sans' font-size='44' text-anchor='end' font-style='italic'>";
         for (int i = 0; i < 20; ++i) {
           s += "<tspan x='" + std::to_string(1012 + i % 5) + "' y='" + std::to_string(50 + i * 45) + "'>WAVY " +
                std::to_string(i) + "W</tspan>";
         }
         return s + "</text>";
       }(),
       false},
      {"translucent fill", "<text font-family='DejaVu Sans' font-size='16' fill='#00f' fill-opacity='0.5'>" +
                               lines(50, 19, "") + "</text>",
       false},
      {"gradient fill", "<text font-family='DejaVu Sans' font-size='30' fill='url(#g)'>" + lines(30, 32, "") +
                            "</text>",
       false},
      {"filled and stroked", "<text font-family='DejaVu Sans' font-size='28' fill='#fe0' stroke='#600' "
                             "stroke-width='2'>" + lines(30, 32, " stroke-width='5'") + "</text>",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string svg =
        "<svg xmlns='http://www.w3.org/2000/svg' width='1000' height='1000'>" + backdrop + c.body + "</svg>";
    text_runs::set_glyph_masks_enabled(false);
    const Rendered plain = testing::render_svg(svg, 1000, 1000);
    const WholeFrame whole_plain = render_unbanded(svg, 1000, 1000);
    text_runs::set_glyph_masks_enabled(true);
    const std::uint64_t painted = text_runs::glyph_mask_use().painted;
    const Rendered banded = testing::render_svg(svg, 1000, 1000);
    EXPECT_EQ(text_runs::glyph_mask_use().painted > painted, c.masked);
    const WholeFrame whole = render_unbanded(svg, 1000, 1000);
    // A renderer's next frame paints the masks its first one kept.
    std::uint64_t made = 0;
    const Rendered again = testing::render_svg(svg, 1000, 1000, [&](SceneRenderer& r) {
      ImageRef first = adopt_surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1000, 1000));
      const cairo::Context context(cairo_create(first.get()));
      r.render(context.get(), Rect{});
      made = text_runs::glyph_mask_use().made;
    });
    EXPECT_EQ(text_runs::glyph_mask_use().made, made);
    EXPECT_EQ(plain.result.texts, banded.result.texts);
    EXPECT_EQ(testing::surface_difference(banded.surface.get(), plain.surface.get(), 0).max, 0);
    EXPECT_EQ(testing::surface_difference(whole.surface.get(), whole_plain.surface.get(), 0).max, 0);
    EXPECT_EQ(testing::surface_difference(again.surface.get(), plain.surface.get(), 0).max, 0);
  }
}

// A window's redraw area of several rectangles: Cairo cuts outlines at the
// sides of each, so masks serve only a column of rectangles.
TEST(TextDrawing, glyph_masks_under_a_redraw_area_of_rectangles_paint_the_plain_fill) {
  KORVI_REQUIRE_FONTS(testing::kDejaVuSans);
  std::string body;
  for (int i = 0; i < 45; ++i) {
    body += "<tspan x='20' y='" + std::to_string(40 + i * 21) + "'>line " + std::to_string(i) +
            " of quick brown fox jumps over the lazy dog</tspan>";
  }
  Scene scene(parse_svg("<svg xmlns='http://www.w3.org/2000/svg' width='1000' height='1000'><rect width='1000' "
                        "height='1000' fill='#8ad'/><text font-family='DejaVu Sans' font-size='17'>" +
                        body + "</text></svg>"));
  const struct Case {
    const char* name;
    std::vector<cairo_rectangle_t> area;
    bool masked;
  } cases[] = {
      {"a column of rectangles", {{0, 0, 1000, 300}, {0, 420, 1000, 580}}, true},
      {"side by side", {{0, 0, 130, 1000}, {190, 0, 810, 1000}}, false},
      // Bands whose rows meet one rectangle only take masks.
      {"staggered", {{0, 0, 1000, 300}, {90, 300, 700, 500}}, true},
  };
  const auto draw = [&](const std::vector<cairo_rectangle_t>& area) {
    ImageRef out = adopt_surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1000, 1000));
    const cairo::Context context(cairo_create(out.get()));
    for (const cairo_rectangle_t& r : area) cairo_rectangle(context.get(), r.x, r.y, r.width, r.height);
    cairo_clip(context.get());
    SceneRenderer renderer(scene);
    EXPECT_GT(renderer.render(context.get(), Rect{}).texts, 0);
    return out;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    text_runs::set_glyph_masks_enabled(false);
    const ImageRef plain = draw(c.area);
    text_runs::set_glyph_masks_enabled(true);
    const std::uint64_t painted = text_runs::glyph_mask_use().painted;
    const ImageRef masked = draw(c.area);
    EXPECT_EQ(text_runs::glyph_mask_use().painted > painted, c.masked);
    EXPECT_EQ(testing::surface_difference(masked.get(), plain.get(), 0).max, 0);
  }
}

// In "Korvi Box Test" at 10 px every letter is the square 1..5 right of its
// origin and 0..5 above the baseline, on an advance of 6.
constexpr const char* kBox = "font-family='Korvi Box Test' font-size='10'";

// Every text path of a text is drawn, and the text before, between and
// after them; text after a path goes on where the path's text ends.
TEST(TextDrawing, every_text_path_and_the_text_around_them_are_drawn) {
  KORVI_REQUIRE_TEST_FONTS();
  const Rendered r = render_with_test_fonts(
      std::string("<path id='p' d='M0 20 H200'/><path id='q' d='M0 40 H200'/><text x='0' y='10' ") + kBox +
          ">A<textPath href='#p'>BB</textPath>C<textPath href='#q'>D</textPath>E</text>",
      60, 50);
  struct Probe {
    int x, y;
    bool ink;
  } probes[] = {{3, 8, true},  {3, 18, true},  {9, 18, true},  {15, 18, true}, {3, 38, true},
                {9, 38, true}, {9, 8, false},  {21, 18, false}, {15, 38, false}};
  for (const Probe& p : probes) EXPECT_EQ(inked(r, p.x, p.y), p.ink) << p.x << "," << p.y;
  EXPECT_EQ(r.result.texts, 1);
}

// Positions may be lists with units; offsets and rotations go to their
// characters; links inside text are drawn as text.
TEST(TextDrawing, per_character_positions_offsets_and_rotations_are_drawn) {
  KORVI_REQUIRE_TEST_FONTS();
  const Rendered r = render_with_test_fonts(
      std::string("<text x='0 20 0.4in' y='10' ") + kBox + ">BBB<tspan dy='10' dx='2'>B</tspan>" +
          "<a href='#x'>B</a></text><text x='5' y='40' rotate='90' " + kBox + ">B</text>" +
          "<text x='10%' y='50%' " + kBox + ">B</text>",
      100, 60);
  struct Probe {
    int x, y;
    bool ink;
  } probes[] = {{3, 8, true},   {23, 8, true},  {41, 8, true}, {9, 8, false},
                // after the third B at 38.4: dx 2, dy 10
                {48, 18, true}, {48, 8, false},
                // the link continues on the lowered baseline
                {54, 18, true},
                // turned a quarter: below the baseline, left of nothing
                {7, 43, true},  {7, 38, false},
                // 10 % of 100 and 50 % of 60
                {13, 28, true}, {13, 32, false}};
  for (const Probe& p : probes) EXPECT_EQ(inked(r, p.x, p.y), p.ink) << p.x << "," << p.y;
}

// Kerning reaches across tspans of one font; font-kerning none turns it off.
TEST(TextDrawing, kerning_reaches_across_spans) {
  KORVI_REQUIRE_FONTS(testing::kDejaVuSans);
  auto draw = [](const char* content, const char* extra = "") {
    return render_body(std::string("<text x='5' y='40' font-family='DejaVu Sans' font-size='40' ") + extra + ">" +
                           content + "</text>",
                       120, 50);
  };
  const Rendered joined = draw("AVAV");
  const Rendered spans = draw("A<tspan>V</tspan><tspan fill='#000'>AV</tspan>");
  EXPECT_LE(testing::surface_difference(joined.surface.get(), spans.surface.get(), 0).max, 2);
  const Rendered unkerned = draw("AVAV", "font-kerning='none'");
  EXPECT_GT(testing::surface_difference(joined.surface.get(), unkerned.surface.get(), 0).max, 64);
}

// filter, clip-path and mask apply to text as to shapes, over its box.
TEST(TextDrawing, filters_clip_paths_and_masks_apply_to_text) {
  KORVI_REQUIRE_TEST_FONTS();
  const std::string text = std::string("x='0' y='10' ") + kBox;
  const Rendered r = render_with_test_fonts(
      "<filter id='f' x='0' y='0' width='1' height='1'><feFlood flood-color='#0f0'/></filter>"
      "<clipPath id='c' clipPathUnits='objectBoundingBox'><rect width='0.5' height='1'/></clipPath>"
      "<mask id='m' maskUnits='userSpaceOnUse'><rect width='6' height='20' fill='#fff'/></mask>"
      "<text " + text + " filter='url(#f)'>BB</text>"
      "<g transform='translate(0 20)'><text " + text + " clip-path='url(#c)'>BB</text></g>"
      "<g transform='translate(0 40)'><text " + text + " mask='url(#m)'>BB</text></g>",
      20, 60);
  EXPECT_EQ(r.pixel(6, 7), 0xFF00FF00u);  // the flood fills the text's box
  EXPECT_EQ(r.alpha(6, 1), 0);            // above the box: the line's ascent is 8
  EXPECT_TRUE(inked(r, 3, 28));
  EXPECT_FALSE(inked(r, 9, 28));          // the second B lies in the right half
  EXPECT_TRUE(inked(r, 3, 48));
  EXPECT_FALSE(inked(r, 9, 48));
  EXPECT_EQ(r.result.filters, 1);
}

// Text counts in the object box of a group or use that holds it, so their
// filters in bounding-box units have a region.
TEST(TextDrawing, text_counts_in_the_box_of_filtered_groups_and_uses) {
  KORVI_REQUIRE_TEST_FONTS();
  const Rendered r = render_with_test_fonts(
      std::string("<filter id='f' color-interpolation-filters='sRGB'><feOffset dx='0'/></filter>"
                  "<defs><text id='t' x='0' y='30' ") + kBox + ">B</text></defs>"
          "<g filter='url(#f)'><text x='0' y='10' " + kBox + ">B</text></g>"
          "<use href='#t' x='10' filter='url(#f)'/>",
      30, 40);
  EXPECT_TRUE(inked(r, 3, 8));
  EXPECT_TRUE(inked(r, 13, 28));
}

// The lines are filled and stroked with the paints of the element that
// set them, at its font's place; an unreadable decoration is ignored.
TEST(TextDrawing, decorations_are_filled_and_stroked_by_their_element) {
  KORVI_REQUIRE_TEST_FONTS();
  const Rendered r = render_with_test_fonts(
      "<text x='0' y='40' font-family='Korvi Box Test' font-size='100' text-decoration='underline' fill='#f00'"
      " stroke='#00f' stroke-width='2'>B<tspan fill='#0f0' stroke='none' font-size='50'>B</tspan></text>"
      "<text x='0' y='190' font-family='Korvi Box Test' font-size='100' text-decoration='underline foo'>B</text>",
      100, 210);
  // The underline lies 10 below the baseline, 5 thick, filled red and
  // outlined blue, under the small green letter too.
  EXPECT_EQ(r.pixel(80, 52), 0xFFFF0000u);
  EXPECT_EQ(r.pixel(80, 50), 0xFF0000FFu);
  EXPECT_EQ(r.pixel(30, 52), 0xFFFF0000u);
  EXPECT_EQ(r.alpha(30, 202), 0);
}

// Decorations nest: a span that sets lines of its own keeps those of the
// text around it, each line filled by the element that set it, the inner
// ones drawn over the outer.
TEST(TextDrawing, nested_decorations_are_all_drawn_in_their_own_paints) {
  KORVI_REQUIRE_TEST_FONTS();
  const std::string font = "font-family='Korvi Box Test' font-size='100'";
  struct Case {
    const char* what;
    std::string body;
    std::uint32_t first_under, second_under, first_over, second_over;
  } cases[] = {
      {"overline inside underline",
       "<text x='0' y='90' " + font + " text-decoration='underline' fill='#f00'>B<tspan text-decoration='overline'"
       " fill='#00f'>B</tspan></text>",
       0xFFFF0000u, 0xFFFF0000u, 0, 0xFF0000FFu},
      {"underline inside underline",
       "<text x='0' y='90' " + font + " text-decoration='underline' fill='#f00'>B<tspan text-decoration='underline'"
       " fill='#00f'>B</tspan></text>",
       0xFFFF0000u, 0xFF0000FFu, 0, 0},
      {"a group's lines and the text's",
       "<g text-decoration='overline' fill='#0f0' " + font + "><text x='0' y='90' text-decoration='underline'"
       " fill='#f00'>B<tspan fill='#00f'>B</tspan></text></g>",
       0xFFFF0000u, 0xFFFF0000u, 0xFF00FF00u, 0xFF00FF00u},
      {"none ends them", "<text x='0' y='90' " + font + " text-decoration='underline' fill='#f00'>B<tspan"
                         " text-decoration='none' fill='#00f'>B</tspan></text>",
       0xFFFF0000u, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Rendered r = render_with_test_fonts(c.body, 130, 110);
    // Underlines 10 below the baseline, overlines at the ascent, 80 above
    // it, both 5 thick; the letters lie at 10..50 and 70..110.
    EXPECT_EQ(r.pixel(30, 100), c.first_under);
    EXPECT_EQ(r.pixel(90, 100), c.second_under);
    EXPECT_EQ(r.pixel(30, 10), c.first_over);
    EXPECT_EQ(r.pixel(90, 10), c.second_over);
  }
}

// super and sub take the font's offsets; a tspan inside a shifted one
// stays on the shifted baseline and shifts further from there.
TEST(TextDrawing, baseline_shifts_follow_the_font_and_add_up) {
  KORVI_REQUIRE_TEST_FONTS();
  const Rendered r = render_with_test_fonts(
      std::string("<text x='0' y='30' ") + kBox +
          ">B<tspan baseline-shift='super'>B<tspan>B</tspan><tspan baseline-shift='super'>B</tspan></tspan>"
          "<tspan baseline-shift='sub'>B</tspan></text>",
      40, 40);
  // Superscripts 3.5 up, subscripts 1.5 down at 10 px.
  EXPECT_TRUE(inked(r, 9, 25));   // super: 21.5..26.5
  EXPECT_FALSE(inked(r, 9, 28));
  EXPECT_TRUE(inked(r, 15, 25));  // its child stays raised
  EXPECT_TRUE(inked(r, 21, 21));  // super within super: 18..23
  EXPECT_FALSE(inked(r, 21, 25));
  EXPECT_TRUE(inked(r, 27, 30));  // sub: 26.5..31.5
}

// A shift set on a group outside the text is not inherited: the text
// starts on its own baseline, and its spans shift from there.
TEST(TextDrawing, a_groups_baseline_shift_stays_outside_its_texts) {
  KORVI_REQUIRE_TEST_FONTS();
  const std::string font = "font-family='Korvi Box Test' font-size='100'";
  struct Case {
    const char* what;
    std::string body;
    int top;  // where the 50-high square begins
  } cases[] = {
      {"attribute", "<g baseline-shift='20'><text x='0' y='80' " + font + ">B</text></g>", 30},
      {"style", "<g style='baseline-shift: -10'><g><text x='0' y='80' " + font + ">B</text></g></g>", 30},
      {"under the text's own", "<g baseline-shift='-10'><text x='0' y='80' baseline-shift='20' " + font +
                                   ">B</text></g>", 10},
      {"a span's own", "<g baseline-shift='-10'><text x='0' y='80' " + font +
                           "><tspan baseline-shift='20'>B</tspan></text></g>", 10},
  };
  for (const Case& c : cases) {
    const Rendered r = render_with_test_fonts(c.body, 100, 100);
    EXPECT_TRUE(inked(r, 30, c.top + 3)) << c.what;
    EXPECT_TRUE(inked(r, 30, c.top + 47)) << c.what;
    EXPECT_FALSE(inked(r, 30, c.top - 3)) << c.what;
    EXPECT_FALSE(inked(r, 30, c.top + 53)) << c.what;
  }
}

// A span hidden by display, or for another reader's language, holds no
// characters: the next one takes its place.
TEST(TextDrawing, spans_not_shown_take_no_place) {
  KORVI_REQUIRE_TEST_FONTS();
  const std::string font = "font-family='Korvi Box Test' font-size='100'";
  for (const char* hidden : {"display='none'", "style='display: none'", "systemLanguage='xx'"}) {
    SCOPED_TRACE(hidden);
    const Rendered r = render_with_test_fonts("<text x='0' y='80' " + font + " fill='#00f'>B<tspan " +
                                                  hidden + " fill='#f00'>B</tspan><tspan fill='#0f0'>B</tspan></text>"
                                                  "<text x='0' y='190' " + font + "><tspan systemLanguage='en-GB'"
                                                  " fill='#0f0'>B</tspan></text>",
                                              130, 200);
    EXPECT_EQ(r.pixel(30, 55), 0xFF0000FFu);
    EXPECT_EQ(r.pixel(90, 55), 0xFF00FF00u);  // the third letter in the second's place
    EXPECT_EQ(r.pixel(30, 165), 0xFF00FF00u);  // "en" reads "en-GB"
  }
}

// The font shorthand sets the family, weight and size at once.
TEST(TextDrawing, the_font_shorthand_sets_the_font) {
  KORVI_REQUIRE_TEST_FONTS();
  const Rendered r = render_with_test_fonts(
      "<text x='0' y='30' style=\"font: italic bold 20px/1.5 'Korvi Box Test'\">B</text>", 40, 40);
  EXPECT_TRUE(inked(r, 6, 25));   // the square 2..10 by 20..30
  EXPECT_FALSE(inked(r, 6, 18));
  EXPECT_FALSE(inked(r, 12, 25));
}

// Width variations narrow the advances as they narrow the glyphs.
TEST(TextDrawing, width_variations_narrow_the_advances_too) {
  KORVI_REQUIRE_TEST_FONTS();
  const Rendered r = render_with_test_fonts(
      "<text x='0' y='60' font-family='Korvi Width Glyphs' font-size='100'"
      " style=\"font-variation-settings: 'wdth' 50\">BB</text>",
      80, 70);
  EXPECT_TRUE(inked(r, 15, 40));
  EXPECT_TRUE(inked(r, 45, 40));  // the second square at 35..55
  EXPECT_FALSE(inked(r, 60, 40));
}

// The Character palette stores a text's baseline shift in points, positive
// up: point and on-path text are drawn shifted, an own baseline-shift wins,
// and an area text, whose reflow places its lines with it, is left alone.
TEST(TextDrawing, the_stored_baseline_shift_moves_point_and_path_text) {
  KORVI_REQUIRE_TEST_FONTS();
  const std::string font = "font-family='Korvi Box Test' font-size='100'";
  struct Case {
    const char* what;
    std::string body;
    int top;  // where the 40-high square begins, drawn from y = top to top + 40
  } cases[] = {
      {"plain", "<text x='0' y='80' " + font + ">B</text>", 30},
      {"raised", "<text x='0' y='80' data-wexo-baseline='20' " + font + ">B</text>", 10},
      {"lowered", "<text x='0' y='80' data-wexo-baseline='-10' " + font + ">B</text>", 40},
      {"not a number", "<text x='0' y='80' data-wexo-baseline='up' " + font + ">B</text>", 30},
      {"own shift wins", "<text x='0' y='80' data-wexo-baseline='20' baseline-shift='-10' " + font + ">B</text>", 40},
      {"area text", "<text x='0' y='80' data-wexo-area-shape='#f' data-wexo-baseline='20' " + font + ">B</text>", 30},
      {"on a path", "<path id='p' d='M0 80 H200'/><text data-wexo-baseline='20' " + font +
                        "><textPath href='#p'>B</textPath></text>", 10},
  };
  for (const Case& c : cases) {
    const Rendered r = render_with_test_fonts(c.body, 100, 100);
    // The square is 50 high here (half the em) from its top.
    EXPECT_TRUE(inked(r, 30, c.top + 3)) << c.what;
    EXPECT_TRUE(inked(r, 30, c.top + 47)) << c.what;
    EXPECT_FALSE(inked(r, 30, c.top - 3)) << c.what;
    EXPECT_FALSE(inked(r, 30, c.top + 53)) << c.what;
  }
}

// An underline takes the text's gradient, not black.
TEST(TextDrawing, decorations_are_painted_with_the_texts_gradient) {
  KORVI_REQUIRE_TEST_FONTS();
  const Rendered r = render_with_test_fonts(
      "<linearGradient id='g' gradientUnits='userSpaceOnUse' x1='0' x2='120' y1='0' y2='0'>"
      "<stop offset='0' stop-color='#f00'/><stop offset='1' stop-color='#00f'/></linearGradient>"
      "<text x='0' y='40' font-family='Korvi Box Test' font-size='100' text-decoration='underline'"
      " fill='url(#g)'>BB</text>",
      200, 60);
  const std::uint32_t left = r.pixel(10, 52);
  const std::uint32_t right = r.pixel(110, 52);
  EXPECT_GT((left >> 16) & 0xFF, 150u) << std::hex << left;
  EXPECT_LT(left & 0xFF, 100u) << std::hex << left;
  EXPECT_GT(right & 0xFF, 100u) << std::hex << right;
  EXPECT_LT((right >> 16) & 0xFF, 150u) << std::hex << right;
}

}  // namespace
}  // namespace svgscene
