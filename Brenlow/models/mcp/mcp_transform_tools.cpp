/*
 * Turns one JSON tool call into one change to a raster layer or its mask. mcp_transform_tool reads
 * the arguments that several actions share, then tries the lower-cased action against each family
 * in turn: turns, free, scale, move and corner effects. The family that matches checks its own
 * arguments, returns a refusal if they do not hold, and only then runs the session call inside
 * mcp_facade_step. Replies for a whole layer or mask pass through mcp_transform_result, which adds
 * the layer's id and bounds; the corner effects return theirs directly.
 */
#include "Brenlow/models/mcp/mcp_transform_tools.h"

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "Brenlow/models/mcp/mcp_arguments.h"
#include "Brenlow/models/mcp/mcp_geometry_tools.h"
#include "SkiaBridge/raster-facade/image_geometry.h"
#include "SkiaBridge/raster-facade/layer_commands.h"
#include "SkiaBridge/raster-facade/layer_transforms_job.h"
#include "SkiaBridge/raster-facade/raster_session.h"

namespace brenlow {

namespace {

using json = nlohmann::json;
using skiabridge::RasterSession;

// Edges past this are no document's: a box beyond it is refused rather
// than rounded.
constexpr double kMaxTransformEdge = 1e9;

// With x and width both at the limit the right edge is 2e9, still under the signed 32-bit maximum
// of 2147483647, so rounded_edges can narrow what passes here. A NaN makes its comparison false,
// and the box is refused.
bool box_in_reach(const WexoMCPBox& box) {
  return std::fabs(box.x) <= kMaxTransformEdge && std::fabs(box.y) <= kMaxTransformEdge &&
         box.width <= kMaxTransformEdge && box.height <= kMaxTransformEdge;
}

// Rounds the four edges, not the size, so two boxes that share an edge still share it afterwards.
// With x 0.4 and width 10.2 the edges are 0 and 11 (from 10.6), which makes the result 11 wide
// where rounding the width would give 10.
photodoc::IRect rounded_edges(const WexoMCPBox& box) {
  photodoc::IRect rect;
  rect.top = std::int32_t(std::llround(box.y));
  rect.left = std::int32_t(std::llround(box.x));
  rect.bottom = std::int32_t(std::llround(box.y + box.height));
  rect.right = std::int32_t(std::llround(box.x + box.width));
  return rect;
}

const std::string kReach = "the box lies beyond 1e9 document pixels.";

}  // namespace

// A result without "ok" counts as failed. The bounds are read from the model during this call, so
// it has to follow the step for them to describe the layer after the change.
json mcp_transform_result(json result, std::uint64_t layer_id, const RasterSession& model) {
  if (!result.value("ok", false)) return result;
  result["layer_id"] = layer_id;
  if (const std::optional<skiabridge::WexoDivuzLayerInfo> info = model.layers().layerInfo(layer_id)) {
    result["bounds"] = mcp_rect_result(info->x, info->y, info->width, info->height);
  }
  return result;
}

json mcp_transform_tool(RasterSession& model, const json& args, const WexoMCPWindow& window) {
  const std::string action = mcp_lowered(mcp_arg_string(args, "action").value_or(""));
  // Resolved once before any step runs, so the transform and the reply's "layer_id" name the same
  // layer even when the caller gives no id.
  const std::uint64_t id = mcp_arg_layer_id(args, "id").value_or(model.layers().activeLayerId());
  const bool mask = mcp_arg_bool(args, "mask").value_or(false);
  const std::uint32_t background = window.backgroundRGB();
  skiabridge::LayerTransformsJob& transforms = model.transforms();

  struct Turn {
    const char* action;
    const char* label;
  };
  // The index in this table is the kind number handed to transformLayer and transformLayerMask, so
  // the order of the rows matters: swapping two would run one turn under the other's name.
  static const Turn turns[] = {{"flip_horizontal", "Flip Horizontal"},
                               {"flip_vertical", "Flip Vertical"},
                               {"rotate_180", "Rotate 180\u00b0"},
                               {"rotate_90_cw", "Rotate 90\u00b0 CW"},
                               {"rotate_90_ccw", "Rotate 90\u00b0 CCW"}};
  for (std::int64_t kind = 0; kind < 5; ++kind) {
    if (action != turns[kind].action) continue;
    json reply = mcp_facade_step(turns[kind].label, model, json::object(), [&](RasterSession&, std::string* e) {
      return mask ? transforms.transformLayerMask(id, kind, background, e)
                  : transforms.transformLayer(id, kind, background, e);
    });
    return mcp_transform_result(std::move(reply), id, model);
  }

  if (action == "free") {
    const std::optional<WexoMCPBox> to = mcp_arg_box(args, "to");
    if (!to) {
      return mcp_refusal("bq_transform free: `to` {x, y, width, height} (document px \u2014 the box the cage was "
                         "dragged to) is required.");
    }
    std::optional<WexoMCPBox> from = mcp_arg_box(args, "from");
    if (!from) {
      // The transform frame is asked for only when the layer itself is transformed. A mask, or a
      // frame under one pixel either way, falls back to the layer's bounds.
      const skiabridge::WexoDivuzRect frame =
          mask ? skiabridge::WexoDivuzRect{} : transforms.transformFrameForLayer(id);
      if (frame.width >= 1 && frame.height >= 1) {
        from = WexoMCPBox{frame.x, frame.y, frame.width, frame.height};
      } else if (const std::optional<skiabridge::WexoDivuzLayerInfo> info = model.layers().layerInfo(id)) {
        from = WexoMCPBox{info->x, info->y, info->width, info->height};
      } else {
        from = WexoMCPBox{};
      }
    }
    // Written as a negated comparison so that a NaN size is refused along with sizes under 1. The
    // test also covers a `from` the caller passed.
    if (!(from->width >= 1) || !(from->height >= 1)) {
      return mcp_refusal("bq_transform free: the layer has no pixels to transform \u2014 pass `from` {x, y, width, "
                         "height} (the box the cage started on) explicitly.");
    }
    if (!box_in_reach(*from) || !box_in_reach(*to)) return mcp_refusal("bq_transform free: " + kReach);
    const double degrees = mcp_arg_double(args, "degrees").value_or(0.0);
    if (!std::isfinite(degrees)) return mcp_refusal("bq_transform free: `degrees` must be a finite number.");
    const photodoc::IRect source = rounded_edges(*from);
    // The target edges stay doubles while the source is rounded to whole pixels, so a box dragged
    // to x 10.5 reaches the transform with its half pixel.
    const double top = to->y, left = to->x, bottom = to->y + to->height, right = to->x + to->width;
    json reply = mcp_facade_step("Free Transform", model, json::object(), [&](RasterSession&, std::string* e) {
      return mask ? transforms.freeTransformLayerMask(id, source, top, left, bottom, right, degrees, background, e)
                  : transforms.freeTransformLayer(id, source, top, left, bottom, right, degrees, background, e);
    });
    return mcp_transform_result(std::move(reply), id, model);
  }

  if (action == "scale") {
    const std::optional<WexoMCPBox> to = mcp_arg_box(args, "to");
    if (!to) return mcp_refusal("bq_transform scale: `to` {x, y, width, height} (document px) is required.");
    if (mask) {
      return mcp_refusal("bq_transform scale: there is no mask-only scale \u2014 use action:'free' with mask:true and "
                         "degrees 0, which resamples the mask plane through the same cage.");
    }
    if (!box_in_reach(*to)) return mcp_refusal("bq_transform scale: " + kReach);
    // Unlike free, scale takes whole-pixel edges, so the target is rounded here after the reach
    // test.
    const photodoc::IRect edges = rounded_edges(*to);
    json reply = mcp_facade_step("Scale Layer", model, json::object(), [&](RasterSession&, std::string* e) {
      return transforms.scaleLayer(id, edges.top, edges.left, edges.bottom, edges.right, e);
    });
    return mcp_transform_result(std::move(reply), id, model);
  }

  if (action == "move") {
    const std::int64_t dx = mcp_arg_int(args, "dx").value_or(0);
    const std::int64_t dy = mcp_arg_int(args, "dy").value_or(0);
    // A missing offset counts as 0, so a caller may give just one of them. With both 0 the call is
    // refused before a step is started.
    if (dx == 0 && dy == 0) {
      return mcp_refusal("bq_transform move: `dx` and `dy` (document px) are both 0 \u2014 nothing to move.");
    }
    json reply = mcp_facade_step("Move", model, {{"dx", dx}, {"dy", dy}}, [&](RasterSession& m, std::string* e) {
      return mask ? m.layers().moveMaskBy(id, dx, dy, e) : transforms.moveLayer(id, dx, dy, e);
    });
    return mcp_transform_result(std::move(reply), id, model);
  }

  struct Effect {
    const char* action;
    const char* label;
  };
  // As with the turns, the index is the kind number that effect receives, so the order must stay.
  static const Effect effects[] = {
      {"stretch", "Stretch/Shrink"}, {"skew", "Skew"}, {"perspective", "Perspective"}, {"distort", "Distort"}};
  for (std::int64_t kind = 0; kind < 4; ++kind) {
    if (action != effects[kind].action) continue;
    const std::optional<std::vector<double>> corners = mcp_arg_numbers(args, "corners");
    // The count must be exactly 8. `usable` also guards the loop, so missing corners are never
    // dereferenced and the first bad number ends the check.
    bool usable = corners && corners->size() == 8;
    for (std::size_t i = 0; usable && i < 8; ++i) {
      usable = std::isfinite((*corners)[i]) && std::fabs((*corners)[i]) <= kMaxTransformEdge;
    }
    if (!usable) {
      return mcp_refusal("bq_transform " + action +
                         ": `corners` needs 8 numbers {y0,x0, y1,x1, y2,x2, y3,x3} \u2014 top-left, top-right, "
                         "bottom-right, bottom-left, in document pixels.");
    }
    // The effects work on the active layer: neither `id` nor `mask` is passed on. Elements 2 and 3
    // are the width and height, and a side under 1 or NaN is refused.
    const std::array<double, 4> source = model.geometry().effectSourceRect();
    if (!(source[2] >= 1) || !(source[3] >= 1)) {
      return mcp_refusal("bq_transform " + action +
                         ": Image \u25b8 Effects works on selection \u2229 ACTIVE layer, and that is empty here (the "
                         "selection misses the layer, or the layer is empty).");
    }
    const std::optional<std::string> interp_name = mcp_arg_string(args, "interp");
    // Without a name the mode is 1; a given name goes through the lookup.
    const std::int64_t interp = interp_name ? mcp_resample_from_name(interp_name) : 1;
    return mcp_facade_step(effects[kind].label, model,
                           {{"source", mcp_rect_result(source[0], source[1], source[2], source[3])}},
                           [&](RasterSession&, std::string* e) {
                             return transforms.effect(kind, *corners, interp, background, e);
                           });
  }

  // Reached when no family matched, which includes a call with no action, since that reads as an
  // empty string.
  return mcp_refusal("bq_transform: unknown action '" + action +
                     "' \u2014 flip_horizontal, flip_vertical, rotate_180, rotate_90_cw, rotate_90_ccw, free, scale, "
                     "move, stretch, skew, perspective or distort.");
}

}  // namespace brenlow
