#pragma once

// The Histogram palette's model, one for the process: the 256-bin
// histograms of every channel of the bound window's composite (over the
// selection when it is short of the whole image), the channel titles of its
// mode and the channel the user picked. All channels are counted in one
// call, so picking another needs no count. A hidden palette counts nothing
// and catches up when it is shown. Main thread only.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Brenlow/doc-manager/WexoRasterPaletteVM.h"

namespace brenlow {

// The statistics texts the histogram view shows; empty where there is none.
struct WexoHistogramStatisticsText {
  std::string mean, stdDev, median, pixels;
  bool operator==(const WexoHistogramStatisticsText&) const = default;
};
WexoHistogramStatisticsText histogramStatisticsText(const std::vector<std::uint32_t>& bins);
// Hundredths with two decimals: 1234 is "12.34", -5 "-0.05".
std::string fixedPointText(std::int64_t hundredths);

// The titles, first raster channel and count of a mode's histograms; no
// titles for Bitmap and Indexed, which count the composite as "Gray".
struct WexoHistogramChannels {
  std::vector<std::string> titles;
  std::int64_t first = -1;
};
WexoHistogramChannels histogramChannels(int mode, std::int64_t channelCount);

class WexoHistogramVM : public WexoRasterPaletteVM {
 public:
  static WexoHistogramVM& shared();
  WexoHistogramVM();

  WexoPublished<bool> isDivuz{*this, false};
  WexoPublished<std::vector<std::string>> channelTitles{*this, {"Gray"}};
  WexoPublished<std::vector<std::vector<std::uint32_t>>> histograms{*this, {std::vector<std::uint32_t>(256, 0)}};
  WexoPublished<std::int64_t> selectedBand{*this, 0};
  WexoPublished<bool> restrictedToSelection{*this, false};

  std::int64_t clampedBand() const;
  std::vector<std::uint32_t> currentBins() const;
  void selectBand(std::int64_t band);

  void setDoc(const std::shared_ptr<WexoWindowSession>& controller) override;
  // Skipped while the palette is hidden (it is then stale).
  void refresh() override;
  void refreshForced();
  bool stale() const { return stale_; }
  // How many times the histograms were counted, for checks.
  std::uint64_t countPasses() const { return countPasses_; }
  // Whether the palette is on screen; the palette manager answers by default.
  std::function<bool()> paletteVisible;

 private:
  void showEmpty();
  bool stale_ = false;
  std::uint64_t countPasses_ = 0;
};

}  // namespace brenlow
