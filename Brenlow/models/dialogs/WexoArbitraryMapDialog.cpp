/*
 * Edits a set of tone maps in current_, while configuration_ stays as opened for Reset. Drawing,
 * smoothing, resetting a band and loading first compute a result: a failure records its sentence
 * and leaves current_ alone, while success replaces the maps, clears the sentence and goes on to
 * pushPreview. Validation stands before both onPreview and onApply, so those closures receive only
 * maps that passed it.
 */
#include "Brenlow/models/dialogs/WexoArbitraryMapDialog.h"

#include <string_view>

#include "platform/atomic_file.h"

namespace brenlow {

namespace {

bool all_identity(const WexoAdjArbitraryMaps& maps) { return maps == WexoAdjArbitraryMaps::identity(); }

std::string unreadable(const std::filesystem::path& path) {
  return "\u201c" + path.filename().string() + "\u201d could not be read.";
}

}  // namespace

// current_ is copied from the member, since the parameter has been moved from by then. This relies
// on configuration_ being declared before current_.
WexoArbitraryMapDialog::WexoArbitraryMapDialog(WexoArbitraryMapConfiguration configuration, Closures closures)
    : configuration_(std::move(configuration)), closures_(std::move(closures)), current_(configuration_) {}

const std::vector<std::string>& WexoArbitraryMapDialog::footerButtons() {
  static const std::vector<std::string> titles{"Load...", "Save...", "Reset", "Smooth"};
  return titles;
}

std::vector<std::string> WexoArbitraryMapDialog::channelTitles() const {
  if (current_.showsColorBands) return {"Master", "Red", "Green", "Blue"};
  return {"Master"};
}

// Either outcome rewrites validationMessage_, so a pass also removes an older sentence.
bool WexoArbitraryMapDialog::validateCurrent() {
  std::string sentence;
  if (!current_.maps.validate(&sentence)) {
    validationMessage_ = sentence;
    return false;
  }
  validationMessage_.reset();
  return true;
}

void WexoArbitraryMapDialog::pushPreview() {
  // The switch is tested first: with Preview off the maps are not validated and the sentence stays
  // as it was.
  if (previewEnabled_ && validateCurrent() && closures_.onPreview) closures_.onPreview({current_.maps});
}

void WexoArbitraryMapDialog::selectBandIndex(std::int64_t index) {
  // Tested before the cast, so an index such as 4 does not become a band that does not exist.
  if (index < 0 || index > 3) return;
  selectBand(static_cast<ArbitraryMapPanelBand>(index));
}

void WexoArbitraryMapDialog::selectBand(ArbitraryMapPanelBand band) {
  current_.selectedBand = band;
  // The count starts again when another band is chosen, and likewise after a band's reset or a
  // load.
  current_.smoothCount = 0;
}

void WexoArbitraryMapDialog::updateLevels(std::optional<ArbitraryMapPoint> point) {
  if (point) {
    current_.xLevel = point->x;
    current_.yLevel = point->y;
  } else {
    current_.xLevel.reset();
    current_.yLevel.reset();
  }
}

void WexoArbitraryMapDialog::drawCanvasLine(ArbitraryMapCanvasPoint from, ArbitraryMapCanvasPoint to) {
  std::string sentence;
  // Works on a copy and returns it, so a refused segment leaves the drawn map and the preview
  // untouched.
  std::optional<WexoArbitraryMapConfiguration> next = current_.applyingPencilSegment(from, to, &sentence);
  if (!next) return fail(sentence);
  current_ = std::move(*next);
  validationMessage_.reset();
  pushPreview();
}

void WexoArbitraryMapDialog::setPreviewEnabled(bool enabled) {
  previewEnabled_ = enabled;
  if (!enabled) {
    validationMessage_.reset();
    if (closures_.onResetPreview) closures_.onResetPreview();
    return;
  }
  if (validateCurrent() && closures_.onPreview) closures_.onPreview({current_.maps});
}

void WexoArbitraryMapDialog::apply() {
  // Does not depend on the Preview switch; invalid maps leave their sentence and nothing is
  // applied.
  if (validateCurrent() && closures_.onApply) closures_.onApply({current_.maps});
}

void WexoArbitraryMapDialog::cancelOrReset() {
  if (!optionHeld_) {
    if (closures_.onResetPreview) closures_.onResetPreview();
    if (closures_.onCancel) closures_.onCancel();
    return;
  }
  // Brings back the whole opening configuration, including the selected band and smooth count, not
  // just the maps.
  current_ = configuration_;
  validationMessage_.reset();
  // Switching Preview off has already withdrawn the preview, so there is nothing to refresh.
  if (!previewEnabled_) return;
  if (closures_.onResetPreview) closures_.onResetPreview();
  // Identity maps change no tone, so withdrawing the preview already shows the right result; only
  // other opening maps are sent again.
  if (!all_identity(current_.maps) && validateCurrent() && closures_.onPreview) closures_.onPreview({current_.maps});
}

void WexoArbitraryMapDialog::resetSelectedBand() {
  const std::vector<std::uint8_t> identity(identityToneMap().begin(), identityToneMap().end());
  std::string sentence;
  // Only the selected band is replaced; edits to the other bands stay.
  std::optional<WexoAdjArbitraryMaps> maps = current_.maps.replacingMap(identity, current_.selectedBand, &sentence);
  if (!maps) return fail(sentence);
  current_.maps = std::move(*maps);
  current_.smoothCount = 0;
  validationMessage_.reset();
  pushPreview();
}

void WexoArbitraryMapDialog::smoothSelectedBand() {
  std::string sentence;
  std::optional<WexoArbitraryMapConfiguration> next = current_.smoothed(&sentence);
  if (!next) return fail(sentence);
  current_ = std::move(*next);
  validationMessage_.reset();
  pushPreview();
}

void WexoArbitraryMapDialog::loadMapFile(const std::filesystem::path& path) {
  std::vector<std::uint8_t> bytes;
  // A failed read gets one general sentence naming the file, while bytes that were read but
  // refused get the parser's own.
  if (!platform::read_file(path, &bytes, nullptr, kMaxMapFileBytes)) return fail(unreadable(path));
  std::string sentence;
  std::optional<WexoAdjArbitraryMaps> maps = WexoAdjArbitraryMaps::fromFileData(bytes, current_.showsColorBands, &sentence);
  if (!maps) return fail(sentence);
  current_.maps = std::move(*maps);
  current_.smoothCount = 0;
  validationMessage_.reset();
  pushPreview();
}

void WexoArbitraryMapDialog::saveMapFile(const std::filesystem::path& path) {
  // The view passed to the writer borrows this buffer without copying, so it must live until the
  // write returns.
  const std::vector<std::uint8_t> bytes = current_.maps.fileData();
  std::string sentence;
  if (!platform::write_file_atomically(
          path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), &sentence, platform::kUserFileMode))
    return fail(sentence.empty() ? "\u201c" + path.filename().string() + "\u201d could not be saved." : sentence);
  // Saving changes no map, so no preview follows; only an old sentence is cleared.
  validationMessage_.reset();
}

}  // namespace brenlow
