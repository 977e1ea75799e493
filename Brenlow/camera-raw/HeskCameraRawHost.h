#pragma once

// What the develop view hands to the window that embeds it: a close, a
// step to another file, the panel's choosers, develop changes, where its
// curve and scope slots moved, the measured histograms, the active tool and
// the plug-in render of the full develop. Every method is optional: the
// view calls one only when `implements` answers true for it, and otherwise
// falls back to its callback of the same event, then to doing nothing.
// The host is a QObject the view holds weakly (HeskZoriVedEditView::setHost).

#include <QRect>

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace brenlow {

class HeskZoriVedEditView;

class HeskCameraRawHost {
 public:
  enum class Method {
    didClose,
    navigate,
    primaryActionTitle,
    requestPrimaryAction,
    adjustmentsChanged,
    openColorWheels,
    openHSLCurves,
    choosePreset,
    chooseLUT,
    chooseOFX,
    chooseLens,
    openOFXParams,
    curveFrameChanged,
    scopeFrameChanged,
    curveHistograms,
    scopeHistogram,
    toolChanged,
    renderOFXPlugin,
  };

  virtual bool implements(Method method) const = 0;

  // Main thread, each with the calling view.
  virtual void editViewDidClose(HeskZoriVedEditView&) {}
  virtual void editViewNavigate(HeskZoriVedEditView&, int /*step*/) {}
  // The panel's primary button's title; empty for none.
  virtual std::string editViewPrimaryActionTitle(HeskZoriVedEditView&) { return {}; }
  virtual void editViewDidRequestPrimaryAction(HeskZoriVedEditView&) {}
  virtual void editViewAdjustmentsChanged(HeskZoriVedEditView&) {}
  virtual void editViewOpenColorWheels(HeskZoriVedEditView&) {}
  virtual void editViewOpenHSLCurves(HeskZoriVedEditView&) {}
  virtual void editViewChoosePreset(HeskZoriVedEditView&) {}
  virtual void editViewChooseLUT(HeskZoriVedEditView&) {}
  virtual void editViewChooseOFX(HeskZoriVedEditView&) {}
  virtual void editViewChooseLens(HeskZoriVedEditView&) {}
  virtual void editViewOpenOFXParams(HeskZoriVedEditView&) {}
  // The slots in view coordinates.
  virtual void editViewCurveFrameChanged(HeskZoriVedEditView&, QRect /*frame*/) {}
  virtual void editViewScopeFrameChanged(HeskZoriVedEditView&, QRect /*frame*/) {}
  virtual void editViewCurveHistograms(HeskZoriVedEditView&, const std::vector<float>& /*before*/,
                                       const std::vector<float>& /*after*/) {}
  // A 256 x 256 RGBA chroma bitmap (count 256), or empty with count 0.
  virtual void editViewScopeHistogram(HeskZoriVedEditView&, const std::vector<std::uint8_t>& /*bitmap*/,
                                      int /*count*/) {}
  virtual void editViewToolChanged(HeskZoriVedEditView&, const std::string& /*tool*/) {}
  // On the develop's background thread: float RGBA rows bottom up, rendered
  // in place; an error text, empty on success.
  virtual std::string editViewRenderOFXPlugin(HeskZoriVedEditView&, const std::string& /*identifier*/,
                                              float* /*rgba*/, int /*width*/, int /*height*/,
                                              const nlohmann::json& /*params*/) {
    return {};
  }

 protected:
  ~HeskCameraRawHost() = default;
};

}  // namespace brenlow
