// Frequency Separation (radius 30, Gaussian and median) of a 6000 x 4000 RGB
// layer against libvips' gaussblur and rank, Seamless Clone of a 2000 x 2000
// patch against OpenCV's seamlessClone, and Cartoon and Line Art of the
// 6000 x 4000 picture against GEGL's cartoon and photocopy, in the same run.
// Korvi's times are whole History steps (first and fifth of five in a row);
// libvips is timed by its own evaluation time, OpenCV by its call
// ("call_s") and as a process, GEGL as a process (reading and writing a PPM
// included). Every benchmark reports its peak resident memory.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/raster-engine/adjustment_bench.h"
#include "raster-engine/filters/apply_filter.h"
#include "raster-engine/layers/frequency_separation.h"
#include "raster-engine/layers/seamless_clone_layer.h"
#include "testing/peak_memory.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace {

using korvi::bench::args_of;
using korvi::bench::kCols;
using korvi::bench::kRows;
using korvi::bench::report_memory;
using korvi::bench::seconds_since;

// The interpreter is named by its full path, and BM_OpenCV_SeamlessClone checks that this path
// exists before running anything. The check does not cover the numpy and cv2 modules.
constexpr const char* kPython = "/usr/bin/python3";
constexpr int kCloneSide = 2000;

// The patch laid over the clone's photo: stripes with a disc.
std::uint8_t patch_sample(int c, int y, int x) {
  // The stripes stay between 160 - 80 = 80 and 160 + 80 = 240, and the disc takes 50, 90 or 130 by
  // channel. The clamp matters only if these constants change.
  double v = 160 + 50 * std::sin(x * 0.05 + c) + 30 * std::cos(y * 0.02);
  if (std::hypot(y - 1000.0, x - 1000.0) < 300) v = 50 + 40 * c;
  return static_cast<std::uint8_t>(std::clamp(v, 0.0, 255.0));
}
// Tripling the coordinates samples every third pixel of the picture pattern, up to 5997 for the
// last one. The noise value comes from position and channel alone, so it is the same whether the
// caller walks plane by plane or pixel by pixel. At (1999, 1999) the sum is about 225 million,
// which still fits an int before the cast.
std::uint8_t photo_sample(int c, int y, int x) {
  std::uint32_t noise = static_cast<std::uint32_t>(y * 7919 + x * 104729 + c);
  return static_cast<std::uint8_t>(korvi::bench::picture_sample(c, y * 3, x * 3, noise) >> 8);
}

// The opaque patch inside its canvas, with a one-pixel ring of the photo.
constexpr photodoc::IRect kCloneInside{1, 1, kCloneSide - 1, kCloneSide - 1};

struct Files {
  korvi::testing::TempDir dir;
  korvi::bench::PictureFiles picture;
  std::filesystem::path ppm, clone_src, clone_dst, clone_mask;
  // Two flags, because the PPM needs vips while the raw clone pictures need only the disk. Without
  // vips the OpenCV comparison can still run.
  bool ppm_ready = false, clone_ready = false;
};

void make_files(Files& f) {
  f.picture = korvi::bench::write_picture_files(f.dir.path(), nullptr);
  f.ppm = f.dir / "picture8.ppm";
  // The copy is tried only when the vips picture was written, so a false ppm_ready covers both
  // steps and makes the GEGL runs report themselves as not ready.
  f.ppm_ready = f.picture.vips && korvi::testing::run_program({"vips", "copy", f.picture.v8.string(), f.ppm.string()});
  // The clone's pictures as raw interleaved samples; OpenCV's mask is ours
  // grown by the three pixels it erodes.
  f.clone_src = f.dir / "src.raw", f.clone_dst = f.dir / "dst.raw", f.clone_mask = f.dir / "mask.raw";
  std::ofstream src(f.clone_src, std::ios::binary), dst(f.clone_dst, std::ios::binary),
      mask(f.clone_mask, std::ios::binary);
  // Rows, then columns, then channels: this is the layout that reshape(n, n, 3) expects in the
  // Python program. The mask gets one byte per pixel for reshape(n, n).
  for (int y = 0; y < kCloneSide; ++y)
    for (int x = 0; x < kCloneSide; ++x) {
      // OpenCV's order: blue, green, red.
      for (int c = 2; c >= 0; --c) {
        src.put(static_cast<char>(patch_sample(c, y, x)));
        dst.put(static_cast<char>(photo_sample(c, y, x)));
      }
      const bool grown = y >= 3 && x >= 3 && y < kCloneSide - 3 && x < kCloneSide - 3;
      mask.put(static_cast<char>(grown ? 255 : 0));
    }
  // A failed write leaves its stream in a failed state, so one test after the loops covers the
  // puts before it. The streams close on return, before another process opens the files.
  f.clone_ready = static_cast<bool>(src) && static_cast<bool>(dst) && static_cast<bool>(mask);
}

// The pictures are made once, on the first call, and shared by the later benchmarks. Callers fetch
// them before time_programs, which keeps this slow step out of the measured runs.
const Files& files() {
  static Files f;
  static const bool made = (make_files(f), true);
  (void)made;
  return f;
}

void BM_Korvi_FrequencySeparation(benchmark::State& s) {
  const auto method = static_cast<std::int32_t>(s.range(0));
  korvi::bench::time_adjustment(s, static_cast<int>(s.range(1)),
                                [&](photodoc::DivuzDocument& doc, photodoc::History& history, std::uint64_t) {
                                  // The operation returns a number, with zero for failure, while
                                  // the callback has to answer true or false.
                                  return photodoc::layer_ops::frequency_separation(doc, history, 30, method,
                                                                                   nullptr) != 0;
                                });
}

void BM_Vips_Gaussblur(benchmark::State& s) {
  const Files& f = files();
  // The minimum amplitude sets where the kernel is cut. At 0.001 with sigma 30 it reaches about 30
  // * sqrt(2 ln 1000) = 111 pixels; the default of a fifth would stop near 54 and make the blur
  // much cheaper.
  korvi::bench::time_programs(s, f.picture.vips,
                              {{"vips", "gaussblur", f.picture.v8.string(), (f.dir / "out.v").string(), "30",
                                "--min-ampl", "0.001"}});
}

void BM_Vips_RankMedian(benchmark::State& s) {
  const Files& f = files();
  // A radius of 30 gives a window of 2 * 30 + 1 = 61 pixels a side. Of its 3721 samples, index
  // 3721 / 2 = 1860 counted from zero is the median, with 1860 on either side.
  korvi::bench::time_programs(
      s, f.picture.vips,
      {{"vips", "rank", f.picture.v8.string(), (f.dir / "out.v").string(), "61", "61", std::to_string(61 * 61 / 2)}});
}

// Seamless Clone of the 2000 x 2000 patch layer into the photo below it.
void BM_Korvi_SeamlessClone(benchmark::State& s) {
  auto doc = photodoc::DivuzDocument::create(photodoc::Mode::RGB, kCloneSide, kCloneSide, false);
  photodoc::PixelLayer* photo = doc->background_layer();
  photodoc::PixelLayer* patch = photodoc::add_empty_pixel_layer(*doc, "Patch", {}, photo->id);
  if (!patch) return s.SkipWithError("the document could not be made");
  for (int c = 0; c < 3; ++c)
    for (int y = 0; y < kCloneSide; ++y)
      for (int x = 0; x < kCloneSide; ++x) {
        photo->planes[static_cast<std::size_t>(c)].row(y)[x] = photo_sample(c, y, x);
        patch->planes[static_cast<std::size_t>(c)].row(y)[x] = patch_sample(c, y, x);
      }
  // fill_rect touches only the inside, so the ring is made transparent first. Rows and columns 0
  // and 1999 stay clear and leave photo pixels around the patch for the clone to join.
  patch->alpha->fill(0);
  patch->alpha->fill_rect(kCloneInside, 255);
  // seamless_clone is given no layer id, so the patch has to be the active layer before the call.
  doc->active_layer = patch->id;
  for (auto _ : s) {
    // A new history for each pass, set up before the clock starts so that its configuration is not
    // timed.
    photodoc::History history;
    korvi::bench::configure_history(history);
    korvi::testing::reset_peak_rss();
    const auto start = std::chrono::steady_clock::now();
    if (!photodoc::layer_ops::seamless_clone(*doc, history, static_cast<std::int32_t>(s.range(0)), nullptr))
      s.SkipWithError("Seamless Clone failed");
    s.SetIterationTime(seconds_since(start));
    // Undo runs after the time is taken and puts the document back, so that another pass would
    // start from the uncloned patch.
    history.undo(*doc);
  }
  report_memory(s, korvi::testing::peak_rss_kb());
}

void BM_OpenCV_SeamlessClone(benchmark::State& s) {
  const Files& f = files();
  const std::string side = std::to_string(kCloneSide);
  const std::string timing = (f.dir / "cv_time").string();
  // With -c, sys.argv[0] is the option itself, so the source picture is argv[1] and the mode
  // argv[5]. The clock starts after the imports and file reads and covers the clone alone. The
  // centre of the mask's bounding box is passed as the target, which puts the patch back where it
  // lay.
  const std::string program =
      "import sys, time, numpy as np, cv2\n"
      "n = " + side + "\n"
      "src = np.fromfile(sys.argv[1], np.uint8).reshape(n, n, 3)\n"
      "dst = np.fromfile(sys.argv[2], np.uint8).reshape(n, n, 3)\n"
      "mask = np.fromfile(sys.argv[3], np.uint8).reshape(n, n)\n"
      "x, y, w, h = cv2.boundingRect(mask)\n"
      "flags = [cv2.NORMAL_CLONE, cv2.MIXED_CLONE, cv2.MONOCHROME_TRANSFER][int(sys.argv[5])]\n"
      "t = time.perf_counter()\nout = cv2.seamlessClone(src, dst, mask, (x + w // 2, y + h // 2), flags)\n"
      "open(sys.argv[4], 'w').write(repr(time.perf_counter() - t))\n";
  korvi::bench::time_programs(s, f.clone_ready && std::filesystem::exists(kPython),
                              {{kPython, "-c", program, f.clone_src.string(), f.clone_dst.string(),
                                f.clone_mask.string(), timing, std::to_string(s.range(0))}});
  std::ifstream in(timing);
  double call = 0;
  // If the program did not run there is no timing file, the read fails and the counter is left out
  // instead of showing zero.
  if (in >> call) s.counters["call_s"] = call;
}

void BM_Korvi_Stylize(benchmark::State& s, const char* filter) {
  // The name must be one that find_filter knows, because its result is used straight away to build
  // the default arguments.
  const photodoc::filters::FilterSpec* spec = photodoc::filters::find_filter(filter);
  const photodoc::filters::FilterArgs args = photodoc::filters::default_args(*spec);
  korvi::bench::time_adjustment(s, 8, [&](photodoc::DivuzDocument& doc, photodoc::History& history, std::uint64_t id) {
    return photodoc::filters::apply_filter(doc, history, id, filter, args, nullptr);
  });
}
void BM_Korvi_Cartoon(benchmark::State& s) { BM_Korvi_Stylize(s, "cartoon"); }
void BM_Korvi_LineArt(benchmark::State& s) { BM_Korvi_Stylize(s, "line_art"); }

void gegl(benchmark::State& s, const char* operation) {
  const Files& f = files();
  const bool ready = f.ppm_ready && korvi::testing::program_on_path("gegl");
  korvi::bench::time_programs(s, ready,
                              {{"gegl", "-i", f.ppm.string(), "-o", (f.dir / "gegl.ppm").string(), "--", operation}});
}
void BM_Gegl_Cartoon(benchmark::State& s) { gegl(s, "gegl:cartoon"); }
void BM_Gegl_Photocopy(benchmark::State& s) { gegl(s, "gegl:photocopy"); }

}  // namespace

// The macro starts with an arrow so that it continues the chain behind BENCHMARK. Manual time
// means that each pass must report its own duration through SetIterationTime.
#define KORVI_STEP ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)
BENCHMARK(BM_Korvi_FrequencySeparation)->Args({0, 8})->Args({1, 8})->Args({0, 16}) KORVI_STEP;
BENCHMARK(BM_Vips_Gaussblur) KORVI_STEP;
BENCHMARK(BM_Vips_RankMedian) KORVI_STEP;
// The same three mode numbers go to both programs; for OpenCV they index normal, mixed and
// monochrome transfer in the Python list.
BENCHMARK(BM_Korvi_SeamlessClone)->Arg(0)->Arg(1)->Arg(2) KORVI_STEP;
BENCHMARK(BM_OpenCV_SeamlessClone)->Arg(0)->Arg(1)->Arg(2) KORVI_STEP;
BENCHMARK(BM_Korvi_Cartoon) KORVI_STEP;
BENCHMARK(BM_Gegl_Cartoon) KORVI_STEP;
BENCHMARK(BM_Korvi_LineArt) KORVI_STEP;
BENCHMARK(BM_Gegl_Photocopy) KORVI_STEP;
