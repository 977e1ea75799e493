// Typed X, Y, W and H of the Transform fields: a move, a resize on one axis
// or a uniform resize of the selection, sized so that the painted box (the
// outline with the reach of strokes and effects) takes exactly the typed
// value and keeps its reference point, whether or not strokes scale.

#include <algorithm>
#include <cmath>
#include <optional>

#include <nlohmann/json.hpp>

#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "Brenlow/models/palettes/active_document.h"
#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/vector-facade/geometry.h"
#include "SkiaBridge/vector-facade/text.h"
#include "SkiaBridge/vector-facade/transform.h"

namespace brenlow {

namespace {

using Nids = std::vector<std::string>;

// A rectangle as left, top, width and height. It holds both the selection's page box and the frame
// of an area text, and box_of fills it only when all four numbers are present, so a partly read
// box never reaches the arithmetic.
struct Box {
  double x = 0, y = 0, w = 0, h = 0;
};
// How far ink reaches past the geometric outline on the left, top, right and bottom. ink_halo
// leaves each side finite and at least zero, so the sums l + r and t + b can be taken off a
// painted extent directly.
struct Halo {
  double l = 0, t = 0, r = 0, b = 0;
};

// Parses with exceptions switched off, so malformed text comes back as a discarded value. Absent
// text, bad JSON and JSON that is not an object all end as nullopt, and callers need only one
// test.
std::optional<nlohmann::json> json_object(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  nlohmann::json value = nlohmann::json::parse(*text, nullptr, false);
  if (value.is_discarded() || !value.is_object()) return std::nullopt;
  return value;
}

// Accepts integers and floating-point numbers alike. A missing key and a value of another type,
// such as "12" in quotes, both give nullopt.
std::optional<double> number_of(const nlohmann::json& object, const char* key) {
  auto found = object.find(key);
  if (found == object.end() || !found->is_number()) return std::nullopt;
  return found->get<double>();
}

std::optional<Box> box_of(const std::optional<std::string>& text) {
  const std::optional<nlohmann::json> object = json_object(text);
  if (!object) return std::nullopt;
  const auto x = number_of(*object, "x"), y = number_of(*object, "y");
  const auto w = number_of(*object, "w"), h = number_of(*object, "h");
  if (!x || !y || !w || !h) return std::nullopt;
  return Box{*x, *y, *w, *h};
}

struct Frame {
  Box box;
  bool identity = false;
};

// Gives nullopt when the model returns no readable box for the node, and callers use that as the
// test for whether the node is an area text.
std::optional<Frame> area_text_frame(skiabridge::WexoSkiaModel& master, const std::string& nid) {
  const std::optional<std::string> text = master.text().areaTextBox(nid);
  const std::optional<Box> box = box_of(text);
  if (!box) return std::nullopt;
  // The same text is parsed a second time for the extra key. box_of has already succeeded on it,
  // so the optional holds an object and can be dereferenced below.
  const std::optional<nlohmann::json> object = json_object(text);
  bool identity = false;
  // The flag counts only as a nonzero number: a JSON true is not a number and leaves identity
  // false.
  if (auto found = object->find("identity"); found != object->end() && found->is_number()) {
    identity = found->get<std::int64_t>() != 0;
  }
  return Frame{*box, identity};
}

double positive_number(const nlohmann::json& object, const char* key) {
  const std::optional<double> value = number_of(object, key);
  return value && std::isfinite(*value) && *value > 0 ? *value : 0;
}

// Without a readable halo all sides are zero, and the resize then falls back to plain ratios of
// the painted box.
Halo ink_halo(skiabridge::WexoSkiaModel& master, const Nids& nids) {
  const std::optional<nlohmann::json> object = json_object(master.geometry().selectionInkHalo(nids));
  if (!object) return {};
  return {positive_number(*object, "l"), positive_number(*object, "t"), positive_number(*object, "r"),
          positive_number(*object, "b")};
}

// The factor the geometric extent (current − halo) is scaled by so that the
// painted extent becomes `target`; with scaled strokes the halo grows by
// the square root of the factor. NaN for extents that are not positive.
double scale_for_painted_extent(bool scale_strokes, double target, double current, double halo) {
  // Both callers' checks rely on this NaN: resizeSelectionOnAxis tests the factor with isfinite
  // and gives up.
  if (current <= 0 || target <= 0) return std::nan("");
  if (halo > 1e-9 && current - halo > 1e-9) {
    // The halo keeps its size here, so only the geometry has to change. With current 110, halo 10
    // and target 210 the factor is 200 / 100 = 2. A target smaller than the halo gives a negative
    // factor, which the caller rejects.
    if (!scale_strokes) return (target - halo) / (current - halo);
    const double g = current - halo;
    // Solves g·q² + halo·q = target for the positive root, where q is the square root of the
    // factor. With g 100, halo 10 and target 420, q is (410 - 10) / 200 = 2 and the factor is 4:
    // 400 of geometry plus 20 of halo makes 420.
    const double q = (std::sqrt(halo * halo + 4 * g * target) - halo) / (2 * g);
    return q * q;
  }
  // With no halo, or a halo that takes up the whole extent, there is no geometric part to solve
  // for, so the painted sizes are compared directly.
  return target / current;
}

// Reads the anchor index as a cell of a 3 by 3 grid, row by row. Index 5 is column 2, row 1, so fx
// is 1 and fy is 0.5: the middle of the right edge. The clamp keeps an index outside 0 to 8 on the
// box.
void reference_fractions(double* fx, double* fy) {
  const int index = activeReferenceAnchorIndex();
  *fx = std::clamp((index % 3) * 0.5, 0.0, 1.0);
  *fy = std::clamp((index / 3) * 0.5, 0.0, 1.0);
}

}  // namespace

// Sets one typed field, either as a move or as a resize on one axis. A value equal to the current
// one returns false just as a refusal does, so false does not mean that something failed.
bool WexoSkiaEngine::applyGeometryAttribute(std::string_view name, double value) {
  if (!std::isfinite(value)) return false;
  if (!native_model->hasMaster()) recoverMasterIfMissing();
  if (!native_model->hasMaster()) return false;
  const Nids nids = native_model->masterSelectionNids();
  if (nids.empty()) return false;
  const bool width = name == "width";
  const bool height = name == "height";
  double dx = 0, dy = 0;
  std::optional<Frame> frame;
  if (nids.size() == 1) frame = area_text_frame(*native_model, nids.front());
  // A single area text is placed by its frame instead of its painted box. Its size goes this way
  // only with the identity flag set; otherwise width and height continue to the page box and scale
  // the text like other objects.
  if (frame && (name == "x" || name == "y" || (value > 0 && frame->identity))) {
    if (name == "x") {
      dx = value - frame->box.x;
    } else if (name == "y") {
      dy = value - frame->box.y;
    } else {
      // The frame's own size changes, so the text reflows in it.
      if (value == (width ? frame->box.w : frame->box.h)) return false;
      if (!areaTextSetBoxSize) return false;
      return width ? areaTextSetBoxSize(value, std::nullopt) : areaTextSetBoxSize(std::nullopt, value);
    }
  } else {
    const std::optional<Box> box = box_of(native_model->geometry().selectionPageBox(nids));
    if (!box) return false;
    if (name == "x") {
      dx = value - box->x;
    } else if (name == "y") {
      dy = value - box->y;
    } else if (width || height) {
      // An extent of zero cannot be scaled to a typed size, so it is refused before a factor is
      // computed.
      if (value <= 0 || (width ? box->w : box->h) <= 0) return false;
      return resizeSelectionOnAxis(name, value, box->x, box->y, box->w, box->h);
    } else {
      return false;
    }
  }
  // An unchanged position stops here, before a move is committed and the page is mirrored.
  if (dx == 0 && dy == 0) return false;
  const Nids current = native_model->masterSelectionNids();
  if (current.empty()) return false;
  const Nids moved = native_model->transforms().moveSelection(current, dx, dy, false, "Move");
  if (moved.empty()) return false;
  mirrorMasterToPage(moved);
  return true;
}

// The x, y, w and h passed in are the painted box. Only the named axis gets a factor; the other
// stays at 1, so its pivot coordinate has no effect.
bool WexoSkiaEngine::resizeSelectionOnAxis(std::string_view name, double value, double x, double y, double w,
                                           double h) {
  const Nids nids = native_model->masterSelectionNids();
  const Halo halo = ink_halo(*native_model, nids);
  const bool scale_strokes = skiabridge::VectorTransform::scaleStrokes();
  double sx = 1, sy = 1;
  if (name == "width") sx = scale_for_painted_extent(scale_strokes, value, w, halo.l + halo.r);
  if (name == "height") sy = scale_for_painted_extent(scale_strokes, value, h, halo.t + halo.b);
  // Catches the NaN for non-positive extents and the zero or negative factor of a target no larger
  // than a fixed halo.
  if (!std::isfinite(sx) || !std::isfinite(sy) || sx <= 0 || sy <= 0) return false;
  if (sx * 100 == 100 && sy * 100 == 100) return false;
  double fx = 0, fy = 0;
  reference_fractions(&fx, &fy);
  const double l = std::max(halo.l, 0.0), r = std::max(halo.r, 0.0);
  const double t = std::max(halo.t, 0.0), b = std::max(halo.b, 0.0);
  double halo_x = l, halo_y = t;
  // With scaled strokes the halo grows by the root of the factor: this pivot
  // keeps the painted box's reference point where it was.
  if (scale_strokes && l + r > 1e-9) halo_x = (fx * (l + r) + l * std::sqrt(sx)) / (std::sqrt(sx) + 1);
  if (scale_strokes && t + b > 1e-9) halo_y = (fy * (t + b) + t * std::sqrt(sy)) / (std::sqrt(sy) + 1);
  // The pivot lies on the geometric outline, not the painted one: with a fixed halo, holding that
  // point still also holds the matching point of the painted box.
  const double pivot_x = x + halo_x + fx * std::max(w - l - r, 0.0);
  const double pivot_y = y + halo_y + fy * std::max(h - t - b, 0.0);
  return commitResize(sx * 100, sy * 100, pivot_x, pivot_y);
}

// Takes factors in percent, so 100 means unchanged; both resize paths multiply by 100 first. An
// empty list of changed nodes counts as failure, and the page is then not mirrored.
bool WexoSkiaEngine::commitResize(double sx, double sy, double pivot_x, double pivot_y) {
  if (!native_model->hasMaster()) recoverMasterIfMissing();
  if (!native_model->hasMaster()) return false;
  const Nids current = native_model->masterSelectionNids();
  if (current.empty()) return false;
  const Nids changed = native_model->transforms().transformCommit(current, "scale", sx, sy, 0, "", -1, pivot_x,
                                                                  pivot_y, true, false, "Resize");
  if (changed.empty()) return false;
  mirrorMasterToPage(changed);
  return true;
}

// True means the request is dealt with, false tells the callers below to use their per-attribute
// route instead.
bool WexoSkiaEngine::resizeSelectionUniformly(std::string_view name, double value) {
  if ((name != "width" && name != "height") || !std::isfinite(value) || value <= 0) return false;
  if (!native_model->hasMaster()) recoverMasterIfMissing();
  if (!native_model->hasMaster()) return false;
  const Nids nids = native_model->masterSelectionNids();
  if (nids.empty()) return false;
  if (nids.size() == 1 && area_text_frame(*native_model, nids.front())) return false;
  const std::optional<Box> box = box_of(native_model->geometry().selectionPageBox(nids));
  if (!box || box->w <= 0 || box->h <= 0) return false;
  const Halo halo = ink_halo(*native_model, nids);
  const bool scale_strokes = skiabridge::VectorTransform::scaleStrokes();
  const bool width = name == "width";
  const double c = width ? box->w : box->h;
  const double d = width ? halo.l + halo.r : halo.t + halo.b;
  double e = value / c;
  // With fixed strokes only the geometry scales: for a painted 110 with halo 10, a typed 210 gives
  // 200 / 100 = 2, where the plain ratio would give about 1.91 and miss the size.
  if (d > 1e-9 && c - d > 1e-9 && !scale_strokes) e = (value - d) / (c - d);
  if (!std::isfinite(e) || e <= 0) return false;
  // Already the right size. This returns true, unlike the one-axis resize, so that the callers do
  // not go on to their fallback.
  if (e * 100 == 100) return true;
  double fx = 0, fy = 0;
  reference_fractions(&fx, &fy);
  double pivot_x = box->x + fx * box->w;
  double pivot_y = box->y + fy * box->h;
  // A fixed halo must stay out of the pivot, so it moves from the painted box to the geometric
  // one. When strokes scale, the painted box's own reference point serves as it is.
  if (!scale_strokes) {
    const double l = std::max(halo.l, 0.0), r = std::max(halo.r, 0.0);
    const double t = std::max(halo.t, 0.0), b = std::max(halo.b, 0.0);
    pivot_x = box->x + l + fx * std::max(box->w - l - r, 0.0);
    pivot_y = box->y + t + fy * std::max(box->h - t - b, 0.0);
  }
  return commitResize(e * 100, e * 100, pivot_x, pivot_y);
}

void WexoSkiaEngine::js_set_selection_dimension_a(std::string_view name, double value) {
  if (resizeSelectionUniformly(name, value)) return;
  js_change_attribute_a(name, value, true);
}

// The width alone sets the uniform factor. The height is used only when that resize is refused and
// both values are sent on as separate attributes.
void WexoSkiaEngine::js_set_selection_size_a(double width, double height) {
  if (resizeSelectionUniformly("width", width)) return;
  js_change_attribute_a("width", width, true);
  js_change_attribute_a("height", height, true);
}

}  // namespace brenlow
