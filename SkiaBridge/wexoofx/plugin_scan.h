#pragma once

// The plug-in scan: builds the host descriptor once per process, walks the
// plug-in folders, loads each bundle's executable in process, describes every
// image-effect plug-in in it and fills the registry and the failure list. Also
// the verdicts that hide plug-ins known to misbehave.
//
// Linux layout: the folders are the entries of OFX_PLUGIN_PATH, then
// "/usr/OFX/Plugins", then $XDG_DATA_HOME/OFX/Plugins; a bundle's executable
// is Name.ofx.bundle/Contents/Linux-x86-64/Name.ofx.

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "SkiaBridge/wexoofx/property_set.h"
#include "SkiaBridge/wexoofx/registry.h"

namespace wexoofx {

inline constexpr const char* kExecutableFolder = "Contents/Linux-x86-64";

extern PropertySet host_descriptor;

// True when the part of the name after its last dot is exactly "bundle".
bool has_bundle_extension(const std::string& name);

// The plug-in folders in scan order, built afresh on each call.
std::vector<std::filesystem::path> plugin_folders();
// The executable a bundle loads: "<bundle name less .bundle>", else the only
// "*.ofx"; empty with a sentence when there is none or several.
std::filesystem::path bundle_executable(const std::filesystem::path& bundle, std::string* error = nullptr);
// "<size>|<modification seconds>" of a file; "?" when it cannot be read.
std::string file_stamp(const std::filesystem::path& path);
// The folder of the markers a bundle's turn leaves while it runs.
std::filesystem::path scan_marker_folder();

// The scan; returns the report. Takes registry_mutex.
std::string scan_plugins();
// find_plugin, after the scan when none ran yet. The caller holds
// registry_mutex.
FoundPlugin* find_scanned_plugin(std::string_view identifier);
// The registry of a render child: the plug-in `identifier` of one bundle,
// loaded and described as the scan does, without the scan's markers. Null
// with a sentence when it cannot be. Takes registry_mutex.
const FoundPlugin* describe_for_render(const std::filesystem::path& bundle, const std::string& identifier,
                                       std::string* error);
// Destroys the session's instance, then sends every registered plug-in
// Unload, the last loaded first. An orderly quit calls it; each scan that
// loads new code also arranges it for the end of the process, after the exit
// handlers that code registered as it loaded. Does nothing while a scan or
// a render holds the host.
void unload_registered_plugins();
// The built-in identifier plus the "WexoOFXUnusablePlugins" strings.
std::set<std::string> unusable_identifiers();
// Empty when usable. `has_verdict` (optional) tells whether any verdict exists.
std::string unusable_reason(const std::string& identifier, const std::string& fingerprint,
                            bool* has_verdict = nullptr);

}  // namespace wexoofx
