#pragma once

// The body of the Stroke palette, one 240-point column over a WexoStrokeFace:
// weight and cap, miter limit and join, alignment, then the vector-only rows
// (Dashed Line with six dash and gap fields, Non-Scaling Stroke, the Start
// and End markers and their scale). On a raster window a note explains the
// Layer Style ▸ Stroke band and only Weight and Align act; the other rows
// stay visible, dimmed and disabled. Main thread only.

#include <QWidget>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "Brenlow/models/window-controller/WexoStrokeFace.h"
#include "Brenlow/palettes/WexoDeferredRefresh.h"

class QCheckBox;
class QComboBox;
class QLabel;

namespace brenlow {

class SVGInfoPanelVM;
class WexoDashField;
class WexoStepperComboFieldWidget;
class WexoStrokeIconToggle;

class WexoStrokeSettingsView : public QWidget {
 public:
  // `raster` present: the raster face on that window's band commands.
  WexoStrokeSettingsView(std::shared_ptr<SVGInfoPanelVM> vm,
                         std::optional<std::weak_ptr<WexoLayerStyleCommands>> raster,
                         std::optional<WexoDivuzStrokeFx> fx, QWidget* parent = nullptr);
  ~WexoStrokeSettingsView() override;

  WexoStrokeFace& face() { return *face_; }
  WexoStepperComboFieldWidget* weightField() const { return weight_; }
  WexoStepperComboFieldWidget* miterField() const { return miter_; }
  WexoStepperComboFieldWidget* scaleField() const { return scale_; }
  const std::vector<WexoStrokeIconToggle*>& capToggles() const { return caps_; }
  const std::vector<WexoStrokeIconToggle*>& joinToggles() const { return joins_; }
  const std::vector<WexoStrokeIconToggle*>& alignToggles() const { return aligns_; }
  QCheckBox* dashedBox() const { return dashed_; }
  const std::array<WexoDashField*, 6>& dashFields() const { return dash_fields_; }
  QWidget* dashRow() const { return dash_row_; }
  QCheckBox* nonScalingBox() const { return non_scaling_; }
  QComboBox* startPicker() const { return start_; }
  QComboBox* endPicker() const { return end_; }
  QWidget* vectorOnlyRows() const { return vector_only_; }
  QWidget* capGroup() const { return cap_group_; }
  // None on the vector face.
  QLabel* rasterNote() const { return note_; }
  void refresh();

 private:
  void build();
  std::unique_ptr<WexoStrokeFace> face_;
  std::uint64_t face_observer_ = 0;
  std::uint64_t pref_observer_ = 0;
  QLabel* note_ = nullptr;
  WexoStepperComboFieldWidget* weight_ = nullptr;
  WexoStepperComboFieldWidget* miter_ = nullptr;
  WexoStepperComboFieldWidget* scale_ = nullptr;
  QWidget* cap_group_ = nullptr;
  QWidget* join_group_ = nullptr;
  QWidget* miter_part_ = nullptr;
  QLabel* miter_label_ = nullptr;
  QWidget* align_row_ = nullptr;
  QWidget* align_group_ = nullptr;
  QLabel* align_label_ = nullptr;
  QWidget* vector_only_ = nullptr;
  QWidget* dash_row_ = nullptr;
  QWidget* scale_row_ = nullptr;
  std::vector<WexoStrokeIconToggle*> caps_;
  std::vector<WexoStrokeIconToggle*> joins_;
  std::vector<WexoStrokeIconToggle*> aligns_;
  QCheckBox* dashed_ = nullptr;
  std::array<WexoDashField*, 6> dash_fields_{};
  QCheckBox* non_scaling_ = nullptr;
  QComboBox* start_ = nullptr;
  QComboBox* end_ = nullptr;
  WexoDeferredRefresh refresh_soon_{[this] { refresh(); }};
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace brenlow
