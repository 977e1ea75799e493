#pragma once

// The Stroke palette's state for one window: weight, cap, join, miter limit,
// dashes, markers, non-scaling stroke and alignment of the vector selection,
// or, on a raster window, the Layer Style ▸ Stroke band of the active layer
// (weight and alignment only). The vector face copies every selection record
// into its state under `syncing`, cleared one main-queue turn later, so that
// the handlers the copy sets off send nothing; its edits go to the window's
// editor engine, fire and forget. The raster face writes the band as one
// history step. Without an engine an edit changes only this state. Setters
// run the change handlers only when the value changes, as the controls bound
// to them do. Main thread only.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Brenlow/models/observable/WexoObservableObject.h"
#include "Brenlow/models/selection/SVGSelectedPanel.h"
#include "Brenlow/models/window-state/selection_record_follower.h"
#include "Brenlow/models/window-controller/WexoLayerStyleCommands.h"

namespace utilities {
class CRPrefUIObj;
}

namespace brenlow {

class SVGInfoPanelVM;

// Dash entries beyond this many points are refused, as are those that are
// not finite.
inline constexpr double kStrokeDashLimit = 1e6;

// The weight field's whole-unit rounding (the document unit is points) and
// its presets in points for the document unit; the Control palette's stroke
// weight field uses them too.
bool strokeWeightIsWholeUnit(const utilities::CRPrefUIObj& pref);
std::vector<double> strokeWeightPresets(const utilities::CRPrefUIObj& pref);
// One arrow step of the weight field, in the document unit.
double strokeWeightStep(const utilities::CRPrefUIObj& pref);
// A selection's dash text as a list "5,5"; empty for solid; none when it
// does not read.
std::optional<std::string> normalizedDashArray(const std::string& text);
// The six fields as the list sent: positive entries only.
std::string composedDashList(const std::array<std::string, 6>& fields);

class WexoStrokeFace : public WexoObservableObject {
 public:
  struct Option {
    std::string id;
    std::string label;
  };
  static const std::vector<Option>& capOptions();
  static const std::vector<Option>& joinOptions();
  static const std::vector<Option>& alignOptions();
  static const std::vector<Option>& markerOptions();
  // Style names a selection record may carry instead of a number list.
  static const std::vector<std::pair<std::string, std::string>>& namedDashStyles();
  static const std::vector<double>& rasterWeightPresets();

  static constexpr const char* kVectorOnlyToolTip =
      "Vector only \u2014 a pixel layer's stroke is the Layer Style \u25b8 Stroke band, which has no cap, join, dash or "
      "arrowhead.";
  static constexpr const char* kNonScalingToolTip =
      "Keep the stroke width constant on screen when the object is scaled or zoomed "
      "(vector-effect=\"non-scaling-stroke\")";

  // `raster` is present exactly on the raster face (its band commands);
  // `fx` the active layer's band as read now.
  WexoStrokeFace(std::shared_ptr<SVGInfoPanelVM> vm, std::optional<std::weak_ptr<WexoLayerStyleCommands>> raster,
                 std::optional<WexoDivuzStrokeFx> fx, utilities::CRPrefUIObj& pref);
  ~WexoStrokeFace();

  bool isRaster() const { return raster_.has_value(); }
  const std::optional<WexoDivuzStrokeFx>& divuzFx() const { return fx_; }
  utilities::CRPrefUIObj& pref() const { return pref_; }

  double weight() const { return weight_; }
  bool weightMixed() const { return weight_mixed_; }
  double miterLimit() const { return miter_limit_; }
  bool miterMixed() const { return miter_mixed_; }
  const std::string& cap() const { return cap_; }
  const std::string& join() const { return join_; }
  bool dashed() const { return dashed_; }
  const std::array<std::string, 6>& dashes() const { return dashes_; }
  const std::string& markerStart() const { return marker_start_; }
  const std::string& markerEnd() const { return marker_end_; }
  double markerScale() const { return marker_scale_; }
  bool markerScaleMixed() const { return marker_scale_mixed_; }
  bool nonScaling() const { return non_scaling_; }
  const std::string& align() const { return align_; }
  bool alignClosed() const { return align_closed_; }
  bool syncing() const { return syncing_; }

  // What the rows show.
  bool miterEnabled() const;
  bool markerScaleEnabled() const;
  std::string weightToolTip() const;
  std::string alignToolTip() const;
  std::string markerScaleToolTip() const;
  std::string rasterNote() const;

  // Bindings the controls write; the handlers send unless `syncing`.
  void setWeight(double value);
  void setMiterLimit(double value);
  void setMarkerScale(double value);
  void setDashed(bool on);
  void setDash(std::size_t index, std::string text);
  void setMarkerStart(const std::string& id);
  void setMarkerEnd(const std::string& id);
  void setNonScaling(bool on);

  // Direct acts.
  void commitWeight(double value);
  void clickCap(const std::string& id);
  void clickJoin(const std::string& id);
  void commitMiterLimit(double value);
  void clickAlign(const std::string& id);
  void commitMarkerScale(double percent);
  void commitDashField();

  // The kind switch redrew with the band read again; none changes nothing.
  void setDivuzFx(std::optional<WexoDivuzStrokeFx> fx);
  void syncFromSelection(const std::optional<SVGSelectedPanel>& panel);
  void syncFromDivuzStroke(const WexoDivuzStrokeFx& fx);
  void resetWeightToDefault();

 private:
  template <class F>
  void send(F&& call) const;
  void send_marker(const std::string& position, const std::string& id) const;
  void send_dashes() const;
  void apply_band(std::optional<double> size, std::optional<std::string> position) const;
  void clear_syncing_later();

  std::shared_ptr<SVGInfoPanelVM> vm_;
  std::optional<std::weak_ptr<WexoLayerStyleCommands>> raster_;
  std::optional<WexoDivuzStrokeFx> fx_;
  utilities::CRPrefUIObj& pref_;

  double weight_ = 1.0;
  double miter_limit_ = 4.0;
  std::string cap_ = "butt";
  std::string join_ = "miter";
  bool dashed_ = false;
  std::array<std::string, 6> dashes_;
  std::string marker_start_ = "none";
  std::string marker_end_ = "none";
  double marker_scale_ = 100;
  bool marker_scale_mixed_ = false;
  bool non_scaling_ = false;
  std::string align_ = "center";
  bool align_closed_ = true;
  bool syncing_ = false;
  bool weight_mixed_ = false;
  bool miter_mixed_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  // Last, so it starts after and stops before everything it reads.
  std::optional<SelectionRecordFollower> follower_;
};

}  // namespace brenlow
