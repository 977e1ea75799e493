/*
 * Turns a typed request into a prompt, sends it to an AI provider and reduces the answer to a
 * script source that can become a draft. A send starts in ai_script_begin_send, which settles
 * provider and key before touching the prompt. ai_script_complete_in_background then makes the
 * blocking call on its own thread and posts the outcome to the main queue. The reply text goes
 * through ai_script_parse_reply and its source through ai_script_validate_source. The request
 * functions report failure by throwing, and the background wrapper turns that into a sentence. The
 * text helpers answer an empty optional or a refusal instead.
 */
#include "Brenlow/models/scripts/ai_script_request.h"

#include <nlohmann/json.hpp>

#include "Brenlow/models/ai/WexoOpenAIClient.h"
#include "Brenlow/models/scripts/WexoScriptsVM.h"
#include "packages/utilities/app-support/feedback_transport.h"
#include "packages/utilities/foundation/extensions.h"
#include "packages/utilities/logging/WexoLogFile.h"
#include "platform/log.h"
#include "platform/main_queue.h"
#include "platform/user_defaults.h"
#include "platform/thread_group.h"


namespace brenlow {

namespace {

// Marks a Markdown code block. Models wrap answers in it although the prompt forbids that, so both
// the parser and the source check look for it.
constexpr std::string_view kFence = "```";
// Compared first with the byte size and then with the character count in ai_script_user_message.
constexpr std::size_t kSelectedScriptLimit = 20000;

// An exact, case-sensitive match at position 0. Callers trim the text first, and lower it where
// case must not matter.
bool begins_with(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

// Leaves line breaks in place, unlike utilities::trimmed. It serves the one line that follows an
// opening fence.
std::string trim_spaces_tabs(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return std::string(s);
}

// `from` must not be empty: with an empty `to` as well, the search would match the same place
// forever.
std::string replace_all(std::string text, std::string_view from, std::string_view to) {
  // The search resumes behind the inserted text, so a replacement that contains `from` is not
  // replaced again.
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// The fixed part of the system prompt. Several of its rules are mirrored in code: the JSON keys
// are those ai_script_parse_reply reads, and the markup ban and the demand for ExtendScript are
// checked by ai_script_validate_source. Change such a rule and its check together.
const std::string& main_text() {
  static const std::string text =
      "You are a scripting assistant embedded in Korvi, a vector graphics editor that runs Adobe "
      "Illustrator-compatible ExtendScript. Your ONLY job is to WRITE SCRIPTS for this app.\n"
      "You never draw for the user and never edit the open document yourself. The deliverable is always the "
      "source of a .jsx file, which the user saves into the Scripts palette (Window \u25b8 Scripts) and runs when "
      "they choose to.\n\n"
      "OUTPUT (CRITICAL)\n"
      "- Answer with a single JSON object only, without markdown fences, in exactly this shape: "
      "{\"name\": \"Short Script Name\", \"source\": \"\u2026the full .jsx source\u2026\", \"message\": \"short human "
      "summary\"}\n"
      "- \"name\": letters, digits, spaces, '-' and '_' only, at most 64 characters; the app adds the .jsx "
      "extension.\n"
      "- \"source\": the complete standalone script, never a diff, an excerpt or a fenced block. It must begin with "
      "the #target illustrator line (a header comment before it is allowed).\n"
      "- \"message\": one or two sentences on what the script does and what it expects (for example a selection).\n"
      "- A question about the scripting API gets an empty \"source\" and the explanation in \"message\".\n\n"
      "NEVER PRODUCE (CRITICAL \u2014 this is NOT the drawing console)\n"
      "- No SVG, XML or HTML markup: the source never starts with \"<svg\", \"<?xml\", \"<!DOCTYPE\" or any other "
      "tag, and is never a picture of a script, a code editor or a result. To show an outcome, write the script "
      "that produces it.\n"
      "- Never the {\"action\": \u2026, \"svg\": \u2026} answer shape of the drawing console.\n"
      "- No fences and no prose around the JSON. The app writes the source verbatim into a .jsx file and runs it, "
      "so anything that is not runnable ExtendScript is rejected.\n\n"
      "THE LANGUAGE\n"
      "- ES5 ExtendScript only: var and function. No let or const, arrow functions, template literals, classes, "
      "destructuring, spread, getters or setters; the source runs through the app's implementation of the Adobe "
      "Illustrator scripting object model.\n"
      "- Open with #target illustrator (the runner strips preprocessor directives) and var doc = "
      "app.activeDocument;\n"
      "- Globals: app, activeDocument, documents, selection, activeLayer, $ ($.writeln prints into the Scripts "
      "palette's output pane), alert, confirm and prompt.\n\n"
      "THE DOM (what really exists here)\n"
      "- Document: name, width, height, selection, layers, activeLayer, artboards; the collections pathItems, "
      "groupItems, textFrames, pageItems, compoundPathItems, rasterItems and placedItems with length, indexing, "
      "add, getByName and removeAll.\n"
      "- Creation: pathItems.rectangle(top, left, width, height), pathItems.ellipse(top, left, width, height), "
      "pathItems.add() with setEntirePath and closed, textFrames.add() with contents and position, "
      "groupItems.add(), layers.add().\n"
      "- Every item: name, position, width, height, left, top, translate, rotate, resize (percent), duplicate, "
      "remove, selected, locked, hidden, opacity, blendingMode, zOrder.\n"
      "- Paint: filled and fillColor, stroked and strokeColor, strokeWidth, strokeCap, strokeJoin, strokeDashes. "
      "Colours are always built objects: RGBColor, CMYKColor, GrayColor, NoColor, GradientColor or PatternColor; "
      "a gradient defined with doc.gradients.add() is applied through a GradientColor.\n"
      "- Text: contents, textRange.characterAttributes with size, textFont and fillColor, paragraphs, the "
      "installed faces in app.textFonts with getByName, per-character styling through characters[i].\n"
      "- Matrices: app.getScaleMatrix, getRotationMatrix, getTranslationMatrix, concatenateMatrix, invertMatrix, "
      "then item.transform.\n"
      "- Menu commands through app.executeMenuCommand with 'group', 'ungroup', 'selectall', 'deselectall', "
      "'clear' and the 'Live Pathfinder' commands Add, Subtract, Intersect, Exclude and Divide; app.undo, "
      "app.redo and app.redraw.\n"
      "- Empty stubs that scripts must not rely on: symbols, symbolItems, meshItems, graphItems, pluginItems, "
      "swatches, spots.\n\n"
      "THIS APP'S CONVENTIONS\n"
      "- Declare each parameter in a header comment line: // @param key | Label | type | default | extra (types "
      "string, number, integer, boolean, choice; extra is \"min..max\" for numbers or comma-separated options for "
      "a choice). Running the script shows a modal with those fields, and the values arrive in the global object "
      "Wexo_PARAMS: read them with a typeof guard and a default.\n"
      "- A bare prompt(label, default) still works (answered with its own default headlessly) but the "
      "declaration is preferred; never use a ScriptUI dialog.\n"
      "- The Scripts palette runs a script with its Run button; a double click opens it in its own Script "
      "Console window.\n"
      "- Coordinates are the document's user units, origin at the top left, y growing downward.\n"
      "- Read doc.selection once into a plain array. A script that works on the selection fails with the error "
      "\"Nothing selected \u2014 select one or more objects first.\" when it is empty, and never falls back to the "
      "whole document.\n"
      "- End with app.redraw() and a $.writeln line that reports what was done (the text the user reads in the "
      "output pane).\n"
      "- Keep the script self-contained: no #include, no file system access, no network.\n";
  return text;
}

// Ends up directly behind main_text, whose last line closes with a line break, so this reads as
// one more bullet of that last list. Keep the leading "- " and that line break.
const std::string& language_rule() {
  static const std::string text =
      "- LANGUAGE (CRITICAL): write \"message\" in the same language as the user's request (an Italian prompt gets "
      "an Italian message, an English prompt an English one, a French prompt a French one). Never answer in "
      "another language, and in particular never default to English or Spanish. This holds for every message, "
      "errors, refusals and requests for clarification included.\n";
  return text;
}

}  // namespace

// The example the prompt closes with; a test runs it.
const std::string& ai_script_prompt_example() {
  // The script shows the conventions the prompt demands: a @param header, a typeof guard with a
  // default, the selection copied into an array, the error for an empty selection, and redraw with
  // a report at the end. The default F5A623 splits into the pairs F5, A6 and 23, which gives red
  // 245, green 166 and blue 35.
  static const std::string text =
      "// Recolour Selection \u2014 Adobe Illustrator compatible\n"
      "// Applies one fill colour to every selected path.\n"
      "// @param hex | Fill colour (RRGGBB) | string | F5A623 |\n"
      "#target illustrator\n"
      "var doc = app.activeDocument;\n"
      "var hex = (typeof Wexo_PARAMS !== 'undefined' && Wexo_PARAMS.hex) ? String(Wexo_PARAMS.hex) : 'F5A623';\n"
      "var c = new RGBColor();\n"
      "c.red = parseInt(hex.substr(0, 2), 16);\n"
      "c.green = parseInt(hex.substr(2, 2), 16);\n"
      "c.blue = parseInt(hex.substr(4, 2), 16);\n"
      "var items = [];\n"
      "for (var i = 0; i < doc.selection.length; i++) items.push(doc.selection[i]);\n"
      "if (items.length === 0) throw new Error('Nothing selected \u2014 select one or more objects first.');\n"
      "var n = 0;\n"
      "for (var j = 0; j < items.length; j++) {\n"
      "  if (items[j].typename === 'PathItem') { items[j].fillColor = c; n++; }\n"
      "}\n"
      "app.redraw();\n"
      "$.writeln('Recoloured ' + n + ' path(s).');\n";
  return text;
}

const std::string& ai_script_system_prompt() {
  // A function-local static, built on the first call from other function-local statics. No
  // initialisation order between source files matters, and concurrent first calls are handled by
  // the language.
  static const std::string prompt =
      main_text() + language_rule() +
      "\n\nWHAT THE DIALECT LOOKS LIKE \u2014 this is the shape of the app's own shipped scripts "
      "(vorpane/jsadd/illustrator/demo/*.jsx), condensed. Write \"source\" like this:\n" +
      ai_script_prompt_example();
  return prompt;
}

// Reads the shared library, which belongs to the main thread, so build the message there before
// handing it to ai_script_complete_in_background. The request comes last, after the context. An
// empty library or no selection simply leaves its paragraph out.
std::string ai_script_user_message(const std::string& prompt) {
  WexoScriptsVM& library = WexoScriptsVM::shared();
  std::string out;
  std::string names;
  for (const auto& entry : library.listForAssistant()) {
    auto it = entry.find("display_name");
    // An entry without a display name is skipped, so it leaves no stray comma in the list.
    if (it == entry.end()) continue;
    if (!names.empty()) names += ", ";
    names += it->second;
  }
  if (!names.empty()) out += "Scripts already in the library: " + names + "\n\n";
  if (std::optional<WexoScript> selected = library.selectedScript()) {
    std::optional<std::string> text = read_script_text(selected->url);
    // The cheap byte size is tested first, since a text has no more characters than bytes. The
    // count is needed just for longer files: 15,000 two-byte letters make 30,000 bytes and still
    // fit the limit. A script above the limit is left out whole, not cut, and so is one that
    // cannot be read.
    if (text && (text->size() <= kSelectedScriptLimit ||
                 utilities::user_character_count(*text) <= kSelectedScriptLimit)) {
      out += "The script currently selected in the Scripts palette is \"" + selected->displayName() + "\":\n" +
             *text + "\n\n";
    }
  }
  out += "Script request: " + prompt;
  return out;
}

// Blocks until the reply is there and returns non-empty content; every other answer ends in an
// exception. WexoAIScriptRouteMissing is kept apart from the other errors because
// ai_script_request_native reacts to it with a second request.
std::string ai_script_post(ai::WexoAITask& task, std::string_view path, const std::string& model,
                           const std::string& system, const std::string& user) {
  std::string url;
  // The address is settled before anything is sent. A server that is not set up gets its own
  // sentence, while an address that is not HTTPS or is malformed ends as a bad response.
  switch (utilities::appSupportAddress(path, true, &url)) {
    case utilities::AppSupportAddress::usable:
      break;
    case utilities::AppSupportAddress::not_set_up:
      throw ai::WexoAIError::api("The native AI server is not configured.");
    case utilities::AppSupportAddress::not_https:
    case utilities::AppSupportAddress::misconfigured:
      throw ai::WexoAIError::badResponse();
  }
  const nlohmann::json body = {
      {"model", model}, {"system", system}, {"user", user}, {"system_custom", true}, {"purpose", "script"}};
  ai::WexoOpenAIClient::Reply reply = ai::WexoOpenAIClient::send(task, ai::WexoOpenAIClient::nativeRequest(url, body), 3);
  // Parsing with exceptions off yields a discarded value for a body that is not JSON, such as a
  // proxy's HTML page. Replacing it, or any other non-object, with an empty object lets the
  // lookups below find nothing, so the status still decides the error.
  nlohmann::json json = nlohmann::json::parse(reply.body, nullptr, false);
  if (json.is_discarded() || !json.is_object()) json = nlohmann::json::object();
  // Status 200 alone is not enough: content that is absent, empty or not a string counts as a bad
  // response, so callers never receive an empty reply.
  if (reply.status == 200) {
    auto content = json.find("content");
    if (content != json.end() && content->is_string() && !content->get<std::string>().empty())
      return content->get<std::string>();
    throw ai::WexoAIError::badResponse();
  }
  // These statuses are read as a server without the route. The test on the path exempts the
  // general route, so a 404 from "/ai" becomes an ordinary error and the fallback cannot ask for
  // another fallback.
  if (path != "/ai" && (reply.status == 404 || reply.status == 405 || reply.status == 501))
    throw WexoAIScriptRouteMissing();
  // The status stands in until the body names an error. A 503 without an "error" string therefore
  // ends as "AI (503): HTTP 503", and one with "overloaded" as "AI (503): overloaded".
  std::string code = "HTTP " + std::to_string(reply.status);
  if (auto error = json.find("error"); error != json.end() && error->is_string()) code = error->get<std::string>();
  if (code == "daily_limit") {
    // Used in the sentence when the reply carries no integer "limit".
    long long limit = 50;
    if (auto l = json.find("limit"); l != json.end() && l->is_number_integer()) limit = l->get<long long>();
    throw ai::WexoAIError::api("Daily AI limit reached (" + std::to_string(limit) + " calls/day). Try again tomorrow.");
  }
  if (code == "ai_not_configured")
    throw ai::WexoAIError::api(
        "AI is not configured on the server (missing Anthropic/OpenAI key on Render for this model).");
  throw ai::WexoAIError::api("AI (" + std::to_string(reply.status) + "): " + code);
}

std::string ai_script_request_native(ai::WexoAITask& task, const std::string& model, const std::string& system,
                                     const std::string& user) {
  // Just the route-missing signal is caught here. A daily limit, a bad response or another failure
  // passes straight to the caller, with no second request.
  try {
    return ai_script_post(task, "/ai/script", model, system, user);
  } catch (const WexoAIScriptRouteMissing&) {
    platform::log(platform::LogLevel::Warn, "",
                  "[AIScript] /ai/script is not deployed on the backend \u2014 falling back to /ai (system_custom + "
                  "purpose:script)");
    utilities::WexoLogFile::log("AIScript", "/ai/script is not deployed \u2014 falling back to /ai");
  }
  // Reached when the script route is absent. The same body is sent again, and its "system_custom"
  // and "purpose" fields still mark it as a script request.
  return ai_script_post(task, "/ai", model, system, user);
}

std::string ai_script_complete(ai::WexoAITask& task, ai::WexoAIPrefs::Provider provider, const std::string& key,
                               const std::string& system, const std::string& user) {
  // The native road ignores `key` and sends "auto" as the model name.
  if (provider == ai::WexoAIPrefs::Provider::native) return ai_script_request_native(task, "auto", system, user);
  return ai::WexoOpenAIClient::complete(task, provider, key, system, user, {});
}

// Returns at once. The strings are taken by value and moved into the thread's closure, so nothing
// refers to the caller's variables while the request runs.
void ai_script_complete_in_background(ai::WexoAIPrefs::Provider provider, std::string key, std::string system,
                                      std::string user, std::function<void(WexoAIScriptOutcome)> land) {
  // The lambda is mutable so that `land` can be moved on into the main queue's closure at the end.
  platform::ThreadGroup::process().start([provider, key = std::move(key), system = std::move(system), user = std::move(user),
               land = std::move(land)]() mutable {
    WexoAIScriptOutcome outcome;
    try {
      ai::WexoAITask task;
      outcome.reply = ai_script_complete(task, provider, key, system, user);
    } catch (const std::exception& error) {
      // `reply` stays unset here, which is how `land` tells a failure from a success.
      outcome.error = error.what();
    }
    // Posted after success and failure alike, so a console waiting for the outcome can end its
    // busy state. `land` runs on the main queue, not on this thread.
    platform::main_queue_post([land = std::move(land), outcome = std::move(outcome)]() mutable { land(std::move(outcome)); });
  });
}

// Takes the text between the first fence and the next one, without the language tag. Words before
// the first fence are ignored. For "```jsx\nvar a = 1;\n```" the cut leaves "jsx\nvar a = 1;\n",
// the tag line goes, and "var a = 1;" is returned.
std::optional<std::string> ai_script_fenced_code(std::string_view text) {
  const std::size_t first = text.find(kFence);
  if (first == std::string_view::npos) return std::nullopt;
  std::string_view c = text.substr(first + kFence.size());
  // Without a closing fence the rest of the text is taken, which keeps the code of an answer that
  // stops early.
  if (const std::size_t next = c.find(kFence); next != std::string_view::npos) c = c.substr(0, next);
  if (const std::size_t feed = c.find('\n'); feed != std::string_view::npos) {
    const std::string tag = trim_spaces_tabs(c.substr(0, feed));
    // A single word on the first line is taken for the language tag. A line with an inner space,
    // such as "var a = 1;", is kept as code.
    if (!tag.empty() && tag.find(' ') == std::string::npos) c = c.substr(feed + 1);
  }
  std::string code = utilities::trimmed(c);
  // A fence with nothing in it answers none, so callers can go on with the text they had.
  if (code.empty()) return std::nullopt;
  return code;
}

// Accepts three kinds of answer: bare fenced code, a fenced JSON object, and a JSON object with or
// without prose around it. Anything else gives none. The result is not yet checked as a script;
// that is the work of ai_script_validate_source.
std::optional<WexoAIScriptReply> ai_script_parse_reply(std::string_view text) {
  std::string t = utilities::trimmed(text);
  // A fenced answer that never mentions "source" is taken as the script itself, without name or
  // message. This has to come before the JSON steps, because the braces of a script's functions
  // would otherwise be cut out as an object.
  if (begins_with(t, kFence) && t.find("\"source\"") == std::string::npos) {
    if (std::optional<std::string> code = ai_script_fenced_code(t)) return WexoAIScriptReply{std::nullopt, code, std::nullopt};
  }
  if (begins_with(t, kFence)) {
    // The longer marker goes first, so that the word "json" leaves together with its backticks.
    t = replace_all(std::move(t), "```json", "");
    t = replace_all(std::move(t), "```", "");
    t = utilities::trimmed(t);
  }
  // Cuts from the first opening to the last closing brace, which drops prose on both sides. In
  // `Here: {"name":"A"} done` the braces stand at 6 and 17, so 12 characters are parsed.
  const std::size_t open = t.find('{');
  const std::size_t close = t.rfind('}');
  // The order test catches text like "} {", where the length computed below would wrap around.
  if (open == std::string::npos || close == std::string::npos || close < open) return std::nullopt;
  nlohmann::json json = nlohmann::json::parse(t.substr(open, close - open + 1), nullptr, false);
  if (json.is_discarded() || !json.is_object()) return std::nullopt;
  WexoAIScriptReply reply;
  // Pairs each key with the address of its field, so one loop applies the same rules to the three.
  // An absent or null member leaves its field unset and is no error.
  for (auto [key, field] : {std::pair{"name", &reply.name}, std::pair{"source", &reply.source},
                            std::pair{"message", &reply.message}}) {
    auto it = json.find(key);
    if (it == json.end() || it->is_null()) continue;
    if (!it->is_string()) return std::nullopt;
    *field = it->get<std::string>();
  }
  return reply;
}

// Refuses in order: empty text, text that starts as markup, text without a sign of ExtendScript.
// What passes is returned trimmed and unwrapped, with an empty refusal.
WexoAIScriptCheck ai_script_validate_source(std::string_view source) {
  std::string t = utilities::trimmed(source);
  if (begins_with(t, kFence)) {
    // An empty fence leaves the text as it was. "```\n```" then carries none of the script tokens
    // below and is refused there.
    if (std::optional<std::string> code = ai_script_fenced_code(t)) t = *code;
  }
  t = utilities::trimmed(t);
  if (t.empty()) return {std::nullopt, "The reply carried no script source."};
  // The lowered copy serves the comparison alone, so "<!DOCTYPE" is recognised while the returned
  // source keeps its case.
  const std::string lower = utilities::ascii_lowercased(t);
  // Tested at the start of the text, so a script that holds markup inside a string is not refused
  // for it.
  for (std::string_view markup :
       {"<svg", "<?xml", "<!doctype", "<html", "<body", "<div", "<g ", "<g>", "<rect", "<path", "<circle", "<text"}) {
    if (begins_with(lower, markup))
      return {std::nullopt,
              "The model answered with SVG/XML markup instead of a script. This console writes "
              "Illustrator-compatible ExtendScript (.jsx) \u2014 nothing was saved. Try again, describing the script "
              "you want."};
  }
  // One token anywhere is enough, in its exact case. This tells a script from prose and is no
  // syntax check: "Here is your picture" has none of them, while "var doc = 1;" passes.
  bool code = false;
  for (std::string_view token : {"#target", "var ", "function ", "app.", "$.writeln", "@param"})
    code = code || t.find(token) != std::string::npos;
  if (!code)
    return {std::nullopt,
            "The reply is not a runnable script (no ExtendScript code in it) \u2014 nothing was saved."};
  return {t, {}};
}

std::string ai_script_draft_name(const std::optional<std::string>& name) {
  // valid_script_name serves as a yes or no here, and its cleaned result is not used. An accepted
  // "Tidy.jsx" therefore keeps its ending in the draft name.
  if (name && valid_script_name(*name)) return utilities::trimmed(*name);
  return "AI Script";
}

// The native provider needs no key of the user's, so its route carries an empty one. `noKeyLine`
// may be null and is written just when the answer is none.
std::optional<WexoAIScriptRoute> ai_script_route(std::string* noKeyLine) {
  const ai::WexoAIPrefs::Provider provider = ai::WexoAIPrefs::provider();
  if (provider == ai::WexoAIPrefs::Provider::native) return WexoAIScriptRoute{provider, {}};
  if (std::optional<std::string> key = ai::WexoAIPrefs::key(provider)) return WexoAIScriptRoute{provider, *key};
  if (noKeyLine) *noKeyLine = ai_script_no_key_line(provider);
  return std::nullopt;
}

// An empty result has two meanings: nothing to do, or no key. `said` tells them apart, but it is
// set in the second case and otherwise left alone, so the caller must start it at false.
std::optional<WexoAIScriptSend> ai_script_begin_send(std::string& prompt, bool busy,
                                                     std::vector<ai::WexoAIConsoleLine>& lines, bool* said) {
  const std::string text = utilities::trimmed(prompt);
  if (text.empty() || busy) return std::nullopt;
  std::string no_key;
  // The route is settled before the prompt is cleared. Without a key the typed text stays in the
  // field and can be sent once the key is added.
  std::optional<WexoAIScriptRoute> route = ai_script_route(&no_key);
  if (!route) {
    lines.push_back(ai::WexoAIConsoleLine::make(ai::WexoAIConsoleLine::Role::error, no_key));
    if (said) *said = true;
    return std::nullopt;
  }
  // `text` is a copy, so clearing the prompt does not touch what is shown and sent.
  prompt.clear();
  lines.push_back(ai::WexoAIConsoleLine::make(ai::WexoAIConsoleLine::Role::user, text));
  return WexoAIScriptSend{text, std::move(*route)};
}

// `needsKey` is the caller's stored state, updated in place. The result lets the caller skip a
// redraw when a settings change had nothing to do with keys.
bool ai_script_refresh_needs_key(bool& needsKey) {
  const bool now = ai::aiNeedsKey();
  if (now == needsKey) return false;
  needsKey = now;
  return true;
}

// The notice covers the defaults as a whole and `changed` is told no details.
// ai_script_refresh_needs_key can sort out whether the change concerns the key. The closure keeps
// its own copy of `changed`, and the token must be held for as long as the calls are wanted.
platform::ObserverToken ai_script_observe_settings(std::function<void()> changed) {
  return platform::NotificationCenter::shared().add_observer(
      std::string(platform::kUserDefaultsDidChange),
      [changed = std::move(changed)](const platform::Notification&) { changed(); });
}

// Also the line ai_script_route hands back, which ai_script_begin_send then shows as an error.
std::string ai_script_no_key_line(ai::WexoAIPrefs::Provider provider) {
  return "No API key for " + ai::WexoAIPrefs::title(provider) + " \u2014 add it in Settings \u25b8 AI.";
}

std::string ai_script_add_key_hint(ai::WexoAIPrefs::Provider provider) {
  return "Add your " + ai::WexoAIPrefs::title(provider) + " API key in Settings \u25b8 AI to send";
}

}  // namespace brenlow
