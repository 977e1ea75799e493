#include "Brenlow/models/mcp/mcp_channel_tools.h"

#include <optional>
#include <string>

#include "Brenlow/models/mcp/mcp_arguments.h"
#include "Brenlow/models/mcp/mcp_document_tools.h"
#include "SkiaBridge/raster-facade/channels_and_masks.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "packages/utilities/logging/WexoDebugLog.h"
#include "SkiaBridge/raster-facade/raster_session.h"
#include "SkiaBridge/raster-facade/selection_job.h"

namespace brenlow {

namespace {

using json = nlohmann::json;
using skiabridge::RasterSession;

// The answer of a channel edit the model made a step of.
json channel_edit(RasterSession& model, const WexoMCPWindow& window, const std::string& action, const char* step,
                  bool done, const std::string& error, json entries = json::object()) {
  if (!done) return mcp_refusal("bq_channels " + action + ": " + mcp_reason_or_refused(error));
  entries["step"] = step;
  entries["undo_label"] = model.undoLabel();
  return mcp_channels_state(entries, window, model);
}

}  // namespace

json mcp_channels_state(const json& entries, const WexoMCPWindow& window, const RasterSession& model) {
  if (window.refreshChannels) window.refreshChannels();
  json reply = {{"ok", true},
                {"channels", mcp_channel_records(model)},
                {"active_channel", model.channelsAndMasks().activeChannel()},
                {"alpha_channel_count", model.alphaChannelCount()},
                {"quick_mask", model.quickMaskActive()}};
  if (entries.is_object()) {
    for (auto it = entries.begin(); it != entries.end(); ++it) reply[it.key()] = it.value();
  }
  return reply;
}

json mcp_channels_tool(RasterSession& model, const json& args, const WexoMCPWindow& window) {
  const std::string action = mcp_lowered(mcp_arg_string(args, "action").value_or(""));
  const int combine = mcp_selection_op_from_name(mcp_arg_string(args, "combine"));
  skiabridge::ChannelsAndMasks& channels = model.channelsAndMasks();
  const std::int64_t rows = std::int64_t(channels.channels().size());
  const std::optional<std::int64_t> row = mcp_arg_int(args, "row");
  const std::optional<std::int64_t> index = mcp_arg_int(args, "index");
  const std::optional<std::string> name = mcp_arg_string(args, "name");
  std::string error;

  if (action == "select") {
    if (!row) return mcp_refusal("bq_channels select: `row` is required.");
    if (*row < 0 || *row >= rows) {
      return mcp_refusal("bq_channels select: row " + std::to_string(*row) + " is out of range (0\u2026" +
                         std::to_string(rows - 1) + ").");
    }
    channels.setActiveChannel(*row);
    return mcp_channels_state(json::object(), window, model);
  }
  if (action == "set_visible") {
    const std::optional<bool> visible = mcp_arg_bool(args, "visible");
    if (!row || !visible) return mcp_refusal("bq_channels set_visible: `row` and `visible` are required.");
    if (*row < 0 || *row >= rows) {
      return mcp_refusal("bq_channels set_visible: row " + std::to_string(*row) + " is out of range.");
    }
    channels.setChannelVisible(*row, *visible);
    return mcp_channels_state(json::object(), window, model);
  }
  if (action == "new_alpha") {
    const bool done = channels.newAlphaChannel(name.value_or(""), &error);
    return channel_edit(model, window, action, "New Channel", done, error);
  }
  if (action == "duplicate_alpha" || action == "delete_alpha" || action == "alpha_to_selection") {
    if (!index) return mcp_refusal("bq_channels " + action + ": `index` is required.");
    if (action == "duplicate_alpha") {
      const bool done = channels.duplicateAlphaChannel(*index, &error);
      return channel_edit(model, window, action, "Duplicate Channel", done, error);
    }
    if (action == "delete_alpha") {
      const bool done = channels.deleteAlphaChannel(*index, &error);
      return channel_edit(model, window, action, "Delete Channel", done, error);
    }
    const bool done = model.selection().alphaChannelToSelection(*index, combine, &error);
    json entries = {{"has_selection", model.selection().hasSelection()}};
    if (model.selection().hasSelection()) {
      const skiabridge::WexoDivuzRect bounds = model.selection().selectionBounds();
      entries["selection_bounds"] = mcp_rect_result(bounds.x, bounds.y, bounds.width, bounds.height);
    } else {
      entries["selection_bounds"] = nullptr;
    }
    return channel_edit(model, window, action, "Load Selection", done, error, entries);
  }
  if (action == "selection_to_alpha") {
    const bool done = model.selection().selectionToAlphaChannel(name.value_or(""), &error);
    return channel_edit(model, window, action, "Save Selection", done, error);
  }
  if (action == "quick_mask") {
    const bool done = channels.toggleQuickMask(&error);
    return channel_edit(model, window, action, "Quick Mask", done, error);
  }
  return mcp_refusal("bq_channels: unknown action '" + action + "'.");
}

json mcp_split_channels_tool(RasterSession& model, const WexoMCPWindow& window) {
  const std::int64_t n = model.channelsAndMasks().splitChannelCount();
  if (n <= 1) {
    return mcp_refusal("bq_split_channels: Split Channels needs a SINGLE flattened layer with at least two channels "
                       "(this document offers " +
                       std::to_string(n) + "). Flatten it first (bq_layers action:'flatten').");
  }
  json names = json::array();
  for (std::int64_t i = 0; i < n; ++i) {
    names.push_back(model.channelsAndMasks().splitChannelName(i).value_or("Channel " + std::to_string(i + 1)));
  }
  const int depth = model.files().bitDepth();
  // The command leaves a source with unsaved work open rather than lose it.
  const bool stays_open = window.hasUnsavedChanges && window.hasUnsavedChanges();
  const std::int64_t made = window.splitChannels ? window.splitChannels() : 0;
  if (made != n) {
    return mcp_refusal("bq_split_channels: the split did not complete (the reason is in the Errors window); the source "
                       "document was left open and untouched.");
  }
  const std::string gray = std::string("Gray") + (depth == 16 ? "/16" : "");
  utilities::WexoDebugLog::log("mcp", "bq_split_channels \u2014 " + std::to_string(n) + " " + gray + " documents");
  const std::string source = stays_open
                                 ? "the SOURCE document stays open because it has unsaved changes"
                                 : "the SOURCE document was closed \u2014 the reference editor's rule";
  return {{"ok", true},
          {"step", "Split Channels"},
          {"count", n},
          {"channels", names},
          {"bit_depth", depth},
          {"source_closed", !stays_open},
          {"note", "Each channel is now its own untitled " + gray + " document named \"<document>.<channel>\", and " +
                       source + ". Split Channels is not an undoable step: the channel documents are what remains."}};
}

}  // namespace brenlow
