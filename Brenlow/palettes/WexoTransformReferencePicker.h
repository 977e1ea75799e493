#pragma once

// The Transform palette's reference point: nine dots on the corners, edge
// middles and centre of a small box; the selected one in the accent colour,
// a click selects another. Each dot is also an accessible button of its own
// ("wexo.transform.ref." row column, "Top Left Reference Point", value
// "selected" on the selected one). Main thread only.

#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <string>

class QAbstractButton;

namespace brenlow {

class WexoTransformReferencePicker : public QWidget {
 public:
  // `id` names the picker and, with the row and column digits, its cells.
  explicit WexoTransformReferencePicker(QWidget* parent = nullptr, std::string id = "wexo.transform.ref");

  std::int64_t selectedIndex() const { return selected_; }
  void setSelectedIndex(std::int64_t index);
  // Told the index a click chose.
  std::function<void(std::int64_t)> onSelect;

  // The centre of cell `index` (0 to 8, row by row) in a picker of `size`.
  static QPointF cellCentre(std::int64_t index, QSizeF size);
  // The cell under a point, -1 for none.
  std::int64_t cellAt(QPointF point) const;
  // The accessible label of a cell: "Middle Center Reference Point".
  static std::string cellLabel(std::int64_t index);
  // The accessible button standing for cell `index`.
  QAbstractButton* cell(std::int64_t index) const { return cells_.at(static_cast<std::size_t>(index)); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void select(std::int64_t index);
  void tagCells();
  void placeCells();

  std::string id_;
  std::int64_t selected_ = 0;
  std::array<QAbstractButton*, 9> cells_{};
};

}  // namespace brenlow
