#pragma once

// The facts of the host application that every event and every feedback
// carries: bundle id, platform, versions, device family, system version.

#include <optional>
#include <string>

namespace utilities {

struct VantryAppMetadata {
  std::string bundleID;
  std::string platform = "linux";
  std::optional<std::string> appVersion;
  std::optional<std::string> buildNumber;
  std::optional<std::string> sdkVersion;
  std::optional<std::string> deviceFamily = "other";
  std::optional<std::string> osVersion;
  std::optional<std::string> identifierForVendor;

  // From the build-info table and the Debian version; throws
  // invalidConfiguration without a bundle identifier.
  static VantryAppMetadata current(std::string sdkVersion);
  // Values longer than 50 UTF-16 units are left out.
  static VantryAppMetadata make(std::string bundleID, std::optional<std::string> appVersion,
                                std::optional<std::string> buildNumber, std::optional<std::string> sdkVersion,
                                std::optional<std::string> osVersion);
};
// "12.5" reads 12.5.0, "bookworm/sid" none.
std::optional<std::string> vantryDebianVersion(const std::string& debianVersionText);

}  // namespace utilities
