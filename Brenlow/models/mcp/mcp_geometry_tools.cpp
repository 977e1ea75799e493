/*
 * Changes a document's colour mode, bit depth, pixel size, canvas, orientation and trapping on
 * request. The tools check arguments before the call they are meant for, and those that set a new
 * pixel size also ask mcp_size_refusal first. Size, canvas, rotation, crop and trap go through
 * geometry_step, which runs one facade call and then brings the window up to date. Mode and depth
 * changes call the conversion themselves and notify the window on success, since one request may
 * combine flattening, a mode change and a depth change.
 */
#include "Brenlow/models/mcp/mcp_geometry_tools.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "Brenlow/models/mcp/mcp_arguments.h"
#include "Brenlow/models/mcp/mcp_bq_step.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/raster-facade/image_geometry.h"
#include "SkiaBridge/raster-facade/layer_commands.h"
#include "SkiaBridge/raster-facade/layer_transforms_job.h"
#include "SkiaBridge/raster-facade/modes_and_profiles.h"
#include "SkiaBridge/raster-facade/raster_session.h"
#include "SkiaBridge/raster-facade/selection_job.h"
#include "SkiaBridge/values/WexoDivuzConvertOptions.h"
#include "packages/utilities/logging/WexoDebugLog.h"

namespace brenlow {

namespace {

using json = nlohmann::json;
using skiabridge::RasterSession;

// A geometry step; the window refreshes after it, whether it ran or not,
// and follows the new planes when it did.
template <typename Call>
json geometry_step(const std::string& label, RasterSession& model, const json& extra, const WexoMCPWindow& window,
                   Call call) {
  // The step has to come first, as the window reads the model when it refreshes. An ok reply
  // without "step" gets the refresh but no converted(); value() supplies false if "ok" is missing.
  json reply = mcp_facade_step(label, model, extra, call);
  window.mcp_refresh_after_geometry();
  if (reply.value("ok", false) && reply.contains("step")) window.converted();
  return reply;
}

// Names in a table have to be lower case, because code_of lowers only the caller's text before
// comparing.
struct NameCode {
  const char* name;
  std::int64_t code;
};

// Gives nullopt both for a missing argument and for a name outside the table; read_options keeps
// the field's default in either case.
std::optional<std::int64_t> code_of(const json& args, const char* key, std::initializer_list<NameCode> table) {
  const std::optional<std::string> name = mcp_arg_string(args, key);
  if (!name) return std::nullopt;
  const std::string lowered = mcp_lowered(*name);
  for (const NameCode& row : table) {
    if (lowered == row.name) return row.code;
  }
  return std::nullopt;
}

// The conversion options of the arguments over the defaults; a value beyond
// its field's 32 bits is refused.
std::optional<std::string> read_options(const json& args, skiabridge::WexoDivuzConvertOptions& options) {
  // Returns false only for a value that does not fit. A missing argument returns true and leaves
  // the field alone.
  const auto int32_field = [&](const char* key, std::int32_t& field) -> bool {
    const std::optional<std::int64_t> value = mcp_arg_int(args, key);
    if (!value) return true;
    // Checked in 64 bits before narrowing: 2147483647 is accepted, while 2147483648 is refused
    // instead of wrapping to a negative number.
    if (*value < INT32_MIN || *value > INT32_MAX) return false;
    field = std::int32_t(*value);
    return true;
  };
  if (!int32_field("bits", options.indexedBits)) return "`bits` is beyond the 32-bit range.";
  if (!int32_field("size_ratio", options.sizeRatio)) return "`size_ratio` is beyond the 32-bit range.";
  if (auto c = code_of(args, "palette", {{"exact", 0}, {"uniform", 1}, {"system", 2}, {"adaptive", 3}})) {
    options.indexedPalette = *c;
  }
  if (auto c = code_of(args, "dither", {{"none", 0}, {"pattern", 1}, {"diffusion", 2}})) options.indexedDither = *c;
  if (auto c = code_of(args, "method",
                       {{"threshold50", 0}, {"pattern", 1}, {"diffusion", 2}, {"halftone", 3}, {"custom", 4}})) {
    options.bitmapMethod = *c;
  }
  if (auto c = code_of(args, "shape", {{"round", 0}, {"ellipse", 1}, {"line", 2}, {"square", 3}, {"cross", 4}})) {
    options.screenShape = *c;
  }
  const auto finite = [&](const char* key, double& field) -> bool {
    const std::optional<double> value = mcp_arg_double(args, key);
    if (!value) return true;
    // NaN and infinities stop here and never reach the screen or resolution fields.
    if (!std::isfinite(*value)) return false;
    field = *value;
    return true;
  };
  if (!finite("output_dpi", options.bitmapOutputDpi)) return "`output_dpi` must be a finite number.";
  if (!finite("frequency", options.screenFrequency)) return "`frequency` must be a finite number.";
  if (!finite("angle", options.screenAngle)) return "`angle` must be a finite number.";
  // No value means success. A refusal text carries no tool name, since the caller puts "bq_mode: "
  // before it.
  return std::nullopt;
}

// Reads everything from the model after the conversion, so the reply shows the mode, channel count
// and size that resulted rather than those requested.
json mode_answer(RasterSession& model, bool with_step) {
  json reply = {{"ok", true}};
  if (with_step) reply["step"] = "Convert Mode";
  reply["mode"] = mcp_mode_key(model.mode());
  reply["mode_name"] = model.modeName();
  reply["channel_count"] = model.channelCount();
  reply["bit_depth"] = model.files().bitDepth();
  reply["width"] = model.cols();
  reply["height"] = model.rows();
  reply["undo_label"] = model.undoLabel();
  return reply;
}

}  // namespace

// A returned value is a refusal to pass on. nullopt covers three cases: no numeric depth was
// given, the document already has that depth, or the conversion succeeded.
std::optional<json> mcp_mode_apply_depth(const json& args, RasterSession& model, const WexoMCPWindow& window) {
  if (!args.is_object()) return std::nullopt;
  const auto it = args.find("bits_per_channel");
  if (it == args.end() || !it->is_number()) return std::nullopt;
  const double asked = it->get<double>();
  // Converting an out-of-range double to an integer is undefined, so NaN, infinities and
  // magnitudes from a million up become 0, which is neither 8 nor 16. Fractions are dropped: 16.9
  // asks for 16.
  const std::int64_t depth = std::isfinite(asked) && std::fabs(asked) < 1e6 ? std::int64_t(asked) : 0;
  // Placed before the 8-or-16 check, so asking for the present depth is accepted whatever that
  // depth is.
  if (depth == model.files().bitDepth()) return std::nullopt;
  if (depth != 8 && depth != 16) return mcp_refusal("bq_mode: `bits_per_channel` must be 8 or 16.");
  std::string error;
  if (!model.modes().convertToBitDepth(depth, &error)) {
    return mcp_refusal("bq_mode " + std::to_string(depth) + " bits/channel: " +
                       (error.empty() ? std::string("the conversion failed") : error));
  }
  // Reached only after a successful conversion; the refusals above leave without telling the
  // window anything.
  window.changed();
  utilities::WexoDebugLog::log("mcp", "bq_mode \u2192 " + std::to_string(depth) + " bits/channel (" +
                                          model.modeName() + ")");
  return std::nullopt;
}

// Three routes: a recognised target converts the mode and then the depth; otherwise
// "bits_per_channel" changes the depth alone; with neither, the request is refused. A target that
// is not recognised takes the second route if a depth is present.
json mcp_mode_tool(RasterSession& model, const json& args, const WexoMCPWindow& window) {
  const std::optional<std::string> target = mcp_arg_string(args, "target");
  const std::optional<int> mode = target ? mcp_mode_from_name(*target) : std::nullopt;
  if (mode) {
    // The document is in this mode already, so the conversion options are not read and only a
    // depth change can follow.
    if (*mode == model.mode()) {
      if (std::optional<json> answer = mcp_mode_apply_depth(args, model, window)) return *answer;
      return {{"ok", true}, {"mode", mcp_mode_key(*mode)}, {"unchanged", true}, {"bit_depth", model.files().bitDepth()}};
    }
    skiabridge::WexoDivuzConvertOptions options;
    // Comes before flattening, so a bad option cannot cost the document its layers.
    if (std::optional<std::string> bad = read_options(args, options)) return mcp_refusal("bq_mode: " + *bad);
    if (model.modes().modeNeedsFlatten(*mode)) {
      // Flattening merges the layers, so it needs an explicit flatten:true; a missing flag counts
      // as false and the refusal tells how many layers there are.
      if (!mcp_arg_bool(args, "flatten").value_or(false)) {
        return mcp_refusal("bq_mode " + *target +
                           ": the target mode holds a single flat Background \u2014 the document has " +
                           std::to_string(model.layerCount()) +
                           " layers. Re-run with flatten:true (one History step, \u2318Z restores the layers).");
      }
      std::string error;
      if (!model.layers().flatten(&error)) {
        return mcp_refusal("bq_mode: Flatten Image failed \u2014 " + (error.empty() ? std::string("refused") : error));
      }
    }
    // Asked after flattening, so the answer concerns the document as it will be converted. An
    // empty string means nothing stands in the way.
    if (const std::string blocker = model.modes().transitionBlockerForMode(*mode); !blocker.empty()) {
      return mcp_refusal("bq_mode " + *target + ": " + blocker);
    }
    std::string error;
    if (!model.modes().convertToMode(*mode, options, &error)) {
      return mcp_refusal("bq_mode " + *target + ": " + (error.empty() ? std::string("the conversion was refused") : error));
    }
    // The window follows the new planes before the depth changes, and the depth is then applied to
    // data in the new mode.
    window.converted();
    utilities::WexoDebugLog::log("mcp", "bq_mode \u2192 " + model.modeName() + " (" + std::to_string(model.cols()) +
                                            "\u00d7" + std::to_string(model.rows()) + ")");
    if (std::optional<json> answer = mcp_mode_apply_depth(args, model, window)) return *answer;
    return mode_answer(model, true);
  }
  // "step" and "bit_depth" are read after the call, so they name the depth the document has by
  // then.
  if (args.is_object() && args.contains("bits_per_channel")) {
    if (std::optional<json> answer = mcp_mode_apply_depth(args, model, window)) return *answer;
    return {{"ok", true},
            {"step", "Convert to " + std::to_string(model.files().bitDepth()) + " Bits/Channel"},
            {"mode", mcp_mode_key(model.mode())},
            {"mode_name", model.modeName()},
            {"bit_depth", model.files().bitDepth()},
            {"undo_label", model.undoLabel()}};
  }
  return mcp_refusal("bq_mode: `target` must be one of bitmap, grayscale, indexed, rgb, cmyk, lab, multichannel (or "
                     "pass `bits_per_channel` alone to change only the depth).");
}

// With resampling, the default, the pixel size changes; with resample:false only the resolution is
// set, and width and height are not read.
json mcp_image_size_tool(RasterSession& model, const json& args, const WexoMCPWindow& window) {
  const bool resample = mcp_arg_bool(args, "resample").value_or(true);
  const double dpi = mcp_arg_double(args, "dpi").value_or(0.0);
  if (!std::isfinite(dpi) || dpi > 1e6) return mcp_refusal("bq_image_size: `dpi` must be a finite number up to 1000000.");
  if (resample) {
    // A missing side keeps its present length, with no scaling to hold the proportions: an 800 by
    // 600 image given only width 400 becomes 400 by 600.
    const std::int64_t width = mcp_arg_int(args, "width").value_or(model.cols());
    const std::int64_t height = mcp_arg_int(args, "height").value_or(model.rows());
    if (width <= 0 || height <= 0) return mcp_refusal("bq_image_size: width and height must be positive.");
    if (std::optional<std::string> refusal = mcp_size_refusal(model, double(height), double(width))) {
      return mcp_refusal("bq_image_size: " + *refusal);
    }
    const std::int64_t interp = mcp_resample_from_name(mcp_arg_string(args, "interp"));
    return geometry_step("Image Size", model, {{"width", width}, {"height", height}}, window,
                         [&](RasterSession& m, std::string* e) {
                           // The facade takes rows before columns, so height goes first, as it
                           // does in mcp_size_refusal. Swapping them would compile without
                           // complaint.
                           return m.geometry().resampleToRows(height, width, interp, dpi, e);
                         });
  }
  // A missing dpi arrives here as 0 and is refused, since there is nothing else to change on this
  // route.
  if (!(dpi > 0)) return mcp_refusal("bq_image_size: with resample:false a `dpi` is required.");
  return geometry_step("Image Size", model, {{"dpi", dpi}}, window,
                       [&](RasterSession& m, std::string* e) { return m.geometry().setResolution(dpi, e); });
}

// Both sides are required, unlike in the image size tool, where a missing one falls back to the
// current size.
json mcp_canvas_size_tool(RasterSession& model, const json& args, const WexoMCPWindow& window) {
  const std::optional<std::int64_t> width = mcp_arg_int(args, "width");
  const std::optional<std::int64_t> height = mcp_arg_int(args, "height");
  if (!width || !height || *width <= 0 || *height <= 0) {
    return mcp_refusal("bq_canvas_size: width and height (pixels) are required.");
  }
  if (std::optional<std::string> refusal = mcp_size_refusal(model, double(*height), double(*width))) {
    return mcp_refusal("bq_canvas_size: " + *refusal);
  }
  // The anchor is an index from 0 to 8, and 4 is used when none is given. Values outside are
  // clamped, so 12 becomes 8.
  const std::int64_t anchor = std::clamp<std::int64_t>(mcp_arg_int(args, "anchor").value_or(4), 0, 8);
  // Fetched before the step starts, so the call works with one fixed colour.
  const std::uint32_t background = window.backgroundRGB();
  return geometry_step("Canvas Size", model, {{"width", *width}, {"height", *height}}, window,
                       [&](RasterSession& m, std::string* e) {
                         return m.geometry().resizeCanvasRows(*height, *width, anchor, background, e);
                       });
}

json mcp_rotate_flip_tool(RasterSession& model, const json& args, const WexoMCPWindow& window) {
  const std::string action = mcp_lowered(mcp_arg_string(args, "action").value_or(""));
  // `code` has meaning only together with `flip`: 0 is a horizontal flip when it is true and a
  // clockwise quarter turn when it is false. `label` becomes the name of the step.
  struct Turn {
    const char* action;
    const char* label;
    bool flip;
    std::int64_t code;
  };
  static const Turn turns[] = {{"flip_horizontal", "Flip Horizontal", true, 0},
                               {"flip_vertical", "Flip Vertical", true, 1},
                               {"rotate_90_cw", "Rotate 90\u00b0 CW", false, 0},
                               {"rotate_90_ccw", "Rotate 90\u00b0 CCW", false, 1},
                               {"rotate_180", "Rotate 180\u00b0", false, 2}};
  json reply;
  bool known = false;
  // The action names are distinct, so at most one row runs even though the loop does not stop at a
  // match.
  for (const Turn& turn : turns) {
    if (action != turn.action) continue;
    known = true;
    reply = geometry_step(turn.label, model, json::object(), window, [&](RasterSession& m, std::string* e) {
      return turn.flip ? m.geometry().flip(turn.code, e) : m.geometry().rotate(turn.code, e);
    });
  }
  // Handled outside the table because it needs an angle, and because its result size has to be
  // worked out and checked beforehand.
  if (!known && action == "rotate_arbitrary") {
    const std::optional<double> degrees = mcp_arg_double(args, "degrees");
    if (!degrees) return mcp_refusal("bq_rotate_flip rotate_arbitrary: `degrees` is required.");
    if (!std::isfinite(*degrees)) return mcp_refusal("bq_rotate_flip rotate_arbitrary: `degrees` must be a finite number.");
    const double turn = *degrees * M_PI / 180.0;
    const double w = double(model.cols()), h = double(model.rows());
    // The box around the turned image: 400 by 300 at 90 degrees gives 300 columns and 400 rows,
    // and at 45 degrees both sums are about 494.97, so 495 after rounding up.
    const double cols = std::fabs(w * std::cos(turn)) + std::fabs(h * std::sin(turn));
    const double rows = std::fabs(w * std::sin(turn)) + std::fabs(h * std::cos(turn));
    // The small subtraction absorbs floating-point noise, which could otherwise lift a side of
    // exactly 300 to 301. The estimate serves only this check; the reply takes its size from the
    // model.
    if (std::optional<std::string> refusal = mcp_size_refusal(model, std::ceil(rows - 1e-6), std::ceil(cols - 1e-6))) {
      return mcp_refusal("bq_rotate_flip rotate_arbitrary: " + *refusal);
    }
    const std::int64_t interp = mcp_resample_from_name(mcp_arg_string(args, "interp"));
    const std::uint32_t background = window.backgroundRGB();
    known = true;
    reply = geometry_step("Rotate Arbitrary", model, json::object(), window, [&](RasterSession& m, std::string* e) {
      return m.geometry().rotateArbitrary(*degrees, interp, background, e);
    });
  }
  if (!known) return mcp_refusal("bq_rotate_flip: unknown action '" + action + "'.");
  // Added only after success and read from the model, since a quarter turn swaps the sides and an
  // arbitrary one enlarges them.
  if (reply.value("ok", false)) {
    reply["width"] = model.cols();
    reply["height"] = model.rows();
  }
  return reply;
}

// The selection's bounds are the starting rectangle, or an empty one without a selection, and a
// complete set of arguments replaces it.
json mcp_crop_tool(RasterSession& model, const json& args, const WexoMCPWindow& window) {
  skiabridge::WexoDivuzRect rect = model.selection().hasSelection() ? model.selection().selectionBounds()
                                                                     : skiabridge::WexoDivuzRect{};
  const std::optional<double> x = mcp_arg_double(args, "x"), y = mcp_arg_double(args, "y");
  const std::optional<double> width = mcp_arg_double(args, "width"), height = mcp_arg_double(args, "height");
  // All four numbers must be present with a positive width and height. If height is missing, the
  // other three are ignored and the selection's bounds stay.
  if (x && y && width && height && *width > 0 && *height > 0) rect = {*x, *y, *width, *height};
  // Written as a negated comparison so that NaN is refused along with zero and negative sizes.
  if (!(rect.width > 0) || !(rect.height > 0)) {
    return mcp_refusal("bq_crop: pass x/y/width/height, or make a selection first (bq_select rect).");
  }
  // The size check below sees only width and height, so the position needs its own limits.
  // Negative offsets pass: x = -50 is accepted.
  if (!std::isfinite(rect.x) || !std::isfinite(rect.y) || std::fabs(rect.x) > 1e9 || std::fabs(rect.y) > 1e9) {
    return mcp_refusal("bq_crop: `x` and `y` must be finite numbers within the document's reach.");
  }
  // Sides are rounded to whole pixels for the check, so a width of 99.6 is judged as 100.
  if (std::optional<std::string> refusal = mcp_size_refusal(model, std::round(rect.height), std::round(rect.width))) {
    return mcp_refusal("bq_crop: " + *refusal);
  }
  const std::uint32_t background = window.backgroundRGB();
  return geometry_step("Crop", model, {{"width", std::int64_t(rect.width)}, {"height", std::int64_t(rect.height)}},
                       window, [&](RasterSession& m, std::string* e) {
                         return m.geometry().cropToRect(rect.x, rect.y, rect.width, rect.height, background, e);
                       });
}

json mcp_trap_tool(RasterSession& model, const json& args, const WexoMCPWindow& window) {
  // Mode code 4 is CMYK, and any other mode is refused before the width is looked at.
  if (model.mode() != 4) {
    return mcp_refusal("bq_trap: Image \u25b8 Trap\u2026 is CMYK only (this document is " + model.modeName() + ").");
  }
  const std::int64_t width = mcp_arg_int(args, "width").value_or(1);
  // Refused rather than clamped: 0 and 11 are both errors, and a missing width means 1.
  if (width < 1 || width > 10) return mcp_refusal("bq_trap: `width` must be 1\u202610 px.");
  return geometry_step("Trap", model, {{"width", width}}, window,
                       [&](RasterSession& m, std::string* e) { return m.transforms().trapWithWidth(width, e); });
}

}  // namespace brenlow
