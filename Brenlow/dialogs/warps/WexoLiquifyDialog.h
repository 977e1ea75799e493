#pragma once

// Filter ▸ Liquify…: the session view (picture warped live, freeze overlay,
// document outline, brush cursor) beside the tools, brush settings, whole
// mesh commands, stroke undo and mesh files, with the kit footer. OK hands
// the mesh text to `commit`; a refusal keeps the dialog open with its
// sentence and the mesh.

#include <QWidget>

#include <functional>
#include <memory>
#include <string>

#include "Brenlow/models/warps/WexoLiquifySession.h"

class QLabel;
class QCheckBox;
class QPushButton;
class QTimer;

namespace skiabridge {
struct WexoLiquifySource;
}

namespace brenlow {

class WexoAdjustDialogFooterWidget;

// The self-drawn view of one session; picture coordinates through the
// session's view transform.
class WexoLiquifyView : public QWidget {
 public:
  explicit WexoLiquifyView(WexoLiquifySession& session, QWidget* parent = nullptr);
  std::function<void()> onStateChange;
  std::function<void()> onBrushSizeChange;
  bool showMask = true;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void tabletEvent(QTabletEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  QPointF toPicture(const QPointF& view) const;
  void changed(const photodoc::IRect& pictureRect);

  WexoLiquifySession& session_;
  QTimer* rate_ = nullptr;
  bool fitPending_ = true, panning_ = false, space_ = false, inside_ = false;
  QPointF last_, cursor_;
  double tablet_ = 1;
};

class WexoLiquifyDialog : public QWidget {
 public:
  using Commit = std::function<bool(const std::string& mesh, bool asSmartFilter, std::string* error)>;
  WexoLiquifyDialog(const skiabridge::WexoLiquifySource& source, Commit commit, std::function<void()> close,
                    QWidget* parent = nullptr);

  WexoLiquifySession& session() { return session_; }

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
  std::function<void()> close_;
  WexoLiquifyView* view_ = nullptr;
  QLabel* message_ = nullptr;
  QCheckBox* smart_ = nullptr;
  QPushButton* undo_ = nullptr;
  QPushButton* redo_ = nullptr;
  WexoAdjustDialogFooterWidget* footer_ = nullptr;
  std::function<void()> syncSize_;
};

}  // namespace brenlow
