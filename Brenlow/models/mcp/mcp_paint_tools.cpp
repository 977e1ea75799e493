/*
 * Turns clipboard, fill, clear, stroke, gradient and bucket requests into calls on the raster
 * session. Colours that were not given come from the window, and a colour that can't be read is
 * refused before the change starts. Cut, fill, clear, stroke, gradient and bucket run their change
 * in mcp_facade_step; copy and the pastes call the model directly. The gradient drag and the
 * bucket also depend on the active paint target: at 0 they are refused with a text that points to
 * the layer's pixels.
 */
#include "Brenlow/models/mcp/mcp_paint_tools.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "Brenlow/models/mcp/mcp_arguments.h"
#include "SkiaBridge/raster-facade/channels_and_masks.h"
#include "SkiaBridge/raster-facade/fill_stroke_job.h"
#include "SkiaBridge/raster-facade/raster_session.h"
#include "SkiaBridge/raster-facade/selection_job.h"
#include "SkiaBridge/values/WexoDivuzFillOptions.h"
#include "packages/utilities/logging/WexoDebugLog.h"

namespace brenlow {

namespace {

using json = nlohmann::json;
using skiabridge::RasterSession;

// Ramps longer than this are no gradient anyone drew.
constexpr std::size_t kMaxGradientStops = 256;

// The position in the table is the code passed to the model, so the order of the names matters and
// the loop bound must match their number: "multiply" gives 4. A missing or unknown name gives 0,
// normal, without a refusal.
std::int64_t paint_mode(const json& args) {
  const std::string name = mcp_lowered(mcp_arg_string(args, "mode").value_or("normal"));
  static const char* modes[] = {"normal", "darken", "lighten", "color", "multiply", "screen"};
  for (std::int64_t code = 0; code < 6; ++code) {
    if (name == modes[code]) return code;
  }
  return 0;
}

// "color" as 0xRRGGBB; `absent` when the key is missing, and a refusal
// when it holds text that is no colour.
std::optional<std::uint32_t> colour_arg(const json& args, const char* key, const std::string& tool,
                                        std::optional<std::string>* refusal) {
  const std::optional<std::string> text = mcp_arg_string(args, key);
  if (!text) return std::nullopt;
  const std::optional<std::uint32_t> rgb = mcp_arg_hex_color(*text);
  // The result is empty both for a missing key and for text that is no colour. Only `refusal`
  // tells them apart, so callers have to check it before they use a default colour.
  if (!rgb) *refusal = tool + ": '" + *text + "' is not a #rrggbb colour.";
  return rgb;
}

const char* kGreyOnly =
    "bq_gradient: a point-to-point drag is available headlessly only on a GREY target (a layer mask, an alpha channel "
    "or Quick Mask \u2014 bq_layer_mask target / bq_channels select). On the layer's pixels the drag lives in the canvas "
    "tool (fill_tools, pointer events) and has no headless entry: drop `from`/`to` and pass `angle` instead, which is "
    "the Gradient palette's own Apply.";

const char* kBucketGreyOnly =
    "bq_bucket: the model exposes the flood fill only for a GREY target (a layer mask, an alpha channel or Quick Mask "
    "\u2014 bq_layer_mask target / bq_channels select). On the layer's pixels the bucket lives in the canvas tool "
    "(fill_tools::bucket_fill, pointer events): the same result is bq_select action:'wand' at that point followed by "
    "bq_fill.";

// `kind` selects the paste for the model (0, 1 or 2, as mcp_clipboard_tool passes them), while
// `step` is only the name shown in the reply. The model makes the layer and returns its id, with 0
// for failure.
json paste(RasterSession& model, const std::string& action, int kind, const char* step, const WexoMCPWindow& window) {
  if (!skiabridge::SelectionJob::hasClipboardImage()) {
    return mcp_refusal("bq_clipboard " + action + ": the clipboard holds no image.");
  }
  skiabridge::WexoDivuzRect visible;
  // Without this callback the default rectangle is passed; otherwise the four values go over in
  // the order the window gives them.
  if (window.visibleImageRect) {
    const std::array<double, 4> rect = window.visibleImageRect();
    visible = {rect[0], rect[1], rect[2], rect[3]};
  }
  std::string error;
  const std::uint64_t id = model.selection().pasteKind(kind, visible, &error);
  if (id == 0) return mcp_refusal("bq_clipboard " + action + ": " + mcp_reason_or_refused(error));
  utilities::WexoDebugLog::log("mcp", "bq_clipboard " + action + " \u2014 layer " + std::to_string(id));
  return {{"ok", true},
          {"step", step},
          {"layer_id", id},
          {"layer_count", model.layerCount()},
          {"paint_target", model.channelsAndMasks().activePaintTarget()},
          {"undo_label", model.undoLabel()}};
}

}  // namespace

json mcp_clipboard_tool(RasterSession& model, const json& args, const WexoMCPWindow& window) {
  const std::string action = mcp_lowered(mcp_arg_string(args, "action").value_or(""));
  if (action == "copy" || action == "copy_merged") {
    std::string error;
    // Copying is not run as a step, so the reply is built here; the flag is true for copy_merged
    // alone.
    if (!model.selection().copyToPasteboard(action == "copy_merged", &error)) {
      return mcp_refusal("bq_clipboard " + action + ": " + mcp_reason_or_refused(error));
    }
    utilities::WexoDebugLog::log("mcp", "bq_clipboard " + action);
    return {{"ok", true}, {"note", "copied (not a History step, like the reference editor's Copy)"}};
  }
  if (action == "cut") {
    const std::uint32_t background = window.backgroundRGB();
    return mcp_facade_step("Cut", model, json::object(), [&](RasterSession& m, std::string* e) {
      return m.selection().cutToPasteboard(background, e);
    });
  }
  if (action == "paste") return paste(model, action, 0, "Paste", window);
  if (action == "paste_into") return paste(model, action, 1, "Paste Into", window);
  if (action == "paste_behind") return paste(model, action, 2, "Paste Behind", window);
  return mcp_refusal("bq_clipboard: unknown action '" + action + "'.");
}

json mcp_fill_tool(RasterSession& model, const json& args, const WexoMCPWindow& window) {
  std::int64_t source = mcp_fill_source(args, true);
  // Two source numbers need something to exist before a step can start: 2 a defined pattern, 6 a
  // selection.
  if (source == 2 && !skiabridge::SelectionJob::hasPattern()) {
    return mcp_refusal("bq_fill: no pattern has been defined in this session (Edit \u25b8 Define Pattern).");
  }
  if (source == 6 && !model.selection().hasSelection()) {
    return mcp_refusal("bq_fill: Content-Aware needs a selection (bq_select first).");
  }
  skiabridge::WexoDivuzFillOptions options;
  options.mode = paint_mode(args);
  options.opacity = std::int32_t(mcp_arg_opacity_255(args));
  options.preserveTransparency = mcp_arg_bool(args, "preserve_transparency").value_or(false) ? 1 : 0;
  options.foreground = window.foregroundRGB();
  options.background = window.backgroundRGB();
  std::optional<std::string> refusal;
  // A given colour replaces the background when the source is 1. For another source it replaces
  // the foreground and forces source 0, so a plain colour wins over, say, a pattern fill.
  if (const std::optional<std::uint32_t> colour = colour_arg(args, "color", "bq_fill", &refusal)) {
    if (source == 1) {
      options.background = *colour;
    } else {
      options.foreground = *colour;
      source = 0;
    }
  }
  if (refusal) return mcp_refusal(*refusal);
  // Set last, because the colour above may have changed `source`.
  options.use = source;
  return mcp_facade_step("Fill", model, json::object(),
                         [&](RasterSession& m, std::string* e) { return m.fillStroke().fillWithOptions(options, e); });
}

json mcp_clear_tool(RasterSession& model, const WexoMCPWindow& window) {
  if (!model.selection().hasSelection()) return mcp_refusal("bq_clear: there is no selection to clear.");
  const std::uint32_t background = window.backgroundRGB();
  return mcp_facade_step("Clear", model, json::object(), [&](RasterSession& m, std::string* e) {
    return m.fillStroke().clearSelection(background, e);
  });
}

json mcp_stroke_tool(RasterSession& model, const json& args, const WexoMCPWindow& window) {
  if (!model.selection().hasSelection()) {
    return mcp_refusal("bq_stroke: Edit \u25b8 Stroke paints a band along the SELECTION \u2014 make one first (bq_select "
                       "rect / ellipse / lasso / wand).");
  }
  const std::int64_t width = mcp_arg_int(args, "width").value_or(1);
  // Both ends are allowed: 1 and 250 pass, 0 and 251 are refused. The width is not clamped, unlike
  // the gradient's midpoint and the bucket's tolerance.
  if (width < 1 || width > 250) return mcp_refusal("bq_stroke: `width` must be 1\u2026250 px.");
  const std::string location = mcp_lowered(mcp_arg_string(args, "location").value_or("inside"));
  // Stays -1 for an unknown word, which is refused below. Both spellings of centre give 1.
  std::int64_t where = -1;
  if (location == "inside") where = 0;
  if (location == "center" || location == "centre") where = 1;
  if (location == "outside") where = 2;
  if (where < 0) return mcp_refusal("bq_stroke: unknown location \u2014 inside, center or outside.");
  const std::int64_t mode = paint_mode(args);
  std::optional<std::string> refusal;
  // value_or takes its default as an evaluated argument, so the window is asked for its foreground
  // even when `color` is given. A bad colour also yields that default, and the next line refuses
  // before it is used.
  const std::uint32_t colour = colour_arg(args, "color", "bq_stroke", &refusal).value_or(window.foregroundRGB());
  if (refusal) return mcp_refusal(*refusal);
  const std::int64_t opacity = mcp_arg_opacity_255(args);
  return mcp_facade_step("Stroke", model, {{"width", width}}, [&](RasterSession& m, std::string* e) {
    return m.fillStroke().strokeSelectionWidth(width, where, opacity, mode, colour, e);
  });
}

json mcp_gradient_tool(RasterSession& model, const json& args, const WexoMCPWindow& window) {
  json stops = json::array();
  const auto given = args.is_object() ? args.find("stops") : args.end();
  // The list counts only if it is a non-empty array made up of objects. Anything else is passed
  // over without a refusal, and the ramp is built from two colours instead.
  const bool listed = given != args.end() && given->is_array() && !given->empty() &&
                      std::all_of(given->begin(), given->end(), [](const json& s) { return s.is_object(); });
  if (listed) {
    if (given->size() > kMaxGradientStops) return mcp_refusal("bq_gradient: a ramp holds at most 256 stops.");
    for (const json& stop : *given) {
      const auto offset = stop.find("offset");
      // A missing offset or one that is text is refused, but a number outside 0 to 1 is accepted
      // and clamped later: 1.5 becomes 1.
      if (offset == stop.end() || !offset->is_number() || !std::isfinite(offset->get<double>())) {
        return mcp_refusal("bq_gradient: every stop needs `offset` (0\u20261).");
      }
      const auto colour = stop.find("color");
      const std::optional<std::uint32_t> rgb =
          colour != stop.end() && colour->is_string() ? mcp_arg_hex_color(colour->get<std::string>()) : std::nullopt;
      if (!rgb) return mcp_refusal("bq_gradient: every stop needs `color` as '#rrggbb'.");
      const auto alpha = stop.find("alpha");
      // Alpha is optional, and a value that is not a number counts as 255. Below it is truncated
      // and clamped: 127.9 gives 127, -3 gives 0 and 300 gives 255. A non-finite value is replaced
      // by 255 first, because converting NaN to an integer is undefined.
      const double a = alpha != stop.end() && alpha->is_number() ? alpha->get<double>() : 255.0;
      stops.push_back({{"offset", std::clamp(offset->get<double>(), 0.0, 1.0)},
                       {"rgb", *rgb},
                       {"alpha", std::int64_t(std::clamp(std::isfinite(a) ? std::trunc(a) : 255.0, 0.0, 255.0))}});
    }
  } else {
    std::optional<std::string> refusal;
    // With no list, the ramp runs from the foreground at 0 to the background at 1 unless other
    // colours are given. Each colour is checked right after it is read, so a refusal names the
    // first bad one.
    const std::uint32_t from = colour_arg(args, "from_color", "bq_gradient", &refusal).value_or(window.foregroundRGB());
    if (refusal) return mcp_refusal(*refusal);
    const std::uint32_t to = colour_arg(args, "to_color", "bq_gradient", &refusal).value_or(window.backgroundRGB());
    if (refusal) return mcp_refusal(*refusal);
    stops = json::array({{{"offset", 0.0}, {"rgb", from}, {"alpha", 255}}, {{"offset", 1.0}, {"rgb", to}, {"alpha", 255}}});
  }
  // Only a given list can fail here, with one stop; the ramp built from two colours has two.
  if (stops.size() < 2) return mcp_refusal("bq_gradient: a ramp needs at least two stops.");
  const bool radial = mcp_arg_bool(args, "radial").value_or(false);
  const std::int64_t opacity = mcp_arg_opacity_255(args);
  const bool dither = mcp_arg_bool(args, "dither").value_or(true);
  const bool reverse = mcp_arg_bool(args, "reverse").value_or(false);
  // Pulled into 1 to 99 and not refused: 0 becomes 1 and 100 becomes 99.
  const std::int64_t midpoint = std::clamp<std::int64_t>(mcp_arg_int(args, "midpoint").value_or(50), 1, 99);
  const bool transparency = mcp_arg_bool(args, "transparency").value_or(false);
  const auto from = mcp_arg_point(args, "from"), to = mcp_arg_point(args, "to");
  // Both points are needed for a drag. A single one is ignored, and the gradient is drawn by
  // angle, 0 when none is given.
  if (!from || !to) {
    const double angle = mcp_arg_double(args, "angle").value_or(0.0);
    if (!std::isfinite(angle)) return mcp_refusal("bq_gradient: `angle` must be a finite number.");
    return mcp_facade_step(
        "Gradient", model,
        {{"angle", angle}, {"stops", stops.size()}, {"paint_target", model.channelsAndMasks().activePaintTarget()}},
        [&](RasterSession& m, std::string* e) {
          return m.channelsAndMasks().applyPaletteGradientStops(stops, radial, angle, opacity, dither, reverse,
                                                                midpoint, transparency, e);
        });
  }
  if (model.channelsAndMasks().activePaintTarget() == 0) return mcp_refusal(kGreyOnly);
  std::vector<skiabridge::WexoGreyStop> grey;
  std::vector<skiabridge::WexoColourStop> colour;
  // The call fills a grey and a colour list from the same stops, but the drag on a grey target
  // uses only the grey one.
  model.channelsAndMasks().parseGradientStops(stops, &grey, &colour);
  return mcp_facade_step("Gradient", model,
                         {{"from", {{"x", from->first}, {"y", from->second}}}, {"to", {{"x", to->first}, {"y", to->second}}}},
                         [&](RasterSession& m, std::string* e) {
                           return m.channelsAndMasks().gradientOnActiveChannel(from->first, from->second, to->first,
                                                                              to->second, radial, grey, opacity, dither,
                                                                              reverse, midpoint, transparency, e);
                         });
}

json mcp_bucket_tool(RasterSession& model, const json& args, const WexoMCPWindow& window) {
  const std::optional<std::int64_t> x = mcp_arg_int(args, "x"), y = mcp_arg_int(args, "y");
  if (!x || !y) return mcp_refusal("bq_bucket: `x` and `y` (the click point, document pixels) are required.");
  if (model.channelsAndMasks().activePaintTarget() == 0) return mcp_refusal(kBucketGreyOnly);
  std::optional<std::string> refusal;
  const std::uint32_t colour = colour_arg(args, "color", "bq_bucket", &refusal).value_or(window.foregroundRGB());
  if (refusal) return mcp_refusal(*refusal);
  const std::int64_t opacity = mcp_arg_opacity_255(args);
  return mcp_facade_step("Paint Bucket", model, {{"x", *x}, {"y", *y}}, [&](RasterSession& m, std::string* e) {
    // These three are read when the step runs, so `args` must still be alive then. The tolerance
    // is clamped, so 300 counts as 255, and a missing one is 32.
    const std::int64_t tolerance = std::clamp<std::int64_t>(mcp_arg_int(args, "tolerance").value_or(32), 0, 255);
    const bool contiguous = mcp_arg_bool(args, "contiguous").value_or(true);
    const bool anti_alias = mcp_arg_bool(args, "anti_alias").value_or(true);
    return m.channelsAndMasks().bucketFillOnActiveChannel(*x, *y, tolerance, contiguous, anti_alias, colour, opacity, e);
  });
}

}  // namespace brenlow
