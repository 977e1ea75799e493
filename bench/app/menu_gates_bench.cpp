// Enabling every raster menu row of a window, as a menu opening or a
// shortcut does: the document facts built afresh from the window's raster
// document (4000 × 3000 RGB, 40 layers with one hidden, a selection, three
// alpha channels), then each row's gate evaluated against them. Budget: 1 ms
// for all rows together. Against it in the same run, the floor: the same
// walk over the rows reading one field, so that what the gates cost shows.
// Each reports its peak resident memory.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "Brenlow/doc-manager/WexoDocManager.h"
#include "Brenlow/doc-manager/WexoDocStateMemo.h"
#include "Brenlow/models/menus/WexoMenuEntry.h"
#include "bench/app/bench_qt_app.h"
#include "SkiaBridge/raster-facade/channels_and_masks.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/raster-facade/layer_commands.h"
#include "SkiaBridge/raster-facade/raster_session.h"
#include "SkiaBridge/raster-facade/selection_job.h"
#include "platform/main_queue.h"
#include "testing/peak_memory.h"

namespace brenlow {
namespace {

void report_rss(benchmark::State& state) {
  state.counters["peak_rss_MiB"] = static_cast<double>(korvi::testing::peak_rss_kb()) / 1024.0;
}

struct Window {
  std::shared_ptr<WexoDocManager> manager;
  std::vector<const WexoMenuEntry*> rows = WexoMenuGate::all_entries();
  bool ready = false;
  Window() {
    app();
    platform::mark_main_thread();
    manager = std::make_shared<WexoDocManager>();
    manager->view().set_settings_source([] { return utilities::CRSettings{}; });
    skiabridge::RasterSession& model = manager->ensure_divuz_model();
    std::string error;
    if (!model.files().newDocumentWithWidth(4000, 3000, 300, 3, 1, 0xFFFFFF, &error)) return;
    std::uint64_t hidden = 0;
    for (int i = 0; i < 40; ++i) {
      hidden = model.layers().newLayer("Layer " + std::to_string(i), "normal", 255, &error);
      if (hidden == 0) return;
    }
    if (!model.layers().setLayerVisible(hidden, false, &error)) return;
    for (int i = 0; i < 3; ++i) {
      if (!model.channelsAndMasks().newAlphaChannel("", &error)) return;
    }
    if (!model.selection().selectRect({100, 200, 1500, 900}, 0, 0, false, &error)) return;
    platform::drain_main_queue();
    ready = true;
  }
};

Window& window() {
  static Window* shared = new Window;
  return *shared;
}

void BM_ValidateRasterRows_Korvi(benchmark::State& state) {
  Window& w = window();
  if (!w.ready) {
    state.SkipWithError("the document could not be made");
    return;
  }
  korvi::testing::reset_peak_rss();
  std::int64_t enabled = 0;
  for (auto _ : state) {
    w.manager->doc_state_memo().forget();
    const WexoDocState facts = w.manager->doc_state_memo().build();
    enabled = 0;
    for (const WexoMenuEntry* row : w.rows) enabled += row->is_enabled(facts) ? 1 : 0;
    benchmark::DoNotOptimize(enabled);
  }
  state.counters["rows"] = static_cast<double>(w.rows.size());
  state.counters["enabled"] = static_cast<double>(enabled);
  report_rss(state);
}
BENCHMARK(BM_ValidateRasterRows_Korvi)->Unit(benchmark::kMicrosecond);

void BM_ValidateRasterRows_Floor(benchmark::State& state) {
  Window& w = window();
  korvi::testing::reset_peak_rss();
  std::int64_t dividers = 0;
  for (auto _ : state) {
    dividers = 0;
    for (const WexoMenuEntry* row : w.rows) dividers += row->isDivider ? 1 : 0;
    benchmark::DoNotOptimize(dividers);
  }
  state.counters["rows"] = static_cast<double>(w.rows.size());
  report_rss(state);
}
BENCHMARK(BM_ValidateRasterRows_Floor)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace brenlow
