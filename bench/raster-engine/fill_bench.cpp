// Edit ▸ Fill against its peers in the same run: a 37 % Multiply fill of a
// 6000 x 4000 selection against "vips composite2" of a flat colour at that
// opacity; a pattern fill of 2048 x 2048 from a 64 x 64 tile against "vips
// replicate" and "vips composite2" of the replicated tile; Content-Aware of
// a 300 x 300 hole in a 1200 x 1200 picture against OpenCV's inpaint
// (Telea), timed inside Python around the call alone. vips is timed by its
// own evaluation time. Peak resident memory is reported beside each time.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/raster-formats/process_timing.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-engine/edits/fill_and_stroke.h"
#include "raster-engine/edits/paint_mask.h"
#include "raster-engine/history/raster_history.h"
#include "testing/peak_memory.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace {

// Each Korvi row calls fill_selection in this process with a clock around that call, and each peer
// row starts an outside program on files. Both sides get their pixels from paint_picture and
// make_tile, which use no randomness, so they work on the same picture and tile. The peers' files
// come from one shared PeerFiles, built when a peer row first calls peers(); its flags decide
// whether that row runs or is skipped. Since the rows use manual time, an iteration counts only
// what is handed to SetIterationTime.
constexpr int kRows = 4000;
constexpr int kCols = 6000;
// Must stay a multiple of kTile: 2048 / 64 = 32 whole tiles each way, the counts given to vips
// replicate.
constexpr int kPatternSide = 2048;
constexpr int kTile = 64;
constexpr int kHoleSide = 1200;
// The Python script of BM_OpenCV_Inpaint300 repeats this as a literal 300, so change both
// together.
constexpr int kHole = 300;

// Returns seconds, the unit SetIterationTime expects, from a clock that never runs backwards.
double since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A smooth, textured picture: ramps with a ripple on each plane.
void paint_picture(photodoc::PixelLayer& layer) {
  // The ripple is 0 to 15 and repeats every 16 pixels along both axes. For plane 1, x = 30, y = 10
  // the sample is 10 + 2 + 60 + (240 & 15 = 0) = 72. Sums past 255 wrap to 0, so the ramps have
  // hard edges there.
  for (std::size_t k = 0; k < layer.planes.size(); ++k) {
    photodoc::Plane8& p = layer.planes[k];
    for (int y = 0; y < p.rows; ++y) {
      std::uint8_t* row = p.row(y);
      for (int x = 0; x < p.cols; ++x)
        row[x] = static_cast<std::uint8_t>((x / 3 + y / 5 + static_cast<int>(k) * 60 + ((x * 7 + y * 3) & 15)) & 255);
    }
  }
}

// The first three planes as a binary PPM.
bool write_ppm(const std::filesystem::path& path, const std::vector<const photodoc::Plane8*>& planes) {
  // The size is read from the first plane alone, so the caller must pass at least three planes,
  // all of that size.
  const int w = planes[0]->cols;
  const int h = planes[0]->rows;
  std::ofstream out(path, std::ios::binary);
  const std::string header = "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
  out.write(header.data(), static_cast<std::streamsize>(header.size()));
  // The planes are stored apart but PPM wants RGB triples, so each row is interleaved here and
  // written in one call.
  std::vector<char> row(static_cast<std::size_t>(w) * 3);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x)
      for (int k = 0; k < 3; ++k) row[static_cast<std::size_t>(x) * 3 + k] = static_cast<char>(planes[k]->row(y)[x]);
    out.write(row.data(), static_cast<std::streamsize>(row.size()));
  }
  // A file that could not be opened leaves the stream failed and the writes above do nothing, so
  // the caller gets false and its && chain stops.
  return static_cast<bool>(out);
}

bool write_layer(const std::filesystem::path& path, const photodoc::PixelLayer& layer) {
  return write_ppm(path, {&layer.planes[0], &layer.planes[1], &layer.planes[2]});
}

// Samples wrap modulo 256: the last pixel of plane 2 is 252 + 126 + 100 = 478, stored as 222.
photodoc::Pattern make_tile() {
  photodoc::Pattern tile;
  tile.mode = photodoc::Mode::RGB;
  tile.rows = tile.cols = kTile;
  for (int k = 0; k < 3; ++k) {
    tile.planes.push_back(photodoc::Plane8::allocate(kTile, kTile, 0));
    for (int y = 0; y < kTile; ++y)
      for (int x = 0; x < kTile; ++x) tile.planes[k].row(y)[x] = static_cast<std::uint8_t>(x * 4 + y * 2 + k * 50);
  }
  return tile;
}

// The peers' inputs, made once: vips images of the picture, the flat
// colour, the tile and a base; the content-aware picture as a PPM.
struct PeerFiles {
  korvi::testing::TempDir dir;
  bool vips = false;
  bool cv2 = false;
  std::filesystem::path picture, flat, tile, base, replicated, out, hole_picture;

  PeerFiles() {
    picture = dir / "picture.v";
    flat = dir / "flat.v";
    tile = dir / "tile.v";
    base = dir / "base.v";
    replicated = dir / "replicated.v";
    out = dir / "out.v";
    hole_picture = dir / "hole.ppm";
    // Same size, mode and painting as the document in BM_Korvi_Fill24MP_Multiply37, so vips
    // composites over the same pixels.
    auto doc = photodoc::DivuzDocument::create(photodoc::Mode::RGB, kRows, kCols, false);
    paint_picture(*doc->background_layer());
    const std::filesystem::path ppm = dir / "picture.ppm";
    // The chain stops at the first failure and leaves vips false. The flat colour starts as four
    // bands of zeros; linear multiplies them by 0 and adds 200, 120, 30 and 94, with 94 / 255 = 37
    // % as the alpha. The last copy only tags the image as sRGB, so that the fourth band is taken
    // as alpha.
    vips = korvi::testing::program_on_path("vips") &&
           write_layer(ppm, *doc->background_layer()) &&
           korvi::testing::run_program({"vips", "copy", ppm.string(), picture.string()}) &&
           korvi::testing::run_program({"vips", "black", (dir / "black.v").string(), std::to_string(kCols),
                                        std::to_string(kRows), "--bands", "4"}) &&
           korvi::testing::run_program({"vips", "linear", (dir / "black.v").string(), (dir / "flat_bands.v").string(),
                                        "0 0 0 0", "200 120 30 94", "--uchar"}) &&
           korvi::testing::run_program({"vips", "copy", (dir / "flat_bands.v").string(), flat.string(),
                                        "--interpretation", "srgb"});
    // The picture now lives in the .v file, and the PPM holds 6000 x 4000 x 3 = 72 MB of samples.
    std::filesystem::remove(ppm);
    const photodoc::Pattern t = make_tile();
    // Starting from the old value keeps an earlier failure, so one flag covers all three vips
    // rows. The tile gets a constant band of 255 as an opaque alpha for "over". Replicating it
    // here lets the composite row time the compositing without the tiling.
    vips = vips && write_ppm(dir / "tile.ppm", {&t.planes[0], &t.planes[1], &t.planes[2]}) &&
           korvi::testing::run_program({"vips", "bandjoin_const", (dir / "tile.ppm").string(), tile.string(), "255"}) &&
           korvi::testing::run_program({"vips", "black", base.string(), std::to_string(kPatternSide),
                                        std::to_string(kPatternSide), "--bands", "3"}) &&
           korvi::testing::run_program({"vips", "replicate", tile.string(), replicated.string(),
                                        std::to_string(kPatternSide / kTile), std::to_string(kPatternSide / kTile)});
    auto hole = photodoc::DivuzDocument::create(photodoc::Mode::RGB, kHoleSide, kHoleSide, false);
    paint_picture(*hole->background_layer());
    // The import is tried first because python3 can be present without numpy or OpenCV.
    cv2 = std::filesystem::exists("/usr/bin/python3") &&
          korvi::testing::run_program({"/usr/bin/python3", "-c", "import numpy, cv2"}) &&
          write_layer(hole_picture, *hole->background_layer());
  }
};

// The static is built on the first call, which the peer rows make in their check before any timing
// starts.
const PeerFiles& peers() {
  static const PeerFiles files;
  return files;
}

void BM_Korvi_Fill24MP_Multiply37(benchmark::State& state) {
  auto doc = photodoc::DivuzDocument::create(photodoc::Mode::RGB, kRows, kCols, false);
  paint_picture(*doc->background_layer());
  // Bounds run top, left, bottom, right, so rows come before columns; this selects the whole
  // canvas.
  doc->selection.bounds = {0, 0, kRows, kCols};
  photodoc::FillOptions options;
  options.color_a[0] = 200;
  options.color_a[1] = 120;
  options.color_a[2] = 30;
  options.mode = photodoc::kPaintMultiply;
  // The same 94 is the alpha of the peer's flat colour; the two must change together.
  options.opacity = 94;
  // Reset after the setup, so that a peak reached while building the document is not reported as
  // the fill's.
  korvi::testing::reset_peak_rss();
  for (auto _ : state) {
    // Made before the clock starts and destroyed after the time is set, so neither is counted.
    photodoc::History history;
    const auto start = std::chrono::steady_clock::now();
    if (!photodoc::fill_selection(*doc, history, doc->active_layer, options, nullptr)) state.SkipWithError("fill failed");
    state.SetIterationTime(since(start));
  }
  korvi::bench::report_memory(state, korvi::testing::peak_rss_kb());
}

void BM_Vips_Composite2_FlatMultiply37(benchmark::State& state) {
  if (!peers().vips) return state.SkipWithError("vips is not installed");
  // The base has no alpha; the 37 % comes from the overlay's fourth band.
  korvi::bench::time_process(state, {"vips", "composite2", peers().picture.string(), peers().flat.string(),
                                     peers().out.string(), "multiply"});
}

void BM_Korvi_PatternFill2048(benchmark::State& state) {
  auto doc = photodoc::DivuzDocument::create(photodoc::Mode::RGB, kPatternSide, kPatternSide, false);
  const photodoc::Pattern tile = make_tile();
  photodoc::FillOptions options;
  options.source = photodoc::kFillPattern;
  // Only a pointer is stored, so the tile must outlive the loop.
  options.pattern = &tile;
  korvi::testing::reset_peak_rss();
  for (auto _ : state) {
    photodoc::History history;
    const auto start = std::chrono::steady_clock::now();
    if (!photodoc::fill_selection(*doc, history, doc->active_layer, options, nullptr)) state.SkipWithError("fill failed");
    state.SetIterationTime(since(start));
  }
  korvi::bench::report_memory(state, korvi::testing::peak_rss_kb());
}

void BM_Vips_Replicate2048(benchmark::State& state) {
  if (!peers().vips) return state.SkipWithError("vips is not installed");
  korvi::bench::time_process(state, {"vips", "replicate", peers().tile.string(), peers().out.string(),
                                     std::to_string(kPatternSide / kTile), std::to_string(kPatternSide / kTile)});
}

void BM_Vips_Composite2_Pattern2048(benchmark::State& state) {
  if (!peers().vips) return state.SkipWithError("vips is not installed");
  korvi::bench::time_process(state, {"vips", "composite2", peers().base.string(), peers().replicated.string(),
                                     peers().out.string(), "over"});
}

void BM_Korvi_ContentAware300(benchmark::State& state) {
  auto doc = photodoc::DivuzDocument::create(photodoc::Mode::RGB, kHoleSide, kHoleSide, false);
  paint_picture(*doc->background_layer());
  // (1200 - 300) / 2 = 450, so the hole spans 450 to 750 both ways; the script's t gives the same
  // square.
  const int top = (kHoleSide - kHole) / 2;
  doc->selection.bounds = {top, top, top + kHole, top + kHole};
  photodoc::FillOptions options;
  options.source = photodoc::kFillContentAware;
  korvi::testing::reset_peak_rss();
  for (auto _ : state) {
    photodoc::History history;
    const auto start = std::chrono::steady_clock::now();
    if (!photodoc::fill_selection(*doc, history, doc->active_layer, options, nullptr))
      state.SkipWithError("fill failed");
    state.SetIterationTime(since(start));
    // Puts the picture back after the time is set, so the undo is not counted and the next
    // iteration does not start from a filled hole.
    history.undo(*doc);
  }
  korvi::bench::report_memory(state, korvi::testing::peak_rss_kb());
}

void BM_OpenCV_Inpaint300(benchmark::State& state) {
  if (!peers().cv2) return state.SkipWithError("python3 with OpenCV is not installed");
  // Imports, reading the picture and building the mask come before the clock starts. The script
  // prints only the seconds, which leading_number reads back below.
  const std::string script = R"(
import sys, time, numpy as np, cv2
img = cv2.imread(sys.argv[1])
mask = np.zeros(img.shape[:2], np.uint8); t = (img.shape[0] - 300) // 2; mask[t:t+300, t:t+300] = 255
start = time.perf_counter(); cv2.inpaint(img, mask, 3, cv2.INPAINT_TELEA); print(time.perf_counter() - start)
)";
  long peak = 0;
  for (auto _ : state) {
    std::string out;
    long run_peak = 0;
    if (!korvi::testing::run_program_with_peak({"/usr/bin/python3", "-c", script, peers().hole_picture.string()},
                                               &run_peak, &out)) {
      state.SkipWithError("inpaint failed");
      // Leaving here keeps the output of a failed run from being taken as a time.
      break;
    }
    state.SetIterationTime(korvi::testing::leading_number(out));
    // The highest peak of the runs is kept; it is that of the whole Python process, with numpy and
    // the decoded picture.
    peak = std::max(peak, run_peak);
  }
  korvi::bench::report_memory(state, peak);
}

}  // namespace

// UseManualTime makes the library report the times set in the loops, and the fixed count keeps it
// from choosing its own number of iterations. Each Korvi row stands just before its peers, so they
// follow one another in the results.
BENCHMARK(BM_Korvi_Fill24MP_Multiply37)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_Vips_Composite2_FlatMultiply37)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_Korvi_PatternFill2048)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_Vips_Replicate2048)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_Vips_Composite2_Pattern2048)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_Korvi_ContentAware300)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_OpenCV_Inpaint300)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
