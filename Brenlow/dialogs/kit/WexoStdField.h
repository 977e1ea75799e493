#pragma once

// The kit's plain text fields: a right-aligned text field of fixed width
// over its numeric-field marker, bound to a text as the user types; and the
// labelled row of the Image ▸ Mode dialogs with a unit suffix.

#include <QLineEdit>

#include <string>

#include "Brenlow/models/controls/WexoBinding.h"

namespace brenlow {

class WexoStdField : public QLineEdit {
 public:
  WexoStdField(const std::string& title, WexoBinding<std::string> text, double width, QWidget* parent = nullptr);
  void refresh();

 private:
  WexoBinding<std::string> binding_;
};

// Label (right-aligned, `labelWidth` wide), a 64-wide field taken as typed,
// and the suffix in the secondary colour when there is one; 8 apart.
QWidget* makeModeFieldRow(const std::string& label, WexoBinding<std::string> text, const std::string& suffix,
                          double labelWidth);

}  // namespace brenlow
