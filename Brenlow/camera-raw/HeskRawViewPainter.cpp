#include "Brenlow/camera-raw/HeskRawViewPainter.h"

#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <optional>

#include "Brenlow/camera-raw/HeskCropGeometry.h"
#include "Brenlow/camera-raw/HeskDevelopPanelPainter.h"
#include "Brenlow/camera-raw/HeskZoriVedEditView.h"
#include "platform/numbers.h"
#include "raw/tables/display_lut.h"

namespace brenlow {

namespace raw = korvi::raw;

void HeskRawViewPainter::paint(HeskZoriVedEditView& v, QPainter& g) {
  g.fillRect(v.rect(), QColor(18, 18, 18));
  const HeskRawLayout L = v.currentLayout();
  // While the plug-in pass runs, its last bake stands for the develop.
  const bool baked = v.ofx_->runs(v.controls_.state().sectionsBypassed) && !v.ofx_->image().isNull() && !v.developed_.isNull();
  const QImage& picture = baked ? hostFiltered(v, v.ofx_->image()) : v.developed_.isNull() ? hostFiltered(v, v.embedded_) : v.developed_;
  // A develop made for an output profile shows through it; the pass may
  // refuse the frame, which then shows without the profile.
  const bool throughProfile = &picture == &v.developed_ && v.developedForProfile_ && v.profiles_.convertsOutput();
  const QSize pictureSize = v.shownPictureSize();
  const QRectF target = v.imageRectInPreview(L, pictureSize.width(), pictureSize.height());
  if (!v.developed_.isNull() && !target.isEmpty() && !v.developedCoarse_) {
    // Zoomed in or grown past the develop's size: develop again at the new
    // one (at most the picture's own), once per size asked.
    const int shown = int(std::ceil(std::max(target.width(), target.height()) * v.devicePixelRatioF() - 1e-6));
    const int wanted = std::min(shown, std::max(pictureSize.width(), pictureSize.height()));
    if (std::max(v.developed_.width(), v.developed_.height()) + 1 < wanted && wanted > v.shownEdgeAsked_) {
      v.shownEdgeAsked_ = wanted;
      QTimer::singleShot(0, &v, [&v] { v.renderPreview(); });
    }
  }
  if (!picture.isNull() && !target.isEmpty()) {
    g.save();
    g.setClipRect(L.previewRect);
    g.setRenderHint(QPainter::Antialiasing);
    g.setRenderHint(QPainter::SmoothPixmapTransform);
    // A dark edge sets the picture off the preview's background.
    g.fillRect(target.adjusted(-1, -1, 1, 1), QColor(8, 8, 8));
    const float turn = v.crop_.shownTurn();
    // What of the picture shows, in the picture's own (unturned) points.
    QRectF shows = L.previewRect;
    if (const std::optional<QTransform> turned =
            HeskCropRotationPreview(target, v.crop_.rotationTotalDeg() - turn, turn)) {
      // The turn being dragged, shown on the picture until it is developed,
      // grown so that the picture still fills the frame.
      g.setClipRect(target, Qt::IntersectClip);
      g.setTransform(*turned, true);
      bool invertible = false;
      const QTransform back = turned->inverted(&invertible);
      if (invertible) shows = back.mapRect(target);
    }
    bool drawn = false;
    if (throughProfile) {
      auto [lattice, n] = v.session_->hostLattice();
      drawn = profilePass_.draw(g, {&v.developed_, target, shows, v.devicePixelRatioF(), &v.profiles_.selectedICC(),
                                    std::move(lattice), n});
    }
    if (!drawn) g.drawImage(target, &picture == &v.developed_ && v.developedForProfile_ ? hostFiltered(v, v.developed_) : picture);
    g.restore();
  }
  if (v.mode_ == HeskZoriVedEditView::Mode::crop) v.crop_.paint(g, L);
  v.straighten_.paint(g, L);
  if (const HeskZoriVedEditView::StatusPill pill = v.statusPill(L); !pill.text.empty()) {
    g.save();
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(Qt::NoPen);
    g.setBrush(QColor(0, 0, 0, 0xBE));
    g.drawRoundedRect(pill.pill, 5, 5);
    g.setFont(v.statusFont());
    g.setPen(QColor(0xE2, 0xE2, 0xE2));
    g.drawText(QPointF(L.previewRect.left() + 24, L.previewRect.bottom() - 22), QString::fromStdString(pill.text));
    if (!pill.progress.isEmpty()) g.fillRect(pill.progress, QColor(0xFF, 0xCC, 0x00));
    g.restore();
  }
  HeskDrawDevelopPanel(g, L, v.panelPaintState(), v.font());
}

const QImage& HeskRawViewPainter::hostFiltered(const HeskZoriVedEditView& v, const QImage& picture) {
  auto [lattice, n] = v.session_->hostLattice();
  if (!lattice || picture.isNull()) return picture;
  if (hostFilteredKey_ != picture.cacheKey() || hostFilteredLattice_ != lattice) {
    hostFiltered_ = picture.convertToFormat(QImage::Format_RGBA8888);
    raw::HeskApplyDisplayLUT(hostFiltered_.bits(), hostFiltered_.width(), hostFiltered_.height(),
                             std::size_t(hostFiltered_.bytesPerLine()), lattice->data(), n);
    hostFilteredKey_ = picture.cacheKey();
    hostFilteredLattice_ = std::move(lattice);
  }
  return hostFiltered_;
}

std::string HeskRawViewPainter::firstFrameLine(const HeskZoriVedEditView& v) {
  const double scale = v.devicePixelRatioF();
  const char* image = !v.developed_.isNull() ? "developed" : !v.embedded_.isNull() ? "embedded preview" : "NOT READY";
  // The CPU road paints 8-bit frames only.
  return std::to_string(int(std::lround(v.width() * scale))) + " × " + std::to_string(int(std::lround(v.height() * scale))) +
         " px (" + platform::format_fixed(v.width(), 0) + " × " + platform::format_fixed(v.height(), 0) + " pt, scale " +
         platform::format_fixed(scale, 1) + "), 8-bit, panel " + platform::format_fixed(v.currentLayout().panelRect.width(), 0) +
         " pt, image " + image;
}

}  // namespace brenlow
