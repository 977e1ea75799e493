/*
 * Turns one colour, held as a hex text, into slider rows for a chosen colour model, and turns a
 * slider move back into a stored colour. A write goes from setBand through bands and the row's
 * apply closure to setColor, which formats the result and puts it in both the panel model and the
 * session. Between these steps a colour travels as a packed 0xRRGGBB integer, so nothing finer
 * than eight bits a channel survives from one edit to the next. The class keeps no row list: rows
 * are rebuilt from the stored text on each call.
 */
#include "Brenlow/models/window-controller/WexoDivuzColorsFace.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Brenlow/models/controls/paint_hex.h"
#include "Brenlow/models/geometry/WexoRect.h"
#include "Brenlow/models/window-controller/new_divuz_document.h"
#include "Brenlow/models/window-state/SVGInfoPanelVM.h"
#include "SkiaBridge/raster-facade/colour_sampling.h"

namespace brenlow {

namespace {

// Rounds before clamping to 0…255, so 254.6 becomes 255 and -3 becomes 0. Callers must hand in
// real numbers, because clamp does not replace a NaN and converting one to an integer is
// undefined.
std::uint32_t pack(double r, double g, double b) {
  auto byte = [](double v) {
    return static_cast<std::uint32_t>(std::clamp(round_half_away(v), 0.0, 255.0));
  };
  return byte(r) << 16 | byte(g) << 8 | byte(b);
}

// Eight chars hold the #, six digits and the terminating zero. The mask keeps a set top byte from
// widening the text, which would cut off its last digits.
std::string hex_text(std::uint32_t rgb) {
  char text[8];
  std::snprintf(text, sizeof text, "#%06x", rgb & 0xffffffu);
  return text;
}

// A band whose apply clamps its argument and ignores what is no number.
WexoDivuzColorBand band(int id, const char* label, double lower, double upper, double value, const char* suffix,
                        std::uint32_t current, std::function<std::uint32_t(double)> colour) {
  WexoDivuzColorBand out;
  out.id = id;
  out.label = label;
  out.lower = lower;
  out.upper = upper;
  out.value = value;
  out.suffix = suffix;
  // The range and the current colour are captured by value, so the closure stays usable after the
  // band is copied or its list is gone.
  out.apply = [lower, upper, current, colour = std::move(colour)](double x) {
    if (!std::isfinite(x)) return current;
    return colour(std::clamp(x, lower, upper));
  };
  return out;
}

}  // namespace

// Built on first use and returned by reference. divuz_color_sliders_from_raw searches this list,
// so a model left out of it could not be read back from its raw text.
const std::vector<WexoDivuzColorSliders>& all_divuz_color_sliders() {
  static const std::vector<WexoDivuzColorSliders> all = {WexoDivuzColorSliders::document, WexoDivuzColorSliders::rgb,
                                                         WexoDivuzColorSliders::cmyk,     WexoDivuzColorSliders::lab,
                                                         WexoDivuzColorSliders::gray,     WexoDivuzColorSliders::hsb};
  return all;
}

std::string_view raw_value(WexoDivuzColorSliders sliders) {
  switch (sliders) {
    case WexoDivuzColorSliders::document: return "document";
    case WexoDivuzColorSliders::rgb: return "rgb";
    case WexoDivuzColorSliders::cmyk: return "cmyk";
    case WexoDivuzColorSliders::lab: return "lab";
    case WexoDivuzColorSliders::gray: return "gray";
    case WexoDivuzColorSliders::hsb: return "hsb";
  }
  return "document";
}

// Inverts raw_value by comparing against the text of each listed model, so there is no second
// table to keep in step. The match is exact: "RGB" gives nullopt.
std::optional<WexoDivuzColorSliders> divuz_color_sliders_from_raw(std::string_view raw) {
  for (WexoDivuzColorSliders sliders : all_divuz_color_sliders())
    if (raw_value(sliders) == raw) return sliders;
  return std::nullopt;
}

std::string divuz_color_sliders_title(WexoDivuzColorSliders sliders, const std::string& modeName) {
  switch (sliders) {
    case WexoDivuzColorSliders::document: return "Document (" + modeName + ")";
    case WexoDivuzColorSliders::rgb: return "RGB";
    case WexoDivuzColorSliders::cmyk: return "CMYK";
    case WexoDivuzColorSliders::lab: return "Lab";
    case WexoDivuzColorSliders::gray: return "Grayscale";
    case WexoDivuzColorSliders::hsb: return "HSB";
  }
  return {};
}

// Any number not listed, negative ones included, gives rgb. The result is never document, which
// lets effectiveSliders resolve that choice in one step.
WexoDivuzColorSliders sliders_for_mode(int mode) {
  switch (mode) {
    case 0:
    case 1: return WexoDivuzColorSliders::gray;
    case 4: return WexoDivuzColorSliders::cmyk;
    case 5: return WexoDivuzColorSliders::lab;
    default: return WexoDivuzColorSliders::rgb;
  }
}

// Splits the hue circle into six sectors of 60 degrees. c is the spread between the strongest and
// weakest channel, x the channel that rises or falls within the sector, and m the part added to
// all three. Hue 270 with S and B at 100 gives h 4.5, c 1, m 0 and x 0.5, which packs to 0x8000ff.
std::uint32_t hsbToRGB(double hue, double s, double b) {
  if (!std::isfinite(hue)) hue = 0;
  if (!std::isfinite(s)) s = 0;
  if (!std::isfinite(b)) b = 0;
  // Adding 360 and taking the remainder again brings negative hues into range: -90 becomes 270,
  // and 360 becomes 0.
  const double h = std::fmod(std::fmod(hue, 360.0) + 360.0, 360.0) / 60.0;
  const double v = std::clamp(b / 100.0, 0.0, 1.0);
  const double c = v * std::clamp(s / 100.0, 0.0, 1.0);
  const double m = v - c;
  const double x = c * (1 - std::fabs(std::fmod(h, 2.0) - 1));
  double r = 0, g = 0, bl = 0;
  switch (static_cast<int>(h)) {
    case 0: r = c, g = x; break;
    case 1: r = x, g = c; break;
    case 2: g = c, bl = x; break;
    case 3: g = x, bl = c; break;
    case 4: r = x, bl = c; break;
    default: r = c, bl = x; break;
  }
  return pack((m + r) * 255, (m + g) * 255, (m + bl) * 255);
}

// Plain ink arithmetic without a colour profile: each channel is (1 - ink) * (1 - black). C 100
// with K 50 gives 0, 127.5 and 127.5, packed as 0x008080. A non-finite ink counts as none.
std::uint32_t cmykToRGB(double c, double m, double y, double k) {
  auto unit = [](double v) { return std::isfinite(v) ? std::clamp(v / 100.0, 0.0, 1.0) : 0.0; };
  const double kk = 1 - unit(k);
  return pack((1 - unit(c)) * kk * 255, (1 - unit(m)) * kk * 255, (1 - unit(y)) * kk * 255);
}

// A non-finite value shows as 0, since it has no defined integer conversion. Going through an
// integer also makes -0.4 read "0" and not "-0"; value itself keeps its fraction.
std::string WexoDivuzColorBand::valueText() const {
  const double rounded = std::isfinite(value) ? round_half_away(value) : 0;
  return std::to_string(static_cast<long long>(rounded)) + suffix;
}

// Each closure replaces one channel with x and captures the others unrounded, as sampled from hex,
// so moving one slider does not round its neighbours. document is treated as rgb here, because
// resolving it takes a document mode that this function is not given.
std::vector<WexoDivuzColorBand> divuz_color_bands(WexoDivuzColorSliders model, std::string_view hex) {
  const std::uint32_t p = hex_to_rgb_default_white(hex);
  const skiabridge::WexoDivuzSample s = skiabridge::ColourSampling::sampleFromRGB(p);
  const double r = p >> 16 & 0xff, g = p >> 8 & 0xff, b = p & 0xff;
  const double c = s.cmyk[0], m = s.cmyk[1], y = s.cmyk[2], k = s.cmyk[3];
  const double L = s.lab[0], A = s.lab[1], B = s.lab[2];
  const double H = s.hsb[0], S = s.hsb[1], V = s.hsb[2];
  auto lab = [](double l, double a, double bb) { return skiabridge::ColourSampling::rgbFromLab(l, a, bb); };
  switch (model) {
    case WexoDivuzColorSliders::cmyk:
      return {band(0, "C", 0, 100, c, "%", p, [=](double x) { return cmykToRGB(x, m, y, k); }),
              band(1, "M", 0, 100, m, "%", p, [=](double x) { return cmykToRGB(c, x, y, k); }),
              band(2, "Y", 0, 100, y, "%", p, [=](double x) { return cmykToRGB(c, m, x, k); }),
              band(3, "K", 0, 100, k, "%", p, [=](double x) { return cmykToRGB(c, m, y, x); })};
    case WexoDivuzColorSliders::lab:
      return {band(0, "L", 0, 100, L, "", p, [=](double x) { return lab(x, A, B); }),
              band(1, "a", -128, 127, A, "", p, [=](double x) { return lab(L, x, B); }),
              band(2, "b", -128, 127, B, "", p, [=](double x) { return lab(L, A, x); })};
    case WexoDivuzColorSliders::gray:
      // K counts ink, so 0 is white and 100 is black; K 50 gives 127.5 and packs to 0x808080. All
      // three channels get the same value, so a write through this row drops any hue.
      return {band(0, "K", 0, 100, s.grayK, "%", p, [](double x) {
        const double v = (1 - x / 100) * 255;
        return pack(v, v, v);
      })};
    case WexoDivuzColorSliders::hsb:
      return {band(0, "H", 0, 360, H, "\u00b0", p, [=](double x) { return hsbToRGB(x, S, V); }),
              band(1, "S", 0, 100, S, "%", p, [=](double x) { return hsbToRGB(H, x, V); }),
              band(2, "B", 0, 100, V, "%", p, [=](double x) { return hsbToRGB(H, S, x); })};
    case WexoDivuzColorSliders::document:
    case WexoDivuzColorSliders::rgb:
      break;
  }
  return {band(0, "R", 0, 255, r, "", p, [=](double x) { return pack(x, g, b); }),
          band(1, "G", 0, 255, g, "", p, [=](double x) { return pack(r, x, b); }),
          band(2, "B", 0, 255, b, "", p, [=](double x) { return pack(r, g, x); })};
}

// The outer 8 percent at each end give pure black and pure white, and the 84 percent between them
// map linearly to hue 0…360. With w 100, x 50 lies 42 into a span of 84, which is hue 180 and
// packs to 0x00ffff.
std::uint32_t hue_ramp_colour(double x, double w) {
  w = std::isfinite(w) ? std::max(w, 1.0) : 1.0;
  x = std::isfinite(x) ? std::clamp(x, 0.0, w) : 0.0;
  const double e = 0.08 * w;
  if (x < e) return 0x000000;
  if (x > w - e) return 0xffffff;
  return hsbToRGB((x - e) / std::max(w - 2 * e, 1.0) * 360, 100, 100);
}

WexoDivuzColorsFace::WexoDivuzColorsFace(std::shared_ptr<SVGInfoPanelVM> vm, std::function<int()> mode,
                                         std::function<std::string()> modeName)
    : vm_(std::move(vm)), mode_(std::move(mode)), mode_name_(std::move(modeName)) {}

bool WexoDivuzColorsFace::editsForeground() const { return vm_->active_paint() == SVGPanelEnumColorType::fill; }

// Only the shape is tested, a # and six more characters, not whether they are hex digits. Any
// other text falls back to black for the foreground and white for the background.
std::string WexoDivuzColorsFace::currentHex() const {
  const bool foreground = editsForeground();
  const std::string& hex = foreground ? vm_->fillHex.get() : vm_->strokeHex.get();
  if (hex.size() == 7 && hex[0] == '#') return hex;
  return foreground ? "#000000" : "#ffffff";
}

// The target is asked for once, so the panel model and the session are written on the same side.
void WexoDivuzColorsFace::setColor(std::uint32_t rgb) const {
  const std::string text = hex_text(rgb);
  if (editsForeground()) {
    vm_->fillHex.set(text);
    set_divuz_session_foreground(text);
  } else {
    vm_->strokeHex.set(text);
    set_divuz_session_background(text);
  }
}

void WexoDivuzColorsFace::selectTarget(SVGPanelEnumColorType target) const { vm_->set_active_paint(target); }

// An explicit choice wins over the document. Without a mode callback 3 stands in, which
// sliders_for_mode turns into rgb.
WexoDivuzColorSliders WexoDivuzColorsFace::effectiveSliders() const {
  if (sliders_ != WexoDivuzColorSliders::document) return sliders_;
  return sliders_for_mode(mode_ ? mode_() : 3);
}

// The index is a position in the list of the current model, so one left over from a longer list,
// such as 3 after a switch from cmyk to gray, is ignored. A non-finite x stores the current colour
// again.
void WexoDivuzColorsFace::setBand(std::size_t index, double x) const {
  const std::vector<WexoDivuzColorBand> list = bands();
  if (index < list.size()) setColor(list[index].apply(x));
}

}  // namespace brenlow
