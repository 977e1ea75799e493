#pragma once

// The main and key windows of the application and the order in which its
// windows were last brought to the front. The key window has the keyboard;
// the main window is the front window that is not a palette, dialog or
// panel (a document window, or the menu-bar window while none is open).
// Main thread only.

#include <cstddef>
#include <functional>
#include <vector>

class QWidget;

namespace brenlow {

// The active window, which takes the keyboard; null when another
// application is in front.
QWidget* wexo_key_window();
// The last main window to take the keyboard, while it is visible.
QWidget* wexo_main_window();
// Visible top-level windows, the most recently active first; windows never
// activated follow in creation order.
std::vector<QWidget*> wexo_windows_front_to_back();
// The first window of that order for which `wanted` holds, or null. The
// application's other top-level windows (every menu among them) are listed
// only when no window brought to the front is one.
QWidget* wexo_front_window_where(const std::function<bool(QWidget*)>& wanted);
// How many times the application's top-level windows were listed for an order.
std::size_t wexo_window_listings();
// Marks `window` as the most recently active one (the window system tells
// the tracker itself; tests without a window system call this).
void wexo_note_window_activated(QWidget* window);

}  // namespace brenlow
