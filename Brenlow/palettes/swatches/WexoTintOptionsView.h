#pragma once

// The Tint Swatch Options dialog's content: the tint's name and base, and
// its percentage on a slider and a stepper; each change previews the tint's
// colour in the document when its base exists. Main thread only.

#include <QWidget>

#include <functional>
#include <optional>
#include <string>

#include "Brenlow/models/swatch-library/WexoSwatch.h"

class QHBoxLayout;
class QLabel;
class QPushButton;
class QSlider;
class QSpinBox;

namespace brenlow {

class WexoTintOptionsView : public QWidget {
 public:
  WexoTintOptionsView(WexoSwatch swatch, std::optional<WexoSwatch> parent, std::function<void()> onCancel,
                      std::function<void(const std::string& hex)> onPreview, std::function<void(double)> onOK,
                      QWidget* parentWidget = nullptr);

  double percent() const { return percent_; }
  void setPercent(double percent);
  QSlider& slider() const { return *slider_; }
  QLabel& nameLine() const { return *name_; }
  QPushButton& okButton() const { return *ok_; }
  QPushButton& cancelButton() const { return *cancel_; }
  void cancel();
  void ok();

 private:
  void showPercent();

  WexoSwatch swatch_;
  std::optional<WexoSwatch> parent_;
  std::function<void()> on_cancel_;
  std::function<void(const std::string&)> on_preview_;
  std::function<void(double)> on_ok_;
  double percent_ = 100;
  QLabel* name_ = nullptr;
  QSlider* slider_ = nullptr;
  QSpinBox* stepper_ = nullptr;
  QLabel* percent_text_ = nullptr;
  QHBoxLayout* tint_row_ = nullptr;
  QWidget* chip_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QPushButton* ok_ = nullptr;
};

}  // namespace brenlow
