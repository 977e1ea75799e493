// Drawing text chunks on a Cairo surface: fills, strokes, anchors,
// decorations and scale, read back from the pixels.

#include <gtest/gtest.h>

#include <cairo.h>

#include "vector-engine/render/cairo_objects.h"
#include "vector-engine/render/image_codecs.h"
#include "vector-engine/tests/render_support.h"
#include "vector-engine/tests/text_support.h"

namespace svgscene {
namespace {

using testing::box_span;
using testing::chunk_of;

// A 300 x 160 picture to draw chunks on, read back through Rendered.
struct Canvas {
  testing::Rendered picture{adopt_surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 300, 160)), {}};
  const cairo::Context context{cairo_create(picture.surface.get())};
  cairo_t* cr = context.get();

  std::uint32_t pixel(int x, int y) const { return picture.pixel(x, y); }
  int alpha(int x, int y) const { return picture.alpha(x, y); }
};

TextEngine& engine() { return *testing::engine_with_test_fonts(); }

TEST(ChunkDrawing, draws_each_span_once_at_its_anchored_place) {
  KORVI_REQUIRE_TEST_FONTS();
  Canvas canvas;
  // "BB" at 100 px advances 120; middle-anchored at x = 100 it starts at 40,
  // its squares covering 50..90 and 110..150, 50..100 high.
  TextSpan second = box_span("B");
  second.fill.color = 0xFF0000FF;
  EXPECT_EQ(engine().draw_runs(canvas.cr, {chunk_of(100, 100, 1, {box_span("B"), second})}), 2);
  EXPECT_EQ(canvas.alpha(70, 75), 255);
  EXPECT_EQ(canvas.pixel(130, 75), 0xFF0000FFu);
  EXPECT_EQ(canvas.alpha(45, 75), 0);
  EXPECT_EQ(canvas.alpha(100, 75), 0);
  EXPECT_EQ(canvas.alpha(70, 45), 0);
  EXPECT_EQ(cairo_status(canvas.cr), CAIRO_STATUS_SUCCESS);
}

TEST(ChunkDrawing, spans_without_display_text_draw_nothing) {
  KORVI_REQUIRE_TEST_FONTS();
  Canvas canvas;
  EXPECT_EQ(engine().draw_runs(canvas.cr, {chunk_of(10, 100, 0, {box_span(""), box_span("\n\n")})}), 0);
  for (int x = 0; x < 300; x += 10) EXPECT_EQ(canvas.alpha(x, 75), 0);
  EXPECT_EQ(engine().draw_runs(nullptr, {chunk_of(10, 100, 0, {box_span("B")})}), 0);
}

TEST(ChunkDrawing, a_stroke_paint_strokes_the_outline_only) {
  KORVI_REQUIRE_TEST_FONTS();
  Canvas canvas;
  TextSpan span = box_span("B");
  span.has_fill = false;
  span.has_stroke = true;
  span.stroke.stroke = true;
  span.stroke.stroke_width = 4;
  span.stroke.color = 0xFF00FF00;
  EXPECT_EQ(engine().draw_runs(canvas.cr, {chunk_of(0, 100, 0, {span})}), 1);
  EXPECT_EQ(canvas.pixel(10, 75), 0xFF00FF00u);  // on the left edge
  EXPECT_EQ(canvas.alpha(30, 75), 0);             // inside
}

TEST(ChunkDrawing, decorations_are_drawn_in_the_fill_colour) {
  KORVI_REQUIRE_TEST_FONTS();
  Canvas canvas;
  TextSpan span = box_span("BB");
  span.decoration = 1;
  span.fill.color = 0xFFFF0000;
  engine().draw_runs(canvas.cr, {chunk_of(0, 100, 0, {span})});
  // The underline runs under the whole span, gaps included: 110..115.
  EXPECT_EQ(canvas.pixel(55, 112), 0xFFFF0000u);
  EXPECT_EQ(canvas.alpha(55, 105), 0);
}

TEST(ChunkDrawing, the_chunk_scale_stretches_glyphs_and_anchor_alike) {
  KORVI_REQUIRE_TEST_FONTS();
  Canvas canvas;
  TextSpan span = box_span("B");
  span.font.scale_x = 2;
  // Advance 60, doubled to 120; end-anchored at 150 the square covers
  // 150 - 120 + 20 = 50 up to 130.
  engine().draw_runs(canvas.cr, {chunk_of(150, 100, 2, {span})});
  EXPECT_EQ(canvas.alpha(52, 75), 255);
  EXPECT_EQ(canvas.alpha(128, 75), 255);
  EXPECT_EQ(canvas.alpha(47, 75), 0);
  EXPECT_EQ(canvas.alpha(133, 75), 0);
}

TEST(ChunkDrawing, colour_glyphs_draw_their_layers_in_palette_colours) {
  KORVI_REQUIRE_TEST_FONTS();
  Canvas canvas;
  TextSpan span = box_span("A");
  span.font.family = "Korvi Colour Test";
  span.fill.color = 0xFF00FF00;
  engine().draw_runs(canvas.cr, {chunk_of(0, 100, 0, {span})});
  EXPECT_EQ(canvas.pixel(10, 90), 0xFFFF0000u);  // palette red
  EXPECT_EQ(canvas.pixel(30, 70), 0x80004080u);  // #0080ff at half alpha, premultiplied
  EXPECT_EQ(canvas.pixel(50, 50), 0xFF00FF00u);  // the text's own colour
}

TEST(ChunkDrawing, aliased_edging_draws_hard_edges) {
  KORVI_REQUIRE_TEST_FONTS();
  TextEngine& e = engine();
  for (Edging edging : {Edging::antialias, Edging::alias}) {
    Canvas canvas;
    e.set_edging(edging);
    e.draw_runs(canvas.cr, {chunk_of(0.5, 100, 0, {box_span("B")})});
    // The left edge falls in the middle of pixel column 10.
    EXPECT_EQ(canvas.alpha(10, 75) == 255 || canvas.alpha(10, 75) == 0, edging == Edging::alias);
  }
  e.set_edging(Edging::antialias);
}

}  // namespace
}  // namespace svgscene
