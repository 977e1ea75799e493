// Transform Again, as such and as a copy, and the recorded moves and
// duplicates it repeats. Each repeat is one master step; the record it
// leaves lets the next repeat continue from where this one ended.

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "Brenlow/models/engine/engine_host_services.h"
#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/vector-facade/geometry.h"
#include "packages/utilities/foundation/extensions.h"

namespace brenlow {

namespace {

using Nids = std::vector<std::string>;

// Both kinds repeat through moveSelectionRecorded with the recorded dx and dy. The other kinds go
// through masterTransformCommit, which takes the scale, angle, axis and anchor instead.
bool is_move_kind(const std::string& kind) { return kind == "move" || kind == "duplicate_move"; }

// Compares as sets, so the order of the nids and any repeats do not matter: {a, b} equals {b, a,
// a}.
bool same_set(const Nids& a, const Nids& b) {
  return std::set<std::string>(a.begin(), a.end()) == std::set<std::string>(b.begin(), b.end());
}

// The record a repeat without a pivot leaves: the transform as repeated,
// no offset, no pivot.
WexoSkiaEngine::WexoLastTransform replay_record(const WexoSkiaEngine::WexoLastTransform& repeated, bool copy) {
  // Starts from a full copy so the kind, scale, angle, axis and anchor carry over. With hasPivot
  // false the next repeat takes the branch without a pivot again, so the pivot fields go back to
  // neutral values, 0.5 being the middle of the box.
  WexoSkiaEngine::WexoLastTransform record = repeated;
  record.dx = record.dy = 0;
  record.copy = copy;
  record.hasPivot = false;
  record.px = record.py = 0;
  record.pfx = record.pfy = 0.5;
  record.pivotNids.clear();
  return record;
}

}  // namespace

// Reads the box from the JSON text the geometry facade returns. An empty selection, no text,
// malformed JSON or a missing or non-numeric side each give nullopt, so a caller gets four numbers
// or nothing.
std::optional<WexoSkiaEngine::PageBox> WexoSkiaEngine::selectionPageBox(const std::vector<std::string>& nids) {
  if (nids.empty()) return std::nullopt;
  const std::optional<std::string> text = native_model->geometry().selectionPageBox(nids);
  if (!text) return std::nullopt;
  // With exceptions switched off, text that does not parse becomes a discarded value, which the
  // is_object test below turns away.
  const nlohmann::json box = nlohmann::json::parse(*text, nullptr, false);
  if (!box.is_object()) return std::nullopt;
  PageBox out;
  for (const auto& [key, slot] : {std::pair{"x", &out.x}, {"y", &out.y}, {"w", &out.w}, {"h", &out.h}}) {
    auto it = box.find(key);
    if (it == box.end() || !it->is_number()) return std::nullopt;
    *slot = it->get<double>();
  }
  return out;
}

// Moves the selection, or a copy of it, as one command and records the offset for the next repeat.
// A move by (10, 5) leaves the record "move", 10, 5, so Transform Again moves by (10, 5) once more
// and leaves the same record.
bool WexoSkiaEngine::moveSelectionRecorded(bool copy, std::string_view label, double dx, double dy) {
  const Nids moved = runSelectionCommandNids([&](skiabridge::WexoSkiaModel& master, const Nids& nids) {
    return master.masterMoveSelection(nids, dx, dy, copy, label);
  });
  // When nothing moved, the earlier record stays, so a failed attempt does not change what the
  // next repeat does.
  if (moved.empty()) return false;
  if (onApplySelectionNids) onApplySelectionNids(moved);
  WexoLastTransform record;
  record.kind = copy ? "duplicate_move" : "move";
  record.dx = dx;
  record.dy = dy;
  last_transform = record;
  return true;
}

// Repeats a transform about a point. While the selection is still the one the pivot was recorded
// for, the same page point serves again. For another selection the point is placed afresh at the
// recorded fractions of its box.
bool WexoSkiaEngine::transformAboutRecordedPivot(const WexoLastTransform& record, bool copy) {
  const Nids current = native_model->hasMaster() ? native_model->masterSelectionNids() : Nids{};
  double pivot_x = record.px, pivot_y = record.py;
  if (record.pivotNids.empty() || !same_set(record.pivotNids, current)) {
    if (const std::optional<PageBox> box = selectionPageBox(current)) {
      // The fractions run across the box: with x 100, w 40 and pfx 0.5 the pivot lies at 120, and
      // with y 50, h 20 and pfy 1 it lies at 70. Without a box the recorded point stands.
      pivot_x = box->x + box->w * record.pfx;
      pivot_y = box->y + box->h * record.pfy;
    }
  }
  const std::string label = transformUndoLabel(record.kind);
  const Nids changed = runSelectionCommandNids([&](skiabridge::WexoSkiaModel& master, const Nids& nids) {
    return master.masterTransformCommit(nids, record.kind, record.sx, record.sy, record.angle, record.axis,
                                        record.anchor, pivot_x, pivot_y, true, copy, label);
  });
  if (changed.empty()) return false;
  WexoLastTransform next = record;
  next.dx = next.dy = 0;
  next.copy = copy;
  next.hasPivot = true;
  next.px = pivot_x;
  next.py = pivot_y;
  // Read after the commit, so it names the selection the step left behind. If that selection still
  // stands at the next repeat, the sets match and the pivot stays put.
  next.pivotNids = native_model->masterSelectionNids();
  last_transform = next;
  if (onXformPivotChanged) onXformPivotChanged(pivot_x, pivot_y);
  return true;
}

// Repeats the last recorded step as it was, including whether it made a copy. Without a record it
// does nothing.
void WexoSkiaEngine::js_transform_again_a() {
  if (!last_transform) return;
  // A copy, because the helpers below overwrite last_transform while the values of this record are
  // still in use.
  const WexoLastTransform record = *last_transform;
  if (record.kind == "move") {
    moveSelectionRecorded(false, utilities::localized("Move"), record.dx, record.dy);
    return;
  }
  if (record.kind == "duplicate_move") {
    moveSelectionRecorded(true, utilities::localized("Duplicate"), record.dx, record.dy);
    return;
  }
  if (record.hasPivot) {
    transformAboutRecordedPivot(record, record.copy);
    return;
  }
  const std::string label = transformUndoLabel(record.kind);
  const Nids changed = runSelectionCommandNids([&](skiabridge::WexoSkiaModel& master, const Nids& nids) {
    return master.masterTransformCommit(nids, record.kind, record.sx, record.sy, record.angle, record.axis,
                                        record.anchor, record.copy, label);
  });
  if (!changed.empty()) last_transform = replay_record(record, record.copy);
}

// Repeats the last step but makes a copy whatever the record says. The new record says so too:
// after a plain "move" it becomes "duplicate_move", so a later Transform Again duplicates as well.
void WexoSkiaEngine::js_transform_again_copy_a() {
  if (!last_transform) {
    duplicateSelectionWithDefaultOffset();
    return;
  }
  const WexoLastTransform record = *last_transform;
  if (is_move_kind(record.kind)) {
    moveSelectionRecorded(true, utilities::localized("Duplicate"), record.dx, record.dy);
    return;
  }
  if (record.hasPivot) {
    transformAboutRecordedPivot(record, true);
    return;
  }
  const std::string label = transformUndoLabel(record.kind);
  const Nids changed = runSelectionCommandNids([&](skiabridge::WexoSkiaModel& master, const Nids& nids) {
    return master.masterTransformCommit(nids, record.kind, record.sx, record.sy, record.angle, record.axis,
                                        record.anchor, true, label);
  });
  if (!changed.empty()) last_transform = replay_record(record, true);
}

// Goes through the recorded move, so Transform Again can repeat the duplicate with the same
// offset.
void WexoSkiaEngine::duplicateSelection(double dx, double dy) {
  moveSelectionRecorded(true, utilities::localized("Duplicate"), dx, dy);
}

}  // namespace brenlow
