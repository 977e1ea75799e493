/*
 * Builds the develop view and ties its parts together: the session decodes, develop_ renders,
 * controls_ holds the edits, ofx_ bakes the plug-in and pacer_ decides when to paint. An edit
 * arrives through controls_.onChanged, which starts a new decode or just a new preview and then
 * tells the host. Geometry is not cached: currentLayout works it out from the scroll, the
 * collapsed sections and the hidden rows. Code that changes one of those therefore clamps the
 * scroll and reports the moved slots, mostly through panelScrolled.
 */
#include "Brenlow/camera-raw/HeskZoriVedEditView.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <utility>

#include "SkiaBridge/raster-facade/camera_raw_documents.h"
#include "platform/numbers.h"
#include "platform/user_defaults.h"
#include "Brenlow/camera-raw/HeskDevelopPanelPainter.h"
#include "Brenlow/camera-raw/HeskRawAccessibility.h"
#include "raw/decode/camera_metadata.h"
#include "raw/raw_engine.h"

namespace brenlow {

namespace raw = korvi::raw;
using skiabridge::CameraRawDocuments;

namespace {

// Both keys name saved user settings; renaming one loses the stored state.
constexpr const char* kCollapsedSectionsKey = "HeskRawPanelCollapsedSections";
constexpr const char* kScopeHiddenKey = "HeskRawPanelScopeHidden";

}  // namespace

HeskZoriVedEditView::HeskZoriVedEditView(std::filesystem::path url, QWidget* parent)
    : QWidget(parent),
      url_(std::move(url)),
      session_(std::make_unique<skiabridge::CameraRawDevelopSession>(
          url_, HeskRawDevelopLink::screenPictures(), develop_.listener())),
      pacer_(HeskRenderPacer::Hooks{
          [this]() -> std::uint32_t {
            // Qt paints only a shown widget in an exposed window.
            const QWidget* top = window();
            const QWindow* handle = top ? top->windowHandle() : nullptr;
            // Returning a reason keeps the pacer from painting, and 0 lets it go ahead.
            if (!isVisible() || !handle || !handle->isExposed()) return HeskRenderPacer::kNotVisible;
            const double scale = devicePixelRatioF();
            // Measured in device pixels, so a widget with no width or height is turned down at
            // whatever scale.
            if (width() * scale < 1 || height() * scale < 1) return HeskRenderPacer::kNoSize;
            return 0;
          },
          [this] { repaint(); }, [this] { return HeskRawViewPainter::firstFrameLine(*this); },
          [this] { return window() && window()->windowHandle(); }}) {
  HeskInstallRawAccessibility();
  setAccessibleName("RAW editor");
  // Qt no longer clears the widget before a paint, so painter_ has to cover the whole area itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::StrongFocus);
  header_ = url_.filename().string();
  status_.set("Opening…");
  cameraAspect_ = raw::camera_file_raf_aspect(url_.string());
  // A camera file's sidecar or packet seeds the develop, before anything renders.
  if (const std::optional<std::string> xmp = CameraRawDocuments::developStateXMPForURL(url_, nullptr))
    controls_.applyInitialXMP(*xmp);
  // Keeps the low twelve bits of the stored number, so 0x1003 loads as 0x003. toggleSection uses
  // one bit per section.
  collapsed_ = std::uint32_t(platform::UserDefaults::shared().get_int(kCollapsedSectionsKey, 0)) & 0xFFFu;
  scopeHidden_ = platform::UserDefaults::shared().get_bool(kScopeHiddenKey, false);
  setMouseTracking(true);
  setAcceptDrops(true);
  HeskOFXPass::Hooks ofx;
  ofx.inputs = [this]() -> std::optional<HeskOFXPass::Inputs> {
    HeskOFXPass::Inputs in;
    in.full = session_->full();
    // Until the session has a full picture there is nothing to bake, and the pass gets no inputs.
    if (!in.full) return std::nullopt;
    const HeskDevelopState& state = controls_.state();
    in.values = develop_.developValues(develop_.cmykDebug(), false);
    in.preserveHighlights = state.preserveHighlights;
    in.lutEnabled = state.lutEnabled;
    in.wheelsEnabled = state.wheelsEnabled;
    in.hslEnabled = state.hslEnabled;
    in.generation = session_->decodeGeneration();
    return in;
  };
  // Holds a bare pointer to the session, which is one reason the destructor resets ofx_ before
  // session_.
  ofx.decodeGeneration = [session = session_.get()] { return session->decodeGeneration(); };
  ofx.changed = [this] { develop_.renderPreview(develop_.interactiveEdit()); };
  ofx.later = [this](std::chrono::milliseconds delay, std::function<void()> fire) {
    // With the view as context, Qt drops the timer if the view is destroyed first.
    QTimer::singleShot(delay, this, std::move(fire));
  };
  // Asks for the block anew on each call, so a host or callback set later is picked up.
  ofx.renderer = [this] {
    return HeskOFXPass::Render(heskHostOFXRenderBlock());
  };
  ofx_ = std::make_unique<HeskOFXPass>(session_->pluginQueue(), std::move(ofx));
  // The Output section's eye bypasses the profile as well as the look.
  profiles_.outputBypassed = [this] { return (controls_.state().sectionsBypassed & raw::kHeskSectionProfileLook) != 0; };
  profiles_.onSelected = [this] {
    painter_.dropProfile();
    develop_.renderPreview(false);
    setNeedsRender();
  };
  // Installed after the initial XMP was applied, so that step does not pass through here. The
  // constructor's last two calls do the lens refresh and first decode instead.
  controls_.onChanged = [this] {
    // The profile bypass and the plug-in are brought up to date before the preview is rendered, as
    // the render builds on them.
    profiles_.followBypass();
    // Drags bake the plug-in at draft size; the edit's end settles it.
    if (develop_.interactiveEdit())
      ofx_->touchInteractive(controls_.state().sectionsBypassed);
    else
      ofx_->settle(controls_.state().sectionsBypassed);
    develop_.refreshLensCorrection();
    // Noise reduction is part of the decode: a change decodes again.
    if (controls_.effectiveDenoise() != session_->decodedDenoised()) {
      // What is on screen stays until the new decode lands.
      develop_.startDecode(true);
      status_.set("Developing preview…");
      setNeedsRender();
    } else {
      develop_.renderPreview(develop_.interactiveEdit());
    }
    // Any change detaches the applied preset; applying one names it after.
    if (!appliedPreset_.empty()) appliedPreset_.clear(), setNeedsRender();
    // Comes last, after the preset name is cleared, so a host that reads the view from this call
    // sees the state after the edit.
    heskHostAdjustmentsChanged();
  };
  // A sidecar may have switched the lens correction on.
  develop_.refreshLensCorrection();
  develop_.startDecode(false);
}

void HeskZoriVedEditView::developedPixelsInEightBit(bool eightBit, std::function<void(float)> progress,
                                                    std::function<void(HeskDevelopedPixels)> completion) {
  // Without a completion nobody could receive the pixels, so no work is started.
  if (!completion) return;
  develop_.developedPixelsInEightBit(eightBit, std::move(progress), [completion](skiabridge::CameraRawDevelopedPixels out) {
    completion({std::move(out)});
  });
}

// Hiding the row also closes its dropdown and drops the chosen profile. Showing it again does not
// bring the earlier choice back.
void HeskZoriVedEditView::setOutputProfileRowHidden(bool hidden) {
  if (hidden == outputProfileRowHidden_) return;
  outputProfileRowHidden_ = hidden;
  if (hidden) {
    profiles_.closeDropdown();
    profiles_.selectProfileNamed({});
  }
  panelScrolled();
}

// The order matters. Detaching the link first waits for host renders and turns later ones away;
// then the plug-in queue is closed, and ofx_ goes before the session whose queue and pointer it
// uses.
HeskZoriVedEditView::~HeskZoriVedEditView() {
  axDropElements();
  detachHostLink();
  session_->closePluginQueue();
  ofx_.reset();
  session_.reset();  // waits for the task at hand; its result is dropped
}

void HeskZoriVedEditView::setHostDisplayLUT(std::vector<float> lattice, int n) {
  // Keeps the size the session reports back, which is not assumed to equal n.
  hostLUTSize_ = session_->setHostDisplayLUT(std::move(lattice), n);
  develop_.renderPreview(false);
}

// For the plug-in already set, only the parameters change, and the label only if a new one is
// given. A different identifier replaces all three. An empty identifier always goes with null
// parameters.
void HeskZoriVedEditView::setOFXPlugin(const std::string& identifier, const nlohmann::json& params,
                                       const std::string& label) {
  if (identifier == ofx_->identifier()) {
    ofx_->setParams(identifier.empty() ? nlohmann::json() : params);
    if (!label.empty()) ofx_->setPlugin(identifier, label);
    return;
  }
  ofx_->setPlugin(identifier, label, identifier.empty() ? nlohmann::json() : params);
}

void HeskZoriVedEditView::setHeaderTitle(const std::string& title) {
  header_ = title;
  setNeedsRender();
}

// Shows the message for 1.4 seconds. The timer hands back its own token, so clearTransient can
// tell this message from one shown since.
void HeskZoriVedEditView::showTransientStatus(const std::string& status) {
  const std::uint64_t token = status_.showTransient(status);
  setNeedsRender();
  QPointer<HeskZoriVedEditView> self(this);
  QTimer::singleShot(1400, this, [self, token] {
    if (self && self->status_.clearTransient(token)) self->setNeedsRender();
  });
}

// The flag is raised only around the curve change, because onChanged reads it to choose between a
// draft and a settled render. It is false afterwards, whatever it was before.
void HeskZoriVedEditView::setToneCurvePoints(const std::vector<float>& xy, bool interactive) {
  develop_.setInteractiveEdit(interactive);
  controls_.setToneCurve(xy);
  develop_.setInteractiveEdit(false);
}

// Takes the white balance gains of the default adjustments, gamma-encodes them and returns their
// scaled Rec. 709 colour difference. Equal gains give (0, 0). Encoded values of 1, 1, 0 give y =
// 0.9278 and cb = -0.5, so the first result is about -0.839.
std::pair<double, double> HeskZoriVedEditView::cameraWBMarkerUV() const {
  const raw::HeskAdjustValues rest;
  const std::array<float, 3> gains = raw::HeskWhiteBalanceGains(rest.adjust[1], rest.adjust[2]);
  double c[3];
  // Negative gains are raised to 0 first, since pow of a negative base with a fractional exponent
  // is NaN.
  for (int i = 0; i < 3; ++i) c[i] = std::pow(std::max(0.0, double(gains[std::size_t(i)])), 0.45454544);
  const double y = 0.2126 * c[0] + 0.7152 * c[1] + 0.0722 * c[2];
  const double cb = (c[2] - y) / 1.8556, cr = (c[0] - y) / 1.5748;
  return {2 * cb / 1.1913178, 2 * cr / 1.1913178};
}

// Computed afresh on each call, so a layout kept in a variable is out of date once the scroll or a
// hidden flag changes.
HeskRawLayout HeskZoriVedEditView::currentLayout() const {
  HeskRawLayoutInput in;
  in.width = width();
  in.height = height();
  in.panelScroll = panelScroll_;
  in.collapsedSections = collapsed_;
  in.panelRowsHidden = panelRowsHidden_;
  in.saveFooterHidden = saveFooterHidden_;
  in.outputProfileRowHidden = outputProfileRowHidden_;
  // Depends on the host's answer, so the layout can change without a change in the view.
  in.primaryAction = !heskHostPrimaryActionTitle().empty();
  return HeskComputeRawLayout(in);
}

void HeskZoriVedEditView::setSaveFooterHidden(bool hidden) {
  if (hidden == saveFooterHidden_) return;
  saveFooterHidden_ = hidden;
  panelScrolled();
}

void HeskZoriVedEditView::requestClose() {
  if (!heskHostClose())
    if (QWidget* top = window()) top->close();
}

HeskPreviewCamera::Frame HeskZoriVedEditView::previewFrame(const HeskRawLayout& layout) const {
  const QSize picture = develop_.shownPictureSize();
  return {layout.previewRect, picture.width(), picture.height()};
}

// Scales the picture by fit scale times zoom and centres it on the panned frame centre. With fit
// 0.25 and zoom 2, a 4000 by 3000 picture becomes 2000 by 1500; around a centre of (610, 400) its
// corner lies at (-390, -350). It is empty without a picture.
QRectF HeskZoriVedEditView::imageRectInPreview(const HeskRawLayout& layout, int w, int h) const {
  const HeskPreviewCamera::Frame frame{layout.previewRect, w, h};
  if (!frame.hasPicture()) return {};
  const double s = frame.fitScale() * camera_.zoom();
  const QSizeF size(w * s, h * s);
  const QPointF centre = frame.centre() + QPointF(camera_.panX(), camera_.panY());
  return QRectF(centre - QPointF(size.width() / 2, size.height() / 2), size);
}

QRectF HeskZoriVedEditView::pictureRectInView() const {
  const QSize picture = develop_.shownPictureSize();
  return imageRectInPreview(currentLayout(), picture.width(), picture.height());
}

QRect HeskZoriVedEditView::scopeFrame() const { return currentLayout().scopeRect.toAlignedRect(); }

QRect HeskZoriVedEditView::curveFrame() const {
  // The curve editor lies over the slot while any of it is shown, clipped
  // to the scrolling part (curveShownPart).
  const HeskRawLayout L = currentLayout();
  if (L.curveSlot.isEmpty() || !L.curveSlot.intersects(L.viewportRect)) return {};
  // The whole slot is returned even if partly scrolled away, so the editor keeps its size. For a
  // slot at y 100 with height 200 and a viewport starting at 150, curveShownPart gives y 150 and
  // height 150.
  return L.curveSlot.toRect();
}

QRect HeskZoriVedEditView::curveShownPart() const {
  const QRect frame = curveFrame();
  if (frame.isEmpty()) return {};
  return frame.intersected(currentLayout().viewportRect.toAlignedRect());
}

void HeskZoriVedEditView::clampPanelScroll() {
  const HeskRawLayout L = currentLayout();
  // Content of 900 in a viewport of 600 allows 0 to 300. Content shorter than the viewport would
  // make the upper limit negative, which std::clamp does not allow, hence the inner max.
  panelScroll_ = std::clamp(panelScroll_, 0.0, std::max(L.contentHeight - L.viewportRect.height(), 0.0));
}

// Clamps first, because the frames that slotsMoved reports are worked out from the scroll.
void HeskZoriVedEditView::panelScrolled() {
  clampPanelScroll();
  setNeedsRender();
  slotsMoved();
}

void HeskZoriVedEditView::toggleSection(int section) {
  // Also guards the shift below, which is undefined for a negative or too large count.
  if (section < 0 || section >= kHeskPanelSections) return;
  collapsed_ ^= 1u << section;
  platform::UserDefaults::shared().set(kCollapsedSectionsKey, std::int64_t(collapsed_));
  panelScrolled();
}

// The scope's eye is a saved user setting, while the others change the edit through controls_.
// Colour grading with its wheels off is switched on rather than bypassed; with them on it takes
// the bypass branch. Lens corrections and crop have no bypass here.
void HeskZoriVedEditView::toggleSectionEye(int section) {
  if (section == kHeskVectorscope) {
    scopeHidden_ = !scopeHidden_;
    platform::UserDefaults::shared().set(kScopeHiddenKey, scopeHidden_);
    // A hidden scope is handed an empty picture; a shown one the next develop.
    if (scopeHidden_) {
      heskHostDeliverScopeHistogram({}, 0);
    } else {
      develop_.renderPreview(false);
    }
    setNeedsRender();
    return;
  }
  if (section == kHeskHSLCurves) {
    controls_.setHSLEnabledAsStep(!controls_.state().hslEnabled);
  } else if (section == kHeskColorGrading && !controls_.state().wheelsEnabled) {
    controls_.enableWheelsAsStep();
  } else if (section >= 0 && section < kHeskPanelSections && section != kHeskLensCorrections && section != kHeskCrop) {
    controls_.toggleSectionBypass(HeskPanelSectionBypassBit(section));
  }
  setNeedsRender();
}

void HeskZoriVedEditView::setPanelRowsHidden(bool hidden) {
  if (hidden == panelRowsHidden_) return;
  panelRowsHidden_ = hidden;
  panelScrolled();
}

// Opens the crop section if it is collapsed and scrolls just far enough to show it. The opened
// state is saved, as in toggleSection.
void HeskZoriVedEditView::revealCropSection() {
  if (collapsed_ & (1u << kHeskCrop)) {
    collapsed_ &= ~(1u << kHeskCrop);
    platform::UserDefaults::shared().set(kCollapsedSectionsKey, std::int64_t(collapsed_));
    clampPanelScroll();
  }
  const HeskRawLayout L = currentLayout();
  const QRectF header = L.sectionHeaders[kHeskCrop], body = L.sectionBodies[kHeskCrop], view = L.viewportRect;
  // There is nowhere to scroll to, but a section may have just been opened, so the slots are still
  // reported.
  if (header.isEmpty() || view.height() < 1) return panelScrolled();
  const double top = header.top(), bottom = body.isEmpty() ? header.bottom() : body.bottom();
  if (top < view.top() || bottom > view.bottom()) {
    const double down = bottom - view.bottom(), up = top - view.top();
    // Takes the shorter way. In a view from 100 to 500, a section from 450 to 700 has down 200 and
    // up 350, so it scrolls 200 and the bottom fits. If it ended at 1000, down would be 500, so up
    // wins and its header goes to the top.
    panelScroll_ += header.top() > view.top() && std::abs(down) < std::abs(up) ? down : up;
  }
  panelScrolled();
}

bool HeskZoriVedEditView::panPreview(QPointF delta) {
  return camera_.panBy(delta.x(), delta.y(), previewFrame(currentLayout()));
}

// The session is told the preview's longer side in device pixels: 900 by 600 at ratio 2 gives
// 1800. Scroll and pan are clamped next, as both limits depend on the size, and the slots are
// reported last.
void HeskZoriVedEditView::resizeEvent(QResizeEvent*) {
  const QRectF area = currentLayout().previewRect;
  session_->setShownSide(std::max(area.width(), area.height()) * devicePixelRatioF());
  clampPanelScroll();
  camera_.clampPan(previewFrame(currentLayout()));
  slotsMoved();
}

void HeskZoriVedEditView::paintEvent(QPaintEvent*) {
  QPainter g(this);
  painter_.paint(*this, g);
  // Told after painting, so the pacer counts a frame only once it has been drawn.
  pacer_.framePresented();
}

// Stops a running animation before starting the next. The timer is made and connected once, then
// reused, so ticks do not pile up.
void HeskZoriVedEditView::animateCameraTo(float zoom, float panX, float panY) {
  cancelCamAnimation();
  camera_.animateTo(zoom, panX, panY);
  if (!camTimer_) {
    camTimer_ = new QTimer(this);
    camTimer_->setInterval(1000 / 60);
    connect(camTimer_, &QTimer::timeout, this, [this] {
      // The step is taken from elapsed time, not a tick count, so late ticks do not slow the
      // motion. The last tick still asks for a render, which draws the final position.
      if (!camera_.stepAnimation(double(camClock_.elapsed()) / 1000)) camTimer_->stop();
      setNeedsRender();
    });
  }
  camClock_.start();
  camTimer_->start();
}

void HeskZoriVedEditView::cancelCamAnimation() {
  camera_.cancelAnimation();
  if (camTimer_) camTimer_->stop();
}

// Call it after the preset's values are applied, since onChanged clears the name on each change.
void HeskZoriVedEditView::setAppliedPresetName(const std::string& name) {
  appliedPreset_ = name;
  setNeedsRender();
}

}  // namespace brenlow
