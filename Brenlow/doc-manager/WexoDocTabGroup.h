#pragma once

// Tab groups of document windows. Every document keeps its own window; the
// windows of one group share one frame and only the front member's window is
// on screen once a tab strip can reach the others. Joining, leaving,
// bringing a member to the front, following moves and resizes, tearing a
// tab off and gathering all windows into one group live here. Main thread
// only; frames are Qt screen geometry (top-left origin).

#include <QPointer>
#include <QRect>

#include <memory>
#include <vector>

class QWidget;

namespace brenlow {

class Document;

class WexoDocTabGroup {
 public:
  // Members in tab order; a slot whose document is gone is dead.
  std::vector<QPointer<Document>> tab_slots;
  // The frame every member window takes when it comes to the front; unset
  // while at most 1 wide or high.
  QRect frame;
  QPointer<Document> front;

  void add(Document* document);
  void remove(Document* document);
  std::vector<Document*> live_documents() const;
  bool frame_set() const { return frame.width() > 1 && frame.height() > 1; }

  // Every group, in creation order.
  static std::vector<std::shared_ptr<WexoDocTabGroup>>& groups();
  // Whether members behind the front are ordered out. The tab strip turns it
  // on once it can bring them back; until then every window stays shown.
  static bool hides_background_tabs;

  static void prune();
  static std::vector<Document*> tabbable_documents();
  static QWidget* main_window(const Document* document);
  static Document* document_for(const QWidget* window);
  static std::shared_ptr<WexoDocTabGroup> group_of(const Document* document);

  // A new document's new window: true when it took a group's frame.
  static bool join(Document* document, QWidget* window);
  static void make_solo(Document* document);
  static std::shared_ptr<WexoDocTabGroup> target_group(Document* document);
  static Document* window_revealed(QWidget* window);
  static void bring_to_front(Document* document, bool activate);
  static void hide_others(Document* front, const std::shared_ptr<WexoDocTabGroup>& group);
  static void leave(Document* document);
  static std::vector<Document*> members(Document* document);
  static void move(Document* document, const std::shared_ptr<WexoDocTabGroup>& target);
  // The group whose window's tab strip holds `point`, found on the first
  // visible window under it front to back; none over any other part of a
  // window, over a window without a document or over `source` itself.
  static std::shared_ptr<WexoDocTabGroup> drop_target(const std::shared_ptr<WexoDocTabGroup>& source,
                                                      const QPoint& point);
  // A tab released outside its own strip joins the strip it was dropped on,
  // else starts a window of its own at `point` (screen coordinates).
  static void tear_off_or_join(Document* document, const QPoint& point);
  static void tear_off(Document* document, const QPoint& point);
  static QRect tear_off_frame(const QWidget* window, const QRect& source, const QPoint& point);
  static void move_to_new_window(Document* document);
  static void consolidate_all(Document* document);
  static void install_window_observers();

 private:
  static void promote_next(const std::shared_ptr<WexoDocTabGroup>& group);
};

}  // namespace brenlow
