// The swatch list's paint of 5,000 chips in its small grid, against a
// QListView in icon mode painting 5,000 items of the same colours and chip
// size, both drawn whole into an image of the same width (target: within
// 1.5 times the QListView). Each reports peak resident memory.

#include <benchmark/benchmark.h>

#include <QImage>
#include <QListView>
#include <QPainter>
#include <QPixmap>
#include <QStandardItemModel>

#include <cmath>
#include <string>
#include <vector>

#include "Brenlow/views/WexoSwatchesListView.h"
#include "bench/app/bench_qt_app.h"
#include "bench/raster-formats/process_timing.h"
#include "testing/peak_memory.h"

namespace brenlow {
namespace {

constexpr int kChips = 5000, kWidth = 220, kChip = 16;

std::uint32_t chip_colour(int i) {
  return 0xFF000000u | static_cast<std::uint32_t>((i * 2654435761u) & 0xFFFFFFu);
}

std::vector<WexoSwatchRowItem> chip_items() {
  std::vector<WexoSwatchRowItem> items;
  items.reserve(kChips);
  for (int i = 0; i < kChips; ++i) {
    WexoSwatchRowItem item;
    item.swatchId = "ID-" + std::to_string(i);
    item.label = "Swatch " + std::to_string(i);
    item.argb = chip_colour(i);
    item.badge = i % 3 == 0 ? 1 : 2;
    item.isTint = i % 7 == 0;
    items.push_back(std::move(item));
  }
  return items;
}

void BM_SwatchListPaint5000Chips_Korvi(benchmark::State& state) {
  app();
  WexoSwatchesListView view;
  view.setMode(1);
  view.setItems(chip_items());
  view.resize(kWidth, 400);
  const int height = static_cast<int>(std::ceil(view.contentHeight()));
  view.resize(kWidth, height);
  QImage image(kWidth, height, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    image.fill(Qt::transparent);
    view.render(&image);
  }
  korvi::bench::report_memory(state, korvi::testing::peak_rss_kb());
  state.counters["height"] = height;
}
BENCHMARK(BM_SwatchListPaint5000Chips_Korvi)->Unit(benchmark::kMillisecond);

void BM_SwatchListPaint5000Chips_QListView(benchmark::State& state) {
  app();
  QStandardItemModel model;
  for (int i = 0; i < kChips; ++i) {
    QPixmap chip(kChip, kChip);
    chip.fill(QColor::fromRgba(chip_colour(i)));
    auto* item = new QStandardItem(QIcon(chip), QString());
    item->setToolTip(QString::fromStdString("Swatch " + std::to_string(i)));
    model.appendRow(item);
  }
  QListView view;
  view.setViewMode(QListView::IconMode);
  view.setIconSize(QSize(kChip, kChip));
  view.setGridSize(QSize(kChip + 4, kChip + 4));
  view.setUniformItemSizes(true);
  view.setResizeMode(QListView::Adjust);
  view.setModel(&model);
  view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  view.resize(kWidth, 400);
  view.doItemsLayout();
  // Tall enough to show every item, as the swatch list is drawn whole.
  const int per_row = std::max(1, (kWidth - 4) / (kChip + 4));
  const int height = (kChips + per_row - 1) / per_row * (kChip + 4) + 8;
  view.resize(kWidth, height);
  view.doItemsLayout();
  QImage image(kWidth, height, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    image.fill(Qt::transparent);
    view.render(&image);
  }
  korvi::bench::report_memory(state, korvi::testing::peak_rss_kb());
  state.counters["height"] = height;
}
BENCHMARK(BM_SwatchListPaint5000Chips_QListView)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace brenlow
