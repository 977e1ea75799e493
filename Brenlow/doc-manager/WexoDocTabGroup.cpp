/*
 * Groups document windows so that they act as tabs sharing one frame, though each document keeps a
 * top-level window of its own. The registry in groups() holds the groups, and each group has
 * member slots, a front document and a frame that bring_to_front applies to the window it shows. A
 * new window enters through join and is settled by window_revealed; move, tear_off and
 * consolidate_all regroup documents, taking each out of its old group before adding it to another.
 * An application event filter feeds window moves, resizes and minimising back into the same state.
 */
#include "Brenlow/doc-manager/WexoDocTabGroup.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cmath>

#include "Brenlow/doc-manager/Document.h"
#include "Brenlow/doc-manager/ViewController.h"
#include "Brenlow/doc-manager/WexoDocumentTabBarController.h"
#include "Brenlow/doc-manager/WexoDocWindowController.h"
#include "Brenlow/doc-manager/WexoNewDocumentController.h"
#include "Brenlow/doc-manager/WexoQuitReview.h"
#include "Brenlow/views/WexoDocumentTabBarView.h"
#include "platform/main_queue.h"
#include "platform/notification_center.h"
#include "platform/user_defaults.h"

namespace brenlow {

namespace {

constexpr int kMinWidth = 320;
constexpr int kMinHeight = 240;

bool tabbed_documents_preferred() {
  return platform::UserDefaults::shared().get_bool("WexoPrefTabbedDocuments", true);
}

bool full_screen(const QWidget* window) { return window && window->isFullScreen(); }
bool minimised(const QWidget* window) { return window && window->isMinimized(); }

void post_tabs_changed() { platform::NotificationCenter::shared().post("WexoDocumentTabsChanged"); }

// Palettes and dialogs that float over a document window follow the window
// that is on screen.
void transfer_child_windows(QWidget* from, QWidget* to) {
  if (!from || !to || from == to) return;
  for (QWidget* child : from->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    if (!child->isWindow()) continue;
    // setParent hides a widget and, without the flags argument, would turn a floating window into
    // an embedded child, so visibility is saved here and the flags are passed back in.
    const bool visible = child->isVisible();
    const Qt::WindowFlags flags = child->windowFlags();
    child->setParent(to, flags);
    if (visible) {
      child->show();
      child->raise();
    }
  }
}

// Front-to-back order of the application's visible top-level windows.
std::vector<QWidget*> windows_front_to_back() {
  std::vector<QWidget*> out;
  if (QWidget* active = QApplication::activeWindow()) out.push_back(active);
  const QWidgetList all = QApplication::topLevelWidgets();
  for (auto it = all.rbegin(); it != all.rend(); ++it) {
    if (std::find(out.begin(), out.end(), *it) == out.end()) out.push_back(*it);
  }
  return out;
}

class WindowObserver : public QObject {
 public:
  bool eventFilter(QObject* object, QEvent* event) override {
    const QEvent::Type type = event->type();
    // The filter sits on the application and sees events for all kinds of objects, so the type
    // test comes first and the costlier cast runs for three event types only.
    if (type != QEvent::Move && type != QEvent::Resize && type != QEvent::WindowStateChange) return false;
    auto* window = dynamic_cast<WexoDocWindowController*>(object);
    if (!window) return false;
    switch (type) {
      case QEvent::Move:
      case QEvent::Resize:
        track_frame(window);
        break;
      case QEvent::WindowStateChange:
        state_changed(window);
        break;
      default:
        break;
    }
    return false;
  }

 private:
  static void track_frame(QWidget* window) {
    // Hidden, full-screen and minimised geometry is not recorded, so the group keeps the last
    // frame it had on screen.
    if (!window->isVisible() || full_screen(window) || minimised(window)) return;
    Document* document = WexoDocTabGroup::document_for(window);
    if (!document) return;
    WexoDocTabGroup::prune();
    if (auto group = WexoDocTabGroup::group_of(document)) group->frame = window->geometry();
  }

  // Minimising the front of a group brings the next member forward;
  // restoring a member makes it the front again.
  static void state_changed(QWidget* window) {
    Document* document = WexoDocTabGroup::document_for(window);
    if (!document) return;
    auto group = WexoDocTabGroup::group_of(document);
    if (!group || group->live_documents().size() < 2) return;
    if (minimised(window)) {
      if (group->front != document) return;
      for (Document* other : group->live_documents()) {
        QWidget* other_window = WexoDocTabGroup::main_window(other);
        if (other == document || !other_window || minimised(other_window)) continue;
        WexoDocTabGroup::bring_to_front(other, true);
        // hide_others passes over minimised windows, so the floating children of this one are
        // handed on here.
        transfer_child_windows(window, other_window);
        return;
      }
    } else if (group->front != document) {
      WexoDocTabGroup::bring_to_front(document, true);
    }
  }
};

}  // namespace

bool WexoDocTabGroup::hides_background_tabs = false;

void WexoDocTabGroup::add(Document* document) {
  std::erase_if(tab_slots, [](const QPointer<Document>& d) { return d.isNull(); });
  for (const QPointer<Document>& slot : tab_slots) {
    if (slot == document) return;
  }
  tab_slots.emplace_back(document);
}

void WexoDocTabGroup::remove(Document* document) {
  std::erase_if(tab_slots, [document](const QPointer<Document>& d) { return d.isNull() || d == document; });
  // front can stay null from here until promote_next or bring_to_front picks another, so join and
  // move fall back to the first live member.
  if (front == document) front = nullptr;
}

std::vector<Document*> WexoDocTabGroup::live_documents() const {
  std::vector<Document*> out;
  for (const QPointer<Document>& slot : tab_slots) {
    // A closed document may still hold a slot, but it no longer counts as a member: prune and
    // group_of both go by this list.
    if (slot && !slot->isClosed()) out.push_back(slot);
  }
  return out;
}

std::vector<std::shared_ptr<WexoDocTabGroup>>& WexoDocTabGroup::groups() {
  static std::vector<std::shared_ptr<WexoDocTabGroup>> all;
  return all;
}

void WexoDocTabGroup::prune() {
  std::erase_if(groups(), [](const std::shared_ptr<WexoDocTabGroup>& g) { return g->live_documents().empty(); });
}

std::vector<Document*> WexoDocTabGroup::tabbable_documents() {
  std::vector<Document*> out;
  if (WexoNewDocumentController* controller = WexoNewDocumentController::shared()) {
    for (Document* document : controller->documents()) {
      if (document && !document->isClosed() && document->windowController()) out.push_back(document);
    }
  }
  return out;
}

QWidget* WexoDocTabGroup::main_window(const Document* document) {
  return document ? document->windowController() : nullptr;
}

Document* WexoDocTabGroup::document_for(const QWidget* window) {
  if (!window) return nullptr;
  for (Document* document : tabbable_documents()) {
    if (main_window(document) == window) return document;
  }
  return nullptr;
}

std::shared_ptr<WexoDocTabGroup> WexoDocTabGroup::group_of(const Document* document) {
  if (!document) return nullptr;
  for (const auto& group : groups()) {
    for (Document* member : group->live_documents()) {
      if (member == document) return group;
    }
  }
  return nullptr;
}

void WexoDocTabGroup::make_solo(Document* document) {
  auto group = std::make_shared<WexoDocTabGroup>();
  group->add(document);
  group->front = document;
  groups().push_back(group);
}

std::shared_ptr<WexoDocTabGroup> WexoDocTabGroup::target_group(Document* document) {
  std::vector<Document*> candidates = tabbable_documents();
  std::erase(candidates, document);
  if (candidates.empty()) return nullptr;
  // The first candidate window in this order decides, even when its document has no group, and
  // then the null result sends join to make_solo. The second loop runs only if no candidate's
  // window is in the list.
  for (QWidget* window : windows_front_to_back()) {
    for (Document* candidate : candidates) {
      if (main_window(candidate) == window) return group_of(candidate);
    }
  }
  for (Document* candidate : candidates) {
    if (auto group = group_of(candidate)) return group;
  }
  return nullptr;
}

// Puts a new document into the group that target_group picks and gives its window that group's
// frame. Returns true when it did; otherwise the document gets a group of its own and the window's
// geometry is left alone. The window is not shown here and the other members are not hidden;
// window_revealed starts the hiding once it finds that the document is the front.
bool WexoDocTabGroup::join(Document* document, QWidget* window) {
  install_window_observers();
  if (!tabbed_documents_preferred()) {
    make_solo(document);
    return false;
  }
  std::shared_ptr<WexoDocTabGroup> target = target_group(document);
  if (!target) {
    make_solo(document);
    return false;
  }
  QRect frame = target->frame;
  if (!target->frame_set()) {
    Document* anchor = target->front;
    if (!anchor) {
      std::vector<Document*> live = target->live_documents();
      anchor = live.empty() ? nullptr : live.front();
    }
    QWidget* anchor_window = main_window(anchor);
    if (!anchor_window) {
      make_solo(document);
      return false;
    }
    frame = anchor_window->geometry();
  }
  if (frame.width() <= 1 || frame.height() <= 1) {
    make_solo(document);
    return false;
  }
  // Read before front is overwritten, since the maximised test below needs the window that was
  // showing until now.
  Document* showing = target->front;
  if (!showing) {
    std::vector<Document*> live = target->live_documents();
    showing = live.empty() ? nullptr : live.front();
  }
  const QWidget* showing_window = main_window(showing);
  target->frame = frame;
  target->add(document);
  target->front = document;
  window->setGeometry(frame);
  // The group's frame may be one asked for before the window manager fitted
  // a maximised window to the screen; a new member of such a group is
  // maximised too, so the window manager fits it the same way instead of
  // taking that frame for its client area.
  if (showing_window && showing_window->isMaximized()) {
    window->setWindowState(window->windowState() | Qt::WindowMaximized);
  }
  return true;
}

Document* WexoDocTabGroup::window_revealed(QWidget* window) {
  install_window_observers();
  Document* document = document_for(window);
  if (!document) return nullptr;
  prune();
  auto group = group_of(document);
  if (!group) return document;
  const std::size_t live = group->live_documents().size();
  // A lone document's window sets the frame anew each time, while a group of several keeps the
  // frame it has. Full-screen geometry is not taken, or later tabs would be given the whole
  // screen.
  if (!full_screen(window) && (!group->frame_set() || live == 1)) group->frame = window->geometry();
  if (group->front == document || live == 1) {
    group->front = document;
    hide_others(document, group);
  }
  return document;
}

// Makes the document the front of its group and shows its window at the group's frame. Without a
// group it only shows and raises the window, and does that only when activate is true.
void WexoDocTabGroup::bring_to_front(Document* document, bool activate) {
  install_window_observers();
  prune();
  QWidget* window = main_window(document);
  auto group = group_of(document);
  if (!group) {
    if (activate && window) {
      window->show();
      window->raise();
      window->activateWindow();
    }
    return;
  }
  if (!window) return;
  // Set before showNormal, because restoring causes a state change that reaches state_changed;
  // with front already equal to the document, that handler does not call back into here.
  group->front = document;
  if (minimised(window)) window->showNormal();
  if (full_screen(window)) {
    if (activate) {
      window->raise();
      window->activateWindow();
    }
    return;
  }
  if (group->frame_set()) {
    if (window->geometry() != group->frame) window->setGeometry(group->frame);
  } else {
    group->frame = window->geometry();
  }
  window->show();
  window->raise();
  if (activate) window->activateWindow();
  hide_others(document, group);
}

// Does nothing unless hides_background_tabs is set. The work runs later, so weak pointers are
// captured and the state is tested again: after quick switches to A and then B, the task for A
// finds B as front and stops, and the task for B hides A.
void WexoDocTabGroup::hide_others(Document* front, const std::shared_ptr<WexoDocTabGroup>& group) {
  if (!hides_background_tabs) return;
  std::weak_ptr<WexoDocTabGroup> weak_group = group;
  QPointer<Document> weak_front(front);
  // On a later turn: the new front is on screen before the others leave it.
  platform::main_queue_post([weak_group, weak_front] {
    auto group = weak_group.lock();
    if (!group || !weak_front || group->front != weak_front) return;
    QWidget* front_window = main_window(weak_front);
    if (!front_window || !front_window->isVisible()) return;
    for (Document* other : group->live_documents()) {
      QWidget* window = main_window(other);
      if (other == weak_front || !window || !window->isVisible() || minimised(window) || full_screen(window)) {
        continue;
      }
      // Done while the window is still shown, so the children's visibility is read before the
      // hide.
      transfer_child_windows(window, front_window);
      window->hide();
    }
  });
}

// Shows the first member that is not minimised, raising it without activating, so that focus is
// left for the window the caller brings up next. If all are minimised or none is left, front stays
// as it is.
void WexoDocTabGroup::promote_next(const std::shared_ptr<WexoDocTabGroup>& group) {
  for (Document* next : group->live_documents()) {
    QWidget* window = main_window(next);
    if (!window || minimised(window)) continue;
    group->front = next;
    if (!full_screen(window) && group->frame_set() && window->geometry() != group->frame) {
      window->setGeometry(group->frame);
    }
    window->show();
    window->raise();
    hide_others(next, group);
    return;
  }
}

// Must run while the document still reports itself open: group_of ignores closed documents, and
// then no successor would be shown.
void WexoDocTabGroup::leave(Document* document) {
  prune();
  auto group = group_of(document);
  if (!group) return;
  const bool was_front = group->front == document;
  group->remove(document);
  prune();
  if (!was_front || WexoQuitReview::appTerminating) return;
  for (Document* next : group->live_documents()) {
    QWidget* window = main_window(next);
    if (!window || minimised(window)) continue;
    bring_to_front(next, true);
    // The leaving document is no longer a member, so hide_others will not move its floating
    // children.
    transfer_child_windows(main_window(document), window);
    return;
  }
}

std::vector<Document*> WexoDocTabGroup::members(Document* document) {
  prune();
  std::vector<Document*> out;
  if (auto group = group_of(document)) {
    for (Document* member : group->live_documents()) {
      if (member->windowController()) out.push_back(member);
    }
  }
  if (out.empty()) out.push_back(document);
  return out;
}

void WexoDocTabGroup::move(Document* document, const std::shared_ptr<WexoDocTabGroup>& target) {
  prune();
  auto source = group_of(document);
  if (!source || source == target || !target) return;
  const bool was_front = source->front == document;
  source->remove(document);
  target->add(document);
  if (!target->frame_set()) {
    Document* anchor = target->front;
    if (!anchor) {
      std::vector<Document*> live = target->live_documents();
      anchor = live.empty() ? nullptr : live.front();
    }
    QWidget* window = main_window(anchor);
    target->frame = window ? window->geometry() : QRect();
  }
  prune();
  // The local pointer keeps source alive even if prune dropped it for being empty; promote_next
  // then finds nothing to show. The source's next tab is raised first so that the moved window
  // ends up on top.
  if (was_front) promote_next(source);
  bring_to_front(document, true);
  post_tabs_changed();
}

// Sizes a torn-off window at 78 percent of the source, within the window's minimum and the screen.
// A 1000 by 800 source on a free area of 1920 by 1080 at 0,0 gives 780 by 624 with the default
// minimums; a point at 100,50 then gives x = 100 - 390 = -290, pulled to 0, and y = 50 - 14 = 36.
QRect WexoDocTabGroup::tear_off_frame(const QWidget* window, const QRect& source, const QPoint& point) {
  QScreen* screen = QGuiApplication::screenAt(point);
  if (!screen && window) screen = window->screen();
  if (!screen) screen = QGuiApplication::primaryScreen();
  const QRect visible = screen ? screen->availableGeometry() : source;
  const int min_width = window && window->minimumWidth() > 1 ? window->minimumWidth() : kMinWidth;
  const int min_height = window && window->minimumHeight() > 1 ? window->minimumHeight() : kMinHeight;
  auto nearest = [](double v) { return static_cast<int>(std::round(v)); };
  const int width = std::max(std::min(visible.width(), nearest(0.78 * source.width())),
                             std::min(visible.width(), min_width));
  const int height = std::max(std::min(visible.height(), nearest(0.78 * source.height())),
                              std::min(visible.height(), min_height));
  int x = nearest(point.x() - 0.5 * width);
  // The new window's top edge lies 14 points above the point.
  int y = point.y() - 14;
  // Width and height never exceed the visible area, so pulling back from the right or bottom edge
  // cannot push the window past the left or top one.
  if (x + width > visible.x() + visible.width()) x = visible.x() + visible.width() - width;
  if (x < visible.x()) x = visible.x();
  if (y < visible.y()) y = visible.y();
  if (y + height > visible.y() + visible.height()) y = visible.y() + visible.height() - height;
  return QRect(x, y, width, height);
}

// Finds the group whose tab strip lies under the point, or null. Only the first visible window
// containing the point is looked at, so a strip in a window listed after it does not count.
std::shared_ptr<WexoDocTabGroup> WexoDocTabGroup::drop_target(const std::shared_ptr<WexoDocTabGroup>& source,
                                                              const QPoint& point) {
  QWidget* under = nullptr;
  for (QWidget* window : windows_front_to_back()) {
    if (window->isVisible() && window->frameGeometry().contains(point)) {
      under = window;
      break;
    }
  }
  Document* document = document_for(under);
  std::shared_ptr<WexoDocTabGroup> group = group_of(document);
  if (!group || group == source) return nullptr;
  const ViewController* content = ViewController::of(under);
  const QWidget* strip = content && content->tab_bar ? content->tab_bar->bar() : nullptr;
  if (!strip || !strip->isVisible() || !QRect(strip->mapToGlobal(QPoint(0, 0)), strip->size()).contains(point)) {
    return nullptr;
  }
  return group;
}

void WexoDocTabGroup::tear_off_or_join(Document* document, const QPoint& point) {
  prune();
  std::shared_ptr<WexoDocTabGroup> source = group_of(document);
  if (!source) return;
  if (std::shared_ptr<WexoDocTabGroup> target = drop_target(source, point)) {
    move(document, target);
  } else {
    tear_off(document, point);
  }
}

void WexoDocTabGroup::tear_off(Document* document, const QPoint& point) {
  prune();
  auto source = group_of(document);
  QWidget* window = main_window(document);
  if (!source || !window || source->live_documents().size() < 2) return;
  const bool was_front = source->front == document;
  source->remove(document);
  auto group = std::make_shared<WexoDocTabGroup>();
  group->add(document);
  group->front = document;
  groups().push_back(group);
  const QRect from = source->frame_set() ? source->frame : window->geometry();
  group->frame = tear_off_frame(window, from, point);
  // Done before the torn-off window is raised, so that it ends up above the source's next tab.
  if (was_front) promote_next(source);
  if (!full_screen(window)) window->setGeometry(group->frame);
  window->show();
  window->raise();
  window->activateWindow();
  post_tabs_changed();
}

void WexoDocTabGroup::move_to_new_window(Document* document) {
  auto group = group_of(document);
  QWidget* window = main_window(document);
  if (!group || group->live_documents().size() <= 1 || !window) return;
  const QRect reference = group->frame_set() ? group->frame : window->geometry();
  // For a reference of 1000 by 800 at 100,100 the center x is 599, so the point is 627,128 and,
  // with default minimums and room on screen, tear_off_frame places a 780 by 624 window at
  // 237,114.
  tear_off(document, QPoint(reference.center().x() + 28, reference.top() + 28));
}

void WexoDocTabGroup::consolidate_all(Document* document) {
  prune();
  auto group = group_of(document);
  if (!group) return;
  if (!group->frame_set()) {
    if (QWidget* window = main_window(document)) group->frame = window->geometry();
  }
  for (Document* other : tabbable_documents()) {
    if (other == document) continue;
    const std::vector<Document*> live = group->live_documents();
    if (std::find(live.begin(), live.end(), other) != live.end()) continue;
    prune();
    // Taken out of its old group first, since group_of returns the first group that holds a
    // document. Groups emptied this way go at the next prune.
    if (auto holder = group_of(other)) holder->remove(other);
    group->add(other);
  }
  prune();
  bring_to_front(document, true);
  post_tabs_changed();
}

void WexoDocTabGroup::install_window_observers() {
  static bool installed = false;
  // The flag is set only once an application exists, so a call made before that leaves the
  // installing to a later one.
  if (installed || !qApp) return;
  installed = true;
  qApp->installEventFilter(new WindowObserver());
}

}  // namespace brenlow
