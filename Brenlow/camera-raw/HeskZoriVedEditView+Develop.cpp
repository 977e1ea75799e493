#include "Brenlow/camera-raw/HeskZoriVedEditView.h"

// The develop view's decodes, preview develops, lens lookups, full
// develops, saves and snapshots: what runs on its queues and threads and
// lands back on the main queue.

#include <QColorSpace>
#include <QImageReader>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <future>
#include <mutex>

#include "Brenlow/camera-raw/HeskDevelopValues.h"
#include "Brenlow/camera-raw/HeskDevelopedExport.h"
#include "Brenlow/camera-raw/HeskScopeNanoVGView.h"
#include "SkiaBridge/camera-raw/camera_raw_framing.h"
#include "SkiaBridge/camera-raw/camera_raw_full_develop.h"
#include "SkiaBridge/camera-raw/camera_raw_preview_sources.h"
#include "SkiaBridge/raster-facade/camera_raw_documents.h"
#include "SkiaBridge/raster-facade/ofx_job.h"
#include "platform/log.h"
#include "platform/main_queue.h"
#include "platform/serial_queue.h"
#include "platform/thread_group.h"
#include "raw/develop/developed_render.h"
#include "raw/raw_engine.h"
#include "raw/tables/display_lut.h"

namespace brenlow {

namespace raw = korvi::raw;
using skiabridge::CameraRawDocuments;

namespace {

// The long edge, in pixels, of a w x h picture shown in `area` at
// `pixelsPerPoint` times the fit; 0 without a picture or an area.
int shown_edge(const QRectF& area, double pixelsPerPoint, int w, int h) {
  const HeskPreviewCamera::Frame frame{area, w, h};
  if (!frame.hasPicture() || area.width() <= 0 || area.height() <= 0) return 0;
  return int(std::ceil(frame.fitScale() * pixelsPerPoint * double(std::max(w, h)) - 1e-6));
}

// Encoded sRGB halves into an 8-bit picture for the screen.
QImage image_of(const std::vector<std::uint16_t>& halves, int w, int h) {
  QImage image(w, h, QImage::Format_RGBA8888);
  if (image.isNull()) return image;
  std::vector<std::uint8_t> rgba(std::size_t(w) * h * 4);
  raw::HeskHalfToRGBA8Dithered(halves.data(), std::size_t(w) * h, rgba.data(), w);
  for (int y = 0; y < h; ++y) std::memcpy(image.scanLine(y), rgba.data() + std::size_t(y) * w * 4, std::size_t(w) * 4);
  return image;
}

std::mutex& resolver_lock() {
  static std::mutex lock;
  return lock;
}

HeskZoriVedEditView::CachedRenderResolver& cached_render_resolver() {
  static HeskZoriVedEditView::CachedRenderResolver resolver;
  return resolver;
}

// A ready render, upright, at most 4096 pixels on the long side.
QImage read_placeholder(const std::filesystem::path& file) {
  QImageReader reader(QString::fromStdString(file.string()));
  reader.setAutoTransform(true);
  QImage image = reader.read();
  if (image.isNull()) return image;
  if (std::max(image.width(), image.height()) > 4096)
    image = image.scaled(4096, 4096, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  return image.convertToFormat(QImage::Format_RGBA8888);
}

}  // namespace

void HeskZoriVedEditView::setCachedRenderResolver(CachedRenderResolver resolver) {
  std::lock_guard<std::mutex> hold(resolver_lock());
  cached_render_resolver() = std::move(resolver);
}

void HeskZoriVedEditView::restartDecodeForBase() {
  // What is on screen stays until the new decode lands.
  haveFullRes_ = false;
  {
    std::lock_guard<std::mutex> hold(shared_->lock);
    shared_->full = nullptr;
  }
  status_ = "Developing preview…";
  startDecode();
  setNeedsRender();
}

void HeskZoriVedEditView::startDecode() {
  const std::uint64_t generation = ++shared_->decodeGeneration;
  std::shared_ptr<skiabridge::CameraRawPreviewSources> shared = shared_;
  const std::filesystem::path url = url_;
  QPointer<HeskZoriVedEditView> self(this);
  // On the main queue, only while this decode is current.
  auto post = [shared, generation, self](std::function<void(HeskZoriVedEditView&)> step) {
    platform::main_queue_post([shared, generation, self, step] {
      if (self && shared->decodeGeneration.load(std::memory_order_acquire) == generation) step(*self);
    });
  };
  auto current = [shared, generation] { return shared->decodeGeneration.load(std::memory_order_acquire) == generation; };
  CachedRenderResolver resolver;
  {
    std::lock_guard<std::mutex> hold(resolver_lock());
    resolver = cached_render_resolver();
  }
  cachedPlaceholder_ = false;
  if (resolver) {
    queue_->async([url, post, current, resolver] {
      if (!current()) return;
      const std::filesystem::path file = resolver(url);
      if (file.empty()) return;
      QImage placeholder = read_placeholder(file);
      if (placeholder.isNull()) return;
      post([placeholder](HeskZoriVedEditView& v) {
        if (!v.developed_.isNull()) return;
        v.embedded_ = placeholder;
        v.cachedPlaceholder_ = true;
        v.setNeedsRender();
      });
    });
  }
  const bool denoise = controls_.effectiveDenoise();
  decodeDenoise_ = denoise;
  queue_->async([url, post, current, shared, denoise] {
    // The embedded JPEG first, shown until a decode lands; a ready render
    // shown already wins over it.
    std::uint64_t length = 0;
    QImage embedded;
    if (std::uint8_t* bytes = korvi_raw_embedded_preview(url.c_str(), &length)) {
      embedded.loadFromData(bytes, int(std::min<std::uint64_t>(length, 1u << 30)), "JPEG");
      korvi_raw_free_bytes(bytes);
    }
    post([embedded](HeskZoriVedEditView& v) {
      if (!embedded.isNull() && v.developed_.isNull() && !v.cachedPlaceholder_) v.embedded_ = embedded;
      v.status_ = "Developing preview…";
      v.setNeedsRender();
    });
    if (!current()) return;
    if (denoise) {
      // The decoder's own processing with its noise reduction, half size
      // first; a file it cannot process takes the ordinary road.
      if (KorviRawImage* quick = korvi_raw_decode_denoised(url.c_str(), true)) {
        const std::string caption = skiabridge::camera_raw_caption(*quick);
        raw::HeskImageRef image = skiabridge::camera_raw_prepared_source(raw::HeskRawImageToSkImage(quick), url);
        korvi_raw_free_image(quick);
        if (image && current()) {
          shared->adopt(image, false);
          post([caption](HeskZoriVedEditView& v) {
            if (v.haveFullRes_) return;
            v.cameraLine_ = caption;
            v.status_ = "Developing full-res…";
            v.renderPreview();
          });
          if (!current()) return;
          KorviRawImage* decoded = korvi_raw_decode_denoised(url.c_str(), false);
          raw::HeskImageRef full = skiabridge::camera_raw_prepared_source(raw::HeskRawImageToSkImage(decoded), url);
          korvi_raw_free_image(decoded);
          if (!current()) return;
          if (full) {
            shared->adopt(full, true);
            post([width = full->width()](HeskZoriVedEditView& v) {
              v.rasterWidth_ = width;
              v.haveFullRes_ = true;
              v.status_.clear();
              v.renderPreview();
            });
          } else {
            post([](HeskZoriVedEditView& v) {
              v.status_ = "Full-res not available";
              v.setNeedsRender();
            });
          }
          return;
        }
      }
      platform::log(platform::LogLevel::Info, "",
                    "[HeskZoriVedEditView] the noise-reduced decode does not read " + url.string() +
                        " — falling back to the raw decoder");
      if (!current()) return;
    }
    bool shown = false;
    if (KorviRawImage* quick = korvi_raw_decode(url.c_str(), 1)) {
      const std::string caption = skiabridge::camera_raw_caption(*quick);
      raw::HeskImageRef image = skiabridge::camera_raw_prepared_source(raw::HeskRawImageToSkImage(quick), url);
      korvi_raw_free_image(quick);
      if (image && current()) {
        shared->adopt(image, false);
        shown = true;
        post([caption](HeskZoriVedEditView& v) {
          if (v.haveFullRes_) return;
          v.cameraLine_ = caption;
          v.status_ = "Developing full-res…";
          v.renderPreview();
        });
      }
    } else {
      post([](HeskZoriVedEditView& v) {
        v.status_ = "Developing full-res…";
        v.setNeedsRender();
      });
    }
    if (!current()) return;
    KorviRawImage* decoded = korvi_raw_decode(url.c_str(), 0);
    std::string caption = decoded ? skiabridge::camera_raw_caption(*decoded) : std::string();
    raw::HeskImageRef image = skiabridge::camera_raw_prepared_source(raw::HeskRawImageToSkImage(decoded), url);
    korvi_raw_free_image(decoded);
    if (!current()) return;
    if (!image) {
      // Not a camera file the raw decoder reads (the Camera Raw filter's
      // TIFF): the system decoder, upright by its own orientation.
      skiabridge::CameraRawSystemPicture picture;
      if (!CameraRawDocuments::isCameraRawURL(url) && CameraRawDocuments::decodeForDevelop(url, &picture))
        image = skiabridge::camera_raw_prepared_source(raw::HeskImage::make(picture.width, picture.height, std::move(picture.halves)), url);
      if (!current()) return;
    }
    if (image) {
      shared->adopt(image, true);
      post([caption, width = image->width()](HeskZoriVedEditView& v) {
        v.rasterWidth_ = width;
        v.haveFullRes_ = true;
        v.cameraLine_ = caption;
        v.status_.clear();
        v.renderPreview();
      });
    } else {
      post([shown](HeskZoriVedEditView& v) {
        v.status_ = shown ? "Full-res not available" : "Unsupported format";
        v.setNeedsRender();
        if (!shown && v.onUnreadable)
          v.onUnreadable("The camera raw file could not be read: it is damaged or of a kind the decoder does not know.");
      });
    }
  });
}

void HeskZoriVedEditView::renderPreview(bool interactive) {
  // Every change of the develop ends here: the plug-in pass follows it.
  ofx_->schedule(controls_.state().sectionsBypassed);
  const std::uint64_t generation = ++shared_->generation;
  std::shared_ptr<skiabridge::CameraRawPreviewSources> shared = shared_;
  // The table is attached on the queue: a file not parsed yet must not
  // stall the main thread, and the picture on screen stays until the new
  // develop lands.
  raw::HeskAdjustValues values = developValues(cmykDebug_, false);
  const std::string table = HeskLUTToApply(controls_.state());
  const int lutDomain = controls_.state().lutDomain;
  const bool preserve = controls_.state().preserveHighlights;
  const float straighten = controls_.state().straightenDeg;
  // Through an output profile the host's lattice comes after the
  // profile's conversion, at the paint.
  const bool forProfile = profiles_.convertsOutput();
  // Crop mode shows the whole picture under the crop's frame, and the
  // vignette follows the crop being edited rather than the picture's edge.
  const bool uncropped = mode_ == Mode::crop;
  if (uncropped) values.vigFrame = crop_.edges();
  const std::array<float, 4> crop = controls_.state().crop;
  // The preview develops at the size it is shown at, in device pixels.
  const QRectF area = currentLayout().previewRect;
  const double pixelsPerPoint = double(camera_.zoom()) * devicePixelRatioF();
  shownEdgeAsked_ = shown_edge(area, pixelsPerPoint, developedSize_.width(), developedSize_.height());
  QPointer<HeskZoriVedEditView> self(this);
  queue_->async([shared, values, table, lutDomain, preserve, interactive, generation, self, straighten, uncropped, crop,
                 area, pixelsPerPoint, forProfile] {
    // Only the newest request is worth a develop.
    if (shared->generation.load() != generation) return;
    raw::HeskAdjustValues v = values;
    skiabridge::camera_raw_attach_lut(v, table, lutDomain);
    if (shared->generation.load() != generation) return;
    skiabridge::CameraRawPreviewSources::Framed framed = shared->framed(interactive, straighten, uncropped, crop);
    raw::HeskImageRef source = std::move(framed.source), scope = std::move(framed.scope);
    const std::shared_ptr<const std::vector<float>> lut = std::move(framed.hostLUT);
    const int lutSize = framed.hostLUTSize;
    double toFull = framed.toFull;
    if (!source) return;
    // The size the preview stands for; a drag's coarse frame keeps the last.
    const QSize picture = interactive ? QSize() : QSize(source->width(), source->height());
    if (!interactive) {
      const int before = std::max(source->width(), source->height());
      const int edge = shown_edge(area, pixelsPerPoint, source->width(), source->height());
      if (edge >= 1 && edge < before) {
        source = shared->shownSource.get(source, edge);
        toFull *= double(std::max(source->width(), source->height())) / double(before);
      }
    }
    if (v.adjust[12] > 0.001f && !(v.sectionsBypassed & raw::kHeskSectionSharpening)) {
      const float scale = HeskPreviewSharpenScale(toFull);
      if (scale > 0)
        v.sharpenScale = scale;
      else
        v.adjust[12] = 0;
    }
    std::vector<std::uint16_t> halves, small;
    int w = 0, h = 0, sw = 0, sh = 0;
    if (!raw::HeskDevelopToHalfFloat(source, v, preserve, &halves, &w, &h)) return;
    QImage image = image_of(halves, w, h);
    halves.clear();
    if (lut && !image.isNull() && !forProfile)
      raw::HeskApplyDisplayLUT(image.bits(), image.width(), image.height(), std::size_t(image.bytesPerLine()),
                               lut->data(), lutSize);
    // Scope and curve histograms come from the small source.
    std::vector<float> before(64, 0.0f), after(64, 0.0f);
    std::vector<std::uint8_t> chroma;
    if (scope && raw::HeskDevelopToHalfFloat(scope, v, preserve, &small, &sw, &sh)) {
      chroma = hesk_chroma_histogram(small, sw, sh);
      raw::HeskAdjustValues plain = v;
      plain.curveOn = false;
      if (!raw::HeskDevelopHistogram(scope, plain, preserve, before.data()) ||
          !raw::HeskDevelopHistogram(scope, v, preserve, after.data()))
        before.clear(), after.clear();
    }
    platform::main_queue_post([self, image, picture, before, after, chroma, generation, uncropped, forProfile] {
      if (self) self->previewArrived(image, picture, before, after, chroma, generation, uncropped, forProfile);
    });
  });
}

void HeskZoriVedEditView::previewArrived(QImage image, QSize picture, std::vector<float> before,
                                         std::vector<float> after, std::vector<std::uint8_t> chroma,
                                         std::uint64_t generation, bool uncropped, bool forProfile) {
  // A develop overtaken by a newer request is stale.
  if (generation != shared_->generation.load() || image.isNull()) return;
  if (!picture.isEmpty())
    developedSize_ = picture;
  else if (developedSize_.isEmpty() || uncropped != developedUncropped_)
    developedSize_ = image.size();
  developed_ = std::move(image);
  developedCoarse_ = picture.isEmpty();
  developedUncropped_ = uncropped;
  developedForProfile_ = forProfile;
  crop_.previewLanded();
  if (!before.empty()) heskHostDeliverCurveHistograms(before, after);
  if (!chroma.empty() && !scopeHidden_) heskHostDeliverScopeHistogram(chroma, 256);
  setNeedsRender();
}

void HeskZoriVedEditView::refreshLensCorrection() {
  const HeskDevelopState& s = controls_.state();
  raw::HeskLensSettings settings;
  if (s.lensEnabled) {
    settings.enabled = true;
    settings.automatic = s.lensAuto;
    settings.profileName = s.lensProfileName;
    settings.distortionAmount = s.adjust[16] / 100;
    settings.vignettingAmount = s.adjust[17] / 100;
    settings.tcaAmount = s.adjust[18] / 100;
  }
  // Only a change of the lens settings asks again: the other sliders' drags
  // keep the correction and the corrected rasters.
  const auto ask = std::make_tuple(settings.enabled, settings.automatic, settings.profileName,
                                   settings.distortionAmount, settings.vignettingAmount, settings.tcaAmount);
  if (lensAsked_ && *lensAsked_ == ask) return;
  lensAsked_ = ask;
  const std::uint64_t request = ++lensRequest_;
  if (!settings.enabled) {
    std::promise<skiabridge::CameraRawLensAnswer> none;
    none.set_value({});
    {
      std::lock_guard<std::mutex> hold(shared_->lock);
      shared_->lensAnswer = none.get_future().share();
    }
    lensArrived(request, nullptr, "");
    return;
  }
  auto promise = std::make_shared<std::promise<skiabridge::CameraRawLensAnswer>>();
  {
    std::lock_guard<std::mutex> hold(shared_->lock);
    shared_->lensAnswer = promise->get_future().share();
  }
  lensBusy_ = true;
  setNeedsRender();
  QPointer<HeskZoriVedEditView> self(this);
  skiabridge::camera_raw_lens_queue().async([path = url_.string(), settings, promise, self, request] {
    skiabridge::CameraRawLensAnswer answer = skiabridge::camera_raw_look_up_lens(path, settings);
    promise->set_value(answer);
    platform::main_queue_post([self, request, answer] {
      if (self) self->lensArrived(request, answer.lens, answer.display);
    });
  });
}

void HeskZoriVedEditView::lensArrived(std::uint64_t request, std::shared_ptr<const raw::HeskLensCorrection> lens,
                                      const std::string& display) {
  // A newer lookup overtook this one.
  if (request != lensRequest_) return;
  lensBusy_ = false;
  lensDisplay_ = display;
  setNeedsRender();
  {
    std::lock_guard<std::mutex> hold(shared_->lock);
    // Unchanged when off before and after; else a new counter for the caches.
    if (!lens && !shared_->lens) return;
    shared_->lens = std::move(lens);
    ++shared_->lensKey;
  }
  renderPreview(interactive_);
}

skiabridge::CameraRawFraming HeskZoriVedEditView::heldFraming() const {
  skiabridge::CameraRawFraming framing{controls_.effectiveDenoise(), controls_.state().straightenDeg,
                                       controls_.state().crop, {}};
  std::lock_guard<std::mutex> hold(shared_->lock);
  framing.lensAnswer = shared_->lensAnswer;
  return framing;
}

void HeskZoriVedEditView::developedPixelsInEightBit(bool eightBit, std::function<void(float)> progress,
                                                    std::function<void(HeskDevelopedPixels)> completion) {
  if (!completion) return;
  const raw::HeskAdjustValues v = developValues(cmykDebug_);
  const bool preserve = controls_.state().preserveHighlights;
  const std::filesystem::path url = url_;
  const std::vector<std::uint8_t> profile = profiles_.selectedICC();
  raw::HeskOFXRender ofx;
  // Switched off or with the Look section bypassed, the plug-in does not run.
  if (ofx_->runs(controls_.state().sectionsBypassed)) {
    OFXRender render = heskHostOFXRenderBlock();
    ofx = [render, id = ofx_->identifier(), params = ofx_->params()](float* rgba, int w, int h) {
      return render(id, rgba, w, h, params);
    };
  }
  QPointer<HeskZoriVedEditView> self(this);
  auto report = [self, progress](float f) {
    if (!progress) return;
    platform::main_queue_post([self, progress, f] {
      if (self) progress(f);
    });
  };
  // Its own thread, which the quit waits for: a window closed meanwhile
  // neither waits for it nor gets it.
  raw::HeskImageRef full;
  {
    std::lock_guard<std::mutex> hold(shared_->lock);
    full = shared_->full;
  }
  const skiabridge::CameraRawFraming framing = heldFraming();
  platform::ThreadGroup::process().start([url, v, preserve, full, self, report, completion, eightBit, profile, ofx,
                                          framing] {
    const HeskDevelopedPixels out{
        skiabridge::camera_raw_develop_full(full, url, framing, v, preserve, profile, eightBit, report, ofx)};
    platform::main_queue_post([self, completion, out] {
      if (self) completion(out);
    });
  });
}

void HeskZoriVedEditView::saveDevelopedInMode(int mode) {
  if (saving_) return;
  raw::HeskImageRef full;
  {
    std::lock_guard<std::mutex> hold(shared_->lock);
    full = shared_->full;
  }
  if (!full && developed_.isNull() && embedded_.isNull()) {
    status_ = "Still decoding…";
    setNeedsRender();
    return;
  }
  saving_ = true;
  saveProgress_ = 0;
  setNeedsRender();
  const raw::HeskAdjustValues v = developValues(cmykDebug_);
  const bool preserve = controls_.state().preserveHighlights;
  const std::filesystem::path url = url_;
  const std::vector<std::uint8_t> profile = profiles_.selectedICC();
  const skiabridge::CameraRawFraming framing = heldFraming();
  QPointer<HeskZoriVedEditView> self(this);
  // Its own thread, which the quit waits for: a window closed meanwhile
  // still gets its file written.
  platform::ThreadGroup::process().start([self, mode, full, url, v, preserve, profile, framing] {
    auto report = [self](float f) {
      platform::main_queue_post([self, f] {
        if (!self) return;
        self->saveProgress_ = f;
        self->setNeedsRender();
      });
    };
    const raw::HeskImageRef image = skiabridge::camera_raw_framed_full(full, url, framing);
    const raw::HeskAdjustValues resolved = image ? raw::HeskResolveDevelopAnchors(image, v, preserve) : v;
    const std::string message = HeskSaveDeveloped(image, resolved, preserve, profile, mode, url, report);
    if (message.rfind("Saved", 0) != 0)
      platform::log(platform::LogLevel::Warn, "", "[HeskZoriVedEditView] " + message);
    platform::main_queue_post([self, message] {
      if (!self) return;
      self->saving_ = false;
      self->saveProgress_ = -1;
      self->status_ = message;
      self->setNeedsRender();
    });
  });
}

void HeskZoriVedEditView::developedSnapshotWithLongEdge(int longEdge, std::function<void(QImage)> completion) {
  if (!completion) return;
  raw::HeskImageRef full;
  {
    std::lock_guard<std::mutex> hold(shared_->lock);
    full = shared_->full;
  }
  if (longEdge <= 0 || !full) {
    completion(QImage());
    return;
  }
  const raw::HeskAdjustValues v = developValues(0);
  const bool preserve = controls_.state().preserveHighlights;
  OFXRender render;
  const bool ofxRuns = ofx_->runs(controls_.state().sectionsBypassed);
  if (ofxRuns) render = heskHostOFXRenderBlock();
  QPointer<HeskZoriVedEditView> self(this);
  ofxQueue_->async([self, full, longEdge, v, preserve, render, id = ofxRuns ? ofx_->identifier() : std::string(),
                    params = ofxRuns ? ofx_->params() : nlohmann::json(), completion] {
    const skiabridge::CameraRawSnapshot snapshot = skiabridge::camera_raw_snapshot(full, longEdge, v, preserve, render, id, params);
    QImage image;
    if (snapshot.width >= 1 && snapshot.height >= 1) {
      const int w = snapshot.width, h = snapshot.height;
      image = QImage(w, h, QImage::Format_RGBA8888);
      for (int y = 0; y < h; ++y)
        std::copy_n(snapshot.rgba.data() + std::size_t(y) * std::size_t(w) * 4, std::size_t(w) * 4, image.scanLine(y));
      image.setColorSpace(QColorSpace(QColorSpace::SRgb));
    }
    platform::main_queue_post([self, completion, image] {
      // The answer comes whether or not the view is still there.
      (void)self;
      completion(image);
    });
  });
}

}  // namespace brenlow
