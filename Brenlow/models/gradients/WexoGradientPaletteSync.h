#pragma once

// The Gradient palette's two-way sync with the document window it serves:
// reading the selection's gradient or mesh into the model, the debounced
// live apply after edits, slider previews committed as one step, the stop
// colour picker's callbacks, the stop commands, presets applied to the model
// and the hand-off to the raster gradient tool. Time comes from an injected
// clock and the document from a link, so the rules run headless. Main thread.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "Brenlow/models/gradients/WexoGradientPresetStore.h"
#include "Brenlow/models/gradients/WexoGradientVM.h"

namespace brenlow {

class WexoToolOptionsModel;

// What the palette asks of the active document window. Every call is made
// only after `hasWindow()` said yes.
class WexoGradientDocumentLink {
 public:
  virtual ~WexoGradientDocumentLink() = default;
  virtual bool hasWindow() const = 0;
  virtual bool hasEngine() const = 0;
  // The window shows a raster document.
  virtual bool hasRasterDocument() const = 0;
  virtual std::optional<nlohmann::json> readGradient(std::string_view target) = 0;
  virtual std::optional<nlohmann::json> readMesh(std::string_view target) = 0;
  virtual void setGradient(const nlohmann::json& payload) = 0;
  virtual void applyMesh(const nlohmann::json& payload) = 0;
  // One corner of the selection's mesh, counted from the top left.
  virtual bool setMeshCorner(int row, int col, std::string_view colour, std::string_view target) = 0;
  virtual void setPreview(const nlohmann::json& payload) = 0;
  virtual bool endPreview(const std::optional<nlohmann::json>& payload) = 0;
  // Draws at once; false with the refusal's sentence.
  virtual bool applyRasterGradient(const nlohmann::json& stops, bool radial, double angle, int opacity, bool dither,
                                   bool reverse, int midpoint, bool transparency, std::string* error) = 0;
  // The window, its palettes and menus catch up with the raster document.
  virtual void rasterDocumentDidChange() = 0;
  // The refusal of a raster apply, said where errors are listed.
  virtual void reportRasterRefusal(const std::string& sentence) = 0;
};

// The selection as the window's selection model describes it.
struct WexoGradientSelection {
  bool hasSelection = false;
  int multiselected = 0;
  std::string id;
  std::string tagName;
  // "count|id|tag"; empty without a selection.
  std::string key() const;
};

// The engine's gradient payload of the model, for "fill" or "stroke".
nlohmann::json wexoGradientEnginePayload(const WexoGradientVM& vm, std::string_view target);
nlohmann::json wexoMeshEnginePayload(const WexoGradientVM& vm, std::string_view target);
// The model as a preset's gradient (conical coordinates, the angle unchanged).
WexoGradientPayload wexoGradientPresetPayload(const WexoGradientVM& vm);
// The raster tool's "bq.tool.gradient.stops" value: compact JSON.
std::string wexoRasterToolStopsText(const WexoGradientVM& vm);
// The raster document's stop records: offset, "rgb" 0xRRGGBB, "alpha" 0…255.
nlohmann::json wexoRasterStopRecords(const WexoGradientVM& vm);

class WexoGradientPaletteSync {
 public:
  static constexpr double kLiveApplyDelay = 0.18;
  static constexpr double kHoldOff = 1.0;
  static constexpr double kPreviewInterval = 1.0 / 60;

  // `now` in seconds on any steady scale.
  WexoGradientPaletteSync(WexoGradientVM& vm, WexoGradientDocumentLink& link, std::function<double()> now);

  // "fill" or "stroke".
  const std::string& target() const { return target_; }
  void setTarget(std::string target, const std::optional<WexoGradientSelection>& current);
  const std::optional<WexoGradientSelection>& selection() const { return selection_; }

  void selectionDidChange(const std::optional<WexoGradientSelection>& selection);
  void noteLocalEdit();
  // After an edit of the kind, spread or stops.
  void scheduleLiveApply();
  // When the pending live apply is due, in clock time.
  std::optional<double> liveApplyDue() const { return liveApplyDue_; }
  // Runs the pending live apply when it is due.
  void runDueLiveApply();
  // Apply: draws into a raster document, else writes to the selection.
  void applyToSelection(WexoToolOptionsModel* options);
  // Apply does its job with a selection or a raster document.
  bool canApply() const;

  void sliderEditingChanged(bool began);
  void geometryDidChange();
  void disappear();

  // The stop the colour picker edits; its colour at opening is kept for Cancel.
  std::optional<std::string> beginStopColor(const std::string& id);
  void stopPickerApply(const std::string& hex);
  void stopPickerDone(bool accepted, WexoToolOptionsModel* options);
  const std::optional<std::string>& pickingStopID() const { return pickingStopID_; }

  void stepSelectedStop(int by);
  void addStopHalfway();
  void deleteSelectedStop();
  void publishActiveStopIndex() const;

  // One corner colour to the selection's mesh while the kind is mesh;
  // false when nothing was sent.
  bool writeMeshCorner(int row, int col, const std::string& colour);

  // False (nothing changed) for a preset with fewer than two stops.
  bool applyPreset(const WexoGradientPreset& preset);

  void writeRasterGradientOptions(WexoToolOptionsModel& options) const;
  bool applyToRasterDocument(WexoToolOptionsModel& options);

  bool dragActive() const { return dragActive_; }
  bool previewing() const { return previewing_; }

  // Set by the host to run the live apply's tool-option writes.
  WexoToolOptionsModel* liveApplyOptions = nullptr;

 private:
  bool canPreview() const;
  template <class F>
  void loading(F&& load);

  WexoGradientVM& vm_;
  WexoGradientDocumentLink& link_;
  std::function<double()> now_;
  std::string target_ = "fill";
  std::optional<WexoGradientSelection> selection_;
  bool syncing_ = false;
  double suppressAutoLoadUntil_ = -1e300;
  std::string lastPanelKey_;
  std::optional<std::string> pickingStopID_;
  std::string pickingOriginalColor_;
  std::optional<double> liveApplyDue_;
  bool dragActive_ = false;
  bool previewing_ = false;
  double lastPreview_ = 0;
};

}  // namespace brenlow
