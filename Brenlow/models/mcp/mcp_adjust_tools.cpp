/*
 * Runs one colour, tone or filter operation on a window's document from a JSON request and answers
 * in JSON. mcp_adjust_tool picks a branch by the lowercased `op`, checks the arguments while the
 * document is still untouched, and then hands a lambda over the facade call to adjustment_step;
 * color_balance and auto_white_balance do their own call and build their own reply. Int32Args is
 * shared between the dispatcher and levels and gathers the first range error, so error() has to be
 * read before the values are used. mcp_filter_tool resolves the filter id first, then layers named
 * values, `kernel` and the window's colours, later ones replacing earlier ones of the same name.
 */
#include "Brenlow/models/mcp/mcp_adjust_tools.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "Brenlow/models/mcp/mcp_arguments.h"
#include "Brenlow/models/mcp/mcp_bq_step.h"
#include "SkiaBridge/raster-facade/adjustments_job.h"
#include "SkiaBridge/raster-facade/filters_job.h"
#include "SkiaBridge/raster-facade/raster_session.h"
#include "SkiaBridge/raster-facade/tonal_previews.h"
#include "SkiaBridge/values/WexoFilterArgs.h"
#include "raster-engine/adjustments/levels.h"
#include "packages/utilities/logging/WexoDebugLog.h"

namespace brenlow {

namespace {

using json = nlohmann::json;
using skiabridge::RasterSession;

// Curves: the composite and each channel of the widest mode, 256 knots a band.
constexpr std::size_t kMaxCurveBands = 32;
// Counts single numbers, not knots: 256 knots of one input and one output each make 512.
constexpr std::size_t kMaxCurveNumbers = 512;
// Filter values by name: far more than any filter of the catalogue takes.
constexpr std::size_t kMaxFilterArgs = 256;

// Reads whole-number arguments of 32-bit fields; the first one beyond the
// range leaves the refusal.
class Int32Args {
 public:
  // `args` is held by reference and must outlive this object; the tool prefix is owned and begins
  // each refusal.
  Int32Args(const json& args, std::string tool) : args_(args), tool_(std::move(tool)) {}
  // Gives `absent` both when the key has no number and when the number does not fit, so the result
  // alone cannot tell them apart. For `input_hi` = 3000000000 and an absent value of 255 it
  // returns 255 and records the error. This lets a caller read several fields in a row and test
  // error() once.
  std::int32_t get(const char* key, std::int32_t absent) {
    const std::optional<double> value = mcp_arg_double(args_, key);
    if (!value) return absent;
    const std::optional<std::int32_t> whole = mcp_int32_of(*value);
    if (!whole) {
      fail("`" + std::string(key) + "` is beyond the 32-bit range.");
      return absent;
    }
    return *whole;
  }
  // Each number as a 32-bit whole number, clamped to lo…hi when asked.
  std::vector<std::int32_t> whole(const char* key, const std::vector<double>& numbers,
                                  std::optional<std::pair<int, int>> clamp = std::nullopt) {
    // The result matches `numbers` in length only when no error was recorded; the first value that
    // does not fit ends the loop and returns the shorter list. Callers index by a fixed count, so
    // they must test error() first.
    std::vector<std::int32_t> out;
    out.reserve(numbers.size());
    for (double number : numbers) {
      // Clamping comes before the 32-bit test, so with limits −100…100 a value of 5000000000
      // becomes 100 instead of a refusal. Non-finite numbers skip the clamp, as NaN has no place
      // in an ordering, and are left to mcp_int32_of.
      if (clamp && std::isfinite(number)) number = std::clamp(number, double(clamp->first), double(clamp->second));
      const std::optional<std::int32_t> w = mcp_int32_of(number);
      if (!w) {
        fail("`" + std::string(key) + "` holds a value beyond the 32-bit range.");
        return out;
      }
      out.push_back(*w);
    }
    return out;
  }
  // Keeps the first reason and drops later ones, so the answer names the earliest bad argument in
  // reading order.
  void fail(const std::string& reason) {
    if (!error_) error_ = tool_ + ": " + reason;
  }
  const std::optional<std::string>& error() const { return error_; }

 private:
  const json& args_;
  std::string tool_;
  std::optional<std::string> error_;
};

// `call` gets the session and an error string to fill, and returns the facade's result. The
// lambdas passed here capture the caller's locals by reference, so the call must be finished
// before this returns.
template <typename Call>
json adjustment_step(const std::string& label, RasterSession& model, Call call) {
  return mcp_facade_step(label, model, json::object(), call);
}

// Two request forms: 24 numbers for four bands at once, or named fields for a single set of
// levels. `bands` is preferred, `tavo_bands` is tried only when `bands` yields no numbers, and
// `key` remembers which one to name in a refusal.
json levels(RasterSession& model, const json& args, Int32Args& ints) {
  std::optional<std::vector<double>> bands = mcp_arg_numbers(args, "bands");
  const char* key = "bands";
  if (!bands) {
    bands = mcp_arg_numbers(args, "tavo_bands");
    key = "tavo_bands";
  }
  if (bands) {
    // A band array of another length is a mistake, not a request for the
    // single form.
    if (bands->size() != 24) {
      return mcp_refusal(std::string("bq_adjust levels: `") + key +
                         "` must be 24 integers (composite, red, green, blue \u00d7 input low, midpoint, high, "
                         "output low, high, gamma \u00d7 100).");
    }
    // whole() may return fewer than 24 values after an error, so the check has to stand before the
    // pointer arithmetic below.
    const std::vector<std::int32_t> values = ints.whole(key, *bands);
    if (ints.error()) return mcp_refusal(*ints.error());
    photodoc::LevelsBand four[4];
    // Six consecutive numbers fill one band in the order the refusal text lists. Green is b = 2,
    // for instance, and takes values 12 to 17.
    for (int b = 0; b < 4; ++b) {
      const std::int32_t* v = values.data() + b * 6;
      four[b] = {v[0], v[1], v[2], v[3], v[4], v[5]};
    }
    return adjustment_step("Levels", model, [&](RasterSession& m, std::string* e) { return m.tonal().levelsWithBands(four, e); });
  }
  // The single form: missing fields fall back to 0…255 in, 0…255 out and gamma 1.0.
  photodoc::pixel_ops::LevelsParams params;
  params.in_black = ints.get("input_lo", 0);
  params.in_white = ints.get("input_hi", 255);
  params.gamma = mcp_arg_double(args, "gamma").value_or(1.0);
  params.out_black = ints.get("output_lo", 0);
  params.out_white = ints.get("output_hi", 255);
  params.channel = ints.get("channel", -1);
  if (ints.error()) return mcp_refusal(*ints.error());
  // Gamma is a real number read outside Int32Args, so it needs a finiteness check of its own.
  if (!std::isfinite(params.gamma)) return mcp_refusal("bq_adjust levels: `gamma` must be a finite number.");
  return adjustment_step("Levels", model, [&](RasterSession& m, std::string* e) { return m.tonal().levelsWithParams(params, e); });
}

// Turns the nested JSON arrays into whole-number bands, refusing the entire request at the first
// bad band. A band [0,0,128,140,255,255] becomes six numbers, that is three knots.
json curves(RasterSession& model, const json& args) {
  static const std::string usage =
      "bq_adjust curves: `bands` must be an array of knot arrays (interleaved input,output pairs).";
  // A missing, non-array or empty `bands` gets the same usage refusal, since curves has no default
  // shape to fall back on.
  const auto it = args.is_object() ? args.find("bands") : args.end();
  if (it == args.end() || !it->is_array() || it->empty()) return mcp_refusal(usage);
  if (it->size() > kMaxCurveBands) {
    return mcp_refusal("bq_adjust curves: `bands` holds at most 32 bands of 256 knots each.");
  }
  skiabridge::WexoCurveBandNumbers bands;
  for (const json& band : *it) {
    // The band is wrapped in a one-key object because mcp_arg_numbers looks values up by key; this
    // way knots follow the same number reading as other arguments.
    const std::optional<std::vector<double>> numbers = mcp_arg_numbers(json{{"band", band}}, "band");
    if (!numbers) return mcp_refusal(usage);
    if (numbers->size() > kMaxCurveNumbers) {
      return mcp_refusal("bq_adjust curves: `bands` holds at most 32 bands of 256 knots each.");
    }
    std::vector<std::int64_t> knots;
    for (double n : *numbers) {
      const std::optional<std::int32_t> w = mcp_int32_of(n);
      if (!w) return mcp_refusal("bq_adjust curves: `bands` holds a value beyond the 32-bit range.");
      knots.push_back(*w);
    }
    bands.push_back(std::move(knots));
  }
  return adjustment_step("Curves", model, [&](RasterSession& m, std::string* e) { return m.adjustments().curvesWithBands(bands, e); });
}

// Expressed as a colour wheels call: three entries of a 29-number array carry the request and the
// rest are constants. Mode 3 is RGB here.
json white_balance(RasterSession& model, const json& args) {
  if (model.mode() != 3) {
    return mcp_refusal("bq_adjust white_balance: RGB documents only (this one is " + model.modeName() + ").");
  }
  // Missing and non-finite values both become 0 and the others are pulled into ±limit, so `x` =
  // 1.7 is applied as 1.0. NaN therefore counts as "no correction" in the all-zero test below.
  const auto clamped = [&](const char* key, double limit) {
    const double v = mcp_arg_double(args, key).value_or(0.0);
    return std::isfinite(v) ? std::clamp(v, -limit, limit) : 0.0;
  };
  const double x = clamped("x", 1.0), y = clamped("y", 1.0), luma = clamped("luma", 2.0);
  if (x == 0.0 && y == 0.0 && luma == 0.0) {
    return mcp_refusal("bq_adjust white_balance: `x`, `y` and `luma` are all 0 \u2014 nothing to correct.");
  }
  // Entries not set below stay 0. The indices are the layout colorWheels expects, so a change to
  // that layout must be carried over here.
  std::array<double, 29> wheels{};
  wheels[3] = x;
  wheels[7] = y;
  wheels[11] = luma;
  for (int i = 16; i <= 19; ++i) wheels[std::size_t(i)] = 1.0;
  wheels[20] = 0.12;
  wheels[21] = wheels[22] = 0.22;
  wheels[26] = 1.0;
  return adjustment_step("White Balance", model, [&](RasterSession& m, std::string* e) {
    return m.adjustments().colorWheels(wheels.data(), "White Balance", e);
  });
}

// The correction itself is a window callback that returns nothing, so success is read from the
// undo cursor instead of from an error string. An unset callback gets the same refusal as a wrong
// mode or layer.
json auto_white_balance(RasterSession& model, const WexoMCPWindow& window) {
  if (model.mode() != 3 || model.activeLayerKind() != 1 || !window.autoWhiteBalance) {
    return mcp_refusal("bq_adjust auto_white_balance: it needs an RGB document with a pixel layer active (this one is " +
                       model.modeName() + ", layer " + mcp_layer_kind_key(model.activeLayerKind()) + ").");
  }
  // Must be read before the callback runs: a cursor that differs afterwards means a step was
  // recorded, an equal one means the image was left as it was.
  const std::int64_t before = model.undoCursor();
  window.autoWhiteBalance();
  const bool moved = model.undoCursor() != before;
  utilities::WexoDebugLog::log("mcp", std::string("bq_adjust auto_white_balance \u2014 ") +
                                          (moved ? "corrected" : "already centred"));
  // An unchanged image is still "ok"; `step` is then null and `changed` false, so a client does
  // not undo a step that was never made.
  return {{"ok", true},
          {"step", moved ? json("Auto White Balance") : json(nullptr)},
          {"changed", moved},
          {"note", moved ? std::string("one History step \"Auto White Balance\"")
                         : std::string("the image is already neutral \u2014 nothing was changed (no History step)")},
          {"can_undo", model.canUndo()},
          {"undo_label", model.undoLabel()}};
}

}  // namespace

// A missing `op` is treated as an empty string and falls through every comparison to the final
// refusal.
json mcp_adjust_tool(RasterSession& model, const json& args, const WexoMCPWindow& window) {
  const std::string op = mcp_lowered(mcp_arg_string(args, "op").value_or(""));
  // The prefix includes the operation, so a range error reads "bq_adjust levels: `input_lo` is
  // beyond the 32-bit range."
  Int32Args ints(args, "bq_adjust " + op);
  if (op == "invert") {
    return adjustment_step("Invert", model, [](RasterSession& m, std::string* e) { return m.tonal().invertActiveLayer(e); });
  }
  if (op == "levels") return levels(model, args, ints);
  if (op == "brightness_contrast") {
    photodoc::pixel_ops::BrightnessContrastParams params;
    params.brightness = ints.get("brightness", 0);
    params.contrast = ints.get("contrast", 0);
    params.midpoint = -1;
    params.channel = ints.get("channel", -1);
    // One check covers the three reads above.
    if (ints.error()) return mcp_refusal(*ints.error());
    return adjustment_step("Brightness/Contrast", model,
                [&](RasterSession& m, std::string* e) { return m.adjustments().brightnessContrast(params, e); });
  }
  if (op == "color_balance") {
    const std::optional<std::vector<double>> numbers = mcp_arg_numbers(args, "levels");
    if (!numbers || numbers->size() != 9) {
      return mcp_refusal("bq_adjust color_balance: `levels` must be 9 integers (\u2212100\u2026100).");
    }
    // Out-of-range levels are clamped here, not refused: 150 becomes 100. The count was checked
    // above and the error is checked below, so colorBalance gets a pointer to exactly nine values.
    const std::vector<std::int32_t> levels9 = ints.whole("levels", *numbers, std::make_pair(-100, 100));
    if (ints.error()) return mcp_refusal(*ints.error());
    std::string error;
    if (!model.adjustments().colorBalance(levels9.data(), mcp_arg_bool(args, "preserve_luminosity").value_or(true),
                                          &error)) {
      // The facade may fail without a reason; "refused" then stands in so the message is never
      // left blank.
      return mcp_refusal("Color Balance: " + (error.empty() ? std::string("refused") : error));
    }
    return {{"ok", true}, {"step", "Color Balance"}, {"undo_label", model.undoLabel()}};
  }
  if (op == "hue_saturation") {
    photodoc::pixel_ops::HueSaturationParams params;
    params.hue = ints.get("hue", 0);
    params.saturation = ints.get("saturation", 0);
    params.lightness = ints.get("lightness", 0);
    params.colorize = mcp_arg_bool(args, "colorize").value_or(false);
    if (ints.error()) return mcp_refusal(*ints.error());
    // These reads return plain arrays and bypass Int32Args, so a bad range entry cannot cause a
    // refusal here.
    const std::array<std::int32_t, 6> hue = mcp_arg_six_ints(args, "range_hue");
    const std::array<std::int32_t, 6> sat = mcp_arg_six_ints(args, "range_saturation");
    const std::array<std::int32_t, 6> light = mcp_arg_six_ints(args, "range_lightness");
    std::copy(hue.begin(), hue.end(), params.range_hue);
    std::copy(sat.begin(), sat.end(), params.range_saturation);
    std::copy(light.begin(), light.end(), params.range_lightness);
    return adjustment_step("Hue/Saturation", model,
                [&](RasterSession& m, std::string* e) { return m.adjustments().hueSaturation(params, e); });
  }
  if (op == "threshold") {
    const std::int64_t level = mcp_arg_int(args, "level").value_or(128);
    return adjustment_step("Threshold", model, [&](RasterSession& m, std::string* e) { return m.adjustments().threshold(level, e); });
  }
  if (op == "posterize") {
    // `posterize_levels` wins over `levels`, and 4 applies when neither is given: {"levels": 6}
    // gives 6.
    const std::int64_t n = mcp_arg_int(args, "posterize_levels").value_or(mcp_arg_int(args, "levels").value_or(4));
    return adjustment_step("Posterize", model, [&](RasterSession& m, std::string* e) { return m.adjustments().posterize(n, e); });
  }
  if (op == "equalize") {
    const bool only = mcp_arg_bool(args, "selection_only").value_or(false);
    return adjustment_step("Equalize", model,
                [&](RasterSession& m, std::string* e) { return m.adjustments().equalizeUseSelectionOnly(only, e); });
  }
  if (op == "curves") return curves(model, args);
  if (op == "selective_color") {
    const std::optional<std::vector<double>> numbers = mcp_arg_numbers(args, "adjust");
    // Nine families of four inks make 36; selectiveColor receives a bare pointer, so the exact
    // count is a precondition.
    if (!numbers || numbers->size() != 36) {
      return mcp_refusal("bq_adjust selective_color: `adjust` must be 36 integers (9 families \u00d7 C M Y K, each "
                         "\u2212100\u2026100).");
    }
    const std::vector<std::int32_t> adjust = ints.whole("adjust", *numbers, std::make_pair(-100, 100));
    if (ints.error()) return mcp_refusal(*ints.error());
    const bool relative = mcp_arg_bool(args, "relative").value_or(true);
    return adjustment_step("Selective Color", model, [&](RasterSession& m, std::string* e) {
      return m.adjustments().selectiveColor(adjust.data(), relative, e);
    });
  }
  if (op == "white_balance") return white_balance(model, args);
  if (op == "auto_white_balance") return auto_white_balance(model, window);
  if (op == "arbitrary_map") {
    const std::optional<std::vector<double>> numbers = mcp_arg_numbers(args, "maps");
    // Four maps of 256 entries each, passed on as one flat block without a length.
    if (!numbers || numbers->size() != 1024) {
      return mcp_refusal("bq_adjust arbitrary_map: `maps` must be 1024 bytes (master, red, green, blue).");
    }
    std::vector<std::uint8_t> maps(1024);
    for (std::size_t i = 0; i < 1024; ++i) {
      const double n = (*numbers)[i];
      // The low 8 bits of the whole number; fmod keeps far values exact.
      const double whole = std::isfinite(n) ? std::fmod(std::trunc(n), 256.0) : 0.0;
      // Negative remainders are moved up by 256 before the cast, so values wrap like bytes: −1
      // gives 255, and 300.7 is cut to 300 and gives 44. Reducing first also matters because
      // converting a double outside int's range is undefined.
      maps[i] = std::uint8_t(int(whole < 0 ? whole + 256.0 : whole) & 0xFF);
    }
    return adjustment_step("Arbitrary Map", model,
                [&](RasterSession& m, std::string* e) { return m.adjustments().arbitraryMap(maps.data(), e); });
  }
  return mcp_refusal("bq_adjust: unknown op '" + op + "'.");
}

// The id is checked against the registry before anything else is read, and the step is labelled
// with the filter's own label, not the id.
json mcp_filter_tool(RasterSession& model, const json& args, const WexoMCPWindow& window) {
  const std::optional<std::string> id = mcp_arg_string(args, "id");
  if (!id) return mcp_refusal("bq_filter: `id` is required.");
  const photodoc::filters::FilterSpec* spec = skiabridge::FiltersJob::filterSpec(*id);
  if (!spec) {
    // An unknown id is answered with all registered ids, so the client can pick a valid one
    // without another request.
    std::string ids;
    for (const photodoc::filters::FilterSpec& each : skiabridge::FiltersJob::filterRegistry()) {
      ids += (ids.empty() ? "" : ", ") + each.id;
    }
    return mcp_refusal("bq_filter: unknown filter '" + *id + "'. Available: " + ids);
  }
  skiabridge::WexoFilterArgsDictionary values;
  const auto given = args.is_object() ? args.find("args") : args.end();
  if (given != args.end() && given->is_object()) {
    if (given->size() > kMaxFilterArgs) return mcp_refusal("bq_filter: `args` holds more than 256 values.");
    // Booleans become 1.0 or 0.0 and numbers become doubles; strings follow in the second loop.
    // Nulls, arrays and objects inside `args` are passed over without a refusal.
    for (auto it = given->begin(); it != given->end(); ++it) {
      if (it->is_boolean()) values[it.key()] = it->get<bool>() ? 1.0 : 0.0;
      if (it->is_number()) values[it.key()] = it->get<double>();
    }
    for (auto it = given->begin(); it != given->end(); ++it) {
      if (it->is_string()) values[it.key()] = it->get<std::string>();
    }
  }
  // `kernel` is read from the top level of the request, not from inside `args`, and replaces a
  // value of that name given there. Any length but 25 is ignored.
  if (const std::optional<std::vector<double>> kernel = mcp_arg_numbers(args, "kernel"); kernel && kernel->size() == 25) {
    values["kernel"] = *kernel;
  }
  // Set last on purpose of order: the window's current colours replace anything the request
  // supplied under these two names.
  values["backgroundRGB"] = double(window.backgroundRGB());
  values["foregroundRGB"] = double(window.foregroundRGB());
  return mcp_bq_step(spec->label, model, {{"filter", *id}}, [&](RasterSession& m, std::optional<std::string>* error) {
    std::string reason;
    const bool done = m.filters().applyFilter(*id, values, &reason);
    // The error is set only when the filter gave a reason, so a failure without one stays
    // distinguishable from an empty message.
    if (!done && !reason.empty()) *error = reason;
    return done;
  });
}

}  // namespace brenlow
