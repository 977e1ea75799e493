#pragma once

// The Colors palette's raster face without its widgets: it edits the raster
// editor's foreground or background colour (the info-panel model's fill and
// stroke texts) one channel of a chosen colour model at a time; each edit
// stores the colour at once and keeps it as the session's colour. Main
// thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Brenlow/models/window-state/window_state_records.h"

namespace brenlow {

class SVGInfoPanelVM;

enum class WexoDivuzColorSliders { document, rgb, cmyk, lab, gray, hsb };

const std::vector<WexoDivuzColorSliders>& all_divuz_color_sliders();
std::string_view raw_value(WexoDivuzColorSliders sliders);
std::optional<WexoDivuzColorSliders> divuz_color_sliders_from_raw(std::string_view raw);
// `modeName` is the document's mode name, shown only by `document`.
std::string divuz_color_sliders_title(WexoDivuzColorSliders sliders, const std::string& modeName);
// The model `document` stands for in a document of `mode` (0 Bitmap … 6 Multichannel).
WexoDivuzColorSliders sliders_for_mode(int mode);

// H in degrees, S and B in percent, packed 0xRRGGBB.
std::uint32_t hsbToRGB(double h, double s, double b);
// Percentages, each clamped to 0…100.
std::uint32_t cmykToRGB(double c, double m, double y, double k);

struct WexoDivuzColorBand {
  int id = 0;
  std::string label;
  double lower = 0;
  double upper = 0;
  double value = 0;
  // The colour with this channel at x, the others as when the band was
  // built; x is clamped to the band's range, a non-finite x keeps the colour.
  std::function<std::uint32_t(double)> apply;
  std::string suffix;
  // "128", "45%", "270°", "-12".
  std::string valueText() const;
};

std::vector<WexoDivuzColorBand> divuz_color_bands(WexoDivuzColorSliders model, std::string_view hex);

// The colour a pick at x on a hue ramp w wide stands for: black and white
// at the ends, the hues between.
std::uint32_t hue_ramp_colour(double x, double w);

class WexoDivuzColorsFace {
 public:
  // `mode` and `modeName` read the window's raster document when asked.
  WexoDivuzColorsFace(std::shared_ptr<SVGInfoPanelVM> vm, std::function<int()> mode,
                      std::function<std::string()> modeName);

  SVGInfoPanelVM& vm() const { return *vm_; }
  bool editsForeground() const;
  std::string currentHex() const;
  // Stores "#rrggbb" as the edited colour and the session's colour.
  void setColor(std::uint32_t rgb) const;
  void selectTarget(SVGPanelEnumColorType target) const;

  WexoDivuzColorSliders sliders() const { return sliders_; }
  void setSliders(WexoDivuzColorSliders sliders) { sliders_ = sliders; }
  WexoDivuzColorSliders effectiveSliders() const;
  std::string modeName() const { return mode_name_ ? mode_name_() : std::string(); }
  std::vector<WexoDivuzColorBand> bands() const { return divuz_color_bands(effectiveSliders(), currentHex()); }
  // A slider row's write: band `index` of the current list set to x.
  void setBand(std::size_t index, double x) const;
  void pickRamp(double x, double w) const { setColor(hue_ramp_colour(x, w)); }

 private:
  std::shared_ptr<SVGInfoPanelVM> vm_;
  std::function<int()> mode_;
  std::function<std::string()> mode_name_;
  WexoDivuzColorSliders sliders_ = WexoDivuzColorSliders::document;
};

}  // namespace brenlow
