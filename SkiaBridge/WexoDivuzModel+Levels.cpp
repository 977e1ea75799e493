// Tonal commands (Invert, Levels), histograms, and the live previews that
// show a result on the canvas without touching the document: lookup tables,
// Levels clipping, blend modes and surrogate jobs.

#include <algorithm>
#include <cmath>

#include "SkiaBridge/WexoDivuzCanvas.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/interface_rects.h"
#include "raster-engine/compositor/layer_blend.h"
#include "raster-engine/compositor/preview_color_filters.h"
#include "raster-engine/compositor/raster_compositor.h"
#include "raster-engine/document/pixel_layer.h"
#include "raster-formats/tiff/flatten_planes.h"

namespace skiabridge {

namespace {

using photodoc::pixel_ops::Histogram;
using photodoc::pixel_ops::TableSet;

constexpr std::int64_t kMinPreviewPixels = 2'000'000;
constexpr std::int64_t kMaxPreviewPixels = 12'000'000;

void set_text(std::string* error, const char* text) {
  if (error) *error = text;
}

std::array<std::uint8_t, 256> identity_table() {
  std::array<std::uint8_t, 256> table{};
  for (int i = 0; i < 256; ++i) table[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
  return table;
}

// A one-layer document holding the composite of `document`, with its
// colour table and a copy of its selection; null when nothing composites.
std::unique_ptr<photodoc::DivuzDocument> make_composite_document(const photodoc::DivuzDocument& document) {
  std::vector<photodoc::Plane8> planes;
  std::optional<photodoc::Plane8> alpha;
  if (!phototiff::flatten_to_planes(document, planes, alpha) || planes.empty()) return nullptr;
  auto composite = photodoc::DivuzDocument::create(document.mode, document.height, document.width, false, document.dpi);
  if (!composite) return nullptr;
  photodoc::PixelLayer* background = composite->background_layer();
  if (!background || background->planes.size() != planes.size()) return nullptr;
  background->planes = std::move(planes);
  composite->color_table = document.color_table;
  composite->selection = document.selection.clone();
  return composite;
}

}  // namespace

bool WexoDivuzModel::rejectColorOnlyOnChannelTarget(std::string* error) const {
  if (activePaintTarget() == 0) return false;
  set_text(error, "This adjustment changes colour and cannot be applied to a mask or channel.");
  return true;
}

bool WexoDivuzModel::invertActiveLayer(std::string* error) {
  std::uint64_t layer = activePixelLayerIdOrError(error);
  if (layer == 0) return false;
  std::string engine_error;
  if (photodoc::pixel_ops::invert(*doc_, *history_, layer, &engine_error)) return true;
  set_text(error, engine_error.empty() ? "Invert failed." : engine_error.c_str());
  return false;
}

bool WexoDivuzModel::levelsWithParams(const photodoc::pixel_ops::LevelsParams& params, std::string* error) {
  std::uint64_t layer = activePixelLayerIdOrError(error);
  if (layer == 0) return false;
  std::string engine_error;
  if (photodoc::pixel_ops::levels_apply(*doc_, *history_, layer, params, &engine_error)) return true;
  set_text(error, engine_error.empty() ? "Levels failed." : engine_error.c_str());
  return false;
}

bool WexoDivuzModel::levelsWithBands(const photodoc::LevelsBand* bands, std::string* error) {
  std::uint64_t layer = activePixelLayerIdOrError(error);
  if (layer == 0) return false;
  if (doc_->mode != photodoc::Mode::RGB) {
    set_text(error, "Four-band Levels apply to RGB documents only.");
    return false;
  }
  TableSet tables;
  if (!bands || !photodoc::pixel_ops::levels_tables(bands, &tables)) {
    set_text(error, "Levels: invalid band values.");
    return false;
  }
  std::string engine_error;
  if (photodoc::pixel_ops::levels(*doc_, *history_, layer, tables, "Levels", &engine_error, -1, false)) return true;
  set_text(error, engine_error.empty() ? "Levels failed." : engine_error.c_str());
  return false;
}

std::optional<Histogram> WexoDivuzModel::histogramForChannel(std::int64_t channel, bool selectionOnly) const {
  std::uint64_t layer = activePixelLayerIdOrError(nullptr);
  if (layer == 0 || channel < INT32_MIN || channel > INT32_MAX) return std::nullopt;
  Histogram record;
  if (!photodoc::pixel_ops::histogram(*doc_, layer, static_cast<std::int32_t>(channel), selectionOnly, &record))
    return std::nullopt;
  return record;
}

std::optional<Histogram> WexoDivuzModel::compositeHistogramForChannel(std::int64_t channel, bool selectionOnly) const {
  if (!doc_ || channel < INT32_MIN || channel > INT32_MAX) return std::nullopt;
  std::unique_ptr<photodoc::DivuzDocument> composite = make_composite_document(*doc_);
  if (!composite) return std::nullopt;
  Histogram record;
  if (!photodoc::pixel_ops::histogram(*composite, composite->background_layer()->id,
                                      static_cast<std::int32_t>(channel), selectionOnly, &record))
    return std::nullopt;
  return record;
}

std::optional<std::vector<Histogram>> WexoDivuzModel::compositeHistogramsForChannels(std::int64_t first,
                                                                                     std::int64_t count,
                                                                                     bool selectionOnly) const {
  if (count <= 0 || !doc_ || first < INT32_MIN || first + count > INT32_MAX) return std::nullopt;
  std::unique_ptr<photodoc::DivuzDocument> composite = make_composite_document(*doc_);
  if (!composite) return std::nullopt;
  std::uint64_t layer = composite->background_layer()->id;
  std::vector<Histogram> records;
  for (std::int64_t channel = first; channel < first + count; ++channel) {
    Histogram record;
    if (!photodoc::pixel_ops::histogram(*composite, layer, static_cast<std::int32_t>(channel), selectionOnly, &record))
      record = Histogram{};
    records.push_back(record);
  }
  return records;
}

photodoc::RasterCompositor* WexoDivuzModel::boundCompositor() const {
  auto view = boundView_.lock();
  if (!view || !doc_ || view->divuzDocument() != doc_.get()) return nullptr;
  return view->divuzPreviewCompositor();
}

bool WexoDivuzModel::previewRestrictFlag() const {
  return doc_ && !doc_->selection.bounds.empty() &&
         !photodoc::selection_is_whole_image(doc_->selection, doc_->height, doc_->width);
}

void WexoDivuzModel::previewDidChange() {
  if (auto view = boundView_.lock()) view->divuzPreviewDidChange();
}

bool WexoDivuzModel::previewRGBLUT(const std::uint8_t* red, const std::uint8_t* green, const std::uint8_t* blue,
                                   bool restrictToSelection) {
  if (!red || !green || !blue || activePaintTarget() != 0) return false;
  std::uint64_t layer = activePixelLayerIdOrError(nullptr);
  photodoc::RasterCompositor* compositor = boundCompositor();
  if (layer == 0 || !compositor) return false;
  switch (doc_->mode) {
    case photodoc::Mode::CMYK:
    case photodoc::Mode::Lab:
      return false;
    case photodoc::Mode::RGB: {
      compositor->sync_color_transform(*doc_);
      if (compositor->document_space() != nullptr) {
        std::shared_ptr<std::array<std::uint8_t, 768>> tables = std::make_shared<std::array<std::uint8_t, 768>>();
        std::copy(red, red + 256, tables->begin());
        std::copy(green, green + 256, tables->begin() + 256);
        std::copy(blue, blue + 256, tables->begin() + 512);
        TableSet set;
        std::copy(red, red + 256, set.r);
        std::copy(green, green + 256, set.g);
        std::copy(blue, blue + 256, set.b);
        double visible[4] = {};
        if (auto view = boundView_.lock()) view->divuzVisibleDocumentRect(visible);
        auto map = [tables](std::uint8_t* r, std::uint8_t* g, std::uint8_t* b, std::size_t n) {
          const std::uint8_t* t = tables->data();
          for (std::size_t i = 0; i < n; ++i) {
            r[i] = t[r[i]];
            g[i] = t[256 + g[i]];
            b[i] = t[512 + b[i]];
          }
        };
        if (armSurrogatePreviewFor(layer, map, visible[0], visible[1], visible[2], visible[3],
                                   photodoc::pixel_ops::tables_are_identity(set)))
          return true;
      }
      break;
    }
    default:
      break;
  }
  compositor->set_preview_color_filter(layer, photodoc::mode_table_filter(red, green, blue, doc_->mode),
                                       restrictToSelection);
  previewArmed_ = true;
  previewDidChange();
  return true;
}

bool WexoDivuzModel::previewLevelsWithParams(const photodoc::pixel_ops::LevelsParams& params) {
  if (!doc_) return false;
  TableSet tables = photodoc::pixel_ops::levels_params_tables(params);
  if (usesPlaneTablePreview()) {
    std::int32_t channel = params.channel;
    if (channel < 0) channel = doc_->mode == photodoc::Mode::Lab ? 0 : -1;
    return previewPlaneLUT(tables, channel);
  }
  if (doc_->mode == photodoc::Mode::Multichannel && params.channel > 0) return false;
  if (doc_->mode == photodoc::Mode::RGB && params.channel >= 0 && params.channel <= 2) {
    std::array<std::uint8_t, 256> id = identity_table();
    const std::uint8_t* table = params.channel == 0 ? tables.r : params.channel == 1 ? tables.g
                                                                                               : tables.b;
    return previewRGBLUT(params.channel == 0 ? table : id.data(), params.channel == 1 ? table : id.data(),
                         params.channel == 2 ? table : id.data(), previewRestrictFlag());
  }
  return previewRGBLUT(tables.r, tables.g, tables.b, previewRestrictFlag());
}

bool WexoDivuzModel::previewLevelsWithBands(const photodoc::LevelsBand* bands) {
  TableSet tables;
  if (!doc_ || doc_->mode != photodoc::Mode::RGB || !bands || !photodoc::pixel_ops::levels_tables(bands, &tables))
    return false;
  return previewRGBLUT(tables.r, tables.g, tables.b, previewRestrictFlag());
}

bool WexoDivuzModel::previewLevelsClipping(std::int32_t blackThreshold, std::int32_t whiteThreshold,
                                           std::int32_t channel) {
  if (!doc_ || activePaintTarget() != 0) return false;
  std::uint64_t layer = activePixelLayerIdOrError(nullptr);
  photodoc::RasterCompositor* compositor = boundCompositor();
  if (layer == 0 || !compositor) return false;
  switch (doc_->mode) {
    case photodoc::Mode::Bitmap:
    case photodoc::Mode::Grayscale:
    case photodoc::Mode::Multichannel: {
      if (channel > 0) return false;
      std::array<std::uint8_t, 256> red{}, green{}, blue{};
      for (int v = 0; v < 256; ++v) {
        bool clipped = v <= blackThreshold || v >= whiteThreshold;
        red[v] = clipped ? 255 : static_cast<std::uint8_t>(v);
        green[v] = blue[v] = clipped ? 0 : static_cast<std::uint8_t>(v);
      }
      // The one-table modes would read only the red table: pass the three.
      compositor->set_preview_color_filter(
          layer, photodoc::mode_table_filter(red.data(), green.data(), blue.data(), photodoc::Mode::RGB),
          previewRestrictFlag());
      previewArmed_ = true;
      previewDidChange();
      return true;
    }
    case photodoc::Mode::RGB: {
      compositor->clear_previews();
      double visible[4] = {};
      if (auto view = boundView_.lock()) view->divuzVisibleDocumentRect(visible);
      auto map = [blackThreshold, whiteThreshold, channel](std::uint8_t* r, std::uint8_t* g, std::uint8_t* b,
                                                           std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) {
          bool clipped;
          if (channel >= 0 && channel <= 2) {
            int v = channel == 0 ? r[i] : channel == 1 ? g[i] : b[i];
            clipped = v <= blackThreshold || v >= whiteThreshold;
          } else {
            auto inside = [&](int v) { return v > blackThreshold && v < whiteThreshold; };
            clipped = !(inside(r[i]) && inside(g[i]) && inside(b[i]));
          }
          if (clipped) r[i] = 255, g[i] = 0, b[i] = 0;
        }
      };
      return armSurrogatePreviewFor(layer, map, visible[0], visible[1], visible[2], visible[3], false);
    }
    default:
      return false;
  }
}

bool WexoDivuzModel::previewLayer(std::uint64_t layerId, const std::string& blendKey) {
  std::uint8_t code = 0;
  photodoc::RasterCompositor* compositor = boundCompositor();
  if (layerId == 0 || !doc_ || !photodoc::blend_mode_from_key(blendKey, &code) || !compositor) return false;
  compositor->set_blend_preview(layerId, code);
  blendPreviewArmed_ = true;
  previewDidChange();
  return true;
}

void WexoDivuzModel::clearBlendPreview() {
  if (!blendPreviewArmed_) return;
  blendPreviewArmed_ = false;
  if (photodoc::RasterCompositor* compositor = boundCompositor()) {
    compositor->clear_blend_preview();
    previewDidChange();
  }
}

bool WexoDivuzModel::previewLUT(const photodoc::ColorTable& tables, std::int32_t channel) {
  if (!doc_) return false;
  if (doc_->mode == photodoc::Mode::RGB && static_cast<std::uint32_t>(channel) <= 2) {
    std::array<std::uint8_t, 256> id = identity_table();
    const std::uint8_t* table = tables.r;
    return previewRGBLUT(channel == 0 ? table : id.data(), channel == 1 ? table : id.data(),
                         channel == 2 ? table : id.data(), previewRestrictFlag());
  }
  if (doc_->mode == photodoc::Mode::Multichannel && channel >= 1) return false;
  return previewRGBLUT(tables.r, tables.g, tables.b, previewRestrictFlag());
}

bool WexoDivuzModel::usesPlaneTablePreview() const {
  return doc_ && (doc_->mode == photodoc::Mode::CMYK || doc_->mode == photodoc::Mode::Lab);
}

bool WexoDivuzModel::previewPlaneLUT(const photodoc::ColorTable& tables, std::int32_t channel) {
  std::uint64_t layer = activePixelLayerIdOrError(nullptr);
  if (layer == 0) return false;
  std::vector<std::vector<std::uint8_t>> planes;
  if (!photodoc::pixel_ops::preview_plane_lut(*doc_, layer, tables, channel, &planes)) return false;
  return previewPlaneTables(planes);
}

bool WexoDivuzModel::previewPlaneTables(const std::vector<std::vector<std::uint8_t>>& tables) {
  if (!doc_ || activePaintTarget() != 0) return false;
  std::uint64_t layer = activePixelLayerIdOrError(nullptr);
  if (layer == 0 || !boundCompositor()) return false;
  bool identity = std::all_of(tables.begin(), tables.end(), [](const auto& t) { return t.empty(); });
  double visible[4] = {};
  if (auto view = boundView_.lock()) view->divuzVisibleDocumentRect(visible);
  auto shared = std::make_shared<const std::vector<std::vector<std::uint8_t>>>(tables);
  return armSurrogateJobFor(layer, visible[0], visible[1], visible[2], visible[3], true, identity,
                            [shared](const photodoc::pixel_ops::SurrogatePreviewJob& job,
                                     std::vector<photodoc::Plane8>* out, std::string* err) {
                              return photodoc::pixel_ops::run_plane_tables_preview(*shared, job, out, err);
                            });
}

bool WexoDivuzModel::armSurrogatePreviewFor(std::uint64_t layerId, photodoc::fast::ByteRowFn map, double x, double y,
                                            double width, double height, bool identity) {
  auto shared = std::make_shared<const photodoc::fast::ByteRowFn>(std::move(map));
  return armSurrogateJobFor(layerId, x, y, width, height, false, identity,
                            [shared](const photodoc::pixel_ops::SurrogatePreviewJob& job,
                                     std::vector<photodoc::Plane8>* out, std::string* err) {
                              return photodoc::pixel_ops::run_surrogate_job(*shared, job, out, err);
                            });
}

bool WexoDivuzModel::armSurrogateJobFor(std::uint64_t layerId, double x, double y, double width, double height,
                                        bool allPlanes, bool identity, SurrogateExecute execute) {
  if (!boundCompositor() || !doc_) return false;
  if (identity) {
    clearPreview();
    return true;
  }
  std::int64_t budget = kMaxPreviewPixels;
  if (auto view = boundView_.lock()) {
    double pixels = view->divuzBackingPixels() * 1.5;
    if (pixels > 0)
      budget = static_cast<std::int64_t>(std::clamp(pixels, double(kMinPreviewPixels), double(kMaxPreviewPixels)));
  }
  photodoc::IRect rect = irect_from_interface(x, y, width, height);
  auto job = std::make_shared<photodoc::pixel_ops::SurrogatePreviewJob>();
  bool extracted = allPlanes ? photodoc::pixel_ops::arm_surrogate_job(*doc_, layerId, rect, budget, job.get())
                             : photodoc::extract_layer_rect(*doc_, layerId, rect, budget, job.get());
  if (!extracted) return false;
  if (job->rect.empty()) {
    clearPreview();
    return true;
  }
  if (!surrogateQueue_) surrogateQueue_ = std::make_unique<photodoc::pixel_ops::SurrogatePreviewQueue>();
  std::weak_ptr<WexoDivuzModel> weak = weak_from_this();
  surrogateQueue_->submit(
      job,
      [execute = std::move(execute)](const photodoc::pixel_ops::SurrogatePreviewJob& j,
                                     std::vector<photodoc::Plane8>* out, std::string* err) {
        return execute(j, out, err);
      },
      [weak, layerId](photodoc::pixel_ops::SurrogatePreviewResult& result) {
        auto model = weak.lock();
        if (!model || !model->doc_ || !result.ok) return;
        photodoc::RasterCompositor* compositor = model->boundCompositor();
        if (!compositor) return;
        std::vector<const photodoc::Plane8*> planes;
        for (const photodoc::Plane8& plane : result.planes) planes.push_back(&plane);
        const photodoc::Plane8* alpha = result.job->alpha ? &*result.job->alpha : nullptr;
        std::uint64_t before = compositor->generation();
        compositor->set_preview_planes(layerId, result.job->rect, model->doc_->mode, &model->doc_->color_table,
                                       planes, alpha);
        if (compositor->generation() == before) return;
        model->previewArmed_ = true;
        model->previewDidChange();
      });
  return true;
}

}  // namespace skiabridge
