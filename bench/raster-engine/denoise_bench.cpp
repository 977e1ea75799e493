// Denoise, Reduce JPEG Artifacts and Oil Paint of the 6000 x 4000 picture,
// against their peers in the same run: Denoise at strength 5 and 10 (8 and
// 16 bits) against OpenCV's fastNlMeansDenoisingColored (h 10, 7, 21);
// Reduce JPEG Artifacts against GEGL's gegl:denoise-dct through the gegl
// tool; Oil Paint (defaults, scale 10) against OpenCV's
// xphoto.oilPainting at the same radius. Korvi's runs are whole History
// steps; the python peers time their own computation (start-up and reads
// left out), gegl runs as a whole process. Every run reports its peak
// resident memory; Oil Paint and its peer also the processor time their
// computation took over all threads (cpu_s), which a loaded machine
// disturbs less than the time on the clock. Oil Paint at 16 bits is also
// timed against its own 8-bit road in turns, with the ratio.

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench/raster-engine/adjustment_bench.h"
#include "raster-engine/filters/apply_filter.h"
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

// The picture as interleaved RGB bytes and as a PNG for gegl.
struct Files {
  korvi::testing::TempDir dir;
  std::filesystem::path rgb = dir / "picture.rgb";
  std::filesystem::path png = dir / "picture.png";
  std::filesystem::path out = dir / "out.png";
  bool png_ready = false;

  Files() {
    auto doc = make_picture_document(8);
    const photodoc::PixelLayer& layer = *doc->background_layer();
    std::vector<std::uint8_t> interleaved(static_cast<std::size_t>(kRows) * kCols * 3);
    for (int y = 0; y < kRows; ++y)
      for (int x = 0; x < kCols; ++x)
        for (int c = 0; c < 3; ++c)
          interleaved[(static_cast<std::size_t>(y) * kCols + x) * 3 + c] = layer.planes[static_cast<std::size_t>(c)].row(y)[x];
    std::ofstream(rgb, std::ios::binary)
        .write(reinterpret_cast<const char*>(interleaved.data()), static_cast<std::streamsize>(interleaved.size()));
    png_ready = korvi::testing::run_program({"/usr/bin/convert", "-size", std::to_string(kCols) + "x" + std::to_string(kRows),
                                             "-depth", "8", "rgb:" + rgb.string(), png.string()});
  }
};

const Files& files() {
  static const Files f;
  return f;
}

// Runs a python peer that prints "seconds S". Its peak is the interpreter's
// own high-water mark: rusage would count the pages this process held when
// it started the interpreter.
void python_peer(benchmark::State& state, const std::string& modules, const std::string& body) {
  if (!korvi::testing::run_program({kPython, "-c", "import " + modules})) {
    state.SkipWithError(("python3 with " + modules + " is not installed").c_str());
    return;
  }
  const std::string program = "import sys, time, numpy as np\nrgb = sys.argv[1]\n"
                              "H, W = " + std::to_string(kRows) + ", " + std::to_string(kCols) + "\n" +
                              "a = np.fromfile(rgb, np.uint8).reshape(H, W, 3)\n" + body +
                              "\nprint('peak_kb', [l.split()[1] for l in open('/proc/self/status') if l.startswith('VmHWM')][0])\n";
  double peak_kb = 0, cpu = 0;
  for (auto _ : state) {
    std::string output, error;
    if (!korvi::testing::run_program_output({kPython, "-c", program, files().rgb.string()}, &output, {}, &error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    std::istringstream lines(output);
    std::string name, number;
    double seconds = 0;
    while (lines >> name >> number) {
      double v = 0;
      std::from_chars(number.data(), number.data() + number.size(), v);
      if (name == "seconds") seconds = v;
      if (name == "cpu") cpu += v;
      if (name == "peak_kb") peak_kb = std::max(peak_kb, v);
    }
    state.SetIterationTime(seconds);
  }
  report_memory(state, static_cast<long>(peak_kb));
  if (cpu > 0) state.counters["cpu_s"] = benchmark::Counter(cpu, benchmark::Counter::kAvgIterations);
}

// User and system time of the whole process so far, in seconds.
double process_cpu_seconds() {
  rusage use{};
  getrusage(RUSAGE_SELF, &use);
  return static_cast<double>(use.ru_utime.tv_sec + use.ru_stime.tv_sec) +
         static_cast<double>(use.ru_utime.tv_usec + use.ru_stime.tv_usec) * 1e-6;
}

void korvi_step(benchmark::State& state, int depth, const char* filter, const photodoc::filters::FilterArgs& args,
                bool report_cpu = false) {
  double cpu = 0;
  korvi::bench::time_adjustment(
      state, depth,
      [&](photodoc::DivuzDocument& doc, photodoc::History& history, std::uint64_t id) {
        const double before = process_cpu_seconds();
        const bool ok = photodoc::filters::apply_filter(doc, history, id, filter, args, nullptr);
        cpu += process_cpu_seconds() - before;
        return ok;
      },
      1);
  if (report_cpu) state.counters["cpu_s"] = benchmark::Counter(cpu, benchmark::Counter::kAvgIterations);
}

// Denoise with only the luminance and colour stages, as OpenCV's runs.
photodoc::filters::FilterArgs denoise_at(double strength) {
  return args_of({{"strength", strength}, {"preserve_details", 0}, {"reduce_color_noise", 45}, {"sharpen_details", 0}});
}

void BM_Korvi_Denoise5_8(benchmark::State& s) { korvi_step(s, 8, "denoise", denoise_at(5)); }
void BM_Korvi_Denoise10_8(benchmark::State& s) { korvi_step(s, 8, "denoise", denoise_at(10)); }
void BM_Korvi_Denoise5_16(benchmark::State& s) { korvi_step(s, 16, "denoise", denoise_at(5)); }
void BM_Korvi_Denoise10_16(benchmark::State& s) { korvi_step(s, 16, "denoise", denoise_at(10)); }
void BM_OpenCV_FastNlMeansColored(benchmark::State& state) {
  python_peer(state, "cv2",
              "import cv2\n"
              "t = time.perf_counter()\n"
              "cv2.fastNlMeansDenoisingColored(a, None, 10, 10, 7, 21)\n"
              "print('seconds', time.perf_counter() - t)\n");
}

void BM_Korvi_ReduceJpegArtifacts8(benchmark::State& s) {
  korvi_step(s, 8, "reduce_jpeg_artifacts", args_of({{"blockiness", 50}, {"ringing", 50}}));
}
void BM_Korvi_ReduceJpegArtifacts16(benchmark::State& s) {
  korvi_step(s, 16, "reduce_jpeg_artifacts", args_of({{"blockiness", 50}, {"ringing", 50}}));
}
void BM_Gegl_DenoiseDct(benchmark::State& state) {
  const std::string gegl = "/usr/bin/gegl";
  if (!std::filesystem::exists(gegl)) {
    state.SkipWithError("the gegl tool is not installed");
    return;
  }
  korvi::bench::time_programs(state, files().png_ready,
                              {{gegl, files().png.string(), "-o", files().out.string(), "--", "gegl:denoise-dct"}});
}

void BM_Korvi_OilPaintScale10_8(benchmark::State& s) { korvi_step(s, 8, "oil_paint", args_of({{"scale", 10}}), true); }
void BM_Korvi_OilPaintScale10_16(benchmark::State& s) { korvi_step(s, 16, "oil_paint", args_of({{"scale", 10}}), true); }
double median_of(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// Oil Paint at scale 10 of the 16-bit picture against its own 8-bit road,
// the two steps taking turns: the 8-bit kernel runs on the 16-bit
// document's proxies, so "ratio" (the 16-bit median over the 8-bit one,
// target at most 1.05) is what the 16-bit road adds: saving the twins'
// tiles and rewriting the twins where the bytes changed. "cpu_ratio" the
// same for the processor time of all threads; "add8_MB" and "add16_MB" what
// each step's peak adds to what was resident as it started.
void BM_Korvi_OilPaintScale10_16Against8(benchmark::State& state) {
  std::unique_ptr<photodoc::DivuzDocument> docs[2] = {make_picture_document(8), make_picture_document(16)};
  if (!docs[0] || !docs[1]) {
    state.SkipWithError("the documents could not be made");
    return;
  }
  const photodoc::filters::FilterArgs args = args_of({{"scale", 10}});
  std::vector<double> seconds[2], cpu[2];
  double added[2] = {0, 0};
  for (auto _ : state) {
    for (int d = 0; d < 2; ++d) {
      photodoc::History history;
      korvi::bench::configure_history(history);
      photodoc::DivuzDocument& doc = *docs[d];
      korvi::testing::reset_peak_rss();
      const long start_kb = korvi::testing::resident_kb();
      const double cpu_before = process_cpu_seconds();
      const auto start = std::chrono::steady_clock::now();
      if (!photodoc::filters::apply_filter(doc, history, doc.active_layer, "oil_paint", args, nullptr)) {
        state.SkipWithError("Oil Paint failed");
        return;
      }
      seconds[d].push_back(korvi::bench::seconds_since(start));
      cpu[d].push_back(process_cpu_seconds() - cpu_before);
      added[d] = std::max(added[d], static_cast<double>(korvi::testing::peak_rss_kb() - start_kb) / 1024.0);
      history.undo(doc);
    }
    state.SetIterationTime(seconds[1].back());
  }
  state.counters["ms8"] = median_of(seconds[0]) * 1e3;
  state.counters["ms16"] = median_of(seconds[1]) * 1e3;
  state.counters["ratio"] = median_of(seconds[1]) / median_of(seconds[0]);
  state.counters["cpu_ratio"] = median_of(cpu[1]) / median_of(cpu[0]);
  state.counters["add8_MB"] = added[0];
  state.counters["add16_MB"] = added[1];
}

// Korvi's neighbourhood at scale 10 has a radius of 32 pixels.
void BM_OpenCV_OilPainting(benchmark::State& state) {
  python_peer(state, "cv2",
              "import cv2\n"
              "t = time.perf_counter()\n"
              "c = time.process_time()\n"
              "cv2.xphoto.oilPainting(a, 32, 1)\n"
              "print('seconds', time.perf_counter() - t)\n"
              "print('cpu', time.process_time() - c)\n");
}

}  // namespace

BENCHMARK(BM_Korvi_Denoise5_8)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_Korvi_Denoise10_8)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_Korvi_Denoise5_16)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_Korvi_Denoise10_16)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_OpenCV_FastNlMeansColored)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_Korvi_ReduceJpegArtifacts8)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);
BENCHMARK(BM_Korvi_ReduceJpegArtifacts16)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);
BENCHMARK(BM_Gegl_DenoiseDct)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_Korvi_OilPaintScale10_8)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_Korvi_OilPaintScale10_16)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_Korvi_OilPaintScale10_16Against8)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_OpenCV_OilPainting)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
