// Camera-raw decoding and the CPU develop, each against its peers in the
// same run, with peak resident memory beside the time:
// - quick and full decodes of 24 and 61 Mpixel DNGs (made from a real
//   photograph by tools/make_dng.py) against dcraw_emu (-h for the quick
//   road; -q 3 and the bridge's linear flags for the full one), its output
//   sent to standard output and discarded;
// - a 4096-pixel develop at rest and with every costly stage, in process,
//   against darktable-cli (whose own pixel-pipeline time it reports with
//   -d perf is given as dt_pipe_ms) and rawtherapee-cli exporting the
//   24 Mpixel file at 4096 pixels; the peers' times include their start and
//   decode, so Korvi's decode-and-develop road is measured as well;
// - the camera-raw window's roads for the 24 and 61 Mpixel files: open to
//   preview (the embedded JPEG found and cut out), the quick develop (quick
//   decode at the window's 2048-pixel preview, developed) and the document
//   (full decode, develop in bands into 16-bit rows), against dcraw_emu's
//   decodes above and darktable-cli exporting the whole file as a 16-bit
//   TIFF; one frame of a tone-curve drag on the 4096-pixel preview, and of
//   an Exposure drag with sharpening, HSL curves and a 33-point LUT (beside
//   darktable's -d perf pipeline time above); the pixel probe with and
//   without a lens correction;
// - the lens database load from Debian's lensfun files.
// The peers are skipped with a reason when absent (scripts/install-deps --bench).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/numbers.h"
#include "platform/paths.h"
#include "raw/develop/developed_render.h"
#include "raw/raw_engine.h"
#include "testing/peak_memory.h"
#include "testing/programs.h"

using namespace korvi::raw;

namespace {

namespace fs = std::filesystem;

const char* kPhoto = "/usr/lib/python3/dist-packages/skimage/data/coffee.png";

struct Files {
  fs::path dir, mp24, mp61;
  std::string error;
  Files() {
    if (!platform::make_private_temp_dir("korvi-bench-raw", &dir, &error)) return;
    if (!fs::exists(kPhoto)) {
      error = "the photographs of python3-skimage are not installed";
      return;
    }
    mp24 = make("24mp.dng", "10");
    mp61 = make("61mp.dng", "16");
  }
  fs::path make(const std::string& name, const std::string& scale) {
    const fs::path out = dir / name;
    std::string why;
    if (!korvi::testing::run_program({"/usr/bin/python3", std::string(KORVI_RAW_TOOLS_DIR) + "/make_dng.py", kPhoto,
                                      out.string(), "--scale", scale, "--gain", "1.2", "--no-truth", "--preview"},
                                     {}, &why)) {
      error = "make_dng.py failed: " + why;
      return {};
    }
    return out;
  }
  ~Files() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

const Files& files() {
  static const Files f;
  return f;
}

const fs::path& file_for(int megapixels) { return megapixels == 61 ? files().mp61 : files().mp24; }

void BM_KorviDecode(benchmark::State& state) {
  const fs::path& file = file_for(int(state.range(0)));
  if (file.empty()) return state.SkipWithError(files().error.c_str());
  const bool quick = state.range(1) != 0;
  long peak = 0;
  int width = 0, height = 0;
  for (auto _ : state) {
    korvi::testing::reset_peak_rss();
    KorviRawImage* image = korvi_raw_decode(file.c_str(), quick ? 1 : 0);
    if (!image) return state.SkipWithError("the decode failed");
    width = image->width;
    height = image->height;
    korvi_raw_free_image(image);
    peak = std::max(peak, korvi::testing::peak_rss_kb());
  }
  state.counters["peak_MiB"] = double(peak) / 1024.0;
  state.counters["Mpixels"] = double(width) * height / 1e6;
}
BENCHMARK(BM_KorviDecode)->ArgsProduct({{24, 61}, {1, 0}})->ArgNames({"MP", "quick"})->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_DcrawEmuDecode(benchmark::State& state) {
  const fs::path& file = file_for(int(state.range(0)));
  if (file.empty()) return state.SkipWithError(files().error.c_str());
  if (!korvi::testing::program_on_path("dcraw_emu")) return state.SkipWithError("dcraw_emu (libraw-bin) is not installed");
  std::vector<std::string> argv = {"dcraw_emu", "-4", "-T", "-o", "1", "-W", "-g", "1", "1", "-H", "1"};
  if (state.range(1)) argv.push_back("-h");
  else argv.insert(argv.end(), {"-q", "3"});
  argv.insert(argv.end(), {"-Z", "-", file.string()});
  long peak = 0;
  for (auto _ : state) {
    long kib = 0;
    if (!korvi::testing::run_program_with_peak(argv, &kib)) return state.SkipWithError("dcraw_emu failed");
    peak = std::max(peak, kib);
  }
  state.counters["peak_MiB"] = double(peak) / 1024.0;
}
BENCHMARK(BM_DcrawEmuDecode)->ArgsProduct({{24, 61}, {1, 0}})->ArgNames({"MP", "quick"})->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The 24 Mpixel file decoded and brought to a 4096-pixel long edge.
HeskImageRef develop_source() {
  static const HeskImageRef image = [] {
    KorviRawImage* raw = korvi_raw_decode(files().mp24.c_str(), 0);
    if (!raw) return HeskImageRef();
    HeskImageRef full = HeskRawImageToSkImage(raw);
    korvi_raw_free_image(raw);
    return HeskScaleToLongEdge(full, 4096);
  }();
  return image;
}

// The HSL curves' table of a few bent points.
HeskImageRef hsl_image() {
  static float hsl[6144];
  const float packed[] = {2, 0.1f, 0.55f, 0.6f, 0.45f, 1, 0.5f, 0.7f};
  HeskBakeHSLCurves(packed, 8, hsl);
  return HeskHSLCurvesLUTImage(hsl);
}

// A 33-point 3D LUT bending red and blue.
HeskImageRef lut33() {
  const int n = 33;
  std::vector<std::uint16_t> atlas(std::size_t(n) * n * n * 4, 0x3C00);
  for (int g = 0; g < n; ++g)
    for (int b = 0; b < n; ++b)
      for (int r = 0; r < n; ++r) {
        std::uint16_t* p = atlas.data() + (std::size_t(g) * n * n + std::size_t(b) * n + r) * 4;
        p[0] = HeskFloatToHalf(std::pow(r / 32.0f, 1.1f));
        p[1] = HeskFloatToHalf(g / 32.0f);
        p[2] = HeskFloatToHalf(std::pow(b / 32.0f, 0.9f));
      }
  return HeskImage::make(n * n, n, std::move(atlas));
}

// Every costly stage of the develop switched on.
HeskAdjustValues costly_values() {
  HeskAdjustValues v;
  v.adjust = {0.3f, 15, -5, 25, 30, -10, 20, 30, -40, 15, 20, 20, 80, 1.2f, 40, 20, 100, 100, 100, -40, 45, -20, 55, 30, 30};
  const float xs[3] = {0, 0.45f, 1}, ys[3] = {0, 0.55f, 0.97f};
  v.curveImage = HeskCurveLUTImage(xs, ys, 3);
  v.curveOn = true;
  v.hslImage = hsl_image();
  v.hslOn = true;
  const std::vector<float> wheels = {0.2f, -0.2f, 0.1f, 0, 0.1f, 0.2f, -0.3f, 0, 0.2f, -0.1f, 0.1f, 0, 1.2f, 0.9f, 1.3f, 1.1f};
  HeskColorWheelsFromArray(wheels.data(), int(wheels.size()), &v.wheels);
  v.preserveColors = true;
  v.printSimulation = true;
  v.look = 2;
  v.lutImage = lut33();
  v.lutSize = 33;
  return v;
}

// The drag's develop: sharpening, HSL curves and a 33-point LUT on, the
// Exposure slider where the drag has got to.
HeskAdjustValues exposure_drag_values(int frame) {
  HeskAdjustValues v;
  v.adjust[0] = -1.0f + 0.02f * float(frame % 100);
  v.adjust[12] = 60;  // Sharpening
  v.hslImage = hsl_image();
  v.hslOn = true;
  v.lutImage = lut33();
  v.lutSize = 33;
  return v;
}

void BM_KorviDevelop(benchmark::State& state) {
  if (files().mp24.empty()) return state.SkipWithError(files().error.c_str());
  const HeskImageRef image = develop_source();
  if (!image) return state.SkipWithError("the decode failed");
  const bool costly = state.range(0) != 0;
  const HeskAdjustValues values = costly ? costly_values() : HeskAdjustValues();
  std::vector<std::uint16_t> out;
  long peak = 0;
  for (auto _ : state) {
    korvi::testing::reset_peak_rss();
    int w = 0, h = 0;
    if (!HeskDevelopToHalfFloat(image, values, costly, &out, &w, &h)) return state.SkipWithError("develop failed");
    peak = std::max(peak, korvi::testing::peak_rss_kb());
  }
  state.counters["peak_MiB"] = double(peak) / 1024.0;
  state.counters["Mpixels"] = double(image->width()) * image->height() / 1e6;
}
BENCHMARK(BM_KorviDevelop)->Arg(0)->Arg(1)->ArgName("costly")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

// Decode, geometry and develop of the 24 Mpixel file at 4096 pixels, the
// road the peers' times cover.
void BM_KorviDecodeAndDevelop(benchmark::State& state) {
  if (files().mp24.empty()) return state.SkipWithError(files().error.c_str());
  long peak = 0;
  for (auto _ : state) {
    korvi::testing::reset_peak_rss();
    KorviRawImage* raw = korvi_raw_decode(files().mp24.c_str(), 0);
    if (!raw) return state.SkipWithError("the decode failed");
    HeskImageRef image = HeskRawImageToSkImage(raw);
    korvi_raw_free_image(raw);
    image = HeskScaleToLongEdge(image, 4096);
    std::vector<std::uint16_t> out;
    int w = 0, h = 0;
    if (!HeskDevelopToHalfFloat(image, HeskAdjustValues(), false, &out, &w, &h)) return state.SkipWithError("failed");
    peak = std::max(peak, korvi::testing::peak_rss_kb());
  }
  state.counters["peak_MiB"] = double(peak) / 1024.0;
}
BENCHMARK(BM_KorviDecodeAndDevelop)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_DarktableDevelop(benchmark::State& state) {
  if (files().mp24.empty()) return state.SkipWithError(files().error.c_str());
  if (!korvi::testing::program_on_path("darktable-cli")) return state.SkipWithError("darktable-cli is not installed");
  const fs::path conf = files().dir / "darktable", out = files().dir / "dt.tif";
  fs::create_directories(conf);
  std::vector<std::string> argv = {"darktable-cli", files().mp24.string(), out.string(), "--width", "4096",
                                   "--height", "4096", "--core", "--library", ":memory:", "--configdir",
                                   conf.string(), "--conf", "plugins/darkroom/workflow=none", "-d", "perf"};
  if (state.range(0)) argv.erase(argv.begin() + 12, argv.begin() + 14);  // its default scene-referred workflow
  long peak = 0;
  double pipe_ms = 0;
  for (auto _ : state) {
    fs::remove(out);
    long kib = 0;
    if (!korvi::testing::run_program_with_peak(argv, &kib)) return state.SkipWithError("darktable-cli failed");
    peak = std::max(peak, kib);
  }
  // Its own report of the pixel pipeline, from one more run.
  std::string report;
  if (korvi::testing::run_program_output(argv, &report)) {
    const std::size_t at = report.find("pixel pipeline processing took ");
    double seconds = 0;
    if (at != std::string::npos &&
        platform::parse_double_prefix(report.data() + at + 31, report.data() + report.size(), &seconds)) {
      pipe_ms = seconds * 1000.0;
    }
  }
  state.counters["peak_MiB"] = double(peak) / 1024.0;
  state.counters["dt_pipe_ms"] = pipe_ms;
}
BENCHMARK(BM_DarktableDevelop)->Arg(0)->Arg(1)->ArgName("filmic")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_RawTherapeeDevelop(benchmark::State& state) {
  if (files().mp24.empty()) return state.SkipWithError(files().error.c_str());
  if (!korvi::testing::program_on_path("rawtherapee-cli")) return state.SkipWithError("rawtherapee-cli is not installed");
  const fs::path profile = files().dir / "resize.pp3", out = files().dir / "rt.tif";
  std::ofstream(profile) << "[Version]\nAppVersion=5.9\nVersion=346\n\n[Resize]\nEnabled=true\nScale=1\nAppliesTo=Full "
                            "image\nMethod=Lanczos\nDataSpecified=3\nWidth=4096\nHeight=4096\nAllowUpscaling=false\n";
  const std::vector<std::string> argv = {"rawtherapee-cli", "-o", out.string(), "-p", profile.string(), "-b16", "-t",
                                         "-Y", "-c", files().mp24.string()};
  long peak = 0;
  for (auto _ : state) {
    long kib = 0;
    if (!korvi::testing::run_program_with_peak(argv, &kib)) return state.SkipWithError("rawtherapee-cli failed");
    peak = std::max(peak, kib);
  }
  state.counters["peak_MiB"] = double(peak) / 1024.0;
}
BENCHMARK(BM_RawTherapeeDevelop)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_WindowOpenToPreview(benchmark::State& state) {
  const fs::path& file = file_for(int(state.range(0)));
  if (file.empty()) return state.SkipWithError(files().error.c_str());
  std::uint64_t bytes = 0;
  for (auto _ : state) {
    std::uint8_t* jpeg = korvi_raw_embedded_preview(file.c_str(), &bytes);
    if (!jpeg) return state.SkipWithError("no embedded preview");
    korvi_raw_free_bytes(jpeg);
  }
  state.counters["jpeg_KiB"] = double(bytes) / 1024.0;
}
BENCHMARK(BM_WindowOpenToPreview)->Arg(24)->Arg(61)->ArgName("MP")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_WindowQuickDevelop(benchmark::State& state) {
  const fs::path& file = file_for(int(state.range(0)));
  if (file.empty()) return state.SkipWithError(files().error.c_str());
  long peak = 0;
  for (auto _ : state) {
    korvi::testing::reset_peak_rss();
    bool quick = true;
    KorviRawImage* raw = HeskDecodeRawForLongEdge(file.string(), 1200, &quick);
    if (!raw) return state.SkipWithError("the decode failed");
    HeskImageRef image = HeskScaleToLongEdge(HeskRawImageToSkImage(raw), 2048);
    korvi_raw_free_image(raw);
    std::vector<std::uint16_t> out;
    int w = 0, h = 0;
    if (!HeskDevelopToHalfFloat(image, HeskAdjustValues(), false, &out, &w, &h)) return state.SkipWithError("failed");
    peak = std::max(peak, korvi::testing::peak_rss_kb());
  }
  state.counters["peak_MiB"] = double(peak) / 1024.0;
}
BENCHMARK(BM_WindowQuickDevelop)->Arg(24)->Arg(61)->ArgName("MP")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_WindowDocument(benchmark::State& state) {
  const fs::path& file = file_for(int(state.range(0)));
  if (file.empty()) return state.SkipWithError(files().error.c_str());
  long peak = 0;
  for (auto _ : state) {
    korvi::testing::reset_peak_rss();
    KorviRawImage* raw = korvi_raw_decode(file.c_str(), 0);
    if (!raw) return state.SkipWithError("the decode failed");
    HeskImageRef image = HeskRawImageToSkImage(raw);
    korvi_raw_free_image(raw);
    std::vector<std::uint16_t> rows(std::size_t(image->width()) * image->height() * 4);
    const HeskAdjustValues values = HeskResolveDevelopAnchors(image, HeskAdjustValues(), false);
    if (!HeskRenderDeveloped(image, values, false, {}, kHeskDevelopedInProfile, rows.data(), nullptr).empty())
      return state.SkipWithError("the develop failed");
    peak = std::max(peak, korvi::testing::peak_rss_kb());
  }
  state.counters["peak_MiB"] = double(peak) / 1024.0;
}
BENCHMARK(BM_WindowDocument)->Arg(24)->Arg(61)->ArgName("MP")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_DarktableDocument(benchmark::State& state) {
  const fs::path& file = file_for(int(state.range(0)));
  if (file.empty()) return state.SkipWithError(files().error.c_str());
  if (!korvi::testing::program_on_path("darktable-cli")) return state.SkipWithError("darktable-cli is not installed");
  const fs::path conf = files().dir / "darktable-doc", out = files().dir / "dt-doc.tif";
  fs::create_directories(conf);
  const std::vector<std::string> argv = {"darktable-cli", file.string(), out.string(), "--core", "--library",
                                         ":memory:", "--configdir", conf.string(), "--conf",
                                         "plugins/darkroom/workflow=none", "--conf",
                                         "plugins/imageio/format/tiff/bpp=16"};
  long peak = 0;
  for (auto _ : state) {
    fs::remove(out);
    long kib = 0;
    if (!korvi::testing::run_program_with_peak(argv, &kib)) return state.SkipWithError("darktable-cli failed");
    peak = std::max(peak, kib);
  }
  state.counters["peak_MiB"] = double(peak) / 1024.0;
}
BENCHMARK(BM_DarktableDocument)->Arg(24)->Arg(61)->ArgName("MP")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// One frame of a curve drag: the curve's table baked and the preview
// developed again, the point a little higher each frame; at the 4096-pixel
// preview, the window's 2048-pixel one and the 1024-pixel one it develops
// while a point is dragged.
void BM_CurveDragFrame(benchmark::State& state) {
  if (files().mp24.empty()) return state.SkipWithError(files().error.c_str());
  const HeskImageRef image = state.range(0) >= 4096 ? develop_source()
                                                    : HeskScaleToLongEdge(develop_source(), int(state.range(0)));
  if (!image) return state.SkipWithError("the decode failed");
  std::vector<std::uint16_t> out;
  int frame = 0;
  for (auto _ : state) {
    HeskAdjustValues v;
    const float xs[3] = {0, 0.4f, 1}, ys[3] = {0, 0.4f + 0.002f * float(frame++ % 100), 1};
    v.curveImage = HeskCurveLUTImage(xs, ys, 3);
    v.curveOn = true;
    int w = 0, h = 0;
    if (!HeskDevelopToHalfFloat(image, v, false, &out, &w, &h)) return state.SkipWithError("develop failed");
  }
  state.counters["Mpixels"] = double(image->width()) * image->height() / 1e6;
}
BENCHMARK(BM_CurveDragFrame)->Arg(4096)->Arg(2048)->Arg(1024)->ArgName("edge")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

// One frame of a curve drag as the window makes it over its 4096-pixel
// preview: highlights preserved (their mask kept from the frame before),
// developed at the size the picture is shown at and turned into the
// screen's 8-bit pixels. Edge 4096 is the whole preview, the frame a
// release develops.
void BM_CurveDragShownFrame(benchmark::State& state) {
  if (files().mp24.empty()) return state.SkipWithError(files().error.c_str());
  const HeskImageRef preview = develop_source();
  if (!preview) return state.SkipWithError("the decode failed");
  const HeskImageRef image = state.range(0) >= 4096 ? preview : HeskScaleToLongEdge(preview, int(state.range(0)));
  std::vector<std::uint16_t> out;
  std::vector<std::uint8_t> screen;
  int frame = 0;
  long peak = 0;
  korvi::testing::reset_peak_rss();
  for (auto _ : state) {
    HeskAdjustValues v;
    const float xs[3] = {0, 0.4f, 1}, ys[3] = {0, 0.4f + 0.002f * float(frame++ % 100), 1};
    v.curveImage = HeskCurveLUTImage(xs, ys, 3);
    v.curveOn = true;
    int w = 0, h = 0;
    if (!HeskDevelopToHalfFloat(image, v, true, &out, &w, &h)) return state.SkipWithError("develop failed");
    screen.resize(std::size_t(w) * h * 4);
    HeskHalfToRGBA8Dithered(out.data(), std::size_t(w) * h, screen.data(), w);
    peak = std::max(peak, korvi::testing::peak_rss_kb());
  }
  state.counters["Mpixels"] = double(image->width()) * image->height() / 1e6;
  state.counters["peak_MiB"] = double(peak) / 1024.0;
}
BENCHMARK(BM_CurveDragShownFrame)->Arg(4096)->Arg(2048)->Arg(1536)->Arg(1280)->Arg(1024)->ArgName("edge")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

// One frame of an Exposure drag with sharpening, HSL curves and a 33-point
// LUT, as the window makes it: highlights preserved, developed, turned into
// the screen's 8-bit pixels, and the scope's 256-pixel source developed with
// its two curve histograms. Edge 4096 is the whole preview (the frame a
// release develops); 1024 the size a drag develops at. The peer is
// BM_DarktableDevelop's dt_pipe_ms, darktable's own time for one 4096-pixel
// pipeline run.
void BM_ExposureDragFrame(benchmark::State& state) {
  if (files().mp24.empty()) return state.SkipWithError(files().error.c_str());
  const HeskImageRef preview = develop_source();
  if (!preview) return state.SkipWithError("the decode failed");
  const HeskImageRef image = state.range(0) >= 4096 ? preview : HeskScaleToLongEdge(preview, int(state.range(0)));
  const HeskImageRef scope = HeskScaleToLongEdge(preview, 256);
  std::vector<std::uint16_t> out, small;
  std::vector<std::uint8_t> screen;
  std::vector<float> before(64), after(64);
  int frame = 0;
  long peak = 0;
  korvi::testing::reset_peak_rss();
  for (auto _ : state) {
    HeskAdjustValues v = exposure_drag_values(frame++);
    int w = 0, h = 0, sw = 0, sh = 0;
    if (!HeskDevelopToHalfFloat(image, v, true, &out, &w, &h)) return state.SkipWithError("develop failed");
    screen.resize(std::size_t(w) * h * 4);
    HeskHalfToRGBA8Dithered(out.data(), std::size_t(w) * h, screen.data(), w);
    if (!HeskDevelopToHalfFloat(scope, v, true, &small, &sw, &sh) || !HeskDevelopHistogram(scope, v, true, after.data()))
      return state.SkipWithError("the scope's develop failed");
    v.curveOn = false;
    HeskDevelopHistogram(scope, v, true, before.data());
    peak = std::max(peak, korvi::testing::peak_rss_kb());
  }
  state.counters["Mpixels"] = double(image->width()) * image->height() / 1e6;
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["peak_MiB"] = double(peak) / 1024.0;
}
BENCHMARK(BM_ExposureDragFrame)->Arg(4096)->Arg(1024)->ArgName("edge")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

// The pixel probe: one pixel of the full 24 Mpixel raster developed with
// the drag's settings, through a lens correction (distortion, TCA and
// vignetting) or without one.
void BM_ProbePixel(benchmark::State& state) {
  if (files().mp24.empty()) return state.SkipWithError(files().error.c_str());
  static const HeskImageRef full = [] {
    KorviRawImage* raw = korvi_raw_decode(files().mp24.c_str(), 0);
    if (!raw) return HeskImageRef();
    HeskImageRef image = HeskRawImageToSkImage(raw);
    korvi_raw_free_image(raw);
    return image;
  }();
  if (!full) return state.SkipWithError("the decode failed");
  HeskLensCorrection lens;
  lens.hasDistortion = true;
  lens.k1 = -0.03f;
  lens.hasTCA = true;
  lens.tcaRv = 1.0004f;
  lens.tcaBv = 0.9997f;
  lens.hasVignetting = true;
  lens.v1 = -0.3f;
  const bool corrected = state.range(0) != 0;
  const HeskAdjustValues v = exposure_drag_values(30);
  std::vector<std::uint16_t> halves;
  int frame = 0;
  for (auto _ : state) {
    const int x = (frame * 97) % full->width(), y = (frame * 61) % full->height();
    ++frame;
    const HeskImageRef pixel = corrected ? HeskLensCorrectedPixel(full, lens, x, y) : HeskImage::subset(full, x, y, 1, 1);
    int w = 0, h = 0;
    if (!pixel || !HeskDevelopToHalfFloat(pixel, v, true, &halves, &w, &h)) return state.SkipWithError("probe failed");
    benchmark::DoNotOptimize(halves.data());
  }
}
BENCHMARK(BM_ProbePixel)->Arg(0)->Arg(1)->ArgName("lens")->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_LensDatabaseLoad(benchmark::State& state) {
  const fs::path dir = "/usr/share/lensfun/version_1";
  if (!fs::is_directory(dir)) return state.SkipWithError("liblensfun-data-v1 is not installed");
  std::vector<std::string> files_a;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().extension() == ".xml") files_a.push_back(e.path().string());
  std::sort(files_a.begin(), files_a.end());
  std::vector<std::string> files_b = files_a;
  files_b.push_back((dir / "absent.xml").string());
  HeskLensDBDiscover();
  bool flip = false;
  int lenses = 0;
  for (auto _ : state) {
    HeskLensDBSetFiles((flip = !flip) ? files_a : files_b);  // a new list: the next query loads
    HeskLensDBEnsureLoaded();
    lenses = HeskLensDBLensCount();
  }
  state.counters["lenses"] = lenses;
}
BENCHMARK(BM_LensDatabaseLoad)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
