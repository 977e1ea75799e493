/*
 * Turns the palette's settings into a hatch motif and hands it to the store. Each setting change
 * writes its user default and then calls redrawMotif, which finds the current motif's preset and
 * draws it again through chooseFigure or chooseArtwork. Both end in makeMotif, which replaces and
 * saves the store's definition and, when asked, applies it to the selection. The settings are read
 * back from the defaults on each use, so the default must be written before the redraw. The text
 * functions at the end only describe the store's state.
 */
#include "Brenlow/models/hatches/WexoHatchPaletteModel.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "Brenlow/models/hatches/WexoHatchPresets.h"
#include "Brenlow/models/patterns/WexoPatternArtwork.h"
#include "SkiaBridge/vector-facade/patterns.h"
#include "platform/numbers.h"
#include "platform/user_defaults.h"
#include "platform/uuid.h"
#include "vector-engine/geometry/number_format.h"

namespace brenlow {

WexoHatchPaletteModel::WexoHatchPaletteModel(WexoHatchStore& store, WexoBetaToolsState& beta,
                                             platform::UserDefaults& defaults)
    : store_(store), beta_(beta), defaults_(defaults) {}

std::string WexoHatchPaletteModel::color() const { return defaults_.get_string(kHatchColorKey, "#000000"); }
double WexoHatchPaletteModel::size() const { return defaults_.get_double(kHatchSizeKey, 12); }
double WexoHatchPaletteModel::clampedSize() const {
  const double s = size();
  // NaN is handled apart because std::clamp would return it unchanged. A stored 3 gives 6 and a
  // stored 1000 gives 400.
  return std::isnan(s) ? kHatchMinSize : std::clamp(s, kHatchMinSize, kHatchMaxSize);
}
bool WexoHatchPaletteModel::useBackground() const { return defaults_.get_bool(kHatchUseBackgroundKey, false); }
std::string WexoHatchPaletteModel::background() const { return defaults_.get_string(kHatchBackgroundKey, "#ffffff"); }
std::string WexoHatchPaletteModel::drawnBackground() const { return useBackground() ? background() : std::string(); }

void WexoHatchPaletteModel::pickColor(const std::string& hex, bool commit) {
  defaults_.set(kHatchColorKey, hex);
  // An uncommitted pick still redraws and saves the motif but leaves the canvas alone; a committed
  // one reaches the canvas only when a hatch is selected, so that plain shapes are not filled by a
  // colour change.
  redrawMotif(commit && store_.selection_is_hatch());
}

void WexoHatchPaletteModel::commitSize(double value) {
  defaults_.set(kHatchSizeKey, value);
  redrawMotif(store_.selection_is_hatch());
}

void WexoHatchPaletteModel::setUseBackground(bool on) {
  defaults_.set(kHatchUseBackgroundKey, on);
  redrawMotif(store_.selection_is_hatch());
}

void WexoHatchPaletteModel::pickBackground(const std::string& hex, bool commit, bool use_background_when_opened) {
  defaults_.set(kHatchBackgroundKey, hex);
  // Committing a background colour also switches the background on. An uncommitted pick puts the
  // switch back to the state the caller recorded at opening.
  defaults_.set(kHatchUseBackgroundKey, commit ? true : use_background_when_opened);
  redrawMotif(commit && store_.selection_is_hatch());
}

void WexoHatchPaletteModel::makeMotif(std::string markup, std::string preset, double s, bool apply) {
  // Must come before the apply: while this switch is off, the store's scheduleSync resets instead
  // of reading the selected hatch.
  if (apply) ensureHatchSwitchOn();
  WexoHatchDef d;
  d.id = platform::random_uuid_text();
  d.markup = std::move(markup);
  d.w = d.h = s;
  d.count = 1;
  d.preset = std::move(preset);
  // Spacing equals the tile side, so a 12-unit tile starts with a spacing of 12. Only the angle is
  // carried over from the previous motif.
  d.spacing = s;
  d.scale = 1;
  d.angle = store_.def().angle;
  store_.def.set(std::move(d));
  store_.save();
  // Comes after the definition is set, because applyToSelection takes its copy of the definition
  // when called.
  if (apply) store_.applyToSelection();
}

void WexoHatchPaletteModel::chooseFigure(const std::string& type, bool apply) {
  const double s = clampedSize();
  const std::optional<std::string> markup =
      skiabridge::VectorPatterns::patternTileMarkup(type, color(), drawnBackground(), s);
  // Without a tile the current motif stays as it was, and nothing is saved or applied.
  if (!markup || markup->empty()) return;
  makeMotif(*markup, type, s, apply);
}

std::string WexoHatchPaletteModel::artworkMarkup(const WexoPatternFills::Preset& preset, const std::string& color,
                                                 const std::string& paper, const std::string& background,
                                                 double size) {
  std::string text;
  for (const WexoPatternRow& row : preset.children(color, paper, background)) {
    text += WexoPatternArtwork::rowMarkup(row);
  }
  if (text.empty()) return text;
  // A preset with a tile of 20 drawn at size 12 is scaled by 0.6. A tile of 0 or less means no
  // scaling, which also avoids the division, and a factor within 0.0001 of 1 gets no group.
  const double f = preset.tile > 0 ? size / preset.tile : 1;
  if (std::fabs(f - 1) > 0.0001) return "<g transform=\"scale(" + svgscene::format_number(f) + ")\">" + text + "</g>";
  return text;
}

void WexoHatchPaletteModel::chooseArtwork(const WexoPatternFills::Preset& preset, bool apply) {
  const double s = clampedSize();
  // The paper argument is the stored background colour even while the background is off; only the
  // last colour argument becomes empty then.
  std::string markup = artworkMarkup(preset, color(), background(), drawnBackground(), s);
  if (markup.empty()) return;
  makeMotif(std::move(markup), preset.key(), s, apply);
}

void WexoHatchPaletteModel::redrawMotif(bool apply) {
  const std::string p = store_.def().preset;
  // A motif taken from a drawing has no preset to draw from, so setting changes leave it
  // untouched. A preset id found in neither table below is likewise kept as it is.
  if (p.empty()) return;
  if (const WexoPatternFills::Preset* preset = WexoPatternFills::presetForKey(p)) {
    chooseArtwork(*preset, apply);
    return;
  }
  for (const WexoHatchPresets::Preset& figure : WexoHatchPresets::all()) {
    if (figure.type == p) {
      chooseFigure(p, apply);
      return;
    }
  }
}

void WexoHatchPaletteModel::ensureHatchSwitchOn() {
  // Tests the user default itself, since other code may have written it, but changes it through
  // the shared state so that the published switches follow.
  if (!defaults_.get_bool(kBetaHatchFillKey, false)) beta_.setOn(kBetaHatchFillKey, true);
}

std::string WexoHatchPaletteModel::helpText() const {
  const WexoHatchDef& d = store_.def();
  // Tested before the selection, so a motif from the user's own drawing gets this text even while
  // a hatch is selected.
  if (d.preset.empty() && !d.markup.empty()) {
    return "The current hatch motif is a drawing of your own (set in Window \u25B8 Beta Tools). Clicking a figure "
           "above replaces it.";
  }
  if (store_.selection_is_hatch()) {
    return "A hatch is selected: clicking a figure or changing the color re-draws it right away. Spacing and angle "
           "live in Window \u25B8 Beta Tools \u25B8 Hatch Fill.";
  }
  return "Real vector tiles, trimmed to the shape's outline \u2014 one undo removes the whole fill. Spacing and "
         "angle live in Window \u25B8 Beta Tools \u25B8 Hatch Fill. Very small sizes on very large shapes are "
         "refused (too many tiles).";
}

namespace WexoHatchFillControls {

// A 12-unit dots figure reads "Dots, 12 × 12", three drawn objects "3 objects, 40 × 30", and a
// single object just its size.
std::string motifSummary(const WexoHatchStore& store) {
  const WexoHatchDef& d = store.def();
  if (d.markup.empty()) return "none yet";
  const std::string size = platform::format_fixed(d.w, 0) + " \u00D7 " + platform::format_fixed(d.h, 0);
  if (!d.preset.empty()) return WexoHatchPresets::label(d.preset) + ", " + size;
  if (d.count < 2) return size;
  return std::to_string(d.count) + " objects, " + size;
}

std::string spacingText(double spacing) { return spacing > 0 ? platform::format_fixed(spacing, 0) : "auto"; }
// The scale is a factor and is shown as a percentage: 1.5 gives "150%".
std::string sizeText(double scale) { return platform::format_fixed(scale * 100, 0) + "%"; }
std::string angleText(double angle) { return platform::format_fixed(angle, 0) + "\u00B0"; }

std::string helpText(const WexoHatchStore& store) {
  if (store.def().markup.empty()) return "Select the drawing you want repeated, then press the button above.";
  if (store.selection_is_hatch()) {
    return "Showing the selected hatch's own settings. Move Spacing / Size / Angle and it updates on the canvas "
           "(one undo step per change).";
  }
  return "Select one or more shapes and press Apply. Selecting a hatch afterwards brings its settings back here, "
         "ready to be adjusted.";
}

}  // namespace WexoHatchFillControls

}  // namespace brenlow
