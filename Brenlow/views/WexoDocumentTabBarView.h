#pragma once

// The strip of document tabs under every document window's title bar. Every
// bar lists the same open documents in one process-wide order, so a reorder
// made in one window is followed by all others; it marks its own window's
// document as selected. The bar owns no documents: its controller hands it
// items and receives requests through the delegate. Drawn with Cairo at the
// window's backing scale. Main thread only.

#include <QWidget>

#include <cstdint>
#include <filesystem>
#include <string>
#include <variant>
#include <vector>

#include "Brenlow/views/WexoDocumentTabBarDelegate.h"
#include "Brenlow/views/WexoDocumentTabItem.h"
#include "Brenlow/views/panel_drawing.h"
#include "platform/timer.h"

class QMenu;

namespace brenlow {

struct TabGeom {
  PanelRect tabRect, thumbRect, titleRect, editedRect, closeRect;
  std::string titleText;
  bool titleTruncated = false;
  std::string detailText;
  PanelRect detailRect;
};

// One row of the Document Tab menu; separators have an empty title.
struct TabMenuItem {
  enum class Action { none, newDocument, openDocument, close, closeMany, moveToNewWindow, consolidateAll, reveal };
  std::string title;
  std::string symbol;
  Action action = Action::none;
  bool enabled = false;
  std::variant<std::monostate, std::string, std::vector<std::string>, std::filesystem::path> represented;
};

class WexoDocumentTabBarView : public QWidget {
 public:
  static constexpr double kBarHeight = 26;

  explicit WexoDocumentTabBarView(QWidget* parent = nullptr);
  ~WexoDocumentTabBarView() override;

  // The owner's one input: whenever the documents, a title, an edited state
  // or the main window change.
  void setItems(std::vector<WexoDocumentTabItem> items);
  void adoptItems(std::vector<WexoDocumentTabItem> items, const std::string* signature = nullptr);
  void tabOrderChangedElsewhere();
  const std::vector<std::string>& reportedIdentifiers() const { return reportedIds_; }
  const std::vector<WexoDocumentTabItem>& items() const { return items_; }

  static const std::vector<std::string>& sharedTabOrder();
  static const std::vector<WexoDocumentTabBarView*>& allTabBars();

  void computeLayout();
  void invalidateLayout() { layoutValid_ = false; }
  const std::vector<TabGeom>& geometry() const { return geom_; }
  bool overflow() const { return overflow_; }
  double scroll() const { return scroll_; }
  double maxScroll() const { return maxScroll_; }
  double tabsRight() const { return tabsRight_; }
  double backingScale() const;

  // 0 nothing, 1 a tab body, 2 the close box of the hovered tab.
  int hitAt(double x, double y, std::int64_t* index = nullptr);
  std::int64_t tabIndexAt(double x, double y);
  void updateHover(double x, double y);
  void clearHover();
  std::int64_t hoverTab() const { return hoverTab_; }

  // Pointer gestures in bar points, as the Qt events translate them.
  void pressAt(double x, double y);
  void dragTo(double x, double y);
  void releaseAt(double x, double y, double screenX, double screenY);
  void middleClickAt(double x, double y);
  void scrollBy(double delta);
  void cancelDrag() { endDrag(false); }
  bool dragging() const { return dragging_; }
  bool tearing() const { return tearing_; }
  std::int64_t dragIndex() const { return dragIdx_; }
  double dragX() const { return dragX_; }

  void startSettleAt(std::int64_t index, double now);
  // One animation frame at `now` (seconds).
  void stepSettle(double now);
  bool settling() const { return settling_; }

  std::vector<TabMenuItem> menuItemsAt(double x, double y);
  void menuDidClose();
  void performMenuItem(const TabMenuItem& item);
  std::int64_t menuTab() const { return menuTab_; }

  void setDelegate(WexoDocumentTabBarDelegate delegate) { delegate_ = std::move(delegate); }

  void paintBar(cairo_t* cr, const PanelColours& colours);
  QString toolTipText() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  QSize sizeHint() const override;

 private:
  void notifyOtherTabBars();
  void beginDrag();
  void moveDraggedTo(std::int64_t index);
  void endDrag(bool commit);
  void cancelSettle();
  void syncToolTip();
  std::vector<std::string> displayedIds() const;

  std::vector<WexoDocumentTabItem> items_;
  std::string signature_;
  std::vector<TabGeom> geom_;
  double tabsRight_ = 0;
  double scroll_ = 0, maxScroll_ = 0;
  bool overflow_ = false;
  double layoutW_ = -1, layoutScroll_ = -1;
  std::uint64_t layoutEpoch_ = ~std::uint64_t(0);
  bool layoutValid_ = false;
  std::uint64_t epoch_ = 0;
  bool revealSelected_ = false;
  std::int64_t hoverTab_ = -1;
  bool hoverClose_ = false;
  std::int64_t pressTab_ = -1;
  bool pressClose_ = false;
  bool pressCanDrag_ = false;
  double pressX_ = 0, pressY_ = 0;
  double grabDX_ = 0;
  bool dragging_ = false;
  std::int64_t dragIdx_ = -1;
  double dragX_ = 0;
  std::vector<std::string> dragUndo_;
  bool tearing_ = false;
  std::vector<std::string> reportedIds_;
  std::int64_t menuTab_ = -1;
  bool settling_ = false;
  std::int64_t settleIdx_ = -1;
  double settleFrom_ = 0, settleTo_ = 0, settleT0_ = 0;
  platform::Timer settleTimer_;
  WexoDocumentTabBarDelegate delegate_;
};

}  // namespace brenlow
