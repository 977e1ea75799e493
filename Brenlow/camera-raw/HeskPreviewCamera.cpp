/*
 * Holds the zoom and pan of a preview, where zoom 1 is the fitted picture and pan is the offset of
 * its centre from the preview's centre. Wheel, drag and click input ends in zoomBy(), setZoom(),
 * panBy() or the scrub methods, which clamp the pan after moving. A scrub runs from beginScrub()
 * through dragScrub() to endScrub(), which treats a press that hardly moved as a click.
 */
#include "Brenlow/camera-raw/HeskPreviewCamera.h"

#include <algorithm>
#include <cmath>

namespace brenlow {

namespace {

double pan_limit(double displayed, double viewport) {
  if (!(displayed > 0)) return 0;
  // Keeps a quarter of the smaller extent in view: 400 points of picture in a 1000-point viewport
  // may move 700 - 100 = 600, leaving 100 visible.
  return std::max(0.0, (displayed + viewport) / 2 - std::min(displayed, viewport) / 4);
}

float clamp_axis(float pan, double displayed, double viewport) {
  if (!std::isfinite(pan) || !(displayed > 0)) return 0;
  const double limit = pan_limit(displayed, viewport);
  return float(std::clamp(double(pan), -limit, limit));
}

}  // namespace

double HeskPreviewCamera::Frame::fitScale() const {
  if (!hasPicture()) return 0;
  // A 4000x2000 picture in a 1000x800 preview gets min(0.25, 0.4) * 0.96 = 0.24, which leaves a
  // small margin.
  return std::min(preview.width() / width, preview.height() / height) * 0.96;
}

QPointF HeskPreviewCamera::Frame::centre() const {
  const QPointF c = preview.center();
  return {double(float(c.x())), double(float(c.y()))};
}

void HeskPreviewCamera::fit() {
  zoom_ = 1;
  panX_ = panY_ = 0;
}

void HeskPreviewCamera::animateTo(float zoom, float panX, float panY) {
  animFrom_[0] = zoom_, animFrom_[1] = panX_, animFrom_[2] = panY_;
  // The floor keeps the target zoom positive, as the power in stepAnimation() needs.
  animTo_[0] = std::max(zoom, 1e-4f), animTo_[1] = panX, animTo_[2] = panY;
  animating_ = true;
}

// `seconds` is the time since the animation began, not since the last step. Progress eases out: at
// 0.14 s, half the time, e is already 0.875. Zoom moves by ratio, so going from 1 to 4 passes 2 at
// e = 0.5.
bool HeskPreviewCamera::stepAnimation(double seconds) {
  if (!animating_) return false;
  const double t = std::clamp(seconds / 0.28, 0.0, 1.0);
  const double e = 1 - std::pow(1 - t, 3);
  const double z0 = std::max(double(animFrom_[0]), 1e-4);
  zoom_ = float(z0 * std::pow(animTo_[0] / z0, e));
  panX_ = float(animFrom_[1] + (animTo_[1] - animFrom_[1]) * e);
  panY_ = float(animFrom_[2] + (animTo_[2] - animFrom_[2]) * e);
  if (t >= 1) {
    // Lands on the exact targets, free of rounding from the interpolation.
    zoom_ = animTo_[0], panX_ = animTo_[1], panY_ = animTo_[2];
    animating_ = false;
  }
  return animating_;
}

void HeskPreviewCamera::clampPan(const Frame& frame) {
  const double f = frame.fitScale();
  if (!frame.hasPicture() || !(frame.preview.width() > 0) || !(frame.preview.height() > 0) || !(f > 0)) return;
  const double s = f * zoom_;
  panX_ = clamp_axis(panX_, s * frame.width, frame.preview.width());
  panY_ = clamp_axis(panY_, s * frame.height, frame.preview.height());
}

bool HeskPreviewCamera::panBy(double dx, double dy, const Frame& frame) {
  if (!std::isfinite(dx)) dx = 0;
  if (!std::isfinite(dy)) dy = 0;
  if (dx == 0 && dy == 0) return false;
  panX_ += float(dx);
  panY_ += float(dy);
  clampPan(frame);
  return true;
}

// Keeps the picture point under the anchor in place. Going from zoom 1 to 2 with no pan and the
// anchor 100 points right of centre gives a pan of -100. Callers check first that zoom_ is above
// zero, since it is the divisor.
void HeskPreviewCamera::change(float next, QPointF anchor, const Frame& frame) {
  const QPointF c = frame.centre();
  const double k = double(next) / zoom_;
  panX_ = float(k * (panX_ + c.x() - anchor.x()) + anchor.x() - c.x());
  panY_ = float(k * (panY_ + c.y() - anchor.y()) + anchor.y() - c.y());
  zoom_ = next;
  clampPan(frame);
}

bool HeskPreviewCamera::zoomBy(float factor, QPointF anchor, const Frame& frame) {
  if (!frame.hasPicture() || !std::isnormal(factor) || factor < 0) return false;
  float next = factor * zoom_;
  next = std::isfinite(next) && next > 0 ? std::clamp(next, kMinZoom, kMaxZoom) : 1.0f;
  if (!(zoom_ > 0) || std::abs(double(next) - zoom_) < 1e-9) return false;
  change(next, anchor, frame);
  return true;
}

bool HeskPreviewCamera::setZoom(double target, QPointF anchor, const Frame& frame) {
  if (!frame.hasPicture()) return false;
  const float next = std::isfinite(target) && target > 0 ? float(std::clamp(target, double(kMinZoom), double(kMaxZoom)))
                                                         : 1.0f;
  if (zoom_ > 0 && std::abs(double(next) - zoom_) >= 1e-9) change(next, anchor, frame);
  // True even when the zoom was already there, unlike zoomBy(), which reports whether it changed.
  return true;
}

void HeskPreviewCamera::beginScrub(QPointF at, const Frame& frame) {
  scrubActive_ = true;
  scrubMoved_ = false;
  anchor_ = last_ = at;
  zoom0_ = zoom_;
  const double z = std::isnormal(zoom0_) && zoom0_ > 0 ? zoom0_ : 1;
  const QPointF c = frame.centre();
  // The grabbed point relative to the picture's centre, at zoom 1. Zoom drags work from this and
  // zoom0_, so their steps do not add up rounding errors.
  offX_ = (anchor_.x() - (double(panX_) + c.x())) / z;
  offY_ = (anchor_.y() - (double(panY_) + c.y())) / z;
}

bool HeskPreviewCamera::dragScrub(QPointF to, bool zoomOwnsPreview, const Frame& frame) {
  if (!scrubActive_) return false;
  const QPointF moved = to - anchor_;
  // Below 3 points the press still counts as a click. last_ is not moved meanwhile, so the first
  // pan step covers the whole distance.
  if (!scrubMoved_ && std::hypot(moved.x(), moved.y()) < 3) return false;
  scrubMoved_ = true;
  bool render = false;
  if (zoomOwnsPreview) {
    const QPointF c = frame.centre();
    // Dragging 100 points right multiplies the starting zoom by e, about 2.72; returning to the
    // anchor restores it.
    double next = zoom0_ * std::exp(0.01 * (to.x() - anchor_.x()));
    if (!std::isfinite(next)) next = std::isfinite(zoom0_) && zoom0_ > 0 ? zoom0_ : 1;
    zoom_ = float(std::clamp(next, double(kMinZoom), double(kMaxZoom)));
    panX_ = float(anchor_.x() - offX_ * zoom_ - c.x());
    panY_ = float(anchor_.y() - offY_ * zoom_ - c.y());
    clampPan(frame);
    render = true;
  } else {
    render = panBy(to.x() - last_.x(), to.y() - last_.y(), frame);
  }
  last_ = to;
  return render;
}

bool HeskPreviewCamera::endScrub(QPointF at, int clickCount, bool option, int imageWidth, const Frame& frame) {
  if (!scrubActive_) return false;
  scrubActive_ = false;
  const bool moved = scrubMoved_;
  scrubMoved_ = false;
  if (moved) return false;
  if (clickCount >= 2 || option || zoom_ > 1.001f) {
    fit();
    return true;
  }
  if (!frame.hasPicture() || imageWidth <= 0) return false;
  const double f = frame.fitScale();
  // Divides out the fit scale and the current zoom: with equal widths and a fit scale of 0.24,
  // zoomBy() aims at zoom 1 / 0.24, about 4.17, before its clamp.
  const double k = (double(frame.width) / imageWidth) / std::max(f, 1e-6) / std::max(double(zoom_), 1e-6);
  return zoomBy(float(k), at, frame);
}

}  // namespace brenlow
