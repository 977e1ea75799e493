// The raster facade's paint target: layer pixels, layer mask or channel;
// the mask view on the bound canvas; Quick Mask on and off.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/layer_commands.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/raster-facade/channels_and_masks.h"
#include "testing/preview_canvas.h"
#include "platform/main_queue.h"
#include "raster-engine/document/adjustment_layer.h"
#include "raster-engine/tests/document_state.h"

namespace skiabridge {

namespace {

using photodoc::testing::DocumentState;

// Binds a fresh model to a PreviewCanvas for each test, so the mask view can be checked both in
// the model and in the canvas's compositor. Tests read the paint target as 0 for layer pixels, 1
// for a layer mask and 2 for Quick Mask. open() is called by the tests themselves, because the
// first one needs a model without a document.
class DivuzModelPaintTargetsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::mark_main_thread();
    model_ = WexoDivuzModel::create();
    canvas_ = std::make_shared<PreviewCanvas>();
    model_->bindToSkiaView(canvas_);
  }
  // Runs whatever is still queued while model_ and canvas_ are alive, because gtest calls TearDown
  // before it destroys the fixture.
  void TearDown() override { platform::drain_main_queue(); }
  // A 12 x 9 RGB document with a pixel layer over the Background.
  void open() {
    std::string error;
    // A failed ASSERT returns from open() but not from the test that called it, so the test would
    // go on with layer_ still 0.
    ASSERT_TRUE(model_->files().newDocumentWithWidth(12, 9, 72, 3, 1, 0xFFFFFF, &error)) << error;
    layer_ = model_->layers().newLayer("", "normal", 255, &error);
    ASSERT_NE(layer_, 0u) << error;
  }
  // Dereferences the model's document, so it may be used only after open().
  photodoc::DivuzDocument& doc() { return *model_->divuzDocument(); }

  std::shared_ptr<WexoDivuzModel> model_;
  std::shared_ptr<PreviewCanvas> canvas_;
  // Id of the layer made by open(). 0 stands for no layer, which is also what newLayer gives on
  // failure.
  std::uint64_t layer_ = 0;
};

TEST_F(DivuzModelPaintTargetsTest, without_a_document_nothing_is_targeted) {
  EXPECT_EQ(model_->channelsAndMasks().activePaintTarget(), 0);
  EXPECT_FALSE(model_->channelsAndMasks().maskTargeted());
  EXPECT_EQ(model_->channelsAndMasks().quickMaskAlphaIndex(), -1);
  // The three output pointers may be null, at least when there is no plane to describe.
  EXPECT_EQ(model_->channelsAndMasks().activeChannelPlane(nullptr, nullptr, nullptr), nullptr);
  std::string error;
  EXPECT_FALSE(model_->channelsAndMasks().toggleQuickMask(&error));
  EXPECT_EQ(error, "There is no raster document.");
}

TEST_F(DivuzModelPaintTargetsTest, the_mask_is_targeted_only_where_one_exists) {
  open();
  // Asking for the mask on a layer without one is ignored rather than reported, and painting stays
  // on the pixels.
  model_->channelsAndMasks().setMaskTargeted(true);
  EXPECT_FALSE(model_->channelsAndMasks().maskTargeted()) << "no mask yet";
  EXPECT_EQ(model_->channelsAndMasks().activePaintTarget(), 0);
  std::string error;
  ASSERT_TRUE(model_->channelsAndMasks().addMask(layer_, 0, &error)) << error;
  // A mask over part of the canvas is reported with its own rectangle.
  photodoc::Layer* layer = doc().layers.find(layer_);
  // Rectangles run top, left, bottom, right with the last two exclusive: {1, 2, 4, 6} is 4 - 1 = 3
  // rows by 6 - 2 = 4 columns. The plane below must have that same size, so both are changed
  // together.
  layer->mask->bounds = {1, 2, 4, 6};
  layer->mask->plane = photodoc::Plane8::allocate(3, 4, 200);
  EXPECT_EQ(model_->channelsAndMasks().activePaintTarget(), 1);
  photodoc::EditTarget ref = 0;
  photodoc::IRect rect;
  std::uint64_t owner = 0;
  // The pointers are compared, not the contents: the caller must get the layer's own plane, so
  // that what it writes lands in the mask.
  EXPECT_EQ(model_->channelsAndMasks().activeChannelPlane(&ref, &rect, &owner), &layer->mask->plane);
  EXPECT_EQ(photodoc::edit_target_kind(ref), photodoc::kLayerMaskTarget);
  EXPECT_EQ(rect, (photodoc::IRect{1, 2, 4, 6}));
  EXPECT_EQ(owner, layer_);
  model_->channelsAndMasks().setMaskTargeted(false);
  EXPECT_EQ(model_->channelsAndMasks().activePaintTarget(), 0);
  // The mask still exists here. A null plane means that the layer's pixels are the target, not
  // that something failed.
  EXPECT_EQ(model_->channelsAndMasks().activeChannelPlane(&ref, &rect, &owner), nullptr);
  // An adjustment layer with a mask is always mask-targeted.
  auto adjustment = std::make_unique<photodoc::AdjustmentLayer>();
  adjustment->adjustment_kind = "invert";
  adjustment->mask.emplace();
  // The document is 12 wide and 9 high, so the full rectangle is {0, 0, 9, 12} and the plane has 9
  // rows of 12.
  adjustment->mask->bounds = {0, 0, 9, 12};
  adjustment->mask->plane = photodoc::Plane8::allocate(9, 12, 255);
  // Ownership moves into a base-class pointer before the insert, so adjustment is empty from here
  // on and the layer is reached by its id.
  std::unique_ptr<photodoc::Layer> owned = std::move(adjustment);
  const std::uint64_t id = doc().layers.insert(owned, 0, -1);
  ASSERT_TRUE(model_->layers().setActiveLayer(id));
  // The last request was setMaskTargeted(false), yet the mask is targeted: the kind of layer
  // overrides the switch.
  EXPECT_TRUE(model_->channelsAndMasks().maskTargeted());
  EXPECT_EQ(model_->channelsAndMasks().activePaintTarget(), 1);
}

TEST_F(DivuzModelPaintTargetsTest, quick_mask_takes_the_target_and_undoes_to_the_same_document) {
  open();
  std::string error;
  ASSERT_TRUE(model_->channelsAndMasks().addMask(layer_, 0, &error)) << error;
  // Adding a mask is enough to target it; no setMaskTargeted call comes before this check.
  ASSERT_EQ(model_->channelsAndMasks().activePaintTarget(), 1);
  // Taken after the mask was added, so it is the state that both the second toggle and the two
  // undos have to reach.
  const std::string before = DocumentState::of(doc());
  ASSERT_TRUE(model_->channelsAndMasks().toggleQuickMask(&error)) << error;
  EXPECT_TRUE(model_->quickMaskActive());
  EXPECT_EQ(model_->undoLabel(), "Quick Mask");
  EXPECT_EQ(model_->channelsAndMasks().activePaintTarget(), 2) << "Quick Mask wins over the targeted mask";
  const std::int64_t index = model_->channelsAndMasks().quickMaskAlphaIndex();
  ASSERT_GE(index, 0);
  photodoc::EditTarget ref = 0;
  photodoc::IRect rect;
  photodoc::Plane8* plane = model_->channelsAndMasks().activeChannelPlane(&ref, &rect, nullptr);
  // The target is the stored alpha channel itself. The index is checked for being non-negative
  // first, as -1 cast to size_t would read far outside the vector.
  ASSERT_EQ(plane, &doc().alpha_channels[static_cast<std::size_t>(index)].plane);
  EXPECT_EQ(photodoc::edit_target_kind(ref), photodoc::kAlphaChannelTarget);
  EXPECT_EQ(photodoc::edit_target_index(ref), index);
  EXPECT_EQ(rect, (photodoc::IRect{0, 0, 9, 12}));
  // Row 8, column 11 is the last pixel of the 9 x 12 plane. Without a selection the channel starts
  // at 255.
  EXPECT_EQ(plane->row(8)[11], 255) << "nothing was selected";
  // Leaving Quick Mask restores the earlier document but is a history step of its own. The first
  // undo below therefore switches Quick Mask back on, and the second takes away the step that
  // started it.
  ASSERT_TRUE(model_->channelsAndMasks().toggleQuickMask(&error)) << error;
  EXPECT_FALSE(model_->quickMaskActive());
  EXPECT_EQ(DocumentState::of(doc()), before);
  ASSERT_TRUE(model_->undo());
  EXPECT_TRUE(model_->quickMaskActive());
  ASSERT_TRUE(model_->undo());
  EXPECT_EQ(DocumentState::of(doc()), before);
  // An engine refusal passes its sentence on.
  doc().mode = photodoc::Mode::Indexed;
  // The mode is changed directly on the document, without a conversion, just to reach the refusal.
  EXPECT_FALSE(model_->channelsAndMasks().toggleQuickMask(&error));
  EXPECT_EQ(error, "quick mask: Bitmap / Indexed documents have no alpha channels");
}

TEST_F(DivuzModelPaintTargetsTest, the_mask_view_toggles_switches_and_ends_with_targeting) {
  open();
  std::string error;
  ASSERT_TRUE(model_->channelsAndMasks().addMask(layer_, 0, &error)) << error;
  const std::uint64_t second = model_->layers().newLayer("", "normal", 255, &error);
  ASSERT_TRUE(model_->channelsAndMasks().addMask(second, 0, &error)) << error;
  // The first root is the Background, the bottom of the stack, and it has no mask.
  const std::uint64_t background = doc().layers.roots.front()->id;
  model_->channelsAndMasks().toggleMaskView(background);
  EXPECT_EQ(model_->channelsAndMasks().maskViewLayerId(), 0u) << "the Background has no mask";
  // With no view shown, id 0 does nothing; further down the same call ends a view that is shown.
  model_->channelsAndMasks().toggleMaskView(0);
  EXPECT_EQ(model_->channelsAndMasks().maskViewLayerId(), 0u);
  model_->channelsAndMasks().toggleMaskView(layer_);
  EXPECT_EQ(model_->channelsAndMasks().maskViewLayerId(), layer_);
  EXPECT_EQ(canvas_->compositor.shown_mask_layer(), layer_);
  // Toggling a different layer moves the view there in one call. Only a second toggle of the layer
  // already shown switches it off.
  model_->channelsAndMasks().toggleMaskView(second);
  EXPECT_EQ(canvas_->compositor.shown_mask_layer(), second);
  model_->channelsAndMasks().toggleMaskView(second);
  EXPECT_EQ(model_->channelsAndMasks().maskViewLayerId(), 0u);
  EXPECT_EQ(canvas_->compositor.shown_mask_layer(), 0u);
  model_->channelsAndMasks().toggleMaskView(layer_);
  model_->channelsAndMasks().toggleMaskView(0);
  EXPECT_EQ(model_->channelsAndMasks().maskViewLayerId(), 0u);
  model_->channelsAndMasks().toggleMaskView(layer_);
  // Targeting may be switched on without touching the view, while switching it off ends the view
  // in the model and on the canvas.
  model_->channelsAndMasks().setMaskTargeted(true);
  EXPECT_EQ(model_->channelsAndMasks().maskViewLayerId(), layer_) << "switching targeting on starts nothing";
  model_->channelsAndMasks().setMaskTargeted(false);
  EXPECT_EQ(model_->channelsAndMasks().maskViewLayerId(), 0u);
  EXPECT_EQ(canvas_->compositor.shown_mask_layer(), 0u);
}

}  // namespace

}  // namespace skiabridge
