/*
 * Starts decodes, turns the controls' state into preview, export and snapshot requests, and keeps
 * the pictures that come back. A placeholder or embedded picture fills in until a develop lands;
 * developDecoded then asks for a preview, and developPreviewArrived stores it and repaints.
 * Pictures travel through the session as std::any and are unpacked here as QImage. The full-size
 * develop and the save take the same framing from heldFraming, so they agree on crop and
 * straightening.
 */
#include "Brenlow/camera-raw/HeskZoriVedEditView.h"

// The develop view's side of its develop session: the requests it makes
// of the view's state, the pictures the session's queue makes for the
// screen, and what it hears back on the main queue.

#include <QColorSpace>
#include <QImageReader>
#include <QPointer>

#include <algorithm>
#include <cstring>
#include <mutex>

#include "Brenlow/camera-raw/HeskDevelopValues.h"
#include "Brenlow/camera-raw/HeskDevelopedExport.h"
#include "Brenlow/camera-raw/HeskScopeNanoVGView.h"
#include "raw/raw_engine.h"

namespace brenlow {

namespace raw = korvi::raw;

namespace {

// The lock and the resolver it guards are function statics, built on first use, so calls made
// during static initialisation find them ready.
std::mutex& resolver_lock() {
  static std::mutex lock;
  return lock;
}

HeskZoriVedEditView::CachedRenderResolver& cached_render_resolver() {
  static HeskZoriVedEditView::CachedRenderResolver resolver;
  return resolver;
}

// Hands out a copy, so the lock is not held while a resolver runs, and replacing the resolver
// affects later decodes.
HeskZoriVedEditView::CachedRenderResolver current_resolver() {
  std::lock_guard<std::mutex> hold(resolver_lock());
  return cached_render_resolver();
}

// A ready render, upright, at most 4096 pixels on the long side.
std::any read_placeholder(const std::filesystem::path& file) {
  QImageReader reader(QString::fromStdString(file.string()));
  reader.setAutoTransform(true);
  QImage image = reader.read();
  if (image.isNull()) return {};
  if (std::max(image.width(), image.height()) > 4096)
    image = image.scaled(4096, 4096, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  return image.convertToFormat(QImage::Format_RGBA8888);
}

// Copies the pixels, so the source buffer may go once this returns. It must hold w x h x 4 bytes
// without padding.
QImage image_of(const std::uint8_t* rgba, int w, int h) {
  QImage image(w, h, QImage::Format_RGBA8888);
  // A size of zero or below, or a failed allocation, gives a null image, which is returned before
  // any row is touched.
  if (image.isNull()) return image;
  for (int y = 0; y < h; ++y) std::memcpy(image.scanLine(y), rgba + std::size_t(y) * w * 4, std::size_t(w) * 4);
  return image;
}

QImage picture_in(const std::any& picture) {
  // The pointer form of any_cast gives null for an empty or foreign value instead of throwing, so
  // a failed read ends up as a null image.
  const QImage* image = std::any_cast<QImage>(&picture);
  return image ? *image : QImage();
}

}  // namespace

// The functions handed over capture nothing of the view, so they can run off the main thread.
skiabridge::CameraRawDevelopSession::Pictures HeskZoriVedEditView::screenPictures() {
  skiabridge::CameraRawDevelopSession::Pictures pictures;
  pictures.readRender = &read_placeholder;
  pictures.decodeJPEG = [](const std::uint8_t* bytes, std::size_t length) -> std::any {
    QImage embedded;
    embedded.loadFromData(bytes, int(length), "JPEG");
    return embedded;
  };
  pictures.fromRGBA = [](std::vector<std::uint8_t>&& rgba, int w, int h) -> std::any {
    return image_of(rgba.data(), w, h);
  };
  pictures.chroma = &hesk_chroma_histogram;
  return pictures;
}

void HeskZoriVedEditView::setCachedRenderResolver(CachedRenderResolver resolver) {
  std::lock_guard<std::mutex> hold(resolver_lock());
  cached_render_resolver() = std::move(resolver);
}

void HeskZoriVedEditView::startDecode(bool again) {
  // Forgets the earlier placeholder; otherwise the next embedded picture would be turned away.
  cachedPlaceholder_ = false;
  if (again)
    session_->restartDecode(current_resolver(), controls_.effectiveDenoise());
  else
    session_->startDecode(current_resolver(), controls_.effectiveDenoise());
}

void HeskZoriVedEditView::developPlaceholderArrived(std::any picture) {
  // A placeholder that arrives after a develop is stale and must not take its place.
  if (!developed_.isNull()) return;
  embedded_ = picture_in(picture);
  cachedPlaceholder_ = true;
  setNeedsRender();
}

void HeskZoriVedEditView::developEmbeddedArrived(std::any picture) {
  QImage embedded = picture_in(picture);
  // The embedded picture ranks below both a develop and a placeholder, and a failed decode does
  // not clear what is already there. The status below changes either way.
  if (!embedded.isNull() && developed_.isNull() && !cachedPlaceholder_) embedded_ = std::move(embedded);
  status_ = "Developing preview…";
  setNeedsRender();
}

// Runs once for a partial decode and again for the full one if both arrive; each asks for a new
// preview, and the status stays up until the full one.
void HeskZoriVedEditView::developDecoded(bool full) {
  if (full)
    status_.clear();
  else
    status_ = "Developing full-res…";
  renderPreview();
}

void HeskZoriVedEditView::developDecodeFailed(const std::string& status, const std::string& unreadable) {
  status_ = status;
  setNeedsRender();
  if (!unreadable.empty() && onUnreadable) onUnreadable(unreadable);
}

void HeskZoriVedEditView::renderPreview(bool interactive) {
  // Every change of the develop ends here: the plug-in pass follows it.
  ofx_->schedule(controls_.state().sectionsBypassed);
  skiabridge::CameraRawPreviewRequest request;
  // The table is attached on the queue: a file not parsed yet must not
  // stall the main thread, and the picture on screen stays until the new
  // develop lands.
  request.values = developValues(cmykDebug_, false);
  request.table = HeskLUTToApply(controls_.state());
  request.lutDomain = controls_.state().lutDomain;
  request.preserveHighlights = controls_.state().preserveHighlights;
  request.straighten = controls_.state().straightenDeg;
  request.forProfile = profiles_.convertsOutput();
  // Crop mode shows the whole picture under the crop's frame, and the
  // vignette follows the crop being edited rather than the picture's edge.
  request.uncropped = mode_ == Mode::crop;
  if (request.uncropped) request.values.vigFrame = crop_.edges();
  request.crop = controls_.state().crop;
  request.interactive = interactive;
  // The preview develops at the size it is shown at, in device pixels.
  const QRectF area = currentLayout().previewRect;
  request.areaWidth = area.width(), request.areaHeight = area.height();
  // Zoom times device ratio: a zoom of 1.5 on a ratio 2 screen asks for 3 pixels a point.
  request.pixelsPerPoint = double(camera_.zoom()) * devicePixelRatioF();
  // Notes the edge this request leads to. developedSize_ still describes the last develop that
  // landed, not the one being asked for.
  shownEdgeAsked_ = skiabridge::CameraRawDevelopSession::shownEdge(
      request.areaWidth, request.areaHeight, request.pixelsPerPoint, developedSize_.width(), developedSize_.height());
  session_->requestPreview(request);
}

void HeskZoriVedEditView::developPreviewArrived(skiabridge::CameraRawPreview preview) {
  QImage image = picture_in(preview.picture);
  // A preview without a picture changes nothing, so the last good develop stays up.
  if (image.isNull()) return;
  const QSize picture(preview.pictureWidth, preview.pictureHeight);
  // A preview that reports no picture size is a coarse one. It keeps the known size, so after a
  // 6000 x 4000 develop a 750 x 500 coarse image still counts as 6000 x 4000. Its own size is
  // taken only when none is known or the cropped state has changed, which is why
  // developedUncropped_ is updated after this test.
  if (!picture.isEmpty())
    developedSize_ = picture;
  else if (developedSize_.isEmpty() || preview.uncropped != developedUncropped_)
    developedSize_ = image.size();
  developed_ = std::move(image);
  developedCoarse_ = picture.isEmpty();
  developedUncropped_ = preview.uncropped;
  developedForProfile_ = preview.forProfile;
  crop_.previewLanded();
  if (!preview.before.empty()) heskHostDeliverCurveHistograms(preview.before, preview.after);
  // The 256 is the side of the grid hesk_chroma_histogram builds, and the two must change
  // together.
  if (!preview.chroma.empty() && !scopeHidden_) heskHostDeliverScopeHistogram(preview.chroma, 256);
  setNeedsRender();
}

void HeskZoriVedEditView::refreshLensCorrection() {
  const HeskDevelopState& s = controls_.state();
  raw::HeskLensSettings settings;
  // With correction off the default settings are still sent, so the session hears of the switch.
  if (s.lensEnabled) {
    settings.enabled = true;
    settings.automatic = s.lensAuto;
    settings.profileName = s.lensProfileName;
    // Sliders 16 to 18 hold percentages: 50 becomes 0.5.
    settings.distortionAmount = s.adjust[16] / 100;
    settings.vignettingAmount = s.adjust[17] / 100;
    settings.tcaAmount = s.adjust[18] / 100;
  }
  session_->refreshLens(settings);
}

void HeskZoriVedEditView::developLensChanged(bool redevelop) {
  // Repaints even without a new develop, since the panel shows the lens state.
  setNeedsRender();
  if (redevelop) renderPreview(interactive_);
}

skiabridge::CameraRawFraming HeskZoriVedEditView::heldFraming() const {
  return session_->framing(controls_.effectiveDenoise(), controls_.state().straightenDeg, controls_.state().crop);
}

void HeskZoriVedEditView::developedPixelsInEightBit(bool eightBit, std::function<void(float)> progress,
                                                    std::function<void(HeskDevelopedPixels)> completion) {
  if (!completion) return;
  raw::HeskOFXRender ofx;
  // Switched off or with the Look section bypassed, the plug-in does not run.
  if (ofx_->runs(controls_.state().sectionsBypassed)) {
    OFXRender render = heskHostOFXRenderBlock();
    // The identifier and parameters are captured by value, so the job keeps the settings of this
    // moment and does not reach back into the view.
    ofx = [render, id = ofx_->identifier(), params = ofx_->params()](float* rgba, int w, int h) {
      return render(id, rgba, w, h, params);
    };
  }
  session_->developFull(developValues(cmykDebug_), controls_.state().preserveHighlights, profiles_.selectedICC(),
                        eightBit, std::move(ofx), heldFraming(), std::move(progress),
                        [completion](skiabridge::CameraRawDevelopedPixels out) { completion({std::move(out)}); });
}

void HeskZoriVedEditView::saveDevelopedInMode(int mode) {
  if (session_->saving()) return;
  // Needs a full decode, a develop or an embedded picture to go on; with none of them it only
  // reports that it is waiting.
  if (!session_->full() && developed_.isNull() && embedded_.isNull()) {
    status_ = "Still decoding…";
    setNeedsRender();
    return;
  }
  session_->save(mode, developValues(cmykDebug_), controls_.state().preserveHighlights, profiles_.selectedICC(),
                 heldFraming(), &HeskSaveDeveloped);
  // The session may be saving now, and the status pill reads its progress at paint time.
  setNeedsRender();
}

// The value is not used here, because the repaint reads the progress from the session.
void HeskZoriVedEditView::developSaveProgress(float) { setNeedsRender(); }

void HeskZoriVedEditView::developSaved(const std::string& message) {
  status_ = message;
  setNeedsRender();
}

void HeskZoriVedEditView::developedSnapshotWithLongEdge(int longEdge, std::function<void(QImage)> completion) {
  if (!completion) return;
  OFXRender render;
  const bool ofxRuns = ofx_->runs(controls_.state().sectionsBypassed);
  if (ofxRuns) render = heskHostOFXRenderBlock();
  // Passes 0 where the other requests pass cmykDebug_, so the debug setting does not reach a
  // snapshot. When the plug-in does not run, an empty render, identifier and parameters go along.
  session_->snapshot(longEdge, developValues(0), controls_.state().preserveHighlights, render,
                     ofxRuns ? ofx_->identifier() : std::string(), ofxRuns ? ofx_->params() : nlohmann::json(),
                     [completion](skiabridge::CameraRawSnapshot shot) {
                       QImage image;
                       // A snapshot without a size still reaches the caller, as a null image, so
                       // the caller must check for that.
                       if (shot.width >= 1 && shot.height >= 1) {
                         image = image_of(shot.rgba.data(), shot.width, shot.height);
                         image.setColorSpace(QColorSpace(QColorSpace::SRgb));
                       }
                       completion(image);
                     });
}

}  // namespace brenlow
