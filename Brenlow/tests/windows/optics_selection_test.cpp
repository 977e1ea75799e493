// Filter ▸ Optics over a window's Layers palette: Auto-Align Layers and
// Focus Stacking take the layers selected in the list when two or more are,
// the reference being the bottom-most of them, and every visible pixel layer
// otherwise.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "Brenlow/doc-manager/WexoDocManager.h"
#include "Brenlow/doc-manager/WexoRasterCommandRoads.h"
#include "Brenlow/models/window-controller/WexoOpticsCommands.h"
#include "Brenlow/doc-manager/WexoDivuzLayersVM.h"
#include "Brenlow/tests/qt_test_app.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/raster-facade/layer_commands.h"
#include "platform/main_queue.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-engine/document/pixel_layer.h"
#include "Brenlow/doc-manager/WexoWindowRoads.h"

namespace brenlow {
namespace {

// Builds a document whose layers show one made-up scene at known offsets, so the right result of
// each optics command can be worked out by hand. The fixture paints the Background and layers A, B
// and C and refreshes the palette's list; a test then selects rows in the list's view model, runs
// a command and reads back layer bounds, stacking order or pixels. Selection and layers are joined
// by the layer ids kept in the fixture, so the list must be refreshed after the layers are made.
constexpr int kOpticsW = 128, kOpticsH = 96;

// Blobs of grain, the same scene in every layer seen moved by (dx, dy).
std::uint8_t scene(int x, int y) {
  // Cells are 3 pixels wide. The 4096 keeps the dividend positive for the shifted coordinates: -3
  // falls in cell 1364 and 0 in cell 1365, whereas plain division rounds toward zero and would
  // merge -2 to 2 into one cell.
  const auto cell = [](int v) { return static_cast<std::uint32_t>((v + 4096) / 3); };
  // Unsigned arithmetic wraps by definition, so the hash is the same on every run and platform.
  const std::uint32_t h = (cell(x) * 73856093u ^ cell(y) * 19349663u) * 2654435761u;
  // Gives values from 40 to 209, clear of both black and white.
  return static_cast<std::uint8_t>(40 + (h >> 16) % 170);
}

class OpticsSelection : public ::testing::Test {
 protected:
  void SetUp() override {
    ensure_qt_test_application();
    controller_ = std::make_shared<WexoDocManager>();
    std::string error;
    ASSERT_TRUE(controller_->raster().ensure_divuz_model().files().newDocumentWithWidth(kOpticsW, kOpticsH, 72, 3, 1,
                                                                                        0xFFFFFF, &error))
        << error;
    platform::drain_main_queue();
    skiabridge::RasterSession& model = *controller_->raster().divuz_model();
    background_ = model.layers().activeLayerId();
    paint(background_, 0, 0);
    // A layer painted with (dx, dy) shows its content that far right and down, so aligning it to
    // an unmoved layer must shift it by the opposite amount.
    for (const auto& [name, dx, dy] : {std::tuple{"A", 0, 0}, std::tuple{"B", -5, 4}, std::tuple{"C", 3, 2}}) {
      const std::uint64_t id = model.layers().newLayer(name, "", -1, &error);
      ASSERT_NE(id, 0u) << error;
      paint(id, dx, dy);
      ids_.push_back(id);
    }
    controller_->palettes().divuz_layers().refreshNow();
  }
  // The controller goes first and the queue is drained after it, so work still queued at that
  // point runs here and not during the next test.
  void TearDown() override {
    controller_.reset();
    platform::drain_main_queue();
  }

  // The scene moved by (dx, dy) in every colour plane of the layer.
  void paint(std::uint64_t id, int dx, int dy) {
    // The cast is unchecked and holds because this fixture only looks up pixel layers. A null from
    // find stays null through it and is caught by the next line.
    auto* layer =
        static_cast<photodoc::PixelLayer*>(controller_->raster().divuz_model()->divuzDocument()->layers.find(id));
    ASSERT_NE(layer, nullptr);
    for (photodoc::Plane8& plane : layer->planes)
      for (int y = 0; y < plane.rows; ++y)
        for (int x = 0; x < plane.cols; ++x) plane.row(y)[x] = scene(x - dx, y - dy);
    // Makes the whole layer opaque where it has an alpha plane, so that its painted pixels count
    // everywhere.
    if (layer->alpha) layer->alpha->fill(255);
  }
  // Returned by value, so a rectangle taken before a command keeps the old position for
  // comparison.
  photodoc::IRect bounds(std::uint64_t id) {
    return static_cast<const photodoc::PixelLayer*>(
               controller_->raster().divuz_model()->divuzDocument()->layers.find(id))
        ->bounds;
  }
  WexoOpticsCommands& optics() { return controller_->roads().raster_command_roads().opticsCommands(); }

  std::shared_ptr<WexoDocManager> controller_;
  std::uint64_t background_ = 0;
  std::vector<std::uint64_t> ids_;  // A, B, C, bottom first
};

// C is selected before A, yet A comes first in the result: the ids follow the stacking order, not
// the order of the clicks.
TEST_F(OpticsSelection, the_list_selection_names_the_layers_bottom_first_and_one_row_names_none) {
  WexoDivuzLayersVM& vm = controller_->palettes().divuz_layers();
  const auto [a, b, c] = std::tuple{ids_[0], ids_[1], ids_[2]};
  vm.selectOnly(c);
  EXPECT_TRUE(optics().opticsLayerIds().empty()) << "one row: every visible pixel layer";
  vm.toggleSelection(a);
  EXPECT_EQ(optics().opticsLayerIds(), (std::vector<std::uint64_t>{a, c}));
  vm.toggleSelection(background_);
  EXPECT_EQ(optics().opticsLayerIds(), (std::vector<std::uint64_t>{background_, a, c}))
      << "the Background is a frame like any other";
  vm.selectOnly(b);
  EXPECT_TRUE(optics().opticsLayerIds().empty());
}

TEST_F(OpticsSelection, auto_align_moves_only_the_selected_layers_onto_the_bottom_one) {
  WexoDivuzLayersVM& vm = controller_->palettes().divuz_layers();
  const auto [a, b, c] = std::tuple{ids_[0], ids_[1], ids_[2]};
  const photodoc::IRect bBefore = bounds(b);
  vm.selectOnly(c);
  vm.toggleSelection(a);
  optics().applyAutoAlign({}, 2);
  // A is the lower of the two and so the reference, which stays where it was.
  EXPECT_EQ(bounds(a).left, 0);
  EXPECT_EQ(bounds(a).top, 0);
  EXPECT_EQ(bounds(c).left, -3) << "C is laid back over A";
  EXPECT_EQ(bounds(c).top, -2);
  EXPECT_EQ(bounds(b).left, bBefore.left) << "B was not selected";
  EXPECT_EQ(bounds(b).top, bBefore.top);
  EXPECT_EQ(controller_->raster().divuz_model()->undoLabel(), "Auto-Align Layers");

  // One row selected: every visible pixel layer, the Background the reference.
  vm.selectOnly(b);
  optics().applyAutoAlign({}, 4);
  // B was painted at (-5, 4), so laying it over the unmoved Background shifts it by +5 and -4.
  EXPECT_EQ(bounds(b).left, bBefore.left + 5);
  EXPECT_EQ(bounds(b).top, bBefore.top - 4);
}

TEST_F(OpticsSelection, focus_stacking_fuses_the_selected_frames_above_the_top_most_of_them) {
  WexoDivuzLayersVM& vm = controller_->palettes().divuz_layers();
  skiabridge::RasterSession& model = *controller_->raster().divuz_model();
  const auto [a, b, c] = std::tuple{ids_[0], ids_[1], ids_[2]};
  vm.selectOnly(a);
  vm.toggleSelection(background_);
  optics().applyFocusStack({false, 3, 1.0}, 2);
  // The command leaves its new layer active, which is how the test finds it. The expected stack is
  // Background, A, Focus Stack, B, C.
  const std::uint64_t fused = model.layers().activeLayerId();
  ASSERT_NE(fused, a);
  EXPECT_EQ(model.activeLayerName(), "Focus Stack");
  EXPECT_EQ(model.layers().layerBelow(fused), a) << "above the top-most selected frame, below B and C";
  EXPECT_EQ(model.layers().layerBelow(b), fused);
  (void)c;
  // The Background and A hold the same scene, so the fusion is that scene.
  const auto* layer = static_cast<const photodoc::PixelLayer*>(model.divuzDocument()->layers.find(fused));
  ASSERT_NE(layer, nullptr);
  // Counts pixels that differ by more than one level, which leaves room for rounding in the
  // fusion. One plane is enough, since the frames hold the same values in every plane.
  int off = 0;
  for (int y = 0; y < kOpticsH; ++y)
    for (int x = 0; x < kOpticsW; ++x)
      if (std::abs(layer->planes[0].row(y)[x] - scene(x, y)) > 1) ++off;
  EXPECT_EQ(off, 0) << "B and C, moved elsewhere, were left out";
}

}  // namespace
}  // namespace brenlow
