#pragma once

// What the two script writers (the AI Script Console and a Script Console's
// revision request) share: the system prompt, the user message, the request
// to the app-support server's script route with its fallback, the direct
// provider request, and the checks a reply must pass before it becomes a
// draft. The requests block the calling thread, which is never the
// interface's; the rest is plain text work.

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "Brenlow/models/ai/WexoAIConsoleLine.h"
#include "Brenlow/models/ai/WexoAIError.h"
#include "Brenlow/models/ai/WexoAIPrefs.h"
#include "platform/notification_center.h"

namespace brenlow {

// The answer's three optional members; any other kind than a string (or
// null) in one of them makes the whole reply unreadable.
struct WexoAIScriptReply {
  std::optional<std::string> name;
  std::optional<std::string> source;
  std::optional<std::string> message;
};

// The server has no script route: the caller asks the general one.
struct WexoAIScriptRouteMissing : std::runtime_error {
  WexoAIScriptRouteMissing() : std::runtime_error("script route missing") {}
};

// Either the cleaned source or the sentence saying why it was refused.
struct WexoAIScriptCheck {
  std::optional<std::string> source;
  std::string refusal;
};

// Built once per process.
const std::string& ai_script_system_prompt();
// The example script the system prompt closes with.
const std::string& ai_script_prompt_example();
// The library's names, the selected script (up to 20,000 characters) and the
// request.
std::string ai_script_user_message(const std::string& prompt);

// One POST of {"model", "system", "user", "system_custom", "purpose"} to the
// app-support server's `path`; the reply's "content".
std::string ai_script_post(ai::WexoAITask& task, std::string_view path, const std::string& model,
                           const std::string& system, const std::string& user);
// "/ai/script", then once "/ai" when the server lacks the script route.
std::string ai_script_request_native(ai::WexoAITask& task, const std::string& model, const std::string& system,
                                     const std::string& user);
// The chosen provider's road: the native server, or the provider with the
// user's key.
std::string ai_script_complete(ai::WexoAITask& task, ai::WexoAIPrefs::Provider provider, const std::string& key,
                               const std::string& system, const std::string& user);

// Runs `ai_script_complete` on a thread of its own; `land` gets the reply,
// or the failure's sentence, on the main queue. `land` holds what it needs.
struct WexoAIScriptOutcome {
  std::optional<std::string> reply;
  std::string error;
};
void ai_script_complete_in_background(ai::WexoAIPrefs::Provider provider, std::string key, std::string system,
                                      std::string user, std::function<void(WexoAIScriptOutcome)> land);

std::optional<WexoAIScriptReply> ai_script_parse_reply(std::string_view text);
std::optional<std::string> ai_script_fenced_code(std::string_view text);
WexoAIScriptCheck ai_script_validate_source(std::string_view source);
// The reply's name when it is a valid script name, else "AI Script".
std::string ai_script_draft_name(const std::optional<std::string>& name);

// The chosen provider and its key; none, with the console's sentence in
// `noKeyLine`, when a direct provider has no key.
struct WexoAIScriptRoute {
  ai::WexoAIPrefs::Provider provider = ai::WexoAIPrefs::Provider::native;
  std::string key;
};
std::optional<WexoAIScriptRoute> ai_script_route(std::string* noKeyLine);
// A console's send begins: with text in the prompt and no send running, the
// trimmed text moves to `lines` as the user's and the prompt is cleared.
// Nothing when there is nothing to send; nothing either without a key, the
// sentence then added to `lines` as an error (`said` set).
struct WexoAIScriptSend {
  std::string text;
  WexoAIScriptRoute route;
};
std::optional<WexoAIScriptSend> ai_script_begin_send(std::string& prompt, bool busy,
                                                     std::vector<ai::WexoAIConsoleLine>& lines, bool* said);
// Takes the settings' word on whether the consoles need a key; true when
// that changed.
bool ai_script_refresh_needs_key(bool& needsKey);
// Calls `changed` on the main queue after every change of the settings (the
// provider, a key); the token ends the observation.
platform::ObserverToken ai_script_observe_settings(std::function<void()> changed);

// The sentence a console shows when the chosen provider has no key.
std::string ai_script_no_key_line(ai::WexoAIPrefs::Provider provider);
// The placeholder and help text of a prompt field without a key.
std::string ai_script_add_key_hint(ai::WexoAIPrefs::Provider provider);

}  // namespace brenlow
