// A 200-event paintbrush stroke of a 300-pixel soft brush with pressure on
// an 8000 x 6000 RGBA layer at 8 and 16 bits, against GIMP's
// gimp-paintbrush of the same points in the same run (gimp-console -i -b;
// its time is the whole process less a run that paints nothing, the
// fastest of two each; a script call carries no pressure, so GIMP's dabs
// all have the full size, which "pressure:0" paints too; and
// "per_event_ms" is Korvi's slowest event, which must stay under 8 ms).
// The same stroke at 8 bits without pressure in Multiply, Soft Light and Hue
// (blended through the layer kernels) beside Normal, against GIMP's
// gimp-paintbrush in the same paint modes.
// Spot healing of a 400 x 400 hole against OpenCV's inpaint, and the start
// of a stroke on a 30720 x 20000 target. Peak resident memory is reported
// beside each time.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "raster-engine/document/bit_depth.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-engine/history/raster_history.h"
#include "raster-engine/painting/dab_engine.h"
#include "raster-engine/painting/paint_session.h"
#include "testing/peak_memory.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace {

// Replays one fixed list of brush positions through PaintSession and, as a generated script,
// through gimp-console, so that both follow the same path on a canvas of the same size. A session
// iteration opens a session, begins a stroke, feeds it the points and commits; it then undoes the
// stroke with the timer paused, so the next one starts from the same pixels. The GIMP figures are
// the difference between a run that paints and one that does not. The remaining benchmarks time
// spot healing, the rendering of a brush tip and the start of the dab engine.
constexpr int kRows = 6000;
constexpr int kCols = 8000;
constexpr int kEvents = 200;

struct Point {
  int x, y;
  float pressure;
};

// A wave across the canvas with pressure rising and falling.
std::vector<Point> stroke_points() {
  std::vector<Point> out;
  for (int i = 0; i < kEvents; ++i) {
    // Dividing by kEvents - 1 lets t reach exactly 1, so x runs from 400 to 7600. y stays within
    // 1000 to 5000, which keeps a 300-pixel brush wholly on the canvas. The first point is (400,
    // 3000) with pressure 0.4, the last (7600, 1926) with about 0.98.
    const double t = static_cast<double>(i) / (kEvents - 1);
    out.push_back({static_cast<int>(400 + t * (kCols - 800)), static_cast<int>(kRows / 2 + std::sin(t * 12) * 2000),
                   static_cast<float>(0.4 + 0.6 * std::fabs(std::sin(t * 5)))});
  }
  return out;
}

std::unique_ptr<photodoc::DivuzDocument> rgba_document(int depth) {
  auto doc = photodoc::DivuzDocument::create(photodoc::Mode::RGB, kRows, kCols, true);
  // Only 16 triggers a conversion; any other value leaves the document at the depth it was created
  // with.
  if (depth == 16) photodoc::convert_depth(*doc, 16);
  return doc;
}

// Has to agree with gimp_script: size 300, colour 200, 40, 90, and strength 204 of 255, which is
// GIMP's opacity of 80 percent. A change on one side alone would compare two different strokes.
photodoc::PaintOptions soft_brush() {
  photodoc::PaintOptions o;
  o.tool = photodoc::PaintTool::paintbrush;
  o.brush.builtin = false;
  o.brush.diameter = 300;
  o.brush.hardness = 0;
  o.brush.spacing = 25;
  o.pressure = true;
  o.strength = 204;
  o.foreground[0] = 200;
  o.foreground[1] = 40;
  o.foreground[2] = 90;
  return o;
}

void BM_PaintbrushStroke(benchmark::State& state) {
  const int depth = static_cast<int>(state.range(0));
  auto doc = rgba_document(depth);
  photodoc::History history;
  std::vector<Point> points = stroke_points();
  // Without pressure every dab has the full size, as GIMP's script call paints it.
  if (state.range(1) == 0)
    for (Point& p : points) p.pressure = 1;
  // slowest and events gather values over all iterations, while begin_ms and commit_ms are
  // overwritten and so report the last iteration only.
  double slowest = 0;
  std::vector<double> events;
  double begin_ms = 0, commit_ms = 0;
  korvi::testing::reset_peak_rss();
  for (auto _ : state) {
    const auto b0 = std::chrono::steady_clock::now();
    // begin_ms covers opening the session as well as beginning the stroke at the first point.
    auto session = photodoc::PaintSession::open(*doc, history, doc->active_layer, soft_brush());
    session->begin_stroke(points[0].x, points[0].y, 0, false, points[0].pressure);
    begin_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - b0).count();
    for (int i = 1; i < kEvents; ++i) {
      const auto t0 = std::chrono::steady_clock::now();
      // Point 0 went to begin_stroke, so each iteration times 199 events. The time argument rises
      // by 16 from one event to the next.
      session->stroke_to(points[i].x, points[i].y, static_cast<std::uint64_t>(i * 16), false, points[i].pressure);
      // Fetched inside the timed span, so the cost of collecting the changed area counts towards
      // the event.
      session->take_dirty_rect();
      const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
      slowest = std::max(slowest, ms);
      events.push_back(ms);
    }
    const auto c0 = std::chrono::steady_clock::now();
    session->commit();
    commit_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - c0).count();
    state.PauseTiming();
    // Takes the stroke back outside the timed span; without it the next iteration would paint over
    // this one's result.
    history.undo(*doc);
    state.ResumeTiming();
  }
  state.counters["begin_ms"] = begin_ms;
  state.counters["commit_ms"] = commit_ms;
  double sum = 0;
  for (double e : events) sum += e;
  state.counters["mean_event_ms"] = events.empty() ? 0 : sum / static_cast<double>(events.size());
  std::sort(events.begin(), events.end());
  state.counters["per_event_ms"] = slowest;
  // Relies on the sort above. Three iterations give 597 events, and 597 * 95 / 100 is 567, the
  // 568th smallest. The integer division keeps the index below the size of any list that is not
  // empty.
  state.counters["p95_event_ms"] = events.empty() ? 0 : events[events.size() * 95 / 100];
  state.counters["peak_rss_mb"] = korvi::testing::peak_rss_kb() / 1024.0;
}
// The product gives four runs: range(0) is the depth and range(1) switches the pressure.
BENCHMARK(BM_PaintbrushStroke)->ArgsProduct({{8, 16}, {1, 0}})->ArgNames({"depth", "pressure"})->Unit(benchmark::kMillisecond)->Iterations(3);

// The modes of the blend-mode stroke: ours and GIMP's layer mode of the same formula.
struct StrokeMode {
  photodoc::BrushPaintMode ours;
  const char* gimp;
};
// The benchmark argument is an index into this table, and both mode benchmarks register 0 to 3, so
// a new row needs both ranges widened. Sharing the table makes one index mean the same mode on
// both sides.
constexpr StrokeMode kStrokeModes[] = {{photodoc::BrushPaintMode::normal, "LAYER-MODE-NORMAL"},
                                       {photodoc::BrushPaintMode::multiply, "LAYER-MODE-MULTIPLY"},
                                       {photodoc::BrushPaintMode::soft_light, "LAYER-MODE-SOFTLIGHT"},
                                       {photodoc::BrushPaintMode::hue, "LAYER-MODE-HSV-HUE"}};

void BM_PaintbrushStrokeMode(benchmark::State& state) {
  const StrokeMode& mode = kStrokeModes[state.range(0)];
  auto doc = rgba_document(8);
  // An opaque backdrop, so that every mode has something to blend with.
  for (photodoc::Plane8& plane : doc->active_pixel_layer()->planes)
    for (int r = 0; r < kRows; ++r) std::fill_n(plane.row(r), kCols, std::uint8_t{150});
  if (doc->active_pixel_layer()->alpha)
    for (int r = 0; r < kRows; ++r) std::fill_n(doc->active_pixel_layer()->alpha->row(r), kCols, std::uint8_t{255});
  photodoc::History history;
  const std::vector<Point> points = stroke_points();
  photodoc::PaintOptions options = soft_brush();
  // Pressure is off in the options here and every event passes 1, whereas BM_PaintbrushStroke
  // leaves the option on and changes the points instead.
  options.pressure = false;
  options.mode = mode.ours;
  double slowest = 0;
  korvi::testing::reset_peak_rss();
  for (auto _ : state) {
    auto session = photodoc::PaintSession::open(*doc, history, doc->active_layer, options);
    session->begin_stroke(points[0].x, points[0].y, 0, false, 1);
    for (int i = 1; i < kEvents; ++i) {
      const auto t0 = std::chrono::steady_clock::now();
      session->stroke_to(points[i].x, points[i].y, static_cast<std::uint64_t>(i * 16), false, 1);
      session->take_dirty_rect();
      slowest = std::max(slowest,
                         std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    session->commit();
    state.PauseTiming();
    // Brings the grey backdrop back. In Multiply, red 200 over 150 gives about 118 at full
    // coverage, so a second stroke on top of the first would blend with different pixels.
    history.undo(*doc);
    state.ResumeTiming();
  }
  // The GIMP name labels both mode benchmarks, so matching rows can be found in the output.
  state.SetLabel(mode.gimp);
  state.counters["per_event_ms"] = slowest;
  state.counters["peak_rss_mb"] = korvi::testing::peak_rss_kb() / 1024.0;
}
BENCHMARK(BM_PaintbrushStrokeMode)->DenseRange(0, 3)->ArgName("mode")->Unit(benchmark::kMillisecond)->Iterations(3);

// With a mode, the layer is filled with opaque grey first and painted in it.
std::string gimp_script(int depth, bool paint, const char* mode = nullptr) {
  // let* binds in order, which lets the layer refer to the image. All of this part runs whether or
  // not the script paints, so the image, the layer and the brush settings cancel out when the idle
  // run is subtracted.
  std::string s = "(let* ((image (car (gimp-image-new-with-precision " + std::to_string(kCols) + " " +
                  std::to_string(kRows) + " RGB " + (depth == 16 ? "PRECISION-U16-GAMMA" : "PRECISION-U8-GAMMA") +
                  ")))"
                  " (layer (car (gimp-layer-new image " + std::to_string(kCols) + " " + std::to_string(kRows) +
                  " RGBA-IMAGE \"l\" 100 LAYER-MODE-NORMAL)))"
                  " (points (make-vector " + std::to_string(kEvents * 2) + " 0.0)))"
                  " (gimp-image-insert-layer image layer 0 0)"
                  " (gimp-context-set-brush \"2. Hardness 025\") (gimp-context-set-brush-size 300)"
                  " (gimp-context-set-brush-spacing 0.25) (gimp-context-set-dynamics \"Pressure Size\")"
                  " (gimp-context-set-foreground '(200 40 90)) (gimp-context-set-opacity 80)";
  if (mode != nullptr) {
    // Grey 150 equals the backdrop of BM_PaintbrushStrokeMode. The fill stands before the paint
    // test, so it too is in both runs and drops out of the difference.
    s += " (gimp-context-set-background '(150 150 150)) (gimp-drawable-fill layer FILL-BACKGROUND)"
         " (gimp-context-set-paint-mode " + std::string(mode) + ")";
  }
  if (paint) {
    const std::vector<Point> points = stroke_points();
    for (int i = 0; i < kEvents; ++i) {
      // Coordinates are interleaved: point i fills entries 2i and 2i + 1, so the last point, 199,
      // fills 398 and 399 of the 400. The appended .0 turns the integer into a real literal, like
      // the 0.0 the vector starts with.
      s += " (vector-set! points " + std::to_string(2 * i) + " " + std::to_string(points[i].x) + ".0)";
      s += " (vector-set! points " + std::to_string(2 * i + 1) + " " + std::to_string(points[i].y) + ".0)";
    }
    // GIMP expects the number of coordinates here, not of points, hence 400 for 200 points.
    s += " (gimp-paintbrush layer 0 " + std::to_string(kEvents * 2) + " points PAINT-CONSTANT 0)";
  }
  s += ")";
  return s;
}

// Returns the wall time of the whole process in milliseconds, or -1 if it failed. Callers take the
// smaller of two runs; as a measured time is not negative, one failure makes the minimum -1 and is
// caught by their test for a value below zero.
double gimp_ms(int depth, bool paint, long* peak_kb, const char* mode = nullptr) {
  const auto t0 = std::chrono::steady_clock::now();
  std::string out;
  // The second batch command ends GIMP, which would otherwise stay open after the script and never
  // give a time.
  const bool ok = korvi::testing::run_program_with_peak(
      {"gimp-console", "-i", "-f", "-b", gimp_script(depth, paint, mode), "-b", "(gimp-quit 0)"}, peak_kb, &out);
  if (!ok) return -1;
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

void BM_GimpPaintbrushStroke(benchmark::State& state) {
  if (!korvi::testing::program_on_path("gimp-console")) {
    state.SkipWithError("gimp-console is not installed");
    return;
  }
  const int depth = static_cast<int>(state.range(0));
  double painted = 0;
  long peak = 0;
  for (auto _ : state) {
    // The fastest of two runs each, so that a cold start is not charged.
    const double idle = std::min(gimp_ms(depth, false, &peak), gimp_ms(depth, false, &peak));
    painted = std::min(gimp_ms(depth, true, &peak), gimp_ms(depth, true, &peak));
    if (idle < 0 || painted < 0) {
      state.SkipWithError("gimp-console failed");
      return;
    }
    // SetIterationTime takes seconds. A painted run of 5200 ms and an idle run of 4000 ms report
    // 1.2 s, while process_ms keeps the full 5200.
    state.SetIterationTime((painted - idle) / 1000.0);
  }
  state.counters["process_ms"] = painted;
  state.counters["peak_rss_mb"] = peak / 1024.0;
}
// A single iteration already starts GIMP four times, twice idle and twice painting.
BENCHMARK(BM_GimpPaintbrushStroke)->Arg(8)->Arg(16)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// GIMP's layer is filled with the same grey first, in both runs.
void BM_GimpPaintbrushStrokeMode(benchmark::State& state) {
  if (!korvi::testing::program_on_path("gimp-console")) {
    state.SkipWithError("gimp-console is not installed");
    return;
  }
  // The depth is fixed at 8 below, as in BM_PaintbrushStrokeMode, so only the program differs
  // between rows of the same mode.
  const char* mode = kStrokeModes[state.range(0)].gimp;
  double painted = 0;
  long peak = 0;
  for (auto _ : state) {
    const double idle = std::min(gimp_ms(8, false, &peak, mode), gimp_ms(8, false, &peak, mode));
    painted = std::min(gimp_ms(8, true, &peak, mode), gimp_ms(8, true, &peak, mode));
    if (idle < 0 || painted < 0) {
      state.SkipWithError("gimp-console failed");
      return;
    }
    state.SetIterationTime((painted - idle) / 1000.0);
  }
  state.SetLabel(mode);
  state.counters["process_ms"] = painted;
  state.counters["peak_rss_mb"] = peak / 1024.0;
}
BENCHMARK(BM_GimpPaintbrushStrokeMode)->DenseRange(0, 3)->ArgName("mode")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_SpotHealing400(benchmark::State& state) {
  auto doc = photodoc::DivuzDocument::create(photodoc::Mode::RGB, 1200, 1200, false);
  photodoc::PixelLayer* layer = doc->active_pixel_layer();
  // A diagonal ramp that wraps at 256, offset by 40 a channel: r = 300, c = 400, k = 1 gives 100 +
  // 200 + 40 = 340, stored as 84. BM_CvInpaint400 builds the same pixels in numpy, so the two
  // formulas must change together.
  for (int k = 0; k < 3; ++k)
    for (int r = 0; r < 1200; ++r)
      for (int c = 0; c < 1200; ++c) layer->planes[k].row(r)[c] = static_cast<std::uint8_t>((r / 3 + c / 2 + k * 40) & 255);
  photodoc::History history;
  photodoc::PaintOptions o;
  o.tool = photodoc::PaintTool::spot_healing;
  o.brush.builtin = false;
  o.brush.tip_rows = o.brush.tip_cols = 40;
  // One byte for each tip pixel, so the length must equal tip_rows * tip_cols, here 40 * 40.
  o.brush.tip_bytes.assign(1600, 255);
  korvi::testing::reset_peak_rss();
  for (auto _ : state) {
    auto session = photodoc::PaintSession::open(*doc, history, doc->active_layer, o);
    session->begin_stroke(420, 420, 0, false, 1);
    // Sweeps right to (780, y) and back to (420, y + 10), for 19 values of y. The passes lie
    // closer together than the tip's 40 pixels, so no gaps remain. The tip reaches about 20 pixels
    // beyond the path, which gives roughly the square from 400 to 800 that the OpenCV mask marks.
    for (int y = 420; y <= 780; y += 20) {
      session->stroke_to(780, y, 0, false, 1);
      session->stroke_to(420, y + 10, 0, false, 1);
    }
    // Inside the timed span, so any healing work done at the commit is counted.
    session->commit();
    state.PauseTiming();
    history.undo(*doc);
    state.ResumeTiming();
  }
  state.counters["peak_rss_mb"] = korvi::testing::peak_rss_kb() / 1024.0;
}
BENCHMARK(BM_SpotHealing400)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CvInpaint400(benchmark::State& state) {
  if (!std::filesystem::exists("/usr/bin/python3")) {
    state.SkipWithError("python3 is not installed");
    return;
  }
  // The script takes its own time around the inpaint call alone, leaving out interpreter start,
  // imports and the making of the image. The mask's slices exclude their end, so 400:800 is 400
  // pixels a side.
  const std::string script =
      "import time, numpy as np, cv2\n"
      "r, c = np.mgrid[0:1200, 0:1200]\n"
      "img = np.dstack([((r // 3 + c // 2 + k * 40) & 255).astype(np.uint8) for k in range(3)])\n"
      "mask = np.zeros((1200, 1200), np.uint8); mask[400:800, 400:800] = 255\n"
      "t = time.perf_counter(); cv2.inpaint(img, mask, 20, cv2.INPAINT_TELEA)\n"
      "print((time.perf_counter() - t) * 1000)\n";
  for (auto _ : state) {
    std::string out;
    long peak = 0;
    if (!korvi::testing::run_program_with_peak({"/usr/bin/python3", "-c", script}, &peak, &out)) {
      state.SkipWithError("cv2.inpaint failed (python3-opencv?)");
      return;
    }
    // The script prints milliseconds, hence the division.
    state.SetIterationTime(korvi::testing::leading_number(out) / 1000.0);
    // Covers the whole Python process, numpy and OpenCV included, and so more than the timed call.
    state.counters["peak_rss_mb"] = peak / 1024.0;
  }
}
BENCHMARK(BM_CvInpaint400)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// A soft round tip of 300 pixels, as a pressure change re-renders it.
void BM_RoundTip300(benchmark::State& state) {
  photodoc::BrushTip tip;
  // Every iteration renders into the same tip object. No iteration count is fixed for this
  // benchmark, so the library picks one.
  for (auto _ : state) benchmark::DoNotOptimize(photodoc::make_round_tip(300, 0, 100, tip, 300, 0));
}
BENCHMARK(BM_RoundTip300)->Unit(benchmark::kMillisecond);

// The engine's start on a 30720 x 20000 four-plane target: nothing of the
// stroke's buffers is made until a dab reaches it.
void BM_BeginStrokeHuge(benchmark::State& state) {
  constexpr int rows = 20000, cols = 30720;
  // Memory from calloc has to go back through free, hence the deleter. The planes hold bare
  // pointers into these blocks, so the blocks must outlive the engine's use of them. Growing this
  // vector moves only the owning pointers, not the memory, so addresses already stored stay valid.
  std::vector<std::unique_ptr<std::uint8_t, decltype(&std::free)>> blocks;
  std::vector<photodoc::PaintPlane> planes;
  for (int k = 0; k < 3; ++k) {
    // A plane is 614,400,000 bytes, and the four come to about 2.46 GB. Fresh zeroed pages of this
    // size usually take no resident memory until touched, so the reported peak reflects what
    // begin() touches and not the canvas size.
    blocks.emplace_back(static_cast<std::uint8_t*>(std::calloc(static_cast<std::size_t>(rows) * cols, 1)), &std::free);
    planes.push_back({blocks.back().get(), rows, cols, cols});
  }
  blocks.emplace_back(static_cast<std::uint8_t*>(std::calloc(static_cast<std::size_t>(rows) * cols, 1)), &std::free);
  const photodoc::PaintPlane alpha{blocks.back().get(), rows, cols, cols};
  photodoc::BrushParams params;
  photodoc::make_round_tip(300, 0, 100, params.tip, 300, 0);
  params.spacing = 75;
  auto engine = photodoc::DabEngine::create();
  korvi::testing::reset_peak_rss();
  for (auto _ : state) {
    // No dab is placed between begin() and end(), so only the start and end of a stroke are timed.
    // The end() closes each stroke before the next iteration begins another on the same engine.
    benchmark::DoNotOptimize(engine->begin(params, planes, alpha, nullptr, 0, {}, {0, 0, rows, cols}, nullptr));
    engine->end();
  }
  state.counters["peak_rss_mb"] = korvi::testing::peak_rss_kb() / 1024.0;
}
BENCHMARK(BM_BeginStrokeHuge)->Unit(benchmark::kMillisecond);

}  // namespace
