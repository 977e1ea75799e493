/*
 * Decodes one camera raw picture in stages and develops it for a preview, a pixel readout, an
 * export, a saved file or a plug-in snapshot. The calls come from the owner's thread; heavy work
 * goes to a serial queue, a plug-in queue, a lens queue or a thread of its own, and answers come
 * back through the main queue. Rasters, lens, display lattice and counters sit in one shared block
 * that queued jobs hold too, so a job can outlast the session. Raising a counter makes older
 * decodes or previews stale, while a weak alive mark guards steps that touch the session. A
 * preview needs a decode that has landed, and the probe and export paths take the full raster.
 */
#include "SkiaBridge/camera-raw/camera_raw_develop_session.h"

#include <algorithm>
#include <cmath>
#include <future>
#include <mutex>
#include <numbers>

#include "SkiaBridge/camera-raw/camera_raw_preview_sources.h"
#include "SkiaBridge/raster-facade/camera_raw_documents.h"
#include "platform/log.h"
#include "platform/main_queue.h"
#include "platform/serial_queue.h"
#include "platform/thread_group.h"
#include "raw/develop/developed_render.h"
#include "raw/tables/display_lut.h"

namespace skiabridge {

namespace raw = korvi::raw;

namespace {

// While a point is dragged the preview develops at the size it is shown
// at (in steps of 256, 512 to 1024): the frame then costs what the screen
// shows, not what the 4096-pixel preview holds, and a large window gets a
// coarse frame that the release develops finely.
constexpr int kDragEdgeStep = 256;
constexpr int kDragEdgeMin = 512;
constexpr int kDragEdgeMax = 1024;

// Sent only when neither the half-size nor the full decode gave a picture; the other failures send
// an empty second text.
constexpr const char* kUnreadable =
    "The camera raw file could not be read: it is damaged or of a kind the decoder does not know.";

// Encoded sRGB halves into 8-bit RGBA rows for the screen.
std::vector<std::uint8_t> rgba_of(const std::vector<std::uint16_t>& halves, int w, int h) {
  std::vector<std::uint8_t> rgba(std::size_t(w) * h * 4);
  raw::HeskHalfToRGBA8Dithered(halves.data(), std::size_t(w) * h, rgba.data(), w);
  return rgba;
}

}  // namespace

// Ratio of the developed raster's size to the full picture's, kept within 0.01 to 1. A 1024-pixel
// develop of a 4096-pixel picture gives 0.25. Zero, a negative ratio and NaN all fail the first
// test and return 0, which requestPreview reads as sharpening off.
float CameraRawDevelopSession::sharpenScale(double developedOverFull) {
  if (!(developedOverFull > 0)) return 0;
  if (developedOverFull > 1) return 1;
  return developedOverFull < 0.01 ? 0.01f : float(developedOverFull);
}

// Long edge, in device pixels, that the fitted picture covers on screen; 0 when the picture or the
// area has no size. A 6000 by 4000 picture in a 1000 by 800 point area at 2 pixels per point fits
// at min(1/6, 1/5) * 0.96 = 0.16, so the edge is 0.16 * 2 * 6000 = 1920.
int CameraRawDevelopSession::shownEdge(double areaWidth, double areaHeight, double pixelsPerPoint, int w, int h) {
  if (w <= 0 || h <= 0 || areaWidth <= 0 || areaHeight <= 0) return 0;
  // The fit leaves a margin of 4 % about the picture.
  const double fit = std::min(areaWidth / w, areaHeight / h) * 0.96;
  // The small subtraction keeps floating-point noise just above a whole number from being rounded
  // up to one pixel more, which would ask for a raster of another size.
  return int(std::ceil(fit * pixelsPerPoint * double(std::max(w, h)) - 1e-6));
}

CameraRawDevelopSession::CameraRawDevelopSession(std::filesystem::path url, Pictures pictures,
                                                 CameraRawDevelopListener& listener)
    : url_(std::move(url)),
      pictures_(std::move(pictures)),
      listener_(listener),
      shared_(std::make_shared<CameraRawPreviewSources>()),
      queue_(std::make_unique<platform::SerialQueue>("camera-raw develop view")),
      pluginQueue_(std::make_unique<platform::SerialQueue>("hesk.rawedit.ofx")) {
  install_camera_raw_orientation_hook();
}

// Both counters are raised before the queues are let go, so a queued job that tests its counter
// finds itself overtaken and returns without decoding or developing.
CameraRawDevelopSession::~CameraRawDevelopSession() {
  closePluginQueue();
  queue_.reset();
}

// Also makes the previews and decodes in flight stale. The plug-in queue is not made again, so no
// snapshot that has a raster to render may be asked for after this.
void CameraRawDevelopSession::closePluginQueue() {
  shared_->generation.fetch_add(1);
  shared_->decodeGeneration.fetch_add(1);
  pluginQueue_.reset();
}

std::uint64_t CameraRawDevelopSession::decodeGeneration() const { return shared_->decodeGeneration.load(); }

// The flag and the old full raster are dropped before the new decode starts. Otherwise the new
// quick decode would be turned away as late, and full() would go on handing out the raster of the
// previous decode.
void CameraRawDevelopSession::restartDecode(const CachedRenderResolver& resolver, bool denoise) {
  haveFullRes_ = false;
  {
    std::lock_guard<std::mutex> hold(shared_->lock);
    shared_->full = nullptr;
  }
  startDecode(resolver, denoise);
}

// Queues up to two jobs: the ready render, if a resolver is given, then the decode proper. The
// listener can hear in turn of a placeholder, the embedded JPEG, the half-size raster and the full
// one. Raising the counter here is what retires a decode started earlier.
void CameraRawDevelopSession::startDecode(const CachedRenderResolver& resolver, bool denoise) {
  const std::uint64_t generation = ++shared_->decodeGeneration;
  std::shared_ptr<CameraRawPreviewSources> shared = shared_;
  const std::filesystem::path url = url_;
  std::weak_ptr<Alive> alive = alive_;
  // On the main queue, only while this decode is current.
  auto post = [shared, generation, alive, this](std::function<void(CameraRawDevelopSession&)> step) {
    // The test runs on the main queue, right before the step, because the session may go away or
    // start another decode between posting and running. The captured session pointer is not
    // touched until the alive mark has been found.
    platform::main_queue_post([shared, generation, alive, step, this] {
      if (alive.lock() && shared->decodeGeneration.load(std::memory_order_acquire) == generation) step(*this);
    });
  };
  // Asked on the worker between the costly stages. It reads the shared block and not the session,
  // so it stays valid while the session is being destroyed.
  auto current = [shared, generation] { return shared->decodeGeneration.load(std::memory_order_acquire) == generation; };
  const Pictures& pictures = pictures_;
  if (resolver) {
    queue_->async([url, post, current, resolver, read = pictures.readRender] {
      if (!current()) return;
      const std::filesystem::path file = resolver(url);
      if (file.empty() || !read) return;
      std::any placeholder = read(file);
      if (!placeholder.has_value()) return;
      post([placeholder](CameraRawDevelopSession& s) { s.listener_.developPlaceholderArrived(placeholder); });
    });
  }
  decodeDenoise_ = denoise;
  // The caption and the full raster's width land with the raster; a quick
  // decode is late once the full raster is there.
  auto quickLanded = [post](std::string caption) {
    post([caption](CameraRawDevelopSession& s) {
      if (s.haveFullRes_) return;
      s.cameraLine_ = caption;
      s.listener_.developDecoded(false);
    });
  };
  auto fullLanded = [post](int width, std::optional<std::string> caption) {
    post([width, caption](CameraRawDevelopSession& s) {
      s.rasterWidth_ = width;
      s.haveFullRes_ = true;
      // Without a caption the line set by the quick decode stays; the noise-reduced road relies on
      // this, since its two decodes are of the same file.
      if (caption) s.cameraLine_ = *caption;
      s.listener_.developDecoded(true);
    });
  };
  auto failed = [post](std::string status, std::string unreadable) {
    post([status, unreadable](CameraRawDevelopSession& s) { s.listener_.developDecodeFailed(status, unreadable); });
  };
  queue_->async([url, post, current, shared, denoise, decodeJPEG = pictures.decodeJPEG, quickLanded, fullLanded,
                 failed] {
    // The embedded JPEG first, shown until a decode lands; a ready render
    // shown already wins over it.
    std::uint64_t length = 0;
    std::any embedded;
    if (std::uint8_t* bytes = korvi_raw_embedded_preview(url.c_str(), &length)) {
      // The length is capped at 2^30 bytes before it is narrowed to size_t. The bytes are freed
      // right after, so what decodeJPEG returns must not point into them.
      if (decodeJPEG) embedded = decodeJPEG(bytes, std::size_t(std::min<std::uint64_t>(length, 1u << 30)));
      korvi_raw_free_bytes(bytes);
    }
    // Posted even when the file holds no preview or no JPEG reader was given; the listener then
    // gets an empty value.
    post([embedded](CameraRawDevelopSession& s) { s.listener_.developEmbeddedArrived(embedded); });
    if (!current()) return;
    if (denoise) {
      // The decoder's own processing with its noise reduction, half size
      // first; a file it cannot process takes the ordinary road.
      if (KorviRawImage* quick = korvi_raw_decode_denoised(url.c_str(), true)) {
        const std::string caption = camera_raw_caption(*quick);
        // The caption and the raster are both taken before the decoder's image is freed, and the
        // raster is used long after that.
        raw::HeskImageRef image = camera_raw_prepared_source(raw::HeskRawImageToSkImage(quick), url);
        korvi_raw_free_image(quick);
        if (image && current()) {
          // The raster is adopted on this thread before the news is posted, so a preview the
          // listener requests on hearing it already finds a source.
          shared->adopt(image, false);
          quickLanded(caption);
          if (!current()) return;
          KorviRawImage* decoded = korvi_raw_decode_denoised(url.c_str(), false);
          raw::HeskImageRef full = camera_raw_prepared_source(raw::HeskRawImageToSkImage(decoded), url);
          korvi_raw_free_image(decoded);
          if (!current()) return;
          if (full) {
            shared->adopt(full, true);
            fullLanded(full->width(), std::nullopt);
          } else {
            // The half-size raster stays in use here: once the noise-reduced road has shown a
            // picture, a failure of its full decode does not lead to the ordinary road.
            failed("Full-res not available", "");
          }
          return;
        }
      }
      platform::log(platform::LogLevel::Info, "",
                    "[HeskZoriVedEditView] the noise-reduced decode does not read " + url.string() +
                        " — falling back to the raw decoder");
      if (!current()) return;
    }
    // Chooses the closing message: with a half-size picture up only the full resolution is
    // missing, without one the format counts as unsupported.
    bool shown = false;
    if (KorviRawImage* quick = korvi_raw_decode(url.c_str(), 1)) {
      const std::string caption = camera_raw_caption(*quick);
      raw::HeskImageRef image = camera_raw_prepared_source(raw::HeskRawImageToSkImage(quick), url);
      korvi_raw_free_image(quick);
      if (image && current()) {
        shared->adopt(image, false);
        shown = true;
        quickLanded(caption);
      }
    } else {
      // A status and not the end of the decode: the empty second text goes with it, and the full
      // decode below is still tried.
      post([](CameraRawDevelopSession& s) { s.listener_.developDecodeFailed("Developing full-res…", ""); });
    }
    if (!current()) return;
    KorviRawImage* decoded = korvi_raw_decode(url.c_str(), 0);
    // Empty when the raw decoder gives nothing. A picture from the system decoder then lands with
    // this empty caption, which replaces the one shown before.
    std::string caption = decoded ? camera_raw_caption(*decoded) : std::string();
    raw::HeskImageRef image = camera_raw_prepared_source(raw::HeskRawImageToSkImage(decoded), url);
    korvi_raw_free_image(decoded);
    if (!current()) return;
    if (!image) {
      // Not a camera file the raw decoder reads (the Camera Raw filter's
      // TIFF): the system decoder, upright by its own orientation.
      CameraRawSystemPicture picture;
      if (!CameraRawDocuments::isCameraRawURL(url) && CameraRawDocuments::decodeForDevelop(url, &picture))
        image = camera_raw_prepared_source(
            raw::HeskImage::make(picture.width, picture.height, std::move(picture.halves)), url);
      if (!current()) return;
    }
    if (image) {
      shared->adopt(image, true);
      fullLanded(image->width(), caption);
    } else {
      failed(shown ? "Full-res not available" : "Unsupported format", shown ? "" : kUnreadable);
    }
  });
}

// Rounds up to the next step and then clamps: 700 gives 3 * 256 = 768, 300 gives 512, and 1500
// gives 1536, cut to 1024. Small changes of the window mostly stay within one step and so keep the
// same edge.
void CameraRawDevelopSession::setShownSide(double devicePixels) {
  shared_->dragEdge.store(
      std::clamp(int(std::ceil(devicePixels / kDragEdgeStep)) * kDragEdgeStep, kDragEdgeMin, kDragEdgeMax));
}

// Raises the counter and queues a develop of a copy of the request. The listener gets one answer
// at most: an overtaken request, a missing source or a failed develop ends without a word, so a
// request made before a raster has landed has to be repeated once developDecoded comes.
void CameraRawDevelopSession::requestPreview(const CameraRawPreviewRequest& request) {
  const std::uint64_t generation = ++shared_->generation;
  std::shared_ptr<CameraRawPreviewSources> shared = shared_;
  std::weak_ptr<Alive> alive = alive_;
  queue_->async([shared, request, generation, alive, this, fromRGBA = pictures_.fromRGBA,
                 chromaOf = pictures_.chroma] {
    // Only the newest request is worth a develop.
    if (shared->generation.load() != generation) return;
    raw::HeskAdjustValues v = request.values;
    camera_raw_attach_lut(v, request.table, request.lutDomain);
    // Tested again because attaching the table takes time in which a slider may have moved on.
    if (shared->generation.load() != generation) return;
    CameraRawPreviewSources::Framed framed =
        shared->framed(request.interactive, request.straighten, request.uncropped, request.crop);
    raw::HeskImageRef source = std::move(framed.source), scope = std::move(framed.scope);
    // Holding the lattice by shared pointer keeps it whole for this develop even if
    // setHostDisplayLUT replaces it meanwhile.
    const std::shared_ptr<const std::vector<float>> lut = std::move(framed.hostLUT);
    const int lutSize = framed.hostLUTSize;
    double toFull = framed.toFull;
    if (!source) return;
    CameraRawPreview out;
    out.uncropped = request.uncropped;
    out.forProfile = request.forProfile;
    // The size the preview stands for; a drag's coarse frame keeps the last.
    if (!request.interactive) {
      // Taken before the shrink below, so the listener learns the size of the framed picture and
      // not that of the raster made for the screen.
      out.pictureWidth = source->width(), out.pictureHeight = source->height();
      const int before = std::max(source->width(), source->height());
      const int edge =
          shownEdge(request.areaWidth, request.areaHeight, request.pixelsPerPoint, source->width(), source->height());
      // An edge of 0, from an area not yet laid out, keeps the source as it is, and a source is
      // never enlarged to fill the area.
      if (edge >= 1 && edge < before) {
        source = shared->shownSource.get(source, edge);
        // Measured on the raster that came back, not on the edge asked for. If a 4096-pixel source
        // stands at 0.5 of the full picture and is shrunk to 1024, the ratio becomes 0.5 * 1024 /
        // 4096 = 0.125.
        toFull *= double(std::max(source->width(), source->height())) / double(before);
      }
    }
    // Sharpening has to follow the size of the raster, or a small preview would look sharpened
    // differently from the full picture. Without a usable ratio the amount is set to 0.
    if (v.adjust[12] > 0.001f && !(v.sectionsBypassed & raw::kHeskSectionSharpening)) {
      const float scale = sharpenScale(toFull);
      if (scale > 0)
        v.sharpenScale = scale;
      else
        v.adjust[12] = 0;
    }
    const bool preserve = request.preserveHighlights;
    std::vector<std::uint16_t> halves, small;
    int w = 0, h = 0, sw = 0, sh = 0;
    if (!raw::HeskDevelopToHalfFloat(source, v, preserve, &halves, &w, &h)) return;
    std::vector<std::uint8_t> rgba = rgba_of(halves, w, h);
    halves.clear();
    // The host's lattice alters the screen bytes alone; a preview made for a profile goes out
    // without it, and the histograms below are not touched by it.
    if (lut && !request.forProfile)
      raw::HeskApplyDisplayLUT(rgba.data(), w, h, std::size_t(w) * 4, lut->data(), lutSize);
    out.picture = fromRGBA ? fromRGBA(std::move(rgba), w, h) : std::any();
    // Scope and curve histograms come from the small source.
    out.before.assign(64, 0.0f), out.after.assign(64, 0.0f);
    if (scope && raw::HeskDevelopToHalfFloat(scope, v, preserve, &small, &sw, &sh)) {
      if (chromaOf) out.chroma = chromaOf(small, sw, sh);
      // The two histograms differ by the curve alone: the first is made with it off, the second
      // with the values as they are. Should either fail, both are emptied so that no half pair is
      // shown; without a scope source they stay at 64 zeros.
      raw::HeskAdjustValues plain = v;
      plain.curveOn = false;
      if (!raw::HeskDevelopHistogram(scope, plain, preserve, out.before.data()) ||
          !raw::HeskDevelopHistogram(scope, v, preserve, out.after.data()))
        out.before.clear(), out.after.clear();
    }
    platform::main_queue_post([alive, this, out = std::move(out), generation, shared]() mutable {
      // A develop overtaken by a newer request is stale.
      if (alive.lock() && generation == shared->generation.load()) listener_.developPreviewArrived(std::move(out));
    });
  });
}

// Starts a lookup for changed settings and puts a future answer in the shared block at once. With
// the correction off the answer is ready and empty, and lensArrived runs before this returns.
void CameraRawDevelopSession::refreshLens(const raw::HeskLensSettings& settings) {
  // Only a change of the lens settings asks again: the other sliders' drags
  // keep the correction and the corrected rasters.
  const auto ask = std::make_tuple(settings.enabled, settings.automatic, settings.profileName,
                                   settings.distortionAmount, settings.vignettingAmount, settings.tcaAmount);
  if (lensAsked_ && *lensAsked_ == ask) return;
  lensAsked_ = ask;
  const std::uint64_t request = ++lensRequest_;
  if (!settings.enabled) {
    std::promise<CameraRawLensAnswer> none;
    none.set_value({});
    {
      // The lock is confined to this block because lensArrived takes the same mutex, which a
      // thread cannot lock twice.
      std::lock_guard<std::mutex> hold(shared_->lock);
      shared_->lensAnswer = none.get_future().share();
    }
    lensArrived(request, nullptr, "");
    return;
  }
  auto promise = std::make_shared<std::promise<CameraRawLensAnswer>>();
  {
    std::lock_guard<std::mutex> hold(shared_->lock);
    // In place before the job is queued, so a framing taken while the lookup runs already carries
    // its answer.
    shared_->lensAnswer = promise->get_future().share();
  }
  lensBusy_ = true;
  listener_.developLensChanged(false);
  std::weak_ptr<Alive> alive = alive_;
  camera_raw_lens_queue().async([path = url_.string(), settings, promise, alive, this, request] {
    CameraRawLensAnswer answer = camera_raw_look_up_lens(path, settings);
    // Fulfilled on the worker whether or not the session is alive or a newer lookup was asked, so
    // an export holding this future is not left waiting for a closed window.
    promise->set_value(answer);
    platform::main_queue_post([alive, this, request, answer] {
      if (alive.lock()) lensArrived(request, answer.lens, answer.display);
    });
  });
}

void CameraRawDevelopSession::lensArrived(std::uint64_t request, std::shared_ptr<const raw::HeskLensCorrection> lens,
                                          const std::string& display) {
  // A newer lookup overtook this one.
  if (request != lensRequest_) return;
  lensBusy_ = false;
  lensDisplay_ = display;
  bool changed = false;
  {
    std::lock_guard<std::mutex> hold(shared_->lock);
    // Unchanged when off before and after; else a new counter for the caches.
    if (lens || shared_->lens) {
      shared_->lens = std::move(lens);
      ++shared_->lensKey;
      changed = true;
    }
  }
  // Called with the lock released, since the listener may well ask for something that takes it.
  listener_.developLensChanged(changed);
}

// Takes a cube of n * n * n points with three floats each; n = 33 needs at least 107811 values. An
// unusable lattice clears the one held before. Returns the size now in force, 0 for none.
int CameraRawDevelopSession::setHostDisplayLUT(std::vector<float> lattice, int n) {
  const bool usable = n >= raw::kHeskDisplayLUTMinSize && n <= raw::kHeskDisplayLUTMaxSize &&
                      lattice.size() >= std::size_t(n) * n * n * 3;
  std::lock_guard<std::mutex> hold(shared_->lock);
  shared_->hostLUT = usable ? std::make_shared<const std::vector<float>>(std::move(lattice)) : nullptr;
  shared_->hostLUTSize = usable ? n : 0;
  return shared_->hostLUTSize;
}

std::pair<std::shared_ptr<const std::vector<float>>, int> CameraRawDevelopSession::hostLattice() const {
  std::lock_guard<std::mutex> hold(shared_->lock);
  return {shared_->hostLUT, shared_->hostLUTSize};
}

raw::HeskImageRef CameraRawDevelopSession::full() const {
  std::lock_guard<std::mutex> hold(shared_->lock);
  return shared_->full;
}

std::pair<int, int> CameraRawDevelopSession::adoptedSize() const {
  std::lock_guard<std::mutex> hold(shared_->lock);
  return {shared_->adoptedWidth, shared_->adoptedHeight};
}

// The size of the full picture after the crop, or zeros until the full decode has been announced
// on the main queue. The four crop values are the left, top, right and bottom edges as fractions
// of the picture.
std::pair<int, int> CameraRawDevelopSession::framedFullSize(const std::array<float, 4>& crop) const {
  if (!haveFullRes_) return {0, 0};
  raw::HeskImageRef image = full();
  // Lens correction and straighten keep the size; the crop is a window.
  if (image) image = raw::HeskApplyCrop(image, crop[0], crop[1], crop[2], crop[3]);
  return image ? std::pair{image->width(), image->height()} : std::pair{0, 0};
}

// Bundles the settings with the lens answer as they stand now, so a save or export keeps them
// while the user goes on editing.
CameraRawFraming CameraRawDevelopSession::framing(bool denoise, float straighten,
                                                  const std::array<float, 4>& crop) const {
  CameraRawFraming out{denoise, straighten, crop, {}};
  std::lock_guard<std::mutex> hold(shared_->lock);
  out.lensAnswer = shared_->lensAnswer;
  return out;
}

// Reads one developed pixel of the full raster as text, or an empty string when there is no
// raster, no locator or no point. The locator is given the window's size in pixels and answers
// with fractions of it.
std::string CameraRawDevelopSession::probe(const std::array<float, 4>& crop, bool fullFrame, float straighten,
                                           const raw::HeskAdjustValues& values, bool preserveHighlights,
                                           const ProbeLocator& locate) const {
  raw::HeskImageRef source;
  std::shared_ptr<const raw::HeskLensCorrection> lens;
  {
    std::lock_guard<std::mutex> hold(shared_->lock);
    source = shared_->full;
    lens = shared_->lens;
  }
  if (!source || !locate) return {};
  const int w = source->width(), h = source->height();
  // The crop's pixel window, rounded as the crop rounds it.
  int x0 = 0, y0 = 0, cw = w, ch = h;
  if (!fullFrame) {
    x0 = std::clamp(int(std::lround(crop[0] * float(w))), 0, w - 1);
    y0 = std::clamp(int(std::lround(crop[1] * float(h))), 0, h - 1);
    // The far edge is kept at least one pixel past the near one, so the window is never empty. At
    // a width of 6000, a crop from 0.25 to 0.75 gives x0 = 1500 and cw = 4500 - 1500 = 3000.
    cw = std::max(std::min(int(std::lround(crop[2] * float(w))), w), x0 + 1) - x0;
    ch = std::max(std::min(int(std::lround(crop[3] * float(h))), h), y0 + 1) - y0;
  }
  const std::optional<std::pair<double, double>> at = locate(cw, ch);
  if (!at) return {};
  double u = x0 + at->first * cw, v = y0 + at->second * ch;
  // A straightened picture is probed through the turn, on the raster
  // before it: turning the whole raster for one pixel would stall the
  // pointer.
  if (const double deg = straighten; std::abs(deg) >= 0.05) {
    const double a = std::abs(deg) * std::numbers::pi / 180, t = deg * std::numbers::pi / 180;
    // The least enlargement with which the turned picture still covers its frame: 6000 by 4000
    // turned by 5 degrees needs max(1.054, 1.127) = 1.127. The lines below undo turn and
    // enlargement about the centre, so a point 1000 pixels right of it is read about 884 right and
    // 77 up.
    const double scale = std::max((w * std::cos(a) + h * std::sin(a)) / w, (w * std::sin(a) + h * std::cos(a)) / h);
    const double c = std::cos(t) / scale, s = std::sin(t) / scale, dx = u - w / 2.0, dy = v - h / 2.0;
    u = w / 2.0 + c * dx + s * dy;
    v = h / 2.0 - s * dx + c * dy;
  }
  // A fraction of 1 lands just past the last pixel, so the clamp brings it back inside.
  const int column = std::clamp(int(u), 0, w - 1), row = std::clamp(int(v), 0, h - 1);
  std::vector<std::uint16_t> halves;
  int pw = 0, ph = 0;
  // The develop's order: lens, straighten, crop; only this pixel is corrected.
  const raw::HeskImageRef pixel = lens ? raw::HeskLensCorrectedPixel(source, *lens, column, row)
                                       : raw::HeskImage::subset(source, column, row, 1, 1);
  if (!pixel || !raw::HeskDevelopToHalfFloat(pixel, values, preserveHighlights, &halves, &pw, &ph) || pw != 1 ||
      ph != 1 || halves.size() < 3)
    return {};
  int c[3];
  for (int k = 0; k < 3; ++k)
    c[k] = int(std::lround(std::clamp(raw::HeskHalfToFloat(halves[std::size_t(k)]), 0.0f, 1.0f) * 255));
  return "R " + std::to_string(c[0]) + "  G " + std::to_string(c[1]) + "  B " + std::to_string(c[2]);
}

// Develops the full raster as it is at this call; a later decode does not change it. The
// completion is called on the main queue, and not at all if the session has gone. Progress may be
// left empty, the completion may not.
void CameraRawDevelopSession::developFull(const raw::HeskAdjustValues& values, bool preserveHighlights,
                                          std::vector<std::uint8_t> profileICC, bool eightBit,
                                          raw::HeskOFXRender ofx, CameraRawFraming held,
                                          std::function<void(float)> progress,
                                          std::function<void(CameraRawDevelopedPixels)> completion) {
  std::weak_ptr<Alive> alive = alive_;
  auto report = [alive, progress](float f) {
    if (!progress) return;
    platform::main_queue_post([alive, progress, f] {
      if (alive.lock()) progress(f);
    });
  };
  // Its own thread, which the quit waits for: a window closed meanwhile
  // neither waits for it nor gets it.
  const raw::HeskImageRef image = full();
  platform::ThreadGroup::process().start([url = url_, values, preserveHighlights, image, alive, report, completion,
                                          eightBit, profileICC, ofx, held] {
    const CameraRawDevelopedPixels out =
        camera_raw_develop_full(image, url, held, values, preserveHighlights, profileICC, eightBit, report, ofx);
    platform::main_queue_post([alive, completion, out] {
      if (alive.lock()) completion(out);
    });
  });
}

// One save at a time: false means that one is running or no saver was given, and nothing was
// started. saveProgress_ begins at 0 and returns to -1 when the save ends.
bool CameraRawDevelopSession::save(int mode, const raw::HeskAdjustValues& values, bool preserveHighlights,
                                   std::vector<std::uint8_t> profileICC, CameraRawFraming held, Saver saver) {
  if (saving_ || !saver) return false;
  saving_ = true;
  saveProgress_ = 0;
  const raw::HeskImageRef image = full();
  std::weak_ptr<Alive> alive = alive_;
  // Its own thread, which the quit waits for: a window closed meanwhile
  // still gets its file written.
  platform::ThreadGroup::process().start([alive, this, mode, image, url = url_, values, preserveHighlights,
                                          profileICC, held, saver] {
    auto report = [alive, this](float f) {
      platform::main_queue_post([alive, this, f] {
        if (!alive.lock()) return;
        saveProgress_ = f;
        listener_.developSaveProgress(f);
      });
    };
    const raw::HeskImageRef framed = camera_raw_framed_full(image, url, held);
    // Anchors are resolved on the framed full raster, the picture the saver will develop. When no
    // raster could be framed the saver is still called, with an empty image and the values as
    // given, and its message reports the outcome.
    const raw::HeskAdjustValues resolved =
        framed ? raw::HeskResolveDevelopAnchors(framed, values, preserveHighlights) : values;
    const std::string message = saver(framed, resolved, preserveHighlights, profileICC, mode, url, report);
    // The message's first word is the sign of success, so a saver's wording matters: one that does
    // not begin with "Saved" is logged as a warning.
    if (message.rfind("Saved", 0) != 0)
      platform::log(platform::LogLevel::Warn, "", "[HeskZoriVedEditView] " + message);
    platform::main_queue_post([alive, this, message] {
      if (!alive.lock()) return;
      // Cleared before the listener is told, so it can start the next save from within that call.
      saving_ = false;
      saveProgress_ = -1;
      listener_.developSaved(message);
    });
  });
  return true;
}

// Renders a small picture through a plug-in on the plug-in queue, so a slow plug-in does not hold
// up previews. Without a raster or a positive edge the completion runs at once, inside this call,
// with an empty snapshot; otherwise it runs later on the main queue.
void CameraRawDevelopSession::snapshot(int longEdge, const raw::HeskAdjustValues& values, bool preserveHighlights,
                                       CameraRawPluginRender render, std::string identifier, nlohmann::json params,
                                       std::function<void(CameraRawSnapshot)> completion) {
  if (!completion) return;
  const raw::HeskImageRef image = full();
  if (longEdge <= 0 || !image) {
    completion({});
    return;
  }
  pluginQueue_->async([image, longEdge, values, preserveHighlights, render, identifier, params, completion] {
    CameraRawSnapshot shot =
        camera_raw_snapshot(image, longEdge, values, preserveHighlights, render, identifier, params);
    // The answer comes whether or not the session is still there.
    platform::main_queue_post([completion, shot = std::move(shot)]() mutable { completion(std::move(shot)); });
  });
}

}  // namespace skiabridge
