/*
 * Translates one JSON request into one call on the raster session's selection or, for defringe,
 * its fill and stroke job. The arguments that several actions share are read first; the branch for
 * the action then checks its own arguments and prepares a step label and a deferred call. The
 * session is changed only when that call runs at the end, so a request refused for its arguments
 * leaves it as it was. The reply is built from the session afterwards and therefore shows the
 * state after the step.
 */
#include "Brenlow/models/mcp/mcp_selection_tools.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "Brenlow/models/mcp/mcp_tool_common.h"
#include "SkiaBridge/raster-facade/fill_stroke_job.h"
#include "SkiaBridge/raster-facade/layer_commands.h"
#include "SkiaBridge/raster-facade/raster_session.h"
#include "SkiaBridge/raster-facade/selection_job.h"
#include "packages/utilities/logging/WexoDebugLog.h"

namespace brenlow {

namespace {

using json = nlohmann::json;
using skiabridge::RasterSession;

// A lasso of more vertices than this is no hand-drawn outline.
constexpr std::size_t kMaxLassoPoints = 1'000'000;

}  // namespace

// Reads the state at the time of the call, so it belongs after the operation. The bounds are asked
// for only when something is selected and stay a JSON null otherwise, which keeps the member
// present in both cases.
json mcp_selection_result(const RasterSession& model, const std::string& label) {
  const bool has = model.selection().hasSelection();
  json bounds = nullptr;
  if (has) {
    const skiabridge::WexoDivuzRect r = model.selection().selectionBounds();
    bounds = mcp_rect_result(r.x, r.y, r.width, r.height);
  }
  return {{"ok", true}, {"step", label}, {"has_selection", has}, {"selection_bounds", bounds}, {"undo_label", model.undoLabel()}};
}

// A new action needs a branch that sets both step and run, since the code after the chain calls
// run without testing it.
json mcp_select_tool(RasterSession& model, const json& args) {
  const std::string action = mcp_lowered(mcp_arg_string(args, "action").value_or(""));
  const std::int64_t combine = mcp_selection_op_from_name(mcp_arg_string(args, "combine"));
  const double radius = mcp_arg_double(args, "radius").value_or(0);
  const bool anti_alias = mcp_arg_bool(args, "anti_alias").value_or(true);
  // The default is 32, and values outside -1 to 1048576 are pulled to the nearer end: -9 becomes
  // -1.
  const std::int64_t tolerance = std::clamp<std::int64_t>(mcp_arg_int(args, "tolerance").value_or(32), -1, 1 << 20);
  skiabridge::SelectionJob& selection = model.selection();
  const std::string prefix = "bq_select " + action;

  std::string step;
  // The call is made after the branch's block has ended. What a branch declares for itself must
  // therefore be captured by value, or it would dangle; the [&] default may reach only the
  // variables of the function's outer scope, such as selection, combine and radius.
  std::function<bool(std::string*)> run;
  if (action == "all") {
    step = "Select All";
    run = [&](std::string* e) { return selection.selectAll(e); };
  } else if (action == "none") {
    step = "Deselect";
    run = [&](std::string* e) { return selection.deselect(e); };
  } else if (action == "reselect") {
    step = "Reselect";
    run = [&](std::string* e) { return selection.reselect(e); };
  } else if (action == "inverse") {
    step = "Inverse";
    run = [&](std::string* e) { return selection.inverse(e); };
  } else if (action == "rect" || action == "ellipse") {
    const std::optional<std::array<double, 4>> r = mcp_arg_select_rect(args);
    if (!r) return mcp_refusal(prefix + ": x, y, width, height are required.");
    // Only the rectangle, ellipse and lasso calls receive this radius, which is 0 when absent.
    if (!std::isfinite(radius)) return mcp_refusal(prefix + ": `radius` must be a finite number.");
    const skiabridge::WexoDivuzRect rect{(*r)[0], (*r)[1], (*r)[2], (*r)[3]};
    step = action == "rect" ? "Rectangular Marquee" : "Elliptical Marquee";
    run = [&, rect, ellipse = action == "ellipse"](std::string* e) {
      return ellipse ? selection.selectEllipse(rect, combine, radius, anti_alias, e)
                     : selection.selectRect(rect, combine, radius, anti_alias, e);
    };
  } else if (action == "lasso") {
    const auto points = args.is_object() ? args.find("points") : args.end();
    // The order of these tests matters: the object and end tests come before points is
    // dereferenced, and every vertex is known to be an object before the loop below calls find on
    // it.
    if (!args.is_object() || points == args.end() || !points->is_array() || points->size() < 3 ||
        !std::all_of(points->begin(), points->end(), [](const json& p) { return p.is_object(); })) {
      return mcp_refusal("bq_select lasso: `points` needs at least 3 {x, y} vertices.");
    }
    if (points->size() > kMaxLassoPoints) return mcp_refusal("bq_select lasso: `points` holds more than 1000000 vertices.");
    std::vector<skiabridge::WexoPoint> vertices;
    // The count has passed the limit by now, so the request cannot make this reserve arbitrarily
    // large.
    vertices.reserve(points->size());
    for (const json& p : *points) {
      const auto x = p.find("x"), y = p.find("y");
      if (x == p.end() || y == p.end() || !x->is_number() || !y->is_number() || !std::isfinite(x->get<double>()) ||
          !std::isfinite(y->get<double>())) {
        return mcp_refusal("bq_select lasso: every point needs numeric x and y.");
      }
      vertices.push_back({x->get<double>(), y->get<double>()});
    }
    step = "Lasso";
    // The vertices are moved into the closure because the local vector is gone by the time it
    // runs.
    run = [&, vertices = std::move(vertices)](std::string* e) {
      return selection.selectLassoPoints(vertices, combine, radius, anti_alias, e);
    };
  } else if (action == "layer_transparency") {
    // Without a "layer_id" the active layer's transparency is loaded.
    const std::uint64_t layer = mcp_arg_layer_id(args, "layer_id").value_or(model.layers().activeLayerId());
    step = "Load Selection";
    run = [&, layer](std::string* e) { return selection.loadSelectionFromLayerTransparency(layer, combine, e); };
  } else if (action == "wand") {
    const std::optional<std::int64_t> x = mcp_arg_int(args, "x"), y = mcp_arg_int(args, "y");
    if (!x || !y) return mcp_refusal("bq_select wand: x and y are required.");
    const bool contiguous = mcp_arg_bool(args, "contiguous").value_or(true);
    step = "Magic Wand";
    // The initialisers unwrap the optionals, so the closure holds plain numbers under the same
    // names.
    run = [&, x = *x, y = *y, contiguous](std::string* e) {
      return selection.selectWandAt(x, y, tolerance, contiguous, combine, anti_alias, e);
    };
  } else if (action == "grow" || action == "similar") {
    step = action == "grow" ? "Grow" : "Similar";
    run = [&, grow = action == "grow"](std::string* e) {
      return grow ? selection.grow(tolerance, anti_alias, e) : selection.similar(tolerance, anti_alias, e);
    };
  } else if (action == "feather") {
    // Read again because the fallback differs: a feather without "radius" uses 1, while the shared
    // radius above would be 0.
    const double feather = mcp_arg_double(args, "radius").value_or(1);
    if (!std::isfinite(feather)) return mcp_refusal("bq_select feather: `radius` must be a finite number.");
    step = "Feather";
    run = [&, feather](std::string* e) { return selection.feather(feather, e); };
  } else if (action == "border" || action == "fringe") {
    // "fringe" is a second name for "border"; both report the step as "Border".
    const std::int64_t width = mcp_arg_int(args, "border_width").value_or(1);
    step = "Border";
    run = [&, width](std::string* e) { return selection.border(width, e); };
  } else if (action == "expand" || action == "contract") {
    // Required and never clamped: 0, 501 or a missing value is refused, where defringe below pulls
    // its width into range.
    const std::optional<std::int64_t> by = mcp_arg_int(args, "by");
    if (!by || *by < 1 || *by > 500) return mcp_refusal(prefix + ": `by` must be 1\u2026500 pixels.");
    step = action == "expand" ? "Expand" : "Contract";
    run = [&, width = *by, grow = action == "expand"](std::string* e) {
      return grow ? selection.expand(width, e) : selection.contract(width, e);
    };
  } else if (action == "defringe") {
    // A width of 0 becomes 1 and 200 becomes 64; an absent one is 1.
    const std::int64_t width = std::clamp<std::int64_t>(mcp_arg_int(args, "border_width").value_or(1), 1, 64);
    step = "Defringe";
    // This goes through the fill and stroke job instead of the selection, yet the reply has the
    // same form and reports the selection as it then stands.
    run = [&, width](std::string* e) { return model.fillStroke().defringe(width, e); };
  } else {
    return mcp_refusal("bq_select: unknown action '" + action + "'.");
  }
  std::string error;
  // The one place where an operation runs. A false return becomes a refusal carrying the reason
  // left in error, and nothing is logged for it.
  if (!run(&error)) return mcp_refusal(prefix + ": " + mcp_reason_or_refused(error));
  utilities::WexoDebugLog::log("mcp", prefix + " \u2014 " + step);
  return mcp_selection_result(model, step);
}

}  // namespace brenlow
