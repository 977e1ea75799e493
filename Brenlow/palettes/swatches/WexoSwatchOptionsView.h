#pragma once

// The Swatch Options dialog's content: the swatch's name, whether it stays a
// CMYK swatch, and its colour in the colour picker, pinned to its exact inks.
// The picker's own OK and Cancel end the dialog. Main thread only.

#include <QWidget>

#include <functional>
#include <optional>
#include <string>

#include "Brenlow/models/controls/colour_values.h"
#include "Brenlow/models/swatch-library/WexoSwatch.h"

class QCheckBox;
class QLineEdit;

namespace brenlow {

class WexoColorPickerWidget;

class WexoSwatchOptionsView : public QWidget {
 public:
  using OK = std::function<void(const std::string& name, const std::string& hex, bool asCMYK,
                                const std::optional<WexoCMYKPercent>& cmyk)>;
  WexoSwatchOptionsView(WexoSwatch swatch, std::function<void()> onCancel,
                        std::function<void(const std::string& hex)> onPreview, OK onOK, QWidget* parent = nullptr);

  QLineEdit& nameField() const { return *name_; }
  QCheckBox& cmykBox() const { return *as_cmyk_; }
  WexoColorPickerWidget& picker() const { return *picker_; }

 private:
  QLineEdit* name_ = nullptr;
  QCheckBox* as_cmyk_ = nullptr;
  WexoColorPickerWidget* picker_ = nullptr;
};

}  // namespace brenlow
