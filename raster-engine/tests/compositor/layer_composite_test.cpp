/*
 * Checks how a list of layers is drawn into 8-bit destination planes, using exact integer results
 * and no tolerance. Small documents are built from fixtures, and a 2 x 3 target set one pixel in
 * from the document's corner exposes mistakes in offsets. Ids are drawn in list order, each result
 * serving as the backdrop of the next. Two kinds of failure are kept apart: a layer that cannot be
 * drawn is refused before any plane changes, while a missing id stops the work after earlier
 * layers have landed. Adjustments depend on a global hook, which one test installs for its own
 * duration.
 */
#include "raster-engine/compositor/layer_composite.h"

#include <gtest/gtest.h>

#include "raster-engine/compositor/layer_blend.h"
#include "raster-engine/compositor/planes_filter.h"
#include "raster-engine/tests/layer_fixtures.h"

namespace photodoc::layer_ops {
namespace {

using testing::add_adjustment;
using testing::add_group;
using testing::add_pixels;
using testing::add_smart;
using testing::at;

// Grey destination planes over a 2 x 3 rect at (1, 1), with an optional
// alpha plane.
struct Target {
  // Edges run top, left, bottom, right with the last two exclusive, so this is rows 1 to 2 and
  // columns 1 to 3. Target pixel (r, c) is therefore document pixel (r + 1, c + 1).
  IRect rect{1, 1, 3, 4};
  std::vector<Plane8> planes;
  std::optional<Plane8> alpha;
  // A negative alpha_value leaves the alpha plane out, and the backdrop then counts as opaque.
  // Zero is different: it makes an alpha plane that is fully transparent.
  Target(std::uint8_t value, int alpha_value, std::size_t count = 3) {
    for (std::size_t k = 0; k < count; ++k) planes.push_back(Plane8::allocate(2, 3, value));
    if (alpha_value >= 0) alpha = Plane8::allocate(2, 3, static_cast<std::uint8_t>(alpha_value));
  }
};

std::unique_ptr<DivuzDocument> empty_doc() {
  auto doc = testing::layered_doc(Mode::RGB, 8, 8, 8, true);
  // Takes out the fixture's own root layer, so that only the layers a test adds are in the tree
  // and roots[0] is the first one added.
  doc->layers.take(doc->layers.roots[0]->id);
  return doc;
}

TEST(CompositeInto, a_half_covered_pixel_mixes_by_the_integer_rule) {
  auto doc = empty_doc();
  PixelLayer* layer = add_pixels(*doc, "L", {0, 0, 8, 8}, {200, 100, 0}, 128);
  struct Case {
    int backdrop_alpha;
    std::uint8_t red, alpha;
  };
  // u = 128: W = 65025 over an opaque backdrop; over alpha 0 W = 32640 and
  // each plane becomes the source.
  const Case cases[] = {{-1, static_cast<std::uint8_t>((32512 + 32640 * 200 + 32385 * 50) / 65025), 0},
                        {0, 200, 128},
                        {255, static_cast<std::uint8_t>((32512 + 32640 * 200 + 32385 * 50) / 65025), 255}};
  for (const Case& c : cases) {
    Target t(50, c.backdrop_alpha);
    ASSERT_TRUE(composite_into(*doc, {layer->id}, t.rect, t.planes, t.alpha));
    EXPECT_EQ(at(t.planes[0], 1, 2), c.red) << c.backdrop_alpha;
    if (t.alpha) EXPECT_EQ(at(*t.alpha, 1, 2), c.alpha);
  }
}

// Random layers over a random backdrop, every byte against the integer
// rule written out plainly.
TEST(CompositeInto, every_pixel_follows_the_integer_rule) {
  auto doc = empty_doc();
  std::uint32_t seed = 7;
  auto next = [&seed] {
    // Unsigned arithmetic wraps, so the sequence is the same on each run. The top byte is used
    // because the low bits of such a generator repeat with short periods.
    seed = seed * 1664525u + 1013904223u;
    return static_cast<std::uint8_t>(seed >> 24);
  };
  std::vector<std::uint64_t> ids;
  for (int l = 0; l < 3; ++l) {
    PixelLayer* layer = add_pixels(*doc, "L", {0, 0, 8, 8}, {0, 0, 0}, 0);
    // In the middle layer, pixels on every third diagonal get 255 in the colour planes and in
    // alpha, so strongly covered pixels occur among the random ones.
    for (Plane8* p : {&layer->planes[0], &layer->planes[1], &layer->planes[2], &*layer->alpha})
      for (std::int32_t r = 0; r < 8; ++r)
        for (std::int32_t c = 0; c < 8; ++c) p->row(r)[c] = l == 1 && (r + c) % 3 == 0 ? 255 : next();
    // Gives 150, 200 and 250, which all fit in a byte and keep every layer partly transparent.
    layer->opacity = static_cast<std::uint8_t>(150 + 50 * l);
    ids.push_back(layer->id);
  }
  Target t(0, 0);
  for (Plane8* p : {&t.planes[0], &t.planes[1], &t.planes[2], &*t.alpha})
    for (std::int32_t r = 0; r < 2; ++r)
      for (std::int32_t c = 0; c < 3; ++c) p->row(r)[c] = next();
  // Forces one transparent backdrop pixel, where the old colour must have no weight in the result.
  t.alpha->row(0)[0] = 0;
  // Copies the backdrop before anything is drawn. Planes lie one after another with 6 values each,
  // so plane k starts at k x 6 and alpha at 18.
  std::vector<std::uint32_t> expected;
  for (int k = 0; k < 4; ++k)
    for (std::int32_t r = 0; r < 2; ++r)
      for (std::int32_t c = 0; c < 3; ++c) expected.push_back(k < 3 ? t.planes[k].row(r)[c] : t.alpha->row(r)[c]);
  for (std::uint64_t id : ids) {
    const auto& layer = static_cast<const PixelLayer&>(*doc->layers.find(id));
    // 255 stands for a layer with no group above it, so o comes out equal to the layer's opacity.
    const std::uint32_t o = (255u * layer.opacity + 127) / 255;
    for (std::int32_t r = 0; r < 2; ++r)
      for (std::int32_t c = 0; c < 3; ++c) {
        const std::size_t at_pixel = static_cast<std::size_t>(r * 3 + c);
        const std::uint32_t u = (layer.alpha->row(r + 1)[c + 1] * o + 127) / 255;
        // With no coverage the pixel stays as it is. The skip also prevents a division by zero,
        // since u = 0 over d = 0 would make w = 0.
        if (u == 0) continue;
        // The old alpha is read once and used for the three colours; the new alpha is stored only
        // after them. Updating it earlier would change the backdrop's weight partway through the
        // pixel.
        const std::uint32_t d = expected[18 + at_pixel];
        const std::uint32_t w = 255 * u + d * (255 - u);
        for (int k = 0; k < 3; ++k) {
          std::uint32_t& dk = expected[static_cast<std::size_t>(k) * 6 + at_pixel];
          // The weights 255 x u and d x (255 - u) add up to w, so the result stays within 0 to 255
          // and the sum fits easily in 32 bits. Adding w / 2 rounds to nearest.
          dk = (w / 2 + 255 * u * layer.planes[static_cast<std::size_t>(k)].row(r + 1)[c + 1] + d * (255 - u) * dk) / w;
        }
        expected[18 + at_pixel] = (w + 127) / 255;
      }
  }
  ASSERT_TRUE(composite_into(*doc, ids, t.rect, t.planes, t.alpha));
  std::vector<std::uint32_t> got;
  for (int k = 0; k < 4; ++k)
    for (std::int32_t r = 0; r < 2; ++r)
      for (std::int32_t c = 0; c < 3; ++c) got.push_back(k < 3 ? t.planes[k].row(r)[c] : t.alpha->row(r)[c]);
  EXPECT_EQ(got, expected);
}

TEST(CompositeInto, group_opacity_folds_into_its_content) {
  auto doc = empty_doc();
  GroupLayer* group = add_group(*doc, "G");
  group->opacity = 127;
  PixelLayer* faint = add_pixels(*doc, "faint", {0, 0, 8, 8}, {0, 0, 0}, 255, group->id);
  // (127 x 1 + 127) / 255 = 0, so the combined opacity rounds away. The planes are still 50 when
  // the second composite starts from them.
  faint->opacity = 1;  // 127 x 1 < 128: nothing
  Target t(50, -1);
  ASSERT_TRUE(composite_into(*doc, {group->id}, t.rect, t.planes, t.alpha));
  EXPECT_EQ(at(t.planes[0], 0, 0), 50);
  faint->opacity = 255;  // o = 127
  ASSERT_TRUE(composite_into(*doc, {group->id}, t.rect, t.planes, t.alpha));
  // Black at o = 127 over 50 gives (32512 + 1632000) / 65025 = 25. Only the group's id is passed,
  // so its child is reached through the group.
  EXPECT_EQ(at(t.planes[0], 0, 0), (32512 + 255 * 127 * 0 + 255 * 128 * 50) / 65025);
}

TEST(CompositeInto, masks_hidden_layers_and_foreign_plane_counts) {
  auto doc = empty_doc();
  PixelLayer* masked = add_pixels(*doc, "masked", {0, 0, 8, 8}, {255, 255, 255});
  // The mask is a single pixel at document (1, 1), which is target pixel (0, 0). The closing 255
  // is the value used outside the mask's bounds.
  masked->mask = LayerMask{Plane8::allocate(1, 1, 0), {1, 1, 2, 2}, true, true, 255};
  PixelLayer* hidden = add_pixels(*doc, "hidden", {0, 0, 8, 8}, {9, 9, 9});
  hidden->visible = false;
  // One colour plane does not match the three of the target. Such a layer is passed over and the
  // call still succeeds; if it were drawn, 7 would replace the 255 expected below.
  PixelLayer* grey = add_pixels(*doc, "grey", {0, 0, 8, 8}, {7});
  Target t(0, -1);
  ASSERT_TRUE(composite_into(*doc, {masked->id, hidden->id, grey->id}, t.rect, t.planes, t.alpha));
  EXPECT_EQ(at(t.planes[0], 0, 0), 0);    // the mask's own pixel is 0
  EXPECT_EQ(at(t.planes[0], 0, 1), 255);  // outside its bounds the default 255
}

TEST(CompositeInto, a_missing_id_stops_with_the_layers_before_it_drawn) {
  auto doc = empty_doc();
  PixelLayer* a = add_pixels(*doc, "A", {0, 0, 8, 8}, {10, 10, 10});
  // B starts at document row 2, which is target row 1, so row 0 still shows A and both layers can
  // be seen in the result.
  PixelLayer* b = add_pixels(*doc, "B", {2, 0, 8, 8}, {20, 20, 20});
  Target t(0, -1);
  EXPECT_FALSE(composite_into(*doc, {a->id, b->id, 999}, t.rect, t.planes, t.alpha));
  EXPECT_EQ(at(t.planes[0], 0, 0), 10);
  EXPECT_EQ(at(t.planes[0], 1, 0), 20);
  Target wrong(0, -1);
  // A 3 x 3 plane does not fit the 2 x 3 rect, so the call fails. An empty id list, checked next,
  // counts as success.
  wrong.planes[1] = Plane8::allocate(3, 3, 0);
  EXPECT_FALSE(composite_into(*doc, {a->id}, wrong.rect, wrong.planes, wrong.alpha));
  EXPECT_TRUE(composite_into(*doc, {}, t.rect, t.planes, t.alpha));
}

// The plain Normal rule would misdraw or drop these layers, so the whole
// composite is refused with a sentence naming the layer, before anything is
// drawn; the same layers off the rect or hidden change nothing.
TEST(CompositeInto, refuses_layers_it_cannot_draw_and_names_them) {
  struct Case {
    const char* what;
    // Builds the layer in a fresh document and returns its id, so each case starts from a clean
    // tree.
    std::function<std::uint64_t(DivuzDocument&)> make;
    const char* sentence;
  };
  const Case cases[] = {
      {"multiply",
       [](DivuzDocument& d) {
         PixelLayer* l = add_pixels(d, "Shade", {0, 0, 8, 8}, {1, 1, 1});
         l->blend = static_cast<LayerBlend>(kBlendMultiply);
         return l->id;
       },
       "'Shade' uses a blend mode other than Normal, which this composite cannot draw"},
      {"clipped",
       [](DivuzDocument& d) {
         PixelLayer* l = add_pixels(d, "Clip", {0, 0, 8, 8}, {1, 1, 1});
         l->clipToBelow = true;
         return l->id;
       },
       "'Clip' is clipped to the layer below, which this composite cannot draw"},
      {"filter effects",
       [](DivuzDocument& d) {
         PixelLayer* l = add_pixels(d, "Blurred", {0, 0, 8, 8}, {1, 1, 1});
         l->filters.push_back({true, "gaussian_blur", {{"radius", 2}}, {}});
         return l->id;
       },
       "'Blurred' has filter effects, which this composite cannot draw"},
      {"adjustment", [](DivuzDocument& d) { return add_adjustment(d, "Levels 1", "levels")->id; },
       "'Levels 1' is an adjustment layer, which this composite cannot draw"},
      {"smart object", [](DivuzDocument& d) { return add_smart(d, "Logo", {0, 0, 4, 4})->id; },
       "'Logo' is a smart object, which this composite cannot draw"},
      {"group in screen mode",
       [](DivuzDocument& d) {
         GroupLayer* g = add_group(d, "Glow");
         // The child is plain Normal, so the refusal must come from the group's own mode, and the
         // sentence names the group.
         g->blend = static_cast<LayerBlend>(kBlendScreen);
         add_pixels(d, "inside", {0, 0, 8, 8}, {1, 1, 1}, 255, g->id);
         return g->id;
       },
       "'Glow' uses a blend mode other than Normal, which this composite cannot draw"},
  };
  for (const Case& c : cases) {
    auto doc = empty_doc();
    PixelLayer* base = add_pixels(*doc, "base", {0, 0, 8, 8}, {90, 90, 90});
    const std::uint64_t id = c.make(*doc);
    Target t(0, -1);
    std::string error;
    EXPECT_FALSE(composite_into(*doc, {base->id, id}, t.rect, t.planes, t.alpha, &error)) << c.what;
    EXPECT_EQ(error, c.sentence);
    // The drawable base comes first in the list, so a 0 here shows that the whole list was checked
    // before drawing began.
    EXPECT_EQ(at(t.planes[0], 0, 0), 0) << c.what << ": nothing drawn";
    // Hiding the layer is enough to make the same list acceptable, because hidden layers are not
    // held to these limits.
    doc->layers.find(id)->visible = false;
    EXPECT_TRUE(composite_into(*doc, {base->id, id}, t.rect, t.planes, t.alpha)) << c.what;
  }
  auto doc = empty_doc();
  GroupLayer* through = add_group(*doc, "through");
  through->passThrough = true;
  add_pixels(*doc, "inside", {0, 0, 8, 8}, {4, 4, 4}, 255, through->id);
  // A smart object is normally refused, but this one lies wholly outside the target rect. It is
  // the second root, hence roots[1] below.
  add_smart(*doc, "far away", {100, 100, 110, 110});
  Target t(0, -1);
  EXPECT_TRUE(composite_into(*doc, {through->id, doc->layers.roots[1]->id}, t.rect, t.planes, t.alpha));
  EXPECT_EQ(at(t.planes[0], 0, 0), 4);
}

// The test hook: every adjustment inverts its document's planes but Black.
struct InvertHook {
  InvertHook() {
    // The hook is global. The layer and mode arguments go unused, so any adjustment inverts
    // whatever its settings say.
    set_adjustment_planes_filter_hook([](const Layer&, Mode, std::size_t plane_count) {
      std::vector<std::vector<std::uint8_t>> tables(plane_count, std::vector<std::uint8_t>(256));
      for (std::size_t p = 0; p < plane_count; ++p)
        for (int v = 0; v < 256; ++v) tables[p][static_cast<std::size_t>(v)] = static_cast<std::uint8_t>(255 - v);
      // An empty table leaves its plane unchanged. Black is plane 3 and exists only when there are
      // four planes.
      if (plane_count == 4) tables[3].clear();
      return plane_tables_filter(std::move(tables));
    });
  }
  // Removes the hook when the test's scope ends, even on an early return from a failed ASSERT, so
  // later tests don't inherit it.
  ~InvertHook() { set_adjustment_planes_filter_hook(nullptr); }
};

// An adjustment with a mask and an opacity lands as a copy of what is under
// it, changed by its filter and drawn with that mask and opacity, would; over
// a translucent backdrop too. Four planes, so Black stays.
TEST(CompositeInto, an_adjustment_draws_as_a_changed_copy_of_the_backdrop) {
  InvertHook hook;
  const std::vector<std::uint8_t> colour = {200, 60, 10, 90};
  for (int backdrop_alpha : {255, 140}) {
    for (std::uint8_t opacity : {std::uint8_t{255}, std::uint8_t{128}}) {
      SCOPED_TRACE(std::to_string(backdrop_alpha) + " / " + std::to_string(opacity));
      auto doc = testing::layered_doc(Mode::CMYK, 8, 8, 8, true);
      doc->layers.take(doc->layers.roots[0]->id);
      PixelLayer* base = add_pixels(*doc, "base", {0, 0, 8, 8}, colour, backdrop_alpha);
      AdjustmentLayer* adjustment = add_adjustment(*doc, "Negative", "invert");
      adjustment->opacity = opacity;
      // Makes a new mask per call, so the adjustment and the copy have equal but separate ones. It
      // puts 60 on target pixels (0, 1) and (0, 2) and counts as 255 elsewhere.
      const auto mask = [] { return LayerMask{Plane8::allocate(1, 2, 60), {1, 2, 2, 4}, true, true, 255}; };
      adjustment->mask = mask();
      Target drawn(0, 0, 4);
      // The base goes onto transparent planes first, so what the adjustment reads is the base's
      // colour and alpha.
      ASSERT_TRUE(composite_into(*doc, {base->id, adjustment->id}, drawn.rect, drawn.planes, drawn.alpha));

      std::vector<std::uint8_t> inverted;
      // 200, 60, 10 and 90 become 55, 195, 245 and 165; the next line puts Black back to 90,
      // matching the hook's empty table.
      for (std::uint8_t v : colour) inverted.push_back(static_cast<std::uint8_t>(255 - v));
      inverted[3] = colour[3];
      // The copy carries the backdrop's alpha as well as the changed colours, because an
      // adjustment can act only where something lies under it.
      PixelLayer* copy = add_pixels(*doc, "copy", {0, 0, 8, 8}, inverted, backdrop_alpha);
      copy->opacity = opacity;
      copy->mask = mask();
      Target expected(0, 0, 4);
      ASSERT_TRUE(composite_into(*doc, {base->id, copy->id}, expected.rect, expected.planes, expected.alpha));
      for (std::size_t k = 0; k < 4; ++k)
        for (std::int32_t r = 0; r < 2; ++r)
          for (std::int32_t c = 0; c < 3; ++c) EXPECT_EQ(at(drawn.planes[k], r, c), at(expected.planes[k], r, c)) << k;
      // Target pixel (1, 2) is outside the mask's bounds, so the adjustment works there at its
      // full opacity. This guards against both composites agreeing only because neither changed
      // anything.
      EXPECT_NE(at(drawn.planes[0], 1, 2), colour[0]) << "the unmasked pixel changed";
      EXPECT_EQ(at(drawn.planes[3], 1, 2), colour[3]);
      if (backdrop_alpha == 255) EXPECT_EQ(at(*drawn.alpha, 1, 2), 255);
    }
  }
  // Whether it would draw, without drawing: the hook's refusal and clipping.
  auto doc = empty_doc();
  PixelLayer* base = add_pixels(*doc, "base", {0, 0, 8, 8}, {90, 90, 90});
  AdjustmentLayer* adjustment = add_adjustment(*doc, "Levels 1", "levels");
  // Takes a rect and a plane count instead of planes. The hook is still installed here and
  // supplies a filter, so this adjustment passes, unlike the one refused in the earlier test.
  EXPECT_TRUE(composite_would_draw(*doc, {base->id, adjustment->id}, {0, 0, 8, 8}, 3));
  adjustment->clipToBelow = true;
  std::string error;
  // Clipping is refused even though a filter is available, with the same sentence a real composite
  // would give.
  EXPECT_FALSE(composite_would_draw(*doc, {base->id, adjustment->id}, {0, 0, 8, 8}, 3, &error));
  EXPECT_EQ(error, "'Levels 1' is clipped to the layer below, which this composite cannot draw");
  EXPECT_FALSE(composite_would_draw(*doc, {base->id, 999}, {0, 0, 8, 8}, 3));
}

}  // namespace
}  // namespace photodoc::layer_ops
