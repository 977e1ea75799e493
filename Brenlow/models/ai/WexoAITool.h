#pragma once

// The editor tools an agent loop offers the model: one fixed table of 26
// tools (built once, read-only afterwards), their parameter schemas, the
// forms each provider takes them in, and the dispatcher that runs one call.
// A script tool's body runs as a script in the document's editor engine; the
// three native tools work on the Scripts palette's library. Every result is
// a JSON object text; failures are results {"ok": false, "error": …}.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "Brenlow/models/ai/WexoAIConsoleEngine.h"

namespace brenlow::ai {

struct WexoAITool {
  std::string name;
  std::string summary;
  nlohmann::json schema;
  // The shared prelude and the tool's own code; empty for the native tools
  // and for svg_run_jsx.
  std::string body;
  bool native = false;

  static const std::vector<WexoAITool>& all();
  // The first tool of the table with exactly this name; null when none.
  static const WexoAITool* find(std::string_view name);

  static nlohmann::json prop(const std::string& type, const std::string& description);
  static nlohmann::json enumProp(const std::vector<std::string>& values, const std::string& description);
  static nlohmann::json arrayProp(nlohmann::json items, const std::string& description);
  static nlohmann::json objectSchema(const std::vector<std::pair<std::string, nlohmann::json>>& properties,
                                     const std::vector<std::string>& required);

  // One entry per tool, in table order.
  static nlohmann::json anthropicTools();
  static nlohmann::json openAIChatTools();
  static nlohmann::json openAIResponsesTools();
  static nlohmann::json geminiFunctionDeclarations();
  static nlohmann::json geminiDeclaration(const WexoAITool& tool);
  // Types upper-cased; only type, description, enum, required, items and
  // properties kept, recursively.
  static nlohmann::json geminiSchema(const nlohmann::json& schema);

  // Runs one call on the main thread; never fails. A script run stops at
  // `kTimeoutSeconds` and leaves the document as it was.
  static std::string run(const std::string& name, const nlohmann::json& arguments, WexoAIConsoleEngine& engine);
  static constexpr int kTimeoutSeconds = 45;
  // The runnable script of a script tool: the body inside a function that
  // decodes the arguments and answers the result object as JSON text.
  static std::string wrapScript(const std::string& body, const nlohmann::json& arguments);
  static std::string runNative(const std::string& name, const nlohmann::json& arguments,
                               WexoAIScriptLibrary* library);
  static std::string errorJSON(const std::string& message);
  // True only for a JSON object whose "ok" is the boolean false.
  static bool resultIsError(std::string_view text);
  // "{a:"x", b:1}": keys sorted, long values cut, at most `limit`
  // user-perceived characters.
  static std::string argsSummary(const nlohmann::json& arguments, std::size_t limit);
  static std::string argSummary(const std::string& key, const nlohmann::json& arguments);

  // svg_run_jsx runs the model's own code only while this setting is true.
  static constexpr const char* kRawScriptsKey = "WexoAIRawScripts";
};

// The shared prelude of the script tools and the code of each, by name
// (ai_tool_scripts.cpp).
const std::string& ai_tool_prelude();
std::string ai_tool_code(std::string_view name);

}  // namespace brenlow::ai
