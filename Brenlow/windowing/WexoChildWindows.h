#pragma once

// Windows attached above a document window: they stay in front of it in
// level order, move with it, and are found by their parent. The window
// manager learns the relation as the transient parent. Main thread only.

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <map>
#include <vector>

namespace brenlow {

class WexoChildWindows : public QObject {
 public:
  static WexoChildWindows& shared();

  // Attaches `child` above `parent`, last among its level; moves it from its
  // previous parent.
  void add_child(QWidget* parent, QWidget* child);
  void remove_child(QWidget* child);
  QWidget* parent_of(const QWidget* child) const;
  // Back to front.
  std::vector<QWidget*> children_of(const QWidget* parent) const;
  // The child is the frontmost of its level among its parent's children.
  bool is_front_of_level(const QWidget* child) const;
  // Raises the visible children of `parent` above it in level order.
  void raise_children(QWidget* parent);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  WexoChildWindows() = default;
  void forget_parent(QObject* parent);

  struct Entry {
    QPointer<QWidget> parent;
    // Where the parent's client area stood at its last move; children follow
    // the difference once the parent is on screen. The outer frame's corner
    // would also jump when the window manager's decorations become known,
    // which is no move.
    QPoint last_pos;
    std::vector<QPointer<QWidget>> children;
  };
  std::map<const QObject*, Entry> by_parent_;
};

}  // namespace brenlow
