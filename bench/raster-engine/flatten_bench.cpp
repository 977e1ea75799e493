// Flatten Image of 20 translucent RGBA layers of 6000 x 4000 at 8 and 16
// bits against "vips composite" of the same layers (.v files, flattened onto
// white) and ImageMagick's "convert -flatten" (MIFF files), in the same run.
// Korvi's Flatten is the whole History step: at 8 bits drawn by the canvas's
// compositor as the application does it, and by the engine's plain Normal
// composite; at 16 bits from the twins. Undo between iterations is not
// timed. libvips is timed by its own evaluation time, reading its files
// included ("process_ms": the whole process); convert runs as a process,
// start-up included. Every benchmark reports its peak resident memory:
// Korvi's includes the document, the peers' their process's.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "SkiaBridge/raster-facade/merge_composite.h"
#include "bench/raster-engine/adjustment_bench.h"
#include "platform/worker_pool.h"
#include "raster-engine/layers/layer_merging.h"
#include "testing/peak_memory.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace {

using korvi::bench::report_memory;
using korvi::bench::seconds_since;
using korvi::bench::time_programs;

constexpr int kLayers = 20;
constexpr int kRows = korvi::bench::kRows, kCols = korvi::bench::kCols;
const char* const kConvert = "/usr/bin/convert";  // ImageMagick's real binary

// Layer `i` channel c (0-2 colour, 3 alpha) at (y, x) as a 16-bit sample:
// smooth colour, and an alpha with opaque, clear and translucent regions.
std::uint16_t layer_sample(int i, int c, int y, int x) {
  if (c < 3) return static_cast<std::uint16_t>(((x * (c + 1) + y * (i + 2) + i * 37) & 255) * 257 + (x & 127));
  const double a = 0.5 + 0.7 * std::sin(x * 0.0013 * (i % 5 + 1) + i) * std::cos(y * 0.0021 + i * 0.7);
  return static_cast<std::uint16_t>(std::clamp(a, 0.0, 1.0) * 65535.0);
}

// The white Background under the 20 layers; in 16 bits the twins hold the
// samples and the bytes are their high bytes.
std::unique_ptr<photodoc::DivuzDocument> layered_document(int depth) {
  auto doc = photodoc::DivuzDocument::create(photodoc::Mode::RGB, kRows, kCols, false);
  if (depth == 16 && !photodoc::convert_depth(*doc, 16)) return nullptr;
  for (int i = 0; i < kLayers; ++i) {
    auto layer = std::make_unique<photodoc::PixelLayer>();
    layer->name = "Layer " + std::to_string(i + 1);
    if (!layer->allocate_planes({0, 0, kRows, kCols}, 3, true, 0, 0)) return nullptr;
    if (depth == 16 && !layer->promote_to_deep()) return nullptr;
    platform::parallel_for(0, kRows, [&](int top, int bottom) {
      for (int y = top; y < bottom; ++y)
        for (int x = 0; x < kCols; ++x)
          for (int c = 0; c < 4; ++c) {
            const std::uint16_t s = layer_sample(i, c, y, x);
            photodoc::Plane8& p = c < 3 ? layer->planes[static_cast<std::size_t>(c)] : *layer->alpha;
            p.row(y)[x] = static_cast<std::uint8_t>(s >> 8);
            if (depth == 16) (c < 3 ? layer->deep_planes[static_cast<std::size_t>(c)] : *layer->deep_alpha).row(y)[x] = s;
          }
    });
    layer->refresh_plane_cache();
    std::unique_ptr<photodoc::Layer> owned = std::move(layer);
    doc->layers.insert(owned, 0, -1);
  }
  return doc;
}

// The layers as the peers read them, at one depth: .v files for vips and
// MIFF files for convert, written one layer at a time.
struct PeerFiles {
  korvi::testing::TempDir temp;
  std::vector<std::string> v, miff;
  std::string v_out, miff_out;
  // Debian's ImageMagick policy caps its pixel cache at 1 GiB of disk, less
  // than 20 layers need; a policy of our own raises the caps for this run.
  std::string magick_policy;
  bool vips = false, magick = false;

  explicit PeerFiles(int depth) {
    const std::filesystem::path dir = temp.path();
    v_out = (dir / "flat.v").string();
    miff_out = (dir / "flat.miff").string();
    vips = magick = true;
    magick_policy = dir.string();
    std::ofstream(dir / "policy.xml") << "<policymap>\n"
                                         "  <policy domain=\"resource\" name=\"memory\" value=\"4GiB\"/>\n"
                                         "  <policy domain=\"resource\" name=\"map\" value=\"8GiB\"/>\n"
                                         "  <policy domain=\"resource\" name=\"disk\" value=\"16GiB\"/>\n"
                                         "  <policy domain=\"resource\" name=\"area\" value=\"1GP\"/>\n"
                                         "</policymap>\n";
    const std::string w = std::to_string(kCols), h = std::to_string(kRows);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(kCols) * 4 * (depth / 8));
    for (int i = 0; i < kLayers; ++i) {
      const std::filesystem::path raw = dir / "layer.raw";
      {
        std::ofstream file(raw, std::ios::binary);
        for (int y = 0; y < kRows; ++y) {
          for (int x = 0; x < kCols; ++x)
            for (int c = 0; c < 4; ++c) {
              const std::uint16_t s = layer_sample(i, c, y, x);
              const std::size_t at = static_cast<std::size_t>(x) * 4 + c;
              if (depth == 16) {
                row[at * 2] = static_cast<std::uint8_t>(s & 255);
                row[at * 2 + 1] = static_cast<std::uint8_t>(s >> 8);
              } else {
                row[at] = static_cast<std::uint8_t>(s >> 8);
              }
            }
          file.write(reinterpret_cast<const char*>(row.data()), static_cast<std::streamsize>(row.size()));
        }
      }
      const std::string n = std::to_string(i);
      const std::string v_file = (dir / ("layer" + n + ".v")).string();
      const std::string miff_file = (dir / ("layer" + n + ".miff")).string();
      std::vector<std::string> load{"vips", "rawload", raw.string(), v_file, w, h, "4"};
      if (depth == 16) load.insert(load.end(), {"--format", "ushort", "--interpretation", "rgb16"});
      else load.insert(load.end(), {"--interpretation", "srgb"});
      vips = vips && korvi::testing::run_program(load);
      magick = magick && korvi::testing::run_program({kConvert, "-size", w + "x" + h, "-depth", std::to_string(depth),
                                                      "-endian", "LSB", "rgba:" + raw.string(), miff_file});
      v.push_back(v_file);
      miff.push_back(miff_file);
    }
    std::filesystem::remove(dir / "layer.raw");
    // vips composites onto the white background held as its first image.
    const std::string black = (dir / "black.v").string(), lit = (dir / "lit.v").string();
    const std::string white = (dir / "white.v").string();
    vips = vips && korvi::testing::run_program({"vips", "black", black, w, h, "--bands", "4"}) &&
           korvi::testing::run_program({"vips", "linear", black, lit, "1", depth == 16 ? "65535" : "255"}) &&
           korvi::testing::run_program({"vips", "cast", lit, white, depth == 16 ? "ushort" : "uchar"}) &&
           korvi::testing::run_program({"vips", "copy", white, (dir / "white_tagged.v").string(), "--interpretation",
                                        depth == 16 ? "rgb16" : "srgb"});
    v.insert(v.begin(), (dir / "white_tagged.v").string());
  }
};

// One Flatten Image step per iteration, undone outside the timing.
void time_flatten(benchmark::State& state, int depth, const photodoc::layer_ops::CompositeFn& composite) {
  auto doc = layered_document(depth);
  if (!doc) {
    state.SkipWithError("the document could not be made");
    return;
  }
  photodoc::History history;
  korvi::testing::reset_peak_rss();
  for (auto _ : state) {
    std::string error, notice;
    const auto start = std::chrono::steady_clock::now();
    if (!photodoc::layer_ops::flatten(*doc, history, &error, composite, &notice)) state.SkipWithError(error.c_str());
    state.SetIterationTime(seconds_since(start));
    if (!notice.empty()) state.SetLabel(notice);
    history.undo(*doc);
  }
  report_memory(state, korvi::testing::peak_rss_kb());
}

void BM_Korvi_Flatten8_Canvas(benchmark::State& state) { time_flatten(state, 8, skiabridge::wexo_compositor_composite); }
void BM_Korvi_Flatten8_Plain(benchmark::State& state) { time_flatten(state, 8, {}); }
void BM_Korvi_Flatten16(benchmark::State& state) { time_flatten(state, 16, skiabridge::wexo_compositor_composite); }

PeerFiles& peer_files(int depth) {
  static PeerFiles eight(8);
  if (depth == 8) return eight;
  static PeerFiles sixteen(16);
  return sixteen;
}

void vips_composite(benchmark::State& state, int depth) {
  PeerFiles& f = peer_files(depth);
  std::string inputs, modes;
  for (std::size_t i = 0; i < f.v.size(); ++i) inputs += (i ? " " : "") + f.v[i];
  for (std::size_t i = 1; i < f.v.size(); ++i) modes += (i > 1 ? " " : "") + std::string("2");
  time_programs(state, f.vips, {{"vips", "composite", inputs, f.v_out, modes}});
}

void convert_flatten(benchmark::State& state, int depth) {
  PeerFiles& f = peer_files(depth);
  std::vector<std::string> argv{"env", "MAGICK_CONFIGURE_PATH=" + f.magick_policy, kConvert};
  argv.insert(argv.end(), f.miff.begin(), f.miff.end());
  argv.insert(argv.end(), {"-background", "white", "-flatten", f.miff_out});
  time_programs(state, f.magick, {argv});
}

void BM_Vips_Composite8(benchmark::State& state) { vips_composite(state, 8); }
void BM_Convert_Flatten8(benchmark::State& state) { convert_flatten(state, 8); }
void BM_Vips_Composite16(benchmark::State& state) { vips_composite(state, 16); }
void BM_Convert_Flatten16(benchmark::State& state) { convert_flatten(state, 16); }

BENCHMARK(BM_Korvi_Flatten8_Canvas)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Korvi_Flatten8_Plain)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Vips_Composite8)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Convert_Flatten8)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Korvi_Flatten16)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Vips_Composite16)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Convert_Flatten16)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
