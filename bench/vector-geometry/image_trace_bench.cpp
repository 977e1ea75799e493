// Image tracing against the peers in the same run:
// - the in-process tracer on a 2000 × 2000 picture of 16 flat colours
//   against imagetracerjs under node on the same pixels;
// - black and white on 6000 × 4000 against potrace on the same bitmap;
// - the script tracer under JavaScriptCore against node running the same
//   two scripts on a 600 × 600 picture.
// Counters: both times, their ratio (Korvi over the peer) and each side's
// peak resident memory (the peer's that of its process).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/base64.h"
#include "script-engine/image_trace_js.h"
#include "testing/peak_memory.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"
#include "vector-engine/commands/image_trace.h"

namespace {

// Each benchmark draws a synthetic picture, times Korvi's tracer on it in the loop, and runs the
// peer program once afterwards on the same pixels. Both results meet in report(), which adds the
// ratio when the peer delivered a time and otherwise only a label. The build must define
// KORVI_TRACER_RESOURCES as a string literal naming the folder of the two scripts.
const std::string kTracer = std::string(KORVI_TRACER_RESOURCES) + "/imagetracer.js";
const std::string kDriver = std::string(KORVI_TRACER_RESOURCES) + "/trace_driver.js";

// Four bytes a pixel, red, green, blue and alpha, in rows without padding: pixel (x, y) starts at
// 4 * (y * w + x).
struct Picture {
  int w, h;
  std::vector<std::uint8_t> px;
};

// Overlapping discs and boxes in a palette of 16 colours on a plain ground.
Picture flat_colours(int w, int h, int shapes, bool black_and_white) {
  // Filling with 255 gives an opaque white ground; alpha is not written again.
  Picture p{w, h, std::vector<std::uint8_t>(std::size_t(w) * h * 4, 255)};
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> u(0, 1);
  std::vector<std::uint32_t> palette;
  // The palette is drawn even for black and white, so the shapes start from the same point of the
  // random sequence in both modes.
  for (int i = 0; i < 16; ++i) palette.push_back(static_cast<std::uint32_t>(rng() & 0xffffff));
  for (int s = 0; s < shapes; ++s) {
    // The radius is 2% to 10% of the shorter side: 40 to 200 pixels for a 2000 × 2000 picture.
    const double cx = u(rng) * w, cy = u(rng) * h, r = (0.02 + 0.08 * u(rng)) * std::min(w, h);
    const bool disc = s % 2 == 0;
    // In black and white every third shape is white and so cuts into the black ones drawn before
    // it.
    const std::uint32_t c = black_and_white ? (s % 3 == 0 ? 0xffffff : 0) : palette[s % 16];
    // The bounds are clipped to the picture, with x1 and y1 exclusive: cx = 10 and r = 40 give
    // columns 0 to 50.
    const int x0 = std::max(0, int(cx - r)), x1 = std::min(w, int(cx + r) + 1);
    const int y0 = std::max(0, int(cy - r)), y1 = std::min(h, int(cy + r) + 1);
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        // Tests the pixel's centre and paints it fully or not at all; blended edges would add
        // colours beyond the palette.
        if (disc && std::hypot(x + 0.5 - cx, y + 0.5 - cy) > r) continue;
        std::uint8_t* q = p.px.data() + 4 * (std::size_t(y) * w + x);
        q[0] = c >> 16, q[1] = (c >> 8) & 255, q[2] = c & 255;
      }
  }
  return p;
}

std::string write(const std::filesystem::path& path, const std::string& text) {
  // The temporary stream closes at the end of this statement, so the file is complete before a
  // peer program is given its path.
  std::ofstream(path, std::ios::binary) << text;
  return path.string();
}

// node running the tracer as its own module and our driver, outside a vm
// context (whose global lookups would slow node down).
constexpr const char* kNodeRunner =
    "const fs = require('fs');\n"
    "const ImageTracer = require(process.argv[2]);\n"
    "(0, eval)(fs.readFileSync(process.argv[3], 'utf8'));\n"
    "const b64 = fs.readFileSync(process.argv[4], 'utf8');\n"
    "const t0 = process.hrtime.bigint();\n"
    "const svg = Wexo_TRACE.run(ImageTracer, +process.argv[5], +process.argv[6], b64, JSON.parse(process.argv[7]));\n"
    "process.stdout.write(String(Number(process.hrtime.bigint() - t0) / 1e6) + ' ' + svg.length);\n";

struct PeerRun {
  // Below zero means no result; report() relies on that.
  double ms = -1;     // the trace alone, as the peer timed it
  long peak_kb = 0;
};

PeerRun node_trace(const korvi::testing::TempDir& dir, const Picture& p, const svgscene::TraceOptions& o) {
  PeerRun run;
  // Returns with ms still at -1, which report() shows as not available.
  if (!korvi::testing::program_on_path("node") || !std::filesystem::exists(kTracer)) return run;
  const std::string runner = write(dir / "run.js", kNodeRunner);
  const std::string pixels = write(dir / "pixels.b64", platform::base64_encode(std::string_view(
                                                            reinterpret_cast<const char*>(p.px.data()), p.px.size())));
  std::string out;
  // The order is fixed by kNodeRunner. node keeps its own --max-old-space-size option out of
  // process.argv, so there the runner is argv[1], kTracer argv[2] and the options JSON argv[7].
  const std::vector<std::string> argv = {"node",  "--max-old-space-size=8192", runner, kTracer, kDriver, pixels,
                                         std::to_string(p.w), std::to_string(p.h), svgscene::trace_options_json(o)};
  if (!korvi::testing::run_program_with_peak(argv, &run.peak_kb, &out))
    return run;
  // The runner prints the milliseconds, a space and the SVG length; stod stops at the space, so
  // the time must stay first.
  run.ms = std::stod(out);
  return run;
}

template <typename Trace>
double timed_ms(Trace&& trace) {
  // steady_clock cannot jump when the system time is set. The callable returns nothing here;
  // callers pick up their result through a captured reference.
  const auto t0 = std::chrono::steady_clock::now();
  trace();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

void report(benchmark::State& state, double ours_ms, long ours_kb, const PeerRun& peer, const char* name) {
  state.counters["korvi_ms"] = ours_ms;
  state.counters["korvi_peak_rss_MiB"] = ours_kb / 1024.0;
  if (peer.ms > 0) {
    state.counters[std::string(name) + "_ms"] = peer.ms;
    state.counters[std::string(name) + "_peak_rss_MiB"] = peer.peak_kb / 1024.0;
    // Below 1 means Korvi was faster: 500 ms against 2000 ms gives 0.25.
    state.counters["ratio"] = ours_ms / peer.ms;
  } else {
    state.SetLabel(std::string(name) + " not available");
  }
}

void BM_HqColour2000VsImagetracerjs(benchmark::State& state) {
  const Picture p = flat_colours(2000, 2000, 400, false);
  svgscene::TraceOptions o;
  o.engine = 1;
  o.colors = 16;
  korvi::testing::TempDir dir;
  double ms = 0;
  long kb = 0;
  for (auto _ : state) {
    // Reset before and read after each trace, so kb, like ms, ends up as the last iteration's
    // value. The picture itself stays in memory throughout and counts towards it.
    korvi::testing::reset_peak_rss();
    svgscene::TraceResult r;
    ms = timed_ms([&] { r = svgscene::trace_with_library(p.px.data(), p.w, p.h, o); });
    kb = korvi::testing::peak_rss_kb();
    benchmark::DoNotOptimize(r.svg.size());
    // The benchmark is registered with manual time, which is given in seconds.
    state.SetIterationTime(ms / 1000);
  }
  // The options go to node as JSON with only engine changed; colors stays at 16 for both sides.
  o.engine = 0;
  report(state, ms, kb, node_trace(dir, p, o), "imagetracerjs");
}
BENCHMARK(BM_HqColour2000VsImagetracerjs)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

void BM_BlackAndWhite6000x4000VsPotrace(benchmark::State& state) {
  const Picture p = flat_colours(6000, 4000, 600, true);
  svgscene::TraceOptions o;
  o.engine = 1;
  o.mode = 2;
  korvi::testing::TempDir dir;
  double ms = 0;
  long kb = 0;
  for (auto _ : state) {
    korvi::testing::reset_peak_rss();
    svgscene::TraceResult r;
    ms = timed_ms([&] { r = svgscene::trace_with_library(p.px.data(), p.w, p.h, o); });
    kb = korvi::testing::peak_rss_kb();
    benchmark::DoNotOptimize(r.svg.size());
    state.SetIterationTime(ms / 1000);
  }
  PeerRun peer;
  if (korvi::testing::program_on_path("potrace")) {
    // A binary PBM: one bit a pixel, set for black.
    std::string pbm = "P4\n" + std::to_string(p.w) + " " + std::to_string(p.h) + "\n";
    // PBM rows are padded to whole bytes: 6000 pixels take 750 bytes, 6001 would take 751.
    const int row_bytes = (p.w + 7) / 8;
    for (int y = 0; y < p.h; ++y) {
      std::string row(static_cast<std::size_t>(row_bytes), '\0');
      // The leftmost pixel is the highest bit: x = 10 sets 0x20 in byte 1. Reading red alone is
      // enough, as the picture holds only black and white.
      for (int x = 0; x < p.w; ++x)
        if (p.px[4 * (std::size_t(y) * p.w + x)] < 128) row[static_cast<std::size_t>(x / 8)] |= char(0x80 >> (x % 8));
      pbm += row;
    }
    const std::string in = write(dir / "in.pbm", pbm);
    // This clock covers the whole potrace process with its start-up, reading and writing, whereas
    // node times just its trace. Writing the PBM is left out, and a failed run leaves ms at -1.
    const auto t0 = std::chrono::steady_clock::now();
    if (korvi::testing::run_program_with_peak({"potrace", "-s", "-o", (dir / "out.svg").string(), in}, &peer.peak_kb))
      peer.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  }
  report(state, ms, kb, peer, "potrace");
}
BENCHMARK(BM_BlackAndWhite6000x4000VsPotrace)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

void BM_ScriptTracerJscVsNode(benchmark::State& state) {
  const Picture p = flat_colours(600, 600, 120, false);
  svgscene::TraceOptions o;
  o.colors = 16;
  korvi::testing::TempDir dir;
  double ms = 0;
  long kb = 0;
  for (auto _ : state) {
    korvi::testing::reset_peak_rss();
    svgscene::TraceResult r;
    ms = timed_ms([&] { r = svgscene::trace_with_js(p.px.data(), p.w, p.h, o, kTracer, kDriver); });
    kb = korvi::testing::peak_rss_kb();
    // Marks the benchmark as failed with the tracer's message; the loop ends after this pass.
    if (!r.ok) state.SkipWithError(r.error.c_str());
    state.SetIterationTime(ms / 1000);
  }
  // node gets the very options the JavaScriptCore run used, so the two differ in the engine
  // running the scripts.
  report(state, ms, kb, node_trace(dir, p, o), "node");
}
BENCHMARK(BM_ScriptTracerJscVsNode)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

}  // namespace
