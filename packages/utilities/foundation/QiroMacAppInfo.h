#pragma once

// The running application's information, read from the information table
// the build carries. Each value must be text there; otherwise its fallback
// applies.

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace utilities {

class QiroMacAppInfo {
 public:
  using Dictionary = std::map<std::string, std::string, std::less<>>;

  // Made on first use from the build's table.
  static const QiroMacAppInfo& shared();
  // An information dictionary of its own; none when there is none.
  explicit QiroMacAppInfo(std::optional<Dictionary> info);

  const std::optional<Dictionary>& infoPlistDictionary() const { return info_; }

  // "CFBundleDisplayName", then "CFBundleName"; "(unknown app name)".
  std::string appName() const;
  // "Linux: " and the system's name and version.
  std::string osVersion() const;
  std::string appVersion() const;        // "(unknown app version)"
  std::string buildNumber() const;       // "(unknown build number)"
  std::string minimumOSVersion() const;  // "(unknown minimum OSVersion)"
  std::string copyright() const;         // "(unknown copyright notice)"
  std::string bundleIdentifier() const;  // "(unknown bundle identifier)"
  std::string developerName() const { return "Developer Name"; }
  std::optional<std::string> infoString(std::string_view key) const;

 private:
  std::string value_or(std::string_view key, std::string_view fallback) const;

  std::optional<Dictionary> info_;
};

// The application's own values, none when absent.
std::optional<std::string> bundleShortVersion();
std::optional<std::string> bundleBuildVersion();
// "CFBundleName", or empty text.
std::string mainBundleName();

}  // namespace utilities
