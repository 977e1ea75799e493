#pragma once

// The numeric field on screen: a monospaced text field over its marker, the
// unit label and, when asked, a column of two arrow buttons, in a rounded box.
// It forwards typing, the arrow keys, Escape, Return and focus to its
// WexoNumberBox and shows the model's text.

#include <QFrame>
#include <QPointer>

#include <functional>
#include <memory>

#include "Brenlow/models/controls/WexoNumberBox.h"

#include "Brenlow/controls/WexoNumericFieldMarkerView.h"

class QLabel;
class QLineEdit;
class QToolButton;

namespace brenlow {

class WexoNumberBoxWidget : public QFrame {
 public:
  WexoNumberBoxWidget(WexoNumberBox::Config config, utilities::CRPrefUIObj& pref, QWidget* parent = nullptr);
  explicit WexoNumberBoxWidget(WexoNumberBox::Config config, QWidget* parent = nullptr);
  // Shows a model its owner also holds.
  explicit WexoNumberBoxWidget(std::shared_ptr<WexoNumberBox> model, QWidget* parent = nullptr);
  ~WexoNumberBoxWidget() override;

  WexoNumberBox& model() { return *model_; }
  QLineEdit* textField() const { return field_; }
  WexoNumericFieldMarkerView* marker() const { return marker_; }

  // After Return: the front document's canvas takes the keys again; the
  // document controller tells how while it lives (nothing happens without).
  static void focusCanvas();
  static void setCanvasFocuser(std::function<void()> focuser);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void show_model();
  void place_marker();

  std::shared_ptr<WexoNumberBox> model_;
  std::uint64_t observer_ = 0;
  QLineEdit* field_ = nullptr;
  QLabel* unit_ = nullptr;
  QToolButton* up_ = nullptr;
  QToolButton* down_ = nullptr;
  QPointer<WexoNumericFieldMarkerView> marker_;
};

// The labelled field of the Control palette's coordinates.
class WexoPaletteFieldWidget : public QWidget {
 public:
  WexoPaletteFieldWidget(const WexoPaletteField::Config& config, utilities::CRPrefUIObj& pref,
                         QWidget* parent = nullptr);
  WexoNumberBoxWidget* box() const { return box_; }

 private:
  WexoNumberBoxWidget* box_ = nullptr;
};

}  // namespace brenlow
