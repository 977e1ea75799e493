/*
 * Presents the shared OFX plug-in list as rows, captions and status lines, and matches it against
 * a built-in catalogue of known plug-ins. The model keeps no plug-in data of its own: each getter
 * reads the list or the disk again, so the result can differ between two calls. Changes in the
 * list reach the pane's observers through the main queue. The list is held by reference and has to
 * outlive the model.
 */
#include "Brenlow/models/settings-panes/WexoOFXPluginsPaneModel.h"

#include <algorithm>
#include <cstdlib>
#include <system_error>

#include "Brenlow/models/ofx/WexoOFXMenuPlugins.h"
#include "SkiaBridge/values/WexoOFXPlugin.h"
#include "SkiaBridge/values/WexoOFXScanFailure.h"
#include "packages/utilities/logging/QiroLogger.h"
#include "platform/main_queue.h"

namespace brenlow {

const std::vector<WexoOFXPluginCatalogEntry>& wexo_ofx_plugin_catalog() {
  // Built on the first call and kept for the life of the program, so references to entries stay
  // valid. Prefixes must be in lower case, because installed() lowers only the plug-in's
  // identifier. The trailing dot keeps "com.maxon." from matching an identifier such as
  // "com.maxonline.x".
  static const std::vector<WexoOFXPluginCatalogEntry> entries = {
      {"Dehancer Pro", "Dehancer \u00b7 commercial",
       "Film emulation: film stocks, grain, halation, bloom, print profiles.", "https://www.dehancer.com",
       {"com.dehancer."}},
      {"Neat Video", "ABSoft \u00b7 commercial", "Noise and grain reduction with device profiling.",
       "https://www.neatvideo.com", {"com.absoft."}},
      {"Sapphire \u00b7 Continuum \u00b7 Mocha Pro", "Boris FX \u00b7 commercial",
       "Effects, transitions, lighting and lens effects, and planar tracking, as OFX plug-ins.",
       "https://borisfx.com", {"com.genarts.", "com.borisfx.", "com.imagineersystems."}},
      {"FilmConvert Nitrate", "FilmConvert \u00b7 commercial",
       "Film stock emulation with camera-matched profiles and grain.", "https://www.filmconvert.com",
       {"com.filmconvert.", "com.rubbermonkey."}},
      {"Filmbox", "Video Village \u00b7 commercial (Filmbox Lite: free for non-commercial use)",
       "Film negative and print emulation.", "https://videovillage.co/filmbox/", {"co.videovillage."}},
      {"Look Designer", "Colourlab Ai \u00b7 commercial", "Look design and show LUT building.",
       "https://colourlab.ai", {"com.colorintelligence."}},
      {"Twixtor \u00b7 DE:Noise \u00b7 ReelSmart Motion Blur \u00b7 DE:Flicker", "RE:Vision Effects \u00b7 commercial",
       "Retiming, denoising, motion blur and flicker removal.", "https://revisionfx.com", {"com.revisionfx."}},
      {"Magic Bullet Looks", "Maxon (Red Giant) \u00b7 commercial", "Colour grading looks with a tool chain per look.",
       "https://www.maxon.net/en/red-giant", {"com.redgiant.", "com.maxon."}},
      {"Lenscare \u00b7 Flair", "Frischluft \u00b7 commercial", "Depth-of-field and lens blur, glows and lighting.",
       "https://www.frischluft.com", {"com.frischluft."}},
      {"Flicker Free \u00b7 Beauty Box", "Digital Anarchy \u00b7 commercial", "Flicker removal and skin retouching.",
       "https://digitalanarchy.com", {"com.digitalanarchy."}},
      {"openfx-misc", "The Natron project (NatronGitHub) \u00b7 free, open source (GPL)",
       "The basic tool set of a compositor as OFX plug-ins: blur, grade, transform, merge, keyers, noise.",
       "https://github.com/NatronGitHub/openfx-misc", {"net.sf.openfx."}},
      {"openfx-io", "The Natron project (NatronGitHub) \u00b7 free, open source (GPL)",
       "Readers and writers for still and moving images (OpenImageIO, FFmpeg, OpenEXR).",
       "https://github.com/NatronGitHub/openfx-io", {"fr.inria.openfx."}},
      {"OpenFX Association", "The home of the OpenFX standard",
       "The standard's own site, with its directory of OFX hosts and plug-ins.", "https://openeffects.org", {}},
  };
  return entries;
}

WexoOFXPluginsPaneModel::WexoOFXPluginsPaneModel(WexoOFXMenuPlugins& plugins) : plugins_(plugins) {
  // The list tells before it changes; the pane reads it afterwards.
  list_observer_ = plugins_.add_observer([this, alive = std::weak_ptr<bool>(alive_)] {
    // Posting lets the list finish its change before observers read it. The token is tested when
    // the queued call runs, since the model may have been destroyed in between.
    platform::main_queue_post([this, alive] {
      if (alive.lock()) observers_.notify();
    });
  });
}

// The list outlives the pane and its callback holds this, so the registration has to end here.
WexoOFXPluginsPaneModel::~WexoOFXPluginsPaneModel() { plugins_.remove_observer(list_observer_); }

void WexoOFXPluginsPaneModel::appeared() { plugins_.startAtLaunchIfNeeded(); }

bool WexoOFXPluginsPaneModel::canScanAgain() const { return !plugins_.scanning(); }

void WexoOFXPluginsPaneModel::scanAgain() {
  // Checked again here, so a press that arrives after a scan has begun doesn't start a second one.
  if (canScanAgain()) plugins_.startScan(true);
}

std::string WexoOFXPluginsPaneModel::shownPath(const std::filesystem::path& path) {
  const std::string text = path.string();
  const char* home = std::getenv("HOME");
  // A home of "/" or an empty one is not shortened, as a tilde would then save nothing or mislead.
  if (!home || std::string_view(home).size() < 2) return text;
  const std::string h = home;
  // The slash test keeps the match on a whole folder name. With HOME at /home/u, /home/u/ofx
  // becomes ~/ofx, while /home/u2/ofx stays as it is. The home folder itself, or a HOME that ends
  // in a slash, also leaves the path in full.
  if (text.size() > h.size() && text.compare(0, h.size(), h) == 0 && text[h.size()] == '/')
    return "~" + text.substr(h.size());
  return text;
}

std::string WexoOFXPluginsPaneModel::statusLine() const {
  if (plugins_.scanning()) {
    const std::vector<Folder> all = folders();
    std::string line = "Scanning ";
    for (std::size_t i = 0; i < all.size(); ++i) {
      // The last folder is joined by "and", the others by commas: three folders read "Scanning a,
      // b and c…".
      if (i > 0) line += i + 1 == all.size() ? " and " : ", ";
      line += shownPath(all[i].path);
    }
    return line + "\u2026";
  }
  // No list at all means no scan result yet. An empty list is a result, and reads "0 plug-ins
  // ready."
  if (!plugins_.plugins()) return "Not scanned yet.";
  const std::size_t n = plugins_.plugins()->size();
  const std::size_t f = plugins_.failures().size();
  std::string line = n == 1 ? "1 plug-in ready" : std::to_string(n) + " plug-ins ready";
  // With three plug-ins and one failure the line reads "3 plug-ins ready, 1 not loaded."
  if (f == 0) return line + ".";
  return line + ", " + std::to_string(f) + " not loaded.";
}

bool WexoOFXPluginsPaneModel::showsRememberedLine() const {
  return plugins_.fromCache() && !plugins_.scanning() && plugins_.plugins().has_value();
}

// Meant for an empty plug-in list: the failures tell whether nothing was found or what was found
// did not load.
std::string WexoOFXPluginsPaneModel::emptyTitle() const {
  return plugins_.failures().empty() ? "No OpenFX plug-in is installed." : "No OpenFX plug-in could be loaded.";
}

std::string WexoOFXPluginsPaneModel::pluginTitle(const skiabridge::WexoOFXPlugin& plugin) {
  return plugin.label.empty() ? plugin.identifier : plugin.label;
}

std::string WexoOFXPluginsPaneModel::pluginCaption(const skiabridge::WexoOFXPlugin& plugin) {
  std::vector<std::string> parts;
  if (!plugin.grouping.empty()) parts.push_back(plugin.grouping);
  parts.push_back(plugin.identifier);
  if (!plugin.version.empty()) parts.push_back("v" + plugin.version);
  std::string caption;
  // An empty caption marks the first part, which gets no separator. Grouping "Blur", identifier
  // "a.b" and version "1.2" give the three parts Blur, a.b and v1.2 with dots between them.
  for (const std::string& part : parts) caption += (caption.empty() ? "" : "  \u00b7  ") + part;
  return caption;
}

std::size_t WexoOFXPluginsPaneModel::bundleCount(Bundles list) const {
  if (list == Bundles::failed) return plugins_.failures().size();
  return plugins_.plugins() ? plugins_.plugins()->size() : 0;
}

WexoOFXPluginsPaneModel::BundleRow WexoOFXPluginsPaneModel::bundleRow(Bundles list, std::size_t index) const {
  // An index left over from a longer list gives an empty row. The test also protects the
  // dereference below, because bundleCount() is 0 while there is no plug-in list.
  if (index >= bundleCount(list)) return {};
  if (list == Bundles::failed) {
    const skiabridge::WexoOFXScanFailure& f = plugins_.failures()[index];
    return {"\u26a0 " + f.name, f.reason, f.bundlePath};
  }
  const skiabridge::WexoOFXPlugin& p = (*plugins_.plugins())[index];
  return {pluginTitle(p), pluginCaption(p), p.bundlePath};
}

std::vector<WexoOFXPluginsPaneModel::Folder> WexoOFXPluginsPaneModel::folders() const {
  std::vector<Folder> out;
  for (const std::filesystem::path& path : ofxPluginFolders()) {
    std::error_code ec;
    // The error_code overload doesn't throw for a folder that can't be examined; such a folder is
    // listed as absent. Since folders() also feeds the scanning line, the disk is checked on each
    // of those calls too.
    out.push_back({path, std::filesystem::exists(path, ec)});
  }
  return out;
}

bool WexoOFXPluginsPaneModel::installed(const WexoOFXPluginCatalogEntry& entry) const {
  // An entry without prefixes, such as the association's own site, never counts as installed.
  if (!plugins_.plugins() || entry.identifierPrefixes.empty()) return false;
  for (const skiabridge::WexoOFXPlugin& plugin : *plugins_.plugins()) {
    std::string id = plugin.identifier;
    // The unsigned char parameter matters: std::tolower is undefined for negative values, which
    // bytes above 127 can be as plain char.
    std::transform(id.begin(), id.end(), id.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // An identifier shorter than the prefix compares unequal, so no length check is needed.
    // "com.FilmConvert.Nitrate" is lowered first and then matches "com.filmconvert.".
    for (const std::string& prefix : entry.identifierPrefixes)
      if (id.compare(0, prefix.size(), prefix) == 0) return true;
  }
  return false;
}

std::filesystem::path WexoOFXPluginsPaneModel::userFolder() const {
  const std::vector<std::filesystem::path> all = ofxPluginFolders();
  // Relies on ofxPluginFolders() listing the user's own folder last; a change of that order would
  // change where prepareUserFolder() creates one.
  return all.empty() ? std::filesystem::path() : all.back();
}

bool WexoOFXPluginsPaneModel::prepareUserFolder() {
  const std::filesystem::path folder = userFolder();
  if (folder.empty()) return false;
  std::error_code ec;
  // An existing folder is a success with nothing to announce: no rescan is asked for and no
  // observer is told.
  if (std::filesystem::exists(folder, ec)) return true;
  // create_directories() can return false without setting an error when it made nothing new. That
  // counts as a failure here too, and is why the log text has an "unknown error" case.
  if (!std::filesystem::create_directories(folder, ec) || ec) {
    utilities::QiroLogger::shared().log(
        "Plug-ins: could not create " + folder.string() + ": " + (ec ? ec.message() : std::string("unknown error")),
        utilities::qirolog_level::Err);
    return false;
  }
  // Captures the list and not this, so the list hears of the new folder even if the pane closes
  // first. The list itself must still exist when the call runs.
  platform::main_queue_post([list = &plugins_, folder] { list->folderChanged(folder.string()); });
  // Told at once so the folder rows, which test the disk when read, show the new folder without
  // waiting for the list.
  observers_.notify();
  return true;
}

}  // namespace brenlow
