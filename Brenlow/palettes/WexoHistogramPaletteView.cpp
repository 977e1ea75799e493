/*
 * Hosts one self-drawn histogram view and feeds it from the shared `WexoHistogramVM`. `rebuild()`
 * hands the view the bins, statistics and channel state in a single call. The view asks back
 * through `channelMenu` when it needs the menu, and a choice there goes to the model's
 * `selectBand()`.
 */
#include "Brenlow/palettes/WexoHistogramPaletteView.h"

#include <QMenu>
#include <QVBoxLayout>

#include "Brenlow/controls/WexoChannelPopupWidget.h"
#include "Brenlow/doc-manager/WexoHistogramVM.h"
#include "Brenlow/views/WexoHistogramSkiaView.h"

namespace brenlow {

WexoHistogramPaletteView::WexoHistogramPaletteView(WexoPaletteManager& manager, QWidget* parent)
    : WexoRasterPaletteHost(manager, [](WexoWindowSession*) { return sharedModel(WexoHistogramVM::shared()); }, parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  view_ = new WexoHistogramSkiaView(this);
  view_->setObjectName("wexo.histogram.view");
  view_->channelMenu = [this] { return channelMenu(); };
  column->addWidget(view_);
  column->addStretch(1);
  setMinimumSize(240, 200);
}

// Returns null with fewer than two channels, as there is nothing to choose. The menu belongs to
// this view and each new one deletes the last, so a returned pointer holds only until the next
// call.
QMenu* WexoHistogramPaletteView::channelMenu() {
  WexoHistogramVM& vm = WexoHistogramVM::shared();
  if (vm.channelTitles().size() < 2) return nullptr;
  delete menu_;
  menu_ = new QMenu(this);
  for (std::size_t i = 0; i < vm.channelTitles().size(); ++i) {
    const std::string& title = vm.channelTitles()[i];
    QAction* item = menu_->addAction(QString::fromStdString(title));
    if (const QIcon* icon = channelMenuImage(title)) item->setIcon(*icon);
    item->setCheckable(true);
    item->setChecked(static_cast<std::int64_t>(i) == vm.clampedBand());
    const auto band = static_cast<std::int64_t>(i);
    QObject::connect(item, &QAction::triggered, this, [band] { WexoHistogramVM::shared().selectBand(band); });
  }
  return menu_;
}

void WexoHistogramPaletteView::rebuild() {
  WexoHistogramVM& vm = WexoHistogramVM::shared();
  const std::vector<std::uint32_t> bins = vm.currentBins();
  const WexoHistogramStatisticsText text = histogramStatisticsText(bins);
  const std::vector<std::string>& titles = vm.channelTitles();
  const std::int64_t band = vm.clampedBand();
  const QIcon* swatch = nullptr;
  // A band past the last title takes the "Gray" swatch, which also keeps the index in range; with
  // fewer than two titles there is no swatch.
  if (titles.size() >= 2)
    swatch = channelMenuImage(band < static_cast<std::int64_t>(titles.size()) ? titles[static_cast<std::size_t>(band)] : "Gray");
  view_->setChannelTitles(titles, band, swatch, bins, text.mean, text.stdDev, text.median, text.pixels,
                          vm.restrictedToSelection(), vm.isDivuz());
}

}  // namespace brenlow
