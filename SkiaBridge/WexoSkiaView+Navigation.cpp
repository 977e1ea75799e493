// Camera operations beyond the primitives: pans, fits, the zoom ladder,
// percent and anchored zooms, wheel, pinch and middle-button panning; and
// the view options the window sets one at a time.

#include <algorithm>
#include <cmath>

#include "SkiaBridge/WexoSkiaView.h"
#include "platform/user_defaults.h"
#include "raster-engine/document/divuz_document.h"
#include "vector-engine/render/scene_renderer.h"

namespace skiabridge {

namespace {

// Limits on the camera's zoom factor, which multiplies the fit scale: 1 shows the whole page,
// whatever percentage that comes to.
constexpr double kMinZoom = 0.1;
constexpr double kMaxZoom = 256;
// Percentages in rising order. The ladder search relies on it: going in takes the first stop
// above, going out the last one below.
constexpr double kLadder[] = {0.25, 0.5,   1,   2,   3,   4,   5,   6.25, 8.33, 12.5, 16.67, 25,   33.33,
                              50,   66.67, 100, 200, 300, 400, 500, 600, 700,  800,  1200, 1600,  3200};

bool pref_bool(const char* key, bool fallback) {
  return platform::UserDefaults::shared().get_bool(key, fallback);
}

}  // namespace

// The delta is in view points. A pan ends any fit hold, since the camera no longer sits where the
// fit put it.
void WexoSkiaView::panByViewDelta(WexoPoint delta) {
  pan_.x += delta.x;
  pan_.y += delta.y;
  fitHold_ = FitHold::none;
  cacheDirtyFull_ = true;
  notifyCameraChanged();
  setNeedsRender();
}

WexoPoint WexoSkiaView::viewCentrePoint() const {
  const double w = host_ ? host_->hostBoundsWidth() : 0;
  const double h = host_ ? host_->hostBoundsHeight() : 0;
  return {w / 2, h / 2};
}

void WexoSkiaView::centerViewOnContentPoint(WexoPoint world) {
  if (!(scene_ || hasDocument())) return;
  const double b = backingScale();
  const cairo_matrix_t m = cameraMatrix();
  // Written as negated comparisons so that NaN is refused along with zero and negative scales.
  if (!(b > 0) || !(m.xx > 0)) return;
  double x = world.x, y = world.y;
  cairo_matrix_transform_point(&m, &x, &y);
  x /= b;
  y /= b;
  const WexoPoint c = viewCentrePoint();
  // Within a hundredth of a point nothing moves, which also spares the fit hold and a full redraw.
  if (std::fabs(c.x - x) < 0.01 && std::fabs(c.y - y) < 0.01) return;
  panByViewDelta({c.x - x, c.y - y});
}

namespace {

// The zoom and pan that fit `box` with `margin`, or false.
bool fit_camera(const svgscene::Rect& box, double margin, double fit, double b, double dw, double dh, double pageW,
                double pageH, double cx, double cy, bool allowThin, double* zoom, WexoPoint* pan) {
  if (box.empty() || !(dw > 0) || !(dh > 0) || !(fit > 0) || !(b > 0)) return false;
  double w = box.x1 - box.x0;
  double h = box.y1 - box.y0;
  // Without allowThin a rectangle lacking width or height is refused; with it, the missing side
  // counts as a tenth of the page's side, which bounds the zoom for a single point.
  if (!allowThin && (w < 1e-6 || h < 1e-6)) return false;
  if (w < 1e-6) w = pageW * 0.1;
  if (h < 1e-6) h = pageH * 0.1;
  // The tighter axis decides. A 100 by 100 box in a 1000 by 800 drawable with fit 2 and margin 0.9
  // gives min(8, 10) * 0.9 / 2 = 3.6, so the box fills 720 of the 800 pixels.
  const double z = std::clamp(std::min(dh / h, dw / w) * margin / fit, kMinZoom, kMaxZoom);
  *zoom = z;
  // With no pan the page centre (cx, cy) lies mid-drawable, so the pan carries the box's centre
  // there, in view points. A centre 50 units to the right at zoom 3.6, fit 2 and backing scale 2
  // needs -180.
  pan->x = -(z * fit) * ((box.x0 + box.x1) / 2 - cx) / b;
  pan->y = -(z * fit) * ((box.y0 + box.y1) / 2 - cy) / b;
  return true;
}

}  // namespace

void WexoSkiaView::fitSelection() {
  if (!sceneShown() || selection_.empty()) return;
  const double pageW = ww_ > 0 ? ww_ : 1, pageH = wh_ > 0 ? wh_ : 1;
  const double fit = std::min(drawablePxH_ / pageH, drawablePxW_ / pageW);
  double zoom = 0;
  WexoPoint pan;
  if (fit_camera(selectionWorldBBox(), 0.9, fit, backingScale(), drawablePxW_, drawablePxH_, pageW, pageH,
                 wx_ + pageW / 2, wy_ + pageH / 2, true, &zoom, &pan)) {
    setZoom(zoom, pan);
  }
}

void WexoSkiaView::zoomToWorldRect(const svgscene::Rect& rect) {
  const double pageW = ww_ > 0 ? ww_ : 1, pageH = wh_ > 0 ? wh_ : 1;
  const double fit = std::min(drawablePxH_ / pageH, drawablePxW_ / pageW);
  double zoom = 0;
  WexoPoint pan;
  if (fit_camera(rect, 0.85, fit, backingScale(), drawablePxW_, drawablePxH_, pageW, pageH, wx_ + pageW / 2,
                 wy_ + pageH / 2, false, &zoom, &pan)) {
    setZoom(zoom, pan);
  }
}

void WexoSkiaView::zoomToDocumentRect(double x, double y, double width, double height) {
  zoomToWorldRect(svgscene::Rect{x, y, x + width, y + height});
}

void WexoSkiaView::zoomToolClickOut(bool out, WexoPoint view) { zoomAroundView(view, out ? 0.5 : 2); }

void WexoSkiaView::setZoomAnchored(double zoom, WexoPoint world, WexoPoint view) {
  const double pageW = ww_ > 0 ? ww_ : 1, pageH = wh_ > 0 ? wh_ : 1;
  const double fit = std::min(drawablePxH_ / pageH, drawablePxW_ / pageW);
  const double b = backingScale();
  if (!(fit > 0) || !(b > 0) || !(drawablePxW_ > 0) || !(drawablePxH_ > 0) || !std::isfinite(zoom)) return;
  // Clamped before the pan is solved: a pan worked out for a zoom beyond the limits would let the
  // anchor drift.
  const double z = std::clamp(zoom, kMinZoom, kMaxZoom);
  WexoPoint pan;
  // Solves for the pan that puts `world` under `view`. Zoom 3, fit 2, backing scale 2, a 1000
  // pixel drawable, a point 10 units right of the page centre and view.x 100 give (-60 + 200 -
  // 500) / 2 = -180.
  pan.x = (-z * fit * (world.x - (wx_ + pageW / 2)) + view.x * b - drawablePxW_ / 2) / b;
  pan.y = (-z * fit * (world.y - (wy_ + pageH / 2)) + view.y * b - drawablePxH_ / 2) / b;
  setZoom(z, pan);
}

void WexoSkiaView::zoomActualSize() {
  const double p = fitPointsPerUnit();
  const double target = p > 0 ? 1 / p : 1;
  if (hasDocument() && zoom_ > 0) {
    // zoomAroundView takes a factor on the current zoom, hence the division: a target of 2 at zoom
    // 4 passes 0.5.
    zoomAroundView(viewCentrePoint(), target / zoom_);
  } else {
    setZoom(target, {0, 0});
  }
}

void WexoSkiaView::wexoZoomToLadderStop(bool in) {
  const double p = zoomPercent();
  if (!(p > 0)) return;
  double stop = 0;
  if (in) {
    // The 0.1% slack treats a percentage close to a stop as being on it: zooming in from 99.95
    // goes to 200, not to 100. Past the last stop nothing happens.
    auto it = std::find_if(std::begin(kLadder), std::end(kLadder), [&](double s) { return s > p * 1.001; });
    if (it == std::end(kLadder)) return;
    stop = *it;
  } else {
    for (double s : kLadder) {
      if (s < p * 0.999) stop = s;
    }
    if (stop == 0) return;
  }
  if (stop != p) zoomAroundView(viewCentrePoint(), stop / p);
}

void WexoSkiaView::zoomInStep() { wexoZoomToLadderStop(true); }

void WexoSkiaView::setZoomPercent(double percent) {
  const double p = fitPointsPerUnit();
  if (!(percent > 0) || !(p > 0)) return;
  // Zoom 1 shows p points per unit, so 50 percent with p at 0.25 needs zoom 2.
  const double target = percent / 100 / p;
  if (zoom_ > 0) {
    zoomAroundView(viewCentrePoint(), target / zoom_);
  } else {
    setZoom(target, pan_);
  }
}

double WexoSkiaView::rulerDocumentDPI() const {
  if (divuz_ && std::isfinite(divuz_->dpi) && divuz_->dpi > 0) return divuz_->dpi;
  return 72;
}

bool WexoSkiaView::navigatorPageRect(svgscene::Rect* page, svgscene::Rect* visible, double* pointsPerUnit) const {
  double z = 0, ox = 0, oy = 0;
  const double bw = host_ ? host_->hostBoundsWidth() : 0;
  const double bh = host_ ? host_->hostBoundsHeight() : 0;
  if (!rulerZoom(&z, &ox, &oy) || !(z > 0) || !(bw > 0) || !(bh > 0) || !(ww_ > 0) || !(wh_ > 0)) return false;
  if (page) *page = {wx_, wy_, wx_ + ww_, wy_ + wh_};
  // Inverts view = world * z + offset. With z 2, ox -100 and a 400 point wide host, the visible
  // span runs from 50 to 250. A null output is skipped, and a failed call writes none.
  if (visible) *visible = {-ox / z, -oy / z, -ox / z + bw / z, -oy / z + bh / z};
  if (pointsPerUnit) *pointsPerUnit = z;
  return true;
}

void WexoSkiaView::scrollWheel(WexoPoint view, double dx, double dy, bool precise, bool modified) {
  const bool zoomPref = pref_bool("WexoPrefZoomWithScrollWheel", false);
  // The modifier inverts the preference: zoom happens with the preference on and no modifier, or
  // off and with it. The exponential makes opposite scrolls cancel out.
  if (!modified == zoomPref) {
    zoomAroundView(view, std::exp(dy * 0.005));
    return;
  }
  const double scale = precise ? 1 : 10;
  panByViewDelta({dx * scale, dy * scale});
}

void WexoSkiaView::magnify(WexoPoint view, double magnification) {
  if (!pref_bool("WexoPrefEnableGestures", true)) return;
  // The floor keeps the factor positive: a magnification of -1.2 would otherwise give -0.2.
  zoomAroundView(view, std::max(magnification + 1, 0.05));
}

bool WexoSkiaView::otherMouseDown(int button, WexoPoint view) {
  if (button != 2 || !middleHand_.pointerDown(view)) return false;
  applyCursor("closedhand");
  return true;
}

bool WexoSkiaView::otherMouseDragged(WexoPoint view) {
  return middleHand_.pointerDragged(view);
}

bool WexoSkiaView::otherMouseUp() {
  if (!middleHand_.pointerUp()) return false;
  applyCursor(activeTool_ == "xhand" ? "openhand" : "arrow");
  return true;
}

bool WexoSkiaView::spaceKey(bool down, bool autoRepeat) {
  // A text being edited types the space instead of panning.
  if (down && tool_->readsKeyboard()) return false;
  // Only the key's press is withheld while text is edited; its release still arrives here, so a
  // hand begun earlier can end.
  const bool taken = spaceHand_.key(down, autoRepeat);
  applyCursor(toolCursor());
  return taken;
}

void WexoSkiaView::cancelSpaceHand() {
  spaceHand_.cancel();
  applyCursor(toolCursor());
}

}  // namespace skiabridge
