#pragma once

// The Assign Profile and Convert to Profile dialogs on screen: radio
// buttons or the source line, the profile pop-up menus, the intent menu and
// the Preview footer. The rules live in WexoProfileDialogs.

#include <QWidget>

#include <memory>

#include "Brenlow/models/dialogs/WexoProfileDialogs.h"

class QComboBox;
class QRadioButton;

namespace brenlow {

class WexoAssignProfileDialogWidget : public QWidget {
 public:
  explicit WexoAssignProfileDialogWidget(std::shared_ptr<WexoAssignProfileDialog> model, QWidget* parent = nullptr);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void refresh();

  std::shared_ptr<WexoAssignProfileDialog> model_;
  QRadioButton* dontManage_ = nullptr;
  QRadioButton* working_ = nullptr;
  QRadioButton* profile_ = nullptr;
  QComboBox* menu_ = nullptr;
  bool appeared_ = false;
};

class WexoConvertProfileDialogWidget : public QWidget {
 public:
  explicit WexoConvertProfileDialogWidget(std::shared_ptr<WexoConvertProfileDialog> model, QWidget* parent = nullptr);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  std::shared_ptr<WexoConvertProfileDialog> model_;
  bool appeared_ = false;
};

}  // namespace brenlow
