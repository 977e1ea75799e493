// The enhance and deblurring filters on the 6000 x 4000 picture, against
// Debian's python3 peers in the same run. Smart Sharpen (10 Richardson-Lucy
// iterations, Gaussian radius 2) of one plane against scikit-image's
// richardson_lucy of the same plane; Remove Object of a 500 x 500 selection
// (Fast Marching and Navier-Stokes) against OpenCV's inpaint (Telea and NS)
// of the RGB picture, and by exemplars (what Auto picks for a hole that
// wide), which OpenCV has no counterpart of; Descreen of a 4000 x 4000 plane against a numpy FFT
// round trip of the same plane. The peers time their own computation (the
// interpreter's start-up and the file reads left out) and report their peak
// resident memory; Korvi's steps are whole History steps. Clarity and Dehaze
// report time and peak memory on their own.

#include <benchmark/benchmark.h>

#include <charconv>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "bench/raster-engine/adjustment_bench.h"
#include "raster-engine/filters/apply_filter.h"
#include "raster-engine/kernels/deconvolution.h"
#include "raster-engine/kernels/descreen.h"
#include "testing/peak_memory.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace {

using korvi::bench::args_of;
using korvi::bench::kCols;
using korvi::bench::kRows;
using korvi::bench::make_picture_document;
using korvi::bench::report_memory;

constexpr const char* kPython = "/usr/bin/python3";

// Members are initialised in declaration order, so dir has to stay above the paths built from it.
struct Files {
  korvi::testing::TempDir dir;
  std::filesystem::path rgb = dir / "picture.rgb";
  std::filesystem::path plane = dir / "plane.gray";

  Files() {
    auto doc = make_picture_document(8);
    const photodoc::PixelLayer& layer = *doc->background_layer();
    std::vector<std::uint8_t> interleaved(static_cast<std::size_t>(kRows) * kCols * 3),
        first(static_cast<std::size_t>(kRows) * kCols);
    for (int y = 0; y < kRows; ++y)
      for (int x = 0; x < kCols; ++x) {
        // Channel c of a pixel lands at (y * kCols + x) * 3 + c: row 1, column 2, channel 1 goes
        // to (6000 + 2) * 3 + 1 = 18007. This is the layout that reshape(H, W, 3) reads back in
        // the OpenCV script.
        for (int c = 0; c < 3; ++c)
          interleaved[(static_cast<std::size_t>(y) * kCols + x) * 3 + c] = layer.planes[static_cast<std::size_t>(c)].row(y)[x];
        first[static_cast<std::size_t>(y) * kCols + x] = layer.planes[0].row(y)[x];
      }
    // The stream is a temporary, so it is flushed and closed at the end of the statement, before a
    // peer can read the file.
    std::ofstream(rgb, std::ios::binary)
        .write(reinterpret_cast<const char*>(interleaved.data()), static_cast<std::streamsize>(interleaved.size()));
    std::ofstream(plane, std::ios::binary)
        .write(reinterpret_cast<const char*>(first.data()), static_cast<std::streamsize>(first.size()));
  }
};

// The picture's planes as raw bytes: interleaved RGB, and its first plane.
const Files& files() {
  // Built on the first call and shared by the later peers. That call comes inside a peer's
  // benchmark loop, but the peers report manual time, so writing the files is not counted.
  static const Files f;
  return f;
}

// Runs a python peer that prints "seconds S" and "peak_kb K".
void python_peer(benchmark::State& state, const std::string& modules, const std::string& body) {
  // Importing the modules in a run of their own lets a missing package skip the benchmark with a
  // clear message, before any file is written or any measurement is made.
  if (!korvi::testing::run_program({kPython, "-c", "import " + modules})) {
    state.SkipWithError(("python3 with " + modules + " is not installed").c_str());
    return;
  }
  // The body runs between a prologue that defines rgb, plane, H, W, np and time, and an epilogue
  // that prints the peak. It must print its own "seconds" line and must leave those names usable.
  // On Linux ru_maxrss is in kilobytes, the unit handed to report_memory.
  const std::string program = "import sys, time, resource, numpy as np\nrgb, plane = sys.argv[1], sys.argv[2]\n"
                              "H, W = " + std::to_string(kRows) + ", " + std::to_string(kCols) + "\n" + body +
                              "\nprint('peak_kb', resource.getrusage(resource.RUSAGE_SELF).ru_maxrss)\n";
  double peak_kb = 0;
  for (auto _ : state) {
    std::string output, error;
    if (!korvi::testing::run_program_output({kPython, "-c", program, files().rgb.string(), files().plane.string()},
                                            &output, {}, &error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    std::istringstream lines(output);
    std::string name, number;
    // Stays 0 if the body prints no "seconds" line, and the iteration would then be recorded as
    // taking no time.
    double seconds = 0;
    // Output is read as pairs of words, so "seconds 1.25" sets seconds to 1.25 and unknown names
    // are ignored. A body that printed a single stray word would shift every pair after it.
    while (lines >> name >> number) {
      double v = 0;
      std::from_chars(number.data(), number.data() + number.size(), v);
      if (name == "seconds") seconds = v;
      // The highest peak over the iterations is kept, while the time is recorded for each
      // iteration.
      if (name == "peak_kb") peak_kb = std::max(peak_kb, v);
    }
    state.SetIterationTime(seconds);
  }
  report_memory(state, static_cast<long>(peak_kb));
}

// One plane of the picture as a kernel sees it.
struct PlaneBench {
  // The source is a copy of the picture's top left rows x cols, which must not exceed the picture.
  // The document is local to the constructor and is released when it returns, so only these two
  // planes are handed on to the kernel run.
  photodoc::Plane8 source, destination;
  PlaneBench(int rows, int cols) {
    auto doc = make_picture_document(8);
    const photodoc::Plane8& p = doc->background_layer()->planes[0];
    source = photodoc::Plane8::allocate(rows, cols);
    destination = photodoc::Plane8::allocate(rows, cols);
    source.copy_rect(p, {0, 0, rows, cols}, 0, 0);
  }
};

void BM_Korvi_SmartSharpenPlane(benchmark::State& state) {
  PlaneBench b(kRows, kCols);
  photodoc::fast::SmartSharpenParams params;
  params.radius = 2;
  // Noise reduction is off because the peer has no such stage.
  params.reduce_noise = 0;
  // Reset after the planes are made, so that building the picture document does not set the
  // reported peak.
  korvi::testing::reset_peak_rss();
  for (auto _ : state) {
    std::string error;
    if (!photodoc::fast::smart_sharpen_u8(photodoc::fast::to_view(b.source), photodoc::fast::to_view(b.destination),
                                          {0, 0, kRows, kCols}, params, &error))
      state.SkipWithError(error.c_str());
  }
  report_memory(state, korvi::testing::peak_rss_kb());
}

void BM_Skimage_RichardsonLucyPlane(benchmark::State& state) {
  // The kernel exp(-x * x / 8) has 2 * sigma^2 = 8, so sigma is 2, the radius given to Smart
  // Sharpen. It is cut at 9 pixels, where the weight has fallen to about 0.00004, and is
  // normalised to sum to 1. Reading, scaling to 0..1 and building the kernel stay outside the
  // timer.
  python_peer(state, "skimage.restoration",
              "from skimage import restoration\n"
              "a = np.fromfile(plane, np.uint8).reshape(H, W).astype(np.float32) / 255\n"
              "x = np.arange(-9, 10)\n"
              "g = np.exp(-x * x / 8.0)\n"
              "psf = np.outer(g, g) / np.outer(g, g).sum()\n"
              "t = time.perf_counter()\n"
              "restoration.richardson_lucy(a, psf, num_iter=10, clip=False)\n"
              "print('seconds', time.perf_counter() - t)\n");
}

// Whole History steps on the RGB picture.
void korvi_step(benchmark::State& state, const char* filter, const photodoc::filters::FilterArgs& args,
                const photodoc::IRect& selection) {
  korvi::bench::time_adjustment(
      state, 8,
      [&](photodoc::DivuzDocument& doc, photodoc::History& history, std::uint64_t id) {
        // The selection is set on the document before the filter runs, and this assignment counts
        // as part of the step.
        doc.selection.bounds = selection;
        return photodoc::filters::apply_filter(doc, history, id, filter, args, nullptr);
      },
      1);
}

constexpr photodoc::IRect kWhole{0, 0, kRows, kCols};
// Top, left, bottom, right, with the far edges excluded: 500 x 500 pixels centred on row 2000,
// column 3000. The mask in opencv_inpaint spells out the same numbers, so change both together.
constexpr photodoc::IRect kObject{1750, 2750, 2250, 3250};

void BM_Korvi_SmartSharpen8(benchmark::State& s) {
  korvi_step(s, "smart_sharpen", args_of({{"radius", 2}, {"amount", 100}, {"reduce_noise", 0}}), kWhole);
}
// Radius 5 equals the radius opencv_inpaint passes to cv2.inpaint, which keeps the two comparable.
void BM_Korvi_RemoveObjectFastMarching(benchmark::State& s) {
  korvi_step(s, "remove_object", args_of({{"method", 1}, {"radius", 5}}), kObject);
}
void BM_Korvi_RemoveObjectNavierStokes(benchmark::State& s) {
  korvi_step(s, "remove_object", args_of({{"method", 2}, {"radius", 5}}), kObject);
}
// The method is named outright, so the run does not depend on what Auto would choose.
void BM_Korvi_RemoveObjectExemplar(benchmark::State& s) {
  korvi_step(s, "remove_object", args_of({{"method", 3}, {"radius", 5}, {"patch", 9}, {"sample", 64}}), kObject);
}
// The flag is pasted after "cv2." in the script, so it must be the bare name of an OpenCV
// constant. Nonzero mask pixels are the ones to fill. Loading the picture and making the mask come
// before the timer starts.
void opencv_inpaint(benchmark::State& state, const char* flag) {
  python_peer(state, "cv2",
              std::string("import cv2\n"
                          "a = np.fromfile(rgb, np.uint8).reshape(H, W, 3)\n"
                          "m = np.zeros((H, W), np.uint8)\n"
                          "m[1750:2250, 2750:3250] = 255\n"
                          "t = time.perf_counter()\n"
                          "cv2.inpaint(a, m, 5, cv2.") + flag + ")\nprint('seconds', time.perf_counter() - t)\n");
}
void BM_OpenCV_InpaintTelea(benchmark::State& s) { opencv_inpaint(s, "INPAINT_TELEA"); }
void BM_OpenCV_InpaintNS(benchmark::State& s) { opencv_inpaint(s, "INPAINT_NS"); }

void BM_Korvi_DescreenPlane(benchmark::State& state) {
  PlaneBench b(4000, 4000);
  photodoc::fast::DescreenOptions options;
  options.screen = 4;
  // The peaks are given by hand, so this run differs from the automatic one below, which passes
  // default options. The two lie at right angles and at equal distance from the origin: 0.2 * 0.1
  // + 0.1 * -0.2 = 0.
  options.peak_list = {{0.2f, 0.1f, 0}, {0.1f, -0.2f, 0}};
  korvi::testing::reset_peak_rss();
  for (auto _ : state) {
    std::string error;
    if (!photodoc::fast::descreen_u8(photodoc::fast::to_view(b.source), photodoc::fast::to_view(b.destination),
                                     {0, 0, 4000, 4000}, options, nullptr, &error))
      state.SkipWithError(error.c_str());
  }
  report_memory(state, korvi::testing::peak_rss_kb());
}
void BM_Korvi_DescreenAutomaticPlane(benchmark::State& state) {
  // The same top left 4000 x 4000 square as in the run with given peaks and in the numpy peer's
  // slice.
  PlaneBench b(4000, 4000);
  korvi::testing::reset_peak_rss();
  for (auto _ : state) {
    std::string error;
    if (!photodoc::fast::descreen_u8(photodoc::fast::to_view(b.source), photodoc::fast::to_view(b.destination),
                                     {0, 0, 4000, 4000}, {}, nullptr, &error))
      state.SkipWithError(error.c_str());
  }
  report_memory(state, korvi::testing::peak_rss_kb());
}
void BM_Numpy_FftRoundTrip(benchmark::State& state) {
  // The real transform keeps only 4000 x 2001 coefficients, and passing a.shape tells the inverse
  // the full width. Only the forward and inverse transforms are timed, with no filtering between
  // them.
  python_peer(state, "numpy",
              "a = np.fromfile(plane, np.uint8).reshape(H, W)[:4000, :4000].astype(np.float32)\n"
              "t = time.perf_counter()\n"
              "np.fft.irfft2(np.fft.rfft2(a), a.shape)\n"
              "print('seconds', time.perf_counter() - t)\n");
}

void BM_Korvi_Clarity8(benchmark::State& s) {
  korvi_step(s, "clarity", args_of({{"amount", 50}, {"radius", 30}}), kWhole);
}
void BM_Korvi_Dehaze8(benchmark::State& s) { korvi_step(s, "dehaze", args_of({{"amount", 50}, {"radius", 7}}), kWhole); }

}  // namespace

// The kernel runs are timed by the wall clock through UseRealTime, so work on other threads is not
// missed. Fixed iteration counts keep the library from repeating such long runs to reach its
// minimum time.
BENCHMARK(BM_Korvi_SmartSharpenPlane)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
// A python peer needs UseManualTime: it hands over its seconds through SetIterationTime, and the
// wall clock would add the interpreter's start-up and imports.
BENCHMARK(BM_Skimage_RichardsonLucyPlane)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_Korvi_SmartSharpen8)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_Korvi_RemoveObjectFastMarching)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);
BENCHMARK(BM_OpenCV_InpaintTelea)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);
BENCHMARK(BM_Korvi_RemoveObjectNavierStokes)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_OpenCV_InpaintNS)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);
BENCHMARK(BM_Korvi_RemoveObjectExemplar)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_Korvi_DescreenPlane)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Korvi_DescreenAutomaticPlane)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_Numpy_FftRoundTrip)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_Korvi_Clarity8)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_Korvi_Dehaze8)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
