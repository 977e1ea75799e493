#pragma once

// The Transparency palette's raster face: the active layer's blend pop-up
// (hovering previews a mode), an opacity slider that applies at release and
// a field that applies on Return, each one history step, over a
// WexoDivuzTransparencyFace. Disabled, at half opacity, without an active
// layer or on the Background. Main thread only.

#include <QWidget>

#include <cstdint>
#include <memory>

#include "Brenlow/doc-manager/WexoDivuzTransparencyFace.h"
#include "Brenlow/palettes/WexoDeferredRefresh.h"

class QCheckBox;
class QGraphicsOpacityEffect;
class QLabel;

namespace brenlow {

class WexoBlendModePopupWidget;
class WexoNumberBoxWidget;
class WexoSliderWidget;

class WexoDivuzTransparencyView : public QWidget {
 public:
  explicit WexoDivuzTransparencyView(std::shared_ptr<WexoDivuzLayersVM> vm, QWidget* parent = nullptr);
  ~WexoDivuzTransparencyView() override;

  WexoDivuzTransparencyFace& face() { return face_; }
  WexoBlendModePopupWidget* blendPopup() const { return blend_; }
  WexoSliderWidget* opacitySlider() const { return slider_; }
  WexoNumberBoxWidget* opacityField() const { return field_; }
  QCheckBox* knockoutBox() const { return knockout_; }
  // Shows the active layer now (also what every change schedules).
  void refresh();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  WexoDivuzTransparencyFace face_;
  std::uint64_t vm_observer_ = 0;
  std::uint64_t face_observer_ = 0;
  QLabel* blend_caption_ = nullptr;
  QLabel* opacity_caption_ = nullptr;
  WexoBlendModePopupWidget* blend_ = nullptr;
  WexoSliderWidget* slider_ = nullptr;
  WexoNumberBoxWidget* field_ = nullptr;
  QCheckBox* knockout_ = nullptr;
  QGraphicsOpacityEffect* dim_ = nullptr;
  WexoDeferredRefresh refresh_soon_{[this] { refresh(); }};
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace brenlow
