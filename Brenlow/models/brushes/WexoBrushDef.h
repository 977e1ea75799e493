#pragma once

// A vector art brush: the stamp artwork, its box and the settings by which
// the vector engine spaces, turns, scatters and fades the stamps along a
// path. One JSON form is stored and read by the native engine; the page
// reads a reduced one. Values: the store replaces a brush by an edited copy.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace platform {
class UserDefaults;
}

namespace brenlow {

struct WexoBrushDef {
  std::string id;
  std::string name;
  std::string markup;
  double x = 0;
  double y = 0;
  double w = 0;
  double h = 0;
  // 0: automatic.
  double spacing = 0;
  double scale = 1;
  bool follow = true;
  bool preset = false;
  // The separate parts of an artwork made of two or more objects.
  std::vector<std::string> markups;
  std::string defs;
  std::string space_type = "fixed";
  std::int64_t count = 12;
  double adjust_fit = 0;
  std::string cycle = "all";
  double fade_start = 1;
  double fade_end = 1;
  std::string rot_style = "off";
  double rot_step = 0;
  double rot_jitter = 0;
  double rot_center_x = 50;
  double rot_center_y = 50;
  double offset_jitter = 0;
  double scale_jitter = 0;
  double opacity_jitter = 0;
  double size_velocity = 0;
  double opacity_velocity = 0;
  double spacing_velocity = 0;
  std::int64_t seed = 1;

  bool operator==(const WexoBrushDef&) const = default;

  static const std::vector<WexoBrushDef>& builtInPresets();
  // The built-in preset of that id; null when there is none.
  static const WexoBrushDef* builtInPreset(std::string_view id);

  // The stored form: all 31 keys in their fixed order.
  nlohmann::ordered_json toJSON() const;
  std::string toJSONText() const;
  // None when a required key is missing or any present key has the wrong type.
  static std::optional<WexoBrushDef> fromJSON(const nlohmann::json& object);
  // The page's form: no name, box, preset or defs; "markups" only when any.
  nlohmann::json engineDictionary() const;
  // The page's library entry: the page's form with name, box and preset.
  nlohmann::json libraryEntry() const;

  // Anything of the stamping away from the plain brush (count, the rotation
  // amounts and the seed aside).
  bool hasScatterSettings() const;
  // Back to the plain brush; spacing, scale, follow, seed and art stay.
  void resetStamping();
};

// A new scatter seed: uniform in 1…2000000000.
std::int64_t newBrushSeed();

// The key's number (real or integer); 0 for anything else.
double brushNumber(std::string_view key, const nlohmann::json& dictionary);

inline constexpr const char* kUserBrushesKey = "WexoUserBrushes";
inline constexpr const char* kBrushPresetTweaksV2Key = "WexoBrushPresetTweaksV2";
inline constexpr const char* kBrushPresetTweaksKey = "WexoBrushPresetTweaks";
// Stored user brushes that did not read: kept here, each once, so a save
// does not lose them.
inline constexpr const char* kUserBrushesUnreadableKey = "WexoUserBrushes.unreadable";

// The presets with their stored changes, then the user's brushes. A user
// brush that does not read is set aside (logged once) and the rest load.
std::vector<WexoBrushDef> loadBrushDefs(platform::UserDefaults& defaults);
// Writes the user's brushes and the presets' changes.
void saveBrushDefs(platform::UserDefaults& defaults, const std::vector<WexoBrushDef>& brushes);

}  // namespace brenlow
