#pragma once

// Options bar check box bound to one flag option.

#include <QCheckBox>

#include <string>

#include "Brenlow/models/controls/WexoBinding.h"

namespace brenlow {

class WexoOptCheck : public QCheckBox {
 public:
  WexoOptCheck(const std::string& title, WexoBinding<bool> on, const std::string& axID, QWidget* parent = nullptr);
  // The option changed outside.
  void refresh();

 private:
  std::string title_;
  std::string ax_id_;
  WexoBinding<bool> on_;
};

}  // namespace brenlow
