/*
 * Runs a script through the page bridge, carried as base64, and turns the reply into a result
 * record or, on a bridge error, an empty optional.
 */
#include "Brenlow/models/engine/WexoEditorJS.h"
#include "Brenlow/models/engine/page_call_text.h"
#include "Brenlow/models/scripts/WexoScriptParams.h"

namespace brenlow {

std::optional<WexoScriptResult> WexoEditorJS::js_run_jsx(const std::string& script, std::string* error) {
  std::string failure;
  std::optional<nlohmann::json> answer = run_editor_jsx("main.js_run_jsx(" + page_call::base64_text(script) + ")", &failure);
  if (!failure.empty()) {
    if (error) *error = failure;
    return std::nullopt;
  }
  WexoScriptResult result;
  if (answer && answer->is_string()) {
    const std::string text = answer->get<std::string>();
    const nlohmann::json parsed = nlohmann::json::parse(text, nullptr, false);
    if (parsed.is_object()) {
      // A reply object without a boolean ok counts as failed.
      result.ok = parsed.contains("ok") && parsed["ok"].is_boolean() && parsed["ok"].get<bool>();
      if (parsed.contains("output") && parsed["output"].is_string()) result.output = parsed["output"].get<std::string>();
      if (parsed.contains("error") && parsed["error"].is_string()) result.error = parsed["error"].get<std::string>();
      if (parsed.contains("value")) result.value = scriptValueText(parsed["value"]);
      return result;
    }
    // Text that is no JSON object is kept as plain output, and the run counts as ok.
    result.output = text;
  }
  result.ok = true;
  return result;
}

}  // namespace brenlow
