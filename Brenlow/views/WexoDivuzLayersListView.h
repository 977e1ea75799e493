#pragma once

// The hand-drawn list of the raster Layers palette. It owns no document
// state: the palette hands it row records on every refresh and it reports
// every gesture through its delegate, naming layers by id. Rows are painted
// with Cairo into a surface the size of the dirty area; thumbnails come from
// the model through a paced refill, never while drawing. Main thread only.

#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "Brenlow/views/WexoDivuzLayersListDelegate.h"
#include "Brenlow/views/WexoDivuzLayersRowData.h"
#include "Brenlow/views/WexoListThumbnailModel.h"
#include "Brenlow/views/list_pointer.h"
#include "Brenlow/views/list_thumbnails.h"
#include "Brenlow/views/panel_drawing.h"

class QLineEdit;
class QMenu;

namespace brenlow {

struct RowRects {
  PanelRect rowRect, eyeRect, disclosureRect, thumbRect, linkRect, maskRect, nameRect, lockRect, clipMarkRect, fxRect;
};

// The metrics of one row size class, in points.
struct LayersRowMetrics {
  double height;
  double thumbWidth, thumbHeight;
  double chevronY, linkY, lockY, fxY, middle;
};

enum class LayersHit { nothing = 0, body = 1, eye = 2, lock = 3, disclosure = 4, thumbnail = 5, maskThumbnail = 6, name = 7, maskLink = 8, fxBadge = 9 };

class WexoDivuzLayersListView : public QWidget {
 public:
  explicit WexoDivuzLayersListView(QWidget* parent = nullptr);
  ~WexoDivuzLayersListView() override;

  void setRowData(std::vector<WexoDivuzLayersRowData> rows);
  const std::vector<WexoDivuzLayersRowData>& rows() const { return rows_; }
  // 0, 1 or 2; other values act as 1. Shared by every list of the process.
  void applyRowSizeClass(std::int64_t sizeClass);
  static std::int64_t rowSizeClass();
  static LayersRowMetrics metricsForSizeClass(std::int64_t sizeClass);
  double rowHeight() const;
  double contentHeight() const;
  double backingScale() const;

  const WexoDivuzLayersRowData* rowForLayer(std::uint64_t layer) const;
  std::int64_t indexOfLayer(std::uint64_t layer) const;
  RowRects rectsForRow(const WexoDivuzLayersRowData& row, std::int64_t index) const;
  LayersHit hitAt(double x, double y, const WexoDivuzLayersRowData** row = nullptr) const;

  void beginRenameForRow(const WexoDivuzLayersRowData& row);
  void endRename(bool commit);
  QLineEdit* renameField() const { return renameField_; }

  void setDelegate(WexoDivuzLayersListDelegate delegate) { delegate_ = std::move(delegate); }
  // A list bound to another source drops every picture the last one made.
  void setModel(std::weak_ptr<WexoListThumbnailModel> model);

  // The gestures, as the Qt events translate them; public for the palette's tests.
  void mouseDownAt(const ListPointer& pointer);
  void mouseDraggedAt(const ListPointer& pointer);
  void mouseUpAt(const ListPointer& pointer);
  QMenu* menuAt(const ListPointer& pointer);

  // Paints the rows meeting `dirty` (view points) onto `cr`, which draws in view points.
  void paintRows(cairo_t* cr, const PanelRect& dirty, const PanelColours& colours) const;

  // Drag state, for the palette's tests.
  std::uint64_t dragLayer() const { return dragLayer_; }
  std::uint64_t dropTargetLayer() const { return dropTargetLayer_; }
  bool dropInside() const { return dropInside_; }
  bool dropBelow() const { return dropBelow_; }
  bool overTrash() const { return overTrash_; }
  const ThumbEntry* thumbEntry(std::uint64_t layer) const;
  const ListThumbnailRefill<std::uint64_t>& refill() const { return refill_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void resizeToContent();
  void reconcileThumbnails();
  bool rowNeedsWork(std::uint64_t layer);
  void regenerate(std::uint64_t layer);
  void invalidateRow(std::uint64_t layer);
  void paintRow(cairo_t* cr, const WexoDivuzLayersRowData& row, std::int64_t index, const PanelColours& colours,
                const PanelRect& bounds) const;
  double nameAdvance(const WexoDivuzLayersRowData& row) const;
  void thumbnailAction(const WexoDivuzLayersRowData& row, const ListPointer& pointer);

  std::vector<WexoDivuzLayersRowData> rows_;
  std::unordered_map<std::uint64_t, ThumbEntry> cache_;
  ListThumbnailRefill<std::uint64_t> refill_;
  double mouseDownX_ = 0, mouseDownY_ = 0;
  std::uint64_t mouseDownLayer_ = 0;
  LayersHit mouseDownHit_ = LayersHit::nothing;
  std::uint64_t dragLayer_ = 0;
  std::uint64_t dropTargetLayer_ = 0;
  bool dropBelow_ = false;
  bool dropInside_ = false;
  bool overTrash_ = false;
  bool eyeDragActive_ = false;
  bool eyeDragVisible_ = false;
  std::set<std::uint64_t> eyeDragDone_;
  QLineEdit* renameField_ = nullptr;
  std::uint64_t renameLayer_ = 0;
  std::uint64_t adjChipClickLayer_ = 0;
  double adjChipClickTime_ = 0;
  WexoDivuzLayersListDelegate delegate_;
  std::weak_ptr<WexoListThumbnailModel> model_;
};

}  // namespace brenlow
