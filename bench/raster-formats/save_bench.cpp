// Saving an 8000 x 6000 RGB document as JPEG (quality 0.85), 16-bit PNG and
// LZW TIFF through the save road's writer (divuz_save_options: composite,
// encode, atomic write with fsync), against the same saves by libvips as
// whole processes reading a .v file (start-up included):
//   vips jpegsave IN.v OUT.jpg --Q 85
//   vips pngsave IN16.v OUT.png            (16-bit input, compression 6)
//   vips tiffsave IN.v OUT.tif --compression lzw --predictor horizontal
// And the main-thread share of an auto-recovery snapshot of a 500 MB
// document: the exact copy of the document that the disk queue then encodes
// and writes.
// Every benchmark reports its peak resident memory ("peak_rss_MB", MiB); the
// saves also what they add over the documents held ("save_MB").

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/WexoDivuzSaveFormat.h"
#include "SkiaBridge/divuz_save_options.h"
#include "bench/raster-formats/photo_document.h"
#include "bench/raster-formats/process_timing.h"
#include "platform/paths.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-engine/document/pixel_layer.h"
#include "testing/peak_memory.h"
#include "testing/programs.h"

namespace {

constexpr int kWidth = 8000;
constexpr int kHeight = 6000;


std::shared_ptr<skiabridge::WexoDivuzModel> model_of(std::unique_ptr<photodoc::DivuzDocument> doc) {
  auto model = skiabridge::WexoDivuzModel::create();
  model->adoptDocument(doc);
  return model;
}

struct Files {
  std::filesystem::path dir;
  std::filesystem::path vips8, vips16;
  std::shared_ptr<skiabridge::WexoDivuzModel> model8, model16;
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

void korvi_save(benchmark::State& state, bool deep, const char* uti, const char* name) {
  if (!ready(state)) return;
  skiabridge::WexoDivuzModel& model = deep ? *files().model16 : *files().model8;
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

void vips(benchmark::State& state, std::vector<std::string> argv) {
  if (ready(state)) korvi::bench::time_process(state, argv);
}

std::string out(const char* name) { return (files().dir / name).string(); }

void BM_SaveJpeg_Korvi(benchmark::State& s) { korvi_save(s, false, "public.jpeg", "korvi.jpg"); }
void BM_SaveJpeg_Vips(benchmark::State& s) {
  vips(s, {"vips", "jpegsave", files().vips8.string(), out("vips.jpg"), "--Q", "85"});
}
void BM_SavePng16_Korvi(benchmark::State& s) { korvi_save(s, true, "public.png", "korvi16.png"); }
void BM_SavePng16_Vips(benchmark::State& s) { vips(s, {"vips", "pngsave", files().vips16.string(), out("vips16.png")}); }
void BM_SaveTiffLzw_Korvi(benchmark::State& s) { korvi_save(s, false, "public.tiff", "korvi.tif"); }
void BM_SaveTiffLzw_Vips(benchmark::State& s) {
  vips(s, {"vips", "tiffsave", files().vips8.string(), out("vips.tif"), "--compression", "lzw", "--predictor",
           "horizontal"});
}

// 13000 x 13500 RGB: 502 MiB of pixels. `lzw`: the stored TIFF option the
// snapshot uses (LZW by default); without it, uncompressed. The main thread
// takes the copy (timed); the queue then encodes it ("encode_ms", not on the
// main thread).
void snapshot_main_thread(benchmark::State& state, bool lzw) {
  auto model = model_of(korvi::bench::photo_document(13500, 13000, 8));
  model->setTiffSaveCompression(lzw ? 1 : 0, true, false);
  korvi::testing::reset_peak_rss();
  double encode_ms = 0;
  for (auto _ : state) {
    std::string error;
    auto encode = model->tiffEncoderOfCopy(&error);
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
BENCHMARK(BM_Snapshot500MB_MainThread)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Snapshot500MBUncompressed_MainThread)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

