#include "Brenlow/camera-raw/HeskZoriVedEditView.h"

#include <QImageReader>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <thread>

#include "SkiaBridge/raster-facade/camera_raw_documents.h"
#include "SkiaBridge/raster-facade/ofx_job.h"
#include "platform/log.h"
#include "platform/main_queue.h"
#include "platform/numbers.h"
#include "platform/serial_queue.h"
#include "Brenlow/camera-raw/HeskScopeNanoVGView.h"
#include "platform/worker_pool.h"
#include "raster-engine/colour/lcms_objects.h"
#include "raw/decode/camera_metadata.h"
#include "raw/develop/developed_render.h"
#include "raw/tables/display_lut.h"
#include "raw/raw_engine.h"

namespace brenlow {

namespace raw = korvi::raw;
using skiabridge::CameraRawDocuments;

namespace {

constexpr int kPanelWidth = 300;
constexpr int kPreviewLongEdge = 4096;
// While a point is dragged the preview develops at the size it is shown
// at (in steps of 256, 512 to 1024): the frame then costs what the screen
// shows, not what the 4096-pixel preview holds, and a large window gets a
// coarse frame that the release develops finely.
constexpr int kDragEdgeStep = 256;
constexpr int kDragEdgeMin = 512;
constexpr int kDragEdgeMax = 1024;
constexpr int kScopeSlot = 128;
constexpr int kScopeSourceEdge = 256;

const char* const kSections[] = {"Basic", "Tone Curve", "Colour", "Detail", "Lens", "Effects", "Output"};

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

// The source the develop starts from: the XMP's orientation residual and
// its unrotated crop applied.
raw::HeskImageRef hesk_prepare_source(const raw::HeskImageRef& image, const std::filesystem::path& url) {
  if (!image) return image;
  const std::string path = url.string();
  raw::HeskImageRef out = raw::HeskApplyOrientation(image, raw::HeskOrientationResidual(path.c_str(), path.size()));
  const std::optional<std::string> xmp = CameraRawDocuments::developStateXMPForURL(url, nullptr);
  if (!xmp) return out;
  const auto number = [&](const char* key, double fallback) {
    const std::optional<std::string> v = CameraRawDocuments::xmpValue(*xmp, key);
    double value = 0;
    return v && platform::parse_double(*v, &value) ? value : fallback;
  };
  const std::optional<std::string> has_crop = CameraRawDocuments::xmpValue(*xmp, "crs:HasCrop");
  if (has_crop && CameraRawDocuments::xmpTrue(*has_crop) && std::abs(number("crs:CropAngle", 0)) <= 1e-6) {
    const float l = float(std::clamp(number("crs:CropLeft", 0), 0.0, 1.0));
    const float t = float(std::clamp(number("crs:CropTop", 0), 0.0, 1.0));
    const float r = float(std::clamp(number("crs:CropRight", 1), 0.0, 1.0));
    const float b = float(std::clamp(number("crs:CropBottom", 1), 0.0, 1.0));
    if (r > l && b > t) out = raw::HeskApplyCrop(out, l, t, r, b);
  }
  return out;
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

// The develop record of the window's develop values.
raw::HeskAdjustValues develop_values(const HeskDevelopState& state) {
  raw::HeskAdjustValues v;
  std::copy(state.adjust.begin(), state.adjust.end(), v.adjust.begin());
  v.preserveColors = state.preserveColors;
  v.printSimulation = state.printSimulation;
  v.cmykSimulation = state.cmykSimulation;
  const std::vector<float>& curve = state.curve;
  bool identity = true;
  for (std::size_t i = 0; i + 1 < curve.size(); i += 2) identity = identity && curve[i] == curve[i + 1];
  if (!identity) {
    std::vector<float> xs, ys;
    for (std::size_t i = 0; i < curve.size() / 2; ++i) {
      xs.push_back(curve[i * 2]);
      ys.push_back(curve[i * 2 + 1]);
    }
    v.curveImage = raw::HeskCurveLUTImage(xs.data(), ys.data(), int(xs.size()));
    v.curveOn = v.curveImage != nullptr;
  }
  return v;
}

}  // namespace

// What the view's queue and the develop threads share with the view.
struct HeskZoriVedEditView::Shared {
  std::mutex lock;
  raw::HeskImageRef full;         // the full raster, upright and cropped, once decoded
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

  void adopt(const raw::HeskImageRef& image, bool isFull) {
    raw::HeskImageRef preview = image;
    if (preview && std::max(preview->width(), preview->height()) > kPreviewLongEdge)
      preview = raw::HeskScaleToLongEdge(preview, kPreviewLongEdge);
    std::lock_guard<std::mutex> hold(lock);
    if (isFull) full = image;
    source = preview;
    scopeSource = preview ? raw::HeskScaleToLongEdge(preview, kScopeSourceEdge) : nullptr;
    dragSource = nullptr;
  }
};

HeskZoriVedEditView::HeskZoriVedEditView(std::filesystem::path url, QWidget* parent)
    : QWidget(parent),
      url_(std::move(url)),
      shared_(std::make_shared<Shared>()),
      queue_(std::make_unique<platform::SerialQueue>("camera-raw develop view")) {
  install_orientation_hook();
  setAccessibleName("Camera Raw develop view");
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::StrongFocus);
  header_ = url_.filename().string();
  status_ = "Opening…";
  cameraAspect_ = raw::camera_file_raf_aspect(url_.string());
  // A camera file's sidecar or packet seeds the develop, before anything renders.
  if (const std::optional<std::string> xmp = CameraRawDocuments::developStateXMPForURL(url_, nullptr))
    controls_.applyInitialXMP(*xmp);
  controls_.onChanged = [this] {
    // Noise reduction is part of the decode: a change decodes again.
    if (controls_.state().denoise != decodeDenoise_) {
      restartDecodeForBase();
    } else {
      renderPreview(interactive_);
    }
    if (onAdjustmentsChanged) onAdjustmentsChanged();
  };
  startDecode();
}

void HeskZoriVedEditView::keyPressEvent(QKeyEvent* event) {
  // The logical key, whatever the keyboard's layout; Ctrl stands for Command.
  const Qt::KeyboardModifiers mods = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
  if (event->key() == Qt::Key_Z && (mods & Qt::ControlModifier) && !(mods & Qt::AltModifier)) {
    if (mods & Qt::ShiftModifier)
      controls_.redo();
    else
      controls_.undo();
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

HeskZoriVedEditView::~HeskZoriVedEditView() {
  shared_->generation.fetch_add(1);
  shared_->decodeGeneration.fetch_add(1);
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
  const bool denoise = controls_.state().denoise;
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
            post([](HeskZoriVedEditView& v) {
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
      post([caption](HeskZoriVedEditView& v) {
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
  const raw::HeskAdjustValues v = develop_values(controls_.state());
  const bool preserve = controls_.state().preserveHighlights;
  QPointer<HeskZoriVedEditView> self(this);
  queue_->async([shared, v, preserve, interactive, generation, self] {
    // Only the newest request is worth a develop.
    if (shared->generation.load() != generation) return;
    raw::HeskImageRef source, scope;
    std::shared_ptr<const std::vector<float>> lut;
    int lutSize = 0;
    {
      std::lock_guard<std::mutex> hold(shared->lock);
      source = shared->source;
      if (interactive && source) {
        const int edge = shared->dragEdge.load();
        if (std::max(source->width(), source->height()) <= edge) {
          // The preview is no larger than it is shown.
        } else if (shared->dragSource && std::max(shared->dragSource->width(), shared->dragSource->height()) == edge) {
          source = shared->dragSource;
        } else {
          shared->dragSource = raw::HeskScaleToLongEdge(source, edge);
          if (shared->dragSource) source = shared->dragSource;
        }
      }
      scope = shared->scopeSource;
      lut = shared->hostLUT;
      lutSize = shared->hostLUTSize;
    }
    if (!source) return;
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
    platform::main_queue_post([self, image, before, after, chroma, generation] {
      if (self) self->previewArrived(image, before, after, chroma, generation);
    });
  });
}

void HeskZoriVedEditView::previewArrived(QImage image, std::vector<float> before, std::vector<float> after,
                                         std::vector<std::uint8_t> chroma, std::uint64_t generation) {
  // A develop overtaken by a newer request is stale.
  if (generation != shared_->generation.load() || image.isNull()) return;
  developed_ = std::move(image);
  if (onCurveHistograms && !before.empty()) onCurveHistograms(before, after);
  if (onScopeHistogram && !chroma.empty()) onScopeHistogram(chroma, 256);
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

QRect HeskZoriVedEditView::panelArea() const {
  return QRect(width() - kPanelWidth, 0, kPanelWidth, height());
}

QRect HeskZoriVedEditView::imageArea() const {
  return QRect(0, 0, std::max(0, width() - kPanelWidth), height()).adjusted(12, 12, -12, -12);
}

QRect HeskZoriVedEditView::scopeFrame() const {
  const QRect panel = panelArea();
  return QRect(panel.left() + (panel.width() - kScopeSlot) / 2, 46, kScopeSlot, kScopeSlot);
}

QRect HeskZoriVedEditView::curveFrame() const {
  const QRect panel = panelArea();
  const int top = 46 + kScopeSlot + 24 + 2 * 28;
  return QRect(panel.left() + 16, top, panel.width() - 32, panel.width() - 32);
}

void HeskZoriVedEditView::resizeEvent(QResizeEvent*) {
  const QRect area = imageArea();
  const double shown = std::max(area.width(), area.height()) * devicePixelRatioF();
  shared_->dragEdge.store(
      std::clamp(int(std::ceil(shown / kDragEdgeStep)) * kDragEdgeStep, kDragEdgeMin, kDragEdgeMax));
  if (onLayoutChanged) onLayoutChanged();
}

void HeskZoriVedEditView::paintEvent(QPaintEvent*) {
  QPainter g(this);
  g.fillRect(rect(), QColor(18, 18, 18));
  const QImage& picture = developed_.isNull() ? embedded_ : developed_;
  const QRect area = imageArea();
  if (!picture.isNull() && area.width() > 0 && area.height() > 0) {
    const QSize fitted = picture.size().scaled(area.size(), Qt::KeepAspectRatio);
    const QRect target(area.left() + (area.width() - fitted.width()) / 2,
                       area.top() + (area.height() - fitted.height()) / 2, fitted.width(), fitted.height());
    g.setRenderHint(QPainter::SmoothPixmapTransform);
    g.drawImage(target, picture);
    ++presented_;
  }
  if (!status_.empty()) {
    g.setPen(QColor(220, 220, 220));
    const QRect pill(area.left() + 8, area.bottom() - 32, 260, 24);
    g.fillRect(pill, QColor(0, 0, 0, 160));
    g.drawText(pill, Qt::AlignCenter, QString::fromStdString(status_));
  }
  // The panel: header, scope, section headers and the curve slot.
  const QRect panel = panelArea();
  g.fillRect(panel, QColor(30, 30, 30));
  g.setPen(QColor(235, 235, 235));
  QFont bold = font();
  bold.setBold(true);
  g.setFont(bold);
  g.drawText(QRect(panel.left() + 16, 8, panel.width() - 32, 24), Qt::AlignVCenter | Qt::AlignLeft,
             g.fontMetrics().elidedText(QString::fromStdString(header_), Qt::ElideMiddle, panel.width() - 32));
  if (!cameraLine_.empty() && cameraLine_ != " ") {
    QFont small = font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    g.setFont(small);
    g.setPen(QColor(160, 160, 160));
    g.drawText(QRect(panel.left() + 16, 26, panel.width() - 32, 14), Qt::AlignVCenter | Qt::AlignLeft,
               g.fontMetrics().elidedText(QString::fromStdString(cameraLine_), Qt::ElideRight, panel.width() - 32));
    g.setFont(font());
  }
  const QRect scope = scopeFrame();
  g.setRenderHint(QPainter::Antialiasing);
  g.setPen(Qt::NoPen);
  g.setBrush(QColor(0x0A, 0x0A, 0x0B));
  g.drawRoundedRect(scope, 4, 4);
  int y = scope.bottom() + 24;
  for (int i = 0; i < 2; ++i, y += 28) {
    g.setPen(QColor(170, 170, 170));
    g.drawText(QRect(panel.left() + 16, y - 20, panel.width() - 32, 20), Qt::AlignVCenter | Qt::AlignLeft,
               kSections[i]);
    g.setPen(QColor(55, 55, 55));
    g.drawLine(panel.left() + 16, y, panel.right() - 16, y);
  }
  y = curveFrame().bottom() + 32;
  for (std::size_t i = 2; i < std::size(kSections); ++i, y += 28) {
    g.setPen(QColor(170, 170, 170));
    g.drawText(QRect(panel.left() + 16, y - 20, panel.width() - 32, 20), Qt::AlignVCenter | Qt::AlignLeft,
               kSections[i]);
    g.setPen(QColor(55, 55, 55));
    g.drawLine(panel.left() + 16, y, panel.right() - 16, y);
  }
}

void HeskZoriVedEditView::developedPixelsInEightBit(bool eightBit, std::function<void(float)> progress,
                                                    std::function<void(HeskDevelopedPixels)> completion) {
  if (!completion) return;
  const raw::HeskAdjustValues v = develop_values(controls_.state());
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
  const bool denoise = controls_.state().denoise;
  std::thread([url, v, preserve, full, self, report, completion, eightBit, profile, ofx, denoise] {
    report(0.02f);
    // The view's full raster when it has one, else the file decoded afresh.
    raw::HeskImageRef image = full ? full : hesk_decode_full(url, nullptr, denoise);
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

}  // namespace brenlow
