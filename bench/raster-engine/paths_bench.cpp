// Paths at photo size, against rsvg-convert in the same run: Make Selection
// of a 5,000-anchor curved path on a 6000 x 4000 document (the whole
// "Make Selection" History step through the raster facade) against
// rsvg-convert rendering the same path data, filled non-zero, to a PNG of
// that size (its times include start-up and PNG encoding). Then twenty
// shape layers added one after another to the same document, each one
// History step, with the resident memory they cost. Every benchmark
// reports its peak resident memory: Korvi's includes the document,
// rsvg-convert's the process's.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/paths_job.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "bench/raster-engine/adjustment_bench.h"
#include "platform/main_queue.h"
#include "raster-engine/paths/path_geometry.h"
#include "testing/peak_memory.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace {

using korvi::bench::kCols;
using korvi::bench::kRows;
using korvi::bench::report_memory;
using korvi::bench::seconds_since;
using korvi::bench::time_programs;

constexpr int kAnchors = 5000;

// A closed, wavy ring of cubic segments around the canvas centre, whose
// radius swings enough that the outline crosses itself in places.
std::string ring_path(int anchors, double scale, double phase) {
  const double cx = kCols / 2.0, cy = kRows / 2.0;
  auto point = [&](double t) {
    const double r = scale * (1500 + 380 * std::sin(t * 37 + phase) + 160 * std::cos(t * 121));
    return std::pair<double, double>{cx + r * std::cos(t) * 1.3, cy + r * std::sin(t)};
  };
  std::string d;
  const double step = 2 * M_PI / anchors;
  auto [x0, y0] = point(0);
  d += "M" + photodoc::format_path_number(x0) + "," + photodoc::format_path_number(y0);
  for (int i = 1; i <= anchors; ++i) {
    const auto [ax, ay] = point((i - 1) * step + step / 3);
    const auto [bx, by] = point((i - 1) * step + 2 * step / 3);
    const auto [x, y] = point(i * step);
    d += "C" + photodoc::format_path_number(ax) + "," + photodoc::format_path_number(ay) + " " +
         photodoc::format_path_number(bx) + "," + photodoc::format_path_number(by) + " " +
         photodoc::format_path_number(x) + "," + photodoc::format_path_number(y);
  }
  return d + "z";
}

std::shared_ptr<skiabridge::WexoDivuzModel> photo_model() {
  platform::mark_main_thread();
  auto model = skiabridge::WexoDivuzModel::create();
  std::string error;
  if (!model->files().newDocumentWithWidth(kCols, kRows, 300, 3, 1, 0xFFFFFF, &error)) return nullptr;
  return model;
}

struct Files {
  korvi::testing::TempDir temp;
  std::filesystem::path svg, png;
  bool ok = false;

  Files() {
    svg = temp / "ring.svg";
    png = temp / "ring.png";
    std::ofstream out(svg, std::ios::binary);
    out << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << kCols << "\" height=\"" << kRows << "\"><path d=\""
        << ring_path(kAnchors, 1, 0) << "\" fill=\"black\" fill-rule=\"nonzero\"/></svg>";
    ok = static_cast<bool>(out) && korvi::testing::program_on_path("rsvg-convert");
  }
};

Files& files() {
  static Files f;
  return f;
}

void BM_Korvi_MakeSelection5000(benchmark::State& state) {
  auto model = photo_model();
  if (!model) {
    state.SkipWithError("the document could not be made");
    return;
  }
  const std::string id = model->pathsJob().createPathWithData(ring_path(kAnchors, 1, 0), "", "", "");
  korvi::testing::reset_peak_rss();
  for (auto _ : state) {
    std::string error;
    const auto start = std::chrono::steady_clock::now();
    if (!model->pathsJob().pathToSelection(id, 0, 0, true, &error)) state.SkipWithError(error.c_str());
    state.SetIterationTime(seconds_since(start));
    model->undo();
  }
  report_memory(state, korvi::testing::peak_rss_kb());
  platform::drain_main_queue();
}

void BM_Rsvg_Fill5000(benchmark::State& state) {
  Files& f = files();
  time_programs(state, f.ok,
                {{"rsvg-convert", "-w", std::to_string(kCols), "-h", std::to_string(kRows), "-o", f.png.string(),
                  f.svg.string()}});
}

void BM_Rsvg_Startup(benchmark::State& state) {
  time_programs(state, korvi::testing::program_on_path("rsvg-convert"), {{"rsvg-convert", "--version"}});
}

// Twenty shape layers, each a 5,000-anchor ring of its own size, added to
// the photo; the time is for all twenty steps.
void BM_Korvi_TwentyShapeLayers(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto model = photo_model();
    if (!model) {
      state.SkipWithError("the document could not be made");
      return;
    }
    std::vector<std::string> rings;
    for (int i = 0; i < 20; ++i) rings.push_back(ring_path(kAnchors, 0.3 + 0.03 * i, i));
    korvi::testing::reset_peak_rss();
    const long before = korvi::testing::peak_rss_kb();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 20; ++i) {
      if (model->pathsJob().createShapeLayerWithPathData(rings[static_cast<std::size_t>(i)], 0x102030 * (i + 1), "").empty())
        state.SkipWithError("a shape layer could not be made");
    }
    state.SetIterationTime(seconds_since(start));
    state.counters["layers_MB"] = static_cast<double>(korvi::testing::peak_rss_kb() - before) / 1024.0;
    report_memory(state, korvi::testing::peak_rss_kb());
    platform::drain_main_queue();
    model.reset();
    state.ResumeTiming();
  }
}

BENCHMARK(BM_Korvi_MakeSelection5000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Rsvg_Fill5000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Rsvg_Startup)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Korvi_TwentyShapeLayers)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
