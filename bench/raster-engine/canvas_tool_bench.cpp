// The canvas tools at full size against their peers in the same run: the
// Paint Bucket on an 8000 x 8000 RGB picture of posterised smooth colour with
// a large flat ellipse (tolerance 32, contiguous and global, the whole
// "Paint Bucket" step) against libvips' draw_flood (exact colour, in place);
// a dithered linear Gradient over 8000 x 8000 against ImageMagick's
// `-size … gradient:`; Straighten 3° of the 6000 x 4000 picture against
// `vips rotate` followed by `vips crop` to the same box; and the eyedropper
// (an 11 x 11 average) over 20 half-covering layers. libvips is timed by its
// own evaluation time ("process_ms": the whole process), ImageMagick as a
// whole process. Every benchmark reports its peak resident memory.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/raster-facade/colour_sampling.h"
#include "bench/raster-engine/adjustment_bench.h"
#include "platform/main_queue.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-engine/edits/gradient_fill.h"
#include "raster-engine/edits/paint_bucket.h"
#include "raster-engine/geometry/orientation.h"
#include "testing/peak_memory.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace {

using korvi::bench::report_memory;
using korvi::bench::seconds_since;
using korvi::bench::time_programs;

// Times canvas tools in this process and, for the fill, gradient and rotation, peer programs doing
// comparable work. The in-process fill and gradient build a document once, then per iteration make
// a new History, time one edit and undo it. The peers go through time_programs, with input files
// and settings that files() prepares on its first call. bucket_sample feeds both the document and
// the raw file, so both sides fill the same picture. Straighten is timed by time_adjustment, the
// eyedropper by the library's own clock.
constexpr const char* kConvert = "/usr/bin/convert";
constexpr int kSide = 8000;
// Row and column of the bucket's seed: kSide / 2, the centre of the ellipse, so the fill starts
// inside the flat colour.
constexpr int kSeed = 4000;
constexpr double kStraighten = 3;

// Spans rows 1400 to 6600 and columns 600 to 7400, about 27.8 of the 64 million pixels.
bool in_ellipse(int y, int x) {
  const double c = kSide / 2.0, ry = 2600, rx = 3400;
  return (y - c) * (y - c) / (ry * ry) + (x - c) * (x - c) / (rx * rx) <= 1;
}

std::uint8_t bucket_sample(int c, int y, int x) {
  // 90, 130, 170 at each pixel of the ellipse, which lets an exact-colour flood take it as one
  // region.
  if (in_ellipse(y, x)) return static_cast<std::uint8_t>(90 + 40 * c);
  const double v = 128 + 100 * std::sin(x * (0.0011 + 0.0004 * c)) * std::cos(y * 0.0017);
  // Outside the ellipse v runs between 28 and 228, and clearing the low four bits leaves multiples
  // of 16: 203.7 becomes 203, then 192. That makes broad bands with edges instead of a smooth
  // ramp.
  return static_cast<std::uint8_t>(static_cast<int>(v) & ~15);
}

std::unique_ptr<photodoc::DivuzDocument> bucket_document() {
  auto doc = photodoc::DivuzDocument::create(photodoc::Mode::RGB, kSide, kSide, false);
  photodoc::PixelLayer* layer = doc->background_layer();
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x)
      for (int c = 0; c < 3; ++c) layer->planes[static_cast<std::size_t>(c)].row(y)[x] = bucket_sample(c, y, x);
  return doc;
}

struct Files {
  korvi::testing::TempDir temp;
  std::filesystem::path bucket_v, out_v, out_miff;
  korvi::bench::PictureFiles picture;
  std::string magick_policy;
  bool bucket = false;

  Files() {
    const std::filesystem::path dir = temp.path();
    bucket_v = dir / "bucket.v";
    out_v = dir / "out.v";
    out_miff = dir / "out.miff";
    bucket = write_bucket(dir / "bucket.raw");
    // No convert program is passed, so only the libvips files are made: the ImageMagick benchmark
    // here reads no picture.
    picture = korvi::bench::write_picture_files(dir, nullptr);
    magick_policy = korvi::bench::write_magick_policy(dir);
  }

  bool write_bucket(const std::filesystem::path& raw) {
    {
      // The inner block closes the stream, and so flushes it, before vips reads the file; without
      // it the last rows could be missing.
      std::ofstream file(raw, std::ios::binary);
      std::vector<std::uint8_t> row(static_cast<std::size_t>(kSide) * 3);
      for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x)
          for (int c = 0; c < 3; ++c) row[static_cast<std::size_t>(x) * 3 + c] = bucket_sample(c, y, x);
        file.write(reinterpret_cast<const char*>(row.data()), static_cast<std::streamsize>(row.size()));
      }
    }
    const bool ok = korvi::testing::run_program({"vips", "rawload", raw.string(), bucket_v.string(),
                                                 std::to_string(kSide), std::to_string(kSide), "3",
                                                 "--interpretation", "srgb"});
    std::filesystem::remove(raw);
    return ok;
  }
};

Files& files() {
  static Files f;
  return f;
}

// {contiguous}
void BM_Korvi_PaintBucket(benchmark::State& state) {
  // Built before the loop and before the peak is reset, so neither the time nor the peak of making
  // it counts, though its planes stay resident and do.
  auto doc = bucket_document();
  const bool contiguous = state.range(0) != 0;
  const std::uint8_t ink[4] = {250, 20, 20, 0};
  korvi::testing::reset_peak_rss();
  for (auto _ : state) {
    auto history = std::make_unique<photodoc::History>();
    std::string error;
    const auto start = std::chrono::steady_clock::now();
    if (!photodoc::bucket_fill_at(*doc, *history, doc->active_layer, kSeed, kSeed, 32, contiguous, true, ink, 255, 0,
                                  &error))
      state.SkipWithError(("the bucket failed: " + error).c_str());
    state.SetIterationTime(seconds_since(start));
    // Undone after the time is set: the next iteration needs the ellipse in its old colour, or it
    // would fill pixels that are already inked.
    history->undo(*doc);
  }
  report_memory(state, korvi::testing::peak_rss_kb());
}

void BM_Vips_DrawFlood(benchmark::State& state) {
  Files& f = files();
  // In place, so one run: a second would find the region already inked.
  time_programs(state, f.bucket,
                {{"vips", "draw_flood", f.bucket_v.string(), "250 20 20", std::to_string(kSeed),
                  std::to_string(kSeed)}});
}

void BM_Korvi_GradientDithered(benchmark::State& state) {
  auto doc = photodoc::DivuzDocument::create(photodoc::Mode::RGB, kSide, kSide, false);
  const std::uint8_t from[4] = {255, 0, 0, 0}, to[4] = {0, 0, 255, 0};
  korvi::testing::reset_peak_rss();
  for (auto _ : state) {
    auto history = std::make_unique<photodoc::History>();
    std::string error;
    const auto start = std::chrono::steady_clock::now();
    // Top to bottom, as convert's gradient: runs.
    if (!photodoc::gradient_tool(*doc, *history, doc->active_layer, 0, 0, 0, kSide - 1, 0, from, to, 255, 0, true,
                                 false, 50, &error))
      state.SkipWithError(("the gradient failed: " + error).c_str());
    state.SetIterationTime(seconds_since(start));
    history->undo(*doc);
  }
  report_memory(state, korvi::testing::peak_rss_kb());
}

void BM_Magick_Gradient(benchmark::State& state) {
  Files& f = files();
  const std::string size = std::to_string(kSide) + "x" + std::to_string(kSide);
  // Reads no input file, so the one condition is that convert exists. env sets the policy variable
  // and then replaces itself with convert, so the memory measured is convert's.
  time_programs(state, std::filesystem::exists(kConvert),
                {{"/usr/bin/env", f.magick_policy, kConvert, "-size", size, "gradient:red-blue", "-depth", "8",
                  f.out_miff.string()}});
}

void BM_Korvi_Straighten(benchmark::State& state) {
  // The edit works on the document, so the layer id goes unused. time_adjustment undoes the step
  // after timing it, which brings back 6000 x 4000 for the next iteration.
  korvi::bench::time_adjustment(
      state, 8,
      [](photodoc::DivuzDocument& doc, photodoc::History& history, std::uint64_t) {
        return photodoc::geometry_ops::straighten(doc, history, kStraighten, photodoc::geometry_ops::Interp::Bicubic,
                                                  {0, 0, 0}, nullptr);
      },
      1);
}

void BM_Vips_RotateCrop(benchmark::State& state) {
  Files& f = files();
  const auto box = photodoc::geometry_ops::straighten_crop_size(korvi::bench::kRows, korvi::bench::kCols, kStraighten);
  const double t = kStraighten * M_PI / 180;
  // Bounding box of the turned picture: 6000 x 4000 at 3 degrees gives about 6201 columns and 4309
  // rows. The crop below is centred in a picture of this size.
  const double rotated_cols = korvi::bench::kCols * std::cos(t) + korvi::bench::kRows * std::sin(t);
  const double rotated_rows = korvi::bench::kCols * std::sin(t) + korvi::bench::kRows * std::cos(t);
  // The command lists are built even when box is empty; zeros fill them then, and the false ready
  // flag keeps them from running.
  const int rows = box ? static_cast<int>(box->first) : 0, cols = box ? static_cast<int>(box->second) : 0;
  const std::filesystem::path turned = f.temp.path() / "turned.v";
  // The order matters because crop reads what rotate wrote; their times are added. The offsets are
  // half the surplus, cut to whole pixels: 5800 columns out of 6201.12 would start at 200.
  time_programs(state, f.picture.vips && box.has_value(),
                {{"vips", "rotate", f.picture.v8.string(), turned.string(), std::to_string(kStraighten),
                  "--interpolate", "bicubic"},
                 {"vips", "crop", turned.string(), f.out_v.string(),
                  std::to_string(static_cast<int>((rotated_cols - cols) / 2)),
                  std::to_string(static_cast<int>((rotated_rows - rows) / 2)), std::to_string(cols),
                  std::to_string(rows)}});
}

// 20 layers of 4000 x 3000, each covering half the canvas at 60 % so that
// every one shows through at the sampled point.
constexpr std::int32_t kEyeWidth = 4000, kEyeHeight = 3000;
constexpr int kEyeLayers = 20;

void BM_Korvi_Eyedropper(benchmark::State& state) {
  platform::mark_main_thread();
  auto model = skiabridge::WexoDivuzModel::create();
  std::string error;
  if (!model->files().newDocumentWithWidth(kEyeWidth, kEyeHeight, 72, 3, 1, 0xFFFFFF, &error)) {
    state.SkipWithError(("no document: " + error).c_str());
    return;
  }
  photodoc::DivuzDocument& doc = *model->divuzDocument();
  for (int i = 0; i < kEyeLayers; ++i) {
    // Steps of 101 spread the left edges from 0 to 1919, and the right edges end at 3919 at most,
    // inside the 4000 columns.
    const std::int32_t left = (i * 101) % (kEyeWidth / 2);
    photodoc::PixelLayer* layer =
        photodoc::add_empty_pixel_layer(doc, "L" + std::to_string(i), {0, left, kEyeHeight, left + kEyeWidth / 2}, 0);
    for (std::size_t k = 0; k < layer->planes.size(); ++k) layer->planes[k].fill(static_cast<std::uint8_t>(i * 11 + k * 40));
    // 153 of 255 is 60 % opacity.
    if (layer->alpha) layer->alpha->fill(153);
  }
  const std::int64_t radius = state.range(0);
  korvi::testing::reset_peak_rss();
  std::int64_t x = kEyeWidth / 2;
  for (auto _ : state) {
    const skiabridge::WexoDivuzSample sample = model->sampling().sampleCompositeAt(x, kEyeHeight / 2, radius);
    if (sample.valid == 0) state.SkipWithError("nothing sampled");
    benchmark::DoNotOptimize(sample);
    // Alternates between columns 2000 and 2007, so no two calls in a row ask for the same point
    // and a remembered answer would not help.
    x = x == kEyeWidth / 2 ? kEyeWidth / 2 + 7 : kEyeWidth / 2;
  }
  report_memory(state, korvi::testing::peak_rss_kb());
}

// For functions that reach SetIterationTime. The eyedropper does not, so it is registered without
// this; under manual time it would report zero.
#define KORVI_RUN ->UseManualTime()->Unit(benchmark::kMillisecond)
BENCHMARK(BM_Korvi_PaintBucket)->Arg(1)->Arg(0) KORVI_RUN->Iterations(3);
BENCHMARK(BM_Vips_DrawFlood) KORVI_RUN->Iterations(1);
BENCHMARK(BM_Korvi_GradientDithered) KORVI_RUN->Iterations(3);
BENCHMARK(BM_Magick_Gradient) KORVI_RUN->Iterations(3);
BENCHMARK(BM_Korvi_Straighten) KORVI_RUN->Iterations(3);
BENCHMARK(BM_Vips_RotateCrop) KORVI_RUN->Iterations(3);
BENCHMARK(BM_Korvi_Eyedropper)->Arg(0)->Arg(5)->Unit(benchmark::kMillisecond);

}  // namespace
