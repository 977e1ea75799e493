// Feather and Copy Merged at full size against libvips in the same run:
// feathering an 8000 x 8000 elliptical selection by radius 50 and 250 (the whole
// "Feather" History step) against "vips gaussblur" of the same mask at its
// default settings (a kernel cut at a fifth of its peak); Copy Merged
// of 20 translucent RGBA layers of 6000 x 4000 against "vips composite" of
// the same layers held as .v files. vips is timed by its own evaluation
// time ("process_ms": the whole process, start-up included). Every
// benchmark reports its peak resident memory:
// Korvi's includes the document, vips' the process's.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/raster-engine/adjustment_bench.h"
#include "raster-engine/edits/copy_and_cut.h"
#include "raster-engine/selection/selection_commands.h"
#include "testing/peak_memory.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace {

using korvi::bench::report_memory;
using korvi::bench::seconds_since;
using korvi::bench::time_programs;

// The feather scene: a 10000 x 10000 canvas holding the ellipse inscribed
// in {1000, 1000, 9000, 9000}, so the blur's 750-pixel reach stays on it.
constexpr int kCanvas = 10000;
const photodoc::IRect kEllipse{1000, 1000, 9000, 9000};

// The Copy Merged scene.
constexpr int kLayers = 20;
constexpr int kRows = 4000, kCols = 6000;

std::unique_ptr<photodoc::DivuzDocument> feather_document() {
  auto doc = photodoc::DivuzDocument::create(photodoc::Mode::Grayscale, kCanvas, kCanvas, false);
  photodoc::History history;
  if (!photodoc::selection_ops::select_ellipse(*doc, history, kEllipse, photodoc::CombineMode::Replace, true,
                                               nullptr, 0))
    return nullptr;
  return doc;
}

// Layer `i` sample c (0-2 colour, 3 alpha) at (y, x): smooth colour, and an
// alpha with opaque, clear and translucent regions.
std::uint8_t layer_sample(int i, int c, int y, int x) {
  if (c < 3) return static_cast<std::uint8_t>((x * (c + 1) + y * (i + 2) + i * 37) & 255);
  const double a = 0.5 + 0.7 * std::sin(x * 0.0013 * (i % 5 + 1) + i) * std::cos(y * 0.0021 + i * 0.7);
  return static_cast<std::uint8_t>(std::clamp(a, 0.0, 1.0) * 255.0);
}

std::unique_ptr<photodoc::DivuzDocument> layered_document() {
  auto doc = photodoc::DivuzDocument::create(photodoc::Mode::RGB, kRows, kCols, true);
  doc->layers.take(doc->layers.roots[0]->id);
  for (int i = 0; i < kLayers; ++i) {
    auto layer = std::make_unique<photodoc::PixelLayer>();
    layer->name = "Layer " + std::to_string(i + 1);
    if (!layer->allocate_planes({0, 0, kRows, kCols}, 3, true, 0, 0)) return nullptr;
    for (int y = 0; y < kRows; ++y)
      for (int x = 0; x < kCols; ++x) {
        for (int c = 0; c < 3; ++c) layer->planes[static_cast<std::size_t>(c)].row(y)[x] = layer_sample(i, c, y, x);
        layer->alpha->row(y)[x] = layer_sample(i, 3, y, x);
      }
    std::unique_ptr<photodoc::Layer> owned = std::move(layer);
    doc->layers.insert(owned, 0, -1);
  }
  doc->selection.bounds = {0, 0, kRows, kCols};
  return doc;
}

struct Files {
  korvi::testing::TempDir temp;
  std::filesystem::path mask, out;
  std::vector<std::string> layers;
  bool ok = false;

  Files() {
    const std::filesystem::path dir = temp.path();
    mask = dir / "mask.v";
    out = dir / "out.v";
    ok = write_mask(dir) && write_layers(dir);
  }

  bool write_mask(const std::filesystem::path& dir) {
    auto doc = feather_document();
    photodoc::Plane8 plane;
    if (!doc || !photodoc::selection_to_plane(doc->selection, kCanvas, kCanvas, plane)) return false;
    const std::filesystem::path raw = dir / "mask.raw";
    {
      std::ofstream file(raw, std::ios::binary);
      for (int y = 0; y < kCanvas; ++y) file.write(reinterpret_cast<const char*>(plane.row(y)), kCanvas);
    }
    const bool made = korvi::testing::run_program(
        {"vips", "rawload", raw.string(), mask.string(), std::to_string(kCanvas), std::to_string(kCanvas), "1"});
    std::filesystem::remove(raw);
    return made;
  }

  bool write_layers(const std::filesystem::path& dir) {
    std::vector<std::uint8_t> row(static_cast<std::size_t>(kCols) * 4);
    for (int i = 0; i < kLayers; ++i) {
      const std::filesystem::path raw = dir / "layer.raw";
      const std::filesystem::path v = dir / ("layer" + std::to_string(i) + ".v");
      {
        std::ofstream file(raw, std::ios::binary);
        for (int y = 0; y < kRows; ++y) {
          for (int x = 0; x < kCols; ++x)
            for (int c = 0; c < 4; ++c) row[static_cast<std::size_t>(x) * 4 + c] = layer_sample(i, c, y, x);
          file.write(reinterpret_cast<const char*>(row.data()), static_cast<std::streamsize>(row.size()));
        }
      }
      if (!korvi::testing::run_program({"vips", "rawload", raw.string(), v.string(), std::to_string(kCols),
                                        std::to_string(kRows), "4", "--interpretation", "srgb"}))
        return false;
      layers.push_back(v.string());
    }
    std::filesystem::remove(dir / "layer.raw");
    return true;
  }
};

Files& files() {
  static Files f;
  return f;
}

void BM_Korvi_Feather(benchmark::State& state) {
  const auto radius = static_cast<float>(state.range(0));
  auto doc = feather_document();
  if (!doc) {
    state.SkipWithError("the selection could not be made");
    return;
  }
  korvi::testing::reset_peak_rss();
  for (auto _ : state) {
    auto history = std::make_unique<photodoc::History>();
    const auto start = std::chrono::steady_clock::now();
    if (!photodoc::selection_ops::feather(*doc, *history, nullptr, radius)) state.SkipWithError("feather failed");
    state.SetIterationTime(seconds_since(start));
    history->undo(*doc);
  }
  report_memory(state, korvi::testing::peak_rss_kb());
}

void BM_Vips_GaussBlur(benchmark::State& state) {
  Files& f = files();
  time_programs(state, f.ok, {{"vips", "gaussblur", f.mask.string(), f.out.string(), std::to_string(state.range(0))}});
}

void BM_Korvi_CopyMerged20(benchmark::State& state) {
  auto doc = layered_document();
  if (!doc) {
    state.SkipWithError("the layers could not be made");
    return;
  }
  korvi::testing::reset_peak_rss();
  for (auto _ : state) {
    photodoc::Clipboard clip;
    const auto start = std::chrono::steady_clock::now();
    if (!photodoc::copy_selection(*doc, 0, clip, true, nullptr)) state.SkipWithError("Copy Merged failed");
    state.SetIterationTime(seconds_since(start));
  }
  report_memory(state, korvi::testing::peak_rss_kb());
}

void BM_Vips_Composite20(benchmark::State& state) {
  Files& f = files();
  std::string inputs, modes;
  for (std::size_t i = 0; i < f.layers.size(); ++i) {
    inputs += (i ? " " : "") + f.layers[i];
    if (i) modes += (i > 1 ? " " : "") + std::string("2");  // VIPS_BLEND_MODE_OVER
  }
  time_programs(state, f.ok, {{"vips", "composite", inputs, f.out.string(), modes}});
}

void BM_Vips_Startup(benchmark::State& state) { time_programs(state, true, {{"vips", "--version"}}); }

BENCHMARK(BM_Korvi_Feather)->Arg(50)->Arg(250)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Vips_GaussBlur)->Arg(50)->Arg(250)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Korvi_CopyMerged20)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Vips_Composite20)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Vips_Startup)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
