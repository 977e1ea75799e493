// The develop view's road to its host: each event goes to the host's method
// when it implements one, else to the view's callback, else nowhere.
#include "Brenlow/camera-raw/HeskRawHostRoute.h"

#include <mutex>
#include <shared_mutex>

#include "Brenlow/camera-raw/HeskZoriVedEditView.h"
#include "SkiaBridge/raster-facade/ofx_job.h"

namespace brenlow {

using HostMethod = HeskCameraRawHost::Method;

// Written on the main thread, read by plug-in renders on the develop's
// threads, which hold it shared for the whole render.
struct HeskRawHostRoute::HostLink {
  // Renders share it and can run side by side, while a change of host takes it alone and waits for
  // them to return. As that wait blocks the main thread, a host's render must not itself wait on
  // the main thread.
  std::shared_mutex lock;
  HeskCameraRawHost* host = nullptr;
  HeskZoriVedEditView* view = nullptr;
};

// The downcast holds only because a route exists as the base of a view; one created on its own
// would break it. The const_cast lets const queries hand the view to host methods that take it
// non-const.
HeskZoriVedEditView& HeskRawHostRoute::view() const {
  return static_cast<HeskZoriVedEditView&>(const_cast<HeskRawHostRoute&>(*this));
}

void HeskRawHostRoute::setHost(QObject* host) {
  // The link is made once and kept across hosts, so render blocks already handed out see the host
  // that is current when they run.
  if (!hostLink_) {
    hostLink_ = std::make_shared<HostLink>();
    hostLink_->view = &view();
  }
  // Must come before hostObject_ changes. If the old host stayed connected, its later destruction
  // would clear the link while it points at the new host.
  if (hostObject_) QObject::disconnect(hostObject_, &QObject::destroyed, &view(), nullptr);
  hostObject_ = host;
  // An object that is not a HeskCameraRawHost links as null, so events go to the callbacks
  // instead.
  HeskCameraRawHost* as = host ? dynamic_cast<HeskCameraRawHost*>(host) : nullptr;
  {
    std::unique_lock<std::shared_mutex> hold(hostLink_->lock);
    hostLink_->host = as;
  }
  if (host) {
    // Held weakly so that the connection does not keep the link alive. With the view as the
    // connection's context, Qt also drops the connection when the view is destroyed.
    std::weak_ptr<HostLink> link = hostLink_;
    QObject::connect(host, &QObject::destroyed, &view(), [link] {
      if (const std::shared_ptr<HostLink> l = link.lock()) {
        std::unique_lock<std::shared_mutex> hold(l->lock);
        l->host = nullptr;
      }
    });
  }
  view().setNeedsRender();
}

HeskCameraRawHost* HeskRawHostRoute::host() const {
  if (!hostObject_ || !hostLink_) return nullptr;
  // The link is cleared only on this thread, so reading it here needs no lock.
  return hostLink_->host;
}

namespace {

// A missing host and a host without the method both give null, so one test in the callers decides
// between host and callback.
HeskCameraRawHost* host_answering(HeskCameraRawHost* host, HostMethod method) {
  return host && host->implements(method) ? host : nullptr;
}

}  // namespace

// False tells the caller that nobody was there to take the close.
bool HeskRawHostRoute::heskHostClose() {
  if (HeskCameraRawHost* h = host_answering(host(), HostMethod::didClose)) {
    h->editViewDidClose(view());
    return true;
  }
  if (onClose) {
    onClose();
    return true;
  }
  return false;
}

// Tests the same method and callback as heskHostNavigate; keep the two in step, or the view would
// offer a navigation that leads nowhere.
bool HeskRawHostRoute::heskHostCanNavigate() const {
  return host_answering(host(), HostMethod::navigate) || onNavigate;
}

void HeskRawHostRoute::heskHostNavigate(int step) {
  if (HeskCameraRawHost* h = host_answering(host(), HostMethod::navigate))
    h->editViewNavigate(view(), step);
  else if (onNavigate)
    onNavigate(step);
}

void HeskRawHostRoute::heskHostAdjustmentsChanged() {
  if (HeskCameraRawHost* h = host_answering(host(), HostMethod::adjustmentsChanged))
    h->editViewAdjustmentsChanged(view());
  else if (onAdjustmentsChanged)
    onAdjustmentsChanged();
}

void HeskRawHostRoute::heskHostOpenColorWheels() {
  if (HeskCameraRawHost* h = host_answering(host(), HostMethod::openColorWheels))
    h->editViewOpenColorWheels(view());
  else if (onOpenColorWheels)
    onOpenColorWheels();
}

void HeskRawHostRoute::heskHostOpenHSLCurves() {
  if (HeskCameraRawHost* h = host_answering(host(), HostMethod::openHSLCurves))
    h->editViewOpenHSLCurves(view());
  else if (onOpenHSLCurves)
    onOpenHSLCurves();
}

void HeskRawHostRoute::heskHostChoosePreset() {
  if (HeskCameraRawHost* h = host_answering(host(), HostMethod::choosePreset))
    h->editViewChoosePreset(view());
  else if (onChoosePreset)
    onChoosePreset();
}

void HeskRawHostRoute::heskHostChooseLUT() {
  if (HeskCameraRawHost* h = host_answering(host(), HostMethod::chooseLUT))
    h->editViewChooseLUT(view());
  else if (onChooseLUT)
    onChooseLUT();
}

void HeskRawHostRoute::heskHostChooseLens() {
  if (HeskCameraRawHost* h = host_answering(host(), HostMethod::chooseLens))
    h->editViewChooseLens(view());
  else if (onChooseLens)
    onChooseLens();
}

void HeskRawHostRoute::heskHostChooseOFX() {
  if (HeskCameraRawHost* h = host_answering(host(), HostMethod::chooseOFX))
    h->editViewChooseOFX(view());
  else if (onChooseOFX)
    onChooseOFX();
}

bool HeskRawHostRoute::heskHostOpenOFXParams() {
  if (HeskCameraRawHost* h = host_answering(host(), HostMethod::openOFXParams)) {
    h->editViewOpenOFXParams(view());
    return true;
  }
  if (onOpenOFXParams) {
    onOpenOFXParams();
    return true;
  }
  return false;
}

// Has to match the branches of heskHostChooseOFX in the same way.
bool HeskRawHostRoute::heskHostAnswersChooseOFX() const {
  return host_answering(host(), HostMethod::chooseOFX) || onChooseOFX;
}

bool HeskRawHostRoute::heskHostAnswersOFXParams() const {
  return host_answering(host(), HostMethod::openOFXParams) || onOpenOFXParams;
}

// The host receives the frame as an argument, while the callback gets none and has to ask the view
// for it.
void HeskRawHostRoute::heskHostCurveFrameChanged() {
  if (HeskCameraRawHost* h = host_answering(host(), HostMethod::curveFrameChanged))
    h->editViewCurveFrameChanged(view(), view().curveFrame());
  else if (onCurveFrameChanged)
    onCurveFrameChanged();
}

void HeskRawHostRoute::heskHostScopeFrameChanged() {
  if (HeskCameraRawHost* h = host_answering(host(), HostMethod::scopeFrameChanged))
    h->editViewScopeFrameChanged(view(), view().scopeFrame());
  else if (onScopeFrameChanged)
    onScopeFrameChanged();
}

// There is no callback for the title, so without a host that implements it the answer is an empty
// string.
std::string HeskRawHostRoute::heskHostPrimaryActionTitle() const {
  HeskCameraRawHost* h = host_answering(host(), HostMethod::primaryActionTitle);
  return h ? h->editViewPrimaryActionTitle(view()) : std::string();
}

// Title and request are separate host methods, and a host may implement one without the other;
// false means the press went nowhere.
bool HeskRawHostRoute::heskHostPrimaryAction() {
  HeskCameraRawHost* h = host_answering(host(), HostMethod::requestPrimaryAction);
  if (!h) return false;
  h->editViewDidRequestPrimaryAction(view());
  return true;
}

void HeskRawHostRoute::heskHostToolChanged(const std::string& tool) {
  if (HeskCameraRawHost* h = host_answering(host(), HostMethod::toolChanged))
    h->editViewToolChanged(view(), tool);
  else if (onToolChanged)
    onToolChanged(tool);
}

bool HeskRawHostRoute::heskHostWantsScopeHistogram() const {
  return host_answering(host(), HostMethod::scopeHistogram) || onScopeHistogram;
}

// Checks for a receiver by itself, so a caller that did not ask heskHostWantsScopeHistogram first
// loses nothing but the data.
void HeskRawHostRoute::heskHostDeliverScopeHistogram(const std::vector<std::uint8_t>& bitmap, int count) {
  if (HeskCameraRawHost* h = host_answering(host(), HostMethod::scopeHistogram))
    h->editViewScopeHistogram(view(), bitmap, count);
  else if (onScopeHistogram)
    onScopeHistogram(bitmap, count);
}

bool HeskRawHostRoute::heskHostWantsCurveHistograms() const {
  return host_answering(host(), HostMethod::curveHistograms) || onCurveHistograms;
}

// The vectors belong to the caller, and developPreviewArrived drops its preview on return, so a
// receiver must copy what it wants to keep.
void HeskRawHostRoute::heskHostDeliverCurveHistograms(const std::vector<float>& before,
                                                         const std::vector<float>& after) {
  if (HeskCameraRawHost* h = host_answering(host(), HostMethod::curveHistograms))
    h->editViewCurveHistograms(view(), before, after);
  else if (onCurveHistograms)
    onCurveHistograms(before, after);
}

// Built on the main thread and run on a develop thread. The block captures the link and not the
// host, and looks the host up when it runs; a host or view gone by then yields an error text
// instead of a call.
HeskRawHostRoute::OFXRender HeskRawHostRoute::heskHostOFXRenderBlock() const {
  if (host_answering(host(), HostMethod::renderOFXPlugin)) {
    std::weak_ptr<HostLink> weak = hostLink_;
    return [weak](const std::string& identifier, float* rgba, int width, int height,
                  const nlohmann::json& params) -> std::string {
      const std::shared_ptr<HostLink> link = weak.lock();
      if (!link) return "Camera Raw host went away";
      // Declared after link, so it is released first and the mutex is unlocked while its struct
      // still exists.
      std::shared_lock<std::shared_mutex> hold(link->lock);
      if (!link->host || !link->view) return "Camera Raw host went away";
      return link->host->editViewRenderOFXPlugin(*link->view, identifier, rgba, width, height, params);
    };
  }
  // Without a host method the block is a copy of the callback, or else the direct OFXJob call, and
  // neither takes the lock.
  return onRenderOFXPlugin ? onRenderOFXPlugin : OFXRender(&skiabridge::OFXJob::renderOFXPlugin);
}

// Meant for the end of the view's life: it waits for running renders, and later ones find null and
// return their error text. setHost fills in the view only when it creates the link, so a detached
// link stays without one.
void HeskRawHostRoute::detachHostLink() {
  if (!hostLink_) return;
  std::unique_lock<std::shared_mutex> hold(hostLink_->lock);
  hostLink_->view = nullptr;
  hostLink_->host = nullptr;
}

void HeskRawHostRoute::slotsMoved() {
  heskHostCurveFrameChanged();
  heskHostScopeFrameChanged();
}

void HeskRawHostRoute::notifyToolChanged() {
  const std::string tool = view().toolModes().activeToolID();
  // Repeats are dropped: crop, crop, then another tool makes two announcements, not three.
  if (tool == toolAnnounced_) return;
  // Stored before the announcement, so a host that causes another call from inside its handler is
  // not told of the same tool twice.
  toolAnnounced_ = tool;
  heskHostToolChanged(tool);
}

}  // namespace brenlow
