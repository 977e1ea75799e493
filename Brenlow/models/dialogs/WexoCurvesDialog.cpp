/*
 * Keeps one working curve per band beside the opening configuration, which serves as the "before"
 * state and the target of Reset. Most edits change knots, clear the old validation sentence and
 * preview if previewing is on, and curve values reach the opener's closures only after validate()
 * passes. The grid's own edits record no undo step, so their caller must push one first; the
 * fields, Smooth, Auto, loading, Reset and the eyedroppers push their own. A selected knot is just
 * an index, so edits that replace curves drop it or look it up again.
 */
#include "Brenlow/models/dialogs/WexoCurvesDialog.h"

#include <algorithm>
#include <charconv>

#include "Brenlow/models/adjustments/WexoCurvesFile.h"
#include "Brenlow/models/adjustments/adjustment_validation.h"

namespace brenlow {

namespace {

// A decimal whole number with an optional sign, nothing else.
std::optional<std::int64_t> signed_whole(std::string_view text) {
  // from_chars reads a leading minus but not a plus, so one plus is taken off first.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty() || text.front() == '+') return std::nullopt;
  std::int64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Both checks are needed: "12x" parses as 12 but stops before the end, and a number too large
  // for 64 bits sets the error code.
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::string_view trimmed(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

// Empty pieces are dropped, so doubled spaces do no harm and "5:" yields a single part. The pieces
// are views into the text, which must outlive them.
std::vector<std::string_view> split(std::string_view text, char by) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (start <= text.size()) {
    // Without a further separator find returns npos, which min turns into the end of the text;
    // start then passes the size and ends the loop.
    const std::size_t end = std::min(text.find(by, start), text.size());
    if (end > start) parts.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

}  // namespace

// The later members read configuration_, not the parameter, which has been moved from by then.
// This relies on configuration_ being declared before bands_ and bandRows_.
WexoCurvesDialog::WexoCurvesDialog(WexoCurvesConfiguration configuration, Closures closures,
                                   std::optional<WexoLevelsCanvasPicker> canvasPicker)
    : configuration_(std::move(configuration)),
      closures_(std::move(closures)),
      bands_(configuration_.bands),
      bandRows_(levelsBands(configuration_.channelTitles)),
      eyedroppers_(std::move(canvasPicker)) {
  if (!bandRows_.empty()) selectedBand_ = bandRows_.front();
}

bool WexoCurvesDialog::bandIndexValid() const {
  return selectedBand_.index >= 0 && static_cast<std::size_t>(selectedBand_.index) < bands_.size();
}

// Without a valid band the identity curve stands in, so callers need no check of their own.
WexoCurve WexoCurvesDialog::currentKnots() const {
  return bandIndexValid() ? bands_[static_cast<std::size_t>(selectedBand_.index)] : identityCurve();
}

// Built from the opening configuration and not from bands_, so it stays put while the curve is
// edited.
WexoToneTable WexoCurvesDialog::beforeTable() const {
  const std::size_t index = static_cast<std::size_t>(std::max<std::int64_t>(selectedBand_.index, 0));
  if (selectedBand_.index < 0 || index >= configuration_.bands.size())
    return WexoToneTable(identityToneMap().begin(), identityToneMap().end());
  return curveTable(configuration_.bands[index]);
}

std::vector<std::uint32_t> WexoCurvesDialog::histogram() const {
  return curvesBandHistogram(static_cast<std::size_t>(std::max<std::int64_t>(selectedBand_.index, 0)),
                             normalizedHistogramBins(configuration_.histograms.bands), bands_);
}

// A result also proves that selectedKnot_ is set and within the current curve; the field setters
// rely on this when they dereference it.
std::optional<WexoCurvePoint> WexoCurvesDialog::readoutPoint() const {
  const WexoCurve knots = currentKnots();
  if (!selectedKnot_ || *selectedKnot_ >= knots.size()) return std::nullopt;
  return knots[*selectedKnot_];
}

void WexoCurvesDialog::appear(const platform::UserDefaults& defaults) {
  const bool neutral = std::all_of(configuration_.bands.begin(), configuration_.bands.end(),
                                   [](const WexoCurve& c) { return c == identityCurve(); });
  // The stored default replaces neutral curves only, so a dialog opened on curves that already do
  // something keeps them. It is applied without an undo step, so undo can't step back behind it.
  if (neutral) {
    if (auto stored = loadPresetValues(kPresetControl, kDefaultPresetName, defaults)) applyPreset(*stored, false);
  }
  const std::vector<WexoCurve> identities(bands_.size(), identityCurve());
  if (bands_ != identities && previewEnabled_) preview();
}

bool WexoCurvesDialog::validate() {
  return keep_check_sentence(values(), validationMessage_);
}

void WexoCurvesDialog::preview() {
  if (validate() && closures_.onPreview) closures_.onPreview(values());
}

// Shared last step of the knot edits on the selected band. It records no undo step, and without a
// valid band it does nothing.
void WexoCurvesDialog::setCurrentKnots(const WexoCurve& knots) {
  if (!bandIndexValid()) return;
  bands_[static_cast<std::size_t>(selectedBand_.index)] = knots;
  validationMessage_.reset();
  if (previewEnabled_) preview();
}

// Must run before the edit, since the snapshot holds the state to go back to. A new edit starts a
// new line of history, so the redo steps are dropped.
void WexoCurvesDialog::pushUndo() {
  undoStack_.push_back({bands_, selectedBand_.index});
  // Keeps the newest 64 snapshots: with 65 on the stack, the single oldest one goes.
  if (undoStack_.size() > kUndoLimit) undoStack_.erase(undoStack_.begin(), undoStack_.end() - kUndoLimit);
  redoStack_.clear();
}

void WexoCurvesDialog::select(std::optional<std::size_t> knot) { selectedKnot_ = knot; }

// The knot is found again by its input after the insertion, because its position in the curve
// isn't known beforehand. The result is that position, or -1 when no knot has this input.
std::int64_t WexoCurvesDialog::addKnot(std::int64_t input, std::int64_t output) {
  setCurrentKnots(addingCurveKnot(input, output, currentKnots()));
  const WexoCurve knots = currentKnots();
  selectedKnot_.reset();
  for (std::size_t i = 0; i < knots.size(); ++i)
    if (knots[i].input == input) selectedKnot_ = i;
  return selectedKnot_ ? static_cast<std::int64_t>(*selectedKnot_) : -1;
}

// The selection follows the first knot within one level of the requested input: for 100, a knot at
// 99, 100 or 101 counts. If none is that near, the given index stays selected.
std::int64_t WexoCurvesDialog::moveKnot(std::size_t index, std::int64_t input, std::int64_t output) {
  setCurrentKnots(movingCurveKnot(index, input, output, currentKnots()));
  const WexoCurve knots = currentKnots();
  selectedKnot_ = index;
  for (std::size_t i = 0; i < knots.size(); ++i) {
    if (std::abs(knots[i].input - input) <= 1) {
      selectedKnot_ = i;
      break;
    }
  }
  return static_cast<std::int64_t>(*selectedKnot_);
}

void WexoCurvesDialog::removeKnot(std::size_t index) {
  WexoCurve knots = currentKnots();
  // Two knots are the least this leaves. At that point, or with an index past the end, the curve
  // stays as it is, but the selection is still dropped.
  if (index < knots.size() && knots.size() > 2) knots.erase(knots.begin() + static_cast<std::ptrdiff_t>(index));
  setCurrentKnots(knots);
  selectedKnot_.reset();
}

void WexoCurvesDialog::applyPencil(const std::vector<std::uint8_t>& table) {
  if (table.size() != 256) return;
  WexoCurve knots;
  // A step of 17 divides 255 exactly, so the drawn table becomes 16 knots at 0, 17, 34 and so on
  // up to 255, with both ends included. The size check above keeps the last lookup in range.
  for (std::int64_t x = 0; x <= 255; x += 17) knots.push_back({x, table[static_cast<std::size_t>(x)]});
  setCurrentKnots(normalizedCurveKnots(knots));
  selectedKnot_.reset();
}

void WexoCurvesDialog::commitNumberText(std::string_view text, Field field) {
  const std::string_view number = trimmed(text);
  if (number.empty()) return;
  const std::optional<std::int64_t> value = signed_whole(number);
  if (!value) return;
  if (field == Field::input) {
    setSelectedInput(*value);
  } else {
    setSelectedOutput(*value);
  }
}

// The level is clamped before it is compared, so typing 300 for a knot already at 255 changes
// nothing and leaves no undo step.
void WexoCurvesDialog::setSelectedInput(std::int64_t level) {
  const std::optional<WexoCurvePoint> knot = readoutPoint();
  if (!knot) return;
  const std::int64_t input = std::clamp<std::int64_t>(level, 0, 255);
  if (input == knot->input) return;
  pushUndo();
  moveKnot(*selectedKnot_, input, std::clamp<std::int64_t>(knot->output, 0, 255));
}

void WexoCurvesDialog::setSelectedOutput(std::int64_t level) {
  const std::optional<WexoCurvePoint> knot = readoutPoint();
  if (!knot) return;
  const std::int64_t output = std::clamp<std::int64_t>(level, 0, 255);
  if (output == knot->output) return;
  pushUndo();
  // Moving to the knot's own input changes just the output; the clamp keeps that input in 0 to 255
  // as well.
  moveKnot(*selectedKnot_, std::clamp<std::int64_t>(knot->input, 0, 255), output);
}

void WexoCurvesDialog::smoothCurve() {
  pushUndo();
  setCurrentKnots(smoothedCurveKnots(currentKnots()));
  selectedKnot_.reset();
}

void WexoCurvesDialog::autoCurve() {
  pushUndo();
  // Auto works from the histograms the dialog was opened with, not from histogram(), which also
  // takes the current edits into account. A band without one gets 256 empty bins.
  const auto& histograms = configuration_.histograms.bands;
  const std::size_t index = static_cast<std::size_t>(std::max<std::int64_t>(selectedBand_.index, 0));
  const std::vector<std::uint32_t> histogram =
      selectedBand_.index >= 0 && index < histograms.size() ? histograms[index] : std::vector<std::uint32_t>(256, 0);
  setCurrentKnots(curvesAutoKnots(histogram, 1));
  selectedKnot_.reset();
}

void WexoCurvesDialog::selectBand(std::int64_t index) {
  if (index < 0 || static_cast<std::size_t>(index) >= bandRows_.size()) return;
  selectedBand_ = bandRows_[static_cast<std::size_t>(index)];
  // The index belonged to the previous band's curve and would point at an unrelated knot in this
  // one.
  selectedKnot_.reset();
}

void WexoCurvesDialog::setPreviewEnabled(bool on) {
  previewEnabled_ = on;
  closures_.previewSwitched(on, validationMessage_, [this] { preview(); });
}

// A snapshot is pushed before a gesture that may end up changing nothing, so a stack with entries
// isn't enough: one of them must differ from the current curves. undo() skips the equal ones, so
// the two agree.
bool WexoCurvesDialog::canUndo() const {
  return std::any_of(undoStack_.begin(), undoStack_.end(), [this](const auto& s) { return s.bands != bands_; });
}

bool WexoCurvesDialog::canRedo() const {
  return std::any_of(redoStack_.begin(), redoStack_.end(), [this](const auto& s) { return s.bands != bands_; });
}

void WexoCurvesDialog::undo() {
  while (!undoStack_.empty()) {
    WexoCurvesEditSnapshot snapshot = std::move(undoStack_.back());
    undoStack_.pop_back();
    // Passes over steps that would show no change. With snapshots A, B, B and current curves B,
    // both B entries are discarded, B goes to the redo stack and A is restored.
    if (snapshot.bands == bands_) continue;
    redoStack_.push_back({bands_, selectedBand_.index});
    restore(snapshot);
    return;
  }
}

void WexoCurvesDialog::redo() {
  while (!redoStack_.empty()) {
    WexoCurvesEditSnapshot snapshot = std::move(redoStack_.back());
    redoStack_.pop_back();
    if (snapshot.bands == bands_) continue;
    // Pushed directly, since pushUndo() would clear the redo steps that are still to come.
    undoStack_.push_back({bands_, selectedBand_.index});
    restore(snapshot);
    return;
  }
}

// Shared by undo and redo, which have already updated both stacks; nothing is recorded here.
void WexoCurvesDialog::restore(const WexoCurvesEditSnapshot& snapshot) {
  bands_ = snapshot.bands;
  if (snapshot.band >= 0 && static_cast<std::size_t>(snapshot.band) < bandRows_.size())
    selectedBand_ = bandRows_[static_cast<std::size_t>(snapshot.band)];
  selectedKnot_.reset();
  validationMessage_.reset();
  if (!previewEnabled_) return;
  // Identity curves leave the picture as it is, so the preview is taken off instead of being
  // computed with neutral values.
  if (isIdentityCurves(bands_)) {
    if (closures_.onResetPreview) closures_.onResetPreview();
  } else {
    preview();
  }
}

// Writes the form that applyPreset reads: knots (0,0), (128,140) and (255,255) in the first band
// become "b0" with the text "0:0 128:140 255:255".
WexoPresetValues WexoCurvesDialog::presetValues(const std::vector<WexoCurve>& bands) {
  WexoPresetValues values;
  for (std::size_t i = 0; i < bands.size(); ++i) {
    std::string text;
    for (const WexoCurvePoint& k : bands[i]) {
      if (!text.empty()) text += ' ';
      text += std::to_string(k.input) + ":" + std::to_string(k.output);
    }
    values.insert_or_assign("b" + std::to_string(i), WexoPresetValue(text));
  }
  return values;
}

// Works on a copy and skips whatever doesn't parse, so a damaged preset can't leave a band half
// changed. In "0:0 90:x 300:255" the middle piece is dropped and 300 is clamped to 255, which
// leaves the knots (0,0) and (255,255).
void WexoCurvesDialog::applyPreset(const WexoPresetValues& values, bool recordUndo) {
  std::vector<WexoCurve> next = bands_;
  bool replaced = false;
  for (std::size_t i = 0; i < next.size(); ++i) {
    auto found = values.find("b" + std::to_string(i));
    if (found == values.end()) continue;
    // A number's decimal text holds no input:output pair.
    if (found->second.is_number()) continue;
    const std::string& text = found->second.text();
    WexoCurve knots;
    for (std::string_view piece : split(text, ' ')) {
      const std::vector<std::string_view> parts = split(piece, ':');
      if (parts.size() != 2) continue;
      const auto input = signed_whole(parts[0]);
      const auto output = signed_whole(parts[1]);
      if (!input || !output) continue;
      knots.push_back({std::clamp<std::int64_t>(*input, 0, 255), std::clamp<std::int64_t>(*output, 0, 255)});
    }
    // With fewer than two usable knots the band keeps its present curve.
    if (knots.size() < 2) continue;
    next[i] = normalizedCurveKnots(knots);
    replaced = true;
  }
  // Leaving before pushUndo() keeps a preset that changes nothing out of the history.
  if (!replaced || next == bands_) return;
  if (recordUndo) pushUndo();
  bands_ = std::move(next);
  selectedKnot_.reset();
  validationMessage_.reset();
  if (previewEnabled_) preview();
}

void WexoCurvesDialog::loadCurves(const std::filesystem::path& path) {
  std::string error;
  const auto curves = WexoCurvesFile::read(path, &error);
  if (!curves) {
    validationMessage_ = error;
    return;
  }
  // Reached only after a successful read, so a failed load leaves the curves and the history
  // untouched.
  pushUndo();
  // Bands beyond the file's curves keep theirs, and surplus curves in the file are ignored.
  for (std::size_t i = 0; i < bands_.size() && i < curves->size(); ++i) bands_[i] = (*curves)[i];
  selectedKnot_.reset();
  validationMessage_.reset();
  if (previewEnabled_) preview();
}

void WexoCurvesDialog::saveCurves(const std::filesystem::path& path) {
  std::string error;
  if (WexoCurvesFile::write(path, bands_, &error)) {
    validationMessage_.reset();
  } else {
    validationMessage_ = error;
  }
}

void WexoCurvesDialog::confirm() {
  if (!validate() || !closures_.onApply) return;
  // A field still commits as the window closes; from here on the canvas
  // shows the applied result, not a preview laid over it.
  previewEnabled_ = false;
  closures_.onApply(values());
}

// With Alt held this is Reset, an undoable edit that leaves the dialog open. It returns to the
// opening curves, which need not be identity.
void WexoCurvesDialog::cancelOrReset() {
  if (!optionHeld_) {
    // Turned off before closing so that an edit committed late doesn't start another preview.
    previewEnabled_ = false;
    closures_.cancel();
    return;
  }
  pushUndo();
  bands_ = configuration_.bands;
  selectedKnot_.reset();
  validationMessage_.reset();
  if (!previewEnabled_) return;
  // The old preview comes off first; a new one follows only if the opening curves change
  // something.
  if (closures_.onResetPreview) closures_.onResetPreview();
  if (!isIdentityCurves(bands_)) preview();
}

void WexoCurvesDialog::disappear() { eyedroppers_.disarm(); }

void WexoCurvesDialog::selectEyedropper(LevelsEyedropper e) {
  // The handler holds a weak pointer and not `this`, so a click arriving after the dialog is
  // destroyed finds lock() empty and does nothing.
  std::weak_ptr<WexoCurvesDialog*> weak = self_;
  eyedroppers_.select(e, [weak](LevelsEyedropper armed, std::int64_t x, std::int64_t y) {
    if (auto self = weak.lock()) (*self)->pick(armed, x, y);
  });
}

bool WexoCurvesDialog::pick(LevelsEyedropper e, std::int64_t x, std::int64_t y) {
  const auto refuse = [this] { return eyedroppers_.refuse(); };
  const std::optional<skiabridge::WexoDivuzSample> s = eyedroppers_.sample(x, y);
  if (!s) return refuse();
  // Clamped before use as an unsigned count, so a negative channel count becomes 0 and not a huge
  // number.
  const std::size_t count = static_cast<std::size_t>(std::clamp(s->channelCount, 0, 8));
  const bool master = eyedroppers_.picker().hasMasterRow && bands_.size() > 1;
  using Pair = LevelsSampledBand;
  const std::vector<Pair> pairs = levelsSampledBands(bandRows_, master, count, bands_.size());
  // Refusals come before pushUndo(), so a failed pick adds no undo step.
  if (pairs.empty()) return refuse();
  std::int64_t sum = 0;
  for (const Pair& p : pairs) sum += s->channels[p.component];
  // Integer mean rounded to nearest, halves upward: values 10 and 21 give (2 * 31 + 2) / 4 = 16.
  const std::int64_t mean = (2 * sum + static_cast<std::int64_t>(pairs.size())) / (2 * static_cast<std::int64_t>(pairs.size()));
  pushUndo();
  // Each band gets a knot at its own sampled value. For gray, samples of 10 and 21 both map to 16,
  // which evens out the colour at that pixel. The bands are written directly because
  // setCurrentKnots() reaches the selected one alone and would preview at each step; here one
  // preview follows the loop.
  for (const Pair& p : pairs) {
    const std::int64_t value = s->channels[p.component];
    const std::int64_t output = e == LevelsEyedropper::black ? 0 : e == LevelsEyedropper::white ? 255 : mean;
    bands_[p.band] = addingCurveKnot(value, output, bands_[p.band]);
  }
  selectedKnot_.reset();
  validationMessage_.reset();
  if (previewEnabled_) preview();
  if (pickObserver_) pickObserver_();
  return true;
}

}  // namespace brenlow
