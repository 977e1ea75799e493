#pragma once

// The option column of a warp dialog: its layout in a vertically scrolling
// area of a fixed width.

#include <QLayout>
#include <QScrollArea>
#include <QWidget>

namespace brenlow {

inline QScrollArea* warp_option_column(QWidget* owner, QLayout* column, int width) {
  auto* content = new QWidget(owner);
  content->setLayout(column);
  auto* scroll = new QScrollArea(owner);
  scroll->setWidget(content);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  scroll->setFixedWidth(width);
  return scroll;
}

}  // namespace brenlow
