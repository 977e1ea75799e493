// Sending a request, the single-reply road, the prompt-debug lines and the
// "/prompt" command of the AI console.

#include <exception>
#include <utility>

#include "Brenlow/models/ai/WexoAIConsoleVM.h"
#include "Brenlow/models/ai/WexoAITool.h"
#include "SkiaBridge/raster-facade/raster_session.h"
#include "SkiaBridge/raster-facade/paths_job.h"
#include "packages/utilities/foundation/extensions.h"
#include "packages/utilities/logging/WexoLogFile.h"
#include "platform/log.h"
#include "platform/main_queue.h"
#include "platform/thread_group.h"

namespace brenlow::ai {

namespace {

// Code points: a 50 MB document is counted without splitting it into
// user-perceived characters.
std::string count_of(std::string_view text) {
  std::size_t n = 0;
  // UTF-8 continuation bytes have the form 10xxxxxx, so only the first byte of a character counts:
  // "é" (C3 A9) adds 1, not 2.
  for (unsigned char c : text) n += (c & 0xC0) != 0x80;
  return std::to_string(n);
}

// The first `limit` code points, cut on a character boundary.
std::string_view first_code_points(std::string_view text, std::size_t limit) {
  std::size_t seen = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    // The cut falls at the start of the first character past the limit: "abc" with limit 2 reaches
    // 'c' with seen at 2 and returns "ab". A text of exactly the limit runs through the loop and
    // comes back whole. The result is a view into the caller's storage.
    if (seen++ == limit) return text.substr(0, i);
  }
  return text;
}

// The system prompt the "/prompt" dump may keep in the debug log; the rest
// is left out so a pasted base prompt cannot flood it.
constexpr std::size_t kDumpSystemLimit = 20000;

}  // namespace

// Checks run from cheapest to most binding: nothing to send, already busy, the "/prompt" command,
// no engine. The prompt field and the waiting images are cleared only after these pass, so a send
// refused for want of a document loses neither.
void WexoAIConsoleVM::send(const WexoAIConsoleWindow* window) {
  const std::string trimmed = utilities::trimmed(prompt());
  // Images alone are enough to send; the default request text stands in for the words further
  // down.
  if (trimmed.empty() && pending().empty()) return;
  if (busy()) return;

  // Handled before the window check, so the command works with no document open. Images waiting in
  // pending stay there for the next real request.
  if (utilities::ascii_lowercased(trimmed) == "/prompt") {
    prompt.set("");
    append_and_save(Line::Role::user, trimmed);
    dump_prompt_debug();
    return;
  }

  if (!window || !window->engine) {
    append_and_save(Line::Role::error, utilities::localized("No active document."));
    return;
  }
  // Held weakly, so the console does not keep a raster document alive. It is reset for other
  // windows, since a leftover from an earlier send would steer run_single_reply to the wrong
  // document.
  if (window->divuz && window->divuz->hasDocument()) {
    active_divuz = window->divuz;
  } else {
    active_divuz.reset();
  }
  last_request = trimmed;

  // Copied before pending is emptied; both the wording below and the request need the images.
  std::vector<WexoAIAttachment> images = pending();
  prompt.set("");
  pending.set({});

  std::string text = trimmed;
  std::string line = trimmed;
  // The model and the transcript get different wording. With two images and the prompt "trace
  // this", text is the prompt followed by the image sentence, while line shows the paperclip, "2"
  // and the prompt.
  if (!images.empty()) {
    text = (trimmed.empty() ? ai_image_default_request() : trimmed) + ai_image_sentence();
    line = "\U0001F4CE" + std::to_string(images.size()) + " " +
           (trimmed.empty() ? utilities::localized("(image attached)") : trimmed);
  }
  append_and_save(Line::Role::user, line);

  busy.set(true);
  busy_started.set(std::chrono::system_clock::now());
  busy_phrases = busyPhrases(trimmed);
  platform::log(platform::LogLevel::Debug, "",
                "AI \u25b8 prompt: " + trimmed + " [" + std::to_string(images.size()) + " image(s)]");

  Request request;
  request.native_choice = native_model_choice();
  request.provider = WexoAIPrefs::provider();
  if (request.provider != Provider::native) {
    std::optional<std::string> key = WexoAIPrefs::key(request.provider);
    if (!key) {
      // This exit comes before any road that ends in finish_request, so it must clear busy itself,
      // or each later send would return at the busy check.
      busy.set(false);
      append_and_save(Line::Role::error, "No API key for " + WexoAIPrefs::title(request.provider) +
                                             " \u2014 add it in Settings \u25b8 AI.");
      return;
    }
    request.key = std::move(*key);
  }
  request.text = std::move(text);
  request.attachments = std::move(images);
  request.engine = window->engine;
  run_request(std::move(request));
}

// Picks the road in order of precedence. A provider with a key uses the agent loop when enabled,
// else a single reply with its default model. The native server takes the speed notch first, then
// a model named in the preferences, then "auto", where an empty model leaves the choice to the
// server.
void WexoAIConsoleVM::run_request(Request request) {
  if (request.provider != Provider::native && aiAgentLoopEnabled()) {
    agent_running.set(true);
    // The callback holds the console weakly: if it is gone when the run ends, there is no state
    // left to reset and the result is dropped.
    std::weak_ptr<WexoAIConsoleVM> weak = weak_from_this();
    run_agent(std::move(request), [weak](std::optional<std::string> error) {
      std::shared_ptr<WexoAIConsoleVM> console = weak.lock();
      if (!console) return;
      if (error) {
        console->fail_request(*error);
        return;
      }
      console->finish_request();
    });
    return;
  }
  if (request.provider != Provider::native) {
    std::optional<std::string> model = WexoAIPrefs::aiDefaultModel(request.provider);
    run_single_reply(std::move(request), std::move(model));
    return;
  }
  // The notch's id travels in the model argument and outranks native_choice, so a model named in
  // the preferences has effect only while no notch is set.
  if (std::optional<std::string> notch = speed_id()) {
    run_single_reply(std::move(request), std::move(notch));
    return;
  }
  if (request.native_choice != "auto") {
    std::optional<std::string> model = request.native_choice;
    run_single_reply(std::move(request), std::move(model));
    return;
  }
  if (server_model()) {
    run_single_reply(std::move(request), std::nullopt);
    return;
  }
  // First use of "auto": the server's model is fetched for display; the
  // request itself leaves the model to the server.
  auto carried = std::make_shared<Request>(std::move(request));
  // The landing also runs when the fetch failed, with an empty config, so the request is still
  // sent. It moves the request out of the shared holder and therefore must run only once.
  fetch_server_config_then(
      [carried](WexoAIConsoleVM& model, const std::optional<WexoOpenAIClient::ServerConfig>& config) {
        if (config && config->model) model.server_model.set(config->model);
        model.run_single_reply(std::move(*carried), std::nullopt);
      });
}

// Reads the document and builds the message on the calling thread, sends it from a separate
// thread, then applies the reply on the main queue. Each outcome there ends in finish_request,
// directly or through fail_request.
void WexoAIConsoleVM::run_single_reply(Request request, std::optional<std::string> model) {
  // The raster document may have closed since send, for instance during the server config fetch;
  // the engine's document is used then.
  std::shared_ptr<skiabridge::RasterSession> divuz = active_divuz.lock();
  std::string svg;
  if (divuz) {
    svg = divuz->pathsJob().aiContextSVG();
  } else {
    try {
      svg = request.engine->document_svg().value_or("");
    } catch (const std::exception&) {
      // A document that cannot be written as SVG does not stop the request; it goes out with an
      // empty document text.
      svg.clear();
    }
  }
  const WexoAISingleReplyPrompt system = single_reply_prompt();
  std::string user = single_reply_user_message(svg, request.text, divuz != nullptr);
  const std::string raw = WexoAIPrefs::rawValue(request.provider);
  const std::string model_text = model.value_or("(server default)");
  platform::log(platform::LogLevel::Debug, "",
                "AI \u25b8 sent " + count_of(user) + " chars (provider " + raw + ", model " + model_text +
                    (request.native_choice == "auto" ? " [auto]" : "") + ", doc svg " + count_of(svg) + " chars, " +
                    std::to_string(request.attachments.size()) + " image(s))");
  // The document text can be very large and is no longer needed. Assigning a fresh string gives up
  // the storage, which clear() would normally keep.
  svg = std::string();
  // Must come before the thread starts, because user is moved into it.
  note_prompt_debug(system.text, user, model_text, "one-shot " + raw);

  // The network part runs on a thread of its own; the landing takes the
  // model and the engine back to the main queue, so neither is released
  // off the main thread.
  struct Landing {
    std::shared_ptr<WexoAIConsoleVM> model;
    std::shared_ptr<WexoAIConsoleEngine> engine;
  };
  // A strong reference, unlike the weak one in fetch_server_config_then: the console and engine
  // live until the reply has landed, even if the window closes meanwhile.
  auto landing = std::make_shared<Landing>(Landing{shared_from_this(), std::move(request.engine)});
  platform::ThreadGroup::process().start([landing = std::move(landing), provider = request.provider, key = std::move(request.key),
               system = system.text, custom = system.custom, user = std::move(user), model = std::move(model),
               images = std::move(request.attachments)]() mutable {
    std::optional<std::string> reply;
    std::optional<std::int64_t> ms;
    std::string failure;
    try {
      WexoAITask task;
      if (provider == Provider::native) {
        WexoOpenAIClient::NativeReply answer =
            WexoOpenAIClient::nativeComplete(task, model.value_or(""), system, user, custom, images, std::nullopt);
        reply = std::move(answer.content);
        ms = answer.ms;
      } else {
        // No model is passed here; for these providers the name given to run_single_reply serves
        // only the log and the debug lines.
        reply = WexoOpenAIClient::complete(task, provider, key, system, user, images);
      }
    } catch (const std::exception& error) {
      failure = error.what();
    }
    user = std::string();
    platform::main_queue_post([landing = std::move(landing), provider, reply = std::move(reply), ms,
                               failure = std::move(failure)] {
      WexoAIConsoleVM& console = *landing->model;
      // An empty optional means the call threw and failure holds its message. An empty reply
      // string is still a reply and goes on to apply_reply.
      if (!reply) {
        console.fail_request(failure);
        return;
      }
      // apply_reply throws when the reply cannot be used, which turns into an error line here.
      // fail_request already finishes the request, hence the return after it.
      try {
        if (provider == Provider::native && ms) console.note_server_time(*ms);
        const std::string head = std::string(first_code_points(*reply, 600));
        platform::log(platform::LogLevel::Debug, "",
                      "AI \u25c2 response (" + count_of(*reply) + " chars): " + head);
        utilities::WexoLogFile::log("AI", "\u25c2 response (" + count_of(*reply) + " chars): " + head);
        console.apply_reply(*reply, *landing->engine);
      } catch (const std::exception& error) {
        console.fail_request(error.what());
        return;
      }
      console.finish_request();
    });
  });
}

void WexoAIConsoleVM::fail_request(const std::string& description) {
  platform::log(platform::LogLevel::Err, "", "AI \u2717 error: " + description);
  append_and_save(Line::Role::error, description);
  finish_request();
}

// Clearing busy is what lets the next send through. A stop request is cleared too, so it cannot
// carry over into the next run. Calling this twice does no harm.
void WexoAIConsoleVM::finish_request() {
  busy.set(false);
  agent_running.set(false);
  stop_requested.set(false);
  busy_status.set(std::nullopt);
}

void WexoAIConsoleVM::note_prompt_debug(const std::string& system, const std::string& user, const std::string& model,
                                        const std::string& label) {
  if (!aiDebugPromptEnabled()) return;
  // Info lines are left out by save_transcript, so these are shown but not stored. The transcript
  // gets 600-character excerpts, while dumpPrompt receives the full texts.
  append_line(Line::Role::info, "\u2301 " + label + " \u00b7 " + model + " \u00b7 system " + count_of(system) +
                                    " chars \u00b7 user " + count_of(user) + " chars");
  append_line(Line::Role::info, "\u2301 system \u25b8 " + clippedForTranscript(system, 600));
  append_line(Line::Role::info, "\u2301 user \u25b8 " + clippedForTranscript(user, 600));
  dumpPrompt(system, user, model, label);
}

void WexoAIConsoleVM::dump_prompt_debug() {
  const Provider provider = WexoAIPrefs::provider();
  const std::string raw = WexoAIPrefs::rawValue(provider);
  // Follows the choice in run_request, with the key checked as well: a provider without a key is
  // shown with the single-reply prompt.
  const bool agent = provider != Provider::native && WexoAIPrefs::key(provider) && aiAgentLoopEnabled();
  const std::string system = agent ? aiSystemPrompt() : single_reply_prompt().text;
  const std::string model = provider == Provider::native ? server_model().value_or(native_model_choice())
                                                         : WexoAIPrefs::aiDefaultModel(provider);
  const std::string mode =
      agent ? "agent loop, " + std::to_string(WexoAITool::all().size()) + " tools" : std::string("one-shot JSON");
  const std::string head = raw + " \u00b7 " + model + " \u00b7 " + mode;
  append_line(Line::Role::info, "\u2301 prompt debug \u2014 " + head);
  append_line(Line::Role::info, "\u2301 SYSTEM PROMPT (" + count_of(system) + " chars):\n" + system);
  append_line(Line::Role::info,
              agent ? std::string("\u2301 USER MESSAGE shape: document embedded verbatim when \u2264 20000 chars (else a "
                                  "pointer to svg_get_document), then \"User request: <your text>\"")
                    : std::string("\u2301 USER MESSAGE shape: \"Current SVG document:\\n<full document SVG>\\n\\nUser "
                                  "request: <your text>\""));
  save_transcript();
  const std::string_view kept = first_code_points(system, kDumpSystemLimit);
  platform::log(platform::LogLevel::Debug, "",
                "AI \u25b8 /prompt \u2014 " + head + "\nSYSTEM PROMPT:\n" + std::string(kept) +
                    (kept.size() < system.size() ? "\n\u2026[cut]" : ""));
  // The log file travels with feedback reports: it gets the head only.
  utilities::WexoLogFile::log("AI", "/prompt \u2014 " + head + " \u00b7 system " + count_of(system) + " chars");
}

}  // namespace brenlow::ai
