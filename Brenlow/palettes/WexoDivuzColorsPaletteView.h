#pragma once

// The Colors palette's raster face: the foreground and background wells, the
// colour model pop-up, one slider row per channel of the model and a hue
// ramp, over a WexoDivuzColorsFace. Every slider movement and ramp pick sets
// the edited colour at once; the rows then show the values re-derived from
// the stored colour. Main thread only.

#include <QWidget>

#include <cstdint>
#include <memory>
#include <vector>

#include "Brenlow/models/window-controller/WexoDivuzColorsFace.h"
#include "Brenlow/palettes/WexoDeferredRefresh.h"

class QComboBox;
class QLabel;

namespace brenlow {

class WexoWindowSession;
class WexoSliderWidget;

class WexoDivuzColorsPaletteView : public QWidget {
 public:
  // The face with its padding.
  static constexpr int kWidth = 220;

  // `doc` is the raster window; `vm` its info-panel model.
  WexoDivuzColorsPaletteView(std::shared_ptr<WexoWindowSession> doc, std::shared_ptr<SVGInfoPanelVM> vm,
                             QWidget* parent = nullptr);
  ~WexoDivuzColorsPaletteView() override;

  WexoDivuzColorsFace& face() { return face_; }
  QComboBox* modelPopup() const { return model_; }
  QWidget* foregroundWell() const { return foreground_; }
  QWidget* backgroundWell() const { return background_; }
  QWidget* ramp() const { return ramp_; }
  // In band order.
  const std::vector<WexoSliderWidget*>& sliders() const { return sliders_; }
  const std::vector<QLabel*>& valueLabels() const { return values_; }
  void refresh();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void rebuild_rows();

  std::shared_ptr<WexoWindowSession> doc_;
  WexoDivuzColorsFace face_;
  std::uint64_t vm_observer_ = 0;
  QWidget* foreground_ = nullptr;
  QWidget* background_ = nullptr;
  QComboBox* model_ = nullptr;
  QWidget* rows_ = nullptr;
  QWidget* ramp_ = nullptr;
  std::vector<WexoSliderWidget*> sliders_;
  std::vector<QLabel*> values_;
  std::vector<std::string> row_labels_;
  WexoDeferredRefresh refresh_soon_{[this] { refresh(); }};
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace brenlow
