// The optics commands on 24-megapixel (6000 x 4000) 8-bit RGB through the
// raster facade, against their peers in the same run: Straighten of a scene
// tilted by 2 degrees against `convert -deskew 40%`, Auto-Align of five
// layers moved by whole pixels against `align_image_stack -p` (control
// points and the fit, no remapping), and Focus Stacking of five frames, each
// sharp in its own band, against `enfuse` with contrast weights only. Korvi
// is timed in process with the document open, the peers as processes. Every
// benchmark reports its peak resident memory.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/optics_job.h"
#include "bench/raster-engine/adjustment_bench.h"
#include "platform/main_queue.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-engine/document/pixel_layer.h"
#include "testing/peak_memory.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace {

// Renders synthetic scenes into raw byte frames, gives them to Korvi as document layers and to the
// peer programs as files, and times both on the same pixels. inputs() builds one kind of scene and
// keeps it until another kind is asked for. For each iteration facade_of() copies the frames into
// a fresh document, and time_facade() runs one optics command on it. The two benchmarks that share
// a kind are registered next to each other; interleaving the kinds would build the frames and
// files again at every switch.
constexpr const char* kOpticsConvert = "/usr/bin/convert";
constexpr int kOpticsRows = 4000, kOpticsCols = 6000, kFrames = 5;
constexpr double kTiltDeg = 2.0;
// Frame i samples the scene at (x + kShiftX[i], y + kShiftY[i]). Entry 0 is zero, so the first
// frame is the unmoved scene.
constexpr int kShiftX[kFrames] = {0, 7, -12, 23, -31};
constexpr int kShiftY[kFrames] = {0, -5, 9, -17, 26};

// Spreads the bits of a position hash so that neighbouring pixels get unrelated grain. The
// arithmetic is unsigned, where overflow wraps by definition, so a position gives the same grain
// in every run.
std::uint32_t mix(std::uint32_t v) {
  v ^= v >> 16;
  v *= 0x7feb352du;
  v ^= v >> 15;
  v *= 0x846ca68bu;
  return v ^ (v >> 16);
}

// A horizon with a few parallel edges and texture below it, turned by
// `tiltDeg` about the centre; grain hashed from the position so moved frames
// are the same scene.
double scene(double x, double y, double tiltDeg) {
  const double t = tiltDeg * 3.14159265358979323846 / 180;
  const double cx = x - kOpticsCols / 2.0, cy = y - kOpticsRows / 2.0;
  // Rotates into the scene's own axes, u along the horizon and v across it. A line of constant v
  // moves by tan(tilt) rows a column, so 2 degrees shift the horizon by about 210 rows over 6000
  // columns. Without tilt, v < -300 is the bright area above row 1700.
  const double u = cx * std::cos(t) + cy * std::sin(t), v = -cx * std::sin(t) + cy * std::cos(t);
  double value = v < -300 ? 0.85 : 0.3 + 0.15 * std::sin(u * 0.013) * std::cos(v * 0.021);
  if (v > 400 && v < 430) value = 0.1;
  if (v > 900 && v < 960) value = 0.7;
  // The offset keeps coordinates positive after the negative shifts. Whole-pixel shifts land on
  // the same integers, so frame 1 at (0, 5) and frame 0 at (7, 0) both hash position (7, 0).
  const auto ix = static_cast<std::uint32_t>(std::lround(x) + 100000), iy = static_cast<std::uint32_t>(std::lround(y) + 100000);
  // The masked hash is 0 to 255, so the grain runs from -0.125 to about 0.124. In the band of
  // value 0.1 the sum can fall below zero, which to_byte clamps.
  return value + ((mix(ix * 73856093u ^ iy * 19349663u) & 255) - 128) / 1024.0;
}

// Clamping comes before the conversion, since a result outside 0 to 255 would wrap in the byte.
// Rounding is to nearest: 0.5 becomes 127.5 and then 128.
std::uint8_t to_byte(double v) {
  return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255));
}

// Interleaved RGB, or one gray sample a pixel where the three would be equal.
using Frame = std::vector<std::uint8_t>;

// The size alone tells the layouts apart: 24,000,000 bytes is gray, and any other size is taken as
// interleaved RGB, which needs 72,000,000.
bool gray_frame(const Frame& f) { return f.size() == static_cast<std::size_t>(kOpticsRows) * kOpticsCols; }

// Stores three equal bytes a pixel although the scene is gray, so write_ppm and facade_of handle
// it as RGB.
Frame tilted_frame() {
  Frame f(static_cast<std::size_t>(kOpticsRows) * kOpticsCols * 3);
  for (int y = 0; y < kOpticsRows; ++y)
    for (int x = 0; x < kOpticsCols; ++x) {
      const std::uint8_t v = to_byte(scene(x, y, kTiltDeg));
      for (int c = 0; c < 3; ++c) f[(static_cast<std::size_t>(y) * kOpticsCols + x) * 3 + c] = v;
    }
  return f;
}

Frame moved_frame(int i) {
  Frame f(static_cast<std::size_t>(kOpticsRows) * kOpticsCols * 3);
  for (int y = 0; y < kOpticsRows; ++y)
    for (int x = 0; x < kOpticsCols; ++x) {
      const double v = scene(x + kShiftX[i], y + kShiftY[i], 0);
      // The channels are scaled by 0.9, 0.95 and 1.0, so these frames cannot be kept as gray.
      // Before grain, the 0.85 above the horizon becomes the bytes 195, 206 and 217.
      for (int c = 0; c < 3; ++c) f[(static_cast<std::size_t>(y) * kOpticsCols + x) * 3 + c] = to_byte(v * (0.9 + 0.05 * c));
    }
  return f;
}

// Frame i is the scene sharp in the i-th vertical band and box-blurred
// (radius 4) elsewhere, in gray.
std::vector<Frame> focus_frames() {
  Frame sharp(static_cast<std::size_t>(kOpticsRows) * kOpticsCols), blurred(sharp.size()), across(sharp.size());
  for (int y = 0; y < kOpticsRows; ++y)
    for (int x = 0; x < kOpticsCols; ++x) sharp[static_cast<std::size_t>(y) * kOpticsCols + x] = to_byte(scene(x, y, 0));
  constexpr int r = 4;
  for (int y = 0; y < kOpticsRows; ++y)
    for (int x = 0; x < kOpticsCols; ++x) {
      // The window is cut at the border and the sum divided by the samples really in it, so edges
      // do not darken: column 0 averages columns 0 to 4 (n = 5), an inner column nine.
      int sum = 0, n = 0;
      for (int k = std::max(0, x - r); k <= std::min(kOpticsCols - 1, x + r); ++k, ++n) sum += sharp[static_cast<std::size_t>(y) * kOpticsCols + k];
      across[static_cast<std::size_t>(y) * kOpticsCols + x] = static_cast<std::uint8_t>(sum / n);
    }
  // The second pass averages the first pass's result down the columns, which gives a 9 x 9 box for
  // 18 reads a pixel instead of 81. It needs its own output buffer, since later rows still read
  // the values in across.
  for (int y = 0; y < kOpticsRows; ++y)
    for (int x = 0; x < kOpticsCols; ++x) {
      int sum = 0, n = 0;
      for (int k = std::max(0, y - r); k <= std::min(kOpticsRows - 1, y + r); ++k, ++n) sum += across[static_cast<std::size_t>(k) * kOpticsCols + x];
      blurred[static_cast<std::size_t>(y) * kOpticsCols + x] = static_cast<std::uint8_t>(sum / n);
    }
  std::vector<Frame> frames(kFrames, Frame(sharp.size()));
  for (int i = 0; i < kFrames; ++i)
    for (int y = 0; y < kOpticsRows; ++y)
      for (int x = 0; x < kOpticsCols; ++x) {
        const std::size_t p = static_cast<std::size_t>(y) * kOpticsCols + x;
        // The band number comes from integer division: 1199 * 5 / 6000 is 0 and 1200 * 5 / 6000 is
        // 1. Bands are therefore 1200 columns wide, and every pixel is sharp in exactly one frame.
        frames[i][p] = x * kFrames / kOpticsCols == i ? sharp[p] : blurred[p];
      }
  return frames;
}

void write_ppm(const std::filesystem::path& path, const Frame& f) {
  std::ofstream out(path, std::ios::binary);
  out << "P6\n" << kOpticsCols << ' ' << kOpticsRows << "\n255\n";
  if (!gray_frame(f)) {
    out.write(reinterpret_cast<const char*>(f.data()), static_cast<std::streamsize>(f.size()));
    return;
  }
  // PPM needs three samples a pixel, so gray is expanded through one row of 18,000 bytes instead
  // of a second full frame.
  std::vector<char> row(static_cast<std::size_t>(kOpticsCols) * 3);
  for (int y = 0; y < kOpticsRows; ++y) {
    for (int x = 0; x < kOpticsCols; ++x)
      for (int c = 0; c < 3; ++c)
        row[static_cast<std::size_t>(x) * 3 + c] = static_cast<char>(f[static_cast<std::size_t>(y) * kOpticsCols + x]);
    out.write(row.data(), static_cast<std::streamsize>(row.size()));
  }
}

// The inputs of one pair of benchmarks; only one kind is held at a time, so
// that a peak counts no other benchmark's frames.
enum class InputKind { Tilted, Moved, Focus };

// The kind decides whether tilted or frames holds the pixels; the file members name the same
// pixels on disk. magick and tiffs tell the peer benchmarks whether their input exists, and stay
// false for a kind that does not use them.
struct OpticsInputs {
  InputKind kind;
  korvi::testing::TempDir folder;
  Frame tilted;
  std::vector<Frame> frames;
  std::filesystem::path tiltedFile;
  std::vector<std::string> files;
  bool magick = false, tiffs = false;

  explicit OpticsInputs(InputKind k) : kind(k) {
    const std::filesystem::path dir = folder.path();
    if (kind == InputKind::Tilted) {
      tilted = tilted_frame();
      tiltedFile = dir / "tilted.ppm";
      write_ppm(tiltedFile, tilted);
      magick = std::filesystem::exists(tiltedFile);
      return;
    }
    if (kind == InputKind::Moved) {
      for (int i = 0; i < kFrames; ++i) frames.push_back(moved_frame(i));
    } else {
      frames = focus_frames();
    }
    tiffs = true;
    // One PPM name is overwritten for each frame and removed at the end, so at most one 72 MB
    // intermediate lies beside the TIFFs.
    const std::filesystem::path ppm = dir / "frame.ppm";
    for (int i = 0; i < kFrames; ++i) {
      write_ppm(ppm, frames[i]);
      const std::string tif = (dir / ("frame" + std::to_string(i) + ".tif")).string();
      // After one failed conversion tiffs stays false and the later conversions are skipped. The
      // name is added regardless, so files has kFrames entries either way and must be read
      // together with the flag.
      tiffs = tiffs && korvi::testing::run_program({kOpticsConvert, ppm.string(), "-compress", "none", tif});
      files.push_back(tif);
    }
    std::filesystem::remove(ppm);
  }
};

// A reference to the result, or to a frame in it, is valid only until a call with another kind,
// which destroys the held inputs.
OpticsInputs& inputs(InputKind kind) {
  static std::unique_ptr<OpticsInputs> held;
  if (!held || held->kind != kind) {
    // Frees the old frames before the new ones are built. Assigning directly would hold both sets
    // for a while, with the moved frames alone taking 360 MB.
    held.reset();
    held = std::make_unique<OpticsInputs>(kind);
  }
  return *held;
}

// A facade holding the frames as layers, bottom first.
std::shared_ptr<skiabridge::WexoDivuzModel> facade_of(const std::vector<const Frame*>& frames) {
  platform::mark_main_thread();
  auto doc = photodoc::DivuzDocument::create(photodoc::Mode::RGB, kOpticsRows, kOpticsCols, false);
  for (std::size_t i = 0; i < frames.size(); ++i) {
    photodoc::PixelLayer* layer =
        i == 0 ? doc->background_layer() : photodoc::add_empty_pixel_layer(*doc, "Frame " + std::to_string(i), {}, 0);
    // time_facade treats a null model as a failed step.
    if (layer == nullptr) return nullptr;
    if (layer->alpha) layer->alpha->fill(255);
    const Frame& f = *frames[i];
    const bool gray = gray_frame(f);
    // Interleaved byte p * 3 + c goes to plane c, while a gray sample goes to all three planes.
    // The pixels are copied, so a command may change the document and the inputs stay intact for
    // the next iteration.
    for (int c = 0; c < 3; ++c)
      for (int y = 0; y < kOpticsRows; ++y) {
        std::uint8_t* row = layer->planes[static_cast<std::size_t>(c)].row(y);
        for (int x = 0; x < kOpticsCols; ++x) {
          const std::size_t p = static_cast<std::size_t>(y) * kOpticsCols + x;
          row[x] = gray ? f[p] : f[p * 3 + c];
        }
      }
  }
  auto model = skiabridge::WexoDivuzModel::create();
  model->adoptDocument(doc);
  return model;
}

// Besides the process's peak (the document's own pixels and the inputs
// included), working_MB is what the step itself added on top of the resident
// memory it started from.
template <typename Make, typename Step>
void time_facade(benchmark::State& state, Make make, Step step) {
  long peak = 0, working = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::shared_ptr<skiabridge::WexoDivuzModel> model = make();
    // The reset follows make(), so building the document does not set the peak, and the value read
    // next is the starting level. A start of 900,000 kB and a later peak of 1,104,800 kB give a
    // working_MB of 200.
    korvi::testing::reset_peak_rss();
    const long start = korvi::testing::peak_rss_kb();
    state.ResumeTiming();
    const auto begin = std::chrono::steady_clock::now();
    std::string error;
    if (!model || !step(*model, &error)) state.SkipWithError(error.empty() ? "the step failed" : error.c_str());
    // The benchmarks use manual time, so this span is the reported result; pausing and resuming
    // affects only the library's own timers.
    state.SetIterationTime(korvi::bench::seconds_since(begin));
    state.PauseTiming();
    const long now = korvi::testing::peak_rss_kb();
    peak = std::max(peak, now);
    working = std::max(working, now - start);
    // Drops the document while the timers are paused; otherwise it would be destroyed at the end
    // of the iteration with them running.
    model.reset();
    state.ResumeTiming();
  }
  korvi::bench::report_memory(state, peak);
  state.counters["working_MB"] = static_cast<double>(working) / 1024.0;
}

void BM_Korvi_Straighten(benchmark::State& s) {
  time_facade(
      s, [] { return facade_of({&inputs(InputKind::Tilted).tilted}); },
      [&s](skiabridge::WexoDivuzModel& m, std::string* error) {
        double angle = 0;
        const bool ok = m.optics().straighten(15, 0, &angle, error);
        // Reported so that a run can be compared with the tilt of 2 degrees, as a fast but wrong
        // answer would not show in the time.
        s.counters["angle_deg"] = angle;
        return ok;
      });
}

void BM_Magick_Deskew(benchmark::State& s) {
  const OpticsInputs& in = inputs(InputKind::Tilted);
  korvi::bench::time_programs(s, in.magick,
                              {{kOpticsConvert, in.tiltedFile.string(), "-deskew", "40%",
                                (in.folder.path() / "deskewed.miff").string()}});
}

void BM_Korvi_AutoAlign(benchmark::State& s) {
  time_facade(
      s,
      [] {
        std::vector<const Frame*> frames;
        // The frames are passed by address, which holds because inputs() keeps the same object
        // while the kind is unchanged.
        for (const Frame& f : inputs(InputKind::Moved).frames) frames.push_back(&f);
        return facade_of(frames);
      },
      [](skiabridge::WexoDivuzModel& m, std::string* error) {
        // Only a result of 4, one less than the number of frames, counts as success, so a partial
        // alignment fails instead of posting a time.
        return m.optics().autoAlign(skiabridge::OpticsJob::defaultLayerIds(m.divuzDocument()), 25, 0, error) == kFrames - 1;
      });
}

void BM_Hugin_AlignImageStack(benchmark::State& s) {
  // Checked before inputs(), so a missing program does not cost the building of five frames and
  // their TIFFs.
  if (!korvi::testing::program_on_path("align_image_stack")) {
    s.SkipWithError("align_image_stack is not installed");
    return;
  }
  const OpticsInputs& in = inputs(InputKind::Moved);
  std::vector<std::string> argv{"align_image_stack", "-p", (in.folder.path() / "stack.pto").string()};
  argv.insert(argv.end(), in.files.begin(), in.files.end());
  korvi::bench::time_programs(s, in.tiffs, {argv});
}

void BM_Korvi_FocusStack(benchmark::State& s) {
  time_facade(
      s,
      [] {
        std::vector<const Frame*> frames;
        for (const Frame& f : inputs(InputKind::Focus).frames) frames.push_back(&f);
        return facade_of(frames);
      },
      [](skiabridge::WexoDivuzModel& m, std::string* error) {
        return m.optics().focusStack(skiabridge::OpticsJob::defaultLayerIds(m.divuzDocument()), false, 0, 0, error) != 0;
      });
}

void BM_Enfuse_FocusStack(benchmark::State& s) {
  if (!korvi::testing::program_on_path("enfuse")) {
    s.SkipWithError("enfuse is not installed");
    return;
  }
  const OpticsInputs& in = inputs(InputKind::Focus);
  // With the other two weights at zero only local contrast decides, and --hard-mask takes each
  // pixel from the best frame instead of averaging.
  std::vector<std::string> argv{"enfuse", "--exposure-weight=0", "--saturation-weight=0", "--contrast-weight=1",
                                "--hard-mask", "-o", (in.folder.path() / "fused.tif").string()};
  argv.insert(argv.end(), in.files.begin(), in.files.end());
  korvi::bench::time_programs(s, in.tiffs, {argv});
}

}  // namespace

// The iteration count is fixed because each Korvi iteration builds a new document of up to five
// 24-megapixel layers. UseManualTime has to stay, since time_facade delivers its result through
// SetIterationTime.
#define KORVI_OPTICS_BENCH(name) BENCHMARK(name)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3)

KORVI_OPTICS_BENCH(BM_Korvi_Straighten);
KORVI_OPTICS_BENCH(BM_Magick_Deskew);
KORVI_OPTICS_BENCH(BM_Korvi_AutoAlign);
KORVI_OPTICS_BENCH(BM_Hugin_AlignImageStack);
KORVI_OPTICS_BENCH(BM_Korvi_FocusStack);
KORVI_OPTICS_BENCH(BM_Enfuse_FocusStack);
