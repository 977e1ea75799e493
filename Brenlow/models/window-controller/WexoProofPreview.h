#pragma once

// What a window's canvas shows for Color Proof, and the rows of View ▸
// Color Proof. A proof is a look table drawn over the document, or a
// colour-space profile that stands in for a raster document's own; a row
// is enabled only when its look file exists, so no row chooses a proof that
// draws nothing. Main thread only.

#include <optional>
#include <string>
#include <vector>

#include "Brenlow/models/window-controller/WexoProofState.h"

namespace brenlow {

struct WexoProofShow {
  enum class Kind { clear, profile, lut };
  Kind kind = Kind::clear;
  // The profile or look file; for a look, empty when the preset has none.
  std::string path;
  // The preview follows a highlighted menu row: its failures stay silent.
  bool hovering = false;
  bool operator==(const WexoProofShow&) const = default;
};

// `state` is the window's; `hover` counts only for the window whose state
// is published. A profile stands in for the document's own only in a
// raster window; elsewhere the canvas samples it as a look.
WexoProofShow proof_show_for(const WexoProofState& state, const std::optional<WexoLUTHover>& hover,
                             bool raster_document, const utilities::CRSettings& settings,
                             const WexoLookFolders& folders);

// Whether a path names an ICC profile (".icc" or ".icm", any case).
bool is_profile_path(const std::string& path);

struct WexoProofMenuRow {
  enum class Kind { off, preset, header, separator };
  Kind kind = Kind::preset;
  std::string title;
  WexoLUTPreset preset = WexoLUTPreset::custom;
  bool checked = false;
  bool enabled = false;
};

// Off; the colour spaces whose profiles exist ("Working Spaces"); the looks
// and film stocks that ship ("Camera Raw Profiles", "Film Stocks"); the
// chosen look file. `state` is the published one.
std::vector<WexoProofMenuRow> proof_menu_rows(const WexoProofState& state, const utilities::CRSettings& settings,
                                              const WexoLookFolders& folders);

}  // namespace brenlow
