#pragma once

// One radio choice of a group the dialog manages: the filled or empty circle
// and the title, clickable over the whole row, tinted with the accent colour
// while selected and enabled, secondary when disabled. It deselects nothing.

#include <QAbstractButton>

#include <functional>
#include <string>

namespace brenlow {

class WexoStdRadioRow : public QAbstractButton {
 public:
  WexoStdRadioRow(const std::string& title, bool selected, bool enabled, std::function<void()> action,
                  QWidget* parent = nullptr);
  void setSelected(bool selected);
  bool selected() const { return selected_; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool selected_;
};

}  // namespace brenlow
