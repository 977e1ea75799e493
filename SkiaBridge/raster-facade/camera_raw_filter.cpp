/*
 * Lets the camera-raw window develop a pixel layer by way of a temporary TIFF, and takes the
 * result back as new pixels or as a filter effect. A write picks the layer and region, saves their
 * samples and only then records the run (layer, rectangle and road), which the two hand-back
 * methods check before they act. The layer is looked up again by its id at hand-back, since the
 * document may have changed while the window was open. The filter road writes the samples into the
 * planes under one pixel step. The effect road leaves the planes alone, puts the develop in the
 * shared cache and changes only the layer's properties.
 */
#include "SkiaBridge/raster-facade/camera_raw_filter.h"

#include <algorithm>
#include <new>

#include "SkiaBridge/raster-facade/raster_session.h"
#include "SkiaBridge/raster-facade/tonal_previews.h"
#include "SkiaBridge/raster-facade/layer_commands.h"
#include "platform/atomic_file.h"
#include "platform/set_error.h"
#include "raster-engine/adjustments/edit_scope.h"
#include "raster-colour/lcms_objects.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-engine/document/pixel_layer.h"
#include "raster-engine/history/edit_target.h"
#include "raster-engine/history/layer_props_change.h"
#include "raster-engine/history/pixel_tx.h"
#include "raster-engine/layers/layer_properties.h"
#include "raster-formats/encode/flat_image.h"
#include "raster-formats/tiff/tiff_writer.h"

namespace skiabridge {

namespace {

// Shown when the active layer resolves to no pixel layer or has no planes to read.
constexpr const char* kRasterizeFirst =
    "Camera Raw works on a pixel layer. Rasterize this layer first (Layer ▸ Rasterize ▸ Layer), then run Filter ▸ "
    "Camera Raw… again.";

// Rectangles that do not meet come out inverted, so the caller must test the result with empty():
// rows 0 to 10 against rows 20 to 30 give top 20 and bottom 10.
photodoc::IRect intersect(const photodoc::IRect& a, const photodoc::IRect& b) {
  return {std::max(a.top, b.top), std::max(a.left, b.left), std::min(a.bottom, b.bottom), std::min(a.right, b.right)};
}

// The develop only ever fills one gray plane or three colour planes, so other modes are turned
// away before a layer is looked at.
bool colour_mode(const photodoc::DivuzDocument& doc) {
  return doc.mode == photodoc::Mode::Grayscale || doc.mode == photodoc::Mode::RGB;
}

}  // namespace

// The cache is given this object's address, so the destructor must take it out again before the
// job goes away.
CameraRawFilterJob::CameraRawFilterJob(RasterSession& session) : session_(session) {
  CameraRawDevelopCache::shared().addHolder(this);
}

CameraRawFilterJob::~CameraRawFilterJob() { CameraRawDevelopCache::shared().removeHolder(this); }

// Without a document the serial is 0.
std::uint64_t CameraRawFilterJob::developDocumentSerial() const {
  const photodoc::DivuzDocument* doc = session_.divuzDocument();
  return doc ? doc->serial : 0;
}

// Asks the document's current layers on each call, so a deleted layer stops being held without any
// notice to this job.
bool CameraRawFilterJob::holdsLayer(std::uint64_t layerId) const {
  const photodoc::DivuzDocument* doc = session_.divuzDocument();
  return doc && doc->layers.find(layerId) != nullptr;
}

// Adds the document-wide and the per-layer epoch, so a rise in either one changes the result. With
// both at 0 the answer is 1.
std::uint64_t CameraRawFilterJob::layerContentEpoch(std::uint64_t layerId) const {
  // Never 0, which the cache reads as "not set yet".
  return 1 + session_.globalContentEpoch() + session_.layerContentEpoch(layerId);
}

// A zero layer id and an empty rectangle are what runInProgress() tests, so after this both
// hand-back methods refuse until a new source is written.
void CameraRawFilterJob::clearRun() {
  layer_ = 0;
  rect_ = {};
  sourceIsDocumentValues_ = false;
  targetIsEffect_ = false;
}

// Settles what a write may take, in order: document, mode, active layer, plane count, region.
// Every refusal returns 0, so `region` is only to be used after a nonzero id.
std::uint64_t CameraRawFilterJob::sourceRegion(bool wholeLayer, photodoc::IRect* region, std::string* error) const {
  if (!session_.requireDocument(error)) return 0;
  const photodoc::DivuzDocument& doc = *session_.divuzDocument();
  if (!colour_mode(doc)) {
    platform::set_error(error,
                        "Camera Raw works on RGB and Grayscale documents. Convert the image with Mode ▸ RGB Color first.");
    return 0;
  }
  // The session fills in the error here, so a 0 is passed on without a sentence of its own.
  const std::uint64_t layer_id = session_.activePixelLayerIdOrError(error);
  if (layer_id == 0) return 0;
  const photodoc::PixelLayer* layer = photodoc::pixel_ops::resolve_pixel_layer(doc, layer_id);
  if (!layer || layer->planes.empty()) return platform::set_error(error, kRasterizeFirst), 0;
  // A layer's own plane count is checked apart from the document's mode, because the copy loops
  // index either plane 0 alone or planes 0 to 2.
  if (layer->planes.size() != 1 && layer->planes.size() != 3)
    return platform::set_error(error, "Camera Raw needs a Grayscale or RGB layer."), 0;
  // For the whole layer an empty rectangle stands in for the selection, which makes the next lines
  // take the layer's bounds as they are.
  const photodoc::IRect selection = wholeLayer ? photodoc::IRect{} : doc.selection_bounds();
  if (selection.empty() && layer->bounds.empty()) return platform::set_error(error, "The layer is empty."), 0;
  *region = selection.empty() ? layer->bounds : intersect(layer->bounds, selection);
  // With a selection present this also catches a layer whose bounds are empty, as the overlap is
  // then empty too.
  if (region->empty()) return platform::set_error(error, "The selection does not touch this layer."), 0;
  return layer_id;
}

// Asks on behalf of the filter road, so a selection that misses the layer counts as a refusal here
// although the effect road would ignore it.
bool CameraRawFilterJob::canWriteSource(std::string* error) const {
  photodoc::IRect region;
  return sourceRegion(false, &region, error) != 0;
}

// The filter road: the region is cut to the selection.
bool CameraRawFilterJob::writeCameraRawFilterSourceToURL(const std::filesystem::path& url, std::string* error) {
  return writeCameraRawSourceToURL(url, false, error);
}

// The effect road: the selection is ignored, as the commit later demands a develop of the layer's
// full bounds.
bool CameraRawFilterJob::writeCameraRawEffectSourceToURL(const std::filesystem::path& url, std::string* error) {
  return writeCameraRawSourceToURL(url, true, error);
}

// Copies the region into interleaved RGB, wraps it as a TIFF and saves it. A refusal at any point
// leaves no run in progress, because the old one is dropped first and the new one is recorded
// last.
bool CameraRawFilterJob::writeCameraRawSourceToURL(const std::filesystem::path& url, bool wholeLayer,
                                                   std::string* error) {
  // Must come before targetIsEffect_ is set, since it resets that flag as well.
  clearRun();
  targetIsEffect_ = wholeLayer;
  if (!session_.requireDocument(error)) return false;
  if (url.empty()) return platform::refuse(error, "No destination path.");
  photodoc::IRect region;
  const std::uint64_t layer_id = sourceRegion(wholeLayer, &region, error);
  if (layer_id == 0) return false;
  const photodoc::PixelLayer* layer = photodoc::pixel_ops::resolve_pixel_layer(*session_.divuzDocument(), layer_id);
  const std::size_t planes = layer->planes.size();

  // The 16-bit planes are used only when they agree with the 8-bit ones; otherwise the 8-bit
  // planes are the source.
  const bool deep = layer->has_deep_planes() && layer->deep_planes_consistent();
  const std::size_t w = std::size_t(region.width()), h = std::size_t(region.height());
  std::vector<std::uint8_t> bytes8;
  std::vector<std::uint16_t> bytes16;
  try {
    // Only the buffer of the chosen depth is allocated, three samples a pixel even for a gray
    // layer.
    if (deep) {
      bytes16.resize(w * h * 3);
    } else {
      bytes8.resize(w * h * 3);
    }
  } catch (const std::bad_alloc&) {
    return platform::refuse(error, "Out of memory.");
  }
  for (std::size_t y = 0; y < h; ++y) {
    // Turns document coordinates into rows and columns of the plane: with the region's top at 40
    // and the layer's top at 25, the first row read is 15.
    const std::int32_t r = region.top + std::int32_t(y) - layer->bounds.top;
    const std::int32_t c0 = region.left - layer->bounds.left;
    for (std::size_t k = 0; k < 3; ++k) {
      // A gray layer's single plane is written to R, G and B alike, so the window gets a neutral
      // RGB picture.
      const std::size_t plane = planes == 1 ? 0 : k;
      if (deep) {
        const std::uint16_t* src = layer->deep_planes[plane].row(r) + c0;
        // Each plane fills every third sample. With w = 4, row 1 of plane 2 starts at 1 * 4 * 3 +
        // 2 = 14 and goes on with 17, 20 and 23.
        std::uint16_t* out = bytes16.data() + y * w * 3 + k;
        for (std::size_t x = 0; x < w; ++x) out[x * 3] = src[x];
      } else {
        const std::uint8_t* src = layer->planes[plane].row(r) + c0;
        std::uint8_t* out = bytes8.data() + y * w * 3 + k;
        for (std::size_t x = 0; x < w; ++x) out[x * 3] = src[x];
      }
    }
  }
  photodoc::FlatImage image;
  image.width = region.width();
  image.height = region.height();
  image.channels = 3;
  image.bits = deep ? 16 : 8;
  // The image only points at the samples, so the vectors must outlive the write below.
  image.samples = deep ? static_cast<const void*>(bytes16.data()) : static_cast<const void*>(bytes8.data());
  // A document without a positive resolution is written at 72.
  image.resolution = session_.dpi() > 0 ? session_.dpi() : 72;
  // The develop reads the values as sRGB whatever the document's profile:
  // they come back into the same document unconverted.
  image.icc = &photodoc::color::lcms::srgb_profile_bytes();
  phototiff::Bytes file;
  if (!phototiff::write_flat_tiff(image, {}, file, nullptr))
    return platform::refuse(error, "The layer could not be prepared for Camera Raw.");
  std::string why;
  // If the save fails, whether the parent folder exists decides which of the two sentences is
  // given.
  if (!platform::write_file_atomically(url, std::string_view(reinterpret_cast<const char*>(file.data()), file.size()),
                                       &why))
    return platform::refuse(error, std::filesystem::exists(url.parent_path())
                                       ? "The temporary Camera Raw file could not be written."
                                       : "The temporary Camera Raw file could not be created.");
  // Recorded only now that the file is in place, so a run in progress means there is a source to
  // develop.
  layer_ = layer_id;
  rect_ = region;
  sourceIsDocumentValues_ = true;
  return true;
}

// Changes nothing and leaves the run as it was, so the caller can refuse and the develop can be
// tried again.
bool CameraRawFilterJob::checkDevelop(const std::vector<std::uint8_t>& pixels, std::int64_t width,
                                      std::int64_t height, std::int64_t rowBytes, std::string* error) const {
  // Both roads open a history step of their own and must not do so inside another.
  if (session_.history().open) return platform::refuse(error, "A History step is already open.");
  // Rows and columns are copied one to one onto the region, without scaling, so the size must
  // match exactly.
  if (width != rect_.width() || height != rect_.height())
    return platform::refuse(
        error, "Camera Raw returned " + std::to_string(width) + " × " + std::to_string(height) +
                   " pixels but this layer needs " + std::to_string(rect_.width()) + " × " +
                   std::to_string(rect_.height()) +
                   ". The crop and straighten tools change the picture's size — reset them (⎋, or “Reset all”) and "
                   "press the button again. To keep a crop, open the file with File ▸ Open instead.");
  // Rows may be padded but not short: a develop 100 wide and 50 high needs rowBytes of at least
  // 800 and, at 800, a buffer of 40000 bytes.
  if (width < 1 || height < 1 || rowBytes < width * 8 || std::uint64_t(pixels.size()) < std::uint64_t(height * rowBytes))
    return platform::refuse(error, "The develop came back short.");
  return true;
}

// Runs over the develop twice: first to see whether any sample differs, then, inside a history
// step, to write it.
bool CameraRawFilterJob::applyCameraRawFilterPixels(const std::vector<std::uint8_t>& pixels, std::int64_t width,
                                                    std::int64_t height, std::int64_t rowBytes, std::string* error) {
  if (!session_.requireDocument(error)) return false;
  if (!runInProgress()) return platform::refuse(error, "There is no Camera Raw filter in progress.");
  // The run is kept, so commitCameraRawEffectPixels can still take this develop.
  if (targetIsEffect_) return platform::refuse(error, "This Camera Raw develop belongs to the non-destructive filter.");
  if (!checkDevelop(pixels, width, height, rowBytes, error)) return false;
  photodoc::History& history = session_.history();
  photodoc::DivuzDocument& doc = *session_.divuzDocument();
  photodoc::PixelLayer* layer = photodoc::pixel_ops::resolve_pixel_layer(doc, layer_);
  // The layer may have been deleted, moved or shrunk since the write. The row and column offsets
  // below rely on the region still lying inside its bounds.
  if (!layer || layer->planes.empty() || !layer->bounds.contains(rect_))
    return platform::refuse(error, "The layer Camera Raw was opened on is no longer there.");
  const std::size_t planes = layer->planes.size();
  if (planes != 1 && planes != 3) return platform::refuse(error, "Camera Raw needs a Grayscale or RGB layer.");

  session_.tonal().clearPreview();
  const bool deep = layer->has_deep_planes() && layer->deep_planes_consistent();
  const std::int32_t c0 = rect_.left - layer->bounds.left;
  // The values plane k takes in row y: the samples as they are, or their
  // mean on a gray layer. Little-endian samples R, G, B, A.
  std::vector<std::uint16_t> values(static_cast<std::size_t>(width));
  // Fills the shared `values` buffer, so each row must be used before the next call overwrites it.
  // The + 1 rounds the gray mean to the nearest value: 100, 101 and 101 give 303 / 3 = 101.
  const auto developed_row = [&](std::int64_t y, std::size_t k) {
    const std::uint8_t* src = pixels.data() + std::size_t(y * rowBytes);
    const auto sample = [src](std::int64_t x, std::size_t c) {
      const std::uint8_t* at = src + x * 8 + c * 2;
      return std::uint32_t(at[0] | (at[1] << 8));
    };
    for (std::int64_t x = 0; x < width; ++x)
      values[std::size_t(x)] = planes == 3 ? std::uint16_t(sample(x, k))
                                           : std::uint16_t((sample(x, 0) + sample(x, 1) + sample(x, 2) + 1) / 3);
  };
  // A develop that gives the layer back as it is (OK with every control at
  // rest) leaves no step and no edited mark.
  bool changes = false;
  // Stops at the first sample that differs. A deep layer is compared on all 16 bits, another on
  // the high byte only: 51400 (0xC8C8) counts as unchanged where the plane holds 200.
  for (std::int64_t y = 0; y < height && !changes; ++y) {
    const std::int32_t r = rect_.top + std::int32_t(y) - layer->bounds.top;
    for (std::size_t k = 0; k < planes && !changes; ++k) {
      developed_row(y, k);
      const std::uint8_t* in8 = layer->planes[k].row(r) + c0;
      const std::uint16_t* in16 = deep ? layer->deep_planes[k].row(r) + c0 : nullptr;
      for (std::int64_t x = 0; x < width && !changes; ++x) {
        const std::uint16_t v = values[std::size_t(x)];
        changes = in16 ? in16[x] != v : in8[x] != std::uint8_t(v >> 8);
      }
    }
  }
  // Nothing to write is still a success, and the run ends just as it does after a real change.
  if (!changes) {
    clearRun();
    return true;
  }
  // When the step does not open, the planes are untouched and the run stays.
  photodoc::PixelTx tx(history, doc, "Camera Raw", error);
  if (!tx.is_open()) return false;
  // Every colour plane's rectangle is announced to the step before the first sample is written.
  for (std::size_t k = 0; k < planes; ++k)
    tx.touch_plane_rect(layer_, photodoc::make_edit_target(photodoc::kColourPlaneTarget, std::int32_t(k)), rect_);
  for (std::int64_t y = 0; y < height; ++y) {
    const std::int32_t r = rect_.top + std::int32_t(y) - layer->bounds.top;
    for (std::size_t k = 0; k < planes; ++k) {
      developed_row(y, k);
      std::uint8_t* out8 = layer->planes[k].row(r) + c0;
      std::uint16_t* out16 = deep ? layer->deep_planes[k].row(r) + c0 : nullptr;
      for (std::int64_t x = 0; x < width; ++x) {
        const std::uint16_t v = values[std::size_t(x)];
        // The 8-bit plane is written at either depth, so on a deep layer both twins hold the same
        // picture.
        out8[x] = std::uint8_t(v >> 8);
        if (out16) out16[x] = v;
      }
    }
  }
  if (deep) tx.deep_written = true;
  // Needs layer_ and rect_, so the run may be cleared only after this and the commit.
  tx.mark_dirty(layer_, rect_);
  tx.commit();
  clearRun();
  return true;
}

// Builds 8-bit planes from the develop, caches them under the document, the layer and a hash of
// the settings, then stores those same settings on the layer in one properties step.
bool CameraRawFilterJob::commitCameraRawEffectPixels(const std::vector<std::uint8_t>& pixels, std::int64_t width,
                                                     std::int64_t height, std::int64_t rowBytes,
                                                     const std::map<std::string, double>& settings,
                                                     std::string* error) {
  if (!session_.requireDocument(error)) return false;
  if (!runInProgress() || !targetIsEffect_) return platform::refuse(error, "There is no Camera Raw filter in progress.");
  if (!checkDevelop(pixels, width, height, rowBytes, error)) return false;
  photodoc::DivuzDocument& doc = *session_.divuzDocument();
  const photodoc::PixelLayer* layer = photodoc::pixel_ops::resolve_pixel_layer(doc, layer_);
  // Stricter than the filter road: the cached planes stand for the whole layer, so its bounds must
  // be exactly those that were written.
  if (!layer || layer->planes.empty() || !(layer->bounds == rect_))
    return platform::refuse(error, "The layer Camera Raw was opened on is no longer there.");
  const std::size_t count = layer->planes.size();
  if (count != 1 && count != 3) return platform::refuse(error, "Camera Raw needs a Grayscale or RGB layer.");

  std::vector<photodoc::Plane8> planes;
  for (std::size_t k = 0; k < count; ++k) {
    // Allocated before the cache or the layer is touched, so running out of memory changes
    // neither.
    planes.push_back(photodoc::Plane8::allocate(std::int32_t(height), std::int32_t(width), 0));
    if (!planes.back().has_data()) return platform::refuse(error, "Out of memory.");
  }
  for (std::int64_t y = 0; y < height; ++y) {
    const std::uint8_t* src = pixels.data() + std::size_t(y * rowBytes);
    for (std::int64_t x = 0; x < width; ++x) {
      const std::uint8_t* at = src + x * 8;
      const std::uint32_t r = at[0] | (at[1] << 8), g = at[2] | (at[3] << 8), b = at[4] | (at[5] << 8);
      if (count == 3) {
        planes[0].row(std::int32_t(y))[x] = std::uint8_t(r >> 8);
        planes[1].row(std::int32_t(y))[x] = std::uint8_t(g >> 8);
        planes[2].row(std::int32_t(y))[x] = std::uint8_t(b >> 8);
      } else {
        // Mean and cut to 8 bits in one division, as 768 is 3 * 256: three samples of 51400 give
        // 154201 / 768 = 200, the same value the filter road gets.
        planes[0].row(std::int32_t(y))[x] = std::uint8_t((r + g + b + 1) / 768);
      }
    }
  }
  std::map<std::string, double> params;
  for (const auto& [key, value] : settings)
    if (!key.empty()) params[key] = value;
  if (params.empty()) params["cr.v"] = 1;
  // Hashed from the very map the effect will hold, after empty keys are dropped and the default is
  // added, so the cached develop and the stored settings agree.
  const std::uint64_t hash = camera_raw_settings_hash(params);
  const std::uint64_t layerId = layer_;
  // Until the step has run, the develop matches the layer whatever its epoch.
  CameraRawDevelopCache::shared().store(doc.serial, layerId, hash, 0, std::move(planes));

  session_.tonal().clearPreview();
  photodoc::LayerProps props = photodoc::layer_props_of(*layer);
  // Only the first such effect is looked for, the same one activeLayerCameraRawEffectSettings()
  // reads.
  auto effect = std::find_if(props.filters.begin(), props.filters.end(),
                             [](const photodoc::FilterEffect& f) { return f.id == "host:camera-raw"; });
  // A second develop replaces the settings in place, so the effect keeps its position in the list,
  // and it is switched on if it was off.
  if (effect != props.filters.end()) {
    effect->params = params;
    // The limit of 32 applies only to adding: a full list that already has a Camera Raw effect can
    // still be developed again.
    effect->on = true;
  } else if (props.filters.size() >= 32) {
    // The develop is already cached, so it is tied to the layer's present epoch before the refusal
    // rather than left matching any epoch.
    CameraRawDevelopCache::shared().set_epoch(doc.serial, layerId, hash, layerContentEpoch(layerId));
    return platform::refuse(error, "This layer already carries the maximum number of filter effects.");
  } else {
    photodoc::FilterEffect added;
    added.id = "host:camera-raw";
    added.params = params;
    props.filters.push_back(std::move(added));
  }
  std::string engine;
  const bool done =
      photodoc::layer_ops::set_layer_props(doc, session_.history(), layerId, props, "Camera Raw Filter", &engine);
  // Read after the step, which may itself move the epoch; a number taken earlier could already be
  // out of date.
  CameraRawDevelopCache::shared().set_epoch(doc.serial, layerId, hash, layerContentEpoch(layerId));
  clearRun();
  if (done) return true;
  // The engine's own sentence is preferred, with a general one for when it gave none.
  return platform::refuse(error, engine.empty() ? "The Camera Raw filter could not be added to this layer." : engine);
}

// Gives the settings even when the effect is switched off, as `on` is not tested. None means no
// document, no active layer or no such effect.
std::optional<std::map<std::string, double>> CameraRawFilterJob::activeLayerCameraRawEffectSettings() const {
  const photodoc::DivuzDocument* doc = session_.divuzDocument();
  const photodoc::Layer* layer = doc ? doc->layers.find(session_.layers().activeLayerId()) : nullptr;
  if (!layer) return std::nullopt;
  for (const photodoc::FilterEffect& f : layer->filters)
    if (f.id == "host:camera-raw") return f.params;
  return std::nullopt;
}

}  // namespace skiabridge
