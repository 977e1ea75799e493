/*
 * Keeps the swatch list sized to its scroll area by feeding it new contents and refitting it after
 * each update and each resize.
 */
#include "Brenlow/views/WexoSwatchesListHost.h"

#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace brenlow {

WexoSwatchesListHost::WexoSwatchesListHost(QWidget* parent) : QScrollArea(parent), list_(new WexoSwatchesListView) {
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // Qt must not resize the list itself, because fit sets both its width and its height.
  setWidgetResizable(false);
  list_->resize(250, 10);
  setWidget(list_);
}

void WexoSwatchesListHost::updateList(std::int64_t mode, bool reorderEnabled, std::vector<WexoSwatchRowItem> items,
                                      WexoSwatchesListDelegate delegate) {
  list_->setDelegate(std::move(delegate));
  list_->resize(std::max(viewport()->width(), 1), std::max(list_->height(), 1));
  list_->setMode(mode);
  list_->setReorderEnabled(reorderEnabled);
  list_->setItems(std::move(items));
  fit();
}

void WexoSwatchesListHost::fit() {
  const int w = std::max(viewport()->width(), 1);
  list_->resize(w, list_->height());
  // The width is set first because the content height is laid out for it. Content of 812.4 in a
  // 600 point viewport gives 813; content of 90 gives 600.
  const int h = std::max(static_cast<int>(std::ceil(list_->contentHeight())), viewport()->height());
  list_->resize(w, h);
}

void WexoSwatchesListHost::resizeEvent(QResizeEvent* event) {
  QScrollArea::resizeEvent(event);
  fit();
}

}  // namespace brenlow
