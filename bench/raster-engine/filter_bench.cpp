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
// benchmark reports its peak resident memory.

#include <benchmark/benchmark.h>

#include <charconv>
#include <filesystem>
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
BENCHMARK(BM_Vips_Startup)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_Korvi_PreviewGaussian8)->Arg(2)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_Korvi_PreviewGaussian16)->Arg(2)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_Korvi_PreviewUnsharpMask8)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
