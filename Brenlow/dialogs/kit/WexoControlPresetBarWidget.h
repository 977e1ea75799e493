#pragma once

// The preset row on screen: "Preset:", the pop-up and the gear with its menu
// and the Save Preset popover, 8 apart, then a flexible space.

#include <QWidget>

#include <memory>

#include "Brenlow/models/dialogs/WexoControlPresetBar.h"

class QComboBox;
class QFrame;
class QLineEdit;
class QPushButton;
class QToolButton;
class QAction;

namespace brenlow {

class WexoControlPresetBarWidget : public QWidget {
 public:
  explicit WexoControlPresetBarWidget(WexoControlPresetBar::Config config, QWidget* parent = nullptr);
  ~WexoControlPresetBarWidget() override;

  WexoControlPresetBar& model() { return *model_; }
  QComboBox* popup() const { return popup_; }
  QToolButton* gear() const { return gear_; }
  QAction* deleteAction() const { return delete_; }
  // The Save Preset popover while it is open.
  QFrame* savePopover() const { return popover_; }
  QLineEdit* saveNameField() const { return name_field_; }
  QPushButton* saveButton() const { return save_; }

 private:
  void show_model();
  void show_popover(bool open);

  std::unique_ptr<WexoControlPresetBar> model_;
  std::uint64_t observer_ = 0;
  QComboBox* popup_ = nullptr;
  QToolButton* gear_ = nullptr;
  QAction* delete_ = nullptr;
  QFrame* popover_ = nullptr;
  QLineEdit* name_field_ = nullptr;
  QPushButton* save_ = nullptr;
  bool filling_ = false;
};

}  // namespace brenlow
