#pragma once

// The one owner of the brush popover: a frameless tool window (it takes no
// pointer or keyboard grab) shown below the brush well's anchor. While it is
// open the host watches the application's events: a press in another window
// or away from the well closes it (a press on the well is left to the well,
// which closes it itself), Escape closes it and goes no further, and so do
// the application going inactive and the well's window closing. When the
// options row is rebuilt the popover follows the new well without animation,
// and closes one turn after the last well left. Main thread only.

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace brenlow {

class WexoBrushPopoverHost : public QObject {
 public:
  // Made on first use, kept for the life of the process.
  static WexoBrushPopoverHost& shared();

  WexoBrushPopoverHost();
  ~WexoBrushPopoverHost() override;

  // The well's action: closes a shown popover, else opens one.
  void toggle();
  // Shows the popover at the attached anchor; nothing without one in a window.
  void open();
  void close();
  bool isShown() const;

  void attach(QWidget* anchor);
  void detach(QWidget* anchor);
  void reposition(QWidget* anchor);

  QWidget* popover() const { return popover_; }
  QWidget* anchor() const { return anchor_; }
  QWidget* shownAnchor() const { return shown_anchor_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void installMonitors();
  void removeMonitors();
  // Always lets the press through.
  void handleMouseDown(QWidget* receiver, const QPointF& globalPos);
  // True when the key was taken.
  bool handleKeyDown(int key);
  void place(QWidget* anchor);

  QPointer<QWidget> popover_;
  QPointer<QWidget> anchor_;
  QPointer<QWidget> shown_anchor_;
  QPointer<QWidget> watched_window_;
  bool monitoring_ = false;
  QMetaObject::Connection state_observer_;
};

}  // namespace brenlow
