// Gaussian Blur (sigma 2, 10 and 50) and Unsharp Mask of a 6000 x 4000 RGB
// layer at 8 and 16 bits, against libvips on the same picture in its own .v
// format, in the same run: "vips gaussblur" and "vips sharpen". Korvi's
// times are whole History steps (tiles saved, three planes filtered, the
// 8-bit planes rebuilt from the twins at 16 bits); the kernels alone are
// timed too. vips runs as a process, so its times include start-up
// ("vips --version" alone) and writing its result. The CPU preview of a
// 2560 x 1440 view must stay within the 0.08 s preview throttle. Every
// benchmark reports its peak resident memory.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bench/raster-engine/peer_timing.h"
#include "raster-engine/document/bit_depth.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-engine/filters/apply_filter.h"
#include "raster-engine/filters/filter_preview.h"
#include "raster-engine/kernels/gaussian_blur.h"
#include "testing/peak_memory.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace {

using korvi::bench::report_memory;
using korvi::bench::seconds_since;

constexpr int kRows = 4000;
constexpr int kCols = 6000;

// A photograph-like 16-bit sample: smooth waves, edges and grain. The 8-bit
// picture is its high byte.
std::uint16_t sample(int c, int y, int x, std::uint32_t& noise) {
  noise = noise * 1664525u + 1013904223u;
  double v = 0.5 + 0.35 * std::sin(x * (0.002 + 0.001 * c)) * std::cos(y * 0.003) +
             (static_cast<int>(noise >> 24) - 128) / 4096.0;
  if ((x / 500 + y / 400) % 3 == 0) v += 0.2;
  return static_cast<std::uint16_t>(std::clamp(v, 0.0, 1.0) * 65535.0);
}

struct Files {
  korvi::testing::TempDir temp;
  std::filesystem::path in8, in16, out;
  bool ok = false;

  Files() {
    const std::filesystem::path raw8 = temp / "picture8.raw", raw16 = temp / "picture16.raw";
    {
      std::ofstream out8(raw8, std::ios::binary), out16(raw16, std::ios::binary);
      std::vector<std::uint8_t> row8(static_cast<std::size_t>(kCols) * 3);
      std::vector<std::uint16_t> row16(row8.size());
      std::uint32_t noise = 12345;
      for (int y = 0; y < kRows; ++y) {
        for (int x = 0; x < kCols; ++x)
          for (int c = 0; c < 3; ++c) {
            const std::uint16_t s = sample(c, y, x, noise);
            row16[static_cast<std::size_t>(x) * 3 + c] = s;
            row8[static_cast<std::size_t>(x) * 3 + c] = static_cast<std::uint8_t>(s >> 8);
          }
        out8.write(reinterpret_cast<const char*>(row8.data()), static_cast<std::streamsize>(row8.size()));
        out16.write(reinterpret_cast<const char*>(row16.data()), static_cast<std::streamsize>(row16.size() * 2));
      }
    }
    in8 = temp / "picture8.v";
    in16 = temp / "picture16.v";
    out = temp / "out.v";
    const std::string w = std::to_string(kCols), h = std::to_string(kRows);
    ok = korvi::testing::run_program({"vips", "rawload", raw8.string(), in8.string(), w, h, "3", "--interpretation",
                                      "srgb"}) &&
         korvi::testing::run_program({"vips", "rawload", raw16.string(), in16.string(), w, h, "3", "--format",
                                      "ushort", "--interpretation", "rgb16"});
    std::filesystem::remove(raw8);
    std::filesystem::remove(raw16);
  }
};

const Files& files() {
  static const Files f;
  return f;
}

std::unique_ptr<photodoc::DivuzDocument> make_document(int depth) {
  auto doc = photodoc::DivuzDocument::create(photodoc::Mode::RGB, kRows, kCols, false);
  photodoc::PixelLayer* layer = doc->background_layer();
  if (depth == 16 && !photodoc::convert_depth(*doc, 16)) return nullptr;
  std::uint32_t noise = 12345;
  for (int y = 0; y < kRows; ++y)
    for (int x = 0; x < kCols; ++x)
      for (int c = 0; c < 3; ++c) {
        const std::uint16_t s = sample(c, y, x, noise);
        if (depth == 16) {
          layer->deep_planes[static_cast<std::size_t>(c)].row(y)[x] = s;
        } else {
          layer->planes[static_cast<std::size_t>(c)].row(y)[x] = static_cast<std::uint8_t>(s >> 8);
        }
      }
  if (depth == 16) layer->proxy_from_deep(layer->bounds);
  return doc;
}

photodoc::filters::FilterArgs args_of(std::initializer_list<std::pair<const char*, double>> values) {
  photodoc::filters::FilterArgs args;
  for (const auto& [key, value] : values) args.values[key] = value;
  return args;
}

// One filter as a History step per iteration; the History and the tiles it
// saved are released outside the timing.
void korvi_filter(benchmark::State& state, int depth, const char* filter, const photodoc::filters::FilterArgs& args) {
  auto doc = make_document(depth);
  if (!doc) {
    state.SkipWithError("the document could not be made");
    return;
  }
  const std::uint64_t id = doc->active_layer;
  korvi::testing::reset_peak_rss();
  for (auto _ : state) {
    auto history = std::make_unique<photodoc::History>();
    const auto start = std::chrono::steady_clock::now();
    std::string error;
    if (!photodoc::filters::apply_filter(*doc, *history, id, filter, args, &error)) state.SkipWithError(error.c_str());
    state.SetIterationTime(seconds_since(start));
  }
  report_memory(state, korvi::testing::peak_rss_kb());
}

void vips(benchmark::State& state, std::vector<std::string> argv) {
  if (!files().ok) {
    state.SkipWithError("the vips files could not be made");
    return;
  }
  korvi::bench::time_peer(state, argv);
}

std::string number(double v) {
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, v).ptr;
  return {text, end};
}

void BM_Korvi_GaussianBlur8(benchmark::State& s) {
  korvi_filter(s, 8, "gaussian_blur", args_of({{"radius", static_cast<double>(s.range(0))}}));
}
void BM_Korvi_GaussianBlur16(benchmark::State& s) {
  korvi_filter(s, 16, "gaussian_blur", args_of({{"radius", static_cast<double>(s.range(0))}}));
}
void BM_Vips_Gaussblur8(benchmark::State& s) {
  vips(s, {"vips", "gaussblur", files().in8.string(), files().out.string(), number(static_cast<double>(s.range(0)))});
}
void BM_Vips_Gaussblur16(benchmark::State& s) {
  vips(s, {"vips", "gaussblur", files().in16.string(), files().out.string(), number(static_cast<double>(s.range(0)))});
}

// The kernel alone over the three planes of the picture.
void BM_Korvi_GaussianKernel8(benchmark::State& state) {
  auto doc = make_document(8);
  const photodoc::PixelLayer& layer = *doc->background_layer();
  std::vector<photodoc::Plane8> out;
  for (int c = 0; c < 3; ++c) out.push_back(photodoc::Plane8::allocate(kRows, kCols));
  korvi::testing::reset_peak_rss();
  for (auto _ : state) {
    for (int c = 0; c < 3; ++c) {
      if (!photodoc::fast::run_kernel_sigma(photodoc::fast::to_view(layer.planes[static_cast<std::size_t>(c)]),
                                            photodoc::fast::to_view(out[static_cast<std::size_t>(c)]),
                                            layer.bounds, static_cast<double>(state.range(0)), nullptr))
        state.SkipWithError("the blur failed");
    }
  }
  report_memory(state, korvi::testing::peak_rss_kb());
}

const photodoc::filters::FilterArgs kUnsharp = args_of({{"amount", 100}, {"radius", 1}, {"threshold", 0}});
void BM_Korvi_UnsharpMask8(benchmark::State& s) { korvi_filter(s, 8, "unsharp_mask", kUnsharp); }
void BM_Korvi_UnsharpMask16(benchmark::State& s) { korvi_filter(s, 16, "unsharp_mask", kUnsharp); }
void BM_Vips_Sharpen8(benchmark::State& s) {
  vips(s, {"vips", "sharpen", files().in8.string(), files().out.string(), "--sigma", "1"});
}
void BM_Vips_Sharpen16(benchmark::State& s) {
  vips(s, {"vips", "sharpen", files().in16.string(), files().out.string(), "--sigma", "1"});
}
void BM_Vips_Startup(benchmark::State& s) { vips(s, {"vips", "--version"}); }

// A dialog's live preview of the visible 2560 x 1440 part of the layer.
void preview(benchmark::State& state, int depth, const char* filter, const photodoc::filters::FilterArgs& args) {
  auto doc = make_document(depth);
  const std::uint64_t id = doc->active_layer;
  korvi::testing::reset_peak_rss();
  for (auto _ : state) {
    std::vector<photodoc::Plane8> planes;
    std::optional<photodoc::Plane8> alpha;
    std::string error;
    if (!photodoc::filters::preview_into(*doc, id, filter, args, {1200, 1700, 1200 + 1440, 1700 + 2560}, planes,
                                         alpha, &error, nullptr))
      state.SkipWithError(error.c_str());
  }
  report_memory(state, korvi::testing::peak_rss_kb());
}
void BM_Korvi_PreviewGaussian8(benchmark::State& s) {
  preview(s, 8, "gaussian_blur", args_of({{"radius", static_cast<double>(s.range(0))}}));
}
void BM_Korvi_PreviewGaussian16(benchmark::State& s) {
  preview(s, 16, "gaussian_blur", args_of({{"radius", static_cast<double>(s.range(0))}}));
}
void BM_Korvi_PreviewUnsharpMask8(benchmark::State& s) { preview(s, 8, "unsharp_mask", kUnsharp); }

}  // namespace

BENCHMARK(BM_Korvi_GaussianBlur8)->Arg(2)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_Vips_Gaussblur8)->Arg(2)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_Korvi_GaussianBlur16)->Arg(2)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_Vips_Gaussblur16)->Arg(2)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_Korvi_GaussianKernel8)->Arg(2)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_Korvi_UnsharpMask8)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_Vips_Sharpen8)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_Korvi_UnsharpMask16)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_Vips_Sharpen16)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_Vips_Startup)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_Korvi_PreviewGaussian8)->Arg(2)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_Korvi_PreviewGaussian16)->Arg(2)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_Korvi_PreviewUnsharpMask8)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
