/*
 * Shows a row of document tabs and turns mouse input into calls on the delegate. Items arrive
 * through setItems, are put in an order shared by the bars of the process, and are adopted only
 * when their signature changes. computeLayout caches the tab geometry that hit testing, dragging
 * and painting read, so code that changes the items, the scroll offset or the size must invalidate
 * it. A press may become a drag, which reorders this bar's own items and publishes the order only
 * when endDrag commits it. A settle animation then slides the dropped tab into its slot.
 */
#include "Brenlow/views/WexoDocumentTabBarView.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QToolTip>
#include <QUrl>
#include <QWheelEvent>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <set>

#include "Brenlow/views/document_tab_order.h"
#include "Brenlow/views/document_tab_thumbnails.h"
#include "Brenlow/views/panel_appearance.h"
#include "Brenlow/windowing/system_symbol_icons.h"
#include "packages/utilities/foundation/extensions.h"

namespace brenlow {

namespace {

const PanelFont kLabelFont{11.5, PanelWeight::regular, false};
const PanelFont kSelectedLabelFont{11.5, PanelWeight::semibold, false};
const PanelFont kDetailFont{10, PanelWeight::regular, false};
const PanelFont kMarkerFont{13, PanelWeight::regular, false};

// At the minimum of 93 a tab without a thumbnail still has 42 points for its title: 9 are taken on
// the left and 42 by the edit marker, the close button and their gaps.
constexpr double kMinTab = 93, kMaxTab = 340;
constexpr double kSettleSeconds = 0.12;

// Live bars, added by the constructor and removed by the destructor. The pointers are not owned.
std::vector<WexoDocumentTabBarView*>& bars() {
  static std::vector<WexoDocumentTabBarView*> list;
  return list;
}

// Document identifiers in the order the bars follow. setItems rebuilds it and a committed drag
// replaces it; both then notify the other bars.
std::vector<std::string>& tabOrder() {
  static std::vector<std::string> order;
  return order;
}

// The steady clock never jumps when the system time is changed, so the settle animation can rely
// on differences.
double nowSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void fillTabShape(cairo_t* cr, const PanelRect& rect, Argb colour) {
  cairo_save(cr);
  rounded_rect_path(cr, rect, CornerRadii::top(6, 6));
  set_source_argb(cr, colour);
  cairo_fill(cr);
  cairo_restore(cr);
}

PanelRect moved(const PanelRect& r, double dx, double dy) { return {r.x + dx, r.y + dy, r.w, r.h}; }

}  // namespace

WexoDocumentTabBarView::WexoDocumentTabBarView(QWidget* parent) : QWidget(parent) {
  bars().push_back(this);
  // Hover needs move events while no button is held.
  setMouseTracking(true);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setFixedHeight(static_cast<int>(kBarHeight));
  // The callback captures no bar and reads the list when it runs, so it doesn't depend on this bar
  // still existing.
  DocumentTabThumbnails::shared().setOnChange([] {
    for (WexoDocumentTabBarView* bar : bars()) bar->update();
  });
}

WexoDocumentTabBarView::~WexoDocumentTabBarView() {
  // The application-wide filter is installed only while a drag is running.
  if (dragging_) qApp->removeEventFilter(this);
  // Other bars and the thumbnail callback walk this list of raw pointers, so a destroyed bar must
  // not stay in it.
  std::erase(bars(), this);
}

const std::vector<std::string>& WexoDocumentTabBarView::sharedTabOrder() { return tabOrder(); }
const std::vector<WexoDocumentTabBarView*>& WexoDocumentTabBarView::allTabBars() { return bars(); }

QSize WexoDocumentTabBarView::sizeHint() const { return {1024, static_cast<int>(kBarHeight)}; }

double WexoDocumentTabBarView::backingScale() const { return widget_backing_scale(*this); }

std::vector<std::string> WexoDocumentTabBarView::displayedIds() const {
  std::vector<std::string> ids;
  for (const auto& item : items_) ids.push_back(item.identifier);
  return ids;
}

// Takes the owner's current tabs. The identifiers are recorded in the owner's order, while the bar
// may display them in another one.
void WexoDocumentTabBarView::setItems(std::vector<WexoDocumentTabItem> items) {
  reportedIds_.clear();
  for (const auto& item : items) reportedIds_.push_back(item.identifier);
  std::vector<WexoDocumentTabItem> ordered;
  bool keepOrder = false;
  if (dragging_) {
    // Multisets ignore order but count duplicates. If the same documents are still present, the
    // drag goes on in its provisional order with the fresh item data; otherwise the drag is undone
    // before the items are replaced, because its index would no longer be reliable.
    std::multiset<std::string> now(reportedIds_.begin(), reportedIds_.end());
    std::vector<std::string> shown = displayedIds();
    if (now == std::multiset<std::string>(shown.begin(), shown.end())) {
      ordered = orderedItems(items, shown);
      keepOrder = true;
    } else {
      endDrag(false);
    }
  }
  if (!keepOrder) {
    // The identifiers reported by the other bars are passed along too, so the rebuild takes
    // account of tabs shown elsewhere and not just of this bar's.
    std::vector<std::string> keep = reportedIds_;
    for (WexoDocumentTabBarView* bar : bars()) {
      if (bar != this) keep.insert(keep.end(), bar->reportedIds_.begin(), bar->reportedIds_.end());
    }
    std::vector<std::string> order = rebuiltTabOrder(tabOrder(), keep, reportedIds_);
    if (order != tabOrder()) {
      tabOrder() = std::move(order);
      notifyOtherTabBars();
    }
    ordered = orderedItems(items, tabOrder());
  }
  std::string signature = itemsSignature(ordered);
  // An unchanged signature leaves scroll position, hover and any running settle animation
  // undisturbed.
  if (signature != signature_) adoptItems(std::move(ordered), &signature);
}

// Replaces the displayed items and resets what depended on the old ones. A caller that has already
// computed the signature passes it in; with null it is computed here, before the items are moved
// from.
void WexoDocumentTabBarView::adoptItems(std::vector<WexoDocumentTabItem> items, const std::string* signature) {
  cancelSettle();
  signature_ = signature != nullptr ? *signature : itemsSignature(items);
  items_ = std::move(items);
  ++epoch_;
  layoutValid_ = false;
  // The next layout outside a drag scrolls the selected tab into view.
  revealSelected_ = true;
  // A press made on the old items must not start a drag on whatever tab now has that index.
  pressCanDrag_ = false;
  auto count = static_cast<std::int64_t>(items_.size());
  // Indices past the new end are dropped, since painting and the tool tip would otherwise refer to
  // a missing tab.
  if (hoverTab_ >= count) {
    hoverTab_ = -1;
    hoverClose_ = false;
  }
  if (menuTab_ >= count) menuTab_ = -1;
  update();
}

void WexoDocumentTabBarView::tabOrderChangedElsewhere() {
  // A bar in mid-drag keeps its provisional order; endDrag decides later whether that order is
  // published or undone.
  if (dragging_ || items_.empty()) return;
  std::vector<WexoDocumentTabItem> ordered = orderedItems(items_, tabOrder());
  std::string signature = itemsSignature(ordered);
  if (signature != signature_) adoptItems(std::move(ordered), &signature);
}

void WexoDocumentTabBarView::notifyOtherTabBars() {
  // The loop runs over a copy, so a change to the list during a notification can't invalidate it.
  std::vector<WexoDocumentTabBarView*> others = bars();
  for (WexoDocumentTabBarView* bar : others) {
    if (bar != this) bar->tabOrderChangedElsewhere();
  }
}

// Computes tab widths, scroll limits and the rectangles inside each tab, unless width, scroll
// offset and item epoch match the last run. Callers can therefore call it before each use of
// geom_.
void WexoDocumentTabBarView::computeLayout() {
  double W = width(), H = height();
  if (layoutValid_ && W == layoutW_ && scroll_ == layoutScroll_ && epoch_ == layoutEpoch_) return;
  double avail = std::max(W - 12, kMinTab);
  std::size_t n = items_.size();
  std::vector<double> widths(n);
  for (std::size_t i = 0; i < n; ++i) {
    const PanelFont& font = items_[i].selected ? kSelectedLabelFont : kLabelFont;
    double m = measure_text_width(font, items_[i].title);
    // The 85 extra points cover the 73 used around the title when a thumbnail is shown, plus 12 to
    // spare. A title 100.4 wide gives a tab of 186, and one 5 wide is raised to 93.
    widths[i] = std::clamp(std::ceil(m + 85), kMinTab, kMaxTab);
  }
  double total = 0;
  for (double w : widths) total += w + 2;
  overflow_ = false;
  if (total > avail && n > 0) {
    // Tabs wider than an equal share are cut to it, and narrower ones keep their width. With 700
    // available, ten long tabs would get (700 - 20) / 10 = 68 each, below the minimum, so they
    // stay at 93, take 950 with gaps and leave 250 to scroll.
    double e = std::floor((avail - 2.0 * n) / n);
    for (double& w : widths) w = std::min(w, e >= kMinTab ? e : kMinTab);
    overflow_ = e < kMinTab;
    total = 0;
    for (double w : widths) total += w + 2;
  }
  maxScroll_ = overflow_ && total > avail ? total - avail : 0;
  // A wider bar or fewer tabs can leave the old offset beyond the new limit.
  scroll_ = std::clamp(scroll_, 0.0, maxScroll_);
  if (overflow_ && revealSelected_ && !dragging_) {
    double s = 0;
    for (std::size_t i = 0; i < n; ++i) {
      if (items_[i].selected) {
        // Scrolls just far enough to show the whole selected tab. With 700 available and tabs of
        // 93, the ninth starts at 760 and ends at 853, so an offset of 0 becomes 153.
        if (s < scroll_) scroll_ = s;
        else if (s + widths[i] > avail + scroll_) scroll_ = s + widths[i] - avail;
        scroll_ = std::clamp(scroll_, 0.0, maxScroll_);
        break;
      }
      s += widths[i] + 2;
    }
  }
  // During a drag the request stays pending, since scrolling to the selected tab would shift the
  // row under the pointer.
  if (!dragging_) revealSelected_ = false;
  geom_.assign(n, TabGeom{});
  double x = 6 - scroll_, h = std::max(H - 2, 0.0), c = h / 2 + 2;
  for (std::size_t i = 0; i < n; ++i) {
    TabGeom& g = geom_[i];
    double width = widths[i];
    g.tabRect = {x, 2, width, h};
    // The thumbnail is left out when it would leave the title less than 42 points, that is, in
    // tabs narrower than 115.
    if (width - 73 >= 42) g.thumbRect = {x + 9, c - 8, 16, 16};
    g.closeRect = {x + width - 23, c - 8, 16, 16};
    g.editedRect = {g.closeRect.x - 13, c - 3.5, 7, 7};
    double left = g.thumbRect.empty() ? x + 9 : g.thumbRect.right() + 6;
    g.titleRect = {left, 2, std::max(g.editedRect.x - 6 - left, 0.0), h};
    std::string text = items_[i].title.empty() ? utilities::localized("Untitled") : items_[i].title;
    const PanelFont& font = items_[i].selected ? kSelectedLabelFont : kLabelFont;
    double f = measure_text_width(font, text);
    bool detailShown = false;
    // The first non-empty step that fits beside the complete title is used. With a title 80 wide
    // in a space of 150, a step may be at most 64 wide after the gap of 6. A shortened title
    // therefore never has a detail next to it.
    for (const std::string& step : items_[i].detailSteps) {
      if (step.empty()) continue;
      double d = measure_text_width(kDetailFont, step);
      if (f + 6 + d <= g.titleRect.w) {
        g.detailText = step;
        g.detailRect = {left + f + 6, 2, d, h};
        // Shrinking the title to its text, with one point to spare, keeps it clear of the detail.
        g.titleRect.w = f + 1;
        g.titleText = text;
        detailShown = true;
        break;
      }
    }
    if (!detailShown) {
      g.titleText = middleTruncated(text, g.titleRect.w, [&font](std::string_view t) { return measure_text_width(font, t); });
      g.titleTruncated = g.titleText != text;
    }
    x += width + 2;
  }
  tabsRight_ = std::max(W - 4, 0.0);
  layoutW_ = W;
  // The offset is stored after clamping and revealing, so the next call compares against the value
  // really used.
  layoutScroll_ = scroll_;
  layoutEpoch_ = epoch_;
  layoutValid_ = true;
}

// Returns 0 for no tab, 1 for a tab and 2 for its close button. The button counts only on the tab
// already recorded as hovered, so the hover state must be current before this is called.
int WexoDocumentTabBarView::hitAt(double x, double y, std::int64_t* index) {
  computeLayout();
  for (std::size_t i = 0; i < geom_.size(); ++i) {
    // Tabs run from left to right, so once one starts beyond the visible edge the rest do too.
    if (geom_[i].tabRect.x > tabsRight_) break;
    if (geom_[i].tabRect.contains(x, y)) {
      if (index != nullptr) *index = static_cast<std::int64_t>(i);
      return static_cast<std::int64_t>(i) == hoverTab_ && geom_[i].closeRect.contains(x, y) ? 2 : 1;
    }
  }
  if (index != nullptr) *index = -1;
  return 0;
}

std::int64_t WexoDocumentTabBarView::tabIndexAt(double x, double y) {
  computeLayout();
  for (std::size_t i = 0; i < geom_.size(); ++i) {
    if (geom_[i].tabRect.x > tabsRight_) break;
    if (geom_[i].tabRect.contains(x, y)) return static_cast<std::int64_t>(i);
  }
  return -1;
}

void WexoDocumentTabBarView::updateHover(double x, double y) {
  std::int64_t tab = tabIndexAt(x, y);
  bool close = tab >= 0 && geom_[static_cast<std::size_t>(tab)].closeRect.contains(x, y);
  // Mouse moves arrive often; repainting is limited to real changes of tab or button.
  if (tab == hoverTab_ && close == hoverClose_) return;
  hoverTab_ = tab;
  hoverClose_ = close;
  syncToolTip();
  update();
}

void WexoDocumentTabBarView::clearHover() {
  // In a drag hoverTab_ follows the dragged tab, so leaving the widget must not clear it.
  if (dragging_ || (hoverTab_ < 0 && !hoverClose_)) return;
  hoverTab_ = -1;
  hoverClose_ = false;
  syncToolTip();
  update();
}

QString WexoDocumentTabBarView::toolTipText() const {
  if (hoverTab_ < 0 || hoverTab_ >= static_cast<std::int64_t>(items_.size())) return {};
  const WexoDocumentTabItem& item = items_[static_cast<std::size_t>(hoverTab_)];
  // The first detail step is shown here even when the tab had room for a later step or none.
  if (!item.detailSteps.empty() && !item.detailSteps.front().empty()) {
    return QString::fromStdString(item.title + " " + item.detailSteps.front());
  }
  return QString::fromStdString(item.title);
}

void WexoDocumentTabBarView::syncToolTip() {
  QString tip = dragging_ ? QString() : toolTipText();
  if (tip != toolTip()) setToolTip(tip);
}

void WexoDocumentTabBarView::pressAt(double x, double y) {
  // Hover is refreshed first because hitAt recognises the close button only on the hovered tab.
  updateHover(x, y);
  std::int64_t index = -1;
  int hit = hitAt(x, y, &index);
  pressTab_ = hit == 1 || hit == 2 ? index : -1;
  pressClose_ = hit == 2;
  cancelSettle();
  // A press on the close button never starts a drag.
  pressCanDrag_ = hit == 1 && index >= 0;
  if (pressCanDrag_) {
    pressX_ = x;
    pressY_ = y;
    // The distance from the tab's left edge to the pointer is kept, so the tab doesn't jump when
    // the drag starts.
    grabDX_ = x - geom_[static_cast<std::size_t>(index)].tabRect.x;
  }
}

// Turns the remembered press into a drag. If the pressed index is no longer valid, dragging_ stays
// false, which dragTo checks afterwards.
void WexoDocumentTabBarView::beginDrag() {
  computeLayout();
  if (pressTab_ < 0 || pressTab_ >= static_cast<std::int64_t>(items_.size())) {
    pressCanDrag_ = false;
    return;
  }
  cancelSettle();
  dragging_ = true;
  tearing_ = false;
  dragIdx_ = pressTab_;
  dragX_ = geom_[static_cast<std::size_t>(dragIdx_)].tabRect.x;
  // This snapshot of the order is what a cancelled drag goes back to.
  dragUndo_ = displayedIds();
  hoverTab_ = dragIdx_;
  hoverClose_ = false;
  setToolTip(QString());
  // Escape cancels the drag wherever the focus is.
  qApp->installEventFilter(this);
}

// Handles a move with the left button held: it starts the drag when due, scrolls near the edges,
// positions the floating tab and swaps it with neighbours it has passed.
void WexoDocumentTabBarView::dragTo(double x, double y) {
  if (!dragging_) {
    if (!pressCanDrag_) {
      updateHover(x, y);
      return;
    }
    // Movement below 4 points on both axes still counts as a click: (3, 3) does nothing, while (4,
    // 0) starts the drag.
    if (std::abs(x - pressX_) < 4 && std::abs(y - pressY_) < 4) return;
    beginDrag();
    if (!dragging_) return;
  }
  computeLayout();
  if (dragIdx_ < 0 || dragIdx_ >= static_cast<std::int64_t>(items_.size())) {
    endDrag(false);
    return;
  }
  // Tearing off needs the pointer more than 28 points below the bar. Moving back up ends it, and
  // moving above the bar never starts it.
  bool tear = y > height() + 28;
  if (tear != tearing_) {
    tearing_ = tear;
    update();
  }
  if (!tearing_ && overflow_ && maxScroll_ > 0) {
    double step = 0;
    // The step grows with the depth into the edge zone, up to 26 points per move: x = 20 scrolls
    // by -12 and x = 0 by the full -26.
    if (x < 32) step = -std::min(32 - x, 26.0);
    else if (x > tabsRight_ - 26) step = std::min(x - (tabsRight_ - 26), 26.0);
    if (step != 0) {
      double next = std::clamp(scroll_ + step, 0.0, maxScroll_);
      if (next != scroll_) {
        scroll_ = next;
        layoutValid_ = false;
        // The swap tests below need the positions after scrolling.
        computeLayout();
      }
    }
  }
  double g = geom_[static_cast<std::size_t>(dragIdx_)].tabRect.w;
  double lo = geom_.front().tabRect.x, hi = geom_.front().tabRect.right();
  for (const TabGeom& t : geom_) {
    lo = std::min(lo, t.tabRect.x);
    hi = std::max(hi, t.tabRect.right());
  }
  // The floating tab is held within the extent of the row, however far the pointer goes.
  dragX_ = std::clamp(x - grabDX_, lo, std::max(lo, hi - g));
  if (!tearing_) {
    // This centre is not clamped, unlike dragX_, and decides the swaps. A neighbour gives way once
    // the dragged centre has passed its own: with a right neighbour centred on 240, a centre of
    // 250 swaps them.
    double v = (x - grabDX_) + g / 2;
    // One fast move can pass several tabs, so the test repeats after each swap with the new
    // layout. The guard bounds the number of passes.
    for (std::size_t guard = 0; guard <= geom_.size(); ++guard) {
      std::int64_t u = dragIdx_;
      if (u > 0) {
        const PanelRect& left = geom_[static_cast<std::size_t>(u - 1)].tabRect;
        if (left.x + left.w / 2 > v) {
          moveDraggedTo(u - 1);
          continue;
        }
      }
      if (u + 1 < static_cast<std::int64_t>(geom_.size())) {
        const PanelRect& right = geom_[static_cast<std::size_t>(u + 1)].tabRect;
        if (right.x + right.w / 2 < v) {
          moveDraggedTo(u + 1);
          continue;
        }
      }
      break;
    }
  }
  update();
}

// Moves the dragged tab within this bar only; the shared order stays as it was until the drag is
// committed.
void WexoDocumentTabBarView::moveDraggedTo(std::int64_t index) {
  if (index < 0 || index >= static_cast<std::int64_t>(items_.size()) || index == dragIdx_) return;
  WexoDocumentTabItem item = std::move(items_[static_cast<std::size_t>(dragIdx_)]);
  items_.erase(items_.begin() + dragIdx_);
  // The index is the final position in both directions: moving A from 0 to 2 in A, B, C first
  // leaves B, C and then gives B, C, A.
  items_.insert(items_.begin() + index, std::move(item));
  // The signature must describe the new order, or the next comparison would be made against the
  // old one.
  signature_ = itemsSignature(items_);
  dragIdx_ = index;
  hoverTab_ = index;
  ++epoch_;
  layoutValid_ = false;
  computeLayout();
}

// Finishes a drag by publishing the order or restoring the snapshot. It does nothing when no drag
// is running, so callers need not check.
void WexoDocumentTabBarView::endDrag(bool commit) {
  if (!dragging_) return;
  // The flag is cleared first because the layout and the hover code behave differently during a
  // drag.
  dragging_ = false;
  tearing_ = false;
  qApp->removeEventFilter(this);
  std::int64_t a = dragIdx_;
  dragIdx_ = -1;
  if (commit) {
    std::vector<std::string> ids = displayedIds();
    if (ids != tabOrder()) {
      tabOrder() = ids;
      notifyOtherTabBars();
    }
    // The slot is taken from the final order, so the animation starts after the order is settled.
    startSettleAt(a, nowSeconds());
  } else {
    std::vector<WexoDocumentTabItem> restored = orderedItems(items_, dragUndo_);
    adoptItems(std::move(restored));
    // adoptItems has just asked for the selected tab to be revealed; withdrawing that keeps a
    // cancelled drag from scrolling the bar.
    revealSelected_ = false;
  }
  dragUndo_.clear();
  update();
}

void WexoDocumentTabBarView::releaseAt(double x, double y, double screenX, double screenY) {
  if (!dragging_) {
    pressCanDrag_ = false;
    std::int64_t index = -1;
    int hit = hitAt(x, y, &index);
    std::int64_t pressed = pressTab_;
    bool pressedClose = pressClose_;
    pressTab_ = -1;
    pressClose_ = false;
    // A click counts only when press and release are on the same tab, which also proves that the
    // index is still valid.
    if (pressed < 0 || index != pressed) return;
    // The identifier is copied because a callback may lead to setItems, which replaces the items.
    std::string id = items_[static_cast<std::size_t>(pressed)].identifier;
    if (pressedClose) {
      // Closing needs both press and release on the button. A press on the tab's body that ends on
      // the button selects the tab instead.
      if (hit == 2 && delegate_.didCloseIdentifier) delegate_.didCloseIdentifier(id);
    } else if (delegate_.didSelectIdentifier) {
      delegate_.didSelectIdentifier(id);
    }
    return;
  }
  bool validIndex = dragIdx_ >= 0 && dragIdx_ < static_cast<std::int64_t>(items_.size());
  if (tearing_ && validIndex && delegate_.didTearOffIdentifier) {
    std::string id = items_[static_cast<std::size_t>(dragIdx_)].identifier;
    // The original order is restored before the owner hears of the tear-off. The identifier was
    // read earlier because restoring can change what the index refers to.
    endDrag(false);
    if (!id.empty()) delegate_.didTearOffIdentifier(id, screenX, screenY);
  } else if (y < -26 || y > height() + 26) {
    endDrag(false);
  } else {
    std::string id = validIndex ? items_[static_cast<std::size_t>(dragIdx_)].identifier : std::string();
    endDrag(true);
    if (!id.empty() && delegate_.didSelectIdentifier) delegate_.didSelectIdentifier(id);
  }
  // The pointer may now be over another tab than the one the drag kept as hovered.
  updateHover(x, y);
}

void WexoDocumentTabBarView::middleClickAt(double x, double y) {
  std::int64_t index = tabIndexAt(x, y);
  if (index >= 0 && delegate_.didCloseIdentifier) delegate_.didCloseIdentifier(items_[static_cast<std::size_t>(index)].identifier);
}

// A positive delta moves towards the first tab. The limit comes from the last layout, so the
// layout should be current.
void WexoDocumentTabBarView::scrollBy(double delta) {
  double next = std::clamp(scroll_ - delta, 0.0, maxScroll_);
  if (next == scroll_) return;
  scroll_ = next;
  layoutValid_ = false;
  update();
}

void WexoDocumentTabBarView::startSettleAt(std::int64_t index, double now) {
  cancelSettle();
  computeLayout();
  if (index < 0 || index >= static_cast<std::int64_t>(geom_.size())) return;
  double slot = geom_[static_cast<std::size_t>(index)].tabRect.x;
  // A tab within half a point of its slot is already in place, so no timer is started.
  if (std::abs(slot - dragX_) <= 0.5) return;
  settling_ = true;
  settleIdx_ = index;
  settleFrom_ = dragX_;
  settleTo_ = slot;
  settleT0_ = now;
  settleTimer_ = platform::Timer::repeating(std::chrono::milliseconds(16), [this] { stepSettle(nowSeconds()); });
}

void WexoDocumentTabBarView::stepSettle(double now) {
  if (!settling_) {
    cancelSettle();
    return;
  }
  double t = (now - settleT0_) / kSettleSeconds;
  // dragX_ needs no final value: once settling ends, the tab is painted at its laid-out position.
  if (t >= 1) {
    cancelSettle();
    update();
    return;
  }
  // The motion starts fast and slows down: halfway through the time, 1 - 0.5³ = 0.875 of the
  // distance is covered.
  dragX_ = settleFrom_ + (settleTo_ - settleFrom_) * (1 - std::pow(1 - t, 3));
  update();
}

// Stops the timer and can be called at any time; a repaint is requested only if a tab was still
// moving.
void WexoDocumentTabBarView::cancelSettle() {
  settleTimer_.cancel();
  if (settling_) {
    settling_ = false;
    update();
  }
  settleIdx_ = -1;
}

// Builds the menu for a point and marks the tab there as its target. A running drag is undone
// first, so the indices used below refer to the restored order.
std::vector<TabMenuItem> WexoDocumentTabBarView::menuItemsAt(double x, double y) {
  using A = TabMenuItem::Action;
  pressCanDrag_ = false;
  endDrag(false);
  std::int64_t t = tabIndexAt(x, y);
  std::string id;
  std::filesystem::path url;
  if (t >= 0) {
    id = items_[static_cast<std::size_t>(t)].identifier;
    if (delegate_.fileURLForIdentifier) url = delegate_.fileURLForIdentifier(id);
  }
  std::vector<std::string> others, all;
  std::int64_t current = t;
  // Away from the tabs, the selected tab stands in as the current one, but just for ordering Close
  // All.
  if (current < 0) {
    for (std::size_t i = 0; i < items_.size(); ++i) {
      if (items_[i].selected) {
        current = static_cast<std::int64_t>(i);
        break;
      }
    }
  }
  for (std::size_t i = 0; i < items_.size(); ++i) {
    if (t >= 0 && static_cast<std::int64_t>(i) != t) others.push_back(items_[i].identifier);
    if (static_cast<std::int64_t>(i) != current) all.push_back(items_[i].identifier);
  }
  // The current tab is closed last. For tabs A, B, C with the pointer on B, others is A, C and all
  // is A, C, B.
  if (current >= 0) all.push_back(items_[static_cast<std::size_t>(current)].identifier);
  menuTab_ = t;
  update();
  bool hit = t >= 0;
  std::vector<TabMenuItem> menu;
  menu.push_back({"New Document\xE2\x80\xA6", "doc.badge.plus", A::newDocument, static_cast<bool>(delegate_.didRequestNewDocument), {}});
  menu.push_back({"Open Document\xE2\x80\xA6", "folder", A::openDocument, true, {}});
  // An item with an empty title becomes a separator.
  menu.push_back({});
  menu.push_back({"Close", "xmark.circle", A::close, hit, id});
  menu.push_back({"Close Others", "xmark.circle.fill", A::closeMany, hit && !others.empty(), others});
  menu.push_back({"Close All", "xmark.square", A::closeMany, !all.empty(), all});
  menu.push_back({});
  // Without a predicate the move is allowed whenever its callback exists; consolidating follows
  // the same rule.
  bool canMove = hit && delegate_.moveToNewWindowIdentifier &&
                 (!delegate_.canMoveToNewWindowIdentifier || delegate_.canMoveToNewWindowIdentifier(id));
  menu.push_back({"Move to New Window", "macwindow.on.rectangle", A::moveToNewWindow, canMove, id});
  bool canConsolidate = hit && delegate_.consolidateAllToIdentifier && (!delegate_.canConsolidateAll || delegate_.canConsolidateAll());
  menu.push_back({"Consolidate All to Here", "rectangle.stack", A::consolidateAll, canConsolidate, id});
  if (!url.empty()) {
    menu.push_back({});
    menu.push_back({"Show in File Manager", "folder", A::reveal, true, url});
  }
  return menu;
}

void WexoDocumentTabBarView::menuDidClose() {
  menuTab_ = -1;
  update();
}

// Carries out a chosen item using only the data stored in it, so tabs that changed while the menu
// was open can't redirect the command to another document.
void WexoDocumentTabBarView::performMenuItem(const TabMenuItem& item) {
  using A = TabMenuItem::Action;
  const std::string* id = std::get_if<std::string>(&item.represented);
  switch (item.action) {
    case A::newDocument:
      if (delegate_.didRequestNewDocument) delegate_.didRequestNewDocument();
      break;
    case A::openDocument:
      if (delegate_.openDocument) delegate_.openDocument();
      break;
    case A::close:
      if (id != nullptr && !id->empty() && delegate_.didCloseIdentifier) delegate_.didCloseIdentifier(*id);
      break;
    case A::closeMany:
      // The list belongs to the item, so the loop is unaffected when closing a document changes
      // the displayed tabs.
      if (const auto* ids = std::get_if<std::vector<std::string>>(&item.represented); ids != nullptr && delegate_.didCloseIdentifier) {
        for (const std::string& each : *ids) {
          if (!each.empty()) delegate_.didCloseIdentifier(each);
        }
      }
      break;
    case A::moveToNewWindow:
      if (id != nullptr && !id->empty() && delegate_.moveToNewWindowIdentifier) delegate_.moveToNewWindowIdentifier(*id);
      break;
    case A::consolidateAll:
      if (id != nullptr && !id->empty() && delegate_.consolidateAllToIdentifier) delegate_.consolidateAllToIdentifier(*id);
      break;
    case A::reveal:
      if (const auto* path = std::get_if<std::filesystem::path>(&item.represented)) {
        // This opens the folder that contains the file, not the file itself.
        QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path->parent_path().string())));
      }
      break;
    case A::none:
      break;
  }
}

// Paints the background, then the tabs from the cached geometry. A dragged or settling tab is
// drawn shifted from its slot; the geometry itself stays unchanged.
void WexoDocumentTabBarView::paintBar(cairo_t* cr, const PanelColours& c) {
  computeLayout();
  double W = width(), H = height();
  bool dark = c.dark;
  Argb label = c.text, accent = c.accent;
  fill_rect(cr, {0, 0, W, H}, dark ? 0xFF2C2C2C : 0xFFDADADA);
  fill_rect(cr, {0, H - 1, W, 1}, dark ? 0xFF464646 : 0xFFBDBDBD);
  Argb selectedFill = dark ? 0xFF3E3E3E : 0xFFF6F6F6;
  Argb hoverFill = dark ? 0xFF363636 : 0xFFE7E7E7;
  Argb draggedFill = dark ? 0xFF4A4A4A : 0xFFFFFFFF;
  cairo_save(cr);
  cairo_rectangle(cr, 0, 0, std::max(tabsRight_, 0.0), H);
  cairo_clip(cr);
  std::int64_t r = dragging_ ? dragIdx_ : settling_ ? settleIdx_ : -1;
  auto count = static_cast<std::int64_t>(geom_.size());
  if (r >= count) r = -1;
  // A faint shape marks the slot the floating tab will drop into.
  if (r >= 0) fillTabShape(cr, geom_[static_cast<std::size_t>(r)].tabRect, argb_with_alpha(label, dark ? 0x1A : 0x14));
  std::vector<std::int64_t> orderToPaint;
  for (std::int64_t j = 0; j < count; ++j) {
    if (j != r) orderToPaint.push_back(j);
  }
  // Painted last, the floating tab covers its neighbours.
  if (r >= 0) orderToPaint.push_back(r);
  for (std::int64_t j : orderToPaint) {
    const TabGeom& g0 = geom_[static_cast<std::size_t>(j)];
    const WexoDocumentTabItem& item = items_[static_cast<std::size_t>(j)];
    bool floating = j == r;
    double dx = floating ? dragX_ - g0.tabRect.x : 0;
    double dy = floating && dragging_ && tearing_ ? 5 : 0;
    TabGeom g = g0;
    g.tabRect = moved(g.tabRect, dx, dy);
    if (!g.thumbRect.empty()) g.thumbRect = moved(g.thumbRect, dx, dy);
    g.titleRect = moved(g.titleRect, dx, dy);
    if (!g.editedRect.empty()) g.editedRect = moved(g.editedRect, dx, dy);
    g.closeRect = moved(g.closeRect, dx, dy);
    if (!g.detailRect.empty()) g.detailRect = moved(g.detailRect, dx, dy);
    // Skipping comes before the group is pushed, so each push still meets its pop at the end of
    // the loop body.
    if (g.tabRect.right() < 0 || g.tabRect.x > W) continue;
    bool layered = floating && dragging_ && tearing_;
    // The torn tab is collected in a group and painted once at reduced opacity; fading its parts
    // one by one would let the lower ones show through.
    if (layered) cairo_push_group(cr);
    bool lit = false;
    PanelRect accentBar{g.tabRect.x, g.tabRect.y, g.tabRect.w, 2.5};
    auto drawAccent = [&] {
      cairo_save(cr);
      rounded_rect_path(cr, accentBar, CornerRadii::top(6, 2));
      set_source_argb(cr, accent);
      cairo_fill(cr);
      cairo_restore(cr);
    };
    if (floating) {
      PanelRect shadow{g.tabRect.x + 1, g.tabRect.y + 1, g.tabRect.w - 2, g.tabRect.h};
      fill_blurred_rounded_rect(cr, shadow, CornerRadii::top(6, 6), dark ? 0x78000000 : 0x46000000, 3);
      fillTabShape(cr, g.tabRect, draggedFill);
      if (item.selected) drawAccent();
      lit = true;
    } else if (j == hoverTab_) {
      fillTabShape(cr, g.tabRect, item.selected ? selectedFill : hoverFill);
      if (item.selected) drawAccent();
      lit = true;
    } else if (item.selected) {
      fillTabShape(cr, g.tabRect, selectedFill);
      drawAccent();
      lit = true;
    } else if (j == menuTab_) {
      fillTabShape(cr, g.tabRect, hoverFill);
      lit = true;
    }
    if (!g.thumbRect.empty()) {
      TabThumbnail image;
      if (!item.fileURL.empty()) {
        int px = DocumentTabThumbnails::pixelsFor(g.thumbRect.w, backingScale());
        image = DocumentTabThumbnails::shared().thumbnail(item.fileURL, item.fileModified, px);
      }
      const PanelRect& t = g.thumbRect;
      if (image) {
        double iw = cairo_image_surface_get_width(image.get()), ih = cairo_image_surface_get_height(image.get());
        // The smaller ratio fits the whole thumbnail and the translation centres it: a 32 × 16
        // image in a 16 × 16 box is drawn as 16 × 8, 4 points down.
        double k = std::min(t.w / iw, t.h / ih);
        cairo_save(cr);
        rounded_rect_path(cr, t, 2.5);
        cairo_clip(cr);
        cairo_translate(cr, t.x + (t.w - iw * k) / 2, t.y + (t.h - ih * k) / 2);
        cairo_scale(cr, k, k);
        cairo_set_source_surface(cr, image.get(), 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
        cairo_paint(cr);
        cairo_restore(cr);
        cairo_save(cr);
        rounded_rect_path(cr, t.inset(0.5), 2.5);
        set_source_argb(cr, argb_with_alpha(label, 0x46));
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        cairo_restore(cr);
      } else {
        // Without a thumbnail, a page outline with a folded corner is drawn.
        cairo_save(cr);
        cairo_move_to(cr, t.x + 0.5, t.y + 0.5);
        cairo_line_to(cr, t.right() - 4, t.y + 0.5);
        cairo_line_to(cr, t.right() - 0.5, t.y + 4);
        cairo_line_to(cr, t.right() - 0.5, t.bottom() - 0.5);
        cairo_line_to(cr, t.x + 0.5, t.bottom() - 0.5);
        cairo_close_path(cr);
        cairo_move_to(cr, t.right() - 4, t.y + 0.5);
        cairo_line_to(cr, t.right() - 4, t.y + 4);
        cairo_line_to(cr, t.right() - 0.5, t.y + 4);
        set_source_argb(cr, argb_with_alpha(label, item.selected ? 0xC8 : 0x82));
        cairo_set_line_width(cr, 1.1);
        cairo_stroke(cr);
        cairo_restore(cr);
      }
    }
    const PanelFont& titleFont = item.selected ? kSelectedLabelFont : kLabelFont;
    if (!g.titleText.empty() && g.titleRect.w > 0) {
      cairo_save(cr);
      cairo_rectangle(cr, g.titleRect.x, g.titleRect.y, g.titleRect.w, g.titleRect.h);
      cairo_clip(cr);
      draw_text(cr, titleFont, g.titleText, g.titleRect.x, centred_baseline(titleFont, g.titleRect.y + g.titleRect.h / 2),
                item.selected ? label : argb_with_alpha(label, 0xA5));
      cairo_restore(cr);
    }
    if (!g.detailText.empty() && g.detailRect.w > 1) {
      cairo_save(cr);
      cairo_rectangle(cr, g.detailRect.x, g.detailRect.y, g.detailRect.w, g.detailRect.h);
      cairo_clip(cr);
      draw_text(cr, kDetailFont, g.detailText, g.detailRect.x,
                centred_baseline(kDetailFont, g.detailRect.y + g.detailRect.h / 2),
                argb_with_alpha(label, item.selected ? 0x96 : 0x78));
      cairo_restore(cr);
    }
    if (item.edited && !g.editedRect.empty()) {
      // The asterisk is centred by its inked area, because its glyph sits high on the line and
      // normal text centring would look off.
      PanelRect ink = text_ink_bounds(kMarkerFont, "*");
      double cx = g.editedRect.x + g.editedRect.w / 2, cy = g.editedRect.y + g.editedRect.h / 2;
      draw_text(cr, kMarkerFont, "*", cx - ink.x - ink.w / 2, cy - ink.y - ink.h / 2,
                argb_with_alpha(label, item.selected ? 0xFF : 0xBE));
    }
    if (lit && !floating) {
      const PanelRect& b = g.closeRect;
      bool inside = hoverClose_ && j == hoverTab_;
      if (inside) {
        cairo_save(cr);
        rounded_rect_path(cr, b, 4);
        set_source_argb(cr, argb_with_alpha(label, dark ? 0x28 : 0x1E));
        cairo_fill(cr);
        cairo_restore(cr);
      }
      cairo_save(cr);
      cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
      cairo_move_to(cr, b.x + 4.5, b.y + 4.5);
      cairo_line_to(cr, b.right() - 4.5, b.bottom() - 4.5);
      cairo_move_to(cr, b.right() - 4.5, b.y + 4.5);
      cairo_line_to(cr, b.x + 4.5, b.bottom() - 4.5);
      set_source_argb(cr, inside ? label : argb_with_alpha(label, 0xAA));
      cairo_set_line_width(cr, 1.4);
      cairo_stroke(cr);
      cairo_restore(cr);
    }
    // A divider is drawn only between two plain tabs; next to a floating, selected or hovered one
    // it would clash with that tab's shape.
    if (!floating && !item.selected && !lit && j + 1 < count) {
      const WexoDocumentTabItem& next = items_[static_cast<std::size_t>(j + 1)];
      if (j + 1 != r && !next.selected && j + 1 != hoverTab_) {
        fill_rect(cr, {g.tabRect.right() + 0.5, g.tabRect.y + 6, 1, g.tabRect.h - 12}, argb_with_alpha(label, 0x28));
      }
    }
    if (layered) {
      cairo_pop_group_to_source(cr);
      cairo_paint_with_alpha(cr, 0.42);
    }
  }
  cairo_restore(cr);
}

void WexoDocumentTabBarView::paintEvent(QPaintEvent*) {
  // The bar is drawn with cairo on an off-screen surface at the backing scale and then handed to
  // Qt's painter; if the surface can't be made, nothing is painted.
  PanelSurface surface(width(), height(), backingScale());
  if (!surface.ok()) return;
  paintBar(surface.cr(), panel_colours(*this));
  QPainter painter(this);
  present_panel_surface(painter, surface, QRectF(0, 0, width(), height()));
}

void WexoDocumentTabBarView::mousePressEvent(QMouseEvent* event) {
  // On macOS Qt reports the Control key as Meta, so this is the usual Control-click for a context
  // menu. Returning early keeps it from being recorded as a press.
  if (event->button() == Qt::LeftButton && (event->modifiers() & Qt::MetaModifier)) {
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, event->position().toPoint(), event->globalPosition().toPoint());
    contextMenuEvent(&menuEvent);
    return;
  }
  if (event->button() == Qt::LeftButton) pressAt(event->position().x(), event->position().y());
}

void WexoDocumentTabBarView::mouseMoveEvent(QMouseEvent* event) {
  if (event->buttons() & Qt::LeftButton) dragTo(event->position().x(), event->position().y());
  else updateHover(event->position().x(), event->position().y());
}

void WexoDocumentTabBarView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    releaseAt(event->position().x(), event->position().y(), event->globalPosition().x(), event->globalPosition().y());
  } else if (event->button() == Qt::MiddleButton) {
    middleClickAt(event->position().x(), event->position().y());
  }
}

void WexoDocumentTabBarView::leaveEvent(QEvent*) { clearHover(); }

void WexoDocumentTabBarView::contextMenuEvent(QContextMenuEvent* event) {
  std::vector<TabMenuItem> items = menuItemsAt(event->pos().x(), event->pos().y());
  auto* menu = new QMenu(QString::fromStdString(utilities::localized("Document Tab")), this);
  // The menu is shown without blocking and must delete itself, as nothing here waits for it.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  for (const TabMenuItem& item : items) {
    if (item.title.empty()) {
      menu->addSeparator();
      continue;
    }
    QAction* action =
        menu->addAction(system_symbol_icon(item.symbol), QString::fromStdString(utilities::localized(item.title)));
    action->setEnabled(item.enabled);
    // The item is captured by value because the local list is gone by the time an entry is chosen.
    connect(action, &QAction::triggered, this, [this, item] { performMenuItem(item); });
  }
  connect(menu, &QMenu::aboutToHide, this, [this] { menuDidClose(); });
  menu->popup(event->globalPos());
}

void WexoDocumentTabBarView::wheelEvent(QWheelEvent* event) {
  computeLayout();
  if (!overflow_ || maxScroll_ <= 0) {
    // When there is nothing to scroll, the event is passed on to the parent widget.
    event->ignore();
    return;
  }
  double delta;
  if (!event->pixelDelta().isNull()) {
    // Horizontal movement wins when there is any; otherwise a vertical gesture scrolls the row
    // sideways.
    delta = std::abs(event->pixelDelta().x()) >= 0.01 ? event->pixelDelta().x() : event->pixelDelta().y();
  } else {
    // A line-based wheel: one notch (120) is one line of 10 points.
    QPoint a = event->angleDelta();
    delta = (std::abs(a.x()) >= 1 ? a.x() : a.y()) / 120.0 * 10;
  }
  scrollBy(delta);
  // The tabs have moved under a pointer that stood still, so hover must be worked out again.
  if (!dragging_) updateHover(event->position().x(), event->position().y());
  event->accept();
}

void WexoDocumentTabBarView::resizeEvent(QResizeEvent* event) {
  layoutValid_ = false;
  QWidget::resizeEvent(event);
  update();
}

void WexoDocumentTabBarView::changeEvent(QEvent* event) {
  if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) update();
  QWidget::changeEvent(event);
}

bool WexoDocumentTabBarView::eventFilter(QObject* watched, QEvent* event) {
  if (dragging_ && event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
    endDrag(false);
    // Escape is consumed, so the focused widget doesn't act on it as well.
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace brenlow
