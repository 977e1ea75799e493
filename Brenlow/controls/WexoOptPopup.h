#pragma once

// Options bar pop-up: an optional caption and a menu button over one option;
// choosing an entry writes its value at once.

#include <QWidget>

#include <memory>
#include <string>

#include "Brenlow/models/controls/options_bar_kit.h"

class QComboBox;

namespace brenlow {

class WexoOptPopupWidget : public QWidget {
 public:
  template <class T>
  WexoOptPopupWidget(const std::string& label, double width, const std::string& axID,
                     std::shared_ptr<WexoOptPopup<T>> popup, QWidget* parent = nullptr)
      : WexoOptPopupWidget(label, width, axID, Access{[popup] { return popup->titles(); },
                                                       [popup] { return popup->selectedIndex(); },
                                                       [popup](int index) { popup->choose(index); }},
                           parent) {}

  QComboBox* button() const { return button_; }
  void refresh();

 private:
  struct Access {
    std::function<std::vector<std::string>()> titles;
    std::function<std::optional<int>()> selected;
    std::function<void(int)> choose;
  };
  WexoOptPopupWidget(const std::string& label, double width, const std::string& axID, Access access, QWidget* parent);

  Access access_;
  QComboBox* button_ = nullptr;
};

}  // namespace brenlow
