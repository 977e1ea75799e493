#pragma once

// The fill and stroke proxy under the Tools palette's grid: two overlapping
// paint circles (the vector selection's fill and stroke, or the raster
// foreground and background), swap and default buttons at two corners and,
// for a vector window, the quick paints None and Black and the in-place
// text's object and text switch. Drawn by hand from `WexoFillStrokeProxy`;
// redrawn whenever the paint model or the text editing state changes.
// Main thread only.

#include <QRectF>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "Brenlow/models/controls/WexoFillStrokeProxy.h"

namespace brenlow {

class WexoPaletteManager;

class WexoFillStrokeView : public QWidget {
 public:
  enum class Zone { fill, stroke, swap, defaults, none, black, family_shape, family_text };

  // The view keeps the paint model alive while it observes it.
  WexoFillStrokeView(WexoPaletteManager& manager, std::shared_ptr<SVGInfoPanelVM> vm, WexoTextEditState& text_edit,
                     bool is_divuz, QWidget* parent = nullptr);
  ~WexoFillStrokeView() override;

  WexoFillStrokeProxy& proxy() { return proxy_; }
  QRectF zoneRect(Zone zone) const;
  std::optional<Zone> zoneAt(const QPointF& point) const;
  std::string zoneTip(Zone zone) const;
  // What a click on the zone does.
  void activate(Zone zone);
  // The menu of the fill or stroke circle: its Color Picker… opens the
  // picker as a click does; Show Swatches stays disabled, saying why.
  void fillContextMenu(QMenu& menu, Zone circle);
  // Makes `target` the active paint and shows the Swatches palette for the
  // active document's window, its swatches loaded.
  void showSwatches(WexoFillStrokeProxy::Target target);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void paintCircle(QPainter& p, WexoFillStrokeProxy::Target target) const;
  QPointF areaOrigin() const;

  WexoPaletteManager& manager_;
  std::shared_ptr<SVGInfoPanelVM> vm_;
  WexoTextEditState& text_edit_;
  WexoFillStrokeProxy proxy_;
  std::uint64_t vm_observer_ = 0;
  std::uint64_t text_observer_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace brenlow
