/*
 * Checks layer effects at two levels. The first tests call the style code directly on a square
 * alpha plane and read the passes it returns: their order, coverage, colour and the margin they
 * need around the layer. The LayerStylesDrawn tests go through the compositor, reporting the
 * structure before the first draw and then each later change, and read finished pixels from a
 * target. Rectangles are top, left, bottom, right and documents are created height first, while
 * targets and pixel lookups take x or width first.
 */
#include "raster-engine/compositor/layer_styles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "raster-engine/compositor/layer_blend.h"
#include "raster-engine/document/pixel_layer.h"
#include "raster-engine/tests/compositor_fixtures.h"

namespace photodoc {
namespace {

using testing::empty_rgb;
using testing::solid_layer;
using testing::Target;

// The alpha of an opaque square over `square`, inside a plane over `rect`.
AlphaImage square_alpha(const IRect& rect, const IRect& square) {
  AlphaImage a;
  a.rect = rect;
  a.a.assign(static_cast<std::size_t>(rect.width()) * rect.height(), 0);
  // Both rectangles are in document coordinates, so the plane's origin is subtracted for each
  // write. `square` must lie inside `rect`, as nothing here clips it.
  for (std::int32_t y = square.top; y < square.bottom; ++y)
    for (std::int32_t x = square.left; x < square.right; ++x) a.row(y - rect.top)[x - rect.left] = 255;
  return a;
}

// Takes document coordinates and shifts them by the origin of the pass's own rectangle, which need
// not start at 0. The point must lie inside that rectangle.
std::uint8_t cov_at(const EffectPass& p, std::int32_t x, std::int32_t y) {
  return p.coverage.row(y - p.coverage.rect.top)[x - p.coverage.rect.left];
}

// The list keeps drawing order, so a later id is painted over an earlier one.
std::vector<std::int32_t> ids(const std::vector<EffectPass>& passes) {
  std::vector<std::int32_t> out;
  for (const EffectPass& p : passes) out.push_back(p.id);
  return out;
}

void all_on(Layer& l) {
  l.dropShadow.on = l.outerGlow.on = l.stroke.on = l.innerShadow.on = l.innerGlow.on = true;
  l.bevel.on = l.satin.on = l.colorOverlay.on = l.gradientOverlay.on = true;
}

TEST(LayerStyles, default_stacking_runs_shadow_glow_content_then_overlays_up_to_bevel) {
  PixelLayer layer;
  all_on(layer);
  const IRect rect{0, 0, 40, 40};
  const LayerStyleRender r = render_layer_styles(layer, square_alpha(rect, {10, 10, 30, 30}), {10, 10, 30, 30});
  EXPECT_EQ(ids(r.below), (std::vector<std::int32_t>{kDropShadowId, kOuterGlowId}));
  // The bevel appears twice because it yields two passes, one for its shadow and one for its
  // highlight.
  EXPECT_EQ(ids(r.above), (std::vector<std::int32_t>{kGradientOverlayId, kColorOverlayId, kSatinId, kInnerGlowId,
                                                     kInnerShadowId, kStrokeId, kBevelId, kBevelId}));
}

TEST(LayerStyles, stored_order_decides_shadow_and_glow_and_missing_ids_still_draw) {
  PixelLayer layer;
  layer.dropShadow.on = layer.outerGlow.on = layer.stroke.on = true;
  const AlphaImage source = square_alpha({0, 0, 30, 30}, {10, 10, 20, 20});
  // Swapping the two stored entries swaps which of shadow and glow is drawn last. The stroke is in
  // neither list and must still draw, or a layer with an incomplete order would lose effects.
  layer.order = {1, 0};  // stroke left out of the stored order
  LayerStyleRender r = render_layer_styles(layer, source, {10, 10, 20, 20});
  EXPECT_EQ(ids(r.below), (std::vector<std::int32_t>{kDropShadowId, kOuterGlowId})) << "glow above shadow";
  EXPECT_EQ(ids(r.above), std::vector<std::int32_t>{kStrokeId});
  layer.order = {0, 1};
  r = render_layer_styles(layer, source, {10, 10, 20, 20});
  EXPECT_EQ(ids(r.below), (std::vector<std::int32_t>{kOuterGlowId, kDropShadowId})) << "shadow above glow";
}

TEST(LayerStyles, margin_reaches_as_far_as_the_effects) {
  struct Case {
    const char* what;
    void (*set)(Layer&);
    std::int32_t margin;
  };
  // The margin is the farthest reach in pixels outside the layer's content, and effects that stay
  // inside need none. A glow of size 20 needs 20 + 1 = 21, and a stroke of 7 needs 8. Setting the
  // shadow's size to 0 takes 11 down to 6, so its default size accounts for 5. With several
  // effects the largest counts, not the sum: shadow 11 and glow 21 give 21.
  const Case cases[] = {
      {"nothing", [](Layer&) {}, 0},
      {"drop shadow", [](Layer& l) { l.dropShadow.on = true; }, 11},
      {"drop shadow without size", [](Layer& l) { l.dropShadow.on = true; l.dropShadow.size = 0; }, 6},
      {"shadow and wide glow", [](Layer& l) { l.dropShadow.on = l.outerGlow.on = true; l.outerGlow.size = 20; }, 21},
      {"overlay only", [](Layer& l) { l.colorOverlay.on = true; }, 0},
      {"glow with overlay", [](Layer& l) { l.colorOverlay.on = l.outerGlow.on = true; }, 6},
      {"stroke", [](Layer& l) { l.stroke.on = true; l.stroke.size = 7; }, 8},
      {"outer bevel, technique 2",
       [](Layer& l) { l.bevel.on = true; l.bevel.style = 0; l.bevel.technique = 2; l.bevel.size = 12; l.bevel.soften = 2; },
       2 + 12 + 1 + 6},
      {"inner bevel", [](Layer& l) { l.bevel.on = true; }, 0},
  };
  for (const Case& c : cases) {
    PixelLayer layer;
    c.set(layer);
    EXPECT_EQ(layer_style_margin(layer), c.margin) << c.what;
  }
}

TEST(LayerStyles, stroke_positions_place_the_ring) {
  const IRect rect{0, 0, 40, 40}, square{10, 10, 30, 30};
  const AlphaImage source = square_alpha(rect, square);
  struct Case {
    std::int32_t position;
    float size;
    std::int32_t first_x, last_x;  // ring columns along row 20
  };
  // The square's left edge lies between columns 9 and 10. Position 0 puts a stroke of 3 outside it
  // (7 to 9), position 1 inside (10 to 12), and position 2 splits a stroke of 4 into two columns
  // on either side (8 to 11).
  const Case cases[] = {{0, 3, 7, 9}, {1, 3, 10, 12}, {2, 4, 8, 11}};
  for (const Case& c : cases) {
    PixelLayer layer;
    layer.stroke.on = true;
    layer.stroke.position = c.position;
    layer.stroke.size = c.size;
    const auto passes = build_effect_passes(kStrokeId, layer, source, square);
    ASSERT_EQ(passes.size(), 1u);
    // Stopping at column 20 keeps the ring at the right edge out of the comparison.
    for (std::int32_t x = 0; x < 20; ++x) {
      EXPECT_EQ(cov_at(passes[0], x, 20), (x >= c.first_x && x <= c.last_x) ? 255 : 0)
          << "position " << c.position << " x " << x;
    }
  }
  PixelLayer none;
  none.stroke.on = true;
  // An effect that is on but has no width yields no pass at all, not an empty one.
  none.stroke.size = 0;
  EXPECT_TRUE(build_effect_passes(kStrokeId, none, source, square).empty());
}

TEST(LayerStyles, inner_shadow_with_full_choke_is_hard_edged) {
  PixelLayer layer;
  layer.innerShadow.on = true;
  layer.innerShadow.choke = 100;
  layer.innerShadow.angle = 180;
  layer.innerShadow.distance = 4;
  const auto passes = build_effect_passes(kInnerShadowId, layer, square_alpha({0, 0, 40, 40}, {10, 10, 30, 30}), {});
  ASSERT_EQ(passes.size(), 1u);
  int partial = 0, full = 0;
  for (std::uint8_t v : passes[0].coverage.a) {
    partial += v != 0 && v != 255;
    full += v == 255;
  }
  // Full choke leaves no soft levels, so each coverage value is either 0 or 255.
  EXPECT_EQ(partial, 0);
  EXPECT_GT(full, 0);
  // Light from the left (180°): the shadow lies along the left inside edge.
  EXPECT_EQ(cov_at(passes[0], 10, 20), 255);
  EXPECT_EQ(cov_at(passes[0], 28, 20), 0);
  layer.innerShadow.choke = 0;
  const auto soft = build_effect_passes(kInnerShadowId, layer, square_alpha({0, 0, 40, 40}, {10, 10, 30, 30}), {});
  // The square moved right by 4 uncovers columns 10 to 13. Column 15 is past that strip, so
  // without choke it gets only part of the shadow, from the blur.
  EXPECT_GT(cov_at(soft[0], 15, 20), 0);
  EXPECT_LT(cov_at(soft[0], 15, 20), 255);
}

TEST(LayerStyles, inner_glow_edge_and_centre_and_satin_stay_inside) {
  const IRect rect{0, 0, 40, 40}, square{10, 10, 30, 30};
  const AlphaImage source = square_alpha(rect, square);
  PixelLayer layer;
  layer.innerGlow.on = layer.satin.on = true;
  const auto edge = build_effect_passes(kInnerGlowId, layer, source, square);
  ASSERT_EQ(edge.size(), 1u);
  // By default the glow is strongest at the edge and weaker towards the middle, column 20; source
  // 1 below turns this round.
  EXPECT_GT(cov_at(edge[0], 10, 20), cov_at(edge[0], 20, 20));
  layer.innerGlow.source = 1;
  const auto centre = build_effect_passes(kInnerGlowId, layer, source, square);
  EXPECT_GT(cov_at(centre[0], 20, 20), cov_at(centre[0], 10, 20));
  const auto satin = build_effect_passes(kSatinId, layer, source, square);
  ASSERT_EQ(satin.size(), 1u);
  for (std::int32_t y = 0; y < 40; ++y)
    for (std::int32_t x = 0; x < 40; ++x) {
      // Coverage outside the square must be exactly 0, since these effects may only tint the
      // layer's own pixels.
      const bool inside = x >= 10 && x < 30 && y >= 10 && y < 30;
      if (!inside) {
        EXPECT_EQ(cov_at(satin[0], x, y), 0);
        EXPECT_EQ(cov_at(edge[0], x, y), 0);
      }
    }
}

TEST(LayerStyles, bevel_lights_one_side_and_shades_the_other) {
  const IRect rect{0, 0, 40, 40}, square{10, 10, 30, 30};
  PixelLayer layer;
  layer.bevel.on = true;
  layer.bevel.angle = 90;  // light from above
  for (std::int32_t technique : {0, 1, 2}) {
    layer.bevel.technique = technique;
    const auto passes = build_effect_passes(kBevelId, layer, square_alpha(rect, square), square);
    ASSERT_EQ(passes.size(), 2u);
    EXPECT_EQ(passes[0].colour, make_argb(128, 0, 0, 0)) << "shadow first";
    // Colours are premultiplied, so white at alpha 128 is stored as 128 in all four channels, and
    // black keeps only its alpha.
    EXPECT_EQ(passes[1].colour, make_argb(128, 128, 128, 128));
    // Rows 11 and 28 lie just inside the top and bottom edges. With light from above, the
    // highlight must cover the first and be absent from the second.
    EXPECT_GT(cov_at(passes[1], 20, 11), 0) << "highlight at the top, technique " << technique;
    EXPECT_EQ(cov_at(passes[1], 20, 28), 0);
    EXPECT_GT(cov_at(passes[0], 20, 28), 0) << "shadow at the bottom";
  }
  layer.bevel.direction = 1;
  // Depth scales the opacity: 1 % of 128 is 1.28, stored as 1. The first pass now carries
  // premultiplied white, because direction 1 exchanges the colours of the two passes.
  layer.bevel.depth = 0;
  const auto down = build_effect_passes(kBevelId, layer, square_alpha(rect, square), square);
  EXPECT_EQ(down[0].colour, make_argb(1, 1, 1, 1)) << "depth below 1 acts as 1 %; direction down swaps";
}

TEST(LayerStyles, gradient_overlay_runs_from_colour1_at_the_angle_s_back) {
  PixelLayer layer;
  layer.gradientOverlay.on = true;  // 90°: colour 1 (black) at the bottom, colour 2 (white) at the top
  const IRect square{0, 0, 20, 10};
  const auto passes = build_effect_passes(kGradientOverlayId, layer, square_alpha({0, 0, 20, 10}, square), square);
  ASSERT_EQ(passes.size(), 1u);
  EXPECT_GT(argb_red(passes[0].colour_at(5, 0)), 240u);
  EXPECT_LT(argb_red(passes[0].colour_at(5, 19)), 15u);
  // Row 10 has its centre at 10.5 of 20 rows, so 1 - 10.5 / 20 = 0.475 of the way to white, and
  // 0.475 × 255 is about 121.
  EXPECT_NEAR(static_cast<int>(argb_red(passes[0].colour_at(5, 10))), 121, 8);
}

// Drawn by the compositor: effects land around and over the content.
TEST(LayerStylesDrawn, drop_shadow_draws_with_normal_compositing_under_a_multiply_layer) {
  auto doc = empty_rgb(40, 40);
  solid_layer(*doc, {0, 0, 40, 40}, 0, 0, 255);
  PixelLayer* top = solid_layer(*doc, {10, 10, 20, 20}, 255, 255, 255);
  top->blend = static_cast<LayerBlend>(kBlendMultiply);
  top->dropShadow.on = true;
  top->dropShadow.color = {255, 0, 0};
  top->dropShadow.opacity = 255;
  // Without blur the shadow has hard edges and exact colours. Moved 8 to the right it covers
  // columns 18 to 27, so x 25 shows it beside the square and x 35 is beyond it.
  top->dropShadow.size = 0;
  top->dropShadow.distance = 8;
  top->dropShadow.angle = 180;  // shadow to the right
  RasterCompositor c;
  c.structure_changed();
  Target t(40, 40);
  t.draw(c, *doc);
  EXPECT_EQ(t.at(25, 15), make_argb(255, 255, 0, 0)) << "red, not multiplied into the blue";
  EXPECT_EQ(t.at(15, 15), make_argb(255, 0, 0, 255)) << "white multiplied over blue stays blue";
  EXPECT_EQ(t.at(35, 15), make_argb(255, 0, 0, 255));
}

// The blurred effects of the strength tests below, each at 75 % opacity (191)
// and of `size`, in one grey.
enum class Blurred { shadow_right, shadow_below, glow, inner_shadow, inner_glow };

// Turns on one effect and leaves the others as they are, so a sampled pixel shows that effect
// alone. The angle names where the light comes from: 180 throws the shadow to the right, 90 throws
// it down.
void set_blurred(Layer& l, Blurred which, float size, std::uint8_t grey) {
  const EffectColor c{grey, grey, grey};
  switch (which) {
    case Blurred::shadow_right:  // 5 to the right
    case Blurred::shadow_below:  // 20 down
      l.dropShadow.on = true;
      l.dropShadow.color = c;
      l.dropShadow.opacity = 191;
      l.dropShadow.size = size;
      l.dropShadow.distance = which == Blurred::shadow_right ? 5 : 20;
      l.dropShadow.angle = which == Blurred::shadow_right ? 180 : 90;
      break;
    case Blurred::glow:
      l.outerGlow.on = true;
      l.outerGlow.color = c;
      l.outerGlow.opacity = 191;
      l.outerGlow.size = size;
      break;
    case Blurred::inner_shadow:  // light from the left: the left 10 columns inside
      l.innerShadow.on = true;
      l.innerShadow.color = c;
      l.innerShadow.opacity = 191;
      l.innerShadow.size = size;
      l.innerShadow.distance = 10;
      l.innerShadow.angle = 180;
      break;
    case Blurred::inner_glow:  // a ring `size` wide inside the edge
      l.innerGlow.on = true;
      l.innerGlow.color = c;
      l.innerGlow.opacity = 191;
      l.innerGlow.size = size;
      break;
  }
}

// The strength of the blurred effects as drawn: an opaque square over
// (20, 20)-(50, 50) on a transparent layer, the layer's pixels and the
// background below in one grey. Each effect is the blur of a shape made of
// rectangles (the moved square, the square less its eroded core …), read
// against a Gaussian of σ = size / 3 worked out here.
TEST(LayerStylesDrawn, blurred_effects_have_the_strength_of_their_gaussian) {
  // The cumulative normal distribution: the share of a unit Gaussian below z, so phi(0) is 0.5.
  const auto phi = [](double z) { return 0.5 * std::erfc(-z / std::sqrt(2.0)); };
  struct Case {
    const char* what;
    Blurred effect;
    float size;
    std::uint8_t grey, under;
    std::int32_t x, y;
    IRect shape, hole;  // what is blurred: shape less hole (top, left, bottom, right)
  };
  const IRect square{20, 20, 50, 50}, none{};
  // These are the shapes each effect blurs: the square moved 5 right or 20 down, and its left 10
  // columns. The cores below are the square shrunk by 5 and by 12 on each side, which makes the
  // inner glow a ring of that width.
  const IRect right_of_it{20, 25, 50, 55}, below_it{40, 20, 70, 50}, left_strip{20, 20, 50, 30};
  const IRect core5{25, 25, 45, 45}, core12{32, 32, 38, 38};
  // Shadow and glow are sampled outside the square, where the layer's own pixels don't cover them,
  // and inner effects inside it. For the shadow at its edge, x 54 has its centre 0.5 before the
  // edge at 55; with σ 5 / 3 that is phi(0.3) = 0.618. Times 191 / 255 this gives 0.463, and black
  // over 255 comes to about 137.
  const Case cases[] = {
      {"shadow core below the square", Blurred::shadow_below, 5, 0, 255, 35, 60, below_it, none},
      {"shadow beside the square", Blurred::shadow_right, 5, 0, 255, 50, 35, right_of_it, none},
      {"shadow fading", Blurred::shadow_right, 5, 0, 255, 52, 35, right_of_it, none},
      {"shadow at its edge", Blurred::shadow_right, 5, 0, 255, 54, 35, right_of_it, none},
      {"shadow past its edge", Blurred::shadow_right, 5, 0, 255, 56, 35, right_of_it, none},
      {"wide shadow at its edge", Blurred::shadow_right, 12, 0, 255, 54, 35, right_of_it, none},
      {"wide shadow past its edge", Blurred::shadow_right, 12, 0, 255, 58, 35, right_of_it, none},
      {"light shadow over black", Blurred::shadow_below, 5, 200, 0, 35, 60, below_it, none},
      {"glow at the edge", Blurred::glow, 5, 0, 255, 50, 35, square, none},
      {"glow fading", Blurred::glow, 5, 0, 255, 52, 35, square, none},
      {"wide glow", Blurred::glow, 12, 0, 255, 53, 35, square, none},
      {"light glow over black", Blurred::glow, 5, 200, 0, 51, 35, square, none},
      {"inner shadow core", Blurred::inner_shadow, 5, 0, 255, 24, 35, left_strip, none},
      {"inner shadow fading", Blurred::inner_shadow, 5, 0, 255, 29, 35, left_strip, none},
      {"wide inner shadow", Blurred::inner_shadow, 12, 0, 255, 27, 35, left_strip, none},
      {"light inner shadow on black", Blurred::inner_shadow, 5, 200, 0, 24, 35, left_strip, none},
      {"inner glow at the edge", Blurred::inner_glow, 5, 0, 255, 20, 35, square, core5},
      {"inner glow inside the ring", Blurred::inner_glow, 5, 0, 255, 22, 35, square, core5},
      {"inner glow past the ring", Blurred::inner_glow, 5, 0, 255, 26, 35, square, core5},
      {"wide inner glow", Blurred::inner_glow, 12, 0, 255, 26, 35, square, core12},
  };
  for (const Case& c : cases) {
    // Share of a Gaussian of σ around pixel (x, y)'s centre that falls in r.
    const double sigma = c.size / 3.0;
    const auto in = [&](const IRect& r) {
      if (r.empty()) return 0.0;
      const auto span = [&](double lo, double hi, std::int32_t p) {
        return phi((hi - (p + 0.5)) / sigma) - phi((lo - (p + 0.5)) / sigma);
      };
      // A Gaussian is separable, so its share in a rectangle is the horizontal share times the
      // vertical one.
      return span(r.left, r.right, c.x) * span(r.top, r.bottom, c.y);
    };
    auto doc = empty_rgb(80, 80);
    solid_layer(*doc, {0, 0, 80, 80}, c.under, c.under, c.under);
    PixelLayer* layer = solid_layer(*doc, {0, 0, 80, 80}, c.under, c.under, c.under, 0);
    // The layer starts at the document's origin, so the square's document coordinates also serve
    // as plane coordinates here.
    layer->alpha->fill_rect(square, 255);
    set_blurred(*layer, c.effect, c.size, c.grey);
    RasterCompositor comp;
    comp.structure_changed();
    Target t(80, 80);
    t.draw(comp, *doc);
    // The effect's grey at coverage × opacity over what lies beneath it.
    const double a = 191 / 255.0 * (in(c.shape) - in(c.hole));
    const double expected = c.grey * a + c.under * (1 - a);
    // From σ 2 up the blur runs as three box blurs of whole pixel widths
    // (σ 4 blurs as about 4.1), a few levels off the true Gaussian.
    const double tolerance = sigma < 2 ? 2.5 : 5;
    const Argb32 p = t.at(c.x, c.y);
    EXPECT_EQ(argb_alpha(p), 255u) << c.what;
    EXPECT_NEAR(static_cast<double>(argb_red(p)), expected, tolerance) << c.what << " at " << c.x << "," << c.y;
    // Grey over grey must stay grey, so a difference between channels points to a fault in the
    // mixing, not in the blur.
    EXPECT_EQ(argb_red(p), argb_blue(p)) << c.what;
  }
}

TEST(LayerStylesDrawn, masked_layer_casts_shadow_of_what_shows) {
  auto doc = empty_rgb(40, 60);
  PixelLayer* layer = solid_layer(*doc, {10, 10, 30, 30}, 255, 255, 255);
  layer->mask.emplace();
  layer->mask->bounds = {10, 10, 30, 30};
  layer->mask->plane = Plane8::allocate(20, 20, 0);
  // This rectangle is relative to the mask's origin at (10, 10), so the visible part is columns 20
  // to 29 of the document.
  layer->mask->plane.fill_rect({0, 10, 20, 20}, 255);  // only the right half shows
  layer->dropShadow.on = true;
  layer->dropShadow.size = 0;
  layer->dropShadow.distance = 20;
  layer->dropShadow.angle = 180;
  layer->dropShadow.opacity = 255;
  RasterCompositor c;
  c.structure_changed();
  Target t(60, 40);
  t.draw(c, *doc);
  // Moved by 20, the visible half casts its shadow on columns 40 to 49. The hidden half would
  // reach 30 to 39, where x 35 must stay clear.
  EXPECT_EQ(argb_alpha(t.at(35, 20)), 0u) << "the hidden half casts nothing";
  EXPECT_EQ(t.at(45, 20), make_argb(255, 0, 0, 0));
  // A change of the effect redraws its reach.
  layer->dropShadow.distance = 10;
  c.layer_props_changed();
  t.draw(c, *doc);
  EXPECT_EQ(t.at(35, 20), make_argb(255, 0, 0, 0));
  EXPECT_EQ(argb_alpha(t.at(45, 20)), 0u);
}

TEST(LayerStylesDrawn, pixel_change_redraws_the_shadow_around_it) {
  auto doc = empty_rgb(64, 64);
  PixelLayer* layer = solid_layer(*doc, {0, 0, 64, 64}, 0, 0, 0, 0);
  layer->dropShadow.on = true;
  layer->dropShadow.size = 3;
  layer->dropShadow.distance = 0;
  layer->dropShadow.opacity = 255;
  RasterCompositor c;
  c.structure_changed();
  Target t(64, 64);
  t.draw(c, *doc);
  EXPECT_EQ(argb_alpha(t.at(30, 30)), 0u);
  layer->alpha->fill_rect({30, 30, 34, 34}, 255);
  // Only the changed pixels are reported; the compositor has to widen the area by the reach of the
  // effects itself. Column 28 lies two pixels outside this rectangle and would stay empty
  // otherwise.
  c.mark_layer_dirty(layer->id, {30, 30, 34, 34});
  t.draw(c, *doc);
  EXPECT_GT(argb_alpha(t.at(28, 32)), 0u) << "the blurred shadow reaches past the changed pixels";
}

// Painting on a styled layer renders the style again only around the
// change; the frame matches a fresh compositor's.
TEST(LayerStylesDrawn, pixel_changes_update_the_style_as_a_fresh_render_would) {
  // Between them the two styles turn on all nine effects, with bevel techniques 2 and 1 and one
  // bevel of style 0, so that both inward and outward reach are part of the partial update.
  const std::function<void(Layer&)> styles[] = {
      [](Layer& l) {
        l.dropShadow.on = l.innerGlow.on = l.bevel.on = l.stroke.on = true;
        l.dropShadow.size = 9;
        l.innerGlow.size = 6;
        l.bevel.technique = 2;
      },
      [](Layer& l) {
        l.satin.on = l.innerShadow.on = l.outerGlow.on = l.bevel.on = l.gradientOverlay.on = true;
        l.innerShadow.choke = 40;
        l.bevel.style = 0;
        l.bevel.soften = 3;
        l.bevel.technique = 1;
      },
  };
  for (const auto& style : styles) {
    auto doc = empty_rgb(120, 160);
    PixelLayer* layer = solid_layer(*doc, {20, 20, 100, 140}, 200, 200, 200, 0);
    // In the layer's own coordinates; with its origin at (20, 20) the opaque block covers rows 30
    // to 89 and columns 30 to 129 of the document.
    layer->alpha->fill_rect({10, 10, 70, 110}, 255);
    style(*layer);
    RasterCompositor c;
    c.structure_changed();
    Target t(160, 120), fresh_target(160, 120);
    t.draw(c, *doc);
    const IRect dabs[] = {{30, 30, 34, 34}, {70, 100, 86, 118}, {22, 60, 26, 64}};
    for (const IRect& dab : dabs) {
      // Painting takes layer coordinates while the dirty rectangle below takes document
      // coordinates, hence the shift by the layer's origin of 20.
      const IRect local{dab.top - 20, dab.left - 20, dab.bottom - 20, dab.right - 20};
      // A dab is inverted according to its first pixel. The first two lie in the opaque block and
      // erase, the first of them at its corner; the third lies above the block and paints, so both
      // shrinking and growing shapes are tried.
      layer->alpha->fill_rect(local, layer->alpha->row(local.top)[local.left] ? 0 : 255);
      c.mark_layer_dirty(layer->id, dab);
      t.draw(c, *doc);
      // The long-lived compositor carries its state from dab to dab, while this one renders from
      // nothing. Comparing the whole frame also catches stale pixels far from the change.
      RasterCompositor fresh;
      fresh.structure_changed();
      fresh_target.draw(fresh, *doc);
      for (std::int32_t y = 0; y < 120; ++y)
        for (std::int32_t x = 0; x < 160; ++x) ASSERT_EQ(t.at(x, y), fresh_target.at(x, y)) << x << "," << y;
    }
  }
}

TEST(LayerStylesDrawn, absurd_parameters_from_a_file_draw_the_layer_and_stay_small) {
  auto doc = empty_rgb(30, 30);
  PixelLayer* layer = solid_layer(*doc, {10, 10, 20, 20}, 0, 255, 0);
  layer->stroke.on = true;
  // Sizes and distances like these cannot become pixel counts directly: in C++, converting NaN,
  // infinity or an out-of-range float to an integer is undefined, so the values have to be bounded
  // before they set a rectangle or a blur width.
  layer->stroke.size = 1e9f;
  layer->stroke.position = 0;
  layer->dropShadow.on = true;
  layer->dropShadow.distance = 1e30f;
  layer->dropShadow.angle = std::numeric_limits<float>::quiet_NaN();
  layer->innerGlow.on = true;
  layer->innerGlow.size = std::numeric_limits<float>::infinity();
  layer->bevel.on = true;
  layer->bevel.style = 0;
  layer->bevel.size = -4;
  layer->satin.on = true;
  layer->satin.distance = 1e20f;
  layer->satin.invert = false;
  RasterCompositor c;
  c.structure_changed();
  Target t(30, 30);
  t.draw(c, *doc);
  EXPECT_EQ(t.at(15, 15), make_argb(255, 0, 255, 0)) << "the content still draws";
  // The point (2, 2) is 8 pixels above and left of the square, so only a stroke that still reaches
  // far after any limiting can turn it black.
  EXPECT_EQ(t.at(2, 2), make_argb(255, 0, 0, 0)) << "the huge outside stroke covers the canvas";
}

}  // namespace
}  // namespace photodoc
