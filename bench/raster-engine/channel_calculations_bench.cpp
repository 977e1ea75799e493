// Channel arithmetic of a 6000 x 4000 picture at 8 and 16 bits against its
// peers in the same run: Calculations (Overlay and Add of the red and green
// channels) against ImageMagick's `convert -compose Overlay -composite` and
// `vips add`; Apply Image's live preview of the whole layer (a keystroke in
// its dialog); Trap width 10 of a CMYK layer as one History step against
// OpenCV's erode of the three ink plates with a 21 x 21 rectangle. libvips
// is timed by its own evaluation time ("process_ms": the whole process);
// ImageMagick and OpenCV run as processes, OpenCV's own call time in
// "call_s". Every benchmark reports its peak resident memory.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/raster-engine/adjustment_bench.h"
#include "raster-engine/document/pixel_layer.h"
#include "raster-engine/edits/apply_image.h"
#include "raster-engine/geometry/trap.h"
#include "raster-engine/kernels/channel_calculations.h"
#include "testing/peak_memory.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace {

using korvi::bench::kCols;
using korvi::bench::kRows;
using korvi::bench::report_memory;

// Runs channel arithmetic, an Apply Image preview and a Trap step in this process, and comparable
// ImageMagick, libvips and OpenCV work as separate programs. The inputs derive from one generated
// picture: channels() keeps its red and green in memory, files() splits the same picture into
// per-channel files, and cmyk_raw() saves the plates that make_cmyk_document builds. These three
// are filled on first call, outside the timed loops, and then kept. The registrations at the end
// pair each function with the clock it expects.
constexpr const char* kConvert = "/usr/bin/convert";
constexpr const char* kPython = "/usr/bin/python3";
constexpr std::size_t kCount = static_cast<std::size_t>(kRows) * kCols;

// The picture's red and green channels as flat canvas buffers.
struct Channels {
  std::vector<std::uint8_t> r8, g8;
  std::vector<std::uint16_t> r16, g16;
};

// Made once from a 16-bit document, which is freed on return. The buffers stay until exit, 144 MB
// of samples, and so add to the memory of the in-process benchmarks.
const Channels& channels() {
  static const Channels c = [] {
    Channels out;
    auto doc = korvi::bench::make_picture_document(16);
    const photodoc::PixelLayer& layer = *doc->background_layer();
    for (int y = 0; y < kRows; ++y) {
      const std::uint16_t* r = layer.deep_planes[0].row(y);
      const std::uint16_t* g = layer.deep_planes[1].row(y);
      out.r16.insert(out.r16.end(), r, r + kCols);
      out.g16.insert(out.g16.end(), g, g + kCols);
    }
    for (std::size_t i = 0; i < kCount; ++i) {
      // Keeps the high byte, the same reduction the 8-bit picture files get: 50080 (0xC3A0)
      // becomes 195.
      out.r8.push_back(static_cast<std::uint8_t>(out.r16[i] >> 8));
      out.g8.push_back(static_cast<std::uint8_t>(out.g16[i] >> 8));
    }
    return out;
  }();
  return c;
}

struct Files {
  korvi::testing::TempDir dir;
  korvi::bench::PictureFiles picture;
  std::filesystem::path red_v[2], green_v[2], red_miff[2], green_miff[2], cmyk_raw;
  bool vips = false, magick = false;
};

// Two statics: f is constructed first, then the initialiser of made fills it exactly once. The
// lambda reaches f without a capture because f is static.
const Files& files() {
  static Files f;
  static const bool made = [] {
    f.picture = korvi::bench::write_picture_files(f.dir.path(), kConvert);
    for (int d = 0; d < 2; ++d) {
      const std::string depth = d ? "16" : "8";
      const std::filesystem::path& v = d ? f.picture.v16 : f.picture.v8;
      const std::filesystem::path& miff = d ? f.picture.miff16 : f.picture.miff8;
      f.red_v[d] = f.dir / ("red" + depth + ".v"), f.green_v[d] = f.dir / ("green" + depth + ".v");
      f.red_miff[d] = f.dir / ("red" + depth + ".miff"), f.green_miff[d] = f.dir / ("green" + depth + ".miff");
      // On the first pass d == 0 steps over the initial false; on the second, f.vips must already
      // be true. One flag thus means both depths worked: if 8 bits failed, the && chain starts no
      // 16-bit program.
      f.vips = (d == 0 || f.vips) && f.picture.vips &&
               korvi::testing::run_program({"vips", "extract_band", v.string(), f.red_v[d].string(), "0"}) &&
               korvi::testing::run_program({"vips", "extract_band", v.string(), f.green_v[d].string(), "1"});
      f.magick = (d == 0 || f.magick) && f.picture.magick &&
                 korvi::testing::run_program({kConvert, miff.string(), "-channel", "R", "-separate",
                                              f.red_miff[d].string()}) &&
                 korvi::testing::run_program({kConvert, miff.string(), "-channel", "G", "-separate",
                                              f.green_miff[d].string()});
    }
    return true;
  }();
  (void)made;
  return f;
}

// Arguments: engine operation (8 Overlay, 1 Add), depth.
void BM_Korvi_Calculations(benchmark::State& state) {
  const int op = static_cast<int>(state.range(0));
  const bool deep = state.range(1) == 16;
  const Channels& c = channels();
  std::vector<std::uint8_t> out8;
  std::vector<std::uint16_t> out16;
  korvi::testing::reset_peak_rss();
  for (auto _ : state) {
    const bool ok = deep ? photodoc::calculations_binary16(op, c.r16.data(), c.g16.data(), kCount, 1000, 0, 50, out16)
                         : photodoc::calculations_binary(op, c.r8.data(), c.g8.data(), kCount, 1000, 0, 50, out8);
    if (!ok) state.SkipWithError("the calculation failed");
    benchmark::DoNotOptimize(deep ? static_cast<void*>(out16.data()) : static_cast<void*>(out8.data()));
  }
  report_memory(state, korvi::testing::peak_rss_kb());
}

void BM_Magick_ComposeOverlay(benchmark::State& state) {
  const Files& f = files();
  const int d = state.range(1) == 16;
  // Overlay is not symmetric, so the order counts: convert takes red as the backdrop and green as
  // the image laid over it.
  korvi::bench::time_programs(state, f.magick,
                              {{kConvert, f.red_miff[d].string(), f.green_miff[d].string(), "-compose", "Overlay",
                                "-composite", (f.dir / "out.miff").string()}});
}

void BM_Vips_Add(benchmark::State& state) {
  const Files& f = files();
  const int d = state.range(1) == 16;
  // libvips widens the sum instead of clipping it: two 8-bit samples of 200 give 400 in a 16-bit
  // output.
  korvi::bench::time_programs(state, f.vips,
                              {{"vips", "add", f.red_v[d].string(), f.green_v[d].string(), (f.dir / "out.v").string()}});
}

// One preview of Overlay at 55 % over the whole layer, as each keystroke in
// the dialog's entries asks for.
void BM_Korvi_ApplyImagePreview(benchmark::State& state) {
  const int depth = static_cast<int>(state.range(0));
  auto doc = korvi::bench::make_picture_document(depth);
  const Channels& c = channels();
  // Holds bare pointers into the buffers of channels(), which last until exit. The one that is set
  // has to match the depth of the document.
  photodoc::ApplyImageSource source;
  if (depth == 16)
    source.values16 = c.g16.data();
  else
    source.values8 = c.g8.data();
  photodoc::ApplyImageSettings settings;
  settings.op = 8;
  settings.opacity = 55;
  korvi::testing::reset_peak_rss();
  for (auto _ : state) {
    // New result holders each time, so filling them from empty is part of a preview's time. The
    // planes are 8-bit even for a 16-bit document.
    photodoc::IRect area;
    std::vector<photodoc::Plane8> planes;
    std::optional<photodoc::Plane8> alpha;
    if (!photodoc::apply_image_preview(*doc, doc->active_layer, {source}, settings, area, planes, alpha, nullptr))
      state.SkipWithError("the preview failed");
  }
  report_memory(state, korvi::testing::peak_rss_kb());
}

// A CMYK document whose plates are the picture's channels and whose black
// is heavy where red is dark.
std::unique_ptr<photodoc::DivuzDocument> make_cmyk_document() {
  auto doc = photodoc::DivuzDocument::create(photodoc::Mode::CMYK, kRows, kCols, false);
  photodoc::PixelLayer& layer = *doc->background_layer();
  const Channels& c = channels();
  for (int y = 0; y < kRows; ++y)
    for (int x = 0; x < kCols; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * kCols + x;
      layer.planes[0].row(y)[x] = c.r8[i];
      layer.planes[1].row(y)[x] = c.g8[i];
      layer.planes[2].row(y)[x] = static_cast<std::uint8_t>(255 - c.r8[i]);
      // Black takes just two values: red 109 gives 0, the heavy side, and 110 gives 255. Nothing
      // lies near the peer's K < 128 test, so that test picks exactly the pixels with red below
      // 110.
      layer.planes[3].row(y)[x] = c.r8[i] < 110 ? 0 : 255;
    }
  return doc;
}

const std::filesystem::path& cmyk_raw() {
  static const std::filesystem::path path = [] {
    const std::filesystem::path p = files().dir / "cmyk.raw";
    auto doc = make_cmyk_document();
    std::ofstream out(p, std::ios::binary);
    // Plate after plate, kCols bytes per row with no padding, which is the layout the peer's
    // reshape(4, rows, cols) expects: 96 million bytes.
    for (const photodoc::Plane8& plane : doc->background_layer()->planes)
      for (int y = 0; y < kRows; ++y) out.write(reinterpret_cast<const char*>(plane.row(y)), kCols);
    return p;
  }();
  return path;
}

void BM_Korvi_Trap(benchmark::State& state) {
  auto doc = make_cmyk_document();
  const std::uint64_t id = doc->active_layer;
  double peak = 0;
  for (auto _ : state) {
    photodoc::History history;
    // Reset per iteration and read before the undo, so the peaks of building the document and of
    // undoing are left out.
    korvi::testing::reset_peak_rss();
    const auto start = std::chrono::steady_clock::now();
    if (!photodoc::geometry_ops::trap(*doc, history, id, static_cast<int>(state.range(0)), nullptr))
      state.SkipWithError("Trap failed");
    state.SetIterationTime(korvi::bench::seconds_since(start));
    peak = std::max(peak, static_cast<double>(korvi::testing::peak_rss_kb()));
    // Puts the plates back, or the next iteration would trap an already trapped picture.
    history.undo(*doc);
  }
  report_memory(state, static_cast<long>(peak));
}

// The peer's erode of C, M and Y where K < 128, from the same plates.
void BM_OpenCV_Erode(benchmark::State& state) {
  // A width of 10 reaches 10 pixels each way from the centre: 2 x 10 + 1 = 21 a side.
  const std::string size = std::to_string(2 * state.range(0) + 1);
  const std::string timing = (files().dir / "cv_time").string();
  // The script's own time covers the kernel, the mask and the three erodes, not the imports, the
  // load or the output. Erode takes the minimum of the neighbourhood, so where low values are
  // heavy ink it spreads ink. A plate is computed from itself and K, which is not changed, so the
  // order of the plates does not matter.
  const std::string program =
      "import sys, time, numpy as np, cv2\n"
      "a = np.fromfile(sys.argv[1], np.uint8).reshape(4, " + std::to_string(kRows) + ", " + std::to_string(kCols) +
      ")\n"
      "t = time.perf_counter()\nk = np.ones((" + size + ", " + size + "), np.uint8)\nheavy = a[3] < 128\n"
      "for p in range(3):\n    a[p] = np.where(heavy, cv2.erode(a[p], k, borderType=cv2.BORDER_REPLICATE), a[p])\n"
      "open(sys.argv[2], 'w').write(repr(time.perf_counter() - t))\n"
      "a.tofile(sys.argv[3])\n";
  const bool ready = std::filesystem::exists(kPython) && !cmyk_raw().empty();
  korvi::bench::time_programs(state, ready,
                              {{kPython, "-c", program, cmyk_raw().string(), timing,
                                (files().dir / "cv_out.raw").string()}});
  // The script overwrites this file on each run, so call_s comes from the last iteration. If the
  // file was never written, the read fails and the counter is left out.
  std::ifstream in(timing);
  double call = 0;
  if (in >> call) state.counters["call_s"] = call;
}

}  // namespace

// For functions whose time is set by hand, which keeps the undo, and for libvips the start-up, out
// of it.
#define KORVI_STEP ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3)
// For functions that set no time themselves. Wall clock, because the default is the main thread's
// CPU time, which would miss work done on other threads.
#define KORVI_KERNEL ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3)
BENCHMARK(BM_Korvi_Calculations)->Args({8, 8})->Args({1, 8})->Args({8, 16})->Args({1, 16}) KORVI_KERNEL;
BENCHMARK(BM_Magick_ComposeOverlay)->Args({8, 8})->Args({8, 16}) KORVI_STEP;
BENCHMARK(BM_Vips_Add)->Args({1, 8})->Args({1, 16}) KORVI_STEP;
BENCHMARK(BM_Korvi_ApplyImagePreview)->Arg(8)->Arg(16) KORVI_KERNEL;
BENCHMARK(BM_Korvi_Trap)->Arg(10) KORVI_STEP;
BENCHMARK(BM_OpenCV_Erode)->Arg(10) KORVI_STEP;
