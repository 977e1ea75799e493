// Gaussian Blur (sigma 2, 10 and 50) and Unsharp Mask of a 6000 x 4000 RGB
// layer at 8 and 16 bits, against libvips on the same picture in its own .v
// format, in the same run: "vips gaussblur" and "vips sharpen". Korvi's
// times are whole History steps (tiles saved, three planes filtered, the
// 8-bit planes rebuilt from the twins at 16 bits) as a user makes them, the
// first and the fifth ("fifth_ms") of five in a row with the History kept;
// the kernels alone are timed too. vips is timed by its own evaluation time
// (writing its result included, start-up left out); "process_ms" is its
// whole process ("vips --version" alone). The CPU preview of a
// 2560 x 1440 view must stay within the 0.08 s preview throttle. Every
// benchmark reports its peak resident memory. And the blur of radius 10 at
// 8 bits, the step and libvips' gaussblur into memory taking turns, with the
// ratios of their times and peaks. And the blur of a transparent layer
// painted in part, with what its undo keeps.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <filesystem>
#include <sstream>
#include <optional>
#include <string>
#include <vector>

#include "bench/raster-engine/adjustment_bench.h"
#include "raster-engine/filters/apply_filter.h"
#include "raster-engine/filters/filter_preview.h"
#include "raster-engine/kernels/gaussian_blur.h"
#include "testing/peak_memory.h"
#include "testing/temp_dir.h"

namespace {

using korvi::bench::args_of;
using korvi::bench::kCols;
using korvi::bench::kRows;
using korvi::bench::make_picture_document;
using korvi::bench::report_memory;

const korvi::bench::PictureFiles& files() {
  static korvi::testing::TempDir dir;
  static const korvi::bench::PictureFiles f = korvi::bench::write_picture_files(dir.path(), nullptr);
  return f;
}

std::filesystem::path output() { return files().v8.parent_path() / "out.v"; }

// One filter as a History step per iteration.
void korvi_filter(benchmark::State& state, int depth, const char* filter, const photodoc::filters::FilterArgs& args) {
  korvi::bench::time_adjustment(state, depth, [&](photodoc::DivuzDocument& doc, photodoc::History& history,
                                                  std::uint64_t id) {
    return photodoc::filters::apply_filter(doc, history, id, filter, args, nullptr);
  });
}

void vips(benchmark::State& state, const std::vector<std::string>& argv) {
  korvi::bench::time_programs(state, files().vips, {argv});
}

std::string number(double v) {
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, v).ptr;
  return {text, end};
}

void BM_Korvi_GaussianBlur8(benchmark::State& s) {
  korvi_filter(s, 8, "gaussian_blur", args_of({{"radius", static_cast<double>(s.range(0))}}));
}
void BM_Korvi_GaussianBlur16(benchmark::State& s) {
  korvi_filter(s, 16, "gaussian_blur", args_of({{"radius", static_cast<double>(s.range(0))}}));
}
void BM_Vips_Gaussblur8(benchmark::State& s) {
  vips(s, {"vips", "gaussblur", files().v8.string(), output().string(), number(static_cast<double>(s.range(0)))});
}
void BM_Vips_Gaussblur16(benchmark::State& s) {
  vips(s, {"vips", "gaussblur", files().v16.string(), output().string(), number(static_cast<double>(s.range(0)))});
}

// The kernel alone over the three planes of the picture.
void BM_Korvi_GaussianKernel8(benchmark::State& state) {
  auto doc = make_picture_document(8);
  const photodoc::PixelLayer& layer = *doc->background_layer();
  std::vector<photodoc::Plane8> out;
  for (int c = 0; c < 3; ++c) out.push_back(photodoc::Plane8::allocate(kRows, kCols));
  korvi::testing::reset_peak_rss();
  for (auto _ : state) {
    for (int c = 0; c < 3; ++c) {
      if (!photodoc::fast::run_kernel_sigma(photodoc::fast::to_view(layer.planes[static_cast<std::size_t>(c)]),
                                            photodoc::fast::to_view(out[static_cast<std::size_t>(c)]),
                                            layer.bounds, static_cast<double>(state.range(0)), nullptr))
        state.SkipWithError("the blur failed");
    }
  }
  report_memory(state, korvi::testing::peak_rss_kb());
}

const photodoc::filters::FilterArgs kUnsharp = args_of({{"amount", 100}, {"radius", 1}, {"threshold", 0}});
void BM_Korvi_UnsharpMask8(benchmark::State& s) { korvi_filter(s, 8, "unsharp_mask", kUnsharp); }
void BM_Korvi_UnsharpMask16(benchmark::State& s) { korvi_filter(s, 16, "unsharp_mask", kUnsharp); }
void BM_Vips_Sharpen8(benchmark::State& s) {
  vips(s, {"vips", "sharpen", files().v8.string(), output().string(), "--sigma", "1"});
}
void BM_Vips_Sharpen16(benchmark::State& s) {
  vips(s, {"vips", "sharpen", files().v16.string(), output().string(), "--sigma", "1"});
}
void BM_Vips_Startup(benchmark::State& s) { vips(s, {"vips", "--version"}); }

// libvips' own evaluation of gaussblur written to memory
// (vips_image_write_to_memory), called through python3's ctypes: prints its
// seconds and its peak resident memory. The input is the .v file libvips
// maps as it reads it.
constexpr const char* kVipsToMemory =
    "import ctypes, sys, time\n"
    "v = ctypes.CDLL('libvips.so.42')\n"
    "if v.vips_init(b'peer') != 0: sys.exit('vips_init failed')\n"
    "v.vips_image_new_from_file.restype = ctypes.c_void_p\n"
    "v.vips_image_write_to_memory.restype = ctypes.c_void_p\n"
    "image = ctypes.c_void_p(v.vips_image_new_from_file(sys.argv[1].encode(), None))\n"
    "if not image: sys.exit('the picture could not be read')\n"
    "out = ctypes.c_void_p()\n"
    "size = ctypes.c_size_t()\n"
    "t = time.perf_counter()\n"
    "if v.vips_gaussblur(image, ctypes.byref(out), ctypes.c_double(float(sys.argv[2])), None) != 0: "
    "sys.exit('gaussblur failed')\n"
    "if not v.vips_image_write_to_memory(out, ctypes.byref(size)): sys.exit('write_to_memory failed')\n"
    "print('seconds', time.perf_counter() - t)\n"
    "print('peak_kb', [l.split()[1] for l in open('/proc/self/status') if l.startswith('VmHWM')][0])\n";

double median_of(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// Gaussian Blur of the 8-bit picture as a History step and libvips'
// gaussblur into memory, taking turns: the time is Korvi's step, "ratio"
// the medians' (target at most 0.9), "peak_ratio" the peaks' (target at
// most 2); each peak counts the picture held (Korvi's document, the pages
// of the .v file libvips reads) and the result.
void BM_GaussianBlur8_StepAgainstVipsInMemory(benchmark::State& state) {
  const double radius = static_cast<double>(state.range(0));
  if (!files().vips) {
    state.SkipWithError("the peer's input files could not be made");
    return;
  }
  auto doc = make_picture_document(8);
  const std::uint64_t id = doc->active_layer;
  std::vector<double> korvi, vips;
  double korvi_peak = 0, vips_peak = 0;
  for (auto _ : state) {
    {
      photodoc::History history;
      korvi::bench::configure_history(history);
      korvi::testing::reset_peak_rss();
      const auto start = std::chrono::steady_clock::now();
      if (!photodoc::filters::apply_filter(*doc, history, id, "gaussian_blur", args_of({{"radius", radius}}), nullptr)) {
        state.SkipWithError("the blur failed");
        return;
      }
      const double seconds = korvi::bench::seconds_since(start);
      korvi_peak = std::max(korvi_peak, static_cast<double>(korvi::testing::peak_rss_kb()) / 1024.0);
      state.SetIterationTime(seconds);
      korvi.push_back(seconds * 1e3);
      history.undo(*doc);
    }
    std::string output, error;
    if (!korvi::testing::run_program_output({"/usr/bin/python3", "-c", kVipsToMemory, files().v8.string(), number(radius)},
                                            &output, {}, &error)) {
      state.SkipWithError(("libvips through python3 failed: " + error).c_str());
      return;
    }
    std::istringstream lines(output);
    std::string name, value;
    double seconds = -1;
    while (lines >> name >> value) {
      double v = 0;
      std::from_chars(value.data(), value.data() + value.size(), v);
      if (name == "seconds") seconds = v;
      if (name == "peak_kb") vips_peak = std::max(vips_peak, v / 1024.0);
    }
    if (seconds < 0) {
      state.SkipWithError("libvips reported no time");
      return;
    }
    vips.push_back(seconds * 1e3);
  }
  state.counters["korvi_ms"] = median_of(korvi);
  state.counters["vips_ms"] = median_of(vips);
  state.counters["ratio"] = median_of(korvi) / median_of(vips);
  state.counters["peak_rss_MB"] = korvi_peak;
  state.counters["vips_peak_MB"] = vips_peak;
  state.counters["peak_ratio"] = korvi_peak / vips_peak;
}

// Gaussian Blur of a transparent 6000 x 4000 layer painted in a centred
// 1500 x 1500 square, as a History step: what undo keeps ("undo_MB", the
// step's footprint, spilled blocks included) and the peak over what was
// resident as the step started ("added_MB").
void BM_Korvi_GaussianBlurTransparent8(benchmark::State& state) {
  auto doc = photodoc::DivuzDocument::create(photodoc::Mode::RGB, kRows, kCols, true);
  const std::uint64_t id = doc->active_layer;
  auto* layer = static_cast<photodoc::PixelLayer*>(doc->layers.find(id));
  std::uint32_t noise = 12345;
  constexpr int kSide = 1500;
  const int top = (kRows - kSide) / 2, left = (kCols - kSide) / 2;
  for (int y = top; y < top + kSide; ++y)
    for (int x = left; x < left + kSide; ++x) {
      for (int c = 0; c < 3; ++c)
        layer->planes[static_cast<std::size_t>(c)].row(y)[x] =
            static_cast<std::uint8_t>(korvi::bench::picture_sample(c, y, x, noise) >> 8);
      layer->alpha->row(y)[x] = 255;
    }
  const double radius = static_cast<double>(state.range(0));
  double undo_mb = 0, added_mb = 0;
  for (auto _ : state) {
    photodoc::History history;
    korvi::bench::configure_history(history);
    korvi::testing::reset_peak_rss();
    const long before_kb = korvi::testing::resident_kb();
    const auto start = std::chrono::steady_clock::now();
    if (!photodoc::filters::apply_filter(*doc, history, id, "gaussian_blur", args_of({{"radius", radius}}), nullptr)) {
      state.SkipWithError("the blur failed");
      return;
    }
    state.SetIterationTime(korvi::bench::seconds_since(start));
    added_mb = std::max(added_mb, static_cast<double>(korvi::testing::peak_rss_kb() - before_kb) / 1024.0);
    undo_mb = static_cast<double>(history.footprint_bytes()) / 1048576.0;
    history.undo(*doc);
  }
  state.counters["undo_MB"] = undo_mb;
  state.counters["added_MB"] = added_mb;
}

// A dialog's live preview of the visible 2560 x 1440 part of the layer.
void preview(benchmark::State& state, int depth, const char* filter, const photodoc::filters::FilterArgs& args) {
  auto doc = make_picture_document(depth);
  const std::uint64_t id = doc->active_layer;
  korvi::testing::reset_peak_rss();
  for (auto _ : state) {
    std::vector<photodoc::Plane8> planes;
    std::optional<photodoc::Plane8> alpha;
    std::string error;
    if (!photodoc::filters::preview_into(*doc, id, filter, args, {1200, 1700, 1200 + 1440, 1700 + 2560}, planes,
                                         alpha, &error, nullptr))
      state.SkipWithError(error.c_str());
  }
  report_memory(state, korvi::testing::peak_rss_kb());
}
void BM_Korvi_PreviewGaussian8(benchmark::State& s) {
  preview(s, 8, "gaussian_blur", args_of({{"radius", static_cast<double>(s.range(0))}}));
}
void BM_Korvi_PreviewGaussian16(benchmark::State& s) {
  preview(s, 16, "gaussian_blur", args_of({{"radius", static_cast<double>(s.range(0))}}));
}
void BM_Korvi_PreviewUnsharpMask8(benchmark::State& s) { preview(s, 8, "unsharp_mask", kUnsharp); }

}  // namespace

BENCHMARK(BM_Korvi_GaussianBlur8)->Arg(2)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_Vips_Gaussblur8)->Arg(2)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_Korvi_GaussianBlur16)->Arg(2)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_Vips_Gaussblur16)->Arg(2)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_Korvi_GaussianKernel8)->Arg(2)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_Korvi_UnsharpMask8)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_Vips_Sharpen8)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_Korvi_UnsharpMask16)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_Vips_Sharpen16)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_GaussianBlur8_StepAgainstVipsInMemory)->Arg(10)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);
BENCHMARK(BM_Korvi_GaussianBlurTransparent8)->Arg(10)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_Vips_Startup)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_Korvi_PreviewGaussian8)->Arg(2)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_Korvi_PreviewGaussian16)->Arg(2)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_Korvi_PreviewUnsharpMask8)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
