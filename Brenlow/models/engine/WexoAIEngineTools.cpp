/*
 * Answers a tool call with a JSON object: ok true with some details, or ok false with an error
 * text. run() is the way in: it finds the master scene, notes the undo position, calls the command
 * through the tool's member pointer and joins the steps it left. The commands read arguments
 * through small helpers that turn a missing or mistyped value into a fallback, check ranges or the
 * selection, then call the engine. Edits made straight on the native model are followed by a
 * mirror call that carries them to the page.
 */
#include "Brenlow/models/engine/WexoAIEngineTools.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string_view>
#include <vector>

#include "Brenlow/models/ai/WexoAITool.h"
#include "Brenlow/models/ai/ai_reply_svg.h"
#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/master/master_nodes.h"
#include "SkiaBridge/vector-facade/clipboard.h"
#include "SkiaBridge/vector-facade/effects.h"
#include "SkiaBridge/vector-facade/geometry.h"
#include "SkiaBridge/vector-facade/vector_session.h"
#include "packages/utilities/foundation/extensions.h"
#include "platform/numbers.h"
#include "platform/reference_scope.h"
#include "vector-engine/render/outside_artwork.h"
#include "vector-engine/scene/scene.h"

namespace brenlow {

namespace {

using json = nlohmann::json;
using Nids = std::vector<std::string>;

// Polygons and stars start with a corner straight up, as the shape tools draw them.
constexpr double kShapeStartAngle = -1.5707963267948966;
// Tested after the fraction is cut, so 1000.9 corners pass as 1000 and 1001 is refused.
constexpr std::int64_t kMaxCorners = 1000;
constexpr std::size_t kMaxGradientStops = 256;
constexpr double kMaxPageEdge = 1000000;
// Bounds the blur in style() as well as the one in dropShadow().
constexpr double kMaxShadowBlur = 1000;

// A refusal is still a result: the caller tells it from success by ok, not by an empty optional.
json failure(std::string message) { return {{"ok", false}, {"error", std::move(message)}}; }

// Present and not null, as the scripts' "given".
bool given(const json& a, const char* key) {
  auto it = a.find(key);
  return it != a.end() && !it->is_null();
}

// The scripts' truth test of a value.
bool truthy(const json& a, const char* key) {
  auto it = a.find(key);
  if (it == a.end() || it->is_null()) return false;
  if (it->is_boolean()) return it->get<bool>();
  // NaN is false in a script, yet NaN != 0 is true in C++, hence the second test.
  if (it->is_number()) return it->get<double>() != 0 && !std::isnan(it->get<double>());
  if (it->is_string()) return !it->get_ref<const std::string&>().empty();
  // Arrays and objects count as true, empty ones too, as in JavaScript.
  return true;
}

// A finite number; `fallback` when absent, not a number or (with
// `zero_falls_back`) zero.
double number(const json& a, const char* key, double fallback, bool zero_falls_back = false) {
  auto it = a.find(key);
  if (it == a.end() || !it->is_number()) return fallback;
  const double value = it->get<double>();
  // Non-finite values stop here, so the range tests of the callers need not deal with NaN or
  // infinity.
  if (!std::isfinite(value) || (zero_falls_back && value == 0)) return fallback;
  return value;
}

// A string of no length counts as absent and gives the fallback, just as a missing key or a number
// does.
std::string text(const json& a, const char* key, std::string fallback = "") {
  auto it = a.find(key);
  if (it == a.end() || !it->is_string() || it->get_ref<const std::string&>().empty()) return fallback;
  return it->get<std::string>();
}

// Gives the argument back as it came, whatever its type, and null when it was absent. A reply thus
// shows what was asked, not what was clamped or fitted.
json echoed(const json& a, const char* key) {
  auto it = a.find(key);
  return it == a.end() ? json() : *it;
}

// Null without a native model. Callers test the result before they use it.
svgscene::Scene* master_of(WexoSkiaEngine& engine) {
  return engine.native_model ? engine.native_model->masterScene() : nullptr;
}

// Resolves the selected ids in selection order and skips those the scene does not find, so the
// count can be lower than that of scene->selection. The pointers belong to the scene.
std::vector<const svgscene::Node*> selected_nodes(WexoSkiaEngine& engine) {
  std::vector<const svgscene::Node*> out;
  if (svgscene::Scene* scene = master_of(engine)) {
    for (std::uint64_t id : scene->selection)
      if (const svgscene::Node* node = scene->find(id)) out.push_back(node);
  }
  return out;
}

json selected_ids(WexoSkiaEngine& engine) {
  json ids = json::array();
  for (const svgscene::Node* node : selected_nodes(engine)) ids.push_back(node->attr("id"));
  return ids;
}

// pattern() compares this before and after a call to learn whether the call left an undo step.
std::size_t history_position(WexoSkiaEngine& engine) {
  svgscene::Scene* scene = master_of(engine);
  return scene ? scene->position : 0;
}

// Reads a font-weight: "700" is bold, "500" is not, as the line is drawn at 600.
bool is_bold(std::string_view weight) {
  if (weight == "bold" || weight == "bolder") return true;
  double value = 0;
  return platform::parse_double(weight, &value) && value >= 600;
}

}  // namespace

std::optional<json> WexoAIEngineTools::run(const ai::WexoAITool& tool, const json& arguments,
                                           const std::string& label) {
  // An empty optional means the tool cannot be answered here; a command that refuses gives a
  // result with ok false instead.
  if (!tool.command || !engine_.native_model) return std::nullopt;
  // Recovery has to come before master_of(), or an engine whose master can be restored would be
  // turned away.
  if (!engine_.native_model->hasMaster()) engine_.recoverMasterIfMissing();
  svgscene::Scene* scene = master_of(engine_);
  if (!scene) return std::nullopt;
  // Read before the command runs, as joining starts from here: with 4 now and 7 afterwards, the
  // three steps from 4 on become one.
  const std::size_t first = scene->position;
  // style() needs the tool to find its body. The pointer is set for the span of the call and
  // cleared right after.
  tool_ = &tool;
  // Should the command replace the scene, the position noted above no longer applies and nothing
  // is joined. Undo and redo move through the history instead of adding to it, so they are left
  // out too.
  json out = (this->*tool.command)(arguments);
  tool_ = nullptr;
  // The commands make a step each; the call is one, as a script's run is.
  if (tool.command != &ai::WexoAIVectorCommands::undo && master_of(engine_) == scene && scene->position > first)
    scene->join_steps(first, label);
  return out;
}

json WexoAIEngineTools::style(const json& a) {
  // The flat style is the body of the tool being run.
  if (!tool_) return failure("tool produced no result");
  // These two are taken out of the arguments and applied here by engine calls; the body sees what
  // remains.
  const bool blur = given(a, "blur"), blend = given(a, "blend_mode");
  const double deviation = number(a, "blur", 0);
  // Refused before the body runs, so a blur out of range changes nothing.
  if (blur && !(deviation >= 0 && deviation <= kMaxShadowBlur)) return failure("blur must be a number from 0 to 1000");
  json plain = a;
  plain.erase("blur");
  plain.erase("blend_mode");
  // Parsed without exceptions: text that is not JSON gives a discarded value, which is no object
  // and fails the next test.
  json out = json::parse(ai::WexoAITool::runBody(*tool_, plain, window_), nullptr, false);
  if (!out.is_object()) return failure("tool produced no result");
  auto ok = out.find("ok");
  // When the body did not succeed, its own answer goes back and neither blur nor blend mode is
  // applied.
  if (ok == out.end() || !ok->is_boolean() || !ok->get<bool>()) return out;
  if (blur) engine_.js_change_blur_a(deviation);
  if (blend) engine_.js_set_blend_mode_a(text(a, "blend_mode"));
  out.erase("engine");
  return out;
}

json WexoAIEngineTools::getDocument(const json& a) {
  // With strip the text comes from the engine's export call, otherwise straight from the master
  // scene.
  const std::optional<std::string> svg =
      truthy(a, "strip") ? engine_.js_get_svg_string_a() : engine_.native_model->serializeMaster();
  if (!svg) return failure("the document's source could not be read");
  return {{"ok", true}, {"svg", *svg}};
}

json WexoAIEngineTools::import(const json& a) {
  const std::string svg = text(a, "svg");
  // Counts bytes, not characters: 4 times 1048576 is 4194304.
  if (svg.size() > kMaxImportBytes) return failure("The SVG is larger than 4 MB, so it was not imported.");
  // The model's text is outside artwork: no script, and no reference to a
  // file or an address, reaches the document.
  std::string why;
  const std::optional<std::string> safe = ai::reply_svg_for_document(svg, &why);
  if (!safe) return failure(why);
  // Works on the output of the first filter, and its result is what gets pasted. Handing svg or
  // safe to pasteSVG() instead would skip this step.
  const std::string confined = svgscene::renderer::confine_artwork(*safe, platform::ReferenceScope::confined({}));
  const std::pair<double, double> page = engine_.masterDocumentSize();
  // The artwork goes to the middle of the page: 800 by 600 gives the point 400, 300. An empty list
  // means nothing was placed, so there is nothing to mirror and ok is false.
  const Nids placed = engine_.native_model->clipboard().pasteSVG(
      confined, std::nullopt, "top", std::nullopt, svgscene::Point{page.first * 0.5, page.second * 0.5},
      utilities::localized("Import SVG"));
  if (!placed.empty()) engine_.mirrorMasterAndSelectionToPage("commit");
  return {{"ok", !placed.empty()}};
}

json WexoAIEngineTools::canvasSize(const json& a) {
  const double width = number(a, "width", 0), height = number(a, "height", 0);
  // A missing or mistyped width or height reads as 0 and is refused here.
  if (!(width > 0 && height > 0 && width <= kMaxPageEdge && height <= kMaxPageEdge))
    return failure("width and height must be numbers from 1 to 1000000");
  engine_.setDocumentSize(width, height);
  // The size asked for is set first, and fitting may then change it again. The reply carries the
  // numbers asked for in both cases.
  if (truthy(a, "fit_content")) {
    Nids artwork;
    for (const WexoLayer& layer : engine_.js_get_layers_a()) {
      const Nids nids = engine_.native_model->masterSelectAllNids(layer.name);
      artwork.insert(artwork.end(), nids.begin(), nids.end());
    }
    // With no artwork, or when the fit fails, the size set above stays and the call still
    // succeeds.
    if (!artwork.empty() && engine_.native_model->geometry().pageToSelection(artwork))
      engine_.mirrorMasterAndSelectionToPage("commit");
  }
  return {{"ok", true}, {"width", echoed(a, "width")}, {"height", echoed(a, "height")}};
}

json WexoAIEngineTools::undo(const json& a) {
  const double asked = number(a, "times", 1, true);
  // Held to 1 to 20 with the fraction cut: 3.7 gives 3, 50 gives 20 and -2 gives 1. Comparing as a
  // double first keeps a huge value out of the cast.
  const std::int64_t n = asked < 1 ? 1 : asked > 20 ? 20 : static_cast<std::int64_t>(asked);
  // Whatever is not "redo" undoes.
  const bool redo = text(a, "action") == "redo";
  for (std::int64_t i = 0; i < n; ++i) {
    if (redo) {
      engine_.redoMaster();
    } else {
      engine_.js_menu_undo();
    }
  }
  return {{"ok", true}, {"action", echoed(a, "action")}, {"times", n}};
}

// A roundedrect is made from width and height, a polygon from a radius and sides, and other kinds
// become a star made from a radius and points.
json WexoAIEngineTools::shapeEx(const json& a) {
  const std::string kind = text(a, "kind");
  const double x = number(a, "x", 0), y = number(a, "y", 0);
  std::map<std::string, double> params;
  std::string made_kind = kind;
  if (kind == "roundedrect") {
    const double w = number(a, "width", 0), h = number(a, "height", 0);
    if (!(w > 0 && h > 0)) return failure("roundedrect needs width and height > 0");
    params = {{"w", w}, {"h", h}, {"rx", std::max(0.0, number(a, "corner_radius", 0))}};
  } else {
    const double r = number(a, "radius", 0);
    if (!(r > 0)) return failure(kind + " needs radius > 0");
    const bool polygon = kind == "polygon";
    if (!polygon) made_kind = "star";
    // The fraction is cut before the range test: 5.9 becomes 5, while 2.9 becomes 2 and is
    // refused.
    const double corners = std::trunc(number(a, polygon ? "sides" : "points", polygon ? 6 : 5));
    if (corners < 3 || corners > kMaxCorners)
      return failure(std::string(polygon ? "sides" : "points") + " must be a whole number from 3 to 1000");
    params = {{"r", r}, {polygon ? "sides" : "points", corners}};
    // The inner radius is half the outer one unless given: a radius of 40 gives 20.
    if (!polygon) params["r2"] = number(a, "inner_radius", r / 2);
  }
  const std::optional<std::string> nid =
      WexoSkiaEngine::createNativeShape(made_kind, engine_, params, x, y, kShapeStartAngle);
  if (!nid) return failure("create_shape_ex failed (invalid parameters?)");
  engine_.mirrorMasterAndSelectionToPage("commit");
  std::string id;
  const std::vector<const svgscene::Node*> selected = selected_nodes(engine_);
  // The id in the reply is that of the first selected node; with nothing selected, the new shape
  // is looked up by its nid.
  if (!selected.empty()) {
    id = selected.front()->attr("id");
  } else if (svgscene::Scene* scene = master_of(engine_)) {
    if (const svgscene::Node* node = scene->find(skiabridge::wexo_node_id_for_nid(scene->root, *nid)))
      id = node->attr("id");
  }
  return {{"ok", true}, {"kind", echoed(a, "kind")}, {"id", id}};
}

// The last branch takes move_to_back and also an op not named above it, so a new op needs its own
// branch ahead of that one.
json WexoAIEngineTools::editSelected(const json& a) {
  if (selected_nodes(engine_).empty()) return failure("nothing selected");
  const std::string op = text(a, "op");
  if (op == "duplicate") {
    engine_.duplicateSelection(20, 20);
  } else if (op == "group") {
    engine_.js_group_a();
  } else if (op == "ungroup") {
    engine_.js_ungroup_a();
  } else if (op == "move_to_front") {
    engine_.js_move_to_front_a();
  } else {
    engine_.js_move_to_back_a();
  }
  return {{"ok", true}};
}

json WexoAIEngineTools::align(const json& a) {
  static const std::map<std::string, std::string, std::less<>> codes = {
      {"left", "l"}, {"center", "c"}, {"right", "r"}, {"top", "t"}, {"middle", "m"}, {"bottom", "b"}};
  // The engine call takes one-letter codes. A missing or misspelt mode is not in the map and is
  // refused before the selection is looked at.
  auto code = codes.find(text(a, "mode"));
  if (code == codes.end()) return failure("mode must be left, center, right, top, middle or bottom");
  if (selected_nodes(engine_).empty()) return failure("nothing selected");
  engine_.js_align_element_a(code->second);
  return {{"ok", true}, {"mode", echoed(a, "mode")}};
}

json WexoAIEngineTools::distribute(const json& a) {
  // With two elements there is no inner one to space out between the outer pair.
  if (selected_nodes(engine_).size() < 3) return failure("distribute needs at least 3 selected elements");
  engine_.js_distribute_a(text(a, "type"));
  return {{"ok", true}, {"type", echoed(a, "type")}};
}

json WexoAIEngineTools::gradient(const json& a) {
  const std::size_t selected = selected_nodes(engine_).size();
  if (!selected) return failure("nothing selected");
  auto stops = a.find("stops");
  if (stops == a.end() || !stops->is_array() || stops->size() < 2) return failure("a gradient needs at least 2 stops");
  if (stops->size() > kMaxGradientStops) return failure("a gradient takes at most 256 stops");
  // Target and type are narrowed to two words each: an unknown target means fill and an unknown
  // type means linear.
  json request = {{"target", text(a, "target") == "stroke" ? "stroke" : "fill"},
                  {"type", text(a, "type") == "radial" ? "radial" : "linear"},
                  {"angle", number(a, "angle", 0)},
                  {"stops", json::array()}};
  for (const json& stop : *stops) {
    if (!stop.is_object()) return failure("each gradient stop needs an offset and a color");
    // A stop without an offset sits at 0 and one without a color is black. Opacity is sent just
    // when given, so the request can tell unset from 1.
    json s = {{"offset", number(stop, "offset", 0)}, {"color", text(stop, "color", "#000000")}};
    if (given(stop, "opacity")) s["opacity"] = number(stop, "opacity", 1);
    request["stops"].push_back(std::move(s));
  }
  if (!engine_.js_set_gradient_fill_a(request)) return failure("the gradient could not be applied");
  return {{"ok", true}, {"applied", selected}, {"degraded", false}};
}

json WexoAIEngineTools::pattern(const json& a) {
  const std::size_t selected = selected_nodes(engine_).size();
  if (!selected) return failure("nothing selected");
  json request = {{"target", text(a, "target") == "stroke" ? "stroke" : "fill"}};
  if (truthy(a, "tile")) request["tile"] = text(a, "tile");
  if (truthy(a, "color")) request["color"] = text(a, "color");
  if (truthy(a, "size")) request["size"] = number(a, "size", 12);
  // Tested with given() where the others use truthy(), so a background that is present but falsy
  // still goes into the request.
  if (given(a, "background")) request["background"] = text(a, "background");
  if (truthy(a, "href")) {
    request["href"] = text(a, "href");
    request["width"] = number(a, "width", 0);
    request["height"] = number(a, "height", 0);
  }
  // The call's own result is not used: a new step in the history is the proof that the paint was
  // applied.
  const std::size_t before = history_position(engine_);
  engine_.js_set_pattern_fill_a(request);
  if (history_position(engine_) == before) return failure("the pattern could not be applied");
  // The tiles repeat both ways, upright and at their size: a rotation, a
  // scale or another tiling asked for is not drawn.
  const bool degraded = truthy(a, "rotation") || (given(a, "scale") && number(a, "scale", 100) != 100) ||
                        (truthy(a, "repeat") && text(a, "repeat") != "repeat");
  // The paint was applied but differs from the one asked for when degraded is true. A scale of 100
  // does not count as a difference.
  return {{"ok", true}, {"applied", selected}, {"degraded", degraded}};
}

json WexoAIEngineTools::textStyle(const json& a) {
  // One text element in the selection is enough. Its own weight and slant stand in for whichever
  // of bold and italic is not given.
  const svgscene::Node* first_text = nullptr;
  for (const svgscene::Node* node : selected_nodes(engine_)) {
    if (svgscene::local_name(node->tag) == "text") {
      first_text = node;
      break;
    }
  }
  if (!first_text) return failure("select a <text> element first");
  json applied = json::array();
  if (given(a, "font_family")) {
    engine_.js_set_font_family_a(text(a, "font_family"));
    applied.push_back("font_family");
  }
  if (given(a, "size")) {
    const double size = number(a, "size", 0);
    if (!(size >= 1 && size <= 10000)) return failure("size must be a number from 1 to 10000");
    // The engine call takes a whole number: 12.4 becomes 12 and 12.5 becomes 13.
    engine_.js_set_font_size_a(std::llround(size));
    applied.push_back("size");
  }
  const bool bold = given(a, "bold"), italic = given(a, "italic");
  // The engine call sets both at once, so bold alone, asked for on an italic text, sends true for
  // both.
  if (bold || italic) {
    // A style not given keeps the text's own.
    engine_.js_set_font_bold_italic_a(bold ? truthy(a, "bold") : is_bold(first_text->attr("font-weight")),
                                      italic ? truthy(a, "italic") : first_text->attr("font-style") == "italic");
    if (bold) applied.push_back("bold");
    if (italic) applied.push_back("italic");
  }
  if (given(a, "anchor")) {
    engine_.js_set_text_anchor_a(text(a, "anchor"));
    applied.push_back("anchor");
  }
  if (given(a, "leading")) {
    engine_.js_set_text_leading_a(number(a, "leading", 0));
    applied.push_back("leading");
  }
  if (given(a, "tracking")) {
    engine_.js_set_text_tracking_a(number(a, "tracking", 0));
    applied.push_back("tracking");
  }
  if (given(a, "word_spacing")) {
    engine_.js_set_text_word_spacing_a(number(a, "word_spacing", 0));
    applied.push_back("word_spacing");
  }
  if (given(a, "text_case")) {
    engine_.js_set_text_case_a(text(a, "text_case"));
    applied.push_back("text_case");
  }
  if (applied.empty()) return failure("no style field given");
  return {{"ok", true}, {"applied", applied}};
}

json WexoAIEngineTools::pathfinder(const json& a) {
  static const std::vector<std::string_view> ops = {"unite",  "subtract", "intersect", "exclude", "subtract_back",
                                                    "divide", "trim",     "merge",     "crop"};
  const std::string op = text(a, "op");
  // The op is passed on as it is, so an unknown one has to be stopped here.
  if (std::find(ops.begin(), ops.end(), op) == ops.end())
    return failure("op must be one of unite, subtract, intersect, exclude, subtract_back, divide, trim, merge, crop");
  if (selected_nodes(engine_).size() < 2) return failure("pathfinder needs at least 2 selected elements");
  engine_.js_pathfinder_a(op);
  // The ids are read after the operation, so they name what it left selected, not its operands.
  return {{"ok", true}, {"op", echoed(a, "op")}, {"result_ids", selected_ids(engine_)}};
}

json WexoAIEngineTools::modifyPath(const json& a) {
  if (selected_nodes(engine_).empty()) return failure("nothing selected");
  const std::string op = text(a, "op");
  // Used by round_corners and offset. Absent, mistyped or 0 gives 5; a negative amount passes
  // unchanged.
  const double amount = number(a, "amount", 5, true);
  if (op == "smooth") {
    engine_.js_smooth_path_a();
  } else if (op == "round_corners") {
    engine_.js_round_corners_a(amount);
  } else if (op == "offset") {
    engine_.js_offset_path_a(amount, "round");
  } else if (op == "outline_stroke") {
    engine_.js_outline_stroke_a();
  } else {
    // Reached by the join op and also by an op not named above.
    engine_.js_path_join_a();
  }
  return {{"ok", true}, {"op", echoed(a, "op")}};
}

json WexoAIEngineTools::dropShadow(const json& a) {
  // Taken once up front, since the same nids name the targets of the effect and then the elements
  // to mirror.
  const Nids selection = engine_.native_model->masterSelectionNids();
  if (selection.empty()) return failure("nothing selected");
  const double blur = number(a, "blur", 3);
  if (blur < 0 || blur > kMaxShadowBlur) return failure("blur must be a number from 0 to 1000");
  const bool remove = truthy(a, "remove");
  if (!engine_.native_model->effects().dropShadow(selection, number(a, "dx", 0), number(a, "dy", 0), blur,
                                                  text(a, "color", "#000000"), number(a, "opacity", 50), remove))
    return failure("drop shadow failed (is anything selected?)");
  engine_.mirrorMasterToPage(selection);
  return {{"ok", true}, {"removed", remove}};
}

json WexoAIEngineTools::layers(const json& a) {
  const std::string op = text(a, "op");
  // A copy taken before the changes, so found stays valid while a layer is renamed or deleted
  // below.
  const std::vector<WexoLayer> known = engine_.js_get_layers_a();
  if (op == "list") {
    json list = json::array();
    for (const WexoLayer& layer : known)
      list.push_back({{"name", layer.name},
                      {"visible", layer.visible},
                      {"locked", layer.locked},
                      {"current", layer.current},
                      {"color", layer.color}});
    return {{"ok", true}, {"layers", std::move(list)}};
  }
  // list and create come first because they need no existing layer; the ops after them do.
  if (op == "create") {
    if (!engine_.js_layer_create_a(text(a, "name", "Layer"))) return failure("the layer could not be made");
    return {{"ok", true}};
  }
  const std::string name = text(a, "name");
  if (name.empty()) return failure("name required");
  auto found = std::find_if(known.begin(), known.end(), [&](const WexoLayer& l) { return l.name == name; });
  if (found == known.end()) return failure("no layer named '" + name + "' (call svg_layers with op list)");
  bool done = false;
  json out = {{"ok", true}};
  if (op == "delete") {
    done = engine_.js_layer_delete_a(name);
  } else if (op == "rename") {
    // The call sets the options as a whole, so colour, visibility and lock are passed back as they
    // were. Without new_name the name stays.
    done = engine_.js_layer_set_options_a(name, text(a, "new_name", name), found->color, found->visible,
                                          found->locked);
  } else if (op == "select") {
    done = engine_.js_layer_select_a(name);
  } else if (op == "set_locked") {
    // An explicit false unlocks; a missing, null or non-boolean value locks. given() must come
    // first, as operator[] on a const json needs the key to exist.
    const bool locked = !(given(a, "locked") && a["locked"].is_boolean() && !a["locked"].get<bool>());
    done = engine_.js_layer_set_locked_a(name, locked);
    out["locked"] = locked;
  } else {
    // The same rule: the layer is shown unless visible is false. An op not named above ends here
    // too.
    const bool visible = !(given(a, "visible") && a["visible"].is_boolean() && !a["visible"].get<bool>());
    done = engine_.js_layer_set_visible_a(name, visible);
  }
  if (!done) return failure("the layer '" + name + "' could not be changed");
  return out;
}

}  // namespace brenlow
