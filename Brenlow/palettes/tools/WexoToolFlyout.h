#pragma once

// A slot's flyout: a popup beside the cell listing the slot's choices, one
// row button each. When it opens while the left button is still held (a
// long press), it watches for that button's release and reports the row
// under it, or none when the release falls outside the rows. Clicking
// outside closes it. Main thread only.

#include <QAbstractButton>
#include <QFrame>
#include <QPixmap>

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

namespace brenlow {

class WexoToolFlyout : public QFrame {
 public:
  struct Row {
    QPixmap icon;
    QString name;
    // Tool rows: the shortcut letter; mode rows draw a checkmark instead.
    QString key;
    bool selected = false;
    bool enabled = true;
    QString tip;
    QString identifier;
    QString accessible_value;
  };
  enum class Style {
    // 200 × 24 rows: icon, name, key.
    tools,
    // 96 × 22 rows: checkmark, name.
    modes,
  };

  WexoToolFlyout(Style style, std::vector<Row> rows, QWidget* parent = nullptr);

  // A row button was clicked, or the held button was released over a row.
  std::function<void(std::size_t row)> on_pick;
  // The flyout closed, however.
  std::function<void()> on_closed;

  // Opens beside `cell`, to its right.
  void open_beside(QWidget* cell);
  // Where a release at `global` lands: the row index, or none outside the
  // rows. Public so tests can read the catcher without a real release.
  std::optional<std::size_t> row_at_global(QPoint global) const;
  bool catching() const { return catching_; }
  QWidget* rows_area() const { return rows_area_; }
  double row_height() const;

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void pick(std::size_t row);

  Style style_;
  QWidget* rows_area_ = nullptr;
  std::size_t row_count_ = 0;
  bool catching_ = false;
};

}  // namespace brenlow
