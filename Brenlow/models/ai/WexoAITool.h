#pragma once

// The editor tools an agent loop offers the model: one fixed table of 26
// tools (built once, read-only afterwards), their parameter schemas, the
// forms each provider takes them in, where each runs in a vector and in a
// raster window, and the dispatcher that runs one call. A script tool's
// body runs as a script in the window's script context (a raster
// document's paths overlay); the vector engine answers the tools it has
// commands for; the three native tools work on the Scripts palette's
// library. Every result is a JSON object text; failures are results
// {"ok": false, "error": …}.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "Brenlow/models/ai/WexoAIConsoleEngine.h"

namespace brenlow::ai {

class WexoAIVectorCommands;

// How a tool runs in one kind of window.
enum class WexoAIToolRoad : std::uint8_t {
  script,       // its body, in the window's script context
  engine,       // the vector engine's own command
  library,      // the Scripts palette's library
  own_code,     // the model's own script (svg_run_jsx)
  vector_only,  // refused with `vectorOnlyError`
};

struct WexoAITool {
  std::string name;
  std::string summary;
  nlohmann::json schema;
  // The shared prelude and the tool's own code; empty for the tools that
  // never run a script body.
  std::string body;
  bool native = false;
  WexoAIToolRoad in_vector = WexoAIToolRoad::script;
  WexoAIToolRoad in_raster = WexoAIToolRoad::script;
  // The vector engine's command of the engine road.
  nlohmann::json (WexoAIVectorCommands::*command)(const nlohmann::json&) = nullptr;
  // An "op" value the body answers in either window, whatever the roads.
  std::string body_op;

  WexoAIToolRoad road(WexoAIWindow window, const nlohmann::json& arguments) const;
  // "<tool> works in vector windows; this is a raster document.", the op
  // named after the tool where only some ops work there.
  std::string vectorOnlyError(const nlohmann::json& arguments) const;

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
  // The tool's body run on the window's script context, whatever its roads.
  static std::string runBody(const WexoAITool& tool, const nlohmann::json& arguments, WexoAIConsoleEngine& engine);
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

// The script bodies the table's rows run (ai_tool_scripts.cpp): the shared
// prelude and each tool's own code, named after its tool.
namespace tool_scripts {
extern const char* const prelude;
extern const char* const list_elements;
extern const char* const create_shape;
extern const char* const create_path;
extern const char* const create_text;
extern const char* const select;
extern const char* const edit_selected_delete;
extern const char* const transform_selected;
extern const char* const set_style;
extern const char* const set_gradient;
extern const char* const set_pattern;
}  // namespace tool_scripts

}  // namespace brenlow::ai
