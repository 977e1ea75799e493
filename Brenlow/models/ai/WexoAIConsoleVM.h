#pragma once

// The AI console of one document window: the transcript (kept per saved
// document under Application Support), the prompt field, the images waiting
// for the next request, the running request's state and the native server's
// speed notches. Main thread only; a request's network part runs on a thread
// of its own and lands through the main queue, holding the model until then.
// Use it through a shared pointer (`make`).

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Brenlow/models/ai/WexoAIConsoleEngine.h"
#include "Brenlow/models/ai/WexoAIConsoleLine.h"
#include "Brenlow/models/ai/WexoAIError.h"
#include "Brenlow/models/ai/WexoAIPrefs.h"
#include "Brenlow/models/ai/WexoOpenAIClient.h"
#include "Brenlow/models/ai/ai_prompt_fragments.h"
#include "Brenlow/models/observable/WexoObservableObject.h"
#include "platform/notification_center.h"

#include <nlohmann/json.hpp>

namespace skiabridge {
class RasterSession;
}

namespace brenlow::ai {

// What `send` needs of a document window's manager: its editor engine (none
// when the window has none) and its raster model, when it holds a document.
struct WexoAIConsoleWindow {
  std::shared_ptr<WexoAIConsoleEngine> engine;
  std::shared_ptr<skiabridge::RasterSession> divuz;
};

class WexoAIConsoleVM : public WexoObservableObject, public std::enable_shared_from_this<WexoAIConsoleVM> {
 public:
  using Line = WexoAIConsoleLine;
  using Provider = WexoAIPrefs::Provider;
  using UrlProvider = std::function<std::optional<std::filesystem::path>()>;

  // Loads the document's transcript and observes the settings.
  static std::shared_ptr<WexoAIConsoleVM> make(UrlProvider urlProvider);
  // The console shown without an active document; it reads and writes no file.
  static WexoAIConsoleVM& shared();
  explicit WexoAIConsoleVM(UrlProvider urlProvider);
  ~WexoAIConsoleVM();
  WexoAIConsoleVM(const WexoAIConsoleVM&) = delete;
  WexoAIConsoleVM& operator=(const WexoAIConsoleVM&) = delete;

  static const std::string& welcome_text();

  // ---- Fields, in the order the view reads them ----

  UrlProvider urlProvider;
  platform::ObserverToken prefs_observer;
  // The window's raster document at the last send; none for vector documents.
  std::weak_ptr<skiabridge::RasterSession> active_divuz;
  // The trimmed text of the last request; names placed layers.
  std::string last_request;
  std::optional<std::string> announced_tag;
  WexoPublished<bool> needs_key{*this, false};
  WexoPublished<std::vector<Line>> lines{*this, {}};
  WexoPublished<std::string> prompt{*this, ""};
  // Never more than 4.
  WexoPublished<std::vector<WexoAIAttachment>> pending{*this, {}};
  WexoPublished<bool> busy{*this, false};
  WexoPublished<std::optional<std::chrono::system_clock::time_point>> busy_started{*this, std::nullopt};
  std::vector<std::string> busy_phrases;
  WexoPublished<std::optional<std::string>> server_model{*this, std::nullopt};
  WexoPublished<std::vector<WexoAISpeedOption>> speed_options{*this, {}};
  WexoPublished<std::optional<std::string>> speed_id{*this, std::nullopt};
  WexoPublished<bool> native_engine{*this, false};
  bool speed_loading = false;
  bool announced_config = false;
  WexoPublished<bool> agent_running{*this, false};
  WexoPublished<bool> stop_requested{*this, false};
  WexoPublished<std::optional<std::string>> busy_status{*this, std::nullopt};

  // ---- Transcript ----

  void load_transcript();
  // Writes the user, assistant and error lines as one compact JSON array,
  // replacing the file atomically; failures leave the transcript in memory.
  // The file is written off the main thread, saves in quick succession
  // coalescing into the last one.
  void save_transcript();
  // Waits until every transcript saved so far is on disk.
  static void flush_transcripts();
  // The transcript file of the document (its folder made on the way); none
  // for an unsaved document.
  std::optional<std::filesystem::path> transcript_url() const;
  // The file name: the SHA-256 of the path's bytes in hexadecimal, ".json".
  static std::string transcript_file_name(const std::filesystem::path& document);
  void set_lines(std::vector<Line> replacement);
  // Appends a line at the end; the caller saves.
  void append_line(Line::Role role, std::string text);
  // Appends a line and saves the transcript.
  void append_and_save(Line::Role role, std::string text);
  // Inserts a line after the welcome line (first when empty) and saves.
  void insert_announcement(std::string text);

  // ---- Settings ----

  void prefs_changed();
  void announce_config();
  // The native model shown: the user's choice, or for "auto" the server's.
  std::string native_model_name() const;

  // ---- Speed notches and server timing ----

  void load_speed_options();
  void apply_server_config(const WexoOpenAIClient::ServerConfig& config);
  std::int64_t speed_index() const;
  std::optional<std::string> speed_label() const;
  void set_speed_index(std::int64_t index);
  void note_server_time(std::int64_t milliseconds);

  // ---- Attachments (built in WexoAIConsoleVM+Attach.cpp) ----

  // Re-encodes the image file's bytes as a JPEG of at most 1024 pixels on
  // its longer side; none when it cannot be read or encoded.
  std::optional<WexoAIAttachment> make_attachment(std::span<const std::uint8_t> bytes, const std::string& name);
  // Appends it to `pending` when fewer than 4 wait; else nothing.
  void attach_image(std::span<const std::uint8_t> bytes, const std::string& name);
  void attach_file(const std::filesystem::path& file);
  void remove_attachment(std::int64_t index);

  // ---- Requests ----

  // The Send command: `window` is none without a document window.
  void send(const WexoAIConsoleWindow* window);
  struct Request {
    Provider provider = Provider::native;
    std::string key;  // empty for the native server
    std::string text;
    std::vector<WexoAIAttachment> attachments;
    std::shared_ptr<WexoAIConsoleEngine> engine;
    std::string native_choice;  // "auto" when unset
  };
  // Started by `send` only: the agent loop or the single-reply road.
  void run_request(Request request);
  // The "/prompt" command.
  void dump_prompt_debug();
  // The prompt-debug lines of a request, when "WexoAIDebugPrompt" is on.
  void note_prompt_debug(const std::string& system, const std::string& user, const std::string& model,
                         const std::string& label);
  // Ends every request, whichever road it took.
  void finish_request();

  // ---- AI artwork in a raster document (built in WexoAIConsoleVM+Reply.cpp) ----

  // "AI: " and the last request on one line (at most 40 characters and
  // "…"), or "AI Generation".
  std::string ai_layer_name() const;
  // The new layer's name, or "" when the artwork went into the paths
  // overlay; throws `WexoAIError::api` when neither takes it.
  std::string place_ai_svg(const std::string& svg, skiabridge::RasterSession& model);
  // The "Added as a new layer" line, saved; nothing for "".
  void note_added_layer(const std::string& name);

  // ---- Replies (built in WexoAIConsoleVM+Reply.cpp) ----

  // Applies a single reply to the document and writes its line; throws
  // `WexoAIError` when it cannot be applied.
  void apply_reply(const std::string& reply, WexoAIConsoleEngine& engine);
  // The last answer of an agent run: a JSON action, else the SVG element in
  // it, else the plain text. Never throws; after Stop only the text shows.
  void finish_agent_reply(const std::string& text, WexoAIConsoleEngine& engine);
  void final_text_line(const std::string& text);

  // ---- Agent loop (built in WexoAIConsoleVM+Agent.cpp and +AgentLoops.cpp) ----

  static constexpr int kAgentTurnLimit = 12;
  // Called once on the main queue when a run ends: none for a normal end
  // (answer, limit, stop), else the error's sentence.
  using AgentDone = std::function<void(std::optional<std::string> error)>;
  // The agent request of a provider with its key.
  void run_agent(Request request, AgentDone done);
  struct AgentInput {
    Provider provider = Provider::claude;
    std::string key;
    std::string system;
    std::string user;
    std::vector<WexoAIAttachment> attachments;
    std::shared_ptr<WexoAIConsoleEngine> engine;
  };
  void run_anthropic_agent(AgentInput input, AgentDone done);
  void run_openai_agent(AgentInput input, AgentDone done);
  void run_openai_responses_agent(std::string model, AgentInput input, AgentDone done);
  void run_gemini_agent(AgentInput input, AgentDone done);
  // "turn n/12".
  void show_turn(int turn);
  // One tool call with its transcript lines; the full result text.
  std::string perform_tool_call(const std::string& name, const nlohmann::json& arguments,
                                WexoAIConsoleEngine& engine);
  // OpenAI models that refused the tools, for the rest of the process: sent
  // "reasoning_effort": "none", and then moved to the Responses API.
  static std::set<std::string>& openai_reasoning_off_models();
  static std::set<std::string>& openai_responses_models();

 private:
  void observe_settings();
  // Fetches the native server's configuration on a thread of its own and
  // lands it on the main queue while the model still exists (none when the
  // fetch failed).
  using ConfigLanding =
      std::function<void(WexoAIConsoleVM&, const std::optional<WexoOpenAIClient::ServerConfig>&)>;
  void fetch_server_config_then(ConfigLanding land);
  // The stored form of each written line, reused while the line is the same:
  // a save of a long transcript encodes only the lines added since.
  struct StoredForm {
    std::string id;
    std::string text;
    std::string json;
  };
  std::vector<StoredForm> stored_forms_;
  // The single-reply road after the request's model is known.
  void run_single_reply(Request request, std::optional<std::string> model);
  void fail_request(const std::string& description);
};

// The user's native model choice ("WexoOpenAIModel"), normalised: "auto"
// when unset or not a model name.
std::string native_model_choice();

}  // namespace brenlow::ai
