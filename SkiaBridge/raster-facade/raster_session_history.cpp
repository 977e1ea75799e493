// The history observer of the raster facade: after every step, undo, redo,
// jump, cancelled step and reset it classifies the change, refreshes the bound
// canvas with the cheapest sufficient message and tells the controller.
#include "SkiaBridge/raster-facade/WexoDivuzCanvas.h"
#include "SkiaBridge/raster-facade/raster_session.h"
#include "SkiaBridge/values/facade_text.h"
#include "SkiaBridge/raster-facade/selection_job.h"
#include "SkiaBridge/raster-facade/smart_objects.h"
#include "platform/main_queue.h"
#include "platform/numbers.h"
#include "platform/perf_log.h"

namespace skiabridge {

namespace {

// Only formats, with no decimals: the value must already be in megabytes, so callers holding bytes
// divide by 1048576 first (5242880 bytes give 5.0).
std::string megabytes(double bytes_or_mb) { return platform::format_fixed(bytes_or_mb, 0); }

}  // namespace

// Needs a shared_ptr to own the session already; called from the constructor, weak_from_this()
// would be empty and the observer would do nothing. The weak pointer also avoids a cycle, since
// the session owns the history and the history owns this observer.
void RasterSession::installHistoryCallback() {
  std::weak_ptr<RasterSession> weak = weak_from_this();
  history_->observer = [weak](photodoc::HistoryEvent event, const photodoc::DirtyList& dirty) {
    if (std::shared_ptr<RasterSession> model = weak.lock()) model->applyDirty(dirty, event);
  };
}

void RasterSession::notify() {
  // Posted even from the main thread: observers never run inside the
  // command that changed the document.
  if (!documentDidChange) return;
  // The copy is what gets posted, so replacing documentDidChange before the queue runs does not
  // alter a call already on its way.
  std::function<void()> block = documentDidChange;
  platform::main_queue_post(block);
}

// The first branch that matches sends its one kind of canvas message, posts notify() and returns,
// so the order of the tests decides how much is redrawn.
void RasterSession::applyDirty(const photodoc::DirtyList& dirty, photodoc::HistoryEvent event) {
  ++selectionEpoch_;
  const photodoc::History::Summary& step = history_->summary;
  // A layer that is also in `dirty` can rise again below, so compare epochs for a difference and
  // don't count edits by them.
  for (std::uint64_t id : step.touched_layers) ++layerContentEpoch_[id];

  // Compared with the size at the last call, which starts as 0 by 0. Without a document the size
  // never counts as changed.
  bool size_changed = doc_ && (doc_->width != lastAppliedCols_ || doc_->height != lastAppliedRows_);
  if (doc_) {
    lastAppliedCols_ = doc_->width;
    lastAppliedRows_ = doc_->height;
  }
  bool full = size_changed || event == photodoc::HistoryEvent::Clear;
  std::shared_ptr<WexoDivuzCanvas> view = boundView_.lock();
  bool shows = canvasShowsDocument(view);

  // A new size or a Clear makes everything cached stale, so neither may leave through these two
  // cheap exits.
  if (!full) {
    if (step.properties_only) {
      ++structureEpoch_;
      if (shows) view->divuzLayerPropsDidChange();
      notify();
      return;
    }
    if (step.pure_translation) {
      for (const auto& [id, rect] : dirty) {
        if (id != 0) ++layerContentEpoch_[id];
      }
      if (shows) view->divuzLayerBoundsDidChange();
      notify();
      return;
    }
  }

  bool forced = event == photodoc::HistoryEvent::Clear;
  if (!forced) {
    if (!step.changes_pixels) {
      if (shows) view->divuzSelectionOnlyDidChange();
      notify();
      return;
    }
    forced = size_changed;
  }

  // An empty list names no region, so it counts as not having all rects and falls through to the
  // structure message. A single empty rect does the same for the whole list.
  bool all_rects = !dirty.empty();
  for (const auto& entry : dirty) all_rects = all_rects && !entry.second.empty();
  if (all_rects && !forced) {
    for (const auto& [id, rect] : dirty) {
      ++layerContentEpoch_[id];
      if (shows) view->divuzDocumentDidChange(rect.left, rect.top, rect.width(), rect.height());
    }
    notify();
    return;
  }

  // Reached by a Clear, a changed size, or a pixel change without a usable rect for each entry.
  // Only the first two move the global epoch, which outdates every layer's content at once.
  ++structureEpoch_;
  for (const auto& [id, rect] : dirty) {
    if (!rect.empty() && id != 0) ++layerContentEpoch_[id];
  }
  if (full) ++globalContentEpoch_;
  if (shows) view->divuzDocumentDidChangeStructure();
  notify();
}

bool RasterSession::undo() {
  // A pending placement sits in the tree outside the history: undo waits.
  if (selection_->floatingSelectionOpen() || !doc_ || history_->position == 0 ||
      smartObjects_->pendingPlacedSmartObject() != 0)
    return false;
  // Read before the undo, which moves the position the label belongs to.
  std::string label = history_->undo_label();
  double start = platform::now_ms();
  bool ok = history_->undo(*doc_);
  platform::perf_log("undo \"" + label + "\" " + platform::perf_ms(platform::now_ms() - start) + " ms  rss " +
                      megabytes(platform::resident_megabytes()) + " MB  history " +
                      megabytes(static_cast<double>(history_->total_bytes()) / 1048576.0) + " MB resident + " +
                      megabytes(static_cast<double>(history_->spilled_bytes()) / 1048576.0) + " MB spilled");
  return ok;
}

bool RasterSession::redo() {
  // `position` counts the applied steps: with 5 steps and position 3, three can be undone and two
  // redone, and at 5 nothing is left to redo.
  if (selection_->floatingSelectionOpen() || !doc_ || history_->position >= history_->steps.size() ||
      smartObjects_->pendingPlacedSmartObject() != 0)
    return false;
  double start = platform::now_ms();
  bool ok = history_->redo(*doc_);
  platform::perf_log("redo " + platform::perf_ms(platform::now_ms() - start) + " ms  rss " + megabytes(platform::resident_megabytes()) +
                      " MB");
  return ok;
}

// Holds the same conditions as undo(); change both together, or the command is offered and then
// refused.
bool RasterSession::canUndo() const {
  return doc_ && !selection_->floatingSelectionOpen() && history_->position > 0 &&
         smartObjects_->pendingPlacedSmartObject() == 0;
}

bool RasterSession::canRedo() const {
  return doc_ && !selection_->floatingSelectionOpen() && history_->position < history_->steps.size() &&
         smartObjects_->pendingPlacedSmartObject() == 0;
}

// The position is not tested, because the step about to be committed would itself be the one to
// undo.
bool RasterSession::canUndoNextStep() const { return doc_ != nullptr && !selection_->floatingSelectionOpen(); }

// Depends on the position alone, so a label can be returned while canUndo() is false.
std::string RasterSession::undoLabel() const {
  return history_->position == 0 ? std::string() : utf8_or_empty(history_->undo_label());
}

std::string RasterSession::redoLabel() const {
  return history_->position >= history_->steps.size() ? std::string() : utf8_or_empty(history_->redo_label());
}

std::int64_t RasterSession::undoCursor() const { return static_cast<std::int64_t>(history_->position); }

bool RasterSession::isDirty() const {
  if (!doc_) return false;
  // Saved at position 4, an edit to 5 is dirty and undoing back to 4 is clean again. A negative
  // saved position matches no state, so the document stays dirty until markClean().
  return history_->saved_position < 0 || history_->saved_position != static_cast<std::int64_t>(history_->position);
}

void RasterSession::markClean() { history_->saved_position = static_cast<std::int64_t>(history_->position); }

std::vector<std::string> RasterSession::historyLabels() const {
  std::vector<std::string> labels = history_->labels();
  for (std::string& label : labels) label = utf8_or_empty(std::move(label));
  return labels;
}

bool RasterSession::historyJumpTo(std::int64_t index) {
  // The index is a position, not a step, so steps.size() itself is valid: with 5 steps, 0 to 5
  // pass and 6 is refused.
  if (index < 0 || !doc_ || static_cast<std::uint64_t>(index) > history_->steps.size()) return false;
  return history_->jump_to(*doc_, static_cast<std::uint64_t>(index));
}

}  // namespace skiabridge
