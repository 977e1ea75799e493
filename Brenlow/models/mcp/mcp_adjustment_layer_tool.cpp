/*
 * Creates adjustment layers, reads their parameters back and replaces them, as asked by a JSON
 * request. "new" and "update" both pass through mcp_bq_adjustment_params, which turns a kind and
 * loosely typed parameters into either the layer's encoded bytes or a reason for refusal; the
 * document is changed only once the bytes exist. "get" goes the other way, decoding stored bytes
 * into an object. The undo cursor, compared around an update, tells a real change from a repeated
 * one.
 */
#include "Brenlow/models/mcp/mcp_adjustment_layer_tool.h"

#include <cmath>
#include <filesystem>
#include <map>

#include "Brenlow/models/adjustments/adjustment_layer_params.h"
#include "Brenlow/models/mcp/mcp_tool_common.h"
#include "SkiaBridge/raster-facade/adjustments_job.h"
#include "SkiaBridge/raster-facade/layer_commands.h"
#include "SkiaBridge/raster-facade/raster_session.h"
#include "SkiaBridge/raster-facade/selection_job.h"
#include "packages/utilities/logging/WexoDebugLog.h"
#include "platform/atomic_file.h"

namespace brenlow {

namespace {

using json = nlohmann::json;
using skiabridge::RasterSession;

// A LUT file larger than this is no colour table.
constexpr std::size_t kMaxLUTBytes = std::size_t(64) << 20;
// Curves: the composite and each channel of the widest mode, 256 knots a band.
constexpr std::size_t kMaxBands = 32;
// Counts numbers, so 256 input,output pairs; levels bands are read by the same function and share
// this limit.
constexpr std::size_t kMaxBandNumbers = 512;

// Arrays of arrays of numbers, each number cut to a whole one; none when the
// value is anything else.
std::optional<std::vector<std::vector<std::int64_t>>> int_bands(const json& params) {
  // Missing, oversized and malformed bands all give none, without saying which; one bad number
  // rejects the whole set, so a caller never gets partly read bands.
  const auto it = params.find("bands");
  if (it == params.end() || !it->is_array() || it->size() > kMaxBands) return std::nullopt;
  std::vector<std::vector<std::int64_t>> bands;
  for (const json& band : *it) {
    if (!band.is_array() || band.size() > kMaxBandNumbers) return std::nullopt;
    std::vector<std::int64_t> numbers;
    for (const json& n : band) {
      if (!n.is_number()) return std::nullopt;
      const std::optional<std::int32_t> whole = mcp_int32_of(n.get<double>());
      if (!whole) return std::nullopt;
      numbers.push_back(*whole);
    }
    bands.push_back(std::move(numbers));
  }
  return bands;
}

// Unlike a refusal, a number that does not fit 32 bits quietly becomes `absent`, just as a missing
// one does. `absent` is itself narrowed to 32 bits and has to fit.
std::int64_t int_of(const json& params, const char* key, std::int64_t absent) {
  const std::optional<double> value = mcp_arg_double(params, key);
  if (!value) return absent;
  return mcp_int32_of(*value).value_or(std::int32_t(absent));
}

}  // namespace

// The name of the History step an update leaves; creating a layer answers with a fixed "New
// Adjustment Layer" instead. Kinds not in the table share a general label.
std::string mcp_adjustment_update_label(const std::string& kind) {
  static const std::map<std::string, std::string> labels = {
      {"levels", "Levels Layer"},
      {"curves", "Curves Layer"},
      {"hue-saturation", "Hue/Saturation Layer"},
      {"brightness-contrast", "Brightness/Contrast Layer"},
      {"color-balance", "Color Balance Layer"},
      {"selective-color", "Selective Color Layer"},
      {"invert", "Invert Layer"},
      {"color-wheels", "Color Wheels Layer"},
      {"color-lookup", "Color Lookup Layer"},
      {"hsl-curves", "HSL Curves Layer"},
  };
  const auto it = labels.find(kind);
  return it == labels.end() ? std::string("Adjustment Layer") : it->second;
}

// Returns the reason without a prefix, since each caller puts its own action and kind in front.
// `args` is needed next to `params` because `lut_path` sits at the top level of the request. The
// model is only read here.
std::variant<WexoMCPAdjustmentParams, std::string> mcp_bq_adjustment_params(const RasterSession& model,
                                                                           const std::string& kind,
                                                                           const json& params, const json& args) {
  const int mode = model.mode();
  // Anything but an object is treated as empty parameters, so each kind then either uses its
  // defaults or asks for what it needs.
  const json p = params.is_object() ? params : json::object();
  // The document's mode goes into the encoding, so the same parameters must be encoded again for a
  // document of another mode. No default name is set on this path.
  const auto encoded = [&](const json& own) { return WexoMCPAdjustmentParams{adjustmentArgsJSON(kind, mode, own), {}}; };
  if (kind == "levels") {
    // A band that changes nothing: full input and output range and gamma 1.00 stored as 100.
    const std::vector<std::int64_t> neutral = {0, 128, 255, 0, 255, 100};
    std::vector<std::vector<std::int64_t>> bands = int_bands(p).value_or(std::vector<std::vector<std::int64_t>>{});
    for (const auto& band : bands) {
      if (band.size() != 6) return std::string("every band needs 6 ints [black, gray, white, out_low, out_high, gamma\u00d7100].");
    }
    // Always leaves four bands. One band given means that one followed by three neutral ones, and
    // none given means four neutral ones; bands past the fourth are cut off.
    bands.resize(4, neutral);
    return encoded({{"bands", bands}});
  }
  if (kind == "curves") {
    const auto bands = int_bands(p);
    // Levels can fall back to neutral bands, but curves has no such default and at least one band
    // is required.
    if (!bands || bands->empty()) {
      return std::string("`bands` (arrays of interleaved input,output knots; band 0 = master) is required.");
    }
    return encoded({{"bands", *bands}});
  }
  if (kind == "hue-saturation") {
    return encoded({{"hue", int_of(p, "hue", 0)},
                    {"saturation", int_of(p, "saturation", 0)},
                    {"lightness", int_of(p, "lightness", 0)},
                    {"colorize", mcp_arg_bool(p, "colorize").value_or(false)}});
  }
  if (kind == "brightness-contrast") {
    // A selection covering the whole image counts as no selection, so the mean is limited to the
    // selected area only when that area is a real part of the image. It is computed on each call,
    // so an update takes the mean anew.
    const bool selected = model.selection().hasSelection() && !model.selection().isWholeImageSelection();
    return encoded({{"brightness", int_of(p, "brightness", 0)},
                    {"contrast", int_of(p, "contrast", 0)},
                    {"mean", model.adjustments().brightnessMeanSelectionOnly(selected)},
                    {"channel", -1}});
  }
  if (kind == "color-balance") {
    const std::optional<std::vector<std::int64_t>> levels = mcp_arg_int_array("levels", p);
    // Three tonal ranges by three colour axes; the exact count is what gives each position its
    // meaning.
    if (!levels || levels->size() != 9) {
      return std::string("`levels` must be 9 ints \u2212100\u2026100 (shadows, midtones, highlights \u00d7 CR, MG, YB).");
    }
    return encoded({{"levels", *levels}, {"preserve", mcp_arg_bool(p, "preserve").value_or(true)}});
  }
  if (kind == "selective-color") {
    if (mode != 3) return std::string("Selective Color needs an RGB document.");
    const std::optional<std::vector<std::int64_t>> adjust = mcp_arg_int_array("adjust", p);
    if (!adjust || adjust->size() != 36) {
      return std::string("`adjust` must be 36 ints (9 colour rows \u00d7 CMYK, \u2212100\u2026100).");
    }
    return encoded({{"adjust", *adjust}, {"relative", mcp_arg_bool(p, "relative").value_or(true)}});
  }
  if (kind == "invert") return encoded(json::object());
  if (kind == "color-wheels") {
    if (mode == 4 || mode == 5) return "Color Wheels does not support " + model.modeName() + " documents.";
    const std::optional<std::vector<double>> values = mcp_arg_numbers(p, "values");
    if (!values || values->size() != 29) return std::string("`values` must be the 29-double grade array.");
    // Non-finite entries get the same refusal as a wrong count, so only finite numbers reach the
    // encoder.
    for (double v : *values) {
      if (!std::isfinite(v)) return std::string("`values` must be the 29-double grade array.");
    }
    return encoded({{"values", *values}});
  }
  // The only kind whose bytes come from a file: the LUT parser makes them directly, without the
  // JSON encoding used by the other kinds.
  if (kind == "color-lookup") {
    if (mode != 3) return std::string("Color Lookup needs an RGB document.");
    const std::optional<std::string> path = mcp_arg_string(args, "lut_path");
    if (!path) return std::string("`lut_path` (a .cube / .3dl LUT file) is required.");
    const std::filesystem::path file(mcp_expand_tilde(*path));
    std::vector<std::uint8_t> bytes;
    // The size limit is handed to the reader itself.
    if (!platform::read_file(file, &bytes, nullptr, kMaxLUTBytes)) return "could not read " + file.string() + ".";
    std::string title, error;
    const std::optional<std::vector<std::uint8_t>> data =
        skiabridge::AdjustmentsJob::colorLookupParamsFromLUTData(bytes, file.filename().string(), &title, &error);
    if (!data) return error.empty() ? std::string("the LUT file could not be read.") : error;
    WexoMCPAdjustmentParams made{*data, {}};
    // A title found in the file becomes the layer's default name; without one the field stays
    // unset and "new" falls back to an empty name.
    if (!title.empty()) made.defaultName = title;
    return made;
  }
  // An existing hsl-curves layer can thus be read with "get", while "update" on it ends in this
  // refusal.
  return "unknown kind '" + kind + "' (hsl-curves is palette-driven and has no MCP entry).";
}

json mcp_bq_adjustment_layer(RasterSession& model, const json& args) {
  const std::string action = mcp_lowered(mcp_arg_string(args, "action").value_or(""));
  const json params = args.is_object() && args.contains("params") && args["params"].is_object() ? args["params"]
                                                                                                  : json::object();
  skiabridge::AdjustmentsJob& adjustments = model.adjustments();
  // Yields an empty string when the id has no layer, so replies can include it without a check.
  const auto layer_name = [&model](std::uint64_t id) {
    const std::optional<skiabridge::WexoDivuzLayerInfo> info = model.layers().layerInfo(id);
    return info ? info->name : std::string();
  };
  if (action == "get" || action == "update") {
    // Without an `id`, "get" and "update" act on the active layer; the kind lookup below then
    // decides whether it qualifies.
    const std::uint64_t id = mcp_arg_layer_id(args, "id").value_or(model.layers().activeLayerId());
    const std::string kind = adjustments.adjustmentLayerKind(id);
    if (kind.empty()) {
      return mcp_refusal("bq_adjustment_layer " + action + ": layer " + std::to_string(id) +
                         " is not an adjustment layer.");
    }
    if (action == "get") {
      json reply = {{"ok", true}, {"layer_id", id}, {"kind", kind}, {"name", layer_name(id)}};
      // Bytes that do not decode to an object are reported by size alone, and a layer with no
      // parameters at all gets neither key.
      if (const std::optional<std::vector<std::uint8_t>> bytes = adjustments.adjustmentLayerParams(id)) {
        const json object = adjustmentParamsObject(*bytes);
        if (object.is_object()) {
          reply["params"] = object;
        } else {
          reply["params_bytes"] = bytes->size();
        }
      }
      return reply;
    }
    // The kind is the layer's own, not one from the request. Parameters are replaced as a whole,
    // not merged: sending {"hue": 20} to a hue-saturation layer also sets saturation and lightness
    // to 0, so a client should send every value it wants kept.
    auto made = mcp_bq_adjustment_params(model, kind, params, args);
    if (const std::string* reason = std::get_if<std::string>(&made)) {
      return mcp_refusal("bq_adjustment_layer update " + kind + ": " + *reason);
    }
    const std::string label = mcp_adjustment_update_label(kind);
    // Taken before the update so that the comparison afterwards can show whether a step was
    // recorded.
    const std::int64_t cursor = model.undoCursor();
    std::string error;
    if (!adjustments.updateAdjustmentLayer(id, std::get<WexoMCPAdjustmentParams>(made).bytes, label, &error)) {
      return mcp_refusal("bq_adjustment_layer update " + kind + ": " + mcp_reason_or_refused(error));
    }
    // The same parameters again make no step; the answer says so.
    if (model.undoCursor() == cursor) {
      return {{"ok", true}, {"layer_id", id}, {"kind", kind}, {"changed", false}, {"undo_label", model.undoLabel()}};
    }
    utilities::WexoDebugLog::log("mcp", "bq_adjustment_layer update \u2014 " + kind + " on layer " + std::to_string(id));
    return {{"ok", true}, {"layer_id", id}, {"kind", kind}, {"step", label}, {"undo_label", model.undoLabel()}};
  }
  if (action == "new") {
    const std::optional<std::string> kind = mcp_arg_string(args, "kind");
    if (!kind) return mcp_refusal("bq_adjustment_layer new: `kind` is required.");
    // Bitmap and Indexed Color have no channel bands to adjust.
    if (model.mode() == 0 || model.mode() == 2) {
      return mcp_refusal("bq_adjustment_layer new: adjustment layers are not available in " + model.modeName() +
                         " mode.");
    }
    auto made = mcp_bq_adjustment_params(model, *kind, params, args);
    if (const std::string* reason = std::get_if<std::string>(&made)) {
      return mcp_refusal("bq_adjustment_layer new " + *kind + ": " + *reason);
    }
    const WexoMCPAdjustmentParams& built = std::get<WexoMCPAdjustmentParams>(made);
    // An explicit `name` wins, then the LUT's title, then an empty string.
    const std::string name = mcp_arg_string(args, "name").value_or(built.defaultName.value_or(""));
    std::string error;
    const std::uint64_t id = adjustments.newAdjustmentLayer(*kind, built.bytes, name, &error);
    // Id 0 is the failure signal of newAdjustmentLayer; it is tested before the id is used for the
    // reply.
    if (id == 0) return mcp_refusal("bq_adjustment_layer new " + *kind + ": " + mcp_reason_or_refused(error));
    utilities::WexoDebugLog::log("mcp", "bq_adjustment_layer new \u2014 " + *kind);
    return {{"ok", true},
            {"layer_id", id},
            {"kind", *kind},
            {"name", layer_name(id)},
            {"step", "New Adjustment Layer"},
            {"layer_count", model.layerCount()},
            {"undo_label", model.undoLabel()}};
  }
  return mcp_refusal("bq_adjustment_layer: unknown action '" + action + "'.");
}

}  // namespace brenlow
