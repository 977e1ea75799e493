/*
 * Keeps the current tool mode and carries out the changes between modes. armTool is the general
 * way in; the crop presets and the aspect swap enter crop mode by themselves. Entering crop mode
 * loads the controls' stored crop into the crop tool, cancelling goes back to that stored crop,
 * and committing writes the edited edges to the controls. Each change sets mode_ before it
 * refreshes the cursor or renders, since both the cursor and the host's view of the active tool
 * depend on it.
 */
#include "Brenlow/camera-raw/HeskRawToolModes.h"

#include <QPainter>
#include <QPixmap>

#include "Brenlow/camera-raw/HeskZoriVedEditView.h"

namespace brenlow {

namespace {

// The zoom tool's cursor, a magnifier with a plus (or a minus), drawn here.
QCursor zoom_cursor(bool out) {
  QPixmap pixmap(24, 24);
  pixmap.fill(Qt::transparent);
  QPainter g(&pixmap);
  g.setRenderHint(QPainter::Antialiasing);
  // The wide black pass goes under the narrower white one, leaving a dark rim of 1 pixel on each
  // side, so the cursor shows on light and dark pictures.
  for (const auto& [colour, width] : {std::pair{QColor(Qt::black), 4.0}, std::pair{QColor(Qt::white), 2.0}}) {
    g.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap));
    g.drawEllipse(QPointF(10, 10), 6.5, 6.5);
    g.drawLine(QPointF(15, 15), QPointF(21, 21));
    g.drawLine(QPointF(7, 10), QPointF(13, 10));
    if (!out) g.drawLine(QPointF(10, 7), QPointF(10, 13));
  }
  g.end();
  // The hot spot is the centre of the lens, not the corner of the pixmap.
  return QCursor(pixmap, 10, 10);
}

}  // namespace

std::string HeskRawToolModes::activeToolID() const {
  if (mode_ == Mode::crop) return "crop";
  if (mode_ == Mode::straighten) return "straighten";
  return held_.z || mode_ != Mode::pan ? "zoom" : "pan";
}

// Z held counts here even in crop or straighten mode, where activeToolID still names that mode.
bool HeskRawToolModes::zoomToolOwnsPreview() const {
  if (held_.z) return true;
  return mode_ == Mode::zoom;
}

void HeskRawToolModes::armTool(const std::string& tool) {
  straighten_.cancel();
  if (tool == "crop") {
    // Coming from another mode, this leaves it first. With crop already active, enterCropMode
    // returns early and the edit under way is kept.
    if (mode_ != Mode::crop) mode_ = Mode::zoom;
    enterCropMode();
  } else if (tool == "straighten") {
    // Has to come before mode_ is set: it acts only while mode_ is crop, and it leaves mode_ at
    // zoom.
    cancelCropMode();
    mode_ = Mode::straighten;
  } else {
    cancelCropMode();
    mode_ = tool == "pan" ? Mode::pan : Mode::zoom;
  }
  refreshCursor();
  view_.setNeedsRender();
}

QSizeF HeskRawToolModes::cropFrameSize() const {
  const HeskZoriVedEditView& v = view_;
  if (!v.develop().shown().uncropped || v.develop().shown().developed.isNull()) return {};
  return QSizeF(v.develop().shown().developedSize);
}

void HeskRawToolModes::applyCropPreset(int preset) {
  if (preset < 0 || preset > 8) return;
  // Entering first gives the tool its starting edges. The frame size is still empty if the
  // uncropped picture isn't shown yet.
  enterCropMode();
  crop_.applyPreset(preset, cropFrameSize(), view_.cameraAspect());
  view_.setNeedsRender();
}

void HeskRawToolModes::swapCropAspect() {
  enterCropMode();
  if (crop_.swapAspect(cropFrameSize())) view_.setNeedsRender();
}

void HeskRawToolModes::enterCropMode() {
  HeskZoriVedEditView& v = view_;
  if (mode_ == Mode::crop) return;
  mode_ = Mode::crop;
  straighten_.cancel();
  crop_.begin(v.controls().state().crop, v.controls().state().cropPreset);
  seat_.revealCropSection();
  refreshCursor();
  v.develop().renderPreview(false);
  v.setNeedsRender();
}

void HeskRawToolModes::cancelCropMode() {
  HeskZoriVedEditView& v = view_;
  if (mode_ != Mode::crop) return;
  // Cancelling leads to zoom, not to the mode that was active before the crop.
  mode_ = Mode::zoom;
  crop_.end(v.controls().state().crop, v.controls().state().cropPreset);
  refreshCursor();
  v.develop().renderPreview(false);
  v.setNeedsRender();
}

void HeskRawToolModes::commitCrop() {
  HeskZoriVedEditView& v = view_;
  if (mode_ != Mode::crop) return;
  // Copied before crop_.cancel(), so that setCrop gets the edited values whatever the tool does
  // with its own.
  const std::array<float, 4> edges = crop_.edges();
  const int preset = crop_.preset();
  mode_ = Mode::zoom;
  crop_.cancel();
  refreshCursor();
  // An unchanged crop renders the cropped preview again itself.
  if (edges == v.controls().state().crop && preset == v.controls().state().cropPreset) v.develop().renderPreview(false);
  v.controls().setCrop(edges[0], edges[1], edges[2], edges[3], preset);
  // Runs after setCrop, so the tool ends on the crop the controls now hold.
  crop_.end(v.controls().state().crop, v.controls().state().cropPreset);
  v.setNeedsRender();
}

QRectF HeskRawToolModes::cropRectInView(const HeskRawLayout& layout) const {
  if (mode_ != Mode::crop) return {};
  return crop_.frameInView(layout);
}

void HeskRawToolModes::refreshCursor() {
  HeskZoriVedEditView& v = view_;
  seat_.toolModeChanged();
  // The first match wins: crop and straighten keep the cross even during a pan, and a pan under
  // way shows the closed hand before Space or Z is considered.
  if (mode_ == Mode::straighten || mode_ == Mode::crop) {
    v.setCursor(Qt::CrossCursor);
  } else if (v.pointer().handPan().active() || v.pointer().middlePan().active()) {
    v.setCursor(Qt::ClosedHandCursor);
  } else if (held_.space) {
    v.setCursor(Qt::OpenHandCursor);
  } else if (held_.z) {
    v.setCursor(zoom_cursor(held_.zoomOut));
  } else if (mode_ == Mode::pan) {
    v.setCursor(Qt::OpenHandCursor);
  } else {
    v.unsetCursor();
  }
}

void HeskRawToolModes::disarmZoomMode() {
  HeskZoriVedEditView& v = view_;
  held_.zoomOut = false;
  HeskPreviewCamera& camera = camera_.previewCamera();
  // Ends a running scrub at the last known point with a click count of 0, where a normal release
  // passes 1. mode_ and the held Z flag stay as they are.
  if (camera.scrubActive()) camera.endScrub(v.pointer().lastPoint(), 0, false, 0, camera_.previewFrame(v.currentLayout()));
  refreshCursor();
}

}  // namespace brenlow
