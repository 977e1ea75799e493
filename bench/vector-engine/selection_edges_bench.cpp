// The selection edges of the canvas at 1,000 and 10,000 selected elements
// (groups of ten rects, so above 400 the edges are one box per element): a
// frame that rebuilds them, each frame panned by a pixel so the edges' cache
// does not hold, against the same frame with the edges hidden. The edges'
// own share, "edges_ms", grows with the element count alone
// ("edges_ns_per_element" stays flat). Each reports its peak resident memory.

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/WexoSkiaView.h"
#include "platform/main_queue.h"
#include "testing/peak_memory.h"

namespace {

class Host : public skiabridge::WexoSkiaViewHost {
 public:
  double hostBoundsWidth() const override { return 1200; }
  double hostBoundsHeight() const override { return 800; }
  double hostWindowBackingScale() const override { return 1; }
  bool hostIsInWindow() const override { return true; }
  bool hostWindowIsVisible() const override { return true; }
  void hostShowFrame() override {}
};

// `count` small rects in groups of ten, each group with a nid.
std::string page(int count) {
  std::string svg = "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 1200 800'><g id='layer1'><title>Art</title>";
  for (int i = 0; i < count; ++i) {
    if (i % 10 == 0) svg += "<g data-wexo-nid='" + std::to_string(i / 10 + 1) + "'>";
    svg += "<rect x='" + std::to_string(i % 100 * 12) + "' y='" + std::to_string(i / 100 % 66 * 12) +
           "' width='8' height='8' fill='#48c'/>";
    if (i % 10 == 9) svg += "</g>";
  }
  return svg + "</g></svg>";
}

// Milliseconds per panned frame of the selection, edges shown or hidden.
double frame_ms(benchmark::State& state, skiabridge::WexoSkiaView& view, int frames) {
  const auto start = std::chrono::steady_clock::now();
  for (int f = 0; f < frames; ++f) {
    view.navigation().panByViewDelta({f % 2 ? 1.0 : -1.0, 0});
    view.renderNow();
    benchmark::DoNotOptimize(view.presentedFrame());
  }
  (void)state;
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / frames;
}

void BM_SelectionEdges(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  Host host;
  skiabridge::WexoSkiaModel model;
  model.loadMasterSVG(page(count));
  std::shared_ptr<skiabridge::WexoSkiaView> view = skiabridge::WexoSkiaView::create(&host);
  view->setMasterModel(&model);
  view->setFitZoom(1);
  platform::drain_main_queue();
  view->options().setBoundingBoxHidden(true);
  view->selectionHost().menuSelectAll();
  view->renderNow();
  if (view->selectionHost().sceneSelectionCount() != count / 10) state.SkipWithError("the groups were not all selected");
  korvi::testing::reset_peak_rss();
  constexpr int kFrames = 10;
  double shown = 0;
  double hidden = 0;
  for (auto _ : state) {
    view->options().setSelectionEdgesHidden(false);
    shown = frame_ms(state, *view, kFrames);
    view->options().setSelectionEdgesHidden(true);
    hidden = frame_ms(state, *view, kFrames);
  }
  state.counters["frame_ms"] = shown;
  state.counters["edges_ms"] = shown - hidden;
  state.counters["edges_ns_per_element"] = (shown - hidden) * 1e6 / count;
  state.counters["peak_rss_MiB"] = static_cast<double>(korvi::testing::peak_rss_kb()) / 1024.0;
  view->setMasterModel(nullptr);
}

}  // namespace

BENCHMARK(BM_SelectionEdges)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);
