#pragma once

// Named print presets: the record of every print dialog setting, its stored
// JSON form, and the store of the list under "wexo_print_presets" (compact
// JSON text), kept sorted by name in the user's collation without regard
// to case. The store keeps nothing in memory. Reading goes element by
// element: a damaged entry is left out, not the whole list, and the bytes
// that did not read are kept under "wexo_print_presets_unreadable" before a
// save replaces them. Main thread only.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace platform {
class UserDefaults;
}

namespace brenlow {

inline constexpr const char* kPrintPresetsBackupKey = "wexo_print_presets_unreadable";

struct WexoPrintPreset {
  std::string name;
  std::optional<std::string> printerName;
  std::int64_t copies = 1;
  bool landscape = false;
  bool scaleToFitMedia = false;
  double scalePercent = 100;
  bool centered = true;
  double posTopInches = 0;
  double posLeftInches = 0;
  std::int64_t unitIndex = 0;
  bool cornerCropMarks = false;
  bool registrationMarks = false;
  bool labels = false;
  bool convert16BitTo8Bit = false;
  bool convertToCMYK = false;

  bool operator==(const WexoPrintPreset&) const = default;
  // Every setting but the name and the printer; the scale within 0.001 and
  // the offsets within 0.0001.
  bool hasSameSettings(const WexoPrintPreset& other) const;

  nlohmann::json toJSON() const;
  // Nothing when a required key is missing or holds another type.
  static std::optional<WexoPrintPreset> fromJSON(const nlohmann::json& object);
};

// Names are one preset when they are canonically equivalent (NFC); case
// counts.
bool samePresetName(const std::string& a, const std::string& b);
// The list order: the user's collation, case and accents of case aside.
bool presetNameOrderedBefore(const std::string& a, const std::string& b);

struct WexoPrintPresetStore {
  struct Reading {
    std::vector<WexoPrintPreset> presets;
    // Some stored bytes did not read as presets.
    bool damaged = false;
  };

  static Reading read(const platform::UserDefaults& defaults);
  // The readable presets, in stored order; writes nothing.
  static std::vector<WexoPrintPreset> loadAll(const platform::UserDefaults& defaults);
  // False with a sentence when a preset holds a number that cannot be
  // written (the stored list is then left as it was) or the settings file
  // could not be written.
  static bool saveAll(platform::UserDefaults& defaults, const std::vector<WexoPrintPreset>& presets,
                      std::string* error = nullptr);
  static std::optional<WexoPrintPreset> preset(const platform::UserDefaults& defaults, const std::string& name);
  // Replaces the first preset of the same name in place or appends, then
  // sorts (stably) and writes.
  static bool upsert(platform::UserDefaults& defaults, const WexoPrintPreset& preset, std::string* error = nullptr);
  // Drops every preset of the name, writes, and forgets the remembered
  // name when it was this one.
  static bool remove(platform::UserDefaults& defaults, const std::string& name, std::string* error = nullptr);
};

}  // namespace brenlow
