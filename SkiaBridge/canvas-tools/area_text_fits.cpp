/*
 * Answers and carries out fitting and option changes for area text, provided exactly one such
 * element is selected. Each request finds that element afresh, opens a short-lived text editor on
 * it and runs a small callback. Changing requests flush the editor inside the callback, then tell
 * the path host about a real change and the view about an edit.
 */
#include "SkiaBridge/canvas-tools/area_text_fits.h"

#include <functional>
#include <optional>
#include <string>

#include "SkiaBridge/canvas-tools/tool_path_host.h"
#include "SkiaBridge/canvas-tools/tool_selection_host.h"
#include "SkiaBridge/canvas-tools/tool_view.h"
#include "SkiaBridge/master/text_rules.h"
#include "vector-engine/scene/scene.h"
#include "vector-engine/text/text_editor.h"

namespace skiabridge {

namespace {

// A missing key and a value of another type both give nothing, so the text "12" is not taken as a
// number.
std::optional<double> number_of(const nlohmann::json& options, const char* key) {
  const auto it = options.find(key);
  if (it == options.end() || !it->is_number()) return std::nullopt;
  return it->get<double>();
}

std::optional<std::string> text_of(const nlohmann::json& options, const char* key) {
  const auto it = options.find(key);
  if (it == options.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

}  // namespace

// Returns the node's id, or 0 when there is no scene, the selection is not exactly one node, or
// that node is not a text element carrying the area attribute.
std::uint64_t AreaTextFits::soleFittableAreaText() const {
  svgscene::Scene* scene = canvas_.paths.editScene();
  const std::vector<std::uint64_t>& selected = canvas_.selection.selectedIds();
  if (!scene || selected.size() != 1) return 0;
  const svgscene::Node* node = scene->find(selected[0]);
  if (!node || node->type != svgscene::NodeType::element || svgscene::local_name(node->tag) != "text") return 0;
  return node->find_attr("data-wexo-area") ? node->id : 0;
}

namespace {

// Runs `ask` on an editor of the sole area text; false when there is none
// or it is not editable area text.
bool with_area_editor(ToolRoles canvas, std::uint64_t id, bool layout,
                      const std::function<bool(svgscene::TextEditor&)>& ask) {
  svgscene::Scene* scene = canvas.paths.editScene();
  if (!scene || id == 0) return false;
  // The editor lives only for this call, so `ask` must finish with it, flushing included, before
  // returning.
  svgscene::TextEditor editor(*scene, id);
  if (!editor.editable || !editor.is_area) return false;
  // Installed only for callers that pass `layout`: the headline check and the three methods that
  // change the text.
  if (layout) editor.area_measure = wexo_area_measure();
  return ask(editor);
}

}  // namespace

bool AreaTextFits::canFitAreaTextToContent() const {
  return with_area_editor(canvas_, soleFittableAreaText(), false,
                          [](svgscene::TextEditor& e) { return e.area_can_fit(); });
}

bool AreaTextFits::canFitHeadline() const {
  return with_area_editor(canvas_, soleFittableAreaText(), true,
                          [](svgscene::TextEditor& e) { return e.can_fit_headline(); });
}

// False can mean two things: no editable area text, or a fit that changed nothing. `usable` tells
// them apart, because the callback runs only when an editor was opened.
bool AreaTextFits::fitAreaTextToContent() {
  bool usable = false;
  const bool changed = with_area_editor(canvas_, soleFittableAreaText(), true, [&](svgscene::TextEditor& e) {
    usable = true;
    const bool done = e.fit_area_to_content();
    // Flushed whether or not the fit reports a change, while the editor still exists.
    e.flush();
    return done;
  });
  // The commit comes before the view is told, and only for a real change; the view is told
  // whenever the editor was used.
  if (changed) canvas_.paths.masterCommitted();
  if (usable) canvas_.view.sceneEdited();
  return changed;
}

// Follows the same steps as the content fit, with the headline fit as the edit.
bool AreaTextFits::fitHeadline() {
  bool usable = false;
  const bool changed = with_area_editor(canvas_, soleFittableAreaText(), true, [&](svgscene::TextEditor& e) {
    usable = true;
    const bool done = e.fit_headline();
    e.flush();
    return done;
  });
  if (changed) canvas_.paths.masterCommitted();
  if (usable) canvas_.view.sceneEdited();
  return changed;
}

// Without a sole area text the callback never runs and the result stays JSON null, not an empty
// object.
nlohmann::json AreaTextFits::areaTypeOptions() const {
  nlohmann::json out;
  with_area_editor(canvas_, soleFittableAreaText(), false, [&](svgscene::TextEditor& e) {
    const svgscene::AreaTypeValues v = e.area_type_options();
    // "inset" repeats the top inset, so with unequal sides it does not speak for the other three.
    out = {{"isArea", 1},
           {"width", v.width},
           {"height", v.height},
           {"inset", v.inset_top},
           {"insetTop", v.inset_top},
           {"insetRight", v.inset_right},
           {"insetBottom", v.inset_bottom},
           {"insetLeft", v.inset_left},
           {"vAlign", v.valign},
           {"firstBaseline", v.first_baseline},
           {"firstBaselineMin", v.first_baseline_min}};
    return true;
  });
  return out;
}

bool AreaTextFits::setAreaTypeOptions(const nlohmann::json& options) {
  if (!options.is_object()) return false;
  // Every field is optional: keys left out or of the wrong type stay unset in `change`, so the
  // editor can tell them from a given zero.
  svgscene::AreaTypeOptions change;
  change.width = number_of(options, "width");
  change.height = number_of(options, "height");
  change.inset = number_of(options, "inset");
  change.inset_top = number_of(options, "insetTop");
  change.inset_right = number_of(options, "insetRight");
  change.inset_bottom = number_of(options, "insetBottom");
  change.inset_left = number_of(options, "insetLeft");
  change.valign = text_of(options, "vAlign");
  change.first_baseline = text_of(options, "firstBaseline");
  change.first_baseline_min = number_of(options, "firstBaselineMin");
  bool usable = false;
  // An object with no usable keys still opens the editor and flushes; whether that counts as a
  // change is the editor's answer.
  const bool changed = with_area_editor(canvas_, soleFittableAreaText(), true, [&](svgscene::TextEditor& e) {
    usable = true;
    const bool done = e.set_area_type_options(change);
    e.flush();
    return done;
  });
  if (changed) canvas_.paths.masterCommitted();
  if (usable) canvas_.view.sceneEdited();
  return changed;
}

}  // namespace skiabridge
