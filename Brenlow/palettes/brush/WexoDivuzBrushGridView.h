#pragma once

// The raster brush presets as a self-drawn grid: group headers with a
// disclosure triangle, a folder glyph, the name and the count, and square
// cells with the tip pictures. Clicks and context menus go to the owner's
// callbacks; the grid keeps no selection of its own. Main thread only.

#include <QImage>
#include <QScrollArea>
#include <QWidget>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Brenlow/models/brushes/brush_palette_faces.h"

class QMenu;

namespace brenlow {

// The scrolling area around a brush grid: 158 points tall at first, then as
// tall as the palette leaves it, down to one row of cells, so that the rows
// under it and the status line stay in view however the palette is sized.
class WexoBrushGridScroll : public QScrollArea {
 public:
  static constexpr int kPreferredHeight = 158;
  static constexpr int kLeastHeight = 56;
  explicit WexoBrushGridScroll(QWidget* parent = nullptr);
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
};

class WexoDivuzBrushGridView : public QWidget {
 public:
  explicit WexoDivuzBrushGridView(QWidget* parent = nullptr);

  std::function<void(const std::string& brushId)> onSelect;
  std::function<QMenu*(const std::string& brushId)> menuForBrush;
  std::function<void(const std::string& group)> onToggleGroup;
  std::function<QMenu*(const std::string& group)> menuForGroup;

  void setCells(std::vector<WexoDivuzBrushCellData> cells);
  const WexoBrushGridLayout& layoutModel() const { return layout_; }
  double contentHeight() const { return layout_.contentHeight(); }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool event(QEvent* event) override;

 private:
  const QImage* thumbFor(const WexoDivuzBrushCellData& cell);

  std::vector<WexoDivuzBrushCellData> cells_;
  WexoBrushGridLayout layout_;
  // Converted pictures by brush id, with the picture object they came from.
  std::map<std::string, std::pair<const WexoTipImage*, QImage>> thumbs_;
};

}  // namespace brenlow
