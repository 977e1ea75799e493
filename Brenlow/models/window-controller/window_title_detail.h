#pragma once

// The text of a document window's title after the document's name: the zoom
// and, for a raster document, the active layer, mode and depth and the colour
// profile or proof; for a vector document the colour mode, view mode and
// render backend. Also the Edit menu's Undo and Redo titles.

#include <string>

#include "Brenlow/models/window-controller/WexoProofState.h"

namespace utilities {
struct CRSettings;
}

namespace brenlow {

struct WexoRasterTitleFacts {
  // Empty: the layer has no name.
  std::string active_layer_name;
  std::string mode_depth_label;
  bool quick_mask_active = false;
  // The document profile as the title names it ("Untagged RGB" and the like).
  std::string title_profile_name;
  // The proof looks replace the profile name only for these modes.
  bool mode_is_rgb_or_indexed = false;
};

struct WexoVectorTitleFacts {
  bool rgb = false;
  bool wireframe = false;
  bool pixel_preview = false;
  WexoProofState proof;
  // No canvas counts as the GPU back end.
  bool gpu_backend = true;
};

// A zoom in percent: one decimal when fractional ("33.3"), else whole ("50").
std::string title_zoom_text(double zoom_percent);
// "name @ 33.3% (layer, RGB/8, profile)".
std::string raster_title_detail(const std::string& name, double zoom_percent, const WexoRasterTitleFacts& facts,
                                const std::string& profile_label);
// "name @ 150% (RGB/Outline) — GPU"; the zoom is rounded to a whole number.
std::string vector_title_detail(const std::string& name, double zoom_percent, const WexoVectorTitleFacts& facts,
                                const WexoLookFolders& folders);
// The profile part of a raster title under the proof state `proof`.
std::string title_profile_label(const WexoRasterTitleFacts& facts, const WexoProofState& proof,
                                const WexoLookFolders& folders);

// "Undo Brush Stroke", or "Undo" for an empty label; the same for Redo.
std::string undo_menu_title(const std::string& label);
std::string redo_menu_title(const std::string& label);

}  // namespace brenlow
