#pragma once

// The view model of Settings ▸ AI: the engine picker (Native, Claude, OpenAI,
// Gemini), each direct provider's key with its test, the model picker with
// its list refresh, and the base prompt with its switch. Every edit is stored at once (keys in the
// keyring only); showing the pane writes nothing. Main thread; tests and
// refreshes run on a thread of their own and land through the main queue.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/observer_list.h"

#include "Brenlow/models/ai/WexoAIPrefs.h"

namespace brenlow::ai {

class WexoAIPaneModel {
 public:
  using Provider = WexoAIPrefs::Provider;
  struct TestState {
    enum class Kind { idle, testing, ok, fail } kind = Kind::idle;
    std::string message;
    bool operator==(const TestState&) const = default;
  };
  struct ModelOption {
    std::string title;
    std::string tag;  // empty: Automatic
  };

  WexoAIPaneModel();
  ~WexoAIPaneModel();
  WexoAIPaneModel(const WexoAIPaneModel&) = delete;
  WexoAIPaneModel& operator=(const WexoAIPaneModel&) = delete;

  // The engines offered, in order.
  static std::vector<Provider> offeredProviders();
  // The provider the pane shows: the one requests use (native unless the
  // user chose another). Nothing is written until the user picks.
  Provider provider() const;
  void chooseProvider(Provider provider);

  // The key as the field shows it (read from the keyring).
  std::string key(Provider provider) const;
  // Stores the key; a first key switches the engine to it. Returns the
  // sentence to show when no keyring kept it.
  std::optional<std::string> setKey(Provider provider, const std::string& text);
  const TestState& testState(Provider provider) const;
  bool canTest(Provider provider) const;
  void runTest(Provider provider);

  bool showsModelRow(Provider provider) const;
  std::vector<ModelOption> modelOptions(Provider provider) const;
  std::string modelChoice(Provider provider) const;
  void setModelChoice(Provider provider, const std::string& tag);
  bool loading(Provider provider) const;
  bool refreshFailed(Provider provider) const;
  // Silent refreshes report no failure (the row's first showing).
  void refresh(Provider provider, bool silent);
  // What the row does when shown: a silent refresh while no list is stored.
  void rowShown(Provider provider);

  bool useSystemPrompt() const;
  void setUseSystemPrompt(bool on);
  std::string useSystemPromptNote() const;
  std::string basePrompt() const;
  void setBasePrompt(const std::string& text);
  std::string basePromptCount() const;
  bool canLoadDefault() const;
  void loadDefault();
  bool canClear() const;
  void clear();

  std::uint64_t addObserver(std::function<void()> observer);
  void removeObserver(std::uint64_t id);

 private:
  struct Row {
    TestState test;
    std::vector<std::string> models;
    bool modelsRead = false;
    bool loading = false;
    bool failed = false;
  };
  Row& row(Provider provider) const;
  void changed();

  mutable std::map<Provider, Row> rows_;
  platform::ObserverList<> observers_;
  // Cleared at destruction, so late results land nowhere.
  std::shared_ptr<WexoAIPaneModel*> self_;
};

}  // namespace brenlow::ai
