/*
 * Routes the view's events, questions and plug-in renders to a host object or to callbacks held by
 * the view. Most methods ask host() for the current host, let host_answering drop one that lacks
 * the method, and then fall back to the matching callback. Plug-in renders leave the main thread,
 * so they reach host and view through a shared HostLink under its lock. setHost fills that link,
 * and detachHostLink must empty it before the view's other parts are torn down.
 */
#include "Brenlow/camera-raw/HeskZoriVedEditView.h"

// The develop view's road to its host: each event goes to the host's method
// when it implements one, else to the view's callback, else nowhere.

#include <mutex>
#include <shared_mutex>

#include "SkiaBridge/raster-facade/ofx_job.h"

namespace brenlow {

using HostMethod = HeskCameraRawHost::Method;

// Written on the main thread, read by plug-in renders on the develop's
// threads, which hold it shared for the whole render.
struct HeskZoriVedEditView::HostLink {
  std::shared_mutex lock;
  HeskCameraRawHost* host = nullptr;
  // Set once in setHost and nulled by detachHostLink, so a render block that outlives the view
  // finds null instead of a dead pointer.
  HeskZoriVedEditView* view = nullptr;
};

// Takes a plain QObject and casts it to the host interface. An object that is not a
// HeskCameraRawHost leaves the link's host null, and the callbacks then answer. Passing null
// removes the host.
void HeskZoriVedEditView::setHost(QObject* host) {
  if (!hostLink_) {
    hostLink_ = std::make_shared<HostLink>();
    hostLink_->view = this;
  }
  // The old host's connection has to go first: its handler clears whatever host the link holds, so
  // a late destruction of the old one would wipe out the new one.
  if (hostObject_) QObject::disconnect(hostObject_, &QObject::destroyed, this, nullptr);
  hostObject_ = host;
  HeskCameraRawHost* as = host ? dynamic_cast<HeskCameraRawHost*>(host) : nullptr;
  {
    // The exclusive lock waits until running plug-in renders have let go of the link, so the host
    // is not swapped in the middle of a call.
    std::unique_lock<std::shared_mutex> hold(hostLink_->lock);
    hostLink_->host = as;
  }
  if (host) {
    // Captured weakly so that the connection does not keep the link alive after the view has let
    // go of it.
    std::weak_ptr<HostLink> link = hostLink_;
    QObject::connect(host, &QObject::destroyed, this, [link] {
      if (const std::shared_ptr<HostLink> l = link.lock()) {
        std::unique_lock<std::shared_mutex> hold(l->lock);
        l->host = nullptr;
      }
    });
  }
  setNeedsRender();
}

HeskCameraRawHost* HeskZoriVedEditView::host() const {
  if (!hostObject_ || !hostLink_) return nullptr;
  // The link is cleared only on this thread, so reading it here needs no lock.
  return hostLink_->host;
}

namespace {

// Turns "no host" and "host without this method" into the same null, which lets callers test one
// pointer before they try the callback.
HeskCameraRawHost* host_answering(HeskCameraRawHost* host, HostMethod method) {
  return host && host->implements(method) ? host : nullptr;
}

}  // namespace

// Returns false when neither host nor callback took the close; requestClose then closes the window
// itself.
bool HeskZoriVedEditView::heskHostClose() {
  if (HeskCameraRawHost* h = host_answering(host(), HostMethod::didClose)) {
    h->editViewDidClose(*this);
    return true;
  }
  if (onClose) {
    onClose();
    return true;
  }
  return false;
}

// Tests the same host method and callback as heskHostNavigate, so the two must change together or
// the view would offer a step that goes nowhere.
bool HeskZoriVedEditView::heskHostCanNavigate() const {
  return host_answering(host(), HostMethod::navigate) || onNavigate;
}

void HeskZoriVedEditView::heskHostNavigate(int step) {
  if (HeskCameraRawHost* h = host_answering(host(), HostMethod::navigate))
    h->editViewNavigate(*this, step);
  else if (onNavigate)
    onNavigate(step);
}

void HeskZoriVedEditView::heskHostAdjustmentsChanged() {
  if (HeskCameraRawHost* h = host_answering(host(), HostMethod::adjustmentsChanged))
    h->editViewAdjustmentsChanged(*this);
  else if (onAdjustmentsChanged)
    onAdjustmentsChanged();
}

void HeskZoriVedEditView::heskHostOpenColorWheels() {
  if (HeskCameraRawHost* h = host_answering(host(), HostMethod::openColorWheels))
    h->editViewOpenColorWheels(*this);
  else if (onOpenColorWheels)
    onOpenColorWheels();
}

void HeskZoriVedEditView::heskHostOpenHSLCurves() {
  if (HeskCameraRawHost* h = host_answering(host(), HostMethod::openHSLCurves))
    h->editViewOpenHSLCurves(*this);
  else if (onOpenHSLCurves)
    onOpenHSLCurves();
}

void HeskZoriVedEditView::heskHostChoosePreset() {
  if (HeskCameraRawHost* h = host_answering(host(), HostMethod::choosePreset))
    h->editViewChoosePreset(*this);
  else if (onChoosePreset)
    onChoosePreset();
}

void HeskZoriVedEditView::heskHostChooseLUT() {
  if (HeskCameraRawHost* h = host_answering(host(), HostMethod::chooseLUT))
    h->editViewChooseLUT(*this);
  else if (onChooseLUT)
    onChooseLUT();
}

void HeskZoriVedEditView::heskHostChooseLens() {
  if (HeskCameraRawHost* h = host_answering(host(), HostMethod::chooseLens))
    h->editViewChooseLens(*this);
  else if (onChooseLens)
    onChooseLens();
}

void HeskZoriVedEditView::heskHostChooseOFX() {
  if (HeskCameraRawHost* h = host_answering(host(), HostMethod::chooseOFX))
    h->editViewChooseOFX(*this);
  else if (onChooseOFX)
    onChooseOFX();
}

// Returns whether somebody was there to open the parameters, not whether anything was opened.
bool HeskZoriVedEditView::heskHostOpenOFXParams() {
  if (HeskCameraRawHost* h = host_answering(host(), HostMethod::openOFXParams)) {
    h->editViewOpenOFXParams(*this);
    return true;
  }
  if (onOpenOFXParams) {
    onOpenOFXParams();
    return true;
  }
  return false;
}

bool HeskZoriVedEditView::heskHostAnswersChooseOFX() const {
  return host_answering(host(), HostMethod::chooseOFX) || onChooseOFX;
}

bool HeskZoriVedEditView::heskHostAnswersOFXParams() const {
  return host_answering(host(), HostMethod::openOFXParams) || onOpenOFXParams;
}

// The host is handed the frame, while the callback gets no argument and has to ask curveFrame()
// itself.
void HeskZoriVedEditView::heskHostCurveFrameChanged() {
  if (HeskCameraRawHost* h = host_answering(host(), HostMethod::curveFrameChanged))
    h->editViewCurveFrameChanged(*this, curveFrame());
  else if (onCurveFrameChanged)
    onCurveFrameChanged();
}

void HeskZoriVedEditView::heskHostScopeFrameChanged() {
  if (HeskCameraRawHost* h = host_answering(host(), HostMethod::scopeFrameChanged))
    h->editViewScopeFrameChanged(*this, scopeFrame());
  else if (onScopeFrameChanged)
    onScopeFrameChanged();
}

// Has no callback to fall back on: without a host method the title is empty, and currentLayout
// then lays out no primary action. Because currentLayout calls this each time, a host that asks
// for a layout-based frame while answering would recurse without end.
std::string HeskZoriVedEditView::heskHostPrimaryActionTitle() const {
  HeskCameraRawHost* h = host_answering(host(), HostMethod::primaryActionTitle);
  return h ? h->editViewPrimaryActionTitle(const_cast<HeskZoriVedEditView&>(*this)) : std::string();
}

bool HeskZoriVedEditView::heskHostPrimaryAction() {
  HeskCameraRawHost* h = host_answering(host(), HostMethod::requestPrimaryAction);
  if (!h) return false;
  h->editViewDidRequestPrimaryAction(*this);
  return true;
}

void HeskZoriVedEditView::heskHostToolChanged(const std::string& tool) {
  if (HeskCameraRawHost* h = host_answering(host(), HostMethod::toolChanged))
    h->editViewToolChanged(*this, tool);
  else if (onToolChanged)
    onToolChanged(tool);
}

// Uses the same choice as the delivery below. Receivers must also accept an empty bitmap with
// count 0, which toggleSectionEye sends when the scope is hidden.
bool HeskZoriVedEditView::heskHostWantsScopeHistogram() const {
  return host_answering(host(), HostMethod::scopeHistogram) || onScopeHistogram;
}

void HeskZoriVedEditView::heskHostDeliverScopeHistogram(const std::vector<std::uint8_t>& bitmap, int count) {
  if (HeskCameraRawHost* h = host_answering(host(), HostMethod::scopeHistogram))
    h->editViewScopeHistogram(*this, bitmap, count);
  else if (onScopeHistogram)
    onScopeHistogram(bitmap, count);
}

bool HeskZoriVedEditView::heskHostWantsCurveHistograms() const {
  return host_answering(host(), HostMethod::curveHistograms) || onCurveHistograms;
}

void HeskZoriVedEditView::heskHostDeliverCurveHistograms(const std::vector<float>& before,
                                                         const std::vector<float>& after) {
  if (HeskCameraRawHost* h = host_answering(host(), HostMethod::curveHistograms))
    h->editViewCurveHistograms(*this, before, after);
  else if (onCurveHistograms)
    onCurveHistograms(before, after);
}

// Picks the renderer in three steps: the host's method, the view's callback, then the built-in
// OFXJob. The host's block looks the host up again when it runs, and returns a message instead of
// rendering if link, host or view has gone by then.
HeskZoriVedEditView::OFXRender HeskZoriVedEditView::heskHostOFXRenderBlock() const {
  if (host_answering(host(), HostMethod::renderOFXPlugin)) {
    std::weak_ptr<HostLink> weak = hostLink_;
    return [weak](const std::string& identifier, float* rgba, int width, int height,
                  const nlohmann::json& params) -> std::string {
      const std::shared_ptr<HostLink> link = weak.lock();
      if (!link) return "Camera Raw host went away";
      // Held until the host's render returns. Renders can share it with each other, while setHost
      // and detachHostLink wait for them.
      std::shared_lock<std::shared_mutex> hold(link->lock);
      if (!link->host || !link->view) return "Camera Raw host went away";
      return link->host->editViewRenderOFXPlugin(*link->view, identifier, rgba, width, height, params);
    };
  }
  return onRenderOFXPlugin ? onRenderOFXPlugin : OFXRender(&skiabridge::OFXJob::renderOFXPlugin);
}

// Called from the destructor. It blocks until renders holding the link are done, after which later
// ones see null and return their message.
void HeskZoriVedEditView::detachHostLink() {
  if (!hostLink_) return;
  std::unique_lock<std::shared_mutex> hold(hostLink_->lock);
  hostLink_->view = nullptr;
  hostLink_->host = nullptr;
}

// Reports both frames without comparing them to the last ones, so a receiver may be told of a
// frame that did not change.
void HeskZoriVedEditView::slotsMoved() {
  heskHostCurveFrameChanged();
  heskHostScopeFrameChanged();
}

void HeskZoriVedEditView::notifyToolChanged() {
  const std::string tool = activeToolID();
  if (tool == toolAnnounced_) return;
  // Stored before the call, so a receiver that leads back here with the same tool active is
  // stopped by the test above.
  toolAnnounced_ = tool;
  heskHostToolChanged(tool);
}

}  // namespace brenlow
