#include "packages/utilities/foundation/QiroMacAppInfo.h"

#include "packages/utilities/foundation/build_info.h"
#include "packages/utilities/foundation/machine_description.h"

namespace utilities {

const QiroMacAppInfo& QiroMacAppInfo::shared() {
  static const QiroMacAppInfo* info = [] {
    Dictionary d;
    for (const BuildInfoRow& row : build_info_rows()) d.emplace(row.first, row.second);
    return new QiroMacAppInfo(std::move(d));
  }();
  return *info;
}

QiroMacAppInfo::QiroMacAppInfo(std::optional<Dictionary> info) : info_(std::move(info)) {}

std::optional<std::string> QiroMacAppInfo::infoString(std::string_view key) const {
  if (!info_) return std::nullopt;
  auto it = info_->find(key);
  if (it == info_->end()) return std::nullopt;
  return it->second;
}

std::string QiroMacAppInfo::value_or(std::string_view key, std::string_view fallback) const {
  return infoString(key).value_or(std::string(fallback));
}

std::string QiroMacAppInfo::appName() const {
  if (auto name = infoString("CFBundleDisplayName")) return *name;
  return value_or("CFBundleName", "(unknown app name)");
}

std::string QiroMacAppInfo::osVersion() const { return "Linux: " + operating_system_version(); }
std::string QiroMacAppInfo::appVersion() const { return value_or("CFBundleShortVersionString", "(unknown app version)"); }
std::string QiroMacAppInfo::buildNumber() const { return value_or("CFBundleVersion", "(unknown build number)"); }
std::string QiroMacAppInfo::minimumOSVersion() const { return value_or("MinimumOSVersion", "(unknown minimum OSVersion)"); }
std::string QiroMacAppInfo::copyright() const { return value_or("NSHumanReadableCopyright", "(unknown copyright notice)"); }
std::string QiroMacAppInfo::bundleIdentifier() const {
  return value_or("CFBundleIdentifier", "(unknown bundle identifier)");
}

std::optional<std::string> bundleShortVersion() {
  if (auto v = build_info_value("CFBundleShortVersionString")) return std::string(*v);
  return std::nullopt;
}

std::optional<std::string> bundleBuildVersion() {
  if (auto v = build_info_value("CFBundleVersion")) return std::string(*v);
  return std::nullopt;
}

std::string mainBundleName() { return std::string(build_info_value("CFBundleName").value_or("")); }

}  // namespace utilities
