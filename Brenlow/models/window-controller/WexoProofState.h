#pragma once

// Which Color Proof look a window shows, and the defaults behind it: the
// settings' "lut_preview" (absent: off), "lut_preview_path" and
// "lut_preview_preset". Main thread only.

#include <optional>
#include <string>
#include <string_view>

#include "Brenlow/models/window-controller/WexoLUTPreset.h"

namespace utilities {
struct CRSettings;
}

namespace brenlow {

struct WexoProofState {
  WexoLUTPreset preset = WexoLUTPreset::filmDaylight;
  bool on = false;
  // The look file of the custom preset; may be empty.
  std::string customPath;

  bool operator==(const WexoProofState&) const = default;

  // The settings' preset when its look file exists; else custom when a look
  // file was chosen, else sRGB.
  static WexoLUTPreset default_preset(const utilities::CRSettings& settings, const WexoLookFolders& folders);
  // The state of a window that recorded none.
  static WexoProofState current(const utilities::CRSettings& settings, const WexoLookFolders& folders);
  // A state from stored values: an unknown id gives current(); a preset
  // whose look is missing gives the default preset with `on` kept.
  static WexoProofState restore(std::string_view storage_id, const std::string& custom_path, bool on,
                                const utilities::CRSettings& settings, const WexoLookFolders& folders);

  // The state of the window that is active for Color Proof, when recorded.
  static std::optional<WexoProofState>& active();
};

// The Color Proof row under the pointer: Off, or a preset to preview.
struct WexoLUTHover {
  bool off = false;
  WexoLUTPreset preset = WexoLUTPreset::sysSRGB;
  bool operator==(const WexoLUTHover& other) const { return off == other.off && (off || preset == other.preset); }
  // The process's hover; none while no Color Proof row is highlighted.
  static std::optional<WexoLUTHover>& current();
};

// What the interface last showed of the active window's Color Proof: the
// window (compared, never followed) and its state.
class WexoProofSync {
 public:
  // True when the interface must show a change: the state differs from the
  // last one seen (one of them none counts), or, the states being equal,
  // the window is another.
  bool observe(const void* window, const std::optional<WexoProofState>& state);
  // A window goes: from now on it counts as none.
  void forget(const void* window);

 private:
  const void* window_ = nullptr;
  std::optional<WexoProofState> state_;
};

// The look file of `preset`: for custom the given path, else the settings'
// chosen file, else none; for the others the existing look file or none.
std::optional<std::string> lut_preset_path(WexoLUTPreset preset, const std::string& custom_path,
                                           const utilities::CRSettings& settings, const WexoLookFolders& folders);
// The name of a proof: the preset's title, or the custom file's name (empty
// when it has none).
std::string proof_name(const WexoProofState& state, const WexoLookFolders& folders);
// Whether the proof preview is on: the active state's, else current()'s.
bool proof_preview_on(const utilities::CRSettings& settings, const WexoLookFolders& folders);
// The title of the menu item of the chosen look file: its file name, or
// "No LUT selected".
std::string custom_lut_title(const utilities::CRSettings& settings, const WexoLookFolders& folders);

}  // namespace brenlow
