/*
 * Checks that a layer carrying live filter effects looks the same as one with the effects baked
 * into its pixels, whether it is exported, flattened or drawn. Further tests pin down when the
 * compositor may reuse a rendered effect chain and how failing effects are reported. Edits go
 * straight into the document, so the compositor has to be told afterwards, through
 * mark_layer_dirty for pixels or layer_props_changed for properties. Drawing tolerates a failed
 * effect, while export and flatten return an empty bitmap and an error.
 */
#include <gtest/gtest.h>

#include "raster-engine/compositor/argb32.h"
#include "raster-engine/filters/filter_chain.h"
#include "raster-engine/filters/filter_effects.h"
#include "raster-engine/tests/compositor_fixtures.h"
#include "raster-engine/tests/filter_scenes.h"
#include "vector-engine/render/cairo_objects.h"

namespace photodoc {
namespace {

using testing::FilterScene;
using testing::filter_effect;
using testing::Target;

// The drawn frame as flatten's R, G, B, A bytes.
std::vector<std::uint8_t> frame_bytes(const Target& t, int width, int height) {
  std::vector<std::uint8_t> out;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const Argb32 p = t.at(x, y);
      out.insert(out.end(), {static_cast<std::uint8_t>(argb_red(p)), static_cast<std::uint8_t>(argb_green(p)),
                             static_cast<std::uint8_t>(argb_blue(p)), static_cast<std::uint8_t>(argb_alpha(p))});
    }
  return out;
}

// Counts the renders of the effect chain through a host effect at its head.
class CountingHost {
 public:
  // The callback holds this, so the object has to stay at its address while the renderer is
  // installed. The hook is shared by the whole program, and the destructor clears it so that later
  // tests find no renderer.
  CountingHost() {
    filters::set_host_effect_renderer([this](const FilterEffect&, const DivuzDocument&, std::uint64_t, const IRect&,
                                             std::vector<Plane8>&, std::optional<Plane8>&, std::string*) {
      ++renders;
      // Success with the planes untouched makes the effect a pass-through: it counts renders
      // without altering the picture.
      return true;
    });
  }
  ~CountingHost() { filters::set_host_effect_renderer(nullptr); }
  int renders = 0;
};

TEST(CompositorFilterEffects, a_layer_with_effects_draws_flattens_and_exports_as_the_effects_applied_destructively) {
  const std::vector<std::vector<FilterEffect>> chains{
      {filter_effect("gaussian_blur", {{"radius", 2}}), filter_effect("emboss")},
      {filter_effect("unsharp_mask", {{"amount", 150}}), filter_effect("solarize")},
  };
  for (bool transparent : {false, true}) {
    for (const auto& chain : chains) {
      FilterScene kept(Mode::RGB, 8, 40, 48, transparent);
      // Both scenes are built with the same arguments because the comparison needs equal pixels to
      // start from; one keeps the chain live, the other has it applied through its history.
      FilterScene applied(Mode::RGB, 8, 40, 48, transparent);
      kept.layer().filters = chain;
      std::string error;
      ASSERT_TRUE(filters::apply_filter_chain(*applied.doc, applied.history, applied.id, chain, "", &error)) << error;
      const RgbaBitmap want = export_planes_rgba(*applied.doc);
      const RgbaBitmap exported = export_planes_rgba(*kept.doc, &error);
      // Without this check a failed export would show up merely as a pixel mismatch, and its
      // message would be lost.
      ASSERT_FALSE(exported.empty()) << error;
      EXPECT_EQ(exported.pixels, want.pixels) << transparent << " " << chain[0].id;
      RasterCompositor compositor;
      EXPECT_EQ(compositor.flatten(*kept.doc).pixels, want.pixels);
      // The target matches the 48 x 40 document and is drawn without a scale, so one target pixel
      // stands for one document pixel and the bytes can be compared directly.
      Target t(48, 40);
      t.draw(compositor, *kept.doc);
      EXPECT_EQ(frame_bytes(t, 48, 40), want.pixels);
    }
  }
}

TEST(CompositorFilterEffects, frames_reuse_the_render_until_pixels_effects_corners_or_size_change) {
  CountingHost host;
  FilterScene scene(Mode::RGB, 8, 30, 30, true);
  PixelLayer& layer = scene.layer();
  // A fully opaque layer makes the later corner check depend on the blur and the rounding alone.
  layer.alpha->fill(255);
  layer.filters = {filter_effect("host:count"), filter_effect("gaussian_blur", {{"radius", 1}})};
  RasterCompositor c;
  c.structure_changed();
  Target t(60, 60);
  t.draw(c, *scene.doc);
  EXPECT_EQ(host.renders, 1);

  // Pans and zooms of the view, and a move of the layer, draw the same render.
  for (double dx : {0.0, 7.0, -3.0}) {
    // The shift and the scale of 1.5 change how the layer lands on the target but not the effect
    // input, so the count must stay at 1.
    const svgscene::cairo::Context cr = t.context();
    cairo_translate(cr.get(), dx, dx / 2);
    cairo_scale(cr.get(), 1.5, 1.5);
    c.draw(cr.get(), *scene.doc, {});
  }
  t.draw(c, *scene.doc);
  const Argb32 before = t.at(20, 20);
  // The layer moves 4 down and 6 right without changing size, so the pixel seen at (20, 20) has to
  // reappear at (26, 24).
  layer.bounds = {layer.bounds.top + 4, layer.bounds.left + 6, layer.bounds.bottom + 4, layer.bounds.right + 6};
  c.layer_props_changed();
  t.draw(c, *scene.doc);
  EXPECT_EQ(host.renders, 1);
  EXPECT_EQ(t.at(26, 24), before);

  // Flipping bits with XOR changes the sample whatever its value was.
  layer.planes[0].row(3)[3] ^= 0x55;
  // The sample is addressed relative to the layer, but the dirty rect is in document coordinates,
  // hence the added bounds.
  c.mark_layer_dirty(layer.id, {layer.bounds.top + 3, layer.bounds.left + 3, layer.bounds.top + 4, layer.bounds.left + 4});
  t.draw(c, *scene.doc);
  EXPECT_EQ(host.renders, 2);

  layer.filters[1].params["radius"] = 2;
  c.layer_props_changed();
  t.draw(c, *scene.doc);
  EXPECT_EQ(host.renders, 3);

  // Taken before the corner is rounded but with the blur radius already at 2, so the comparison
  // below isolates the effect of the rounding.
  const std::uint32_t square = argb_alpha(t.at(layer.bounds.left, layer.bounds.top));
  layer.cornerRadius.on = true;
  layer.cornerRadius.radius = 6;
  c.layer_props_changed();
  t.draw(c, *scene.doc);
  EXPECT_EQ(host.renders, 4);
  // The corner is cut away before the blur spreads what is left.
  EXPECT_LT(argb_alpha(t.at(layer.bounds.left, layer.bounds.top)) * 2, square);

  layer.filters.clear();
  c.layer_props_changed();
  t.draw(c, *scene.doc);
  // With no effects left there is no chain to run, and the layer's own alpha shows again. Pixel
  // (10, 10) is clear of the corner radius of 6.
  EXPECT_EQ(host.renders, 4);
  EXPECT_EQ(t.at(layer.bounds.left + 10, layer.bounds.top + 10) >> 24, layer.alpha->row(10)[10]);
}

TEST(CompositorFilterEffects, export_and_flatten_refuse_a_layer_whose_effects_cannot_be_drawn_whole) {
  FilterScene scene(Mode::RGB, 8, 20, 20, true);
  scene.layer().name = "Portrait";
  // Relies on no host renderer being installed; the built-in effect after it can still run.
  scene.layer().filters = {filter_effect("host:camera-raw"), filter_effect("solarize")};
  std::string error;
  EXPECT_TRUE(export_planes_rgba(*scene.doc, &error).empty());
  EXPECT_EQ(error,
            "layer \"Portrait\": the filter effect \"host:camera-raw\" could not be rendered: no renderer is installed "
            "for it");
  // On screen the layer still shows, with the effects that could render.
  RasterCompositor c;
  Target t(20, 20);
  t.draw(c, *scene.doc);
  EXPECT_NE(t.at(10, 10), 0u);
  // Cleared so that the check below proves flatten wrote a message of its own.
  error.clear();
  EXPECT_TRUE(c.flatten(*scene.doc, &error).empty());
  EXPECT_FALSE(error.empty());

  scene.layer().filters = {filter_effect("liquify")};
  // The hyphens are outside the standard base64 alphabet, so the failure comes from the effect's
  // own argument check, and the message names the effect, the channel and the kernel.
  scene.layer().filters[0].blobs["mesh"] = "not-a-mesh";
  c.layer_props_changed();
  EXPECT_TRUE(c.flatten(*scene.doc, &error).empty());
  EXPECT_EQ(error,
            "the filter effects of the layer \"Portrait\" could not be rendered: Liquify (effect, channel 0): "
            "kernel \"liquify\": liquify: the mesh argument is not base64");

  // Hidden, the layer leaves nothing wrong behind.
  scene.layer().visible = false;
  c.layer_props_changed();
  // The message of the refused flatten is dropped first; a bitmap must now come back although the
  // broken effect is still attached to the layer.
  error.clear();
  EXPECT_FALSE(c.flatten(*scene.doc, &error).empty()) << error;
}

}  // namespace
}  // namespace photodoc
