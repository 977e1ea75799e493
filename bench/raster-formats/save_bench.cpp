// Saving an 8000 x 6000 RGB document as JPEG (quality 0.85), 16-bit PNG and
// LZW TIFF through the save road's writer (divuz_save_options: composite,
// encode, atomic write with fsync), against the same saves by libvips
// reading a .v file, timed by its own evaluation time (start-up left out;
// "process_ms" is its whole process):
//   vips jpegsave IN.v OUT.jpg --Q 85
//   vips pngsave IN16.v OUT.png            (16-bit input, compression 6)
//   vips tiffsave IN.v OUT.tif --compression lzw --predictor horizontal
// Saving a 6000 x 4000 RGB photograph at 8 and 16 bits as PSD, against
// ImageMagick (a whole process: "convert IN.tif OUT.psd" of an uncompressed
// TIFF, its reading alone timed as "convert IN.tif null:"), in process and as
// a whole process ("korvi-save-probe IN.tif OUT.psd" and convert taking
// turns), and as a 16-bit LZW TIFF against "vips tiffsave". And the
// main-thread share of an auto-recovery snapshot of a 500 MB document: the
// exact copy of the document that the disk queue then encodes and writes.
// Quick Save of the 24 MP photograph as PNG and as JPEG (quality 85): the
// main thread's share (copying the document, "ms"; the write on the queue
// as "write_ms") against "vips pngsave" and "vips jpegsave --Q 85" of the
// same pixels. TIFF with ZIP and with JPEG (level 10, libjpeg quality 88)
// against "vips tiffsave --compression deflate|jpeg". And the 8000 x 6000
// 8-bit PNG export as whole processes, the probe opening an uncompressed
// TIFF against "vips pngsave" of the .v file, to compare peak memory.
// Every benchmark reports its peak resident memory ("peak_rss_MB", MiB); the
// saves also what they add over the documents held ("save_MB"). And the
// 16-bit LZW TIFF of the photograph against libvips holding the picture in
// memory too, each measured by what the save adds over its baseline.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/WexoDivuzSaveFormat.h"
#include "SkiaBridge/divuz_save_options.h"
#include "bench/raster-formats/photo_document.h"
#include "bench/raster-formats/process_timing.h"
#include "bench/raster-formats/vips_in_memory.h"
#include "platform/paths.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-engine/document/pixel_layer.h"
#include "raster-formats/tiff/tiff_writer.h"
#include "testing/peak_memory.h"
#include "testing/programs.h"

namespace {

constexpr int kWidth = 8000;
constexpr int kHeight = 6000;
constexpr int kPhotoWidth = 6000;
constexpr int kPhotoHeight = 4000;


std::shared_ptr<skiabridge::WexoDivuzModel> model_of(std::unique_ptr<photodoc::DivuzDocument> doc) {
  auto model = skiabridge::WexoDivuzModel::create();
  model->adoptDocument(doc);
  return model;
}

struct Files {
  std::filesystem::path dir;
  std::filesystem::path vips8, vips16;
  std::shared_ptr<skiabridge::WexoDivuzModel> model8, model16;
  // The 6000 x 4000 photograph, [0] 8 and [1] 16 bits: models, uncompressed
  // TIFFs for ImageMagick and the probe, .v files for libvips.
  std::shared_ptr<skiabridge::WexoDivuzModel> photo[2];
  std::filesystem::path photo_tiff[2], photo_v[2];
  // The 8000 x 6000 8-bit picture as an uncompressed TIFF, for the probe.
  std::filesystem::path tiff8;
  bool ok = false;

  Files() {
    if (!platform::make_private_temp_dir("korvi-bench-save", &dir)) return;
    model8 = model_of(korvi::bench::photo_document(kHeight, kWidth, 8));
    model16 = model_of(korvi::bench::photo_document(kHeight, kWidth, 16));
    // The peers read the same pixels from vips' own format.
    vips8 = dir / "photo8.v";
    vips16 = dir / "photo16.v";
    std::string error;
    const auto raw8 = dir / "photo8.png", raw16 = dir / "photo16.png";
    const auto& png = *skiabridge::WexoDivuzSaveFormat::lookup("public.png");
    ok = skiabridge::divuz_save_options(*model8, raw8, png, std::nullopt, &error) &&
         skiabridge::divuz_save_options(*model16, raw16, png, std::nullopt, &error) &&
         korvi::testing::run_program({"vips", "copy", raw8.string(), vips8.string()}) &&
         korvi::testing::run_program({"vips", "copy", raw16.string(), vips16.string()});
    tiff8 = dir / "photo8.tif";
    phototiff::TiffWriteOptions uncompressed;
    uncompressed.compression = phototiff::TiffCompression::none;
    uncompressed.write_layers = false;
    ok = ok && phototiff::write_file(*model8->divuzDocument(), tiff8.string(), uncompressed, &error);
    for (int k = 0; k < 2 && ok; ++k) {
      const int depth = k == 0 ? 8 : 16;
      auto doc = korvi::bench::photo_document(kPhotoHeight, kPhotoWidth, depth);
      photo_tiff[k] = dir / ("photo6000_" + std::to_string(depth) + ".tif");
      photo_v[k] = dir / ("photo6000_" + std::to_string(depth) + ".v");
      phototiff::TiffWriteOptions plain;
      plain.compression = phototiff::TiffCompression::none;
      plain.write_layers = false;
      ok = phototiff::write_file(*doc, photo_tiff[k].string(), plain, &error) &&
           korvi::testing::run_program({"vips", "copy", photo_tiff[k].string(), photo_v[k].string()});
      photo[k] = model_of(std::move(doc));
    }
  }
  ~Files() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

const Files& files() {
  static const Files f;
  return f;
}

bool ready(benchmark::State& state) {
  if (!files().ok) state.SkipWithError("the test files could not be made (vips is needed)");
  return files().ok;
}

void korvi_save(benchmark::State& state, skiabridge::WexoDivuzModel& model, const char* uti, const char* name) {
  const auto& row = *skiabridge::WexoDivuzSaveFormat::lookup(uti);
  const auto out = files().dir / name;
  korvi::testing::reset_peak_rss();
  const long before_kb = korvi::testing::peak_rss_kb();
  for (auto _ : state) {
    std::string error;
    if (!skiabridge::divuz_save_options(model, out, row, 0.85, &error)) state.SkipWithError(error.c_str());
  }
  state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(out)) / 1048576.0;
  // What the save itself adds over the documents held for the benchmarks.
  state.counters["save_MB"] = static_cast<double>(korvi::testing::peak_rss_kb() - before_kb) / 1024.0;
  korvi::bench::report_memory(state, korvi::testing::peak_rss_kb());
}

void korvi_save(benchmark::State& state, bool deep, const char* uti, const char* name) {
  if (ready(state)) korvi_save(state, deep ? *files().model16 : *files().model8, uti, name);
}

void korvi_photo_save(benchmark::State& state, int k, const char* uti, const char* name) {
  if (ready(state)) korvi_save(state, *files().photo[k], uti, name);
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// The probe built beside this program, or the one $KORVI_SAVE_PROBE names
// (another build's, to compare two builds in one run).
std::string save_probe() {
  const char* other = std::getenv("KORVI_SAVE_PROBE");
  return other != nullptr && *other != '\0' ? other : KORVI_SAVE_PROBE;
}

// Opening the photograph's TIFF and saving it as `uti` in a whole process,
// Korvi's probe and the peer's `argv` (its output named last) taking turns;
// medians in ms, peaks in MiB.
void whole_process(benchmark::State& state, int k, const char* uti, const char* name,
                   std::vector<std::string> peer_argv) {
  if (!ready(state)) return;
  const std::string in = files().photo_tiff[k].string();
  const std::vector<std::vector<std::string>> runs = {{save_probe(), in, (files().dir / name).string(), uti},
                                                      std::move(peer_argv)};
  std::vector<double> times[2];
  long peaks[2] = {0, 0};
  for (auto _ : state) {
    double korvi_seconds = 0;
    for (std::size_t i = 0; i < runs.size(); ++i) {
      const auto start = std::chrono::steady_clock::now();
      long peak = 0;
      if (!korvi::testing::run_program_with_peak(runs[i], &peak)) state.SkipWithError((runs[i][0] + " failed").c_str());
      const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      times[i].push_back(seconds * 1000);
      peaks[i] = std::max(peaks[i], peak);
      if (i == 0) korvi_seconds = seconds;
    }
    state.SetIterationTime(korvi_seconds);
  }
  const std::string peer = runs[1][0] == "vips" ? "vips" : "convert";
  state.counters["korvi_ms"] = median(times[0]);
  state.counters[peer + "_ms"] = median(times[1]);
  state.counters["ratio"] = median(times[0]) / median(times[1]);
  state.counters["korvi_peak_MB"] = static_cast<double>(peaks[0]) / 1024.0;
  state.counters[peer + "_peak_MB"] = static_cast<double>(peaks[1]) / 1024.0;
}

void whole_process_psd(benchmark::State& state, int k) {
  whole_process(state, k, "com.adobe.photoshop-image", "probe.psd",
                {"convert", files().photo_tiff[k].string(), (files().dir / "convert.psd").string()});
}

// A peer program per iteration (libvips by its own evaluation time).
void peer(benchmark::State& state, std::vector<std::string> argv) {
  if (ready(state)) korvi::bench::time_process(state, argv);
}

std::string out(const char* name) { return (files().dir / name).string(); }

void BM_SaveJpeg_Korvi(benchmark::State& s) { korvi_save(s, false, "public.jpeg", "korvi.jpg"); }
void BM_SaveJpeg_Vips(benchmark::State& s) {
  peer(s, {"vips", "jpegsave", files().vips8.string(), out("vips.jpg"), "--Q", "85"});
}
void BM_SavePng16_Korvi(benchmark::State& s) { korvi_save(s, true, "public.png", "korvi16.png"); }
void BM_SavePng16_Vips(benchmark::State& s) { peer(s, {"vips", "pngsave", files().vips16.string(), out("vips16.png")}); }
void BM_SaveTiffLzw_Korvi(benchmark::State& s) { korvi_save(s, false, "public.tiff", "korvi.tif"); }
void BM_SaveTiffLzw_Vips(benchmark::State& s) {
  peer(s, {"vips", "tiffsave", files().vips8.string(), out("vips.tif"), "--compression", "lzw", "--predictor",
           "horizontal"});
}

void BM_SavePsd8_Korvi(benchmark::State& s) { korvi_photo_save(s, 0, "com.adobe.photoshop-image", "korvi8.psd"); }
void BM_SavePsd16_Korvi(benchmark::State& s) { korvi_photo_save(s, 1, "com.adobe.photoshop-image", "korvi16.psd"); }
void BM_SavePsd8_Convert(benchmark::State& s) {
  peer(s, {"convert", files().photo_tiff[0].string(), out("convert8.psd")});
}
void BM_SavePsd16_Convert(benchmark::State& s) {
  peer(s, {"convert", files().photo_tiff[1].string(), out("convert16.psd")});
}
void BM_ReadTiff8_Convert(benchmark::State& s) { peer(s, {"convert", files().photo_tiff[0].string(), "null:"}); }
void BM_ReadTiff16_Convert(benchmark::State& s) { peer(s, {"convert", files().photo_tiff[1].string(), "null:"}); }
void BM_SavePsd8_WholeProcess(benchmark::State& s) { whole_process_psd(s, 0); }
void BM_SavePsd16_WholeProcess(benchmark::State& s) { whole_process_psd(s, 1); }
// The 16-bit LZW TIFF as whole processes: the probe against "vips tiffsave"
// of the same uncompressed TIFF.
void BM_SaveTiffLzw16_WholeProcess(benchmark::State& s) {
  whole_process(s, 1, "public.tiff", "probe16.tif",
                {"vips", "tiffsave", files().photo_tiff[1].string(), (files().dir / "vips-probe16.tif").string(),
                 "--compression", "lzw", "--predictor", "horizontal"});
}
void BM_SaveTiffLzw16Photo_Korvi(benchmark::State& s) { korvi_photo_save(s, 1, "public.tiff", "korvi16.tif"); }
void BM_SaveTiffLzw16Photo_Vips(benchmark::State& s) {
  peer(s, {"vips", "tiffsave", files().photo_v[1].string(), out("vips16.tif"), "--compression", "lzw", "--predictor",
           "horizontal"});
}

// The 16-bit LZW TIFF of the photograph with the picture held in memory by
// both, taking turns: Korvi's save against libvips saving the picture it
// holds (vips_in_memory.h). Each one's memory is its peak over what was
// resident before the save, the document held ("korvi_MB", "vips_MB",
// "added_ratio": target at most 2); times are medians ("ratio").
void BM_SaveTiffLzw16Photo_AgainstVipsHeld(benchmark::State& state) {
  if (!ready(state)) return;
  auto& model = *files().photo[1];
  const auto& row = *skiabridge::WexoDivuzSaveFormat::lookup("public.tiff");
  const auto ours = files().dir / "held16.tif";
  const std::string theirs = out("vips_held16.tif") + "[compression=lzw,predictor=horizontal]";
  std::vector<double> times[2], added[2];
  for (auto _ : state) {
    korvi::testing::reset_peak_rss();
    const long before_kb = korvi::testing::peak_rss_kb();
    const auto start = std::chrono::steady_clock::now();
    std::string error;
    if (!skiabridge::divuz_save_options(model, ours, row, std::nullopt, &error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(seconds);
    times[0].push_back(seconds * 1e3);
    added[0].push_back(static_cast<double>(korvi::testing::peak_rss_kb() - before_kb) / 1024.0);
    korvi::bench::VipsHeldRun peer;
    if (!korvi::bench::run_vips_held("save", files().photo_v[1].string(), {theirs}, &peer, &error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    times[1].push_back(peer.seconds * 1e3);
    added[1].push_back(peer.added_mb());
  }
  korvi::bench::report_held_comparison(state, times, added);
  state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(ours)) / 1048576.0;
}

// The 8000 x 6000 picture as TIFF with the stored compression `code` (2
// ZIP, 3 JPEG at level 10), LZW again afterwards.
void korvi_tiff_save(benchmark::State& state, int code, const char* name) {
  if (!ready(state)) return;
  files().model8->files().setTiffSaveCompression(code, true, false);
  korvi_save(state, *files().model8, "public.tiff", name);
  files().model8->files().setTiffSaveCompression(1, true, false);
}
void BM_SaveTiffZip_Korvi(benchmark::State& s) { korvi_tiff_save(s, 2, "korvi_zip.tif"); }
void BM_SaveTiffZip_Vips(benchmark::State& s) {
  peer(s, {"vips", "tiffsave", files().vips8.string(), out("vips_zip.tif"), "--compression", "deflate",
           "--predictor", "horizontal"});
}
void BM_SaveTiffJpeg_Korvi(benchmark::State& s) { korvi_tiff_save(s, 3, "korvi_jpeg.tif"); }
void BM_SaveTiffJpeg_Vips(benchmark::State& s) {
  peer(s, {"vips", "tiffsave", files().vips8.string(), out("vips_jpeg.tif"), "--compression", "jpeg", "--Q", "88"});
}

// Quick Save of the 24 MP photograph: the main thread copies the document
// (timed); the queue's encode and write are "write_ms".
void quick_save_main_thread(benchmark::State& state, const char* uti, std::optional<double> quality,
                            const char* name) {
  if (!ready(state)) return;
  auto& model = *files().photo[0];
  const auto& row = *skiabridge::WexoDivuzSaveFormat::lookup(uti);
  const auto path = files().dir / name;
  korvi::testing::reset_peak_rss();
  double write_ms = 0;
  for (auto _ : state) {
    std::string error;
    auto write = skiabridge::divuz_save_writer_of_copy(model, row, quality, &error);
    if (!write) state.SkipWithError(error.c_str());
    state.PauseTiming();
    const auto start = std::chrono::steady_clock::now();
    if (write && !write(path, &error)) state.SkipWithError(error.c_str());
    write = nullptr;
    write_ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    state.ResumeTiming();
  }
  state.counters["write_ms"] = write_ms / static_cast<double>(state.iterations());
  state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(path)) / 1048576.0;
  korvi::bench::report_memory(state, korvi::testing::peak_rss_kb());
}
void BM_QuickSavePng_MainThread(benchmark::State& s) {
  quick_save_main_thread(s, "public.png", std::nullopt, "quick.png");
}
void BM_QuickSavePng_Vips(benchmark::State& s) {
  peer(s, {"vips", "pngsave", files().photo_v[0].string(), out("vips_quick.png")});
}
void BM_QuickSaveJpeg_MainThread(benchmark::State& s) { quick_save_main_thread(s, "public.jpeg", 0.85, "quick.jpg"); }
void BM_QuickSaveJpeg_Vips(benchmark::State& s) {
  peer(s, {"vips", "jpegsave", files().photo_v[0].string(), out("vips_quick.jpg"), "--Q", "85"});
}

// The 8000 x 6000 PNG export as a whole process, for its peak memory: the
// probe opens the uncompressed TIFF and writes the PNG.
void BM_SavePng8_Korvi(benchmark::State& s) { korvi_save(s, false, "public.png", "korvi8.png"); }
void BM_SavePng8_WholeProcess_Korvi(benchmark::State& s) {
  peer(s, {save_probe(), files().tiff8.string(), out("probe8.png"), "public.png"});
}
void BM_SavePng8_WholeProcess_Vips(benchmark::State& s) {
  peer(s, {"vips", "pngsave", files().vips8.string(), out("vips8.png")});
}

// 13000 x 13500 RGB: 502 MiB of pixels. `lzw`: the stored TIFF option the
// snapshot uses (LZW by default); without it, uncompressed. The main thread
// takes the copy (timed); the queue then encodes it ("encode_ms", not on the
// main thread).
void snapshot_main_thread(benchmark::State& state, bool lzw) {
  auto model = model_of(korvi::bench::photo_document(13500, 13000, 8));
  model->files().setTiffSaveCompression(lzw ? 1 : 0, true, false);
  korvi::testing::reset_peak_rss();
  double encode_ms = 0;
  for (auto _ : state) {
    std::string error;
    auto encode = model->files().tiffEncoderOfCopy(&error);
    if (!encode) state.SkipWithError(error.c_str());
    state.PauseTiming();
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::uint8_t> bytes;
    if (encode && !encode(&bytes, &error)) state.SkipWithError(error.c_str());
    encode_ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    encode = nullptr;
    state.ResumeTiming();
    state.counters["layered_MB"] = static_cast<double>(model->layeredBytes()) / 1048576.0;
  }
  state.counters["encode_ms"] = encode_ms / static_cast<double>(state.iterations());
  korvi::bench::report_memory(state, korvi::testing::peak_rss_kb());
}
void BM_Snapshot500MB_MainThread(benchmark::State& s) { snapshot_main_thread(s, true); }
void BM_Snapshot500MBUncompressed_MainThread(benchmark::State& s) { snapshot_main_thread(s, false); }

}  // namespace

BENCHMARK(BM_SaveJpeg_Korvi)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_SaveJpeg_Vips)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_SavePng16_Korvi)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_SavePng16_Vips)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_SaveTiffLzw_Korvi)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_SaveTiffLzw_Vips)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_SavePsd8_Korvi)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_SavePsd8_Convert)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_ReadTiff8_Convert)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_SavePsd8_WholeProcess)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_SavePsd16_Korvi)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_SavePsd16_Convert)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_ReadTiff16_Convert)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_SavePsd16_WholeProcess)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_SaveTiffLzw16_WholeProcess)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_SaveTiffLzw16Photo_Korvi)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_SaveTiffLzw16Photo_Vips)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_SaveTiffLzw16Photo_AgainstVipsHeld)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_SaveTiffZip_Korvi)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_SaveTiffZip_Vips)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_SaveTiffJpeg_Korvi)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_SaveTiffJpeg_Vips)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_QuickSavePng_MainThread)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_QuickSavePng_Vips)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_QuickSaveJpeg_MainThread)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_QuickSaveJpeg_Vips)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_SavePng8_Korvi)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_SavePng8_WholeProcess_Korvi)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_SavePng8_WholeProcess_Vips)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_Snapshot500MB_MainThread)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Snapshot500MBUncompressed_MainThread)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

