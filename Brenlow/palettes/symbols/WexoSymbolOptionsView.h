#pragma once

// Symbol Options: the symbol's name in a field and how many instances the
// document holds. OK (Return) hands the trimmed name on and is off while
// that is blank; Cancel (Escape) only closes. It works on the copy of the
// symbol taken when it opened.

#include <QWidget>

#include <functional>
#include <string>

#include "Brenlow/models/symbols/WexoSymbolsStore.h"

class QLineEdit;
class QPushButton;
class QLabel;

namespace brenlow {

class WexoSymbolOptionsView : public QWidget {
 public:
  explicit WexoSymbolOptionsView(WexoSymbolDef symbol, QWidget* parent = nullptr);

  std::function<void()> onCancel;
  std::function<void(const std::string& name)> onOK;

  // "1 instance in this document", "2 instances in this document".
  static std::string usageText(std::int64_t uses);
  std::string trimmedName() const;
  QLineEdit* nameField() const { return name_; }
  QPushButton* okButton() const { return ok_; }

 private:
  void submit();

  WexoSymbolDef symbol_;
  QLineEdit* name_ = nullptr;
  QPushButton* ok_ = nullptr;
};

}  // namespace brenlow
