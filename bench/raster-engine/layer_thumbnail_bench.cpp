// Layers panel thumbnails through the raster facade's cache. After one edit
// of one layer, a panel frame asks for all 100 thumbnails and only the
// edited one is made again; the cold frame (every thumbnail made) is the
// comparison. Then 1,000 edits that each add a layer, draw its thumbnail and
// take it away again: resident memory must not grow with thumbnails of
// layers that are gone.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdint>
#include <memory>
#include <string>

#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/layer_thumbnails.h"
#include "SkiaBridge/raster-facade/layer_commands.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "platform/main_queue.h"
#include "platform/perf_log.h"
#include "raster-engine/history/pixel_tx.h"
#include "testing/peak_memory.h"

namespace {

constexpr std::int32_t kWidth = 4000;
constexpr std::int32_t kHeight = 3000;
constexpr int kLayers = 100;
constexpr double kThumb = 64;

struct Panel {
  std::shared_ptr<skiabridge::WexoDivuzModel> model;
  std::vector<std::uint64_t> layers;

  Panel() {
    platform::mark_main_thread();
    model = skiabridge::WexoDivuzModel::create();
    std::string error;
    model->files().newDocumentWithWidth(kWidth, kHeight, 72, 3, 1, 0xFFFFFF, &error);
    photodoc::DivuzDocument& doc = *model->divuzDocument();
    for (int i = 0; i < kLayers; ++i) {
      const std::int32_t top = (i * 97) % (kHeight - 750);
      const std::int32_t left = (i * 131) % (kWidth - 1000);
      photodoc::PixelLayer* layer = photodoc::add_empty_pixel_layer(doc, "L" + std::to_string(i),
                                                                    {top, left, top + 750, left + 1000}, 0);
      for (std::size_t k = 0; k < layer->planes.size(); ++k) layer->planes[k].fill(static_cast<std::uint8_t>(i * 7 + k));
      if (layer->alpha) layer->alpha->fill(255);
      layers.push_back(layer->id);
    }
  }
  // One panel frame: every row's thumbnail; returns how many bytes came back.
  std::size_t frame() {
    std::size_t bytes = 0;
    for (std::uint64_t id : layers) bytes += model->thumbnails().layerThumbnailRGBA(id, kThumb, kThumb, nullptr, nullptr).size();
    return bytes;
  }
  void edit(std::uint64_t id, std::uint8_t value) {
    photodoc::DivuzDocument& doc = *model->divuzDocument();
    auto& layer = static_cast<photodoc::PixelLayer&>(*doc.layers.find(id));
    const photodoc::IRect rect{layer.bounds.top, layer.bounds.left, layer.bounds.top + 64, layer.bounds.left + 64};
    photodoc::PixelTx tx(model->history(), doc, "Brush");
    tx.touch_layer(id, rect);
    photodoc::IRect local{0, 0, 64, 64};
    for (photodoc::Plane8& plane : layer.planes) plane.fill_rect(local, value);
    tx.mark_dirty(id, rect);
    tx.commit();
  }
};

void BM_Thumbnails_FrameAfterOneEdit(benchmark::State& state) {
  korvi::testing::reset_peak_rss();
  Panel panel;
  state.counters["document_MB"] = platform::resident_megabytes();
  panel.frame();
  std::uint8_t value = 0;
  for (auto _ : state) {
    state.PauseTiming();
    panel.edit(panel.layers[static_cast<std::size_t>(value) % kLayers], ++value);
    state.ResumeTiming();
    benchmark::DoNotOptimize(panel.frame());
    state.PauseTiming();
    panel.model->undo();  // keeps the history from growing over the run
    state.ResumeTiming();
  }
  state.counters["cached_entries"] = static_cast<double>(panel.model->thumbnails().cacheSize());
  state.counters["peak_rss_MB"] = static_cast<double>(korvi::testing::peak_rss_kb()) / 1024;
}
BENCHMARK(BM_Thumbnails_FrameAfterOneEdit)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_Thumbnails_ColdFrame(benchmark::State& state) {
  Panel panel;
  for (auto _ : state) {
    state.PauseTiming();
    // A global change (the whole document) makes every thumbnail stale.
    panel.model->applyDirty({}, photodoc::HistoryEvent::Clear);
    state.ResumeTiming();
    benchmark::DoNotOptimize(panel.frame());
  }
  state.counters["peak_rss_MB"] = static_cast<double>(korvi::testing::peak_rss_kb()) / 1024;
}
BENCHMARK(BM_Thumbnails_ColdFrame)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_Thumbnails_ThousandEditsOfPassingLayers(benchmark::State& state) {
  for (auto _ : state) {
    Panel panel;
    panel.frame();
    const double before = platform::resident_megabytes();
    std::string error;
    for (int i = 0; i < 1000; ++i) {
      const std::uint64_t id = panel.model->layers().newLayer("", "normal", 255, &error);
      panel.edit(id, static_cast<std::uint8_t>(i));
      panel.model->thumbnails().layerThumbnailRGBA(id, kThumb, kThumb, nullptr, nullptr);
      panel.model->undo();
      panel.model->undo();
      panel.frame();
    }
    state.counters["rss_before_MB"] = before;
    state.counters["rss_after_MB"] = platform::resident_megabytes();
    // What the allocator keeps of the freed canvas-sized layers, given back.
    malloc_trim(0);
    state.counters["rss_after_trim_MB"] = platform::resident_megabytes();
    state.counters["cached_entries"] = static_cast<double>(panel.model->thumbnails().cacheSize());
  }
}
BENCHMARK(BM_Thumbnails_ThousandEditsOfPassingLayers)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
