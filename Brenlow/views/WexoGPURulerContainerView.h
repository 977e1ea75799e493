#pragma once

// The canvas of a document window inside its rulers: a 16-point ruler along
// the top and the left, the corner square where they meet, and the ghost view
// over everything that shows a guide or the ruler origin while it is dragged.
// Dragging out of a ruler asks for a guide, dragging out of the corner for a
// new ruler origin (a double click resets it), a click on a ruler for the
// guide dialog, and a right (or Meta) click for the units menu. Escape
// cancels a drag; only during one is it caught. The rulers follow the
// canvas's camera, the ruler origin the window controller sets, and the
// unit of the settings record. Main thread only.

#include <QMenu>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>

#include "SkiaBridge/WexoSkiaGhostView.h"
#include "SkiaBridge/WexoSkiaRulerView.h"

namespace skiabridge {
class WexoCairoLayerWidget;
class WexoSkiaViewWidget;
}  // namespace skiabridge

namespace brenlow {

class WexoGPURulerContainerView : public QWidget {
 public:
  static constexpr int kRuler = 16;

  // Takes the canvas in as its child.
  explicit WexoGPURulerContainerView(skiabridge::WexoSkiaViewWidget* canvas, QWidget* parent = nullptr);
  ~WexoGPURulerContainerView() override;

  skiabridge::WexoSkiaViewWidget* skiaView() const;

  // Kind "h" with a document y, "v" with a document x.
  std::function<void(const std::string& kind, double value)> onGuideCreateContent;
  // "guide:new-h" or "guide:new-v" with the proposed position.
  std::function<void(const std::string& id, double value)> onGuideDialog;
  // In document units.
  std::function<void(double x, double y)> onRulerOriginSet;
  std::function<void()> onCameraChanged;

  // Document units; the rulers redraw only when it changed.
  void setRulerOrigin(double x, double y);
  double rulerOriginX() const { return originX_; }
  double rulerOriginY() const { return originY_; }
  // Hidden rulers leave the whole container to the canvas.
  void setRulersVisible(bool visible);
  bool rulersVisible() const { return rulersVisible_; }

  void update_rulers();
  void layout_rulers();
  // A row of the units menu: stores the unit of that code.
  void pickRulerUnit(const std::string& code);
  // The units menu while it is open.
  QMenu* unitsMenu() const { return unitsMenu_; }

  const skiabridge::WexoSkiaRulerView& horizontalRuler() const { return hModel_; }
  const skiabridge::WexoSkiaRulerView& verticalRuler() const { return vModel_; }
  const skiabridge::WexoSkiaGhostView& ghost() const { return ghostModel_; }
  QWidget* horizontalRulerWidget() const;
  QWidget* verticalRulerWidget() const;
  QWidget* cornerWidget() const;
  const std::optional<std::string>& dragKind() const { return dragKind_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QRectF contentRect() const;
  // The document point under a container point.
  QPointF documentPoint(QPointF container_point) const;
  void startDrag(const std::string& kind, QPointF at);
  void resetDrag();
  void showUnitsMenu(QPoint global);
  void press(QMouseEvent* event, bool double_click);

  QPointer<skiabridge::WexoSkiaViewWidget> skiaView_;
  skiabridge::WexoSkiaRulerView hModel_, vModel_, cornerModel_;
  skiabridge::WexoSkiaGhostView ghostModel_;
  skiabridge::WexoCairoLayerWidget* hRuler_ = nullptr;
  skiabridge::WexoCairoLayerWidget* vRuler_ = nullptr;
  skiabridge::WexoCairoLayerWidget* corner_ = nullptr;
  skiabridge::WexoCairoLayerWidget* ghostWidget_ = nullptr;
  QPointer<QMenu> unitsMenu_;

  double originX_ = 0, originY_ = 0;
  bool rulersVisible_ = true;
  std::string unitCode_;
  std::optional<std::uint64_t> settingsObserver_;

  // The drag in progress.
  std::optional<std::string> dragKind_;
  QPointF dragStart_;
  bool draggedOut_ = false;
  bool dragCancelled_ = false;
  bool escapeFilter_ = false;
};

}  // namespace brenlow
