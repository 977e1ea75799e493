#pragma once

// A one-child layout that reserves the room of a child shown at a reduced
// scale: `scale` times the larger of `nominal` and the child's size hint, in
// each dimension. The child draws itself scaled by the same factor about its
// centre; the layout gives it its unscaled size, centred.

#include <QLayout>

#include "Brenlow/models/geometry/WexoRect.h"

namespace brenlow {

class WexoScaledFitLayout : public QLayout {
 public:
  WexoScaledFitLayout(double scale, WexoSize nominal, QWidget* parent = nullptr);
  ~WexoScaledFitLayout() override;

  void addItem(QLayoutItem* item) override;
  int count() const override { return item_ ? 1 : 0; }
  QLayoutItem* itemAt(int index) const override { return index == 0 ? item_ : nullptr; }
  QLayoutItem* takeAt(int index) override;
  QSize sizeHint() const override;
  QSize minimumSize() const override { return sizeHint(); }
  void setGeometry(const QRect& rect) override;

 private:
  WexoSize child_size() const;

  double scale_;
  WexoSize nominal_;
  QLayoutItem* item_ = nullptr;
};

}  // namespace brenlow
