/*
 * Keeps a list of activated windows, most recent first, and answers which window is key, main or
 * in front. The list is fed by the application's focus changes, connected on first use, and by
 * direct notes. Entries are weak pointers, so a destroyed window reads as null until the next
 * activation drops it.
 */
#include "Brenlow/windowing/window_order.h"

#include <QApplication>
#include <QMainWindow>
#include <QPointer>
#include <QWindow>

#include <algorithm>

namespace brenlow {

namespace {

struct Tracker {
  std::vector<QPointer<QWidget>> recent;  // most recent first
  QPointer<QWidget> main;
  bool installed = false;
  std::size_t listings = 0;
};

Tracker& tracker() {
  static Tracker t;
  return t;
}

QWidget* widget_of(QWindow* window) {
  if (!window) return nullptr;
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (top->windowHandle() == window) return top;
  }
  return nullptr;
}

void install() {
  Tracker& t = tracker();
  // Without an application object the flag stays false, so a later call tries again.
  if (t.installed || !qApp) return;
  t.installed = true;
  QObject::connect(qApp, &QGuiApplication::focusWindowChanged, qApp,
                   [](QWindow* window) { wexo_note_window_activated(widget_of(window)); });
}

}  // namespace

void wexo_note_window_activated(QWidget* window) {
  install();
  if (!window) return;
  window = window->window();
  Tracker& t = tracker();
  // Removing before inserting keeps each window in the list once: noting C in A, B, C gives C, A,
  // B.
  std::erase_if(t.recent, [window](const QPointer<QWidget>& w) { return !w || w == window; });
  t.recent.insert(t.recent.begin(), window);
  // Dialogs and palettes leave this alone, so the document window stays main while they have the
  // keyboard.
  if (qobject_cast<QMainWindow*>(window)) t.main = window;
}

QWidget* wexo_key_window() {
  install();
  return QApplication::activeWindow();
}

QWidget* wexo_main_window() {
  install();
  QWidget* key = QApplication::activeWindow();
  if (qobject_cast<QMainWindow*>(key)) return key;
  QWidget* main = tracker().main;
  return main && main->isVisible() ? main : nullptr;
}

std::vector<QWidget*> wexo_windows_front_to_back() {
  install();
  std::vector<QWidget*> order;
  for (const QPointer<QWidget>& w : tracker().recent) {
    if (w && w->isVisible()) order.push_back(w);
  }
  ++tracker().listings;
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (top->isVisible() && std::find(order.begin(), order.end(), top) == order.end()) order.push_back(top);
  }
  return order;
}

// `wanted` can be asked twice about one window, once in each loop. It must not note an activation,
// which would change the list being walked.
QWidget* wexo_front_window_where(const std::function<bool(QWidget*)>& wanted) {
  install();
  for (const QPointer<QWidget>& w : tracker().recent) {
    if (w && w->isVisible() && wanted(w)) return w;
  }
  // A visible window brought to the front would have been found above.
  ++tracker().listings;
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (top->isVisible() && wanted(top)) return top;
  }
  return nullptr;
}

std::size_t wexo_window_listings() { return tracker().listings; }

}  // namespace brenlow
