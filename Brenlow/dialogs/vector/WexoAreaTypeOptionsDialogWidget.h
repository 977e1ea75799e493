#pragma once

// The Area Type Options dialog on screen (Text Frame Options in its compact
// form): the frame size, the four insets with their link button, the
// vertical justification and the first baseline, lengths in the
// application's unit.

#include <QWidget>

#include <map>

#include "Brenlow/models/dialogs/WexoAreaTypeOptionsDialog.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;

namespace brenlow {

class WexoAreaTypeOptionsDialogWidget : public QWidget {
 public:
  WexoAreaTypeOptionsDialogWidget(bool compact, std::function<void()> onCancel, WexoAreaTypeOptionsDialog::OK onOK,
                                  const WexoAreaTypeOptionsValues& values, utilities::WexoSetupUnits unit,
                                  QWidget* parent = nullptr);
  WexoAreaTypeOptionsDialog& model() { return model_; }
  QLineEdit* field(WexoAreaTypeOptionsDialog::Length length) const { return fields_.at(length); }
  QToolButton* linkButton() const { return link_; }

 private:
  QLineEdit* make_field(WexoAreaTypeOptionsDialog::Length length, const char* name, int width);
  void commit(WexoAreaTypeOptionsDialog::Length length);
  void show_values();

  WexoAreaTypeOptionsDialog model_;
  std::map<WexoAreaTypeOptionsDialog::Length, QLineEdit*> fields_;
  QToolButton* link_ = nullptr;
  QComboBox* mode_ = nullptr;
  QLabel* min_label_ = nullptr;
};

}  // namespace brenlow
