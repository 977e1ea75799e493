#pragma once

// The kit's number field on screen: a right-aligned text field of fixed
// width over its numeric-field marker, forwarding typing, Return, focus,
// Escape and the arrow keys to its WexoStdNumberField.

#include <QLineEdit>
#include <QPointer>

#include <memory>

#include "Brenlow/controls/WexoNumericFieldMarkerView.h"
#include "Brenlow/models/dialogs/WexoStdNumberField.h"

namespace brenlow {

class WexoStdNumberFieldWidget : public QLineEdit {
 public:
  // The widget supplies the live text and the key-window test.
  explicit WexoStdNumberFieldWidget(WexoStdNumberField::Config config, QWidget* parent = nullptr);
  ~WexoStdNumberFieldWidget() override;

  WexoStdNumberField& model() { return *model_; }
  // The bound number changed elsewhere.
  void boundValueChanged();
  // The owner's external-edit counter moved: show the bound number even while typing.
  void externalEdit();

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void show_text();

  std::unique_ptr<WexoStdNumberField> model_;
  QPointer<WexoNumericFieldMarkerView> marker_;
  bool showing_ = false;
};

}  // namespace brenlow
