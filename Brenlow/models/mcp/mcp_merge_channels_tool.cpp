/*
 * Checks a merge request against the open documents and hands it to the window's merge. The
 * candidates are fetched once per call, and their positions in that list are the numbers that
 * list_sources reports and that `sources` holds. The run path settles the mode first, then the
 * number, range and uniqueness of the sources, and only then calls road.merge. Afterwards the
 * sources are sorted into closed and kept ones by the keys that the merge reported.
 */
#include "Brenlow/models/mcp/mcp_merge_channels_tool.h"

#include <algorithm>
#include <optional>
#include <set>
#include <string>

#include "Brenlow/models/mcp/mcp_arguments.h"
#include "Brenlow/models/mcp/mcp_tool_common.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/raster-facade/raster_session.h"
#include "packages/utilities/logging/WexoDebugLog.h"

namespace brenlow {

namespace {

using json = nlohmann::json;
using OpenDocument = WexoChannelCommands::OpenDocument;

// The channels a fixed mode merges into.
struct MergeMode {
  // The number mcp_mode_from_name must give for this row to be found; it is also passed on to the
  // merge.
  int code;
  const char* key;
  std::int64_t channels;  // 0: one to four
};
constexpr MergeMode kMergeModes[] = {{3, "rgb", 3}, {4, "cmyk", 4}, {5, "lab", 3}, {6, "multichannel", 0}};
constexpr std::int64_t kMostMultichannelSources = 4;

// Null means that the mode has no row in the table, even if its name was recognised; the caller
// has a refusal for that case.
const MergeMode* merge_mode(int code) {
  for (const MergeMode& mode : kMergeModes)
    if (mode.code == code) return &mode;
  return nullptr;
}

std::string size_text(const skiabridge::RasterSession& model) {
  return std::to_string(model.cols()) + "\u00d7" + std::to_string(model.rows());
}

}  // namespace

json mcp_bq_merge_channels(const skiabridge::RasterSession& model, const json& args, const WexoMCPMergeRoad& road) {
  const std::string action = mcp_lowered(mcp_arg_string(args, "action").value_or("run"));
  // Stays empty for a document without pixels or a road without the callback. list_sources then
  // answers with an empty list, and run is refused for having fewer than two.
  const std::vector<OpenDocument> candidates =
      model.rows() >= 1 && model.cols() >= 1 && road.candidates ? road.candidates() : std::vector<OpenDocument>{};
  if (action == "list_sources") {
    json documents = json::array();
    for (std::size_t i = 0; i < candidates.size(); ++i) {
      const OpenDocument& d = candidates[i];
      // `doc` is the index to pass in `sources`. It counts from 0 while the fallback title counts
      // from 1, so an unnamed first document is doc 0, "Untitled 1".
      documents.push_back({{"doc", i},
                           {"title", d.displayName.empty() ? "Untitled " + std::to_string(i + 1) : d.displayName},
                           {"bit_depth", d.model ? d.model->files().bitDepth() : 8}});
    }
    json per_mode = json::object();
    // Multichannel has no fixed number, so its row with 0 is left out of the reply.
    for (const MergeMode& mode : kMergeModes)
      if (mode.channels > 0) per_mode[mode.key] = mode.channels;
    return {{"ok", true},
            {"documents", std::move(documents)},
            {"width", model.cols()},
            {"height", model.rows()},
            {"channels_per_mode", std::move(per_mode)}};
  }
  if (action != "run") return mcp_refusal("bq_merge_channels: unknown action '" + action + "'.");
  if (candidates.size() < 2) {
    return mcp_refusal("bq_merge_channels: at least two open GRAYSCALE documents of this size (" + size_text(model) +
                       ") are needed; " + std::to_string(candidates.size()) + " found.");
  }
  const std::optional<std::string> mode_text = mcp_arg_string(args, "mode");
  const std::optional<int> code = mode_text ? mcp_mode_from_name(*mode_text) : std::nullopt;
  if (!code) return mcp_refusal("bq_merge_channels: `mode` must be rgb, cmyk, lab or multichannel.");
  const MergeMode* mode = merge_mode(*code);
  if (!mode) {
    return mcp_refusal("bq_merge_channels: `mode` must be rgb, cmyk, lab or multichannel (" + *mode_text +
                       " has no channel set to merge into).");
  }
  const std::optional<std::vector<std::int64_t>> sources = mcp_arg_int_array("sources", args);
  if (!sources || sources->empty()) {
    return mcp_refusal(
        "bq_merge_channels: `sources` is the list of source document indices, one per channel in mode order (see "
        "action:'list_sources').");
  }
  const std::int64_t given = std::int64_t(sources->size());
  // A fixed mode needs exactly its number: cmyk with three sources is refused. Multichannel is
  // bounded only from above, as an empty list was refused before.
  if (mode->channels > 0 && given != mode->channels) {
    return mcp_refusal("bq_merge_channels: " + *mode_text + " needs " + std::to_string(mode->channels) +
                       " sources, " + std::to_string(given) + " given.");
  }
  if (mode->channels == 0 && given > kMostMultichannelSources) {
    return mcp_refusal("bq_merge_channels: multichannel takes at most 4 sources.");
  }
  const std::int64_t count = std::int64_t(candidates.size());
  // The indices are used below to reach into `candidates`, so each has to lie in the list fetched
  // by this call; with three candidates 0 to 2 pass and 3 is refused.
  for (std::int64_t index : *sources) {
    if (index < 0 || index >= count) {
      return mcp_refusal("bq_merge_channels: source " + std::to_string(index) +
                         " is not an open Grayscale document of this size (0\u2026" + std::to_string(count - 1) + ").");
    }
  }
  // A set drops repeats, so {0, 1, 1} shrinks to two entries against three and is refused.
  if (std::set<std::int64_t>(sources->begin(), sources->end()).size() != sources->size()) {
    return mcp_refusal("bq_merge_channels: the same document is used for two channels \u2014 the dialog refuses that too.");
  }
  std::vector<const void*> closing;
  const WexoMergeChannelsValues values{mode->code, *sources};
  if (!road.merge || !road.merge(values, candidates, model.rows(), model.cols(), model.dpi(), &closing)) {
    return mcp_refusal(
        "bq_merge_channels: the merge was refused (the reason is in the Errors window); nothing was created and the "
        "sources stay open.");
  }
  json closed = json::array(), kept = json::array();
  for (std::int64_t index : *sources) {
    // `key` is only compared with the reported pointers and nothing is read through it, so it may
    // belong to a document that has just been closed.
    const void* key = candidates[std::size_t(index)].key;
    (std::find(closing.begin(), closing.end(), key) != closing.end() ? closed : kept).push_back(index);
  }
  utilities::WexoDebugLog::log("mcp", "bq_merge_channels \u2192 " + *mode_text + " " + size_text(model));
  return {{"ok", true},
          {"step", "Merge Channels"},
          {"mode", *mode_text},
          {"width", model.cols()},
          {"height", model.rows()},
          {"sources", *sources},
          {"closed_sources", std::move(closed)},
          {"open_sources", std::move(kept)},
          {"note", "The merged document is now the front one and its History starts fresh. The sources in "
                   "closed_sources were closed; those in open_sources have unsaved changes and stay open."}};
}

}  // namespace brenlow
