// Saving and reopening a layered TIFF of 50 styled layers of 2000 x 1500
// (a drop shadow on every other layer, a stroke on every fifth) against
// libvips saving and reading back the same 50 pictures as the pages of one
// TIFF, in the same run:
//   save:    vips tiffsave pages.v OUT --page-height 1500 --compression lzw
//   reopen:  vips rawsave 'OUT[n=-1]' /dev/null
// Korvi writes its composite (LZW), the layer block (RLE) and the private
// block, and reopens all of it into a document. libvips is timed by its
// own evaluation time (start-up left out, as Korvi's in-process times do);
// every benchmark reports its peak resident memory ("peak_rss_MB", MiB),
// Korvi's beside the layers' own pixels ("pixels_MB"): the save holds the
// document it saves, the reopen only the document it makes.
// The picture is scaled down from 6000 x 4000 to fit a shared machine.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/raster-formats/photo_document.h"
#include "bench/raster-formats/process_timing.h"
#include "platform/paths.h"
#include "platform/perf_log.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-engine/document/pixel_layer.h"
#include "raster-formats/tiff/flatten_planes.h"
#include "raster-formats/tiff/tiff_reader.h"
#include "raster-formats/tiff/tiff_writer.h"
#include "testing/peak_memory.h"
#include "testing/programs.h"

namespace {

constexpr int kLayers = 50;
constexpr int kWidth = 2000;
constexpr int kHeight = 1500;

std::uint8_t sample(int x, int y, int c, int i) { return static_cast<std::uint8_t>((x * (c + 1) + y * 3 + i * 11) >> 2); }
std::uint8_t coverage(int x, int y, int i) {
  const int dx = x - kWidth / 2 - (i % 7) * 20, dy = y - kHeight / 2;
  return dx * dx + dy * dy < 650 * 650 ? 255 : 0;
}

struct Fixture {
  std::filesystem::path dir, korvi_file, vips_pages, vips_file;
  std::unique_ptr<photodoc::DivuzDocument> doc;
  bool ok = false;

  // The document to save, made again when a reopen let it go.
  photodoc::DivuzDocument& document() {
    if (!doc) doc = make_document();
    return *doc;
  }

  static std::unique_ptr<photodoc::DivuzDocument> make_document() {
    std::unique_ptr<photodoc::DivuzDocument> doc = korvi::bench::photo_document(kHeight, kWidth, 8);
    for (int i = 0; i < kLayers; ++i) {
      auto layer = std::make_unique<photodoc::PixelLayer>();
      layer->id = static_cast<std::uint64_t>(100 + i);
      layer->name = "Layer " + std::to_string(i + 1);
      layer->allocate_planes({0, 0, kHeight, kWidth}, 3, true, 0, 0);
      for (int c = 0; c < 3; ++c)
        for (int y = 0; y < kHeight; ++y) {
          std::uint8_t* row = layer->planes[static_cast<std::size_t>(c)].row(y);
          for (int x = 0; x < kWidth; ++x) row[x] = sample(x, y, c, i);
        }
      for (int y = 0; y < kHeight; ++y) {
        std::uint8_t* a = layer->alpha->row(y);
        for (int x = 0; x < kWidth; ++x) a[x] = coverage(x, y, i);
      }
      layer->dropShadow.on = i % 2 == 0;
      layer->dropShadow.distance = 8;
      layer->dropShadow.size = 6;
      layer->stroke.on = i % 5 == 0;
      doc->layers.insert(std::move(layer), 0, -1);
    }
    return doc;
  }

  Fixture() {
    if (!platform::make_private_temp_dir("korvi-bench-layered-tiff", &dir)) return;
    korvi_file = dir / "korvi.tif";
    vips_pages = dir / "pages.v";
    vips_file = dir / "vips.tif";
    // The same pictures as RGBA pages one under the other, for libvips.
    const std::filesystem::path raw = dir / "pages.raw";
    {
      std::FILE* f = std::fopen(raw.c_str(), "wb");
      if (!f) return;
      std::vector<std::uint8_t> row(static_cast<std::size_t>(kWidth) * 4);
      for (int i = 0; i < kLayers; ++i)
        for (int y = 0; y < kHeight; ++y) {
          for (int x = 0; x < kWidth; ++x) {
            for (int c = 0; c < 3; ++c) row[static_cast<std::size_t>(x) * 4 + c] = sample(x, y, c, i);
            row[static_cast<std::size_t>(x) * 4 + 3] = coverage(x, y, i);
          }
          std::fwrite(row.data(), 1, row.size(), f);
        }
      std::fclose(f);
    }
    ok = korvi::testing::run_program({"vips", "rawload", raw.string(), vips_pages.string(), std::to_string(kWidth),
                                      std::to_string(kHeight * kLayers), "4"});
    std::filesystem::remove(raw);
  }
  ~Fixture() {
    std::error_code ignored;
    if (!dir.empty()) std::filesystem::remove_all(dir, ignored);
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

bool ready(benchmark::State& state) {
  if (!fixture().ok) state.SkipWithError("the pages could not be made (vips is needed)");
  return fixture().ok;
}

phototiff::TiffWriteOptions options() {
  phototiff::TiffWriteOptions o;
  o.flatten = phototiff::flatten_with_compositor;
  return o;
}

// What the layers' pixels take in memory (MiB), the floor of both peaks.
constexpr double kPixelsMB = double(kLayers) * kWidth * kHeight * 4 / 1048576.0;

void BM_LayeredTiffSave_Korvi(benchmark::State& state) {
  if (!ready(state)) return;
  const photodoc::DivuzDocument& document = fixture().document();
  korvi::testing::reset_peak_rss();
  std::string error;
  for (auto _ : state)
    if (!phototiff::write_file(document, fixture().korvi_file.string(), options(), &error))
      state.SkipWithError(error.c_str());
  state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(fixture().korvi_file)) / 1048576.0;
  state.counters["pixels_MB"] = kPixelsMB;
  korvi::bench::report_memory(state, korvi::testing::peak_rss_kb());
}
BENCHMARK(BM_LayeredTiffSave_Korvi)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_LayeredTiffReopen_Korvi(benchmark::State& state) {
  if (!ready(state)) return;
  std::string error;
  if (!std::filesystem::exists(fixture().korvi_file) &&
      !phototiff::write_file(fixture().document(), fixture().korvi_file.string(), options(), &error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  // Only the reopened document is resident, as when a user opens the file.
  fixture().doc.reset();
  korvi::testing::reset_peak_rss();
  state.counters["start_MB"] = platform::resident_megabytes();
  for (auto _ : state) {
    std::unique_ptr<photodoc::DivuzDocument> doc = phototiff::read_tiff_file(fixture().korvi_file.string(), &error);
    if (!doc || doc->layers.count() != kLayers + 1) state.SkipWithError("the layers did not come back");
    benchmark::DoNotOptimize(doc.get());
  }
  state.counters["pixels_MB"] = kPixelsMB;
  korvi::bench::report_memory(state, korvi::testing::peak_rss_kb());
}
BENCHMARK(BM_LayeredTiffReopen_Korvi)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_LayeredTiffSave_Vips(benchmark::State& state) {
  if (!ready(state)) return;
  korvi::bench::time_process(state, {"vips", "tiffsave", fixture().vips_pages.string(), fixture().vips_file.string(),
                                     "--page-height", std::to_string(kHeight), "--compression", "lzw"});
  state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(fixture().vips_file)) / 1048576.0;
}
BENCHMARK(BM_LayeredTiffSave_Vips)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void BM_LayeredTiffReopen_Vips(benchmark::State& state) {
  if (!ready(state)) return;
  if (!std::filesystem::exists(fixture().vips_file) &&
      !korvi::testing::run_program({"vips", "tiffsave", fixture().vips_pages.string(), fixture().vips_file.string(),
                                    "--page-height", std::to_string(kHeight), "--compression", "lzw"})) {
    state.SkipWithError("vips tiffsave failed");
    return;
  }
  korvi::bench::time_process(state, {"vips", "rawsave", fixture().vips_file.string() + "[n=-1]", "/dev/null"});
}
BENCHMARK(BM_LayeredTiffReopen_Vips)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace
