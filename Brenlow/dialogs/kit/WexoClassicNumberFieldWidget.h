#pragma once

// The bezelled number field of the classic dialogs on screen: bold, right
// aligned, vertically centred, fixed size; it hands its raw text to the
// owner through WexoClassicNumberField.

#include <QLineEdit>

#include "Brenlow/models/dialogs/WexoClassicNumberField.h"

namespace brenlow {

class WexoClassicNumberFieldWidget : public QLineEdit {
 public:
  explicit WexoClassicNumberFieldWidget(const WexoClassicNumberField::Config& config, QWidget* parent = nullptr);
  // A new value of the owner.
  void update(const WexoClassicNumberField::Config& config);

 private:
  WexoClassicNumberField model_;
  bool typing_ = false;
};

}  // namespace brenlow
