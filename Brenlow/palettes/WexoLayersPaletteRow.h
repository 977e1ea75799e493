#pragma once

// One row of the vector Layers palette, drawn by hand: a layer (eye, lock,
// disclosure, thumbnail, bold name, selection mark, colour dot, target) or
// an object of a layer (the same, indented by its depth, lock shown on
// hover, the layer's colour), with its hit zones and, for objects, drag and
// drop among siblings (only drags that started in the same palette). It holds copies of its records and sends every
// action to the model. Main thread only.

#include <QRect>
#include <QWidget>

#include <optional>
#include <string>

#include "Brenlow/models/palettes/WexoLayer.h"
#include "Brenlow/models/palettes/WexoLayersRowSize.h"

namespace brenlow {

class WexoLayersPaletteView;
class WexoLayersVM;

class WexoLayersPaletteRow : public QWidget {
 public:
  // The zones a click can land in.
  enum class Zone { eye, lock, disclosure, target, row };

  // A layer row.
  WexoLayersPaletteRow(WexoLayersPaletteView& view, const WexoLayer& layer, QWidget* parent);
  // An object row of `layer` at `depth`.
  WexoLayersPaletteRow(WexoLayersPaletteView& view, const WexoLayer& layer, const WexoLayerObject& object, int depth,
                       QWidget* parent);

  bool isLayer() const { return !object_; }
  QRect zoneRect(Zone zone) const;
  // The tooltip of the zone, as the row shows it.
  std::string zoneTip(Zone zone) const;
  bool zoneEnabled(Zone zone) const;
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  bool event(QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  WexoLayersVM& vm() const;
  bool selected() const;
  bool hasSelection() const;
  bool effectivelyVisible() const;
  bool hiddenByParent() const;
  bool lockInherited() const;
  std::string displayName() const;
  std::optional<Zone> zoneAt(const QPoint& point) const;
  void click(Zone zone, bool shift);
  void startDrag();
  bool fromThisPalette(const QDropEvent* event) const;
  int thumbWidth() const;
  int thumbHeight() const;
  int verticalPadding() const;

  WexoLayersPaletteView& view_;
  WexoLayer layer_;
  std::optional<WexoLayerObject> object_;
  int depth_ = 0;
  WexoLayersRowMetrics metrics_;
  bool hovering_lock_ = false;
  std::optional<QPoint> press_;
};

}  // namespace brenlow
