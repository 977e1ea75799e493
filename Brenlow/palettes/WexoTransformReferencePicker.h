#pragma once

// The Transform palette's reference point: nine dots on the corners, edge
// middles and centre of a small box; the selected one in the accent colour,
// a click selects another. Main thread only.

#include <QWidget>

#include <cstdint>
#include <functional>

namespace brenlow {

class WexoTransformReferencePicker : public QWidget {
 public:
  explicit WexoTransformReferencePicker(QWidget* parent = nullptr);

  std::int64_t selectedIndex() const { return selected_; }
  void setSelectedIndex(std::int64_t index);
  // Told the index a click chose.
  std::function<void(std::int64_t)> onSelect;

  // The centre of cell `index` (0 to 8, row by row) in a picker of `size`.
  static QPointF cellCentre(std::int64_t index, QSizeF size);
  // The cell under a point, -1 for none.
  std::int64_t cellAt(QPointF point) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  std::int64_t selected_ = 0;
};

}  // namespace brenlow
