/*
 * Runs lists of effects on the pixels of one layer through apply_filter_chain and checks the
 * result, the error text and the History. A chain is all or nothing: it leaves one History step
 * when it changes something, and no step and the same bytes when it is refused, fails midway or
 * has nothing to do. Successful chains are compared with the same filters run singly through
 * apply_filter on a second, identical scene. For 16-bit layers the tests also tell apart chains
 * that run on the deep planes from those that fall back to the 8-bit ones.
 */
#include "raster-engine/filters/filter_chain.h"

#include <gtest/gtest.h>

#include "raster-engine/filters/apply_filter.h"
#include "raster-engine/tests/filter_scenes.h"

namespace photodoc::filters {
namespace {

using testing::args_of;
using testing::bytes_of;
using testing::FilterScene;
using testing::filter_effect;
using testing::LayerBytes;

// The prefix must stand at the very start, in lower case and with its colon; nothing need follow
// it, so "host:" alone counts.
TEST(FilterChain, host_ids_are_told_apart_by_their_prefix) {
  EXPECT_TRUE(is_host_effect("host:"));
  EXPECT_TRUE(is_host_effect("host:camera-raw"));
  for (const char* id : {"", "host", "Host:camera-raw", "gaussian_blur", " host:x"}) EXPECT_FALSE(is_host_effect(id)) << id;
}

TEST(FilterChain, refusals_name_what_is_wrong_and_change_nothing) {
  FilterScene rgb(Mode::RGB, 8, 20, 24, true);
  FilterScene indexed(Mode::Indexed, 8, 8, 8, false);
  const std::vector<FilterEffect> blur{filter_effect("gaussian_blur")};
  // The last two cases put a valid filter before the bad one, so a chain that ran its first effect
  // before looking at the second would show up as changed bytes.
  struct Case {
    FilterScene* scene;
    std::uint64_t layer;
    std::vector<FilterEffect> chain;
    const char* message;
  } cases[] = {
      {&indexed, indexed.id, blur, "the Filter Gallery needs a Grayscale, RGB, CMYK, Lab or Multichannel document"},
      {&rgb, 999, blur, "layer not found"},
      {&rgb, rgb.id, {filter_effect("gaussian_blur"), filter_effect("gaussian_blurr")}, "the Filter Gallery has no filter \"gaussian_blurr\""},
      {&rgb, rgb.id, {filter_effect("emboss"), filter_effect("host:camera-raw")},
       "the Filter Gallery cannot apply the effect \"host:camera-raw\" to pixels"},
  };
  for (const Case& c : cases) {
    const LayerBytes before = bytes_of(c.scene->layer());
    std::string error;
    EXPECT_FALSE(apply_filter_chain(*c.scene->doc, c.scene->history, c.layer, c.chain, "", &error));
    EXPECT_EQ(error, c.message);
    EXPECT_TRUE(c.scene->history.steps.empty());
    EXPECT_EQ(bytes_of(c.scene->layer()), before);
  }
  // A step left open by someone else blocks the chain even though the layer and the blur are fine.
  rgb.history.begin("open");
  std::string error;
  EXPECT_FALSE(apply_filter_chain(*rgb.doc, rgb.history, rgb.id, blur, "", &error));
  EXPECT_EQ(error, "a History step is already open");
}

TEST(FilterChain, nothing_to_apply_makes_no_step) {
  FilterScene scene(Mode::RGB, 8, 20, 24, true);
  const LayerBytes before = bytes_of(scene.layer());
  // Three ways to have nothing to do: an empty chain, effects that are all off, and a live effect
  // that moves nothing. Switched-off effects are not looked up, so an unknown id or a host id
  // among them is no error here.
  const std::vector<std::vector<FilterEffect>> chains{
      {},
      {filter_effect("gaussian_blur", {}, false), filter_effect("gaussian_blurr", {}, false), filter_effect("host:x", {}, false)},
      {filter_effect("offset", {{"horizontal", 0}, {"vertical", 0}})},
  };
  for (const auto& chain : chains) {
    std::string error;
    EXPECT_TRUE(apply_filter_chain(*scene.doc, scene.history, scene.id, chain, "", &error)) << error;
  }
  EXPECT_TRUE(scene.history.steps.empty());
  EXPECT_EQ(bytes_of(scene.layer()), before);
}

TEST(FilterChain, one_step_gives_what_the_filters_give_one_after_another_and_undoes_whole) {
  // Emboss is switched off in the middle, so the chain has to pass the blur's result straight on
  // to Solarize.
  const std::vector<FilterEffect> chain{filter_effect("gaussian_blur", {{"radius", 2.5}}), filter_effect("emboss", {}, false),
                                        filter_effect("solarize"), filter_effect("sharpen")};
  for (bool transparent : {false, true}) {
    FilterScene gallery(Mode::RGB, 8, 30, 40, transparent);
    FilterScene single(Mode::RGB, 8, 30, 40, transparent);
    const LayerBytes before = bytes_of(gallery.layer());
    std::string error;
    ASSERT_TRUE(apply_filter_chain(*gallery.doc, gallery.history, gallery.id, chain, "", &error)) << error;
    ASSERT_EQ(gallery.history.steps.size(), 1u);
    // The empty label given to the chain is replaced by this default.
    EXPECT_EQ(gallery.history.steps[0]->label, "Filter Gallery");
    for (const FilterEffect& e : chain) {
      if (!e.on) continue;
      // An effect carries just the values that differ from the filter's defaults, so the defaults
      // are filled in first and then overwritten.
      FilterArgs args = default_args(*find_filter(e.id));
      for (const auto& [k, v] : e.params) args.values[k] = v;
      ASSERT_TRUE(apply_filter(*single.doc, single.history, single.id, e.id, args, &error)) << error;
    }
    EXPECT_EQ(bytes_of(gallery.layer()), bytes_of(single.layer())) << transparent;
    // One undo has to take back all three live effects, as they share a single step.
    ASSERT_TRUE(gallery.history.undo(*gallery.doc));
    EXPECT_EQ(bytes_of(gallery.layer()), before);
  }
}

TEST(FilterChain, a_chain_failing_at_its_third_effect_leaves_the_layer_byte_identical) {
  // The blur grows the transparent layer first; the failure must shrink it back.
  for (int depth : {8, 16}) {
    FilterScene scene(Mode::RGB, depth, 30, 40, true);
    const LayerBytes before = bytes_of(scene.layer());
    // Liquify is a known filter, so the chain passes the id check and fails only once the kernel
    // reads the mesh, after the blur and the median have run.
    FilterEffect broken = filter_effect("liquify");
    broken.blobs["mesh"] = "not-a-mesh";
    const std::vector<FilterEffect> chain{filter_effect("gaussian_blur", {{"radius", 4}}), filter_effect("median"),
                                          broken, filter_effect("solarize")};
    std::string error;
    EXPECT_FALSE(apply_filter_chain(*scene.doc, scene.history, scene.id, chain, "My Chain", &error));
    EXPECT_EQ(error, "Liquify (channel 0): kernel \"liquify\": liquify: the mesh argument is not base64");
    EXPECT_TRUE(scene.history.steps.empty());
    EXPECT_EQ(bytes_of(scene.layer()), before) << depth;
  }
}

TEST(FilterChain, a_16bit_chain_stays_on_the_twins_unless_an_effect_lacks_a_16bit_kernel) {
  // All three have 16-bit kernels: the twins give the result, as the filters alone would.
  {
    FilterScene gallery(Mode::RGB, 16, 24, 30, true);
    FilterScene single(Mode::RGB, 16, 24, 30, true);
    const std::vector<FilterEffect> chain{filter_effect("gaussian_blur", {{"radius", 2}}), filter_effect("median"),
                                          filter_effect("unsharp_mask")};
    std::string error;
    ASSERT_TRUE(apply_filter_chain(*gallery.doc, gallery.history, gallery.id, chain, "", &error)) << error;
    for (const FilterEffect& e : chain) {
      FilterArgs args = default_args(*find_filter(e.id));
      for (const auto& [k, v] : e.params) args.values[k] = v;
      ASSERT_TRUE(apply_filter(*single.doc, single.history, single.id, e.id, args, &error)) << error;
    }
    EXPECT_EQ(bytes_of(gallery.layer()), bytes_of(single.layer()));
  }
  // Emboss has no 16-bit kernel: every effect runs on the 8-bit planes, and
  // the twins are derived from them afterwards.
  {
    FilterScene gallery(Mode::RGB, 16, 24, 30, false);
    const std::vector<FilterEffect> chain{filter_effect("gaussian_blur", {{"radius", 2}}), filter_effect("emboss")};
    std::string error;
    ASSERT_TRUE(apply_filter_chain(*gallery.doc, gallery.history, gallery.id, chain, "", &error)) << error;
    const PixelLayer& layer = gallery.layer();
    // The same scene at 8 bits serves as the reference: if the 16-bit chain truly ran on the 8-bit
    // planes, both give equal bytes.
    FilterScene eight(Mode::RGB, 8, 24, 30, false);
    ASSERT_TRUE(apply_filter_chain(*eight.doc, eight.history, eight.id, chain, "", &error)) << error;
    LayerBytes got = bytes_of(layer), want = bytes_of(eight.layer());
    EXPECT_EQ(got.planes, want.planes);
    // The upper byte of each deep sample must be the 8-bit sample: for 200, a deep value from
    // 51200 to 51455 passes. Stale twins from before the chain would fail here.
    for (std::size_t p = 0; p < layer.planes.size(); ++p)
      for (int y = 0; y < layer.planes[p].rows; ++y)
        for (int x = 0; x < layer.planes[p].cols; ++x)
          ASSERT_EQ(layer.deep_planes[p].row(y)[x] >> 8, layer.planes[p].row(y)[x]);
  }
}

}  // namespace
}  // namespace photodoc::filters
