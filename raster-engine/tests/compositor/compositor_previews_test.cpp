/*
 * Drives the compositor's previews (colour filter, blend, planes, filter program, adjustment,
 * transforms, channel and mask views) and checks which pixels they change and how much is redrawn.
 * Previews are set on the compositor and keyed by layer id, so the document and its plain export
 * must stay as they were. Scene::draw_at draws a whole frame and returns one pixel; s.t.at then
 * reads further pixels of that same frame. Rectangles are given as top, left, bottom, right, but
 * points as x, y, and documents as height before width.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "raster-engine/compositor/argb32.h"
#include "raster-engine/compositor/layer_blend.h"
#include "raster-engine/compositor/planes_to_rgba.h"
#include "raster-engine/document/adjustment_layer.h"
#include "raster-engine/tests/compositor_fixtures.h"

namespace photodoc {
namespace {

using testing::empty_rgb;
using testing::solid_layer;
using testing::Target;

Argb32 rgb(std::uint32_t r, std::uint32_t g, std::uint32_t b) { return make_argb(255, r, g, b); }

// Works on premultiplied floats, where the inverse of a channel is alpha minus the channel. At
// alpha 0.5 a red of 0.2 becomes 0.3, and a fully transparent pixel stays zero. Subtracting from 1
// instead would push colour above its alpha.
class Invert : public ColorFilter {
 public:
  void filter_rgba(float* p, int count) const override {
    for (int i = 0; i < count; ++i, p += 4) {
      p[0] = p[3] - p[0];
      p[1] = p[3] - p[1];
      p[2] = p[3] - p[2];
    }
  }
};

// Moves the content right by `dx` pixels.
class ShiftRight : public filters::PreviewImageFilter {
 public:
  explicit ShiftRight(std::int32_t dx) : dx_(dx) {}
  bool apply(const ArgbImage& input, ArgbImage* output) const override {
    *output = input;
    // Only the rectangle moves; the pixels are the copied input. The result reaches dx_ pixels
    // past the input's right edge, which the preview program has to announce through its outset.
    output->rect.left += dx_;
    output->rect.right += dx_;
    return true;
  }

 private:
  std::int32_t dx_;
};

// The document must be declared first: members are initialised in declaration order, and both
// layer pointers come from calls that use it. The pointers are borrowed from the document and
// valid while it keeps the layers. The blue square covers 10 to 29 in both directions, so (20, 20)
// lies on it and (0, 0) shows the layer below.
struct Scene {
  std::unique_ptr<DivuzDocument> doc = empty_rgb(40, 40);
  PixelLayer* bottom = solid_layer(*doc, {0, 0, 40, 40}, 200, 100, 50);
  PixelLayer* top = solid_layer(*doc, {10, 10, 30, 30}, 0, 0, 255);
  RasterCompositor c;
  Target t{40, 40};
  Scene() { c.structure_changed(); }
  Argb32 draw_at(std::int32_t x, std::int32_t y) {
    t.draw(c, *doc);
    return t.at(x, y);
  }
};

TEST(CompositorPreviews, which_calls_count_as_a_change) {
  Scene s;
  s.draw_at(0, 0);
  auto g = s.c.generation();
  const ColorFilterRef invert = std::make_shared<Invert>();
  s.c.set_preview_color_filter(s.top->id, invert, false);
  s.c.set_preview_color_filter(s.top->id, invert, false);
  // The same filter object set twice still adds two, whereas the repeated blend mode below adds
  // one.
  EXPECT_EQ(s.c.generation(), g + 2) << "the colour filter always counts";
  g = s.c.generation();
  s.c.set_blend_preview(s.top->id, kBlendMultiply);
  s.c.set_blend_preview(s.top->id, kBlendMultiply);
  EXPECT_EQ(s.c.generation(), g + 1) << "an unchanged blend preview does not";
  g = s.c.generation();
  // The blend preview and the colour filter are still on at this point. None of these calls
  // touches them, so the generation must hold still.
  s.c.clear_filter_preview();
  s.c.clear_transform_preview();
  s.c.end_free_transform();
  s.c.clear_adjustment_preview();
  s.c.clear_preview_planes();
  EXPECT_EQ(s.c.generation(), g) << "clearing empty slots changes nothing";
  // The first and third values are equal, so one side of the destination has no length and there
  // is nothing to scale the layer onto.
  const double empty_width[4] = {5, 5, 5, 20};
  cairo_matrix_t moved;
  cairo_matrix_init_translate(&moved, 3, 0);
  // Sets a real transform first, so that the check for layer 0 proves it was removed and not
  // merely absent from the start.
  s.c.set_transform_matrix(s.top->id, moved);
  s.c.set_transform_preview(s.top->id, {0, 0, 10, 10}, empty_width);
  EXPECT_EQ(s.c.previews().transform().layer, 0u) << "zero width clears the transform";
}

TEST(CompositorPreviews, colour_filter_shows_on_its_layer_and_clear_keeps_the_blend_preview) {
  Scene s;
  EXPECT_EQ(s.draw_at(20, 20), rgb(0, 0, 255));
  s.c.set_preview_color_filter(s.top->id, std::make_shared<Invert>(), false);
  EXPECT_EQ(s.draw_at(20, 20), rgb(255, 255, 0));
  EXPECT_EQ(s.t.at(0, 0), rgb(200, 100, 50)) << "other layers untouched";
  s.c.set_blend_preview(s.top->id, kBlendMultiply);
  // clear_previews drops the colour filter but not the blend. Blue multiplied with (200, 100, 50)
  // leaves (0, 0, 50); had the filter survived, yellow would have left (200, 100, 0).
  s.c.clear_previews();
  EXPECT_EQ(s.draw_at(20, 20), rgb(0, 0, 50)) << "blue multiplied over the bottom, unfiltered";
  s.c.clear_blend_preview();
  EXPECT_EQ(s.draw_at(20, 20), rgb(0, 0, 255));
  // Index of the blue byte at row 20, column 20 in a 40-pixel-wide image with four bytes per
  // pixel.
  EXPECT_EQ(export_planes_rgba(*s.doc).pixels[(20 * 40 + 20) * 4 + 2], 255) << "the document is untouched";
}

TEST(CompositorPreviews, restricted_colour_filter_changes_only_the_selection) {
  Scene s;
  // Rows 10 to 29 and columns 10 to 19, the left half of the blue square. Of the two points read
  // below, x = 15 is inside and x = 25 is not.
  s.doc->selection.bounds = {10, 10, 30, 20};
  s.c.set_preview_color_filter(s.top->id, std::make_shared<Invert>(), true);
  EXPECT_EQ(s.draw_at(15, 15), rgb(255, 255, 0));
  EXPECT_EQ(s.t.at(25, 15), rgb(0, 0, 255));
}

TEST(CompositorPreviews, preview_redraws_only_the_tiles_of_its_layer) {
  auto doc = empty_rgb(600, 600);
  solid_layer(*doc, {0, 0, 600, 600}, 10, 10, 10);
  PixelLayer* small = solid_layer(*doc, {10, 10, 20, 20}, 200, 0, 0);
  RasterCompositor c;
  c.structure_changed();
  Target t(600, 600);
  // This first frame fills the tiles, so the count after the next draw covers only what the blend
  // preview made stale.
  t.draw(c, *doc);
  c.set_blend_preview(small->id, kBlendScreen);
  t.draw(c, *doc);
  EXPECT_EQ(c.last_frame_stats().composite_tiles, 1u);
  // Screen of 200 over 10 is 255 - 55 x 245 / 255, about 202. Plain blending would have left 200.
  EXPECT_EQ(argb_red(t.at(15, 15)), 202u);
}

// A new planes preview redraws its old and new rectangles alone, even on a
// layer under a colour filter too; frames equal a fresh compositor's.
TEST(CompositorPreviews, a_new_planes_preview_redraws_only_its_rectangles) {
  auto doc = empty_rgb(600, 600);
  PixelLayer* layer = solid_layer(*doc, {0, 0, 600, 600}, 10, 120, 230);
  const auto planes = [](std::uint8_t v) {
    std::vector<Plane8> p;
    // Each plane is 20 x 30 with its own constant value, 10, 50 and 90 for the first set. The
    // rectangles used below are 40 x 60, so the planes are shown at twice their size.
    for (int c = 0; c < 3; ++c) p.push_back(Plane8::allocate(20, 30, static_cast<std::uint8_t>(v + 40 * c)));
    return p;
  };
  const std::vector<Plane8> first = planes(10), second = planes(90);
  // A null set of planes clears the preview. The planes are handed over by address, so both
  // vectors live to the end of the test.
  const auto show = [&](RasterCompositor& c, const std::vector<Plane8>* p, const IRect& rect) {
    if (p) {
      c.set_preview_planes(layer->id, rect, Mode::RGB, nullptr, {&(*p)[0], &(*p)[1], &(*p)[2]}, nullptr);
    } else {
      c.clear_preview_planes();
    }
  };
  struct Step {
    const char* name;
    const std::vector<Plane8>* planes;
    IRect rect;
    std::size_t tiles;
  };
  // Tile counts cover the old and the new rectangle together. The second step moves up from rows
  // 300-339 to rows 240-279, which straddle a tile edge, so two tiles are redrawn. Clearing the
  // preview then exposes the layer in those same two tiles.
  const Step steps[] = {
      {"new pixels", &second, {300, 300, 340, 360}, 1},
      {"moved across a tile edge", &first, {240, 300, 280, 360}, 2},
      {"cleared", nullptr, {}, 2},
  };
  RasterCompositor c;
  c.set_preview_color_filter(layer->id, std::make_shared<Invert>(), false);
  show(c, &first, {300, 300, 340, 360});
  Target t(600, 600), fresh_target(600, 600);
  t.draw(c, *doc);
  for (const Step& step : steps) {
    show(c, step.planes, step.rect);
    t.draw(c, *doc);
    EXPECT_EQ(c.last_frame_stats().composite_tiles, step.tiles) << step.name;
    // A compositor without history has no cached tiles, so a difference from it means that c kept
    // something stale.
    RasterCompositor fresh;
    fresh.set_preview_color_filter(layer->id, std::make_shared<Invert>(), false);
    show(fresh, step.planes, step.rect);
    fresh_target.draw(fresh, *doc);
    // Samples every seventh row and every fifth column, close enough to hit each preview rectangle
    // many times without comparing all 360000 pixels.
    for (int y = 0; y < 600; y += 7)
      for (int x = 0; x < 600; x += 5) ASSERT_EQ(t.at(x, y), fresh_target.at(x, y)) << step.name << " at " << x << "," << y;
  }
}

TEST(CompositorPreviews, planes_smaller_than_their_rectangle_show_stretched) {
  Scene s;
  Plane8 r = Plane8::allocate(5, 10, 0), g = Plane8::allocate(5, 10, 0), b = Plane8::allocate(5, 10, 0);
  r.fill_rect({0, 0, 5, 5}, 255);  // left half red, right half black
  // The 5 x 10 planes fill 10 rows by 20 columns, so each value covers two pixels both ways.
  // Column 19 maps to (19 - 10) / 2 = 4, the last red one, and column 20 to 5, the first black
  // one.
  s.c.set_preview_planes(s.top->id, {10, 10, 20, 30}, Mode::RGB, nullptr, {&r, &g, &b}, nullptr);
  ASSERT_TRUE(s.c.previews().content().image);
  EXPECT_EQ(s.draw_at(19, 12), rgb(255, 0, 0)) << "five columns shown as ten";
  EXPECT_EQ(s.t.at(20, 18), rgb(0, 0, 0));
  EXPECT_EQ(s.t.at(20, 25), rgb(0, 0, 255)) << "the layer shows outside the rectangle";
  // Planes of different sizes, or a rectangle smaller than the planes, clear it.
  Plane8 odd = Plane8::allocate(4, 10, 0);
  s.c.set_preview_planes(s.top->id, {10, 10, 20, 30}, Mode::RGB, nullptr, {&r, &odd, &b}, nullptr);
  EXPECT_FALSE(s.c.previews().content().image);
  s.c.set_preview_planes(s.top->id, {10, 10, 20, 30}, Mode::RGB, nullptr, {&r, &g, &b}, nullptr);
  // This rectangle is 4 rows high for planes of 5 rows. The valid preview set just before shows
  // that the bad call clears it instead of leaving it in place.
  s.c.set_preview_planes(s.top->id, {10, 10, 14, 30}, Mode::RGB, nullptr, {&r, &g, &b}, nullptr);
  EXPECT_FALSE(s.c.previews().content().image);
  EXPECT_EQ(s.draw_at(12, 12), rgb(0, 0, 255));
}

TEST(CompositorPreviews, filter_program_replaces_the_content_and_reaches_its_outset) {
  Scene s;
  filters::PreviewProgram program;
  program.key = "shift";
  program.image_filter = std::make_shared<ShiftRight>(5);
  // The square spans columns 10 to 29 and is shown at 15 to 34. The outset equals the shift, so
  // column 32, outside the layer's own bounds, is still drawn. Column 12 is vacated and shows the
  // layer below.
  program.outset = 5;
  s.c.begin_filter_preview(s.top->id, program, false);
  EXPECT_EQ(s.draw_at(32, 20), rgb(0, 0, 255));
  EXPECT_EQ(s.t.at(12, 20), rgb(200, 100, 50));
  s.c.begin_filter_preview(s.top->id, filters::PreviewProgram{}, false);
  EXPECT_EQ(s.c.previews().filter().layer, 0u) << "a program without a filter clears";
  EXPECT_EQ(s.draw_at(32, 20), rgb(200, 100, 50));
}

TEST(CompositorPreviews, adjustment_preview_above_filters_everything_below) {
  Scene s;
  // Placed above the bottom layer, the filter turns (200, 100, 50) into (55, 155, 205). The blue
  // square is drawn after it and keeps its colour.
  s.c.set_adjustment_preview(s.bottom->id, true, std::make_shared<Invert>());
  EXPECT_EQ(s.draw_at(0, 0), rgb(55, 155, 205));
  EXPECT_EQ(s.t.at(20, 20), rgb(0, 0, 255)) << "layers above are not filtered";
  s.c.set_adjustment_preview(s.top->id, true, std::make_shared<Invert>());
  EXPECT_EQ(s.draw_at(20, 20), rgb(255, 255, 0));
  s.c.clear_adjustment_preview();
  EXPECT_EQ(s.draw_at(0, 0), rgb(200, 100, 50));
}

TEST(CompositorPreviews, transform_moves_the_layer_and_a_duplicate_keeps_the_original) {
  Scene s;
  cairo_matrix_t m;
  cairo_matrix_init_translate(&m, 5, 0);
  s.c.set_transform_matrix(s.top->id, m);
  EXPECT_EQ(s.draw_at(12, 20), rgb(200, 100, 50));
  EXPECT_EQ(s.t.at(33, 20), rgb(0, 0, 255));
  // The same matrix as before, but now column 12 stays blue: the original remains at 10 to 29
  // while its copy appears at 15 to 34.
  s.c.set_duplicate_move_preview(s.top->id, m);
  EXPECT_EQ(s.draw_at(12, 20), rgb(0, 0, 255));
  EXPECT_EQ(s.t.at(33, 20), rgb(0, 0, 255));
  const double dest[4] = {0, 0, 40, 40};
  // The 20 x 20 source is scaled by two onto the full 40 x 40 document, so even the corner turns
  // blue.
  s.c.set_transform_preview(s.top->id, {10, 10, 30, 30}, dest);
  EXPECT_EQ(s.draw_at(2, 2), rgb(0, 0, 255)) << "the layer scaled onto the whole document";
  s.c.clear_transform_preview();
  EXPECT_EQ(s.draw_at(2, 2), rgb(200, 100, 50));
}

TEST(CompositorPreviews, mask_free_transform_moves_the_mask_and_a_lift_without_images_ends_it) {
  Scene s;
  s.top->mask.emplace();
  s.top->mask->bounds = {10, 10, 30, 30};
  s.top->mask->plane = Plane8::allocate(20, 20, 0);
  // Mask columns 0 to 9 are document columns 10 to 19. With a default of 0 the layer is hidden
  // everywhere else.
  s.top->mask->plane.fill_rect({0, 0, 20, 10}, 255);  // the left half shows
  s.top->mask->default_value = 0;
  s.c.structure_changed();
  EXPECT_EQ(s.draw_at(12, 20), rgb(0, 0, 255));
  EXPECT_EQ(s.t.at(25, 20), rgb(200, 100, 50));
  cairo_matrix_t m;
  cairo_matrix_init_translate(&m, 10, 0);
  // The mask moves and the layer's pixels stay. The open half goes from columns 10-19 to 20-29, so
  // (25, 20) turns blue and (12, 20) falls under the default value and is hidden.
  s.c.set_free_transform_matrix(s.top->id, m);
  EXPECT_EQ(s.draw_at(12, 20), rgb(200, 100, 50));
  EXPECT_EQ(s.t.at(25, 20), rgb(0, 0, 255));
  // Without images there is nothing to lift, so the call ends the running mask transform and the
  // mask shows in its own place again.
  s.c.set_free_transform_image(s.top->id, m, {10, 10, 20, 20}, 0, nullptr, nullptr);
  EXPECT_EQ(s.c.previews().mask_transform().layer, 0u);
  EXPECT_EQ(s.draw_at(12, 20), rgb(0, 0, 255));
}

TEST(CompositorPreviews, channel_views_show_grey) {
  Scene s;
  s.c.set_channel_mask(1);  // red only
  EXPECT_EQ(s.draw_at(0, 0), rgb(200, 200, 200));
  // An empty mask would show no channel at all; it is stored as -1, the value for the normal
  // colour view.
  s.c.set_channel_mask(0);
  EXPECT_EQ(s.c.channel_mask(), -1);
  EXPECT_EQ(s.draw_at(0, 0), rgb(200, 100, 50));
  AlphaChannel channel;
  channel.name = "Alpha 1";
  channel.plane = Plane8::allocate(40, 40, 77);
  s.doc->alpha_channels.push_back(std::move(channel));
  s.c.show_alpha_channel(0);
  EXPECT_EQ(s.draw_at(5, 5), rgb(77, 77, 77));
  // A preview of the shown channel stands for it until it is taken away;
  // values of another size are not shown.
  s.c.set_alpha_channel_preview(std::make_shared<const Plane8>(Plane8::allocate(40, 40, 9)));
  EXPECT_EQ(s.draw_at(5, 5), rgb(9, 9, 9));
  s.c.set_alpha_channel_preview(std::make_shared<const Plane8>(Plane8::allocate(20, 40, 9)));
  EXPECT_EQ(s.draw_at(5, 5), rgb(77, 77, 77));
  s.c.set_alpha_channel_preview(nullptr);
  EXPECT_EQ(s.draw_at(5, 5), rgb(77, 77, 77));
  // A negative index is stored as -1, meaning that no alpha channel is shown.
  s.c.show_alpha_channel(-5);
  EXPECT_EQ(s.c.shown_alpha_channel(), -1);
  s.top->mask.emplace();
  s.top->mask->bounds = {10, 10, 30, 30};
  s.top->mask->plane = Plane8::allocate(20, 20, 180);
  s.top->mask->default_value = 30;
  // The view shows the mask's own values as gray: 180 inside its bounds and the default of 30
  // elsewhere.
  s.c.show_mask(s.top->id);
  EXPECT_EQ(s.draw_at(20, 20), rgb(180, 180, 180));
  EXPECT_EQ(s.t.at(2, 2), rgb(30, 30, 30)) << "the default value outside the mask";
  cairo_matrix_t m;
  cairo_matrix_init_translate(&m, 5, 0);
  s.c.set_free_transform_matrix(s.top->id, m);
  EXPECT_EQ(s.draw_at(12, 20), rgb(30, 30, 30)) << "moved away: the default value stays";
  EXPECT_EQ(s.t.at(33, 20), rgb(180, 180, 180));
  s.c.end_free_transform();
  // Layer id 0 stands for no layer and leaves the mask view.
  s.c.show_mask(0);
  EXPECT_EQ(s.draw_at(2, 2), rgb(200, 100, 50));
}

TEST(CompositorPreviews, flatten_with_previews_shows_them_and_export_does_not) {
  Scene s;
  s.c.set_preview_color_filter(s.top->id, std::make_shared<Invert>(), false);
  s.c.set_channel_mask(1);
  const RgbaBitmap shown = view_flatten_with_previews(s.c, *s.doc);
  const RgbaBitmap plain = export_planes_rgba(*s.doc);
  ASSERT_EQ(shown.width, 40);
  // Offset of the pixel at row 20, column 20. Inverted blue is yellow, so red reads 255 and blue 0
  // with previews, while the plain export keeps blue at 255.
  const std::size_t at = (20 * 40 + 20) * 4;
  EXPECT_EQ(shown.pixels[at], 255);
  EXPECT_EQ(shown.pixels[at + 2], 0);
  EXPECT_EQ(plain.pixels[at + 2], 255);
  EXPECT_EQ(shown.pixels[1], 100) << "the channel display is not copied";
}

// Shifts like ShiftRight and keeps the last input it was given.
class RecordingShift : public filters::PreviewImageFilter {
 public:
  bool apply(const ArgbImage& input, ArgbImage* output) const override {
    *last_input = input;
    *output = input;
    output->rect.left += 3;
    output->rect.right += 3;
    return true;
  }
  // apply is const, but the image behind the pointer can still be written, so the test can read
  // the input after a draw.
  std::shared_ptr<ArgbImage> last_input = std::make_shared<ArgbImage>();
};

// The layer converted whole, at once, over its bounds.
std::shared_ptr<ArgbImage> converted_whole(const DivuzDocument& doc, const PixelLayer& layer) {
  auto image = std::make_shared<ArgbImage>();
  // If the pixels cannot be allocated, the image is returned unfilled and the comparison that uses
  // it does not match a real conversion.
  if (!image->allocate(layer.bounds)) return image;
  planes_to_argb32(layer, doc.mode, &doc.color_table, 0, 0, layer.bounds.width(), layer.bounds.height(),
                   image->pixels.data(), static_cast<std::size_t>(layer.bounds.width()), -1, nullptr);
  return image;
}

// A view of `width` x `height` device pixels onto the document at `scale`,
// its top-left corner at document point (x, y); bilinear below 100 %.
std::vector<Argb32> view(RasterCompositor& c, const DivuzDocument& doc, double scale, double x, double y,
                         std::int32_t width, std::int32_t height) {
  Target t(width, height);
  {
    const svgscene::cairo::Context cr = t.context();
    // Scaling is set before the translation, so a document point p lands at scale x (p - origin).
    // At 0.25 from (40, 20), document point (80, 40) is device pixel (10, 5).
    cairo_scale(cr.get(), scale, scale);
    cairo_translate(cr.get(), -x, -y);
    CompositeOptions options;
    options.nearest_sampling = scale >= 1.0;
    options.checkerboard = true;
    c.draw(cr.get(), doc, options);
  }
  // The context is gone by now, and the flush makes cairo's pending drawing visible before the
  // pixels are read directly.
  cairo_surface_flush(t.surface());
  std::vector<Argb32> pixels;
  for (std::int32_t py = 0; py < height; ++py)
    for (std::int32_t px = 0; px < width; ++px) pixels.push_back(t.at(px, py));
  return pixels;
}

// Layers under a preview keep no converted copy: bands read their planes.
// Frames through dabs, pans and zooms must equal those of a fresh compositor
// shown the layer converted whole at once, and a filter program must be
// given exactly that conversion.
TEST(CompositorPreviews, previewed_layers_read_from_planes_match_a_whole_conversion_through_edits_pans_and_zooms) {
  auto doc = empty_rgb(301, 517);
  PixelLayer* base = solid_layer(*doc, {0, 0, 301, 517}, 0, 0, 0);
  PixelLayer* layer = solid_layer(*doc, {17, 29, 290, 470}, 0, 0, 0, 200);
  // The patterns change from pixel to pixel and differ per channel, so a wrong offset, row or
  // channel shows up as a mismatch. The layer's alpha runs through the whole range, which covers
  // transparent and partly covered pixels.
  for (int y = 0; y < 301; ++y)
    for (int x = 0; x < 517; ++x)
      for (int ch = 0; ch < 3; ++ch) base->planes[ch].row(y)[x] = static_cast<std::uint8_t>((x * 3 + y * 7 + ch * 80) & 0xFF);
  for (int y = 0; y < layer->bounds.height(); ++y)
    for (int x = 0; x < layer->bounds.width(); ++x) {
      for (int ch = 0; ch < 3; ++ch) layer->planes[ch].row(y)[x] = static_cast<std::uint8_t>((x * 5 + y * 11 + ch * 60) & 0xFF);
      layer->alpha->row(y)[x] = static_cast<std::uint8_t>((x + 2 * y) & 0xFF);
    }
  layer->blend = static_cast<LayerBlend>(kBlendScreen);
  doc->selection.bounds = {40, 60, 200, 300};
  Plane8 r = Plane8::allocate(50, 90, 30), g = Plane8::allocate(50, 90, 140), b = Plane8::allocate(50, 90, 250);
  r.fill_rect({10, 10, 40, 60}, 220);
  auto recording = std::make_shared<RecordingShift>();

  struct Case {
    const char* name;
    std::function<void(RasterCompositor&)> preview;
  };
  // Each compositor already has the unrestricted colour filter when its case runs. That is why the
  // first case adds nothing, and the second replaces the filter with one limited to the selection.
  const Case cases[] = {
      {"colour filter", [](RasterCompositor&) {}},
      {"colour filter in the selection", [&](RasterCompositor& c) {
         c.set_preview_color_filter(layer->id, std::make_shared<Invert>(), true);
       }},
      {"planes preview stretched over part of the layer", [&](RasterCompositor& c) {
         // The rectangle is 101 x 181 for planes of 50 x 90, so the stretch is not a whole factor
         // and rounding at the edges is covered too.
         c.set_preview_planes(layer->id, {100, 150, 201, 331}, Mode::RGB, &doc->color_table, {&r, &g, &b}, nullptr);
       }},
      {"planes preview under a colour filter", [&](RasterCompositor& c) {
         c.set_preview_planes(layer->id, {0, 0, 50, 90}, Mode::RGB, &doc->color_table, {&r, &g, &b}, nullptr);
         c.set_preview_color_filter(layer->id, std::make_shared<Invert>(), false);
       }},
      {"transform", [&](RasterCompositor& c) {
         cairo_matrix_t m;
         // In cairo's argument order this maps x to 0.8x - 0.1y + 21 and y to 0.1x + 0.9y + 13, so
         // (100, 50) goes to (96, 68): scale, shear and shift in one.
         cairo_matrix_init(&m, 0.8, 0.1, -0.1, 0.9, 21, 13);
         c.set_transform_matrix(layer->id, m);
       }},
  };
  struct View {
    double scale, x, y;
    std::int32_t width, height;
  };
  // View sizes are rounded up to cover the whole document: 517 x 0.5 = 258.5 becomes 259, and 301
  // x 0.25 = 75.25 becomes 76.
  const View views[] = {{1.0, 0, 0, 517, 301}, {1.0, 137, 91, 200, 150}, {0.5, 0, 0, 259, 151},
                        {0.25, 0, 0, 130, 76}, {0.25, 40, 20, 100, 60}};
  const auto dab = [&](int step) {
    const IRect d{101 + 13 * step, 149 + 17 * step, 120 + 13 * step, 259 + 17 * step};
    // The rectangle is in document coordinates, while planes start at the layer's corner at row
    // 17, column 29, hence the subtraction. Each step paints another channel at a place further
    // down and right.
    for (int y = d.top; y < d.bottom; ++y)
      for (int x = d.left; x < d.right; ++x) layer->planes[step % 3].row(y - 17)[x - 29] = static_cast<std::uint8_t>(40 * step);
    return d;
  };

  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // This compositor lives through all steps and views of its case, so its caches are what is
    // being tested. The one called whole is new for each view and has nothing cached.
    RasterCompositor c;
    c.set_preview_color_filter(layer->id, std::make_shared<Invert>(), false);
    test.preview(c);
    c.structure_changed();
    for (int step = 0; step < 3; ++step) {
      for (const View& v : views) {
        RasterCompositor whole;
        whole.set_preview_color_filter(layer->id, std::make_shared<Invert>(), false);
        test.preview(whole);
        whole.set_substitute(layer->id, converted_whole(*doc, *layer), layer->bounds);
        EXPECT_EQ(view(c, *doc, v.scale, v.x, v.y, v.width, v.height),
                  view(whole, *doc, v.scale, v.x, v.y, v.width, v.height))
            << "step " << step << ", view at " << v.scale << " from " << v.x << "," << v.y;
      }
      // The dab runs as the argument, so the planes are already changed when the layer is marked
      // dirty. Its returned rectangle bounds what has to be read again; without the mark the next
      // step could show old pixels.
      c.mark_layer_dirty(layer->id, dab(step));
    }
  }

  // A filter program is handed the layer's pixels as one whole conversion.
  filters::PreviewProgram program;
  program.key = "recording";
  program.image_filter = recording;
  program.outset = 3;
  RasterCompositor c;
  c.begin_filter_preview(layer->id, program, false);
  // The second pass sees the dab painted at the end of the first, so it fails if the filter is
  // given a conversion kept from before the edit.
  for (int step = 3; step < 5; ++step) {
    view(c, *doc, 0.5, 0, 0, 259, 151);
    const std::shared_ptr<ArgbImage> whole = converted_whole(*doc, *layer);
    EXPECT_EQ(recording->last_input->rect, whole->rect);
    EXPECT_EQ(recording->last_input->pixels, whole->pixels) << "step " << step;
    c.mark_layer_dirty(layer->id, dab(step));
  }
}

TEST(LayerThumbnails, thumbnail_carries_effects_and_masks) {
  auto doc = empty_rgb(40, 40);
  PixelLayer* layer = solid_layer(*doc, {10, 10, 30, 30}, 255, 255, 255);
  layer->colorOverlay.on = true;  // red
  // The thumbnail is half the document's size, so the layer at 10 to 29 covers 5 to 14. Its colour
  // bytes stay zero and only alpha is set, so red in the result can come only from the overlay.
  std::vector<std::uint8_t> thumb(20 * 20 * 4, 0);
  for (int y = 5; y < 15; ++y)
    for (int x = 5; x < 15; ++x) thumb[(y * 20 + x) * 4 + 3] = 255;  // the layer as the thumbnail shows it
  std::vector<std::uint8_t> out;
  ASSERT_TRUE(layer_thumb_entry(*doc, layer->id, thumb.data(), 20, 20, &out));
  ASSERT_EQ(out.size(), thumb.size());
  const std::uint8_t* centre = &out[(10 * 20 + 10) * 4];
  EXPECT_EQ(centre[0], 255);
  EXPECT_EQ(centre[1], 0);
  EXPECT_EQ(centre[3], 255);
  // The effect must stay within the layer's shape: a corner that was transparent is still
  // transparent.
  EXPECT_EQ(out[(1 * 20 + 1) * 4 + 3], 0);
  // A width of zero and an id that no layer has are both refused with false.
  EXPECT_FALSE(layer_thumb_entry(*doc, layer->id, thumb.data(), 0, 20, &out));
  EXPECT_FALSE(layer_thumb_entry(*doc, 999, thumb.data(), 20, 20, &out));
}

}  // namespace
}  // namespace photodoc
