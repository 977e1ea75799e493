#pragma once

// The number fields of the Move, Transform and Transform Each dialogs. They
// read and write their value through the dialog's model (the read and write
// closures) and show no label or unit of their own.

#include <QLineEdit>

#include <functional>
#include <string>

#include "Brenlow/models/dialogs/transform_number_fields.h"

namespace brenlow {

// A length (or angle) field: commits on Return and when it loses focus;
// text that reads as no number shows the value again and commits nothing.
// Return is the field's own: it commits there and does not reach the
// dialog's OK, so a typed value can be previewed first.
class WexoUnitTextField : public QLineEdit {
 public:
  WexoUnitTextField(const std::string& unit, std::function<double()> read, std::function<void(double)> write,
                    std::function<void()> onCommit, int width, QWidget* parent = nullptr);
  // Shows the value again unless the field is being typed in.
  void refresh();
  void commit();

 protected:
  void showEvent(QShowEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QString shown() const;

  WexoUnitFieldRules rules_;
  std::function<double()> read_;
  std::function<void(double)> write_;
  std::function<void()> on_commit_;
};

// The Transform dialog's field: writes its value at every readable edit;
// Return runs `onCommit` and then reaches the dialog's OK, its default
// button. It never rewrites its own text after the first showing.
class WexoTransformNumField : public QLineEdit {
 public:
  WexoTransformNumField(std::function<double()> read, std::function<void(double)> write,
                        std::function<void()> onCommit, int width, QWidget* parent = nullptr);

 protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  std::function<double()> read_;
  bool seeded_ = false;
};

// The user's decimal mark.
char locale_decimal_mark();

// Selects the whole text of the field that has the keyboard focus, 0.2 s
// after the dialog appeared, so typing replaces it.
void selectAllInKeyFieldSoon(QWidget* dialog);

}  // namespace brenlow
