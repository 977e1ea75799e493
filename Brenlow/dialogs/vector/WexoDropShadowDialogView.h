#pragma once

// The Drop Shadow dialog's content over a WexoDropShadowModel: the title,
// Offset X, Offset Y, Blur and Opacity each as a slider and a whole-number
// field, the colour swatch with its text, and Remove Shadow, Cancel (Escape)
// and OK (Return). It keeps no state of its own: sliders write the model as
// they move, and a change made elsewhere (the colour picker) shows at once.
// What the four callbacks do is the hosting command's business.

#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "Brenlow/models/dialogs/WexoDropShadowModel.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;

namespace brenlow {

class WexoDropShadowDialogView : public QWidget {
 public:
  // Slider positions per unit: the sliders are continuous.
  static constexpr int kSliderScale = 100;

  WexoDropShadowDialogView(std::shared_ptr<WexoDropShadowModel> model, std::function<void()> onPickColor,
                           std::function<void()> onCancel, std::function<void()> onRemove,
                           std::function<void()> onOK, QWidget* parent = nullptr);
  ~WexoDropShadowDialogView() override;

  WexoDropShadowModel& model() { return *model_; }
  QSlider* slider(std::size_t row) const { return sliders_[row]; }
  QLineEdit* field(std::size_t row) const { return fields_[row]; }
  QPushButton* swatch() const { return swatch_; }
  QLabel* hexLabel() const { return hex_; }
  QPushButton* removeButton() const { return remove_; }
  QPushButton* cancelButton() const { return cancel_; }
  QPushButton* okButton() const { return ok_; }
  void refresh();

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  std::shared_ptr<WexoDropShadowModel> model_;
  std::function<void()> on_cancel_;
  std::function<void()> on_ok_;
  std::uint64_t observer_ = 0;
  std::array<QSlider*, 4> sliders_{};
  std::array<QLineEdit*, 4> fields_{};
  QPushButton* swatch_ = nullptr;
  QLabel* hex_ = nullptr;
  QPushButton* remove_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QPushButton* ok_ = nullptr;
  bool filling_ = false;
};

}  // namespace brenlow
