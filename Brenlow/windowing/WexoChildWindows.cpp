#include "Brenlow/windowing/WexoChildWindows.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <algorithm>

#include "Brenlow/windowing/window_levels.h"

namespace brenlow {

namespace {

constexpr const char* kLevelProperty = "wexoWindowLevel";

// Qt's X11 platform writes WM_TRANSIENT_FOR only when a window is mapped; a
// window already on screen keeps the old relation (Qt's hidden leader), and
// the window manager then raises a clicked parent over it. Tell the window
// manager directly; without a parent the leader stays, as Qt left it.
void tell_window_manager(QWindow* child, QWindow* parent) {
  if (!parent || !child->isVisible()) return;
  auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
  if (!connection) return;
  const auto parent_id = static_cast<xcb_window_t>(parent->winId());
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(child->winId()),
                      XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32, 1, &parent_id);
  xcb_flush(connection);
}

void set_transient_parent(QWidget* child, QWidget* parent) {
  child->winId();
  if (parent) parent->winId();
  QWindow* handle = child->windowHandle();
  if (!handle) return;
  QWindow* parent_handle = parent ? parent->windowHandle() : nullptr;
  handle->setTransientParent(parent_handle);
  tell_window_manager(handle, parent_handle);
}

}  // namespace

int window_level(const QWidget* window) {
  if (!window) return wexo_level::normal;
  const QVariant level = window->property(kLevelProperty);
  return level.isValid() ? level.toInt() : wexo_level::normal;
}

void set_window_level(QWidget* window, int level) {
  if (window) window->setProperty(kLevelProperty, level);
}

namespace {

// Puts `child` in front of its level among `siblings`: the others keep
// their places (raising them all made each show cost one raise per sibling),
// and those of a higher level come back above it.
void raise_in_front_of_level(QWidget* child, const std::vector<QWidget*>& siblings) {
  child->raise();
  std::vector<QWidget*> above;
  for (QWidget* sibling : siblings) {
    if (sibling != child && sibling->isVisible() && window_level(sibling) > window_level(child)) above.push_back(sibling);
  }
  std::stable_sort(above.begin(), above.end(), [](QWidget* a, QWidget* b) { return window_level(a) < window_level(b); });
  for (QWidget* sibling : above) sibling->raise();
}

}  // namespace

WexoChildWindows& WexoChildWindows::shared() {
  static WexoChildWindows* windows = new WexoChildWindows();
  return *windows;
}

void WexoChildWindows::add_child(QWidget* parent, QWidget* child) {
  if (!parent || !child || parent == child) return;
  remove_child(child);
  auto [it, made] = by_parent_.try_emplace(parent);
  if (made) {
    it->second.parent = parent;
    it->second.last_pos = parent->geometry().topLeft();
    parent->installEventFilter(this);
    connect(parent, &QObject::destroyed, this, [this](QObject* gone) { forget_parent(gone); });
  }
  it->second.children.emplace_back(child);
  set_transient_parent(child, parent);
  if (child->isVisible()) raise_in_front_of_level(child, children_of(parent));
}

void WexoChildWindows::remove_child(QWidget* child) {
  if (!child) return;
  for (auto& [key, entry] : by_parent_) {
    auto found = std::find(entry.children.begin(), entry.children.end(), child);
    if (found == entry.children.end()) continue;
    entry.children.erase(found);
    set_transient_parent(child, nullptr);
    return;
  }
}

QWidget* WexoChildWindows::parent_of(const QWidget* child) const {
  if (!child) return nullptr;
  for (const auto& [key, entry] : by_parent_) {
    for (const QPointer<QWidget>& c : entry.children) {
      if (c == child) return entry.parent;
    }
  }
  return nullptr;
}

std::vector<QWidget*> WexoChildWindows::children_of(const QWidget* parent) const {
  std::vector<QWidget*> children;
  auto it = by_parent_.find(parent);
  if (it == by_parent_.end()) return children;
  for (const QPointer<QWidget>& c : it->second.children) {
    if (c) children.push_back(c);
  }
  return children;
}

bool WexoChildWindows::is_front_of_level(const QWidget* child) const {
  const QWidget* parent = parent_of(child);
  if (!parent) return false;
  const std::vector<QWidget*> children = children_of(parent);
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    if (window_level(*it) == window_level(child)) return *it == child;
  }
  return false;
}

void WexoChildWindows::raise_children(QWidget* parent) {
  std::vector<QWidget*> children = children_of(parent);
  std::stable_sort(children.begin(), children.end(),
                   [](QWidget* a, QWidget* b) { return window_level(a) < window_level(b); });
  for (QWidget* child : children) {
    if (child->isVisible()) child->raise();
  }
}

bool WexoChildWindows::eventFilter(QObject* watched, QEvent* event) {
  auto it = by_parent_.find(watched);
  if (it != by_parent_.end() && it->second.parent) {
    if (event->type() == QEvent::Move) {
      const QPoint now = it->second.parent->geometry().topLeft();
      const QPoint delta = now - it->second.last_pos;
      it->second.last_pos = now;
      // Before the window is on screen its moves are the window manager
      // placing it, not the window moving away from its children.
      const QWindow* handle = it->second.parent->windowHandle();
      if (!delta.isNull() && handle && handle->isExposed()) {
        for (const QPointer<QWidget>& child : it->second.children) {
          if (child && child->isVisible()) child->move(child->pos() + delta);
        }
      }
    } else if (event->type() == QEvent::WindowActivate) {
      raise_children(it->second.parent);
    }
  }
  return QObject::eventFilter(watched, event);
}

void WexoChildWindows::forget_parent(QObject* parent) { by_parent_.erase(parent); }

}  // namespace brenlow
