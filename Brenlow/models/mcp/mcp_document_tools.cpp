/*
 * Reports the state of a raster document as JSON and moves the document through its undo history.
 * The writer templates walk the session and hand each member to a sink, `out`, so one traversal
 * can fill a JSON tree or produce text directly. Queries take the session as const, while undo,
 * redo and the history jump change it and then run a callback supplied by the caller. Replies to a
 * move are built after that callback from fresh reads of the session, so they describe the state
 * reached, not the one requested.
 */
#include "Brenlow/models/mcp/mcp_document_tools.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <optional>
#include <vector>

#include "Brenlow/models/mcp/mcp_arguments.h"
#include "Brenlow/models/mcp/mcp_json_out.h"
#include "Brenlow/models/mcp/mcp_tool_common.h"
#include "SkiaBridge/raster-facade/raster_session.h"
#include "SkiaBridge/raster-facade/selection_job.h"
#include "SkiaBridge/raster-facade/paths_job.h"
#include "SkiaBridge/raster-facade/filters_job.h"
#include "SkiaBridge/raster-facade/channels_and_masks.h"
#include "SkiaBridge/raster-facade/layer_commands.h"
#include "packages/utilities/logging/WexoDebugLog.h"

namespace brenlow {

namespace {

using json = nlohmann::json;

// The cast to unsigned char is needed because std::tolower is undefined for negative values, which
// a plain char holding a UTF-8 byte can have.
std::string lowered(std::string text) {
  for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// An empty vector still yields an empty array, so the key written before it always has a value.
template <class Out>
void write_strings(Out& out, const std::vector<std::string>& texts) {
  out.array();
  for (const std::string& text : texts) out.value(text);
  out.end();
}

// Writes a value only. Inside an object the caller has to call key() first, as the layer records
// do for "bounds".
template <class Out>
void write_rect(Out& out, double x, double y, double width, double height) {
  out.object();
  out.member("height", height);
  out.member("width", width);
  out.member("x", x);
  out.member("y", y);
  out.end();
}

// Members in the order of their keys: the text end writes them as they come.
template <class Out>
void write_layer_records(Out& out, const skiabridge::RasterSession& model) {
  // nlohmann::json keeps object keys sorted, so a new member belongs at its alphabetical place;
  // otherwise the text form and the dumped tree would differ in order.
  out.array();
  for (const skiabridge::WexoDivuzLayerInfo& info : model.layers().layerTree()) {
    out.object();
    out.member("active", info.isActive);
    out.member("blend", info.blendKey);
    out.key("bounds");
    write_rect(out, info.x, info.y, info.width, info.height);
    out.member("clip_to_below", info.clipToBelow);
    out.member("depth", info.depth);
    out.member("effectively_visible", info.effectivelyVisible);
    out.member("has_mask", info.hasMask);
    out.member("id", info.layerId);
    out.member("index", info.index);
    out.member("is_background", info.isBackground);
    out.member("kind", mcp_layer_kind_key(info.kind));
    out.member("locked", info.locked);
    out.member("mask_enabled", info.maskEnabled);
    out.member("name", info.name);
    out.member("opacity", info.opacity);
    out.member("parent_id", info.parentId);
    out.member("visible", info.visible);
    out.end();
  }
  out.end();
}

// Follows the same sorted key order as the layer records.
template <class Out>
void write_channel_records(Out& out, const skiabridge::RasterSession& model) {
  out.array();
  for (const skiabridge::WexoDivuzChannelInfo& info : model.channelsAndMasks().channels()) {
    out.object();
    out.member("active", info.isActive);
    out.member("alpha", info.isAlpha);
    out.member("composite", info.isComposite);
    out.member("name", info.name);
    out.member("plane_index", info.planeIndex);
    out.member("row", info.row);
    out.member("visible", info.visible);
    out.end();
  }
  out.end();
}

// The single source of both the tree and the text description. Keys compare byte by byte:
// "channel_count" precedes "channels" because '_' sorts before 's'.
template <class Out>
void write_description(Out& out, const skiabridge::RasterSession& model, const WexoMCPDocumentFacts& facts,
                       const json& args) {
  const std::uint64_t active_id = model.layers().activeLayerId();
  // An id of 0 means that no layer is active, so the lookup is skipped; the kind then reads "none"
  // and the name is empty. The same happens when the lookup finds no layer.
  const std::optional<skiabridge::WexoDivuzLayerInfo> active =
      active_id != 0 ? model.layers().layerInfo(active_id) : std::nullopt;
  // Read once and used for both "has_selection" and "selection_bounds", so the two cannot
  // contradict each other within a reply.
  const bool selected = model.selection().hasSelection();
  out.object();
  out.member("active_channel", model.channelsAndMasks().activeChannel());
  out.member("active_layer_id", active_id);
  out.member("active_layer_kind", active ? mcp_layer_kind_key(active->kind) : std::string("none"));
  out.member("active_layer_name", active ? model.activeLayerName() : std::string());
  out.member("alpha_channel_count", model.alphaChannelCount());
  out.key("blend_keys");
  write_strings(out, skiabridge::LayerCommands::blendKeys());
  out.member("can_redo", model.canRedo());
  out.member("can_undo", model.canUndo());
  out.member("channel_count", model.channelCount());
  out.key("channels");
  write_channel_records(out, model);
  // The size appears under two pairs of names: "cols" equals "width" and "rows" equals "height".
  // Change them together.
  out.member("cols", model.cols());
  out.member("dirty", model.isDirty());
  out.member("dpi", model.dpi());
  out.member("has_paths", model.pathsJob().hasPaths());
  out.member("has_selection", selected);
  out.member("height", model.rows());
  // When the flag is missing the history is included. With false the key is left out entirely
  // rather than written as an empty list.
  if (mcp_arg_bool(args, "include_history").value_or(true)) {
    out.key("history");
    write_strings(out, model.historyLabels());
  }
  out.member("last_filter", model.filters().lastFilterId());
  out.member("layer_count", model.layerCount());
  out.key("layers");
  write_layer_records(out, model);
  out.member("mode", mcp_mode_key(model.mode()));
  out.member("mode_depth", model.modeDepthLabel());
  out.member("mode_name", model.modeName());
  out.member("name", facts.name.empty() ? std::string("Untitled") : facts.name);
  out.member("ok", true);
  out.member("path", facts.path);
  out.member("quick_mask", model.quickMaskActive());
  out.member("redo_label", model.redoLabel());
  out.member("rows", model.rows());
  // The key is written in either case, with null for no selection, so a reader can rely on its
  // presence.
  out.key("selection_bounds");
  if (selected) {
    const skiabridge::WexoDivuzRect bounds = model.selection().selectionBounds();
    write_rect(out, bounds.x, bounds.y, bounds.width, bounds.height);
  } else {
    out.value(nullptr);
  }
  out.member("selection_is_rect", model.selection().isRectSelection());
  out.member("selection_is_whole_image", model.selection().isWholeImageSelection());
  out.member("summary", model.summary());
  out.member("undo_cursor", model.undoCursor());
  out.member("undo_label", model.undoLabel());
  out.member("visible_layer_count", model.visibleLayerCount());
  out.member("width", model.cols());
  out.end();
}

// The sink is built on `tree` and fills it while `write` runs; both live in this frame, and the
// finished tree is returned by value.
template <class Write>
json as_tree(const Write& write) {
  json tree;
  WexoMCPJsonTree out(tree);
  write(out);
  return tree;
}

}  // namespace

json mcp_layer_records(const skiabridge::RasterSession& model) {
  return as_tree([&](WexoMCPJsonTree& out) { write_layer_records(out, model); });
}

json mcp_channel_records(const skiabridge::RasterSession& model) {
  return as_tree([&](WexoMCPJsonTree& out) { write_channel_records(out, model); });
}

namespace {

// Starts from the full history description and lays `added` over it, replacing a key of the same
// name. `added` has to be an object, since key() throws on an array's iterator.
json history_with(const skiabridge::RasterSession& model, const json& added) {
  json reply = mcp_history_description(model);
  for (auto it = added.begin(); it != added.end(); ++it) reply[it.key()] = it.value();
  return reply;
}

}  // namespace

json mcp_describe_document(const skiabridge::RasterSession& model, const WexoMCPDocumentFacts& facts,
                           const json& args) {
  return as_tree([&](WexoMCPJsonTree& out) { write_description(out, model, facts, args); });
}

std::string mcp_describe_document_text(const skiabridge::RasterSession& model, const WexoMCPDocumentFacts& facts,
                                       const json& args) {
  WexoMCPJsonText out;
  write_description(out, model, facts, args);
  return out.take();
}

// "count" is also the highest index that "goto" accepts, because both come from the size of
// historyLabels().
json mcp_history_description(const skiabridge::RasterSession& model) {
  const std::vector<std::string> steps = model.historyLabels();
  return {{"ok", true},
          {"cursor", model.undoCursor()},
          {"steps", steps},
          {"count", steps.size()},
          {"can_undo", model.canUndo()},
          {"can_redo", model.canRedo()},
          {"undo_label", model.undoLabel()},
          {"redo_label", model.redoLabel()},
          {"dirty", model.isDirty()}};
}

json mcp_undo_redo(skiabridge::RasterSession& model, const json& args, bool redo,
                   const std::function<void()>& sync_canvas) {
  // Out-of-range requests are clamped, not refused: 0 becomes 1 and 200 becomes 50.
  const std::int64_t times = std::clamp<std::int64_t>(mcp_arg_int(args, "times").value_or(1), 1, 50);
  json done = json::array();
  for (std::int64_t i = 0; i < times; ++i) {
    // The label has to be read before the move, since afterwards the model's undo or redo label
    // belongs to a different step.
    const std::string label = redo ? model.redoLabel() : model.undoLabel();
    // A refusal ends the loop without an error. Asking for 5 steps when only 2 can be undone
    // returns ok with a count of 2.
    if (!(redo ? model.redo() : model.undo())) break;
    done.push_back(label.empty() ? std::string("(unlabelled)") : label);
  }
  // Runs even when no step was taken, and before the reply is put together.
  if (sync_canvas) sync_canvas();
  return {{"ok", true},
          {"steps", done},
          {"count", done.size()},
          {"can_undo", model.canUndo()},
          {"can_redo", model.canRedo()},
          {"undo_label", model.undoLabel()},
          {"redo_label", model.redoLabel()},
          {"width", model.cols()},
          {"height", model.rows()}};
}

// "get" and "list" only read. "goto" checks its index before touching the model, and each failure
// returns ok false with an explanation.
json mcp_history_tool(skiabridge::RasterSession& model, const json& args,
                      const std::function<void()>& document_did_change) {
  const std::string action = lowered(mcp_arg_string(args, "action").value_or("get"));
  if (action == "get" || action == "list") {
    return history_with(model, {{"note", "cursor 0 = the initial state (before the first step); cursor n = after step "
                                         "n of `steps`."}});
  }
  if (action != "goto") {
    return {{"ok", false}, {"error", "bq_history: unknown action '" + action + "' \u2014 get or goto."}};
  }
  const std::optional<std::int64_t> index = mcp_arg_int(args, "index");
  if (!index) {
    return {{"ok", false},
            {"error", "bq_history goto: `index` is required \u2014 0 = the initial state, n = after the n-th step (see "
                      "action:'get')."}};
  }
  const std::int64_t count = std::int64_t(model.historyLabels().size());
  // Both ends are valid, as the initial state is a position too: with 3 steps the indexes 0, 1, 2
  // and 3 are accepted, and 4 is refused.
  if (*index < 0 || *index > count) {
    return {{"ok", false},
            {"error", "bq_history goto: index " + std::to_string(*index) + " is out of range (0\u2026" +
                          std::to_string(count) + ")."}};
  }
  // Kept for comparison because a successful jump may land where the document already was; only a
  // changed cursor triggers the callback and the "step" member.
  const std::int64_t before = model.undoCursor();
  if (!model.historyJumpTo(*index)) {
    return {{"ok", false},
            {"error", "bq_history goto: the jump was refused (a History step is open, or there is nothing to move to)."}};
  }
  const bool moved = model.undoCursor() != before;
  if (moved && document_did_change) document_did_change();
  utilities::WexoDebugLog::log("mcp", "bq_history goto " + std::to_string(*index) + " \u2014 " + model.undoLabel());
  json added = {{"note", "the document is at that state now \u2014 undoing and redoing as needed, the History palette's "
                         "own click."}};
  // A jump to the state the document is already in changes nothing.
  if (moved) added["step"] = "Jump";
  return history_with(model, added);
}

}  // namespace brenlow
