// The engine's appearance, arrangement and visibility commands on the
// selection, run on the master's attribute, arrangement, visibility and
// geometry jobs.

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/vector-facade/arrangement.h"
#include "SkiaBridge/vector-facade/attributes.h"
#include "SkiaBridge/vector-facade/geometry.h"
#include "SkiaBridge/vector-facade/paint.h"
#include "SkiaBridge/vector-facade/transform.h"
#include "SkiaBridge/vector-facade/visibility.h"

namespace brenlow {

namespace {

using skiabridge::WexoSkiaModel;
using Nids = std::vector<std::string>;

}  // namespace

// ---- Arrangement ----

bool WexoSkiaEngine::js_move_up_a() {
  // Up and down are fixed cases of js_z_order_a; the lambda's Boolean tells runSelectionCommand
  // whether the master changed.
  return runSelectionCommand([](WexoSkiaModel& m, const Nids& nids) { return m.arrangement().zOrder(nids, "up"); });
}

bool WexoSkiaEngine::js_move_down_a() {
  return runSelectionCommand([](WexoSkiaModel& m, const Nids& nids) { return m.arrangement().zOrder(nids, "down"); });
}

bool WexoSkiaEngine::js_z_order_a(std::string_view op) {
  // The lambda copies the view, not the characters, so the caller's text must stay alive until the
  // command has run.
  return runSelectionCommand([op](WexoSkiaModel& m, const Nids& nids) { return m.arrangement().zOrder(nids, op); });
}

void WexoSkiaEngine::js_align_element_a(std::string_view code) {
  // Shares align() with js_align_page_a; only the last argument, "selected" or "page", sets the
  // reference box.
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
  // Position and size take the geometry route and return, so they reach neither the attribute job
  // nor the stroke width step below.
  if (name == "x" || name == "y" || name == "width" || name == "height") {
    applyGeometryAttribute(name, value);
    return;
  }
  // The live value a held slider showed goes before the step is made.
  if (name == "opacity" && native_model->attributes().endOpacityPreview() && onTransformPreviewRepaint)
    onTransformPreviewRepaint();
  // Opacity has its own job, and other names go through changeAttribute. With "stroke-width" and
  // 3, changeAttribute gets 3 and then setCurrentStrokeWidth(3) runs whatever the command
  // answered.
  runSelectionCommand([&](WexoSkiaModel& m, const Nids& nids) {
    if (name == "opacity") return m.attributes().setOpacity(nids, value);
    return m.attributes().changeAttribute(nids, name, value);
  });
  // A typed stroke width is also the width of the next shapes, taken or not.
  if (name == "stroke-width") setCurrentStrokeWidth(value);
}

void WexoSkiaEngine::js_change_stroke_style_a(std::string_view dash) {
  // Equal to js_set_stroke_attr_a with the name "stroke-dasharray"; the dash text is passed on as
  // it came.
  runSelectionCommand(
      [dash](WexoSkiaModel& m, const Nids& nids) { return m.attributes().setStrokeAttr(nids, "stroke-dasharray", dash); });
}

void WexoSkiaEngine::js_set_stroke_attr_a(std::string_view name, std::string_view value) {
  // For knockout, a value other than these three texts turns it off, "TRUE" included, since the
  // comparison is exact.
  runSelectionCommand([&](WexoSkiaModel& m, const Nids& nids) {
    // Palettes send "on" and "off"; scripts and pages "true" or "1".
    if (name == "knockout") return m.attributes().setKnockout(nids, value == "on" || value == "1" || value == "true");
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
  // The job answers a list, not a Boolean; an empty list means that nothing was rotated.
  runSelectionCommand([angle](WexoSkiaModel& m, const Nids& nids) {
    return !m.transforms().setRotationAngle(nids, static_cast<double>(angle)).empty();
  });
}

// ---- Visibility and boxes ----

bool WexoSkiaEngine::js_element_set_visible_a(const std::vector<std::string>& ids, bool visible) {
  // Works on the ids given, not on the selection. The second lambda is the follow-up that mirrors
  // the master to the page.
  return runDocumentCommand([&](WexoSkiaModel& m) { return m.visibility().setElementsVisible(ids, visible); },
                     [this] { mirrorMasterToPageAsync(); });
}

bool WexoSkiaEngine::js_element_set_locked_a(const std::vector<std::string>& ids, bool locked) {
  return runDocumentCommand([&](WexoSkiaModel& m) { return m.visibility().setElementsLocked(ids, locked); },
                     [this] { mirrorMasterToPageAsync(); });
}

bool WexoSkiaEngine::js_select_element_ids_a(const std::vector<std::string>& ids, bool toggle) {
  if (!native_model->hasMaster()) recoverMasterIfMissing();
  if (!native_model->hasMaster()) return false;
  // The caller's element ids are translated to the master's nids. If none can be found the
  // selection stays as it was and the answer is false.
  const std::vector<std::string> nids = native_model->visibility().nidsForElementIds(ids);
  if (nids.empty()) return false;
  std::vector<std::string> selection = nids;
  // Without toggle the found nids replace the selection. With it, a selection of a, b and the nids
  // b, c give a, c: b is taken out and c is added at the end. A nid listed twice is toggled twice
  // and so ends as it began.
  if (toggle) {
    selection = currentSelectionNids();
    for (const std::string& nid : nids) {
      auto at = std::find(selection.begin(), selection.end(), nid);
      if (at != selection.end()) {
        selection.erase(at);
      } else {
        selection.push_back(nid);
      }
    }
  }
  // Toggling may leave an empty list, which is still applied and still answers true.
  if (onApplySelectionNids) onApplySelectionNids(selection);
  return true;
}

std::map<std::string, std::vector<double>> WexoSkiaEngine::js_layer_bboxes_a() {
  if (!native_model->hasMaster()) recoverMasterIfMissing();
  if (!native_model->hasMaster()) return {};
  const std::optional<std::string> json = native_model->geometry().layerBoxesJSON();
  std::map<std::string, std::vector<double>> boxes;
  if (!json) return boxes;
  // Malformed text becomes a discarded value instead of an exception, so it ends as an empty map.
  const nlohmann::json parsed = nlohmann::json::parse(*json, nullptr, false);
  if (!parsed.is_object()) return boxes;
  for (const auto& [id, value] : parsed.items()) {
    if (!value.is_array()) continue;
    std::vector<double> numbers;
    for (const nlohmann::json& n : value) {
      if (n.is_number()) numbers.push_back(n.get<double>());
    }
    // A layer is kept only if its whole array was numeric: [0, 0, 10, "x"] yields three numbers
    // out of four and is dropped. An empty array passes as 0 == 0, so a caller must check the
    // length before indexing.
    if (numbers.size() == value.size()) boxes.emplace(id, std::move(numbers));
  }
  return boxes;
}

}  // namespace brenlow
