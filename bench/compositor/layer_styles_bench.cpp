// Layer styles, selection outlines and live previews at full size, each
// beside the peer tool in the same run:
// - a drop shadow of size 50 plus an inner bevel on a 4000 x 4000 layer (the
//   whole style render, and its blur alone), against "vips gaussblur" of the
//   same alpha at the same σ (vips runs as a process: start-up and file
//   reading included; BM_Vips_Startup shows that share);
// - the outline trace of an 8000 x 8000 noisy selection mask against potrace
//   tracing the same bitmap;
// - a frame at 25 % of a 6000 x 4000 layer under a colour-filter preview (the
//   frame budget is 16 ms);
// - a 64-pixel dab on the 4000 x 4000 styled layer, then a frame at 25 %.
// Every benchmark reports its peak resident memory.

#include <benchmark/benchmark.h>

#include <cairo.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/raster-engine/adjustment_bench.h"
#include "raster-engine/compositor/layer_styles.h"
#include "raster-engine/compositor/raster_compositor.h"
#include "raster-engine/selection/selection_outlines.h"
#include "testing/peak_memory.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"
#include "vector-engine/render/cairo_objects.h"
#include "vector-engine/render/filters/premultiplied_kernels.h"

namespace {

using korvi::bench::report_memory;
using korvi::bench::seconds_since;
using korvi::bench::time_programs;
using namespace photodoc;

constexpr std::int32_t kStyleSize = 4000;
constexpr float kShadowSize = 50;
constexpr std::int32_t kTraceSize = 8000;
constexpr std::int32_t kPreviewWidth = 6000, kPreviewHeight = 4000;

// A layer-sized coverage plane with room for the effects: a large rounded
// shape with soft edges, as a shape layer's alpha.
AlphaImage style_source(std::int32_t margin) {
  AlphaImage a;
  a.rect = {-margin, -margin, kStyleSize + margin, kStyleSize + margin};
  a.a.assign(static_cast<std::size_t>(a.rect.width()) * a.rect.height(), 0);
  const double c = kStyleSize / 2.0, r = kStyleSize * 0.42;
  for (std::int32_t y = 0; y < kStyleSize; ++y) {
    std::uint8_t* row = a.row(y + margin) + margin;
    for (std::int32_t x = 0; x < kStyleSize; ++x) {
      const double d = std::hypot(x + 0.5 - c, (y + 0.5 - c) * 1.3) - r;
      row[x] = static_cast<std::uint8_t>(std::clamp(0.5 - d, 0.0, 1.0) * 255.0);
    }
  }
  return a;
}

const PixelLayer& styled_layer() {
  static const std::unique_ptr<PixelLayer> layer = [] {
    auto l = std::make_unique<PixelLayer>();
    l->dropShadow.on = true;
    l->dropShadow.size = kShadowSize;
    l->bevel.on = true;
    l->bevel.size = 12;
    l->bevel.technique = 1;
    return l;
  }();
  return *layer;
}

// A canvas showing a whole document at 25 %, bilinear as when zoomed out.
struct QuarterCanvas {
  svgscene::cairo::Surface surface;
  QuarterCanvas(std::int32_t width, std::int32_t height)
      : surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width / 4, height / 4)) {}
  void frame(RasterCompositor& compositor, const DivuzDocument& doc) {
    const svgscene::cairo::Context cr(cairo_create(surface.get()));
    cairo_scale(cr.get(), 0.25, 0.25);
    CompositeOptions options;
    options.nearest_sampling = false;
    compositor.draw(cr.get(), doc, options);
  }
};

// An 8000 x 8000 mask of noisy blobs: smooth waves thresholded, with grain
// along their rims, as a Color Range or Magic Wand selection of a photograph.
Plane8 noisy_mask() {
  Plane8 p = Plane8::allocate(kTraceSize, kTraceSize, 0);
  std::uint32_t noise = 99;
  for (std::int32_t y = 0; y < kTraceSize; ++y) {
    std::uint8_t* row = p.row(y);
    for (std::int32_t x = 0; x < kTraceSize; ++x) {
      noise = noise * 1664525u + 1013904223u;
      const double v = std::sin(x * 0.011) * std::cos(y * 0.013) + 0.5 * std::sin((x + y) * 0.031) +
                       (static_cast<int>(noise >> 24) - 128) / 400.0;
      row[x] = v > 0.1 ? 255 : 0;
    }
  }
  return p;
}

struct Files {
  korvi::testing::TempDir temp;
  std::filesystem::path alpha, blurred, bitmap, traced;
  bool alpha_ok = false, bitmap_ok = false;

  Files() {
    alpha = temp / "alpha.v";
    blurred = temp / "blurred.v";
    bitmap = temp / "mask.pbm";
    traced = temp / "mask.svg";
    alpha_ok = write_alpha();
    bitmap_ok = write_bitmap();
  }

  bool write_alpha() {
    const AlphaImage a = style_source(layer_style_margin(styled_layer()));
    const std::filesystem::path raw = temp / "alpha.raw";
    {
      std::ofstream file(raw, std::ios::binary);
      file.write(reinterpret_cast<const char*>(a.a.data()), static_cast<std::streamsize>(a.a.size()));
    }
    const bool made = korvi::testing::run_program({"vips", "rawload", raw.string(), alpha.string(),
                                                   std::to_string(a.rect.width()), std::to_string(a.rect.height()), "1"});
    std::filesystem::remove(raw);
    return made;
  }

  // P4: one bit a pixel, 1 black (inside), rows padded to bytes.
  bool write_bitmap() {
    const Plane8 mask = noisy_mask();
    std::ofstream file(bitmap, std::ios::binary);
    const std::string header = "P4\n" + std::to_string(kTraceSize) + " " + std::to_string(kTraceSize) + "\n";
    file.write(header.data(), static_cast<std::streamsize>(header.size()));
    std::vector<char> row((kTraceSize + 7) / 8);
    for (std::int32_t y = 0; y < kTraceSize; ++y) {
      std::fill(row.begin(), row.end(), 0);
      for (std::int32_t x = 0; x < kTraceSize; ++x) {
        if (mask.row(y)[x] >= 128) row[static_cast<std::size_t>(x / 8)] |= static_cast<char>(0x80 >> (x % 8));
      }
      file.write(row.data(), static_cast<std::streamsize>(row.size()));
    }
    return static_cast<bool>(file);
  }
};

Files& files() {
  static Files f;
  return f;
}

void BM_Korvi_DropShadow50AndBevel(benchmark::State& state) {
  const PixelLayer& layer = styled_layer();
  const AlphaImage source = style_source(layer_style_margin(layer));
  korvi::testing::reset_peak_rss();
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const LayerStyleRender render = render_layer_styles(layer, source, {0, 0, kStyleSize, kStyleSize});
    state.SetIterationTime(seconds_since(start));
    benchmark::DoNotOptimize(render.below.size());
  }
  report_memory(state, korvi::testing::peak_rss_kb());
}

// The blur part alone: σ = 50 / 3 over the same alpha.
void BM_Korvi_ShadowBlur(benchmark::State& state) {
  const AlphaImage source = style_source(layer_style_margin(styled_layer()));
  korvi::testing::reset_peak_rss();
  for (auto _ : state) {
    AlphaImage copy = source;
    const auto start = std::chrono::steady_clock::now();
    svgscene::filters::gaussian_blur(
        svgscene::filters::A8View{copy.a.data(), copy.rect.width(), copy.rect.height(), copy.rect.width()},
        kShadowSize / 3.0, kShadowSize / 3.0);
    state.SetIterationTime(seconds_since(start));
  }
  report_memory(state, korvi::testing::peak_rss_kb());
}

void BM_Vips_GaussBlurShadow(benchmark::State& state) {
  Files& f = files();
  time_programs(state, f.alpha_ok,
                {{"vips", "gaussblur", f.alpha.string(), f.blurred.string(), std::to_string(kShadowSize / 3.0)}});
}

void BM_Vips_Startup(benchmark::State& state) { time_programs(state, true, {{"vips", "--version"}}); }

void BM_Korvi_TraceNoisyMask(benchmark::State& state) {
  const Plane8 mask = noisy_mask();
  korvi::testing::reset_peak_rss();
  std::size_t corners = 0, contours = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const auto outline = trace_mask_outline(mask, 0, 0);
    state.SetIterationTime(seconds_since(start));
    contours = outline.size();
    corners = 0;
    for (const auto& c : outline) corners += c.size();
  }
  state.counters["contours"] = static_cast<double>(contours);
  state.counters["corners"] = static_cast<double>(corners);
  report_memory(state, korvi::testing::peak_rss_kb());
}

void BM_Potrace_NoisyMask(benchmark::State& state) {
  Files& f = files();
  if (!korvi::testing::program_on_path("potrace")) {
    state.SkipWithError("potrace is not installed (scripts/install-deps --bench)");
    return;
  }
  time_programs(state, f.bitmap_ok, {{"potrace", "-b", "svg", f.bitmap.string(), "-o", f.traced.string()}});
}

class Invert : public ColorFilter {
 public:
  void filter_rgba(float* p, int count) const override {
    for (int i = 0; i < count; ++i, p += 4) {
      p[0] = p[3] - p[0];
      p[1] = p[3] - p[1];
      p[2] = p[3] - p[2];
    }
  }
  void filter_argb32(Argb32* p, int count) const override {
    for (int i = 0; i < count; ++i) {
      const Argb32 v = p[i];
      const std::uint32_t a = argb_alpha(v);
      p[i] = make_argb(a, a - argb_red(v), a - argb_green(v), a - argb_blue(v));
    }
  }
};

// Each iteration changes the preview (as a dialog's slider does) and draws
// the next frame at 25 %.
void BM_Korvi_PreviewFrameQuarterZoom(benchmark::State& state) {
  auto doc = DivuzDocument::create(Mode::RGB, kPreviewHeight, kPreviewWidth, false);
  PixelLayer* layer = doc->background_layer();
  for (int c = 0; c < 3; ++c)
    for (std::int32_t y = 0; y < kPreviewHeight; ++y) {
      std::uint8_t* row = layer->planes[static_cast<std::size_t>(c)].row(y);
      for (std::int32_t x = 0; x < kPreviewWidth; ++x) row[x] = static_cast<std::uint8_t>((x * (c + 1) + y) & 0xFF);
    }
  QuarterCanvas canvas(kPreviewWidth, kPreviewHeight);
  RasterCompositor compositor;
  compositor.set_display_space(ColorSpace::srgb());
  compositor.structure_changed();
  canvas.frame(compositor, *doc);
  const ColorFilterRef invert = std::make_shared<Invert>();
  korvi::testing::reset_peak_rss();
  int step = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (++step % 2) {
      compositor.set_preview_color_filter(layer->id, invert, false);
    } else {
      compositor.clear_previews();
    }
    canvas.frame(compositor, *doc);
    state.SetIterationTime(seconds_since(start));
  }
  report_memory(state, korvi::testing::peak_rss_kb());
}

// The styled layer in a document; each iteration paints a dab, tells the
// compositor and draws the next frame at 25 %.
void BM_Korvi_DabOnStyledLayerFrame(benchmark::State& state) {
  auto doc = DivuzDocument::create(Mode::RGB, kStyleSize, kStyleSize, true);
  auto owned = std::make_unique<PixelLayer>();
  PixelLayer* layer = owned.get();
  layer->allocate_planes({0, 0, kStyleSize, kStyleSize}, 3, true, 90, 0);
  const AlphaImage shape = style_source(0);
  for (std::int32_t y = 0; y < kStyleSize; ++y) std::copy_n(shape.row(y), kStyleSize, layer->alpha->row(y));
  const PixelLayer& styled = styled_layer();
  layer->dropShadow = styled.dropShadow;
  layer->bevel = styled.bevel;
  std::unique_ptr<Layer> as_layer = std::move(owned);
  doc->layers.insert(as_layer, 0, -1);
  QuarterCanvas canvas(kStyleSize, kStyleSize);
  RasterCompositor compositor;
  compositor.structure_changed();
  canvas.frame(compositor, *doc);
  korvi::testing::reset_peak_rss();
  int step = 0;
  for (auto _ : state) {
    const std::int32_t y = 1800 + (step % 7) * 40, x = 600 + (step % 11) * 40;
    ++step;
    const IRect dab{y, x, y + 64, x + 64};
    const auto start = std::chrono::steady_clock::now();
    layer->alpha->fill_rect(dab, static_cast<std::uint8_t>(step & 1 ? 0 : 255));
    compositor.mark_layer_dirty(layer->id, dab);
    canvas.frame(compositor, *doc);
    state.SetIterationTime(seconds_since(start));
  }
  report_memory(state, korvi::testing::peak_rss_kb());
}

BENCHMARK(BM_Korvi_DropShadow50AndBevel)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Korvi_ShadowBlur)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Vips_GaussBlurShadow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Vips_Startup)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Korvi_TraceNoisyMask)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Potrace_NoisyMask)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Korvi_DabOnStyledLayerFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_Korvi_PreviewFrameQuarterZoom)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
