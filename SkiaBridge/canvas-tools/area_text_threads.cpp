/*
 * Decides which text wrap and thread commands the selection allows, and runs them on the area text
 * concerned. The capability methods read the master scene, while each command first settles on one
 * text id and then goes through run_on, which works on the edit scene. run_on holds the shared
 * sequence: build the editor, give it the area measure, run the operation, flush, then notify. The
 * selection may hold nodes of any kind, so a command returns false without running its operation
 * unless that id gives an editable area text.
 */
#include "SkiaBridge/canvas-tools/area_text_threads.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "SkiaBridge/canvas-tools/canvas_debug_log.h"
#include "SkiaBridge/canvas-tools/tool_path_host.h"
#include "SkiaBridge/canvas-tools/tool_selection_host.h"
#include "SkiaBridge/canvas-tools/tool_view.h"
#include "SkiaBridge/master/text_rules.h"
#include "vector-engine/geometry/element_references.h"
#include "vector-engine/scene/scene.h"
#include "vector-engine/text/text_editor.h"
#include "vector-engine/text/text_threads.h"
#include "vector-engine/text/text_wrap.h"

namespace skiabridge {

namespace {

bool is_area_text_node(const svgscene::Node* node) {
  return node != nullptr && node->type == svgscene::NodeType::element && svgscene::local_name(node->tag) == "text" &&
         node->find_attr("data-wexo-area") != nullptr;
}

// An attribute that is present but empty counts as missing, so an emptied link does not pick a
// host.
bool has_value(const svgscene::Node* node, std::string_view name) {
  const svgscene::Attr* attr = node ? node->find_attr(name) : nullptr;
  return attr != nullptr && !attr->value.empty();
}

// The text a release of the wrap works on: a selected wrapping text, else
// the text a selected object names back.
std::uint64_t wrap_host(const svgscene::Scene& scene, const std::vector<std::uint64_t>& selected) {
  // Texts are tried before objects, whatever the selection order: with an object 12 selected ahead
  // of a wrapping text 7, the result is 7.
  for (std::uint64_t id : selected) {
    const svgscene::Node* node = scene.find(id);
    if (is_area_text_node(node) && has_value(node, "data-wexo-wrap-targets")) return id;
  }
  for (std::uint64_t id : selected) {
    const svgscene::Node* node = scene.find(id);
    // The first object with a back link decides. If its link leads to nothing or to no area text
    // the answer is 0, and later objects are not tried.
    if (!has_value(node, "data-wexo-wrap-text")) continue;
    std::string target = node->attr("data-wexo-wrap-text");
    if (!target.empty() && target.front() == '#') target.erase(0, 1);
    const svgscene::Node* named = svgscene::find_element_by_id(scene.root, target);
    const std::uint64_t host = named != nullptr ? named->id : 0;
    return is_area_text_node(scene.find(host)) ? host : 0;
  }
  return 0;
}

// Runs the operation on an editor of `id` and commits its step whatever the
// outcome; a change is told to the window and the log.
bool run_on(ToolRoles canvas, std::uint64_t id, const std::function<bool(svgscene::TextEditor&)>& operation,
            const std::string& log_line) {
  svgscene::Scene* scene = canvas.paths.editScene();
  if (scene == nullptr || id == 0) return false;
  svgscene::TextEditor editor(*scene, id);
  // An editor that is not editable or not on an area text is refused here, before anything is
  // flushed or told, so callers need not check the kind of node themselves.
  if (!editor.editable || !editor.is_area) return false;
  editor.area_measure = wexo_area_measure();
  const bool changed = operation(editor);
  // The flush has to come before masterCommitted, so that the step is already committed when the
  // window hears of it.
  editor.flush();
  if (changed) {
    wexo_skiaproto_log(log_line);
    canvas.paths.masterCommitted();
  }
  canvas.view.sceneEdited();
  return changed;
}

nlohmann::json all_zero(std::initializer_list<const char*> keys) {
  nlohmann::json out = nlohmann::json::object();
  for (const char* key : keys) out[key] = 0;
  return out;
}

}  // namespace

nlohmann::json AreaTextThreads::textWrapCaps() const {
  const svgscene::Scene* scene = canvas_.paths.masterScene();
  if (scene == nullptr) return all_zero({"make", "release"});
  const svgscene::TextWrapCaps caps = svgscene::text_wrap_caps(*scene, canvas_.selection.selectedIds());
  return {{"make", caps.make ? 1 : 0}, {"release", caps.release ? 1 : 0}};
}

nlohmann::json AreaTextThreads::textThreadCaps() const {
  const svgscene::Scene* scene = canvas_.paths.masterScene();
  if (scene == nullptr) return all_zero({"create", "release", "remove"});
  const svgscene::ThreadCaps caps = svgscene::thread_caps(*scene, canvas_.selection.selectedIds());
  return {{"create", caps.create ? 1 : 0}, {"release", caps.release ? 1 : 0}, {"remove", caps.remove ? 1 : 0}};
}

std::uint64_t AreaTextThreads::soleWrappableAreaText() const {
  const svgscene::Scene* scene = canvas_.paths.masterScene();
  if (scene == nullptr) return 0;
  std::uint64_t found = 0;
  for (std::uint64_t id : canvas_.selection.selectedIds()) {
    const svgscene::Node* node = scene->find(id);
    if (node == nullptr || node->type != svgscene::NodeType::element || svgscene::local_name(node->tag) != "text") {
      continue;
    }
    if (!is_area_text_node(node)) continue;
    // A second area text makes the choice ambiguous, so the answer is 0 rather than the first one.
    // Texts without an area were skipped above and do not count.
    if (found != 0) return 0;
    found = id;
  }
  return found;
}

bool AreaTextThreads::textWrapMake() {
  if (canvas_.paths.masterScene() == nullptr) return false;
  const std::uint64_t text = soleWrappableAreaText();
  std::vector<std::uint64_t> objects;
  for (std::uint64_t id : canvas_.selection.selectedIds()) {
    // With area text 7 and shapes 9 and 12 selected, objects becomes {9, 12}. With two area texts,
    // text is 0 and every id lands here, which the check below turns away.
    if (id != text) objects.push_back(id);
  }
  if (text == 0 || objects.empty()) return false;
  char line[96];
  std::snprintf(line, sizeof line, "text wrap make nid=%llu (%zu objects)",
                static_cast<unsigned long long>(text), objects.size());
  return run_on(
      canvas_, text, [&](svgscene::TextEditor& e) { return svgscene::text_wrap_make(e, objects); }, line);
}

bool AreaTextThreads::textWrapRelease() {
  const svgscene::Scene* scene = canvas_.paths.masterScene();
  if (scene == nullptr) return false;
  const std::vector<std::uint64_t> selected = canvas_.selection.selectedIds();
  const std::uint64_t host = wrap_host(*scene, selected);
  if (host == 0) return false;
  std::vector<std::uint64_t> objects;
  // The objects are passed only when the host was reached through a back link: selecting shape 12
  // that names text 7 gives host 7 and objects {12}, while selecting 7 itself leaves the list
  // empty.
  if (std::find(selected.begin(), selected.end(), host) == selected.end()) objects = selected;
  char line[64];
  std::snprintf(line, sizeof line, "text wrap release nid=%llu", static_cast<unsigned long long>(host));
  return run_on(
      canvas_, host, [&](svgscene::TextEditor& e) { return svgscene::text_wrap_release(e, objects); }, line);
}

bool AreaTextThreads::textThreadCreate() {
  if (canvas_.paths.masterScene() == nullptr) return false;
  const std::vector<std::uint64_t> selected = canvas_.selection.selectedIds();
  // The first selected id gets the editor and so must be an editable area text, or run_on refuses;
  // the full list, that id included, goes to thread_create in selection order.
  if (selected.size() < 2) return false;
  char line[64];
  std::snprintf(line, sizeof line, "thread create (%zu boxes)", selected.size());
  return run_on(
      canvas_, selected.front(), [&](svgscene::TextEditor& e) { return svgscene::thread_create(e, selected); }, line);
}

bool AreaTextThreads::textThreadRelease() {
  const std::vector<std::uint64_t>& selected = canvas_.selection.selectedIds();
  // Exactly one selected node is required, and front() relies on it: an empty selection is stopped
  // here.
  if (canvas_.paths.masterScene() == nullptr || selected.size() != 1) return false;
  return run_on(
      canvas_, selected.front(), [](svgscene::TextEditor& e) { return svgscene::thread_release(e); },
      "thread release");
}

bool AreaTextThreads::textThreadRemove() {
  const std::vector<std::uint64_t>& selected = canvas_.selection.selectedIds();
  if (canvas_.paths.masterScene() == nullptr || selected.size() != 1) return false;
  return run_on(
      canvas_, selected.front(), [](svgscene::TextEditor& e) { return svgscene::thread_remove(e); },
      "thread remove");
}

std::uint64_t AreaTextThreads::findMasterElementById(std::string_view id) const {
  const svgscene::Scene* scene = canvas_.paths.masterScene();
  if (scene == nullptr || id.empty()) return 0;
  const svgscene::Node* node = svgscene::find_element_by_id(scene->root, id);
  return node ? node->id : 0;
}

}  // namespace skiabridge
