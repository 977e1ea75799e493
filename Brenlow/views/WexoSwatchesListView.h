#pragma once

// The swatch list of the Swatches palette: named rows or chip grids under
// collapsible group headers, drawn by hand. It never changes its items;
// clicks, menus, drags and keys go to the delegate, which answers by
// handing in new items. A drag's target is held by swatch id or group name,
// so new items handed in mid-drag keep it. Main thread only.

#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Brenlow/models/swatch-library/swatch_list_layout.h"

class QMenu;
class QPainter;

namespace brenlow {

struct WexoSwatchesListDelegate {
  std::function<void(const std::string& id)> didClickSwatch;
  std::function<void(const std::string& id)> didDoubleClickSwatch;
  std::function<void(const std::string& id)> didRightPressSwatch;
  std::function<QMenu*(const std::string& id)> menuForSwatch;
  std::function<void(const std::string& group)> didToggleGroup;
  std::function<void(const std::string& group)> didDoubleClickGroup;
  std::function<QMenu*(const std::string& group)> menuForGroup;
  std::function<void(const std::string& id, const std::string& before)> moveSwatchBefore;
  std::function<void(const std::string& id, const std::string& group)> moveSwatchIntoGroup;
  std::function<void()> deleteSelection;
  std::function<void()> selectAll;
  std::function<void()> cancelSelection;
};

class WexoSwatchesListView : public QWidget {
 public:
  explicit WexoSwatchesListView(QWidget* parent = nullptr);

  void setItems(std::vector<WexoSwatchRowItem> items);
  const std::vector<WexoSwatchRowItem>& items() const { return items_; }
  // 0 named rows, 1 small chips, 2 large chips.
  void setMode(std::int64_t mode);
  std::int64_t mode() const { return mode_; }
  void setReorderEnabled(bool on) { reorderEnabled_ = on; }
  void setDelegate(WexoSwatchesListDelegate delegate) { delegate_ = std::move(delegate); }
  double contentHeight();
  const WexoSwatchListLayout& layout();
  bool dragging() const { return drag_.has_value(); }
  void cancelDrag();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool event(QEvent* event) override;

 private:
  // What a drag is over: a swatch by id or a header by group name.
  struct DropTarget {
    std::string swatchId;
    std::optional<std::string> group;
  };
  struct Drag {
    std::string swatchId;
    double grabDY = 0;
    double x = 0, y = 0;
    std::optional<DropTarget> target;
  };

  void relayoutIfNeeded();
  void press(double x, double y, int clicks, bool control);
  void drawSlot(QPainter& p, const WexoSwatchListSlot& slot, const WexoSwatchRowItem& item, bool ghost) const;
  void drawChip(QPainter& p, const WexoListRect& chip, const WexoSwatchRowItem& item) const;
  std::int64_t slotForTarget(const DropTarget& target) const;
  std::int64_t itemForSwatch(const std::string& id) const;

  std::vector<WexoSwatchRowItem> items_;
  WexoSwatchListLayout layout_;
  double laidOutWidth_ = -1;
  std::int64_t laidOutMode_ = 0;
  std::int64_t mode_ = 0;
  bool reorderEnabled_ = true;
  std::int64_t pressSlot_ = -1;
  double pressX_ = 0, pressY_ = 0;
  int pressClicks_ = 1;
  std::optional<Drag> drag_;
  WexoSwatchesListDelegate delegate_;
};

}  // namespace brenlow
