#pragma once

// The Hatch palette's model: the figure colour, tile size and optional
// background (user defaults), and the roads that make a classic figure or
// a built-in pattern preset the store's motif, applied at once to the
// selection. Spacing and angle are the Beta Tools palette's. Main thread
// only.

#include <functional>
#include <string>

#include "Brenlow/models/hatches/WexoBetaTools.h"
#include "Brenlow/models/hatches/WexoHatchStore.h"
#include "Brenlow/models/patterns/WexoPatternFills.h"

namespace platform {
class UserDefaults;
}

namespace brenlow {

inline constexpr const char* kHatchColorKey = "wexo_hatch_preset_color";
inline constexpr const char* kHatchSizeKey = "wexo_hatch_preset_size";
inline constexpr const char* kHatchUseBackgroundKey = "wexo_hatch_preset_use_bg";
inline constexpr const char* kHatchBackgroundKey = "wexo_hatch_preset_bg";
inline constexpr double kHatchMinSize = 6;
inline constexpr double kHatchMaxSize = 400;

class WexoHatchPaletteModel {
 public:
  WexoHatchPaletteModel(WexoHatchStore& store, WexoBetaToolsState& beta, platform::UserDefaults& defaults);

  WexoHatchStore& store() { return store_; }
  WexoBetaToolsState& beta() { return beta_; }

  std::string color() const;
  double size() const;  // as stored
  double clampedSize() const;
  bool useBackground() const;
  std::string background() const;
  // The background the motif is drawn with: "" while it is off.
  std::string drawnBackground() const;

  // The setting changes of the palette, each followed by its redraw.
  void pickColor(const std::string& hex, bool commit);
  void commitSize(double size);
  void setUseBackground(bool on);
  void pickBackground(const std::string& hex, bool commit, bool use_background_when_opened);

  void chooseFigure(const std::string& type, bool apply);
  void chooseArtwork(const WexoPatternFills::Preset& preset, bool apply);
  void redrawMotif(bool apply);
  void ensureHatchSwitchOn();
  std::string helpText() const;
  // When the palette is shown.
  void shown() { beta_.snapshotAtOpen(); }

  // The markup a pattern preset makes at this size (a scaling group when
  // its tile is another size); empty for an empty preset.
  static std::string artworkMarkup(const WexoPatternFills::Preset& preset, const std::string& color,
                                   const std::string& paper, const std::string& background, double size);

 private:
  void makeMotif(std::string markup, std::string preset, double s, bool apply);

  WexoHatchStore& store_;
  WexoBetaToolsState& beta_;
  platform::UserDefaults& defaults_;
};

// The texts of the hatch fill controls (Beta Tools ▸ Hatch Fill).
namespace WexoHatchFillControls {
std::string motifSummary(const WexoHatchStore& store);
std::string spacingText(double spacing);
std::string sizeText(double scale);
std::string angleText(double angle);
std::string helpText(const WexoHatchStore& store);
}  // namespace WexoHatchFillControls

}  // namespace brenlow
