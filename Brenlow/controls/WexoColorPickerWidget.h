#pragma once

// The colour picker on screen: the field and slider of the previewed axis,
// the new and current swatches, the HSB, RGB, Lab, CMYK and hexadecimal
// fields, and OK and Cancel. All state lives in its WexoColorPickerVM; the
// widget shows it again after every change. Main thread.

#include <QWidget>

#include <array>
#include <memory>
#include <optional>

#include "Brenlow/models/controls/WexoColorPickerVM.h"
#include "Brenlow/models/controls/WexoPickerFieldText.h"

class QLineEdit;
class QRadioButton;
class QLabel;

namespace brenlow {

class WexoColorPickerWidget : public QWidget {
 public:
  WexoColorPickerWidget(const QString& title, bool showsTitle, WexoColorValue initial,
                        WexoPickerCallbacks callbacks, QWidget* parent = nullptr);
  ~WexoColorPickerWidget() override;

  WexoColorPickerVM& model() { return *vm_; }
  // The text box of a field, for focus and tests.
  QLineEdit* fieldBox(WexoColorTabField field) const;
  void refresh();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  class FieldView;
  class SliderView;
  class Swatches;

  struct Row {
    QLineEdit* box = nullptr;
    QRadioButton* radio = nullptr;
    std::unique_ptr<WexoPickerFieldText> text;
  };

  void wireBox(WexoColorTabField field, QLineEdit* box);
  void focusField(std::optional<WexoColorTabField> field);
  std::optional<WexoColorTabField> fieldOf(QObject* box) const;

  std::unique_ptr<WexoColorPickerVM> vm_;
  std::array<Row, kColorTabFieldCount> rows_;
  FieldView* field_ = nullptr;
  SliderView* slider_ = nullptr;
  Swatches* swatches_ = nullptr;
};

}  // namespace brenlow
