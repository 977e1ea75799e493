// A Layer Style slider dragged on a 4000 x 3000 layer carrying a drop
// shadow, an outer glow and a bevel of size 250 and three filter effects:
// each iteration moves the shadow's distance by a pixel, as one preview
// update of the dialog, and draws the next frame at 25 %. Beside it, in the
// same run, "vips gaussblur" at σ 125 of the layer's alpha (a process: its
// start-up and file reading included). Both report peak resident memory.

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
#include "raster-engine/compositor/raster_compositor.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-engine/document/pixel_layer.h"
#include "raster-engine/filters/filter_catalog.h"
#include "testing/peak_memory.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"
#include "vector-engine/render/cairo_objects.h"

namespace {

using korvi::bench::report_memory;
using korvi::bench::seconds_since;
using korvi::bench::time_programs;
using namespace photodoc;

// Both benchmarks take their size from these constants: the layer, its alpha and the raw file for
// vips cover the same 4000 x 3000 pixels, so changing them changes the two workloads together.
constexpr std::int32_t kDragWidth = 4000, kDragHeight = 3000;
constexpr float kEffectSize = 250;

// An ellipse with soft edges, as a shape cut out of a photograph.
std::uint8_t drag_alpha(std::int32_t x, std::int32_t y) {
  // Distance from the ellipse's edge, negative inside. The vertical radius is 3000 * 0.36 = 1080
  // rows and the horizontal one 1.3 times that, 1404 columns, so the shape stays clear of the
  // layer's borders.
  const double d = std::hypot((x + 0.5 - kDragWidth / 2.0) / 1.3, y + 0.5 - kDragHeight / 2.0) - kDragHeight * 0.36;
  // The ramp is one unit wide: d = -0.5 gives 255, d = 0 gives 127 (127.5 truncated) and d = 0.5
  // gives 0.
  return static_cast<std::uint8_t>(std::clamp(0.5 - d, 0.0, 1.0) * 255.0);
}

// Three filters of the effect catalogue whose parameters are all numbers.
std::vector<FilterEffect> three_filter_effects() {
  // Takes the first matches in catalogue order, each at its default values, and returns fewer than
  // three if the catalogue has fewer.
  std::vector<FilterEffect> out;
  for (const filters::FilterSpec& spec : filters::effect_catalog()) {
    if (out.size() == 3) break;
    // A filter without parameters starts as false and is skipped too.
    bool numeric = !spec.params.empty();
    for (const auto& p : spec.params)
      numeric = numeric && (p.kind == filters::ParamKind::Integer || p.kind == filters::ParamKind::Real ||
                            p.kind == filters::ParamKind::Angle);
    if (!numeric) continue;
    FilterEffect effect;
    effect.id = spec.id;
    for (const auto& p : spec.params) effect.params[p.key] = p.def;
    out.push_back(std::move(effect));
  }
  return out;
}

void BM_Korvi_LayerStyleDragFrame(benchmark::State& state) {
  auto doc = DivuzDocument::create(Mode::RGB, kDragHeight, kDragWidth, true);
  auto owned = std::make_unique<PixelLayer>();
  // Moving the unique_ptr leaves the object at its address, so the loop can still edit the layer
  // through this pointer once the document holds it.
  PixelLayer* layer = owned.get();
  layer->allocate_planes({0, 0, kDragHeight, kDragWidth}, 3, true, 0, 0);
  for (int c = 0; c < 3; ++c)
    for (std::int32_t y = 0; y < kDragHeight; ++y) {
      std::uint8_t* row = layer->planes[static_cast<std::size_t>(c)].row(y);
      for (std::int32_t x = 0; x < kDragWidth; ++x) row[x] = static_cast<std::uint8_t>((x * (c + 1) + y * 2) & 0xFF);
    }
  for (std::int32_t y = 0; y < kDragHeight; ++y)
    for (std::int32_t x = 0; x < kDragWidth; ++x) layer->alpha->row(y)[x] = drag_alpha(x, y);
  layer->dropShadow.on = true;
  layer->dropShadow.size = kEffectSize;
  layer->outerGlow.on = true;
  layer->outerGlow.size = kEffectSize;
  layer->bevel.on = true;
  layer->bevel.size = kEffectSize;
  layer->filters = three_filter_effects();
  std::unique_ptr<Layer> as_layer = std::move(owned);
  doc->layers.insert(as_layer, 0, -1);
  const svgscene::cairo::Surface surface(
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kDragWidth / 4, kDragHeight / 4));
  RasterCompositor compositor;
  compositor.structure_changed();
  // Each frame gets a new cairo context, so the 0.25 scale never accumulates; it fits 4000 x 3000
  // onto the 1000 x 750 surface.
  const auto frame = [&] {
    const svgscene::cairo::Context cr(cairo_create(surface.get()));
    cairo_scale(cr.get(), 0.25, 0.25);
    CompositeOptions options;
    options.nearest_sampling = false;
    compositor.draw(cr.get(), *doc, options);
  };
  // The first frame is drawn untimed, so its one-off work stays out of the iterations. Resetting
  // the peak after it also leaves out the peaks of building the document.
  frame();
  korvi::testing::reset_peak_rss();
  int step = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    // Runs 6, 7, up to 24, then wraps to 5, so each update differs from the one before; ten
    // iterations cover 6 to 15.
    layer->dropShadow.distance = static_cast<float>(5 + (++step % 20));
    compositor.layer_props_changed();
    // Both notices must come between the edit and the frame. The rectangle is empty: the layer is
    // named, but its own pixels have not changed.
    compositor.mark_layer_dirty(layer->id, {});
    frame();
    state.SetIterationTime(seconds_since(start));
  }
  // A rate is divided by the measured time: ten updates in 0.5 s report 20.
  state.counters["updates_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  // Shows whether the catalogue really supplied three filters.
  state.counters["filter_effects"] = static_cast<double>(layer->filters.size());
  report_memory(state, korvi::testing::peak_rss_kb());
}

// Prepares the vips input once, from the same drag_alpha as the layer. The paths are built from
// temp, and ok stays false unless the conversion succeeds.
struct DragFiles {
  korvi::testing::TempDir temp;
  std::filesystem::path alpha, blurred;
  bool ok = false;
  DragFiles() {
    alpha = temp / "alpha.v";
    blurred = temp / "blurred.v";
    const std::filesystem::path raw = temp / "alpha.raw";
    {
      // The inner scope closes the stream, so all bytes are on disk before vips reads the file.
      std::ofstream file(raw, std::ios::binary);
      std::vector<char> row(kDragWidth);
      for (std::int32_t y = 0; y < kDragHeight; ++y) {
        for (std::int32_t x = 0; x < kDragWidth; ++x) row[static_cast<std::size_t>(x)] = static_cast<char>(drag_alpha(x, y));
        file.write(row.data(), kDragWidth);
      }
    }
    // Raw data has no header, so width, height and the single band are passed along.
    ok = korvi::testing::run_program({"vips", "rawload", raw.string(), alpha.string(), std::to_string(kDragWidth),
                                      std::to_string(kDragHeight), "1"});
    std::filesystem::remove(raw);
  }
};

void BM_Vips_GaussBlur125(benchmark::State& state) {
  // Static, so repeated calls of the benchmark reuse the files and their preparation is not part
  // of the timed command.
  static DragFiles files;
  time_programs(state, files.ok, {{"vips", "gaussblur", files.alpha.string(), files.blurred.string(), "125"}});
}

}  // namespace

// Manual time reports what SetIterationTime was given, from before the edit to the end of the
// draw.
BENCHMARK(BM_Korvi_LayerStyleDragFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_Vips_GaussBlur125)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
