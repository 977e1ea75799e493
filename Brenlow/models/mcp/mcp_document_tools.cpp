#include "Brenlow/models/mcp/mcp_document_tools.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <optional>
#include <vector>

#include "Brenlow/models/mcp/mcp_arguments.h"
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

std::string lowered(std::string text) {
  for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

json mcp_layer_records(const skiabridge::RasterSession& model) {
  json layers = json::array();
  for (const skiabridge::WexoDivuzLayerInfo& info : model.layers().layerTree()) {
    // Member by member: a braced list builds every pair as a temporary
    // array before the object, each one more allocation an answer waits on.
    json& record = layers.emplace_back(json::object());
    record["id"] = info.layerId;
    record["parent_id"] = info.parentId;
    record["index"] = info.index;
    record["depth"] = info.depth;
    record["name"] = info.name;
    record["kind"] = mcp_layer_kind_key(info.kind);
    record["visible"] = info.visible;
    record["effectively_visible"] = info.effectivelyVisible;
    record["locked"] = info.locked;
    record["opacity"] = info.opacity;
    record["blend"] = info.blendKey;
    record["clip_to_below"] = info.clipToBelow;
    record["has_mask"] = info.hasMask;
    record["mask_enabled"] = info.maskEnabled;
    record["is_background"] = info.isBackground;
    record["active"] = info.isActive;
    record["bounds"] = mcp_rect_result(info.x, info.y, info.width, info.height);
  }
  return layers;
}

json mcp_channel_records(const skiabridge::RasterSession& model) {
  json channels = json::array();
  for (const skiabridge::WexoDivuzChannelInfo& info : model.channelsAndMasks().channels()) {
    json& record = channels.emplace_back(json::object());
    record["row"] = info.row;
    record["name"] = info.name;
    record["composite"] = info.isComposite;
    record["alpha"] = info.isAlpha;
    record["plane_index"] = info.planeIndex;
    record["visible"] = info.visible;
    record["active"] = info.isActive;
  }
  return channels;
}

namespace {

json history_with(const skiabridge::RasterSession& model, const json& added) {
  json reply = mcp_history_description(model);
  for (auto it = added.begin(); it != added.end(); ++it) reply[it.key()] = it.value();
  return reply;
}

}  // namespace

json mcp_describe_document(const skiabridge::RasterSession& model, const WexoMCPDocumentFacts& facts,
                           const json& args) {
  json reply = json::object();
  reply["ok"] = true;
  reply["name"] = facts.name.empty() ? std::string("Untitled") : facts.name;
  reply["path"] = facts.path;
  reply["mode"] = mcp_mode_key(model.mode());
  reply["mode_name"] = model.modeName();
  reply["mode_depth"] = model.modeDepthLabel();
  reply["rows"] = model.rows();
  reply["cols"] = model.cols();
  reply["width"] = model.cols();
  reply["height"] = model.rows();
  reply["dpi"] = model.dpi();
  reply["summary"] = model.summary();
  reply["layer_count"] = model.layerCount();
  reply["visible_layer_count"] = model.visibleLayerCount();
  reply["active_layer_id"] = model.layers().activeLayerId();
  const std::optional<skiabridge::WexoDivuzLayerInfo> active =
      model.layers().activeLayerId() != 0 ? model.layers().layerInfo(model.layers().activeLayerId()) : std::nullopt;
  reply["active_layer_name"] = active ? model.activeLayerName() : std::string();
  reply["active_layer_kind"] = active ? mcp_layer_kind_key(active->kind) : std::string("none");
  reply["layers"] = mcp_layer_records(model);
  reply["channel_count"] = model.channelCount();
  reply["alpha_channel_count"] = model.alphaChannelCount();
  reply["channels"] = mcp_channel_records(model);
  reply["active_channel"] = model.channelsAndMasks().activeChannel();
  reply["quick_mask"] = model.quickMaskActive();
  reply["has_selection"] = model.selection().hasSelection();
  reply["selection_is_rect"] = model.selection().isRectSelection();
  reply["selection_is_whole_image"] = model.selection().isWholeImageSelection();
  if (model.selection().hasSelection()) {
    const skiabridge::WexoDivuzRect bounds = model.selection().selectionBounds();
    reply["selection_bounds"] = mcp_rect_result(bounds.x, bounds.y, bounds.width, bounds.height);
  } else {
    reply["selection_bounds"] = nullptr;
  }
  reply["has_paths"] = model.pathsJob().hasPaths();
  reply["can_undo"] = model.canUndo();
  reply["can_redo"] = model.canRedo();
  reply["undo_label"] = model.undoLabel();
  reply["redo_label"] = model.redoLabel();
  reply["undo_cursor"] = model.undoCursor();
  reply["dirty"] = model.isDirty();
  reply["last_filter"] = model.filters().lastFilterId();
  reply["blend_keys"] = skiabridge::LayerCommands::blendKeys();
  if (mcp_arg_bool(args, "include_history").value_or(true)) reply["history"] = model.historyLabels();
  return reply;
}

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
  const std::int64_t times = std::clamp<std::int64_t>(mcp_arg_int(args, "times").value_or(1), 1, 50);
  json done = json::array();
  for (std::int64_t i = 0; i < times; ++i) {
    const std::string label = redo ? model.redoLabel() : model.undoLabel();
    if (!(redo ? model.redo() : model.undo())) break;
    done.push_back(label.empty() ? std::string("(unlabelled)") : label);
  }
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
  if (*index < 0 || *index > count) {
    return {{"ok", false},
            {"error", "bq_history goto: index " + std::to_string(*index) + " is out of range (0\u2026" +
                          std::to_string(count) + ")."}};
  }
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
