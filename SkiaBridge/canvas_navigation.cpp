/*
 * Turns pans, fits, percents, ladder steps, wheel and pinch input into a zoom and a pan on the
 * camera. Zoom is a factor on the fit scale, the device pixels per world unit at which the page
 * just fills the drawable, and pan is the offset in view points of the page centre from the
 * drawable's centre. A plain pan writes the camera here and asks for the redraw itself, while
 * zooms go through the view's setZoom or zoomAroundView. The middle-button and space-bar hands
 * keep their own press state, and this code changes the cursor around their calls.
 */
#include "SkiaBridge/canvas_navigation.h"

#include <algorithm>
#include <cmath>

#include "SkiaBridge/WexoSkiaView.h"
#include "SkiaBridge/canvas_camera.h"
#include "SkiaBridge/canvas_seats.h"
#include "platform/user_defaults.h"
#include "raster-engine/document/divuz_document.h"

namespace skiabridge {

namespace {

// Percents, which must stay in ascending order: zooming in takes the first stop above the current
// percent, zooming out the last one below it.
constexpr double kLadder[] = {0.25, 0.5,   1,   2,   3,   4,   5,   6.25, 8.33, 12.5, 16.67, 25,   33.33,
                              50,   66.67, 100, 200, 300, 400, 500, 600, 700,  800,  1200, 1600,  3200};

bool pref_bool(const char* key, bool fallback) {
  return platform::UserDefaults::shared().get_bool(key, fallback);
}

// The zoom and pan that fit `box` with `margin`, or false.
bool fit_camera(const svgscene::Rect& box, double margin, double fit, double b, double dw, double dh, double pageW,
                double pageH, double cx, double cy, bool allowThin, double* zoom, WexoPoint* pan) {
  // Written as !(x > 0) so that NaN is refused along with zero and negatives; zoom and pan are
  // left untouched on false.
  if (box.empty() || !(dw > 0) || !(dh > 0) || !(fit > 0) || !(b > 0)) return false;
  double w = box.x1 - box.x0;
  double h = box.y1 - box.y0;
  if (!allowThin && (w < 1e-6 || h < 1e-6)) return false;
  // A side with no extent would make the scale below infinite, so it counts as a tenth of the
  // page.
  if (w < 1e-6) w = pageW * 0.1;
  if (h < 1e-6) h = pageH * 0.1;
  // The tighter side sets the scale, and dividing by fit makes it relative to the page fit. With a
  // drawable of 800 by 800, fit 8, margin 0.9 and a box 20 by 10, min(80, 40) * 0.9 / 8 gives 4.5
  // before the clamp.
  const double z = CanvasCamera::clampZoom(std::min(dh / h, dw / w) * margin / fit);
  *zoom = z;
  // Uses the clamped zoom, so the box is centred even when the clamp changed its size. At 36
  // device pixels per unit, a box centre 10 units right of the page centre and a backing scale of
  // 2 give a pan of -180.
  pan->x = -(z * fit) * ((box.x0 + box.x1) / 2 - cx) / b;
  pan->y = -(z * fit) * ((box.y0 + box.y1) / 2 - cy) / b;
  return true;
}

}  // namespace

// host_ refers to the caller's pointer variable and does not copy it, so a later detach is seen
// here; that variable must outlive this object.
CanvasNavigation::CanvasNavigation(WexoSkiaView& view, CanvasCamera& camera, WexoSkiaViewHost* const& host,
                                   CanvasToolSeat& seat, ToolRoles hands)
    : view_(view), camera_(camera), host_(host), seat_(seat), middleHand_(hands), spaceHand_(hands) {}

void CanvasNavigation::panByViewDelta(WexoPoint delta) {
  camera_.pan.x += delta.x;
  camera_.pan.y += delta.y;
  // A pan by hand ends any fit the camera was holding.
  camera_.fitHold = CanvasCamera::FitHold::none;
  view_.markFullRedraw();
  view_.notifyCameraChanged();
  view_.setNeedsRender();
}

WexoPoint CanvasNavigation::viewCentrePoint() const {
  const double w = host_ ? host_->hostBoundsWidth() : 0;
  const double h = host_ ? host_->hostBoundsHeight() : 0;
  return {w / 2, h / 2};
}

void CanvasNavigation::centerViewOnContentPoint(WexoPoint world) {
  if (!(view_.scene() || view_.hasDocument())) return;
  const double b = view_.backingScale();
  const cairo_matrix_t m = view_.cameraMatrix();
  if (!(b > 0) || !(m.xx > 0)) return;
  double x = world.x, y = world.y;
  // The camera matrix gives device pixels; dividing by the backing scale brings them to view
  // points, the unit of the pan.
  cairo_matrix_transform_point(&m, &x, &y);
  x /= b;
  y /= b;
  const WexoPoint c = viewCentrePoint();
  // Under a hundredth of a point there is nothing to see, so the full redraw and the camera notice
  // are spared.
  if (std::fabs(c.x - x) < 0.01 && std::fabs(c.y - y) < 0.01) return;
  panByViewDelta({c.x - x, c.y - y});
}

void CanvasNavigation::fitSelection() {
  if (!view_.sceneShown() || view_.selection().empty()) return;
  // A page without a size counts as 1 by 1, which keeps the divisions for fit finite.
  const double pageW = camera_.pageW > 0 ? camera_.pageW : 1, pageH = camera_.pageH > 0 ? camera_.pageH : 1;
  const double dw = camera_.drawableW, dh = camera_.drawableH;
  const double fit = std::min(dh / pageH, dw / pageW);
  double zoom = 0;
  WexoPoint pan;
  // Passing true for allowThin lets a selection without width or height, such as a straight line,
  // still be framed.
  if (fit_camera(view_.selectionWorldBBox(), 0.9, fit, view_.backingScale(), dw, dh, pageW, pageH,
                 camera_.pageX + pageW / 2, camera_.pageY + pageH / 2, true, &zoom, &pan)) {
    view_.setZoom(zoom, pan);
  }
}

void CanvasNavigation::zoomToWorldRect(const svgscene::Rect& rect) {
  const double pageW = camera_.pageW > 0 ? camera_.pageW : 1, pageH = camera_.pageH > 0 ? camera_.pageH : 1;
  const double dw = camera_.drawableW, dh = camera_.drawableH;
  const double fit = std::min(dh / pageH, dw / pageW);
  double zoom = 0;
  WexoPoint pan;
  // A rect thinner than 1e-6 on either side leaves the camera as it is, unlike in fitSelection.
  if (fit_camera(rect, 0.85, fit, view_.backingScale(), dw, dh, pageW, pageH, camera_.pageX + pageW / 2,
                 camera_.pageY + pageH / 2, false, &zoom, &pan)) {
    view_.setZoom(zoom, pan);
  }
}

void CanvasNavigation::zoomToDocumentRect(double x, double y, double width, double height) {
  zoomToWorldRect(svgscene::Rect{x, y, x + width, y + height});
}

void CanvasNavigation::zoomToolClickOut(bool out, WexoPoint view) { view_.zoomAroundView(view, out ? 0.5 : 2); }

void CanvasNavigation::setZoomAnchored(double zoom, WexoPoint world, WexoPoint view) {
  const double pageW = camera_.pageW > 0 ? camera_.pageW : 1, pageH = camera_.pageH > 0 ? camera_.pageH : 1;
  const double dw = camera_.drawableW, dh = camera_.drawableH;
  const double fit = std::min(dh / pageH, dw / pageW);
  const double b = view_.backingScale();
  if (!(fit > 0) || !(b > 0) || !(dw > 0) || !(dh > 0) || !std::isfinite(zoom)) return;
  const double z = CanvasCamera::clampZoom(zoom);
  WexoPoint pan;
  // Solves view * b = z * fit * (world - page centre) + dw / 2 + pan * b for the pan, so `world`
  // lands under `view`. With z 2, fit 4, b 2, dw 800, a world point 10 units right of the centre
  // and view.x 100, it is (-80 + 200 - 400) / 2 = -140.
  pan.x = (-z * fit * (world.x - (camera_.pageX + pageW / 2)) + view.x * b - dw / 2) / b;
  pan.y = (-z * fit * (world.y - (camera_.pageY + pageH / 2)) + view.y * b - dh / 2) / b;
  view_.setZoom(z, pan);
}

void CanvasNavigation::zoomActualSize() {
  const double p = view_.fitPointsPerUnit();
  // Actual size is one view point per unit: where the fit gives 0.5 points per unit, the zoom must
  // be 2.
  const double target = p > 0 ? 1 / p : 1;
  if (view_.hasDocument() && camera_.zoom > 0) {
    // zoomAroundView takes a factor on the current zoom, hence the ratio.
    view_.zoomAroundView(viewCentrePoint(), target / camera_.zoom);
  } else {
    view_.setZoom(target, {0, 0});
  }
}

void CanvasNavigation::wexoZoomToLadderStop(bool in) {
  const double p = zoomPercent();
  if (!(p > 0)) return;
  double stop = 0;
  if (in) {
    // The 0.1 percent slack keeps a rounded zoom from stepping onto the stop it already stands on:
    // from 99.95 the next stop is 200, not 100.
    auto it = std::find_if(std::begin(kLadder), std::end(kLadder), [&](double s) { return s > p * 1.001; });
    if (it == std::end(kLadder)) return;
    stop = *it;
  } else {
    for (double s : kLadder) {
      if (s < p * 0.999) stop = s;
    }
    if (stop == 0) return;
  }
  if (stop != p) view_.zoomAroundView(viewCentrePoint(), stop / p);
}

double CanvasNavigation::zoomPercent() const {
  double zoom = 0;
  if (view_.rulerZoom(&zoom, nullptr, nullptr) && zoom > 0) return zoom * 100;
  return 100;
}

void CanvasNavigation::setZoomPercent(double percent) {
  const double p = view_.fitPointsPerUnit();
  if (!(percent > 0) || !(p > 0)) return;
  // For 200 percent with 0.5 points per unit at the fit, the zoom is 2 / 0.5 = 4.
  const double target = percent / 100 / p;
  if (camera_.zoom > 0) {
    view_.zoomAroundView(viewCentrePoint(), target / camera_.zoom);
  } else {
    view_.setZoom(target, camera_.pan);
  }
}

double CanvasNavigation::rulerDocumentDPI() const {
  const photodoc::DivuzDocument* document = view_.divuzDocument();
  if (document && std::isfinite(document->dpi) && document->dpi > 0) return document->dpi;
  return 72;
}

bool CanvasNavigation::navigatorPageRect(svgscene::Rect* page, svgscene::Rect* visible, double* pointsPerUnit) const {
  double z = 0, ox = 0, oy = 0;
  const double bw = host_ ? host_->hostBoundsWidth() : 0;
  const double bh = host_ ? host_->hostBoundsHeight() : 0;
  const double wx = camera_.pageX, wy = camera_.pageY, ww = camera_.pageW, wh = camera_.pageH;
  if (!view_.rulerZoom(&z, &ox, &oy) || !(z > 0) || !(bw > 0) || !(bh > 0) || !(ww > 0) || !(wh > 0)) return false;
  if (page) *page = {wx, wy, wx + ww, wy + wh};
  // Inverts view = world * z + origin: with z 2, ox -100 and a host 400 points wide, the view
  // shows world x from 50 to 250.
  if (visible) *visible = {-ox / z, -oy / z, -ox / z + bw / z, -oy / z + bh / z};
  if (pointsPerUnit) *pointsPerUnit = z;
  return true;
}

bool CanvasNavigation::visibleDocumentRect(double* rect4) const {
  svgscene::Rect page, visible;
  double pointsPerUnit = 0;
  if (!navigatorPageRect(&page, &visible, &pointsPerUnit) || visible.empty()) return false;
  rect4[0] = visible.x0;
  rect4[1] = visible.y0;
  rect4[2] = visible.x1 - visible.x0;
  rect4[3] = visible.y1 - visible.y0;
  return true;
}

void CanvasNavigation::scrollWheel(WexoPoint view, double dx, double dy, bool precise, bool modified) {
  const bool zoomPref = pref_bool("WexoPrefZoomWithScrollWheel", false);
  // The modifier flips the preference: the wheel zooms with a key held when the preference is off,
  // and without one when it is on.
  if (!modified == zoomPref) {
    // The exponential keeps the factor positive and makes equal opposite turns cancel; a dy of 100
    // zooms by about 1.65.
    view_.zoomAroundView(view, std::exp(dy * 0.005));
    return;
  }
  const double scale = precise ? 1 : 10;
  panByViewDelta({dx * scale, dy * scale});
}

void CanvasNavigation::magnify(WexoPoint view, double magnification) {
  if (!pref_bool("WexoPrefEnableGestures", true)) return;
  // The floor keeps the factor above zero when a pinch reports -1 or less.
  view_.zoomAroundView(view, std::max(magnification + 1, 0.05));
}

bool CanvasNavigation::otherMouseDown(int button, WexoPoint view) {
  if (button != 2 || !middleHand_.pointerDown(view)) return false;
  seat_.applyCursor("closedhand");
  return true;
}

bool CanvasNavigation::otherMouseDragged(WexoPoint view) { return middleHand_.pointerDragged(view); }

bool CanvasNavigation::middlePanning() const { return middleHand_.panning(); }

bool CanvasNavigation::otherMouseUp() {
  if (!middleHand_.pointerUp()) return false;
  // The closed hand from the press gives way to the active tool's resting cursor.
  seat_.applyCursor(view_.activeTool() == "xhand" ? "openhand" : "arrow");
  return true;
}

bool CanvasNavigation::spaceKey(bool down, bool autoRepeat) {
  // A text being edited types the space instead of panning.
  if (down && view_.tool()->readsKeyboard()) return false;
  const bool taken = spaceHand_.key(down, autoRepeat);
  seat_.showToolCursor();
  return taken;
}

void CanvasNavigation::cancelSpaceHand() {
  spaceHand_.cancel();
  seat_.showToolCursor();
}

}  // namespace skiabridge
