#pragma once

// Settings ▸ Plug-ins: what the shared OpenFX plug-in list found — the
// usable plug-ins, the bundles that failed with their own reasons, the
// folders plug-ins go in — and a short catalogue of plug-in makers with
// their sites. It installs nothing; it starts the list's first check when
// shown, scans again on request, and creates the user's plug-in folder.
// Main thread.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/observer_list.h"

namespace skiabridge {
struct WexoOFXPlugin;
}

namespace brenlow {

class WexoOFXMenuPlugins;

struct WexoOFXPluginCatalogEntry {
  std::string name;
  std::string credits;
  std::string blurb;
  std::string site;
  // Lower-case prefixes of the maker's plug-in identifiers.
  std::vector<std::string> identifierPrefixes;
};

// The makers in display order, built once.
const std::vector<WexoOFXPluginCatalogEntry>& wexo_ofx_plugin_catalog();

class WexoOFXPluginsPaneModel {
 public:
  struct Folder {
    std::filesystem::path path;
    bool present;
  };
  // One bundle's row as shown: the usable plug-ins' list or the list of
  // those not loaded.
  enum class Bundles { usable, failed };
  struct BundleRow {
    std::string title;
    std::string caption;
    std::string path;
  };

  explicit WexoOFXPluginsPaneModel(WexoOFXMenuPlugins& plugins);
  ~WexoOFXPluginsPaneModel();
  WexoOFXPluginsPaneModel(const WexoOFXPluginsPaneModel&) = delete;
  WexoOFXPluginsPaneModel& operator=(const WexoOFXPluginsPaneModel&) = delete;

  WexoOFXMenuPlugins& plugins() { return plugins_; }
  const WexoOFXMenuPlugins& plugins() const { return plugins_; }

  // The pane comes on screen: the list's first check, once per process.
  void appeared();
  bool canScanAgain() const;
  void scanAgain();

  std::string statusLine() const;
  bool showsRememberedLine() const;
  // The empty list's title: none loaded when some failed, else none installed.
  std::string emptyTitle() const;
  // The plug-in's label, or its identifier when it has none.
  static std::string pluginTitle(const skiabridge::WexoOFXPlugin& plugin);
  // Grouping, identifier and "v" version, the empty ones left out.
  static std::string pluginCaption(const skiabridge::WexoOFXPlugin& plugin);
  // The rows are made when asked for, so a long list costs only the rows
  // on screen. A failed bundle's title is marked and its caption is the
  // loader's reason, word for word.
  std::size_t bundleCount(Bundles list) const;
  BundleRow bundleRow(Bundles list, std::size_t index) const;
  // The folders scanned, in order, with "~" for the home folder shown by
  // `shownPath`.
  std::vector<Folder> folders() const;
  static std::string shownPath(const std::filesystem::path& path);
  bool installed(const WexoOFXPluginCatalogEntry& entry) const;

  // The user's own plug-in folder (the last one scanned).
  std::filesystem::path userFolder() const;
  // Makes the user's folder when missing (the list then looks at it
  // again); false, with a logged line, when it cannot be made.
  bool prepareUserFolder();

  std::uint64_t addObserver(std::function<void()> observer) { return observers_.add(std::move(observer)); }
  void removeObserver(std::uint64_t id) { observers_.remove(id); }

 private:
  WexoOFXMenuPlugins& plugins_;
  std::uint64_t list_observer_ = 0;
  platform::ObserverList<> observers_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace brenlow
