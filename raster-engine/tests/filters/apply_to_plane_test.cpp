/*
 * Filters a single plane through apply_to_plane and checks its samples, the History step and the
 * data around it. The plane is a document alpha channel, a colour plane of a layer or a layer
 * mask; callers pass an edit target that says which, along with the plane itself and its bounds.
 * Expected samples come from a direct 3x3 kernel call on the unfiltered source or from a sum
 * written in the test. ChannelScene supplies the alpha channel and a shorthand for the call.
 */
#include "raster-engine/filters/apply_to_plane.h"

#include <gtest/gtest.h>

#include "raster-engine/filters/kernel_request.h"
#include "raster-engine/kernels/conv3x3.h"
#include "raster-engine/tests/filter_scenes.h"

namespace photodoc::filters {
namespace {

using testing::busy_sample;
using testing::bytes_of;
using testing::FilterScene;
using testing::LayerBytes;
using testing::samples_of;

// A scene with a document alpha channel "Mask" holding a busy pattern.
struct ChannelScene : FilterScene {
  // The document and the channel are both 24 by 30, so a selection made on the scene uses the
  // channel's own rows and columns.
  ChannelScene(int depth = 8) : FilterScene(Mode::RGB, depth, 24, 30, false) {
    AlphaChannel channel;
    channel.name = "Mask";
    channel.plane = Plane8::allocate(24, 30);
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 30; ++x) channel.plane.row(y)[x] = busy_sample(y, x, 3);
    doc->alpha_channels.push_back(std::move(channel));
  }
  // Refers into the alpha_channels vector: adding a channel may move the storage, so call this
  // again afterwards.
  Plane8& channel() { return doc->alpha_channels[0].plane; }
  bool run(const char* filter, const FilterArgs& args, std::string* error) {
    // An alpha channel belongs to the document, so the layer id is passed as 0; the 0 inside the
    // target is the channel's index.
    return apply_to_plane(*doc, history, 0, make_edit_target(kAlphaChannelTarget, 0), channel(), {0, 0, 24, 30},
                          filter, args, error);
  }
};

TEST(ApplyToPlane, filters_one_channel_as_one_step_and_undo_restores_it) {
  ChannelScene scene;
  const std::vector<std::uint8_t> before = samples_of(scene.channel());
  const LayerBytes layer = bytes_of(scene.layer());
  Plane8 expected = Plane8::allocate(24, 30);
  // Computed before the run, which overwrites the channel. The run gets no arguments, so the 128
  // given here has to match the filter's own default.
  ASSERT_TRUE(fast::conv3x3_u8(fast::to_view(scene.channel()), fast::to_view(expected), {0, 0, 24, 30},
                               fast::Conv3x3::trace_contour, 128, false, nullptr));
  std::string error;
  ASSERT_TRUE(scene.run("trace_contour", {}, &error)) << error;
  ASSERT_EQ(scene.history.steps.size(), 1u);
  EXPECT_EQ(scene.history.steps[0]->label, "Trace Contour");
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 30; ++x) ASSERT_EQ(scene.channel().row(y)[x], 255 - expected.row(y)[x]);  // inverted
  EXPECT_EQ(bytes_of(scene.layer()), layer);
  ASSERT_TRUE(scene.history.undo(*scene.doc));
  EXPECT_EQ(samples_of(scene.channel()), before);
}

TEST(ApplyToPlane, refusals_and_the_offset_no_op) {
  ChannelScene scene;
  std::string error;
  EXPECT_FALSE(scene.run("no_filter", {}, &error));
  EXPECT_EQ(error, "unknown filter id \"no_filter\"");
  Plane8 empty;
  EXPECT_FALSE(apply_to_plane(*scene.doc, scene.history, 0, make_edit_target(kAlphaChannelTarget, 0), empty,
                              {0, 0, 24, 30}, "blur", {}, &error));
  EXPECT_EQ(error, "the target channel plane is empty");
  // With no distances given there is nothing to shift: the call succeeds, and the step list
  // checked at the end stays empty.
  EXPECT_TRUE(scene.run("offset", {}, &error));
  // Rows 30 to 34 lie below the 24-row channel. Missing the plane is an error here, whereas
  // remove_object through apply_filter treats a selection off the layer as nothing to do.
  scene.select({30, 40, 35, 45});
  EXPECT_FALSE(scene.run("blur", {}, &error));
  EXPECT_EQ(error, "the selection does not touch that channel");
  // The selection has to touch the channel again, or the call would be refused before the kernel
  // reads the mesh.
  scene.select({2, 2, 10, 10});
  FilterArgs broken;
  broken.strings["mesh"] = "not-a-mesh";
  EXPECT_FALSE(scene.run("liquify", broken, &error));
  EXPECT_EQ(error, "Liquify: kernel \"liquify\": liquify: the mesh argument is not base64");
  EXPECT_TRUE(scene.history.steps.empty());
  // A failing kernel must not leave its step open, since an open step blocks later filter calls.
  EXPECT_EQ(scene.history.open, nullptr);
}

TEST(ApplyToPlane, a_selection_limits_the_change_and_noise_differs_between_runs) {
  ChannelScene scene;
  const std::vector<std::uint8_t> before = samples_of(scene.channel());
  scene.select({4, 5, 20, 21});
  std::string error;
  ASSERT_TRUE(scene.run("add_noise", {}, &error)) << error;
  const std::vector<std::uint8_t> first = samples_of(scene.channel());
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 30; ++x)
      if (y < 4 || y >= 20 || x < 5 || x >= 21) {
        ASSERT_EQ(scene.channel().row(y)[x], before[static_cast<std::size_t>(y * 30 + x)]);
      }
  // Both runs start from the same samples, so the difference checked below comes from fresh noise
  // and not from noise added twice.
  ASSERT_TRUE(scene.history.undo(*scene.doc));
  ASSERT_TRUE(scene.run("add_noise", {}, &error));
  EXPECT_NE(samples_of(scene.channel()), first);
}

TEST(ApplyToPlane, a_colour_channel_of_a_16_bit_layer_is_filtered_on_its_twin) {
  FilterScene scene(Mode::RGB, 16, 20, 26, false);
  PixelLayer& layer = scene.layer();
  // Copied first, because the filter writes its result into this plane.
  Plane16 twin = layer.deep_planes[1].clone();
  const LayerBytes before = bytes_of(layer);
  std::string error;
  ASSERT_TRUE(apply_to_plane(*scene.doc, scene.history, scene.id, make_edit_target(kColourPlaneTarget, 1),
                             layer.planes[1], layer.bounds, "find_edges", {}, &error))
      << error;
  Plane16 expected = Plane16::allocate(20, 26);
  ASSERT_TRUE(fast::conv3x3_u16(fast::to_view(twin), fast::to_view(expected), {0, 0, 20, 26},
                                fast::Conv3x3::find_edges, 0, false, nullptr));
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 26; ++x) {
      ASSERT_EQ(layer.deep_planes[1].row(y)[x], 65535 - expected.row(y)[x]);
      // The byte follows the inverted twin: a kernel value of 1000 gives 64535 there and 64535 >>
      // 8 = 252 here.
      ASSERT_EQ(layer.planes[1].row(y)[x], (65535 - expected.row(y)[x]) >> 8);
    }
  // The neighbouring colour plane must not change when one channel is the target.
  EXPECT_EQ(bytes_of(layer).deep[0], before.deep[0]);
  ASSERT_TRUE(scene.history.undo(*scene.doc));
  EXPECT_EQ(bytes_of(scene.layer()), before);
}

TEST(ApplyToPlane, a_layer_mask_in_a_16_bit_document_takes_the_byte_road) {
  FilterScene scene(Mode::RGB, 16, 20, 26, false);
  LayerMask mask;
  mask.bounds = {2, 3, 18, 23};
  mask.plane = Plane8::allocate(16, 20, 0);
  // Rows and columns count from the mask's own top left, not the document's: rows 4 to 11 and
  // columns 4 to 15 are set.
  mask.plane.fill_rect({4, 4, 12, 16}, 255);
  scene.layer().mask = std::move(mask);
  std::string error;
  ASSERT_TRUE(apply_to_plane(*scene.doc, scene.history, scene.id, make_edit_target(kLayerMaskTarget),
                             scene.layer().mask->plane, scene.layer().mask->bounds, "blur", {}, &error))
      << error;
  // Column 3 lies just left of the filled block, so one neighbour of 255 enters with a weight of
  // one eighth. The 4 is half the divisor, for rounding: 259 / 8 gives 32.
  EXPECT_EQ(scene.layer().mask->plane.row(8)[3], (255 + 4) / 8);
  ASSERT_TRUE(scene.history.undo(*scene.doc));
  EXPECT_EQ(scene.layer().mask->plane.row(8)[3], 0);
}

}  // namespace
}  // namespace photodoc::filters
