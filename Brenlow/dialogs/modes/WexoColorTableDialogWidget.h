#pragma once

// The Color Table dialog on screen: the Table pop-up, the range prompt
// while a run waits, the 16 × 16 grid of entries (one drawing, one drag
// gesture), the caption, the validation line and the footer (Load…,
// Save…, Cancel, OK). The entry editor opens the application's colour
// picker window over the dialog, and the range's colour wells its popover.
// The rules live in WexoColorTableDialog.
// Main thread only.

#include <QPointer>
#include <QWidget>

#include <memory>

#include "Brenlow/models/dialogs/WexoColorTableDialog.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace brenlow {

class WexoAdjustDialogFooterWidget;
class WexoAdjustValidationText;
class WexoAppColorWell;
class WexoColorPickerWindow;

class WexoColorTableGridView : public QWidget {
 public:
  WexoColorTableGridView(WexoColorTableDialog& dialog, std::function<void()> changed, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  WexoColorTableDialog& dialog_;
  std::function<void()> changed_;
  QPointF start_;
  bool pressed_ = false;
};

class WexoColorTableDialogWidget : public QWidget {
 public:
  explicit WexoColorTableDialogWidget(std::shared_ptr<WexoColorTableDialog> model, QWidget* parent = nullptr);
  WexoColorTableDialog& model() { return *model_; }
  WexoColorTableGridView* grid() const { return grid_; }
  QComboBox* presetPopup() const { return preset_; }
  QWidget* rangePrompt() const { return range_; }
  WexoAdjustDialogFooterWidget* footer() const { return footer_; }
  // After a change of the model: every part shown again, the entry editor
  // opened when the model asks for it.
  void refresh();
  // The entry editor's picker window while it is open.
  WexoColorPickerWindow* entryPicker() const;
  WexoAppColorWell* firstWell() const { return firstWell_; }
  WexoAppColorWell* lastWell() const { return lastWell_; }

 private:
  void editEntry();

  std::shared_ptr<WexoColorTableDialog> model_;
  QComboBox* preset_ = nullptr;
  QWidget* range_ = nullptr;
  QLabel* rangeTitle_ = nullptr;
  WexoAppColorWell* firstWell_ = nullptr;
  WexoAppColorWell* lastWell_ = nullptr;
  QPointer<WexoColorPickerWindow> entryPicker_;
  WexoColorTableGridView* grid_ = nullptr;
  WexoAdjustValidationText* message_ = nullptr;
  WexoAdjustDialogFooterWidget* footer_ = nullptr;
  bool editing_ = false;
};

}  // namespace brenlow
