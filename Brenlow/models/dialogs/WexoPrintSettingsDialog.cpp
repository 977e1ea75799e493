/*
 * Holds the print settings in s_, derives the image's scale and place on the paper from them, and
 * exchanges them with the user defaults and named presets. Changes mostly pass through edit(),
 * which runs the reactions to centering, printer and CMYK, drops a preset that no longer matches,
 * and notifies the view. Positions are stored in inches and computed in points, 72 to the inch.
 * Changes to info_ are announced through onInfoEdited. done(), print() and saveAsPDF() write the
 * settings back before running their action; cancel() does not.
 */
#include "Brenlow/models/dialogs/WexoPrintSettingsDialog.h"

#include <algorithm>
#include <cmath>

#include "platform/numbers.h"
#include "platform/user_defaults.h"

namespace brenlow {

namespace {

// Half a point of tolerance, so that rounding error in an image that exactly fills the box does
// not count as clipping.
constexpr double kClipSlack = 0.5;

std::int64_t rounded_copies(double value) {
  if (!std::isfinite(value)) return 1;
  // The clamp to 1e15 keeps llround within 64 bits. 2.5 gives 3 copies, -4 gives 1.
  return std::max<std::int64_t>(1, static_cast<std::int64_t>(std::llround(std::clamp(value, -1e15, 1e15))));
}

// NaN and infinities become 100 percent before the clamp, which would let NaN through; 0.2 becomes
// 1 and 5000 becomes 1000.
double clamped_scale(double percent) { return std::isfinite(percent) ? std::clamp(percent, 1.0, 1000.0) : 100.0; }

// The printer is compared explicitly, so changing the printer alone counts as a change in edit().
bool same_settings(const WexoPrintPreset& a, const WexoPrintPreset& b) {
  return a.hasSameSettings(b) && a.printerName == b.printerName;
}

}  // namespace

WexoPrintSettingsDialog::WexoPrintSettingsDialog(platform::UserDefaults& defaults, Inputs inputs, WexoPrintInfo info,
                                                 Hooks hooks)
    : defaults_(defaults), inputs_(std::move(inputs)), info_(std::move(info)), hooks_(std::move(hooks)) {
  // At least one pixel each way and a positive resolution, because sizes are divided by dpi and
  // entered sizes by the natural size. The negated test below also replaces a NaN dpi.
  inputs_.cols = std::max<std::int64_t>(inputs_.cols, 1);
  inputs_.rows = std::max<std::int64_t>(inputs_.rows, 1);
  if (!(inputs_.dpi > 0)) inputs_.dpi = 72;
  const WexoStoredPrintSettings stored = readStoredPrintSettings(defaults_);
  s_.copies = stored.copies;
  s_.scaleToFit = stored.scaleToFit;
  s_.scalePercent = stored.scalePercent > 0 ? stored.scalePercent : 100;
  s_.centered = stored.centered;
  s_.topInches = stored.topInches;
  s_.leftInches = stored.leftInches;
  s_.unit = stored.unit;
  // Orientation and printer come from the print info, not from the stored settings.
  s_.landscape = info_.landscape;
  s_.printerName = info_.printerName;
  s_.cornerCrop = stored.marks.crop;
  s_.registration = stored.marks.registration;
  s_.labels = stored.marks.label;
  s_.convert16To8 = stored.convert16To8;
  s_.convertToCMYK = stored.convertToCMYK;
  colour_bars_ = stored.marks.colourBars;
  if (hooks_.printerNames) printer_names_ = hooks_.printerNames();
  // The names must be loaded before the remembered selection is looked up: a preset that is no
  // longer listed is not selected. Selecting it here does not apply its settings.
  reloadPresetNames();
  const std::string selected = defaults_.get_string(kPrintPresetSelectedKey, "");
  for (const std::string& name : preset_names_)
    if (!selected.empty() && name == selected) preset_selection_ = "p:" + selected;
}

// ---- Derived values ----

std::array<double, 2> WexoPrintSettingsDialog::paperPoints() const { return orientedPaper(info_, s_.landscape); }

WexoPrintRect WexoPrintSettingsDialog::imageableRect() const { return orientedImageable(info_, s_.landscape); }

WexoPrintRect WexoPrintSettingsDialog::printableBox() const {
  return printableBoxTopLeft(paperPoints(), imageableRect());
}

std::array<double, 2> WexoPrintSettingsDialog::naturalSize() const {
  return naturalPrintSize(inputs_.cols, inputs_.rows, inputs_.dpi);
}

bool WexoPrintSettingsDialog::marksEnabled() const { return previewMarks().any(); }

WexoPrintMarks WexoPrintSettingsDialog::previewMarks() const {
  return {s_.cornerCrop, s_.registration, colour_bars_, s_.labels};
}

// A factor, where 1 is 100 percent: a fixed 50 percent gives 0.5, with 0.01 as the floor. The fit
// is recomputed on each call, so it follows changes of paper, orientation and marks.
double WexoPrintSettingsDialog::effectiveScale() const {
  if (!s_.scaleToFit) return std::max(s_.scalePercent / 100, 0.01);
  const WexoPrintRect box = printableBox();
  return printFitScale(naturalSize(), box.width, box.height, marksEnabled());
}

// The offset is x then y, in points from the top-left of the printable box. Centered in a box 540
// wide, an image 400 wide at scale 0.5 starts at (540 - 200) / 2 = 170; an image larger than the
// box gets a negative offset.
std::array<double, 2> WexoPrintSettingsDialog::imageOffset() const {
  if (!s_.centered) return {s_.leftInches * 72, s_.topInches * 72};
  const WexoPrintRect box = printableBox();
  const std::array<double, 2> n = naturalSize();
  const double scale = effectiveScale();
  return {(box.width - n[0] * scale) / 2, (box.height - n[1] * scale) / 2};
}

WexoPrintRect WexoPrintSettingsDialog::imageRect() const {
  const WexoPrintRect box = printableBox();
  const std::array<double, 2> offset = imageOffset();
  const std::array<double, 2> n = naturalSize();
  const double scale = effectiveScale();
  // Adding the box origin turns the box-relative offset into a position on the paper.
  return {box.x + offset[0], box.y + offset[1], n[0] * scale, n[1] * scale};
}

bool WexoPrintSettingsDialog::imageIsClipped() const {
  const WexoPrintRect box = printableBox();
  const std::array<double, 2> offset = imageOffset();
  const std::array<double, 2> n = naturalSize();
  const double w = n[0] * effectiveScale(), h = n[1] * effectiveScale();
  // An edge 0.3 pt outside the box passes; one 1 pt outside counts as clipped.
  return offset[0] < -kClipSlack || offset[1] < -kClipSlack || offset[0] + w > box.width + kClipSlack ||
         offset[1] + h > box.height + kClipSlack;
}

std::string WexoPrintSettingsDialog::sizeLabel() const {
  const WexoPrintUnitInfo& unit = printUnitInfo(s_.unit);
  const double scale = effectiveScale();
  // Pixels over dpi give inches, then the unit and scale apply: 1800 pixels at 300 dpi and scale
  // 0.5 show as 3.00 in inches.
  const double w = static_cast<double>(inputs_.cols) / inputs_.dpi * unit.perInch * scale;
  const double h = static_cast<double>(inputs_.rows) / inputs_.dpi * unit.perInch * scale;
  return platform::format_fixed(w, 2) + " " + unit.abbreviation + " \u00d7 " + platform::format_fixed(h, 2) + " " +
         unit.abbreviation;
}

std::string WexoPrintSettingsDialog::resolutionCaption() const {
  const double scale = effectiveScale();
  // Shrinking packs the pixels closer: 300 dpi at scale 0.5 prints at 600 PPI.
  return "Print Resolution: " + platform::format_fixed(scale > 0 ? inputs_.dpi / scale : inputs_.dpi, 0) + " PPI";
}

// ---- Fields ----

double WexoPrintSettingsDialog::topField() const { return imageOffset()[1] / 72 * printUnitInfo(s_.unit).perInch; }

// Shows the derived offset, so while centering is on the field follows the computed position
// rather than the stored leftInches.
double WexoPrintSettingsDialog::leftField() const { return imageOffset()[0] / 72 * printUnitInfo(s_.unit).perInch; }

double WexoPrintSettingsDialog::scaleField() const { return s_.scaleToFit ? effectiveScale() * 100 : s_.scalePercent; }

double WexoPrintSettingsDialog::heightField() const {
  return static_cast<double>(inputs_.rows) / inputs_.dpi * printUnitInfo(s_.unit).perInch * effectiveScale();
}

double WexoPrintSettingsDialog::widthField() const {
  return static_cast<double>(inputs_.cols) / inputs_.dpi * printUnitInfo(s_.unit).perInch * effectiveScale();
}

// Runs one change and then its consequences. Snapshots taken beforehand decide which reactions
// run, so setting a value to what it already was triggers none of them, though the view is still
// notified.
template <class Edit>
void WexoPrintSettingsDialog::edit(Edit&& change) {
  const WexoPrintPreset before = currentSettings();
  const bool was_centered = s_.centered;
  const std::string old_printer = s_.printerName;
  const bool was_cmyk = s_.convertToCMYK;
  change();
  // Reactions run before the settings are compared, because centerChanged() can itself rewrite the
  // position.
  if (s_.centered != was_centered) centerChanged();
  if (s_.printerName != old_printer) printerChanged();
  if (s_.convertToCMYK != was_cmyk) {
    // A single plate is shown just while converting to CMYK, so it is cleared before the preview
    // is rendered again.
    if (!s_.convertToCMYK) preview_plate_ = -1;
    refreshPreview();
  }
  // While a preset is being applied the settings pass through mixed states, which must not turn
  // the selection to "custom".
  if (!applying_preset_ && !same_settings(before, currentSettings())) settingsDidChange();
  notify();
}

void WexoPrintSettingsDialog::enterTop(double value) {
  // An unusable number changes nothing, but the view is notified so that it can show the stored
  // value again.
  if (!std::isfinite(value)) return notify();
  edit([&] { s_.topInches = value / printUnitInfo(s_.unit).perInch; });
}

void WexoPrintSettingsDialog::enterLeft(double value) {
  if (!std::isfinite(value)) return notify();
  edit([&] { s_.leftInches = value / printUnitInfo(s_.unit).perInch; });
}

// Needs no finite test of its own, since clamped_scale() turns such input into 100.
void WexoPrintSettingsDialog::enterScale(double value) {
  edit([&] { s_.scalePercent = clamped_scale(value); });
}

void WexoPrintSettingsDialog::enterHeight(double value) {
  const double natural = static_cast<double>(inputs_.rows) / inputs_.dpi;
  const double entered = value / printUnitInfo(s_.unit).perInch;
  if (!(natural > 0) || !(entered > 0) || !std::isfinite(entered)) return notify();
  // Height has no setting of its own; it becomes a scale, and the width follows. 3000 rows at 300
  // dpi are 10 inches, so entering 5 inches gives 50 percent.
  edit([&] { s_.scalePercent = clamped_scale(entered / natural * 100); });
}

void WexoPrintSettingsDialog::enterWidth(double value) {
  const double natural = static_cast<double>(inputs_.cols) / inputs_.dpi;
  const double entered = value / printUnitInfo(s_.unit).perInch;
  if (!(natural > 0) || !(entered > 0) || !std::isfinite(entered)) return notify();
  // Writes the same scale as enterHeight(), so whichever was entered last decides.
  edit([&] { s_.scalePercent = clamped_scale(entered / natural * 100); });
}

void WexoPrintSettingsDialog::enterCopies(double value) {
  edit([&] { s_.copies = rounded_copies(value); });
}

void WexoPrintSettingsDialog::setScaleToFit(bool on) {
  // scalePercent is left alone, so switching the fit off brings back the earlier percentage.
  edit([&] { s_.scaleToFit = on; });
}

void WexoPrintSettingsDialog::setCentered(bool on) {
  edit([&] { s_.centered = on; });
}

void WexoPrintSettingsDialog::setUnit(WexoPrintUnit unit) {
  // Positions are kept in inches, so a new unit changes the numbers shown and not the layout.
  edit([&] { s_.unit = printUnitFromIndex(static_cast<std::int64_t>(unit)); });
}

void WexoPrintSettingsDialog::setLandscape(bool landscape) {
  edit([&] {
    s_.landscape = landscape;
    info_.landscape = landscape;
  });
  // The owner is told after both copies of the orientation agree. The second notify is needed
  // because edit() sent its own before geom_tick_ moved.
  if (hooks_.onInfoEdited) hooks_.onInfoEdited();
  ++geom_tick_;
  notify();
}

void WexoPrintSettingsDialog::setPrinterName(const std::string& name) {
  edit([&] { s_.printerName = name; });
}

void WexoPrintSettingsDialog::setCornerCrop(bool on) {
  edit([&] { s_.cornerCrop = on; });
}

void WexoPrintSettingsDialog::setRegistration(bool on) {
  edit([&] { s_.registration = on; });
}

void WexoPrintSettingsDialog::setLabels(bool on) {
  edit([&] { s_.labels = on; });
}

void WexoPrintSettingsDialog::setConvert16To8(bool on) {
  edit([&] { s_.convert16To8 = on; });
}

void WexoPrintSettingsDialog::setConvertToCMYK(bool on) {
  edit([&] { s_.convertToCMYK = on; });
}

// ---- Reactions ----

void WexoPrintSettingsDialog::centerChanged() {
  // A flag for one use, set by applyPreset(): the preset brings its own position, which must not
  // be overwritten below.
  if (suppress_center_side_effect_) {
    suppress_center_side_effect_ = false;
    return;
  }
  // During a drag the position has already been written by dragImage(), so it is not computed
  // again.
  if (s_.centered || drag_anchor_) return;
  const WexoPrintRect box = printableBox();
  const std::array<double, 2> n = naturalSize();
  const double scale = effectiveScale();
  // Freezes the centered place as a fixed one, so switching centering off does not move the image.
  // With 144 pt of free height the top becomes 144 / 2 / 72 = 1 inch.
  s_.topInches = (box.height - n[1] * scale) / 2 / 72;
  s_.leftInches = (box.width - n[0] * scale) / 2 / 72;
}

void WexoPrintSettingsDialog::printerChanged() {
  // An unknown printer stays in s_ but does not reach info_, so the paper geometry keeps its
  // previous printer.
  if (!hooks_.printerExists || !hooks_.printerExists(s_.printerName)) return;
  info_.printerName = s_.printerName;
  if (hooks_.onInfoEdited) hooks_.onInfoEdited();
  ++geom_tick_;
}

void WexoPrintSettingsDialog::togglePreviewPlate(std::int64_t plate) {
  // Choosing the plate already shown returns to -1, meaning no single plate.
  preview_plate_ = preview_plate_ == plate ? -1 : plate;
  refreshPreview();
  notify();
}

void WexoPrintSettingsDialog::refreshPreview() {
  std::string error;
  preview_ = hooks_.previewImage ? hooks_.previewImage(s_.convertToCMYK, preview_plate_, &error) : nullptr;
  // The serial grows even when no image came back, so each refresh can be told from the one
  // before. An error text is reported just when the image is missing.
  ++preview_serial_;
  if (!preview_ && !error.empty()) report(error);
}

void WexoPrintSettingsDialog::dragImage(bool ended, double dx, double dy) {
  if (!drag_anchor_) {
    // The anchor has to be set before centering is switched off, because centerChanged() looks at
    // it to leave the position alone.
    drag_anchor_ = imageOffset();
    const std::array<double, 2> anchor = *drag_anchor_;
    edit([&] {
      s_.topInches = anchor[1] / 72;
      s_.leftInches = anchor[0] / 72;
      s_.centered = false;
    });
  }
  const std::array<double, 2> anchor = *drag_anchor_;
  if (std::isfinite(dx) && std::isfinite(dy)) {
    edit([&] {
      // dx and dy are the whole distance since the drag began, not steps, as they are added to the
      // fixed anchor: from 36 pt, a dx of 36 gives 1 inch.
      s_.leftInches = (dx + anchor[0]) / 72;
      s_.topInches = (dy + anchor[1]) / 72;
    });
  }
  // The anchor is cleared even if the last movement was not finite, so the next drag starts from
  // the current place.
  if (ended) drag_anchor_.reset();
  notify();
}

// ---- Buttons ----

void WexoPrintSettingsDialog::pageSetup() {
  if (hooks_.onPageSetup) hooks_.onPageSetup();
  // Raised whether or not the hook changed the paper.
  ++geom_tick_;
  notify();
}

// The dialog may be gone once its closing action returns: each button runs
// a copy of its action, as its last step.
void WexoPrintSettingsDialog::cancel() {
  const std::function<void()> close = hooks_.onClose;
  if (close) close();
}

void WexoPrintSettingsDialog::done() {
  const std::function<void()> close = hooks_.onClose;
  persistSettings();
  if (close) close();
}

void WexoPrintSettingsDialog::print() {
  const std::function<void()> run = hooks_.onPrint;
  // Saved first, so that the print action finds the current settings in the defaults and in info_.
  persistSettings();
  if (run) run();
}

void WexoPrintSettingsDialog::saveAsPDF() {
  const std::function<void()> run = hooks_.onSaveAsPDF;
  persistSettings();
  if (run) run();
}

void WexoPrintSettingsDialog::persistSettings() {
  // Reads the stored record again and overwrites the dialog's own fields, so the rest, such as the
  // colour bars, survives.
  WexoStoredPrintSettings stored = readStoredPrintSettings(defaults_);
  stored.copies = std::max<std::int64_t>(1, s_.copies);
  stored.scaleToFit = s_.scaleToFit;
  stored.scalePercent = s_.scalePercent;
  stored.centered = s_.centered;
  stored.topInches = s_.topInches;
  stored.leftInches = s_.leftInches;
  stored.unit = s_.unit;
  stored.convert16To8 = s_.convert16To8;
  stored.convertToCMYK = s_.convertToCMYK;
  stored.marks.crop = s_.cornerCrop;
  stored.marks.registration = s_.registration;
  stored.marks.label = s_.labels;
  storePrintSettings(defaults_, stored);
  info_.landscape = s_.landscape;
  // One centering choice drives both axes.
  info_.centredHorizontally = s_.centered;
  info_.centredVertically = s_.centered;
  info_.copies = stored.copies;
  if (hooks_.onInfoEdited) hooks_.onInfoEdited();
}

// ---- Presets ----

WexoPrintPreset WexoPrintSettingsDialog::currentSettings() const {
  WexoPrintPreset p;
  p.name = "";
  // Without a printer name the preset's printer stays unset, and applyPreset() then keeps the
  // current printer.
  if (!s_.printerName.empty()) p.printerName = s_.printerName;
  p.copies = s_.copies;
  p.landscape = s_.landscape;
  p.scaleToFitMedia = s_.scaleToFit;
  p.scalePercent = s_.scalePercent;
  p.centered = s_.centered;
  p.posTopInches = s_.topInches;
  p.posLeftInches = s_.leftInches;
  p.unitIndex = static_cast<std::int64_t>(s_.unit);
  p.cornerCropMarks = s_.cornerCrop;
  p.registrationMarks = s_.registration;
  p.labels = s_.labels;
  p.convert16BitTo8Bit = s_.convert16To8;
  p.convertToCMYK = s_.convertToCMYK;
  return p;
}

void WexoPrintSettingsDialog::settingsDidChange() {
  // A preset selection is "p:" followed by its name, so "p:Draft" means the preset Draft. Any
  // other selection has nothing to fall away from.
  if (preset_selection_.rfind("p:", 0) != 0) return;
  const std::optional<WexoPrintPreset> stored = WexoPrintPresetStore::preset(defaults_, preset_selection_.substr(2));
  // Settings equal to the stored preset keep it selected. After the change to "custom", restoring
  // the old values does not select it again.
  if (stored && stored->hasSameSettings(currentSettings())) return;
  preset_selection_ = "custom";
  defaults_.set(kPrintPresetSelectedKey, "");
}

void WexoPrintSettingsDialog::choosePreset(const std::string& value) {
  const std::string from = preset_selection_;
  preset_selection_ = value;
  presetSelectionChanged(from, value);
  notify();
}

// "save" and "delete" are menu actions rather than selections, so both put another value into
// preset_selection_; `from` tells which preset they concern.
void WexoPrintSettingsDialog::presetSelectionChanged(const std::string& from, const std::string& to) {
  if (to == "save") {
    // Restored before the prompt, so cancelling it leaves the earlier selection in place.
    preset_selection_ = from;
    promptSavePreset(from);
    return;
  }
  if (to == "delete") {
    preset_selection_ = "custom";
    if (from.rfind("p:", 0) == 0) {
      std::string error;
      if (!WexoPrintPresetStore::remove(defaults_, from.substr(2), &error)) report(error);
      // The list is read again whether or not the removal worked, so it shows what is really
      // stored.
      reloadPresetNames();
    }
    defaults_.set(kPrintPresetSelectedKey, "");
    return;
  }
  if (to.rfind("p:", 0) != 0) {
    defaults_.set(kPrintPresetSelectedKey, "");
    return;
  }
  const std::string name = to.substr(2);
  const std::optional<WexoPrintPreset> preset = WexoPrintPresetStore::preset(defaults_, name);
  // A preset that has gone applies nothing and leaves the settings as they were.
  if (!preset) {
    preset_selection_ = "custom";
    return;
  }
  applyPreset(*preset);
  defaults_.set(kPrintPresetSelectedKey, name);
}

void WexoPrintSettingsDialog::promptSavePreset(const std::string& previous) {
  if (!hooks_.askPresetName) return;
  const std::string proposed = previous.rfind("p:", 0) == 0 ? previous.substr(2) : std::string();
  const std::optional<std::string> typed = hooks_.askPresetName(proposed);
  if (!typed) return;
  // Blanks around the name are cut, so "  Draft " is saved as "Draft"; a name made of blanks alone
  // acts like a cancel.
  const std::size_t first = typed->find_first_not_of(" \t\r\n\v\f");
  if (first == std::string::npos) return;
  const std::size_t last = typed->find_last_not_of(" \t\r\n\v\f");
  const std::string name = typed->substr(first, last - first + 1);
  WexoPrintPreset preset = currentSettings();
  preset.name = name;
  std::string error;
  // The selection moves to the new name after the store accepts it; a failure is reported and the
  // earlier selection stays.
  if (!WexoPrintPresetStore::upsert(defaults_, preset, &error)) {
    report(error);
    return;
  }
  reloadPresetNames();
  preset_selection_ = "p:" + name;
  defaults_.set(kPrintPresetSelectedKey, name);
}

void WexoPrintSettingsDialog::applyPreset(const WexoPrintPreset& preset) {
  applying_preset_ = true;
  // Set just when centering will differ, since otherwise centerChanged() does not run to use it
  // up.
  if (preset.centered != s_.centered) suppress_center_side_effect_ = true;
  // A preset naming a printer that does not exist here keeps the current one and still applies its
  // other settings.
  if (preset.printerName && *preset.printerName != s_.printerName && hooks_.printerExists &&
      hooks_.printerExists(*preset.printerName)) {
    edit([&] { s_.printerName = *preset.printerName; });
  }
  edit([&] { s_.copies = std::max<std::int64_t>(1, preset.copies); });
  // Set outside edit(), because a new orientation also needs the hook and the geometry tick; the
  // edit below notifies the view.
  if (preset.landscape != s_.landscape) {
    s_.landscape = preset.landscape;
    info_.landscape = preset.landscape;
    if (hooks_.onInfoEdited) hooks_.onInfoEdited();
    ++geom_tick_;
  }
  // One edit for the whole group, so the reactions see the finished settings and the view is
  // notified once for them.
  edit([&] {
    s_.scaleToFit = preset.scaleToFitMedia;
    s_.scalePercent = clamped_scale(preset.scalePercent);
    s_.centered = preset.centered;
    s_.topInches = preset.posTopInches;
    s_.leftInches = preset.posLeftInches;
    s_.unit = printUnitFromIndex(preset.unitIndex);
    s_.cornerCrop = preset.cornerCropMarks;
    s_.registration = preset.registrationMarks;
    s_.labels = preset.labels;
    s_.convert16To8 = preset.convert16BitTo8Bit;
    s_.convertToCMYK = preset.convertToCMYK;
  });
  // Both flags must be down again, or later changes by the user would skip the preset comparison
  // or the centering reaction.
  applying_preset_ = false;
  suppress_center_side_effect_ = false;
}

void WexoPrintSettingsDialog::reloadPresetNames() {
  preset_names_.clear();
  for (const WexoPrintPreset& preset : WexoPrintPresetStore::loadAll(defaults_)) preset_names_.push_back(preset.name);
}

void WexoPrintSettingsDialog::report(const std::string& sentence) {
  if (hooks_.reportError) hooks_.reportError(sentence);
}

void WexoPrintSettingsDialog::notify() {
  if (changed) changed();
}

}  // namespace brenlow
