/*
 * Works with two sizes taken from the same child hint: sizeHint reports the scaled size to the
 * parent, while setGeometry gives the child its unscaled size. The child's rectangle can therefore
 * be larger than the one the layout was given.
 */
#include "Brenlow/dialogs/kit/WexoScaledFitLayout.h"

#include <cmath>

#include "Brenlow/models/dialogs/dialog_layout.h"

namespace brenlow {

WexoScaledFitLayout::WexoScaledFitLayout(double scale, WexoSize nominal, QWidget* parent)
    : QLayout(parent), scale_(scale), nominal_(nominal) {}

WexoScaledFitLayout::~WexoScaledFitLayout() { delete item_; }

void WexoScaledFitLayout::addItem(QLayoutItem* item) {
  // Only the first child is measured and placed.
  if (item_) {
    // A layout owns what it is handed, so a refused item is deleted here or it would leak.
    delete item;
    return;
  }
  item_ = item;
}

QLayoutItem* WexoScaledFitLayout::takeAt(int index) {
  if (index != 0 || !item_) return nullptr;
  QLayoutItem* taken = item_;
  item_ = nullptr;
  return taken;
}

// Needs item_ to be set; setGeometry checks that before calling.
WexoSize WexoScaledFitLayout::child_size() const {
  QSize hint = item_->sizeHint();
  return scaledFitChildSize(nominal_, {double(hint.width()), double(hint.height())});
}

QSize WexoScaledFitLayout::sizeHint() const {
  if (!item_) return {0, 0};
  QSize hint = item_->sizeHint();
  WexoSize size = scaledFitSize(scale_, nominal_, {double(hint.width()), double(hint.height())});
  // Rounds up so that no fraction of the room is lost: 70.2 reserves 71.
  return {static_cast<int>(std::ceil(size.width)), static_cast<int>(std::ceil(size.height))};
}

void WexoScaledFitLayout::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  if (!item_) return;
  WexoSize child = child_size();
  int w = static_cast<int>(std::lround(child.width));
  int h = static_cast<int>(std::lround(child.height));
  // The corner may lie outside rect: a centre x of 50 and a width of 160 give a left edge of -30.
  item_->setGeometry(QRect(rect.center().x() - w / 2, rect.center().y() - h / 2, w, h));
}

}  // namespace brenlow
