#pragma once

// The greys of a document window's chrome: status row, scrollbars and the
// corner square share one background; dividers, texts, arrows and thumbs
// have their own level. And the divider line between chrome cells.

#include <QColor>
#include <QPalette>
#include <QWidget>

namespace brenlow {

inline QColor chrome_background() { return QColor::fromRgbF(40 / 255.0, 40 / 255.0, 40 / 255.0); }
inline QColor chrome_divider() { return QColor::fromRgbF(0.42f, 0.42f, 0.42f); }
inline QColor chrome_text() { return QColor::fromRgbF(0.86f, 0.86f, 0.86f); }
inline QColor chrome_arrow() { return QColor::fromRgbF(0.62f, 0.62f, 0.62f); }
inline QColor chrome_thumb() { return QColor::fromRgbF(0.46f, 0.46f, 0.46f); }

// A one-point line between two chrome cells, upright between cells side by
// side.
inline QWidget* chrome_divider_line(QWidget* parent, bool upright) {
  auto* line = new QWidget(parent);
  if (upright) {
    line->setFixedWidth(1);
  } else {
    line->setFixedHeight(1);
  }
  line->setAutoFillBackground(true);
  QPalette palette = line->palette();
  palette.setColor(QPalette::Window, chrome_divider());
  line->setPalette(palette);
  return line;
}

}  // namespace brenlow
