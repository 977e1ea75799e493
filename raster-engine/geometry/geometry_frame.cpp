/*
 * Runs a whole-document edit as one undoable history step, or puts the document back as it was.
 * The three entry points refuse while a step is open, capture the state before (a full copy, a
 * scoped copy, or the planes themselves) and hand it to run_step. That runs the mutation, opens a
 * PixelTx, moves the snapshot and the other records into it, calls the follower, then the finish,
 * and commits. A failure before the records are handed over unwinds through roll_back; a later one
 * goes through the transaction's own rollback.
 */
#include "raster-engine/geometry/geometry_frame.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "platform/numbers.h"
#include "platform/perf_log.h"
#include "raster-engine/compositor/set_error.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-engine/document/twin_conversion.h"
#include "raster-engine/geometry/document_meta_change.h"
#include "raster-engine/history/document_geometry_change.h"
#include "raster-engine/history/pixel_tx.h"
#include "raster-engine/history/raster_history.h"
#include "raster-engine/history/remembered_selection_change.h"

namespace photodoc::geometry_ops {

namespace {

// Indexed by the numeric value of Interp, so the order must follow the enum; index 3 also serves
// as the fallback in interp_name.
constexpr std::array<const char*, 5> kInterpNames = {"Nearest Neighbor", "Bilinear", "Bicubic", "Automatic",
                                                     "Lanczos"};

// Text already wider than the column is returned whole, so a long timing shifts the log line
// instead of losing digits.
std::string pad_left(std::string text, std::size_t width) {
  if (text.size() < width) text.insert(0, width - text.size(), ' ');
  return text;
}

std::string pad_right(std::string text, std::size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

std::string tenths(double ms, std::size_t width) { return pad_left(platform::format_fixed(ms, 1), width); }

void log_timing(const char* label, double t0, double t1, double t2, double t3, double t4) {
  if (!platform::perf_log_enabled()) return;
  double rss = platform::resident_megabytes();
  // A resident size that is not finite or is negative is logged as 0 MB.
  if (!std::isfinite(rss) || rss < 0) rss = 0;
  std::string line = "geometry_ops " + pad_right(label, 16) + " TOTAL " + tenths(t3 - t0, 8) + " ms  [snapshot " +
                     tenths(t1 - t0, 7) + "  mutate " + tenths(t2 - t1, 8) + "  commit " + tenths(t4 - t2, 6) +
                     "]  rss " + platform::format_fixed(rss, 0) + " MB";
  platform::perf_log(line);
}

// The rectangle that covers the canvas both before and after: 100 x 200 turned into 150 x 120
// gives {0, 0, 150, 200}. An empty side contributes nothing, so the other size is used alone.
IRect dirty_extent(std::int32_t old_rows, std::int32_t old_cols, std::int32_t new_rows, std::int32_t new_cols) {
  const bool old_empty = old_rows < 1 || old_cols < 1;
  const bool new_empty = new_rows < 1 || new_cols < 1;
  if (old_empty) return {0, 0, new_rows, new_cols};
  if (new_empty) return {0, 0, old_rows, old_cols};
  return {0, 0, std::max(old_rows, new_rows), std::max(old_cols, new_cols)};
}

}  // namespace

bool follow_remembered_selection(DivuzDocument& document, ExtraChanges& extra,
                                 const std::function<bool()>& move_selection) {
  if (document.last_selection.bounds.empty()) return true;
  Selection live = std::move(document.selection);
  // A clone stands in, so last_selection itself is untouched if the move fails.
  document.selection = document.last_selection.clone();
  const bool moved = move_selection();
  Selection remembered = std::move(document.selection);
  // The live selection goes back before the result is tested, so success and failure both leave it
  // in place.
  document.selection = std::move(live);
  if (!moved) return false;
  auto record = std::make_unique<RememberedSelectionChange>(std::move(remembered));
  // Applied here because run_step expects the records in `extra` to be in effect already: it
  // unapplies them on failure and never applies them itself.
  record->apply(document);
  extra.push_back(std::move(record));
  return true;
}

const char* interp_name(Interp interp) {
  const auto value = static_cast<std::size_t>(interp);
  return value < kInterpNames.size() ? kInterpNames[value] : kInterpNames[3];
}

bool check_canvas_limits(std::int64_t rows, std::int64_t cols, std::string* error) {
  // The sizes arrive as 64-bit values, so a computed size can be tested before it is narrowed to
  // the document's 32-bit fields.
  if (rows < 1 || cols < 1) return refuse(error, "the size must be at least 1 x 1 px");
  if (rows > kMaxDocumentHeight) return refuse(error, "height exceeds 32767 px");
  if (cols > kMaxDocumentWidth) return refuse(error, "width exceeds 30720 px");
  return true;
}

namespace {

// The frame of both roads: `snapshot` holds the state before, `mutate` changes
// the document.
bool run_step(DivuzDocument& document, History& history, const char* label,
              std::unique_ptr<DocumentGeometryChange> snapshot, double t0,
              const std::function<bool(const DocumentGeometryChange&, std::string&)>& mutate, std::string* error,
              ExtraChanges* extra, const FollowStep& follow, const GeometryMutation* finish = nullptr) {
  // The old resolution, guides and size are read before `mutate` runs; afterwards the document
  // holds the new ones, and the undo record, the follower and the dirty area all need the old.
  const double t1 = platform::now_ms();
  const double old_dpi = document.dpi;
  const std::vector<Guide> old_guides = document.guides;
  const std::int32_t old_rows = document.height;
  const std::int32_t old_cols = document.width;

  // Puts the document back as it was before the mutation.
  const auto roll_back = [&](const std::string& message) {
    if (extra) {
      // Newest first, and before the snapshot: the extra records were applied on top of the state
      // the snapshot restores.
      for (auto it = extra->rbegin(); it != extra->rend(); ++it) (*it)->unapply(document);
      extra->clear();
    }
    snapshot->unapply(document);
    document.dpi = old_dpi;
    document.guides = old_guides;
    return refuse(error, message.empty() ? std::string(label) + " failed" : message);
  };
  std::string message;
  if (!mutate(*snapshot, message)) return roll_back(message);

  const double t2 = platform::now_ms();
  std::string open_error;
  PixelTx tx(history, document, label, &open_error);
  // Nothing could be recorded: the mutation must not stay without its undo.
  if (!tx.is_open()) return roll_back(open_error);
  // From here `snapshot` is empty, so roll_back can no longer be used; later failures call
  // tx.rollback() instead.
  tx.add(std::move(snapshot));
  tx.add(std::make_unique<DocumentMetaChange>(old_dpi, old_guides, document.dpi, document.guides));
  if (extra) {
    for (auto& record : *extra) tx.add(std::move(record));
    extra->clear();
  }
  // The follower gets the old canvas rectangle, since the document already has its new size.
  if (follow.follower && !follow.follower(follow.map, IRect{0, 0, old_rows, old_cols}, tx, message)) {
    // The records are in the step: its rollback puts the document back.
    tx.rollback();
    document.dpi = old_dpi;
    document.guides = old_guides;
    return refuse(error, message.empty() ? std::string(label) + " failed" : message);
  }
  tx.mark_dirty(0, dirty_extent(old_rows, old_cols, document.height, document.width));
  tx.deep_written = true;
  if (finish != nullptr && *finish) {
    // The state before goes to its spill file first, so that it and what
    // the finish makes are never in memory together.
    History::Step* step = history.open.get();
    // Spilling needs a spill directory and a step of at least spill_limit bytes; a smaller step
    // stays in memory.
    if (step != nullptr && !history.spill_dir.empty() && step->byte_size() >= history.spill_limit)
      history.spill_step(*step);
    if (!(*finish)(message)) {
      // The records are read back before the rollback that needs them. This call is also made when
      // the step was not spilled above.
      if (step != nullptr) history.unspill_step(*step);
      tx.rollback();
      document.dpi = old_dpi;
      document.guides = old_guides;
      return refuse(error, message.empty() ? std::string(label) + " failed" : message);
    }
  }
  tx.commit();
  const double t3 = platform::now_ms();
  const double t4 = platform::now_ms();
  log_timing(label, t0, t1, t2, t3, t4);
  return true;
}

}  // namespace

bool run_geometry_step(DivuzDocument& document, History& history, const char* label, const GeometryMutation& mutate,
                       std::string* error, ExtraChanges* extra, const FollowStep& follow) {
  if (history.open) return refuse(error, "a history step is already open");
  const double t0 = platform::now_ms();
  std::unique_ptr<DocumentGeometryChange> snapshot = DocumentGeometryChange::capture_before(document);
  // An incomplete snapshot could not restore the document, so the edit is refused before anything
  // has changed.
  if (!snapshot || !snapshot->complete) return refuse(error, "could not snapshot the document for undo");
  return run_step(
      document, history, label, std::move(snapshot), t0,
      [&](const DocumentGeometryChange&, std::string& message) { return mutate(message); }, error, extra, follow);
}

bool run_scoped_geometry_step(DivuzDocument& document, History& history, const char* label,
                              const GeometryScope& scope, const GeometryMutation& mutate, std::string* error,
                              ExtraChanges* extra, const FollowStep& follow) {
  if (history.open) return refuse(error, "a history step is already open");
  const double t0 = platform::now_ms();
  std::unique_ptr<DocumentGeometryChange> snapshot = DocumentGeometryChange::capture_scope(document, scope);
  if (!snapshot || !snapshot->complete) return refuse(error, "could not snapshot the document for undo");
  return run_step(
      document, history, label, std::move(snapshot), t0,
      [&](const DocumentGeometryChange&, std::string& message) { return mutate(message); }, error, extra, follow);
}

bool run_taking_geometry_step(DivuzDocument& document, History& history, const char* label,
                              const TakingMutation& mutate, const GeometryMutation& copying, std::string* error,
                              ExtraChanges* extra, const FollowStep& follow, const GeometryMutation& finish) {
  // This test has to precede take_before, which moves the planes out of the document; a refusal
  // after it would leave the document without them.
  if (history.open) return refuse(error, "a history step is already open");
  const double t0 = platform::now_ms();
  std::unique_ptr<DocumentGeometryChange> snapshot = DocumentGeometryChange::take_before(document);
  // Without a taken snapshot the edit runs through `copying`, and `finish` is not passed on, so
  // `copying` must complete the work itself.
  if (!snapshot) return run_geometry_step(document, history, label, copying, error, extra, follow);
  return run_step(document, history, label, std::move(snapshot), t0, mutate, error, extra, follow, &finish);
}

// Ids that are missing or not pixel layers are skipped, and planes are paired by index up to the
// shorter list. A failure can leave earlier layers already rewritten, which is why the caller must
// undo the whole step, as run_step does when its finish fails.
bool narrow_twins_of(DivuzDocument& document, const std::vector<std::uint64_t>& layers, std::string& message) {
  for (std::uint64_t id : layers) {
    Layer* found = document.layers.find(id);
    if (found == nullptr || !found->is_pixel()) continue;
    auto& layer = static_cast<PixelLayer&>(*found);
    for (std::size_t i = 0; i < layer.planes.size() && i < layer.deep_planes.size(); ++i)
      if (!proxy_from_twin(layer.deep_planes[i], layer.planes[i]))
        return refuse(&message, "resample: allocation failed");
    if (layer.alpha && layer.deep_alpha && !proxy_from_twin(*layer.deep_alpha, *layer.alpha))
      return refuse(&message, "resample: allocation failed");
    // The cache is refreshed after the layer's planes have been rewritten, not between them.
    layer.refresh_plane_cache();
  }
  return true;
}

}  // namespace photodoc::geometry_ops
