// The engine's commands on the selection: shapes and lines, nudges, delete,
// duplicate, move, and the panel attribute edits.

#include <cmath>
#include <limits>

#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "Brenlow/models/engine/engine_host_services.h"
#include "SkiaBridge/WexoSkiaModel.h"
#include "platform/numbers.h"
#include "vector-engine/scene/scene.h"

namespace brenlow {

namespace {

using skiabridge::WexoSkiaModel;
using Nids = std::vector<std::string>;

// An absent key takes the fallback, while a stored value comes back as it is, zero and NaN
// included. Range checks are therefore left to the caller, as whole_count does for sides and
// points.
double param(const std::map<std::string, double>& params, const char* key, double fallback) {
  auto found = params.find(key);
  return found == params.end() ? fallback : found->second;
}

// A count given as a number, its fraction dropped; none when it has none.
std::optional<std::int64_t> whole_count(double value) {
  // NaN and the infinities must go before the cast at the end: converting a double that the
  // integer type can't hold is undefined behaviour in C++.
  if (!std::isfinite(value)) return std::nullopt;
  double whole = std::trunc(value);
  // The two bounds differ on purpose. The smallest int64 is exactly -2^63 as a double, so it may
  // pass, but the largest rounds up to 2^63, which no longer fits, hence >= on that side.
  if (whole < static_cast<double>(std::numeric_limits<std::int64_t>::min()) ||
      whole >= static_cast<double>(std::numeric_limits<std::int64_t>::max())) {
    return std::nullopt;
  }
  // trunc cuts toward zero: 6.9 sides become 6, and -2.5 becomes -2. Negative and zero counts pass
  // through here.
  return static_cast<std::int64_t>(whole);
}

// A root size attribute: the whole text one number, "px" allowed.
std::optional<double> root_length(const svgscene::Node& root, std::string_view name) {
  // Works on a copy, so the attribute in the scene stays as written.
  std::string text = root.attr(name);
  // Each search starts again from the front and the unit is dropped wherever it stands: "612px"
  // and "612 px" both come down to 612 once the blanks are cut below.
  for (std::size_t at = text.find("px"); at != std::string::npos; at = text.find("px")) text.erase(at, 2);
  const std::size_t first = text.find_first_not_of(" \t");
  // Text of nothing but blanks and "px" has no number in it, and last below would have no valid
  // position either.
  if (first == std::string::npos) return std::nullopt;
  const std::size_t last = text.find_last_not_of(" \t");
  double value = 0;
  if (!platform::parse_double(std::string_view(text).substr(first, last - first + 1), &value)) return std::nullopt;
  return value;
}

}  // namespace

// Tries three sources in turn: the root's width and height, its viewBox, then 612 by 792. The
// first source counts only as a pair, so a root with width 800 and height 0 is sized by its
// viewBox and the 800 is not used. The result is also what centres a placed symbol on the page.
std::pair<double, double> WexoSkiaEngine::masterDocumentSize() const {
  constexpr std::pair<double, double> kLetter{612, 792};
  const svgscene::Scene* scene = native_model->masterScene();
  const svgscene::Node* root = scene ? scene->svg_root() : nullptr;
  if (!root) return kLetter;
  const std::optional<double> w = root_length(*root, "width"), h = root_length(*root, "height");
  if (w && h && *w > 0 && *h > 0) return {*w, *h};
  return viewBoxSize(root->attr("viewBox")).value_or(kLetter);
}

// ---- Shapes and lines ----

std::optional<std::string> WexoSkiaEngine::createNativeShape(std::string_view kind, WexoSkiaEngine& engine,
                                                             const std::map<std::string, double>& params, double x,
                                                             double y, double rotation) {
  // Edits the master directly and mirrors nothing, so the caller has to wrap it in a command, as
  // js_create_polygon_nid_a does. Sizes missing from params go in as 0, while a missing "rx"
  // becomes 10, "sides" 6 and "points" 5. Rotation has no effect on a rounded rectangle, and an
  // unknown kind falls through with no id.
  WexoSkiaModel& master = *engine.native_model;
  std::optional<std::string> nid;
  if (kind == "roundedrect") {
    nid = master.masterCreateRoundedRect(std::nullopt, x, y, param(params, "w", 0), param(params, "h", 0),
                                         param(params, "rx", 10));
  } else if (kind == "polygon") {
    std::optional<std::int64_t> sides = whole_count(param(params, "sides", 6));
    // A count that can't be a whole number ends the call before the master is touched.
    if (!sides) return std::nullopt;
    nid = master.masterCreatePolygon(std::nullopt, x, y, param(params, "r", 0), *sides, rotation);
  } else if (kind == "star") {
    std::optional<std::int64_t> points = whole_count(param(params, "points", 5));
    if (!points) return std::nullopt;
    nid = master.masterCreateStar(std::nullopt, x, y, param(params, "r", 0), param(params, "r2", 0), *points,
                                  rotation);
  }
  // An empty id is folded into "no shape", so a caller that gets a value can rely on it being a
  // usable id.
  if (nid && nid->empty()) return std::nullopt;
  return nid;
}

// The id leaves the edit through a variable captured by reference, so the edit has to finish
// before this method returns. The edit reports false when it made no shape, and the caller then
// gets an empty string.
std::string WexoSkiaEngine::js_create_shape_nid_a(std::string_view kind, double x, double y, double w, double h) {
  std::string nid;
  runDocumentCommand(
      [&](WexoSkiaModel& master) {
        nid = master.masterCreateShape(kind, std::nullopt, x, y, w, h).value_or("");
        return !nid.empty();
      },
      [this] { mirrorMasterAndSelectionToPage("commit"); });
  return nid;
}

// Same pattern as js_create_shape_nid_a, with the two end points handed over in the order given;
// an empty string means no line was made.
std::string WexoSkiaEngine::js_create_line_nid_a(double x1, double y1, double x2, double y2) {
  std::string nid;
  runDocumentCommand(
      [&](WexoSkiaModel& master) {
        nid = master.masterCreateLine(std::nullopt, x1, y1, x2, y2).value_or("");
        return !nid.empty();
      },
      [this] { mirrorMasterAndSelectionToPage("commit"); });
  return nid;
}

// Only the radius is put in the map, so createNativeShape's defaults fill in the rest: 6 sides for
// a polygon, 5 points and a second radius of 0 for a star.
std::string WexoSkiaEngine::js_create_polygon_nid_a(std::string_view kind, double cx, double cy, double r,
                                                    double rotation) {
  // "roundedrect" is turned away here although createNativeShape knows it, since no width or
  // height is given and both would become 0.
  if (kind != "polygon" && kind != "star") return {};
  std::string nid;
  runDocumentCommand(
      [&](WexoSkiaModel&) {
        nid = createNativeShape(kind, *this, {{"r", r}}, cx, cy, rotation).value_or("");
        return !nid.empty();
      },
      [this] { mirrorMasterAndSelectionToPage("commit"); });
  return nid;
}

// ---- Selection edits ----

void WexoSkiaEngine::nudgeSelection(double dx, double dy, bool large) {
  // A large nudge goes ten times as far: dx 1 and dy -2 move the selection by 10 and -20.
  const double factor = large ? 10 : 1;
  runSelectionCommand([&](WexoSkiaModel& master, const Nids& nids) {
    return master.masterNudgeSelection(nids, dx * factor, dy * factor);
  });
}

void WexoSkiaEngine::deleteSelection() {
  runSelectionCommand([](WexoSkiaModel& master, const Nids& nids) { return master.masterDeleteSelection(nids); });
}

// Leaves out the offset, so the default arguments of masterDuplicateSelection decide where the
// copies land.
void WexoSkiaEngine::duplicateSelectionWithDefaultOffset() {
  runSelectionCommandNids(
      [](WexoSkiaModel& master, const Nids& nids) { return master.masterDuplicateSelection(nids); });
}

void WexoSkiaEngine::duplicateSelectionWithOffset(double dx, double dy) {
  runSelectionCommandNids(
      [&](WexoSkiaModel& master, const Nids& nids) { return master.masterDuplicateSelection(nids, dx, dy); });
}

void WexoSkiaEngine::js_duplicate_selection_a(double dx, double dy) { duplicateSelection(dx, dy); }

// The ids that come back drive the rest: they are applied as the selection, and the offset is then
// stored in last_transform with the kind "move".
void WexoSkiaEngine::js_move_selected_a(double dx, double dy) {
  const Nids moved = runSelectionCommandNids([&](WexoSkiaModel& master, const Nids& nids) {
    return master.masterMoveSelection(nids, dx, dy, false, "Move");
  });
  // A move that changed nothing returns early, so neither the selection nor the last recorded
  // transform is disturbed.
  if (moved.empty()) return;
  if (onApplySelectionNids) onApplySelectionNids(moved);
  WexoLastTransform record;
  record.kind = "move";
  record.dx = dx;
  record.dy = dy;
  last_transform = record;
}

// Works on its own list and keeps the model's order; entries with an empty id are dropped so that
// callers need not test for them.
std::vector<std::string> WexoSkiaEngine::currentSelectionNids() const {
  Nids nids = native_model->masterSelectionNids();
  std::erase_if(nids, [](const std::string& nid) { return nid.empty(); });
  return nids;
}

}  // namespace brenlow
