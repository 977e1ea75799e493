#include "Brenlow/models/mcp/mcp_channel_source_tools.h"

#include <algorithm>
#include <optional>

#include "Brenlow/models/dialogs/WexoCalculateKind.h"
#include "Brenlow/models/mcp/mcp_arguments.h"
#include "SkiaBridge/raster-facade/channels_and_masks.h"
#include "SkiaBridge/raster-facade/raster_session.h"
#include "packages/utilities/logging/WexoDebugLog.h"

namespace brenlow {

namespace {

using json = nlohmann::json;
using skiabridge::RasterSession;
using OpenDocument = WexoMCPChannelSources::OpenDocument;

std::int64_t position_of(const std::vector<OpenDocument>& documents, const WexoMCPChannelSources& sources) {
  const void* self = sources.thisDocument ? sources.thisDocument() : nullptr;
  for (std::size_t i = 0; i < documents.size(); ++i) {
    if (documents[i].key == self) return std::int64_t(i);
  }
  return 0;
}

std::string size_text(const RasterSession& model) {
  return std::to_string(model.cols()) + "\u00d7" + std::to_string(model.rows());
}

const char* kOpList =
    "blend, add, subtract, multiply, lighter, darker, difference, screen, overlay, soft-light, hard-light, "
    "color-dodge, color-burn, linear-burn, linear-light, vivid-light, pin-light, hard-mix, exclusion, divide, "
    "composite, constant or duplicate.";

// A source argument {doc, channel}; a present one of another type leaves
// its refusal in `error`.
WexoCalculateSource calculate_source_arg(const char* key, std::int64_t default_doc, const json& args,
                                         std::optional<std::string>& error) {
  const auto it = args.is_object() ? args.find(key) : args.end();
  if (it == args.end()) return {default_doc, 0};
  if (!it->is_object()) {
    error = std::string("bq_calculate: `") + key + "` must be an object {doc, channel} (see action:'list_sources').";
    return {default_doc, 0};
  }
  const json value = *it;
  return {mcp_arg_int(value, "doc").value_or(default_doc), mcp_arg_int(value, "channel").value_or(0)};
}

}  // namespace

json mcp_apply_image_source_record(const WexoApplyImageDoc& doc) {
  json layers = json::array();
  for (const WexoApplyImageLayerRow& row : doc.layers) layers.push_back({{"id", row.id}, {"name", row.name}});
  json channels = json::array();
  for (std::size_t i = 0; i < doc.channelNames.size() && i < doc.channelCodes.size(); ++i) {
    channels.push_back({{"name", doc.channelNames[i]}, {"code", doc.channelCodes[i]}});
  }
  return {{"doc", doc.id}, {"title", doc.title}, {"layers", layers}, {"channels", channels}};
}

json mcp_apply_image_tool(RasterSession& model, const json& args, const WexoMCPChannelSources& sources) {
  const std::string action = mcp_lowered(mcp_arg_string(args, "action").value_or("run"));
  const auto [documents, records] = sources.applyImageSources
                                        ? sources.applyImageSources(model.rows(), model.cols())
                                        : std::pair<std::vector<OpenDocument>, std::vector<WexoApplyImageDoc>>{};
  const std::int64_t self = position_of(documents, sources);
  skiabridge::ChannelsAndMasks& channels = model.channelsAndMasks();
  if (action == "list_sources") {
    json listed = json::array();
    for (const WexoApplyImageDoc& doc : records) listed.push_back(mcp_apply_image_source_record(doc));
    return {{"ok", true},
            {"documents", listed},
            {"this_document", self},
            {"target_layer", model.activeLayerName()},
            {"target_planes", channels.applyImageTargetPlaneCount()},
            {"paint_target", channels.activePaintTarget()}};
  }
  if (action != "run") return mcp_refusal("bq_apply_image: unknown action '" + action + "'.");
  if (documents.empty()) {
    return mcp_refusal("bq_apply_image: no open document offers channels of this size (" + size_text(model) +
                       "); Apply Image reads same-size RGB / Gray / CMYK / Lab documents.");
  }
  if (channels.applyImageTargetPlaneCount() < 1) {
    return mcp_refusal("bq_apply_image: there is no pixel target \u2014 select a pixel layer (bq_layers select), a "
                       "layer mask (bq_layer_mask target) or a channel (bq_channels select).");
  }
  const std::int64_t doc = mcp_arg_int(args, "source_doc").value_or(self);
  if (doc < 0 || doc >= std::int64_t(documents.size()) || !documents[std::size_t(doc)].model) {
    return mcp_refusal("bq_apply_image: `source_doc` " + std::to_string(doc) + " is not one of the listed documents (0\u2026" +
                       std::to_string(std::int64_t(records.size()) - 1) + " \u2014 call action:'list_sources').");
  }
  const std::uint64_t layer = mcp_arg_layer_id(args, "source_layer_id").value_or(0);
  const std::int64_t channel = mcp_arg_int(args, "source_channel").value_or(-1);
  const std::optional<std::vector<skiabridge::ChannelsAndMasks::ChannelBuffer>> planes =
      documents[std::size_t(doc)].model->channelsAndMasks().applyImageSourcePlanes(layer, channel);
  if (!planes || planes->empty()) {
    return mcp_refusal("bq_apply_image: that source could not be read (document " + std::to_string(doc) + ", layer " +
                       std::to_string(layer) + ", channel code " + std::to_string(channel) + ").");
  }
  const std::string blending = mcp_lowered(mcp_arg_string(args, "blending").value_or("normal"));
  std::int64_t code = -1;
  if (blending != "normal") {
    const WexoChannelOperation* op = operationOfKind(blendingIndex(blending));
    if (!op || op->blendingPosition < 0 || op->engineOp < 0) {
      return mcp_refusal("bq_apply_image: unknown blending '" + blending +
                         "' \u2014 use normal, blend, add, subtract, multiply, lighter, darker, difference, screen, "
                         "overlay, soft-light, hard-light, color-dodge, color-burn, linear-burn, linear-light, "
                         "vivid-light, pin-light, hard-mix, exclusion or divide.");
    }
    code = op->engineOp;
  }
  const std::int64_t opacity = std::clamp<std::int64_t>(mcp_arg_int(args, "opacity").value_or(100), 1, 100);
  const std::int64_t scale = std::clamp<std::int64_t>(mcp_arg_int(args, "scale").value_or(1000), 1, 9999);
  const std::int64_t offset = std::clamp<std::int64_t>(mcp_arg_int(args, "offset").value_or(0), -255, 255);
  const std::int64_t percent = std::clamp<std::int64_t>(mcp_arg_int(args, "percent").value_or(50), 1, 99);
  const bool invert = mcp_arg_bool(args, "invert").value_or(false);
  return mcp_facade_step(
      "Apply Image", model,
      {{"blending", blending}, {"source_doc", doc}, {"source_layer_id", layer}, {"source_channel", channel}},
      [&](RasterSession& m, std::string* e) {
        return m.channelsAndMasks().applyImagePlanes(*planes, code, invert, opacity, scale, offset, percent, e);
      });
}

json mcp_calculate_tool(RasterSession& model, const json& args, const WexoMCPChannelSources& sources) {
  const std::string action = mcp_lowered(mcp_arg_string(args, "action").value_or("run"));
  const std::int64_t rows = model.rows(), cols = model.cols();
  const double dpi = model.dpi();
  const auto [documents, records] = sources.calculationSources
                                        ? sources.calculationSources(rows, cols)
                                        : std::pair<std::vector<OpenDocument>, std::vector<WexoCalculateDoc>>{};
  const std::int64_t self = position_of(documents, sources);
  if (action == "list_sources") {
    json listed = json::array();
    for (const WexoCalculateDoc& doc : records) {
      listed.push_back({{"doc", doc.id}, {"title", doc.title}, {"channels", doc.channels}});
    }
    return {{"ok", true}, {"documents", listed}, {"this_document", self}, {"width", cols}, {"height", rows}};
  }
  if (action != "run") return mcp_refusal("bq_calculate: unknown action '" + action + "'.");
  const std::string op = mcp_lowered(mcp_arg_string(args, "op").value_or(""));
  const std::int32_t kind_code = blendingIndex(op);
  if (kind_code >= kCalculateKindCount) {
    return mcp_refusal(std::string("bq_calculate: `op` is required \u2014 ") + kOpList);
  }
  const WexoCalculateKind kind = WexoCalculateKind(kind_code);
  if (records.empty()) {
    return mcp_refusal("bq_calculate: no open document offers channels of this size (" + size_text(model) +
                       "); Calculate reads single-layer pixel documents.");
  }
  std::optional<std::string> error;
  WexoCalculateRequest request;
  request.kind = kind;
  request.source1 = calculate_source_arg("source1", self, args, error);
  request.source2 = calculate_source_arg("source2", self, args, error);
  request.fore = calculate_source_arg("fore", self, args, error);
  request.mask = calculate_source_arg("mask", self, args, error);
  request.back = calculate_source_arg("back", self, args, error);
  if (error) return mcp_refusal(*error);
  request.scale = std::clamp<std::int64_t>(mcp_arg_int(args, "scale").value_or(1000), 1, 9999);
  request.offset = std::clamp<std::int64_t>(mcp_arg_int(args, "offset").value_or(0), -255, 255);
  request.percent = std::clamp<std::int64_t>(mcp_arg_int(args, "percent").value_or(50), 1, 99);
  request.level = std::clamp<std::int64_t>(mcp_arg_int(args, "level").value_or(0), 0, 255);
  request.invert = mcp_arg_bool(args, "invert").value_or(false);
  std::vector<std::pair<const char*, WexoCalculateSource>> used;
  if (kind == WexoCalculateKind::composite) {
    used = {{"fore", request.fore}, {"mask", request.mask}, {"back", request.back}};
  } else if (kind == WexoCalculateKind::duplicate) {
    used = {{"source1", request.source1}};
  } else if (kind != WexoCalculateKind::constant) {
    used = {{"source1", request.source1}, {"source2", request.source2}};
  }
  for (const auto& [key, source] : used) {
    if (source.doc < 0 || source.doc >= std::int64_t(records.size())) {
      return mcp_refusal(std::string("bq_calculate: ") + key + ".doc " + std::to_string(source.doc) +
                         " is not an open source (0\u2026" + std::to_string(std::int64_t(records.size()) - 1) + ").");
    }
    const WexoCalculateDoc& doc = records[std::size_t(source.doc)];
    if (source.channel < 0 || source.channel >= std::int64_t(doc.channels.size())) {
      return mcp_refusal(std::string("bq_calculate: ") + key + ".channel " + std::to_string(source.channel) +
                         " is out of range for \u201c" + doc.title + "\u201d (0\u2026" +
                         std::to_string(std::int64_t(doc.channels.size()) - 1) + ").");
    }
  }
  if (!sources.runCalculations || !sources.runCalculations(request, documents, rows, cols, dpi)) {
    return mcp_refusal("bq_calculate " + op +
                       ": the operation was refused (the reason is in the Errors window and the log).");
  }
  utilities::WexoDebugLog::log("mcp", "bq_calculate " + op + " \u2014 new Gray document " + std::to_string(cols) +
                                          "\u00d7" + std::to_string(rows));
  const std::string title = blendingTitle(kind);
  const std::string front = sources.frontDocumentName ? sources.frontDocumentName() : std::string();
  return {{"ok", true},
          {"step", title},
          {"width", cols},
          {"height", rows},
          {"document", front.empty() ? title : front},
          {"note", "Calculate writes its result into a NEW Grayscale document (the reference editor's Destination: "
                   "New), which is now the front one \u2014 the next bq_* calls act on it."}};
}

}  // namespace brenlow
