#include "Brenlow/camera-raw/HeskRawDevelopLink.h"

#include <QColorSpace>
#include <QImageReader>

#include <algorithm>
#include <cstring>
#include <mutex>

#include "Brenlow/camera-raw/HeskDevelopValues.h"
#include "Brenlow/camera-raw/HeskDevelopedExport.h"
#include "Brenlow/camera-raw/HeskRawStatusLine.h"
#include "Brenlow/camera-raw/HeskScopeNanoVGView.h"
#include "Brenlow/camera-raw/HeskZoriVedEditView.h"
#include "raw/raw_engine.h"

namespace brenlow {

namespace raw = korvi::raw;

namespace {

// A function-local static is built on first use, so the lock is ready even for a caller that runs
// during static initialisation.
std::mutex& resolver_lock() {
  static std::mutex lock;
  return lock;
}

skiabridge::CameraRawDevelopSession::CachedRenderResolver& cached_render_resolver() {
  static skiabridge::CameraRawDevelopSession::CachedRenderResolver resolver;
  return resolver;
}

// Hands out a copy made under the lock, so a decode keeps the resolver it was given while
// setCachedRenderResolver replaces the shared one.
skiabridge::CameraRawDevelopSession::CachedRenderResolver current_resolver() {
  std::lock_guard<std::mutex> hold(resolver_lock());
  return cached_render_resolver();
}

// A ready render, upright, at most 4096 pixels on the long side.
std::any read_placeholder(const std::filesystem::path& file) {
  QImageReader reader(QString::fromStdString(file.string()));
  reader.setAutoTransform(true);
  QImage image = reader.read();
  // An empty std::any stands for failure here; picture_in turns it into a null image.
  if (image.isNull()) return {};
  // Only larger pictures are scaled: 8192 by 5464 becomes 4096 by 2732, while 3000 by 2000 keeps
  // its size.
  if (std::max(image.width(), image.height()) > 4096)
    image = image.scaled(4096, 4096, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  return image.convertToFormat(QImage::Format_RGBA8888);
}

QImage image_of(const std::uint8_t* rgba, int w, int h) {
  QImage image(w, h, QImage::Format_RGBA8888);
  if (image.isNull()) return image;
  // Source rows are packed at w * 4 bytes, while scanLine follows the image's own stride. The
  // widening to size_t comes before the multiplication, so the offset of a late row in a large
  // raster does not overflow int. The image owns its copy, and the source buffer may go
  // afterwards.
  for (int y = 0; y < h; ++y) std::memcpy(image.scanLine(y), rgba + std::size_t(y) * w * 4, std::size_t(w) * 4);
  return image;
}

// The pointer form of any_cast gives null on a mismatch instead of throwing, so an empty value or
// another type comes out as a null image.
QImage picture_in(const std::any& picture) {
  const QImage* image = std::any_cast<QImage>(&picture);
  return image ? *image : QImage();
}

}  // namespace

// The callbacks capture nothing, so the session's queue can still run them when the link is gone.
skiabridge::CameraRawDevelopSession::Pictures HeskRawDevelopLink::screenPictures() {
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

void HeskRawDevelopLink::setCachedRenderResolver(CachedRenderResolver resolver) {
  std::lock_guard<std::mutex> hold(resolver_lock());
  cached_render_resolver() = std::move(resolver);
}

raw::HeskAdjustValues HeskRawDevelopLink::developValues(int cmykDebug, bool withLUT) const {
  raw::HeskAdjustValues v = HeskDevelopValues(view_.controls().state(), cmykDebug, withLUT);
  // The selected look is held by the output profiles, not by the control state, so it is added
  // once the record is built.
  v.look = view_.outputProfiles().selectedLook();
  return v;
}

void HeskRawDevelopLink::stepCmykDebug(bool back) {
  // Adding 9 or 7 before the remainder moves one on or one back without going negative: 7 + 9 = 16
  // gives 0, and 0 + 7 gives 7.
  cmykDebug_ = (cmykDebug_ + (back ? 7 : 9)) % 8;
  renderPreview(false);
}

void HeskRawDevelopLink::startDecode(bool again) {
  HeskZoriVedEditView& v = view_;
  // Cleared because a flag left from the previous decode would make developEmbeddedArrived keep
  // the embedded JPEG off the screen.
  shown_.cachedPlaceholder = false;
  if (again)
    v.session().restartDecode(current_resolver(), v.controls().effectiveDenoise());
  else
    v.session().startDecode(current_resolver(), v.controls().effectiveDenoise());
}

void HeskRawDevelopLink::developPlaceholderArrived(std::any picture) {
  HeskZoriVedEditView& v = view_;
  if (!shown_.developed.isNull()) return;
  shown_.embedded = picture_in(picture);
  shown_.cachedPlaceholder = true;
  v.setNeedsRender();
}

void HeskRawDevelopLink::developEmbeddedArrived(std::any picture) {
  HeskZoriVedEditView& v = view_;
  QImage embedded = picture_in(picture);
  // The JPEG is taken only while neither a developed preview nor a resolver's picture is held. The
  // status below moves on in either case, because it tells of the decode and not of this picture.
  if (!embedded.isNull() && shown_.developed.isNull() && !shown_.cachedPlaceholder) shown_.embedded = std::move(embedded);
  status_.set("Developing preview…");
  v.setNeedsRender();
}

// A partial decode is developed too, so the screen improves before the full raster is there; only
// the full one clears the status line.
void HeskRawDevelopLink::developDecoded(bool full) {
  if (full)
    status_.set({});
  else
    status_.set("Developing full-res…");
  renderPreview(false);
}

void HeskRawDevelopLink::developDecodeFailed(const std::string& status, const std::string& unreadable) {
  HeskZoriVedEditView& v = view_;
  status_.set(status);
  v.setNeedsRender();
  // Failures without this second text show in the status line alone.
  if (!unreadable.empty() && v.onUnreadable) v.onUnreadable(unreadable);
}

void HeskRawDevelopLink::renderPreview(bool interactive) {
  HeskZoriVedEditView& v = view_;
  // Every change of the develop ends here: the plug-in pass follows it.
  v.ofxPass().schedule(v.controls().state().sectionsBypassed);
  skiabridge::CameraRawPreviewRequest request;
  // The table is attached on the queue: a file not parsed yet must not
  // stall the main thread, and the picture on screen stays until the new
  // develop lands.
  request.values = developValues(cmykDebug_, false);
  request.table = HeskLUTToApply(v.controls().state());
  request.lutDomain = v.controls().state().lutDomain;
  request.preserveHighlights = v.controls().state().preserveHighlights;
  request.straighten = v.controls().state().straightenDeg;
  request.forProfile = v.outputProfiles().convertsOutput();
  // Crop mode shows the whole picture under the crop's frame, and the
  // vignette follows the crop being edited rather than the picture's edge.
  request.uncropped = v.toolModes().cropMode();
  if (request.uncropped) request.values.vigFrame = v.toolModes().crop().edges();
  request.crop = v.controls().state().crop;
  request.interactive = interactive;
  // The preview develops at the size it is shown at, in device pixels.
  const QRectF area = v.currentLayout().previewRect;
  request.areaWidth = area.width(), request.areaHeight = area.height();
  // Camera zoom times display ratio: zoom 1.5 on a display of ratio 2 asks for 3 pixels per point.
  request.pixelsPerPoint = double(v.camera().zoom()) * v.devicePixelRatioF();
  // Worked out from the same area and scale as the request. The developed size is still the one of
  // the previous preview, and QSize gives -1 for both sides until one has landed.
  shown_.edgeAsked = skiabridge::CameraRawDevelopSession::shownEdge(
      request.areaWidth, request.areaHeight, request.pixelsPerPoint, shown_.developedSize.width(), shown_.developedSize.height());
  v.session().requestPreview(request);
}

void HeskRawDevelopLink::developPreviewArrived(skiabridge::CameraRawPreview preview) {
  HeskZoriVedEditView& v = view_;
  QImage image = picture_in(preview.picture);
  // A failed preview changes nothing, so the picture on screen stays.
  if (image.isNull()) return;
  const QSize picture(preview.pictureWidth, preview.pictureHeight);
  // A preview that states its picture size sets the measure: 1500 by 1000 pixels standing for 6000
  // by 4000 store the latter. One without a size counts as coarse and keeps the measure already
  // held, so the camera and crop frame do not jump during a drag. Its own pixel size is used only
  // when none is held or the uncropped state has changed.
  if (!picture.isEmpty())
    shown_.developedSize = picture;
  else if (shown_.developedSize.isEmpty() || preview.uncropped != shown_.uncropped)
    shown_.developedSize = image.size();
  shown_.developed = std::move(image);
  shown_.coarse = picture.isEmpty();
  // Must follow the choice of size above, which compares the new flag with the old one.
  shown_.uncropped = preview.uncropped;
  shown_.forProfile = preview.forProfile;
  v.toolModes().crop().previewLanded();
  if (!preview.before.empty()) v.heskHostDeliverCurveHistograms(preview.before, preview.after);
  if (!preview.chroma.empty() && !v.scopeHidden()) v.heskHostDeliverScopeHistogram(preview.chroma, 256);
  v.setNeedsRender();
}

// With the lens switch off the default settings are still sent, so the session hears of the
// change.
void HeskRawDevelopLink::refreshLensCorrection() {
  HeskZoriVedEditView& v = view_;
  const HeskDevelopState& s = v.controls().state();
  raw::HeskLensSettings settings;
  if (s.lensEnabled) {
    settings.enabled = true;
    settings.automatic = s.lensAuto;
    settings.profileName = s.lensProfileName;
    // The amounts go out as fractions: a slider at 50 becomes 0.5.
    settings.distortionAmount = s.adjust[16] / 100;
    settings.vignettingAmount = s.adjust[17] / 100;
    settings.tcaAmount = s.adjust[18] / 100;
  }
  v.session().refreshLens(settings);
}

void HeskRawDevelopLink::developLensChanged(bool redevelop) {
  HeskZoriVedEditView& v = view_;
  v.setNeedsRender();
  // Keeps the pace of the edit under way: a lens result that comes during a drag is developed
  // coarsely as well.
  if (redevelop) renderPreview(interactive_);
}

skiabridge::CameraRawFraming HeskRawDevelopLink::heldFraming() const {
  HeskZoriVedEditView& v = view_;
  return v.session().framing(v.controls().effectiveDenoise(), v.controls().state().straightenDeg, v.controls().state().crop);
}

void HeskRawDevelopLink::developedPixelsInEightBit(bool eightBit, std::function<void(float)> progress,
                                                    std::function<void(skiabridge::CameraRawDevelopedPixels)> completion) {
  HeskZoriVedEditView& v = view_;
  if (!completion) return;
  raw::HeskOFXRender ofx;
  // Switched off or with the Look section bypassed, the plug-in does not run.
  if (v.ofxPass().runs(v.controls().state().sectionsBypassed)) {
    HeskRawHostRoute::OFXRender render = v.heskHostOFXRenderBlock();
    // Identifier and params are copied into the closure because the render runs later on a develop
    // thread, when the view's selection may have changed.
    ofx = [render, id = v.ofxPass().identifier(), params = v.ofxPass().params()](float* rgba, int w, int h) {
      return render(id, rgba, w, h, params);
    };
  }
  v.session().developFull(developValues(cmykDebug_), v.controls().state().preserveHighlights, v.outputProfiles().selectedICC(),
                        eightBit, std::move(ofx), heldFraming(), std::move(progress),
                        std::move(completion));
}

void HeskRawDevelopLink::saveDevelopedInMode(int mode) {
  HeskZoriVedEditView& v = view_;
  if (v.session().saving()) return;
  // Turned away only while there is nothing at all: no full raster, no developed preview and no
  // embedded picture.
  if (!v.session().full() && shown_.developed.isNull() && shown_.embedded.isNull()) {
    status_.set("Still decoding…");
    v.setNeedsRender();
    return;
  }
  v.session().save(mode, developValues(cmykDebug_), v.controls().state().preserveHighlights, v.outputProfiles().selectedICC(),
                 heldFraming(), &HeskSaveDeveloped);
  v.setNeedsRender();
}

// The fraction is not kept; the news only prompts a repaint.
void HeskRawDevelopLink::developSaveProgress(float) { view_.setNeedsRender(); }

void HeskRawDevelopLink::developSaved(const std::string& message) {
  HeskZoriVedEditView& v = view_;
  status_.set(message);
  v.setNeedsRender();
}

void HeskRawDevelopLink::developedSnapshotWithLongEdge(int longEdge, std::function<void(QImage)> completion) {
  HeskZoriVedEditView& v = view_;
  if (!completion) return;
  HeskRawHostRoute::OFXRender render;
  // Asked once, so that the render, its identifier and its params are either all given or all left
  // empty.
  const bool ofxRuns = v.ofxPass().runs(v.controls().state().sectionsBypassed);
  if (ofxRuns) render = v.heskHostOFXRenderBlock();
  // Passes 0 for the separation view, so a snapshot leaves out that display aid, whereas saves
  // pass the current one.
  v.session().snapshot(longEdge, developValues(0), v.controls().state().preserveHighlights, render,
                     ofxRuns ? v.ofxPass().identifier() : std::string(), ofxRuns ? v.ofxPass().params() : nlohmann::json(),
                     [completion](skiabridge::CameraRawSnapshot shot) {
                       QImage image;
                       // A shot without a size leaves the image null, and the completion is still
                       // called with it.
                       if (shot.width >= 1 && shot.height >= 1) {
                         image = image_of(shot.rgba.data(), shot.width, shot.height);
                         // This only tags the pixels as sRGB; setColorSpace converts nothing.
                         image.setColorSpace(QColorSpace(QColorSpace::SRgb));
                       }
                       completion(image);
                     });
}

}  // namespace brenlow
