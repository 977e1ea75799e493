/*
 * Runs one action on the mask of one layer and answers in JSON. The action text picks a branch;
 * the layer is the one in `id`, or the active layer when `id` is missing. Branches that change the
 * mask or load it as a selection hand a lambda to mcp_facade_step and get the reply from it, while
 * target and untarget change the session directly and answer through targeting_answer. The lambdas
 * capture locals by reference, so they must have run before mcp_facade_step returns.
 */
#include "Brenlow/models/mcp/mcp_layer_mask_tool.h"

#include <string>

#include "Brenlow/models/mcp/mcp_selection_tools.h"
#include "Brenlow/models/mcp/mcp_tool_common.h"
#include "SkiaBridge/raster-facade/channels_and_masks.h"
#include "SkiaBridge/raster-facade/layer_commands.h"
#include "SkiaBridge/raster-facade/raster_session.h"
#include "SkiaBridge/raster-facade/selection_job.h"

namespace brenlow {

namespace {

using json = nlohmann::json;
using skiabridge::RasterSession;

// Reads the state back from the session after the change, so the reply shows what is now in force
// rather than what was asked for.
json targeting_answer(const RasterSession& model) {
  return {{"ok", true},
          {"layer_id", model.layers().activeLayerId()},
          {"mask_targeted", model.channelsAndMasks().maskTargeted()},
          {"paint_target", model.channelsAndMasks().activePaintTarget()}};
}

}  // namespace

json mcp_bq_layer_mask(RasterSession& model, const json& args) {
  const std::string action = mcp_lowered(mcp_arg_string(args, "action").value_or(""));
  const std::uint64_t layer = mcp_arg_layer_id(args, "id").value_or(model.layers().activeLayerId());
  skiabridge::ChannelsAndMasks& masks = model.channelsAndMasks();
  if (action == "add") {
    const std::string init = mcp_lowered(mcp_arg_string(args, "init").value_or("reveal_all"));
    // Stays -1 when no name matches, which the check below turns into a refusal; "hide_all", for
    // instance, gives 1.
    std::int64_t code = -1;
    if (init == "reveal_all") code = 0;
    if (init == "hide_all") code = 1;
    if (init == "reveal_selection") code = 2;
    if (init == "hide_selection") code = 3;
    if (code < 0) return mcp_refusal("bq_layer_mask add: unknown init '" + init + "'.");
    return mcp_facade_step("Add Layer Mask", model, json::object(),
                           [&](RasterSession&, std::string* e) { return masks.addMask(layer, code, e); });
  }
  if (action == "delete") {
    // The reply is kept instead of returned at once, because the targeting may change only after a
    // delete that worked.
    json reply = mcp_facade_step("Delete Layer Mask", model, json::object(),
                                 [&](RasterSession&, std::string* e) { return masks.deleteMask(layer, e); });
    // Painting goes back to the layer.
    if (reply.value("ok", false)) masks.setMaskTargeted(false);
    return reply;
  }
  if (action == "apply") {
    return mcp_facade_step("Apply Layer Mask", model, json::object(),
                           [&](RasterSession&, std::string* e) { return masks.applyMask(layer, e); });
  }
  if (action == "enable" || action == "disable") {
    const bool on = action == "enable";
    return mcp_facade_step(on ? "Enable Layer Mask" : "Disable Layer Mask", model, json::object(),
                           [&](RasterSession&, std::string* e) { return masks.enableMask(layer, on, e); });
  }
  if (action == "link" || action == "unlink") {
    const bool on = action == "link";
    return mcp_facade_step(on ? "Link Layer Mask" : "Unlink Layer Mask", model, json::object(),
                           [&](RasterSession&, std::string* e) { return masks.setLayerMaskLinked(layer, on, e); });
  }
  if (action == "to_selection") {
    const std::int64_t combine = mcp_selection_op_from_name(mcp_arg_string(args, "combine"));
    json reply = mcp_facade_step("Load Selection", model, json::object(), [&](RasterSession& m, std::string* e) {
      return m.selection().loadSelectionFromLayerMask(layer, combine, e);
    });
    // The selection fields are added only after a load that worked; a refusal goes back as it
    // came.
    if (reply.value("ok", false)) {
      const json selection = mcp_selection_result(model, "Load Selection");
      reply["has_selection"] = selection["has_selection"];
      reply["selection_bounds"] = selection["selection_bounds"];
    }
    return reply;
  }
  if (action == "target") {
    const std::optional<skiabridge::WexoDivuzLayerInfo> info = model.layers().layerInfo(layer);
    // An unknown layer and a layer without a mask get the same refusal, before the active layer or
    // the target is touched.
    if (!info || !info->hasMask) {
      return mcp_refusal("bq_layer_mask target: layer " + std::to_string(layer) + " has no mask.");
    }
    // The target flag is set without a layer id, so the layer that was asked for is made active
    // first.
    if (model.layers().activeLayerId() != layer) model.layers().setActiveLayer(layer);
    masks.setMaskTargeted(true);
    return targeting_answer(model);
  }
  if (action == "untarget") {
    masks.setMaskTargeted(false);
    return targeting_answer(model);
  }
  return mcp_refusal("bq_layer_mask: unknown action '" + action + "'.");
}

}  // namespace brenlow
