#pragma once

// Lays out OpenFX bundles from the test plug-ins built beside the tests, in a
// private plug-in folder named by OFX_PLUGIN_PATH for the test's length.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "SkiaBridge/wexoofx/plugin_scan.h"
#include "testing/temp_dir.h"
#include "korvi_build_paths.h"

class OfxBundleFolder {
 public:
  OfxBundleFolder() : folder_(temp_.path() / "Plugins") {
    std::filesystem::create_directories(folder_);
    const char* old = std::getenv("OFX_PLUGIN_PATH");
    saved_ = old ? std::optional<std::string>(old) : std::nullopt;
    setenv("OFX_PLUGIN_PATH", folder_.c_str(), 1);
    std::error_code ec;
    std::filesystem::remove_all(wexoofx::scan_marker_folder(), ec);
  }
  ~OfxBundleFolder() {
    if (saved_) setenv("OFX_PLUGIN_PATH", saved_->c_str(), 1);
    else unsetenv("OFX_PLUGIN_PATH");
    std::error_code ec;
    std::filesystem::remove_all(wexoofx::scan_marker_folder(), ec);
  }

  const std::filesystem::path& folder() const { return folder_; }

  static std::filesystem::path built(const std::string& plugin) {
    return std::filesystem::path(KORVI_OFX_TEST_PLUGINS) / (plugin + ".so");
  }

  // <bundle>.ofx.bundle/Contents/Linux-x86-64 holding each (built plug-in,
  // file name) pair; returns the bundle's path.
  std::filesystem::path add_bundle(const std::string& bundle,
                                   const std::vector<std::pair<std::string, std::string>>& executables) const {
    std::filesystem::path path = folder_ / bundle;
    std::filesystem::create_directories(path / wexoofx::kExecutableFolder);
    for (const auto& [plugin, file] : executables)
      std::filesystem::copy_file(built(plugin), path / wexoofx::kExecutableFolder / file,
                                 std::filesystem::copy_options::overwrite_existing);
    return path;
  }
  // The usual layout: Name.ofx.bundle/Contents/Linux-x86-64/Name.ofx.
  std::filesystem::path add_plugin(const std::string& plugin, const std::string& name) const {
    return add_bundle(name + ".ofx.bundle", {{plugin, name + ".ofx"}});
  }

 private:
  korvi::testing::TempDir temp_;
  std::filesystem::path folder_;
  std::optional<std::string> saved_;
};
