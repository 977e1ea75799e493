#pragma once

// The hand-drawn list of the Channels palette: the composite, colour
// channels, alpha channels and the Quick Mask, one 52-point row each. It
// follows the Layers list's scheme: rows handed in by the palette, gestures
// reported through the delegate by row key, thumbnails from the paced refill.
// Main thread only.

#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "Brenlow/views/WexoListThumbnailModel.h"
#include "Brenlow/views/list_pointer.h"
#include "Brenlow/views/list_thumbnails.h"
#include "Brenlow/views/panel_drawing.h"

class QMenu;

namespace brenlow {

struct WexoDivuzChannelsRowData {
  // Opaque to the list: the cache key and the argument of every report.
  std::int64_t row = 0;
  std::string name;
  bool isComposite = false;
  bool isAlpha = false;
  std::int64_t planeIndex = 0;
  bool visible = true;
  bool isActive = false;
  bool isQuickMask = false;
  std::uint64_t contentEpoch = 0;
};

struct WexoDivuzChannelsListDelegate {
  std::function<void(std::int64_t row)> selectRow;
  std::function<void(bool visible, std::int64_t row)> setVisible;
  std::function<QMenu*(std::int64_t row)> contextMenuForRow;
  // Optional: a double-click only selects without it.
  std::function<void(std::int64_t row)> optionsForRow;
};

struct ChannelRowRects {
  PanelRect rowRect, eyeRect, thumbRect, nameRect;
};

class WexoDivuzChannelsListView : public QWidget {
 public:
  static constexpr double kRowHeight = 52;

  explicit WexoDivuzChannelsListView(QWidget* parent = nullptr);

  void setRowData(std::vector<WexoDivuzChannelsRowData> rows);
  const std::vector<WexoDivuzChannelsRowData>& rows() const { return rows_; }
  double contentHeight() const { return static_cast<double>(rows_.size()) * kRowHeight; }
  double backingScale() const;
  const WexoDivuzChannelsRowData* chDataForRow(std::int64_t row) const;
  std::int64_t chIndexOfRow(std::int64_t row) const;
  ChannelRowRects chRectsForIndex(std::int64_t index) const;
  // 0 outside the rows, 2 on the eye, 1 elsewhere on a row.
  int chHitAt(double x, double y, const WexoDivuzChannelsRowData** row = nullptr) const;

  void setDelegate(WexoDivuzChannelsListDelegate delegate) { delegate_ = std::move(delegate); }
  // A list bound to another source drops every picture the last one made.
  void setModel(std::weak_ptr<WexoListThumbnailModel> model);
  // Asked to bring a rectangle (view points) into view; the palette's scroll
  // area answers. Unset, the list asks its parent scroll area.
  void setScrollRequest(std::function<void(const PanelRect&)> request) { scrollRequest_ = std::move(request); }

  void mouseDownAt(const ListPointer& pointer);
  void mouseDraggedAt(const ListPointer& pointer);
  void mouseUpAt(const ListPointer& pointer);
  QMenu* menuAt(const ListPointer& pointer);
  void paintRows(cairo_t* cr, const PanelRect& dirty, const PanelColours& colours) const;

  const ListThumbnailRefill<std::int64_t>& refill() const { return refill_; }
  const ThumbEntry* thumbEntry(std::int64_t row) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  bool rowNeedsWork(std::int64_t row);
  void regenerate(std::int64_t row);
  void scrollToIndex(std::int64_t index);

  std::vector<WexoDivuzChannelsRowData> rows_;
  std::unordered_map<std::int64_t, ThumbEntry> cache_;
  ListThumbnailRefill<std::int64_t> refill_;
  bool hadQuickMask_ = false;
  std::size_t lastRowCount_ = 0;
  std::int64_t mouseDownRow_ = -1;
  int mouseDownHit_ = 0;
  bool eyeDragActive_ = false;
  bool eyeDragVisible_ = false;
  std::set<std::int64_t> eyeDragDone_;
  std::int64_t lastClickRow_ = -1;
  double lastClickTime_ = 0;
  WexoDivuzChannelsListDelegate delegate_;
  std::weak_ptr<WexoListThumbnailModel> model_;
  std::function<void(const PanelRect&)> scrollRequest_;
};

}  // namespace brenlow
