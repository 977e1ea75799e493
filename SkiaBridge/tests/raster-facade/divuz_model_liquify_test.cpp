// The Liquify window's facade calls: the picture it deforms and where it
// sits, the mesh of an existing effect, and the two commits with their
// refusals.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/raster-facade/channels_and_masks.h"
#include "SkiaBridge/raster-facade/liquify_job.h"
#include "platform/main_queue.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-engine/document/pixel_layer.h"
#include "raster-engine/kernels/liquify_mesh.h"
#include "raster-engine/kernels/liquify_mesh_file.h"
#include "raster-engine/layers/new_layers.h"

namespace skiabridge {
namespace {

// Exercises the two halves of a Liquify session: source() hands out the target's pixels and
// position, and commitMesh() takes a mesh text back, either as a filter effect on the layer or as
// changed pixels. The usual path builds a patterned layer with add_layer, makes a matching mesh
// with warp_text, commits it, and then looks at the document's planes, filters and masks directly.
// The target depends on the document's active layer and on the active paint target, so these must
// be right before a call. A mesh is made to the size of the target picture, not of the canvas.
class DivuzModelLiquifyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::mark_main_thread();
    model_ = WexoDivuzModel::create();
    std::string error;
    ASSERT_TRUE(model_->files().newDocumentWithWidth(160, 120, 72, 3, 0, 0xFFFFFF, &error)) << error;
  }

  photodoc::DivuzDocument& doc() { return *model_->divuzDocument(); }
  photodoc::PixelLayer& layer(std::uint64_t id) { return static_cast<photodoc::PixelLayer&>(*doc().layers.find(id)); }

  // A busy pixel layer over `bounds`, made active.
  std::uint64_t add_layer(const photodoc::IRect& bounds) {
    std::vector<photodoc::Plane8> planes;
    for (int c = 0; c < 3; ++c) {
      photodoc::Plane8 p = photodoc::Plane8::allocate(bounds.height(), bounds.width());
      // The pattern varies in both directions and by plane, because warping a flat colour would
      // leave the pixels unchanged. Row 3, column 5 of plane 0 is 21 + 65 = 86.
      for (int r = 0; r < p.rows; ++r)
        for (int k = 0; k < p.cols; ++k) p.row(r)[k] = static_cast<std::uint8_t>((r * 7 + k * 13 + c * 50) % 256);
      planes.push_back(std::move(p));
    }
    std::string error;
    const std::uint64_t id = photodoc::layer_ops::add_pixel_layer(doc(), model_->history(), "Portrait",
                                                                  std::move(planes), std::nullopt, bounds, 0, "Add",
                                                                  &error);
    EXPECT_NE(id, 0u) << error;
    doc().active_layer = id;
    return id;
  }

  // A mesh text that warps a picture of this size.
  static std::string warp_text(int cols, int rows) {
    photodoc::liquify::Mesh m;
    EXPECT_TRUE(photodoc::liquify::mesh_alloc(cols, rows, &m, nullptr));
    // One forward-warp dab at the centre, for example (30, 20) in a 60 x 40 picture, is enough to
    // make the mesh move something.
    photodoc::liquify::apply_dab(m, {photodoc::liquify::kForwardWarp, cols / 2.0f, rows / 2.0f, 4, 3, 1},
                                 {30, 50, 100, 80});
    return photodoc::liquify::mesh_to_base64(m);
  }

  std::shared_ptr<WexoDivuzModel> model_;
};

TEST_F(DivuzModelLiquifyTest, the_source_is_the_layer_with_its_canvas_origin_and_pixels) {
  // The bounds run top, left, bottom, right: 90 - 50 gives 40 rows and 160 - 100 gives 60 columns.
  const std::uint64_t id = add_layer({50, 100, 90, 160});
  std::string error;
  const std::shared_ptr<const WexoLiquifySource> source = model_->liquify().source(&error);
  ASSERT_TRUE(source) << error;
  EXPECT_EQ(source->layerId, id);
  EXPECT_EQ(source->layerName, "Portrait");
  EXPECT_EQ(source->cols, 60);
  EXPECT_EQ(source->rows, 40);
  // The canvas origin is given in the picture's own coordinates, hence the minus: a layer starting
  // at x 100 sees the canvas start at -100.
  EXPECT_EQ(source->canvasX, -100);
  EXPECT_EQ(source->canvasY, -50);
  EXPECT_EQ(source->canvasW, 160);
  EXPECT_EQ(source->canvasH, 120);
  EXPECT_FALSE(source->isGreyTarget);
  EXPECT_FALSE(source->smartFilterMesh);
  ASSERT_EQ(source->rgba.size(), 60u * 40 * 4);
  // Pixel (row 3, column 5): the layer's own samples, opaque.
  const std::uint8_t* px = &source->rgba[(3 * 60 + 5) * 4];
  EXPECT_EQ(px[0], layer(id).planes[0].row(3)[5]);
  EXPECT_EQ(px[2], layer(id).planes[2].row(3)[5]);
  EXPECT_EQ(px[3], 255);

  std::int32_t w = 0, h = 0;
  EXPECT_EQ(model_->liquify().backdropRGBA(&w, &h).size(), 160u * 120 * 4);
  EXPECT_EQ(w, 160);
  EXPECT_EQ(h, 120);
}

TEST_F(DivuzModelLiquifyTest, a_smart_commit_adds_one_effect_that_reopens_with_its_mesh_and_is_replaced_after) {
  const std::uint64_t id = add_layer({0, 0, 40, 60});
  const std::string first = warp_text(60, 40);
  std::string error;
  ASSERT_TRUE(model_->liquify().commitMesh(first, true, &error)) << error;
  EXPECT_EQ(model_->undoLabel(), "Liquify Filter");
  ASSERT_EQ(layer(id).filters.size(), 1u);
  const std::shared_ptr<const WexoLiquifySource> reopened = model_->liquify().source(&error);
  ASSERT_TRUE(reopened && reopened->smartFilterMesh);
  EXPECT_EQ(*reopened->smartFilterMesh, first);

  // Switched off by hand to show that a new commit also turns the existing effect on again.
  layer(id).filters[0].on = false;
  // warp_text gives the same text for the same size; the added newline makes this one
  // distinguishable yet still decodable, which proves that the stored text was replaced.
  const std::string second = warp_text(60, 40) + "\n";
  ASSERT_TRUE(model_->liquify().commitMesh(second, true, &error)) << error;
  ASSERT_EQ(layer(id).filters.size(), 1u);
  EXPECT_TRUE(layer(id).filters[0].on);
  EXPECT_EQ(layer(id).filters[0].blobs.at("mesh"), second);
}

TEST_F(DivuzModelLiquifyTest, a_full_layer_refuses_a_new_effect_but_updates_its_own) {
  const std::uint64_t id = add_layer({0, 0, 40, 60});
  photodoc::FilterEffect solarize;
  solarize.id = "solarize";
  layer(id).filters.assign(32, solarize);
  std::string error;
  EXPECT_FALSE(model_->liquify().commitMesh(warp_text(60, 40), true, &error));
  EXPECT_EQ(error, "This layer already carries the maximum number of filter effects.");
  EXPECT_EQ(layer(id).filters.size(), 32u);
  // Relabelling slot 7 gives the layer an effect of the right kind, which is found by its id and
  // updated in place, so the limit of 32 doesn't stand in the way.
  layer(id).filters[7].id = "liquify";
  ASSERT_TRUE(model_->liquify().commitMesh(warp_text(60, 40), true, &error)) << error;
  EXPECT_EQ(layer(id).filters.size(), 32u);
  EXPECT_FALSE(layer(id).filters[7].blobs.at("mesh").empty());
}

TEST_F(DivuzModelLiquifyTest, committing_into_pixels_warps_once_and_drops_the_effect) {
  const std::uint64_t id = add_layer({0, 0, 40, 60});
  const std::string text = warp_text(60, 40);
  std::string error;
  ASSERT_TRUE(model_->liquify().commitMesh(text, true, &error)) << error;
  // Reads 60 x 40 samples on from row 0, which relies on the plane's rows lying back to back in
  // memory.
  const std::vector<std::uint8_t> before(layer(id).planes[0].row(0), layer(id).planes[0].row(0) + 60 * 40);
  ASSERT_TRUE(model_->liquify().commitMesh(text, false, &error)) << error;
  EXPECT_EQ(model_->undoLabel(), "Liquify");
  // The warp is now in the pixels; an effect left behind would apply it a second time.
  EXPECT_TRUE(layer(id).filters.empty());
  EXPECT_NE(std::vector<std::uint8_t>(layer(id).planes[0].row(0), layer(id).planes[0].row(0) + 60 * 40), before);
  // One undo brings back the effect, so its removal is part of the Liquify step.
  ASSERT_TRUE(model_->undo());
  EXPECT_EQ(layer(id).filters.size(), 1u);

  // A mesh text that does not decode is refused and changes nothing.
  EXPECT_FALSE(model_->liquify().commitMesh("not-a-mesh", false, &error));
  EXPECT_NE(error.find("the mesh argument is not base64"), std::string::npos) << error;
  EXPECT_EQ(layer(id).filters.size(), 1u);
}

TEST_F(DivuzModelLiquifyTest, a_mask_target_is_grey_cannot_carry_an_effect_and_is_warped_directly) {
  const std::uint64_t id = add_layer({20, 30, 60, 90});
  std::string error;
  ASSERT_TRUE(model_->channelsAndMasks().addMask(id, 0, &error)) << error;
  // Adding a mask also makes it the paint target, and that is what turns the Liquify calls below
  // to the mask.
  ASSERT_EQ(model_->channelsAndMasks().activePaintTarget(), 1);
  photodoc::LayerMask& mask = *layer(id).mask;
  // The mask gets a gradient so that a warp shows; row 2, column 3 holds 3 * 4 + 2 = 14, which is
  // compared with the source below.
  for (int r = 0; r < mask.plane.rows; ++r)
    for (int k = 0; k < mask.plane.cols; ++k) mask.plane.row(r)[k] = static_cast<std::uint8_t>(k * 4 + r);
  const std::shared_ptr<const WexoLiquifySource> source = model_->liquify().source(&error);
  ASSERT_TRUE(source) << error;
  EXPECT_TRUE(source->isGreyTarget);
  EXPECT_EQ(source->layerId, id);
  EXPECT_EQ(source->cols, mask.plane.cols);
  EXPECT_EQ(source->canvasX, -mask.bounds.left);
  EXPECT_EQ(source->canvasY, -mask.bounds.top);
  const std::uint8_t* px = &source->rgba[(2 * source->cols + 3) * 4];
  EXPECT_EQ(px[0], mask.plane.row(2)[3]);
  EXPECT_EQ(px[1], px[0]);
  EXPECT_EQ(px[3], 255);

  // Sized from the source, since the mask's picture need not have the layer's 60 x 40.
  const std::string text = warp_text(source->cols, source->rows);
  EXPECT_FALSE(model_->liquify().commitMesh(text, true, &error));
  EXPECT_EQ(error, "A layer mask or channel cannot carry a filter effect; apply Liquify directly instead.");
  const std::vector<std::uint8_t> colour(layer(id).planes[0].row(0), layer(id).planes[0].row(0) + 60 * 40);
  const photodoc::Plane8 before = mask.plane.clone();
  ASSERT_TRUE(model_->liquify().commitMesh(text, false, &error)) << error;
  bool changed = false;
  // Looks the mask up again through the layer instead of relying on the reference taken before the
  // commit. One differing sample is enough.
  for (int r = 0; r < before.rows && !changed; ++r)
    for (int k = 0; k < before.cols; ++k) changed |= layer(id).mask->plane.row(r)[k] != before.row(r)[k];
  EXPECT_TRUE(changed);
  EXPECT_EQ(std::vector<std::uint8_t>(layer(id).planes[0].row(0), layer(id).planes[0].row(0) + 60 * 40), colour);
}

TEST_F(DivuzModelLiquifyTest, without_a_pixel_layer_or_document_every_call_says_why) {
  std::string error;
  doc().active_layer = 0;
  EXPECT_FALSE(model_->liquify().source(&error));
  EXPECT_EQ(error, "Liquify needs a pixel layer.");
  // The empty mesh text is not what gets reported: the lack of a pixel layer takes precedence.
  EXPECT_FALSE(model_->liquify().commitMesh("", true, &error));
  EXPECT_EQ(error, "Liquify needs a pixel layer.");
  auto empty = WexoDivuzModel::create();
  EXPECT_FALSE(empty->liquify().source(&error));
  EXPECT_EQ(error, "There is no raster document.");
  EXPECT_FALSE(empty->liquify().commitMesh("", false, &error));
  EXPECT_EQ(error, "There is no raster document.");
  // Starting at 5 shows that the zero is written by the call, not left over.
  std::int32_t w = 5, h = 5;
  EXPECT_TRUE(empty->liquify().backdropRGBA(&w, &h).empty());
  EXPECT_EQ(w, 0);
}

}  // namespace
}  // namespace skiabridge
