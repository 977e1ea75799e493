#pragma once

// Filter ▸ Pin Warp…: the pin view over a live preview (the pin warp kernel
// on a half- or quarter-size copy, up to 24 pins) beside the mode, falloff
// and edge settings and the pin commands, with the kit footer. OK hands the
// "pin_warp" arguments to `commit`; a refusal keeps the dialog open with
// its sentence and the pins.

#include <QImage>
#include <QWidget>

#include <functional>
#include <map>
#include <string>

#include "Brenlow/models/warps/WexoPinWarpSession.h"

class QLabel;
class QPushButton;

namespace skiabridge {
struct WexoLiquifySource;
}

namespace brenlow {

class WexoPinWarpView : public QWidget {
 public:
  explicit WexoPinWarpView(WexoPinWarpSession& session, QImage picture, QWidget* parent = nullptr);
  std::function<void()> onStateChange;
  // The pins or settings changed: the preview is made again.
  void pinsChanged();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QPointF toPicture(const QPointF& view) const;

  WexoPinWarpSession& session_;
  QImage picture_, preview_;
  bool fitPending_ = true, panning_ = false, space_ = false;
  QPointF last_;
};

class WexoPinWarpDialog : public QWidget {
 public:
  using Commit = std::function<bool(const std::map<std::string, double>& args, std::string* error)>;
  WexoPinWarpDialog(const skiabridge::WexoLiquifySource& source, Commit commit, std::function<void()> close,
                    QWidget* parent = nullptr);

 private:
  void refresh();
  void confirm();

  WexoPinWarpSession session_;
  Commit commit_;
  std::function<void()> close_;
  WexoPinWarpView* view_ = nullptr;
  QLabel* count_ = nullptr;
  QLabel* message_ = nullptr;
  QPushButton* undo_ = nullptr;
  QPushButton* redo_ = nullptr;
};

}  // namespace brenlow
