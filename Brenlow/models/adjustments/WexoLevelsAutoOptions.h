#pragma once

// The Levels Auto button's clip shares: the percentage of each band's
// darkest and lightest pixels it ignores (0.1 means 0.1 %), kept in the
// user defaults and limited to 0…9.99 whenever read or written.

namespace platform {
class UserDefaults;
}

namespace brenlow {

struct WexoLevelsAutoOptions {
  static constexpr const char* kBlackKey = "WexoLevelsAutoBlackClipPercent";
  static constexpr const char* kWhiteKey = "WexoLevelsAutoWhiteClipPercent";
  static constexpr double kDefault = 0.1;
  static constexpr double kMax = 9.99;

  double blackClipPercent = kDefault;
  double whiteClipPercent = kDefault;
  bool operator==(const WexoLevelsAutoOptions&) const = default;

  // A missing or non-numeric value reads 0.1.
  static WexoLevelsAutoOptions load(const platform::UserDefaults& defaults);
  void save(platform::UserDefaults& defaults) const;
  // 0 or less is 0, above 9.99 is 9.99.
  static double limited(double percent);
};

}  // namespace brenlow
