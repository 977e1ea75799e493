#pragma once

// The bezelled number field of the classic dialogs on screen: bold, right
// aligned, vertically centred, fixed size; it hands its raw text to the
// owner through WexoClassicNumberField, also when its dialog is confirmed
// while it is being typed in.

#include <QLineEdit>

#include "Brenlow/models/dialogs/WexoClassicNumberField.h"
#include "platform/notification_center.h"

namespace brenlow {

class WexoClassicNumberFieldWidget : public QLineEdit {
 public:
  explicit WexoClassicNumberFieldWidget(const WexoClassicNumberField::Config& config, QWidget* parent = nullptr);
  // A new value of the owner.
  void update(const WexoClassicNumberField::Config& config);

 private:
  void endEditing();

  WexoClassicNumberField model_;
  bool typing_ = false;
  platform::ObserverToken confirm_observer_;
};

// Ends the editing of the field inside `owner` that has the focus, for the
// owner's destructor: as the owner's children go, a focused field would
// otherwise hand its text to an owner that is half gone.
void endFieldEditingInside(QWidget* owner);

}  // namespace brenlow
