// The Histogram, Scopes, Levels and HSL Curves palettes' models over real
// raster documents: what they count and show, one refresh per burst and none
// while hidden, and edits that end as the matching commands do.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Brenlow/doc-manager/WexoDocManager.h"
#include "Brenlow/dialogs/WexoErrorWindow.h"
#include "Brenlow/doc-manager/WexoHSLCurvesVM.h"
#include "Brenlow/doc-manager/WexoHistogramVM.h"
#include "Brenlow/doc-manager/WexoLevelsVM.h"
#include "Brenlow/doc-manager/WexoRasterCommandRoads.h"
#include "Brenlow/doc-manager/WexoScopesVM.h"
#include "Brenlow/models/adjustments/adjustment_layer_params.h"
#include "Brenlow/models/window-controller/WexoAdjustCommands.h"
#include "Brenlow/tests/qt_test_app.h"
#include "SkiaBridge/raster-facade/adjustment_layer_filters.h"
#include "SkiaBridge/raster-facade/adjustments_job.h"
#include "SkiaBridge/raster-facade/channels_and_masks.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/raster-facade/layer_commands.h"
#include "SkiaBridge/raster-facade/modes_and_profiles.h"
#include "SkiaBridge/values/WexoDivuzConvertOptions.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/raster_session.h"
#include "SkiaBridge/raster-facade/selection_job.h"
#include "platform/main_queue.h"
#include "platform/timer.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-engine/document/pixel_layer.h"
#include "testing/preview_canvas.h"
#include "Brenlow/doc-manager/WexoWindowRoads.h"

namespace brenlow {
namespace {

using namespace std::chrono_literals;

// A 32 x 16 RGB document whose red runs along x, green along y and blue is
// their sum: every channel has a known histogram.
std::shared_ptr<WexoDocManager> pattern_document(int mode = 3) {
  // Mode 3 gives an RGB document and mode 1 a Grayscale one. The tests bind the returned manager
  // and reach its raster session through it, so they must keep the pointer while they use the
  // session.
  auto controller = std::make_shared<WexoDocManager>();
  std::string error;
  EXPECT_TRUE(
      controller->raster().ensure_divuz_model().files().newDocumentWithWidth(32, 16, 72, mode, 1, 0xFFFFFF, &error))
      << error;
  photodoc::PixelLayer* layer = controller->raster().divuz_model()->divuzDocument()->background_layer();
  // The loop follows the layer's own plane count, so a Grayscale document gets the x ramp alone.
  // In RGB each red value x * 8 fills a column of 16 pixels and each green value y * 16 a row of
  // 32. Blue wraps at 256: the last pixel is 248 + 240 = 488, stored as 232.
  for (std::size_t c = 0; c < layer->planes.size(); ++c) {
    for (int y = 0; y < 16; ++y) {
      std::uint8_t* row = layer->planes[c].row_to_write(y);
      for (int x = 0; x < 32; ++x) row[x] = static_cast<std::uint8_t>(c == 0 ? x * 8 : c == 1 ? y * 16 : (x * 8 + y * 16) % 256);
    }
  }
  // Whatever creating the document queued runs here, so that it can't arrive later and disturb a
  // test that counts refreshes.
  platform::drain_main_queue();
  return controller;
}

// Copies cols bytes from each row of one plane of the background layer. Layers above the
// background never show in the result, so this compares stored pixels and not the composite.
std::vector<std::uint8_t> plane_bytes(WexoDocManager& controller, std::size_t c) {
  const photodoc::PixelLayer* layer = controller.raster().divuz_model()->divuzDocument()->background_layer();
  std::vector<std::uint8_t> out;
  for (int y = 0; y < layer->planes[c].rows; ++y) {
    const std::uint8_t* row = layer->planes[c].row(y);
    out.insert(out.end(), row, row + layer->planes[c].cols);
  }
  return out;
}

// The palette models are process-wide objects reached through shared(), so what one test leaves in
// them would be seen by the next. The fixture replaces their visibility checks with one flag,
// binds nothing itself, and undoes the shared state in TearDown.
class TonePalettes : public ::testing::Test {
 protected:
  void SetUp() override {
    ensure_qt_test_application();
    // The old checks are saved in the order visibility() lists them, and TearDown puts them back
    // by the same index.
    for (std::function<bool()>* visible : visibility()) {
      saved_.push_back(*visible);
      *visible = [shown = shown_] { return *shown; };
    }
    WexoLevelsVM::shared().handKeyboardToDocument = nullptr;
    controller_ = pattern_document();
  }
  void TearDown() override {
    // Each model must let go of this test's document and refresh without one before the next test
    // binds its own. This happens while the fixture's visibility checks are still installed.
    for (WexoRasterPaletteVM* vm : std::initializer_list<WexoRasterPaletteVM*>{
             &WexoHistogramVM::shared(), &WexoScopesVM::shared(), &WexoLevelsVM::shared(), &WexoHSLCurvesVM::shared()}) {
      vm->doc.reset();
      vm->refreshNow();
    }
    for (std::size_t i = 0; i < saved_.size(); ++i) *visibility()[i] = saved_[i];
    // The scopes test swaps this function for one that reads a local variable. Setting the steady
    // clock here as well keeps the next test from inheriting that function when a failed ASSERT
    // ends the scopes test early.
    WexoScopesVM::shared().now = [] {
      return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    };
    // Curve points live in the shared model rather than in the document, so without this the
    // points of one test would still be there when the next one starts.
    WexoHSLCurvesVM::shared().curves.set({});
    WexoHSLCurvesVM::shared().seededLayer = 0;
    WexoHSLCurvesVM::shared().endPreview();
    controller_.reset();
    platform::drain_main_queue();
  }
  // Looks the session up on every call, so after a test assigns another document to controller_ it
  // returns the new one. A reference taken before such a change still belongs to the old document.
  skiabridge::RasterSession& model() { return *controller_->raster().divuz_model(); }

  // SetUp and TearDown pair these pointers with saved_ by position, so the order must be the same
  // on every call.
  static std::vector<std::function<bool()>*> visibility() {
    return {&WexoHistogramVM::shared().paletteVisible, &WexoScopesVM::shared().paletteVisible,
            &WexoLevelsVM::shared().paletteVisible, &WexoHSLCurvesVM::shared().paletteVisible};
  }
  // Shared with the models' visibility checks, which outlive the fixture.
  std::shared_ptr<bool> shown_ = std::make_shared<bool>(true);
  std::vector<std::function<bool()>> saved_;
  std::shared_ptr<WexoDocManager> controller_;
};

TEST_F(TonePalettes, histogram_counts_every_channel_of_the_composite_and_the_selection_when_short_of_the_image) {
  WexoHistogramVM& vm = WexoHistogramVM::shared();
  vm.setDoc(controller_);
  ASSERT_EQ(vm.channelTitles(), (std::vector<std::string>{"Gray", "Red", "Green", "Blue"}));
  ASSERT_EQ(vm.histograms().size(), 4u);
  // Index 0 is the gray composite, so red is 1 and green is 2. Column x holds the red value x * 8
  // in all 16 rows, which gives that bin 16 pixels.
  for (int x = 0; x < 32; ++x) EXPECT_EQ(vm.histograms()[1][static_cast<std::size_t>(x * 8)], 16u) << "red " << x;
  for (int y = 0; y < 16; ++y) EXPECT_EQ(vm.histograms()[2][static_cast<std::size_t>(y * 16)], 32u) << "green " << y;
  EXPECT_FALSE(vm.restrictedToSelection());
  // The statistics are taken from the bins: 32 * 16 = 512 pixels in the whole image, and 8 * 16 =
  // 128 once the selection below narrows the count.
  EXPECT_EQ(histogramStatisticsText(vm.histograms()[1]).pixels, "512");
  vm.selectBand(3);
  EXPECT_EQ(vm.currentBins(), vm.histograms()[3]) << "choosing a channel needs no count";

  std::string error;
  ASSERT_TRUE(model().selection().selectRect({0, 0, 8, 16}, 0, 0, false, &error)) << error;
  // Counts now instead of waiting for the delayed refresh that a selection change would otherwise
  // bring.
  vm.refreshForced();
  EXPECT_TRUE(vm.restrictedToSelection());
  EXPECT_EQ(histogramStatisticsText(vm.histograms()[1]).pixels, "128");
  EXPECT_EQ(vm.histograms()[1][0], 16u);
  // Column 8 is the first one outside the rectangle and is the sole source of the red value 8 * 8
  // = 64, so a selection one column too wide would fail here.
  EXPECT_EQ(vm.histograms()[1][64], 0u) << "columns 8 and up are outside";
  ASSERT_TRUE(model().selection().selectAll(&error)) << error;
  vm.refreshForced();
  EXPECT_FALSE(vm.restrictedToSelection()) << "a selection of the whole image counts as none";

  // A Grayscale document shortens the titles: the fourth choice goes back to the first.
  std::shared_ptr<WexoDocManager> gray = pattern_document(1);
  vm.setDoc(gray);
  EXPECT_EQ(vm.channelTitles(), (std::vector<std::string>{"Gray"}));
  // Band 3 was chosen above and has no counterpart in a one-channel list. Binding must bring the
  // index back into range, or currentBins would look past the end.
  EXPECT_EQ(vm.selectedBand(), 0);
  vm.setDoc(nullptr);
  EXPECT_FALSE(vm.isDivuz());
  // Without a document there is still one channel of 256 zeros, so a view can read the bins
  // without a special case.
  EXPECT_EQ(vm.histograms(), (std::vector<std::vector<std::uint32_t>>{std::vector<std::uint32_t>(256, 0)}));
}

TEST_F(TonePalettes, histogram_counts_once_per_burst_and_not_at_all_while_hidden) {
  // Timers run on this hand-driven clock, so the advances below are exact and the test doesn't
  // depend on the machine's speed.
  platform::ManualTimerClock clock;
  WexoHistogramVM& vm = WexoHistogramVM::shared();
  vm.setDoc(controller_);
  const std::uint64_t passes = vm.countPasses();
  std::string error;
  // Six changes 20 ms apart span 120 ms. Each must restart the wait: a delay measured from the
  // first change, and short enough to pass the check after the loop, would already have run out
  // inside it.
  for (int i = 0; i < 6; ++i) {
    ASSERT_TRUE(model().selection().selectRect({0, 0, 4.0 + i, 4}, 0, 0, false, &error)) << error;
    platform::drain_main_queue();
    clock.advance(20ms);
  }
  EXPECT_EQ(vm.countPasses(), passes) << "no count while changes keep coming";
  EXPECT_TRUE(vm.refreshPending()) << "the selection changes reached the palette";
  // The last change is now 20 + 60 = 80 ms old, so the delay has to be longer than 20 ms and no
  // longer than 80 ms. The six changes together cost a single count.
  clock.advance(60ms);
  EXPECT_EQ(vm.countPasses(), passes + 1);
  *shown_ = false;
  // 100 ms is more than the delay allows, so a visible palette would have counted. A hidden one
  // just remembers that its numbers are stale.
  controller_->raster().divuz_document_did_change();
  clock.advance(100ms);
  EXPECT_EQ(vm.countPasses(), passes + 1);
  EXPECT_TRUE(vm.stale());
  // Shown again: the palette's show event binds, which counts at once.
  platform::drain_main_queue();
  *shown_ = true;
  // Binding the document that is already bound must still count when the numbers are stale. The
  // queue was drained while the palette was hidden, so this one extra pass comes from the binding.
  vm.setDoc(controller_);
  EXPECT_EQ(vm.countPasses(), passes + 2);
  EXPECT_FALSE(vm.stale());
  // Another window's change while one is bound changes nothing.
  std::shared_ptr<WexoDocManager> other = pattern_document();
  vm.documentDidChange(other);
  clock.advance(100ms);
  EXPECT_EQ(vm.countPasses(), passes + 2);
  EXPECT_EQ(vm.boundDoc(), controller_);
}

TEST_F(TonePalettes, levels_bands_keep_their_order_as_handles_and_stored_values_move) {
  using F = LevelsControlField;
  // A default band changes nothing. Band values are written in the order black, gray, white, low,
  // high, gamma, with gamma in hundredths, so 100 means 1.0.
  const WexoAdjLevelsBandValue identity;
  struct Case {
    const char* what;
    WexoAdjLevelsBandValue band;
    F field;
    std::int32_t value;
    // The expected band after the move. The gray and gamma columns are compared only in the rows
    // that move gray, so in the other rows they are not checked.
    std::int32_t black, gray, white, low, high, gamma;
  };
  WexoAdjLevelsBandValue lowWhite = identity;
  // The ceiling for black is white - 2, which is 0 here, so the requested 50 ends at 0.
  lowWhite.whiteLevel = 2;
  WexoAdjLevelsBandValue highBlack = identity;
  // The floor for white would be 254 + 2 = 256, past the largest level, so white stops at 255 and
  // the usual gap of two is given up.
  highBlack.blackLevel = 254;
  const Case cases[] = {
      {"black stops two below white", identity, F::black, 300, 253, 254, 255, 0, 255, 100},
      {"black stays 0 under a white below 3", lowWhite, F::black, 50, 0, 1, 2, 0, 255, 100},
      {"white stops two above black", identity, F::white, 1, 0, 1, 2, 0, 255, 100},
      {"white is 255 over a black above 253", highBlack, F::white, 10, 254, 128, 255, 0, 255, 100},
      {"gray stays strictly inside", identity, F::gray, 255, 0, 254, 255, 0, 255, 10},
      {"gray in the middle is gamma 1", identity, F::gray, 128, 0, 128, 255, 0, 255, 100},
      {"low never passes high", identity, F::low, 300, 0, 128, 255, 255, 255, 100},
      {"high never passes low", WexoAdjLevelsBandValue{0, 128, 255, 100, 255, 100}, F::high, 40, 0, 128, 255, 100, 100, 100},
  };
  for (const Case& c : cases) {
    const WexoAdjLevelsBandValue b = levelsBandWithLevel(c.band, c.field, c.value);
    EXPECT_EQ(b.blackLevel, c.black) << c.what;
    EXPECT_EQ(b.whiteLevel, c.white) << c.what;
    EXPECT_EQ(b.lowLevel, c.low) << c.what;
    EXPECT_EQ(b.highLevel, c.high) << c.what;
    if (c.field == F::gray) {
      EXPECT_EQ(b.grayLevel, c.gray) << c.what;
      EXPECT_EQ(b.gamma, c.gamma) << c.what;
    }
  }
  // Stored values outside the rules are shown inside them.
  const struct {
    const char* what;
    WexoAdjLevelsBandValue stored;
  } stored[] = {
      {"white below black", {200, 128, 100, 0, 255, 100}},
      {"everything beyond 255", {400, 500, 600, 300, 900, 100000}},
      {"negative levels and gamma", {-5, -5, -5, -10, -3, -7}},
      {"high below low", {0, 128, 255, 200, 20, 100}},
  };
  for (const auto& s : stored) {
    // The clamped band is handed to the same validator that guards stored values, so this table
    // needs no expected numbers and follows the validator if its rules change.
    const WexoAdjLevelsBandValue b = clampedLevelsBand(s.stored);
    std::string error;
    WexoLevelsValues values;
    values.bands = {b};
    EXPECT_TRUE(values.validate(&error)) << s.what << ": " << error;
  }
}

TEST_F(TonePalettes, levels_on_a_pixel_layer_ends_as_the_levels_command_on_a_duplicate_and_returns_to_identity) {
  // The twin starts with the same pixels and takes the plain command, which makes it the reference
  // for what the palette's gesture must leave behind.
  std::shared_ptr<WexoDocManager> twin = pattern_document();
  WexoLevelsVM& vm = WexoLevelsVM::shared();
  vm.setDoc(controller_);
  ASSERT_EQ(vm.target().kind, WexoLevelsVM::Target::Kind::pixel);
  ASSERT_EQ(vm.channelTitles().size(), 4u);
  vm.selectBand(1);
  // Both moves belong to one gesture: the second builds on the band the first one left, and
  // nothing is written to the undo history until dragEnded.
  vm.dragChanged(LevelsControlField::white, 180);
  vm.dragChanged(LevelsControlField::black, 20);
  EXPECT_TRUE(vm.isEditing);
  // The values must be read before the release, because on a pixel layer dragEnded puts the
  // palette back at identity.
  const WexoLevelsValues values = vm.currentValues();
  const std::int64_t steps = model().undoCursor();
  vm.dragEnded();
  EXPECT_FALSE(vm.isEditing);
  EXPECT_EQ(model().undoCursor(), steps + 1);
  EXPECT_EQ(vm.displayedBand(), WexoAdjLevelsBandValue{}) << "a pixel target is back at identity";
  ASSERT_TRUE(twin->roads().raster_command_roads().adjustCommands().applyLevels(values, true));
  for (std::size_t c = 0; c < 3; ++c) EXPECT_EQ(plane_bytes(*controller_, c), plane_bytes(*twin, c)) << "plane " << c;
  // Two documents that were both left alone would also be equal, so this makes sure the levels
  // really changed the red plane.
  EXPECT_NE(plane_bytes(*controller_, 0), plane_bytes(*pattern_document(), 0));
}

TEST_F(TonePalettes, levels_on_a_targeted_mask_changes_the_mask_with_the_band_being_edited) {
  std::string error;
  const std::uint64_t layer = model().layers().newLayer("Masked", "", -1, &error);
  ASSERT_NE(layer, 0u) << error;
  ASSERT_TRUE(model().channelsAndMasks().addMask(layer, 0, &error)) << error;
  model().channelsAndMasks().setMaskTargeted(true);
  // 1 is the paint target for a layer's mask; the preview test below expects 2 for an alpha
  // channel.
  ASSERT_EQ(model().channelsAndMasks().activePaintTarget(), 1);
  const photodoc::Layer* masked = model().divuzDocument()->layers.find(layer);
  ASSERT_TRUE(masked && masked->mask);
  // The check works for a mask that starts white or black. White must follow the new high level,
  // 255 to 200, while black stays at the low level, 0, even though high drops to 60.
  const std::uint8_t before = masked->mask->plane.row(0)[0];
  const std::vector<std::uint8_t> pixels = plane_bytes(*controller_, 0);
  WexoLevelsVM& vm = WexoLevelsVM::shared();
  vm.setDoc(controller_);
  ASSERT_EQ(vm.target().kind, WexoLevelsVM::Target::Kind::pixel);
  vm.selectBand(2);  // green: its band, not the composite's
  vm.dragChanged(LevelsControlField::high, before == 255 ? 200 : 60);
  vm.dragEnded();
  // The layer is looked up again because the edit may have replaced it; the pointer from before
  // the drag is not relied on.
  masked = model().divuzDocument()->layers.find(layer);
  EXPECT_EQ(masked->mask->plane.row(0)[0], before == 255 ? 200 : 0) << "the mask took the band";
  EXPECT_EQ(plane_bytes(*controller_, 0), pixels) << "the background's pixels stay";
}

TEST_F(TonePalettes, levels_previews_a_targeted_mask_or_channel_as_the_release_writes_it) {
  struct Case {
    const char* name;
    int mode;
    bool mask;  // else an alpha channel shown alone
    // An index into the palette's titles. In RGB the composite comes first, so 2 is green, whereas
    // 2 is b in Lab and 1 is the second channel in Multichannel.
    std::int64_t band;
  };
  const Case cases[] = {
      {"RGB mask, green band", 3, true, 2},
      {"Lab alpha channel, b band", 5, false, 2},
      {"Multichannel alpha channel, second band", 6, false, 1},
  };
  WexoLevelsVM& vm = WexoLevelsVM::shared();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    // The Multichannel case starts as an RGB document and is converted below. Assigning
    // controller_ also makes model() answer for this case's document.
    controller_ = pattern_document(c.mode == 6 ? 3 : c.mode);
    if (c.mode == 6) {
      ASSERT_TRUE(model().modes().convertToMode(6, {}, &error)) << error;
      ASSERT_EQ(model().channelCount(), 3);
    }
    auto canvas = std::make_shared<skiabridge::PreviewCanvas>();
    // The document manager makes its session as the full model.
    auto session = std::static_pointer_cast<skiabridge::WexoDivuzModel>(controller_->raster().divuz_model());
    ASSERT_TRUE(session);
    session->bindToSkiaView(canvas);
    photodoc::DivuzDocument& doc = *model().divuzDocument();
    std::uint64_t masked = 0;
    if (c.mask) {
      // A copy over the background with a mask that hides half of it.
      masked = model().layers().duplicateLayer(doc.background_layer()->id, nullptr, &error);
      ASSERT_NE(masked, 0u) << error;
      auto* top = dynamic_cast<photodoc::PixelLayer*>(doc.layers.find(masked));
      ASSERT_TRUE(top);
      // The copy is inverted so that it differs from the background beneath it. With two equal
      // layers a change of the mask would leave the frame as it was, and the preview check would
      // prove nothing.
      for (photodoc::Plane8& plane : top->planes)
        for (int y = 0; y < plane.rows; ++y)
          for (int x = 0; x < plane.cols; ++x) plane.row_to_write(y)[x] = static_cast<std::uint8_t>(255 - plane.row(y)[x]);
      ASSERT_TRUE(model().channelsAndMasks().addMask(masked, 0, &error)) << error;
      model().channelsAndMasks().setMaskTargeted(true);
      ASSERT_EQ(model().channelsAndMasks().activePaintTarget(), 1);
    } else {
      ASSERT_TRUE(model().channelsAndMasks().newAlphaChannel("Alpha 1", &error)) << error;
      photodoc::Plane8& alpha = doc.alpha_channels[0].plane;
      // The ramp gives the channel 32 different levels, so a scaled result can be told from one
      // constant fill. Column 10 holds 80, the value checked after the release.
      for (int y = 0; y < alpha.rows; ++y)
        for (int x = 0; x < alpha.cols; ++x) alpha.row(y)[x] = static_cast<std::uint8_t>(x * 8);
      // The channel just added is the last in the list; its row is what makes it the active
      // channel, with the composite out of view.
      model().channelsAndMasks().setActiveChannel(model().channelsAndMasks().channels().back().row);
      ASSERT_EQ(model().channelsAndMasks().activePaintTarget(), 2);
    }
    const std::vector<std::uint8_t> before = canvas->frame(doc);
    vm.setDoc(controller_);
    ASSERT_EQ(vm.target().kind, WexoLevelsVM::Target::Kind::pixel);
    ASSERT_GT(vm.channelTitles().size(), static_cast<std::size_t>(c.band));
    vm.selectBand(c.band);
    vm.dragChanged(LevelsControlField::high, 150);
    // Taken while the drag is still open, so it shows the preview and not a stored result. The
    // same frame is the reference after dragEnded.
    const std::vector<std::uint8_t> previewed = canvas->frame(doc);
    EXPECT_NE(previewed, before) << "the drag shows on the target";
    vm.dragEnded();
    EXPECT_EQ(model().undoLabel(), "Levels");
    EXPECT_EQ(canvas->frame(doc), previewed) << "the frame the release leaves";
    if (c.mask) {
      // With low at 0 and high at 150, a fully white mask value of 255 comes out as 150.
      EXPECT_EQ(doc.layers.find(masked)->mask->value_at(3, 3), 150) << "the band being edited";
    } else {
      // The high level scales the channel by 150 / 255. For 80 that is (12000 + 127) / 255 = 47 in
      // integer division, where adding 127 rounds to the nearest level.
      EXPECT_EQ(doc.alpha_channels[0].plane.row(3)[10], (80 * 150 + 127) / 255) << "the band being edited";
    }
  }
}

TEST_F(TonePalettes, levels_on_a_levels_layer_stores_one_step_per_gesture_and_shows_stored_values_in_range) {
  WexoLevelsVM& vm = WexoLevelsVM::shared();
  std::string error;
  WexoLevelsValues stored;
  // The second band is stored with white at 10 below black at 240, so the palette has to bring it
  // into range for display.
  stored.bands = {{0, 128, 255, 0, 255, 100}, {240, 128, 10, 0, 255, 100}};
  const std::uint64_t layer = model().adjustments().newAdjustmentLayer("levels", levelsBandRows(stored, 3, 4), "", &error);
  ASSERT_NE(layer, 0u) << error;
  vm.setDoc(controller_);
  // A new adjustment layer becomes the active one, so the palette edits the layer's own values
  // instead of pixels.
  ASSERT_EQ(vm.target(), (WexoLevelsVM::Target{WexoLevelsVM::Target::Kind::adjustment, layer}));
  vm.selectBand(1);
  const WexoAdjLevelsBandValue shown = vm.displayedBand();
  // Black + 1 must be below white, which is the same gap of at least two that the handles keep.
  EXPECT_LT(shown.blackLevel + 1, shown.whiteLevel) << "white below black is not shown as stored";
  vm.selectBand(0);
  const std::int64_t steps = model().undoCursor();
  vm.dragChanged(LevelsControlField::white, 200);
  vm.dragEnded();
  EXPECT_EQ(model().undoCursor(), steps + 1);
  EXPECT_EQ(model().undoLabel(), "Levels Layer");
  EXPECT_EQ(vm.displayedBand().whiteLevel, 200) << "an adjustment target keeps its values";
  // Releasing at the value already stored must not add an undo step that changes nothing.
  vm.dragChanged(LevelsControlField::white, 200);
  vm.dragEnded();
  EXPECT_EQ(model().undoCursor(), steps + 1) << "an unchanged release makes no step";
  // The refresh reads the layer again, so a value of 200 after it shows that the release stored it
  // and didn't just leave it in the palette.
  vm.refreshForced();
  EXPECT_EQ(vm.displayedBand().whiteLevel, 200);
  vm.reset();
  // The first drag made one step, the unchanged release none and the reset one, which makes two.
  EXPECT_EQ(model().undoCursor(), steps + 2);
  vm.refreshForced();
  EXPECT_EQ(vm.displayedBand(), WexoAdjLevelsBandValue{});
}

TEST_F(TonePalettes, hsl_curves_apply_on_pixels_or_live_in_a_layer_with_blocks_of_their_points) {
  WexoHSLCurvesVM& vm = WexoHSLCurvesVM::shared();
  vm.setDoc(controller_);
  ASSERT_EQ(vm.target().kind, WexoHSLCurvesVM::Target::Kind::pixel);
  EXPECT_TRUE(vm.canApply());
  EXPECT_EQ(vm.paramsData().size(), 6156u) << "no points: header and six tables";
  vm.addPoint(0.2, 0.8);
  vm.addPoint(0.6, 0.4);
  // Each point adds 12 bytes to the block, so two points bring it to 6180.
  EXPECT_EQ(vm.paramsData().size(), 6156u + 2 * 12);
  vm.select(1);
  // Input is x * 360, so 0.6 reads 216. Output is (y - 0.5) * 180, so 0.4 reads -18 and the middle
  // of the graph reads 0.
  EXPECT_EQ(vm.inputText(), "216.00");
  EXPECT_EQ(vm.outputText(), "-18.00");
  // Hue is a circle, so input wraps: 370 becomes 10 and -90 becomes 270. At 10 / 360 the point
  // lies left of the first one, at 0.2, and still keeps index 1, so the list is not re-sorted by
  // x.
  vm.commitInput("370");
  EXPECT_NEAR(vm.currentCurve()[1].x, 10.0 / 360, 1e-12);
  vm.commitInput("-90");
  EXPECT_NEAR(vm.currentCurve()[1].x, 270.0 / 360, 1e-12);
  // Output is clamped rather than wrapped: -120 lies below the -90 that y = 0 stands for, so y
  // stops at 0.
  vm.commitOutput("-120");
  EXPECT_EQ(vm.currentCurve()[1].y, 0.0);
  // A decimal comma is accepted as well as a point: 12,5 is read as 12.5.
  vm.commitOutput("12,5");
  EXPECT_NEAR(vm.currentCurve()[1].y, 12.5 / 180 + 0.5, 1e-12);
  vm.deletePoint(0);
  // Removing point 0 moves the selected point from index 1 to 0, so the selection has to follow it
  // down.
  EXPECT_EQ(vm.selected(), std::optional<std::size_t>(0)) << "the same point stays selected";
  vm.setMode(WexoHSLCurveMode::hueVsSat);
  EXPECT_FALSE(vm.selected());

  // The new layer carries the pending curves and is targeted without reloading.
  const std::optional<std::uint64_t> layer = vm.createLayer();
  ASSERT_TRUE(layer);
  vm.refreshHistograms();
  ASSERT_EQ(vm.target(), (WexoHSLCurvesVM::Target{WexoHSLCurvesVM::Target::Kind::adjustment, *layer}));
  // Kept to compare with the curves that are read back from the layer further down.
  const WexoHSLCurveSet edited = vm.curves();
  EXPECT_EQ(vm.curves()[0].size(), 1u);
  // A pixel layer afterwards resets them; the layer again loads its stored points.
  const std::uint64_t background = model().divuzDocument()->background_layer()->id;
  ASSERT_TRUE(model().layers().setActiveLayer(background));
  vm.refreshHistograms();
  EXPECT_EQ(vm.curves(), WexoHSLCurveSet{});
  ASSERT_TRUE(model().layers().setActiveLayer(*layer));
  vm.refreshHistograms();
  ASSERT_EQ(vm.curves()[0].size(), 1u);
  // These points have been through the layer's stored block, so they are compared to 1e-6, where
  // points still held in the palette matched to 1e-12.
  EXPECT_NEAR(vm.curves()[0][0].x, edited[0][0].x, 1e-6);
  EXPECT_NEAR(vm.curves()[0][0].y, edited[0][0].y, 1e-6);
  const std::int64_t steps = model().undoCursor();
  // On an adjustment layer a quick point is a complete edit and stores its own undo step, with no
  // release to follow.
  vm.addQuickPoint(0.5);
  EXPECT_EQ(model().undoCursor(), steps + 1);
  EXPECT_EQ(model().undoLabel(), "HSL Curves Layer");

  // Apply on pixels: one "HSL Curves" step, then neutral curves.
  ASSERT_TRUE(model().layers().setActiveLayer(background));
  vm.refreshHistograms();
  vm.setMode(WexoHSLCurveMode::hueVsHue);
  // An offset of 60 / 180 above the middle is an output of 60.
  vm.addPoint(0.5, 0.5 + 60.0 / 180);
  vm.setMode(WexoHSLCurveMode::satVsSat);
  vm.addPoint(0.2, 0.7);
  // The tables have to be copied before apply, which returns the curves to neutral.
  const std::vector<float> tables = vm.lookupTables();
  const std::int64_t before = model().undoCursor();
  vm.apply();
  EXPECT_EQ(model().undoCursor(), before + 1);
  EXPECT_EQ(model().undoLabel(), "HSL Curves");
  EXPECT_TRUE(vm.isIdentity());
  // The palette's pixels are the command's on a duplicate.
  std::shared_ptr<WexoDocManager> twin = pattern_document();
  std::string twinError;
  ASSERT_TRUE(twin->raster().divuz_model()->adjustments().hslCurvesWithTables(tables.data(), &twinError)) << twinError;
  // The adjustment layer made earlier is still above the background, but plane_bytes reads the
  // background alone, so it doesn't affect the comparison.
  for (std::size_t c = 0; c < 3; ++c) EXPECT_EQ(plane_bytes(*controller_, c), plane_bytes(*twin, c)) << "plane " << c;
}

TEST_F(TonePalettes, scopes_take_a_quick_composite_in_a_burst_and_settle_at_full_size) {
  platform::ManualTimerClock clock;
  WexoScopesVM& vm = WexoScopesVM::shared();
  // Starts so far ahead that the first pass can't fall within 0.3 s of anything the shared model
  // did earlier, so it is taken at the full limit.
  double now = 1e9;
  vm.now = [&now] { return now; };
  vm.setDoc(controller_);
  EXPECT_EQ(vm.lastLimit(), 2048);
  ASSERT_TRUE(vm.scopeImage());
  EXPECT_EQ(vm.srcW(), 32);
  EXPECT_EQ(vm.scopeImage()->height, 256) << "the quick waveform";
  const std::uint64_t generation = vm.scopeContentGen();
  // The model judges a burst by now and fires by the timer clock, so both must move. Every round
  // moves each by 0.1 s: long enough for a pass to run, short enough to keep that pass quick.
  for (int i = 0; i < 3; ++i) {
    controller_->raster().divuz_document_did_change();
    now += 0.1;
    clock.advance(40ms);
    clock.advance(60ms);
  }
  EXPECT_EQ(vm.scopeContentGen(), generation + 3);
  EXPECT_EQ(vm.lastLimit(), 1024) << "a pass within 0.3 s of the last is quick";
  EXPECT_TRUE(vm.settlePending());
  // Now both clocks pass the quiet period, and the pending settle pass replaces the quick result
  // with one at the full limit. That is the fourth new content.
  now += 0.4;
  clock.advance(400ms);
  EXPECT_EQ(vm.lastLimit(), 2048);
  EXPECT_EQ(vm.scopeContentGen(), generation + 4);
  vm.setKind(WexoScopeKind::vectorscope);
  ASSERT_TRUE(vm.scopeImage());
  EXPECT_EQ(vm.scopeImage()->width, 1024) << "512 points at scale 2";
  const auto image = vm.scopeImage();
  vm.setKind(WexoScopeKind::vectorscope);
  // The same image object must come back; rendering again would have made another one.
  EXPECT_EQ(vm.scopeImage(), image) << "the kind already shown renders nothing";
  *shown_ = false;
  controller_->raster().divuz_document_did_change();
  now += 1;
  clock.advance(100ms);
  EXPECT_TRUE(vm.stale());
  // Changing the kind draws another picture of the same pixels and doesn't count as new content.
  // The hidden palette took no pass either, so the number is still four past the start.
  EXPECT_EQ(vm.scopeContentGen(), generation + 4);
  // The clock goes back before the local it reads leaves scope. The kind is shared state that
  // TearDown doesn't touch, so it is set back here.
  vm.now = [] { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); };
  vm.setKind(WexoScopeKind::waveform);
}

TEST_F(TonePalettes, a_levels_layer_merges_down_into_the_layer_below_as_merge_visible_draws_it) {
  std::shared_ptr<WexoDocManager> twin = pattern_document();
  for (WexoDocManager* c : {controller_.get(), twin.get()}) {
    WexoLevelsValues values;
    values.bands = {{30, 128, 200, 10, 240, 100}, {0, 60, 120, 0, 255, 100}};
    // 115 is halfway between black at 30 and white at 200, which matches a gamma of 100; 128 would
    // not be the middle of that range.
    values.bands[0].grayLevel = 115;
    std::string error;
    ASSERT_NE(
        c->raster().divuz_model()->adjustments().newAdjustmentLayer("levels", levelsBandRows(values, 3, 4), "", &error),
        0u)
        << error;
  }
  std::string error;
  // Creating the adjustment layer made it active, so this is its id.
  const std::uint64_t adjustment = model().layers().activeLayerId();
  ASSERT_TRUE(model().layers().mergeDown(adjustment, &error)) << error;
  EXPECT_EQ(model().layerCount(), 1);
  EXPECT_EQ(model().undoLabel(), "Merge Down");
  ASSERT_TRUE(twin->raster().divuz_model()->layers().mergeVisible(&error)) << error;
  // Merging down writes the levels into the background and merging visible draws the composite;
  // with two layers both must reach the same bytes.
  for (std::size_t c = 0; c < 3; ++c) EXPECT_EQ(plane_bytes(*controller_, c), plane_bytes(*twin, c)) << "plane " << c;
  EXPECT_NE(plane_bytes(*controller_, 0), plane_bytes(*pattern_document(), 0)) << "the levels were drawn in";
}

TEST_F(TonePalettes, a_levels_block_keeps_its_channel_bands_to_the_mode_it_names) {
  WexoLevelsValues values;
  values.bands = {{0, 128, 255, 0, 255, 100}, {0, 60, 100, 0, 255, 100}, {0, 128, 255, 0, 180, 100}};
  // The same bands are written twice, once marked as RGB with 4 rows and once as CMYK with 5. Any
  // difference in the results below therefore comes from the mode and not from the values.
  const std::vector<std::uint8_t> rgb = levelsBandRows(values, 3, 4);
  const std::vector<std::uint8_t> cmyk = levelsBandRows(values, 4, 5);
  std::vector<std::uint8_t> planes[4];
  auto filtered = [&planes](const std::vector<std::uint8_t>& params) {
    const photodoc::PlanesFilterRef filter =
        skiabridge::adjustment_layer_planes_filter("levels", params, photodoc::Mode::CMYK, 4);
    EXPECT_TRUE(filter);
    std::vector<std::vector<std::uint8_t>> out(4);
    std::uint8_t* rows[4];
    for (int p = 0; p < 4; ++p) {
      out[static_cast<std::size_t>(p)].resize(256);
      // Each plane holds every level once, so after filtering the byte at index v is what level v
      // turned into. The plane becomes the filter's lookup table.
      for (int v = 0; v < 256; ++v) out[static_cast<std::size_t>(p)][static_cast<std::size_t>(v)] = static_cast<std::uint8_t>(v);
      rows[p] = out[static_cast<std::size_t>(p)].data();
    }
    // A missing filter has already failed the EXPECT; this keeps the test from calling through it.
    if (filter) filter->filter_planes(rows, 4, 256);
    return out;
  };
  (void)planes;
  // RGB's red and green bands name no CMYK channel: every plane is untouched.
  for (const auto& plane : filtered(rgb)) {
    for (int v = 0; v < 256; ++v) ASSERT_EQ(plane[static_cast<std::size_t>(v)], v) << "an RGB band reached a CMYK plane";
  }
  // The same rows written for CMYK reach cyan and magenta.
  const auto own = filtered(cmyk);
  // The second band has white at 100, so cyan 200 is pushed to 255. The third has high at 180, so
  // magenta 250 drops to about 176.
  EXPECT_NE(own[0][200], 200);
  EXPECT_NE(own[1][250], 250);
  // The composite band stays whatever mode wrote it.
  values.bands = {{0, 128, 255, 0, 128, 100}};
  const auto composite = filtered(levelsBandRows(values, 3, 4));
  EXPECT_EQ(composite, filtered(levelsBandRows(values, 4, 5)));

  // Back in RGB, a block written in CMYK keeps its composite and drops its
  // channel bands.
  auto rgb_planes = [](const std::vector<std::uint8_t>& params) {
    const photodoc::PlanesFilterRef filter =
        skiabridge::adjustment_layer_planes_filter("levels", params, photodoc::Mode::RGB, 3);
    EXPECT_TRUE(filter) << "a CMYK block still draws in RGB";
    std::vector<std::vector<std::uint8_t>> out(3, std::vector<std::uint8_t>(256));
    std::uint8_t* rows[3];
    for (std::size_t p = 0; p < 3; ++p) {
      for (int v = 0; v < 256; ++v) out[p][static_cast<std::size_t>(v)] = static_cast<std::uint8_t>(v);
      rows[p] = out[p].data();
    }
    if (filter) filter->filter_planes(rows, 3, 256);
    return out;
  };
  WexoLevelsValues cmykBands;
  cmykBands.bands = {{0, 128, 255, 0, 128, 100}, {0, 60, 100, 0, 255, 100}};
  WexoLevelsValues compositeOnly;
  compositeOnly.bands = {{0, 128, 255, 0, 128, 100}};
  // The channel band marked as CMYK must vanish in RGB, leaving exactly what the composite band
  // does by itself.
  EXPECT_EQ(rgb_planes(levelsBandRows(cmykBands, 4, 5)), rgb_planes(levelsBandRows(compositeOnly, 3, 4)));
  // The counter-check: the same bands marked as RGB do change the planes, so the equality above
  // doesn't come from channel bands being ignored altogether.
  EXPECT_NE(rgb_planes(levelsBandRows(cmykBands, 3, 4)), rgb_planes(levelsBandRows(compositeOnly, 3, 4)))
      << "its own mode's red band applies";
}

}  // namespace
}  // namespace brenlow
