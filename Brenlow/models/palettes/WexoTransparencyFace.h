#pragma once

// The vector face of the Transparency palette: opacity in percent, the CSS
// blend mode and the Knockout Group flag of every selected object. Its state
// is copied from the window's selection record (which never sends anything
// back) and its edits go to the window's editor engine, a slider drag as one
// undo gesture shown live on the canvas. Without an engine an edit changes
// only this state. Setters run the change handlers only when the value
// changes, as the controls bound to them do. Main thread only.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Brenlow/models/observable/WexoObservableObject.h"
#include "Brenlow/models/selection/SVGSelectedPanel.h"
#include "Brenlow/models/window-state/selection_record_follower.h"

namespace brenlow {

class SVGInfoPanelVM;

class WexoTransparencyFace : public WexoObservableObject {
 public:
  struct BlendMode {
    std::string label;
    std::string value;
  };
  struct LegacyBlend {
    std::string tag;
    std::string label;
    bool operator==(const LegacyBlend&) const = default;
  };
  struct PickerItem {
    std::string label;
    std::string value;
    bool operator==(const PickerItem&) const = default;
  };

  static constexpr const char* kBlendToolTip = "Blend Mode \u2014 CSS mix-blend-mode, applied to every selected object.";
  static constexpr const char* kMixedText = "\u2014";

  // The 16 CSS blend values in menu order, and the labels of the compositing
  // operators the engine also keeps; built once per process.
  static const std::vector<BlendMode>& blendModes();
  static const std::map<std::string, std::string>& legacyBlendLabels();

  // `vm` gives the selection record and the engine. The face copies the
  // current record now and the record again one main-queue turn after each
  // change the model announces.
  explicit WexoTransparencyFace(std::shared_ptr<SVGInfoPanelVM> vm);
  ~WexoTransparencyFace();

  const std::shared_ptr<SVGInfoPanelVM>& vm() const { return vm_; }

  // Percent, 0 to 100.
  double opacity() const { return opacity_; }
  bool opacityMixed() const { return opacity_mixed_; }
  bool dragging() const { return dragging_; }
  bool syncing() const { return syncing_; }
  bool knockout() const { return knockout_; }
  bool knockoutApplies() const { return knockout_applies_; }
  const std::string& blendMode() const { return blend_mode_; }
  const std::optional<LegacyBlend>& legacyBlend() const { return legacy_blend_; }
  // "—" first while mixed, then the extra item of an unknown value, then the
  // 16 modes.
  std::vector<PickerItem> pickerItems() const;

  std::string opacityToolTip() const;
  std::string knockoutToolTip() const;

  // Controls' writes. A value that is not finite is refused; a value outside
  // 0…100 is pulled in, and the corrected value is what counts.
  void setOpacity(double percent);
  void setBlendMode(const std::string& value);
  void setKnockout(bool on);

  // Copies a selection record into the state (see the header comment); an
  // empty selection, or one arriving during a drag, changes nothing.
  void sync(const std::optional<SVGSelectedPanel>& panel);
  // Slider press (true) and release (false).
  void sliderEditingChanged(bool editing);
  // Escape during a drag: the engine takes back what the drag showed and the
  // face the opacity it had at the press; the release then sends nothing.
  void cancelDrag();
  // A value the number box committed; sent as one change of its own.
  void commitTypedOpacity(double percent);

 private:
  void opacityChanged(double value);
  void blendChanged(const std::string& value);
  void knockoutChanged(bool on);

  std::shared_ptr<SVGInfoPanelVM> vm_;
  double opacity_ = 100;
  bool opacity_mixed_ = false;
  bool dragging_ = false;
  double drag_start_opacity_ = 100;
  bool syncing_ = false;
  bool knockout_ = false;
  bool knockout_applies_ = false;
  std::string blend_mode_ = "normal";
  std::optional<LegacyBlend> legacy_blend_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  // Last, so it starts after and stops before everything it reads.
  std::optional<SelectionRecordFollower> follower_;
};

}  // namespace brenlow
