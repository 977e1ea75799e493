#include "Brenlow/camera-raw/HeskZoriVedEditView.h"

#include <QColorSpace>
#include <QFontMetricsF>
#include <QImageReader>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QElapsedTimer>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <future>
#include <mutex>
#include <numbers>
#include <thread>

#include "SkiaBridge/raster-facade/camera_raw_documents.h"
#include "SkiaBridge/raster-facade/ofx_job.h"
#include "platform/log.h"
#include "platform/main_queue.h"
#include "platform/numbers.h"
#include "platform/serial_queue.h"
#include "platform/user_defaults.h"
#include "Brenlow/camera-raw/HeskCropGeometry.h"
#include "Brenlow/camera-raw/HeskDevelopedExport.h"
#include "Brenlow/camera-raw/HeskDevelopPanelPainter.h"
#include "Brenlow/camera-raw/HeskRawAccessibility.h"
#include "Brenlow/camera-raw/HeskScopeNanoVGView.h"
#include "Brenlow/camera-raw/HeskSliderValues.h"
#include "Brenlow/camera-raw/HeskStraightenLine.h"
#include "platform/worker_pool.h"
#include "raster-colour/lcms_objects.h"
#include "raw/decode/camera_metadata.h"
#include "raw/develop/developed_render.h"
#include "raw/tables/display_lut.h"
#include "raw/raw_engine.h"

namespace brenlow {

namespace raw = korvi::raw;
using skiabridge::CameraRawDocuments;

namespace {

constexpr int kPreviewLongEdge = 4096;
// While a point is dragged the preview develops at the size it is shown
// at (in steps of 256, 512 to 1024): the frame then costs what the screen
// shows, not what the 4096-pixel preview holds, and a large window gets a
// coarse frame that the release develops finely.
constexpr int kDragEdgeStep = 256;
constexpr int kDragEdgeMin = 512;
constexpr int kDragEdgeMax = 1024;
constexpr int kScopeSourceEdge = 256;
constexpr const char* kCollapsedSectionsKey = "HeskRawPanelCollapsedSections";
constexpr const char* kScopeHiddenKey = "HeskRawPanelScopeHidden";

// The zoom tool's cursor, a magnifier with a plus (or a minus), drawn here.
QCursor zoom_cursor(bool out) {
  QPixmap pixmap(24, 24);
  pixmap.fill(Qt::transparent);
  QPainter g(&pixmap);
  g.setRenderHint(QPainter::Antialiasing);
  for (const auto& [colour, width] : {std::pair{QColor(Qt::black), 4.0}, std::pair{QColor(Qt::white), 2.0}}) {
    g.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap));
    g.drawEllipse(QPointF(10, 10), 6.5, 6.5);
    g.drawLine(QPointF(15, 15), QPointF(21, 21));
    g.drawLine(QPointF(7, 10), QPointF(13, 10));
    if (!out) g.drawLine(QPointF(10, 7), QPointF(10, 13));
  }
  g.end();
  return QCursor(pixmap, 10, 10);
}

// The image turned by the straighten angle, kept for the last image and
// angle asked.
struct StraightenCache {
  raw::HeskImageRef base, turned;
  float degrees = 0;
  raw::HeskImageRef get(const raw::HeskImageRef& image, float deg) {
    if (!image || std::abs(deg) < 0.05f) return image;
    if (image != base || deg != degrees) {
      base = image;
      degrees = deg;
      turned = raw::HeskApplyStraighten(image, deg);
      if (!turned) turned = image;
    }
    return turned;
  }
};

// The image corrected for its lens, kept for the last image and correction
// asked (a correction is known by the counter of its computation).
struct LensCache {
  raw::HeskImageRef base, corrected;
  std::uint64_t key = 0;
  raw::HeskImageRef get(const raw::HeskImageRef& image, const raw::HeskLensCorrection* lens, std::uint64_t lensKey) {
    if (!image || !lens) return image;
    if (image != base || lensKey != key) {
      base = image;
      key = lensKey;
      corrected = raw::HeskApplyLensCorrection(image, *lens);
      if (!corrected) corrected = image;
    }
    return corrected;
  }
};

// The image scaled to a long edge, kept for the last image and edge asked.
struct ScaleCache {
  raw::HeskImageRef base, scaled;
  int edge = 0;
  raw::HeskImageRef get(const raw::HeskImageRef& image, int longEdge) {
    if (!image) return image;
    if (image != base || longEdge != edge) {
      base = image;
      edge = longEdge;
      scaled = raw::HeskScaleToLongEdge(image, longEdge);
      if (!scaled) scaled = image;
    }
    return scaled;
  }
};

// The long edge, in pixels, of a w x h picture shown in `area` at
// `pixelsPerPoint` times the fit; 0 without a picture or an area.
int shown_edge(const QRectF& area, double pixelsPerPoint, int w, int h) {
  const HeskPreviewCamera::Frame frame{area, w, h};
  if (!frame.hasPicture() || area.width() <= 0 || area.height() <= 0) return 0;
  return int(std::ceil(frame.fitScale() * pixelsPerPoint * double(std::max(w, h)) - 1e-6));
}

// The correction one lens setting asks for and the profile row's text.
struct LensAnswer {
  std::shared_ptr<const raw::HeskLensCorrection> lens;
  std::string display;
};

LensAnswer look_up_lens(const std::string& path, const raw::HeskLensSettings& settings) {
  LensAnswer answer;
  std::string used;
  const raw::HeskLensCorrection corr = raw::HeskLensCorrectionForFile(path, settings, &used, &answer.display);
  if (used.empty()) answer.display.clear();
  if (corr.hasDistortion || corr.hasTCA || corr.hasVignetting)
    answer.lens = std::make_shared<const raw::HeskLensCorrection>(corr);
  return answer;
}

// Lens lookups of every view, in order, off the main thread: the first one
// reads the whole lens database. Process-wide, so a closing view waits for none.
platform::SerialQueue& lens_queue() {
  static platform::SerialQueue queue("camera-raw lens lookups");
  return queue;
}

void install_orientation_hook() {
  static std::once_flag once;
  std::call_once(once, [] {
    raw::HeskSetOrientationResidualProvider([](const char* path, std::size_t length) -> int {
      if (!path || length == 0) return 1;
      return CameraRawDocuments::xmpOrientationResidualForURL(std::filesystem::path(std::string(path, length)));
    });
  });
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

// The source the develop starts from: upright by the XMP's orientation
// residual. The XMP's crop is the crop control's (HeskDevelopControls), not
// the source's.
raw::HeskImageRef hesk_prepare_source(const raw::HeskImageRef& image, const std::filesystem::path& url) {
  if (!image) return image;
  const std::string path = url.string();
  return raw::HeskApplyOrientation(image, raw::HeskOrientationResidual(path.c_str(), path.size()));
}

// The whole file decoded for the develop: the raw decoder, else (a TIFF,
// a file it does not know) the system decoder.
raw::HeskImageRef hesk_decode_full(const std::filesystem::path& url, std::string* caption, bool denoise) {
  KorviRawImage* decoded = denoise ? korvi_raw_decode_denoised(url.c_str(), false) : nullptr;
  if (!decoded) decoded = korvi_raw_decode(url.c_str(), 0);
  if (decoded) {
    raw::HeskImageRef image = raw::HeskRawImageToSkImage(decoded);
    if (caption) *caption = std::string(decoded->make) + " " + decoded->model;
    korvi_raw_free_image(decoded);
    if (image) return hesk_prepare_source(image, url);
  }
  // A camera file the raw decoder refused stays refused: a TIFF reader
  // would make a picture of a cut DNG's thumbnail.
  skiabridge::CameraRawSystemPicture picture;
  if (CameraRawDocuments::isCameraRawURL(url) || !CameraRawDocuments::decodeForDevelop(url, &picture)) return nullptr;
  return hesk_prepare_source(raw::HeskImage::make(picture.width, picture.height, std::move(picture.halves)), url);
}

// The view's full raster when it has one, else the file decoded afresh
// (upright), then lens, straighten and crop as the preview shows them: every
// full develop and every save is framed alike.
struct HeldFraming {
  bool denoise = false;
  float straighten = 0.0f;
  std::array<float, 4> crop{};
  std::shared_future<LensAnswer> lensAnswer;
};

// Taken on the main thread when the develop is asked for; later edits do not reframe it.
HeldFraming hold_framing(const HeskDevelopControls& controls, std::mutex& lock,
                         const std::shared_future<LensAnswer>& lensAnswer) {
  HeldFraming framing{controls.effectiveDenoise(), controls.state().straightenDeg, controls.state().crop, {}};
  std::lock_guard<std::mutex> hold(lock);
  framing.lensAnswer = lensAnswer;
  return framing;
}

raw::HeskImageRef hesk_framed_full(raw::HeskImageRef full, const std::filesystem::path& url,
                                   const HeldFraming& framing) {
  raw::HeskImageRef image = full ? std::move(full) : hesk_decode_full(url, nullptr, framing.denoise);
  // A lens lookup still running is waited for here, not on the main thread.
  const std::shared_ptr<const raw::HeskLensCorrection> lens =
      framing.lensAnswer.valid() ? framing.lensAnswer.get().lens : nullptr;
  if (image && lens) image = raw::HeskApplyLensCorrection(image, *lens);
  if (image && std::abs(framing.straighten) >= 0.05f) image = raw::HeskApplyStraighten(image, framing.straighten);
  const std::array<float, 4>& crop = framing.crop;
  if (image) image = raw::HeskApplyCrop(image, crop[0], crop[1], crop[2], crop[3]);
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

// Make and model, then the shot's aperture, exposure, ISO and white balance.
std::string raw_caption(const KorviRawImage& raw) {
  std::string line = std::string(raw.make) + " " + raw.model;
  if (raw.fNumber > 0) line += " · ƒ/" + platform::format_fixed(raw.fNumber, 1);
  if (raw.exposureTime > 0)
    line += raw.exposureTime >= 0.5f ? " · " + platform::format_fixed(raw.exposureTime, 1) + "s"
                                     : " · 1/" + platform::format_fixed(1.0 / raw.exposureTime, 0) + "s";
  if (raw.iso > 0) line += " · ISO " + platform::format_fixed(raw.iso, 0);
  if (raw.wbGreen > 0 && !(raw.wbRed == 1 && raw.wbBlue == 1))
    line += " · WB " + platform::format_fixed(raw.wbRed / raw.wbGreen, 2) + "/" +
            platform::format_fixed(raw.wbBlue / raw.wbGreen, 2);
  return line;
}

// The table at `resolvedPath` into the record; it reads and parses the
// file when the loader has not kept it yet, so the preview calls it off the
// main thread.
void attach_lut(raw::HeskAdjustValues& v, const std::string& resolvedPath, int domain) {
  if (resolvedPath.empty()) return;
  // The loader keeps the table until its file changes.
  int n = 0;
  v.lutImage = raw::HeskLoadCubeLUT(resolvedPath, &n);
  v.lutSize = v.lutImage ? n : 0;
  v.lutDomain = std::clamp(domain, 0, 3);
}

// The lookup table a develop of `state` applies; empty for none.
std::string lut_to_apply(const HeskDevelopState& state) {
  return state.lutEnabled ? state.lutResolvedPath : std::string();
}

// The develop record of the window's develop values; `withLUT` false
// leaves the table for attach_lut.
raw::HeskAdjustValues develop_values(const HeskDevelopState& state, int cmykDebug = 0, bool withLUT = true) {
  raw::HeskAdjustValues v;
  v.cmykDebug = cmykDebug;
  std::copy(state.adjust.begin(), state.adjust.end(), v.adjust.begin());
  v.preserveColors = state.preserveColors;
  v.printSimulation = state.printSimulation;
  v.cmykSimulation = state.cmykSimulation;
  v.sectionsBypassed = state.sectionsBypassed;
  const std::vector<float>& curve = state.curve;
  if (HeskToneCurveOn(curve)) {
    std::vector<float> xs, ys;
    for (std::size_t i = 0; i < curve.size() / 2; ++i) {
      xs.push_back(curve[i * 2]);
      ys.push_back(curve[i * 2 + 1]);
    }
    v.curveImage = raw::HeskCurveLUTImage(xs.data(), ys.data(), int(xs.size()));
    v.curveOn = v.curveImage != nullptr;
  }
  if (withLUT) attach_lut(v, lut_to_apply(state), state.lutDomain);
  if (state.wheelsEnabled) raw::HeskColorWheelsFromArray(state.wheels.data(), int(state.wheels.size()), &v.wheels);
  if (state.hslEnabled && !state.hslPoints.empty()) {
    std::vector<float> table(6144);
    if (raw::HeskBakeHSLCurves(state.hslPoints.data(), int(state.hslPoints.size()), table.data())) {
      v.hslImage = raw::HeskHSLCurvesLUTImage(table.data());
      v.hslOn = v.hslImage != nullptr;
    }
  }
  return v;
}

}  // namespace

float HeskPreviewSharpenScale(double developedOverFull) {
  if (!(developedOverFull > 0)) return 0;
  if (developedOverFull > 1) return 1;
  return developedOverFull < 0.01 ? 0.01f : float(developedOverFull);
}

// What the view's queue and the develop threads share with the view.
struct HeskZoriVedEditView::Shared {
  std::mutex lock;
  raw::HeskImageRef full;         // the full raster, upright and cropped, once decoded
  int adoptedWidth = 0, adoptedHeight = 0;  // of the last raster adopted, quick or full
  raw::HeskImageRef source;       // the best raster at most the preview's long edge
  raw::HeskImageRef scopeSource;  // the same at a long edge of at most 256
  raw::HeskImageRef dragSource;   // the same at the shown size, while a point is dragged; made on first use
  std::atomic<int> dragEdge{1024};
  // A decode or a render is current while its counter still holds the value
  // it started with: a newer one, or the view's end, overtakes it.
  std::atomic<std::uint64_t> decodeGeneration{0};
  std::atomic<std::uint64_t> generation{0};
  // The host's display lattice, read by the preview develops.
  std::shared_ptr<const std::vector<float>> hostLUT;
  int hostLUTSize = 0;
  // The preview and scope rasters turned by the straighten angle.
  StraightenCache straightenSource, straightenScope;
  // The lens correction while it is on (none when off), its counter, and
  // the preview and scope rasters corrected.
  std::shared_ptr<const raw::HeskLensCorrection> lens;
  std::uint64_t lensKey = 0;
  LensCache lensSource, lensScope;
  // The framed preview at the size it is shown at.
  ScaleCache shownSource;
  // The newest lookup's answer, for the full develop to wait on.
  std::shared_future<LensAnswer> lensAnswer;

  void adopt(const raw::HeskImageRef& image, bool isFull) {
    raw::HeskImageRef preview = image;
    if (preview && std::max(preview->width(), preview->height()) > kPreviewLongEdge)
      preview = raw::HeskScaleToLongEdge(preview, kPreviewLongEdge);
    std::lock_guard<std::mutex> hold(lock);
    if (isFull) full = image;
    if (image) adoptedWidth = image->width(), adoptedHeight = image->height();
    source = preview;
    scopeSource = preview ? raw::HeskScaleToLongEdge(preview, kScopeSourceEdge) : nullptr;
    dragSource = nullptr;
  }
};

HeskZoriVedEditView::HeskZoriVedEditView(std::filesystem::path url, QWidget* parent)
    : QWidget(parent),
      url_(std::move(url)),
      shared_(std::make_shared<Shared>()),
      queue_(std::make_unique<platform::SerialQueue>("camera-raw develop view")),
      ofxQueue_(std::make_unique<platform::SerialQueue>("hesk.rawedit.ofx")) {
  install_orientation_hook();
  HeskInstallRawAccessibility();
  setAccessibleName("RAW editor");
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::StrongFocus);
  header_ = url_.filename().string();
  status_ = "Opening…";
  cameraAspect_ = raw::camera_file_raf_aspect(url_.string());
  // A camera file's sidecar or packet seeds the develop, before anything renders.
  if (const std::optional<std::string> xmp = CameraRawDocuments::developStateXMPForURL(url_, nullptr))
    controls_.applyInitialXMP(*xmp);
  collapsed_ = std::uint32_t(platform::UserDefaults::shared().get_int(kCollapsedSectionsKey, 0)) & 0xFFFu;
  scopeHidden_ = platform::UserDefaults::shared().get_bool(kScopeHiddenKey, false);
  setMouseTracking(true);
  controls_.onChanged = [this] {
    refreshLensCorrection();
    // Noise reduction is part of the decode: a change decodes again.
    if (controls_.effectiveDenoise() != decodeDenoise_) {
      restartDecodeForBase();
    } else {
      renderPreview(interactive_);
    }
    // Any change detaches the applied preset; applying one names it after.
    if (!appliedPreset_.empty()) appliedPreset_.clear(), update();
    if (onAdjustmentsChanged) onAdjustmentsChanged();
  };
  // A sidecar may have switched the lens correction on.
  refreshLensCorrection();
  startDecode();
}

HeskZoriVedEditView::~HeskZoriVedEditView() {
  axDropElements();
  shared_->generation.fetch_add(1);
  shared_->decodeGeneration.fetch_add(1);
  ofxQueue_.reset();
  queue_.reset();  // waits for the task at hand; its result is dropped
}

void HeskZoriVedEditView::setCachedRenderResolver(CachedRenderResolver resolver) {
  std::lock_guard<std::mutex> hold(resolver_lock());
  cached_render_resolver() = std::move(resolver);
}

void HeskZoriVedEditView::setHostDisplayLUT(std::vector<float> lattice, int n) {
  const bool usable = n >= raw::kHeskDisplayLUTMinSize && n <= raw::kHeskDisplayLUTMaxSize &&
                      lattice.size() >= std::size_t(n) * n * n * 3;
  {
    std::lock_guard<std::mutex> hold(shared_->lock);
    shared_->hostLUT = usable ? std::make_shared<const std::vector<float>>(std::move(lattice)) : nullptr;
    shared_->hostLUTSize = usable ? n : 0;
  }
  hostLUTSize_ = usable ? n : 0;
  renderPreview();
}

void HeskZoriVedEditView::setOFXPlugin(const std::string& identifier, const nlohmann::json& params) {
  ofxIdentifier_ = identifier;
  ofxParams_ = identifier.empty() ? nlohmann::json() : params;
}

void HeskZoriVedEditView::setHeaderTitle(const std::string& title) {
  header_ = title;
  update();
}

void HeskZoriVedEditView::showTransientStatus(const std::string& status) {
  status_ = status;
  const std::uint64_t token = ++statusToken_;
  update();
  QPointer<HeskZoriVedEditView> self(this);
  QTimer::singleShot(1400, this, [self, token] {
    if (!self || self->statusToken_ != token) return;
    self->status_.clear();
    self->update();
  });
}

void HeskZoriVedEditView::setToneCurvePoints(const std::vector<float>& xy, bool interactive) {
  interactive_ = interactive;
  controls_.setToneCurve(xy);
  interactive_ = false;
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
  update();
}

void HeskZoriVedEditView::startDecode() {
  const std::uint64_t generation = ++shared_->decodeGeneration;
  std::shared_ptr<Shared> shared = shared_;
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
        v.update();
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
      v.update();
    });
    if (!current()) return;
    if (denoise) {
      // The decoder's own processing with its noise reduction, half size
      // first; a file it cannot process takes the ordinary road.
      if (KorviRawImage* quick = korvi_raw_decode_denoised(url.c_str(), true)) {
        const std::string caption = raw_caption(*quick);
        raw::HeskImageRef image = hesk_prepare_source(raw::HeskRawImageToSkImage(quick), url);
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
          raw::HeskImageRef full = hesk_prepare_source(raw::HeskRawImageToSkImage(decoded), url);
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
              v.update();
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
      const std::string caption = raw_caption(*quick);
      raw::HeskImageRef image = hesk_prepare_source(raw::HeskRawImageToSkImage(quick), url);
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
        v.update();
      });
    }
    if (!current()) return;
    KorviRawImage* decoded = korvi_raw_decode(url.c_str(), 0);
    std::string caption = decoded ? raw_caption(*decoded) : std::string();
    raw::HeskImageRef image = hesk_prepare_source(raw::HeskRawImageToSkImage(decoded), url);
    korvi_raw_free_image(decoded);
    if (!current()) return;
    if (!image) {
      // Not a camera file the raw decoder reads (the Camera Raw filter's
      // TIFF): the system decoder, upright by its own orientation.
      skiabridge::CameraRawSystemPicture picture;
      if (!CameraRawDocuments::isCameraRawURL(url) && CameraRawDocuments::decodeForDevelop(url, &picture))
        image = hesk_prepare_source(raw::HeskImage::make(picture.width, picture.height, std::move(picture.halves)), url);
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
        v.update();
        if (!shown && v.onUnreadable)
          v.onUnreadable("The camera raw file could not be read: it is damaged or of a kind the decoder does not know.");
      });
    }
  });
}

void HeskZoriVedEditView::renderPreview(bool interactive) {
  const std::uint64_t generation = ++shared_->generation;
  std::shared_ptr<Shared> shared = shared_;
  // The table is attached on the queue: a file not parsed yet must not
  // stall the main thread, and the picture on screen stays until the new
  // develop lands.
  const raw::HeskAdjustValues values = develop_values(controls_.state(), cmykDebug_, false);
  const std::string table = lut_to_apply(controls_.state());
  const int lutDomain = controls_.state().lutDomain;
  const bool preserve = controls_.state().preserveHighlights;
  const float straighten = controls_.state().straightenDeg;
  // Crop mode shows the whole picture under the crop's frame.
  const bool uncropped = cropMode_;
  const std::array<float, 4> crop = controls_.state().crop;
  // The preview develops at the size it is shown at, in device pixels.
  const QRectF area = currentLayout().previewRect;
  const double pixelsPerPoint = double(camera_.zoom()) * devicePixelRatioF();
  shownEdgeAsked_ = shown_edge(area, pixelsPerPoint, developedSize_.width(), developedSize_.height());
  QPointer<HeskZoriVedEditView> self(this);
  queue_->async([shared, values, table, lutDomain, preserve, interactive, generation, self, straighten, uncropped, crop,
                 area, pixelsPerPoint] {
    // Only the newest request is worth a develop.
    if (shared->generation.load() != generation) return;
    raw::HeskAdjustValues v = values;
    attach_lut(v, table, lutDomain);
    if (shared->generation.load() != generation) return;
    raw::HeskImageRef source, scope;
    std::shared_ptr<const std::vector<float>> lut;
    int lutSize = 0;
    // The developed picture's scale against the full raster, for the
    // sharpening radius; 0 without a full raster.
    double toFull = 0;
    {
      std::lock_guard<std::mutex> hold(shared->lock);
      source = shared->source;
      if (source && shared->full)
        toFull = double(std::max(source->width(), source->height())) /
                 double(std::max(std::max(shared->full->width(), shared->full->height()), 1));
      if (interactive && source) {
        const int edge = shared->dragEdge.load();
        const int before = std::max(source->width(), source->height());
        if (before <= edge) {
          // The preview is no larger than it is shown.
        } else if (shared->dragSource && std::max(shared->dragSource->width(), shared->dragSource->height()) == edge) {
          source = shared->dragSource;
        } else {
          shared->dragSource = raw::HeskScaleToLongEdge(source, edge);
          if (shared->dragSource) source = shared->dragSource;
        }
        toFull *= double(std::max(source->width(), source->height())) / double(std::max(before, 1));
      }
      scope = shared->scopeSource;
      // Only this queue touches the preview's and the scope's caches.
      source = shared->lensSource.get(source, shared->lens.get(), shared->lensKey);
      scope = shared->lensScope.get(scope, shared->lens.get(), shared->lensKey);
      source = shared->straightenSource.get(source, straighten);
      scope = shared->straightenScope.get(scope, straighten);
      if (!uncropped) {
        source = raw::HeskApplyCrop(source, crop[0], crop[1], crop[2], crop[3]);
        scope = raw::HeskApplyCrop(scope, crop[0], crop[1], crop[2], crop[3]);
      }
      lut = shared->hostLUT;
      lutSize = shared->hostLUTSize;
    }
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
    if (lut && !image.isNull())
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
    platform::main_queue_post([self, image, picture, before, after, chroma, generation, uncropped] {
      if (self) self->previewArrived(image, picture, before, after, chroma, generation, uncropped);
    });
  });
}

void HeskZoriVedEditView::previewArrived(QImage image, QSize picture, std::vector<float> before,
                                         std::vector<float> after, std::vector<std::uint8_t> chroma,
                                         std::uint64_t generation, bool uncropped) {
  // A develop overtaken by a newer request is stale.
  if (generation != shared_->generation.load() || image.isNull()) return;
  if (!picture.isEmpty())
    developedSize_ = picture;
  else if (developedSize_.isEmpty() || uncropped != developedUncropped_)
    developedSize_ = image.size();
  developed_ = std::move(image);
  developedCoarse_ = picture.isEmpty();
  developedUncropped_ = uncropped;
  if (cropRotHold_) cropRotHold_ = false, rotDelta_ = 0;
  if (onCurveHistograms && !before.empty()) onCurveHistograms(before, after);
  if (onScopeHistogram && !chroma.empty() && !scopeHidden_) onScopeHistogram(chroma, 256);
  update();
}

std::pair<double, double> HeskZoriVedEditView::cameraWBMarkerUV() const {
  const raw::HeskAdjustValues rest;
  const std::array<float, 3> gains = raw::HeskWhiteBalanceGains(rest.adjust[1], rest.adjust[2]);
  double c[3];
  for (int i = 0; i < 3; ++i) c[i] = std::pow(std::max(0.0, double(gains[std::size_t(i)])), 0.45454544);
  const double y = 0.2126 * c[0] + 0.7152 * c[1] + 0.0722 * c[2];
  const double cb = (c[2] - y) / 1.8556, cr = (c[0] - y) / 1.5748;
  return {2 * cb / 1.1913178, 2 * cr / 1.1913178};
}

HeskRawLayout HeskZoriVedEditView::currentLayout() const {
  HeskRawLayoutInput in;
  in.width = width();
  in.height = height();
  in.panelScroll = panelScroll_;
  in.collapsedSections = collapsed_;
  in.panelRowsHidden = panelRowsHidden_;
  in.saveFooterHidden = saveFooterHidden_;
  return HeskComputeRawLayout(in);
}

void HeskZoriVedEditView::setSaveFooterHidden(bool hidden) {
  if (hidden == saveFooterHidden_) return;
  saveFooterHidden_ = hidden;
  panelScrolled();
}

void HeskZoriVedEditView::requestClose() {
  if (onClose)
    onClose();
  else if (QWidget* top = window())
    top->close();
}

QSize HeskZoriVedEditView::shownPictureSize() const {
  return developed_.isNull() ? embedded_.size() : developedSize_;
}

HeskPreviewCamera::Frame HeskZoriVedEditView::cameraFrame(const HeskRawLayout& layout) const {
  const QSize picture = shownPictureSize();
  return {layout.previewRect, picture.width(), picture.height()};
}

QRectF HeskZoriVedEditView::imageRectInPreview(const HeskRawLayout& layout, int w, int h) const {
  const HeskPreviewCamera::Frame frame{layout.previewRect, w, h};
  if (!frame.hasPicture()) return {};
  const double s = frame.fitScale() * camera_.zoom();
  const QSizeF size(w * s, h * s);
  const QPointF centre = frame.centre() + QPointF(camera_.panX(), camera_.panY());
  return QRectF(centre - QPointF(size.width() / 2, size.height() / 2), size);
}

QRect HeskZoriVedEditView::scopeFrame() const { return currentLayout().scopeRect.toAlignedRect(); }

QRect HeskZoriVedEditView::curveFrame() const {
  // The curve editor lies over the slot while any of it is shown, clipped
  // to the scrolling part (curveShownPart).
  const HeskRawLayout L = currentLayout();
  if (L.curveSlot.isEmpty() || !L.curveSlot.intersects(L.viewportRect)) return {};
  return L.curveSlot.toRect();
}

QRect HeskZoriVedEditView::curveShownPart() const {
  const QRect frame = curveFrame();
  if (frame.isEmpty()) return {};
  return frame.intersected(currentLayout().viewportRect.toAlignedRect());
}

void HeskZoriVedEditView::clampPanelScroll() {
  const HeskRawLayout L = currentLayout();
  panelScroll_ = std::clamp(panelScroll_, 0.0, std::max(L.contentHeight - L.viewportRect.height(), 0.0));
}

void HeskZoriVedEditView::panelScrolled() {
  clampPanelScroll();
  update();
  if (onLayoutChanged) onLayoutChanged();
}

void HeskZoriVedEditView::toggleSection(int section) {
  if (section < 0 || section >= kHeskPanelSections) return;
  collapsed_ ^= 1u << section;
  platform::UserDefaults::shared().set(kCollapsedSectionsKey, std::int64_t(collapsed_));
  panelScrolled();
}

void HeskZoriVedEditView::toggleSectionEye(int section) {
  if (section == kHeskVectorscope) {
    scopeHidden_ = !scopeHidden_;
    platform::UserDefaults::shared().set(kScopeHiddenKey, scopeHidden_);
    // A hidden scope is handed an empty picture; a shown one the next develop.
    if (scopeHidden_) {
      if (onScopeHistogram) onScopeHistogram({}, 0);
    } else {
      renderPreview();
    }
    update();
    return;
  }
  if (section == kHeskHSLCurves) {
    controls_.setHSLEnabledAsStep(!controls_.state().hslEnabled);
  } else if (section == kHeskColorGrading && !controls_.state().wheelsEnabled) {
    controls_.enableWheelsAsStep();
  } else if (section >= 0 && section < kHeskPanelSections && section != kHeskLensCorrections && section != kHeskCrop) {
    controls_.toggleSectionBypass(HeskPanelSectionBypassBit(section));
  }
  update();
}

void HeskZoriVedEditView::setPanelRowsHidden(bool hidden) {
  if (hidden == panelRowsHidden_) return;
  panelRowsHidden_ = hidden;
  panelScrolled();
}

std::string HeskZoriVedEditView::activeToolID() const {
  if (cropMode_) return "crop";
  if (straightenMode_) return "straighten";
  return zKeyDown_ || !panToolArmed_ ? "zoom" : "pan";
}

bool HeskZoriVedEditView::zoomToolOwnsPreview() const {
  if (zKeyDown_) return true;
  if (panToolArmed_) return false;
  return !cropMode_ && !straightenMode_;
}

void HeskZoriVedEditView::armTool(const std::string& tool) {
  if (tool == "crop") {
    panToolArmed_ = straightenMode_ = lineActive_ = false;
    enterCropMode();
  } else if (tool == "straighten") {
    panToolArmed_ = false;
    cancelCropMode();
    straightenMode_ = true;
    lineActive_ = false;
  } else {
    cancelCropMode();
    straightenMode_ = lineActive_ = false;
    panToolArmed_ = tool == "pan";
  }
  refreshCursor();
  update();
}

void HeskZoriVedEditView::revealCropSection() {
  if (collapsed_ & (1u << kHeskCrop)) {
    collapsed_ &= ~(1u << kHeskCrop);
    platform::UserDefaults::shared().set(kCollapsedSectionsKey, std::int64_t(collapsed_));
    clampPanelScroll();
  }
  const HeskRawLayout L = currentLayout();
  const QRectF header = L.sectionHeaders[kHeskCrop], body = L.sectionBodies[kHeskCrop], view = L.viewportRect;
  if (header.isEmpty() || view.height() < 1) return panelScrolled();
  const double top = header.top(), bottom = body.isEmpty() ? header.bottom() : body.bottom();
  if (top < view.top() || bottom > view.bottom()) {
    const double down = bottom - view.bottom(), up = top - view.top();
    panelScroll_ += header.top() > view.top() && std::abs(down) < std::abs(up) ? down : up;
  }
  panelScrolled();
}

QSizeF HeskZoriVedEditView::cropFrameSize() const {
  if (!developedUncropped_ || developed_.isNull()) return {};
  return QSizeF(developedSize_);
}

void HeskZoriVedEditView::applyCropPreset(int preset) {
  if (preset < 0 || preset > 8) return;
  enterCropMode();
  editPreset_ = preset;
  const QSizeF frame = cropFrameSize();
  if (preset == 0 && !frame.isEmpty()) editCrop_ = {0, 0, 1, 1};
  cropAspect_ = HeskCropPresetAspect(preset, editCrop_, cameraAspect_, frame.width(), frame.height());
  if (!frame.isEmpty()) editCrop_ = HeskCropFit(editCrop_, cropAspect_, frame.width(), frame.height());
  update();
}

void HeskZoriVedEditView::swapCropAspect() {
  enterCropMode();
  const QSizeF frame = cropFrameSize();
  const std::optional<HeskCropEdges> swapped = HeskCropSwap(editCrop_, cropAspect_, frame.width(), frame.height());
  if (!swapped) return;
  if (cropAspect_ > 0) cropAspect_ = 1 / cropAspect_;
  editCrop_ = *swapped;
  update();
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
    std::promise<LensAnswer> none;
    none.set_value({});
    {
      std::lock_guard<std::mutex> hold(shared_->lock);
      shared_->lensAnswer = none.get_future().share();
    }
    lensArrived(request, nullptr, "");
    return;
  }
  auto promise = std::make_shared<std::promise<LensAnswer>>();
  {
    std::lock_guard<std::mutex> hold(shared_->lock);
    shared_->lensAnswer = promise->get_future().share();
  }
  lensBusy_ = true;
  update();
  QPointer<HeskZoriVedEditView> self(this);
  lens_queue().async([path = url_.string(), settings, promise, self, request] {
    LensAnswer answer = look_up_lens(path, settings);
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
  update();
  {
    std::lock_guard<std::mutex> hold(shared_->lock);
    // Unchanged when off before and after; else a new counter for the caches.
    if (!lens && !shared_->lens) return;
    shared_->lens = std::move(lens);
    ++shared_->lensKey;
  }
  renderPreview(interactive_);
}

void HeskZoriVedEditView::enterCropMode() {
  if (cropMode_) return;
  cropMode_ = true;
  cropHandle_ = -1;
  cropRotating_ = cropRotHold_ = false;
  rotDelta_ = 0;
  straightenMode_ = lineActive_ = panToolArmed_ = false;
  editCrop_ = controls_.state().crop;
  editPreset_ = controls_.state().cropPreset;
  revealCropSection();
  refreshCursor();
  renderPreview();
  update();
}

void HeskZoriVedEditView::cancelCropMode() {
  if (!cropMode_) return;
  cropMode_ = false;
  cropHandle_ = -1;
  cropRotating_ = false;
  editCrop_ = controls_.state().crop;
  editPreset_ = controls_.state().cropPreset;
  refreshCursor();
  renderPreview();
  update();
}

void HeskZoriVedEditView::commitCrop() {
  if (!cropMode_) return;
  const std::array<float, 4> edges = editCrop_;
  cropMode_ = false;
  cropHandle_ = -1;
  cropRotating_ = false;
  refreshCursor();
  // An unchanged crop renders the cropped preview again itself.
  if (edges == controls_.state().crop && editPreset_ == controls_.state().cropPreset) renderPreview();
  controls_.setCrop(edges[0], edges[1], edges[2], edges[3], editPreset_);
  editCrop_ = controls_.state().crop;
  editPreset_ = controls_.state().cropPreset;
  update();
}

QRectF HeskZoriVedEditView::cropRectInView(const HeskRawLayout& layout) const {
  if (!cropMode_ || !developedUncropped_ || developed_.isNull()) return {};
  const QRectF r = imageRectInPreview(layout, developedSize_.width(), developedSize_.height());
  if (r.isEmpty()) return r;
  return QRectF(QPointF(r.left() + editCrop_[0] * r.width(), r.top() + editCrop_[1] * r.height()),
                QPointF(r.left() + editCrop_[2] * r.width(), r.top() + editCrop_[3] * r.height()));
}


void HeskZoriVedEditView::resizeEvent(QResizeEvent*) {
  const QRectF area = currentLayout().previewRect;
  const double shown = std::max(area.width(), area.height()) * devicePixelRatioF();
  shared_->dragEdge.store(
      std::clamp(int(std::ceil(shown / kDragEdgeStep)) * kDragEdgeStep, kDragEdgeMin, kDragEdgeMax));
  clampPanelScroll();
  camera_.clampPan(cameraFrame(currentLayout()));
  if (onLayoutChanged) onLayoutChanged();
}

void HeskZoriVedEditView::paintEvent(QPaintEvent*) {
  QPainter g(this);
  g.fillRect(rect(), QColor(18, 18, 18));
  const HeskRawLayout L = currentLayout();
  const QImage& picture = developed_.isNull() ? embedded_ : developed_;
  const QSize pictureSize = shownPictureSize();
  const QRectF target = imageRectInPreview(L, pictureSize.width(), pictureSize.height());
  if (!developed_.isNull() && !target.isEmpty() && !developedCoarse_) {
    // Zoomed in or grown past the develop's size: develop again at the new
    // one (at most the picture's own), once per size asked.
    const int shown = int(std::ceil(std::max(target.width(), target.height()) * devicePixelRatioF() - 1e-6));
    const int wanted = std::min(shown, std::max(pictureSize.width(), pictureSize.height()));
    if (std::max(developed_.width(), developed_.height()) + 1 < wanted && wanted > shownEdgeAsked_) {
      shownEdgeAsked_ = wanted;
      QTimer::singleShot(0, this, [this] { renderPreview(); });
    }
  }
  if (!picture.isNull() && !target.isEmpty()) {
    g.save();
    g.setClipRect(L.previewRect);
    g.setRenderHint(QPainter::SmoothPixmapTransform);
    if ((cropRotating_ || cropRotHold_) && rotDelta_ != 0) {
      // The turn being dragged, shown on the picture until it is developed.
      g.translate(target.center());
      g.rotate(rotDelta_);
      g.translate(-target.center());
    }
    g.drawImage(target, picture);
    g.restore();
    ++presented_;
  }
  if (const QRectF frame = cropRectInView(L); frame.width() >= 2 && frame.height() >= 2) {
    // The preview dimmed around the frame, its grid (tenths while turning),
    // the border and eight amber handles.
    g.save();
    g.setClipRect(L.previewRect);
    const QRectF P = L.previewRect;
    const QColor dim(0, 0, 0, 0x96);
    g.fillRect(QRectF(QPointF(P.left(), P.top()), QPointF(P.right(), frame.top())), dim);
    g.fillRect(QRectF(QPointF(P.left(), frame.bottom()), QPointF(P.right(), P.bottom())), dim);
    g.fillRect(QRectF(QPointF(P.left(), frame.top()), QPointF(frame.left(), frame.bottom())), dim);
    g.fillRect(QRectF(QPointF(frame.right(), frame.top()), QPointF(P.right(), frame.bottom())), dim);
    const bool turning = cropRotating_ || cropRotHold_;
    const int parts = turning ? 10 : 3;
    g.setPen(QPen(QColor(0xFF, 0xFF, 0xFF, turning ? 0x37 : 0x5A), 1));
    for (int k = 1; k < parts; ++k) {
      const double x = frame.left() + frame.width() * k / parts, y = frame.top() + frame.height() * k / parts;
      g.drawLine(QPointF(x, frame.top()), QPointF(x, frame.bottom()));
      g.drawLine(QPointF(frame.left(), y), QPointF(frame.right(), y));
    }
    g.setBrush(Qt::NoBrush);
    g.setPen(QPen(QColor(0xFF, 0xFF, 0xFF, 0xE6), 1));
    g.drawRect(frame.adjusted(0.5, 0.5, -0.5, -0.5));
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(Qt::NoPen);
    g.setBrush(QColor(0xFF, 0xCC, 0x00));
    const QPointF c = frame.center();
    for (const QPointF h : {frame.topLeft(), QPointF(c.x(), frame.top()), frame.topRight(), QPointF(frame.right(), c.y()),
                            frame.bottomRight(), QPointF(c.x(), frame.bottom()), frame.bottomLeft(),
                            QPointF(frame.left(), c.y())})
      g.drawRect(QRectF(h - QPointF(5, 5), QSizeF(10, 10)));
    g.restore();
  }
  if (lineActive_) {
    g.save();
    g.setClipRect(L.previewRect);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(QColor(0xFF, 0xCC, 0x00, 0xE6), 1.5));
    g.drawLine(lineP1_, lineP2_);
    g.restore();
  }
  if (const StatusPill pill = statusPill(L); !pill.text.empty()) {
    g.save();
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(Qt::NoPen);
    g.setBrush(QColor(0, 0, 0, 0xBE));
    g.drawRoundedRect(pill.pill, 5, 5);
    g.setFont(statusFont());
    g.setPen(QColor(0xE2, 0xE2, 0xE2));
    g.drawText(QPointF(L.previewRect.left() + 24, L.previewRect.bottom() - 22), QString::fromStdString(pill.text));
    if (!pill.progress.isEmpty()) g.fillRect(pill.progress, QColor(0xFF, 0xCC, 0x00));
    g.restore();
  }
  HeskDrawDevelopPanel(g, L, panelPaintState(), font());
}

HeskPanelPaintState HeskZoriVedEditView::panelPaintState() const {
  HeskPanelPaintState state;
  state.develop = &controls_.state();
  state.pressedButton = pressedButton_;
  state.dragIndex = dragIndex_;
  state.cropMode = cropMode_;
  state.presetName = appliedPreset_;
  state.cropPreset = cropMode_ ? editPreset_ : controls_.state().cropPreset;
  state.cameraAspect = cameraAspect_;
  state.lensDisplay = lensDisplay_;
  state.lensBusy = lensBusy_;
  state.cmykDebug = cmykDebug_;
  state.scopeEyeOpen = !scopeHidden_;
  state.activeTool = activeToolID();
  state.hslActiveMode = hsl_.mode;
  state.hslActiveIndex = hsl_.index;
  state.title = header_;
  state.cameraLine = cameraLine_;
  state.saving = saving_;
  state.displayImage = !developed_.isNull() || !embedded_.isNull();
  return state;
}

QFont HeskZoriVedEditView::statusFont() const {
  QFont f = font();
  f.setPixelSize(12);
  return f;
}

std::string HeskZoriVedEditView::statusSummary(int width, int height, const std::string& cameraLine,
                                               const std::string& probe, bool deepColour, bool extendedRange) {
  static const std::string kBullet = "   •   ";
  std::string text = std::to_string(width) + " × " + std::to_string(height);
  if (!cameraLine.empty()) text += kBullet + cameraLine;
  if (!probe.empty()) text += kBullet + probe;
  if (deepColour) text += kBullet + (extendedRange ? "10-bit P3 HDR" : "10-bit P3");
  return text;
}

QSize HeskZoriVedEditView::framedFullSize() const {
  if (!haveFullRes_) return {};
  raw::HeskImageRef full;
  {
    std::lock_guard<std::mutex> hold(shared_->lock);
    full = shared_->full;
  }
  // Lens correction and straighten keep the size; the crop is a window.
  const std::array<float, 4>& crop = controls_.state().crop;
  if (full) full = raw::HeskApplyCrop(full, crop[0], crop[1], crop[2], crop[3]);
  return full ? QSize(full->width(), full->height()) : QSize();
}

HeskZoriVedEditView::StatusPill HeskZoriVedEditView::statusPill(const HeskRawLayout& L) const {
  StatusPill out;
  out.text = status_;
  if (saving_)
    out.text = "Saving… " + std::to_string(int(std::lround(std::max(saveProgress_, 0.0f) * 100))) + "%";
  else if (cropRotating_)
    out.text = "Rotate " + platform::format_fixed(cropRotationTotalDeg(), 1) + "°";
  else if (cropMode_)
    out.text = "Crop — drag the rect, Return applies, Esc cancels";
  if (out.text.empty()) {
    // Before any decode the embedded picture, or the ready render, gives the size.
    int w = embedded_.width(), h = embedded_.height();
    {
      std::lock_guard<std::mutex> hold(shared_->lock);
      if (shared_->adoptedWidth > 0) w = shared_->adoptedWidth, h = shared_->adoptedHeight;
    }
    if (const QSize full = framedFullSize(); !full.isEmpty()) w = full.width(), h = full.height();
    // The CPU surface is 8-bit sRGB: never deep colour.
    if (w > 0) out.text = statusSummary(w, h, cameraLine_, probe_, false, false);
  }
  if (out.text.empty()) return out;
  const double x = L.previewRect.left(), b = L.previewRect.bottom();
  const double w = QFontMetricsF(statusFont()).horizontalAdvance(QString::fromStdString(out.text));
  out.pill = QRectF(QPointF(x + 14, b - 40), QPointF(x + 34 + w, b - 14));
  if (saving_)
    out.progress = QRectF(QPointF(out.pill.left(), out.pill.bottom() + 4),
                          QPointF(out.pill.left() + out.pill.width() * std::clamp(double(saveProgress_), 0.0, 1.0),
                                  out.pill.bottom() + 7));
  return out;
}


void HeskZoriVedEditView::refreshCursor() {
  if (straightenMode_ || cropMode_) {
    setCursor(Qt::CrossCursor);
  } else if (spacePanning_ || middlePanning_) {
    setCursor(Qt::ClosedHandCursor);
  } else if (spaceHeld_) {
    setCursor(Qt::OpenHandCursor);
  } else if (zKeyDown_) {
    setCursor(zoom_cursor(zoomOptionDown_));
  } else if (panToolArmed_) {
    setCursor(Qt::OpenHandCursor);
  } else {
    unsetCursor();
  }
}

void HeskZoriVedEditView::disarmZoomMode() {
  zoomOptionDown_ = false;
  if (camera_.scrubActive()) camera_.endScrub(lastMouse_, 0, false, 0, cameraFrame(currentLayout()));
  refreshCursor();
}

void HeskZoriVedEditView::animateCameraTo(float zoom, float panX, float panY) {
  cancelCamAnimation();
  camera_.animateTo(zoom, panX, panY);
  if (!camTimer_) {
    camTimer_ = new QTimer(this);
    camTimer_->setInterval(1000 / 60);
    connect(camTimer_, &QTimer::timeout, this, [this] {
      if (!camera_.stepAnimation(double(camClock_.elapsed()) / 1000)) camTimer_->stop();
      update();
    });
  }
  camClock_.start();
  camTimer_->start();
}

void HeskZoriVedEditView::cancelCamAnimation() {
  camera_.cancelAnimation();
  if (camTimer_) camTimer_->stop();
}

void HeskZoriVedEditView::pointerPress(QPointF p, int clicks, Qt::KeyboardModifiers mods) {
  cancelCamAnimation();
  lastMouse_ = p;
  const HeskRawLayout L = currentLayout();
  // A button shows pressed until the release fires it.
  const auto press = [this](int code) {
    pressedButton_ = code;
    update();
  };
  const bool inPanel = HeskRectContains(L.panelRect, p);
  if (straightenMode_ && HeskRectContains(L.previewRect, p)) {
    lineActive_ = true;
    lineP1_ = lineP2_ = p;
    update();
    return;
  }
  if ((spaceHeld_ || (panToolArmed_ && !zKeyDown_)) && !inPanel) {
    spacePanning_ = true;
    spacePanLast_ = p;
    refreshCursor();
    return;
  }
  if (cropMode_ && HeskRectContains(L.previewRect, p)) {
    const QRectF frame = cropRectInView(L);
    if (frame.isEmpty()) return;
    if (clicks >= 2) {
      commitCrop();
      return;
    }
    cropAnchor_ = p;
    cropAt0_ = editCrop_;
    const int handle = HeskCropHandleAt(p, frame);
    if (handle == 9) {
      // Outside the frame a drag turns the picture about the frame's centre.
      cropRotating_ = true;
      rotCentre_ = frame.center();
      rotStartDeg_ = controls_.state().straightenDeg;
      rotDelta_ = 0;
      rotAnchor_ = std::atan2(p.y() - rotCentre_.y(), p.x() - rotCentre_.x()) * 180 / std::numbers::pi;
      cropHandle_ = -1;
    } else {
      cropHandle_ = handle;
    }
    update();
    return;
  }
  if (!inPanel) {
    zoomOptionDown_ = mods & Qt::AltModifier;
    camera_.beginScrub(p, cameraFrame(L));
    return;
  }
  if (HeskRectContains(L.scrollTrack, p)) {
    const QRectF thumb = L.scrollThumb;
    const bool grabbed = p.x() >= thumb.left() && p.x() < thumb.right() && p.y() >= thumb.top() - 2 &&
                         p.y() < thumb.bottom() + 2;
    if (!grabbed) {
      const double free = L.scrollTrack.height() - thumb.height();
      const double u = thumb.isEmpty() || free < 1 ? 0 : (L.contentHeight - L.viewportRect.height()) / free;
      panelScroll_ += (p.y() - thumb.center().y()) * u;
      panelScrolled();
    }
    scrollDragging_ = true;
    scrollGrabY_ = p.y();
    scrollGrab0_ = panelScroll_;
    pressedButton_ = 59;
    update();
    return;
  }
  if (HeskRectContains(L.sectionHeaders[kHeskVectorscope], p)) return press(HeskHitSmallButton(L, p));
  for (int i = 0; i < 3; ++i)
    if (HeskRectContains(HeskHeaderToolRect(L, i), p)) return press(25 + i);
  for (const HeskFooterButton& b : HeskFooterButtons(L, panelPaintState()))
    if (b.code != 0 && HeskRectContains(b.rect, p)) return press(b.code);
  if (!HeskRectContains(L.viewportRect, p)) return;
  if (const int code = HeskHitSmallButton(L, p)) return press(code);
  if (const int row = HeskHitHSLRow(L, p); row >= 0) {
    hslGesturePress(row, p, clicks, mods & Qt::AltModifier, L);
    return;
  }
  if (const HeskWheelHit hit = HeskHitGradeWheel(L, p); hit.wheel >= 0) {
    const int slot = kHeskWheelSlots[hit.wheel];
    const QRectF bar = L.wheelLumaRects[std::size_t(hit.wheel)];
    const auto bar_value = [&](double x) {
      const double t = std::clamp((x - bar.left()) / std::max(bar.width(), 1.0), 0.0, 1.0);
      return float(std::round((2 * t - 1) * 2 * 100) / 100);
    };
    if (clicks >= 2) {
      wheelDragging_ = lumaDragging_ = false;
      controls_.recentreWheel(slot, hit.bar);
    } else if (hit.bar) {
      controls_.beginGesture();
      lumaDragging_ = true;
      lumaWheel_ = hit.wheel;
      controls_.setWheelLumaLive(slot, bar_value(p.x()));
    } else {
      controls_.beginGesture();
      wheelDragging_ = true;
      wheelSlot_ = slot;
      wheelFrom_ = p;
      wheelRadius_ = std::max(L.wheelRects[std::size_t(hit.wheel)].width() * 0.5 * 0.8, 1.0);
      wheelX0_ = controls_.state().wheels[std::size_t(slot)];
      wheelY0_ = controls_.state().wheels[std::size_t(4 + slot)];
    }
    update();
    return;
  }
  for (const int code : {7, 8, 9, 22, 18, 10, 19, 13, 11, 31, 44, 45})
    if (HeskRectContains(HeskButtonRect(L, code), p)) return press(code);
  if (const int code = HeskHitCropButton(L, p)) return press(code);
  if (HeskRectContains(L.separationDebugRow, p)) return press(12);
  for (int i = 0; i < kHeskSliders; ++i) {
    if (!HeskRectContains(L.sliderRows[std::size_t(i)], p)) continue;
    if (clicks >= 2) {
      dragIndex_ = -1;
      controls_.resetSliderRow(i);
    } else {
      dragIndex_ = i;
      controls_.beginSliderGesture();
      const QRectF& track = L.sliderTracks[std::size_t(i)];
      controls_.setSliderLive(i, HeskValueForSlider(i, float(p.x()), float(track.left()), float(track.right())));
    }
    update();
    return;
  }
}

void HeskZoriVedEditView::pointerDrag(QPointF p) {
  const HeskRawLayout L = currentLayout();
  if (cropRotating_) {
    if (std::hypot(p.x() - rotCentre_.x(), p.y() - rotCentre_.y()) >= 12) {
      double turn = std::atan2(p.y() - rotCentre_.y(), p.x() - rotCentre_.x()) * 180 / std::numbers::pi - rotAnchor_;
      while (turn > 180) turn -= 360;
      while (turn <= -180) turn += 360;
      const float delta = std::clamp(float(rotStartDeg_ + turn), -45.0f, 45.0f) - rotStartDeg_;
      if (std::abs(delta - rotDelta_) >= 0.005f) {
        rotDelta_ = delta;
        update();
      }
    }
  } else if (hsl_.mode >= 0) {
    hslGestureDrag(p, L);
  } else if (lumaDragging_) {
    const QRectF bar = L.wheelLumaRects[std::size_t(lumaWheel_)];
    const double t = std::clamp((p.x() - bar.left()) / std::max(bar.width(), 1.0), 0.0, 1.0);
    controls_.setWheelLumaLive(kHeskWheelSlots[lumaWheel_], float(std::round((2 * t - 1) * 2 * 100) / 100));
    update();
  } else if (wheelDragging_) {
    const double r = std::max(wheelRadius_, 1.0);
    controls_.setWheelOffsetLive(wheelSlot_, float(wheelX0_ + (p.x() - wheelFrom_.x()) / r),
                                 float(wheelY0_ - (p.y() - wheelFrom_.y()) / r));
    update();
  } else if (cropHandle_ >= 0) {
    const QSize picture = developedSize_;
    const QRectF r = imageRectInPreview(L, picture.width(), picture.height());
    if (r.width() >= 1 && r.height() >= 1) {
      editCrop_ = HeskCropDrag(cropHandle_, cropAt0_, (p.x() - r.left()) / r.width(), (p.y() - r.top()) / r.height(),
                               (p.x() - cropAnchor_.x()) / r.width(), (p.y() - cropAnchor_.y()) / r.height(),
                               cropAspect_, picture.width(), picture.height());
      update();
    }
  } else if (lineActive_) {
    lineP2_ = p;
    const QPointF v = lineP2_ - lineP1_;
    const double length = std::hypot(v.x(), v.y());
    if (const std::optional<double> correction = HeskStraightenCorrection(lineP1_, lineP2_)) {
      status_ = "Straighten " + std::string(*correction >= 0 ? "+" : "") + platform::format_fixed(*correction, 2) +
                "° (line " + platform::format_fixed(length, 0) + " px)";
    }
    update();
  } else if (spacePanning_) {
    if (camera_.panBy(p.x() - spacePanLast_.x(), p.y() - spacePanLast_.y(), cameraFrame(L))) update();
    spacePanLast_ = p;
  } else if (scrollDragging_) {
    const double free = L.scrollTrack.height() - L.scrollThumb.height();
    const double u = L.scrollThumb.isEmpty() || free < 1 ? 0 : (L.contentHeight - L.viewportRect.height()) / free;
    panelScroll_ = scrollGrab0_ + (p.y() - scrollGrabY_) * u;
    panelScrolled();
  } else if (camera_.scrubActive()) {
    if (camera_.dragScrub(p, zoomToolOwnsPreview(), cameraFrame(L))) update();
  } else if (dragIndex_ >= 0) {
    const QRectF& track = L.sliderTracks[std::size_t(dragIndex_)];
    controls_.setSliderLive(dragIndex_,
                            HeskValueForSlider(dragIndex_, float(p.x()), float(track.left()), float(track.right())));
  }
  lastMouse_ = p;
}

void HeskZoriVedEditView::pointerRelease(QPointF p, Qt::KeyboardModifiers mods) {
  const HeskRawLayout L = currentLayout();
  if (spacePanning_) {
    spacePanning_ = false;
    refreshCursor();
    return;
  }
  if (scrollDragging_) {
    scrollDragging_ = false;
    pressedButton_ = 0;
    update();
    return;
  }
  if (hsl_.mode >= 0) {
    hsl_ = {};
    controls_.endGesture("HSL Curves");
    update();
    return;
  }
  if (lumaDragging_ || wheelDragging_) {
    lumaDragging_ = wheelDragging_ = false;
    controls_.endGesture("Color Grading");
    update();
    return;
  }
  if (cropRotating_) {
    cropRotating_ = false;
    const float before = controls_.state().straightenDeg;
    if (std::abs(rotDelta_) >= 0.01f) controls_.setStraighten(rotStartDeg_ + rotDelta_);
    // The turn stays drawn until the preview developed with it lands.
    cropRotHold_ = std::abs(controls_.state().straightenDeg - before) >= 0.005f;
    if (!cropRotHold_) rotDelta_ = 0;
    update();
    return;
  }
  if (cropHandle_ >= 0) {
    // A frame dragged under 5 % of the picture goes back.
    if (editCrop_[2] - editCrop_[0] < 0.05f || editCrop_[3] - editCrop_[1] < 0.05f) editCrop_ = cropAt0_;
    cropHandle_ = -1;
    update();
    return;
  }
  if (lineActive_) {
    lineActive_ = false;
    refreshCursor();
    const std::optional<double> correction = HeskStraightenCorrection(lineP1_, lineP2_);
    if (correction && std::abs(*correction) >= 0.05)
      controls_.setStraighten(float(controls_.state().straightenDeg + *correction));
    update();
    return;
  }
  if (camera_.scrubActive()) {
    if (camera_.endScrub(p, 1, mods & Qt::AltModifier, rasterWidth_, cameraFrame(L))) update();
    return;
  }
  const int code = pressedButton_, i = dragIndex_;
  pressedButton_ = 0;
  dragIndex_ = -1;
  if (i >= 0) {
    controls_.endSliderGesture(i);
  } else {
    fireButton(code, p, mods);
  }
  update();
}

void HeskZoriVedEditView::fireButton(int code, QPointF p, Qt::KeyboardModifiers mods) {
  const HeskRawLayout L = currentLayout();
  double slop = 0;
  const QRectF element = HeskButtonRect(L, code, &slop);
  if (code == 0 || !HeskRectContains(element, p, slop)) return;
  const bool alt = mods & Qt::AltModifier;
  if (code >= 25 && code <= 27) {
    static constexpr const char* kTools[3] = {"zoom", "crop", "straighten"};
    const std::string tool = kTools[code - 25];
    armTool(tool == activeToolID() && tool != "zoom" ? std::string("zoom") : tool);
  } else if (code == 12) {
    cmykDebug_ = (cmykDebug_ + (alt ? 7 : 9)) % 8;
    renderPreview();
  } else if (code == 22) {
    // The HSL palette is not part of this window; Alt-click clears the curves.
    if (alt) controls_.clearHSLCurves();
  } else if (code >= 46 && code <= 54) {
    applyCropPreset(code - 46);
  } else if (code == 55) {
    swapCropAspect();
  } else if (code >= 32 && code < 32 + kHeskPanelSections) {
    toggleSectionEye(code - 32);
  } else if (code >= 60 && code < 60 + kHeskPanelSections) {
    toggleSection(code - 60);
  } else if (code == 2 || code == 6 || code == 29) {
    // Drawn disabled while saving or with nothing shown.
    const HeskPanelPaintState state = panelPaintState();
    if (state.saving || !state.displayImage) return;
    if (code == 29) {
      if (onSaveAlias) onSaveAlias();
    } else {
      saveDevelopedInMode(code == 6 ? 2 : 0);
    }
  } else if (code == 3) {
    requestClose();
  } else if (code == 30) {
    if (onCancel)
      onCancel();
    else
      requestClose();
  } else if (code == 1) {
    cancelCropMode();
    cropAspect_ = 0;
    controls_.pressButton(1);
  } else if (code == 115 && cropMode_) {
    editCrop_ = {0, 0, 1, 1};
    editPreset_ = 2;
    cropAspect_ = 0;
  } else if (code == 115) {
    cropAspect_ = 0;
    controls_.pressButton(115);
  } else if (code == 18) {
    if (onChoosePreset) onChoosePreset();
  } else if (code == 10) {
    // Alt removes the table; a plain click, or Alt with none, opens the menu.
    const HeskDevelopState& st = controls_.state();
    if (alt && (!st.lutPath.empty() || !st.lutName.empty()))
      controls_.setLUT({}, {}, {});
    else if (onChooseLUT)
      onChooseLUT();
  } else if (code == 19) {
    controls_.toggleLUTEnabled();
  } else if (code == 13) {
    controls_.stepLUTDomain(alt);
  } else if (code == 45) {
    // Alt goes back to the automatic match; a plain click opens the menu.
    if (alt)
      controls_.chooseLensProfileAsStep("", false);
    else if (onChooseLens)
      onChooseLens();
  } else if (code == 56) {
    if (cropMode_)
      commitCrop();
    else
      enterCropMode();
  } else {
    controls_.pressButton(code);
  }
}

void HeskZoriVedEditView::hslGesturePress(int row, QPointF p, int clicks, bool alt, const HeskRawLayout& L) {
  const QRectF R = L.hslGraphRects[std::size_t(row)];
  HeskHSLCurveSet curves = HeskSplitHSLCurves(controls_.state().hslPoints);
  auto& curve = curves[std::size_t(row)];
  hsl_ = {};
  const auto shown = [&](const std::pair<float, float>& q) {
    return QPointF(R.left() + q.first * R.width(), R.top() + (1 - q.second) * R.height());
  };
  int picked = -1;
  double best = 8;
  for (std::size_t i = 0; i < curve.size(); ++i) {
    const QPointF at = shown(curve[i]);
    const double d = std::hypot(at.x() - p.x(), at.y() - p.y());
    // Of equal distances the later point wins.
    if (d <= best) best = d, picked = int(i);
  }
  controls_.beginGesture();
  bool ended = false;
  if (alt) {
    curve.clear();
    ended = true;
  } else if (clicks >= 2) {
    if (picked >= 0) curve.erase(curve.begin() + picked);
    ended = true;
  } else {
    hsl_.mode = row;
    hsl_.fromX = p.x();
    hsl_.fromY = p.y();
    if (picked >= 0) {
      hsl_.index = picked;
      hsl_.sx = curve[std::size_t(picked)].first;
      hsl_.sy = curve[std::size_t(picked)].second;
    } else {
      const float x = float(std::clamp((p.x() - R.left()) / std::max(R.width(), 1.0), 0.0, 1.0));
      const float y = float(std::clamp(1 - (p.y() - R.top()) / std::max(R.height(), 1.0), 0.0, 1.0));
      curve.emplace_back(x, y);
      hsl_.index = int(curve.size()) - 1;
      hsl_.sx = x;
      hsl_.sy = y;
      hsl_.engaged = true;
    }
  }
  // Compared in the joined form, so a press that changes nothing is no step.
  const std::vector<float> joined = HeskJoinHSLCurves(curves);
  if (joined != HeskJoinHSLCurves(HeskSplitHSLCurves(controls_.state().hslPoints))) controls_.setHSLPointsLive(joined);
  if (ended) {
    hsl_ = {};
    controls_.endGesture("HSL Curves");
  }
  update();
}

void HeskZoriVedEditView::hslGestureDrag(QPointF p, const HeskRawLayout& L) {
  const QRectF R = L.hslGraphRects[std::size_t(hsl_.mode)];
  HeskHSLCurveSet curves = HeskSplitHSLCurves(controls_.state().hslPoints);
  auto& curve = curves[std::size_t(hsl_.mode)];
  if (hsl_.index < 0 || hsl_.index >= int(curve.size())) return;
  if (!HeskRectContains(R, p, 22)) {
    // Dragged off the graph, the point goes.
    curve.erase(curve.begin() + hsl_.index);
    hsl_.index = -1;
    controls_.setHSLPointsLive(HeskJoinHSLCurves(curves));
    update();
    return;
  }
  if (!hsl_.engaged) {
    if (std::hypot(p.x() - hsl_.fromX, p.y() - hsl_.fromY) <= 4) return;
    hsl_.engaged = true;
    hsl_.fromX = p.x();
    hsl_.fromY = p.y();
  }
  const float x = float(std::clamp(hsl_.sx + (p.x() - hsl_.fromX) / std::max(R.width(), 1.0), 0.0, 1.0));
  const float y = float(std::clamp(hsl_.sy + (hsl_.fromY - p.y()) / std::max(R.height(), 1.0), 0.0, 1.0));
  auto& point = curve[std::size_t(hsl_.index)];
  if (point.first == x && point.second == y) return;
  point = {x, y};
  controls_.setHSLPointsLive(HeskJoinHSLCurves(curves));
  update();
}

void HeskZoriVedEditView::pointerMiddlePress(QPointF p) {
  if (dragIndex_ >= 0 || !HeskRectContains(currentLayout().previewRect, p)) return;
  middlePanning_ = true;
  middlePanLast_ = p;
  refreshCursor();
}

void HeskZoriVedEditView::pointerMiddleDrag(QPointF p) {
  if (!middlePanning_) return;
  if (camera_.panBy(p.x() - middlePanLast_.x(), p.y() - middlePanLast_.y(), cameraFrame(currentLayout()))) update();
  middlePanLast_ = p;
}

void HeskZoriVedEditView::pointerMiddleRelease() {
  if (!middlePanning_) return;
  middlePanning_ = false;
  refreshCursor();
}

void HeskZoriVedEditView::wheelAt(QPointF p, QPointF pixelDelta, QPointF angleDelta, Qt::KeyboardModifiers mods) {
  cancelCamAnimation();
  const HeskRawLayout L = currentLayout();
  const bool precise = !pixelDelta.isNull();
  // A wheel notch (120 eighths of a degree) counts as one line.
  const double lines = angleDelta.y() / 120.0;
  const double d = precise ? pixelDelta.y() : 10 * lines;
  if (HeskRectContains(L.panelRect, p)) {
    panelScroll_ -= std::isfinite(d) ? d : 0;
    panelScrolled();
    return;
  }
  if (precise && !(mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
    if (camera_.panBy(pixelDelta.x(), pixelDelta.y(), cameraFrame(L))) update();
    return;
  }
  const double dy = precise ? pixelDelta.y() : lines;
  if (dy == 0) return;
  const float factor = std::isfinite(dy) ? float(std::exp(0.005 * dy)) : 1.0f;
  if (camera_.zoomBy(factor, p, cameraFrame(L))) update();
}

void HeskZoriVedEditView::pinchAt(QPointF p, double magnification) {
  const HeskRawLayout L = currentLayout();
  if (!HeskRectContains(L.previewRect, p)) return;
  double factor = 1 + magnification;
  if (!std::isfinite(factor) || !(factor > 0.05)) factor = 0.05;
  if (camera_.zoomBy(float(factor), p, cameraFrame(L))) update();
}

void HeskZoriVedEditView::updateProbeAt(QPointF p) {
  const HeskRawLayout L = currentLayout();
  std::string text;
  raw::HeskImageRef source;
  std::shared_ptr<const raw::HeskLensCorrection> lens;
  {
    std::lock_guard<std::mutex> hold(shared_->lock);
    source = shared_->full;
    lens = shared_->lens;
  }
  if (source && !cropMode_ && HeskRectContains(L.previewRect, p)) {
    const int w = source->width(), h = source->height();
    // The crop's pixel window, rounded as the crop rounds it.
    const std::array<float, 4>& crop = controls_.state().crop;
    int x0 = 0, y0 = 0, cw = w, ch = h;
    if (!controls_.state().cropIsFullFrame()) {
      x0 = std::clamp(int(std::lround(crop[0] * float(w))), 0, w - 1);
      y0 = std::clamp(int(std::lround(crop[1] * float(h))), 0, h - 1);
      cw = std::max(std::min(int(std::lround(crop[2] * float(w))), w), x0 + 1) - x0;
      ch = std::max(std::min(int(std::lround(crop[3] * float(h))), h), y0 + 1) - y0;
    }
    const QRectF r = imageRectInPreview(L, cw, ch);
    if (r.width() > 1 && HeskRectContains(r, p)) {
      double u = x0 + (p.x() - r.left()) / r.width() * cw, v = y0 + (p.y() - r.top()) / r.height() * ch;
      // A straightened picture is probed through the turn, on the raster
      // before it: turning the whole raster for one pixel would stall the
      // pointer.
      if (const double deg = controls_.state().straightenDeg; std::abs(deg) >= 0.05) {
        const double a = std::abs(deg) * std::numbers::pi / 180, t = deg * std::numbers::pi / 180;
        const double scale = std::max((w * std::cos(a) + h * std::sin(a)) / w, (w * std::sin(a) + h * std::cos(a)) / h);
        const double c = std::cos(t) / scale, s = std::sin(t) / scale, dx = u - w / 2.0, dy = v - h / 2.0;
        u = w / 2.0 + c * dx + s * dy;
        v = h / 2.0 - s * dx + c * dy;
      }
      const int column = std::clamp(int(u), 0, w - 1), row = std::clamp(int(v), 0, h - 1);
      std::vector<std::uint16_t> halves;
      int pw = 0, ph = 0;
      // The develop's order: lens, straighten, crop; only this pixel is corrected.
      const raw::HeskImageRef pixel = lens ? raw::HeskLensCorrectedPixel(source, *lens, column, row)
                                           : raw::HeskImage::subset(source, column, row, 1, 1);
      if (pixel && raw::HeskDevelopToHalfFloat(pixel, develop_values(controls_.state()),
                                               controls_.state().preserveHighlights, &halves, &pw, &ph) &&
          pw == 1 && ph == 1 && halves.size() >= 3) {
        int c[3];
        for (int k = 0; k < 3; ++k)
          c[k] = int(std::lround(std::clamp(raw::HeskHalfToFloat(halves[std::size_t(k)]), 0.0f, 1.0f) * 255));
        text = "R " + std::to_string(c[0]) + "  G " + std::to_string(c[1]) + "  B " + std::to_string(c[2]);
      }
    }
  }
  if (text == probe_) return;
  probe_ = std::move(text);
  update();
}

void HeskZoriVedEditView::keyPressEvent(QKeyEvent* event) {
  // The logical key, whatever the keyboard's layout; Ctrl stands for Command.
  const Qt::KeyboardModifiers mods = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
  const bool command = mods & Qt::ControlModifier;
  const HeskRawLayout L = currentLayout();
  const QPointF centre(double(float(L.previewRect.center().x())), double(float(L.previewRect.center().y())));
  switch (event->key()) {
    case Qt::Key_S:
      if (mods != Qt::ControlModifier) break;
      saveDevelopedTIFF();
      event->accept();
      return;
    case Qt::Key_Z:
      // Meta is the Mac's Control: Meta+Z without Ctrl is the window's.
      if (!command && (event->modifiers() & Qt::MetaModifier)) break;
      if (command && !(mods & Qt::AltModifier)) {
        if (mods & Qt::ShiftModifier)
          controls_.redo();
        else
          controls_.undo();
      } else if (command) {
        break;
      } else if (!event->isAutoRepeat()) {
        zKeyDown_ = true;
        zoomOptionDown_ = mods & Qt::AltModifier;
        refreshCursor();
      }
      event->accept();
      return;
    case Qt::Key_Equal:
    case Qt::Key_Plus:
      if (!command) break;
      if (camera_.zoomBy(2, centre, cameraFrame(L))) update();
      event->accept();
      return;
    case Qt::Key_Minus:
      if (!command) break;
      if (camera_.zoomBy(0.5f, centre, cameraFrame(L))) update();
      event->accept();
      return;
    case Qt::Key_0:
      if (!command) break;
      animateCameraTo(1, 0, 0);
      event->accept();
      return;
    case Qt::Key_C:
      if (command || (event->modifiers() & Qt::MetaModifier)) break;
      if (!event->isAutoRepeat()) {
        if (cropMode_)
          cancelCropMode();
        else
          enterCropMode();
      }
      event->accept();
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (!cropMode_) break;
      commitCrop();
      event->accept();
      return;
    case Qt::Key_L:
      if (command) break;
      if (!event->isAutoRepeat()) {
        cancelCropMode();
        straightenMode_ = !straightenMode_;
        lineActive_ = false;
        if (straightenMode_) panToolArmed_ = false;
        refreshCursor();
        update();
      }
      event->accept();
      return;
    case Qt::Key_Space:
      // Held, a drag on the preview pans; a tap alone does nothing.
      if (!event->isAutoRepeat() && !spaceHeld_) {
        spaceHeld_ = true;
        refreshCursor();
      }
      event->accept();
      return;
    case Qt::Key_Escape:
      if (cropMode_) {
        cancelCropMode();
        event->accept();
        return;
      }
      if (straightenMode_) {
        straightenMode_ = false;
        lineActive_ = false;
        refreshCursor();
        update();
        event->accept();
        return;
      }
      requestClose();
      event->accept();
      return;
    case Qt::Key_Left:
    case Qt::Key_Right:
      if (!onNavigate) break;
      if (saving_) {
        status_ = "Saving…";
        ++statusToken_;
        update();
      } else {
        onNavigate(event->key() == Qt::Key_Left ? -1 : 1);
      }
      event->accept();
      return;
    default:
      break;
  }
  QWidget::keyPressEvent(event);
}

void HeskZoriVedEditView::keyReleaseEvent(QKeyEvent* event) {
  if (event->isAutoRepeat()) {
    QWidget::keyReleaseEvent(event);
    return;
  }
  if (event->key() == Qt::Key_Z && zKeyDown_) {
    zKeyDown_ = false;
    disarmZoomMode();
    event->accept();
    return;
  }
  if (event->key() == Qt::Key_Space && spaceHeld_) {
    spaceHeld_ = false;
    refreshCursor();
    event->accept();
    return;
  }
  QWidget::keyReleaseEvent(event);
}

void HeskZoriVedEditView::focusOutEvent(QFocusEvent* event) {
  zKeyDown_ = false;
  spaceHeld_ = spacePanning_ = false;
  disarmZoomMode();
  QWidget::focusOutEvent(event);
}

void HeskZoriVedEditView::mousePressEvent(QMouseEvent* event) {
  setFocus(Qt::MouseFocusReason);
  if (event->button() == Qt::LeftButton) {
    pointerPress(event->position(), 1, event->modifiers());
  } else if (event->button() == Qt::MiddleButton && HeskRectContains(currentLayout().previewRect, event->position())) {
    pointerMiddlePress(event->position());
  } else {
    QWidget::mousePressEvent(event);
  }
}

void HeskZoriVedEditView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mouseDoubleClickEvent(event);
  pointerPress(event->position(), 2, event->modifiers());
  // A double-click on the preview fits, as its release with two clicks does.
  if (camera_.scrubActive()) {
    if (camera_.endScrub(event->position(), 2, false, rasterWidth_, cameraFrame(currentLayout()))) update();
  }
}

void HeskZoriVedEditView::mouseMoveEvent(QMouseEvent* event) {
  if (event->buttons() & Qt::LeftButton) {
    pointerDrag(event->position());
  } else if (middlePanning_) {
    pointerMiddleDrag(event->position());
  } else {
    updateProbeAt(event->position());
  }
}

void HeskZoriVedEditView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    pointerRelease(event->position(), event->modifiers());
  } else if (event->button() == Qt::MiddleButton && middlePanning_) {
    pointerMiddleRelease();
  } else {
    QWidget::mouseReleaseEvent(event);
  }
}

void HeskZoriVedEditView::leaveEvent(QEvent* event) {
  if (!probe_.empty()) {
    probe_.clear();
    update();
  }
  QWidget::leaveEvent(event);
}

void HeskZoriVedEditView::wheelEvent(QWheelEvent* event) {
  wheelAt(event->position(), QPointF(event->pixelDelta()), QPointF(event->angleDelta()), event->modifiers());
  event->accept();
}

void HeskZoriVedEditView::setAppliedPresetName(const std::string& name) {
  appliedPreset_ = name;
  update();
}

bool HeskZoriVedEditView::event(QEvent* event) {
  if (event->type() == QEvent::NativeGesture) {
    auto* gesture = static_cast<QNativeGestureEvent*>(event);
    if (gesture->gestureType() == Qt::ZoomNativeGesture) {
      pinchAt(gesture->position(), gesture->value());
      return true;
    }
  }
  return QWidget::event(event);
}

void HeskZoriVedEditView::developedPixelsInEightBit(bool eightBit, std::function<void(float)> progress,
                                                    std::function<void(HeskDevelopedPixels)> completion) {
  if (!completion) return;
  const raw::HeskAdjustValues v = develop_values(controls_.state(), cmykDebug_);
  const bool preserve = controls_.state().preserveHighlights;
  const std::filesystem::path url = url_;
  const std::vector<std::uint8_t> profile = outputICC_;
  raw::HeskOFXRender ofx;
  if (!ofxIdentifier_.empty()) {
    OFXRender render = onRenderOFXPlugin ? onRenderOFXPlugin : OFXRender(&skiabridge::OFXJob::renderOFXPlugin);
    ofx = [render, id = ofxIdentifier_, params = ofxParams_](float* rgba, int w, int h) {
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
  // Its own thread: a window closed meanwhile neither waits for it nor gets it.
  raw::HeskImageRef full;
  {
    std::lock_guard<std::mutex> hold(shared_->lock);
    full = shared_->full;
  }
  const HeldFraming framing = hold_framing(controls_, shared_->lock, shared_->lensAnswer);
  std::thread([url, v, preserve, full, self, report, completion, eightBit, profile, ofx, framing] {
    report(0.02f);
    raw::HeskImageRef image = hesk_framed_full(full, url, framing);
    report(0.45f);
    HeskDevelopedPixels out;
    if (image) {
      const std::size_t count = std::size_t(image->width()) * std::size_t(image->height());
      auto pixels = std::make_shared<std::vector<std::uint8_t>>();
      try {
        pixels->resize(count * 8);
      } catch (const std::bad_alloc&) {
        pixels.reset();
      }
      if (pixels) {
        const raw::HeskAdjustValues resolved = raw::HeskResolveDevelopAnchors(image, v, preserve);
        auto* rows = reinterpret_cast<std::uint16_t*>(pixels->data());
        const std::string failure = raw::HeskRenderDeveloped(
            image, resolved, preserve, profile, raw::kHeskDevelopedInProfile, rows,
            [&](float f) { report(0.45f + 0.55f * f); }, ofx);
        if (!failure.empty()) platform::log(platform::LogLevel::Warn, "", "[HeskZoriVedEditView] " + failure);
        if (failure.empty() && eightBit) {
          // In place: each 8-bit sample lands before the 16-bit ones still unread.
          std::uint8_t* bytes = pixels->data();
          for (std::size_t i = 0; i < count * 4; ++i) bytes[i] = std::uint8_t((std::uint32_t(rows[i]) * 255u + 32767u) / 65535u);
          pixels->resize(count * 4);
          pixels->shrink_to_fit();
        }
        if (failure.empty()) {
          out.pixels = std::move(pixels);
          out.width = image->width();
          out.height = image->height();
          out.rowBytes = out.width * (eightBit ? 4 : 8);
          out.icc = photodoc::color::lcms::srgb_profile_bytes();
        }
      }
    }
    report(1.0f);
    platform::main_queue_post([self, completion, out] {
      if (self) completion(out);
    });
  }).detach();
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
    update();
    return;
  }
  saving_ = true;
  saveProgress_ = 0;
  update();
  const raw::HeskAdjustValues v = develop_values(controls_.state(), cmykDebug_);
  const bool preserve = controls_.state().preserveHighlights;
  const std::filesystem::path url = url_;
  const std::vector<std::uint8_t> profile = outputICC_;
  const HeldFraming framing = hold_framing(controls_, shared_->lock, shared_->lensAnswer);
  QPointer<HeskZoriVedEditView> self(this);
  // Its own thread: a window closed meanwhile still gets its file written.
  std::thread([self, mode, full, url, v, preserve, profile, framing] {
    auto report = [self](float f) {
      platform::main_queue_post([self, f] {
        if (!self) return;
        self->saveProgress_ = f;
        self->update();
      });
    };
    const raw::HeskImageRef image = hesk_framed_full(full, url, framing);
    const raw::HeskAdjustValues resolved = image ? raw::HeskResolveDevelopAnchors(image, v, preserve) : v;
    const std::string message = HeskSaveDeveloped(image, resolved, preserve, profile, mode, url, report);
    if (message.rfind("Saved", 0) != 0)
      platform::log(platform::LogLevel::Warn, "", "[HeskZoriVedEditView] " + message);
    platform::main_queue_post([self, message] {
      if (!self) return;
      self->saving_ = false;
      self->saveProgress_ = -1;
      self->status_ = message;
      self->update();
    });
  }).detach();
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
  const raw::HeskAdjustValues v = develop_values(controls_.state());
  const bool preserve = controls_.state().preserveHighlights;
  OFXRender render;
  if (!ofxIdentifier_.empty())
    render = onRenderOFXPlugin ? onRenderOFXPlugin : OFXRender(&skiabridge::OFXJob::renderOFXPlugin);
  QPointer<HeskZoriVedEditView> self(this);
  ofxQueue_->async([self, full, longEdge, v, preserve, render, id = ofxIdentifier_, params = ofxParams_,
                    completion] {
    const raw::HeskImageRef scaled = raw::HeskScaleToLongEdge(full, longEdge);
    std::vector<std::uint16_t> halves;
    int w = 0, h = 0;
    if (!raw::HeskDevelopToHalfFloatGPU(scaled, v, preserve, &halves, &w, &h) || w < 1)
      if (!raw::HeskDevelopToHalfFloat(scaled, v, preserve, &halves, &w, &h)) w = h = 0;
    QImage image;
    if (w >= 1 && h >= 1) {
      image = QImage(w, h, QImage::Format_RGBA8888);
      const std::size_t count = std::size_t(w) * std::size_t(h);
      std::vector<std::uint8_t> bytes(count * 4);
      bool rendered = false;
      if (render) {
        std::vector<float> rgba(count * 4);
        raw::HeskHalfRowsToFloatFlipped(halves.data(), w, h, rgba.data());
        const std::string error = render(id, rgba.data(), w, h, params);
        if (error.empty()) {
          raw::HeskFloatToRGBA8Dithered(rgba.data(), w, h, bytes.data());
          rendered = true;
        } else {
          platform::log(platform::LogLevel::Warn, "", "[OFX] preset thumbnail render '" + id + "' fallita: " + error);
        }
      }
      if (!rendered) raw::HeskHalfToRGBA8Dithered(halves.data(), count, bytes.data(), w);
      for (int y = 0; y < h; ++y)
        std::copy_n(bytes.data() + std::size_t(y) * std::size_t(w) * 4, std::size_t(w) * 4, image.scanLine(y));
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
