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
#include <memory>
#include <string>

#include "Brenlow/dialogs/warps/WexoWarpView.h"
#include "Brenlow/models/dialogs/WexoDialogUndoRouter.h"
#include "Brenlow/models/warps/WexoPinWarpSession.h"

class QLabel;
class QPushButton;

namespace skiabridge {
struct WexoLiquifySource;
}

namespace brenlow {

class WexoPinWarpView : public WexoWarpView {
 public:
  explicit WexoPinWarpView(WexoPinWarpSession& session, QImage picture, QWidget* parent = nullptr);
  std::function<void()> onStateChange;
  // The pins or settings changed: the preview is made again.
  void pinsChanged();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void pointerPressed(QMouseEvent* event) override;
  void pointerMoved(QMouseEvent* event) override;
  void pointerReleased(QMouseEvent* event) override;
  bool viewKeyPressed(QKeyEvent* event) override;

 private:
  WexoPinWarpSession& session_;
  QImage picture_, preview_;
};

class WexoPinWarpDialog : public QWidget {
 public:
  using Commit = std::function<bool(const std::map<std::string, double>& args, std::string* error)>;
  WexoPinWarpDialog(const skiabridge::WexoLiquifySource& source, Commit commit, std::function<void()> close,
                    QWidget* parent = nullptr);

  // Empty when the session started; otherwise the dialog must not be shown.
  const std::string& startError() const { return startError_; }
  // Runs with the filter arguments after every change of pins or settings.
  void setPreview(std::function<void(const std::map<std::string, double>& args)> preview) {
    preview_ = std::move(preview);
  }
  WexoPinWarpSession& session() { return session_; }
  WexoPinWarpView* view() const { return view_; }
  // The window's Undo and Redo step through the pin history.
  const std::shared_ptr<WexoDialogUndoRouter>& undoRouter() const { return router_; }
  // On the next turn of the main queue the canvas takes the keyboard and fits the picture.
  void focusCanvas() { warp_view_focus_later(view_); }

 private:
  void refresh();
  void confirm();

  WexoPinWarpSession session_;
  Commit commit_;
  std::function<void(const std::map<std::string, double>&)> preview_;
  std::string startError_;
  std::function<void()> close_;
  WexoPinWarpView* view_ = nullptr;
  QLabel* count_ = nullptr;
  QLabel* note_ = nullptr;
  QPushButton* reset_ = nullptr;
  QPushButton* removeAll_ = nullptr;
  QLabel* message_ = nullptr;
  QPushButton* undo_ = nullptr;
  QPushButton* redo_ = nullptr;
  std::shared_ptr<WexoDialogUndoRouter> router_;
};

}  // namespace brenlow
