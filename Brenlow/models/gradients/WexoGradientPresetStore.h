#pragma once

// The user's gradient presets and preset groups, the same in every window
// and kept in the user defaults as JSON. Every change saves at once.
// Main thread; only the creation of `shared` is safe from any thread.

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "Brenlow/models/observable/WexoObservableObject.h"
#include "Brenlow/models/swatches/WexoGradientPayload.h"

namespace platform {
class UserDefaults;
}

namespace brenlow {

struct WexoGradientPreset {
  std::string id;
  std::string name;
  WexoGradientPayload payload;
  // "pad", "reflect" or "repeat".
  std::optional<std::string> spread;
  // None or empty: ungrouped.
  std::optional<std::string> group;
  bool operator==(const WexoGradientPreset&) const = default;
};

nlohmann::json gradientPresetToJson(const WexoGradientPreset& preset);
std::optional<WexoGradientPreset> gradientPresetFromJson(const nlohmann::json& object);

class WexoGradientPresetStore : public WexoObservableObject {
 public:
  static constexpr std::string_view kPresetsKey = "wexo.gradient.presets";
  static constexpr std::string_view kGroupsKey = "wexo.gradient.presetgroups";
  // Stored presets that no longer decode, kept rather than dropped by the
  // next save.
  static constexpr std::string_view kUnreadableKey = "wexo.gradient.presets.unreadable";

  static WexoGradientPresetStore& shared();
  explicit WexoGradientPresetStore(platform::UserDefaults& defaults);

  const std::vector<WexoGradientPreset>& presets() const { return presets_; }
  const std::vector<std::string>& declaredGroups() const { return declaredGroups_; }
  // Declared groups, then those presets carry, in preset order.
  std::vector<std::string> allGroups() const;
  std::string suggestedGroupName() const;

  std::optional<std::string> addGroup(std::string_view name);
  void renameGroup(const std::string& from, std::string_view to);
  void deleteGroup(const std::string& name);
  void deleteGroupAndPresets(const std::string& name);
  std::set<std::string> presetIDs(const std::string& group) const;
  void movePresets(const std::set<std::string>& ids, std::optional<std::string_view> group);
  WexoGradientPreset addPreset(WexoGradientPayload payload, std::optional<std::string> spread,
                               std::optional<std::string> name, std::optional<std::string> group);
  int importPresets(std::vector<WexoGradientPreset> presets, std::optional<std::string> group);
  void deletePresets(const std::set<std::string>& ids);
  void savePresets();
  void saveGroups();

  // The sentence of the first save that failed since the last take; a
  // failure is said once, not at every later save.
  std::optional<std::string> takeSaveFailure();

  static std::vector<WexoGradientPreset> builtInPresets();

 private:
  void declare(const std::string& group);
  void failed(std::string sentence);

  platform::UserDefaults& defaults_;
  std::vector<WexoGradientPreset> presets_;
  std::vector<std::string> declaredGroups_;
  std::optional<std::string> saveFailure_;
  bool failureSaid_ = false;
};

// Trimmed of white space and line breaks at both ends.
std::string wexoTrimmedName(std::string_view name);

}  // namespace brenlow
