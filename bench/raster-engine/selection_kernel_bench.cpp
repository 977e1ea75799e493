// The Magic Wand at full size against its peers in the same run: an 8000 x 6000 RGB picture of posterised smooth colour with a large
// flat ellipse; the Magic Wand (the whole "Magic Wand" History step) at the
// ellipse's centre, contiguous and global, tolerance 0 and 32, without
// anti-aliasing. Peers: OpenCV's floodFill (4-connected, fixed range, mask
// only) and inRange (the global match), timed inside Python ("call_s") as
// well as as a whole process; libvips' draw_flood (exact colour, in place).
// libvips is timed by its own evaluation time ("process_ms": the whole
// process); the other peers run as processes, start-up and reading included.
// Every benchmark reports its peak resident memory. Feather is timed in
// selection_clipboard_bench.cpp.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/raster-engine/adjustment_bench.h"
#include "raster-engine/selection/wand_selection.h"
#include "testing/peak_memory.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace {

using korvi::bench::report_memory;
using korvi::bench::seconds_since;
using korvi::bench::time_programs;

constexpr const char* kPython = "/usr/bin/python3";
constexpr int kRows = 6000, kCols = 8000;
constexpr int kSeedRow = 3000, kSeedCol = 4000;
const photodoc::IRect kEllipse{600, 800, 5400, 7200};

bool in_ellipse(int y, int x) {
  const double cy = (kEllipse.top + kEllipse.bottom) / 2.0, cx = (kEllipse.left + kEllipse.right) / 2.0;
  const double ry = kEllipse.height() / 2.0, rx = kEllipse.width() / 2.0;
  return (y - cy) * (y - cy) / (ry * ry) + (x - cx) * (x - cx) / (rx * rx) <= 1;
}

std::uint8_t wand_sample(int c, int y, int x) {
  if (in_ellipse(y, x)) return static_cast<std::uint8_t>(90 + 40 * c);
  const double v = 128 + 100 * std::sin(x * (0.0011 + 0.0004 * c)) * std::cos(y * 0.0017);
  return static_cast<std::uint8_t>(static_cast<int>(v) & ~15);
}

std::unique_ptr<photodoc::DivuzDocument> wand_document() {
  auto doc = photodoc::DivuzDocument::create(photodoc::Mode::RGB, kRows, kCols, false);
  photodoc::PixelLayer* layer = doc->background_layer();
  for (int y = 0; y < kRows; ++y)
    for (int x = 0; x < kCols; ++x)
      for (int c = 0; c < 3; ++c) layer->planes[static_cast<std::size_t>(c)].row(y)[x] = wand_sample(c, y, x);
  return doc;
}

struct Files {
  korvi::testing::TempDir temp;
  std::filesystem::path picture_raw, picture_v;
  bool ok = false;

  Files() {
    const std::filesystem::path dir = temp.path();
    picture_raw = dir / "picture.raw";
    picture_v = dir / "picture.v";
    ok = write_picture();
  }

  bool write_picture() {
    {
      std::ofstream file(picture_raw, std::ios::binary);
      std::vector<std::uint8_t> row(static_cast<std::size_t>(kCols) * 3);
      for (int y = 0; y < kRows; ++y) {
        for (int x = 0; x < kCols; ++x)
          for (int c = 0; c < 3; ++c) row[static_cast<std::size_t>(x) * 3 + c] = wand_sample(c, y, x);
        file.write(reinterpret_cast<const char*>(row.data()), static_cast<std::streamsize>(row.size()));
      }
    }
    return korvi::testing::run_program({"vips", "rawload", picture_raw.string(), picture_v.string(),
                                        std::to_string(kCols), std::to_string(kRows), "3", "--interpretation",
                                        "srgb"});
  }
};

Files& files() {
  static Files f;
  return f;
}

// {contiguous, tolerance}
void BM_Korvi_MagicWand(benchmark::State& state) {
  auto doc = wand_document();
  const bool contiguous = state.range(0) != 0;
  const auto tolerance = static_cast<std::int32_t>(state.range(1));
  korvi::testing::reset_peak_rss();
  for (auto _ : state) {
    auto history = std::make_unique<photodoc::History>();
    const auto start = std::chrono::steady_clock::now();
    if (!photodoc::selection_ops::select_wand(*doc, *history, kSeedRow, kSeedCol, tolerance, contiguous,
                                              photodoc::CombineMode::Replace, false, nullptr))
      state.SkipWithError("the wand failed");
    state.SetIterationTime(seconds_since(start));
    history->undo(*doc);
  }
  report_memory(state, korvi::testing::peak_rss_kb());
}

void BM_OpenCV_FloodFill(benchmark::State& state) {
  Files& f = files();
  const bool contiguous = state.range(0) != 0;
  const std::string tolerance = std::to_string(state.range(1));
  const std::string timing = (f.temp.path() / "cv_time").string();
  const std::string program =
      "import sys, time, numpy as np, cv2\n"
      "a = np.fromfile(sys.argv[1], np.uint8).reshape(" + std::to_string(kRows) + ", " + std::to_string(kCols) +
      ", 3)\n"
      "t = int(sys.argv[3]); y, x = " + std::to_string(kSeedRow) + ", " + std::to_string(kSeedCol) + "\n"
      "start = time.perf_counter()\n"
      "if sys.argv[2] == '1':\n"
      "    m = np.zeros((a.shape[0] + 2, a.shape[1] + 2), np.uint8)\n"
      "    cv2.floodFill(a, m, (x, y), 0, (t, t, t), (t, t, t), 4 | cv2.FLOODFILL_FIXED_RANGE | "
      "cv2.FLOODFILL_MASK_ONLY | (255 << 8))\n"
      "else:\n"
      "    s = a[y, x].astype(int)\n"
      "    m = cv2.inRange(a, np.clip(s - t, 0, 255), np.clip(s + t, 0, 255))\n"
      "open(sys.argv[4], 'w').write(repr(time.perf_counter() - start))\n";
  time_programs(state, f.ok && std::filesystem::exists(kPython),
                {{kPython, "-c", program, f.picture_raw.string(), contiguous ? "1" : "0", tolerance, timing}});
  std::ifstream in(timing);
  double call = 0;
  if (in >> call) state.counters["call_s"] = call;
}

void BM_Vips_DrawFlood(benchmark::State& state) {
  Files& f = files();
  // In place, so one run: a second would find the region already inked.
  time_programs(state, f.ok,
                {{"vips", "draw_flood", f.picture_v.string(), "0 0 0", std::to_string(kSeedCol),
                  std::to_string(kSeedRow)}});
}

void BM_Vips_Startup(benchmark::State& state) { time_programs(state, true, {{"vips", "--version"}}); }
void BM_Python_Startup(benchmark::State& state) {
  time_programs(state, std::filesystem::exists(kPython), {{kPython, "-c", "import numpy, cv2"}});
}

void wand_cases(benchmark::internal::Benchmark* b) {
  for (int contiguous : {1, 0})
    for (int tolerance : {0, 32}) b->Args({contiguous, tolerance});
}

#define KORVI_RUN ->UseManualTime()->Unit(benchmark::kMillisecond)
BENCHMARK(BM_Korvi_MagicWand)->Apply(wand_cases) KORVI_RUN->Iterations(3);
BENCHMARK(BM_OpenCV_FloodFill)->Apply(wand_cases) KORVI_RUN->Iterations(3);
BENCHMARK(BM_Vips_DrawFlood) KORVI_RUN->Iterations(1);
BENCHMARK(BM_Vips_Startup) KORVI_RUN->Iterations(3);
BENCHMARK(BM_Python_Startup) KORVI_RUN->Iterations(3);

}  // namespace
