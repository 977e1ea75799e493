// Motion Blur, Box Blur, Local Contrast, Surface Blur and the guided filter
// on a 6000 x 4000 RGB layer, against their peers in the same run:
// ImageMagick's -motion-blur, libvips' convasep with a box mask and
// hist_local, and OpenCV's blur, bilateralFilter and ximgproc.guidedFilter.
// Korvi's filter times are whole History steps (tiles saved, three planes
// filtered), the first and the fifth ("fifth_ms") of five in a row with the
// History kept; the kernels alone over the three planes are timed too.
// libvips is timed by its own evaluation time, file traffic included
// ("process_ms": the whole process); convert runs as a process, start-up
// and file traffic included (the "copy" rows time that alone). OpenCV runs in Debian's python3:
// the script times the calls alone, three channels one after another, and
// its peak memory includes python and numpy. Every benchmark reports its
// peak resident memory.

#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/raster-engine/adjustment_bench.h"
#include "raster-engine/filters/apply_filter.h"
#include "raster-engine/filters/guided_filter.h"
#include "raster-engine/filters/plane_f.h"
#include "raster-engine/kernels/box_blur.h"
#include "raster-engine/kernels/clahe.h"
#include "raster-engine/kernels/motion_blur.h"
#include "raster-engine/filters/surface_blur.h"
#include "testing/peak_memory.h"
#include "testing/temp_dir.h"

namespace {

using korvi::bench::kCols;
using korvi::bench::kRows;
using korvi::bench::make_picture_document;
using korvi::bench::report_memory;

constexpr const char* kConvert = "/usr/bin/convert";
constexpr const char* kPython = "/usr/bin/python3";

struct Files {
  korvi::testing::TempDir dir;
  korvi::bench::PictureFiles picture;
  std::filesystem::path raw, box_mask;
  bool raw_ready = false;

  Files() {
    picture = korvi::bench::write_picture_files(dir.path(), kConvert);
    raw = dir / "picture8.rgb";
    korvi::bench::write_picture_raw(raw, dir / "picture16.rgb");
    std::filesystem::remove(dir / "picture16.rgb");
    raw_ready = std::filesystem::exists(raw);
    box_mask = dir / "box201.mat";
    std::ofstream mask(box_mask);
    mask << "201 1 201 0\n";
    for (int i = 0; i < 201; ++i) mask << (i == 0 ? "1" : " 1");
    mask << "\n";
  }
};

Files& files() {
  static Files f;
  return f;
}

std::filesystem::path output(const char* ext) { return files().dir / (std::string("out.") + ext); }

std::string number(double v) {
  char text[32];
  return {text, std::to_chars(text, text + sizeof text, v).ptr};
}

photodoc::filters::FilterArgs args_of(std::initializer_list<std::pair<const char*, double>> values) {
  photodoc::filters::FilterArgs args;
  for (const auto& [key, value] : values) args.values[key] = value;
  return args;
}

// One filter as a History step per iteration.
void korvi_filter(benchmark::State& state, const char* filter, const photodoc::filters::FilterArgs& args) {
  korvi::bench::time_adjustment(state, 8, [&](photodoc::DivuzDocument& doc, photodoc::History& history,
                                              std::uint64_t id) {
    return photodoc::filters::apply_filter(doc, history, id, filter, args, nullptr);
  });
}

using PlaneKernel = std::function<bool(const photodoc::fast::View8&, const photodoc::fast::View8&, const photodoc::IRect&)>;

// A kernel alone over the three planes of the picture.
void korvi_kernel(benchmark::State& state, const PlaneKernel& kernel) {
  auto doc = make_picture_document(8);
  const photodoc::PixelLayer& layer = *doc->background_layer();
  std::vector<photodoc::Plane8> out;
  for (int c = 0; c < 3; ++c) out.push_back(photodoc::Plane8::allocate(kRows, kCols));
  korvi::testing::reset_peak_rss();
  for (auto _ : state)
    for (std::size_t c = 0; c < 3; ++c)
      if (!kernel(photodoc::fast::to_view(layer.planes[c]), photodoc::fast::to_view(out[c]), layer.bounds))
        state.SkipWithError("the kernel failed");
  report_memory(state, korvi::testing::peak_rss_kb());
}

void programs(benchmark::State& state, bool ready, const std::vector<std::string>& argv) {
  korvi::bench::time_programs(state, ready, {argv});
}

// argv: raw RGB file, width, height, time file, operation, parameters. The
// operation runs on each channel in turn; the seconds it took go to the time
// file.
constexpr const char* kOpenCv = R"PY(
import sys, time, math, numpy as np, cv2
raw, w, h, out, op = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4], sys.argv[5]
a = [float(v) for v in sys.argv[6:]]
img = np.fromfile(raw, dtype=np.uint8).reshape(h, w, 3)
planes = [np.ascontiguousarray(img[:, :, c]) for c in range(3)]
if op == 'guided':
    planes = [p.astype(np.float32) * np.float32(1 / 255) for p in planes]
start = time.perf_counter()
for p in planes:
    if op == 'blur':
        k = int(2 * a[0] + 1); cv2.blur(p, (k, k), borderType=cv2.BORDER_REPLICATE)
    elif op == 'bilateral':
        cv2.bilateralFilter(p, int(2 * a[0] + 1), a[1] / math.sqrt(6), a[0] * 0.5, borderType=cv2.BORDER_REPLICATE)
    elif op == 'guided':
        cv2.ximgproc.guidedFilter(p, p, int(a[0]), a[1])
open(out, 'w').write(repr(time.perf_counter() - start))
)PY";

void opencv(benchmark::State& state, const std::string& op, const std::vector<double>& parameters) {
  if (!files().raw_ready || !std::filesystem::exists(kPython)) {
    state.SkipWithError("Debian's python3 or the raw picture is missing");
    return;
  }
  const std::filesystem::path seconds = files().dir / "seconds.txt";
  std::vector<std::string> argv = {kPython, "-c", kOpenCv, files().raw.string(), std::to_string(kCols),
                                   std::to_string(kRows), seconds.string(), op};
  for (double p : parameters) argv.push_back(number(p));
  long peak = 0;
  for (auto _ : state) {
    long kb = 0;
    if (!korvi::testing::run_program_with_peak(argv, &kb)) state.SkipWithError("python3 with OpenCV failed");
    peak = std::max(peak, kb);
    std::ifstream in(seconds);
    double s = 0;
    in >> s;
    state.SetIterationTime(s);
  }
  report_memory(state, peak);
}

// Motion Blur, 200 px at 30 degrees.
void BM_Korvi_MotionBlur(benchmark::State& s) { korvi_filter(s, "motion_blur", args_of({{"angle", 30}, {"distance", 200}})); }
void BM_Korvi_MotionBlurKernel(benchmark::State& s) {
  korvi_kernel(s, [](auto& src, auto& dst, auto& rect) { return photodoc::fast::motion_blur_u8(src, dst, rect, 30, 200, nullptr); });
}
void BM_Magick_MotionBlur(benchmark::State& s) {
  programs(s, files().picture.magick,
           {kConvert, files().picture.miff8.string(), "-motion-blur", "0x100+30", output("miff").string()});
}
void BM_Magick_Copy(benchmark::State& s) {
  programs(s, files().picture.magick, {kConvert, files().picture.miff8.string(), output("miff").string()});
}

// Box Blur, radius 100.
void BM_Korvi_BoxBlur(benchmark::State& s) { korvi_filter(s, "box_blur", args_of({{"radius", 100}})); }
void BM_Korvi_BoxBlurKernel(benchmark::State& s) {
  korvi_kernel(s, [](auto& src, auto& dst, auto& rect) { return photodoc::fast::box_blur_u8(src, dst, rect, 100, nullptr); });
}
void BM_Vips_Convasep(benchmark::State& s) {
  programs(s, files().picture.vips,
           {"vips", "convasep", files().picture.v8.string(), output("v").string(), files().box_mask.string()});
}
void BM_Vips_Copy(benchmark::State& s) {
  programs(s, files().picture.vips, {"vips", "copy", files().picture.v8.string(), output("v").string()});
}
void BM_OpenCv_Blur(benchmark::State& s) { opencv(s, "blur", {100}); }

// Local Contrast, the catalogue's defaults (8 tiles, clip 2, luminance).
void BM_Korvi_LocalContrast(benchmark::State& s) { korvi_filter(s, "local_contrast", {}); }
void BM_Korvi_LocalContrastKernel(benchmark::State& s) {
  korvi_kernel(s, [](auto& src, auto& dst, auto& rect) { return photodoc::fast::clahe_u8(src, dst, rect, 8, 2, 100, nullptr); });
}
void BM_Vips_HistLocal(benchmark::State& s) {
  programs(s, files().picture.vips,
           {"vips", "hist_local", files().picture.v8.string(), output("v").string(), std::to_string(s.range(0)),
            std::to_string(s.range(0)), "--max-slope", "2"});
}

// Surface Blur, threshold 15.
void BM_Korvi_SurfaceBlur(benchmark::State& s) {
  korvi_filter(s, "surface_blur", args_of({{"radius", static_cast<double>(s.range(0))}, {"threshold", 15}}));
}
void BM_Korvi_SurfaceBlurKernel(benchmark::State& s) {
  const int radius = static_cast<int>(s.range(0));
  korvi_kernel(s, [radius](auto& src, auto& dst, auto& rect) {
    return photodoc::fast::surface_blur_u8(src, dst, rect, radius, 15, nullptr);
  });
}
void BM_OpenCv_Bilateral(benchmark::State& s) { opencv(s, "bilateral", {static_cast<double>(s.range(0)), 15}); }

// The guided filter, radius 8, eps 0.01, each plane guiding itself, on the
// planes as floats 0..1.
void BM_Korvi_GuidedFilter(benchmark::State& state) {
  auto doc = make_picture_document(8);
  const photodoc::PixelLayer& layer = *doc->background_layer();
  std::vector<std::vector<float>> planes(3, std::vector<float>(static_cast<std::size_t>(kRows) * kCols));
  std::vector<float> out(planes[0].size());
  for (std::size_t c = 0; c < 3; ++c)
    for (int y = 0; y < kRows; ++y)
      for (int x = 0; x < kCols; ++x)
        planes[c][static_cast<std::size_t>(y) * kCols + x] = layer.planes[c].row(y)[x] * (1.0f / 255);
  doc.reset();
  korvi::testing::reset_peak_rss();
  for (auto _ : state)
    for (std::size_t c = 0; c < 3; ++c) {
      const photodoc::fast::ConstPlaneF in(planes[c].data(), kCols, kRows, kCols);
      if (!photodoc::fast::guided_filter(in, in, {8, 0.01, static_cast<std::int32_t>(state.range(0)), 0},
                                         {out.data(), kCols, kRows, kCols}, nullptr))
        state.SkipWithError("the guided filter failed");
    }
  report_memory(state, korvi::testing::peak_rss_kb());
}
void BM_OpenCv_GuidedFilter(benchmark::State& s) { opencv(s, "guided", {8, 0.01}); }

}  // namespace

#define KORVI_TIMED(name) BENCHMARK(name)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3)
#define KORVI_REAL(name) BENCHMARK(name)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3)

KORVI_TIMED(BM_Korvi_MotionBlur);
KORVI_REAL(BM_Korvi_MotionBlurKernel);
BENCHMARK(BM_Magick_MotionBlur)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
KORVI_TIMED(BM_Magick_Copy);
KORVI_TIMED(BM_Korvi_BoxBlur);
KORVI_REAL(BM_Korvi_BoxBlurKernel);
KORVI_TIMED(BM_Vips_Convasep);
KORVI_TIMED(BM_Vips_Copy);
KORVI_TIMED(BM_OpenCv_Blur);
KORVI_TIMED(BM_Korvi_LocalContrast);
KORVI_REAL(BM_Korvi_LocalContrastKernel);
KORVI_TIMED(BM_Vips_HistLocal)->Arg(64);
BENCHMARK(BM_Vips_HistLocal)->Arg(500)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
KORVI_TIMED(BM_Korvi_SurfaceBlur)->Arg(10)->Arg(60);
KORVI_REAL(BM_Korvi_SurfaceBlurKernel)->Arg(10)->Arg(60);
BENCHMARK(BM_OpenCv_Bilateral)->Arg(10)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_OpenCv_Bilateral)->Arg(60)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
KORVI_REAL(BM_Korvi_GuidedFilter)->Arg(1)->Arg(4);
KORVI_TIMED(BM_OpenCv_GuidedFilter);
