// The engine's appearance, arrangement, paint, visibility and swatch
// commands on the selection, run on the master's attribute, arrangement,
// paint, visibility, geometry and swatch jobs.

#include <cmath>
#include <cstdlib>

#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/vector-facade/arrangement.h"
#include "SkiaBridge/vector-facade/attributes.h"
#include "SkiaBridge/vector-facade/geometry.h"
#include "SkiaBridge/vector-facade/paint.h"
#include "SkiaBridge/vector-facade/swatches.h"
#include "SkiaBridge/vector-facade/transform.h"
#include "SkiaBridge/vector-facade/visibility.h"

namespace brenlow {

namespace {

using skiabridge::WexoSkiaModel;
using Nids = std::vector<std::string>;

bool is_hex_colour(std::string_view text) {
  if (!text.empty() && text.front() == '#') text.remove_prefix(1);
  if (text.size() != 3 && text.size() != 6) return false;
  for (char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) return false;
  }
  return true;
}

bool is_none(std::string_view text) {
  if (text.size() != 4) return false;
  for (std::size_t i = 0; i < 4; ++i) {
    const char c = text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] - 'A' + 'a') : text[i];
    if (c != "none"[i]) return false;
  }
  return true;
}

}  // namespace

// ---- Arrangement ----

void WexoSkiaEngine::js_move_up_a() {
  runSelectionCommand([](WexoSkiaModel& m, const Nids& nids) { return m.arrangement().zOrder(nids, "up"); });
}

void WexoSkiaEngine::js_move_down_a() {
  runSelectionCommand([](WexoSkiaModel& m, const Nids& nids) { return m.arrangement().zOrder(nids, "down"); });
}

bool WexoSkiaEngine::js_z_order_a(std::string_view op) {
  return runSelectionCommand([op](WexoSkiaModel& m, const Nids& nids) { return m.arrangement().zOrder(nids, op); });
}

void WexoSkiaEngine::js_reorder_a(std::int64_t step) {
  if (step == 0) return;
  const bool up = step > 0;
  const std::int64_t steps = step == INT64_MIN ? INT64_MAX : std::llabs(step);
  runSelectionCommand([=](WexoSkiaModel& m, const Nids& nids) { return m.arrangement().reorder(nids, up, steps); });
}

void WexoSkiaEngine::js_reorder_element_a(std::string_view element_id, bool up, std::int64_t steps) {
  runDocumentCommand([&](WexoSkiaModel& m) { return m.arrangement().reorderElementId(element_id, up, steps); },
                     [this] { mirrorMasterToPageAsync(); });
}

void WexoSkiaEngine::js_align_element_a(std::string_view code) {
  runSelectionCommand([code](WexoSkiaModel& m, const Nids& nids) { return m.arrangement().align(nids, code, "selected"); });
}

void WexoSkiaEngine::js_align_page_a(std::string_view code) {
  runSelectionCommand([code](WexoSkiaModel& m, const Nids& nids) { return m.arrangement().align(nids, code, "page"); });
}

void WexoSkiaEngine::js_distribute_a(std::string_view type) {
  runSelectionCommand([type](WexoSkiaModel& m, const Nids& nids) { return m.arrangement().distribute(nids, type); });
}

// ---- Appearance ----

void WexoSkiaEngine::js_change_attribute_a(std::string_view name, double value, bool commit) {
  // Intermediate values belong to the page, which no window has.
  if (!commit) return;
  // Typed X, Y, W and H take the geometry path of the selection, which
  // moves and resizes through the transforms job, not an attribute.
  if (name == "x" || name == "y" || name == "width" || name == "height") return;
  const bool took = runSelectionCommand([&](WexoSkiaModel& m, const Nids& nids) {
    if (name == "opacity") return m.attributes().setOpacity(nids, value);
    return m.attributes().changeAttribute(nids, name, value);
  });
  // A stroke width no selected element took becomes the width of new shapes.
  if (!took && name == "stroke-width") setCurrentStrokeWidth(value);
}

void WexoSkiaEngine::js_change_stroke_style_a(std::string_view dash) {
  runSelectionCommand(
      [dash](WexoSkiaModel& m, const Nids& nids) { return m.attributes().setStrokeAttr(nids, "stroke-dasharray", dash); });
}

void WexoSkiaEngine::js_set_stroke_attr_a(std::string_view name, std::string_view value) {
  runSelectionCommand([&](WexoSkiaModel& m, const Nids& nids) {
    if (name == "knockout") return m.attributes().setKnockout(nids, value == "true");
    return m.attributes().setStrokeAttr(nids, name, value);
  });
}

void WexoSkiaEngine::js_set_stroke_align_a(std::string_view mode) {
  runSelectionCommand([mode](WexoSkiaModel& m, const Nids& nids) { return m.attributes().setStrokeAlign(nids, mode); });
}

void WexoSkiaEngine::js_set_nonscaling_stroke_a(bool on) {
  runSelectionCommand([on](WexoSkiaModel& m, const Nids& nids) { return m.paint().setNonScalingStroke(nids, on); });
}

void WexoSkiaEngine::js_set_blend_mode_a(std::string_view mode) {
  runSelectionCommand([mode](WexoSkiaModel& m, const Nids& nids) { return m.attributes().setBlendMode(nids, mode); });
}

void WexoSkiaEngine::js_change_angle_a(std::int64_t angle) {
  runSelectionCommand([angle](WexoSkiaModel& m, const Nids& nids) {
    return !m.transforms().setRotationAngle(nids, static_cast<double>(angle)).empty();
  });
}

// ---- Paint ----

void WexoSkiaEngine::js_switch_paint_a() {
  runSelectionCommand([](WexoSkiaModel& m, const Nids& nids) { return m.paint().switchPaint(nids); });
}

bool WexoSkiaEngine::js_set_paint_a(std::string_view family, std::string_view value) {
  // Other paint texts are the page's to read; no window has one.
  if (!is_none(value) && !is_hex_colour(value)) return false;
  const std::string colour = is_none(value)              ? std::string("none")
                             : value.substr(0, 1) == "#" ? std::string(value)
                                                         : "#" + std::string(value);
  const std::string_view target = family == "stroke" ? "stroke" : "fill";
  return runSelectionCommand(
      [&](WexoSkiaModel& m, const Nids& nids) { return m.paint().setColor(nids, target, colour); });
}

void WexoSkiaEngine::js_set_eyedropper_options_a(bool fill, bool stroke, bool stroke_weight, bool opacity) {
  native_model->paint().setEyedropperOptions({fill, stroke, stroke_weight, opacity});
}

// ---- Visibility and boxes ----

void WexoSkiaEngine::js_element_set_visible_a(const std::vector<std::string>& ids, bool visible) {
  runDocumentCommand([&](WexoSkiaModel& m) { return m.visibility().setElementsVisible(ids, visible); },
                     [this] { mirrorMasterToPageAsync(); });
}

void WexoSkiaEngine::js_element_set_locked_a(const std::vector<std::string>& ids, bool locked) {
  runDocumentCommand([&](WexoSkiaModel& m) { return m.visibility().setElementsLocked(ids, locked); },
                     [this] { mirrorMasterToPageAsync(); });
}

std::vector<std::string> WexoSkiaEngine::js_select_element_ids_a(const std::vector<std::string>& ids) {
  if (!native_model->hasMaster()) recoverMasterIfMissing();
  if (!native_model->hasMaster()) return {};
  std::vector<std::string> nids = native_model->visibility().nidsForElementIds(ids);
  if (!nids.empty() && onApplySelectionNids) onApplySelectionNids(nids);
  return nids;
}

std::optional<std::string> WexoSkiaEngine::js_layer_bboxes_a() {
  if (!native_model->hasMaster()) recoverMasterIfMissing();
  if (!native_model->hasMaster()) return std::nullopt;
  return native_model->geometry().layerBoxesJSON();
}

// ---- Swatches ----

std::string WexoSkiaEngine::js_swatch_get_library_a() {
  if (!native_model->hasMaster()) recoverMasterIfMissing();
  return native_model->swatches().library();
}

bool WexoSkiaEngine::js_swatch_set_library_a(std::string_view json, bool undoable) {
  return runDocumentCommand([&](WexoSkiaModel& m) { return m.swatches().setLibrary(json, undoable); },
                            [this] { mirrorMasterToPageAsync(); });
}

std::map<std::string, std::int32_t> WexoSkiaEngine::js_swatch_usage_a() {
  if (!native_model->hasMaster()) recoverMasterIfMissing();
  return native_model->swatches().usage();
}

}  // namespace brenlow
