/*
 * Answers one tool call that reads, changes, copies, pastes or clears the effects of a layer. The
 * layer's current dictionary is read first, and the later steps lean on it: it is the answer to a
 * get, the list of keys and types a set may use, and the style a copy puts on the clipboard. A set
 * checks its whole input before one write to the model, while paste and clear share one path that
 * writes a complete style as a labelled step. Refusals come back as answers that name the cause.
 */
#include "Brenlow/models/mcp/mcp_layer_effects_tool.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "Brenlow/models/mcp/mcp_tool_common.h"
#include "Brenlow/models/window-controller/WexoLayerStyleCommands.h"
#include "SkiaBridge/raster-facade/layer_commands.h"
#include "SkiaBridge/raster-facade/layer_effects_dictionary.h"
#include "SkiaBridge/raster-facade/raster_session.h"
#include "packages/utilities/logging/WexoDebugLog.h"

namespace brenlow {

namespace {

using json = nlohmann::json;
using skiabridge::RasterSession;
using skiabridge::WexoEffectValue;
using skiabridge::WexoLayerEffectsDictionary;

json value_json(const WexoEffectValue& value) {
  return std::visit(
      [](const auto& v) -> json {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, bool>) {
          // Flags go out as 1 or 0, so a caller can send what it read straight back to a set.
          return v ? 1 : 0;
        } else if constexpr (std::is_same_v<T, std::uint8_t>) {
          return int(v);
        } else {
          return v;
        }
      },
      value);
}

json dictionary_json(const WexoLayerEffectsDictionary& effects) {
  json out = json::object();
  for (const auto& [key, value] : effects) out[key] = value_json(value);
  return out;
}

// `number` in the type the key holds now; the dictionary reader clamps it.
WexoEffectValue as_kind_of(const WexoEffectValue& current, double number) {
  // The visit uses the current value for its type; the value itself is returned only in the last
  // branch.
  return std::visit(
      [number](const auto& v) -> WexoEffectValue {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, bool>) {
          return number != 0;
        } else if constexpr (std::is_same_v<T, std::uint8_t>) {
          // Clamped before the cast, since converting an out-of-range double to an integer is
          // undefined. 300 gives 255, -4 gives 0, and 2.9 is cut to 2.
          return std::uint8_t(std::clamp(number, 0.0, 255.0));
        } else if constexpr (std::is_same_v<T, std::int32_t>) {
          return std::int32_t(std::clamp(number, -2147483648.0, 2147483647.0));
        } else if constexpr (std::is_same_v<T, float>) {
          return float(number);
        } else if constexpr (std::is_same_v<T, double>) {
          return number;
        } else {
          // Text stays as it is; a set refuses such keys before it gets here.
          return v;
        }
      },
      current);
}

}  // namespace

json mcp_bq_layer_effects(RasterSession& model, const json& args) {
  std::string action = mcp_lowered(mcp_arg_string(args, "action").value_or(""));
  if (action.empty()) action = "get";
  // Without a usable id the call works on the active layer, and the answers carry the id that was
  // used.
  const std::uint64_t id = mcp_arg_layer_id(args, "id").value_or(model.layers().activeLayerId());
  const std::optional<WexoLayerEffectsDictionary> effects = model.layers().layerEffects(id);
  if (!effects) return mcp_refusal("bq_layer_effects: unknown layer id " + std::to_string(id) + ".");
  if (action == "get") {
    return {{"ok", true},
            {"layer_id", id},
            {"has_effects", model.layers().hasLayerEffects(id)},
            {"effects", dictionary_json(*effects)}};
  }
  if (action == "set") {
    const auto given = args.is_object() ? args.find("effects") : args.end();
    // An empty object is refused too, so a set that reaches the model carries at least one change.
    if (!args.is_object() || given == args.end() || !given->is_object() || given->empty()) {
      return mcp_refusal("bq_layer_effects set: `effects` (flat key \u2192 number) is required.");
    }
    // Changes are gathered here and written only after the loop, so a bad key at the end leaves
    // the layer untouched by the good ones before it.
    WexoLayerEffectsDictionary changes;
    std::vector<std::string> applied;
    for (auto it = given->begin(); it != given->end(); ++it) {
      if (!it->is_number() && !it->is_boolean()) {
        return mcp_refusal("bq_layer_effects set: '" + it.key() + "' is not a number (booleans travel as 0/1).");
      }
      // The layer's own dictionary decides which keys exist and what type each new value must
      // take.
      const auto current = effects->find(it.key());
      // A text-valued key (a filter effect's id) is no number to set.
      if (current == effects->end() || std::holds_alternative<std::string>(current->second)) {
        return mcp_refusal("bq_layer_effects set: unknown effect key '" + it.key() +
                           "' \u2014 bq_layer_effects get lists the vocabulary.");
      }
      const double number = it->is_boolean() ? (it->get<bool>() ? 1.0 : 0.0) : it->get<double>();
      // Has to come before the conversion: NaN passes through std::clamp unchanged, and casting it
      // to an integer is undefined.
      if (!std::isfinite(number)) return mcp_refusal("bq_layer_effects set: '" + it.key() + "' is not a finite number.");
      changes[it.key()] = as_kind_of(current->second, number);
      applied.push_back(it.key());
    }
    std::string error;
    // Holds just the keys the caller named, each in the type the layer already uses for it.
    if (!model.layers().setLayerEffects(id, changes, nullptr, &error)) {
      return mcp_refusal("bq_layer_effects set: " + mcp_reason_or_refused(error));
    }
    std::sort(applied.begin(), applied.end());
    utilities::WexoDebugLog::log("mcp", "bq_layer_effects set \u2014 " + std::to_string(applied.size()) +
                                            " keys on layer " + std::to_string(id));
    return {{"ok", true},
            {"step", "Layer Style"},
            {"layer_id", id},
            {"has_effects", model.layers().hasLayerEffects(id)},
            {"applied", applied},
            {"undo_label", model.undoLabel()}};
  }
  if (action == "copy") {
    // Takes the dictionary read at the start and leaves the layer as it was; the count answered
    // below is of dictionary keys, not of effects switched on.
    WexoLayerStyleCommands::setLayerStyleClipboard(*effects);
    utilities::WexoDebugLog::log("mcp", "bq_layer_effects copy \u2014 layer " + std::to_string(id));
    return {{"ok", true},
            {"layer_id", id},
            {"copied", effects->size()},
            {"has_effects", model.layers().hasLayerEffects(id)},
            {"note", "the effects are on the app-wide Layer Style clipboard (not a History step)"}};
  }
  if (action == "paste" || action == "clear") {
    const bool paste = action == "paste";
    const std::optional<WexoLayerEffectsDictionary>& clipboard = WexoLayerStyleCommands::layerStyleClipboard();
    // Only paste needs the clipboard; this check is what makes the dereference below valid, while
    // clear works with it empty.
    if (paste && !clipboard) {
      return mcp_refusal("bq_layer_effects paste: the Layer Style clipboard is empty \u2014 copy a layer's style first "
                         "(action:'copy').");
    }
    const std::string label = paste ? "Paste Layer Style" : "Clear Layer Style";
    // A clear is a paste of the cleared style, so both differ only in the label and the dictionary
    // they write.
    const WexoLayerEffectsDictionary& style = paste ? *clipboard : WexoLayerStyleCommands::clearedLayerStyle();
    return mcp_facade_step(label, model, {{"layer_id", id}}, [&](RasterSession& m, std::string* e) {
      return m.layers().setLayerEffects(id, style, &label, e);
    });
  }
  // The layer was looked up earlier, so a call with both a bad id and a bad action is told about
  // the id.
  return mcp_refusal("bq_layer_effects: unknown action '" + action + "'.");
}

}  // namespace brenlow
