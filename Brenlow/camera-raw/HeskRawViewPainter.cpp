/*
 * Paints one frame of the develop view back to front: background, picture, crop and straighten
 * overlays, status pill, then the panel. paint reads what to show from the view and picks one
 * picture; a picture that needs the host's lattice comes from hostFiltered, which keeps its last
 * result between frames. statusPill, statusFont and panelPaintState work out text, geometry and
 * panel contents without drawing, so they can serve callers outside a paint. When the picture is
 * shown larger than it was developed, paint queues a new develop for after it returns.
 */
#include "Brenlow/camera-raw/HeskRawViewPainter.h"

#include <QFontMetricsF>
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
  const bool baked = v.ofxPass().runs(v.controls().state().sectionsBypassed) && !v.ofxPass().image().isNull() && !v.develop().shown().developed.isNull();
  // Each branch yields a reference and copies nothing: a develop is taken as it is, the bake and
  // the embedded picture by way of hostFiltered. The address comparisons below depend on this, as
  // they tell whether the plain develop was picked.
  const QImage& picture = baked ? hostFiltered(v, v.ofxPass().image()) : v.develop().shown().developed.isNull() ? hostFiltered(v, v.develop().shown().embedded) : v.develop().shown().developed;
  // A develop made for an output profile shows through it; the pass may
  // refuse the frame, which then shows without the profile.
  const bool throughProfile = &picture == &v.develop().shown().developed && v.develop().shown().forProfile && v.outputProfiles().convertsOutput();
  const QSize pictureSize = v.develop().shownPictureSize();
  const QRectF target = v.pictureRectInView();
  if (!v.develop().shown().developed.isNull() && !target.isEmpty() && !v.develop().shown().coarse) {
    // Zoomed in or grown past the develop's size: develop again at the new
    // one (at most the picture's own), once per size asked.
    const int shown = int(std::ceil(std::max(target.width(), target.height()) * v.devicePixelRatioF() - 1e-6));
    // The tiny subtraction before rounding up keeps float noise from adding a pixel: 800 points at
    // ratio 2 ask for 1600 even if the product lands a hair above. A picture whose longer side is
    // 1200 then caps that at 1200.
    const int wanted = std::min(shown, std::max(pictureSize.width(), pictureSize.height()));
    // One pixel of slack absorbs rounding: with 1600 wanted, a 1599-pixel develop is kept and a
    // 1598-pixel one is redone. edgeAsked is raised before the call is queued, so repaints that
    // come before the new develop lands do not queue it again.
    if (std::max(v.develop().shown().developed.width(), v.develop().shown().developed.height()) + 1 < wanted && wanted > v.develop().shown().edgeAsked) {
      v.develop().shown().edgeAsked = wanted;
      // Runs from the event loop once this paint has returned. The view is the timer's context
      // object, so Qt drops the call if the view is destroyed first and the captured reference is
      // not used.
      QTimer::singleShot(0, &v, [&v] { v.develop().renderPreview(false); });
    }
  }
  if (!picture.isNull() && !target.isEmpty()) {
    // The matching restore undoes the clip and the turn, so the overlays, the pill and the panel
    // draw in plain view points.
    g.save();
    g.setClipRect(L.previewRect);
    g.setRenderHint(QPainter::Antialiasing);
    g.setRenderHint(QPainter::SmoothPixmapTransform);
    // A dark edge sets the picture off the preview's background.
    g.fillRect(target.adjusted(-1, -1, 1, 1), QColor(8, 8, 8));
    const float turn = v.toolModes().crop().shownTurn();
    // What of the picture shows, in the picture's own (unturned) points.
    QRectF shows = L.previewRect;
    if (const std::optional<QTransform> turned =
            HeskCropRotationPreview(target, v.toolModes().crop().rotationTotalDeg() - turn, turn)) {
      // The turn being dragged, shown on the picture until it is developed,
      // grown so that the picture still fills the frame.
      g.setClipRect(target, Qt::IntersectClip);
      // Set after the clip, so the clip stays the upright frame while the picture turns beneath
      // it.
      g.setTransform(*turned, true);
      bool invertible = false;
      const QTransform back = turned->inverted(&invertible);
      // mapRect gives the bounding box of the turned-back frame, which covers at least what is on
      // show. Without an inverse the whole preview rectangle stands in.
      if (invertible) shows = back.mapRect(target);
    }
    bool drawn = false;
    if (throughProfile) {
      auto [lattice, n] = v.session().hostLattice();
      drawn = profilePass_.draw(g, {&v.develop().shown().developed, target, shows, v.devicePixelRatioF(), &v.outputProfiles().selectedICC(),
                                    std::move(lattice), n});
    }
    // If the profile pass has not drawn, a develop made for a profile goes through the host's
    // lattice here. In that case picture is the develop and not the cached copy, so refilling the
    // cache does not change what picture refers to.
    if (!drawn) g.drawImage(target, &picture == &v.develop().shown().developed && v.develop().shown().forProfile ? hostFiltered(v, v.develop().shown().developed) : picture);
    g.restore();
  }
  if (v.toolModes().cropMode()) v.toolModes().crop().paint(g, L);
  v.toolModes().straighten().paint(g, L);
  if (const HeskRawStatusPill pill = statusPill(v, L); !pill.text.empty()) {
    g.save();
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(Qt::NoPen);
    g.setBrush(QColor(0, 0, 0, 0xBE));
    g.drawRoundedRect(pill.pill, 5, 5);
    g.setFont(statusFont(v.font()));
    g.setPen(QColor(0xE2, 0xE2, 0xE2));
    // The text starts 10 points inside the pill, whose left edge is at 14, and statusPill leaves
    // another 10 on the right. Change these offsets together with the ones there.
    g.drawText(QPointF(L.previewRect.left() + 24, L.previewRect.bottom() - 22), QString::fromStdString(pill.text));
    if (!pill.progress.isEmpty()) g.fillRect(pill.progress, QColor(0xFF, 0xCC, 0x00));
    g.restore();
  }
  HeskDrawDevelopPanel(g, L, panelPaintState(v), v.font());
}

// Returns either the argument itself or the cached member, so the reference is good until the
// argument goes or a call with another picture or lattice refills the cache.
const QImage& HeskRawViewPainter::hostFiltered(const HeskZoriVedEditView& v, const QImage& picture) {
  auto [lattice, n] = v.session().hostLattice();
  if (!lattice || picture.isNull()) return picture;
  // cacheKey changes when an image's pixels do, so an edited picture is filtered anew. Lattices
  // are compared by pointer; holding the shared pointer keeps the old one alive, so a new lattice
  // cannot turn up at the same address and pass for it.
  if (hostFilteredKey_ != picture.cacheKey() || hostFilteredLattice_ != lattice) {
    hostFiltered_ = picture.convertToFormat(QImage::Format_RGBA8888);
    // bits() detaches the image from any it shares pixels with, so the source picture stays
    // unfiltered even when it already had this format.
    raw::HeskApplyDisplayLUT(hostFiltered_.bits(), hostFiltered_.width(), hostFiltered_.height(),
                             std::size_t(hostFiltered_.bytesPerLine()), lattice->data(), n);
    hostFilteredKey_ = picture.cacheKey();
    hostFilteredLattice_ = std::move(lattice);
  }
  return hostFiltered_;
}

std::string HeskRawViewPainter::firstFrameLine(const HeskZoriVedEditView& v) {
  const double scale = v.devicePixelRatioF();
  const char* image = !v.develop().shown().developed.isNull() ? "developed" : !v.develop().shown().embedded.isNull() ? "embedded preview" : "NOT READY";
  // The CPU road paints 8-bit frames only.
  return std::to_string(int(std::lround(v.width() * scale))) + " × " + std::to_string(int(std::lround(v.height() * scale))) +
         " px (" + platform::format_fixed(v.width(), 0) + " × " + platform::format_fixed(v.height(), 0) + " pt, scale " +
         platform::format_fixed(scale, 1) + "), 8-bit, panel " + platform::format_fixed(v.currentLayout().panelRect.width(), 0) +
         " pt, image " + image;
}

// The result borrows the develop state and the output profiles by pointer, so it must not outlive
// the view. Build it anew for each use.
HeskPanelPaintState HeskRawViewPainter::panelPaintState(const HeskZoriVedEditView& v) {
  HeskPanelPaintState state;
  state.develop = &v.controls().state();
  state.pressedButton = v.pointer().pressedButton();
  state.dragIndex = v.pointer().dragIndex();
  state.cropMode = v.toolModes().cropMode();
  state.presetName = v.appliedPresetName();
  // While cropping, the preset comes from the crop tool being edited; otherwise from the develop
  // state.
  state.cropPreset = v.toolModes().cropMode() ? v.toolModes().crop().preset() : v.controls().state().cropPreset;
  state.cameraAspect = v.cameraAspect();
  state.lensDisplay = v.session().lensDisplay();
  state.lensBusy = v.session().lensBusy();
  state.cmykDebug = v.develop().cmykDebug();
  state.scopeEyeOpen = !v.scopeHidden();
  state.activeTool = v.toolModes().activeToolID();
  state.hslActiveMode = v.pointer().hslCurves().activeMode();
  state.hslActiveIndex = v.pointer().hslCurves().activeIndex();
  state.title = v.headerTitle();
  state.cameraLine = v.session().cameraLine();
  state.saving = v.session().saving();
  state.displayImage = !v.develop().shown().developed.isNull() || !v.develop().shown().embedded.isNull();
  state.saveAliasAnswered = bool(v.onSaveAlias);
  state.profiles = &v.outputProfiles();
  if (v.outputProfiles().open()) state.profileList = v.outputProfiles().profileDropdownRectForLayout(v.currentLayout());
  state.ofx.identifier = v.ofxPass().identifier();
  state.ofx.label = v.ofxPass().label();
  state.ofx.busy = v.ofxPass().busy();
  state.ofx.enabled = v.ofxPass().enabled();
  // Parameters that are not a JSON object count as none; size() on an array or a string would give
  // a number that counts no named parameters.
  state.ofx.paramCount = v.ofxPass().params().is_object() ? int(v.ofxPass().params().size()) : 0;
  state.ofx.paramsEditable = v.heskHostAnswersOFXParams();
  state.ofx.choosable = v.heskHostAnswersChooseOFX();
  return state;
}

// Shared by the measuring in statusPill and the drawing in paint; with two different fonts the
// text would not fit its pill.
QFont HeskRawViewPainter::statusFont(const QFont& base) {
  QFont f = base;
  f.setPixelSize(12);
  return f;
}

std::string HeskRawViewPainter::statusSummary(int width, int height, const std::string& cameraLine,
                                               const std::string& probe, bool deepColour, bool extendedRange) {
  static const std::string kBullet = "   •   ";
  std::string text = std::to_string(width) + " × " + std::to_string(height);
  if (!cameraLine.empty()) text += kBullet + cameraLine;
  if (!probe.empty()) text += kBullet + probe;
  if (deepColour) text += kBullet + (extendedRange ? "10-bit P3 HDR" : "10-bit P3");
  return text;
}

// Texts take precedence in this order: save, turn, crop mode, the view's own status, then the size
// summary.
HeskRawStatusPill HeskRawViewPainter::statusPill(const HeskZoriVedEditView& v, const HeskRawLayout& L) {
  HeskRawStatusPill out;
  out.text = v.status();
  const float saved = v.session().saveProgress();
  if (v.session().saving())
    out.text = "Saving… " + std::to_string(int(std::lround(std::max(saved, 0.0f) * 100))) + "%";
  else if (v.toolModes().crop().rotating())
    out.text = "Rotate " + platform::format_fixed(v.toolModes().cropRotationTotalDeg(), 1) + "°";
  else if (v.toolModes().cropMode())
    out.text = "Crop — drag the rect, Return applies, Esc cancels";
  if (out.text.empty()) {
    // Before any decode the embedded picture, or the ready render, gives the size.
    int w = v.develop().shown().embedded.width(), h = v.develop().shown().embedded.height();
    // Later sources override earlier ones: the embedded picture's size, then the adopted size,
    // then the framed full size. Each replaces the last only when it is positive, so an unknown
    // size does not wipe out a known one.
    if (const auto [aw, ah] = v.session().adoptedSize(); aw > 0) w = aw, h = ah;
    if (const auto [fw, fh] = v.session().framedFullSize(v.controls().state().crop); fw > 0 && fh > 0) w = fw, h = fh;
    // The CPU surface is 8-bit sRGB: never deep colour.
    if (w > 0) out.text = statusSummary(w, h, v.session().cameraLine(), v.pointer().probeText(), false, false);
  }
  // With no text the rectangles stay empty, and paint skips the pill.
  if (out.text.empty()) return out;
  const double x = L.previewRect.left(), b = L.previewRect.bottom();
  const double w = QFontMetricsF(statusFont(v.font())).horizontalAdvance(QString::fromStdString(out.text));
  // A text 100 points wide gives a pill 120 wide, from 14 to 134 points right of the preview's
  // edge, and 26 high.
  out.pill = QRectF(QPointF(x + 14, b - 40), QPointF(x + 34 + w, b - 14));
  // The bar is 3 points high and starts 4 below the pill. Progress is clamped, so it never passes
  // the pill's ends: 0.5 under a pill 120 wide draws 60 points.
  if (v.session().saving())
    out.progress = QRectF(QPointF(out.pill.left(), out.pill.bottom() + 4),
                          QPointF(out.pill.left() + out.pill.width() * std::clamp(double(saved), 0.0, 1.0),
                                  out.pill.bottom() + 7));
  return out;
}

}  // namespace brenlow
