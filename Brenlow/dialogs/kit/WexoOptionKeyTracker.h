#pragma once

// Keeps a dialog's flag of the Alt key (the design's Option) current: read
// when the dialog is shown, then on every key press or release that Korvi
// receives, without taking any event. Stops when the dialog hides.

#include <QObject>

#include <functional>

class QWidget;

namespace brenlow {

class WexoOptionKeyTracker : public QObject {
 public:
  // Lives as long as `dialog`; `optionHeld` hears every new reading.
  WexoOptionKeyTracker(QWidget* dialog, std::function<void(bool)> optionHeld);

  bool monitoring() const { return monitoring_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void start();
  void stop();

  QWidget* dialog_;
  std::function<void(bool)> option_held_;
  bool monitoring_ = false;
};

}  // namespace brenlow
