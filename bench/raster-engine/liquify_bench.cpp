// Liquify on a 6000 x 4000 RGB layer: committing a warped mesh (the whole
// History step through the filter driver, and the kernel alone plane by
// plane and on the three planes at once) against libvips' mapim with the same field handed over as its index image, in the same
// run; one 1500 px Forward Warp dab on a 4,000,000-node mesh; and one
// preview frame of a 2560 x 1440 view of the warped picture (the window's
// CPU renderer, one sample per view pixel, beside the picture-resolution
// render it replaced; the target is 30 frames a second). libvips is timed by its
// own evaluation time; its index image is made once, outside the timing.
// Every benchmark reports its peak resident memory.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/raster-engine/adjustment_bench.h"
#include "bench/raster-engine/remap_index.h"
#include "raster-engine/filters/apply_filter.h"
#include "raster-engine/kernels/displacement_preview.h"
#include "raster-engine/kernels/liquify_mesh_file.h"
#include "raster-engine/kernels/liquify_mesh.h"
#include "raster-engine/kernels/remap.h"
#include "testing/peak_memory.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace {

namespace lq = photodoc::liquify;
using korvi::bench::kCols;
using korvi::bench::kRows;
using korvi::bench::report_memory;

constexpr const char* kConvert = "/usr/bin/convert";

// A portrait's worth of strokes: pushes, a twirl and a bloat with large brushes.
lq::Mesh warped_mesh(int cols, int rows) {
  lq::Mesh m;
  if (!lq::mesh_alloc(cols, rows, &m, nullptr)) return m;
  const lq::Brush big{1200, 50, 100, 80};
  for (int k = 0; k < 12; ++k) {
    const float x = cols * (0.3f + 0.03f * k), y = rows * 0.4f;
    lq::apply_dab(m, {lq::kForwardWarp, x, y, 40, 15, 1}, big);
  }
  for (int k = 0; k < 8; ++k) lq::apply_dab(m, {lq::kTwirlClockwise, cols * 0.6f, rows * 0.6f, 0, 0, 1}, big);
  for (int k = 0; k < 8; ++k) lq::apply_dab(m, {lq::kBloat, cols * 0.4f, rows * 0.55f, 0, 0, 1}, big);
  return m;
}

const lq::Mesh& picture_mesh() {
  static const lq::Mesh mesh = warped_mesh(kCols, kRows);
  return mesh;
}

struct Files {
  korvi::testing::TempDir dir;
  korvi::bench::PictureFiles picture;
  std::filesystem::path index;
  bool ready = false;
};

bool write_index(const lq::Mesh& mesh, const std::filesystem::path& raw, const std::filesystem::path& v) {
  const photodoc::fast::RemapField field = lq::field_of(mesh);
  return korvi::bench::write_remap_index(
      kCols, kRows,
      [&field](float x, float y, float* dx, float* dy) {
        float sx = 0, sy = 0;
        photodoc::fast::eval_remap_field(field, x, y, &sx, &sy);
        *dx = sx - x;
        *dy = sy - y;
      },
      raw, v);
}

Files& files() {
  static Files f;
  static const bool made = [] {
    f.picture = korvi::bench::write_picture_files(f.dir.path(), kConvert);
    f.index = f.dir / "liquify_index.v";
    f.ready = f.picture.vips && write_index(picture_mesh(), f.dir / "index.raw", f.index);
    return true;
  }();
  (void)made;
  return f;
}

// OK into the pixels as the window commits it: the mesh text decoded, the
// layer's planes remapped together and the History step made.
void BM_Korvi_LiquifyCommit(benchmark::State& state) {
  photodoc::filters::FilterArgs args;
  args.strings["mesh"] = lq::mesh_to_base64(picture_mesh());
  korvi::bench::time_adjustment(
      state, 8,
      [&](photodoc::DivuzDocument& doc, photodoc::History& history, std::uint64_t id) {
        return photodoc::filters::apply_filter(doc, history, id, "liquify", args, nullptr);
      },
      1);
}

// The kernel alone, one plane after another, for comparison.
void BM_Korvi_LiquifyKernelPlaneByPlane(benchmark::State& state) {
  const lq::Mesh& mesh = picture_mesh();
  auto doc = korvi::bench::make_picture_document(8);
  const photodoc::PixelLayer& layer = *doc->background_layer();
  std::vector<photodoc::Plane8> out;
  for (int c = 0; c < 3; ++c) out.push_back(photodoc::Plane8::allocate(kRows, kCols));
  const photodoc::fast::RemapField field = lq::field_of(mesh);
  korvi::testing::reset_peak_rss();
  for (auto _ : state) {
    for (std::size_t c = 0; c < 3; ++c) {
      if (!photodoc::fast::remap_plane_u8(photodoc::fast::to_view(layer.planes[c]), photodoc::fast::to_view(out[c]),
                                          {0, 0, kRows, kCols}, field, lq::field_options(), nullptr))
        state.SkipWithError("the remap failed");
    }
  }
  report_memory(state, korvi::testing::peak_rss_kb());
}

// The same remap of the three planes from one pass of source positions.
void BM_Korvi_LiquifyKernelThreePlanes(benchmark::State& state) {
  const lq::Mesh& mesh = picture_mesh();
  auto doc = korvi::bench::make_picture_document(8);
  const photodoc::PixelLayer& layer = *doc->background_layer();
  std::vector<photodoc::Plane8> out;
  std::vector<photodoc::fast::View8> sources, destinations;
  for (std::size_t c = 0; c < 3; ++c) {
    out.push_back(photodoc::Plane8::allocate(kRows, kCols));
    sources.push_back(photodoc::fast::to_view(layer.planes[c]));
  }
  for (std::size_t c = 0; c < 3; ++c) destinations.push_back(photodoc::fast::to_view(out[c]));
  photodoc::fast::RemapPlanes planes;
  for (std::size_t c = 0; c < 3; ++c) {
    planes.src[c] = &sources[c];
    planes.dst[c] = &destinations[c];
  }
  planes.count = 3;
  korvi::testing::reset_peak_rss();
  for (auto _ : state) {
    if (!photodoc::fast::remap_u8(planes, {0, 0, kRows, kCols}, lq::field_of(mesh), lq::field_options(), nullptr))
      state.SkipWithError("the remap failed");
  }
  report_memory(state, korvi::testing::peak_rss_kb());
}

void BM_Vips_MapimLiquify(benchmark::State& state) {
  Files& f = files();
  if (!f.picture.vips) return state.SkipWithError("libvips' vips is not installed");
  korvi::bench::time_programs(state, f.ready,
                              {{"vips", "mapim", f.picture.v8.string(), (f.dir / "out.v").string(), f.index.string(),
                                "--interpolate", "bilinear"}});
}

// One 1500 px Forward Warp dab on a 2000 x 2000 mesh, one node a pixel.
void BM_Korvi_LiquifyDab(benchmark::State& state) {
  lq::Mesh mesh;
  if (!lq::mesh_alloc(2000, 2000, &mesh, nullptr)) return state.SkipWithError("no mesh");
  state.counters["nodes"] = static_cast<double>(mesh.dx.size());
  const lq::Brush brush{1500, 50, 100, 80};
  float x = 800;
  korvi::testing::reset_peak_rss();
  for (auto _ : state) {
    x += 4;
    benchmark::DoNotOptimize(lq::apply_dab(mesh, {lq::kForwardWarp, x, 1000, 4, 1, 1}, brush));
  }
  report_memory(state, korvi::testing::peak_rss_kb());
}

const std::vector<std::uint8_t>& preview_picture() {
  static const std::vector<std::uint8_t> picture = [] {
    std::vector<std::uint8_t> out(static_cast<std::size_t>(kCols) * kRows * 4);
    std::uint32_t noise = 12345;
    for (int y = 0; y < kRows; ++y)
      for (int x = 0; x < kCols; ++x) {
        std::uint8_t* p = &out[(static_cast<std::size_t>(y) * kCols + x) * 4];
        for (int c = 0; c < 3; ++c) p[c] = static_cast<std::uint8_t>(korvi::bench::picture_sample(c, y, x, noise) >> 8);
        p[3] = 255;
      }
    return out;
  }();
  return picture;
}

// The mesh's field as the window hands it to the preview, row by row.
photodoc::preview::DisplacementField preview_field() { return lq::displacement_field_of(picture_mesh()); }

// One frame of the window's preview over a 2560 x 1440 view, rendered as the
// window does, one sample per view pixel: range 0 the picture fitted, range 1
// one picture pixel per view pixel.
void BM_Korvi_LiquifyPreviewFrame(benchmark::State& state) {
  const photodoc::preview::RgbaPicture rgba{preview_picture().data(), kCols, kRows, 4 * static_cast<std::int64_t>(kCols)};
  const photodoc::preview::DisplacementField field = preview_field();
  const bool fit = state.range(0) == 0;
  const double zoom = fit ? std::min(2560.0 / kCols, 1440.0 / kRows) : 1.0;
  const photodoc::preview::ViewMapping mapping{zoom, fit ? (2560 - kCols * zoom) / 2 : -1700.0,
                                               fit ? (1440 - kRows * zoom) / 2 : -1200.0};
  std::vector<std::uint8_t> frame(static_cast<std::size_t>(2560) * 1440 * 4);
  korvi::testing::reset_peak_rss();
  for (auto _ : state) {
    if (!photodoc::preview::render_displacement_view(rgba, field, {}, mapping, {0, 0, 1440, 2560}, frame.data(),
                                                     4 * 2560, nullptr))
      state.SkipWithError("the preview failed");
  }
  state.counters["frames_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  report_memory(state, korvi::testing::peak_rss_kb());
}

// The earlier road for comparison: the picture pixels under the view
// rendered at picture resolution (at fit, the whole picture) and drawn scaled.
void BM_Korvi_LiquifyPreviewPicturePixels(benchmark::State& state) {
  const photodoc::preview::RgbaPicture rgba{preview_picture().data(), kCols, kRows, 4 * static_cast<std::int64_t>(kCols)};
  const photodoc::preview::DisplacementField field = preview_field();
  const bool fit = state.range(0) == 0;
  const photodoc::IRect visible = fit ? photodoc::IRect{0, 0, kRows, kCols} : photodoc::IRect{1200, 1700, 1200 + 1440, 1700 + 2560};
  std::vector<std::uint8_t> frame(static_cast<std::size_t>(visible.width()) * visible.height() * 4);
  korvi::testing::reset_peak_rss();
  for (auto _ : state) {
    if (!photodoc::preview::render_displacement(rgba, field, {}, visible, frame.data(), 4 * visible.width(), nullptr))
      state.SkipWithError("the preview failed");
  }
  state.counters["frames_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  report_memory(state, korvi::testing::peak_rss_kb());
}

}  // namespace

BENCHMARK(BM_Korvi_LiquifyCommit)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_Korvi_LiquifyKernelPlaneByPlane)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Korvi_LiquifyKernelThreePlanes)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Vips_MapimLiquify)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_Korvi_LiquifyDab)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(BM_Korvi_LiquifyPreviewFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_Korvi_LiquifyPreviewPicturePixels)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
