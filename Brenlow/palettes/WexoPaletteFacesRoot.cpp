/*
 * Keeps a stack of faces in step with the manager's active document. A manager notice or a show
 * leads to follow(), which rebuilds the pages if the document differs and then lets the palette
 * choose one.
 */
#include "Brenlow/palettes/WexoPaletteFacesRoot.h"

#include "Brenlow/doc-manager/WexoWindowSession.h"
#include "Brenlow/palettes/WexoPaletteManager.h"
#include "platform/main_queue.h"

namespace brenlow {

// No faces are built here, since makeFaces() is still pure virtual during construction.
WexoPaletteFacesRoot::WexoPaletteFacesRoot(WexoPaletteManager& manager, QWidget* parent)
    : QStackedWidget(parent), manager_(manager) {
  std::weak_ptr<bool> alive = alive_;
  // Told before the active document changes: follow after it did.
  manager_observer_ = manager_.add_observer([this, alive] {
    platform::main_queue_post([this, alive] {
      // alive_ is owned by this object alone, so the lock fails once the root is destroyed.
      if (alive.lock()) follow();
    });
  });
}

WexoPaletteFacesRoot::~WexoPaletteFacesRoot() {
  *alive_ = false;
  if (WexoPaletteManager::existing() == &manager_) manager_.remove_observer(manager_observer_);
}

void WexoPaletteFacesRoot::showEvent(QShowEvent* event) {
  follow();
  shown();
  QStackedWidget::showEvent(event);
}

void WexoPaletteFacesRoot::follow() {
  std::shared_ptr<WexoWindowSession> doc = window_session(manager_.activeDoc());
  // A closed window's faces go too, even though no other window took its place.
  const bool shown_gone = shows_doc_ && shown_doc_.expired();
  // built_ lets the first build happen without a document, when null would equal null. shown_gone
  // does the same for a closed one, whose expired pointer also reads as null.
  if (!built_ || shown_gone || doc != shown_doc_.lock()) build_faces(doc);
  choose_face();
}

std::function<void()> WexoPaletteFacesRoot::chooseFaceLater() {
  std::weak_ptr<bool> alive = alive_;
  return [this, alive] {
    platform::main_queue_post([this, alive] {
      if (alive.lock()) choose_face();
    });
  };
}

void WexoPaletteFacesRoot::build_faces(const std::shared_ptr<WexoWindowSession>& doc) {
  dropFaces();
  // removeWidget() takes the page out at once, which ends the loop; the deletion waits for the
  // event loop.
  while (count() > 0) {
    QWidget* face = widget(0);
    removeWidget(face);
    face->deleteLater();
  }
  built_ = true;
  shown_doc_ = doc;
  shows_doc_ = doc != nullptr;
  makeFaces(doc);
}

void WexoPaletteFacesRoot::choose_face() {
  QWidget* face = chosenFace();
  if (face && currentWidget() != face) setCurrentWidget(face);
}

}  // namespace brenlow
