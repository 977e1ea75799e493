#pragma once

// The Symbols palette's grid: square cells of a fixed side, as many columns
// as fit, 6 apart with a margin of 8, optionally under section headers.
// Thumbnails are asked for only for the cells a paint exposes, so a long
// library decodes only what scrolls into view. It keeps no model data: its
// owner sets the sections and answers its callbacks. Main thread only.

#include <QImage>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

namespace brenlow {

class WexoSymbolsGrid : public QWidget {
 public:
  struct Cell {
    std::string id;
    std::string name;
    bool selected = false;
  };
  struct Section {
    std::string title;
    std::vector<Cell> cells;
  };
  enum class Look { library, document };

  WexoSymbolsGrid(Look look, int side, QWidget* parent = nullptr);

  void setSections(std::vector<Section> sections, bool headers);
  // A null image draws the bare cell (library) or a placeholder (document).
  std::function<QImage(const std::string& id)> thumbnail;
  std::function<void(const std::string& id)> clicked;
  std::function<void(const std::string& id, const QPoint& global)> menu;
  std::string tooltipSuffix;

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  // The cell's id under a point of the widget; empty between cells.
  std::string idAt(const QPoint& point) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  bool event(QEvent* event) override;

 private:
  struct Placed {
    QRect rect;
    const Cell* cell = nullptr;
    const Section* header = nullptr;
  };
  std::vector<Placed> layoutFor(int width) const;
  int columns(int width) const;

  Look look_;
  int side_;
  bool headers_ = false;
  std::vector<Section> sections_;
};

}  // namespace brenlow
