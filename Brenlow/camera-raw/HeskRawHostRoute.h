#pragma once

// Where every event of the develop view goes: the embedding window's method
// when it implements one (HeskCameraRawHost), else the view's callback of
// the same event, else nowhere. The view is one: it inherits the callbacks
// and the routing, so that its embedders set `view.onClose` and ask
// `view.heskHostClose()` as before.

#include <QObject>
#include <QPointer>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Brenlow/camera-raw/HeskCameraRawHost.h"

namespace brenlow {

class HeskRawHostRoute {
 public:
  // A plug-in run over the full develop: float RGBA rows bottom up,
  // rendered in place; an error text, empty on success. Any thread.
  using OFXRender = std::function<std::string(const std::string& identifier, float* rgba, int width, int height,
                                              const nlohmann::json& params)>;

  // How the plug-in is rendered; the raster facade's host by default.
  OFXRender onRenderOFXPlugin;
  // The footer's Save, and Cancel without onCancel: onClose when set, else
  // the window closes.
  std::function<void()> onClose, onCancel, onSaveAlias;
  // The arrow keys step to the previous (-1) or next (+1) file; unset, they
  // go on to the window.
  std::function<void(int step)> onNavigate;
  // The tone-curve and scope slots moved or changed size.
  std::function<void()> onCurveFrameChanged, onScopeFrameChanged;
  // The panel's colour-wheel, HSL-curve and plug-in buttons.
  std::function<void()> onOpenColorWheels, onOpenHSLCurves, onChooseOFX, onOpenOFXParams;
  // The active tool's identifier (activeToolID), when it changed.
  std::function<void(const std::string& tool)> onToolChanged;
  // Any develop value changed (an edit, a reset, an undo).
  std::function<void()> onAdjustmentsChanged;
  // The lens profile, LUT and preset buttons ask the host for their menus.
  std::function<void()> onChooseLens, onChooseLUT, onChoosePreset;
  std::function<void(const std::vector<float>& before, const std::vector<float>& after)> onCurveHistograms;
  // The 256 x 256 chroma bitmap of each new develop.
  std::function<void(const std::vector<std::uint8_t>& bitmap, int count)> onScopeHistogram;

  // The embedding window: its method for an event wins over the callback
  // of the same event. Held weakly; null detaches.
  void setHost(QObject* host);
  HeskCameraRawHost* host() const;
  // The "Wants" and "Can" queries say whether anybody listens, so that
  // unheard work is skipped; the others answer false (or empty) when
  // nobody heard the event.
  bool heskHostClose();
  bool heskHostCanNavigate() const;
  void heskHostNavigate(int step);
  void heskHostAdjustmentsChanged();
  void heskHostOpenColorWheels();
  void heskHostOpenHSLCurves();
  void heskHostChoosePreset();
  void heskHostChooseLUT();
  void heskHostChooseLens();
  void heskHostChooseOFX();
  bool heskHostOpenOFXParams();
  // Whether anybody offers plug-ins, or edits a plug-in's parameters (the
  // rows act only then).
  bool heskHostAnswersChooseOFX() const;
  bool heskHostAnswersOFXParams() const;
  void heskHostCurveFrameChanged();
  void heskHostScopeFrameChanged();
  // Only the host names a primary action; an empty title is none.
  std::string heskHostPrimaryActionTitle() const;
  bool heskHostPrimaryAction();
  void heskHostToolChanged(const std::string& tool);
  bool heskHostWantsScopeHistogram() const;
  void heskHostDeliverScopeHistogram(const std::vector<std::uint8_t>& bitmap, int count);
  bool heskHostWantsCurveHistograms() const;
  void heskHostDeliverCurveHistograms(const std::vector<float>& before, const std::vector<float>& after);
  // The plug-in render of the full develop, callable on any thread: the
  // host's while it implements one ("Camera Raw host went away" once it or
  // the view is gone; their destruction waits for a render under way),
  // else onRenderOFXPlugin, else the raster facade's host.
  OFXRender heskHostOFXRenderBlock() const;

 protected:
  // Only the view is one.
  HeskRawHostRoute() = default;
  ~HeskRawHostRoute() = default;
  // A plug-in render under way finishes first; later ones find no view.
  void detachHostLink();
  // The slots moved: the host lays its curve editor and scope over them.
  void slotsMoved();
  // Tells the host when the active tool changed.
  void notifyToolChanged();

 private:
  HeskZoriVedEditView& view() const;

  QPointer<QObject> hostObject_;
  // The host as the plug-in render reaches it from other threads.
  struct HostLink;
  std::shared_ptr<HostLink> hostLink_;
  std::string toolAnnounced_ = "zoom";
};

}  // namespace brenlow
