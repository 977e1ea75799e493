/*
 * Counts the histograms of the bound document's composite and formats the statistics of one of
 * them as text. refreshForced() does the counting: it derives titles and a first channel from the
 * mode, asks for all channels at once and publishes titles before bins. The view then reads one
 * band through clampedBand() and currentBins(), which tolerate a pick or a bin list that does not
 * fit the titles.
 */
#include "Brenlow/doc-manager/WexoHistogramVM.h"

#include <algorithm>

#include "Brenlow/doc-manager/WexoWindowSession.h"
#include "Brenlow/models/adjustments/adjustment_records.h"
#include "Brenlow/models/window-controller/WexoAdjustCommands.h"
#include "SkiaBridge/raster-facade/raster_session.h"
#include "SkiaBridge/raster-facade/selection_job.h"
#include "SkiaBridge/raster-facade/tonal_previews.h"

namespace brenlow {

namespace {

constexpr int kBitmapMode = 0, kIndexedMode = 2, kRGBMode = 3, kCMYKMode = 4;

const std::vector<std::vector<std::uint32_t>>& zero_histograms() {
  static const std::vector<std::vector<std::uint32_t>> zeros{std::vector<std::uint32_t>(256, 0)};
  return zeros;
}

}  // namespace

std::string fixedPointText(std::int64_t hundredths) {
  const bool negative = hundredths < 0;
  // Negating in unsigned arithmetic gives the right magnitude even for the smallest 64-bit value,
  // which has no positive counterpart.
  const std::uint64_t magnitude = negative ? 0ULL - static_cast<std::uint64_t>(hundredths) : static_cast<std::uint64_t>(hundredths);
  std::string fraction = std::to_string(magnitude % 100);
  // Pads the fraction: 1205 leaves 5, which must read "12.05" and not "12.5".
  if (fraction.size() < 2) fraction.insert(0, "0");
  return (negative ? "-" : "") + std::to_string(magnitude / 100) + "." + fraction;
}

WexoHistogramStatisticsText histogramStatisticsText(const std::vector<std::uint32_t>& bins) {
  // Bins past the 256th are ignored, and a shorter list is taken as it is.
  std::vector<std::uint64_t> counts(bins.begin(), bins.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(bins.size(), 256)));
  const std::map<std::string, std::uint64_t> stats = skiabridge::tone_histogram_statistics(counts, -1);
  WexoHistogramStatisticsText text;
  auto found = [&](const char* key) { return stats.find(key); };
  // Mean and deviation arrive in hundredths, so 12750 reads "127.50"; the median is a whole bin
  // number. A missing key leaves its text empty, except the pixel total, which becomes "0".
  if (auto it = found("mean"); it != stats.end()) text.mean = fixedPointText(static_cast<std::int64_t>(it->second));
  if (auto it = found("stdDev"); it != stats.end()) text.stdDev = fixedPointText(static_cast<std::int64_t>(it->second));
  if (auto it = found("median"); it != stats.end()) text.median = std::to_string(it->second);
  auto total = found("total");
  text.pixels = std::to_string(total == stats.end() ? 0 : total->second);
  return text;
}

WexoHistogramChannels histogramChannels(int mode, std::int64_t channelCount) {
  WexoHistogramChannels out;
  if (mode == kBitmapMode || mode == kIndexedMode) return out;
  std::optional<WexoLevelsConfiguration> configuration = WexoAdjustCommands::levelsConfiguration(mode, channelCount);
  if (!configuration) return out;
  // The number of titles is also the number of channels refreshForced() asks for, so a change to a
  // mode's titles changes what is counted.
  out.titles = mode == kRGBMode ? histogramChannelTitlesRGB() : configuration->channelTitles;
  out.first = mode == kRGBMode || mode == kCMYKMode ? -1 : 0;
  return out;
}

WexoHistogramVM& WexoHistogramVM::shared() {
  static WexoHistogramVM* vm = new WexoHistogramVM();
  return *vm;
}

WexoHistogramVM::WexoHistogramVM() {
  paletteVisible = shownAs("Histogram");
}

// With three titles a pick of 5 gives 2 and a pick of -1 gives 0. An empty title list also gives
// 0, through the second max.
std::int64_t WexoHistogramVM::clampedBand() const {
  const auto last = static_cast<std::int64_t>(channelTitles().size()) - 1;
  return std::min(std::max<std::int64_t>(selectedBand(), 0), std::max<std::int64_t>(last, 0));
}

std::vector<std::uint32_t> WexoHistogramVM::currentBins() const {
  const auto band = static_cast<std::size_t>(clampedBand());
  // The band is clamped to the titles, not to the histograms. Fewer histograms can exist when a
  // count returned less, or while new titles are out and the bins are not.
  return band < histograms().size() ? histograms()[band] : std::vector<std::uint32_t>(256, 0);
}

void WexoHistogramVM::selectBand(std::int64_t band) { publish_changed(selectedBand, band); }

void WexoHistogramVM::setDoc(const std::shared_ptr<WexoWindowSession>& controller) {
  // The expired test also rebinds when the old document has gone and the new one is null, which
  // compare equal.
  if (doc.lock() != controller || doc.expired()) {
    doc = controller;
    didRebind();
  }
  // Counts at once, without the visibility test that refresh() makes.
  refreshForced();
}

void WexoHistogramVM::refresh() {
  if (paletteVisible && !paletteVisible()) {
    stale_ = true;
    return;
  }
  refreshForced();
}

// `selectedBand` is left alone and reads as 0 through clampedBand() while "Gray" is the one title.
// The pick takes effect again once a mode has enough titles.
void WexoHistogramVM::showEmpty() {
  publish_changed(isDivuz, false);
  publish_changed(channelTitles, std::vector<std::string>{"Gray"});
  publish_changed(histograms, zero_histograms());
}

void WexoHistogramVM::refreshForced() {
  refresh_task.cancel();
  stale_ = false;
  skiabridge::RasterSession* m = model();
  if (!m) {
    showEmpty();
    return;
  }
  publish_changed(isDivuz, true);
  // A selection of the whole image is counted as no selection.
  const bool restricted = m->selection().hasSelection() && !m->selection().isWholeImageSelection();
  publish_changed(restrictedToSelection, restricted);
  WexoHistogramChannels channels = histogramChannels(m->mode(), m->channelCount());
  const bool plain = channels.titles.empty();
  if (plain) channels.titles = {"Gray"};
  ++countPasses_;
  std::vector<std::vector<std::uint32_t>> next;
  if (auto records = m->tonal().compositeHistogramsForChannels(channels.first, static_cast<std::int64_t>(channels.titles.size()), restricted)) {
    for (const auto& record : *records) next.emplace_back(record.bins, record.bins + 256);
  }
  // A failed or empty count still publishes one band of zeros, so the list is never empty.
  if (next.empty()) next = zero_histograms();
  if (channelTitles() != channels.titles) {
    channelTitles.set(channels.titles);
    // The pick survives a mode change where it still fits: band 3 is reset to 0 when a single
    // title remains.
    if (selectedBand() >= static_cast<std::int64_t>(channels.titles.size())) selectedBand.set(0);
  }
  publish_changed(histograms, next);
}

}  // namespace brenlow
