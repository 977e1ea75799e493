/*
 * Resolves which look a window proofs with, from stored values, settings and the look files that
 * exist. current and restore both fall back on default_preset, so a missing look leads to a usable
 * choice. The active state and the hover are process-wide values that callers read and write
 * through references, and the titles and on/off query prefer the active state to the settings.
 */
#include "Brenlow/models/window-controller/WexoProofState.h"

#include <filesystem>

#include "packages/utilities/settings/CRSettings.h"

namespace brenlow {

namespace {

std::string file_name(const std::string& path) { return std::filesystem::path(path).filename().string(); }

}  // namespace

WexoLUTPreset WexoProofState::default_preset(const utilities::CRSettings& settings, const WexoLookFolders& folders) {
  std::optional<WexoLUTPreset> stored =
      settings.lut_preview_preset ? lut_preset_from_raw(*settings.lut_preview_preset) : std::nullopt;
  // A stored named preset whose file is missing goes straight to sysSRGB, even if the settings
  // hold a look file. Custom is reached only when the stored value is absent, unknown or custom
  // itself.
  if (stored && *stored != WexoLUTPreset::custom) {
    return lut_preset_url(*stored, folders) ? *stored : WexoLUTPreset::sysSRGB;
  }
  return settings.lut_preview_file().empty() ? WexoLUTPreset::sysSRGB : WexoLUTPreset::custom;
}

WexoProofState WexoProofState::current(const utilities::CRSettings& settings, const WexoLookFolders& folders) {
  return {default_preset(settings, folders), settings.lut_preview_on(), settings.lut_preview_file()};
}

// An unknown id discards the stored on flag and path as well; the other fallbacks keep the flag.
WexoProofState WexoProofState::restore(std::string_view storage_id, const std::string& custom_path, bool on,
                                       const utilities::CRSettings& settings, const WexoLookFolders& folders) {
  std::optional<WexoLUTPreset> preset = lut_preset_from_raw(storage_id);
  if (!preset) return current(settings, folders);
  if (*preset == WexoLUTPreset::custom) {
    std::string path = custom_path.empty() ? settings.lut_preview_file() : custom_path;
    // The settings' file is empty too at this point, so default_preset cannot answer custom and
    // leave a proof without a file.
    if (path.empty()) return {default_preset(settings, folders), on, ""};
    return {WexoLUTPreset::custom, on, path};
  }
  if (!lut_preset_url(*preset, folders)) return {default_preset(settings, folders), on, custom_path};
  // The custom path is kept under a named preset, so hovering the custom row can still preview
  // that file.
  return {*preset, on, custom_path};
}

// Returns a mutable reference to the single instance: assigning to it publishes a state, and
// resetting it makes readers fall back on the settings.
std::optional<WexoProofState>& WexoProofState::active() {
  static std::optional<WexoProofState> state;
  return state;
}

bool WexoProofSync::observe(const void* window, const std::optional<WexoProofState>& state) {
  // Dereferencing state_ is sound because the first test has already caught the case where only
  // one side holds a value.
  const bool changed = state.has_value() != state_.has_value() || (state && !(*state == *state_)) || window != window_;
  window_ = window;
  state_ = state;
  return changed;
}

void WexoProofSync::forget(const void* window) {
  // Clearing the pointer keeps a new window at a reused address from passing for the old one.
  // state_ stays, so the next window counts as a change even with an equal state.
  if (window_ == window) window_ = nullptr;
}

std::optional<WexoLUTHover>& WexoLUTHover::current() {
  static std::optional<WexoLUTHover> hover;
  return hover;
}

std::optional<std::string> lut_preset_path(WexoLUTPreset preset, const std::string& custom_path,
                                           const utilities::CRSettings& settings, const WexoLookFolders& folders) {
  if (preset == WexoLUTPreset::custom) {
    // The window's own path wins over the settings' file.
    if (!custom_path.empty()) return custom_path;
    if (!settings.lut_preview_file().empty()) return settings.lut_preview_file();
    return std::nullopt;
  }
  std::optional<std::filesystem::path> url = lut_preset_url(preset, folders);
  if (!url) return std::nullopt;
  return url->string();
}

std::string proof_name(const WexoProofState& state, const WexoLookFolders& folders) {
  if (state.preset != WexoLUTPreset::custom) return lut_preset_title(state.preset, folders);
  return state.customPath.empty() ? std::string() : file_name(state.customPath);
}

bool proof_preview_on(const utilities::CRSettings& settings, const WexoLookFolders& folders) {
  const std::optional<WexoProofState>& active = WexoProofState::active();
  // An active state decides even when it is off; the settings count only when there is none.
  return active ? active->on : WexoProofState::current(settings, folders).on;
}

std::string custom_lut_title(const utilities::CRSettings& settings, const WexoLookFolders& folders) {
  const std::optional<WexoProofState>& active = WexoProofState::active();
  WexoProofState state = active ? *active : WexoProofState::current(settings, folders);
  // A custom path held under a named preset is passed over for the settings' file. The title is
  // the last path component: "/looks/warm.cube" gives "warm.cube".
  std::string path = state.preset == WexoLUTPreset::custom && !state.customPath.empty() ? state.customPath
                                                                                         : settings.lut_preview_file();
  return path.empty() ? std::string("No LUT selected") : file_name(path);
}

}  // namespace brenlow
