// A 6000 x 4000 RGB document of 50 layers (a full background and 49 layers
// of 3000 x 2000 at scattered places, every fifth with a raster mask, in ten
// blend modes): the first full frame, a brush-sized change then a frame (told
// for the painted layer, and for every layer as a canvas may tell it), an
// opacity change then a frame, the full flatten, and `vips composite` of the
// same layers (masks baked into alpha) for comparison.

#include <benchmark/benchmark.h>

#include <cairo.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/paths.h"
#include "testing/peak_memory.h"
#include "raster-engine/compositor/layer_blend.h"
#include "raster-engine/compositor/raster_compositor.h"
#include "raster-engine/document/divuz_document.h"
#include "vector-engine/render/cairo_objects.h"

namespace {

using namespace photodoc;

constexpr std::int32_t kWidth = 6000, kHeight = 4000;
constexpr std::int32_t kLayerWidth = 3000, kLayerHeight = 2000;
constexpr int kLayers = 50;

// Ten modes; for each the libvips mode of the same formula where it has one.
constexpr std::uint8_t kModes[10] = {kBlendNormal,   kBlendMultiply,  kBlendScreen,
                                     kBlendOverlay,  kBlendDarken,    kBlendLighten,
                                     kBlendSoftLight, kBlendDifference, kBlendExclusion,
                                     kBlendLinearDodge};
// VipsBlendMode numbers: over 2, add 12, multiply 14, screen 15, overlay 16,
// darken 17, lighten 18, soft-light 22, difference 23, exclusion 24.
constexpr const char* kVipsModes[10] = {"2", "14", "15", "16", "17", "18", "22", "23", "24", "12"};

IRect layer_rect(int i) {
  const std::int32_t top = (i * 397) % (kHeight - kLayerHeight);
  const std::int32_t left = (i * 911) % (kWidth - kLayerWidth);
  return {top, left, top + kLayerHeight, left + kLayerWidth};
}

std::unique_ptr<DivuzDocument> make_document() {
  auto doc = DivuzDocument::create(Mode::RGB, kHeight, kWidth, false);
  for (int i = 1; i < kLayers; ++i) {
    const IRect r = layer_rect(i);
    auto layer = std::make_unique<PixelLayer>();
    layer->allocate_planes(r, 3, true, 0, 255);
    for (int c = 0; c < 3; ++c) {
      for (std::int32_t y = 0; y < r.height(); ++y) {
        std::uint8_t* row = layer->planes[c].row(y);
        for (std::int32_t x = 0; x < r.width(); ++x) {
          row[x] = static_cast<std::uint8_t>((x * (c + 1) + y * (3 - c) + i * 37) & 0xFF);
        }
      }
    }
    for (std::int32_t y = 0; y < r.height(); ++y) {
      std::uint8_t* row = layer->alpha->row(y);
      for (std::int32_t x = 0; x < r.width(); ++x) {
        row[x] = static_cast<std::uint8_t>(160 + ((x ^ y) & 0x5F));
      }
    }
    if (i % 5 == 0) {
      LayerMask mask;
      mask.bounds = r;
      mask.plane = Plane8::allocate(r.height(), r.width(), 0);
      for (std::int32_t y = 0; y < r.height(); ++y) {
        std::uint8_t* row = mask.plane.row(y);
        for (std::int32_t x = 0; x < r.width(); ++x) row[x] = static_cast<std::uint8_t>(x * 255 / r.width());
      }
      layer->mask = std::move(mask);
    }
    layer->blend = static_cast<LayerBlend>(kModes[i % 10]);
    layer->opacity = static_cast<std::uint8_t>(200 + i);
    std::unique_ptr<Layer> owned = std::move(layer);
    doc->layers.insert(owned, 0, -1);
  }
  return doc;
}

DivuzDocument& document() {
  static std::unique_ptr<DivuzDocument> doc = make_document();
  return *doc;
}

// A canvas showing the whole document at a quarter.
struct Canvas {
  svgscene::cairo::Surface surface{cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth / 4, kHeight / 4)};
  void draw(RasterCompositor& c, const DivuzDocument& doc) {
    const svgscene::cairo::Context cr(cairo_create(surface.get()));
    cairo_scale(cr.get(), 0.25, 0.25);
    CompositeOptions options;
    options.checkerboard = true;
    options.checker_cell = 32;
    options.nearest_sampling = false;
    c.draw(cr.get(), doc, options);
  }
};

// A compositor bound to the document that has drawn its first frame.
void first_frame(RasterCompositor& c, Canvas& canvas, const DivuzDocument& doc) {
  c.set_display_space(ColorSpace::srgb());
  c.structure_changed();
  canvas.draw(c, doc);
}

void BM_FirstFullFrame(benchmark::State& state) {
  DivuzDocument& doc = document();
  Canvas canvas;
  for (auto _ : state) {
    RasterCompositor c;
    first_frame(c, canvas, doc);
  }
}
BENCHMARK(BM_FirstFullFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// A 64-pixel dab inside one 256 x 256 tile of a layer, then a frame. The
// change is told for the painted layer, or for every layer as a canvas that
// does not know the layer tells it (each layer under the dab then converts
// its part of the tile again).
void dab_then_frame(benchmark::State& state, bool tell_every_layer) {
  DivuzDocument& doc = document();
  Canvas canvas;
  RasterCompositor c;
  first_frame(c, canvas, doc);
  auto* layer = static_cast<PixelLayer*>(doc.layers.roots[25].get());
  int step = 0;
  for (auto _ : state) {
    const std::int32_t y = 300 + (step % 4) * 8, x = 700 + (step % 5) * 8;
    ++step;
    for (int cidx = 0; cidx < 3; ++cidx) layer->planes[cidx].fill_rect({y, x, y + 64, x + 64}, static_cast<std::uint8_t>(step));
    const IRect dab{layer->bounds.top + y, layer->bounds.left + x, layer->bounds.top + y + 64,
                    layer->bounds.left + x + 64};
    if (tell_every_layer) {
      doc.layers.for_each([&](const Layer& l) { c.mark_layer_dirty(l.id, dab); });
    } else {
      c.mark_layer_dirty(layer->id, dab);
    }
    canvas.draw(c, doc);
  }
  state.counters["composite_tiles"] = static_cast<double>(c.last_frame_stats().composite_tiles);
  state.counters["layer_tiles"] = static_cast<double>(c.last_frame_stats().layer_tiles_flushed);
}

void BM_DabThenFrame(benchmark::State& state) { dab_then_frame(state, false); }
BENCHMARK(BM_DabThenFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DabEveryLayerMarkedThenFrame(benchmark::State& state) { dab_then_frame(state, true); }
BENCHMARK(BM_DabEveryLayerMarkedThenFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OpacityChangeThenFrame(benchmark::State& state) {
  DivuzDocument& doc = document();
  Canvas canvas;
  RasterCompositor c;
  first_frame(c, canvas, doc);
  Layer& layer = *doc.layers.roots[10];
  for (auto _ : state) {
    layer.opacity = static_cast<std::uint8_t>(layer.opacity == 255 ? 100 : 255);
    c.layer_props_changed();
    canvas.draw(c, doc);
  }
}
BENCHMARK(BM_OpacityChangeThenFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_FullFlatten(benchmark::State& state) {
  DivuzDocument& doc = document();
  for (auto _ : state) {
    RgbaBitmap flat = export_planes_rgba(doc);
    benchmark::DoNotOptimize(flat.pixels.data());
  }
}
BENCHMARK(BM_FullFlatten)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The same layers for libvips: straight RGBA with masks and opacity baked
// into alpha, as .v files it maps without decoding.
struct VipsInputs {
  std::filesystem::path dir;
  std::string command;
  bool ready = false;

  VipsInputs() {
    if (!std::filesystem::exists("/usr/bin/vips")) return;
    if (!platform::make_private_temp_dir("compositor-bench", &dir)) return;
    const DivuzDocument& doc = document();
    std::string files, modes, xs, ys;
    for (int i = 0; i < kLayers; ++i) {
      const auto* layer = static_cast<const PixelLayer*>(doc.layers.roots[static_cast<std::size_t>(i)].get());
      const IRect r = layer->bounds;
      std::vector<std::uint8_t> raw(static_cast<std::size_t>(r.width()) * r.height() * 4);
      for (std::int32_t y = 0; y < r.height(); ++y) {
        for (std::int32_t x = 0; x < r.width(); ++x) {
          std::uint8_t* p = &raw[(static_cast<std::size_t>(y) * r.width() + x) * 4];
          for (int c = 0; c < 3; ++c) p[c] = layer->planes[c].row(y)[x];
          std::uint32_t a = layer->alpha ? layer->alpha->row(y)[x] : 255u;
          if (layer->mask) a = (a * layer->mask->plane.row(y)[x] + 127) / 255;
          p[3] = static_cast<std::uint8_t>((a * layer->opacity + 127) / 255);
        }
      }
      const auto raw_path = dir / ("l" + std::to_string(i) + ".raw");
      const auto v_path = dir / ("l" + std::to_string(i) + ".v");
      std::ofstream(raw_path, std::ios::binary)
          .write(reinterpret_cast<const char*>(raw.data()), static_cast<std::streamsize>(raw.size()));
      const std::string load = "/usr/bin/vips rawload '" + raw_path.string() + "' '" + v_path.string() +
                               "' " + std::to_string(r.width()) + " " + std::to_string(r.height()) +
                               " 4 --interpretation srgb >/dev/null 2>&1";
      if (std::system(load.c_str()) != 0) return;
      std::filesystem::remove(raw_path);
      files += (i ? " " : "") + v_path.string();
      if (i > 0) {
        modes += std::string(i > 1 ? " " : "") + kVipsModes[i % 10];
        xs += std::string(i > 1 ? " " : "") + std::to_string(r.left);
        ys += std::string(i > 1 ? " " : "") + std::to_string(r.top);
      }
    }
    command = "/usr/bin/vips composite '" + files + "' '" + (dir / "out.v").string() + "' '" + modes +
              "' --x '" + xs + "' --y '" + ys + "' >/dev/null 2>&1";
    ready = true;
  }
  ~VipsInputs() {
    if (!dir.empty()) std::filesystem::remove_all(dir);
  }
};

void BM_VipsCompositeSameLayers(benchmark::State& state) {
  static VipsInputs inputs;
  if (!inputs.ready) {
    state.SkipWithError("vips is not installed");
    return;
  }
  for (auto _ : state) {
    if (std::system(inputs.command.c_str()) != 0) {
      state.SkipWithError("vips composite failed");
      return;
    }
  }
}
BENCHMARK(BM_VipsCompositeSameLayers)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// A one-layer 6000 x 4000 photograph shown at 100 % and 200 % in a
// 1920 x 1080 view: the first frame's time, the composite it keeps, and the
// process's peak during the frame beside the document's own plane bytes.
void BM_FirstFrameZoomedInView(benchmark::State& state) {
  const double scale = static_cast<double>(state.range(0)) / 100.0;
  static std::unique_ptr<DivuzDocument> photo = [] {
    auto doc = DivuzDocument::create(Mode::RGB, kHeight, kWidth, false);
    auto* layer = static_cast<PixelLayer*>(doc->layers.roots.front().get());
    for (int c = 0; c < 3; ++c) {
      for (std::int32_t y = 0; y < kHeight; ++y) {
        std::uint8_t* row = layer->planes[c].row(y);
        for (std::int32_t x = 0; x < kWidth; ++x) row[x] = static_cast<std::uint8_t>((x / 7 + y / 5 + c * 60) & 0xFF);
      }
    }
    return doc;
  }();
  const svgscene::cairo::Surface view{cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1920, 1080)};
  double composite_mb = 0, frame_peak_mb = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto c = std::make_unique<RasterCompositor>();
    c->set_display_space(ColorSpace::srgb());
    c->structure_changed();
    korvi::testing::reset_peak_rss();
    const long before_kb = korvi::testing::peak_rss_kb();
    state.ResumeTiming();
    {
      const svgscene::cairo::Context cr(cairo_create(view.get()));
      cairo_scale(cr.get(), scale, scale);
      cairo_translate(cr.get(), -kWidth / 3.0, -kHeight / 3.0);
      CompositeOptions options;
      options.nearest_sampling = scale > 1;
      c->draw(cr.get(), *photo, options);
    }
    state.PauseTiming();
    composite_mb = static_cast<double>(c->last_frame_stats().composite_bytes) / (1 << 20);
    frame_peak_mb = static_cast<double>(korvi::testing::peak_rss_kb() - before_kb) / 1024.0;
    c.reset();
    state.ResumeTiming();
  }
  state.counters["composite_MB"] = composite_mb;
  state.counters["frame_peak_growth_MB"] = frame_peak_mb;
  state.counters["planes_MB"] = 3.0 * kWidth * kHeight / (1 << 20);
}
BENCHMARK(BM_FirstFrameZoomedInView)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
