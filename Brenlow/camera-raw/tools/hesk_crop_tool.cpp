/*
 * Turns crop mode's pointer gestures into crop edges or a straighten angle, and paints the crop
 * overlay. A press chooses between an edge drag, marked by the handle index, and a turn, marked by
 * the rotating flag. Drags work from values saved at the press, and the release settles the
 * result. Edited edges stay in this object, while a turn goes to the develop controls on release.
 */
#include "Brenlow/camera-raw/tools/hesk_crop_tool.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

#include "Brenlow/camera-raw/HeskDevelopControls.h"
#include "Brenlow/camera-raw/HeskRawLayout.h"

namespace brenlow {

void HeskCropTool::begin(const HeskCropEdges& edges, int preset) {
  handle_ = -1;
  rotating_ = rotHold_ = false;
  rotDelta_ = 0;
  edges_ = edges;
  preset_ = preset;
}

void HeskCropTool::end(const HeskCropEdges& edges, int preset) {
  // Clears only the running gesture: a turn held after its release stays drawn until
  // previewLanded().
  cancel();
  edges_ = edges;
  preset_ = preset;
}

QRectF HeskCropTool::frameInView(const HeskRawLayout& layout) const {
  if (!canvas_.showsUncroppedPicture()) return {};
  const QRectF r = canvas_.pictureRectInPreview(layout, canvas_.developedPictureSize());
  if (r.isEmpty()) return r;
  // Edges are left, top, right, bottom: in a picture 400 wide starting at x 100, a left edge of
  // 0.25 lies at 200.
  return QRectF(QPointF(r.left() + edges_[0] * r.width(), r.top() + edges_[1] * r.height()),
                QPointF(r.left() + edges_[2] * r.width(), r.top() + edges_[3] * r.height()));
}

bool HeskCropTool::pointerDown(const HeskRawPointer& pointer) {
  const QPointF p = pointer.view;
  const QRectF frame = frameInView(canvas_.toolLayout());
  if (frame.isEmpty()) return true;
  if (pointer.clicks >= 2) {
    canvas_.commitEditedCrop();
    return true;
  }
  anchor_ = p;
  atPress_ = edges_;
  const int handle = HeskCropHandleAt(p, frame);
  if (handle == 9) {
    // Outside the frame a drag turns the picture about the frame's centre.
    rotating_ = true;
    rotCentre_ = frame.center();
    rotStartDeg_ = canvas_.toolControls().state().straightenDeg;
    rotDelta_ = 0;
    // View y grows downward, so a clockwise turn on screen is positive.
    rotAnchor_ = std::atan2(p.y() - rotCentre_.y(), p.x() - rotCentre_.x()) * 180 / std::numbers::pi;
    handle_ = -1;
  } else {
    handle_ = handle;
  }
  canvas_.redraw();
  return true;
}

void HeskCropTool::pointerDragged(QPointF p) {
  if (rotating_) {
    // Close to the centre a tiny move swings the angle widely, so the last turn is kept there.
    if (std::hypot(p.x() - rotCentre_.x(), p.y() - rotCentre_.y()) >= 12) {
      // The difference is wrapped to the short way round: from 170 to -170 degrees gives -340,
      // which becomes 20.
      double turn = std::atan2(p.y() - rotCentre_.y(), p.x() - rotCentre_.x()) * 180 / std::numbers::pi - rotAnchor_;
      while (turn > 180) turn -= 360;
      while (turn <= -180) turn += 360;
      // The limit applies to the total angle, not the turn: starting at 40, a turn of 10 yields a
      // delta of 5.
      const float delta = std::clamp(float(rotStartDeg_ + turn), -45.0f, 45.0f) - rotStartDeg_;
      if (std::abs(delta - rotDelta_) >= 0.005f) {
        rotDelta_ = delta;
        canvas_.redraw();
      }
    }
  } else if (handle_ >= 0) {
    const QSize picture = canvas_.developedPictureSize();
    const QRectF r = canvas_.pictureRectInPreview(canvas_.toolLayout(), picture);
    if (r.width() >= 1 && r.height() >= 1) {
      // Computed from the edges and pointer at the press, not from the previous move, so errors do
      // not add up during a drag.
      edges_ = HeskCropDrag(handle_, atPress_, (p.x() - r.left()) / r.width(), (p.y() - r.top()) / r.height(),
                            (p.x() - anchor_.x()) / r.width(), (p.y() - anchor_.y()) / r.height(), aspect_,
                            picture.width(), picture.height());
      canvas_.redraw();
    }
  }
}

void HeskCropTool::pointerUp(QPointF) {
  if (rotating_) {
    rotating_ = false;
    HeskDevelopControls& controls = canvas_.toolControls();
    // Compared with the angle read back after the call, so the hold is set only if the straighten
    // really moved. Once set, it lasts until previewLanded(), begin() or the release of a later
    // turn.
    const float before = controls.state().straightenDeg;
    if (std::abs(rotDelta_) >= 0.01f) controls.setStraighten(rotStartDeg_ + rotDelta_);
    // The turn stays drawn until the preview developed with it lands.
    rotHold_ = std::abs(controls.state().straightenDeg - before) >= 0.005f;
    if (!rotHold_) rotDelta_ = 0;
    canvas_.redraw();
  } else if (handle_ >= 0) {
    // One side that is too small restores all four edges, as with a width from 0.50 to 0.54.
    if (edges_[2] - edges_[0] < 0.05f || edges_[3] - edges_[1] < 0.05f) edges_ = atPress_;
    handle_ = -1;
    canvas_.redraw();
  }
}

void HeskCropTool::previewLanded() {
  if (rotHold_) rotHold_ = false, rotDelta_ = 0;
}

void HeskCropTool::applyPreset(int preset, QSizeF frame, double cameraAspect) {
  preset_ = preset;
  // Reset before the aspect is worked out, because both the aspect and the fit below take these
  // edges.
  if (preset == 0 && !frame.isEmpty()) edges_ = {0, 0, 1, 1};
  aspect_ = HeskCropPresetAspect(preset, edges_, cameraAspect, frame.width(), frame.height());
  // Fitting needs a picture size; with an empty frame only the preset, and the aspect worked out
  // for it, are updated.
  if (!frame.isEmpty()) edges_ = HeskCropFit(edges_, aspect_, frame.width(), frame.height());
}

bool HeskCropTool::swapAspect(QSizeF frame) {
  const std::optional<HeskCropEdges> swapped = HeskCropSwap(edges_, aspect_, frame.width(), frame.height());
  if (!swapped) return false;
  // An aspect of 1.5 becomes about 0.667; a free crop stays 0, which also avoids dividing by zero.
  if (aspect_ > 0) aspect_ = 1 / aspect_;
  edges_ = *swapped;
  return true;
}

void HeskCropTool::paint(QPainter& g, const HeskRawLayout& L) const {
  const QRectF frame = frameInView(L);
  if (frame.width() < 2 || frame.height() < 2) return;
  // The preview dimmed around the frame, its grid (tenths while turning),
  // the border and eight amber handles.
  g.save();
  g.setClipRect(L.previewRect);
  const QRectF P = L.previewRect;
  const QColor dim(0, 0, 0, 0x96);
  // The side bands span only the frame's height, so the translucent bands do not overlap and
  // darken the corners twice.
  g.fillRect(QRectF(QPointF(P.left(), P.top()), QPointF(P.right(), frame.top())), dim);
  g.fillRect(QRectF(QPointF(P.left(), frame.bottom()), QPointF(P.right(), P.bottom())), dim);
  g.fillRect(QRectF(QPointF(P.left(), frame.top()), QPointF(frame.left(), frame.bottom())), dim);
  g.fillRect(QRectF(QPointF(frame.right(), frame.top()), QPointF(P.right(), frame.bottom())), dim);
  const bool turning = rotating_ || rotHold_;
  // Ten parts draw nine lines each way, three parts draw two.
  const int parts = turning ? 10 : 3;
  g.setPen(QPen(QColor(0xFF, 0xFF, 0xFF, turning ? 0x37 : 0x5A), 1));
  for (int k = 1; k < parts; ++k) {
    const double x = frame.left() + frame.width() * k / parts, y = frame.top() + frame.height() * k / parts;
    g.drawLine(QPointF(x, frame.top()), QPointF(x, frame.bottom()));
    g.drawLine(QPointF(frame.left(), y), QPointF(frame.right(), y));
  }
  g.setBrush(Qt::NoBrush);
  g.setPen(QPen(QColor(0xFF, 0xFF, 0xFF, 0xE6), 1));
  g.drawRect(frame.adjusted(0.5, 0.5, -0.5, -0.5));
  g.setRenderHint(QPainter::Antialiasing);
  g.setPen(Qt::NoPen);
  g.setBrush(QColor(0xFF, 0xCC, 0x00));
  const QPointF c = frame.center();
  for (const QPointF h : {frame.topLeft(), QPointF(c.x(), frame.top()), frame.topRight(), QPointF(frame.right(), c.y()),
                          frame.bottomRight(), QPointF(c.x(), frame.bottom()), frame.bottomLeft(),
                          QPointF(frame.left(), c.y())})
    g.drawRect(QRectF(h - QPointF(5, 5), QSizeF(10, 10)));
  g.restore();
}

}  // namespace brenlow
