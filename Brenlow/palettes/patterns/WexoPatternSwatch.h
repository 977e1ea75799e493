#pragma once

// A preview of a pattern fill: a classic tile kind or a built-in preset
// ("pf:" and its id) repeated over the whole area in the chosen colours.
// The same drawing makes the one tile a raster document's pattern is
// defined from, so the preview is what a raster fill looks like.

#include <QColor>
#include <QImage>
#include <QWidget>

#include <string>

class QPainter;

namespace brenlow {

struct WexoPatternSwatchLook {
  std::string type = "dots";
  // The cell's edge in points; below 2 draws as 2.
  double tile = 9;
  QColor color = Qt::black;
  QColor background = Qt::transparent;
  QColor paper = Qt::white;
};

class WexoPatternSwatch : public QWidget {
 public:
  explicit WexoPatternSwatch(WexoPatternSwatchLook look = {}, QWidget* parent = nullptr);

  void setLook(WexoPatternSwatchLook look);
  const WexoPatternSwatchLook& look() const { return look_; }

  // Draws over (0, 0, width, height) of the painter's space.
  static void paint(QPainter& painter, double width, double height, const WexoPatternSwatchLook& look);
  // One side × side tile, one pixel a point; null for a side below 1.
  static QImage renderTile(const WexoPatternSwatchLook& look, int side);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  WexoPatternSwatchLook look_;
};

// A colour text of the palette ("#RRGGBB", "#rgb"); black when it does not read.
QColor colourFromHex(const std::string& hex);

}  // namespace brenlow
