#pragma once

// The Color Table dialog on screen: the Table pop-up, the range prompt
// while a run waits, the 16 × 16 grid of entries (one drawing, one drag
// gesture), the caption, the validation line and the footer (Load…,
// Save…, Cancel, OK). The entry editor and the range's colour wells open
// the standard colour dialog. The rules live in WexoColorTableDialog.
// Main thread only.

#include <QWidget>

#include <memory>

#include "Brenlow/models/dialogs/WexoColorTableDialog.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace brenlow {

class WexoAdjustDialogFooterWidget;
class WexoAdjustValidationText;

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

 private:
  void editEntry();
  void pickRangeColor(bool first);

  std::shared_ptr<WexoColorTableDialog> model_;
  QComboBox* preset_ = nullptr;
  QWidget* range_ = nullptr;
  QLabel* rangeTitle_ = nullptr;
  QPushButton* firstWell_ = nullptr;
  QPushButton* lastWell_ = nullptr;
  WexoColorTableGridView* grid_ = nullptr;
  WexoAdjustValidationText* message_ = nullptr;
  WexoAdjustDialogFooterWidget* footer_ = nullptr;
  bool editing_ = false;
};

}  // namespace brenlow
