/*
 * Runs one named action on the paths of a document and answers with a JSON reply or a refusal. The
 * entry point lowers the action name, takes the given id or else the active path's, and looks a
 * path up before handing it to the session's paths job. Fill and stroke first gather their
 * settings from the arguments and the window, then pass a callback to mcp_facade_step. The other
 * actions answer through mcp_paths_result, which has to run after the change because it reads the
 * path list and the undo label afresh.
 */
#include "Brenlow/models/mcp/mcp_path_tools.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "Brenlow/models/mcp/mcp_arguments.h"
#include "SkiaBridge/raster-facade/layer_commands.h"
#include "SkiaBridge/raster-facade/paths_job.h"
#include "SkiaBridge/raster-facade/raster_session.h"
#include "SkiaBridge/raster-facade/selection_job.h"
#include "SkiaBridge/values/WexoDivuzFillOptions.h"
#include "vector-engine/geometry/path_text.h"

namespace brenlow {

namespace {

using json = nlohmann::json;
using skiabridge::RasterSession;

// Path data longer than this is no path a client drew by hand or by tool.
constexpr std::size_t kMaxPathData = std::size_t(8) << 20;

// Every point and arc radius the data resolves to (relative steps added up);
// the model decides what a malformed remainder means.
bool path_data_in_bounds(const std::string& data) {
  // The data is parsed here only to be measured; the caller hands the original text, not these
  // segments, to the model. Data that yields no segments passes, since all_of is true of an empty
  // list.
  const svgscene::PathData path = svgscene::parse_path_data(data);
  return std::all_of(path.segments.begin(), path.segments.end(), [](const svgscene::PathSegment& s) {
    return mcp_coordinate_in_bounds(s.p0.x) && mcp_coordinate_in_bounds(s.p0.y) && mcp_coordinate_in_bounds(s.p1.x) &&
           mcp_coordinate_in_bounds(s.p1.y) && mcp_coordinate_in_bounds(s.p2.x) && mcp_coordinate_in_bounds(s.p2.y) &&
           mcp_coordinate_in_bounds(s.rx) && mcp_coordinate_in_bounds(s.ry);
  });
}

// Reads the list anew on each call, so a path made or deleted by an earlier action is judged by
// the current state. The match is exact and case counts.
bool path_exists(const RasterSession& model, const std::string& id) {
  const std::vector<skiabridge::WexoDivuzPathInfo> paths = model.pathsJob().list();
  return std::any_of(paths.begin(), paths.end(), [&](const auto& p) { return p.pathId == id; });
}

// "none", empty or absent: no path.
std::string optional_path_id(const json& args) {
  // Only the test for "none" ignores case; the id comes back as it was written. Unlike the general
  // id in mcp_paths_tool, a missing one does not fall back to the active path.
  const std::string id = mcp_arg_string(args, "id").value_or("");
  return mcp_lowered(id) == "none" ? std::string() : id;
}

// A mode's place in the table is its code, so the order must stay: "multiply" gives 4. The loop
// starts at 1 because "normal" and unknown names share the 0 at the end. A mode added to the table
// also needs the loop's limit of 6 raised.
std::int64_t fill_mode_code(const std::string& name) {
  static const char* modes[] = {"normal", "darken", "lighten", "color", "multiply", "screen"};
  for (std::int64_t code = 1; code < 6; ++code) {
    if (name == modes[code]) return code;
  }
  return 0;
}

// Builds the fill options from the window's colours and the arguments, refusing bad input before
// the step is started.
json fill(RasterSession& model, const std::string& id, const json& args, const WexoMCPWindow& window) {
  std::int64_t source = mcp_fill_source(args, false);
  if (source == 2 && !skiabridge::SelectionJob::hasPattern()) {
    return mcp_refusal("bq_paths fill: no pattern has been defined in this session (bq_define_pattern / Edit \u25b8 "
                       "Define Pattern).");
  }
  skiabridge::WexoDivuzFillOptions options;
  options.mode = fill_mode_code(mcp_lowered(mcp_arg_string(args, "mode").value_or("normal")));
  options.opacity = std::int32_t(mcp_arg_opacity_255(args));
  options.preserveTransparency = mcp_arg_bool(args, "preserve_transparency").value_or(false) ? 1 : 0;
  // Both colours are copied, so a `color` argument replaces one for this fill alone and leaves the
  // window's own as they are.
  options.foreground = window.foregroundRGB();
  options.background = window.backgroundRGB();
  if (const std::optional<std::string> text = mcp_arg_string(args, "color")) {
    const std::optional<std::uint32_t> rgb = mcp_arg_hex_color(*text);
    if (!rgb) return mcp_refusal("bq_paths fill: '" + *text + "' is not a #rrggbb colour.");
    // A given colour goes to the slot the fill will use. With source 1 it replaces the background;
    // with any other source, a pattern (2) included, it becomes the foreground and the source
    // turns to 0.
    if (source == 1) {
      options.background = *rgb;
    } else {
      options.foreground = *rgb;
      source = 0;
    }
  }
  options.use = source;
  const bool anti_alias = mcp_arg_bool(args, "anti_alias").value_or(true);
  return mcp_facade_step("Fill Path", model, {{"path_id", id}}, [&](RasterSession& m, std::string* e) {
    return m.pathsJob().fillPath(id, options, anti_alias, e);
  });
}

json stroke(RasterSession& model, const std::string& id, const json& args, const WexoMCPWindow& window) {
  std::uint32_t colour = window.foregroundRGB();
  if (const std::optional<std::string> text = mcp_arg_string(args, "color")) {
    const std::optional<std::uint32_t> rgb = mcp_arg_hex_color(*text);
    if (!rgb) return mcp_refusal("bq_paths stroke: '" + *text + "' is not a #rrggbb colour.");
    colour = *rgb;
  }
  // A `width` that is missing or not a number, such as the string "20", falls back to the brush
  // diameter, and to 13 when the window supplies no such callback.
  const auto given = args.is_object() ? args.find("width") : args.end();
  const double width = given != args.end() && given->is_number() ? given->get<double>()
                       : window.brushDiameter                    ? window.brushDiameter()
                                                                 : 13.0;
  // Written as a negated comparison so that NaN is refused too: `width <= 0` would be false for it
  // and let it through. The check covers the brush's diameter as well as a given width.
  if (!(width > 0)) return mcp_refusal("bq_paths stroke: `width` must be > 0 px.");
  if (!std::isfinite(width) || width > 5000) return mcp_refusal("bq_paths stroke: `width` must be at most 5000 px.");
  return mcp_facade_step("Stroke Path", model, {{"path_id", id}, {"width", width}}, [&](RasterSession& m, std::string* e) {
    return m.pathsJob().strokePath(id, width, colour, e);
  });
}

}  // namespace

// The layer id of a vector mask is written for other paths too, so a reader should look at
// "vector_mask" before using it.
json mcp_path_record(const skiabridge::WexoDivuzPathInfo& info) {
  return {{"id", info.pathId},
          {"name", info.name},
          {"work", info.isWorkPath},
          {"saved", info.isSaved},
          {"clipping", info.isClipping},
          {"vector_mask", info.isVectorMask},
          {"vector_mask_layer_id", info.vectorMaskLayerId},
          {"active", info.isActive},
          {"d", info.pathData}};
}

json mcp_path_records(const RasterSession& model) {
  json records = json::array();
  for (const skiabridge::WexoDivuzPathInfo& info : model.pathsJob().list()) records.push_back(mcp_path_record(info));
  return records;
}

// Call this after the change, so that the list, the active path and the undo label show its
// outcome. `entries` must be a JSON object, since its keys are read; an empty one adds nothing.
json mcp_paths_result(const RasterSession& model, const json& entries) {
  json reply = {{"ok", true},
                {"paths", mcp_path_records(model)},
                {"active_path_id", model.pathsJob().activePathId()},
                {"clipping_path", model.pathsJob().clippingPathName()},
                {"clipping_flatness", model.pathsJob().clippingFlatness()},
                {"undo_label", model.undoLabel()}};
  for (auto it = entries.begin(); it != entries.end(); ++it) reply[it.key()] = it.value();
  return reply;
}

json mcp_paths_tool(RasterSession& model, const json& args, const WexoMCPWindow& window) {
  const std::string action = mcp_lowered(mcp_arg_string(args, "action").value_or("list"));
  skiabridge::PathsJob& paths = model.pathsJob();
  // Without an `id` the action applies to the active path. The actions that work on an existing
  // path check the result with path_exists, so an id that is not in the list ends as a refusal.
  const std::string id = mcp_arg_string(args, "id").value_or(paths.activePathId());
  const std::optional<std::string> name = mcp_arg_string(args, "name");
  const auto unknown = [&](const std::string& which) {
    return mcp_refusal("bq_paths " + action + ": unknown path id '" + which + "'.");
  };

  if (action == "list") return mcp_paths_result(model, json::object());
  if (action == "create") {
    const std::optional<std::string> data = mcp_arg_string(args, "d");
    if (!data) return mcp_refusal("bq_paths create: `d` (SVG path data in document pixels) is required.");
    const std::string kind = mcp_lowered(mcp_arg_string(args, "kind").value_or("saved"));
    if (kind != "work" && kind != "saved") {
      return mcp_refusal("bq_paths create: `kind` must be 'work' (the single Work Path) or 'saved'.");
    }
    // The length is checked before the bounds, because the bounds check parses the whole text. The
    // limit is 8 << 20, or 8388608 bytes; data of exactly that length still passes.
    if (data->size() > kMaxPathData) return mcp_refusal("bq_paths create: `d` is longer than 8 MB.");
    if (!path_data_in_bounds(*data)) {
      return mcp_refusal("bq_paths create: `d` holds a number beyond \u00b132767 document pixels.");
    }
    const std::string made = paths.createPathWithData(*data, kind, name.value_or(""), "Make Path");
    // An empty id is the paths job's only sign of failure here, so the refusal has to name the
    // possible causes itself.
    if (made.empty()) {
      return mcp_refusal("bq_paths create: the path could not be created (bad `d`, or the document has no paths "
                         "overlay).");
    }
    return mcp_paths_result(model, {{"path_id", made}, {"step", "Make Path"}});
  }
  if (action == "select") {
    if (!path_exists(model, id)) return unknown(id);
    paths.setActivePathId(id);
    // Selecting replies without a "step" entry, unlike the actions that report one.
    return mcp_paths_result(model, {{"path_id", id}});
  }
  if (action == "save") {
    if (!path_exists(model, id)) return unknown(id);
    // A missing name is passed on as an empty string, whereas rename insists on one.
    if (!paths.savePath(id, name.value_or(""))) return mcp_refusal("bq_paths save: the Work Path could not be saved.");
    return mcp_paths_result(model, {{"path_id", id}, {"step", "Save Path"}});
  }
  if (action == "duplicate") {
    if (!path_exists(model, id)) return unknown(id);
    const std::string copy = paths.duplicatePath(id);
    if (copy.empty()) return mcp_refusal("bq_paths duplicate: the path could not be duplicated.");
    // The reply carries the id of the copy, not of the path it was made from, so that a client can
    // go on with the new one.
    return mcp_paths_result(model, {{"path_id", copy}, {"step", "Duplicate Path"}});
  }
  if (action == "rename") {
    if (!name) return mcp_refusal("bq_paths rename: `name` is required.");
    if (!path_exists(model, id)) return unknown(id);
    if (!paths.renamePath(id, *name)) return mcp_refusal("bq_paths rename: the path could not be renamed.");
    return mcp_paths_result(model, {{"path_id", id}, {"name", *name}});
  }
  if (action == "delete") {
    if (!path_exists(model, id)) return unknown(id);
    if (!paths.deletePath(id)) return mcp_refusal("bq_paths delete: the path could not be deleted.");
    // No "path_id" is returned, as the id no longer names a path.
    return mcp_paths_result(model, {{"step", "Delete Path"}});
  }
  if (action == "to_selection") {
    if (!path_exists(model, id)) return unknown(id);
    const double radius = mcp_arg_double(args, "radius").value_or(0.0);
    std::string error;
    // An infinite or NaN radius is replaced by 0 rather than refused. The paths job writes its
    // reason into `error`, which the refusal quotes.
    if (!paths.pathToSelection(id, mcp_selection_op_from_name(mcp_arg_string(args, "combine")),
                               std::isfinite(radius) ? radius : 0.0, mcp_arg_bool(args, "anti_alias").value_or(true),
                               &error)) {
      return mcp_refusal("bq_paths to_selection: " + mcp_reason_or_refused(error));
    }
    json entries = {{"step", "Make Selection"}, {"has_selection", model.selection().hasSelection()}};
    // Success does not have to leave anything selected, so the bounds are read only if a selection
    // exists. Otherwise the key is still present, holding null.
    if (model.selection().hasSelection()) {
      const skiabridge::WexoDivuzRect b = model.selection().selectionBounds();
      entries["selection_bounds"] = mcp_rect_result(b.x, b.y, b.width, b.height);
    } else {
      entries["selection_bounds"] = nullptr;
    }
    return mcp_paths_result(model, entries);
  }
  if (action == "from_selection") {
    // Works from the selection alone and ignores `id`. The selection is tested first so that its
    // absence gets a clear message.
    if (!model.selection().hasSelection()) return mcp_refusal("bq_paths from_selection: Make Work Path needs a selection.");
    const double tolerance = mcp_arg_double(args, "tolerance").value_or(2.0);
    std::string error;
    // A tolerance that is not finite gets the same 2.0 as a missing one.
    const std::string made = paths.makeWorkPathFromSelectionTolerance(std::isfinite(tolerance) ? tolerance : 2.0, &error);
    if (made.empty()) return mcp_refusal("bq_paths from_selection: " + mcp_reason_or_refused(error));
    return mcp_paths_result(model, {{"path_id", made}, {"step", "Make Work Path"}});
  }
  if (action == "fill") {
    if (!path_exists(model, id)) return unknown(id);
    return fill(model, id, args, window);
  }
  if (action == "stroke") {
    if (!path_exists(model, id)) return unknown(id);
    return stroke(model, id, args, window);
  }
  if (action == "clipping") {
    // Uses optional_path_id instead of `id`, so leaving the id out passes an empty one rather than
    // choosing the active path. An empty id skips the lookup, which would refuse it.
    const std::string which = optional_path_id(args);
    if (!which.empty() && !path_exists(model, which)) return unknown(which);
    const double flatness = mcp_arg_double(args, "flatness").value_or(0.0);
    if (!paths.setClippingPath(which, std::isfinite(flatness) ? flatness : 0.0)) {
      return mcp_refusal("bq_paths clipping: the clipping path could not be set.");
    }
    return mcp_paths_result(model, {{"step", "Clipping Path"}});
  }
  if (action == "vector_mask") {
    const std::uint64_t layer = mcp_arg_layer_id(args, "layer_id").value_or(model.layers().activeLayerId());
    std::string error;
    // `enabled` decides which of two jobs is done. If it is given, true or false, the layer's mask
    // is only switched and any `id` is ignored; otherwise the mask itself is set or removed below.
    if (const std::optional<bool> enabled = mcp_arg_bool(args, "enabled")) {
      if (!paths.enableVectorMask(layer, *enabled, &error)) {
        return mcp_refusal("bq_paths vector_mask: " + mcp_reason_or_refused(error));
      }
      return mcp_paths_result(model, {{"layer_id", layer}, {"enabled", *enabled}});
    }
    const std::string which = optional_path_id(args);
    if (!which.empty() && !path_exists(model, which)) return unknown(which);
    // An empty id means removal, and the label follows from it: "none" gives "Delete Vector Mask",
    // a listed path "Add Vector Mask". The same label goes to the model and into the reply.
    const std::string label = which.empty() ? "Delete Vector Mask" : "Add Vector Mask";
    if (!paths.setVectorMask(layer, which, label, &error)) {
      return mcp_refusal("bq_paths vector_mask: " + mcp_reason_or_refused(error));
    }
    return mcp_paths_result(model, {{"layer_id", layer}, {"step", label}});
  }
  return mcp_refusal("bq_paths: unknown action '" + action +
                     "' \u2014 list, create, select, save, duplicate, rename, delete, to_selection, from_selection, "
                     "fill, stroke, clipping or vector_mask.");
}

}  // namespace brenlow
