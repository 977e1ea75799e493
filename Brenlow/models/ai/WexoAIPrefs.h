#pragma once

// The AI engine's user settings: the provider, the user's own provider keys
// (Secret Service only), the model of each provider, the base prompt and its
// switch. Every read goes to the stores again, so a change made anywhere is
// seen by the next request. Reads are safe from any thread; the operations
// that ask a provider block the calling thread (never the interface's).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "Brenlow/models/ai/WexoAIError.h"

namespace platform {
class HttpSession;
class UserDefaults;
}  // namespace platform

namespace utilities {
class SecretStore;
}

namespace brenlow::ai {

class WexoAIPrefs {
 public:
  enum class Provider { native, claude, openai, gemini };

  // Where the settings live; the process's own stores unless a test sets
  // others. `waitScale` shortens the transport's retry waits in tests.
  struct Stores {
    platform::UserDefaults* defaults = nullptr;
    std::shared_ptr<utilities::SecretStore> secrets;
    platform::HttpSession* http = nullptr;
    double waitScale = 1;
  };
  static Stores stores();
  static void useStores(Stores stores);

  static std::string rawValue(Provider provider);
  static std::optional<Provider> providerNamed(std::string_view raw);
  static std::string title(Provider provider);
  static std::string keyLabel(Provider provider);
  static std::string builtInModel(Provider provider);
  // "WexoAIKeyAnthropic", "WexoAIKeyOpenAI", "WexoAIKeyGemini"; empty for native.
  static std::string keyName(Provider provider);
  // The provider's API base address without a trailing slash: the hidden
  // default "WexoAIBaseURL." + raw value when set, else its public endpoint.
  static std::string apiBase(Provider provider);

  static Provider provider();
  static void setProvider(Provider provider);
  // The trimmed text under `key`, none when missing or blank; the provider
  // key names are read from the secret store, and a key still found in the
  // user defaults is moved there first.
  static std::optional<std::string> storedString(std::string_view key);
  static std::optional<std::string> key(Provider provider);

  enum class KeyWrite { stored, removed, notKept };
  // Keeps the key (trimmed) in the secret store; a blank text removes it.
  // `notKept` when no keyring keeps it across launches: it then lives in
  // memory for this run only and `message` gets the sentence to show.
  static KeyWrite storeKey(Provider provider, std::string_view text, std::string* message = nullptr);
  static constexpr const char* kNoKeyringMessage = "No keyring is available \u2014 the key was not stored.";

  static std::optional<std::string> modelChoice(Provider provider);
  static void setModelChoice(Provider provider, std::string_view choice);
  static std::optional<std::string> resolvedModel(Provider provider);
  static std::vector<std::string> modelList(Provider provider);
  static std::string aiDefaultModel(Provider provider);
  static std::string aiBasePrompt(std::string_view fallback);
  static bool aiUseSystemPrompt();

  static std::string resolveModel(WexoAITask& task, Provider provider, std::string_view key);
  static bool refreshModelList(WexoAITask& task, Provider provider, std::string_view key);
  static std::optional<nlohmann::json> fetchModelList(WexoAITask& task, Provider provider, std::string_view key);

  static std::optional<std::string> claudeFlagship(const nlohmann::json& reply);
  static std::vector<std::string> claudeModels(const nlohmann::json& reply);
  static std::optional<std::string> openAIFlagship(const nlohmann::json& reply);
  static std::vector<std::string> openAIModels(const nlohmann::json& reply);
  static std::optional<std::string> geminiFlagship(const nlohmann::json& reply);
  static std::vector<std::string> geminiModels(const nlohmann::json& reply);
  static std::vector<int> parseVersion(std::string_view text, char separator);
  static bool isNewerVersion(const std::vector<int>& a, const std::vector<int>& b);
};

// The built-in agent prompt of the console; the pane's "Load default".
const std::string& aiBuiltInPrompt();

}  // namespace brenlow::ai
