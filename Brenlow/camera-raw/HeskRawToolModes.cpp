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
  for (const auto& [colour, width] : {std::pair{QColor(Qt::black), 4.0}, std::pair{QColor(Qt::white), 2.0}}) {
    g.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap));
    g.drawEllipse(QPointF(10, 10), 6.5, 6.5);
    g.drawLine(QPointF(15, 15), QPointF(21, 21));
    g.drawLine(QPointF(7, 10), QPointF(13, 10));
    if (!out) g.drawLine(QPointF(10, 7), QPointF(10, 13));
  }
  g.end();
  return QCursor(pixmap, 10, 10);
}

}  // namespace

std::string HeskRawToolModes::activeToolID(const HeskZoriVedEditView& v) {
  if (v.mode_ == HeskZoriVedEditView::Mode::crop) return "crop";
  if (v.mode_ == HeskZoriVedEditView::Mode::straighten) return "straighten";
  return v.zKeyDown_ || v.mode_ != HeskZoriVedEditView::Mode::pan ? "zoom" : "pan";
}

bool HeskRawToolModes::zoomToolOwnsPreview(const HeskZoriVedEditView& v) {
  if (v.zKeyDown_) return true;
  return v.mode_ == HeskZoriVedEditView::Mode::zoom;
}

void HeskRawToolModes::armTool(const std::string& tool) {
  HeskZoriVedEditView& v = view_;
  v.straighten_.cancel();
  if (tool == "crop") {
    if (v.mode_ != HeskZoriVedEditView::Mode::crop) v.mode_ = HeskZoriVedEditView::Mode::zoom;
    v.enterCropMode();
  } else if (tool == "straighten") {
    v.cancelCropMode();
    v.mode_ = HeskZoriVedEditView::Mode::straighten;
  } else {
    v.cancelCropMode();
    v.mode_ = tool == "pan" ? HeskZoriVedEditView::Mode::pan : HeskZoriVedEditView::Mode::zoom;
  }
  v.refreshCursor();
  v.setNeedsRender();
}

QSizeF HeskRawToolModes::cropFrameSize() const {
  HeskZoriVedEditView& v = view_;
  if (!v.developedUncropped_ || v.developed_.isNull()) return {};
  return QSizeF(v.developedSize_);
}

void HeskRawToolModes::applyCropPreset(int preset) {
  HeskZoriVedEditView& v = view_;
  if (preset < 0 || preset > 8) return;
  v.enterCropMode();
  v.crop_.applyPreset(preset, cropFrameSize(), v.cameraAspect_);
  v.setNeedsRender();
}

void HeskRawToolModes::swapCropAspect() {
  HeskZoriVedEditView& v = view_;
  v.enterCropMode();
  if (v.crop_.swapAspect(cropFrameSize())) v.setNeedsRender();
}

void HeskRawToolModes::enterCropMode() {
  HeskZoriVedEditView& v = view_;
  if (v.mode_ == HeskZoriVedEditView::Mode::crop) return;
  v.mode_ = HeskZoriVedEditView::Mode::crop;
  v.straighten_.cancel();
  v.crop_.begin(v.controls_.state().crop, v.controls_.state().cropPreset);
  v.revealCropSection();
  v.refreshCursor();
  v.renderPreview();
  v.setNeedsRender();
}

void HeskRawToolModes::cancelCropMode() {
  HeskZoriVedEditView& v = view_;
  if (v.mode_ != HeskZoriVedEditView::Mode::crop) return;
  v.mode_ = HeskZoriVedEditView::Mode::zoom;
  v.crop_.end(v.controls_.state().crop, v.controls_.state().cropPreset);
  v.refreshCursor();
  v.renderPreview();
  v.setNeedsRender();
}

void HeskRawToolModes::commitCrop() {
  HeskZoriVedEditView& v = view_;
  if (v.mode_ != HeskZoriVedEditView::Mode::crop) return;
  const std::array<float, 4> edges = v.crop_.edges();
  const int preset = v.crop_.preset();
  v.mode_ = HeskZoriVedEditView::Mode::zoom;
  v.crop_.cancel();
  v.refreshCursor();
  // An unchanged crop renders the cropped preview again itself.
  if (edges == v.controls_.state().crop && preset == v.controls_.state().cropPreset) v.renderPreview();
  v.controls_.setCrop(edges[0], edges[1], edges[2], edges[3], preset);
  v.crop_.end(v.controls_.state().crop, v.controls_.state().cropPreset);
  v.setNeedsRender();
}

QRectF HeskRawToolModes::cropRectInView(const HeskZoriVedEditView& v, const HeskRawLayout& layout) {
  if (v.mode_ != HeskZoriVedEditView::Mode::crop) return {};
  return v.crop_.frameInView(layout);
}

void HeskRawToolModes::refreshCursor() {
  HeskZoriVedEditView& v = view_;
  v.notifyToolChanged();
  if (v.mode_ == HeskZoriVedEditView::Mode::straighten || v.mode_ == HeskZoriVedEditView::Mode::crop) {
    v.setCursor(Qt::CrossCursor);
  } else if (v.handPan_.active() || v.middlePan_.active()) {
    v.setCursor(Qt::ClosedHandCursor);
  } else if (v.spaceHeld_) {
    v.setCursor(Qt::OpenHandCursor);
  } else if (v.zKeyDown_) {
    v.setCursor(zoom_cursor(v.zoomOptionDown_));
  } else if (v.mode_ == HeskZoriVedEditView::Mode::pan) {
    v.setCursor(Qt::OpenHandCursor);
  } else {
    v.unsetCursor();
  }
}

void HeskRawToolModes::disarmZoomMode() {
  HeskZoriVedEditView& v = view_;
  v.zoomOptionDown_ = false;
  if (v.camera_.scrubActive()) v.camera_.endScrub(v.lastMouse_, 0, false, 0, v.cameraFrame(v.currentLayout()));
  v.refreshCursor();
}

}  // namespace brenlow
