/*
 * Answers three kinds of JSON request about a raster window: reading or changing a smart object,
 * choosing the current tool, and setting the colour proof. Each handler lowercases an action word,
 * taken as "get" when absent, and returns a refusal as soon as a check fails, before anything is
 * changed. The smart object handler works on the RasterSession directly, while the other two reach
 * the window only through the callbacks of WexoMCPToolbox, which may be unset. Replies about a
 * tool or proof are built by reading the state back after the change, so they show what the window
 * then holds.
 */
#include "Brenlow/models/mcp/mcp_surround_tools.h"

#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "Brenlow/models/mcp/mcp_arguments.h"
#include "Brenlow/models/mcp/mcp_output_paths.h"
#include "SkiaBridge/raster-facade/layer_commands.h"
#include "SkiaBridge/raster-facade/raster_session.h"
#include "SkiaBridge/raster-facade/smart_objects.h"
#include "packages/utilities/logging/WexoDebugLog.h"

namespace brenlow {

namespace {

using json = nlohmann::json;
using skiabridge::RasterSession;

// A placed source larger than this is no file anyone placed.
constexpr std::uintmax_t kMaxSmartSourceBytes = std::uintmax_t(256) << 20;

// Describes the layer as the model holds it at the moment of the call, so a handler calls it after
// its edit. The first_name argument is the fallback for a layer whose info can no longer be read
// under this id.
json smart_object_result(const RasterSession& model, std::uint64_t id, const std::string& first_name,
                         const json& entries) {
  const skiabridge::SmartObjects& smart = model.smartObjects();
  const std::optional<skiabridge::WexoDivuzLayerInfo> info = model.layers().layerInfo(id);
  // Fetched only for its length: the reply carries a byte count, 0 when the layer has no source,
  // and never the bytes themselves.
  const std::optional<std::vector<std::uint8_t>> bytes = smart.smartObjectSource(id);
  json reply = {{"ok", true},
                {"layer_id", id},
                {"name", info ? info->name : first_name},
                {"source_name", smart.smartObjectSourceName(id)},
                {"source_path", smart.smartObjectSourcePath(id)},
                {"kind", smart.smartObjectKind(id)},
                {"bytes", bytes ? bytes->size() : 0}};
  // Laid on last, so an entry with the same key as a standard member replaces it. An empty object
  // adds nothing.
  for (auto it = entries.begin(); it != entries.end(); ++it) reply[it.key()] = it.value();
  return reply;
}

// Builds the reply for reading and for setting alike, with the whole roster each time so that a
// caller always sees the ids it may pass back. A toolbox without a currentTool callback is
// reported as holding the move tool.
json tool_report(const WexoMCPToolbox& toolbox, const json& entries) {
  const wexo_tool current = toolbox.currentTool ? toolbox.currentTool() : wexo_tool::tool_move_layer;
  json roster = json::array();
  for (wexo_tool tool : mcp_tool_roster()) {
    roster.push_back({{"id", std::string(wexo_tool_raw_value(tool))}, {"name", std::string(wexo_tool_title(tool))}});
  }
  json reply = {{"ok", true},
                {"tool", std::string(wexo_tool_raw_value(current))},
                {"name", std::string(wexo_tool_title(current))},
                {"tools", roster}};
  for (auto it = entries.begin(); it != entries.end(); ++it) reply[it.key()] = it.value();
  return reply;
}

// Sorts a preset by the prefix of its id. Searching backwards from position 0 can match only at
// the very start, so 'sys:Display P3' gives "profile", while 'film-tungsten' has neither prefix
// and gives "look".
std::string preset_kind(std::string_view id) {
  if (id.rfind("sys:", 0) == 0) return "profile";
  if (id.rfind("lut:", 0) == 0) return "film-stock";
  return "look";
}

// Reports two things that may differ: the proof the window shows (enabled, preset, title,
// custom_path) and the one the document stores (document_preset, document_enabled). Unset
// callbacks give a default state and an empty, switched-off stored pair.
json proof_report(const WexoMCPToolbox& toolbox, const json& entries) {
  const WexoLookFolders folders = WexoLookFolders::standard();
  const WexoProofState state = toolbox.proofState ? toolbox.proofState() : WexoProofState{};
  const std::pair<std::string, bool> stored = toolbox.documentProof ? toolbox.documentProof()
                                                                    : std::pair<std::string, bool>{};
  json presets = json::array();
  // Presets keep the order of lut_preset_all_cases. The id listed here is the raw value that the
  // "set" action parses back, so the two must stay the same form.
  for (WexoLUTPreset preset : lut_preset_all_cases()) {
    const std::string id(lut_preset_raw_value(preset));
    presets.push_back({{"id", id}, {"title", lut_preset_title(preset, folders)}, {"kind", preset_kind(id)}});
  }
  json reply = {{"ok", true},
                {"enabled", state.on},
                {"preset", std::string(lut_preset_raw_value(state.preset))},
                {"title", lut_preset_title(state.preset, folders)},
                {"custom_path", state.customPath},
                {"document_preset", stored.first},
                {"document_enabled", stored.second},
                {"presets", presets}};
  for (auto it = entries.begin(); it != entries.end(); ++it) reply[it.key()] = it.value();
  return reply;
}

}  // namespace

// The order matters beyond display: the list is sent in it, and a lookup by title takes the first
// match in it.
const std::vector<wexo_tool>& mcp_tool_roster() {
  using t = wexo_tool;
  // Built once, on the first call, and kept for the life of the program, so the returned reference
  // stays valid for callers.
  static const std::vector<wexo_tool> roster = {
      t::tool_move_layer,   t::tool_direct_select,   t::tool_marquee_rect,      t::tool_lasso,
      t::tool_wand,         t::tool_crop,            t::tool_straighten,        t::tool_eyedropper,
      t::tool_spot_heal,    t::tool_heal,            t::tool_paintbrush,        t::tool_pencil_raster,
      t::tool_airbrush,     t::tool_stamp,           t::tool_eraser_raster,     t::tool_gradient_raster,
      t::tool_bucket,       t::tool_blur,            t::tool_sharpen,           t::tool_smudge,
      t::tool_dodge,        t::tool_burn,            t::tool_sponge,            t::tool_line_raster,
      t::tool_rect_raster,  t::tool_rounded_rect_raster, t::tool_ellipse_raster, t::tool_polygon_raster,
      t::tool_path,         t::tool_text,            t::tool_hand,              t::tool_zoom};
  return roster;
}

// Resolves and checks the layer before it looks at the action, so a wrong layer is refused even
// for "get" or an unknown action. Without a usable id the active layer is meant.
json mcp_smart_object_tool(RasterSession& model, const json& args, const WexoMCPWindow& window) {
  const std::string action = mcp_lowered(mcp_arg_string(args, "action").value_or("get"));
  const std::uint64_t id = mcp_arg_layer_id(args, "id").value_or(model.layers().activeLayerId());
  const std::optional<skiabridge::WexoDivuzLayerInfo> info = model.layers().layerInfo(id);
  if (!info) return mcp_refusal("bq_smart_object: unknown layer id " + std::to_string(id) + ".");
  // Kind 3 is the code that mcp_layer_kind_key words as "smart_object"; the two must change
  // together. Past this check every branch may count on a smart object layer.
  if (info->kind != 3) {
    return mcp_refusal("bq_smart_object: layer " + std::to_string(id) + " (" + info->name +
                       ") is not a smart object \u2014 it is " + mcp_layer_kind_key(info->kind) +
                       ". File \u25b8 Place (bq_place) makes one out of an .svg / .pdf / .ai / .tiff.");
  }
  // Copied out before any edit, so that the reply can still name the layer if the lookup
  // afterwards finds nothing.
  const std::string first_name = info->name;
  const std::optional<std::string> path = mcp_arg_string(args, "path");
  if (action == "get") return smart_object_result(model, id, first_name, json::object());
  if (action == "export") {
    if (!path) return mcp_refusal("bq_smart_object export: `path` (where to write the source file) is required.");
    const std::optional<std::vector<std::uint8_t>> bytes = model.smartObjects().smartObjectSource(id);
    // A missing source and an empty one are refused alike, before the output path is checked or a
    // file is opened, so no empty file is left behind.
    if (!bytes || bytes->empty()) return mcp_refusal("bq_smart_object export: this layer carries no source bytes.");
    std::string reason;
    // The path goes through the shared output check, with roots derived from the document's
    // folder, or from an empty path when the window gives none. Overwriting must be asked for; on
    // refusal the reason is filled in and no file is touched.
    const std::optional<std::filesystem::path> target =
        mcp_checked_output_path(*path, mcp_output_roots(window.documentFolder ? window.documentFolder() : std::filesystem::path()),
                                mcp_arg_bool(args, "overwrite").value_or(false), &reason);
    if (!target) return mcp_refusal("bq_smart_object export: " + reason);
    // Truncating discards whatever the file held, so the stream may be opened only after the path
    // check has passed. Binary mode keeps the source bytes unchanged.
    std::ofstream out(*target, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes->data()), std::streamsize(bytes->size()));
    // Closing flushes what is still buffered, and a failure there sets the stream's fail state.
    // The test must therefore come after the close, or a disk that fills up at the end would pass
    // as success.
    out.close();
    if (!out) {
      return mcp_refusal("bq_smart_object export: " + target->string() + " could not be written \u2014 " +
                         std::generic_category().message(errno) + ". The app is sandboxed: /tmp always works.");
    }
    utilities::WexoDebugLog::log("mcp", "bq_smart_object export \u2014 " + target->filename().string());
    return smart_object_result(model, id, first_name,
                               {{"path", target->string()}, {"note", "the placed file's bytes verbatim (not a History step)"}});
  }
  if (action == "replace") {
    if (!path) return mcp_refusal("bq_smart_object replace: `path` of the new source file is required.");
    const std::filesystem::path file = mcp_expand_tilde(*path);
    // One sentence serves every way the file can fail to be read: no size, an empty file,
    // something other than a regular file, or a short read.
    const std::string unreadable = "bq_smart_object replace: " + file.string() +
                                   " could not be read. The app is sandboxed: a file outside what the user granted "
                                   "it is refused.";
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    // The error code is shared by both calls, so the result of file_size has to be tested before
    // is_regular_file overwrites it; the left-to-right order of the conditions sees to that.
    if (ec || size == 0 || !std::filesystem::is_regular_file(file, ec)) return mcp_refusal(unreadable);
    // Checked before the buffer is allocated, so the size of a named file can't force a huge
    // allocation. The limit is 256 × 1,048,576 = 268,435,456 bytes, and a file of exactly that
    // size still passes.
    if (size > kMaxSmartSourceBytes) {
      return mcp_refusal("bq_smart_object replace: " + file.string() + " is larger than 256 MB.");
    }
    std::ifstream in(file, std::ios::binary);
    std::vector<std::uint8_t> bytes(size);
    in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(size));
    // A file that shrank since its size was taken ends the read early, which sets the fail state.
    // It is refused here rather than passed on with a tail of zero bytes.
    if (!in || std::uintmax_t(in.gcount()) != size) return mcp_refusal(unreadable);
    const std::string name = file.filename().string(), full = file.string(), label = "Replace Contents";
    std::string error;
    // The path, label and error go in as pointers to locals that outlive the call. On failure the
    // handler returns before the window is told of a change, with a general sentence when the
    // model gave no reason.
    if (!model.smartObjects().replaceSmartObject(id, bytes, name, &full, &label, &error)) {
      return mcp_refusal("bq_smart_object replace: " +
                         (error.empty() ? std::string("the file is not a placeable source") : error));
    }
    // Runs only after the model accepted the new source. The undo label below is also read after
    // the replacement, so it reflects the undo stack as the step left it.
    window.changed();
    utilities::WexoDebugLog::log("mcp", "bq_smart_object replace \u2014 " + name);
    return smart_object_result(
        model, id, first_name,
        {{"step", "Replace Contents"},
         {"undo_label", model.undoLabel()},
         {"note", "the new source is RE-FITTED into the old placed quad (aspect kept, centred); undo restores bytes, "
                  "name, kind, path and placement."}});
  }
  if (action == "rasterize") {
    // The step runner builds this reply, not smart_object_result, since the call turns the layer
    // into something other than a smart object. The layer_id in it is the id the request resolved
    // to before the call.
    return mcp_facade_step("Rasterize Layer", model, {{"layer_id", id}}, [&](RasterSession& m, std::string* e) {
      return m.smartObjects().rasterizeSmartObject(id, e);
    });
  }
  // Recognised only to explain itself: the refusal names the export and replace route instead of
  // calling the action unknown.
  if (action == "edit") {
    return mcp_refusal("bq_smart_object edit: Layer \u25b8 Smart Objects \u25b8 Edit Contents opens the source in the "
                       "sibling editor and waits for a human to save it \u2014 there is no headless commit. Use "
                       "action:'export' to get the bytes, change them yourself, then action:'replace' with the new file.");
  }
  return mcp_refusal("bq_smart_object: unknown action '" + action +
                     "' \u2014 get, export, replace, rasterize or edit.");
}

// Reads or sets the toolbox selection. "get" and "list" give the same reply, because every report
// carries the roster.
json mcp_tool_tool(const json& args, const WexoMCPToolbox& toolbox) {
  const std::string action = mcp_lowered(mcp_arg_string(args, "action").value_or("get"));
  if (action == "get" || action == "list") return tool_report(toolbox, json::object());
  if (action != "set") return mcp_refusal("bq_tool: unknown action '" + action + "' \u2014 get, list or set.");
  const std::optional<std::string> name = mcp_arg_string(args, "tool");
  if (!name) {
    return mcp_refusal("bq_tool set: `tool` is required \u2014 an id from action:'list' (e.g. 'movelayer', "
                       "'marqueerect', 'bqbrush').");
  }
  // The raw id is tried first and the title shown to people second, so a title can never shadow an
  // id.
  std::optional<wexo_tool> tool = wexo_tool_from_raw(*name);
  if (!tool) {
    for (wexo_tool each : mcp_tool_roster()) {
      // Both sides are lowercased, so a title matches in any letter case, but it must match as a
      // whole.
      if (mcp_lowered(std::string(wexo_tool_title(each))) == mcp_lowered(*name)) {
        tool = each;
        break;
      }
    }
  }
  if (!tool) return mcp_refusal("bq_tool set: unknown tool '" + *name + "' \u2014 action:'list' shows the raster roster.");
  if (toolbox.selectTool) toolbox.selectTool(*tool);
  utilities::WexoDebugLog::log("mcp", "bq_tool set \u2014 " + std::string(wexo_tool_raw_value(*tool)));
  return tool_report(toolbox, {{"note", "the toolbox selection only: a tool does not touch the document until it is "
                                        "used (not a History step)."}});
}

// Reads the proof, switches it off or sets a preset. Changes are made on a local copy that reaches
// the window in a single setProofState call, after the last check, so a refused request leaves the
// proof as it was.
json mcp_proof_tool(const json& args, const WexoMCPToolbox& toolbox) {
  const std::string action = mcp_lowered(mcp_arg_string(args, "action").value_or("get"));
  if (action == "get") return proof_report(toolbox, json::object());
  // Starting from the present state keeps the fields a request doesn't name: "off" leaves the
  // preset and custom path in place, and choosing a built-in preset keeps the earlier custom path.
  WexoProofState state = toolbox.proofState ? toolbox.proofState() : WexoProofState{};
  if (action == "off") {
    state.on = false;
    if (toolbox.setProofState) toolbox.setProofState(state);
    return proof_report(toolbox, json::object());
  }
  if (action != "set") return mcp_refusal("bq_proof: unknown action '" + action + "' \u2014 get, set or off.");
  const std::optional<std::string> preset_id = mcp_arg_string(args, "preset");
  if (!preset_id) {
    return mcp_refusal("bq_proof set: `preset` is required \u2014 an id from action:'get' (e.g. 'film-tungsten', "
                       "'sys:Display P3', 'lut:\u2026', 'custom').");
  }
  const std::optional<WexoLUTPreset> preset = lut_preset_from_raw(*preset_id);
  if (!preset) return mcp_refusal("bq_proof set: unknown preset '" + *preset_id + "' \u2014 action:'get' lists them.");
  // The custom preset needs its path in the same request, even if the state already holds one. The
  // path is only stored here; the file is not opened.
  if (*preset == WexoLUTPreset::custom) {
    const std::optional<std::string> path = mcp_arg_string(args, "path");
    if (!path) return mcp_refusal("bq_proof set: the 'custom' preset needs `path`, the .cube LUT file.");
    state.customPath = *path;
  }
  state.preset = *preset;
  // Setting a preset switches the proof on unless "enabled" is false, which stores the choice
  // while leaving the proof off.
  state.on = mcp_arg_bool(args, "enabled").value_or(true);
  if (toolbox.setProofState) toolbox.setProofState(state);
  utilities::WexoDebugLog::log("mcp", "bq_proof set \u2014 " + *preset_id + " " + (state.on ? "on" : "off"));
  return proof_report(toolbox, {{"note", "a soft proof is a way of LOOKING at the document: not a pixel, not a History "
                                         "step. It is persisted in the native TIFF and marks the document edited so "
                                         "\u2318S carries it."}});
}

}  // namespace brenlow
