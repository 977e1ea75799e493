#pragma once

// The canvas's camera: the page it frames, the zoom relative to the page's
// fit in the drawable, the pan in view points and how a held fit follows
// the drawable. The view moves it and tells the window; navigation moves it
// through the view's camera calls and pans it itself.

#include <algorithm>

#include "SkiaBridge/values/WexoPoint.h"
#include "vector-engine/geometry/mat3.h"

namespace skiabridge {

struct CanvasCamera {
  // How the camera follows the drawable and the page while a fit is held.
  enum class FitHold { none, scale, atMostActualSize };
  // The zoom's range, relative to the fit.
  static constexpr double kMinZoom = 0.1;
  static constexpr double kMaxZoom = 256;
  static double clampZoom(double zoom) { return std::clamp(zoom, kMinZoom, kMaxZoom); }

  // The page rectangle in world units.
  double pageX = 0, pageY = 0, pageW = 0, pageH = 0;
  // The drawable's size in device pixels.
  double drawableW = 0, drawableH = 0;
  double zoom = 1.0;
  WexoPoint pan;
  FitHold fitHold = FitHold::none;
  // View points per document pixel at the start of a live resize; 0 outside one.
  double resizeAnchorPPU = 0;

  // The page's sides; an empty side counts as one unit.
  double fitWidth() const { return pageW > 0 ? pageW : 1; }
  double fitHeight() const { return pageH > 0 ? pageH : 1; }
  // Device pixels per world unit at zoom 1: the page fitted in the drawable.
  double fitScale() const { return std::min(drawableH / fitHeight(), drawableW / fitWidth()); }
  // The page's centre, which zoom 1 with no pan shows in the drawable's.
  WexoPoint pageCentre() const { return {pageX + fitWidth() / 2, pageY + fitHeight() / 2}; }
  // The zoom a held fit gives at `fitPointsPerUnit` (view points per world
  // unit at zoom 1): never above one view point per unit when held so.
  double heldFitZoom(double fitPointsPerUnit) const {
    if (fitHold != FitHold::atMostActualSize) return zoom;
    return fitPointsPerUnit > 1 ? clampZoom(1 / fitPointsPerUnit) : 1;
  }
  // The page as a box; empty without one.
  svgscene::Rect pageBox() const {
    return pageW > 0 && pageH > 0 ? svgscene::Rect{pageX, pageY, pageX + pageW, pageY + pageH} : svgscene::Rect{};
  }
};

}  // namespace skiabridge
