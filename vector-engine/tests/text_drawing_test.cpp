// Text elements in the scene renderer, checked against rsvg-convert and
// Inkscape drawing the same files.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <iostream>

#include "platform/atomic_file.h"
#include "vector-engine/render/cairo_objects.h"
#include "vector-engine/tests/ink_support.h"
#include "vector-engine/tests/render_support.h"
#include "vector-engine/tests/text_support.h"

namespace svgscene {
namespace {

using testing::render_body;
using testing::Rendered;

const std::filesystem::path kTextData = std::filesystem::path(KORVI_TEST_DATA_DIR) / "text";

// The function returns a value, so it cannot use ASSERT_TRUE: a failed read marks the test as
// failed and execution goes on to parse whatever the string holds.
Rendered render_file(const std::filesystem::path& svg, int w, int h) {
  std::string text;
  EXPECT_TRUE(platform::read_file(svg, &text));
  Scene scene(parse_svg(text));
  return testing::render_scene(scene, w, h);
}

// Writes a picture for inspection only when the environment variable names a folder. The write
// status is not looked at, so it has no say in whether a test passes.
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
  // The reference is drawn afresh on every run, so it uses the fonts installed on this machine, as
  // our own rendering does. Without it there is nothing to compare, hence ASSERT.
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
  // HOME points into the temporary folder, so settings that Inkscape finds through it do not come
  // from the user's profile. The export width matches the 400 pixels of our rendering, and the
  // clear background leaves only the glyphs with coverage.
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

// As in browsers, the content of a text path whose path is missing is not
// shown; the text around it is drawn as ordinary text.
TEST(TextDrawing, a_text_path_to_nothing_draws_only_the_text_around_it) {
  KORVI_REQUIRE_FONTS(testing::kDejaVuSans);
  const Rendered r = render_body(
      R"(<text x="5" y="30" font-family="DejaVu Sans" font-size="30">I<textPath href="#none">HH</textPath></text>)", 60,
      40);
  EXPECT_EQ(r.result.texts, 1);
  // The lookup with at() throws when the kind was never noted, which fails the test just as a
  // wrong count does.
  EXPECT_EQ(r.result.unresolved_kinds.at("text-advanced"), 1);
  // The single blob is the "I"; had the content of the text path been drawn, its letters would add
  // blobs of their own.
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
  // Equal heights show that the letters stand side by side; set downwards, the second H would lie
  // below the first.
  EXPECT_NEAR(blobs[0].y, blobs[1].y, 0.1);
}

// A gradient in object-box units spans the measured text.
TEST(TextDrawing, gradients_stretch_over_the_text) {
  KORVI_REQUIRE_FONTS(testing::kDejaVuSans);
  // The raw string needs the ~ delimiter because url(#g)" contains the two characters that would
  // end a plain R"( literal.
  const Rendered r = render_body(
      R"~(<linearGradient id="g"><stop offset="0" stop-color="#ff0000"/><stop offset="1" stop-color="#0000ff"/></linearGradient>
         <text x="10" y="40" fill="url(#g)" font-family="DejaVu Sans" font-size="40">IIIIIIIIII</text>)~",
      200, 50);
  EXPECT_EQ(r.result.gradients, 1);
  const std::vector<Point> blobs = testing::ink_blobs(r.surface.get());
  ASSERT_GE(blobs.size(), 2u);
  // Row 30 cuts through the letters: at size 40 a capital is about 29 pixels high and so covers
  // roughly rows 11 to 40. A gradient fitted to each glyph separately would give the first and
  // last letter the same colour instead of red and blue.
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
  // Only the half-opaque text takes a layer, and the hidden one is left out of the text count as
  // well as the picture.
  EXPECT_EQ(r.result.layers, 1);
  EXPECT_EQ(r.result.texts, 1);
  const std::vector<Point> blobs = testing::ink_blobs(r.surface.get());
  ASSERT_EQ(blobs.size(), 1u);
  // Half of 255 is 127.5, so full coverage inside the "I" reads as 127 or 128, with a little room
  // for rounding.
  EXPECT_NEAR(r.alpha(static_cast<int>(blobs[0].x), 30), 128, 2);
}

// Unsized text is CSS's medium, 16 pixels, as browsers draw it (rsvg-convert
// and Inkscape take 12).
TEST(TextDrawing, the_initial_font_size_is_medium) {
  KORVI_REQUIRE_FONTS(testing::kDejaVuSans);
  const Rendered plain = render_body(R"(<text x="0" y="30" font-family="DejaVu Sans">H</text>)", 40, 40);
  const Rendered sized = render_body(R"(<text x="0" y="30" font-family="DejaVu Sans" font-size="16px">H</text>)", 40, 40);
  // Both renderings must cover exactly the same pixels, so the default is compared with an
  // explicit 16px independently of the font's proportions.
  EXPECT_DOUBLE_EQ(testing::coverage_iou(plain.surface.get(), sized.surface.get()), 1.0);
  // Starting from the picture's height makes a blank rendering fail below: 30 - 40 is -10, far
  // from 12.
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
  // The texts fill four columns, at x = 10, 260, 510 and 760, with baselines from 30 to 1005.
  // Sizes grow from 20 to 59 while baselines are only 25 apart, so glyphs overlap neighbouring
  // rows and are likely to cross a band border wherever one falls.
  for (int i = 0; i < 40; ++i) {
    body += "<text x=\"" + std::to_string(10 + (i % 4) * 250) + "\" y=\"" + std::to_string(30 + i * 25) +
            "\" font-family=\"DejaVu Sans\" font-size=\"" + std::to_string(20 + i) + "\" stroke=\"red\">Banded text " +
            std::to_string(i) + "</text>";
  }
  const std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1100\" height=\"1100\">" + body + "</svg>";
  const Rendered banded = testing::render_svg(svg, 1100, 1100);
  // Each text counts once although several bands may lay it out; adding up the bands' counts would
  // give more than 40.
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
  // The group has been painted onto the surface by now; the context is released before the pixels
  // are read.
  context.reset();
  // The limit just under 1 allows for a few differing edge pixels, while a glyph missing from a
  // band or drawn in the wrong place would cost far more.
  EXPECT_GT(testing::coverage_iou(banded.surface.get(), whole.get()), 0.999);
}

}  // namespace
}  // namespace svgscene
