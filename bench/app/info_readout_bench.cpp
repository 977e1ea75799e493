// The Info palette's raster read-out: one pointer report (the colour under
// the pointer, composited through every layer there, and its columns in the
// document's mode) on a 10,000 × 8,000 16-bit CMYK document of 50 layers
// (target: under 1 ms a report).
//
// A 50-layer document of full-canvas 16-bit layers would need about 40 GB
// (each layer holds its 8-bit planes beside their 16-bit twins), more than
// this machine has. So the Background covers the canvas and the 49 layers
// above it are 2,000 × 1,600 each, all over the middle where the pointer
// moves: every report still composites all 50 layers. Reports peak resident
// memory beside the time. A program of its own: it needs the raster facade
// and the palette's model, not the interface.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "Brenlow/models/palettes/WexoInfoPaletteModel.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/colour_sampling.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "bench/raster-formats/process_timing.h"
#include "platform/main_queue.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-engine/document/pixel_layer.h"
#include "testing/peak_memory.h"

namespace brenlow {
namespace {

constexpr std::int32_t kWidth = 10000, kHeight = 8000, kLayers = 50;
constexpr std::int32_t kLayerWidth = 2000, kLayerHeight = 1600;

// Fills a plane with a gradient so no two neighbouring samples agree.
void fill_ramp(photodoc::Plane8& plane, int seed) {
  for (std::int32_t row = 0; row < plane.rows; ++row) {
    std::uint8_t* p = plane.row(row);
    for (std::int32_t col = 0; col < plane.cols; ++col) p[col] = static_cast<std::uint8_t>(row + col * 3 + seed * 17);
  }
}

std::shared_ptr<skiabridge::WexoDivuzModel> make_document(std::string* error) {
  std::unique_ptr<photodoc::DivuzDocument> doc =
      photodoc::DivuzDocument::create(photodoc::Mode::CMYK, kHeight, kWidth, false);
  if (!doc) {
    *error = "the document could not be made";
    return nullptr;
  }
  doc->depth = 16;
  if (photodoc::PixelLayer* background = doc->background_layer()) {
    for (std::size_t k = 0; k < background->planes.size(); ++k) fill_ramp(background->planes[k], static_cast<int>(k));
    if (!background->promote_to_deep()) {
      *error = "the Background's 16-bit planes could not be made";
      return nullptr;
    }
  }
  const std::int32_t top = (kHeight - kLayerHeight) / 2, left = (kWidth - kLayerWidth) / 2;
  for (int i = 1; i < kLayers; ++i) {
    auto layer = std::make_unique<photodoc::PixelLayer>();
    layer->name = "Layer " + std::to_string(i);
    layer->opacity = 200;
    if (!layer->allocate_planes(photodoc::IRect{top, left, top + kLayerHeight, left + kLayerWidth}, 4, true, 0, 96) ||
        (fill_ramp(layer->planes[static_cast<std::size_t>(i % 4)], i), !layer->promote_to_deep())) {
      *error = "layer " + std::to_string(i) + " could not be allocated";
      return nullptr;
    }
    if (doc->layers.insert(std::move(layer), 0, -1) == 0) {
      *error = "layer " + std::to_string(i) + " could not be inserted";
      return nullptr;
    }
  }
  std::shared_ptr<skiabridge::WexoDivuzModel> model = skiabridge::WexoDivuzModel::create();
  if (!model->files().finishOpen(doc, false, error)) return nullptr;
  return model;
}

void BM_InfoRasterPointerReport(benchmark::State& state) {
  platform::mark_main_thread();
  std::string error;
  std::shared_ptr<skiabridge::WexoDivuzModel> model = make_document(&error);
  if (!model || !model->hasDocument()) {
    state.SkipWithError(error.empty() ? "the document was refused" : error.c_str());
    return;
  }
  const int mode = model->mode();
  std::int64_t x = kWidth / 2 - 500, y = kHeight / 2 - 400, covered = 0;
  for (auto _ : state) {
    // The pointer moves a pixel right and down each report, inside the layers.
    x = x + 1 >= kWidth / 2 + 500 ? kWidth / 2 - 500 : x + 1;
    y = y + 1 >= kHeight / 2 + 400 ? kHeight / 2 - 400 : y + 1;
    const skiabridge::WexoDivuzSample sample = model->sampling().sampleColorAt(x, y);
    std::vector<WexoInfoColumn> columns = WexoInfoPaletteModel::colourColumns(mode, sample);
    covered += sample.channelCount > 0 ? 1 : 0;
    benchmark::DoNotOptimize(columns);
  }
  if (covered != static_cast<std::int64_t>(state.iterations())) state.SkipWithError("a report read no colour");
  korvi::bench::report_memory(state, korvi::testing::peak_rss_kb());
}
BENCHMARK(BM_InfoRasterPointerReport)->Unit(benchmark::kMicrosecond)->Iterations(2000);

}  // namespace
}  // namespace brenlow
