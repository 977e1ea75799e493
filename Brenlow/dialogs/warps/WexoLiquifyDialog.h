#pragma once

// Filter ▸ Liquify…: the session view (picture warped live, freeze overlay,
// document outline, brush cursor) beside the tools, brush settings, whole
// mesh commands, stroke undo and mesh files, with the kit footer. OK hands
// the mesh text to `commit`; a refusal keeps the dialog open with its
// sentence and the mesh.

#include <QImage>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Brenlow/dialogs/warps/WexoWarpView.h"
#include "Brenlow/models/dialogs/WexoDialogUndoRouter.h"
#include "Brenlow/models/warps/WexoLiquifySession.h"
#include "Brenlow/windowing/palette_host.h"

class QLabel;
class QCheckBox;
class QPushButton;
class QTimer;

namespace skiabridge {
struct WexoLiquifySource;
}

namespace brenlow {

class WexoAdjustDialogFooterWidget;

// The self-drawn view of one session: the warped picture (kept between
// paints and rendered again only where the mesh changed or the view
// moved), the backdrop, the freeze overlay, the deformed grid, the document
// outline and the brush cursor.
class WexoLiquifyView : public WexoWarpView {
 public:
  explicit WexoLiquifyView(WexoLiquifySession& session, QWidget* parent = nullptr);
  std::function<void()> onStateChange;
  std::function<void()> onBrushSizeChange;
  // Hands the document composite to the session for Show Backdrop.
  void setBackdrop(const std::uint8_t* rgba, std::size_t bytes, std::int32_t width, std::int32_t height);
  // How many times the warped picture was rendered, wholly or in part.
  std::int64_t previewRenders() const { return renders_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void tabletEvent(QTabletEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void pointerPressed(QMouseEvent* event) override;
  void pointerMoved(QMouseEvent* event) override;
  void pointerReleased(QMouseEvent* event) override;
  bool viewKeyPressed(QKeyEvent* event) override;

 private:
  void changed(const photodoc::IRect& pictureRect);
  QRect cursorArea() const;
  // Brings the kept preview (the whole view, in device pixels) and the overlay up to the session.
  void refreshPreview();
  void refreshMask(const photodoc::IRect& damage);

  WexoLiquifySession& session_;
  QTimer* rate_ = nullptr;
  bool inside_ = false;
  QPointF cursor_;
  double tablet_ = 1;
  // Premultiplied, the warped picture as the view shows it, one pixel per
  // device pixel; rendered afresh when the zoom, pan or size moves.
  QImage frame_;
  double frameZoom_ = 0, framePanX_ = 0, framePanY_ = 0;
  QImage mask_;  // straight RGBA, one pixel per mesh node
  QImage backdrop_;  // premultiplied copy of the session's backdrop
  std::int64_t renders_ = 0;
};

class WexoLiquifyDialog : public QWidget {
 public:
  using Commit = std::function<bool(const std::string& mesh, bool asSmartFilter, std::string* error)>;
  // `runPanel` runs the mesh file panels.
  WexoLiquifyDialog(const skiabridge::WexoLiquifySource& source, Commit commit, std::function<void()> close,
                    WexoFilePanelRunner runPanel, QWidget* parent = nullptr);

  // Empty when the session started; otherwise the dialog must not be shown.
  const std::string& startError() const { return startError_; }

  WexoLiquifySession& session() { return session_; }
  WexoLiquifyView* view() const { return view_; }
  // The document composite under the picture (Show Backdrop).
  void setBackdrop(const std::vector<std::uint8_t>& rgba, std::int32_t width, std::int32_t height);
  // The window's Undo and Redo step through the stroke history.
  const std::shared_ptr<WexoDialogUndoRouter>& undoRouter() const { return router_; }
  // On the next turn of the main queue the canvas takes the keyboard and fits the picture.
  void focusCanvas();

 private:
  void refresh();
  // The ".msh" panel; `chosen` runs with the picked path while the dialog lives.
  void runMeshPanel(bool save, std::function<void(const std::string& path)> chosen);
  void showMessage(const std::string& sentence);
  void loadMesh();
  void saveMesh();
  void confirm();

  WexoLiquifySession session_;
  Commit commit_;
  std::string startError_;
  std::function<void()> close_;
  WexoFilePanelRunner runPanel_;
  std::string layerName_;
  WexoLiquifyView* view_ = nullptr;
  QLabel* message_ = nullptr;
  QCheckBox* smart_ = nullptr;
  QPushButton* undo_ = nullptr;
  QPushButton* redo_ = nullptr;
  WexoAdjustDialogFooterWidget* footer_ = nullptr;
  std::function<void()> syncSize_;
  std::shared_ptr<WexoDialogUndoRouter> router_;
};

}  // namespace brenlow
