// Twirl and Wave of a 6000 x 4000 RGB layer at 8 and 16 bits (16-bit
// documents run these filters on their 8-bit planes), the kernel on the
// three planes at once and, as the filter driver calls it, plane by plane,
// against libvips' mapim with the same warp handed over as its index image,
// in the same run. libvips is timed by its own evaluation time; the index
// image is made once, outside the timing. Every benchmark reports its peak
// resident memory.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/raster-engine/adjustment_bench.h"
#include "bench/raster-engine/remap_index.h"
#include "raster-engine/filters/distort_args.h"
#include "raster-engine/kernels/distort.h"
#include "raster-engine/kernels/remap.h"
#include "testing/peak_memory.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace {

using korvi::bench::args_of;
using korvi::bench::kCols;
using korvi::bench::kRows;
using korvi::bench::report_memory;

constexpr const char* kConvert = "/usr/bin/convert";

photodoc::fast::DistortArgs warp_of(const char* id) {
  const photodoc::filters::FilterSpec& spec = *photodoc::filters::find_filter(id);
  return photodoc::filters::distort_args(
      spec, std::string(id) == "twirl" ? args_of({{"angle", 300}}) : args_of({{"undefined_areas", 1}}));
}

struct Files {
  korvi::testing::TempDir dir;
  korvi::bench::PictureFiles picture;
  std::filesystem::path twirl, wave;
  bool indexes = false;
};

bool write_index(const photodoc::fast::DistortArgs& warp, const std::filesystem::path& raw,
                 const std::filesystem::path& v) {
  return korvi::bench::write_remap_index(
      kCols, kRows,
      [&warp](float x, float y, float* dx, float* dy) {
        photodoc::fast::distort_displacement(warp, kCols, kRows, nullptr, x, y, dx, dy);
      },
      raw, v);
}

Files& files() {
  static Files f;
  static const bool made = [] {
    f.picture = korvi::bench::write_picture_files(f.dir.path(), kConvert);
    f.twirl = f.dir / "twirl_index.v";
    f.wave = f.dir / "wave_index.v";
    f.indexes = f.picture.vips && write_index(warp_of("twirl"), f.dir / "index.raw", f.twirl) &&
                write_index(warp_of("wave"), f.dir / "index.raw", f.wave);
    return true;
  }();
  (void)made;
  return f;
}

// One kernel run's layer, its three output planes and their views.
struct KernelRun {
  std::unique_ptr<photodoc::DivuzDocument> doc = korvi::bench::make_picture_document(8);
  std::vector<photodoc::Plane8> out;
  std::vector<photodoc::fast::View8> sources, destinations;

  KernelRun() {
    const photodoc::PixelLayer& layer = *doc->background_layer();
    for (std::size_t c = 0; c < 3; ++c) {
      out.push_back(photodoc::Plane8::allocate(kRows, kCols));
      sources.push_back(photodoc::fast::to_view(layer.planes[c]));
      destinations.push_back(photodoc::fast::to_view(out[c]));
    }
  }
};

// The kernel on the three planes, sampled from one pass of source
// positions. Argument: 0 Twirl, 1 Wave.
void BM_Korvi_DistortKernel(benchmark::State& state) {
  const photodoc::fast::DistortArgs warp = warp_of(state.range(0) == 0 ? "twirl" : "wave");
  const KernelRun run;
  photodoc::fast::RemapPlanes planes;
  for (std::size_t c = 0; c < 3; ++c) {
    planes.src[c] = &run.sources[c];
    planes.dst[c] = &run.destinations[c];
  }
  planes.count = 3;
  korvi::testing::reset_peak_rss();
  for (auto _ : state) {
    if (!photodoc::fast::distort_planes_u8(planes, {0, 0, kRows, kCols}, warp, nullptr))
      state.SkipWithError("the kernel failed");
  }
  report_memory(state, korvi::testing::peak_rss_kb());
}

// The same warps plane by plane, as the filter driver calls them: each
// plane computes its own source positions. Argument: 0 Twirl, 1 Wave.
void BM_Korvi_DistortPlaneByPlane(benchmark::State& state) {
  const photodoc::fast::DistortArgs warp = warp_of(state.range(0) == 0 ? "twirl" : "wave");
  const KernelRun run;
  korvi::testing::reset_peak_rss();
  for (auto _ : state) {
    for (std::size_t c = 0; c < 3; ++c) {
      if (!photodoc::fast::distort_u8(run.sources[c], run.destinations[c], {0, 0, kRows, kCols}, warp, nullptr))
        state.SkipWithError("the kernel failed");
    }
  }
  report_memory(state, korvi::testing::peak_rss_kb());
}

// Arguments: 0 Twirl, 1 Wave; depth.
void BM_Vips_Mapim(benchmark::State& state) {
  Files& f = files();
  if (!f.picture.vips) return state.SkipWithError("libvips' vips is not installed");
  const std::filesystem::path& index = state.range(0) == 0 ? f.twirl : f.wave;
  const std::filesystem::path& in = state.range(1) == 16 ? f.picture.v16 : f.picture.v8;
  korvi::bench::time_programs(state, f.indexes,
                              {{"vips", "mapim", in.string(), (f.dir / "out.v").string(), index.string(),
                                "--interpolate", "bilinear"}});
}

}  // namespace

BENCHMARK(BM_Korvi_DistortKernel)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_Korvi_DistortPlaneByPlane)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_Vips_Mapim)
    ->Args({0, 8})
    ->Args({1, 8})
    ->Args({0, 16})
    ->Args({1, 16})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);
