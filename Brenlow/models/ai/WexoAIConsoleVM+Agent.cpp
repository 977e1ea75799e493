// The agent road of the AI console: the request's set-up (the document in
// the first message, the agent system prompt, the log and debug lines), the
// turn status and one tool call with its transcript lines.

#include <string>
#include <utility>

#include "Brenlow/models/ai/WexoAIConsoleVM.h"
#include "Brenlow/models/ai/WexoAITool.h"
#include "SkiaBridge/raster-facade/paths_job.h"
#include "SkiaBridge/raster-facade/raster_session.h"
#include "packages/utilities/foundation/extensions.h"
#include "packages/utilities/logging/WexoLogFile.h"
#include "platform/log.h"

namespace brenlow::ai {

namespace {

// Documents up to this many user-perceived characters travel in the first
// message; larger ones are read by the model through the tools.
constexpr std::size_t kEmbeddedDocumentLimit = 20000;

std::size_t characters(std::string_view text) { return utilities::user_character_count(text); }

// `count` is the length of `svg` in user-perceived characters, measured by the caller so that it
// can also log it. An empty document, a small one and a large one each get their own wording, and
// the request always comes last.
std::string agent_user_message(std::string_view svg, std::size_t count, std::string_view request, bool raster) {
  std::string out;
  if (raster) out += raster_overlay_notice();
  if (svg.empty()) {
    out += "The document could not be read; inspect it with svg_get_document if you need it.\n\n";
  } else if (count <= kEmbeddedDocumentLimit) {
    out += "Current SVG document:\n";
    out += svg;
    out += "\n\n";
  } else {
    out += "The current document is large (" + std::to_string(count) +
           " chars) \u2014 call svg_get_document or svg_list_elements when you need to inspect it.\n\n";
  }
  out += "User request: ";
  out += request;
  return out;
}

}  // namespace

// The set is a function-local static returned by reference, so every console shares it and changes
// last until the process ends.
std::set<std::string>& WexoAIConsoleVM::openai_reasoning_off_models() {
  static std::set<std::string> models;
  return models;
}

// Shared in the same way, but a separate set from the one above.
std::set<std::string>& WexoAIConsoleVM::openai_responses_models() {
  static std::set<std::string> models;
  return models;
}

// Gathers everything a provider's loop needs into one AgentInput, then hands it over together with
// `done`. The document is read once, here, so the first message holds it as it was when the
// request began.
void WexoAIConsoleVM::run_agent(Request request, AgentDone done) {
  // Locking keeps the raster session alive for the whole call; without a session the document
  // comes from the request's engine, which must then be set.
  const std::shared_ptr<skiabridge::RasterSession> raster = active_divuz.lock();
  std::string svg;
  if (raster) {
    svg = raster->pathsJob().aiContextSVG();
  } else {
    try {
      svg = request.engine->document_svg().value_or("");
    } catch (const std::exception&) {
      // A failed read is not fatal: the empty text makes the first message point the model to
      // svg_get_document.
      svg.clear();
    }
  }
  const std::size_t count = characters(svg);
  AgentInput input;
  input.provider = request.provider;
  input.key = std::move(request.key);
  input.user = agent_user_message(svg, count, request.text, raster != nullptr);
  // The message holds its own copy by now, so the document text is released before the loop
  // starts; only `count` is still needed.
  svg = std::string();
  input.system = aiSystemPrompt();
  input.attachments = std::move(request.attachments);
  input.engine = std::move(request.engine);

  const std::string raw = WexoAIPrefs::rawValue(input.provider);
  const std::string model = WexoAIPrefs::aiDefaultModel(input.provider);
  const std::string tools = std::to_string(WexoAITool::all().size());
  platform::log(platform::LogLevel::Debug, "",
                "AI \u25b8 agent loop (provider " + raw + ", model " + model + ", " + tools + " tools, doc svg " +
                    std::to_string(count) + " chars, " + std::to_string(input.attachments.size()) + " image(s))");
  // Has to come before the switch, which moves `input` away.
  note_prompt_debug(input.system, input.user, model, "agent " + raw + " \u00b7 " + tools + " tools");

  switch (input.provider) {
    case Provider::claude: run_anthropic_agent(std::move(input), std::move(done)); return;
    case Provider::openai: run_openai_agent(std::move(input), std::move(done)); return;
    case Provider::gemini: run_gemini_agent(std::move(input), std::move(done)); return;
    case Provider::native: break;
  }
  // The native provider is answered at once through `done`, so its caller still gets an outcome.
  done(std::string("The native server has no agent loop."));
}

void WexoAIConsoleVM::show_turn(int turn) {
  busy_status.set("turn " + std::to_string(turn) + "/" + std::to_string(kAgentTurnLimit));
}

// Runs one tool and returns its full result, while the transcript and logs get a shortened copy.
// Arguments that are not an object are replaced by an empty one.
std::string WexoAIConsoleVM::perform_tool_call(const std::string& name, const nlohmann::json& arguments,
                                               WexoAIConsoleEngine& engine) {
  const nlohmann::json args = arguments.is_object() ? arguments : nlohmann::json::object();
  const std::string summary = WexoAITool::argsSummary(args, 160);
  append_and_save(Line::Role::info, "\u2699 " + name + " " + summary);
  // Checked after the call is written to the transcript, so a stopped call still appears there;
  // the caller receives an error result in place of the tool's.
  if (stop_requested()) return WexoAITool::errorJSON("stopped by the user");

  std::string base;
  // Cuts off the previous tool's name so names do not pile up: "turn 2/9 · a" becomes "turn 2/9"
  // before the new name is added.
  if (const std::optional<std::string> status = busy_status()) base = status->substr(0, status->find(" \u00b7 "));
  busy_status.set(base + " \u00b7 " + name);

  const std::string result = WexoAITool::run(name, args, engine);
  const bool failed = WexoAITool::resultIsError(result);
  std::string shown = result;
  // A text never has more characters than bytes, so the cheap size test spares short results the
  // count. A result of 300 characters is shown as 239 plus the ellipsis, 240 in all.
  if (result.size() > 240 && characters(result) > 240) shown = utilities::first_characters(result, 239) + "\u2026";
  append_and_save(Line::Role::info, (failed ? "  \u2717 " : "  \u2192 ") + shown);
  platform::log(platform::LogLevel::Debug, "", "AI \u2699 " + name + " \u2192 " + shown);
  utilities::WexoLogFile::log("AI", "\u2699 " + name + " " + summary + " \u2192 " + shown);
  return result;
}

}  // namespace brenlow::ai
