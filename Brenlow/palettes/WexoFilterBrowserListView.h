#pragma once

// The Filters palette's self-drawn list: one 46-point row per filter with
// its thumbnail, title (the search match highlighted, "…" for a dialog),
// subtitle and favourite star, rows grouped under section headers. It keeps
// no document state and changes nothing itself: selection, activation, the
// star, Escape and the row menu go to its owner through the callbacks.
// Main thread only.

#include <QImage>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Brenlow/models/palettes/WexoFilterBrowserVM.h"

class QMenu;

namespace brenlow {

class WexoFilterBrowserListView : public QWidget {
 public:
  static constexpr double kRowHeight = 46;
  static constexpr double kHeaderHeight = 22;

  struct Callbacks {
    std::function<void(const std::string& id)> didSelect;
    std::function<void(const std::string& id)> didActivate;
    std::function<void(const std::string& id)> didToggleFavourite;
    std::function<void()> didCancel;
    // The row menu; none offers no menu. The list shows and deletes it.
    std::function<QMenu*(const std::string& id)> contextMenu;
    // The row's thumbnail, or a null image for none.
    std::function<QImage(const std::string& id)> thumbnail;
    // A redraw asked for thumbnails of the rows it painted.
    std::function<void()> paintedRows;
  };

  enum class Hit { none = 0, row = 1, star = 2 };

  explicit WexoFilterBrowserListView(QWidget* parent = nullptr);

  Callbacks callbacks;

  void setItems(std::vector<WexoFilterBrowserItem> items);
  const std::vector<WexoFilterBrowserItem>& items() const { return items_; }
  const std::vector<double>& rowTops() const { return row_top_; }
  double contentHeight() const { return total_; }

  // The owner's selection: no notification.
  void setSelectedFilterId(const std::string& id);
  const std::string& selectedFilterId() const { return selected_; }
  int indexOfFilterId(const std::string& id) const;

  QRectF rowRectAt(int index) const;
  QRectF starRectAt(int index) const;
  int rowAtPoint(QPointF point) const;
  Hit hitAt(QPointF point, int* row = nullptr) const;
  int hoverRow() const { return hover_; }

  bool selectIndex(int index, bool notify);
  bool moveSelectionBy(int delta);
  bool selectFirstRow();
  bool selectLastRow();
  void activateSelection();
  void toggleFavouriteOfSelection();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  // A press at `point`: its star toggles, or its row is selected and
  // returned; -1 when no row was selected.
  int pressRow(QPointF point);
  void relayout();
  void scrollSelectionToVisible();
  bool typeIntoSearch(QKeyEvent* event);

  std::vector<WexoFilterBrowserItem> items_;
  std::vector<double> row_top_;
  double total_ = 0;
  int hover_ = -1;
  std::string selected_;
};

}  // namespace brenlow
