#pragma once

// Where the canvas looks and how the user moves it: pans, centring, fits,
// the zoom ladder, percent and anchored zooms, the wheel and the pinch, and
// the middle-button and space-bar hands (the canvas's, which its tools also
// consult). It moves the canvas's camera through the camera's own
// primitives. Main thread only.

#include "SkiaBridge/canvas-tools/middle_hand.h"
#include "SkiaBridge/canvas-tools/space_hand.h"
#include "SkiaBridge/canvas-tools/tool_roles.h"
#include "SkiaBridge/values/WexoPoint.h"
#include "vector-engine/geometry/mat3.h"

namespace skiabridge {

class CanvasToolSeat;
class WexoSkiaView;
class WexoSkiaViewHost;
struct CanvasCamera;

class CanvasNavigation {
 public:
  // Moves `camera` through the view's camera calls, pans it itself, and
  // sizes by the host's bounds (null once detached); the hands move the
  // canvas through `hands`, and the cursor they show is the seat's.
  CanvasNavigation(WexoSkiaView& view, CanvasCamera& camera, WexoSkiaViewHost* const& host, CanvasToolSeat& seat,
                   ToolRoles hands);
  CanvasNavigation(const CanvasNavigation&) = delete;
  CanvasNavigation& operator=(const CanvasNavigation&) = delete;

  void panByViewDelta(WexoPoint delta);
  void centerViewOnContentPoint(WexoPoint world);
  WexoPoint viewCentrePoint() const;
  void fitSelection();
  void zoomToWorldRect(const svgscene::Rect& rect);
  void zoomToDocumentRect(double x, double y, double width, double height);
  void zoomToolClickOut(bool out, WexoPoint view);
  void setZoomAnchored(double zoom, WexoPoint world, WexoPoint view);
  void zoomActualSize();
  // The next stop of the zoom ladder, around the view centre; at the
  // ladder's end the zoom stays.
  void wexoZoomToLadderStop(bool in);
  void zoomInStep() { wexoZoomToLadderStop(true); }
  void zoomOutStep() { wexoZoomToLadderStop(false); }
  // Magnification in percent, as the title shows it; 100 without a page.
  double zoomPercent() const;
  void setZoomPercent(double percent);
  double rulerDocumentDPI() const;
  bool navigatorPageRect(svgscene::Rect* page, svgscene::Rect* visible, double* pointsPerUnit) const;
  // The shown part of the page as x, y, width and height; false when none shows.
  bool visibleDocumentRect(double* rect4) const;
  // Wheel and pinch in view points; `modified` is Ctrl, Alt or Meta held.
  // `precise` deltas are pixels; line deltas count lines.
  void scrollWheel(WexoPoint view, double dx, double dy, bool precise, bool modified);
  void magnify(WexoPoint view, double magnification);
  // Middle-button panning; false when the press is not taken.
  bool otherMouseDown(int button, WexoPoint view);
  bool otherMouseDragged(WexoPoint view);
  bool otherMouseUp();
  bool middlePanning() const;
  // The space bar's hand (down, up, auto-repeats); true when the key is its.
  // `cancelSpaceHand` when the keys go elsewhere before Space comes up.
  bool spaceKey(bool down, bool autoRepeat);
  void cancelSpaceHand();
  SpaceHand& spaceHand() { return spaceHand_; }
  const SpaceHand& spaceHand() const { return spaceHand_; }
  const MiddleHand& middleHand() const { return middleHand_; }

 private:
  WexoSkiaView& view_;
  CanvasCamera& camera_;
  WexoSkiaViewHost* const& host_;
  CanvasToolSeat& seat_;
  MiddleHand middleHand_;
  SpaceHand spaceHand_;
};

}  // namespace skiabridge
