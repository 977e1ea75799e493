#include "Brenlow/camera-raw/HeskDevelopPanelPainter.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "Brenlow/camera-raw/HeskSliderValues.h"
#include "raw/raw_engine.h"

namespace brenlow {

namespace {

const QColor kPaintPanel(0x1C, 0x1C, 0x1C);
const QColor kPaintSeparator(0x30, 0x30, 0x30);
const QColor kPaintPressed(0x48, 0x48, 0x48);
const QColor kPaintText(0xE2, 0xE2, 0xE2);
const QColor kPaintSecondary(0x8C, 0x8C, 0x8C);
const QColor kPaintAccent(0xFF, 0xCC, 0x00);
const QColor kPaintHeader(0x22, 0x22, 0x22);
const QColor kPaintHeaderPressed(0x2C, 0x2C, 0x2C);
const QColor kPaintVeil(0x1C, 0x1C, 0x1C, 0x96);

bool paint_present(const QRectF& r) { return r.left() < r.right() && r.top() < r.bottom(); }

bool differs(const HeskDevelopState& s, int i) {
  return std::abs(s.adjust[std::size_t(i)] - korvi::raw::HeskSliderTable()[std::size_t(i)].defaultValue) >= 1e-4f;
}

bool curve_on(const HeskDevelopState& s) {
  for (std::size_t i = 0; i + 1 < s.curve.size(); i += 2)
    if (s.curve[i] != s.curve[i + 1]) return true;
  return false;
}

// The baseline that centres text of this size in the rectangle.
double baseline(const QRectF& r, double pointSize) { return (r.top() + r.bottom()) / 2 + 0.36 * pointSize; }

// The panel's sizes are in view points, one a logical pixel, whatever the
// screen's dots per inch.
QFont sized(const QFont& base, double points, bool bold = false) {
  QFont f = base;
  f.setPixelSize(int(std::lround(points)));
  f.setBold(bold);
  return f;
}

void text(QPainter& g, const QString& s, const QFont& font, const QColor& colour, bool right, double x, double y) {
  if (s.isEmpty()) return;
  g.setFont(font);
  g.setPen(colour);
  if (right) x -= g.fontMetrics().horizontalAdvance(s);
  g.drawText(QPointF(x, y), s);
}

void section_header(QPainter& g, const QRectF& r, const char* name, bool open, bool pressed, const QFont& font,
                    bool modified, double indent) {
  if (!paint_present(r)) return;
  g.fillRect(r, pressed ? kPaintHeaderPressed : kPaintHeader);
  g.fillRect(QRectF(r.left(), r.top(), r.width(), 1), kPaintSeparator);
  text(g, name, font, pressed ? kPaintText : modified ? kPaintAccent : kPaintSecondary, false, r.left() + 16 + indent,
       baseline(r, font.pixelSize()));
  const double x = r.right() - 20, m = (r.top() + r.bottom()) / 2;
  QPainterPath triangle;
  if (open) {
    triangle.moveTo(x - 4.5, m - 2.5), triangle.lineTo(x + 4.5, m - 2.5), triangle.lineTo(x, m + 3);
  } else {
    triangle.moveTo(x + 2.5, m - 4.5), triangle.lineTo(x + 2.5, m + 4.5), triangle.lineTo(x - 3, m);
  }
  triangle.closeSubpath();
  g.fillPath(triangle, pressed ? kPaintText : kPaintSecondary);
}

void eye_icon(QPainter& g, const QRectF& r, bool open, bool pressed, bool modified) {
  if (!paint_present(r)) return;
  const QPointF c = r.center();
  const double a = r.width() * 0.36, b = r.height() * 0.24;
  if (pressed) {
    g.setPen(Qt::NoPen);
    g.setBrush(kPaintPressed);
    g.drawEllipse(c, r.width() / 2, r.width() / 2);
  }
  const QColor colour = pressed ? kPaintText : (open && modified) ? kPaintAccent : kPaintSecondary;
  QPainterPath outline;
  outline.moveTo(c.x() - a, c.y());
  outline.quadTo(c.x(), c.y() - 2 * b, c.x() + a, c.y());
  outline.quadTo(c.x(), c.y() + 2 * b, c.x() - a, c.y());
  outline.closeSubpath();
  g.setBrush(Qt::NoBrush);
  g.setPen(QPen(colour, 1.3, Qt::SolidLine, Qt::RoundCap));
  g.drawPath(outline);
  if (open) {
    g.setPen(Qt::NoPen);
    g.setBrush(colour);
    g.drawEllipse(c, 0.85 * b, 0.85 * b);
    return;
  }
  g.setPen(QPen(colour, 1.1));
  g.drawEllipse(c, 0.75 * b, 0.75 * b);
  const QLineF slash(c.x() - 0.85 * a, c.y() + 0.85 * a, c.x() + 0.85 * a, c.y() - 0.85 * a);
  g.setPen(QPen(QColor(0x22, 0x22, 0x22), 3.2, Qt::SolidLine, Qt::RoundCap));
  g.drawLine(slash);
  g.setPen(QPen(colour, 1.3, Qt::SolidLine, Qt::RoundCap));
  g.drawLine(slash);
}

void reset_icon(QPainter& g, const QRectF& r, bool modified, bool pressed) {
  if (!paint_present(r)) return;
  const QPointF c = r.center();
  const double radius = r.width() * 0.29;
  QColor colour = modified ? kPaintAccent : pressed ? QColor(0x96, 0x96, 0x96) : QColor(0x5C, 0x5C, 0x5C);
  if (modified && pressed) {
    g.setPen(Qt::NoPen);
    g.setBrush(kPaintPressed);
    g.drawEllipse(c, r.width() / 2, r.width() / 2);
  }
  g.setBrush(Qt::NoBrush);
  g.setPen(QPen(colour, 1.4, Qt::SolidLine, Qt::RoundCap));
  // From the top, sweeping clockwise on the y-down canvas (Qt's angles turn
  // the other way).
  g.drawArc(QRectF(c.x() - radius, c.y() - radius, 2 * radius, 2 * radius), 90 * 16, -290 * 16);
  QPainterPath head;
  head.moveTo(c.x() - 2.6, c.y() - radius);
  head.lineTo(c.x() + 0.9, c.y() - radius - 2.8);
  head.lineTo(c.x() + 0.9, c.y() - radius + 2.8);
  head.closeSubpath();
  g.fillPath(head, colour);
}

void check_row(QPainter& g, const QRectF& box, const char* label, bool ticked, const QFont& font) {
  if (!paint_present(box)) return;
  g.setPen(Qt::NoPen);
  g.setBrush(ticked ? kPaintAccent : QColor(0x3A, 0x3A, 0x3A));
  g.drawRoundedRect(box, 3, 3);
  g.setBrush(Qt::NoBrush);
  if (ticked) {
    QPainterPath tick;
    tick.moveTo(box.left() + 3.2, box.center().y() + 0.4);
    tick.lineTo(box.left() + 5.6, box.bottom() - 3.8);
    tick.lineTo(box.right() - 3, box.top() + 4);
    g.setPen(QPen(QColor(0x14, 0x14, 0x14), 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    g.drawPath(tick);
  } else {
    g.setPen(QPen(QColor(0x5A, 0x5A, 0x5A), 1));
    g.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
  }
  text(g, label, font, ticked ? kPaintText : kPaintSecondary, false, box.right() + 10, baseline(box, font.pixelSize()));
}

void slider_row(QPainter& g, const HeskRawLayout& L, int i, const HeskDevelopState& s, int dragIndex,
                const QFont& label, const QFont& value) {
  const QRectF W = L.sliderRows[std::size_t(i)], T = L.sliderTracks[std::size_t(i)], B = L.sliderResets[std::size_t(i)];
  if (!paint_present(W)) return;
  const korvi::raw::HeskSlider& spec = korvi::raw::HeskSliderTable()[std::size_t(i)];
  const float v = s.adjust[std::size_t(i)];
  const double y = baseline(W, label.pixelSize());
  text(g, spec.label, label, kPaintText, false, W.left() + 16, y);
  text(g, QString::fromStdString(HeskSliderValueText(i, v)), value,
       std::abs(v - spec.defaultValue) < 1e-4f ? kPaintSecondary : kPaintAccent, true, paint_present(B) ? B.left() - 6 : W.right() - 16,
       y);
  const double span = spec.max - spec.min;
  const double thumb = T.left() + (v - spec.min) / span * T.width();
  const double rest = T.left() + (spec.defaultValue - spec.min) / span * T.width();
  g.setPen(Qt::NoPen);
  if (i == 1 || i == 2) {
    QLinearGradient ramp(T.left(), T.center().y(), T.right(), T.center().y());
    ramp.setColorAt(0, i == 1 ? QColor(0x3A, 0x6F, 0xD8) : QColor(0x3F, 0xA3, 0x4D));
    ramp.setColorAt(1, i == 1 ? QColor(0xE0, 0xB9, 0x3A) : QColor(0xC4, 0x52, 0xB8));
    g.setBrush(ramp);
    g.drawRoundedRect(T, 2, 2);
  } else {
    g.setBrush(QColor(0x3A, 0x3A, 0x3A));
    g.drawRoundedRect(T, 2, 2);
    g.setBrush(kPaintAccent);
    g.drawRoundedRect(QRectF(QPointF(std::min(thumb, rest), T.top()), QPointF(std::max(thumb, rest), T.bottom())), 2, 2);
  }
  g.fillRect(QRectF(QPointF(rest - 0.5, T.top() - 3), QPointF(rest + 0.5, T.bottom() + 3)), QColor(0x5A, 0x5A, 0x5A));
  const QPointF at(thumb, T.center().y());
  if (i == 1 || i == 2) {
    g.setBrush(QColor(0, 0, 0, 0xA0));
    g.drawEllipse(at, 7, 7);
  }
  g.setBrush(dragIndex == i ? kPaintAccent : QColor(0xE8, 0xE8, 0xE8));
  g.drawEllipse(at, 6, 6);
}

void button(QPainter& g, const QRectF& r, const char* label, const QFont& font, bool pressed, bool primary = false) {
  if (!paint_present(r)) return;
  g.setPen(Qt::NoPen);
  QColor back = pressed ? kPaintPressed : kPaintSeparator;
  if (primary) {
    back = kPaintAccent;
    if (pressed) back = QColor(int(std::lround(back.red() * 0.82)), int(std::lround(back.green() * 0.82)), 0);
  }
  g.setBrush(back);
  g.drawRoundedRect(r, 5, 5);
  g.setFont(font);
  const double width = g.fontMetrics().horizontalAdvance(label);
  if (width <= r.width() - 8)
    text(g, label, font, primary ? QColor(0x14, 0x14, 0x14) : kPaintText, false, r.center().x() - width / 2,
         baseline(r, font.pixelSize()));
}

// Whether section k's eye shows it on.
bool eye_open(const HeskDevelopState& s, int k) {
  const std::uint32_t bit = HeskPanelSectionBypassBit(k);
  return bit == 0 || !(s.sectionsBypassed & bit);
}

}  // namespace

bool HeskSectionModified(const HeskDevelopState& s, int section) {
  const auto any = [&](std::initializer_list<int> sliders) {
    return std::any_of(sliders.begin(), sliders.end(), [&](int i) { return differs(s, i); });
  };
  switch (section) {
    case kHeskBasic: return any({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 24});
    case kHeskToneCurve: return curve_on(s) || !s.preserveHighlights || !s.preserveColors;
    case kHeskDetail: return any({12, 13, 14, 15}) || s.denoise;
    case kHeskFilm: return any({11}) || s.printSimulation || s.cmykSimulation;
    case kHeskLensCorrections: return any({16, 17, 18});
    case kHeskEffects: return any({19, 20, 21, 22, 23});
    case kHeskCrop: return !s.cropIsFullFrame();
    default: return false;
  }
}

bool HeskControlModified(const HeskDevelopState& s, int code) {
  if (code >= 80 && code < 105) return differs(s, code - 80);
  switch (code) {
    case 107: return !s.preserveHighlights;
    case 108: return !s.preserveColors;
    case 109: return s.printSimulation;
    case 110: return s.cmykSimulation;
    case 111: return s.denoise;
    case 115: return !s.cropIsFullFrame();
    default: return false;
  }
}

void HeskDrawDevelopPanel(QPainter& g, const HeskRawLayout& L, const HeskPanelPaintState& state, const QFont& base) {
  if (!state.develop || !paint_present(L.panelRect)) return;
  const HeskDevelopState& s = *state.develop;
  const QRectF panel = L.panelRect;
  g.save();
  g.setRenderHint(QPainter::Antialiasing);
  g.fillRect(panel, kPaintPanel);
  g.fillRect(QRectF(panel.left(), 0, 1, panel.bottom()), kPaintSeparator);
  const QFont title = sized(base, 13, true), label = sized(base, 12), caption = sized(base, 10.5),
              sectionFont = sized(base, 12, true), footer = sized(base, 11);
  // Header: the file's title and the camera's line.
  g.setFont(title);
  text(g, g.fontMetrics().elidedText(QString::fromStdString(state.title), Qt::ElideMiddle, int(panel.width() - 32)),
       title, kPaintText, false, panel.left() + 16, 24);
  if (!state.cameraLine.empty() && state.cameraLine != " ") {
    g.setFont(caption);
    text(g,
         g.fontMetrics().elidedText(QString::fromStdString(state.cameraLine), Qt::ElideRight, int(panel.width() - 32)),
         caption, kPaintSecondary, false, panel.left() + 16, 44);
  }
  g.fillRect(QRectF(panel.left(), 55, panel.width(), 1), kPaintSeparator);
  if (paint_present(L.scopeRect)) {
    g.setPen(Qt::NoPen);
    g.setBrush(QColor(0x0A, 0x0A, 0x0B));
    g.drawRoundedRect(L.scopeRect, 4, 4);
  }

  g.save();
  g.setClipRect(L.viewportRect);
  for (int i = 0; i < korvi::raw::kHeskSliderCount; ++i) slider_row(g, L, i, s, state.dragIndex, label, caption);
  if (paint_present(L.sharpeningCaption))
    text(g, "Sharpening", caption, kPaintSecondary, false, L.sharpeningCaption.left(), L.sharpeningCaption.bottom() - 3);
  if (paint_present(L.vignettingCaption))
    text(g, "Post-Crop Vignetting", caption, kPaintSecondary, false, L.vignettingCaption.left(),
         L.vignettingCaption.bottom() - 3);
  if (paint_present(L.curveSlot)) {
    g.setPen(Qt::NoPen);
    g.setBrush(QColor(0x14, 0x14, 0x14));
    g.drawRoundedRect(L.curveSlot, 4, 4);
  }
  check_row(g, L.preserveHighlightsBox, "Preserve highlights", s.preserveHighlights, label);
  check_row(g, L.preserveColorsBox, "Preserve colors", s.preserveColors, label);
  check_row(g, L.filmSimulationBox, "Film simulation", s.printSimulation, label);
  check_row(g, L.printSimulationBox, "Print simulation", s.cmykSimulation, label);
  check_row(g, L.denoiseBox, "Denoise", s.denoise, label);
  button(g, L.cropButton, state.cropMode ? "Apply Crop" : "Crop", caption, state.pressedButton == 56, state.cropMode);
  for (int k = 0; k < kHeskPanelSections; ++k) {
    if (k == kHeskVectorscope) continue;
    const QRectF& header = L.sectionHeaders[std::size_t(k)];
    if (!paint_present(header)) continue;
    const bool modified = HeskSectionModified(s, k);
    const bool eye = paint_present(L.sectionEyes[std::size_t(k)]);
    section_header(g, header, HeskPanelSectionName(k), L.sectionOpen[std::size_t(k)], state.pressedButton == 60 + k,
                   sectionFont, modified, eye ? 22 : 0);
    if (eye) eye_icon(g, L.sectionEyes[std::size_t(k)], eye_open(s, k), state.pressedButton == 32 + k, modified);
  }
  for (int code = 80; code <= 115; ++code)
    if (code != 112) reset_icon(g, HeskControlRect(L, code), HeskControlModified(s, code), state.pressedButton == code);
  for (int k = 0; k < kHeskPanelSections; ++k)
    if (paint_present(L.sectionBodies[std::size_t(k)]) && !eye_open(s, k)) g.fillRect(L.sectionBodies[std::size_t(k)], kPaintVeil);
  g.restore();

  if (paint_present(L.sectionHeaders[kHeskVectorscope])) {
    const QRectF header = L.sectionHeaders[kHeskVectorscope];
    section_header(g, header, "Vectorscope", L.sectionOpen[kHeskVectorscope], state.pressedButton == 66, sectionFont,
                   false, 0);
    if (!L.sectionOpen[kHeskVectorscope])
      g.fillRect(QRectF(header.left(), header.bottom() - 1, header.width(), 1), kPaintSeparator);
  }
  if (paint_present(L.scrollThumb)) {
    const bool pressed = state.pressedButton == 59;
    const QRectF thumb = pressed ? L.scrollThumb.adjusted(-1, 0, 1, 0) : L.scrollThumb;
    g.setPen(Qt::NoPen);
    g.setBrush(pressed ? QColor(0x8C, 0x8C, 0x8C, 0xE6) : QColor(0x8C, 0x8C, 0x8C, 0x8C));
    g.drawRoundedRect(thumb, thumb.width() / 2, thumb.width() / 2);
  }
  if (paint_present(L.footerRect)) {
    g.fillRect(L.footerRect, kPaintPanel);
    g.fillRect(QRectF(panel.left(), L.footerRect.top(), panel.width(), 1), kPaintSeparator);
    button(g, L.resetAllButton, "Reset all", footer, state.pressedButton == 1);
  }
  g.restore();
}

}  // namespace brenlow
