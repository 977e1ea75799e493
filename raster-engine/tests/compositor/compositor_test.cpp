/*
 * Draws small synthetic documents through RasterCompositor and checks the pixels, and in places
 * how many tiles were redone. The usual path is to build a document, edit its layers directly,
 * tell the compositor what kind of change it was, draw, and read the target back. The notice has
 * to come between the edit and the draw, because the compositor keeps tiles from frame to frame.
 * Expected values are worked out by hand or come from a flatten or a second compositor. Rectangles
 * are top, left, bottom, right, the last two exclusive; empty_rgb takes height first, Target width
 * first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "raster-engine/compositor/argb32.h"
#include "raster-engine/compositor/layer_blend.h"
#include "raster-engine/compositor/color_space.h"
#include "raster-engine/compositor/preview_color_filters.h"
#include "raster-engine/tests/compositor_fixtures.h"

namespace photodoc {
namespace {

using testing::empty_rgb;
using testing::group_layer;
using testing::solid_layer;
using testing::Target;

constexpr Argb32 kOpaque = 0xFF000000u;

Argb32 rgb(std::uint32_t r, std::uint32_t g, std::uint32_t b) { return make_argb(255, r, g, b); }

// Compares byte by byte, because a difference of whole values misleads: 0x0100 and 0x00FF are 1
// apart as numbers but 1 and 255 apart as channels. The default tolerance of 1 leaves room for
// rounding in 8-bit blends.
void expect_near(Argb32 got, Argb32 want, int tolerance = 1) {
  for (int shift : {0, 8, 16, 24}) {
    EXPECT_NEAR(static_cast<int>((got >> shift) & 0xFF), static_cast<int>((want >> shift) & 0xFF),
                tolerance)
        << std::hex << got << " vs " << want;
  }
}

// Multiply gives 200 * 128 / 255 = 100, 100 * 255 / 255 = 100 and 50 * 0 = 0. The normal blend at
// opacity 128 weighs the top layer by 128 / 255, about 0.502, so red becomes 200 - 72 * 0.502 =
// 164.
TEST(Compositor, two_layers_blend_and_draw_at_one_to_one) {
  auto doc = empty_rgb(20, 30);
  solid_layer(*doc, {0, 0, 20, 30}, 200, 100, 50);
  PixelLayer* top = solid_layer(*doc, {5, 5, 15, 15}, 128, 255, 0);
  top->blend = static_cast<LayerBlend>(kBlendMultiply);
  RasterCompositor c;
  c.structure_changed();
  Target t(30, 20);
  t.draw(c, *doc);
  EXPECT_EQ(t.at(0, 0), rgb(200, 100, 50));
  expect_near(t.at(10, 10), rgb(100, 100, 0));
  // A half-transparent normal layer: source-over.
  top->blend = kBlendNormal;
  top->opacity = 128;
  c.layer_props_changed();
  t.draw(c, *doc);
  expect_near(t.at(10, 10), rgb(164, 178, 25));
}

TEST(Compositor, pixel_change_redoes_only_its_tile) {
  auto doc = empty_rgb(300, 600);
  PixelLayer* a = solid_layer(*doc, {0, 0, 300, 600}, 10, 10, 10);
  // The last argument makes this layer fully transparent, so the pixels checked below come from
  // the layer beneath. Its six tiles still count towards the 12 flushed in the first frame.
  solid_layer(*doc, {0, 0, 300, 600}, 20, 20, 20, 0);
  RasterCompositor c;
  c.structure_changed();
  Target t(600, 300);
  t.draw(c, *doc);
  EXPECT_EQ(c.last_frame_stats().layer_tiles_flushed, 12u);  // 3 × 2 tiles, two layers
  a->planes[0].fill_rect({0, 0, 10, 10}, 250);
  // The rectangle has to cover all that was written to the plane, since tiles outside it are kept
  // as they were. Only red was written, so 10, 10, 10 becomes 250, 10, 10.
  c.mark_layer_dirty(a->id, {0, 0, 10, 10});
  t.draw(c, *doc);
  EXPECT_EQ(c.last_frame_stats().layer_tiles_flushed, 1u);
  EXPECT_EQ(c.last_frame_stats().composite_tiles, 1u);
  EXPECT_EQ(t.at(5, 5), rgb(250, 10, 10));
  // Drawing again without a change converts and composites nothing.
  const auto generation = c.generation();
  t.draw(c, *doc);
  EXPECT_EQ(c.last_frame_stats().composite_tiles, 0u);
  EXPECT_EQ(c.generation(), generation);
  // A property change uploads nothing yet shows the new opacity.
  a->opacity = 0;
  c.layer_props_changed();
  t.draw(c, *doc);
  EXPECT_EQ(c.last_frame_stats().layer_tiles_flushed, 0u);
  // The lower layer now has opacity 0 and the upper one is transparent, so nothing is left and the
  // pixel is wholly 0, alpha included.
  EXPECT_EQ(t.at(5, 5), 0u);
}

TEST(Compositor, a_smaller_document_after_a_change_composites_within_its_own_size) {
  // Image Size, Crop and Canvas Size change the document under a compositor
  // that still holds damage measured at the old size.
  auto doc = empty_rgb(300, 600);
  PixelLayer* layer = solid_layer(*doc, {0, 0, 300, 600}, 10, 20, 30);
  RasterCompositor c;
  c.structure_changed();
  Target big(600, 300);
  big.draw(c, *doc);
  // No draw follows this call, so the damage is still pending, at 300 by 600, when the smaller
  // document arrives.
  c.mark_layer_dirty(layer->id, {0, 0, 300, 600});
  c.structure_changed();
  auto small = empty_rgb(100, 150);
  solid_layer(*small, {0, 0, 100, 150}, 40, 50, 60);
  Target t(150, 100);
  t.draw(c, *small);
  // The last pixel of the last row, where damage or tiles still measured at the old size would be
  // most likely to show.
  EXPECT_EQ(t.at(149, 99), rgb(40, 50, 60));
}

// Every pixel of the drawn frame against a fresh compositor's flatten.
void expect_frame_is_the_flatten(const Target& t, const DivuzDocument& doc, const char* step) {
  const RgbaBitmap flat = export_planes_rgba(doc);
  // A fatal assertion in a helper returns from the helper alone; the calling test goes on to its
  // next step.
  ASSERT_EQ(flat.width, doc.width) << step;
  int wrong = 0;
  for (std::int32_t y = 0; y < doc.height; ++y) {
    for (std::int32_t x = 0; x < doc.width; ++x) {
      // The document passed in has an opaque layer over its whole area. Alpha is therefore 255
      // everywhere, and the drawn and flattened colours can be compared without regard to
      // premultiplication.
      const std::uint8_t* p = &flat.pixels[(static_cast<std::size_t>(y) * doc.width + x) * 4];
      // The counter rises on each mismatch but only the first three are reported, so a wholly
      // wrong frame doesn't flood the log.
      if (t.at(x, y) != make_argb(p[3], p[0], p[1], p[2]) && wrong++ < 3) {
        ADD_FAILURE() << step << ": pixel " << x << ", " << y;
      }
    }
  }
}

TEST(Compositor, property_changes_redo_only_where_the_layers_draw) {
  auto doc = empty_rgb(300, 600);  // 3 × 2 composite tiles
  solid_layer(*doc, {0, 0, 300, 600}, 90, 120, 150);
  PixelLayer* small = solid_layer(*doc, {10, 10, 40, 40}, 250, 20, 20);
  small->blend = static_cast<LayerBlend>(kBlendMultiply);
  PixelLayer* masked = solid_layer(*doc, {100, 300, 200, 500}, 20, 200, 60, 200);
  LayerMask mask;
  // The plane is 50 rows by 100 columns and must match the bounds below: 170 - 120 = 50 and 420 -
  // 320 = 100. Outside them default_value applies.
  mask.plane = Plane8::allocate(50, 100, 180);
  mask.bounds = {120, 320, 170, 420};
  mask.default_value = 0;
  masked->mask = std::move(mask);
  PixelLayer* clipped = solid_layer(*doc, {80, 280, 150, 350}, 240, 240, 0);
  clipped->clipToBelow = true;
  clipped->blend = static_cast<LayerBlend>(kBlendOverlay);
  GroupLayer* group = group_layer(*doc);
  PixelLayer* child = solid_layer(*doc, {20, 20, 50, 50}, 10, 10, 250, 255, group->id);
  solid_layer(*doc, {30, 30, 60, 60}, 200, 200, 200, 128, group->id)->blend =
      static_cast<LayerBlend>(kBlendScreen);
  GroupLayer* through = group_layer(*doc);
  through->blend = static_cast<LayerBlend>(kBlendPassThrough);
  solid_layer(*doc, {260, 520, 290, 590}, 0, 0, 0, 255, through->id)->blend =
      static_cast<LayerBlend>(kBlendDifference);
  RasterCompositor c;
  Target t(600, 300);
  t.draw(c, *doc);

  // Each step has two opposing checks. The tile limit fails a compositor that redoes too much, and
  // the comparison with the flatten fails one that redoes too little and leaves stale pixels.
  struct Step {
    const char* name;
    std::function<void()> edit;
    std::size_t most_tiles;  // composite tiles the frame may redo
  };
  // The edits pile up, so the order matters: the later blend mode step, for one, acts on the layer
  // where the move left it. The move keeps the layer at 30 by 30 pixels, the size of its planes,
  // and may redo two tiles, one for the old place and one for the new. The fill step may redo all
  // six.
  const Step steps[] = {
      {"opacity", [&] { small->opacity = 100; }, 1},
      {"hide", [&] { small->visible = false; }, 1},
      {"show and move", [&] { small->visible = true; small->bounds = {10, 270, 40, 300}; }, 2},
      {"child opacity", [&] { child->opacity = 60; }, 1},
      {"blend mode", [&] { small->blend = static_cast<LayerBlend>(kBlendDifference); }, 2},
      {"mask default", [&] { masked->mask->default_value = 255; }, 2},
      {"mask off", [&] { masked->mask->enabled = false; }, 2},
      {"unclip", [&] { clipped->clipToBelow = false; }, 2},
      {"blend if", [&] { masked->blend_if.ranges = {0, 0, 255, 255, 40, 90, 255, 255}; }, 2},
      {"group blend", [&] { group->blend = static_cast<LayerBlend>(kBlendMultiply); }, 1},
      {"pass-through at half", [&] { through->opacity = 128; }, 1},
      {"fill", [&] { small->shapeFill = 0x336699; }, 6},
  };
  for (const Step& step : steps) {
    step.edit();
    c.layer_props_changed();
    t.draw(c, *doc);
    EXPECT_LE(c.last_frame_stats().composite_tiles, step.most_tiles) << step.name;
    // These edits change how layers are combined, not their planes, so no layer tile may be
    // converted again.
    EXPECT_EQ(c.last_frame_stats().layer_tiles_flushed, 0u) << step.name;
    expect_frame_is_the_flatten(t, *doc, step.name);
  }
  // Nothing changed: nothing is redone.
  c.layer_props_changed();
  t.draw(c, *doc);
  EXPECT_EQ(c.last_frame_stats().composite_tiles, 0u);
}

TEST(Compositor, moving_a_layer_keeps_its_surface_and_pruning_follows_the_tree) {
  auto doc = empty_rgb(40, 40);
  PixelLayer* a = solid_layer(*doc, {0, 0, 10, 10}, 255, 0, 0);
  PixelLayer* b = solid_layer(*doc, {20, 20, 30, 30}, 0, 0, 255);
  RasterCompositor c;
  c.structure_changed();
  Target t(40, 40);
  t.draw(c, *doc);
  // The new bounds are again 10 by 10, as the planes are. Pixel 12, 12 lies only in the new place
  // and 2, 2 only in the old one, so the two checks below show both that the layer arrived and
  // that it left nothing behind.
  a->bounds = {5, 5, 15, 15};
  c.layer_props_changed();
  t.draw(c, *doc);
  EXPECT_EQ(c.last_frame_stats().layer_tiles_flushed, 0u);
  EXPECT_EQ(t.at(12, 12), rgb(255, 0, 0));
  EXPECT_EQ(t.at(2, 2), 0u);

  b->visible = false;
  c.layer_props_changed();
  t.draw(c, *doc);
  // Hiding a layer doesn't drop its record; pruning goes by whether the layer is still in the
  // tree, not by whether it is visible.
  EXPECT_TRUE(c.has_layer_record(b->id));
  // The id is copied before the layer is taken out of the tree, and the pointer is not used after
  // that.
  const std::uint64_t gone = a->id;
  doc->layers.take(gone);
  c.structure_changed();
  c.prune_layer_surfaces(*doc);
  EXPECT_FALSE(c.has_layer_record(gone));
  EXPECT_TRUE(c.has_layer_record(b->id));
}

TEST(Compositor, clipped_multiply_shows_only_where_the_base_has_alpha) {
  auto doc = empty_rgb(10, 20);
  solid_layer(*doc, {0, 0, 10, 20}, 200, 200, 200);
  solid_layer(*doc, {0, 0, 10, 10}, 255, 255, 255);  // base: left half only
  PixelLayer* clipped = solid_layer(*doc, {0, 0, 10, 20}, 128, 128, 128);
  clipped->clipToBelow = true;
  clipped->blend = static_cast<LayerBlend>(kBlendMultiply);
  RasterCompositor c;
  Target t(20, 10);
  t.draw(c, *doc);
  // The clipped layer multiplies with the white base, 255 * 128 / 255 = 128. At x = 15 the base
  // has no pixels, so the bottom layer's 200 stays.
  expect_near(t.at(5, 5), rgb(128, 128, 128));
  EXPECT_EQ(t.at(15, 5), rgb(200, 200, 200));
  // Clipped normal layer: source-atop, nothing outside the base.
  clipped->blend = kBlendNormal;
  c.layer_props_changed();
  t.draw(c, *doc);
  EXPECT_EQ(t.at(5, 5), rgb(128, 128, 128));
  EXPECT_EQ(t.at(15, 5), rgb(200, 200, 200));
  // A hidden base hides its clipped layers.
  doc->layers.roots[1]->visible = false;
  // Root 1 is the base, as layers were added from the bottom up. The clipped layer is itself still
  // visible, so seeing 200 here proves that it went with its base.
  c.layer_props_changed();
  t.draw(c, *doc);
  EXPECT_EQ(t.at(5, 5), rgb(200, 200, 200));
}

TEST(Compositor, pass_through_group_at_full_opacity_equals_its_children_in_place) {
  auto flat = empty_rgb(8, 8);
  solid_layer(*flat, {0, 0, 8, 8}, 100, 150, 200);
  solid_layer(*flat, {0, 0, 8, 8}, 200, 100, 50)->blend = static_cast<LayerBlend>(kBlendScreen);
  auto grouped = empty_rgb(8, 8);
  solid_layer(*grouped, {0, 0, 8, 8}, 100, 150, 200);
  GroupLayer* g = group_layer(*grouped);
  g->blend = static_cast<LayerBlend>(kBlendPassThrough);
  solid_layer(*grouped, {0, 0, 8, 8}, 200, 100, 50, 255, g->id)->blend =
      static_cast<LayerBlend>(kBlendScreen);
  // Two compositors are used so that neither document's frame can draw on tiles kept for the
  // other.
  RasterCompositor c1, c2;
  Target t1(8, 8), t2(8, 8);
  t1.draw(c1, *flat);
  t2.draw(c2, *grouped);
  EXPECT_EQ(t1.at(3, 3), t2.at(3, 3));
  // At half opacity the group is isolated: its screen sees no backdrop.
  g->opacity = 128;
  c2.layer_props_changed();
  t2.draw(c2, *grouped);
  // Alone in its group the child keeps its own colour, which is then laid over the backdrop at
  // 0.502: red is 100 + 100 * 0.502 = 150. Had it still screened with the backdrop, red would be
  // about 222 before opacity and 161 after it.
  expect_near(t2.at(3, 3), rgb(150, 125, 125));
}

TEST(Compositor, raster_mask_default_value_rules_outside_its_bounds) {
  auto doc = empty_rgb(10, 10);
  PixelLayer* layer = solid_layer(*doc, {0, 0, 10, 10}, 0, 255, 0);
  LayerMask mask;
  mask.plane = Plane8::allocate(4, 4, 255);
  mask.bounds = {0, 0, 4, 4};
  mask.default_value = 0;
  layer->mask = std::move(mask);
  RasterCompositor c;
  Target t(10, 10);
  t.draw(c, *doc);
  EXPECT_EQ(t.at(1, 1), rgb(0, 255, 0));
  EXPECT_EQ(t.at(8, 8), 0u);
  layer->mask->default_value = 255;
  layer->mask->plane.fill(0);
  // An empty rectangle stands for the whole layer. That is needed here because the mask changed
  // both inside its bounds, from 255 to 0, and outside them, from 0 to 255.
  c.mark_layer_dirty(layer->id, {});
  t.draw(c, *doc);
  EXPECT_EQ(t.at(1, 1), 0u);
  EXPECT_EQ(t.at(8, 8), rgb(0, 255, 0));
}

TEST(Compositor, blend_if_whole_range_keeps_black_and_white_pixels) {
  auto doc = empty_rgb(2, 2);
  solid_layer(*doc, {0, 0, 2, 2}, 90, 90, 90);
  PixelLayer* top = solid_layer(*doc, {0, 0, 2, 2}, 0, 0, 0);
  top->planes[0].row(0)[1] = 255;
  top->planes[1].row(0)[1] = 255;
  top->planes[2].row(0)[1] = 255;
  // Only the underlying range is moved; this layer's whole range must not
  // hide pure black or white.
  top->blend_if.ranges = {0, 0, 255, 255, 0, 10, 255, 255};
  RasterCompositor c;
  Target t(2, 2);
  t.draw(c, *doc);
  EXPECT_EQ(t.at(0, 0), rgb(0, 0, 0));
  EXPECT_EQ(t.at(1, 0), rgb(255, 255, 255));
}

// An adjustment layer as the application's model will have it: only its kind
// matters here, the filter comes from the hook.
class TestAdjustment : public Layer {
 public:
  LayerKind kind() const override { return kAdjustmentLayer; }
};

// Inverts premultiplied colour by subtracting from alpha rather than from a fixed maximum. A
// transparent pixel thus stays 0, and the result doesn't depend on the scale of the floats.
class InvertFilter : public ColorFilter {
 public:
  void filter_rgba(float* px, int count) const override {
    for (int i = 0; i < count; ++i, px += 4) {
      for (int c = 0; c < 3; ++c) px[c] = px[3] - px[c];
    }
  }
};

TEST(Compositor, adjustment_layer_filters_document_pixels_not_the_checkerboard) {
  auto doc = empty_rgb(16, 16);
  solid_layer(*doc, {0, 0, 8, 16}, 200, 50, 0);
  auto adjust = std::make_unique<TestAdjustment>();
  adjust->opacity = 255;
  // The tree's insert takes a reference to a base class pointer, so the derived one is first moved
  // into a named unique_ptr<Layer>.
  std::unique_ptr<Layer> owned = std::move(adjust);
  doc->layers.insert(owned, 0, -1);
  // The hook is set for the process, not for one compositor. It has to be in place during the draw
  // and is cleared right after it, so that other tests are not filtered.
  set_adjustment_color_filter_hook([](const Layer&) { return std::make_shared<InvertFilter>(); });
  RasterCompositor c;
  Target t(16, 16);
  CompositeOptions options;
  options.checkerboard = true;
  options.checker_cell = 4;
  t.draw(c, *doc, options);
  set_adjustment_color_filter_hook(nullptr);
  // Inverted from 200, 50, 0: 255 - 200 = 55, 255 - 50 = 205 and 255 - 0 = 255.
  EXPECT_EQ(t.at(1, 1), rgb(55, 205, 255));
  // Below the adjustment there are no document pixels: the checkerboard shows as it is.
  EXPECT_EQ(t.at(1, 12), 0xFFFFFFFFu);
  // With cells of 4 pixels, x = 5, y = 12 is in cell 1, 3, whose sum is even, hence grey; x = 1
  // gives cell 0, 3 and white. An inverted board would show black in place of white.
  EXPECT_EQ(t.at(5, 12), 0xFFCCCCCCu);
  EXPECT_EQ(t.at(1, 9), 0xFFCCCCCCu);
}

TEST(Compositor, overlays_tint_unselected_area_and_quick_mask) {
  auto doc = empty_rgb(10, 10);
  solid_layer(*doc, {0, 0, 10, 10}, 255, 255, 255);
  doc->selection.bounds = {0, 0, 5, 5};
  RasterCompositor c;
  Target t(10, 10);
  CompositeOptions options;
  options.selection_overlay = true;
  t.draw(c, *doc, options);
  EXPECT_EQ(t.at(2, 2), rgb(255, 255, 255));
  // Half-strength red over white leaves red at 255 and brings green and blue down to 255 * 127 /
  // 255 = 127.
  expect_near(t.at(8, 8), rgb(255, 127, 127));
  // Quick Mask: the channel's 255 shows the picture untouched, its 0 the
  // channel's colour at its opacity.
  doc->selection = {};
  // The colour holds red in its top byte and alpha in its lowest, unlike Argb32, in which the same
  // number would be blue. Opacity 128 then gives the same tint as the selection overlay.
  AlphaChannel channel{"Quick Mask", Plane8::allocate(10, 10, 255), 0xFF0000FF, 128, true};
  channel.plane.fill_rect({5, 5, 10, 10}, 0);
  doc->alpha_channels.push_back(std::move(channel));
  options.selection_overlay = false;
  options.quick_mask_overlay = true;
  c.selection_changed();
  t.draw(c, *doc, options);
  EXPECT_EQ(t.at(2, 2), rgb(255, 255, 255));
  expect_near(t.at(8, 8), rgb(255, 127, 127));
}

// The reduced flatten is the full flatten's nearest samples, uneven steps
// and uncovered areas included.
TEST(Compositor, reduced_flatten_is_the_flatten_sampled_at_the_nearest_pixel) {
  auto doc = empty_rgb(53, 37);
  solid_layer(*doc, {0, 0, 40, 37}, 30, 60, 90);
  PixelLayer* top = solid_layer(*doc, {3, 5, 50, 20}, 250, 10, 100, 200);
  top->blend = static_cast<LayerBlend>(kBlendMultiply);
  solid_layer(*doc, {20, 0, 53, 9}, 0, 255, 0, 90);
  const RgbaBitmap flat = export_planes_rgba(*doc);
  ASSERT_EQ(flat.width, 37);
  struct Size {
    std::int32_t w, h;
  } sizes[] = {{10, 14}, {37, 53}, {1, 1}, {36, 7}};
  for (const Size& size : sizes) {
    SCOPED_TRACE(std::to_string(size.w) + " x " + std::to_string(size.h));
    RasterCompositor c;
    const RgbaBitmap reduced = c.flatten_reduced(*doc, size.w, size.h);
    ASSERT_EQ(reduced.width, size.w);
    ASSERT_EQ(reduced.height, size.h);
    ASSERT_EQ(reduced.pixels.size(), static_cast<std::size_t>(size.w) * size.h * 4);
    for (int i = 0; i < size.h; ++i) {
      // The sample is taken from the middle of each target pixel's span, in whole numbers. With 14
      // rows, row 0 reads (0 + 26) / 14 = 1 and row 13 reads (689 + 26) / 14 = 51; with a single
      // row it reads 26, the middle of the document.
      const int y = std::min(52, (53 * i + 53 / 2) / size.h);
      for (int j = 0; j < size.w; ++j) {
        const int x = std::min(36, (37 / 2 + j * 37) / size.w);
        for (int ch = 0; ch < 4; ++ch) {
          EXPECT_EQ(reduced.pixels[(i * size.w + j) * 4 + ch], flat.pixels[(y * 37 + x) * 4 + ch])
              << i << "," << j << " channel " << ch;
        }
      }
    }
  }
  RasterCompositor c;
  // The document is 37 wide, so 38 is one too many. A refused size gives an empty bitmap.
  EXPECT_TRUE(c.flatten_reduced(*doc, 38, 10).empty()) << "never larger than the document";
  EXPECT_TRUE(c.flatten_reduced(*doc, 0, 10).empty());
}

TEST(Compositor, flatten_matches_the_drawn_frame) {
  auto doc = empty_rgb(12, 12);
  solid_layer(*doc, {0, 0, 12, 12}, 30, 60, 90);
  PixelLayer* top = solid_layer(*doc, {2, 2, 10, 10}, 250, 10, 100, 200);
  top->blend = static_cast<LayerBlend>(kBlendOverlay);
  const RgbaBitmap flat = export_planes_rgba(*doc);
  ASSERT_EQ(flat.width, 12);
  RasterCompositor c;
  Target t(12, 12);
  t.draw(c, *doc);
  for (int y = 0; y < 12; ++y) {
    for (int x = 0; x < 12; ++x) {
      const std::uint8_t* p = &flat.pixels[(y * 12 + x) * 4];
      EXPECT_EQ(t.at(x, y), make_argb(p[3], p[0], p[1], p[2]));
    }
  }
}

}  // namespace
}  // namespace photodoc

namespace photodoc {
namespace {

// Black and white pixels alternate, and each target pixel covers 4 by 4 of them, eight white and
// eight black, so the average is 127.5. Sampling one pixel alone would give 0 or 255.
TEST(Compositor, zoomed_out_frames_average_the_document) {
  auto doc = testing::empty_rgb(8, 8);
  PixelLayer* layer = testing::solid_layer(*doc, {0, 0, 8, 8}, 0, 0, 0);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      for (int c = 0; c < 3; ++c) layer->planes[c].row(y)[x] = ((x + y) & 1) ? 255 : 0;
  RasterCompositor c;
  testing::Target t(2, 2);
  {
    const svgscene::cairo::Context cr = t.context();
    cairo_scale(cr.get(), 0.25, 0.25);
    CompositeOptions options;
    options.nearest_sampling = false;
    c.draw(cr.get(), *doc, options);
  }
  // Cairo may hold drawing back, so the surface is flushed before its pixels are read directly.
  // The block above has already let go of the context.
  cairo_surface_flush(t.surface());
  const Argb32 p = t.at(0, 0);
  EXPECT_NEAR(static_cast<int>(argb_red(p)), 128, 2);
  EXPECT_EQ(argb_alpha(p), 255u);
}

}  // namespace
}  // namespace photodoc

namespace photodoc {
namespace {

// The frame of `doc` drawn at `scale` with bilinear sampling, as pixels.
std::vector<Argb32> frame_at(RasterCompositor& c, const DivuzDocument& doc, double scale) {
  // Rounded up so that a partly covered last row or column is compared too: 517 * 0.1 = 51.7 gives
  // 52 columns. The target is new on each call, so anything carried over between frames comes from
  // the compositor.
  const int w = static_cast<int>(std::ceil(doc.width * scale)), h = static_cast<int>(std::ceil(doc.height * scale));
  testing::Target t(w, h);
  {
    const svgscene::cairo::Context cr = t.context();
    cairo_scale(cr.get(), scale, scale);
    CompositeOptions options;
    options.nearest_sampling = false;
    c.draw(cr.get(), doc, options);
  }
  cairo_surface_flush(t.surface());
  std::vector<Argb32> out;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) out.push_back(t.at(x, y));
  return out;
}

// A layer over all of `doc` whose channels step by (dx, dy) per pixel, each
// channel offset by `dc`: every pixel differs from its neighbours.
PixelLayer* gradient_layer(DivuzDocument& doc, int dx, int dy, int dc) {
  // Only the three colour planes are overwritten, each value wrapping at 256: with dx = 7, x = 40
  // in row 0 of the first channel gives 280, stored as 24.
  PixelLayer* layer = testing::solid_layer(doc, {0, 0, doc.height, doc.width}, 0, 0, 0);
  for (int y = 0; y < doc.height; ++y)
    for (int x = 0; x < doc.width; ++x)
      for (int ch = 0; ch < 3; ++ch) layer->planes[ch].row(y)[x] = static_cast<std::uint8_t>((x * dx + y * dy + ch * dc) & 0xFF);
  return layer;
}

// Zoomed out, frames come from the halved image made band by band with no
// full-size composite; they must equal frames halved from a full-size one,
// through dabs with odd edges and a display conversion, and zooming in later
// must show the same full-size image.
TEST(Compositor, zoomed_out_frames_without_a_full_size_composite_match_halving_a_full_one) {
  auto doc = testing::empty_rgb(301, 517);  // odd sides, several tiles
  PixelLayer* base = gradient_layer(*doc, 7, 13, 50);
  PixelLayer* top = testing::solid_layer(*doc, {33, 41, 280, 300}, 250, 120, 10, 180);
  top->blend = static_cast<LayerBlend>(kBlendMultiply);

  RasterCompositor lazy, full;
  for (RasterCompositor* c : {&lazy, &full}) c->set_display_space(ColorSpace::srgb()->make_linear());
  full.structure_changed();
  lazy.structure_changed();
  // This frame gives one compositor its full-size composite from the start. The other must not be
  // drawn at 1.0 until the end, or both would take the same path.
  frame_at(full, *doc, 1.0);
  for (double scale : {0.5, 0.25, 0.1}) {
    EXPECT_EQ(frame_at(lazy, *doc, scale), frame_at(full, *doc, scale)) << "scale " << scale;
  }

  // A dab with odd edges across a tile corner, then a property change.
  for (int y = 251; y < 263; ++y)
    for (int x = 249; x < 259; ++x) base->planes[0].row(y)[x] = 255;
  // The rectangle matches the loops above exactly, rows 251 to 262 and columns 249 to 258.
  for (RasterCompositor* c : {&lazy, &full}) c->mark_layer_dirty(base->id, {251, 249, 263, 259});
  EXPECT_EQ(frame_at(lazy, *doc, 0.25), frame_at(full, *doc, 0.25));
  top->opacity = 90;
  for (RasterCompositor* c : {&lazy, &full}) c->layer_props_changed();
  EXPECT_EQ(frame_at(lazy, *doc, 0.5), frame_at(full, *doc, 0.5));
  RasterCompositor fresh;
  fresh.set_display_space(ColorSpace::srgb()->make_linear());
  EXPECT_EQ(frame_at(fresh, *doc, 0.25), frame_at(full, *doc, 0.25));

  EXPECT_EQ(frame_at(lazy, *doc, 1.0), frame_at(full, *doc, 1.0));
  EXPECT_EQ(frame_at(lazy, *doc, 0.25), frame_at(full, *doc, 0.25));
}

// Zoomed further out, the shown level is composited straight from the layers
// (no level 1 beneath it) and deeper ones follow from it. Frames at every
// depth, through dabs on odd edges, zooming in past the composited level and
// back, a property change and released caches, equal those halved from a
// full-size composite.
TEST(Compositor, frames_composited_straight_into_a_deeper_level_match_halving_a_full_composite) {
  auto doc = testing::empty_rgb(301, 517);  // odd at every level down to 1/32
  PixelLayer* base = gradient_layer(*doc, 7, 13, 50);
  PixelLayer* top = testing::solid_layer(*doc, {33, 41, 280, 300}, 250, 120, 10, 180);
  top->blend = static_cast<LayerBlend>(kBlendMultiply);
  RasterCompositor lazy, full;
  for (RasterCompositor* c : {&lazy, &full}) c->set_display_space(ColorSpace::srgb()->make_linear());
  frame_at(full, *doc, 1.0);

  // Writes the plane once and then tells both compositors, which share the document. Leaving one
  // out would make it show stale pixels and the comparison fail for the wrong reason.
  const auto dab = [&](const IRect& r, std::uint8_t v) {
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) base->planes[2].row(y)[x] = v;
    for (RasterCompositor* c : {&lazy, &full}) c->mark_layer_dirty(base->id, r);
  };
  // The level shown is the deepest halving not smaller than the frame: 0.1 lies between 1/16 and
  // 1/8 and uses 1/8, level 3, while 0.03 is just below 1/32 and uses level 5. Steps run in order
  // on the same two compositors, so each starts from the levels the last one left.
  struct Step {
    const char* name;
    double scale;  // 0.1: level 3, 0.06: 4, 0.03: 5, 0.25: 2, 0.5: 1
    std::function<void()> before;
  };
  const Step steps[] = {
      {"first frame at 1/8", 0.1, nullptr},
      {"deeper than the composited level", 0.03, nullptr},
      {"between", 0.06, nullptr},
      {"dabs on odd edges and the last row and column", 0.1,
       [&] {
         dab({290, 500, 301, 517}, 255);
         dab({251, 249, 263, 259}, 0);
       }},
      {"zoomed in past the composited level", 0.25, nullptr},
      {"out again after a dab", 0.03, [&] { dab({3, 5, 9, 511}, 17); }},
      {"property change", 0.06,
       [&] {
         top->opacity = 90;
         for (RasterCompositor* c : {&lazy, &full}) c->layer_props_changed();
       }},
      {"released caches", 0.03, [&] { lazy.release_caches(); }},
      {"half size", 0.5, nullptr},
      {"full size", 1.0, [&] { dab({100, 100, 101, 101}, 99); }},
      {"zoomed out from the full composite", 0.1, nullptr},
  };
  for (const Step& step : steps) {
    // Calling an empty std::function throws, and several steps have no edit.
    if (step.before) step.before();
    EXPECT_EQ(frame_at(lazy, *doc, step.scale), frame_at(full, *doc, step.scale)) << step.name;
  }
}

// The display stage converts the composite in place: frames through dabs, a
// flatten, a moved layer and display changes equal a fresh compositor's, and
// the flatten still gives the document's own colours.
TEST(Compositor, frames_converted_in_place_match_a_fresh_compositor_through_edits_and_flattens) {
  auto doc = testing::empty_rgb(301, 517);
  PixelLayer* base = gradient_layer(*doc, 5, 11, 70);
  PixelLayer* top = testing::solid_layer(*doc, {33, 41, 280, 300}, 250, 120, 10, 180);
  top->blend = static_cast<LayerBlend>(kBlendScreen);
  const auto linear = ColorSpace::srgb()->make_linear();
  // Reads the document as it stands at the time of the call, so it has to be called after the edit
  // it is compared with.
  const auto fresh_frame = [&](double scale, ColorSpaceRef space) {
    RasterCompositor fresh;
    fresh.set_display_space(space);
    return frame_at(fresh, *doc, scale);
  };

  RasterCompositor c;
  c.set_display_space(linear);
  c.structure_changed();
  EXPECT_EQ(frame_at(c, *doc, 1.0), fresh_frame(1.0, linear));
  const RgbaBitmap document_colours = export_planes_rgba(*doc);
  const RgbaBitmap flat = c.flatten(*doc);
  EXPECT_EQ(flat.pixels, document_colours.pixels);
  // Drawn again after the flatten, which needs document colours while the kept composite is in
  // display colours; neither may spoil the other.
  EXPECT_EQ(frame_at(c, *doc, 1.0), fresh_frame(1.0, linear));

  for (int y = 251; y < 263; ++y)
    for (int x = 249; x < 259; ++x) base->planes[1].row(y)[x] = 255;
  c.mark_layer_dirty(base->id, {251, 249, 263, 259});
  EXPECT_EQ(frame_at(c, *doc, 0.5), fresh_frame(0.5, linear));
  EXPECT_EQ(frame_at(c, *doc, 1.0), fresh_frame(1.0, linear));

  // A moved layer told whole, with a flatten before the next frame.
  top->bounds = {3, 7, 250, 266};
  c.mark_layer_dirty(top->id, {});
  c.flatten(*doc);
  EXPECT_EQ(frame_at(c, *doc, 1.0), fresh_frame(1.0, linear));

  // No layer changes between these frames, so they differ only if the compositor drops what it
  // converted for the previous display space.
  c.set_display_space(ColorSpace::srgb());
  EXPECT_EQ(frame_at(c, *doc, 1.0), fresh_frame(1.0, ColorSpace::srgb()));
  c.set_display_space(nullptr);
  EXPECT_EQ(frame_at(c, *doc, 1.0), fresh_frame(1.0, nullptr));
  EXPECT_EQ(c.flatten(*doc).pixels, export_planes_rgba(*doc).pixels);
}

// Memory pressure frees the composite, the levels and the converted layer
// surfaces; frames made afterwards, zoomed in or out and after a dab, equal
// a fresh compositor's.
TEST(Compositor, frames_after_releasing_caches_match_a_fresh_compositor) {
  auto doc = testing::empty_rgb(301, 517);
  PixelLayer* base = gradient_layer(*doc, 3, 7, 90);
  PixelLayer* previewed = testing::solid_layer(*doc, {20, 30, 200, 400}, 40, 200, 90, 220);
  PixelLayer* styled = testing::solid_layer(*doc, {100, 150, 290, 480}, 250, 120, 10, 200);
  styled->dropShadow.on = true;
  styled->dropShadow.size = 5;
  const auto linear = ColorSpace::srgb()->make_linear();
  // The filter and display space belong to the compositor, not to the document, so a fresh one
  // needs the same set-up before its frames can be compared.
  const auto set_up = [&](RasterCompositor& c) {
    c.set_display_space(linear);
    c.set_preview_color_filter(previewed->id, saturation_filter(30), false);
    c.structure_changed();
  };
  const auto fresh_frame = [&](double scale) {
    RasterCompositor fresh;
    set_up(fresh);
    return frame_at(fresh, *doc, scale);
  };

  RasterCompositor c;
  set_up(c);
  frame_at(c, *doc, 1.0);
  frame_at(c, *doc, 0.25);
  const std::uint64_t generation = c.generation();
  c.release_caches();
  EXPECT_EQ(c.generation(), generation) << "what is on screen stays right";
  EXPECT_EQ(frame_at(c, *doc, 0.25), fresh_frame(0.25));

  for (int y = 151; y < 170; ++y)
    for (int x = 149; x < 259; ++x) previewed->planes[2].row(y)[x] = 0;
  c.mark_layer_dirty(previewed->id, {151, 149, 170, 259});
  // Released while the dab is marked but not yet drawn, so the pending change must not be lost
  // with the caches.
  c.release_caches();
  EXPECT_EQ(frame_at(c, *doc, 1.0), fresh_frame(1.0));
  c.release_caches();
  EXPECT_EQ(frame_at(c, *doc, 0.5), fresh_frame(0.5));
  EXPECT_EQ(frame_at(c, *doc, 1.0), fresh_frame(1.0));
}

// Zoomed in on a large document, the full-size composite holds only the
// tiles around the view. Views through pans inside and past the window,
// dabs outside it, zooming out to levels that missed those dabs, a property
// change, a display change and released caches equal the same views of a
// compositor holding the whole document.
TEST(Compositor, views_of_a_partial_composite_match_a_whole_one_through_pans_edits_and_zooms) {
  auto doc = testing::empty_rgb(1301, 2051);
  PixelLayer* base = gradient_layer(*doc, 3, 5, 40);
  PixelLayer* top = testing::solid_layer(*doc, {200, 300, 1100, 1900}, 250, 120, 10, 180);
  top->blend = static_cast<LayerBlend>(kBlendMultiply);
  RasterCompositor windowed, whole;
  for (RasterCompositor* c : {&windowed, &whole}) c->set_display_space(ColorSpace::srgb()->make_linear());
  frame_at(whole, *doc, 1.0);

  constexpr int kViewW = 300, kViewH = 200;
  // Here x and y are document pixels at the view's top left corner, because the translation is
  // applied before the scale. At 1000, 600 and scale 3 the view spans columns 1000 to 1100 and
  // rows 600 to about 667.
  const auto view = [&](RasterCompositor& c, double x, double y, double scale) {
    testing::Target t(kViewW, kViewH);
    {
      const svgscene::cairo::Context cr = t.context();
      cairo_scale(cr.get(), scale, scale);
      cairo_translate(cr.get(), -x, -y);
      CompositeOptions options;
      options.nearest_sampling = scale > 1;
      c.draw(cr.get(), *doc, options);
    }
    cairo_surface_flush(t.surface());
    std::vector<Argb32> out;
    for (int py = 0; py < kViewH; ++py)
      for (int px = 0; px < kViewW; ++px) out.push_back(t.at(px, py));
    return out;
  };
  const auto dab = [&](const IRect& r, std::uint8_t v) {
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) base->planes[1].row(y)[x] = v;
    for (RasterCompositor* c : {&windowed, &whole}) c->mark_layer_dirty(base->id, r);
  };
  struct Step {
    const char* name;
    double x, y, scale;
    std::function<void()> before;
    bool partial;  // the frame shows a composite of part of the document
  };
  // Each view depends on where the last one was. The first far pan leaves the window around 1600,
  // 1000, so the dab at rows 30 to 59 falls outside it and must show on the way back. The dab at
  // columns 260 to 299 lies both in that view, which ends at 310, and in the next, which starts at
  // 250. The view at 1900, 1150 runs past the document's right and bottom edges and holds the
  // corner dabbed one step earlier.
  const Step steps[] = {
      {"zoomed out first", 0, 0, 0.25, nullptr, false},
      {"first view", 10, 20, 1.0, nullptr, true},
      {"a short pan inside the window", 90, 70, 1.0, nullptr, true},
      {"a pan far away", 1600, 1000, 1.0, nullptr, true},
      {"back where a dab landed outside the window", 10, 20, 1.0, [&] { dab({30, 40, 60, 90}, 255); }, true},
      {"a pan half over the window after a dab in the kept half", 250, 20, 1.0,
       [&] { dab({100, 260, 130, 300}, 0); }, true},
      {"magnified, nearest sampling", 1000, 600, 3.0, [&] { dab({620, 1010, 640, 1030}, 77); }, true},
      {"zoomed out to a level that missed the dabs", 0, 0, 0.25, nullptr, false},
      {"half size", 100, 100, 0.5, [&] { dab({1290, 2040, 1301, 2051}, 9); }, false},
      {"in again after a property change", 1900, 1150, 1.0,
       [&] {
         top->opacity = 90;
         for (RasterCompositor* c : {&windowed, &whole}) c->layer_props_changed();
       },
       true},
      {"a display change", 1800, 1100, 1.0,
       [&] {
         for (RasterCompositor* c : {&windowed, &whole}) c->set_display_space(ColorSpace::srgb());
       },
       true},
      {"released caches", 700, 500, 1.0, [&] { windowed.release_caches(); }, true},
      {"the whole document at 0.6", 0, 0, 0.6, nullptr, false},
      {"in again after the whole composite", 50, 50, 2.0, [&] { dab({60, 60, 70, 70}, 1); }, false},
  };
  const std::size_t whole_bytes = static_cast<std::size_t>(doc->width) * doc->height * 4;
  for (const Step& step : steps) {
    if (step.before) step.before();
    EXPECT_EQ(view(windowed, step.x, step.y, step.scale), view(whole, step.x, step.y, step.scale)) << step.name;
    // The partial composite may take at most half of 2051 * 1301 * 4 = 10673404 bytes. Requiring
    // more than 0 keeps the limit from being met by a frame that reports no composite at all.
    if (step.scale >= 1 && step.partial) {
      EXPECT_GT(windowed.last_frame_stats().composite_bytes, 0u) << step.name;
      EXPECT_LE(windowed.last_frame_stats().composite_bytes * 2, whole_bytes) << step.name;
    }
  }
}

}  // namespace
}  // namespace photodoc
