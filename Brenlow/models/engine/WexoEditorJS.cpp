// The page bridge's calls: texts, the no-page road and reply decoding.

#include "Brenlow/models/engine/WexoEditorJS.h"

#include <cmath>

#include "Brenlow/models/engine/page_call_text.h"
#include "packages/utilities/app-support/WexoErrorReporter.h"
#include "packages/utilities/app-support/feedback_transport.h"
#include "packages/utilities/foundation/build_info.h"
#include "packages/utilities/settings/CRPrefUIObj.h"
#include "platform/base64.h"
#include "platform/log.h"
#include "platform/main_queue.h"

namespace brenlow {

namespace pc = page_call;
using json = nlohmann::json;

namespace {

// Moves the layers to the end of the content in reverse order as one page
// undo step; fewer than two layers change nothing.
constexpr const char* kReverseLayerOrder =
    "(function(){var c=document.getElementById('svgcontent');if(!c)return;var l=[];"
    "for(var i=0;i<c.childNodes.length;i++){var n=c.childNodes[i];"
    "if(n.nodeType===1&&n.tagName==='g')l.push(n);}if(l.length<2)return;"
    "var b=new svgedit.history.BatchCommand('Reverse Layer Order');"
    "for(var j=l.length-1;j>=0;j--){var g=l[j],s=g.nextSibling;c.appendChild(g);"
    "b.addSubCommand(new svgedit.history.MoveElementCommand(g,s,c));}"
    "svgCanvas.undoMgr.addCommandToHistory(b);svgCanvas.identifyLayers();"
    "svgCanvas.call('changed',[c]);})();";

// Compares characters directly instead of using std::isspace, which depends on the locale and is
// undefined for negative char values such as UTF-8 bytes.
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Cuts toward zero: 3.9 gives 3 and -3.9 gives -3, while true gives 1. Text, null, NaN and
// infinity give 0.
std::int64_t integer_value(const json& value) {
  if (value.is_boolean()) return value.get<bool>() ? 1 : 0;
  if (value.is_number_integer()) return value.get<std::int64_t>();
  if (value.is_number_float()) {
    const double d = value.get<double>();
    // The bound of 9e18 lies below the int64 limit of about 9.22e18, so the cast cannot overflow;
    // 1e19 gives 0.
    return std::isfinite(d) && std::fabs(d) < 9e18 ? static_cast<std::int64_t>(d) : 0;
  }
  return 0;
}

}  // namespace

// ---- Evaluation ----

std::optional<json> WexoEditorJS::run_editor_jsx(const std::string& script, std::string* error) {
  // The road without a page: it is logged and reported, but error stays unset. Callers that test
  // the error text, such as run_discarding(), therefore take it as no failure.
  if (!wk_view || deallocated_jsc) {
    platform::log(platform::LogLevel::Warn, "BRIDGE", "run_editor_js missing wk");
    // Reports the bare command name, so the arguments, which may hold document text, stay out of
    // the report.
    utilities::reportDeadPath(dead_path_id(script));
    return std::nullopt;
  }
  PageReply reply = wk_view(script);
  if (reply.error) {
    // A copy for the log with line breaks turned into spaces, so that one failed call stays one
    // log line.
    std::string call = script;
    for (char& c : call) {
      if (c == '\n') c = ' ';
    }
    // A call can carry a whole document as base64, so the log keeps the first 200 bytes and adds
    // an ellipsis.
    if (call.size() > 200) call = call.substr(0, 200) + "\xE2\x80\xA6";
    platform::log(platform::LogLevel::Err, "BRIDGE", "eval error: " + *reply.error + " | js: " + call);
    if (error) *error = *reply.error;
    return std::nullopt;
  }
  return std::move(reply.value);
}

// Reduces a script to a short name for reports: " main.js_reorder('up', 1)" becomes "js_reorder",
// and "editor.moveSelected(3, 4)" stays "editor.moveSelected".
std::string WexoEditorJS::dead_path_id(std::string_view script) {
  while (!script.empty() && is_blank(script.front())) script.remove_prefix(1);
  while (!script.empty() && is_blank(script.back())) script.remove_suffix(1);
  // Cutting at the first parenthesis drops the arguments, so calls of one command share an id
  // whatever they were given.
  if (std::size_t paren = script.find('('); paren != std::string_view::npos) script = script.substr(0, paren);
  if (script.substr(0, 5) == "main.") script.remove_prefix(5);
  return std::string(script.substr(0, 80));
}

// Runs the script within this call, without the main queue. True means the page was handed the
// script, not that the script succeeded, as the reply is not looked at.
bool WexoEditorJS::eval_immediate(const std::string& script) {
  if (!wk_view || deallocated_jsc) return false;
  // Here a bridge that is not ready drops the call for good; nothing is kept for later.
  // run_editor_jsx() has no such test.
  if (!bridge_ready) {
    platform::log(platform::LogLevel::Info, "BRIDGE",
                  "bridge not ready \xE2\x86\x92 dropping immediate (menu-tracking) eval: " + script);
    return false;
  }
  wk_view(script);
  return true;
}

// Either change alone already sends later calls down the road without a page. Tasks posted earlier
// may still run afterwards and then reach no page.
void WexoEditorJS::teardown_web_view() {
  deallocated_jsc = true;
  wk_view = nullptr;
}

void WexoEditorJS::present_hex_error(const std::optional<hex_error_throws>& error) {
  if (!error) return;
  // The delegate is held weakly: if it is gone, the error is dropped without a trace.
  if (auto target = error_delegatex.lock()) target->present_hex_error(error);
}

// Success is judged by the error text, because a command may well answer with no value. error is
// written on failure and left untouched otherwise, so a caller must not read an old text in it as
// news.
bool WexoEditorJS::run_discarding(const std::string& script, std::string* error) {
  std::string failure;
  run_editor_jsx(script, &failure);
  if (failure.empty()) return true;
  if (error) *error = failure;
  return false;
}

// The fallback covers an error, a missing page and a reply that is not a string; error tells the
// first from the other two.
std::string WexoEditorJS::reply_text(const std::string& script, std::string_view fallback, std::string* error) {
  std::optional<json> value = run_editor_jsx(script, error);
  if (value && value->is_string()) return value->get<std::string>();
  return std::string(fallback);
}

// The page answers with JSON as text, which is parsed a second time here. A reply that is no
// string is replaced by the fallback, so a fallback of "{}" reads as an empty object.
std::optional<json> WexoEditorJS::reply_json(const std::string& script, std::string_view fallback,
                                             std::string* error) {
  std::string failure;
  std::optional<json> value = run_editor_jsx(script, &failure);
  if (!failure.empty()) {
    if (error) *error = failure;
    return std::nullopt;
  }
  const std::string text = value && value->is_string() ? value->get<std::string>() : std::string(fallback);
  // Parsed without exceptions. Malformed text and bare values such as 5 or "a" give an empty
  // optional, and error stays unset for them.
  json parsed = json::parse(text, nullptr, false);
  if (parsed.is_discarded() || !(parsed.is_object() || parsed.is_array())) return std::nullopt;
  return parsed;
}

// An answer of 0 can also mean an error, a missing page or a reply of another type; the error text
// tells just the first of these.
std::int64_t WexoEditorJS::reply_number(const std::string& script, std::string* error) {
  std::optional<json> value = run_editor_jsx(script, error);
  return value && (value->is_number() || value->is_boolean()) ? integer_value(*value) : 0;
}

// A number is true when it equals 1, so 2 gives false. The js_can_ queries below differ: they take
// a nonzero whole number as true.
bool WexoEditorJS::reply_bool(const std::string& script, std::string* error) {
  std::optional<json> value = run_editor_jsx(script, error);
  if (!value) return false;
  if (value->is_boolean()) return value->get<bool>();
  if (value->is_number()) return value->get<double>() == 1;
  return false;
}

// The task holds the bridge weakly, so one destroyed before its turn is skipped and not kept alive
// by the queue. The bridge must be owned by a shared_ptr, or the weak reference is empty and no
// posted task runs.
void WexoEditorJS::post(std::function<void(WexoEditorJS&)> task) {
  std::weak_ptr<WexoEditorJS> weak = weak_from_this();
  platform::main_queue_post([weak, task = std::move(task)] {
    if (auto self = weak.lock()) task(*self);
  });
}

// ---- Commands without arguments ----

std::vector<WexoLayer> WexoEditorJS::js_get_layers_a(std::string* error) {
  std::string failure;
  std::optional<json> value = run_editor_jsx("main.js_get_layers()", &failure);
  if (!failure.empty()) {
    if (error) *error = failure;
    return {};
  }
  // A reply that is no string is read as an empty list, so no layers and no page look alike; an
  // error has already returned above.
  return WexoLayer::list_from_json(value && value->is_string() ? value->get<std::string>() : "[]");
}

// The boxes are passed on in whatever length the page sent, so a caller checks the size of a box
// before it indexes into it.
std::map<std::string, std::vector<double>> WexoEditorJS::js_layer_bboxes_a(std::string* error) {
  std::map<std::string, std::vector<double>> out;
  std::optional<json> reply = reply_json("main.js_layer_bboxes()", "{}", error);
  if (!reply || !reply->is_object()) return out;
  for (auto it = reply->begin(); it != reply->end(); ++it) {
    // One malformed entry throws away the whole map, the boxes already read included, so a caller
    // does not work with half an answer.
    if (!it->is_array()) return {};
    // Makes the entry before the numbers are read, so a layer with an empty array still appears,
    // with an empty box.
    std::vector<double>& box = out[it.key()];
    for (const json& n : *it) {
      if (!n.is_number()) return {};
      box.push_back(n.get<double>());
    }
  }
  return out;
}

// Follows the rule of js_layer_bboxes_a(): one value that is no string empties the whole answer.
std::map<std::string, std::string> WexoEditorJS::js_mesh_previews_a(std::string* error) {
  std::map<std::string, std::string> out;
  std::optional<json> reply = reply_json("main.js_mesh_previews()", "{}", error);
  if (!reply || !reply->is_object()) return out;
  for (auto it = reply->begin(); it != reply->end(); ++it) {
    if (!it->is_string()) return {};
    out[it.key()] = it->get<std::string>();
  }
  return out;
}

WexoEditorJS::ClipCaps WexoEditorJS::js_clip_caps_a(std::string* error) {
  std::optional<json> reply = reply_json("main.js_clip_caps()", "{}", error);
  if (!reply || !reply->is_object()) return {};
  // The test covers members other than the two read below, so one stray text or fraction turns
  // both answers off.
  for (const json& member : *reply) {
    if (!member.is_boolean() && !member.is_number_integer()) return {};
  }
  // A missing key reads as false; true and a nonzero whole number read as true.
  auto set = [&reply](const char* key) { return reply->contains(key) && integer_value((*reply)[key]) != 0; };
  return {set("make"), set("release")};
}

WexoEditorJS::PathfinderOperands WexoEditorJS::js_pathfinder_operands_a(std::string* error) {
  std::optional<json> reply = reply_json("main.js_pathfinder_operands()", "", error);
  if (!reply || !reply->is_object()) return {};
  // More lenient than js_clip_caps_a(): a missing or mistyped member counts as 0 and the others
  // are kept. A fraction is cut, so 2.9 gives 2.
  auto number = [&reply](const char* key) -> std::int64_t {
    auto it = reply->find(key);
    return it != reply->end() && it->is_number() ? integer_value(*it) : 0;
  };
  return {number("total"), number("boolable"), number("expanded") != 0};
}

WexoEditorJS::UndoNames WexoEditorJS::js_get_undo_names_a(std::string* error) {
  std::optional<json> reply = reply_json("main.js_get_undo_names()", "{}", error);
  if (!reply || !reply->is_object()) return {};
  // Checked first because value() below throws when a key is present with another type; a missing
  // key just gives an empty name.
  for (const json& member : *reply) {
    if (!member.is_string()) return {};
  }
  return {reply->value("undo", std::string()), reply->value("redo", std::string())};
}

WexoEditorJS::OutlineStrokeOutcome WexoEditorJS::js_outline_stroke_a(std::string* error) {
  std::optional<json> reply = reply_json("main.js_outline_stroke()", "{}", error);
  if (!reply || !reply->is_object()) return {};
  // Whole numbers are required before value() reads them. A member sent as 3.0 parses as a
  // floating number, so it empties the answer; a missing one counts as 0.
  for (const json& member : *reply) {
    if (!member.is_number_integer()) return {};
  }
  return {reply->value("done", std::int64_t{0}), reply->value("skipped", std::int64_t{0})};
}

// The reply is cut to a whole number before the test, so -1 or true means yes and 0.5 means no. An
// error also means no.
bool WexoEditorJS::js_can_outline_stroke_a(std::string* error) {
  return reply_number("main.js_can_outline_stroke()", error) != 0;
}
// Read by the same rule as js_can_outline_stroke_a().
bool WexoEditorJS::js_can_reset_bounding_box_a(std::string* error) {
  return reply_number("main.js_can_reset_bounding_box()", error) != 0;
}
std::int64_t WexoEditorJS::js_make_guides_a(std::string* error) { return reply_number("main.js_make_guides()", error); }
std::int64_t WexoEditorJS::js_smooth_path_a(std::string* error) { return reply_number("main.js_smooth_path()", error); }

// Stricter than reply_number(): 3.0 gives 3, but 3.5 gives 0 where the other would cut it to 3,
// and a boolean gives 0 too.
std::int64_t WexoEditorJS::js_seed_node_ids_a(std::string* error) {
  std::optional<json> value = run_editor_jsx("main.js_seed_node_ids()", error);
  if (!value || !value->is_number()) return 0;
  if (value->is_number_integer()) return value->get<std::int64_t>();
  const double d = value->get<double>();
  // NaN fails the first test because it differs from itself; infinity passes that one and fails
  // the second.
  return d == std::trunc(d) && std::fabs(d) < 9e18 ? static_cast<std::int64_t>(d) : 0;
}

// Without a usable reply the paste goes to the canvas.
std::string WexoEditorJS::js_paste_target_a(std::string* error) {
  return reply_text("main.js_paste_target()", "canvas", error);
}

// An empty optional stands for a failed or mistyped reply, so that it is not taken for the source
// of an empty document.
std::optional<std::string> WexoEditorJS::js_get_svg_string_a(std::string* error) {
  std::optional<json> value = run_editor_jsx("main.js_get_svgstring(1)", error);
  if (value && value->is_string()) return value->get<std::string>();
  return std::nullopt;
}

// The same call with its switch at 0, and the same meaning of an empty optional.
std::optional<std::string> WexoEditorJS::js_get_svg_string_nids_a(std::string* error) {
  std::optional<json> value = run_editor_jsx("main.js_get_svgstring(0)", error);
  if (value && value->is_string()) return value->get<std::string>();
  return std::nullopt;
}

// ---- Commands with arguments ----

bool WexoEditorJS::js_layer_set_options_a(std::string_view name, std::string_view new_name, std::string_view colour,
                                          bool visible, bool locked, std::string* error) {
  // The five values go by position, and none of them can say "leave as it is": a caller that
  // changes one passes the present state of the rest.
  return run_discarding(pc::call("main.js_layer_set_options(", {pc::quoted_text(name), pc::quoted_text(new_name),
                                                                pc::quoted_text(colour), pc::switch_text(visible),
                                                                pc::switch_text(locked)}),
                        error);
}
bool WexoEditorJS::js_layer_set_locked_a(std::string_view name, bool locked, std::string* error) {
  // As with the other commands built on run_discarding(), true says that no error came back. The
  // page's own answer is dropped.
  return run_discarding(pc::call("main.js_layer_set_locked(", {pc::quoted_text(name), pc::switch_text(locked)}), error);
}
bool WexoEditorJS::js_layer_set_visible_a(std::string_view name, bool visible, std::string* error) {
  return run_discarding(pc::call("main.js_layer_set_visible(", {pc::quoted_text(name), pc::switch_text(visible)}),
                        error);
}
bool WexoEditorJS::js_layer_select_a(std::string_view name, std::string* error) {
  return run_discarding(pc::call("main.js_layer_select(", {pc::quoted_text(name)}), error);
}
bool WexoEditorJS::js_layer_create_a(std::string_view name, std::string* error) {
  return run_discarding(pc::call("main.js_layer_create(", {pc::quoted_text(name)}), error);
}
bool WexoEditorJS::js_layer_delete_a(std::string_view name, std::string* error) {
  return run_discarding(pc::call("main.js_layer_delete(", {pc::quoted_text(name)}), error);
}
// The sign of delta is kept, so the page gets a signed number of places.
bool WexoEditorJS::js_layer_move_a(std::string_view name, std::int64_t delta, std::string* error) {
  return run_discarding(pc::call("main.js_layer_move(", {pc::quoted_text(name), pc::integer(delta)}), error);
}
// Two statements in one script: selecting the layer first matters, as the canvas call works on the
// current layer. If the first throws, the second does not run.
bool WexoEditorJS::js_layer_select_all_a(std::string_view name, std::string* error) {
  return run_discarding("main.js_layer_select(" + pc::quoted_text(name) + "); svgCanvas.selectAllInCurrentLayer();",
                        error);
}
// cloneLayer() copies the current layer, so the named one has to be selected first; both
// statements travel as one script.
bool WexoEditorJS::js_layer_clone_a(std::string_view name, std::string_view new_name, std::string* error) {
  return run_discarding("main.js_layer_select(" + pc::quoted_text(name) + "); svgCanvas.cloneLayer(" +
                            pc::quoted_text(new_name) + ");",
                        error);
}
// mergeLayer() takes no name and works on the current layer, which is why the selection comes
// first.
bool WexoEditorJS::js_layer_merge_a(std::string_view name, std::string* error) {
  return run_discarding("main.js_layer_select(" + pc::quoted_text(name) + "); svgCanvas.mergeLayer();", error);
}
// An empty list counts as done and the page is not called.
bool WexoEditorJS::js_element_set_visible_a(const std::vector<std::string>& ids, bool visible, std::string* error) {
  if (ids.empty()) return true;
  return run_discarding(pc::call("main.js_element_set_visible(", {pc::quoted_list(ids), pc::switch_text(visible)}),
                        error);
}
bool WexoEditorJS::js_element_set_locked_a(const std::vector<std::string>& ids, bool locked, std::string* error) {
  if (ids.empty()) return true;
  return run_discarding(pc::call("main.js_element_set_locked(", {pc::quoted_list(ids), pc::switch_text(locked)}),
                        error);
}
// With no ids the page is not called, so the present selection stays. To clear it, use
// js_deselect_all_a().
bool WexoEditorJS::js_select_element_ids_a(const std::vector<std::string>& ids, bool flag, std::string* error) {
  if (ids.empty()) return true;
  return run_discarding(pc::call("main.js_select_element_ids(", {pc::quoted_json_text(ids), pc::flag_integer(flag)}),
                        error);
}
// The mode is quoted but not checked against a list; a caller that wants to refuse unknown words
// does so before the call.
bool WexoEditorJS::js_distribute_a(std::string_view mode, std::string* error) {
  return run_discarding(pc::call("main.js_distribute(", {pc::quoted_text(mode)}), error);
}
// Steps is sent as it comes, with zero and negative values unchecked.
bool WexoEditorJS::js_reorder_a(std::string_view direction, std::int64_t steps, std::string* error) {
  return run_discarding(pc::call("main.js_reorder(", {pc::quoted_text(direction), pc::integer(steps)}), error);
}
bool WexoEditorJS::js_set_text_anchor_a(std::string_view anchor, std::string* error) {
  return run_discarding(pc::call("main.js_set_text_anchor(", {pc::quoted_text(anchor)}), error);
}
bool WexoEditorJS::js_set_text_case_a(std::string_view mode, std::string* error) {
  return run_discarding(pc::call("main.js_set_text_case(", {pc::quoted_text(mode)}), error);
}
bool WexoEditorJS::js_set_text_tracking_a(double tracking, std::string* error) {
  return run_discarding(pc::call("main.js_set_text_tracking(", {pc::number(tracking)}), error);
}
bool WexoEditorJS::js_set_text_leading_a(double leading, std::string* error) {
  return run_discarding(pc::call("main.js_set_text_leading(", {pc::number(leading)}), error);
}
bool WexoEditorJS::js_set_text_word_spacing_a(double spacing, std::string* error) {
  return run_discarding(pc::call("main.js_set_text_word_spacing(", {pc::number(spacing)}), error);
}
// A reply that is no string, an error or a missing page gives a default result; a string is
// decoded by the result type itself.
WexoTextEditResult WexoEditorJS::js_nudge_font_size_a(double step, std::string* error) {
  std::optional<json> value = run_editor_jsx(pc::call("main.js_nudge_font_size(", {pc::number(step)}), error);
  if (!value || !value->is_string()) return {};
  return WexoTextEditResult::from_reply(value->get<std::string>());
}
bool WexoEditorJS::js_set_paint_a(std::string_view target, std::string_view paint, std::string* error) {
  return run_discarding(pc::call("main.js_set_paint(", {pc::quoted_text(target), pc::quoted_text(paint)}), error);
}
// Sends the operation through the bridge's own quoting, while js_pathfinder_ex_a() calls another
// page command and quotes with a JSON literal.
bool WexoEditorJS::js_pathfinder_a(std::string_view operation, std::string* error) {
  return run_discarding(pc::call("main.js_pathfinder(", {pc::quoted_text(operation)}), error);
}
bool WexoEditorJS::js_set_marker_a(std::string_view position, std::string_view marker, std::string* error) {
  return run_discarding(pc::call("main.js_set_marker(", {pc::quoted_text(position), pc::quoted_text(marker)}), error);
}
// The scale goes by itself, without a position, unlike the marker set by js_set_marker_a().
bool WexoEditorJS::js_set_marker_scale_a(double scale, std::string* error) {
  return run_discarding(pc::call("main.js_set_marker_scale(", {pc::number(scale)}), error);
}
bool WexoEditorJS::js_move_selected_points_a(double dx, double dy, std::string* error) {
  return run_discarding(pc::call("main.js_move_selected_points(", {pc::number(dx), pc::number(dy)}), error);
}
// Returns the page's number, cut to a whole one. 0 covers both "nothing changed" and a failed
// call, so look at error to tell them apart.
std::int64_t WexoEditorJS::js_fillet_selected_points_a(double radius, std::string* error) {
  return reply_number(pc::call("main.js_fillet_selected_points(", {pc::number(radius)}), error);
}
// The sign of distance reaches the page unchanged. The result is read as in
// js_fillet_selected_points_a().
std::int64_t WexoEditorJS::js_offset_path_a(double distance, std::string_view join, std::string* error) {
  return reply_number(pc::call("main.js_offset_path(", {pc::number(distance), pc::quoted_text(join)}), error);
}
bool WexoEditorJS::js_filter_colors_a(std::string_view filter, std::string* error) {
  return run_discarding(pc::call("main.js_filter_colors(", {pc::quoted_text(filter)}), error);
}
// Asks for an object with a string "type". The "{}" used when the reply is no string lacks it, so
// it comes out as no gradient.
std::optional<json> WexoEditorJS::js_get_gradient_fill_a(std::string_view target, std::string* error) {
  std::optional<json> reply = reply_json(pc::call("main.js_get_gradient_fill(", {pc::quoted_text(target)}), "{}", error);
  if (!reply || !reply->is_object() || !reply->contains("type") || !(*reply)["type"].is_string()) return std::nullopt;
  return reply;
}
// Here the presence of "rows" marks a mesh; its type is not checked, so a caller tests it before
// reading it as a number.
std::optional<json> WexoEditorJS::js_get_mesh_gradient_a(std::string_view target, std::string* error) {
  std::optional<json> reply = reply_json(pc::call("main.js_get_mesh_gradient(", {pc::quoted_text(target)}), "{}", error);
  if (!reply || !reply->is_object() || !reply->contains("rows")) return std::nullopt;
  return reply;
}
// The order is row, then column, then target and colour. The indexes are not checked against the
// size of the mesh.
bool WexoEditorJS::js_set_mesh_corner_color_a(std::int64_t row, std::int64_t column, std::string_view target,
                                              std::string_view colour, std::string* error) {
  return run_discarding(pc::call("main.js_set_mesh_corner_color(", {pc::integer(row), pc::integer(column),
                                                                    pc::quoted_text(target), pc::quoted_text(colour)}),
                        error);
}
// Markup is full of quotes and line breaks. Base64 text holds neither, so the document cannot end
// the string literal it travels in.
bool WexoEditorJS::js_set_svgstring_a(std::string_view svg, std::int64_t mode, std::string* error) {
  return run_discarding(pc::call("main.js_set_svgstring(", {pc::base64_text(svg), pc::integer(mode)}, ","), error);
}
// Calls the page's editor object, not main as most commands here do. A move of 0, 0 is still sent.
bool WexoEditorJS::js_move_selected_a(double dx, double dy, std::string* error) {
  return run_discarding(pc::call("editor.moveSelected(", {pc::number(dx), pc::number(dy)}), error);
}
bool WexoEditorJS::js_update_preferences_a(std::string* error) {
  json settings;
  std::string failure;
  // Settings that cannot be written as JSON are not sent; the reason goes to error and the page
  // keeps what it had.
  if (!utilities::CRPrefUIObj::shared().settings().to_json(&settings, &failure)) {
    if (error) *error = failure;
    return false;
  }
  return run_discarding(pc::call("main.js_update_preferencesx(", {pc::json_base64(settings)}), error);
}
// Returns whether the page answered with a nonzero number, so a missing page gives false here,
// where commands that discard the reply give true.
bool WexoEditorJS::js_set_image_filter_a(const json& settings, std::string* error) {
  return reply_number(pc::call("main.js_set_image_filter(", {pc::json_base64(settings)}), error) != 0;
}
// Packs the three amounts under the keys h, s and b into one JSON object; none of them is clamped
// here.
bool WexoEditorJS::js_adjust_colors_a(double hue, double saturation, double brightness, std::string* error) {
  return run_discarding(
      pc::call("main.js_adjust_colors(", {pc::json_base64(json{{"h", hue}, {"s", saturation}, {"b", brightness}})}),
      error);
}
// The object is sent as the caller built it. True means no error came back, not that the page took
// the gradient.
bool WexoEditorJS::js_set_gradient_fill_a(const json& gradient, std::string* error) {
  return run_discarding(pc::call("main.js_set_gradient_fill(", {pc::json_base64(gradient)}), error);
}
// Works as js_set_gradient_fill_a() does, so a caller that must know whether the pattern was
// applied has to look at the document.
bool WexoEditorJS::js_set_pattern_fill_a(const json& pattern, std::string* error) {
  return run_discarding(pc::call("main.js_set_pattern_fill(", {pc::json_base64(pattern)}), error);
}
// Gives back the page's own text, or the fallback when the reply is no string.
std::string WexoEditorJS::js_apply_mesh_gradient_a(const json& mesh, std::string* error) {
  return reply_text(pc::call("main.js_apply_mesh_gradient(", {pc::json_base64(mesh)}), "", error);
}
// Sends the four remembered paints as one object, for shapes and for text, fill and stroke apart.
bool WexoEditorJS::js_set_paint_memory_a(std::string* error) {
  const utilities::CRSettings& settings = utilities::CRPrefUIObj::shared().settings();
  // Starts as an object on purpose: a default json is null, and null is what would be sent if no
  // paint were set.
  json paints = json::object();
  auto add = [&paints](const char* key, const std::optional<std::string>& value) {
    // An unset paint is left out instead of being sent as null, so the page can tell "not
    // remembered" from a value.
    if (value) paints[key] = *value;
  };
  add("paint_fill_shape", settings.paint_fill_shape);
  add("paint_stroke_shape", settings.paint_stroke_shape);
  add("paint_fill_text", settings.paint_fill_text);
  add("paint_stroke_text", settings.paint_stroke_text);
  return run_discarding(pc::call("main.js_set_paint_memory(", {pc::json_base64(paints)}), error);
}
bool WexoEditorJS::js_set_colorx_a(std::string_view target, const std::optional<std::string>& hex, std::string* error) {
  // Two characters or fewer cannot hold a marker and a colour, so a missing or short text counts
  // as done and the page keeps its colour.
  if (!hex || hex->size() <= 2) return true;
  // Drops the first character without looking at it, so the text must start with its marker:
  // "#ff8800" is sent as "ff8800".
  const json record{{"type", std::string(target)}, {"newColor", hex->substr(1)}};
  return run_discarding(pc::call("main.js_set_colorx(", {pc::json_base64(record)}), error);
}
// Writes the small JSON object by hand: "left" becomes {"align":"left"}, which is then sent as
// base64.
bool WexoEditorJS::js_text_set_para_a(std::string_view alignment, std::string* error) {
  std::string escaped;
  for (char c : alignment) {
    // A quote or backslash in the alignment would otherwise end or bend the JSON string around it.
    if (c == '\\' || c == '"') escaped += '\\';
    escaped += c;
  }
  const std::string text = "{\"align\":\"" + escaped + "\"}";
  return run_discarding(pc::call("main.js_text_set_para(", {pc::quoted_text(platform::base64_encode(text))}), error);
}
// The page is asked first whether it has the command; one that lacks it answers undefined and the
// call still counts as done. The fourth argument of pc::call closes the conditional that its first
// one opens.
bool WexoEditorJS::js_set_cursor_uris_a(const std::map<std::string, std::string>& cursors, std::string* error) {
  if (cursors.empty()) return true;
  return run_discarding(
      pc::call("(main.js_set_cursor_uris ? main.js_set_cursor_uris(", {pc::json_base64(json(cursors))}, ", ",
               ") : void 0)"),
      error);
}
// Takes the same base64 road as js_set_svgstring_a(), but sends no mode.
bool WexoEditorJS::js_import_svg_a(std::string_view svg, std::string* error) {
  return run_discarding(pc::call("main.js_import_svg(", {pc::base64_text(svg)}), error);
}
bool WexoEditorJS::js_paste_smart_a(std::string_view svg, std::string_view system_svg,
                                    std::optional<bool> prefer_system, std::string* error) {
  // The last value has three states: true, false, or undefined when the caller has no preference.
  // Sending false for a missing one would lose that third state.
  return run_discarding(pc::call("main.js_paste_smart(",
                                 {pc::base64_text(svg), pc::base64_text(system_svg),
                                  prefer_system ? pc::switch_text(*prefer_system) : std::string("undefined")},
                                 ","),
                        error);
}
// A PDF is binary and may hold zero bytes. The view carries its length and base64 makes it plain
// text, so the bytes arrive whole.
bool WexoEditorJS::js_import_pdf_a(std::string_view pdf, std::int64_t page, std::string* error) {
  return run_discarding(pc::call("main.js_import_pdf(", {pc::base64_text(pdf), pc::integer(page)}), error);
}
bool WexoEditorJS::js_apply_native_move_a(const std::vector<std::string>& ids, double dx, double dy,
                                          std::string* error) {
  // Success needs a reply of true or 1. An error, a missing page or no answer gives false, so the
  // caller learns that the page did not follow the native move.
  return reply_bool(
      pc::call("main.js_apply_native_move(", {pc::page_decoded_list(ids), pc::number(dx), pc::number(dy)}), error);
}
// The angle is sent as a number with its fraction, unlike js_change_angle_a(), which takes a whole
// one. The reply is read as for the native move.
bool WexoEditorJS::js_apply_native_rotate_a(const std::vector<std::string>& ids, double angle, std::string* error) {
  return reply_bool(pc::call("main.js_apply_native_rotate(", {pc::page_decoded_list(ids), pc::number(angle)}), error);
}
bool WexoEditorJS::js_apply_native_set_attr_a(const std::vector<std::string>& ids, std::string_view name,
                                              std::string_view value, std::string* error) {
  // One name and one value go to the whole list of ids; differing values need a call each.
  return reply_bool(pc::call("main.js_apply_native_set_attr(",
                             {pc::page_decoded_list(ids), pc::quoted_text(name), pc::page_decoded_text(value)}),
                    error);
}
// The pass number is handed through unchanged. js_apply_native_text_edit_a() sends one too, so
// both calls for one edit can carry the same number.
bool WexoEditorJS::js_gpu_text_edit_begin_a(std::string_view id, std::int64_t pass, std::string* error) {
  return reply_bool(pc::call("main.js_gpu_text_edit_begin(", {pc::page_decoded_text(id), pc::integer(pass)}), error);
}
bool WexoEditorJS::js_apply_native_text_edit_a(std::string_view id, std::string_view text, std::int64_t pass,
                                               std::string* error) {
  // Order matters: id, text, pass. False means the page did not confirm the edit.
  return reply_bool(pc::call("main.js_apply_native_text_edit(",
                             {pc::page_decoded_text(id), pc::page_decoded_text(text), pc::integer(pass)}),
                    error);
}
// Ends the edit by id alone, without a pass number.
bool WexoEditorJS::js_gpu_text_edit_end_a(std::string_view id, std::string* error) {
  return reply_bool(pc::call("main.js_gpu_text_edit_end(", {pc::page_decoded_text(id)}), error);
}
// An empty list is sent too, unlike in js_select_element_ids_a(), so the page gets to see a
// selection that has become empty.
std::int64_t WexoEditorJS::js_select_by_nids_a(const std::vector<std::string>& nids, std::string* error) {
  std::optional<json> value = run_editor_jsx(pc::call("main.js_select_by_nids(", {pc::page_decoded_list(nids)}), error);
  if (!value || !value->is_number()) return 0;
  if (value->is_number_integer()) return value->get<std::int64_t>();
  const double d = value->get<double>();
  // A fraction is refused, not cut: 2.0 gives 2 and 2.5 gives 0, as in js_seed_node_ids_a().
  return d == std::trunc(d) && std::fabs(d) < 9e18 ? static_cast<std::int64_t>(d) : 0;
}
// A word other than "text" becomes "shape". As just these two fixed words can enter the script,
// plain quotes do without escaping.
bool WexoEditorJS::js_set_paint_family_a(std::string_view family, std::string* error) {
  return run_discarding(std::string("main.js_set_paint_family('") + (family == "text" ? "text" : "shape") + "')", error);
}
// A page without this command evaluates to undefined instead of throwing, so the call still counts
// as done.
bool WexoEditorJS::js_set_pixel_perfect_a(bool on, std::string* error) {
  return run_discarding("(main.js_set_pixel_perfect ? main.js_set_pixel_perfect(" + pc::flag_integer(on) + ") : void 0)",
                        error);
}
// Guarded like the pixel-perfect switch, though the value is written with the other helper; keep
// each call with its own form.
bool WexoEditorJS::js_set_native_rulers_a(bool on, std::string* error) {
  return run_discarding("(main.js_set_native_rulers ? main.js_set_native_rulers(" + pc::switch_text(on) + ") : void 0)",
                        error);
}
// Asks for the function on window before calling it, since naming an undeclared function would
// throw in the page.
bool WexoEditorJS::js_wexo_debug_a(std::string_view line, std::string* error) {
  std::string quoted = pc::preview_text(line);
  return run_discarding("(window.wexo_debug ? wexo_debug(" + quoted + ") : 0)", error);
}
// Sets a plain page variable. The empty catch keeps a failed assignment from coming back as an
// error, so true does not prove the switch was set.
bool WexoEditorJS::js_set_diagnostics_enabled_a(bool on, std::string* error) {
  return run_discarding("try{window.wexo_diag_enabled=" + pc::switch_text(on) + "}catch(_){}", error);
}
bool WexoEditorJS::js_set_host_name_a(std::string_view host, std::string* error) {
  const std::string repo(utilities::build_info_value("KorviSourceRepository").value_or(""));
  // Sets host name, build type and repository in that order inside one try: if one assignment
  // throws, the later ones are skipped and the bridge sees no error.
  return run_discarding("try{window.wexo_host_name=" + pc::quoted_text(host) + ";window.wexo_build_type=" +
                            pc::quoted_text(utilities::feedbackBuildChannel()) + ";window.wexo_repo=" +
                            pc::quoted_text(repo) + "}catch(_){}",
                        error);
}

// ---- Panel commands ----

bool WexoEditorJS::js_set_compact_mode_a(std::int64_t mode, std::string* error) {
  return run_discarding(pc::call("main.js_set_compact_mode(", {pc::integer(mode)}), error);
}
bool WexoEditorJS::js_set_scale_strokes_a(bool on, std::string* error) {
  return run_discarding(pc::call("main.js_set_scale_strokes(", {pc::switch_text(on)}), error);
}
bool WexoEditorJS::js_set_transform_pattern_tiles_a(bool on, std::string* error) {
  return run_discarding(pc::call("main.js_set_transform_pattern_tiles(", {pc::switch_text(on)}), error);
}
// Sends the alignment as given; the page's codes are for the caller to know.
bool WexoEditorJS::js_align_element_a(std::string_view alignment, std::string* error) {
  return run_discarding(pc::call("main.js_align_element(", {pc::quoted_text(alignment)}), error);
}
// Takes whole angles, so a caller with a fraction decides itself how to round.
bool WexoEditorJS::js_change_angle_a(std::int64_t angle, std::string* error) {
  return run_discarding(pc::call("main.js_change_angle(", {pc::integer(angle)}), error);
}
// The blur keeps its fraction, and its range is not checked here.
bool WexoEditorJS::js_change_blur_a(double blur, std::string* error) {
  return run_discarding(pc::call("main.js_change_blur(", {pc::number(blur)}), error);
}
// The attribute name goes by position before its value and the flag. js_change_size_a() sends true
// for the flag with both of its attributes.
bool WexoEditorJS::js_change_attribute_a(std::string_view name, double value, bool flag, std::string* error) {
  return run_discarding(
      pc::call("main.js_change_attribute(", {pc::quoted_text(name), pc::number(value), pc::switch_text(flag)}), error);
}
bool WexoEditorJS::js_set_segtype_a(std::int64_t type, std::string* error) {
  return run_discarding(pc::call("main.js_set_segtype(", {pc::quoted_integer(type)}), error);
}
bool WexoEditorJS::js_change_stroke_style_a(std::string_view style, std::string* error) {
  return run_discarding(pc::call("main.js_change_stroke_style(", {pc::quoted_text(style)}), error);
}
// The value travels as text, so this fits attributes that are not numeric; js_change_attribute_a()
// is the one for numbers.
bool WexoEditorJS::js_set_stroke_attr_a(std::string_view name, std::string_view value, std::string* error) {
  return run_discarding(pc::call("main.js_set_stroke_attr(", {pc::quoted_text(name), pc::quoted_text(value)}), error);
}
bool WexoEditorJS::js_set_nonscaling_stroke_a(bool on, std::string* error) {
  return run_discarding(pc::call("main.js_set_nonscaling_stroke(", {pc::switch_text(on)}), error);
}
bool WexoEditorJS::js_set_blend_mode_a(std::string_view mode, std::string* error) {
  return run_discarding(pc::call("main.js_set_blend_mode(", {pc::quoted_text(mode)}), error);
}
bool WexoEditorJS::js_set_font_family_a(std::string_view family, std::string* error) {
  return run_discarding(pc::call("main.js_set_font_family(", {pc::quoted_text(family)}), error);
}
// A whole size; fractions have to be rounded before the call. js_nudge_font_size_a() takes a step
// with a fraction.
bool WexoEditorJS::js_set_font_size_a(std::int64_t size, std::string* error) {
  return run_discarding(pc::call("main.js_set_font_size(", {pc::integer(size)}), error);
}
// Sets both states at once. To change one, pass the other as it is now, or it will be switched off
// or on with it.
bool WexoEditorJS::js_set_font_bold_italic_a(bool bold, bool italic, std::string* error) {
  return run_discarding(pc::call("main.js_set_font_bold_italic(", {pc::switch_text(bold), pc::switch_text(italic)}, ","),
                        error);
}
// Opens an undo group under this label. Pair it with an end_undo(), which is a posted call and so
// does not run within this one.
bool WexoEditorJS::js_begin_undo_a(std::string_view label, std::string* error) {
  return run_discarding(pc::call("main.js_begin_undo(", {pc::quoted_text(label)}), error);
}
bool WexoEditorJS::js_deselect_all_a(std::string* error) { return run_discarding("main.js_deselect_all()", error); }
bool WexoEditorJS::js_move_up_a(std::string* error) { return run_discarding("main.js_move_up()", error); }
bool WexoEditorJS::js_move_down_a(std::string* error) { return run_discarding("main.js_move_down()", error); }
bool WexoEditorJS::js_sync_selection_color_a(std::string* error) {
  return run_discarding("main.js_sync_selection_color()", error);
}
// Calls the canvas directly, with no layer selected first, as the merge takes in the whole
// drawing.
bool WexoEditorJS::js_merge_all_layers_a(std::string* error) {
  return run_discarding("svgCanvas.mergeAllLayers();", error);
}
// For layers A, B, C the script appends C, then B, then A, which leaves C, B, A. It notes the old
// next sibling before each move, since undo needs it to put the layer back.
bool WexoEditorJS::js_reverse_layer_order_a(std::string* error) { return run_discarding(kReverseLayerOrder, error); }
bool WexoEditorJS::js_change_size_a(double width, double height, std::string* error) {
  // Two page calls in a row. If the width fails, the height is not sent and error holds the first
  // message; if the height fails, the new width stays.
  return js_change_attribute_a("width", width, true, error) && js_change_attribute_a("height", height, true, error);
}

// ---- Immediate and posted calls ----

void WexoEditorJS::js_font_preview_begin_now() { eval_immediate("main.js_font_preview_begin()"); }
// Goes straight to the page instead of through post(), so the preview can follow a menu while it
// is being tracked. If the bridge is not ready, this family is simply not previewed.
void WexoEditorJS::js_font_preview_apply_now(std::string_view family) {
  eval_immediate("main.js_font_preview_apply(" + pc::preview_text(family) + ")");
}
void WexoEditorJS::js_font_preview_end_now(const std::optional<std::string>& family) {
  // Without a family the page gets an empty script string, so it is still told that the preview is
  // over.
  eval_immediate("main.js_font_preview_end(" + (family ? pc::preview_text(*family) : std::string("''")) + ")");
}

// From here on the calls are posted: they return at once, run later on the main queue and have no
// way to report an error to the caller. A failure still reaches the log through run_editor_jsx().
void WexoEditorJS::menuUndo() { post([](WexoEditorJS& b) { b.run_discarding("main.js_menu_undo()", nullptr); }); }
void WexoEditorJS::menuRedo() { post([](WexoEditorJS& b) { b.run_discarding("main.js_menu_redo()", nullptr); }); }
// Has a counterpart in paint_preview_end(); both are posted.
void WexoEditorJS::paint_preview_begin() {
  post([](WexoEditorJS& b) { b.run_discarding("main.js_paint_preview_begin()", nullptr); });
}
// The flag is copied into the task, so it holds the state at the time of the call, not of the run.
void WexoEditorJS::paint_preview_end(bool committed) {
  post([committed](WexoEditorJS& b) {
    b.run_discarding("main.js_paint_preview_end(" + pc::switch_text(committed) + ")", nullptr);
  });
}
// The label is moved into the task, because js_begin_undo_a() takes a view and the text must live
// until the task runs.
void WexoEditorJS::begin_undo(std::string label) {
  post([label = std::move(label)](WexoEditorJS& b) { b.js_begin_undo_a(label); });
}
// Closes the group opened by begin_undo(). Posting both keeps the pair on the same road as the
// posted edits between them.
void WexoEditorJS::end_undo() { post([](WexoEditorJS& b) { b.run_discarding("main.js_end_undo()", nullptr); }); }
// The task owns the name for the same reason as begin_undo() owns its label; capturing a view
// would leave it dangling.
void WexoEditorJS::change_attribute(std::string name, double value, bool flag) {
  post([name = std::move(name), value, flag](WexoEditorJS& b) { b.js_change_attribute_a(name, value, flag); });
}
void WexoEditorJS::change_angle(std::int64_t angle) { post([angle](WexoEditorJS& b) { b.js_change_angle_a(angle); }); }
void WexoEditorJS::change_blur(double blur) { post([blur](WexoEditorJS& b) { b.js_change_blur_a(blur); }); }
// Returns before the alignment has happened, so the document must not be read for its result right
// after this call.
void WexoEditorJS::align_element(std::string alignment) {
  post([alignment = std::move(alignment)](WexoEditorJS& b) { b.js_align_element_a(alignment); });
}
void WexoEditorJS::distribute(std::string mode) {
  post([mode = std::move(mode)](WexoEditorJS& b) { b.js_distribute_a(mode); });
}
void WexoEditorJS::change_stroke_style(std::string style) {
  post([style = std::move(style)](WexoEditorJS& b) { b.js_change_stroke_style_a(style); });
}
void WexoEditorJS::set_text_anchor(std::string anchor) {
  post([anchor = std::move(anchor)](WexoEditorJS& b) { b.js_set_text_anchor_a(anchor); });
}
// Both texts are owned by the task and lent as views when it runs.
void WexoEditorJS::set_stroke_attr(std::string name, std::string value) {
  post([name = std::move(name), value = std::move(value)](WexoEditorJS& b) { b.js_set_stroke_attr_a(name, value); });
}
// The alignment is stored as a data attribute through the common stroke setter, so it is posted
// just once, in there.
void WexoEditorJS::set_stroke_align(std::string alignment) {
  set_stroke_attr("data-wexo-stroke-align", std::move(alignment));
}
void WexoEditorJS::set_marker(std::string position, std::string marker) {
  // Position and marker are captured together, so a later call cannot mix its marker with this
  // position.
  post([position = std::move(position), marker = std::move(marker)](WexoEditorJS& b) {
    b.js_set_marker_a(position, marker);
  });
}
void WexoEditorJS::set_marker_scale(double scale) {
  post([scale](WexoEditorJS& b) { b.js_set_marker_scale_a(scale); });
}
void WexoEditorJS::set_blend_mode(std::string mode) {
  post([mode = std::move(mode)](WexoEditorJS& b) { b.js_set_blend_mode_a(mode); });
}
void WexoEditorJS::set_nonscaling_stroke(bool on) { post([on](WexoEditorJS& b) { b.js_set_nonscaling_stroke_a(on); }); }
void WexoEditorJS::set_scale_strokes(bool on) { post([on](WexoEditorJS& b) { b.js_set_scale_strokes_a(on); }); }
void WexoEditorJS::switch_paint() { post([](WexoEditorJS& b) { b.run_discarding("main.js_switch_paint()", nullptr); }); }
// Target and paint stay together in one task, as with set_marker().
void WexoEditorJS::set_paint(std::string target, std::string paint) {
  post([target = std::move(target), paint = std::move(paint)](WexoEditorJS& b) { b.js_set_paint_a(target, paint); });
}
void WexoEditorJS::set_segtype(std::int64_t type) { post([type](WexoEditorJS& b) { b.js_set_segtype_a(type); }); }
void WexoEditorJS::set_font_family(std::string family) {
  post([family = std::move(family)](WexoEditorJS& b) { b.js_set_font_family_a(family); });
}
void WexoEditorJS::set_font_size(std::int64_t size) { post([size](WexoEditorJS& b) { b.js_set_font_size_a(size); }); }
// The edit result that js_nudge_font_size_a() returns is dropped here; call that one directly when
// the new size is needed.
void WexoEditorJS::nudge_font_size(double step) { post([step](WexoEditorJS& b) { b.js_nudge_font_size_a(step); }); }
// Carries both states, so the caller passes the one it does not mean to change as well.
void WexoEditorJS::set_font_bold_italic(bool bold, bool italic) {
  post([bold, italic](WexoEditorJS& b) { b.js_set_font_bold_italic_a(bold, italic); });
}
// Acts on whatever nodes are selected when the task runs, which may differ from those selected at
// the call.
void WexoEditorJS::node_clone() { post([](WexoEditorJS& b) { b.run_discarding("main.js_node_clone()", nullptr); }); }
void WexoEditorJS::node_delete() { post([](WexoEditorJS& b) { b.run_discarding("main.js_node_delete()", nullptr); }); }
// One command for both directions; no argument says which is wanted.
void WexoEditorJS::open_close_path() {
  post([](WexoEditorJS& b) { b.run_discarding("main.js_open_close_path()", nullptr); });
}

}  // namespace brenlow
