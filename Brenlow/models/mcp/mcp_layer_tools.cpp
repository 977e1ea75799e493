/*
 * Carries out one request on the layer stack of a document and answers in JSON. mcp_layers_tool
 * reads the action, the target layer and the name once, then walks a chain of action tests; the
 * longer actions have helpers of their own. Many calls that report success as a bool go through
 * mcp_facade_step, while calls that make a layer return its id, with 0 for failure, and the reply
 * is built here from that id. A model call that fails can leave its reason in an error string,
 * which mcp_reason_or_refused turns into the text of the refusal.
 */
#include "Brenlow/models/mcp/mcp_layer_tools.h"

#include <optional>
#include <string>
#include <vector>

#include "Brenlow/models/mcp/mcp_arguments.h"
#include "Brenlow/models/mcp/mcp_bq_step.h"
#include "Brenlow/models/mcp/mcp_document_tools.h"
#include "SkiaBridge/raster-facade/fill_stroke_job.h"
#include "SkiaBridge/raster-facade/layer_commands.h"
#include "SkiaBridge/raster-facade/raster_session.h"
#include "SkiaBridge/raster-facade/selection_job.h"
#include "SkiaBridge/raster-facade/smart_objects.h"
#include "packages/utilities/logging/WexoDebugLog.h"

namespace brenlow {

namespace {

using json = nlohmann::json;
using skiabridge::RasterSession;

// An id the model has no info for gives an empty name, so a reply can be built without a separate
// check.
std::string layer_name(const RasterSession& model, std::uint64_t id) {
  const std::optional<skiabridge::WexoDivuzLayerInfo> info = model.layers().layerInfo(id);
  return info ? info->name : std::string();
}

json list_answer(const RasterSession& model) {
  return {{"ok", true},
          {"layers", mcp_layer_records(model)},
          {"active_layer_id", model.layers().activeLayerId()},
          {"layer_count", model.layerCount()}};
}

// The answer of an action that made a layer with a model call of its own.
json made_layer(RasterSession& model, std::uint64_t id, const std::string& error, const char* prefix,
                const char* step) {
  // The model gives back 0 when no layer was made, so the error text is read only in that case.
  if (id == 0) return mcp_refusal(std::string(prefix) + mcp_reason_or_refused(error));
  return {{"ok", true},
          {"layer_id", id},
          {"name", layer_name(model, id)},
          {"layer_count", model.layerCount()},
          {"step", step}};
}

// There are two ways to move a layer: a named `move`, or a `parent_id` with an `index`. A `move`
// that is present wins, and the other two are then not read.
json reorder(RasterSession& model, std::uint64_t target, const json& args) {
  skiabridge::LayerCommands& layers = model.layers();
  if (const std::optional<std::string> move = mcp_arg_string(args, "move")) {
    const std::string key = mcp_lowered(*move);
    using Mover = bool (skiabridge::LayerCommands::*)(std::uint64_t, std::string*);
    // Ties the word in the request to the step label and to the method that does the move. The
    // four methods share one signature, so a single pointer type serves, and a further move of
    // that kind needs only a new row.
    struct Row {
      const char* move;
      const char* label;
      Mover call;
    };
    static const Row rows[] = {{"forward", "Bring Forward", &skiabridge::LayerCommands::bringForward},
                               {"backward", "Send Backward", &skiabridge::LayerCommands::sendBackward},
                               {"front", "Bring to Front", &skiabridge::LayerCommands::bringToFront},
                               {"back", "Send to Back", &skiabridge::LayerCommands::sendToBack}};
    for (const Row& row : rows) {
      if (key == row.move) {
        return mcp_facade_step(row.label, model, json::object(),
                    [&](RasterSession&, std::string* e) { return (layers.*row.call)(target, e); });
      }
    }
    // A wrong word is refused here and doesn't fall through to the index form, where it would move
    // the layer with default values.
    return mcp_refusal("bq_layers reorder: unknown move '" + *move + "'.");
  }
  // Missing values go to moveLayer as parent 0 and index -1, so a request with neither still makes
  // the call.
  const std::uint64_t parent = mcp_arg_layer_id(args, "parent_id").value_or(0);
  const std::int64_t index = mcp_arg_int(args, "index").value_or(-1);
  return mcp_facade_step("Layer Order", model, json::object(),
              [&](RasterSession&, std::string* e) { return layers.moveLayer(target, parent, index, e); });
}

// Sets the properties that the request holds, in the order written here, and gathers the names of
// those that were accepted. The first failure ends the call with a refusal naming that property;
// later ones are not tried, and those already set are not undone here.
json set_properties(RasterSession& model, std::uint64_t target, const json& args) {
  skiabridge::LayerCommands& layers = model.layers();
  json applied = json::array();
  std::string error;
  const auto fail = [&](const char* property) {
    return mcp_refusal(std::string("bq_layers set ") + property + ": " + mcp_reason_or_refused(error));
  };
  if (const std::optional<bool> visible = mcp_arg_bool(args, "visible")) {
    if (!layers.setLayerVisible(target, *visible, &error)) return fail("visible");
    applied.push_back("visible");
  }
  if (const std::optional<bool> locked = mcp_arg_bool(args, "locked")) {
    if (!layers.setLayerLocked(target, *locked, &error)) return fail("locked");
    applied.push_back("locked");
  }
  // This read only tests whether an opacity was given; the value passed on comes from
  // mcp_arg_opacity_255, which takes the whole argument object.
  if (mcp_arg_double(args, "opacity")) {
    if (!layers.setLayerOpacity(target, mcp_arg_opacity_255(args), &error)) return fail("opacity");
    applied.push_back("opacity");
  }
  if (const std::optional<std::string> blend = mcp_arg_string(args, "blend")) {
    if (!layers.setLayerBlendKey(target, &*blend, &error)) return fail("blend");
    applied.push_back("blend");
  }
  if (const std::optional<bool> clip = mcp_arg_bool(args, "clip_to_below")) {
    if (!layers.setLayerClipToBelow(target, *clip, &error)) return fail("clip_to_below");
    applied.push_back("clip_to_below");
  }
  // Reached with nothing applied only when none of the five keys gave a value, since a failed
  // setter has already returned.
  if (applied.empty()) {
    return mcp_refusal("bq_layers set: nothing to change (visible / locked / opacity / blend / clip_to_below).");
  }
  return {{"ok", true}, {"layer_id", target}, {"applied", applied}};
}

// Serves both via_copy and via_cut: the action text decides the cut flag passed to the model and
// the step name in the reply. The model is called directly and not through mcp_facade_step, since
// the reply needs the id of the new layer and the callbacks given to that wrapper return only a
// bool.
json via_layer(RasterSession& model, const std::string& action, const json& args, const WexoMCPWindow& window) {
  if (!model.selection().hasSelection()) {
    return mcp_refusal("bq_layers " + action +
                       ": it needs a selection (bq_select first) \u2014 the selected pixels of the active layer "
                       "become the new layer.");
  }
  const std::int64_t dx = mcp_arg_int(args, "dx").value_or(0);
  const std::int64_t dy = mcp_arg_int(args, "dy").value_or(0);
  std::string error;
  const std::uint64_t id =
      model.layers().layerViaCopyMovedByDx(dx, dy, action == "via_cut", window.backgroundRGB(), &error);
  if (id == 0) return mcp_refusal("bq_layers " + action + ": " + mcp_reason_or_refused(error));
  utilities::WexoDebugLog::log("mcp", "bq_layers " + action + " \u2014 layer " + std::to_string(id));
  return {{"ok", true},
          {"step", action == "via_cut" ? "Layer Via Cut" : "Layer Via Copy"},
          {"layer_id", id},
          {"name", layer_name(model, id)},
          {"layer_count", model.layerCount()},
          {"undo_label", model.undoLabel()}};
}

}  // namespace

json mcp_layers_tool(RasterSession& model, const json& args, const WexoMCPWindow& window) {
  const std::string action = mcp_lowered(mcp_arg_string(args, "action").value_or("list"));
  skiabridge::LayerCommands& layers = model.layers();
  // Worked out before the action is known, so actions on one layer fall back to the active one
  // when `id` is missing. Actions on the whole document simply don't use it.
  const std::uint64_t target = mcp_arg_layer_id(args, "id").value_or(layers.activeLayerId());
  const std::optional<std::string> name = mcp_arg_string(args, "name");
  std::string error;

  if (action == "list") return list_answer(model);
  if (action == "new") {
    const std::uint64_t id = layers.newLayer(name.value_or(""), mcp_arg_string(args, "blend").value_or("normal"),
                                             mcp_arg_opacity_255(args), &error);
    return made_layer(model, id, error, "bq_layers new: ", "New Layer");
  }
  if (action == "duplicate") {
    // A missing name goes as a null pointer here, not as the empty text that new and new_group
    // pass, so the model can tell "no name given" from an empty name.
    const std::uint64_t id = layers.duplicateLayer(target, name ? &*name : nullptr, &error);
    return made_layer(model, id, error, "bq_layers duplicate: ", "Duplicate Layer");
  }
  if (action == "new_group") {
    const std::uint64_t id = layers.newGroup(name.value_or(""), &error);
    return made_layer(model, id, error, "bq_layers new_group: ", "New Group");
  }
  if (action == "duplicate_all") {
    const std::uint64_t id = layers.duplicateAllLayers(&error);
    if (id == 0) return mcp_refusal("bq_layers duplicate_all: " + mcp_reason_or_refused(error));
    return {{"ok", true}, {"layer_id", id}, {"layer_count", model.layerCount()}, {"step", "Duplicate All Layers"}};
  }
  if (action == "group") {
    std::vector<std::uint64_t> ids;
    const auto it = args.is_object() ? args.find("ids") : args.end();
    // Stays true only for a non-empty array of numbers. One element of another type spoils the
    // whole list, and the ids gathered up to then are dropped with the refusal.
    bool usable = it != args.end() && it->is_array() && !it->empty();
    if (usable) {
      for (const json& element : *it) {
        if (!element.is_number()) {
          usable = false;
          break;
        }
        // Wraps the element as an `id` argument so that list entries are read by the same rules as
        // a single `id`; one that gives no id becomes 0 and is left for groupLayers to judge.
        ids.push_back(mcp_arg_layer_id(json{{"id", element}}).value_or(0));
      }
    }
    if (!usable) return mcp_refusal("bq_layers group: `ids` (the layer ids to gather) is required.");
    const std::uint64_t id = layers.groupLayers(ids, name.value_or(""), &error);
    return made_layer(model, id, error, "bq_layers group: ", "Group Layers");
  }
  if (action == "ungroup") {
    return mcp_facade_step("Ungroup", model, json::object(), [&](RasterSession&, std::string* e) { return layers.ungroup(target, e); });
  }
  if (action == "merge_down") {
    return mcp_facade_step("Merge Down", model, json::object(),
                [&](RasterSession&, std::string* e) { return layers.mergeDown(target, e); });
  }
  if (action == "merge_visible") {
    return mcp_facade_step("Merge Visible", model, json::object(),
                [&](RasterSession&, std::string* e) { return layers.mergeVisible(e); });
  }
  if (action == "flatten") {
    return mcp_facade_step("Flatten Image", model, json::object(), [&](RasterSession&, std::string* e) { return layers.flatten(e); });
  }
  if (action == "from_background") {
    return mcp_facade_step("Layer From Background", model, json::object(),
                [&](RasterSession&, std::string* e) { return layers.layerFromBackground(target, e); });
  }
  if (action == "to_background") {
    return mcp_facade_step("Background From Layer", model, json::object(),
                [&](RasterSession&, std::string* e) { return layers.backgroundFromLayer(target, e); });
  }
  if (action == "delete") {
    json reply = mcp_facade_step("Delete Layer", model, json::object(),
                      [&](RasterSession&, std::string* e) { return layers.deleteLayer(target, e); });
    // Read after the step: the count the document has now.
    if (reply.value("ok", false)) reply["layer_count"] = model.layerCount();
    return reply;
  }
  if (action == "delete_hidden") {
    return mcp_facade_step("Delete Hidden Layers", model, json::object(),
                [&](RasterSession&, std::string* e) { return layers.deleteHiddenLayers(e); });
  }
  if (action == "rename") {
    // Unlike the actions that make a layer, rename has no default to fall back on: a missing name
    // is refused before a step begins.
    if (!name) return mcp_refusal("bq_layers rename: `name` is required.");
    return mcp_facade_step("Rename Layer", model, {{"name", *name}},
                [&](RasterSession&, std::string* e) { return layers.renameLayer(target, *name, e); });
  }
  // Changes the active layer without going through mcp_facade_step; the reply reads the id and
  // name back from the model.
  if (action == "select") {
    if (!layers.setActiveLayer(target)) {
      return mcp_refusal("bq_layers select: unknown layer id " + std::to_string(target) + ".");
    }
    return {{"ok", true}, {"active_layer_id", layers.activeLayerId()}, {"active_layer_name", model.activeLayerName()}};
  }
  if (action == "reorder") return reorder(model, target, args);
  if (action == "set") return set_properties(model, target, args);
  if (action == "via_copy" || action == "via_cut") return via_layer(model, action, args, window);
  if (action == "new_fill_pattern") {
    // hasPattern is a static call that takes no document. Testing it first gives a refusal that
    // tells the caller which tool to run.
    if (!skiabridge::SelectionJob::hasPattern()) {
      return mcp_refusal("bq_layers new_fill_pattern: no pattern has been defined in this session \u2014 run "
                         "bq_define_pattern on a rectangular selection first.");
    }
    const std::uint64_t id = model.fillStroke().newPatternFillLayer(
        name.value_or(""), mcp_arg_string(args, "blend").value_or("normal"), mcp_arg_opacity_255(args), &error);
    if (id == 0) return mcp_refusal("bq_layers new_fill_pattern: " + mcp_reason_or_refused(error));
    return {{"ok", true},
            {"step", "New Fill Layer"},
            {"layer_id", id},
            {"name", layer_name(model, id)},
            {"layer_count", model.layerCount()},
            {"pattern", skiabridge::SelectionJob::patternName()},
            {"undo_label", model.undoLabel()}};
  }
  if (action == "rasterize") {
    const std::optional<skiabridge::WexoDivuzLayerInfo> info = layers.layerInfo(target);
    // An id with no layer info is judged as kind 0, so the test on the kind key below has no
    // separate case for it.
    const int kind = info ? info->kind : 0;
    if (mcp_layer_kind_key(kind) != "smart_object") {
      return mcp_refusal("bq_layers rasterize: layer " + std::to_string(target) + " is not a smart object (it is " +
                         mcp_layer_kind_key(kind) + ") \u2014 only a smart object has vector contents to rasterize.");
    }
    return mcp_facade_step("Rasterize Layer", model, {{"layer_id", target}}, [&](RasterSession& m, std::string* e) {
      return m.smartObjects().rasterizeSmartObject(target, e);
    });
  }
  if (action == "select_all") {
    if (window.selectAllLayers) window.selectAllLayers();
    json reply = list_answer(model);
    reply["note"] =
        "every layer but the Background is now selected in the Layers palette (a palette selection, not a History "
        "step)";
    return reply;
  }
  return mcp_refusal("bq_layers: unknown action '" + action + "'.");
}

}  // namespace brenlow
