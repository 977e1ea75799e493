// Running one agent tool call: the dispatcher along the tool's road for the
// window, the script wrapper, the native tools on the Scripts library, and
// the result and summary texts.

#include <string>

#include "Brenlow/models/ai/WexoAIPrefs.h"
#include "Brenlow/models/ai/WexoAITool.h"
#include "packages/utilities/foundation/extensions.h"
#include "platform/atomic_file.h"
#include "platform/base64.h"
#include "platform/log.h"
#include "platform/user_defaults.h"

namespace brenlow::ai {

namespace {

using json = nlohmann::json;

// Strict dumping throws on text that is not valid UTF-8; the fixed fallback keeps the answer
// parseable and still marks it as a failure, though without a message.
std::string compact(const json& value) {
  try {
    return value.dump(-1, ' ', false, json::error_handler_t::strict);
  } catch (...) {
    return "{\"ok\":false}";
  }
}

std::optional<std::string> text_argument(const json& arguments, const char* key) {
  auto it = arguments.find(key);
  if (it == arguments.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

// Anything but a stored boolean true counts as off, including a missing store, the number 1 or the
// string "true".
bool raw_scripts_enabled() {
  platform::UserDefaults* defaults = WexoAIPrefs::stores().defaults;
  if (!defaults) return false;
  const json value = defaults->get_json(WexoAITool::kRawScriptsKey);
  return value.is_boolean() && value.get<bool>();
}

// The script's run; the error result when it failed or timed out.
std::optional<std::string> run_script(WexoAIConsoleEngine& engine, const std::string& script, const std::string& name,
                                      WexoAIToolScriptRun* result) {
  try {
    *result = engine.run_tool_script(script, WexoAITool::kTimeoutSeconds, "AI: " + name);
  } catch (const std::exception& error) {
    return WexoAITool::errorJSON(error.what());
  }
  // The timeout is tested before the error text, so a run that reports both is described as timed
  // out. An empty error string counts as no error.
  if (result->timed_out)
    return WexoAITool::errorJSON("tool call timed out after " + std::to_string(WexoAITool::kTimeoutSeconds) + "s");
  if (result->error && !result->error->empty()) return WexoAITool::errorJSON(*result->error);
  return std::nullopt;
}

const char* kind_of(const WexoAILibraryScript& script) { return script.demo ? "demo" : "imported"; }

}  // namespace

std::string WexoAITool::errorJSON(const std::string& message) {
  return compact(json{{"ok", false}, {"error", message}});
}

// Only an object with a boolean false under "ok" is an error. Text that is not JSON parses to a
// discarded value instead of throwing, and counts as no error, as does an object without "ok".
bool WexoAITool::resultIsError(std::string_view text) {
  const json parsed = json::parse(text, nullptr, false);
  if (!parsed.is_object()) return false;
  auto ok = parsed.find("ok");
  return ok != parsed.end() && ok->is_boolean() && !ok->get<bool>();
}

// The key must exist, since at() throws otherwise; argsSummary passes keys taken from the same
// object.
std::string WexoAITool::argSummary(const std::string& key, const json& arguments) {
  const json& value = arguments.at(key);
  std::string text;
  if (value.is_string()) {
    text = "\"" + value.get<std::string>() + "\"";
  } else {
    try {
      // The value is dumped inside a one-element array and the brackets are cut off again: 5
      // becomes "[5]" and then 5. Invalid UTF-8 is replaced here rather than thrown on, as this
      // text is only a summary.
      const std::string list = json::array({value}).dump(-1, ' ', false, json::error_handler_t::replace);
      text = list.substr(1, list.size() - 2);
    } catch (...) {
      text = "?";
    }
  }
  // The byte length is a cheap first test, since a text of at most 60 bytes cannot hold more than
  // 60 characters. The opening quote of a string counts towards the 57 kept, and its closing quote
  // is cut away.
  if (text.size() > 60 && utilities::user_character_count(text) > 60) text = utilities::first_characters(text, 57) + "\u2026";
  return key + ":" + text;
}

// Arguments x = 5 and id = "a" come out as {id:"a", x:5}.
std::string WexoAITool::argsSummary(const json& arguments, std::size_t limit) {
  if (!arguments.is_object() || arguments.empty()) return "{}";
  // The object's own keys are kept sorted.
  std::string out = "{";
  bool first = true;
  for (auto it = arguments.begin(); it != arguments.end(); ++it) {
    if (!first) out += ", ";
    first = false;
    out += argSummary(it.key(), arguments);
  }
  out += "}";
  // The limit is unsigned, so subtracting from 0 would wrap to a huge count; the test keeps a
  // limit of 0 from doing that.
  if (out.size() > limit && utilities::user_character_count(out) > limit)
    out = utilities::first_characters(out, limit > 0 ? limit - 1 : 0) + "\u2026}";
  return out;
}

// Builds a function expression that runs at once and returns a JSON string. The body is pasted in
// as source: it reads its arguments from A and must leave its result in R.
std::string WexoAITool::wrapScript(const std::string& body, const json& arguments) {
  std::string args;
  try {
    args = arguments.dump(-1, ' ', false, json::error_handler_t::strict);
  } catch (...) {
    args = "{}";
  }
  std::string script;
  script.reserve(body.size() + args.size() * 2 + 1600);
  script += "(function(){\n";
  // The loop decodes by hand when atob is absent or fails. For "e30=" the values 30 and 55 fill 12
  // bits, giving byte 123 and 4 spare bits; 52 then gives byte 125, and "=" is skipped, so the
  // text is "{}". The escape and decodeURIComponent pair turns UTF-8 bytes back into characters.
  script += R"JS(function __b64d(s) {
  try { if (typeof atob === "function") return decodeURIComponent(escape(atob(s))); } catch (e) {}
  var abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/", bytes = "", buf = 0, bits = 0;
  for (var i = 0; i < s.length; i++) {
    var v = abc.indexOf(s.charAt(i));
    if (v < 0) continue;
    buf = ((buf << 6) | v) & 0xFFFFFF; bits += 6;
    if (bits >= 8) { bits -= 8; bytes += String.fromCharCode((buf >> bits) & 255); }
  }
  return decodeURIComponent(escape(bytes));
}
var A = {};
try { A = JSON.parse(__b64d(')JS";
  // Base64 holds no quote, backslash or line break, so no argument can end the quoted literal it
  // is placed in.
  script += platform::base64_encode(args);
  script += R"JS(')); } catch (e) { return JSON.stringify({ ok: false, error: "bad args: " + String(e) }); }
var R = null;
try {
)JS";
  script += body;
  // The leading line break matters: without it, a body ending in a line comment would swallow the
  // closing brace. A body that leaves R as { count: 2 } returns it with ok true and engine
  // "native" added; one that leaves R null returns an error.
  script += R"JS(
} catch (e) { R = { ok: false, error: e && e.message ? e.message : String(e) }; }
if (!R) R = { ok: false, error: "tool produced no result" };
if (R.ok !== false) {
  R.ok = true;
  R.engine = "native";
}
return JSON.stringify(R);
})()
)JS";
  return script;
}

// The name is checked before the library, so an unknown tool is reported as such even in a window
// without one.
std::string WexoAITool::runNative(const std::string& name, const json& arguments, WexoAIScriptLibrary* library) {
  if (name != "svg_list_scripts" && name != "svg_read_script" && name != "svg_save_script")
    return errorJSON("unknown native tool: " + name);
  if (!library) return errorJSON("the Scripts library is not available in this window");
  if (name == "svg_list_scripts") {
    json scripts = json::array();
    for (const WexoAILibraryScript& s : library->entries())
      scripts.push_back({{"name", s.file_name()}, {"display_name", s.display_name}, {"kind", kind_of(s)}});
    // Counted before the array is moved into the answer, because it no longer holds the entries
    // afterwards.
    const std::size_t count = scripts.size();
    return compact({{"ok", true}, {"scripts", std::move(scripts)}, {"count", count}});
  }
  const std::optional<std::string> script_name = text_argument(arguments, "name");
  if (!script_name || script_name->empty()) return errorJSON("name is required");
  if (name == "svg_read_script") {
    const std::optional<WexoAILibraryScript> found = library->find(*script_name);
    if (!found) return errorJSON("no script named '" + *script_name + "' in the library (call svg_list_scripts)");
    std::string text;
    if (!platform::read_file(found->path, &text)) return errorJSON("could not read " + found->file_name());
    // The answer carries the name of the script that was found, which need not be spelled as the
    // request spelled it.
    return compact({{"ok", true}, {"name", found->file_name()}, {"kind", kind_of(*found)}, {"source", text}});
  }
  const std::optional<std::string> source = text_argument(arguments, "source");
  if (!source || source->empty()) return errorJSON("source is required");
  auto flag = arguments.find("overwrite");
  // Overwriting needs a real boolean true; a string or number leaves it off.
  const bool overwrite = flag != arguments.end() && flag->is_boolean() && flag->get<bool>();
  std::filesystem::path saved;
  std::string error;
  if (!library->save(*script_name, *source, overwrite, &saved, &error)) return errorJSON(error);
  platform::log(platform::LogLevel::Debug, "", "AI \u2699 svg_save_script \u2192 " + saved.string());
  return compact({{"ok", true},
                  {"name", saved.filename().string()},
                  {"path", saved.string()},
                  {"message", "Saved in the Scripts palette (Imported) \u2014 select it and press Run."}});
}

// Looks the tool up, then follows the road chosen from the window and the arguments. Arguments
// that are not an object are treated as empty, so the lookups below can rely on an object.
// Failures handled here come back as error JSON, not as exceptions.
std::string WexoAITool::run(const std::string& name, const json& arguments, WexoAIConsoleEngine& engine) {
  const WexoAITool* tool = find(name);
  if (!tool) return errorJSON("unknown tool: " + name);
  const json args = arguments.is_object() ? arguments : json::object();
  switch (tool->road(engine.window(), args)) {
    case WexoAIToolRoad::library:
      return runNative(name, args, engine.script_library());
    case WexoAIToolRoad::vector_only:
      return errorJSON(tool->vectorOnlyError(args));
    case WexoAIToolRoad::engine: {
      std::optional<json> answer = engine.run_engine_tool(*tool, args, "AI: " + name);
      if (!answer) return errorJSON("The window's vector document could not be read, so " + name + " changed nothing.");
      // Completed as the script wrapper completes a body's result.
      if (!answer->is_object()) return errorJSON("tool produced no result");
      // A missing or non-boolean "ok" counts as success and is set to true. An explicit false is
      // passed on unchanged, without the engine mark.
      auto ok = answer->find("ok");
      if (ok == answer->end() || !ok->is_boolean() || ok->get<bool>()) {
        (*answer)["ok"] = true;
        (*answer)["engine"] = "native";
      }
      return compact(*answer);
    }
    // Leaves the switch for the code below it, which serves this road alone.
    case WexoAIToolRoad::own_code:
      break;
    case WexoAIToolRoad::script:
      return runBody(*tool, args, engine);
  }
  const std::optional<std::string> code = text_argument(args, "code");
  if (!code || code->empty()) return errorJSON("code is required");
  // The model's own code runs only where the user allowed it.
  if (!raw_scripts_enabled())
    return errorJSON(std::string("svg_run_jsx is off: the model's own scripts run only while the setting ") +
                     kRawScriptsKey + " is true; use the dedicated svg_* tools");
  // This code runs as given, without wrapScript, so it has no A or R, and its result is reported
  // as value and output without an "ok" key.
  WexoAIToolScriptRun result;
  if (std::optional<std::string> failed = run_script(engine, *code, name, &result)) return *failed;
  return compact({{"value", result.value.value_or("")}, {"output", result.output}});
}

std::string WexoAITool::runBody(const WexoAITool& tool, const json& arguments, WexoAIConsoleEngine& engine) {
  WexoAIToolScriptRun result;
  if (std::optional<std::string> failed = run_script(engine, wrapScript(tool.body, arguments), tool.name, &result))
    return *failed;
  // The wrapper has already made the value JSON text, so it is returned as it stands; dumping it
  // again would quote it as a string. Printed output is the answer only when there is no value.
  if (result.value && !result.value->empty()) return *result.value;
  return compact({{"output", result.output}});
}

}  // namespace brenlow::ai
