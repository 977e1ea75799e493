#pragma once

// Lies over one kind button of the Gradient palette and takes its clicks
// itself, so the click that activates an inactive palette window also
// chooses the kind: a press starts tracking, and a release inside runs
// `onClick`. It never takes the keyboard, and a press on it never starts a
// move of the palette window. It follows the button's size. Main thread.

#include <QWidget>

#include <functional>

namespace brenlow {

class WexoGradientKindFirstMouseView : public QWidget {
 public:
  // Made as a child of `button`, covering it.
  explicit WexoGradientKindFirstMouseView(QWidget* button);

  std::function<void()> onClick;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  bool tracking_ = false;
};

}  // namespace brenlow
