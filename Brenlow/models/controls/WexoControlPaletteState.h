#pragma once

// The vector face of the Control Palette: the selection's position about a
// reference point and the ruler origin, its size with an optional lock, a
// one-shot scale, its rotation, paint, stroke and opacity, and the align
// buttons. The state is copied from the window's selection record, which
// never sends anything back; every user edit is one call to the window's
// engine, so one undo step, and selecting makes none. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Brenlow/models/controls/WexoControlTabField.h"
#include "Brenlow/models/observable/WexoObservableObject.h"
#include "Brenlow/models/selection/SVGSelectedPanel.h"
#include "Brenlow/models/window-state/selection_record_follower.h"
#include "Brenlow/models/window-state/window_state_records.h"

namespace brenlow {

class SVGInfoPanelVM;

// What the strip reaches of its document window besides the info-panel
// delegate. Every member may be null: the window has no native engine, or
// the operation is not available, and the edit falls back or does nothing.
struct WexoControlStripWindow {
  struct Point {
    double x = 0, y = 0;
  };
  struct AnchorInfo {
    std::int64_t count = 0;
    double x = 0, y = 0;
  };
  // (0, 0) when null.
  std::function<Point()> rulerOrigin;
  // True when the window has a native vector engine.
  std::function<bool()> hasNativeEngine;
  std::function<void(const std::string& name, double value)> setSelectionDimension;
  std::function<void(double width, double height)> setSelectionSize;
  std::function<void(double x, double y)> setAnchorXY;
  // The selected path anchors; the answer may come later.
  std::function<void(std::function<void(std::optional<AnchorInfo>)>)> anchorInfo;
  // In-place text editing runs.
  std::function<bool()> textEditing;
  // The settings' stroke width of new shapes.
  std::function<std::optional<double>()> shapeStrokeWidth;
  // The persisted "Scale Strokes & Effects" switch.
  std::function<bool()> loadScaleStrokes;
  std::function<void(bool)> storeScaleStrokes;
};

class WexoControlPaletteState : public WexoObservableObject {
 public:
  struct DashOption {
    const char* label;
    const char* value;
  };
  struct StrokeOption {
    const char* value;
    const char* tooltip;
  };
  struct AlignButton {
    const char* tooltip;
    const char* symbol;
    const char* code;
    bool distributes;
  };

  static constexpr double kLengthLimit = 100000;
  static constexpr const char* kMixedText = "\u2014";
  static constexpr const char* kTransformNeedsSelection = "Rotate… and Reflect… transform the selection: select an object first.";

  static const std::vector<DashOption>& dashOptions();
  static const std::vector<StrokeOption>& capOptions();
  static const std::vector<StrokeOption>& joinOptions();
  // The two lines of the align group, horizontal first.
  static const std::vector<std::vector<AlignButton>>& alignDistributeRows();
  // "Top Left Reference Point" … for the cell `index` (0 … 8, row by row).
  static std::string referenceCellLabel(int index);
  // "wexo.refpoint.RC".
  static std::string referenceCellId(int index);
  // The cycle order of the six tab fields.
  static WexoControlTabField nextTabField(WexoControlTabField field, bool backwards);
  // Halves away from zero.
  static std::int64_t roundedWhole(double value);

  WexoControlPaletteState(std::shared_ptr<SVGInfoPanelVM> vm, WexoControlStripWindow window);
  ~WexoControlPaletteState();
  WexoControlPaletteState(const WexoControlPaletteState&) = delete;
  WexoControlPaletteState& operator=(const WexoControlPaletteState&) = delete;

  const std::shared_ptr<SVGInfoPanelVM>& vm() const { return vm_; }

  // ---- View state (the fields bind to these) ----
  double xCoord = 0, yCoord = 0;
  double wWidth = 0, hHeight = 0;
  double angle = 0;
  double scalePct = 100;
  bool lockAspect = false;
  bool anchorMode = false;
  double strokeWeight = 1;
  bool strokeWeightMixed = false;
  std::string dash;
  double opacity = 100;
  std::string strokeCap = "butt";
  std::string strokeJoin = "miter";
  bool scaleStrokes = true;
  std::optional<WexoControlTabField> tabFocus;

  bool syncing() const { return syncing_; }
  bool hasSelection() const;
  // Text selected or edited in place.
  bool textMode() const;
  // Enabled with a selection, or while a text is edited in place.
  bool enabled() const;
  // A path's points are edited: only paint, opacity and Scale Strokes show.
  bool reducedAppearance() const;
  // The label of the dash entry `dash` names.
  std::string dashLabel() const;
  std::string strokeWeightToolTip() const;

  // ---- Selection sync ----
  void syncFromPanel(const std::optional<SVGSelectedPanel>& panel);
  // X and Y of the same box about another reference point.
  void setReferenceIndex(int index);
  int referenceIndex() const;

  // ---- Transform row ----
  void commitX(double x);
  void commitY(double y);
  void commitWidth(double w);
  void commitHeight(double h);
  void commitScale(double percent);
  void commitAngle(double degrees);
  void toggleLockAspect();
  // Tab with a field focused moves the focus and answers true; anything else
  // passes through.
  bool handleTabKey(bool shift);

  // ---- Appearance row ----
  // "stroke-width" or "opacity".
  void commitAppearanceAttribute(const std::string& name, double value);
  void chooseDash(const std::string& pattern);
  void chooseCap(const std::string& value);
  void chooseJoin(const std::string& value);
  void setScaleStrokes(bool on);

  // ---- Paint and align actions ----
  void openPaintPicker(SVGPanelEnumColorType target, bool mixed, const std::string& hex);
  void swapFillAndStroke();
  void alignSelection(const std::string& code);
  void distributeSelection(const std::string& code);

 private:
  struct Box {
    double x = 0, y = 0, w = 0, h = 0;
  };
  std::optional<Box> selectionBox() const;
  WexoControlStripWindow::Point origin() const;
  bool nativeEngine() const;
  void readSelectedAnchor();
  void anchorMove(double x, double y);
  void sendAttribute(const std::string& name, double value);
  void changed();

  std::shared_ptr<SVGInfoPanelVM> vm_;
  WexoControlStripWindow window_;
  bool syncing_ = false;
  std::uint64_t anchor_ticket_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  // Last, so it starts after and stops before everything it reads.
  std::optional<SelectionRecordFollower> follower_;
};

}  // namespace brenlow
