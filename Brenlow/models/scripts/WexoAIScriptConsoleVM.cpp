/*
 * Runs a chat that turns a typed description into a script draft. send() passes the prompt through
 * ai_script_begin_send and starts a background completion, whose callback gives the answer to
 * handle_reply() or adds an error line. handle_reply() fills or drops the draft, which
 * save_draft() and copy_draft() then read. The transcript, the draft and the busy flag are plain
 * shared state, so a method that edits them calls changed() once they are consistent. The model
 * must be owned by a shared pointer before it observes settings or sends.
 */
#include "Brenlow/models/scripts/WexoAIScriptConsoleVM.h"

#include "Brenlow/models/ai/WexoAIPrefs.h"
#include "Brenlow/models/ai/WexoOpenAIClient.h"
#include "Brenlow/models/ai/ai_prompt_fragments.h"
#include "Brenlow/models/scripts/WexoScriptsVM.h"
#include "Brenlow/models/scripts/ai_script_request.h"
#include "packages/utilities/foundation/extensions.h"
#include "packages/utilities/logging/WexoLogFile.h"
#include "platform/log.h"

namespace brenlow {

namespace {

using Provider = ai::WexoAIPrefs::Provider;

std::string count_text(const std::string& text) { return std::to_string(utilities::user_character_count(text)); }

bool begins_with(const std::string& text, std::string_view prefix) {
  return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

WexoAIScriptConsoleVM& WexoAIScriptConsoleVM::shared() {
  // Built on the first call and held by this static from then on, so the returned reference stays
  // good after the local pointers are gone.
  static std::shared_ptr<WexoAIScriptConsoleVM> model = make();
  return *model;
}

std::shared_ptr<WexoAIScriptConsoleVM> WexoAIScriptConsoleVM::make() {
  auto model = std::make_shared<WexoAIScriptConsoleVM>();
  // This cannot move into the constructor: weak_from_this() gives an empty pointer until a shared
  // pointer owns the object, and the observer would then do nothing.
  model->observe_settings();
  return model;
}

WexoAIScriptConsoleVM::WexoAIScriptConsoleVM() {
  // Pushed without a notification, since nothing can have registered as an observer yet.
  lines.push_back(Line::make(Line::Role::info, greeting()));
  needs_key = ai::aiNeedsKey();
}

const std::string& WexoAIScriptConsoleVM::greeting() {
  static const std::string text =
      "AI Script Console \u2014 describe a script for this app. The answer is a .jsx you can save into the Scripts "
      "palette; nothing is drawn on the canvas.";
  return text;
}

void WexoAIScriptConsoleVM::observe_settings() {
  // The callback holds the model weakly, so a registered observer does not keep it alive; once the
  // model is gone the callback finds nothing to lock and does nothing.
  std::weak_ptr<WexoAIScriptConsoleVM> weak = weak_from_this();
  prefs_observer_ = ai_script_observe_settings([weak] {
    if (std::shared_ptr<WexoAIScriptConsoleVM> model = weak.lock()) model->refresh_needs_key();
  });
}

void WexoAIScriptConsoleVM::refresh_needs_key() {
  if (ai_script_refresh_needs_key(needs_key)) changed();
}

// Adds a line without notifying. Callers follow it with changed(), so several lines can arrive in
// one update.
void WexoAIScriptConsoleVM::append(Line::Role role, std::string text) {
  lines.push_back(Line::make(role, std::move(text)));
}

// The cast drops the fraction: a request begun 2.9 seconds ago reports 2. A start later than `now`
// can occur because the system clock may be set back. busy_started keeps its value after a request
// ends, so read the result together with `busy`.
std::int64_t WexoAIScriptConsoleVM::busy_seconds(std::chrono::system_clock::time_point now) const {
  if (!busy_started || *busy_started > now) return 0;
  return std::chrono::duration_cast<std::chrono::seconds>(now - *busy_started).count();
}

void WexoAIScriptConsoleVM::send() {
  bool said = false;
  // An empty result means that no request starts. `said` then tells whether there is something to
  // show, and observers are notified only in that case.
  const std::optional<WexoAIScriptSend> begun = ai_script_begin_send(prompt, busy, lines, &said);
  if (!begun) {
    if (said) changed();
    return;
  }
  const std::string& text = begun->text;
  const Provider provider = begun->route.provider;
  // Set before the background work starts, so that a second send() hands ai_script_begin_send a
  // true busy flag.
  busy = true;
  busy_started = std::chrono::system_clock::now();
  changed();
  const std::string& system = ai_script_system_prompt();
  std::string user = ai_script_user_message(text);
  const std::string raw = ai::WexoAIPrefs::rawValue(provider);
  // The request's text reaches the log only with the prompt dump on.
  platform::log(platform::LogLevel::Debug, "",
                "AIScript \u25b8 prompt" + (ai::aiDebugPromptEnabled() ? ": " + text : std::string()) + " (provider " +
                    raw + ", system " + count_text(system) + " chars, user " + count_text(user) + " chars)");
  utilities::WexoLogFile::log("AIScript", "\u25b8 " + raw + " \u00b7 system " + count_text(system) + " chars \u00b7 user " +
                                              count_text(user) + " chars");
  // The callback shares ownership, so the model outlives the request even if its other owners let
  // go. shared_from_this() throws when no shared pointer owns the object.
  std::shared_ptr<WexoAIScriptConsoleVM> self = shared_from_this();
  ai_script_complete_in_background(provider, begun->route.key, system, std::move(user),
                                   [self](WexoAIScriptOutcome outcome) {
                                     if (outcome.reply) {
                                       const std::string& reply = *outcome.reply;
                                       platform::log(platform::LogLevel::Debug, "",
                                                     "AIScript \u25c2 response (" + count_text(reply) + " chars)");
                                       utilities::WexoLogFile::log("AIScript",
                                                                   "\u25c2 response (" + count_text(reply) + " chars)");
                                       self->handle_reply(reply);
                                     } else {
                                       platform::log(platform::LogLevel::Err, "", "AIScript \u2717 error: " + outcome.error);
                                       utilities::WexoLogFile::log("AIScript", "\u2717 error: " + outcome.error);
                                       self->append(Line::Role::error, outcome.error);
                                     }
                                     // handle_reply() has already notified, but with `busy` still
                                     // true. The flag falls here for success and failure alike,
                                     // and the second notification is what shows the console as
                                     // idle.
                                     self->busy = false;
                                     self->changed();
                                   });
}

// Sorts a reply into three cases: text that does not parse, a source that the check accepts or
// refuses, and a reply without a source. A reply that does not parse or brings no source leaves an
// earlier draft in place.
void WexoAIScriptConsoleVM::handle_reply(const std::string& text) {
  std::optional<WexoAIScriptReply> reply = ai_script_parse_reply(text);
  if (!reply) {
    const std::string t = utilities::trimmed(text);
    // An opening brace or code fence marks an answer that was meant to be structured. Thus
    // `{"source": "var a` gives the error line, while `Which size do you want?` is shown as
    // ordinary assistant text.
    if (begins_with(t, "{") || begins_with(t, "```")) {
      append(Line::Role::error,
             "Incomplete reply: the model hit its output limit and the JSON is truncated. Ask for a smaller script.");
    } else {
      append(Line::Role::assistant, t);
    }
    changed();
    return;
  }
  if (reply->message) {
    const std::string message = utilities::trimmed(*reply->message);
    if (!message.empty()) append(Line::Role::assistant, message);
  }
  const std::string source = utilities::trimmed(reply->source.value_or(""));
  if (!source.empty()) {
    WexoAIScriptCheck check = ai_script_validate_source(source);
    if (!check.source) {
      // The older draft goes too; otherwise save_draft() would store a script that does not belong
      // to the refusal just shown.
      draft.reset();
      append(Line::Role::error, check.refusal);
    } else {
      const std::string name = ai_script_draft_name(reply->name);
      // The draft takes the text returned by the check, and the same text is counted and shown, so
      // what the user reads is what gets saved.
      draft = Draft{name, *check.source};
      append(Line::Role::info, name + ".jsx \u2014 " + count_text(*check.source) + " characters");
      append(Line::Role::info, *check.source);
    }
  } else if (!reply->message) {
    // With neither a source nor a message the raw reply is shown, so the user still sees an
    // answer. A message that is present but blank adds no line at all.
    append(Line::Role::assistant, text);
  }
  changed();
}

// Saves in two steps: the first attempt refuses to overwrite, and only a confirmed name clash
// leads to a second one that may. The draft stays afterwards, so it can be saved or copied again.
void WexoAIScriptConsoleVM::save_draft() {
  if (!draft) return;
  WexoScriptsVM& library = WexoScriptsVM::shared();
  WexoScriptOutcome<std::filesystem::path> saved = library.save(draft->name, draft->source, false);
  if (saved.error && saved.error->kind == WexoScriptLibraryErrorKind::exists) {
    // Without a confirmReplace callback the answer counts as no, and the existing file is kept.
    // Declining leaves the transcript unchanged.
    if (!confirmReplace || !confirmReplace(saved.error->payload)) return;
    saved = library.save(draft->name, draft->source, true);
  }
  if (saved.value) {
    announce_saved(saved.value->filename().string(), saved.value->string());
    return;
  }
  append(Line::Role::error, saved.error ? saved.error->errorDescription() : std::string("The script was not saved."));
  changed();
}

void WexoAIScriptConsoleVM::announce_saved(const std::string& fileName, const std::string& path) {
  append(Line::Role::info,
         "Saved " + fileName + " in the Scripts palette (Imported) \u2014 select it and press Run.");
  platform::log(platform::LogLevel::Debug, "", "AIScript \u25b8 saved " + path);
  utilities::WexoLogFile::log("AIScript", "\u25b8 saved " + fileName);
  changed();
  // Called last, when the saved line is already in the transcript and observers have been told.
  if (showScriptsPalette) showScriptsPalette();
}

void WexoAIScriptConsoleVM::copy_draft() {
  if (!draft) return;
  if (copyToClipboard) copyToClipboard(draft->source);
  append(Line::Role::info, "Copied " + draft->name + ".jsx to the clipboard.");
  changed();
}

// Starts the transcript over and drops the draft. `prompt` and `busy` are left alone: a running
// request still owns the busy flag and lowers it when it lands.
void WexoAIScriptConsoleVM::clear_session() {
  draft.reset();
  lines.clear();
  append(Line::Role::info, greeting());
  changed();
}

}  // namespace brenlow
