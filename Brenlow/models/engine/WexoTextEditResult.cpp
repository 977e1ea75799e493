/*
 * Turns a JSON reply into a result key by key, so a missing or wrongly typed key costs only its
 * own field, which keeps its default.
 */
#include "Brenlow/models/engine/WexoTextEditResult.h"

#include <nlohmann/json.hpp>

namespace brenlow {

WexoTextEditResult WexoTextEditResult::from_reply(std::string_view json_text) {
  WexoTextEditResult result;
  nlohmann::json reply = nlohmann::json::parse(json_text, nullptr, false);
  if (reply.is_discarded() || !reply.is_object()) return result;
  // A boolean "handled" settles the field even when it is false; "editing" only stands in for a
  // missing or non-boolean one, so {"handled":false,"editing":true} gives false.
  if (auto handled = reply.find("handled"); handled != reply.end() && handled->is_boolean()) {
    result.handled = handled->get<bool>();
  } else if (auto editing = reply.find("editing"); editing != reply.end() && editing->is_boolean()) {
    result.handled = editing->get<bool>();
  }
  if (auto text = reply.find("text"); text != reply.end() && text->is_string()) result.text = text->get<std::string>();
  if (auto selection = reply.find("has_selection"); selection != reply.end() && selection->is_boolean()) {
    result.has_selection = selection->get<bool>();
  }
  // Only integers count: 3.0 is a floating-point number to the parser and leaves the length at 0.
  if (auto length = reply.find("length"); length != reply.end() && length->is_number_integer()) {
    result.length = length->get<long long>();
  }
  return result;
}

}  // namespace brenlow
