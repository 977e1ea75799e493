/*
 * Keeps the console's transcript, follows the AI settings and manages the native server's speed
 * notches. A change to the lines goes through save_transcript, which builds the JSON text and
 * hands it to a background writer keyed by file; load_transcript flushes that writer before it
 * reads. Server configuration is fetched on a separate thread and lands on the main queue, where
 * apply_server_config sets the notches and announce_config adds its status line. Build a console
 * through make, because the settings observer needs a shared pointer that already exists.
 */
#include "Brenlow/models/ai/WexoAIConsoleVM.h"

#include <cmath>
#include <cstdio>
#include <system_error>
#include <map>
#include <mutex>

#include <nlohmann/json.hpp>

#include "packages/utilities/foundation/extensions.h"
#include "packages/utilities/settings/CRPrefUIObj.h"
#include "platform/atomic_file.h"
#include "platform/log.h"
#include "platform/main_queue.h"
#include "platform/paths.h"
#include "platform/serial_queue.h"
#include "platform/user_defaults.h"
#include "platform/utf8.h"
#include "platform/thread_group.h"

namespace brenlow::ai {

namespace {

// The default branch serves error lines; save_transcript skips info lines before it gets here.
const char* stored_role(WexoAIConsoleLine::Role role) {
  switch (role) {
    case WexoAIConsoleLine::Role::user: return "user";
    case WexoAIConsoleLine::Role::assistant: return "assistant";
    default: return "error";
  }
}

// A JSON string as the compact encoders write it: quotes, backslashes and
// control characters escaped, everything else as UTF-8 (invalid bytes
// replaced).
void append_json_string(std::string& out, std::string_view text) {
  // Declared outside the if because text becomes a view into it and is read until the end of the
  // function.
  std::string repaired;
  if (!platform::is_valid_utf8(text)) {
    repaired = platform::valid_utf8(text);
    text = repaired;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  // Start of the stretch not yet copied. Plain characters are only passed over and then appended
  // in one piece: for a"b the quote triggers the copy of a, then the escape, and b follows after
  // the loop.
  std::size_t run = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Unsigned, so bytes of multi-byte characters (0x80 and up) pass the 0x20 test and are copied
    // unchanged.
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out.append(text, run, i - run);
    run = i + 1;
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      default:
        out += "\\u00";
        out += kHex[c >> 4];
        out += kHex[c & 15];
    }
  }
  out.append(text, run, std::string_view::npos);
  out += '"';
}

// The counterpart of stored_role. An unknown name gives none, which makes load_transcript skip
// that one line and keep the rest.
std::optional<WexoAIConsoleLine::Role> role_named(std::string_view role) {
  if (role == "user") return WexoAIConsoleLine::Role::user;
  if (role == "assistant") return WexoAIConsoleLine::Role::assistant;
  if (role == "error") return WexoAIConsoleLine::Role::error;
  return std::nullopt;
}

// Writes transcript files one after another off the main thread, each file
// replaced atomically by its latest text: saves that follow each other
// faster than the disk coalesce into one write. Pending writes are finished
// when the process ends.
class TranscriptWriter {
 public:
  static TranscriptWriter& shared() {
    static TranscriptWriter writer;
    return writer;
  }
  void save(const std::filesystem::path& file, std::string bytes) {
    bool first;
    {
      std::lock_guard lock(mutex_);
      // second is true only when the file had no text waiting. Three saves before the job runs
      // therefore queue one job, which writes the third text.
      first = pending_.insert_or_assign(file, std::move(bytes)).second;
    }
    if (!first) return;
    queue_.async([this, file] {
      std::string bytes;
      {
        std::lock_guard lock(mutex_);
        auto it = pending_.find(file);
        if (it == pending_.end()) return;
        // The text is taken out under the lock but written without it, so a save does not wait for
        // the disk. A save arriving during the write finds no entry and queues a new job, which
        // the serial queue runs afterwards.
        bytes = std::move(it->second);
        pending_.erase(it);
      }
      std::string error;
      if (!platform::write_file_atomically(file, bytes, &error))
        platform::log(platform::LogLevel::Debug, "", "AI \u25b8 transcript not saved: " + error);
    });
  }
  // The queue runs its jobs in order, so an empty synchronous job returns only once the writes
  // queued before it are done.
  void flush() { queue_.sync([] {}); }

 private:
  std::mutex mutex_;
  std::map<std::filesystem::path, std::string> pending_;
  // Last: destroyed first, while the pending texts are still there to write.
  platform::SerialQueue queue_{"AI transcripts"};
};

}  // namespace

const std::string& WexoAIConsoleVM::welcome_text() {
  static const std::string text = utilities::localized(
      "AI Console \u2014 describe vector shapes to create or edit. On a photo, shapes draw on top of the image; the "
      "photo itself is edited with the Image and Filter menus.");
  return text;
}

std::shared_ptr<WexoAIConsoleVM> WexoAIConsoleVM::make(UrlProvider urlProvider) {
  auto model = std::make_shared<WexoAIConsoleVM>(std::move(urlProvider));
  // Kept out of the constructor, where weak_from_this is still empty and the observer would never
  // find the model.
  model->observe_settings();
  return model;
}

WexoAIConsoleVM& WexoAIConsoleVM::shared() {
  // With no document path transcript_url gives none, so loading and saving return early for this
  // console.
  static std::shared_ptr<WexoAIConsoleVM> model = make([] { return std::optional<std::filesystem::path>(); });
  return *model;
}

WexoAIConsoleVM::WexoAIConsoleVM(UrlProvider provider) : urlProvider(std::move(provider)) {
  native_engine.set(WexoAIPrefs::provider() == Provider::native);
  // The welcome line goes in before loading, since load_transcript appends to the lines already
  // there and insert_announcement counts on it being first.
  lines.set({Line::make(Line::Role::info, welcome_text())});
  load_transcript();
  needs_key.set(aiNeedsKey());
}

WexoAIConsoleVM::~WexoAIConsoleVM() { prefs_observer.reset(); }

void WexoAIConsoleVM::observe_settings() {
  // A strong reference would form a cycle: the model owns the observer token, and the callback
  // would own the model.
  std::weak_ptr<WexoAIConsoleVM> weak = weak_from_this();
  prefs_observer = platform::NotificationCenter::shared().add_observer(
      std::string(platform::kUserDefaultsDidChange), [weak](const platform::Notification&) {
        if (std::shared_ptr<WexoAIConsoleVM> model = weak.lock()) model->prefs_changed();
      });
}

// ---- Transcript ----

std::string WexoAIConsoleVM::transcript_file_name(const std::filesystem::path& document) {
  return utilities::sha256Hex(document.string()) + ".json";
}

std::optional<std::filesystem::path> WexoAIConsoleVM::transcript_url() const {
  // Calling an empty std::function throws, so a missing provider is treated like an unsaved
  // document.
  std::optional<std::filesystem::path> document = urlProvider ? urlProvider() : std::nullopt;
  if (!document || document->empty()) return std::nullopt;
  const std::filesystem::path support = platform::application_support_dir();
  if (support.empty()) return std::nullopt;
  const std::filesystem::path folder = support / "aichats";
  // A folder that cannot be made is not reported here; the later write fails and logs it.
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);
  return folder / transcript_file_name(*document);
}

// Appends the stored lines to the present ones, so a second call would show them twice. A missing,
// malformed or empty file leaves the lines as they are.
void WexoAIConsoleVM::load_transcript() {
  const std::optional<std::filesystem::path> url = transcript_url();
  if (!url) return;
  // A save of this document still on its way (a window just closed) lands first.
  TranscriptWriter::shared().flush();
  std::string text;
  if (!platform::read_file(*url, &text)) return;
  // With exceptions turned off, malformed text gives a discarded value, which the next line tests.
  const nlohmann::json stored = nlohmann::json::parse(text, nullptr, false);
  if (stored.is_discarded() || !stored.is_array() || stored.empty()) return;
  std::vector<Line> restored;
  restored.reserve(stored.size());
  for (const nlohmann::json& record : stored) {
    // A record that is not a {role, text} object spoils the whole file.
    if (!record.is_object()) return;
    auto role = record.find("role");
    auto line = record.find("text");
    // Returning here leaves lines untouched, because the restored ones are set only after the
    // whole array has passed.
    if (role == record.end() || !role->is_string() || line == record.end() || !line->is_string()) return;
    if (std::optional<Line::Role> r = role_named(role->get_ref<const std::string&>()))
      restored.push_back(Line::make(*r, line->get<std::string>()));
  }
  std::vector<Line> all = lines();
  all.insert(all.end(), std::make_move_iterator(restored.begin()), std::make_move_iterator(restored.end()));
  lines.set(std::move(all));
  // Besides rewriting the file, this fills stored_forms_, so the next save encodes only what is
  // new.
  save_transcript();
}

// The k-th stored form belongs to the k-th line that is not an info line. Inserting an
// announcement thus shifts nothing, while a removed line makes the forms after it mismatch and be
// encoded again.
void WexoAIConsoleVM::save_transcript() {
  const std::optional<std::filesystem::path> url = transcript_url();
  if (!url) return;
  std::size_t k = 0;
  // Starts with the two brackets, and each line adds its length plus one for a comma. Three lines
  // of 30 bytes reserve 95, one more than the 94 written, so the string need not grow.
  std::size_t bytes = 2;
  for (const Line& line : lines()) {
    if (line.role == Line::Role::info) continue;
    if (k == stored_forms_.size()) stored_forms_.emplace_back();
    StoredForm& form = stored_forms_[k++];
    if (form.json.empty() || form.id != line.id || form.text != line.text) {
      form.id = line.id;
      form.text = line.text;
      form.json = "{\"role\":\"";
      form.json += stored_role(line.role);
      form.json += "\",\"text\":";
      append_json_string(form.json, line.text);
      form.json += '}';
    }
    bytes += form.json.size() + 1;
  }
  // Drops forms left over from a longer transcript, such as after set_lines with fewer lines.
  stored_forms_.resize(k);
  std::string out;
  out.reserve(bytes);
  out += '[';
  for (std::size_t i = 0; i < k; ++i) {
    if (i) out += ',';
    out += stored_forms_[i].json;
  }
  out += ']';
  TranscriptWriter::shared().save(*url, std::move(out));
}

void WexoAIConsoleVM::flush_transcripts() { TranscriptWriter::shared().flush(); }

void WexoAIConsoleVM::set_lines(std::vector<Line> replacement) {
  lines.set(std::move(replacement));
  save_transcript();
}

void WexoAIConsoleVM::append_line(Line::Role role, std::string text) {
  lines.modify([&](std::vector<Line>& all) { all.push_back(Line::make(role, std::move(text))); });
}

void WexoAIConsoleVM::append_and_save(Line::Role role, std::string text) {
  append_line(role, std::move(text));
  save_transcript();
}

void WexoAIConsoleVM::insert_announcement(std::string text) {
  lines.modify([&](std::vector<Line>& all) {
    // An empty list has no second position, so the line goes first. Otherwise it lands right below
    // the welcome line, above earlier announcements.
    all.insert(all.begin() + (all.empty() ? 0 : 1), Line::make(Line::Role::info, std::move(text)));
  });
  save_transcript();
}

// ---- Settings ----

void WexoAIConsoleVM::fetch_server_config_then(ConfigLanding land) {
  // The landing travels on to the main queue, so what it holds (a request's
  // engine) is never released on this thread.
  platform::ThreadGroup::process().start([weak = weak_from_this(), land = std::move(land)]() mutable {
    std::optional<WexoOpenAIClient::ServerConfig> config;
    try {
      WexoAITask task;
      // A failed fetch still reaches the landing, with an empty config, so callers can send their
      // request or reset their flag. Only a console that no longer exists is skipped.
      config = WexoOpenAIClient::fetchServerConfig(task);
    } catch (const std::exception&) {
      config.reset();
    }
    platform::main_queue_post([weak, land = std::move(land), config = std::move(config)] {
      if (std::shared_ptr<WexoAIConsoleVM> model = weak.lock()) land(*model, config);
    });
  });
}

std::string native_model_choice() {
  const nlohmann::json value = WexoAIPrefs::stores().defaults->get_json("WexoOpenAIModel");
  // A stored value that is not a string counts as unset.
  return normalizedNativeModel(value.is_string() ? std::optional<std::string>(value.get<std::string>()) : std::nullopt);
}

std::string WexoAIConsoleVM::native_model_name() const {
  const std::string normalised = native_model_choice();
  if (normalised != "auto") return normalised;
  // Until a configuration has landed, "auto" shows as "server".
  return server_model().value_or("server");
}

// Runs on any change of the user defaults, related or not, so each value is compared before it is
// set and the status line is guarded by a tag.
void WexoAIConsoleVM::prefs_changed() {
  const bool key_missing = aiNeedsKey();
  if (needs_key() != key_missing) needs_key.set(key_missing);
  const bool native = WexoAIPrefs::provider() == Provider::native;
  if (native_engine() != native) native_engine.set(native);

  const std::optional<std::string>& saved = utilities::CRPrefUIObj::shared().settings().ai_speed_id;
  // A saved notch is adopted only if the server offers it. While the options are not loaded the
  // loop finds nothing, and apply_server_config reads the saved id later.
  if (saved && (!speed_id() || *speed_id() != *saved)) {
    for (const WexoAISpeedOption& option : speed_options()) {
      if (option.id != *saved) continue;
      speed_id.set(*saved);
      break;
    }
  }
  if (native) load_speed_options();

  // Before the first announcement a status line would come too early; announce_config reports the
  // current state itself.
  if (!announced_config) return;
  const std::string tag = aiKeyStateTag();
  // The same tag means the provider and key state already has its line.
  if (announced_tag && *announced_tag == tag) return;
  announced_tag = tag;
  const Provider provider = WexoAIPrefs::provider();
  append_and_save(Line::Role::info, provider == Provider::native
                                        ? "AI: " + native_model_name() + " \u00b7 native (server)"
                                        : aiKeyStatusLine(provider));
}

void WexoAIConsoleVM::announce_config() {
  if (announced_config) return;
  // Set before the fetch, so a second call while it is under way adds no second announcement. A
  // failed fetch is not tried again from here.
  announced_config = true;
  announced_tag = aiKeyStateTag();
  needs_key.set(aiNeedsKey());
  const Provider provider = WexoAIPrefs::provider();
  native_engine.set(provider == Provider::native);
  if (provider != Provider::native) {
    insert_announcement(aiKeyStatusLine(provider));
    return;
  }
  fetch_server_config_then([](WexoAIConsoleVM& model, const std::optional<WexoOpenAIClient::ServerConfig>& config) {
    if (!config) return;
    // Must precede native_model_name, which reads server_model when the choice is "auto".
    model.server_model.set(config->model);
    model.apply_server_config(*config);
    std::string text = "AI: " + model.native_model_name();
    if (config->promptVersion) text += " \u00b7 prompt " + *config->promptVersion;
    model.insert_announcement(std::move(text));
  });
}

// ---- Speed notches and server timing ----

void WexoAIConsoleVM::load_speed_options() {
  // Returns when options are present or a fetch is under way, which lets prefs_changed call it
  // freely.
  if (!speed_options().empty() || speed_loading) return;
  speed_loading = true;
  fetch_server_config_then([](WexoAIConsoleVM& model, const std::optional<WexoOpenAIClient::ServerConfig>& config) {
    if (config) model.apply_server_config(*config);
    // Reset after a failure too, so a later settings change can try again while the options are
    // still empty.
    model.speed_loading = false;
  });
}

void WexoAIConsoleVM::apply_server_config(const WexoOpenAIClient::ServerConfig& config) {
  speed_options.set(config.speedOptions);
  const std::vector<WexoAISpeedOption>& options = speed_options();
  if (options.empty()) {
    // With no notch set, run_request goes on to the model choice instead.
    speed_id.set(std::nullopt);
    return;
  }
  auto offered = [&](const std::optional<std::string>& id) {
    return id && std::any_of(options.begin(), options.end(), [&](const WexoAISpeedOption& o) { return o.id == *id; });
  };
  const std::optional<std::string>& saved = utilities::CRPrefUIObj::shared().settings().ai_speed_id;
  // The saved id wins if offered, then the server's default, then the first option. With options
  // "a" and "b", saved "x" and default "b", the result is "b".
  if (offered(saved)) {
    speed_id.set(saved);
  } else if (offered(config.defaultSpeed)) {
    speed_id.set(config.defaultSpeed);
  } else {
    speed_id.set(options.front().id);
  }
  std::string ids;
  for (const WexoAISpeedOption& option : options) ids += (ids.empty() ? "" : ",") + option.id;
  // Each branch above sets an id, so reading it here is valid.
  platform::log(platform::LogLevel::Debug, "", "AI \u25b8 speed options " + ids + " \u2014 on " + *speed_id());
}

// Gives 0 when no notch is set or its id is not offered, so 0 alone does not prove that the first
// option is chosen.
std::int64_t WexoAIConsoleVM::speed_index() const {
  const std::vector<WexoAISpeedOption>& options = speed_options();
  if (!speed_id()) return 0;
  for (std::size_t i = 0; i < options.size(); ++i)
    if (options[i].id == *speed_id()) return static_cast<std::int64_t>(i);
  return 0;
}

std::optional<std::string> WexoAIConsoleVM::speed_label() const {
  if (!speed_id()) return std::nullopt;
  for (const WexoAISpeedOption& option : speed_options())
    if (option.id == *speed_id()) return option.label;
  return std::nullopt;
}

void WexoAIConsoleVM::set_speed_index(std::int64_t index) {
  const std::vector<WexoAISpeedOption>& options = speed_options();
  // Also rejects every index while the options are empty.
  if (index < 0 || index >= static_cast<std::int64_t>(options.size())) return;
  const std::string id = options[static_cast<std::size_t>(index)].id;
  if (speed_id() && *speed_id() == id) return;
  // Set before the settings are stored, so a prefs_changed that follows finds the saved id already
  // current.
  speed_id.set(id);
  // The whole settings record is copied, changed in one field and written back, which keeps the
  // other settings.
  utilities::CRSettings record = utilities::CRPrefUIObj::shared().settings();
  record.ai_speed_id = id;
  utilities::CRPrefUIObj::shared().set_settings(std::move(record));
  platform::log(platform::LogLevel::Debug, "",
                "AI \u25b8 speed notch " + std::to_string(index) + " (" + id + ")");
}

void WexoAIConsoleVM::note_server_time(std::int64_t milliseconds) {
  if (milliseconds < 1) return;
  platform::log(platform::LogLevel::Debug, "", "AI \u25c2 server time " + std::to_string(milliseconds) + " ms");
  // One decimal, rounded as printf does, with a point whatever the locale.
  const double seconds = static_cast<double>(milliseconds) / 1000.0;
  char number[32];
  // Works in whole tenths, so the point is typed by the format and not taken from the locale: 1234
  // ms gives 12 and "1.2", 960 ms gives 10 and "1.0".
  const long long tenths = std::llround(seconds * 10.0);
  std::snprintf(number, sizeof number, "%lld.%lld", tenths / 10, tenths % 10);
  std::string format = utilities::localized("Generated in %.1fs");
  // The translated text is searched, not passed to printf, so a translation without the
  // placeholder is shown as it stands. The 4 below is the length of "%.1f".
  const std::size_t at = format.find("%.1f");
  if (at != std::string::npos) format.replace(at, 4, number);
  append_and_save(Line::Role::info, std::move(format));
}

}  // namespace brenlow::ai
