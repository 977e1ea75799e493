#pragma once

// The develop view's tool modes: zoom (Z held arms it over any other),
// pan, straighten and crop, which the header's tool buttons and the keys
// arm; crop mode shows the whole picture under the crop's frame, and its
// edited edges commit as one undo step; the cursor each mode shows. The
// modes own the crop and straighten tools and the panel's scroll bar.

#include <QRectF>
#include <QSizeF>

#include <array>
#include <string>

#include "Brenlow/camera-raw/tools/hesk_crop_tool.h"
#include "Brenlow/camera-raw/tools/hesk_panel_scroll_tool.h"
#include "Brenlow/camera-raw/tools/hesk_straighten_tool.h"

namespace brenlow {

class HeskRawCameraSeat;
class HeskZoriVedEditView;
struct HeskRawLayout;

class HeskRawToolModes {
 public:
  // The tool a left press on the preview goes to; the zoom scrub is the
  // camera's.
  enum class Mode { zoom, crop, straighten, pan };
  // The keys held that arm a tool for as long as they are down.
  struct HeldKeys {
    bool z = false;
    // Alt with Z: the zoom tool zooms out.
    bool zoomOut = false;
    bool space = false;
  };

  // What the modes reach of the view beyond their tools' canvas and the
  // preview's camera.
  class Seat {
   public:
    // Crop mode shows the Crop section: expanded and scrolled into view.
    virtual void revealCropSection() = 0;
    // The active tool may have changed: the host hears of it.
    virtual void toolModeChanged() = 0;

   protected:
    ~Seat() = default;
  };

  HeskRawToolModes(HeskZoriVedEditView& view, HeskRawToolCanvas& canvas, HeskRawCameraSeat& camera, Seat& seat)
      : view_(view), camera_(camera), seat_(seat), crop_(canvas), straighten_(canvas), panelScrollBar_(canvas) {}

  Mode mode() const { return mode_; }
  void setMode(Mode mode) { mode_ = mode; }
  HeldKeys& heldKeys() { return held_; }
  bool zKeyDown() const { return held_.z; }
  bool spaceHeld() const { return held_.space; }
  // "crop" in crop mode, "straighten" in straighten mode, "pan" with the
  // hand tool armed and Z not held, else "zoom".
  std::string activeToolID() const;
  // The zoom scrub zooms (rather than pans) on a drag.
  bool zoomToolOwnsPreview() const;
  // "crop" and "straighten" enter their mode, "pan" arms the hand tool;
  // each leaves the others, anything else leaves all three.
  void armTool(const std::string& tool);
  // Crop aspect preset 0..8 on the edited crop (entering crop mode first):
  // 0 the camera's aspect (on the whole frame), 1 the picture's, 2 free,
  // then 1:1, 4:5, 5:7, 2:3, 4:3 and 16:9 in the crop's orientation, fitted
  // inside the edited frame about its centre; drags then keep that aspect.
  void applyCropPreset(int preset);
  // The edited crop turned between landscape and portrait about its centre.
  void swapCropAspect();
  double cropAspect() const { return crop_.aspect(); }
  int editedCropPreset() const { return crop_.preset(); }
  bool cropRotating() const { return crop_.rotating(); }
  // The straighten angle a rotation drag in crop mode would give now.
  float cropRotationTotalDeg() const { return crop_.rotationTotalDeg(); }
  bool straightenMode() const { return mode_ == Mode::straighten; }
  // Crop mode shows the whole picture with the crop's frame; the edges
  // being edited commit as one undo step.
  bool cropMode() const { return mode_ == Mode::crop; }
  const std::array<float, 4>& editedCrop() const { return crop_.edges(); }
  void enterCropMode();
  void cancelCropMode();
  void commitCrop();
  // The edited crop's rectangle over the picture in the preview; empty
  // until the uncropped preview is shown, and outside crop mode.
  QRectF cropRectInView(const HeskRawLayout& layout) const;
  void refreshCursor();
  void disarmZoomMode();

  HeskCropTool& crop() { return crop_; }
  const HeskCropTool& crop() const { return crop_; }
  HeskStraightenTool& straighten() { return straighten_; }
  const HeskStraightenTool& straighten() const { return straighten_; }
  HeskPanelScrollTool& panelScrollBar() { return panelScrollBar_; }

 private:
  // The uncropped picture's size in crop mode, empty until it is shown.
  QSizeF cropFrameSize() const;

  HeskZoriVedEditView& view_;
  HeskRawCameraSeat& camera_;
  Seat& seat_;
  Mode mode_ = Mode::zoom;
  HeldKeys held_;
  HeskCropTool crop_;
  HeskStraightenTool straighten_;
  HeskPanelScrollTool panelScrollBar_;
};

}  // namespace brenlow
