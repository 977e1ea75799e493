/*
 * Decides which provider, key, model and base prompt a request uses, and keeps each direct
 * provider's model list up to date. Settings come from the defaults and keys from the secret
 * store, both reached through one mutex-guarded set of stores that can be replaced. A model is
 * picked in the order user's choice, last resolved flagship, built-in name. resolveModel()
 * refreshes first when the resolved flagship is missing or a day old: fetchModelList() gets the
 * reply, the provider's parsers draw a flagship and a list from it, and refreshModelList() stores
 * them. The parsers are pure functions of the JSON and share parseVersion() and isNewerVersion()
 * for ranking.
 */
#include "Brenlow/models/ai/WexoAIPrefs.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <mutex>
#include <utility>

#include "Brenlow/models/ai/WexoOpenAIClient.h"
#include "packages/utilities/app-support/secret_store.h"
#include "platform/http_session.h"
#include "packages/utilities/foundation/extensions.h"
#include "platform/log.h"
#include "platform/notification_center.h"
#include "platform/user_defaults.h"

namespace brenlow::ai {

namespace {

// Part of the address of each stored key: reads, writes and removals must use the same text, and
// changing it would leave existing keys unfound.
constexpr const char* kSecretService = "org.korvi.Korvi.ai";

std::mutex& storesMutex() {
  static std::mutex m;
  return m;
}

// Callers hold storesMutex() while they use the reference.
WexoAIPrefs::Stores& storesSlot() {
  static WexoAIPrefs::Stores s;
  return s;
}

// Names that storedString() looks up in the secret store instead of the defaults. They must match
// the keyName column of kProviders, or a key would be written to one place and read from another.
bool isKeyName(std::string_view key) {
  return key == "WexoAIKeyAnthropic" || key == "WexoAIKeyOpenAI" || key == "WexoAIKeyGemini";
}

// Wall-clock time, because the value is stored and compared in later launches, where a steady
// clock would have no common starting point.
double nowSeconds() {
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// `raw` is both the stored provider value and the suffix of the per-provider settings names, so
// changing it loses a user's settings. An empty `keyName` marks a provider without a key.
struct ProviderRow {
  WexoAIPrefs::Provider provider;
  const char* raw;
  const char* title;
  const char* keyLabel;
  const char* model;
  const char* keyName;
  const char* publicBase;
};

constexpr ProviderRow kProviders[] = {
    {WexoAIPrefs::Provider::native, "native", "Native (server) \u2014 free, 50/day", "API key", "auto", "", ""},
    {WexoAIPrefs::Provider::claude, "claude", "Claude (own key)", "Claude API key", "claude-opus-5",
     "WexoAIKeyAnthropic", "https://api.anthropic.com"},
    {WexoAIPrefs::Provider::openai, "openai", "OpenAI (own key)", "OpenAI API key", "gpt-5.6", "WexoAIKeyOpenAI",
     "https://api.openai.com"},
    {WexoAIPrefs::Provider::gemini, "gemini", "Gemini (own key)", "Gemini API key", "gemini-3.1-pro-preview",
     "WexoAIKeyGemini", "https://generativelanguage.googleapis.com"},
};

// Indexes by the enum's numeric value, so the rows of kProviders must stay in the order of the
// Provider enumerators.
const ProviderRow& row(WexoAIPrefs::Provider provider) { return kProviders[static_cast<int>(provider)]; }

platform::UserDefaults& defaults() { return *WexoAIPrefs::stores().defaults; }

// Blank text counts as unset, which lets callers supply their fallback with value_or().
std::optional<std::string> defaultsText(const std::string& key) {
  std::string value = utilities::trimmed(defaults().get_string(key, ""));
  if (value.empty()) return std::nullopt;
  return value;
}

// Reads just the leading digits and dots: "2.5-flash" gives {2, 5}, and text that starts with a
// letter gives an empty version.
std::vector<int> versionAfter(std::string_view text) {
  std::size_t n = 0;
  while (n < text.size() && ((text[n] >= '0' && text[n] <= '9') || text[n] == '.')) ++n;
  return WexoAIPrefs::parseVersion(text.substr(0, n), '.');
}

}  // namespace

WexoAIPrefs::Stores WexoAIPrefs::stores() {
  std::lock_guard lock(storesMutex());
  // Gaps are filled in the slot itself under the lock. The returned copy shares ownership of the
  // secret store, so a caller can go on using it after useStores() has replaced the set.
  Stores& s = storesSlot();
  if (!s.defaults) s.defaults = &platform::UserDefaults::shared();
  if (!s.secrets) s.secrets = utilities::SecretStore::shared();
  if (!s.http) s.http = &platform::HttpSession::shared();
  return s;
}

void WexoAIPrefs::useStores(Stores stores) {
  // Replaces the whole set; members left null get the shared instances at the next stores() call.
  std::lock_guard lock(storesMutex());
  storesSlot() = std::move(stores);
}

std::string WexoAIPrefs::rawValue(Provider provider) { return row(provider).raw; }

std::optional<WexoAIPrefs::Provider> WexoAIPrefs::providerNamed(std::string_view raw) {
  for (const ProviderRow& r : kProviders)
    if (raw == r.raw) return r.provider;
  return std::nullopt;
}

std::string WexoAIPrefs::title(Provider provider) { return row(provider).title; }
std::string WexoAIPrefs::keyLabel(Provider provider) { return row(provider).keyLabel; }
std::string WexoAIPrefs::builtInModel(Provider provider) { return row(provider).model; }
std::string WexoAIPrefs::keyName(Provider provider) { return row(provider).keyName; }

std::string WexoAIPrefs::apiBase(Provider provider) {
  // A non-blank setting overrides the public base. Trailing slashes are cut so that a path
  // starting with "/" can be appended without doubling it.
  std::string base = defaultsText(std::string("WexoAIBaseURL.") + row(provider).raw).value_or(row(provider).publicBase);
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base;
}

WexoAIPrefs::Provider WexoAIPrefs::provider() {
  // An unset or unknown stored value falls back to native.
  return providerNamed(defaults().get_string("WexoAIProvider", "")).value_or(Provider::native);
}

void WexoAIPrefs::setProvider(Provider provider) { defaults().set("WexoAIProvider", rawValue(provider)); }

std::optional<std::string> WexoAIPrefs::storedString(std::string_view key) {
  const std::string name(key);
  if (!isKeyName(key)) return defaultsText(name);
  std::shared_ptr<utilities::SecretStore> secrets = stores().secrets;
  // A key an earlier installation left in the defaults moves to the keyring;
  // it leaves the defaults only once the keyring holds it.
  if (defaults().contains(name)) {
    const std::string legacy = utilities::trimmed(defaults().get_string(name, ""));
    // A blank leftover is simply dropped. Otherwise keepsAcrossLaunches() is asked before the
    // write, so a store that forgets at exit never takes over the only lasting copy.
    if (legacy.empty()) {
      defaults().remove(name);
    } else if (secrets->keepsAcrossLaunches() && secrets->write(kSecretService, name, legacy, "Korvi AI " + name)) {
      defaults().remove(name);
      platform::log(platform::LogLevel::Info, "", "[AIConsole] moved a provider key from the settings to the keyring");
    } else {
      // Until the move succeeds, the copy in the defaults is the one used, and the next read tries
      // again.
      return legacy;
    }
  }
  std::optional<std::string> value = secrets->read(kSecretService, name);
  if (!value) return std::nullopt;
  std::string t = utilities::trimmed(*value);
  if (t.empty()) return std::nullopt;
  return t;
}

std::optional<std::string> WexoAIPrefs::key(Provider provider) {
  if (provider == Provider::native) return std::nullopt;
  return storedString(keyName(provider));
}

WexoAIPrefs::KeyWrite WexoAIPrefs::storeKey(Provider provider, std::string_view text, std::string* message) {
  const std::string name = keyName(provider);
  // Native has no key name: nothing is written and nobody is notified.
  if (name.empty()) return KeyWrite::removed;
  std::shared_ptr<utilities::SecretStore> secrets = stores().secrets;
  const std::string value = utilities::trimmed(text);
  KeyWrite result = KeyWrite::removed;
  // Blank text deletes the key. For other text the write comes before the keepsAcrossLaunches()
  // test, so a store that forgets at exit still receives the key, while the caller gets notKept
  // and the message.
  if (value.empty()) {
    secrets->remove(kSecretService, name);
  } else if (secrets->write(kSecretService, name, value, "Korvi AI " + name) && secrets->keepsAcrossLaunches()) {
    result = KeyWrite::stored;
  } else {
    if (message) *message = kNoKeyringMessage;
    result = KeyWrite::notKept;
  }
  // The keys live in the keyring, not the defaults; the observers of the
  // settings (the script consoles' missing-key state) hear of it all the same.
  platform::NotificationCenter& center = platform::NotificationCenter::shared();
  // Posted after a removal or a failed write as well. The notification carries the setting's name,
  // not the key.
  if (center.has_observers(platform::kUserDefaultsDidChange))
    center.post(std::string(platform::kUserDefaultsDidChange), {{"key", name}});
  return result;
}

std::optional<std::string> WexoAIPrefs::modelChoice(Provider provider) {
  return defaultsText(std::string("WexoAIModelChoice.") + row(provider).raw);
}

void WexoAIPrefs::setModelChoice(Provider provider, std::string_view choice) {
  const std::string name = std::string("WexoAIModelChoice.") + row(provider).raw;
  // A blank choice removes the entry, which means Automatic. Other text is stored as given and
  // trimmed when modelChoice() reads it.
  if (utilities::trimmed(choice).empty())
    defaults().remove(name);
  else
    defaults().set(name, std::string(choice));
}

std::optional<std::string> WexoAIPrefs::resolvedModel(Provider provider) {
  return defaultsText(std::string("WexoAIResolvedModel.") + row(provider).raw);
}

std::vector<std::string> WexoAIPrefs::modelList(Provider provider) {
  return defaults().get_string_list(std::string("WexoAIModelList.") + row(provider).raw);
}

// Never touches the network. With no choice stored, a resolved "gpt-9" would win over the table's
// "gpt-5.6".
std::string WexoAIPrefs::aiDefaultModel(Provider provider) {
  if (provider == Provider::native) return "auto";
  if (std::optional<std::string> choice = modelChoice(provider)) return *choice;
  if (std::optional<std::string> resolved = resolvedModel(provider)) return *resolved;
  return builtInModel(provider);
}

std::string WexoAIPrefs::aiBasePrompt(std::string_view fallback) {
  return defaultsText("WexoAIBasePrompt").value_or(std::string(fallback));
}

bool WexoAIPrefs::aiUseSystemPrompt() { return defaults().get_bool("WexoAIUseSystemPrompt", true); }

std::string WexoAIPrefs::resolveModel(WexoAITask& task, Provider provider, std::string_view key) {
  if (provider == Provider::native) return "auto";
  const nlohmann::json at = defaults().get_json(std::string("WexoAIResolvedModelAt.") + row(provider).raw);
  // A flagship resolved less than 86400 seconds (one day) ago is reused: one stamped at 1000
  // serves until 87400. A missing stamp or name leads to a refresh.
  if (at.is_number() && nowSeconds() - at.get<double>() < 86400 && resolvedModel(provider))
    return aiDefaultModel(provider);
  // The result is ignored on purpose: after a failure the earlier flagship or the built-in name
  // still gives a usable answer. This call blocks for the request.
  refreshModelList(task, provider, key);
  return aiDefaultModel(provider);
}

bool WexoAIPrefs::refreshModelList(WexoAITask& task, Provider provider, std::string_view key) {
  // Without a key no request is made, and whatever is stored stays as it was.
  const std::string k = utilities::trimmed(key);
  if (provider == Provider::native || k.empty()) return false;
  std::optional<nlohmann::json> reply = fetchModelList(task, provider, k);
  if (!reply) return false;
  std::optional<std::string> flagship;
  std::vector<std::string> list;
  switch (provider) {
    case Provider::claude:
      flagship = claudeFlagship(*reply);
      list = claudeModels(*reply);
      break;
    case Provider::openai:
      flagship = openAIFlagship(*reply);
      list = openAIModels(*reply);
      break;
    case Provider::gemini:
      flagship = geminiFlagship(*reply);
      list = geminiModels(*reply);
      break;
    case Provider::native:
      break;
  }
  const std::string raw = row(provider).raw;
  // Flagship and list are stored independently. A reply without a flagship keeps the earlier name
  // and its old stamp, so resolveModel() asks again once that stamp has expired.
  if (flagship) {
    platform::log(platform::LogLevel::Debug, "",
                  "AI models: resolved latest " + raw + " flagship = " + *flagship + " (" +
                      std::to_string(list.size()) + " listed)");
    defaults().set("WexoAIResolvedModel." + raw, *flagship);
    defaults().set("WexoAIResolvedModelAt." + raw, nowSeconds());
  }
  // An empty list replaces nothing, so an unexpected reply can't wipe the picker or the user's
  // choice.
  if (!list.empty()) {
    defaults().set("WexoAIModelList." + raw, list);
    // A choice the provider no longer lists is removed, which returns the user to Automatic. The
    // comparison is exact, including case.
    std::optional<std::string> choice = modelChoice(provider);
    if (choice && std::find(list.begin(), list.end(), *choice) == list.end())
      defaults().remove("WexoAIModelChoice." + raw);
  }
  return flagship.has_value() || !list.empty();
}

std::optional<nlohmann::json> WexoAIPrefs::fetchModelList(WexoAITask& task, Provider provider, std::string_view key) {
  if (provider == Provider::native) return std::nullopt;
  std::optional<platform::HttpRequest> request = WexoOpenAIClient::modelListRequest(provider, key, false);
  if (!request) return std::nullopt;
  // resolveModel() waits for this reply, so the limit bounds how long a stale list can hold it up.
  request->timeout = std::chrono::seconds(10);
  // Lets the caller's task end the transfer from another thread.
  request->cancel = task.flag();
  platform::HttpResponse response = stores().http->perform(std::move(*request));
  if (response.transport_error || response.status != 200) return std::nullopt;
  // With exceptions turned off, malformed JSON comes back as a discarded value, and that is
  // treated like a failed request.
  nlohmann::json json = nlohmann::json::parse(response.body, nullptr, false);
  if (json.is_discarded() || !json.is_object()) return std::nullopt;
  return json;
}

// Collects number parts up to the first piece that isn't a plain number below 1000, and keeps what
// it has so far. With '-', "4-8-20260101" gives {4, 8}: the date is no version part. "5-preview"
// gives {5}, and empty pieces are skipped.
std::vector<int> WexoAIPrefs::parseVersion(std::string_view text, char separator) {
  std::vector<int> out;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find(separator, start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view piece = text.substr(start, end - start);
    start = end + 1;
    if (piece.empty()) {
      if (end == text.size()) break;
      continue;
    }
    int value = 0;
    for (char c : piece) {
      // Stopping once the value has four digits also keeps the multiplication from overflowing on
      // a long run of digits.
      if (c < '0' || c > '9' || value >= 1000) return out;
      value = value * 10 + (c - '0');
    }
    if (value >= 1000) return out;
    out.push_back(value);
    if (end == text.size()) break;
  }
  return out;
}

// Compares part by part with missing parts as 0: {5, 1} is newer than {5}, while {5} and {5, 0}
// are equal and neither is newer.
bool WexoAIPrefs::isNewerVersion(const std::vector<int>& a, const std::vector<int>& b) {
  const std::size_t n = std::max(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const int x = i < a.size() ? a[i] : 0;
    const int y = i < b.size() ? b[i] : 0;
    if (x != y) return x > y;
  }
  return false;
}

// Keeps the order of the reply. Entries of an unexpected shape are skipped, and a reply without a
// "data" array gives an empty list.
std::vector<std::string> WexoAIPrefs::claudeModels(const nlohmann::json& reply) {
  std::vector<std::string> out;
  auto data = reply.find("data");
  if (data == reply.end() || !data->is_array()) return out;
  for (const nlohmann::json& entry : *data) {
    if (!entry.is_object()) continue;
    auto id = entry.find("id");
    if (id != entry.end() && id->is_string() && id->get<std::string>().starts_with("claude-"))
      out.push_back(id->get<std::string>());
  }
  return out;
}

std::optional<std::string> WexoAIPrefs::claudeFlagship(const nlohmann::json& reply) {
  std::optional<std::string> best;
  std::vector<int> bestVersion;
  for (const std::string& id : claudeModels(reply)) {
    if (!id.starts_with("claude-opus-")) continue;
    // 12 is the length of "claude-opus-". "claude-opus-4-8" gives {4, 8} and loses to
    // "claude-opus-5" with {5}.
    std::vector<int> v = parseVersion(std::string_view(id).substr(12), '-');
    // An id without a leading number can't be ranked, so it is never the flagship.
    if (v.empty()) continue;
    // Only a strictly newer version replaces the best, so among equal versions the first in the
    // reply stays.
    if (!best || isNewerVersion(v, bestVersion)) {
      best = id;
      bestVersion = v;
    }
  }
  return best;
}

std::vector<std::string> WexoAIPrefs::openAIModels(const nlohmann::json& reply) {
  static const char* const kExcluded[] = {"audio",   "realtime", "tts",    "transcribe", "whisper", "image", "embedding",
                                          "moderation", "search", "instruct", "dall-e", "sora", "computer-use"};
  struct Entry {
    std::string id;
    std::int64_t created;
  };
  std::vector<Entry> kept;
  auto data = reply.find("data");
  if (data == reply.end() || !data->is_array()) return {};
  for (const nlohmann::json& entry : *data) {
    if (!entry.is_object()) continue;
    auto id = entry.find("id");
    if (id == entry.end() || !id->is_string()) continue;
    const std::string text = id->get<std::string>();
    const std::string low = utilities::ascii_lowercased(text);
    // An "o" must be followed by a digit: "o3" belongs to the family, "omni" does not.
    const bool family = low.starts_with("gpt-") || low.starts_with("chatgpt-") ||
                        (low.size() >= 2 && low[0] == 'o' && low[1] >= '0' && low[1] <= '9');
    if (!family) continue;
    bool excluded = false;
    // The words match anywhere in the lowercased id; the id itself is returned with its own case.
    for (const char* word : kExcluded) excluded = excluded || low.find(word) != std::string::npos;
    if (excluded) continue;
    auto created = entry.find("created");
    // A missing or non-integer date becomes 0, which sorts the model behind dated ones.
    std::int64_t c = created != entry.end() && created->is_number_integer() ? created->get<std::int64_t>() : 0;
    kept.push_back({text, c});
  }
  // Newest first; models with the same date follow by id in descending order.
  std::stable_sort(kept.begin(), kept.end(), [](const Entry& a, const Entry& b) {
    if (a.created != b.created) return a.created > b.created;
    return a.id > b.id;
  });
  std::vector<std::string> out;
  for (Entry& e : kept) out.push_back(std::move(e.id));
  return out;
}

std::optional<std::string> WexoAIPrefs::openAIFlagship(const nlohmann::json& reply) {
  std::optional<std::string> best;
  std::vector<int> bestVersion;
  for (const std::string& id : openAIModels(reply)) {
    if (!id.starts_with("gpt-")) continue;
    const std::string_view rest = std::string_view(id).substr(4);
    // Only plain numbered names qualify, so "gpt-5.6-mini" and "gpt-4o" are passed over.
    if (rest.empty() || rest.find_first_not_of("0123456789.") != std::string_view::npos) continue;
    // Parts compare as numbers: "gpt-5.10" gives {5, 10} and beats "gpt-5.6" with {5, 6}, although
    // it sorts lower as text.
    std::vector<int> v = parseVersion(rest, '.');
    if (v.empty()) continue;
    if (!best || isNewerVersion(v, bestVersion)) {
      best = id;
      bestVersion = v;
    }
  }
  return best;
}

namespace {

// The common filter of the Gemini list: generateContent models named
// "gemini-…", without "models/".
std::vector<std::string> geminiCandidates(const nlohmann::json& reply) {
  std::vector<std::string> out;
  auto models = reply.find("models");
  if (models == reply.end() || !models->is_array()) return out;
  for (const nlohmann::json& entry : *models) {
    if (!entry.is_object()) continue;
    auto name = entry.find("name");
    if (name == entry.end() || !name->is_string()) continue;
    // A model has to list generateContent among its methods; a missing or malformed list excludes
    // it.
    bool generates = false;
    auto methods = entry.find("supportedGenerationMethods");
    if (methods != entry.end() && methods->is_array())
      for (const nlohmann::json& m : *methods) generates = generates || (m.is_string() && m == "generateContent");
    if (!generates) continue;
    std::string n = name->get<std::string>();
    // Names returned from here start with the 7 characters "gemini-", and both callers cut exactly
    // that many without checking.
    if (n.starts_with("models/")) n = n.substr(7);
    if (n.starts_with("gemini-")) out.push_back(n);
  }
  return out;
}

}  // namespace

std::vector<std::string> WexoAIPrefs::geminiModels(const nlohmann::json& reply) {
  static const char* const kExcluded[] = {"image", "tts", "live", "vision", "embedding", "aqa", "audio"};
  std::vector<std::string> kept;
  for (std::string& n : geminiCandidates(reply)) {
    const std::string low = utilities::ascii_lowercased(n);
    bool excluded = false;
    for (const char* word : kExcluded) excluded = excluded || low.find(word) != std::string::npos;
    if (!excluded) kept.push_back(std::move(n));
  }
  // Higher versions come first, and names with the same version follow alphabetically. A name
  // without a number after "gemini-" has an empty version, which compares as 0 and so sinks below
  // the numbered ones.
  std::stable_sort(kept.begin(), kept.end(), [](const std::string& a, const std::string& b) {
    const std::vector<int> va = versionAfter(std::string_view(a).substr(7));
    const std::vector<int> vb = versionAfter(std::string_view(b).substr(7));
    if (isNewerVersion(va, vb)) return true;
    if (isNewerVersion(vb, va)) return false;
    if (va != vb) return false;  // equal but for trailing zeros
    return a < b;
  });
  return kept;
}

std::optional<std::string> WexoAIPrefs::geminiFlagship(const nlohmann::json& reply) {
  const std::vector<std::string> candidates = geminiCandidates(reply);
  // The tiers are tried in turn, so any usable pro model beats a flash model, even a newer one:
  // "gemini-2.5-pro" is chosen over "gemini-3-flash".
  for (const char* tier : {"pro", "flash"}) {
    const std::string marker = std::string("-") + tier;
    std::optional<std::string> best;
    std::vector<int> bestVersion;
    int bestRank = -1;
    for (const std::string& n : candidates) {
      const std::string_view rest = std::string_view(n).substr(7);
      // Splits the name around the tier: "3.1-pro-preview" gives the version {3, 1} and the suffix
      // "-preview".
      const std::size_t at = rest.find(marker);
      if (at == std::string_view::npos) continue;
      std::vector<int> v = parseVersion(rest.substr(0, at), '.');
      if (rest.substr(0, at).empty()) continue;
      const std::string suffix = utilities::ascii_lowercased(rest.substr(at + marker.size()));
      if (suffix.find("image") != std::string::npos || suffix.find("tts") != std::string::npos ||
          suffix.find("live") != std::string::npos || suffix.find("vision") != std::string::npos)
        continue;
      // A name without a suffix ranks 2, a plain preview 1, and other variants such as "-lite" 0.
      const int rank = suffix.empty() ? 2 : suffix == "-preview" ? 1 : 0;
      // The version decides first and the rank only breaks ties. "gemini-3.1-pro-preview" beats
      // "gemini-2.5-pro", but would lose to "gemini-3.1-pro".
      if (!best || isNewerVersion(v, bestVersion) || (v == bestVersion && rank > bestRank)) {
        best = n;
        bestVersion = v;
        bestRank = rank;
      }
    }
    if (best) return best;
  }
  return std::nullopt;
}

}  // namespace brenlow::ai
