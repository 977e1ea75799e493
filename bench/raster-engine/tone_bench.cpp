// Curves, Levels and the histogram of a 6000 x 4000 RGB layer at 8 and 16
// bits, against libvips on the same picture held in its own .v format, in
// the same run: "vips maplut" with the same tables, and "vips hist_find".
// Korvi's times are whole History steps (what undo needs saved, tables
// applied, the 8-bit planes rebuilt from the twins) as a user makes them:
// the document open, the History kept, the first and the fifth ("fifth_ms")
// of five in a row. vips is timed by its own evaluation time, start-up left out as
// Korvi's in-process steps leave it out; "process_ms" is its whole process,
// and "vips --version" its start-up alone. Every benchmark reports its peak
// resident memory: Korvi's includes the document itself, vips' the process's.
// And 16-bit Levels against libvips holding the picture in memory too, each
// measured by what the step adds over its baseline.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/raster-engine/adjustment_bench.h"
#include "bench/raster-formats/vips_in_memory.h"
#include "raster-engine/adjustments/curves.h"
#include "raster-engine/adjustments/histogram.h"
#include "raster-engine/adjustments/levels.h"
#include "raster-engine/document/bit_depth.h"
#include "raster-engine/document/divuz_document.h"
#include "testing/peak_memory.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace {

using photodoc::pixel_ops::Curve;
using photodoc::pixel_ops::CurveBands;
using photodoc::pixel_ops::LevelsParams;

using korvi::bench::kCols;
using korvi::bench::kRows;

const CurveBands kCurves = {{{0, 0}, {64, 48}, {128, 150}, {255, 255}}, {{0, 10}, {255, 245}}};
const LevelsParams kLevels = {12, 236, 1.3, 4, 250, -1};

template <class T>
void write_raw(const std::filesystem::path& path, const std::vector<T>& values) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(values.data()), static_cast<std::streamsize>(values.size() * sizeof(T)));
}

// Interleaves three tables of `size` entries as a size x 1 three-band LUT.
template <class T>
std::vector<T> interleave(const T* r, const T* g, const T* b, std::size_t size) {
  std::vector<T> out;
  for (std::size_t i = 0; i < size; ++i) out.insert(out.end(), {r[i], g[i], b[i]});
  return out;
}

// The picture as vips files, and the tables Korvi builds for the same
// adjustments as vips LUT images.
struct Files {
  korvi::testing::TempDir temp;
  std::filesystem::path dir = temp.path();
  std::filesystem::path in8, in16, curves8, curves16, levels8, levels16, out, hist;
  bool ok = false;

  Files() {
    const korvi::bench::PictureFiles picture = korvi::bench::write_picture_files(dir, nullptr);
    in8 = picture.v8;
    in16 = picture.v16;
    ok = picture.vips;
    out = dir / "out.v";
    hist = dir / "hist.v";

    const photodoc::ColorTable c8 = photodoc::pixel_ops::curves_tables(kCurves, photodoc::Mode::RGB);
    const photodoc::TableSet16 c16 = photodoc::pixel_ops::curves_tables_u16(kCurves, photodoc::Mode::RGB);
    const photodoc::ColorTable l8 = photodoc::pixel_ops::levels_params_tables(kLevels);
    std::vector<std::uint16_t> l16(photodoc::kTable16Size);
    photodoc::levels_table_u16(photodoc::pixel_ops::levels_band_from_params(kLevels), l16.data());
    curves8 = lut(interleave(c8.r, c8.g, c8.b, 256), "curves8", 256, false);
    curves16 = lut(interleave(c16.r.data(), c16.g.data(), c16.b.data(), photodoc::kTable16Size), "curves16", 65536, true);
    levels8 = lut(interleave(l8.r, l8.g, l8.b, 256), "levels8", 256, false);
    levels16 = lut(interleave(l16.data(), l16.data(), l16.data(), photodoc::kTable16Size), "levels16", 65536, true);
  }

  template <class T>
  std::filesystem::path lut(const std::vector<T>& values, const std::string& name, int size, bool wide) {
    const std::filesystem::path raw = dir / (name + ".raw"), image = dir / (name + ".v");
    write_raw(raw, values);
    std::vector<std::string> argv = {"vips", "rawload", raw.string(), image.string(), std::to_string(size), "1", "3"};
    if (wide) argv.insert(argv.end(), {"--format", "ushort"});
    ok = ok && korvi::testing::run_program(argv);
    return image;
  }
};

const Files& files() {
  static const Files f;
  return f;
}

void korvi_adjust(benchmark::State& state, int depth, const korvi::bench::Adjustment& adjust) {
  korvi::bench::time_adjustment(state, depth, adjust);
}

void vips(benchmark::State& state, const std::vector<std::string>& argv) {
  korvi::bench::time_programs(state, files().ok, {argv});
}

bool curves(photodoc::DivuzDocument& d, photodoc::History& h, std::uint64_t id) {
  return photodoc::pixel_ops::curves(d, h, id, kCurves);
}
bool levels(photodoc::DivuzDocument& d, photodoc::History& h, std::uint64_t id) {
  return photodoc::pixel_ops::levels_apply(d, h, id, kLevels);
}

void BM_Korvi_Curves8(benchmark::State& s) { korvi_adjust(s, 8, curves); }
void BM_Korvi_Curves16(benchmark::State& s) { korvi_adjust(s, 16, curves); }
void BM_Korvi_Levels8(benchmark::State& s) { korvi_adjust(s, 8, levels); }
void BM_Korvi_Levels16(benchmark::State& s) { korvi_adjust(s, 16, levels); }
void BM_Vips_Maplut_Curves8(benchmark::State& s) {
  vips(s, {"vips", "maplut", files().in8.string(), files().out.string(), files().curves8.string()});
}
void BM_Vips_Maplut_Curves16(benchmark::State& s) {
  vips(s, {"vips", "maplut", files().in16.string(), files().out.string(), files().curves16.string()});
}
void BM_Vips_Maplut_Levels8(benchmark::State& s) {
  vips(s, {"vips", "maplut", files().in8.string(), files().out.string(), files().levels8.string()});
}
void BM_Vips_Maplut_Levels16(benchmark::State& s) {
  vips(s, {"vips", "maplut", files().in16.string(), files().out.string(), files().levels16.string()});
}

// The three channel histograms of the layer, as hist_find counts each band.
void BM_Korvi_Histogram8(benchmark::State& state) {
  auto doc = korvi::bench::make_picture_document(8);
  const photodoc::PixelLayer& layer = *doc->background_layer();
  korvi::testing::reset_peak_rss();
  std::uint64_t counts[256];
  bool empty = false;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    photodoc::pixel_ops::layer_histogram(*doc, layer, -1, false, false, counts, &empty);
    benchmark::DoNotOptimize(counts);
    state.SetIterationTime(korvi::bench::seconds_since(start));
  }
  korvi::bench::report_memory(state, korvi::testing::peak_rss_kb());
}
void BM_Vips_HistFind8(benchmark::State& s) {
  vips(s, {"vips", "hist_find", files().in8.string(), files().hist.string()});
}
void BM_Vips_Startup(benchmark::State& s) { vips(s, {"vips", "--version"}); }

// 16-bit Levels as the first step of a History and libvips' maplut of the
// picture it holds in memory (vips_in_memory.h), written to a .v file,
// taking turns. Each one's memory is its peak over what was resident as it
// started, the picture held ("korvi_MB", "vips_MB", "added_ratio": target
// at most 2); times are medians ("ratio").
void BM_Levels16_AgainstVipsHeld(benchmark::State& state) {
  if (!files().ok) {
    state.SkipWithError("the peer's input files could not be made");
    return;
  }
  auto doc = korvi::bench::make_picture_document(16);
  if (!doc) {
    state.SkipWithError("the document could not be made");
    return;
  }
  const std::uint64_t id = doc->active_layer;
  std::vector<double> times[2], added[2];
  for (auto _ : state) {
    {
      photodoc::History history;
      korvi::bench::configure_history(history);
      korvi::testing::reset_peak_rss();
      const long before_kb = korvi::testing::resident_kb();
      const auto start = std::chrono::steady_clock::now();
      if (!levels(*doc, history, id)) {
        state.SkipWithError("the adjustment failed");
        return;
      }
      const double seconds = korvi::bench::seconds_since(start);
      state.SetIterationTime(seconds);
      times[0].push_back(seconds * 1e3);
      added[0].push_back(static_cast<double>(korvi::testing::peak_rss_kb() - before_kb) / 1024.0);
      history.undo(*doc);
    }
    korvi::bench::VipsHeldRun peer;
    std::string error;
    if (!korvi::bench::run_vips_held("maplut", files().in16.string(),
                                     {files().levels16.string(), files().out.string()}, &peer, &error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    times[1].push_back(peer.seconds * 1e3);
    added[1].push_back(peer.added_mb());
  }
  korvi::bench::report_held_comparison(state, times, added);
}

}  // namespace

BENCHMARK(BM_Korvi_Curves8)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK(BM_Vips_Maplut_Curves8)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK(BM_Korvi_Curves16)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK(BM_Vips_Maplut_Curves16)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK(BM_Korvi_Levels8)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK(BM_Vips_Maplut_Levels8)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK(BM_Korvi_Levels16)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK(BM_Vips_Maplut_Levels16)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK(BM_Levels16_AgainstVipsHeld)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);
BENCHMARK(BM_Korvi_Histogram8)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK(BM_Vips_HistFind8)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK(BM_Vips_Startup)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
