// Opening and LZW-saving a 10000 x 10000 RGB TIFF at 8 and 16 bits, against
// libvips and libtiff's tiffcp; opening and saving a 50-layer PSD, against
// ImageMagick. All in the same run. The TIFFs to open are tiffcp's (LZW with
// the horizontal predictor, as most programs write them).
//
// libvips is timed by its own evaluation time (start-up left out, as
// Korvi's in-process times leave it out; "process_ms" is its whole process),
// the other peers as whole processes (start-up included):
//   open:  vips rawsave FILE /dev/null          decode everything, write nowhere
//          tiffcp -c none FILE OUT              decode, write uncompressed
//   save:  vips tiffsave IN.v OUT --compression lzw --predictor horizontal
//          tiffcp -c lzw:2 RAW.tif OUT          read uncompressed, encode
//   PSD:   convert FILE null: / convert FILE OUT.psd
// Korvi's saves flush the file to disk before it replaces the old one; the
// Encode rows make the same bytes in memory only.
// Every benchmark reports its peak resident memory ("peak_rss_MB", MiB);
// Korvi's figure includes the document it opened or saves.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/raster-formats/photo_document.h"
#include "bench/raster-formats/process_timing.h"
#include "platform/paths.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-formats/psd/psd_reader.h"
#include "raster-formats/psd/psd_writer.h"
#include "raster-formats/tiff/flatten_planes.h"
#include "raster-formats/tiff/tiff_reader.h"
#include "raster-formats/tiff/tiff_writer.h"
#include "testing/peak_memory.h"
#include "testing/programs.h"

namespace {

constexpr int kSide = 10000;


struct Files {
  std::filesystem::path dir;
  std::filesystem::path raw[2], lzw[2], vips_native[2], psd;
  bool ok = false;

  Files() {
    if (!platform::make_private_temp_dir("korvi-bench-tiff", &dir)) return;
    ok = true;
    for (int k = 0; k < 2 && ok; ++k) {
      const int depth = k == 0 ? 8 : 16;
      const std::string stem = "photo" + std::to_string(depth);
      raw[k] = dir / (stem + "_raw.tif");
      lzw[k] = dir / (stem + "_lzw.tif");
      vips_native[k] = dir / (stem + ".v");
      phototiff::TiffWriteOptions options;
      options.compression = phototiff::TiffCompression::none;
      options.write_layers = false;
      ok = phototiff::write_file(*korvi::bench::photo_document(kSide, kSide, depth), raw[k].string(), options) &&
           korvi::testing::run_program({"tiffcp", "-c", "lzw:2", raw[k].string(), lzw[k].string()}) &&
           korvi::testing::run_program({"vips", "copy", raw[k].string(), vips_native[k].string()});
    }
    psd = dir / "layers50.psd";
    if (ok) {
      auto layered = layered_document();
      std::vector<photodoc::Plane8> planes;
      std::optional<photodoc::Plane8> alpha;
      std::vector<const photodoc::Plane8*> composite;
      ok = phototiff::flatten_to_planes(*layered, planes, alpha);
      for (const auto& p : planes) composite.push_back(&p);
      ok = ok && phototiff::write_psd_file(*layered, psd.string(), composite, alpha ? &*alpha : nullptr, {});
    }
  }
  ~Files() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }

  // 50 layers of 1500 x 1500 with transparency over a 3000 x 2000 canvas.
  static std::unique_ptr<photodoc::DivuzDocument> layered_document() {
    auto doc = korvi::bench::photo_document(2000, 3000, 8);
    for (int i = 0; i < 50; ++i) {
      auto layer = std::make_unique<photodoc::PixelLayer>();
      layer->name = "Layer " + std::to_string(i + 1);
      const int top = (i * 37) % 500, left = (i * 53) % 1500;
      layer->allocate_planes({top, left, top + 1500, left + 1500}, 3, true, 0, 0);
      for (int c = 0; c < 3; ++c) {
        for (int y = 0; y < 1500; ++y) {
          std::uint8_t* row = layer->planes[static_cast<std::size_t>(c)].row(y);
          for (int x = 0; x < 1500; ++x) row[x] = static_cast<std::uint8_t>((x * (c + 1) + y * 3 + i * 11) >> 2);
        }
      }
      for (int y = 0; y < 1500; ++y) {
        std::uint8_t* a = layer->alpha->row(y);
        for (int x = 0; x < 1500; ++x) a[x] = static_cast<std::uint8_t>(std::hypot(x - 750, y - 750) < 700 ? 255 : 0);
      }
      doc->layers.insert(std::move(layer), 0, -1);
    }
    return doc;
  }
};

const Files& files() {
  static const Files f;
  return f;
}

using korvi::bench::report_memory;

bool ready(benchmark::State& state) {
  if (!files().ok) state.SkipWithError("the test files could not be made (tiffcp, vips and convert are needed)");
  return files().ok;
}

void time_process(benchmark::State& state, const std::vector<std::string>& argv) {
  if (ready(state)) korvi::bench::time_process(state, argv);
}

void korvi_open_tiff(benchmark::State& state, int k) {
  if (!ready(state)) return;
  korvi::testing::reset_peak_rss();
  for (auto _ : state) {
    std::string error;
    auto doc = phototiff::read_tiff_file(files().lzw[k].string(), &error);
    if (!doc) state.SkipWithError(error.c_str());
    benchmark::DoNotOptimize(doc.get());
  }
  report_memory(state, korvi::testing::peak_rss_kb());
}

// Saves to a file (the bytes made in memory, then written and flushed to
// disk before they replace the file), or with `in_memory` only makes them.
// `layers`: with the layer block, as every save writes it unless the user
// discards layers (the peers write none).
void korvi_save_tiff(benchmark::State& state, int k, bool in_memory, bool layers = true) {
  if (!ready(state)) return;
  std::string error;
  auto doc = phototiff::read_tiff_file(files().raw[k].string(), &error);
  if (!doc) {
    state.SkipWithError(error.c_str());
    return;
  }
  const std::filesystem::path out = files().dir / "korvi_out.tif";
  korvi::testing::reset_peak_rss();
  for (auto _ : state) {
    phototiff::Bytes bytes;
    phototiff::TiffWriteOptions options;
    options.write_layers = layers;
    const bool ok = in_memory ? phototiff::write_tiff(*doc, bytes, options, &error)
                              : phototiff::write_file(*doc, out.string(), options, &error);
    if (!ok) state.SkipWithError(error.c_str());
    state.counters["file_MB"] = static_cast<double>(in_memory ? bytes.size() : std::filesystem::file_size(out)) / 1048576.0;
  }
  report_memory(state, korvi::testing::peak_rss_kb());
}

std::string out_file(const char* name) { return (files().dir / name).string(); }

void BM_Open8_Korvi(benchmark::State& s) { korvi_open_tiff(s, 0); }
void BM_Open8_Vips(benchmark::State& s) { time_process(s, {"vips", "rawsave", files().lzw[0].string(), "/dev/null"}); }
void BM_Open8_Tiffcp(benchmark::State& s) { time_process(s, {"tiffcp", "-c", "none", files().lzw[0].string(), out_file("tiffcp_open8.tif")}); }
void BM_Open16_Korvi(benchmark::State& s) { korvi_open_tiff(s, 1); }
void BM_Open16_Vips(benchmark::State& s) { time_process(s, {"vips", "rawsave", files().lzw[1].string(), "/dev/null"}); }
void BM_Open16_Tiffcp(benchmark::State& s) { time_process(s, {"tiffcp", "-c", "none", files().lzw[1].string(), out_file("tiffcp_open16.tif")}); }
void BM_SaveLzw8_Korvi(benchmark::State& s) { korvi_save_tiff(s, 0, false); }
void BM_EncodeLzw8_Korvi(benchmark::State& s) { korvi_save_tiff(s, 0, true); }
void BM_SaveLzw8Flat_Korvi(benchmark::State& s) { korvi_save_tiff(s, 0, false, false); }
void BM_SaveLzw8_Vips(benchmark::State& s) {
  time_process(s, {"vips", "tiffsave", files().vips_native[0].string(), out_file("vips_save8.tif"), "--compression", "lzw",
                   "--predictor", "horizontal"});
}
void BM_SaveLzw8_Tiffcp(benchmark::State& s) { time_process(s, {"tiffcp", "-c", "lzw:2", files().raw[0].string(), out_file("tiffcp_save8.tif")}); }
void BM_SaveLzw16_Korvi(benchmark::State& s) { korvi_save_tiff(s, 1, false); }
void BM_EncodeLzw16_Korvi(benchmark::State& s) { korvi_save_tiff(s, 1, true); }
void BM_SaveLzw16Flat_Korvi(benchmark::State& s) { korvi_save_tiff(s, 1, false, false); }
void BM_SaveLzw16_Vips(benchmark::State& s) {
  time_process(s, {"vips", "tiffsave", files().vips_native[1].string(), out_file("vips_save16.tif"), "--compression",
                   "lzw", "--predictor", "horizontal"});
}
void BM_SaveLzw16_Tiffcp(benchmark::State& s) { time_process(s, {"tiffcp", "-c", "lzw:2", files().raw[1].string(), out_file("tiffcp_save16.tif")}); }
void BM_Startup_Vips(benchmark::State& s) { time_process(s, {"vips", "--version"}); }

void BM_Psd50Open_Korvi(benchmark::State& state) {
  if (!ready(state)) return;
  korvi::testing::reset_peak_rss();
  for (auto _ : state) {
    std::string message;
    auto doc = phototiff::read_psd_file(files().psd.string(), &message);
    if (!doc || doc->layers.count() != 51) state.SkipWithError(("not all layers read: " + message).c_str());
    benchmark::DoNotOptimize(doc.get());
  }
  report_memory(state, korvi::testing::peak_rss_kb());
}
void BM_Psd50Open_Convert(benchmark::State& s) { time_process(s, {"convert", files().psd.string(), "null:"}); }
void BM_Psd50Save_Korvi(benchmark::State& state) {
  if (!ready(state)) return;
  std::string message;
  auto doc = phototiff::read_psd_file(files().psd.string(), &message);
  std::vector<photodoc::Plane8> planes;
  std::optional<photodoc::Plane8> alpha;
  if (!doc || !phototiff::flatten_to_planes(*doc, planes, alpha)) {
    state.SkipWithError("the PSD could not be read");
    return;
  }
  std::vector<const photodoc::Plane8*> composite;
  for (const auto& p : planes) composite.push_back(&p);
  korvi::testing::reset_peak_rss();
  for (auto _ : state) {
    if (!phototiff::write_psd_file(*doc, out_file("korvi_out.psd"), composite, alpha ? &*alpha : nullptr, {},
                                   &message)) {
      state.SkipWithError(message.c_str());
    }
  }
  report_memory(state, korvi::testing::peak_rss_kb());
}
void BM_Psd50ReadWrite_Convert(benchmark::State& s) {
  time_process(s, {"convert", files().psd.string(), out_file("convert_out.psd")});
}

}  // namespace

BENCHMARK(BM_Open8_Korvi)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Open8_Vips)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_Open8_Tiffcp)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_Open16_Korvi)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Open16_Vips)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_Open16_Tiffcp)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_SaveLzw8_Korvi)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_EncodeLzw8_Korvi)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_SaveLzw8Flat_Korvi)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_SaveLzw8_Vips)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_SaveLzw8_Tiffcp)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_SaveLzw16_Korvi)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_EncodeLzw16_Korvi)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_SaveLzw16Flat_Korvi)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_SaveLzw16_Vips)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_SaveLzw16_Tiffcp)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_Startup_Vips)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_Psd50Open_Korvi)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Psd50Open_Convert)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_Psd50Save_Korvi)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Psd50ReadWrite_Convert)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
