#pragma once

// The Keyboard Shortcuts window: one per process, floating, made on first
// use. Each show gives it a new browser view over the catalogue read from the
// live menu bar at that moment; closing only hides it.

#include <QWidget>

#include <functional>
#include <vector>

#include "Brenlow/models/menus/shortcut_catalogue.h"

class QLabel;
class QLineEdit;
class QToolButton;
class QTreeWidget;
class QPushButton;

namespace brenlow {

// The browser: search bar, the filtered list by group, the footer with the
// whole catalogue's count and Close.
class WexoShortcutsBrowserView : public QWidget {
 public:
  WexoShortcutsBrowserView(std::vector<WexoShortcutGroup> groups, std::function<void()> on_close);

  const std::vector<WexoShortcutGroup>& groups() const { return groups_; }
  QLineEdit* search_field() const { return search_; }
  QToolButton* clear_button() const { return clear_; }
  QTreeWidget* list() const { return list_; }
  QLabel* empty_label() const { return empty_; }
  QLabel* count_label() const { return count_; }
  QPushButton* close_button() const { return close_; }

 private:
  void query_changed();

  std::vector<WexoShortcutGroup> groups_;
  std::function<void()> on_close_;
  QLineEdit* search_ = nullptr;
  QToolButton* clear_ = nullptr;
  QTreeWidget* list_ = nullptr;
  QLabel* empty_ = nullptr;
  QLabel* count_ = nullptr;
  QPushButton* close_ = nullptr;
};

class WexoShortcutsWindow : public QWidget {
 public:
  static WexoShortcutsWindow& shared();

  // Replaces the content with a new browser over the live menu bar and
  // brings the window in.
  void show_shortcuts();
  // Lays the content out and paints it now.
  void refresh_display();
  WexoShortcutsBrowserView* browser() const { return browser_; }

 private:
  WexoShortcutsWindow();
  WexoShortcutsBrowserView* browser_ = nullptr;
  bool hidden_while_inactive_ = false;
};

}  // namespace brenlow
