// Median (radius 3, 5, 25 and 100, square and round) and Maximum (radius 50
// and 500, square and round) of a 6000 x 4000 RGB layer at 8 and 16 bits,
// against libvips' rank filter, ImageMagick's -statistic Median and
// OpenCV's dilate on the same picture, in the same run. Korvi's times are
// whole History steps, the first and the fifth ("fifth_ms") of five in a row
// with the History kept; the kernels alone are timed too (three planes).
// libvips is timed by its own evaluation time ("process_ms": the whole
// process); the other peers run as processes, start-up and file reading
// included.
//
// Peers whose cost grows with the window's area (libvips ranks 16-bit
// samples by sorting every window; ImageMagick keeps a sorted list per
// pixel) would take hours at the larger radii: those run on a centre crop
// of the picture, 600 x 400 (1 %), 150 x 100 (1/1600) or 1100 x 1100 (the
// smallest that holds libvips' 1001-sample window), and their counter
// "full_s" is the time scaled to the whole picture. libvips refuses a
// window larger than its image; its 16-bit maximum at radius 500 scans the
// whole million-sample window per pixel and is left out. Every benchmark reports
// its peak resident memory.

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/raster-engine/adjustment_bench.h"
#include "raster-engine/filters/apply_filter.h"
#include "raster-engine/kernels/min_max_filter.h"
#include "raster-engine/kernels/rank_filter.h"
#include "testing/peak_memory.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace {

using korvi::bench::args_of;
using korvi::bench::kCols;
using korvi::bench::kRows;
using korvi::bench::make_picture_document;
using korvi::bench::report_memory;
using korvi::bench::seconds_since;

constexpr const char* kConvert = "/usr/bin/convert";
constexpr const char* kPython = "/usr/bin/python3";

// Crops 1 to 3 of the slow peers (crop 0 is the whole picture).
struct Crop {
  int cols, rows;
  double scale() const { return static_cast<double>(kCols) * kRows / (static_cast<double>(cols) * rows); }
};
constexpr Crop kCrops[] = {{kCols, kRows}, {600, 400}, {150, 100}, {1100, 1100}};
constexpr int kCropCount = static_cast<int>(std::size(kCrops));

struct Files {
  korvi::testing::TempDir dir;
  korvi::bench::PictureFiles picture;
  // [crop][0 for 8 bits, 1 for 16]
  std::filesystem::path v[kCropCount][2], miff[kCropCount][2];
  std::filesystem::path raw8, raw16;
  bool crops = false, raws = false;
};

void make_files(Files& f) {
  f.picture = korvi::bench::write_picture_files(f.dir.path(), kConvert);
  f.v[0][0] = f.picture.v8, f.v[0][1] = f.picture.v16, f.miff[0][0] = f.picture.miff8, f.miff[0][1] = f.picture.miff16;
  f.crops = f.picture.vips && f.picture.magick;
  for (int c = 1; c < kCropCount; ++c) {
    const std::string w = std::to_string(kCrops[c].cols), h = std::to_string(kCrops[c].rows);
    const std::string left = std::to_string((kCols - kCrops[c].cols) / 2);
    const std::string top = std::to_string((kRows - kCrops[c].rows) / 2);
    for (int d = 0; d < 2; ++d) {
      const std::string name = "crop" + std::to_string(c) + (d ? "_16" : "_8");
      f.v[c][d] = f.dir / (name + ".v"), f.miff[c][d] = f.dir / (name + ".miff");
      f.crops = f.crops &&
                korvi::testing::run_program(
                    {"vips", "extract_area", f.v[0][d].string(), f.v[c][d].string(), left, top, w, h}) &&
                korvi::testing::run_program({kConvert, f.miff[0][d].string(), "-crop",
                                             w + "x" + h + "+" + left + "+" + top, "+repage", f.miff[c][d].string()});
    }
  }
  f.raw8 = f.dir / "picture8.raw", f.raw16 = f.dir / "picture16.raw";
  f.raws = f.picture.vips && korvi::testing::run_program({"vips", "rawsave", f.picture.v8.string(), f.raw8.string()}) &&
           korvi::testing::run_program({"vips", "rawsave", f.picture.v16.string(), f.raw16.string()});
}

const Files& files() {
  static Files f;
  static const bool made = (make_files(f), true);
  (void)made;
  return f;
}

std::string out_v() { return (files().dir / "out.v").string(); }

// Benchmark arguments: radius, round (0/1), depth (8/16).
photodoc::filters::FilterArgs shape_args(const benchmark::State& s, const char* shape_key) {
  return args_of({{"radius", static_cast<double>(s.range(0))}, {shape_key, static_cast<double>(s.range(1))}});
}

void korvi_filter(benchmark::State& state, const char* filter, const photodoc::filters::FilterArgs& args) {
  korvi::bench::time_adjustment(state, static_cast<int>(state.range(2)),
                                [&](photodoc::DivuzDocument& doc, photodoc::History& history, std::uint64_t id) {
                                  return photodoc::filters::apply_filter(doc, history, id, filter, args, nullptr);
                                });
}

void BM_Korvi_Median(benchmark::State& s) { korvi_filter(s, "median", shape_args(s, "shape")); }
void BM_Korvi_Maximum(benchmark::State& s) { korvi_filter(s, "maximum", shape_args(s, "preserve")); }

// The kernel alone over the three planes of the picture, into planes of
// their own; the peak holds the document and the outputs.
template <typename Run8, typename Run16>
void korvi_kernel(benchmark::State& state, const Run8& run8, const Run16& run16) {
  const int depth = static_cast<int>(state.range(2));
  auto doc = make_picture_document(depth);
  const photodoc::PixelLayer& layer = *doc->background_layer();
  std::vector<photodoc::Plane8> out8;
  std::vector<photodoc::Plane16> out16;
  for (int c = 0; c < 3; ++c) {
    if (depth == 8) out8.push_back(photodoc::Plane8::allocate(kRows, kCols));
    if (depth == 16) out16.push_back(photodoc::Plane16::allocate(kRows, kCols));
  }
  korvi::testing::reset_peak_rss();
  for (auto _ : state) {
    for (std::size_t c = 0; c < 3; ++c) {
      const bool ok = depth == 8
                          ? run8(photodoc::fast::to_view(layer.planes[c]), photodoc::fast::to_view(out8[c]))
                          : run16(photodoc::fast::to_view(layer.deep_planes[c]), photodoc::fast::to_view(out16[c]));
      if (!ok) state.SkipWithError("the kernel failed");
    }
  }
  report_memory(state, korvi::testing::peak_rss_kb());
}

void BM_Korvi_MedianKernel(benchmark::State& s) {
  const int radius = static_cast<int>(s.range(0));
  const auto shape = s.range(1) ? photodoc::fast::RankShape::round : photodoc::fast::RankShape::square;
  korvi_kernel(
      s,
      [&](const auto& in, const auto& out) {
        return photodoc::fast::rank_filter_u8(in, out, {0, 0, kRows, kCols}, radius, shape,
                                              photodoc::fast::RankStat::median, nullptr);
      },
      [&](const auto& in, const auto& out) {
        return photodoc::fast::rank_filter_u16(in, out, {0, 0, kRows, kCols}, radius, shape,
                                               photodoc::fast::RankStat::median, nullptr);
      });
}

void BM_Korvi_MaximumKernel(benchmark::State& s) {
  const int radius = static_cast<int>(s.range(0));
  const auto shape = s.range(1) ? photodoc::fast::MinMaxShape::round : photodoc::fast::MinMaxShape::square;
  auto run = [&](const auto& in, const auto& out) {
    return photodoc::fast::min_or_max_vhgw_impl(in, out, {0, 0, kRows, kCols}, radius, true, shape, nullptr);
  };
  korvi_kernel(s, run, run);
}

// A peer process per iteration; on a crop, "full_s" scales its time.
void peer(benchmark::State& state, int crop, const std::vector<std::string>& argv) {
  const double seconds = korvi::bench::time_programs(state, crop == 0 || files().crops, {argv});
  if (crop > 0) state.counters["full_s"] = kCrops[crop].scale() * seconds;
}

// Arguments: radius, crop (0..3), depth; the index is the median's or the
// maximum's (last) in the sorted window.
void vips_rank(benchmark::State& s, bool maximum) {
  const int size = 2 * static_cast<int>(s.range(0)) + 1;
  const int crop = static_cast<int>(s.range(1));
  const Files& f = files();
  const int index = maximum ? size * size - 1 : size * size / 2;
  if (!f.picture.vips) return s.SkipWithError("libvips' vips is not installed");
  peer(s, crop,
       {"vips", "rank", f.v[crop][s.range(2) == 16].string(), out_v(), std::to_string(size), std::to_string(size),
        std::to_string(index)});
}
void BM_Vips_RankMedian(benchmark::State& s) { vips_rank(s, false); }
void BM_Vips_RankMaximum(benchmark::State& s) { vips_rank(s, true); }

void BM_Magick_StatisticMedian(benchmark::State& s) {
  const std::string size = std::to_string(2 * s.range(0) + 1);
  const int crop = static_cast<int>(s.range(1));
  const Files& f = files();
  if (!f.picture.magick) return s.SkipWithError("ImageMagick's convert is not installed");
  peer(s, crop,
       {kConvert, f.miff[crop][s.range(2) == 16].string(), "-statistic", "Median", size + "x" + size,
        (f.dir / "out.miff").string()});
}

// OpenCV's dilate with a square kernel on the picture read from raw
// samples; its own time for the call goes to "call_s".
void BM_OpenCV_Dilate(benchmark::State& s) {
  const Files& f = files();
  const bool deep = s.range(2) == 16;
  const std::string size = std::to_string(2 * s.range(0) + 1);
  const std::string timing = (f.dir / "cv_time").string();
  const std::string program =
      "import sys, time, numpy as np, cv2\n"
      "a = np.fromfile(sys.argv[1], np.uint16 if sys.argv[2] == '16' else np.uint8).reshape(" +
      std::to_string(kRows) + ", " + std::to_string(kCols) +
      ", 3)\n"
      "t = time.perf_counter()\nout = cv2.dilate(a, np.ones((" +
      size + ", " + size +
      "), np.uint8))\n"
      "open(sys.argv[3], 'w').write(repr(time.perf_counter() - t))\n"
      "out.tofile(sys.argv[4])\n";
  const bool ready = f.raws && std::filesystem::exists(kPython);
  korvi::bench::time_programs(s, ready,
                              {{kPython, "-c", program, (deep ? f.raw16 : f.raw8).string(), deep ? "16" : "8", timing,
                                (f.dir / "cv_out.raw").string()}});
  std::ifstream in(timing);
  double call = 0;
  if (in >> call) s.counters["call_s"] = call;
}

void BM_Vips_Startup(benchmark::State& s) { korvi::bench::time_programs(s, true, {{"vips", "--version"}}); }

// {radius, round, depth} for Korvi; {radius, crop, depth} for the peers.
void korvi_medians(benchmark::internal::Benchmark* b) {
  for (int depth : {8, 16})
    for (int round : {0, 1})
      for (int radius : {3, 5, 25, 100}) b->Args({radius, round, depth});
}
void korvi_maxima(benchmark::internal::Benchmark* b) {
  for (int depth : {8, 16})
    for (int round : {0, 1})
      for (int radius : {50, 500}) b->Args({radius, round, depth});
}

}  // namespace

#define KORVI_STEP ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)
#define KORVI_KERNEL ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)
BENCHMARK(BM_Korvi_Median)->Apply(korvi_medians) KORVI_STEP;
BENCHMARK(BM_Korvi_MedianKernel)->Apply(korvi_medians) KORVI_KERNEL;
BENCHMARK(BM_Vips_RankMedian)
    ->Args({3, 0, 8})
    ->Args({5, 0, 8})
    ->Args({25, 0, 8})
    ->Args({100, 0, 8})
    ->Args({3, 0, 16})
    ->Args({5, 0, 16})
    ->Args({25, 1, 16})
    ->Args({100, 1, 16}) KORVI_STEP;
BENCHMARK(BM_Magick_StatisticMedian)
    ->Args({5, 1, 8})
    ->Args({25, 1, 8})
    ->Args({100, 2, 8})
    ->Args({5, 1, 16})
    ->Args({25, 2, 16})
    ->Args({100, 2, 16}) KORVI_STEP;
BENCHMARK(BM_Korvi_Maximum)->Apply(korvi_maxima) KORVI_STEP;
BENCHMARK(BM_Korvi_MaximumKernel)->Apply(korvi_maxima) KORVI_KERNEL;
BENCHMARK(BM_Vips_RankMaximum)->Args({50, 0, 8})->Args({500, 3, 8})->Args({50, 1, 16}) KORVI_STEP;
BENCHMARK(BM_OpenCV_Dilate)->Args({50, 0, 8})->Args({500, 0, 8})->Args({50, 0, 16})->Args({500, 0, 16}) KORVI_STEP;
BENCHMARK(BM_Vips_Startup) KORVI_STEP;
