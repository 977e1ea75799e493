#pragma once

// A mouse surface for palette content (wheels, curves, ramps): it reports
// presses, drags, releases, double clicks and right clicks inside its bounds
// in its own coordinates (top-left origin). It also sees presses that
// widgets lying over it take, so a control drawn on top does not break a
// drag that starts on the surface. Main thread only.

#include <QEvent>
#include <QPointF>
#include <QWidget>

#include <functional>

class QScrollArea;
class QIcon;

namespace brenlow {

class WexoPaletteDragSurface : public QWidget {
 public:
  using Handler = std::function<void(QPointF)>;

  explicit WexoPaletteDragSurface(QWidget* parent = nullptr);
  ~WexoPaletteDragSurface() override;

  bool enabled = true;
  Handler onDown;
  Handler onDrag;
  Handler onUp;
  Handler onDoubleClick;
  Handler onRightClick;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void begin_watching();
  void stop_watching();

  bool watching_ = false;
  // A press seen by the watcher drives until the release; one taken by the
  // surface itself drives through its own events.
  bool monitor_driving_ = false;
  bool responder_driving_ = false;
  struct Seen {
    QEvent::Type type = QEvent::None;
    quint64 timestamp = 0;
    QPointF global;
    bool operator==(const Seen&) const = default;
  };
  Seen last_seen_;
};

// The standard scroll view of palette lists: vertical bar only, overlaid,
// no frame, no background, no insets.
QScrollArea* makePaletteScrollView(QWidget* parent = nullptr);

// An icon whose disabled look is drawn at the palettes' disabled opacity.
QIcon paletteIconWithDisabledOpacity(const QIcon& icon, int size);

}  // namespace brenlow
