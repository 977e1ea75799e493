/*
 * Creates and edits type layers from JSON arguments and reads one back in the same vocabulary.
 * Writing translates argument names such as "font_family" into SVG-style attribute names and text
 * values for the facade's type layer calls; reading turns those attributes back into JSON strings,
 * numbers and booleans. The two translations mirror each other, so an attribute added to one needs
 * its counterpart in the other. Arguments are checked before the model is touched, and the record
 * of a new or edited layer is taken from the model afterwards.
 */
#include "Brenlow/models/mcp/mcp_text_tool.h"

#include <string>

#include "Brenlow/models/mcp/mcp_tool_common.h"
#include "SkiaBridge/raster-facade/layer_commands.h"
#include "SkiaBridge/raster-facade/raster_session.h"
#include "SkiaBridge/raster-facade/type_layers_job.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-engine/geometry/document_size.h"
#include "packages/utilities/logging/WexoDebugLog.h"
#include "vector-engine/geometry/number_format.h"
#include "vector-engine/scene/number_text.h"

namespace brenlow {

namespace {

using json = nlohmann::json;
using skiabridge::RasterSession;


// Points into args, so the result is good only while args lives and is unchanged. A key holding
// JSON null gives a non-null pointer; the type tests of the callers sort that out.
const json* typed(const json& args, const char* key) {
  if (!args.is_object()) return nullptr;
  const auto it = args.find(key);
  return it == args.end() ? nullptr : &*it;
}

// Takes JSON numbers only: 12 becomes 12.0, while the string "12" counts as absent.
std::optional<double> number_arg(const json& args, const char* key) {
  const json* value = typed(args, key);
  if (value == nullptr || !value->is_number()) return std::nullopt;
  return value->get<double>();
}

// Takes true and false only; 1 or "true" counts as absent, which leaves the attribute out of the
// request.
std::optional<bool> bool_arg(const json& args, const char* key) {
  const json* value = typed(args, key);
  if (value == nullptr || !value->is_boolean()) return std::nullopt;
  return value->get<bool>();
}

std::string trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  // Text of nothing but blanks must leave here, since substr throws when it starts at npos.
  // Otherwise, for "  #ff0000 " the first kept index is 2 and the last 8, giving 8 - 2 + 1 = 7
  // characters.
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// Must be called after the step, with the id the facade returned, so that the undo label and the
// bounds belong to the finished layer. Name and bounds are left out when the layer can't be found.
json type_layer_record(const RasterSession& model, std::uint64_t id) {
  json record = {{"ok", true},
                 {"layer_id", id},
                 {"step", "Type"},
                 {"kind", "type_layer"},
                 {"undo_label", model.undoLabel()}};
  if (const std::optional<skiabridge::WexoDivuzLayerInfo> info = model.layers().layerInfo(id)) {
    record["name"] = info->name;
    record["bounds"] = mcp_rect_result(info->x, info->y, info->width, info->height);
  }
  return record;
}

// A leading number of an attribute's text; none when it has none.
std::optional<double> leading_number(const std::string& text) {
  double value = 0;
  if (!svgscene::parse_leading_number(text, &value)) return std::nullopt;
  return value;
}

}  // namespace

// Tells three cases apart: an unknown id is refused, a layer without type text answers type_layer
// false, and a type layer gives its text, position and attributes.
json mcp_type_layer_text(const RasterSession& model, const json& args) {
  const std::uint64_t id = mcp_arg_layer_id(args, "id").value_or(model.layers().activeLayerId());
  if (!model.layers().layerInfo(id)) return mcp_refusal("textItem: no layer has the id " + std::to_string(id) + ".");
  const std::optional<skiabridge::WexoTypeLayerText> read = model.typeLayers().typeLayerText(id);
  if (!read) {
    // Only an empty layer may become a type layer in its place.
    const photodoc::DivuzDocument* doc = model.document();
    const photodoc::Layer* layer = doc != nullptr ? doc->layers.find(id) : nullptr;
    // The kind is tested first, so a group or other non-pixel layer is never called empty, however
    // little it shows. Without a document the answer is false too.
    const bool empty = layer != nullptr && layer->is_pixel() && photodoc::layer_opaque_bounds(*doc, id).empty();
    return {{"ok", true}, {"type_layer", false}, {"empty", empty}};
  }
  json out = {{"ok", true}, {"type_layer", true}, {"text", read->text}, {"x", read->x},
              {"y", read->y}, {"area", read->area}};
  // Only attributes the layer carries appear in the reply, and names not listed here are passed
  // over. If a name came twice, the later value would stand.
  for (const auto& [name, value] : read->attributes) {
    if (name == "font-family") out["font_family"] = value;
    if (name == "fill") out["color"] = value;
    if (name == "text-anchor") out["anchor"] = value;
    if (name == "font-style") out["italic"] = value == "italic" || value == "oblique";
    if (name == "font-weight") {
      const std::optional<double> weight = leading_number(value);
      // Weights come as words or numbers: "700" reads as bold and "500" doesn't, while "bold" has
      // no leading number and is matched by its word.
      out["bold"] = value == "bold" || value == "bolder" || (weight && *weight >= 600);
    }
    if (name == "font-size" || name == "letter-spacing") {
      // A value without a leading number leaves the key out instead of reporting 0.
      if (const std::optional<double> number = leading_number(value)) {
        out[name == "font-size" ? "size" : "letter_spacing"] = *number;
      }
    }
  }
  return out;
}

// Gathers the attributes before it looks at the action, so a bad colour or anchor is refused the
// same way for both, with no layer made or changed. Attributes not named in the request are not in
// the list at all.
json mcp_bq_text(RasterSession& model, const json& args) {
  const std::string action = mcp_lowered(mcp_arg_string(args, "action").value_or("create"));

  skiabridge::WexoTypeAttributes attributes;
  if (std::optional<std::string> family = mcp_arg_string(args, "font_family")) {
    attributes.emplace_back("font-family", *family);
  }
  // A size of zero or less is treated as not given, so no font-size goes to the facade.
  if (std::optional<double> size = number_arg(args, "size"); size && *size > 0) {
    attributes.emplace_back("font-size", svgscene::format_number(*size));
  }
  if (std::optional<std::string> colour = mcp_arg_string(args, "color")) {
    if (!mcp_arg_hex_color(*colour)) return mcp_refusal("bq_text: '" + *colour + "' is not a #rrggbb colour.");
    // The colour is accepted with or without its # and with blanks around it, but handed on in one
    // form: "ff8800" becomes "#ff8800".
    const std::string hex = trimmed(*colour);
    attributes.emplace_back("fill", hex.starts_with('#') ? hex : "#" + hex);
  }
  // False is sent as an explicit "normal", which keeps it distinct from an absent argument;
  // without that, an edit could not ask for bold to be turned off.
  if (std::optional<bool> bold = bool_arg(args, "bold")) attributes.emplace_back("font-weight", *bold ? "bold" : "normal");
  if (std::optional<bool> italic = bool_arg(args, "italic")) {
    attributes.emplace_back("font-style", *italic ? "italic" : "normal");
  }
  if (std::optional<std::string> anchor = mcp_arg_string(args, "anchor")) {
    // Compared exactly, unlike the action word: "Middle" is refused.
    if (*anchor != "start" && *anchor != "middle" && *anchor != "end") {
      return mcp_refusal("bq_text: anchor must be start | middle | end.");
    }
    attributes.emplace_back("text-anchor", *anchor);
  }
  if (std::optional<double> spacing = number_arg(args, "letter_spacing")) {
    attributes.emplace_back("letter-spacing", svgscene::format_number(*spacing));
  }

  if (action == "create") {
    const std::optional<std::string> text = mcp_arg_string(args, "text");
    if (!text) return mcp_refusal("bq_text create: `text` is required.");
    const std::optional<double> x = number_arg(args, "x");
    const std::optional<double> y = number_arg(args, "y");
    // Tests presence, not value, so a baseline at 0, 0 is accepted.
    if (!x || !y) return mcp_refusal("bq_text create: `x` and `y` (the baseline, document px) are required.");
    std::string reason;
    const std::uint64_t id = model.typeLayers().createTypeLayerWithText(*text, *x, *y, attributes, &reason);
    // The facade signals failure by the id 0, which is why no real layer may carry it; the reason
    // can be empty and is then worded as "refused".
    if (id == 0) return mcp_refusal("bq_text create: " + mcp_reason_or_refused(reason));
    utilities::WexoDebugLog::log("mcp", "bq_text create \u2014 layer " + std::to_string(id));
    return type_layer_record(model, id);
  }
  if (action == "edit") {
    const std::uint64_t layer = mcp_arg_layer_id(args, "id").value_or(model.layers().activeLayerId());
    // An absent text reaches the facade as an empty string, the same as an explicit empty one.
    const std::string text = mcp_arg_string(args, "text").value_or("");
    std::string reason;
    // The edit returns an id of its own, which may differ from the layer asked for. The reply uses
    // the returned one, and the log keeps both.
    const std::uint64_t id = model.typeLayers().editTypeLayer(layer, text, attributes, &reason);
    if (id == 0) return mcp_refusal("bq_text edit: " + mcp_reason_or_refused(reason));
    utilities::WexoDebugLog::log("mcp", "bq_text edit \u2014 layer " + std::to_string(layer) + " \u2192 " +
                                            std::to_string(id));
    return type_layer_record(model, id);
  }
  return mcp_refusal("bq_text: unknown action '" + action + "'.");
}

}  // namespace brenlow
