#pragma once

// Named base prompts for the AI console: three built in, and any the user
// defaults hold under "WexoAIPromptPresets" (nothing here writes them). A
// preset is active when its text equals the stored base prompt. Main thread.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/observer_list.h"

#include <nlohmann/json.hpp>

namespace brenlow::ai {

struct WexoPromptPreset {
  std::string id;
  std::string name;
  std::string text;
  bool builtin = false;
  bool operator==(const WexoPromptPreset&) const = default;
  nlohmann::json toJSON() const;
  static std::optional<WexoPromptPreset> fromJSON(const nlohmann::json& json);
};

class WexoPromptPresetStore {
 public:
  // Loads at creation.
  static WexoPromptPresetStore& shared();
  WexoPromptPresetStore();

  static const std::vector<WexoPromptPreset>& builtins();
  const std::vector<WexoPromptPreset>& userPresets() const { return userPresets_; }
  // The built-ins, then the user's presets.
  std::vector<WexoPromptPreset> all() const;
  // Replaces the user presets from the defaults when the stored value reads
  // whole; a value that does not is ignored.
  void load();
  std::optional<std::string> activePresetID() const;
  // Stores the preset's text as the base prompt, or removes the base prompt
  // for none ("Default (built-in)"); then tells the observers.
  void apply(const std::optional<std::string>& presetID);

  std::uint64_t addObserver(std::function<void()> observer);
  void removeObserver(std::uint64_t id);
  void changed();

 private:
  std::vector<WexoPromptPreset> userPresets_;
  platform::ObserverList<> observers_;
};

}  // namespace brenlow::ai
