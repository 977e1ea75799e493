// Memory and frame time of a 6000 x 4000 photo (72 MB of planes) under a
// live preview, as a dialog's slider drives it: each iteration sets new
// preview parameters and draws the next frame.
// - Levels as a colour-filter preview, the whole photo shown at 25 %;
// - a filter's planes preview of the visible part, 1600 x 1000 at 100 %.
// Counters: the median preview frame, the first frame's time and resident
// memory (before any preview), and the peak while previewing, also per
// plane byte.
// Run each alone (--benchmark_filter=...) so no other document shares the
// process; /usr/bin/time -v gives the whole process's peak.

#include <benchmark/benchmark.h>

#include <cairo.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "bench/raster-engine/adjustment_bench.h"
#include "raster-engine/compositor/preview_color_filters.h"
#include "raster-engine/compositor/raster_compositor.h"
#include "testing/peak_memory.h"
#include "vector-engine/render/cairo_objects.h"

namespace {

using korvi::bench::kCols;
using korvi::bench::kRows;
using korvi::bench::seconds_since;
using namespace photodoc;

// A canvas of `width` x `height` device pixels showing the document at
// `scale` from its top-left corner, bilinear below 100 %.
struct Canvas {
  svgscene::cairo::Surface surface;
  double scale;
  Canvas(std::int32_t width, std::int32_t height, double s)
      : surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)), scale(s) {}
  void frame(RasterCompositor& compositor, const DivuzDocument& doc) {
    const svgscene::cairo::Context cr(cairo_create(surface.get()));
    cairo_scale(cr.get(), scale, scale);
    CompositeOptions options;
    options.nearest_sampling = scale >= 1.0;
    compositor.draw(cr.get(), doc, options);
  }
};

void report(benchmark::State& state, std::vector<double> frame_ms, double first_frame_kb, double peak_kb) {
  if (!frame_ms.empty()) {
    std::nth_element(frame_ms.begin(), frame_ms.begin() + frame_ms.size() / 2, frame_ms.end());
    state.counters["median_ms"] = frame_ms[frame_ms.size() / 2];
  }
  const double plane_bytes = 3.0 * kRows * kCols;
  state.counters["planes_MB"] = plane_bytes / (1024.0 * 1024.0);
  state.counters["first_frame_MB"] = first_frame_kb / 1024.0;
  state.counters["peak_rss_MB"] = peak_kb / 1024.0;
  state.counters["peak_over_planes"] = peak_kb * 1024.0 / plane_bytes;
}

// Levels tables of a gamma that moves with the slider.
ColorFilterRef levels_filter(int step) {
  std::array<std::uint8_t, 256> table{};
  const double gamma = 0.6 + 0.1 * (step % 9);
  for (int v = 0; v < 256; ++v) {
    table[static_cast<std::size_t>(v)] = static_cast<std::uint8_t>(std::pow(v / 255.0, gamma) * 255.0 + 0.5);
  }
  return mode_table_filter(table.data(), table.data(), table.data(), Mode::RGB);
}

// Draws the first frame of `doc`, then per iteration sets the preview of
// step `preview` asks for and draws the next frame (both timed).
void preview_frames(benchmark::State& state, const DivuzDocument& doc, Canvas& canvas,
                    const std::function<void(RasterCompositor&, int)>& preview) {
  RasterCompositor compositor;
  compositor.set_display_space(ColorSpace::srgb());
  compositor.structure_changed();
  korvi::testing::reset_peak_rss();
  const auto first = std::chrono::steady_clock::now();
  canvas.frame(compositor, doc);
  state.counters["first_frame_ms"] = seconds_since(first) * 1000.0;
  const double first_frame_kb = static_cast<double>(korvi::testing::peak_rss_kb());
  int step = 0;
  std::vector<double> frame_ms;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    preview(compositor, step++);
    canvas.frame(compositor, doc);
    const double seconds = seconds_since(start);
    state.SetIterationTime(seconds);
    frame_ms.push_back(seconds * 1000.0);
  }
  report(state, frame_ms, first_frame_kb, static_cast<double>(korvi::testing::peak_rss_kb()));
}

void BM_Korvi_LevelsPreviewAt25Percent(benchmark::State& state) {
  auto doc = korvi::bench::make_picture_document(8);
  const std::uint64_t layer = doc->background_layer()->id;
  Canvas canvas(kCols / 4, kRows / 4, 0.25);
  preview_frames(state, *doc, canvas, [&](RasterCompositor& compositor, int step) {
    compositor.set_preview_color_filter(layer, levels_filter(step), false);
  });
}

// The filter's output of the visible part, as planes the size of the view.
std::vector<Plane8> filtered_view(std::int32_t rows, std::int32_t cols, int step) {
  std::vector<Plane8> planes;
  for (int c = 0; c < 3; ++c) {
    Plane8 p = Plane8::allocate(rows, cols, 0);
    for (std::int32_t y = 0; y < rows; ++y) {
      std::uint8_t* row = p.row(y);
      for (std::int32_t x = 0; x < cols; ++x) row[x] = static_cast<std::uint8_t>((x * (c + 1) + y + step * 17) & 0xFF);
    }
    planes.push_back(std::move(p));
  }
  return planes;
}

void BM_Korvi_FilterPlanesPreviewAt100Percent(benchmark::State& state) {
  constexpr std::int32_t kViewWidth = 1600, kViewHeight = 1000;
  auto doc = korvi::bench::make_picture_document(8);
  const std::uint64_t layer = doc->background_layer()->id;
  Canvas canvas(kViewWidth, kViewHeight, 1.0);
  const std::array<std::vector<Plane8>, 2> outputs = {filtered_view(kViewHeight, kViewWidth, 0),
                                                      filtered_view(kViewHeight, kViewWidth, 1)};
  preview_frames(state, *doc, canvas, [&](RasterCompositor& compositor, int step) {
    std::vector<const Plane8*> pointers;
    for (const Plane8& p : outputs[static_cast<std::size_t>(step % 2)]) pointers.push_back(&p);
    compositor.set_preview_planes(layer, {0, 0, kViewHeight, kViewWidth}, Mode::RGB, &doc->color_table, pointers,
                                  nullptr);
  });
}

BENCHMARK(BM_Korvi_LevelsPreviewAt25Percent)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_Korvi_FilterPlanesPreviewAt100Percent)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
