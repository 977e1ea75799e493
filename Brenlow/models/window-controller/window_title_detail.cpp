/*
 * Builds window titles from facts the caller has gathered, and the Undo and Redo titles. A raster
 * title takes its profile part as finished text, which title_profile_label works out from the
 * proof state beforehand; a vector title looks up its proof name itself. Both write the zoom
 * through title_zoom_text.
 */
#include "Brenlow/models/window-controller/window_title_detail.h"

#include <cmath>

#include "platform/numbers.h"

namespace brenlow {

std::string title_zoom_text(double zoom_percent) {
  if (std::isfinite(zoom_percent) && zoom_percent == std::floor(zoom_percent)) {
    return platform::format_fixed(zoom_percent, 0);
  }
  return platform::format_fixed(zoom_percent, 1);
}

std::string raster_title_detail(const std::string& name, double zoom_percent, const WexoRasterTitleFacts& facts,
                                const std::string& profile_label) {
  std::string layer = facts.active_layer_name.empty() ? std::string("—") : facts.active_layer_name;
  std::string mode = facts.mode_depth_label;
  if (facts.quick_mask_active) mode += "/Quick Mask";
  return name + " @ " + title_zoom_text(zoom_percent) + "% (" + layer + ", " + mode + ", " + profile_label + ")";
}

std::string vector_title_detail(const std::string& name, double zoom_percent, const WexoVectorTitleFacts& facts,
                                const WexoLookFolders& folders) {
  std::string view;
  // The order sets the priority: wire-frame wins over pixel preview, and either one hides an
  // active proof.
  if (facts.wireframe) {
    view = "Outline";
  } else if (facts.pixel_preview) {
    view = "Pixel Preview";
  } else if (facts.proof.on) {
    std::string proof = proof_name(facts.proof, folders);
    view = proof.empty() ? std::string("Color Proof") : "Proof: " + proof;
  } else {
    view = "Preview";
  }
  // Rounding first makes the zoom whole, so 66.7 shows as 67 with no decimal.
  return name + " @ " + title_zoom_text(std::round(zoom_percent)) + "% (" + (facts.rgb ? "RGB" : "CMYK") + "/" +
         view + ") — " + (facts.gpu_backend ? "GPU" : "CPU");
}

std::string title_profile_label(const WexoRasterTitleFacts& facts, const WexoProofState& proof,
                                const WexoLookFolders& folders) {
  const std::string& base = facts.title_profile_name;
  if (!proof.on) return base;
  if (proof.preset == WexoLUTPreset::custom) {
    std::string file = proof_name(proof, folders);
    return file.empty() ? base : base + " · " + file;
  }
  // A preset without a file leaves the profile name alone, as if no proof were on.
  if (!lut_preset_url(proof.preset, folders)) return base;
  bool replaces_profile = proof.preset == WexoLUTPreset::filmDaylight || proof.preset == WexoLUTPreset::filmTungsten ||
                          lut_preset_raw_value(proof.preset).starts_with("sys:");
  // These looks stand in for the profile name instead of following it. In the other modes the
  // title keeps the plain profile name and does not mention the look.
  if (replaces_profile) return facts.mode_is_rgb_or_indexed ? lut_preset_title(proof.preset, folders) : base;
  return base + " · " + lut_preset_title(proof.preset, folders);
}

std::string undo_menu_title(const std::string& label) { return label.empty() ? "Undo" : "Undo " + label; }

std::string redo_menu_title(const std::string& label) { return label.empty() ? "Redo" : "Redo " + label; }

}  // namespace brenlow
