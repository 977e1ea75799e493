// The font catalogue and the rulers, each against its peer or aim in the
// same run:
// - the family facts of every installed family (variable, several faces,
//   colour), as the catalogue's prewarm probes them, against
//   `fc-list : family variable color` listing the same facts; aim within 2×;
// - one prewarm of every family through the catalogue's serial queue, its
//   completion delivered on the main queue (the main thread stays free);
// - the redraw of both rulers for one pan step of a 1920 × 1080 canvas;
//   aim under 1 ms.
// Each reports its peak resident memory (fc-list: its own).
#include <benchmark/benchmark.h>

#include <cairo.h>

#include <chrono>

#include "Brenlow/models/window-state/SVGFontCollection.h"
#include "SkiaBridge/WexoSkiaRulerView.h"
#include "SkiaBridge/vector-facade/font_families.h"
#include "bench/app/bench_qt_app.h"
#include "platform/main_queue.h"
#include "testing/peak_memory.h"
#include "testing/programs.h"

namespace brenlow {

namespace {

void report_rss(benchmark::State& state, long peak_kb = korvi::testing::peak_rss_kb()) {
  state.counters["peak_rss_MiB"] = static_cast<double>(peak_kb) / 1024.0;
}

void BM_FamilyFactsOfEveryFamily(benchmark::State& state) {
  korvi::testing::reset_peak_rss();
  const std::vector<std::string> families = skiabridge::installed_font_families();
  for (auto _ : state) {
    int yes = 0;
    for (const std::string& family : families) {
      yes += skiabridge::font_family_is_variable(family);
      yes += skiabridge::font_family_has_multiple_faces(family);
      yes += skiabridge::font_family_is_colour(family);
    }
    benchmark::DoNotOptimize(yes);
  }
  state.counters["families"] = static_cast<double>(families.size());
  report_rss(state);
}
BENCHMARK(BM_FamilyFactsOfEveryFamily)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_FamilyFactsOfEveryFamily_FcList(benchmark::State& state) {
  if (!korvi::testing::program_on_path("fc-list")) {
    state.SkipWithError("fc-list is not installed");
    return;
  }
  long peak = 0;
  for (auto _ : state) {
    long run_peak = 0;
    std::string listing;
    if (!korvi::testing::run_program_with_peak({"fc-list", ":", "family", "variable", "color"}, &run_peak, &listing)) {
      state.SkipWithError("fc-list failed");
      return;
    }
    peak = std::max(peak, run_peak);
  }
  report_rss(state, peak);
}
BENCHMARK(BM_FamilyFactsOfEveryFamily_FcList)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_PrewarmEveryFamily(benchmark::State& state) {
  app();
  korvi::testing::reset_peak_rss();
  const std::vector<std::string> families = skiabridge::installed_font_families();
  for (auto _ : state) {
    bool done = false;
    SVGFontCollection::prewarm(families, [&done] { done = true; });
    platform::run_main_queue_until([&done] { return done; }, std::chrono::seconds(60));
  }
  report_rss(state);
}
// The catalogue's caches live for the process: only the first prewarm probes.
BENCHMARK(BM_PrewarmEveryFamily)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_RulerRedrawPerPanStep(benchmark::State& state) {
  korvi::testing::reset_peak_rss();
  constexpr int kWidth = 1920, kHeight = 1080, kRuler = 16;
  cairo_surface_t* h = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth - kRuler, kRuler);
  cairo_surface_t* v = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kRuler, kHeight - kRuler);
  cairo_t* hc = cairo_create(h);
  cairo_t* vc = cairo_create(v);
  skiabridge::WexoSkiaRulerView horizontal, vertical;
  horizontal.setHorizontal(true);
  horizontal.setUnitScale(72 / 25.4);
  vertical.setUnitScale(72 / 25.4);
  double base = 0;
  for (auto _ : state) {
    base -= 7;
    horizontal.updateWithBase(base, 3);
    vertical.updateWithBase(base / 2, 3);
    horizontal.render(hc, kWidth - kRuler, kRuler);
    vertical.render(vc, kRuler, kHeight - kRuler);
    cairo_surface_flush(h);
    cairo_surface_flush(v);
  }
  cairo_destroy(hc);
  cairo_destroy(vc);
  cairo_surface_destroy(h);
  cairo_surface_destroy(v);
  report_rss(state);
}
BENCHMARK(BM_RulerRedrawPerPanStep)->Unit(benchmark::kMicrosecond)->Iterations(500)->UseRealTime();

}  // namespace

}  // namespace brenlow
