// Layer transforms of a 4000 x 3000 RGB layer at 8 and 16 bits against
// ImageMagick and libvips in the same run: Perspective as the History step
// a user makes (`convert -distort Perspective` with Catmull-Rom samples, and
// `vips mapim` through a map made beforehand, bicubic), and a free transform
// scaling to 80 % and turning by 30 degrees (`vips affine`, bicubic). Korvi's
// times are the steps with the document open; libvips is timed by its own
// evaluation time, ImageMagick as a process. Every benchmark reports its
// peak resident memory.

#include <benchmark/benchmark.h>

#include <charconv>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/raster-engine/adjustment_bench.h"
#include "raster-engine/document/bit_depth.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-engine/document/pixel_layer.h"
#include "raster-engine/geometry/corner_effects.h"
#include "raster-engine/geometry/layer_transforms.h"
#include "raster-engine/history/raster_history.h"
#include "testing/peak_memory.h"
#include "testing/temp_dir.h"

namespace {

using korvi::bench::report_memory;

constexpr const char* kConvert = "/usr/bin/convert";
constexpr int kLayerRows = 3000, kLayerCols = 4000;
// Destination corners (x, y): top-left, top-right, bottom-right, bottom-left.
constexpr double kCornerX[4] = {300, 3800, 4000, 0};
constexpr double kCornerY[4] = {200, 0, 3000, 2700};
constexpr double kScale = 0.8, kDegrees = 30;

std::string num(double v) {
  char text[32];
  return std::string(text, std::to_chars(text, text + sizeof text, v).ptr);
}

struct TransformFiles {
  std::filesystem::path dir;
  korvi::bench::PictureFiles picture;
  std::filesystem::path v8, v16, miff8, miff16, map;
  bool vips = false, magick = false;
};

// The homography sending destination (x, y) to source points, as rows of
// a 3 x 3 matrix, from the four corner pairs (solved by ImageMagick's own
// rule would be the same; here through the unit square).
std::vector<double> inverse_homography() {
  const double *x = kCornerX, *y = kCornerY;
  const double sx = x[0] - x[1] + x[2] - x[3], sy = y[0] - y[1] + y[2] - y[3];
  const double dx1 = x[1] - x[2], dx2 = x[3] - x[2], dy1 = y[1] - y[2], dy2 = y[3] - y[2];
  const double den = dx1 * dy2 - dx2 * dy1;
  const double g = (sx * dy2 - dx2 * sy) / den, h = (dx1 * sy - sx * dy1) / den;
  const double a = x[1] - x[0] + g * x[1], b = x[3] - x[0] + h * x[3], c = x[0];
  const double d = y[1] - y[0] + g * y[1], e = y[3] - y[0] + h * y[3], f = y[0];
  const double inv[9] = {e - f * h, c * h - b, b * f - c * e, f * g - d, a - c * g, c * d - a * f,
                         d * h - e * g, b * g - a * h, a * e - b * d};
  return {inv[0] * kLayerCols, inv[1] * kLayerCols, inv[2] * kLayerCols,
          inv[3] * kLayerRows, inv[4] * kLayerRows, inv[5] * kLayerRows,
          inv[6],              inv[7],              inv[8]};
}

const TransformFiles& files() {
  static korvi::testing::TempDir folder;
  static const TransformFiles f = [] {
    TransformFiles t;
    t.dir = folder.path();
    t.picture = korvi::bench::write_picture_files(t.dir, kConvert);
    t.v8 = t.dir / "layer8.v";
    t.v16 = t.dir / "layer16.v";
    t.miff8 = t.dir / "layer8.miff";
    t.miff16 = t.dir / "layer16.miff";
    t.map = t.dir / "map.v";
    const std::string w = std::to_string(kLayerCols), h = std::to_string(kLayerRows);
    using korvi::testing::run_program;
    const std::vector<double> m = inverse_homography();
    const auto p = [&](const char* name) { return (t.dir / name).string(); };
    {
      std::ofstream matrix(p("matrix.mat"));
      matrix << "3 3 1 0\n";
      for (int r = 0; r < 3; ++r) matrix << num(m[3 * r]) << ' ' << num(m[3 * r + 1]) << ' ' << num(m[3 * r + 2]) << '\n';
    }
    // Pixel centres (x + 0.5, y + 0.5, 1) through the matrix and divided by
    // w, less half a pixel: the source index each destination pixel reads.
    t.vips = t.picture.vips && run_program({"vips", "crop", t.picture.v8.string(), t.v8.string(), "0", "0", w, h}) &&
             run_program({"vips", "crop", t.picture.v16.string(), t.v16.string(), "0", "0", w, h}) &&
             run_program({"vips", "xyz", p("xy.v"), w, h}) &&
             run_program({"vips", "linear", p("xy.v"), p("xyc.v"), "1", "0.5"}) &&
             run_program({"vips", "bandjoin_const", p("xyc.v"), p("xy1.v"), "1"}) &&
             run_program({"vips", "recomb", p("xy1.v"), p("xyw.v"), p("matrix.mat")}) &&
             run_program({"vips", "extract_band", p("xyw.v"), p("num.v"), "0", "--n", "2"}) &&
             run_program({"vips", "extract_band", p("xyw.v"), p("w.v"), "2"}) &&
             run_program({"vips", "divide", p("num.v"), p("w.v"), p("q.v")}) &&
             // A leading space keeps the negative number from reading as an option.
             run_program({"vips", "linear", p("q.v"), t.map.string(), "1", " -0.5"});
    // The disk is shared: only the inputs the timed runs read stay.
    for (const char* name : {"xy.v", "xyc.v", "xy1.v", "xyw.v", "num.v", "w.v", "q.v"}) {
      std::filesystem::remove(t.dir / name);
    }
    t.magick = t.picture.magick &&
               run_program({kConvert, t.picture.miff8.string(), "-crop", w + "x" + h + "+0+0", "+repage",
                            t.miff8.string()}) &&
               run_program({kConvert, t.picture.miff16.string(), "-crop", w + "x" + h + "+0+0", "+repage",
                            t.miff16.string()});
    for (const auto& path : {t.picture.v8, t.picture.v16, t.picture.miff8, t.picture.miff16}) {
      std::filesystem::remove(path);
    }
    return t;
  }();
  return f;
}

// The top-left 4000 x 3000 of the picture as a layer over a white
// Background, the active layer.
std::unique_ptr<photodoc::DivuzDocument> layer_document(int depth) {
  std::unique_ptr<photodoc::DivuzDocument> picture = korvi::bench::make_picture_document(depth);
  auto doc = photodoc::DivuzDocument::create(photodoc::Mode::RGB, kLayerRows, kLayerCols, false);
  if (depth == 16 && !photodoc::convert_depth(*doc, 16)) return nullptr;
  photodoc::PixelLayer* layer = photodoc::add_empty_pixel_layer(*doc, "Layer", {}, 0);
  if (layer == nullptr) return nullptr;
  layer->alpha->fill(255);
  if (depth == 16 && !layer->has_deep_planes() && !layer->promote_to_deep()) return nullptr;
  const photodoc::PixelLayer& source = *picture->background_layer();
  for (std::size_t c = 0; c < 3; ++c) {
    layer->planes[c].copy_rect(source.planes[c], {0, 0, kLayerRows, kLayerCols}, 0, 0);
    if (depth == 16) {
      for (int y = 0; y < kLayerRows; ++y) {
        const std::uint16_t* from = source.deep_planes[c].row(y);
        std::copy(from, from + kLayerCols, layer->deep_planes[c].row(y));
      }
    }
  }
  if (depth == 16) {
    for (int y = 0; y < kLayerRows; ++y) std::fill_n(layer->deep_alpha->row(y), kLayerCols, std::uint16_t{65535});
    layer->refresh_plane_cache();
  }
  doc->active_layer = layer->id;
  return doc;
}

// One step on a fresh document per iteration; only the step is timed.
template <typename Step>
void time_step(benchmark::State& state, int depth, Step step) {
  korvi::testing::reset_peak_rss();
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<photodoc::DivuzDocument> doc = layer_document(depth);
    photodoc::History history;
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    std::string error;
    if (!doc || !step(*doc, history, doc->active_layer, &error)) state.SkipWithError(error.c_str());
    state.SetIterationTime(korvi::bench::seconds_since(start));
    state.PauseTiming();
    doc.reset();
    state.ResumeTiming();
  }
  report_memory(state, korvi::testing::peak_rss_kb());
}

void BM_Korvi_Perspective(benchmark::State& s) {
  time_step(s, static_cast<int>(s.range(0)),
            [](photodoc::DivuzDocument& doc, photodoc::History& history, std::uint64_t id, std::string* error) {
              const double corners[8] = {kCornerY[0], kCornerX[0], kCornerY[1], kCornerX[1],
                                         kCornerY[2], kCornerX[2], kCornerY[3], kCornerX[3]};
              return photodoc::geometry_ops::perspective_corners(doc, history, id, 2, corners,
                                                                 photodoc::geometry_ops::Interp::Bicubic, {}, error);
            });
}

void BM_Magick_Perspective(benchmark::State& s) {
  const bool deep = s.range(0) == 16;
  std::string points;
  const double sx[4] = {0, kLayerCols, kLayerCols, 0}, sy[4] = {0, 0, kLayerRows, kLayerRows};
  for (int i = 0; i < 4; ++i) points += num(sx[i]) + "," + num(sy[i]) + " " + num(kCornerX[i]) + "," + num(kCornerY[i]) + " ";
  korvi::bench::time_programs(s, files().magick,
                              {{kConvert, (deep ? files().miff16 : files().miff8).string(), "-virtual-pixel",
                                "transparent", "-filter", "point", "-interpolate", "catrom", "-distort", "Perspective",
                                points, (files().dir / "out.miff").string()}});
}

void BM_Vips_Mapim(benchmark::State& s) {
  const bool deep = s.range(0) == 16;
  korvi::bench::time_programs(s, files().vips,
                              {{"vips", "mapim", (deep ? files().v16 : files().v8).string(),
                                (files().dir / "out.v").string(), files().map.string(), "--interpolate", "bicubic"}});
}

void BM_Korvi_ScaleTurn(benchmark::State& s) {
  time_step(s, static_cast<int>(s.range(0)),
            [](photodoc::DivuzDocument& doc, photodoc::History& history, std::uint64_t id, std::string* error) {
              return photodoc::geometry_ops::free_transform_layer(
                  doc, history, id, {0, 0, kLayerRows, kLayerCols}, photodoc::geometry_ops::Interp::Bicubic, {},
                  error, 0, 0, kLayerCols * kScale, kLayerRows * kScale, kDegrees);
            });
}

void BM_Vips_AffineScaleTurn(benchmark::State& s) {
  const bool deep = s.range(0) == 16;
  const double rad = kDegrees * 3.14159265358979323846 / 180;
  const std::string matrix = num(kScale * std::cos(rad)) + " " + num(-kScale * std::sin(rad)) + " " +
                             num(kScale * std::sin(rad)) + " " + num(kScale * std::cos(rad));
  korvi::bench::time_programs(s, files().vips,
                              {{"vips", "affine", (deep ? files().v16 : files().v8).string(),
                                (files().dir / "out.v").string(), matrix, "--interpolate", "bicubic"}});
}

}  // namespace

#define KORVI_LAYER_TRANSFORM_BENCH(name) \
  BENCHMARK(name)->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3)

KORVI_LAYER_TRANSFORM_BENCH(BM_Korvi_Perspective);
KORVI_LAYER_TRANSFORM_BENCH(BM_Magick_Perspective);
KORVI_LAYER_TRANSFORM_BENCH(BM_Vips_Mapim);
KORVI_LAYER_TRANSFORM_BENCH(BM_Korvi_ScaleTurn);
KORVI_LAYER_TRANSFORM_BENCH(BM_Vips_AffineScaleTurn);
