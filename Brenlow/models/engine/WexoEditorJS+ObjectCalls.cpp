#include <cmath>

#include "Brenlow/models/engine/WexoEditorJS.h"
#include "Brenlow/models/engine/page_call_text.h"

namespace brenlow {

std::string WexoEditorJS::pathfinderExScript(std::string_view operation) {
  // A JSON string literal is a script string literal too, whatever the text
  // holds (quotes, line breaks, control characters); bytes that are no
  // UTF-8 become U+FFFD instead of ending the call.
  const std::string literal =
      nlohmann::json(std::string(operation)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  return "main.js_pathfinder_ex(" + literal + ")";
}

std::optional<std::string> WexoEditorJS::roundCornersScript(double radius) {
  if (!std::isfinite(radius)) return std::nullopt;
  return page_call::call("main.js_round_corners(", {page_call::number(radius)});
}

bool WexoEditorJS::js_pathfinder_ex_a(std::string_view operation, std::string* error) {
  return run_discarding(pathfinderExScript(operation), error);
}

bool WexoEditorJS::js_round_corners_a(double radius, std::string* error) {
  const std::optional<std::string> script = roundCornersScript(radius);
  if (!script) {
    if (error) *error = "Round Corners: the radius is not a finite number.";
    return false;
  }
  return run_discarding(*script, error);
}

}  // namespace brenlow
