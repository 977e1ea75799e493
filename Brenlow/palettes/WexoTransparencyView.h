#pragma once

// The Transparency palette's vector face: blend picker, opacity slider and
// field, and the Knockout Group checkbox over a WexoTransparencyFace bound
// to one window's info-panel model. The slider reports press and release to
// the face, so a drag is one undo gesture; a click on its track that jumps
// the knob is a press and a release of its own. Escape while the knob is held
// gives the drag up. Main thread only.

#include <QWidget>

#include <cstdint>
#include <memory>

#include "Brenlow/models/palettes/WexoTransparencyFace.h"
#include "Brenlow/palettes/WexoDeferredRefresh.h"

class QCheckBox;
class QComboBox;
class QSlider;

namespace brenlow {

class SVGInfoPanelVM;
class WexoNumberBoxWidget;

class WexoTransparencyView : public QWidget {
 public:
  // Slider positions per percent: the slider is continuous.
  static constexpr int kSliderScale = 100;

  explicit WexoTransparencyView(std::shared_ptr<SVGInfoPanelVM> vm, QWidget* parent = nullptr);
  ~WexoTransparencyView() override;

  WexoTransparencyFace& face() { return *face_; }
  QComboBox* blendPicker() const { return blend_; }
  QSlider* opacitySlider() const { return slider_; }
  WexoNumberBoxWidget* opacityField() const { return field_; }
  QCheckBox* knockoutBox() const { return knockout_; }
  // Shows the face's state now (also what every change of it schedules).
  void refresh();

 protected:
  // Escape anywhere in the application while the knob is held.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void watchEscape(bool on);

  std::unique_ptr<WexoTransparencyFace> face_;
  std::uint64_t face_observer_ = 0;
  QComboBox* blend_ = nullptr;
  QSlider* slider_ = nullptr;
  WexoNumberBoxWidget* field_ = nullptr;
  QCheckBox* knockout_ = nullptr;
  bool filling_ = false;
  // The held drag was given up: moves until the release change nothing.
  bool drag_cancelled_ = false;
  bool watching_escape_ = false;
  WexoDeferredRefresh refresh_soon_{[this] { refresh(); }};
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace brenlow
