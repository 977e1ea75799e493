/*
 * Renders a layer's live effects into fresh planes with render_filter_effects and checks the
 * planes, their rectangle and the two kinds of failure. The layer is read as const, so its own
 * pixels stay as they are, and the result should equal what apply_filter_chain would write into
 * them. Unlike that chain, rendering passes over an unknown filter, and a host effect that cannot
 * be drawn is reported in host_failure while the other effects still run. A failing kernel, or a
 * host renderer that breaks the plane layout, stops the render with an error. Host effects go
 * through one globally installed renderer, which the fixture removes after each test.
 */
#include "raster-engine/filters/filter_effects.h"

#include <gtest/gtest.h>

#include "raster-engine/filters/filter_chain.h"
#include "raster-engine/filters/filter_margins.h"
#include "raster-engine/tests/filter_scenes.h"

namespace photodoc::filters {
namespace {

using testing::bytes_of;
using testing::FilterScene;
using testing::filter_effect;
using testing::samples_of;

// The result points into the chain passed in, so it must not outlive that vector.
std::vector<const FilterEffect*> pointers(const std::vector<FilterEffect>& chain) {
  std::vector<const FilterEffect*> out;
  for (const FilterEffect& e : chain) out.push_back(&e);
  return out;
}

// The two messages are separate because a host failure can come with ok set to true, while error
// explains a render that gave up.
struct Rendered {
  bool ok = false;
  std::string error;
  std::string host_failure;
  IRect rect;
  std::vector<std::vector<std::uint8_t>> planes;  // colour planes, then alpha
};

Rendered render(const DivuzDocument& doc, const PixelLayer& layer, const std::vector<FilterEffect>& chain,
                const Plane8* mask = nullptr) {
  Rendered r;
  std::vector<Plane8> planes;
  std::optional<Plane8> alpha;
  r.ok = render_filter_effects(doc, layer, pointers(chain), mask, planes, alpha, &r.rect, &r.host_failure, &r.error);
  // Planes are flattened to packed rows, so a sample sits at y * cols + x whatever the plane's
  // stride.
  for (const Plane8& p : planes) r.planes.push_back(samples_of(p));
  if (alpha) r.planes.push_back(samples_of(*alpha));
  return r;
}

// A transparent layer painted only well inside its bounds, so no filter grows it.
void clear_border(PixelLayer& layer, int border) {
  // The alpha is dereferenced unchecked, so the layer must be a transparent one. Colour samples
  // stay; only their coverage goes to 0.
  for (int y = 0; y < layer.alpha->rows; ++y)
    for (int x = 0; x < layer.alpha->cols; ++x)
      if (y < border || x < border || y >= layer.alpha->rows - border || x >= layer.alpha->cols - border)
        layer.alpha->row(y)[x] = 0;
}

class FilterEffects : public ::testing::Test {
 protected:
  // The renderer is global, and one test installs a lambda that captures its locals by reference;
  // left in place, it would refer to dead variables in later tests.
  void TearDown() override { set_host_effect_renderer(nullptr); }
};

TEST_F(FilterEffects, no_live_effect_returns_copies_of_the_layer) {
  FilterScene scene(Mode::RGB, 8, 12, 16, true);
  // The second chain mixes the reasons for passing over an effect: switched off, unknown id, empty
  // id, and an offset at its defaults, which changes no pixel.
  const std::vector<FilterEffect> chains[] = {
      {}, {filter_effect("gaussian_blur", {}, false), filter_effect("no_such_filter"), filter_effect(""), filter_effect("offset")}};
  for (const auto& chain : chains) {
    const Rendered r = render(*scene.doc, scene.layer(), chain);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.rect, scene.layer().bounds);
    EXPECT_EQ(r.planes, bytes_of(scene.layer()).planes);
    EXPECT_EQ(r.host_failure, "");
  }
}

TEST_F(FilterEffects, refusals_and_kernel_failures_give_a_sentence_and_no_planes) {
  FilterScene indexed(Mode::Indexed, 8, 8, 8, false);
  Rendered r = render(*indexed.doc, indexed.layer(), {filter_effect("blur")});
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, "filter effects need a Grayscale, RGB, CMYK, Lab or Multichannel document");

  FilterScene rgb(Mode::RGB, 8, 12, 16, true);
  FilterEffect broken = filter_effect("liquify");
  broken.blobs["mesh"] = "not-a-mesh";
  // Solarize succeeds before Liquify fails, so the empty planes below show that half-finished work
  // is not handed out.
  r = render(*rgb.doc, rgb.layer(), {filter_effect("solarize"), broken});
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, "Liquify (effect, channel 0): kernel \"liquify\": liquify: the mesh argument is not base64");
  EXPECT_TRUE(r.planes.empty());

  // The document's mode is fine here; the refusal comes from a layer that has no planes to work
  // on.
  PixelLayer empty;
  r = render(*rgb.doc, empty, {filter_effect("blur")});
  EXPECT_EQ(r.error, "the layer has no colour planes");
}

TEST_F(FilterEffects, effects_give_what_the_filters_give_applied_to_the_pixels) {
  const std::vector<std::vector<FilterEffect>> chains{
      {filter_effect("gaussian_blur", {{"radius", 2}}), filter_effect("emboss")},
      {filter_effect("unsharp_mask", {{"amount", 120}}), filter_effect("find_edges")},
      {filter_effect("solarize"), filter_effect("offset", {{"horizontal", 3}, {"vertical", -2}}), filter_effect("median")},
  };
  for (int depth : {8, 16}) {
    for (bool transparent : {false, true}) {
      for (const auto& chain : chains) {
        FilterScene scene(Mode::RGB, depth, 30, 36, transparent);
        // On 30 by 36 pixels a border of 12 leaves a painted block of 6 by 12, far enough inside
        // for the filters to spread without reaching the bounds.
        if (transparent) clear_border(scene.layer(), 12);
        // The render must come before the chain, which overwrites the pixels of this same layer.
        const Rendered r = render(*scene.doc, scene.layer(), chain);
        ASSERT_TRUE(r.ok) << r.error;
        std::string error;
        ASSERT_TRUE(apply_filter_chain(*scene.doc, scene.history, scene.id, chain, "", &error)) << error;
        EXPECT_EQ(r.rect, scene.layer().bounds);
        EXPECT_EQ(r.planes, bytes_of(scene.layer()).planes) << depth << transparent << chain[0].id;
      }
    }
  }
}

TEST_F(FilterEffects, a_blur_near_a_painted_edge_grows_the_result_but_never_the_background) {
  FilterScene layer(Mode::RGB, 8, 20, 30, true);
  const std::vector<FilterEffect> chain{filter_effect("gaussian_blur", {{"radius", 3}}), filter_effect("emboss")};
  const FilterSpec& blur = *find_filter("gaussian_blur");
  FilterArgs args = default_args(blur);
  args.values["radius"] = 3;
  // The growth is asked from the margin rule with the same radius as the chain, so the test holds
  // if that rule changes. Emboss adds nothing, as its growth is 0.
  const std::int32_t g = growth_margin(blur, args);
  ASSERT_GT(g, 0);
  Rendered r = render(*layer.doc, layer.layer(), chain);
  ASSERT_TRUE(r.ok) << r.error;
  // IRect is given as top, left, bottom, right, so the 20 rows and 30 columns each gain g on both
  // sides.
  EXPECT_EQ(r.rect, (IRect{-g, -g, 20 + g, 30 + g}));
  ASSERT_EQ(r.planes.size(), 4u);
  EXPECT_EQ(r.planes[3].size(), static_cast<std::size_t>((20 + 2 * g) * (30 + 2 * g)));
  EXPECT_EQ(r.planes[3][0], 0);  // the spread fades out before the new corner

  // With no paint left within g pixels of the bounds, the blur has nothing to carry past them and
  // the rectangle stays.
  clear_border(layer.layer(), g + 1);
  EXPECT_EQ(render(*layer.doc, layer.layer(), chain).rect, layer.layer().bounds);

  // An opaque layer has no alpha to fade out into, so its bounds are kept even though its pixels
  // reach the edge.
  FilterScene background(Mode::RGB, 8, 20, 30, false);
  EXPECT_EQ(render(*background.doc, background.layer(), chain).rect, background.layer().bounds);
}

TEST_F(FilterEffects, a_coverage_mask_of_the_layer_size_becomes_or_scales_the_alpha) {
  FilterScene opaque(Mode::RGB, 8, 10, 12, false);
  Plane8 mask = Plane8::allocate(10, 12);
  // Each pixel gets its own value, the largest being 11 * 20 + 9 = 229, so a shifted or transposed
  // mask cannot pass.
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 12; ++x) mask.row(y)[x] = static_cast<std::uint8_t>(x * 20 + y);
  Rendered r = render(*opaque.doc, opaque.layer(), {}, &mask);
  ASSERT_EQ(r.planes.size(), 4u);
  EXPECT_EQ(r.planes[3], samples_of(mask));

  FilterScene transparent(Mode::RGB, 8, 10, 12, true);
  r = render(*transparent.doc, transparent.layer(), {}, &mask);
  const std::vector<std::uint8_t> alpha = samples_of(*transparent.layer().alpha);
  // Alpha and mask are multiplied and rounded to the nearest level: 128 with 100 gives (12800 +
  // 127) / 255 = 50. The mask is indexed through its stride: i = 13 is row 1, column 1.
  for (std::size_t i = 0; i < alpha.size(); ++i) ASSERT_EQ(r.planes[3][i], (alpha[i] * mask.data[i / 12 * mask.stride + i % 12] + 127) / 255);

  // With 9 rows against the layer's 10 the mask is ignored without an error, so the opaque layer
  // still yields three planes.
  Plane8 other = Plane8::allocate(9, 12, 7);
  EXPECT_EQ(render(*opaque.doc, opaque.layer(), {}, &other).planes.size(), 3u);
}

TEST_F(FilterEffects, a_depth_channel_holds_the_effect_back_where_it_is_black) {
  FilterScene scene(Mode::RGB, 8, 10, 20, false);
  AlphaChannel channel;
  channel.name = "Depth";
  channel.plane = Plane8::allocate(10, 20);
  // Black on the left half and white on the right, so each pixel shows either the untouched or the
  // fully solarized sample.
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 20; ++x) channel.plane.row(y)[x] = x < 10 ? 0 : 255;
  scene.doc->alpha_channels.push_back(std::move(channel));
  FilterEffect solarize = filter_effect("solarize");
  const Rendered plain = render(*scene.doc, scene.layer(), {solarize});
  for (double inverse : {0.0, 1.0}) {
    // The channel is called "Depth" but asked for as "depth": the lookup disregards case.
    solarize.blobs["__depth_channel"] = "depth";
    solarize.params["__depth_inverse"] = inverse;
    const Rendered masked = render(*scene.doc, scene.layer(), {solarize});
    ASSERT_TRUE(masked.ok) << masked.error;
    const std::vector<std::uint8_t> original = samples_of(scene.layer().planes[1]);
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 20; ++x) {
        // At x = 3 the channel is black, so the effect is off with inverse 0 and on with inverse
        // 1; at x = 15 it is the other way round.
        const bool effect_on = (x >= 10) != (inverse > 0.5);
        ASSERT_EQ(masked.planes[1][y * 20 + x], effect_on ? plain.planes[1][y * 20 + x] : original[y * 20 + x]);
      }
  }
}

TEST_F(FilterEffects, host_effects_go_to_the_installed_renderer_and_a_failure_is_reported_aside) {
  FilterScene scene(Mode::RGB, 8, 10, 12, true);
  const std::vector<FilterEffect> chain{filter_effect("host:camera-raw", {{"exposure", 1}}), filter_effect("solarize")};
  const Rendered solarized = render(*scene.doc, scene.layer(), {filter_effect("solarize")});

  // With no renderer installed the host effect drops out and Solarize runs on the layer's own
  // pixels, which is why the planes match a chain of Solarize alone.
  Rendered r = render(*scene.doc, scene.layer(), chain);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.planes, solarized.planes);
  EXPECT_EQ(r.host_failure, "the filter effect \"host:camera-raw\" could not be rendered: no renderer is installed for it");

  IRect seen;
  // The renderer draws in place on the 8-bit planes handed to it. A negative exposure is this
  // test's switch for making it fail.
  set_host_effect_renderer([&](const FilterEffect& e, const DivuzDocument&, std::uint64_t layer_id, const IRect& rect,
                               std::vector<Plane8>& planes, std::optional<Plane8>&, std::string* error) {
    EXPECT_EQ(layer_id, scene.id);
    seen = rect;
    if (e.params.at("exposure") < 0) {
      *error = "no Camera Raw develop is cached for this layer and these settings";
      return false;
    }
    for (Plane8& p : planes)
      for (int y = 0; y < p.rows; ++y)
        for (int x = 0; x < p.cols; ++x) p.row(y)[x] = 200;
    return true;
  });
  r = render(*scene.doc, scene.layer(), chain);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(seen, scene.layer().bounds);
  EXPECT_EQ(r.host_failure, "");
  // The renderer's flat 200 went on into the solarize.
  EXPECT_EQ(r.planes[0], std::vector<std::uint8_t>(120, r.planes[0][0]));
  EXPECT_NE(r.planes[0], solarized.planes[0]);

  // A renderer that returns false is treated like a missing one: its effect is left out and its
  // own message becomes the end of host_failure.
  r = render(*scene.doc, scene.layer(), {filter_effect("host:camera-raw", {{"exposure", -1}}), filter_effect("solarize")});
  EXPECT_EQ(r.planes, solarized.planes);
  EXPECT_EQ(r.host_failure,
            "the filter effect \"host:camera-raw\" could not be rendered: no Camera Raw develop is cached for this "
            "layer and these settings");

  // Dropping a plane while returning true is worse than a refusal, since the next effects would
  // work on a broken set; the whole render fails.
  set_host_effect_renderer([](const FilterEffect&, const DivuzDocument&, std::uint64_t, const IRect&,
                              std::vector<Plane8>& planes, std::optional<Plane8>&, std::string*) {
    planes.pop_back();
    return true;
  });
  r = render(*scene.doc, scene.layer(), chain);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, "the renderer of the filter effect \"host:camera-raw\" changed the number or size of the planes");
}

TEST_F(FilterEffects, a_16bit_document_renders_on_its_twins_unless_an_effect_cannot) {
  FilterScene scene(Mode::RGB, 16, 12, 16, false);
  const std::vector<FilterEffect> deep{filter_effect("gaussian_blur", {{"radius", 1.5}}), filter_effect("median")};
  EXPECT_TRUE(filter_effects_use_deep_road(*scene.doc, scene.layer(), pointers(deep)));
  // One unfit effect decides for the entire chain, wherever it stands: Emboss has no 16-bit
  // kernel, and host renderers are handed 8-bit planes.
  for (const auto& chain : {std::vector<FilterEffect>{deep[0], filter_effect("emboss")},
                            std::vector<FilterEffect>{filter_effect("host:x"), deep[0]}}) {
    EXPECT_FALSE(filter_effects_use_deep_road(*scene.doc, scene.layer(), pointers(chain))) << chain[1].id;
  }
  // Effects that will not run have no say, so a switched-off Emboss and an unknown id leave the
  // chain on the deep planes.
  const std::vector<FilterEffect> skipped{filter_effect("emboss", {}, false), filter_effect("no_such_filter"), deep[0]};
  EXPECT_TRUE(filter_effects_use_deep_road(*scene.doc, scene.layer(), pointers(skipped)));
}

}  // namespace
}  // namespace photodoc::filters
