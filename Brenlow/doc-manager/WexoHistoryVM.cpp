/*
 * Publishes the undo history of the bound window as palette rows and turns clicks on them back
 * into undo and redo. The methods that reach an engine ask model() for a raster session first and
 * fall back to the vector master, so a raster session wins when both exist. refresh() reads the
 * labels and the cursor and publishes them, while the step methods only drive the engine. Labels,
 * cursor and rows share one numbering: row 0 precedes the first step, so an undo cursor is itself
 * a row index.
 */
#include "Brenlow/doc-manager/WexoHistoryVM.h"

#include "Brenlow/doc-manager/Document.h"
#include "Brenlow/doc-manager/WexoDocWindowController.h"
#include "Brenlow/doc-manager/WexoWindowSession.h"
#include "Brenlow/doc-manager/WexoWindowVector.h"
#include "Brenlow/doc-manager/WexoWindowDocument.h"
#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "SkiaBridge/raster-facade/raster_session.h"
#include "SkiaBridge/WexoSkiaModel.h"

namespace brenlow {

namespace {

// The vector window's master, only when its engine was made already.
skiabridge::WexoSkiaModel* vector_master(const std::shared_ptr<WexoWindowSession>& controller) {
  // Both pointers are tested before hasMaster() is called through the model. The result is
  // borrowed from the session, so callers keep their shared pointer to it in scope while they use
  // it.
  if (!controller || !controller->vector().skia_engine() || !controller->vector().skia_model()) return nullptr;
  return controller->vector().skia_model()->hasMaster() ? controller->vector().skia_model().get() : nullptr;
}

}  // namespace

WexoHistoryVM& WexoHistoryVM::shared() {
  // Allocated once and never deleted, so no destructor runs at process exit.
  static WexoHistoryVM* vm = new WexoHistoryVM();
  return *vm;
}

void WexoHistoryVM::didRebind() {
  // The index refers to the history of the window bound before, so it falls back to the initial
  // state.
  if (sourceIndex() != 0) sourceIndex.set(0);
}

std::vector<WexoHistoryRow> WexoHistoryVM::buildRows(const std::string& name, const std::vector<std::string>& labels,
                                                     std::int64_t cursor) {
  std::vector<WexoHistoryRow> out;
  out.reserve(labels.size() + 1);
  out.push_back({0, name, true, cursor == 0, false});
  for (std::size_t j = 0; j < labels.size(); ++j) {
    const auto index = static_cast<std::int64_t>(j + 1);
    // With labels {"Brush", ""} and cursor 1, "Brush" becomes row 1 and current, and the empty
    // label becomes "Step 2", a future row.
    out.push_back({index, labels[j].empty() ? "Step " + std::to_string(index) : labels[j], false, index == cursor,
                   index > cursor});
  }
  return out;
}

void WexoHistoryVM::refresh() {
  std::shared_ptr<WexoWindowSession> controller = boundDoc();
  std::vector<std::string> labels;
  std::int64_t cursor = 0;
  if (skiabridge::RasterSession* m = model()) {
    labels = m->historyLabels();
    cursor = m->undoCursor();
  } else if (skiabridge::WexoSkiaModel* master = vector_master(controller)) {
    labels = master->undoStackLabels();
    cursor = master->undoCursor();
  } else {
    // With no history to show, each value is cleared only if it differs, so repeated refreshes
    // publish nothing.
    if (!rows().empty()) rows.set({});
    if (currentIndex() != 0) currentIndex.set(0);
    if (sourceIndex() != 0) sourceIndex.set(0);
    return;
  }
  // Row 0 is extra, so the label count is itself the last valid index: with 3 labels a source of 3
  // stays and 4 returns to 0.
  if (sourceIndex() > static_cast<std::int64_t>(labels.size())) sourceIndex.set(0);
  const std::string name =
      controller->document().xdoc() ? controller->document().xdoc()->displayName() : std::string("Untitled");
  std::vector<WexoHistoryRow> next = buildRows(name, labels, cursor);
  if (next != rows()) rows.set(std::move(next));
  if (currentIndex() != cursor) currentIndex.set(cursor);
}

bool WexoHistoryVM::canStepBackward() const {
  if (skiabridge::RasterSession* m = model()) return m->canUndo();
  return currentIndex() > 0;
}

bool WexoHistoryVM::canStepForward() const {
  if (skiabridge::RasterSession* m = model()) return m->canRedo();
  // For a vector window this compares the values of the last refresh, not the live cursor.
  return !rows().empty() && currentIndex() < rows().back().index;
}

void WexoHistoryVM::stepBackward() {
  if (skiabridge::RasterSession* m = model()) {
    if (m->canUndo()) m->undo();
    return;
  }
  std::shared_ptr<WexoWindowSession> controller = boundDoc();
  if (canStepBackward() && vector_master(controller)) controller->vector().skia_engine()->menuUndo();
}

void WexoHistoryVM::stepForward() {
  if (skiabridge::RasterSession* m = model()) {
    if (m->canRedo()) m->redo();
    return;
  }
  std::shared_ptr<WexoWindowSession> controller = boundDoc();
  if (canStepForward() && vector_master(controller)) controller->vector().skia_engine()->redoMaster();
}

void WexoHistoryVM::jumpTo(const WexoHistoryRow& row) {
  if (row.index == currentIndex()) return;
  if (skiabridge::RasterSession* m = model()) {
    m->historyJumpTo(row.index);
    return;
  }
  std::shared_ptr<WexoWindowSession> controller = boundDoc();
  skiabridge::WexoSkiaModel* master = vector_master(controller);
  if (!master) return;
  // Undo and redo one step at a time; a refused step ends the walk.
  while (master->undoCursor() > row.index) {
    // Going from cursor 5 to row 2 takes three undos. If the cursor does not fall, the loop must
    // stop here or it would never end.
    const std::int64_t before = master->undoCursor();
    controller->vector().skia_engine()->menuUndo();
    if (master->undoCursor() >= before) break;
  }
  while (master->undoCursor() < row.index) {
    const std::int64_t before = master->undoCursor();
    controller->vector().skia_engine()->redoMaster();
    if (master->undoCursor() <= before) break;
  }
  refreshNow();
}

void WexoHistoryVM::setSource(std::int64_t index) {
  if (index != sourceIndex()) sourceIndex.set(index);
}

}  // namespace brenlow
