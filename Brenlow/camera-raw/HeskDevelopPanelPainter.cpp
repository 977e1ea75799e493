/*
 * Paints the camera-raw develop panel with QPainter and works out what its rows show: their texts,
 * which footer buttons appear, and which sections and controls differ from rest.
 * HeskDrawDevelopPanel drives the painting. It takes geometry from HeskRawLayout, values from the
 * HeskDevelopState the paint state points to, and passing facts such as the pressed button or an
 * open list from HeskPanelPaintState, all read without being changed. Later strokes cover earlier
 * ones, so the order matters: scrolling rows inside the viewport clip, veils over switched-off
 * sections, then the vectorscope header, footer and profile list outside that clip. Pressed looks
 * come from comparing numeric button codes, which must match the codes the input side uses.
 */
#include "Brenlow/camera-raw/HeskDevelopPanelPainter.h"

#include <QConicalGradient>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QFontMetricsF>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <mutex>
#include <vector>

#include "Brenlow/camera-raw/HeskSliderValues.h"
#include "platform/numbers.h"
#include "raw/raw_engine.h"

namespace brenlow {

namespace {

// The palette shared by the helpers below. The accent marks a value away from its default, a
// ticked box or an active choice; the secondary grey marks rest and unavailable things.
const QColor kPaintPanel(0x1C, 0x1C, 0x1C);
const QColor kPaintSeparator(0x30, 0x30, 0x30);
const QColor kPaintPressed(0x48, 0x48, 0x48);
const QColor kPaintText(0xE2, 0xE2, 0xE2);
const QColor kPaintSecondary(0x8C, 0x8C, 0x8C);
const QColor kPaintAccent(0xFF, 0xCC, 0x00);
const QColor kPaintHeader(0x22, 0x22, 0x22);
const QColor kPaintHeaderPressed(0x2C, 0x2C, 0x2C);
// Alpha 0x96 is 150 of 255, so a veiled section keeps about 41% of its own colour and stays
// readable.
const QColor kPaintVeil(0x1C, 0x1C, 0x1C, 0x96);

// A rectangle without width or height means the element is not laid out at the moment, and the
// helpers then draw nothing. A default QRectF has equal edges, so it counts as absent.
bool paint_present(const QRectF& r) { return r.left() < r.right() && r.top() < r.bottom(); }

// The tolerance of 1e-4 matches the one slider_row uses for the value's colour, so a row's grey
// number and its dim reset icon agree. The index must lie within the slider table.
bool differs(const HeskDevelopState& s, int i) {
  return std::abs(s.adjust[std::size_t(i)] - korvi::raw::HeskSliderTable()[std::size_t(i)].defaultValue) >= 1e-4f;
}

// The baseline that centres text of this size in the rectangle.
double baseline(const QRectF& r, double pointSize) { return (r.top() + r.bottom()) / 2 + 0.36 * pointSize; }

// The panel's sizes are in view points, one a logical pixel, whatever the
// screen's dots per inch.
QFont sized(const QFont& base, double points, bool bold = false) {
  // Pixel sizes are whole numbers, so a fraction is rounded, halves upwards: 10.5 becomes 11.
  // Setting the size in pixels also makes pixelSize() return it, which the baseline() calls depend
  // on; a font sized in points would return -1 there.
  QFont f = base;
  f.setPixelSize(int(std::lround(points)));
  f.setBold(bold);
  return f;
}

// Draws from a baseline point. With `right` set, x is where the text ends, so its advance is
// subtracted first; that measure needs the font already set on the painter. The font and pen stay
// set afterwards, while an empty string leaves the painter untouched.
void text(QPainter& g, const QString& s, const QFont& font, const QColor& colour, bool right, double x, double y) {
  if (s.isEmpty()) return;
  g.setFont(font);
  g.setPen(colour);
  if (right) x -= g.fontMetrics().horizontalAdvance(s);
  g.drawText(QPointF(x, y), s);
}

// `indent` pushes the name right to make room for the eye: the callers pass 22 when the section
// has one and 0 otherwise. A press wins over the modified accent for the name's colour.
void section_header(QPainter& g, const QRectF& r, const char* name, bool open, bool pressed, const QFont& font,
                    bool modified, double indent) {
  if (!paint_present(r)) return;
  g.fillRect(r, pressed ? kPaintHeaderPressed : kPaintHeader);
  g.fillRect(QRectF(r.left(), r.top(), r.width(), 1), kPaintSeparator);
  text(g, name, font, pressed ? kPaintText : modified ? kPaintAccent : kPaintSecondary, false, r.left() + 16 + indent,
       baseline(r, font.pixelSize()));
  const double x = r.right() - 20, m = (r.top() + r.bottom()) / 2;
  QPainterPath triangle;
  // The triangle points down for an open section and left, towards the name, for a closed one.
  if (open) {
    triangle.moveTo(x - 4.5, m - 2.5), triangle.lineTo(x + 4.5, m - 2.5), triangle.lineTo(x, m + 3);
  } else {
    triangle.moveTo(x + 2.5, m - 4.5), triangle.lineTo(x + 2.5, m + 4.5), triangle.lineTo(x - 3, m);
  }
  triangle.closeSubpath();
  g.fillPath(triangle, pressed ? kPaintText : kPaintSecondary);
}

// Draws an open eye with a filled pupil, or a closed one with a ring and a slash. The accent needs
// both an open eye and a modified section, so a switched-off section's eye stays grey even when
// its values differ.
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
  // A quadratic curve reaches half the height of its control point, so a control 2b above the
  // centre gives a lid b high. In a box 20 wide and high, b is 4.8: the control sits 9.6 up and
  // the lid peaks at 4.8.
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
  // The brush is still empty from the outline, so this pupil comes out as a ring.
  g.setPen(QPen(colour, 1.1));
  g.drawEllipse(c, 0.75 * b, 0.75 * b);
  const QLineF slash(c.x() - 0.85 * a, c.y() + 0.85 * a, c.x() + 0.85 * a, c.y() - 0.85 * a);
  // A wider stroke in the header's colour goes under the slash and cuts a gap of (3.2 - 1.3) / 2 =
  // 0.95 on each side, which keeps the slash apart from the lid and the ring.
  g.setPen(QPen(QColor(0x22, 0x22, 0x22), 3.2, Qt::SolidLine, Qt::RoundCap));
  g.drawLine(slash);
  g.setPen(QPen(colour, 1.3, Qt::SolidLine, Qt::RoundCap));
  g.drawLine(slash);
}

// Draws the circular reset arrow. An unmodified control still shows it, dimmed, and a press then
// only lightens it; the round pressed background needs a modified control, one that has something
// to reset.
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
  // The arrow head sits at the arc's start at the top and points left, into the 70 degree gap that
  // the 290 degree sweep leaves open.
  QPainterPath head;
  head.moveTo(c.x() - 2.6, c.y() - radius);
  head.lineTo(c.x() + 0.9, c.y() - radius - 2.8);
  head.lineTo(c.x() + 0.9, c.y() - radius + 2.8);
  head.closeSubpath();
  g.fillPath(head, colour);
}

// Tests the box alone, since the label is placed from it: 10 to its right and centred on its
// height. The tick's corners are fixed distances from the box's edges, so a box of quite another
// size needs new offsets.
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
    // A one-wide pen straddles its path, so the outline is pulled in by half to stay within the
    // box.
    g.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
  }
  text(g, label, font, ticked ? kPaintText : kPaintSecondary, false, box.right() + 10, baseline(box, font.pixelSize()));
}

// Draws one slider: label, value, track, default mark and thumb. The thumb is not held to the
// track here; it stays on it because the develop state keeps each value within its slider's range.
void slider_row(QPainter& g, const HeskRawLayout& L, int i, const HeskDevelopState& s, int dragIndex,
                const QFont& label, const QFont& value) {
  const QRectF W = L.sliderRows[std::size_t(i)], T = L.sliderTracks[std::size_t(i)], B = L.sliderResets[std::size_t(i)];
  if (!paint_present(W)) return;
  const korvi::raw::HeskSlider& spec = korvi::raw::HeskSliderTable()[std::size_t(i)];
  const float v = s.adjust[std::size_t(i)];
  const double y = baseline(W, label.pixelSize());
  text(g, spec.label, label, kPaintText, false, W.left() + 16, y);
  // The number ends 6 left of the reset box, or 16 from the row's edge when no reset box is laid
  // out.
  text(g, QString::fromStdString(HeskSliderValueText(i, v)), value,
       std::abs(v - spec.defaultValue) < 1e-4f ? kPaintSecondary : kPaintAccent, true, paint_present(B) ? B.left() - 6 : W.right() - 16,
       y);
  const double span = spec.max - spec.min;
  // Maps the value linearly onto the track, and the default likewise for the mark. With a range of
  // -100 to 100, a default of 0 and a track 200 wide, the value 50 puts the thumb at 150 and the
  // mark at 100. The range must not be empty, as the span is the divisor.
  const double thumb = T.left() + (v - spec.min) / span * T.width();
  const double rest = T.left() + (spec.defaultValue - spec.min) / span * T.width();
  g.setPen(Qt::NoPen);
  // Sliders 1 and 2 show what their two ends mean as a colour ramp, blue to yellow and green to
  // magenta, in place of the accent bar. Their thumb also gets a dark rim below so that it stands
  // out on the ramp.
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
    // The bar runs between default and value whichever is larger, so a value below the default
    // fills to the left of the mark.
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

// The push button used by the crop rows and the footer. `primary` gives it the accent as its
// ground, with dark ink; `enabled` changes its look alone, so refusing the click is up to the
// input side.
void button(QPainter& g, const QRectF& r, const char* label, const QFont& font, bool pressed, bool primary = false,
            bool enabled = true) {
  if (!paint_present(r)) return;
  g.setPen(Qt::NoPen);
  QColor back = pressed ? kPaintPressed : kPaintSeparator;
  if (primary) {
    back = kPaintAccent;
    // A pressed primary button is darkened to 82%: red 255 becomes 209 and green 204 becomes 167.
    // Blue is written as 0 because the accent has none.
    if (pressed) back = QColor(int(std::lround(back.red() * 0.82)), int(std::lround(back.green() * 0.82)), 0);
  }
  if (!enabled) back.setAlpha(90);
  g.setBrush(back);
  g.drawRoundedRect(r, 5, 5);
  g.setFont(font);
  const QString shown = QString::fromUtf8(label);
  const double width = g.fontMetrics().horizontalAdvance(shown);
  const QColor ink = !enabled ? kPaintSecondary : primary ? QColor(0x14, 0x14, 0x14) : kPaintText;
  // A label that would come closer than 4 to either edge is left out rather than cut.
  if (width <= r.width() - 8) text(g, shown, font, ink, false, r.center().x() - width / 2, baseline(r, font.pixelSize()));
}

// Checks each of the four slots: x at i, y at 4 + i and luminance at 8 + i rest at 0, saturation
// at 12 + i rests at 1. The three ranges at 16 to 18 and the wheels' switch are not part of the
// answer.
bool wheels_neutral(const HeskDevelopState& s) {
  for (std::size_t i = 0; i < 4; ++i)
    if (std::abs(s.wheels[i]) > 1e-4f || std::abs(s.wheels[4 + i]) > 1e-4f || std::abs(s.wheels[8 + i]) > 1e-4f ||
        std::abs(s.wheels[12 + i] - 1) > 1e-4f)
      return false;
  return true;
}

// Bakes the whole table just to learn whether it changes anything, so points that lie on the
// neutral line count as off. The switch and the empty list are tested first, which spares the
// common case the 6144 floats and the bake.
bool hsl_on(const HeskDevelopState& s) {
  if (!s.hslEnabled || s.hslPoints.empty()) return false;
  std::vector<float> table(6144);
  return korvi::raw::HeskBakeHSLCurves(s.hslPoints.data(), int(s.hslPoints.size()), table.data());
}

// Whether section k's eye shows it on.
bool eye_open(const HeskDevelopState& s, const HeskPanelPaintState& p, int k) {
  // Three sections do not follow the plain bypass bit: the vectorscope's eye belongs to the panel,
  // the HSL curves have their own switch, and Color Grading needs both its switch on and bit 0x80
  // clear. A section whose bit is 0 cannot be bypassed and reads as open.
  if (k == kHeskVectorscope) return p.scopeEyeOpen;
  if (k == kHeskHSLCurves) return s.hslEnabled;
  if (k == kHeskColorGrading) return s.wheelsEnabled && !(s.sectionsBypassed & 0x80u);
  const std::uint32_t bit = HeskPanelSectionBypassBit(k);
  return bit == 0 || !(s.sectionsBypassed & bit);
}

// A row inside the scrolling area is drawn when it meets the viewport.
bool visible(const QRectF& r, const QRectF& viewport) {
  // Touching the viewport's edge counts as visible; the clip set by HeskDrawDevelopPanel trims
  // whatever sticks out.
  return paint_present(r) && r.bottom() >= viewport.top() && r.top() <= viewport.bottom();
}

QColor with_alpha(QColor c, int alpha) {
  c.setAlpha(alpha);
  return c;
}

// The six HSL graphs' backgrounds, made once.
const std::array<QImage, 6>& hsl_backgrounds() {
  // The images live for the whole program and are filled under call_once, so later paints, from
  // whichever thread, reuse the same pixels. After that call nothing here writes to them.
  static std::array<QImage, 6> images;
  static std::once_flag once;
  std::call_once(once, [] {
    for (int k = 0; k < 6; ++k) {
      QImage image(256, 64, QImage::Format_RGBA8888);
      for (int l = 0; l < 64; ++l) {
        std::uint8_t* row = image.scanLine(l);
        for (int m = 0; m < 256; ++m) {
          // z runs 0 to 1 from left to right, v falls from 1 at the top to 0 at the bottom, and u
          // falls from 0.62 to 0.18. They stand in for whatever the graph's axes vary.
          const double z = m / 255.0, v = 1 - l / 63.0, u = 0.62 - 0.44 * l / 63.0;
          // Lightness and saturation for each of the six graphs, picked by k. Graph 1, for
          // instance, keeps lightness at 0.4 and fades saturation downwards, while graph 3 also
          // brightens to the right.
          const double Ls[6] = {0.4, 0.4, u, 0.12 + 0.7 * z, 0.4, u};
          const double Fs[6] = {0.7, 0.7 * v, 0.7, 0.7 * v, 0.75 * z * v, 0.75 * z};
          // The usual HSL to RGB conversion: C is the chroma, X the second strongest channel and L
          // - C / 2 the amount added to all three. Graph 0 at its left edge has L 0.4 and C 0.7 *
          // 0.8 = 0.56, so red is 0.68 and the others 0.12, stored as 173, 31 and 31.
          const double L = Ls[k], C = Fs[k] * (1 - std::abs(2 * L - 1));
          // Subtracting the floor turns z = 1 into hue 0, so the last column has the same hue as
          // the first, and H stays below 6.
          const double H = (z - std::floor(z)) * 6, X = C * (1 - std::abs(std::fmod(H, 2.0) - 1));
          double rgb[3] = {0, 0, 0};
          switch (int(H) % 6) {
            case 0: rgb[0] = C, rgb[1] = X; break;
            case 1: rgb[0] = X, rgb[1] = C; break;
            case 2: rgb[1] = C, rgb[2] = X; break;
            case 3: rgb[1] = X, rgb[2] = C; break;
            case 4: rgb[0] = X, rgb[2] = C; break;
            default: rgb[0] = C, rgb[2] = X; break;
          }
          for (int c = 0; c < 3; ++c)
            row[m * 4 + c] = std::uint8_t(std::lround(std::clamp(rgb[c] + L - C / 2, 0.0, 1.0) * 255));
          row[m * 4 + 3] = 255;
        }
      }
      images[std::size_t(k)] = image;
    }
  });
  return images;
}

// In the order of the curves in the flat HSL list; the backgrounds use the same index. The first
// three have hue along the bottom, which hsl_graphs relies on when it bakes them.
constexpr const char* kHSLGraphNames[6] = {"Hue vs Hue", "Hue vs Sat", "Hue vs Lum",
                                           "Lum vs Sat", "Sat vs Sat", "Sat vs Lum"};

// Draws three wheels although the state holds four slots; kHeskWheelSlots says which slot each
// place shows. Switched-off wheels are drawn fainter but keep their puck and luminance positions.
void colour_wheels(QPainter& g, const HeskRawLayout& L, const HeskDevelopState& s, const QFont& label) {
  static constexpr const char* kNames[3] = {"Shadows", "Highlights", "Global"};
  const bool on = s.wheelsEnabled;
  const int A = on ? 0xFF : 0x6E;
  for (int j = 0; j < 3; ++j) {
    const QRectF sq = L.wheelRects[std::size_t(j)];
    // The wheel's name reaches above its square and the luminance bar lies below it, so a wheel is
    // skipped when this whole block is outside the viewport, not just its disc.
    if (!paint_present(sq) || L.wheelLumaRects[std::size_t(j)].bottom() < L.viewportRect.top() ||
        sq.top() - 18 > L.viewportRect.bottom())
      continue;
    // Places and slots differ: the geometry goes by j, the values by slot.
    const int slot = kHeskWheelSlots[j];
    const QPointF c = sq.center();
    const double R = sq.width() / 2;
    g.setFont(label);
    const double nameWidth = g.fontMetrics().horizontalAdvance(kNames[j]);
    text(g, kNames[j], label, on ? kPaintText : kPaintSecondary, false, c.x() - nameWidth / 2, sq.top() - 7);
    g.setPen(Qt::NoPen);
    // Qt's conical gradient turns counter-clockwise from +x; the hue runs
    // clockwise on the y-down canvas, so its stops are mirrored.
    QConicalGradient hue(c, 0);
    for (int k = 0; k <= 12; ++k) {
      // Adding 720 keeps the argument of fmod positive, since 270 - 30k drops below zero from k =
      // 10 on and fmod would keep the minus sign. For k = 9 the hue is 0 at position 0.25, a
      // quarter turn up from the right, so red lies at the top under its letter.
      const double h = std::fmod(270 - 30 * k + 720, 360.0);
      hue.setColorAt(k == 0 ? 0.0 : 1.0 - k / 12.0, QColor::fromHsvF(float(h / 360), 0.85f, 0.95f, float(A / 255.0)));
    }
    g.setBrush(hue);
    g.drawEllipse(c, R, R);
    // The grey is solid in the middle and fades out towards the rim, so the colours strengthen
    // with distance from the centre as the offset does. Slot 0 gets a darker grey and, below, a
    // black tint where the others get a white one.
    const int grey = slot == 0 ? 0x57 : 0xF5;
    QRadialGradient wash(c, R);
    wash.setColorAt(0, QColor(grey, grey, grey, A));
    wash.setColorAt(1, QColor(grey, grey, grey, 0));
    g.setBrush(wash);
    g.drawEllipse(c, R, R);
    g.setBrush(slot == 0 ? QColor(0, 0, 0, on ? 0x24 : 0x0F) : QColor(0xFF, 0xFF, 0xFF, on ? 0x29 : 0x11));
    g.drawEllipse(c, R, R);
    g.setBrush(Qt::NoBrush);
    g.setPen(QPen(QColor(0xBF, 0xBF, 0xBF, 0x80), 1));
    g.drawEllipse(c, R, R);
    g.setPen(QPen(QColor(0xB3, 0xB3, 0xB3, 0x73), 1));
    for (int t = 0; t < 12; ++t) {
      // Twelve ticks, one each 30 degrees, just outside the rim: from 1.5 to 4.5 beyond the
      // radius.
      const double a = t * 30 * std::acos(-1.0) / 180;
      g.drawLine(QPointF(c.x() + (R + 1.5) * std::cos(a), c.y() + (R + 1.5) * std::sin(a)),
                 QPointF(c.x() + (R + 4.5) * std::cos(a), c.y() + (R + 4.5) * std::sin(a)));
    }
    const QFont letters = sized(label, 7);
    g.setFont(letters);
    // Angles are in degrees from the right, growing clockwise because y points down: -90 is the
    // top and 90 the bottom. They have to agree with the hue stops above.
    static constexpr std::pair<const char*, double> kLetters[6] = {{"R", -90}, {"Mg", -30}, {"B", 30},
                                                                   {"C", 90},  {"Gr", 150}, {"Yl", 210}};
    for (const auto& [name, deg] : kLetters) {
      const double a = deg * std::acos(-1.0) / 180;
      const QPointF at(c.x() + (R - 8) * std::cos(a), c.y() + (R - 8) * std::sin(a));
      text(g, name, letters, QColor(0x47, 0x47, 0x47), false, at.x() - g.fontMetrics().horizontalAdvance(name) / 2.0,
           at.y() + 2.5);
    }
    // Positive y in the state means up, hence the minus. The factor 0.8 keeps a full offset inside
    // the rim: with a radius of 50, an x of 1 moves the puck 40 to the right. Input code that
    // turns a pointer into an offset must use the same factor.
    const QPointF puck(c.x() + s.wheels[std::size_t(slot)] * R * 0.8, c.y() - s.wheels[std::size_t(4 + slot)] * R * 0.8);
    g.setPen(Qt::NoPen);
    // The puck's soft shadow: a few widening rings stand in for the blur.
    for (int ring = 3; ring >= 1; --ring) {
      // Drawn from the widest ring inwards, at radius 7.8, 7.2 and 6.6 with alpha 17, 23 and 35
      // (70 divided by 4, 3 and 2 in whole numbers). They overlap, so the shadow deepens towards
      // the puck.
      g.setBrush(QColor(0, 0, 0, 0x46 / (ring + 1)));
      g.drawEllipse(puck, 6 + 0.6 * ring, 6 + 0.6 * ring);
    }
    g.setBrush(QColor(0, 0, 0, 0x1E));
    g.drawEllipse(puck, 5.5, 5.5);
    g.setBrush(Qt::NoBrush);
    g.setPen(QPen(QColor(0xFF, 0xFF, 0xFF, on ? 0xE6 : 0x8C), 1.4));
    g.drawEllipse(puck, 5.5, 5.5);
    const QRectF b = L.wheelLumaRects[std::size_t(j)];
    if (!paint_present(b)) continue;
    QLinearGradient track(b.left(), b.center().y(), b.right(), b.center().y());
    track.setColorAt(0, QColor(0x14, 0x14, 0x14, on ? 0xFF : 0x6E));
    track.setColorAt(1, QColor(0xAA, 0xAA, 0xAA, on ? 0xFF : 0x6E));
    g.setPen(Qt::NoPen);
    g.setBrush(track);
    g.drawRoundedRect(b, 2, 2);
    const double m = b.center().x();
    g.fillRect(QRectF(QPointF(m - 0.5, b.top() - 3), QPointF(m + 0.5, b.bottom() + 3)), QColor(0x5A, 0x5A, 0x5A));
    // Luminance runs from -2 to 2 over the bar's whole width, with 0 under the centre mark: a
    // value of 1 gives 0.5 + 1 / 4, three quarters along. The clamp keeps the thumb on the bar for
    // values beyond that.
    const double t = std::clamp(double(s.wheels[std::size_t(8 + slot)]), -2.0, 2.0);
    const QPointF thumb(b.left() + (0.5 + t / 4) * b.width(), b.center().y());
    g.setBrush(QColor(0, 0, 0, 0xA0));
    g.drawEllipse(thumb, 7, 7);
    g.setBrush(std::abs(t) > 1e-4 ? kPaintAccent : QColor(0xE8, 0xE8, 0xE8));
    g.drawEllipse(thumb, 6, 6);
  }
}

// Draws the six graphs with their curves and points. The first graph's rectangle stands for the
// section: when it is absent none of the six is drawn.
void hsl_graphs(QPainter& g, const HeskRawLayout& L, const HeskDevelopState& s, const HeskPanelPaintState& p,
                const QFont& caption) {
  if (!paint_present(L.hslGraphRects[0])) return;
  // Splitting yields a list for each of the six curves even when the flat list is empty or short,
  // so the loop can index it by k.
  const std::vector<std::vector<std::pair<float, float>>> curves = HeskSplitHSLCurves(s.hslPoints);
  const bool on = s.hslEnabled;
  for (int k = 0; k < 6; ++k) {
    const QRectF r = L.hslGraphRects[std::size_t(k)];
    if (!paint_present(r) || r.bottom() < L.viewportRect.top() || r.top() - 15 > L.viewportRect.bottom()) continue;
    const auto& points = curves[std::size_t(k)];
    // A curve is at rest when its points all lie at 0.5, the middle line. One without points
    // passes as well, because all_of is true for an empty range.
    const bool flat = std::all_of(points.begin(), points.end(), [](const auto& q) { return std::abs(q.second - 0.5f) <= 5e-4f; });
    text(g, kHSLGraphNames[k], caption, flat ? kPaintSecondary : with_alpha(kPaintAccent, on ? 0xFF : 0x96), false,
         r.left() + 1, r.top() - 4);
    const double w = r.width(), h = r.height();
    // Clip, origin and opacity change for one graph and are undone by the restore at the end of
    // the loop body. Without that pair the translations would add up from graph to graph.
    g.save();
    QPainterPath clip;
    clip.addRect(r);
    // Intersecting keeps the viewport clip in force. Replacing it would let a half-scrolled graph
    // paint over the panel's header or footer.
    g.setClipPath(clip, Qt::IntersectClip);
    g.translate(r.topLeft());
    g.fillRect(QRectF(0, 0, w, h), QColor(0x18, 0x18, 0x18));
    g.setOpacity(on ? 0.5 : 0.25);
    g.drawImage(QRectF(0, 0, w, h), hsl_backgrounds()[std::size_t(k)]);
    g.setOpacity(1);
    g.setPen(QPen(QColor(0, 0, 0, 0x2A), 1));
    for (const double f : {0.25, 0.5, 0.75}) g.drawLine(QPointF(0, h * f), QPointF(w, h * f));
    g.setPen(QPen(QColor(0xFF, 0xFF, 0xFF, 0x32), 1));
    for (int v = 1; v < 8; ++v) g.drawLine(QPointF(w * v / 8, 0), QPointF(w * v / 8, h));
    g.setPen(QPen(QColor(0xFF, 0xFF, 0xFF, 0x46), 1));
    g.drawLine(QPointF(0, h / 2), QPointF(w, h / 2));
    std::vector<float> xs, ys, samples(1024);
    for (const auto& [x, y] : points) xs.push_back(x), ys.push_back(y);
    // Samples the curve the way the develop's curves are baked, so the line shows interpolation
    // between points rather than straight segments. The flag is set for the three graphs whose
    // bottom axis is hue, where the two ends are the same colour.
    korvi::raw::HeskBakeHSLCurve(xs.data(), ys.data(), int(xs.size()), k < 3, samples.data());
    // Turns a sample into a y position: 1 is at the top, 0 at the bottom, and anything beyond is
    // held at the edge.
    const auto at = [&](int i) { return h * (1 - std::clamp(double(samples[std::size_t(i)]), 0.0, 1.0)); };
    QPainterPath path;
    path.moveTo(0, at(0));
    // One sample in four is enough for a smooth line. The last one, 1023, is not a multiple of 4,
    // so it is added after the loop and the line reaches the right edge.
    for (int i = 4; i <= 1020; i += 4) path.lineTo(w * i / 1023, at(i));
    path.lineTo(w, at(1023));
    g.setBrush(Qt::NoBrush);
    g.setPen(QPen(QColor(0xFF, 0xFF, 0xFF, on ? 0xF5 : 0x8C), 1.4));
    g.drawPath(path);
    for (std::size_t i = 0; i < points.size(); ++i) {
      const QPointF q(w * points[i].first, h * (1 - points[i].second));
      // The highlighted point is found by curve and by its place in that curve, so the paint state
      // has to be updated when points are inserted or removed.
      const bool active = k == p.hslActiveMode && int(i) == p.hslActiveIndex;
      g.setBrush(active ? QColor(0xFF, 0xFF, 0xFF) : QColor(0x28, 0x28, 0x2B));
      g.setPen(QPen(QColor(0xFF, 0xFF, 0xFF, on ? 0xF0 : 0x96), 1.3));
      g.drawEllipse(q, 3.4, 3.4);
    }
    g.setBrush(Qt::NoBrush);
    g.setPen(QPen(QColor(0xFF, 0xFF, 0xFF, 0x32), 1));
    g.drawRect(QRectF(QPointF(0.5, 0.5), QPointF(w - 0.5, h - 0.5)));
    g.restore();
  }
}

// A value button, drawn disabled when its chooser is not there.
void value_button(QPainter& g, const QRectF& r, const QString& value, const QFont& font, double margin, double inset,
                  bool outlined, const QColor& colour, bool enabled) {
  if (!paint_present(r)) return;
  // Opacity on the painter dims the fill and the outline together. It goes back to 1 before the
  // text, which shows a disabled button by its grey colour and so stays legible.
  g.setOpacity(enabled ? 1 : 90 / 255.0);
  g.setPen(Qt::NoPen);
  g.setBrush(kPaintSeparator);
  g.drawRoundedRect(r, 5, 5);
  if (outlined) {
    g.setBrush(Qt::NoBrush);
    g.setPen(QPen(kPaintAccent, 1));
    g.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
  }
  g.setOpacity(1);
  g.setFont(font);
  // `margin` is the total width kept free of text and `inset` the part of it on the left; the rest
  // is space on the right. A button narrower than the margin asks for a width of 0, not a negative
  // one.
  const QString shown = g.fontMetrics().elidedText(value, Qt::ElideRight, int(std::max(r.width() - margin, 0.0)));
  text(g, shown, font, enabled ? colour : kPaintSecondary, false, r.left() + inset, baseline(r, font.pixelSize()));
}

// Lit in the accent when `on`. The ground stays faint in both states.
void power_button(QPainter& g, const QRectF& r, bool on) {
  if (!paint_present(r)) return;
  g.setOpacity(90 / 255.0);
  g.setPen(Qt::NoPen);
  g.setBrush(kPaintSeparator);
  g.drawRoundedRect(r, 5, 5);
  g.setOpacity(1);
  const double c = r.center().x(), radius = r.width() / 4, y0 = r.center().y() + 0.18 * radius;
  g.setBrush(Qt::NoBrush);
  g.setPen(QPen(on ? kPaintAccent : kPaintSecondary, 1.4, Qt::SolidLine, Qt::RoundCap));
  // The arc starts at 55 degrees and sweeps 290 clockwise, ending at 125, which leaves a 70 degree
  // gap centred on the top. The stem drawn next passes through that gap.
  g.drawArc(QRectF(c - radius, y0 - radius, 2 * radius, 2 * radius), 55 * 16, -290 * 16);
  g.drawLine(QPointF(c, y0 - 1.5 * radius), QPointF(c, y0 - 0.1 * radius));
}

// The plug-in's parameters button: three sliders with their knobs.
void params_button(QPainter& g, const QRectF& r, bool pressed, bool on) {
  if (!paint_present(r)) return;
  g.setPen(Qt::NoPen);
  g.setBrush(pressed ? QColor(0x48, 0x48, 0x48) : kPaintSeparator);
  g.drawRoundedRect(r, 5, 5);
  const QColor ink = on ? kPaintAccent : kPaintSecondary;
  const double h = r.width() * 0.24, left = r.left() + h, right = r.right() - h;
  // Rows are fractions of the button's height and knobs fractions of the line's length. The knobs
  // are a fixed picture and do not follow the plug-in's parameters.
  static constexpr double kRows[3] = {0.3, 0.5, 0.7}, kKnobs[3] = {0.35, 0.65, 0.48};
  for (int i = 0; i < 3; ++i) {
    const double y = r.top() + kRows[i] * r.height();
    g.setBrush(Qt::NoBrush);
    g.setPen(QPen(ink, 1.4, Qt::SolidLine, Qt::RoundCap));
    g.drawLine(QPointF(left, y), QPointF(right, y));
    g.setPen(Qt::NoPen);
    g.setBrush(ink);
    g.drawEllipse(QPointF(left + kKnobs[i] * (right - left), y), 2.2, 2.2);
  }
  g.setBrush(Qt::NoBrush);
}

// The Output ▸ Profile row: its caption and the button naming the selected
// entry, grey when its profile failed, in the accent while it converts.
void profile_row(QPainter& g, const HeskRawLayout& L, const HeskPanelPaintState& p, const QFont& label,
                 const QFont& caption) {
  // Draws nothing when the paint state carries no profile list.
  const QRectF& r = L.profileButton;
  if (!p.profiles || !paint_present(r)) return;
  const HeskOutputProfiles& list = *p.profiles;
  text(g, "Profile", caption, kPaintSecondary, false, L.profileCaption.left(), L.profileCaption.bottom());
  g.setPen(Qt::NoPen);
  // The button keeps its pressed look for as long as its list is open, not just while the pointer
  // holds it.
  g.setBrush(p.pressedButton == 4 || list.open() ? kPaintPressed : kPaintSeparator);
  g.drawRoundedRect(r, 5, 5);
  const bool converts = list.convertsOutput();
  if (converts) {
    g.setBrush(Qt::NoBrush);
    g.setPen(QPen(kPaintAccent, 1));
    g.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
  }
  const int at = list.selectedIndex();
  // The range test comes first so that an index such as -1 never reaches the list of marks; it
  // then counts as not bad.
  const bool bad = at >= 0 && at < list.count() && list.badMarks()[std::size_t(at)];
  g.setFont(label);
  const QString shown = g.fontMetrics().elidedText(QString::fromStdString(list.profileDisplayNameAt(at)),
                                                   Qt::ElideRight, int(std::max(r.width() - 34, 0.0)));
  // A failed profile turns grey even when the list says it converts, so the failure stays visible.
  text(g, shown, label, bad ? kPaintSecondary : converts ? kPaintAccent : kPaintText, false, r.left() + 10,
       baseline(r, label.pixelSize()));
  const double mid = r.center().y();
  QPainterPath chevron;
  chevron.moveTo(r.right() - 16, mid - 2), chevron.lineTo(r.right() - 8, mid - 2), chevron.lineTo(r.right() - 12, mid + 3);
  chevron.closeSubpath();
  g.fillPath(chevron, kPaintSecondary);
}

// The open list, over everything else: its rows (an empty name is a
// separator), the row under the pointer, the selection's bar and a scroll
// thumb when the rows overflow.
void profile_dropdown(QPainter& g, const HeskPanelPaintState& p, const QFont& font) {
  // The list's rectangle comes from the paint state rather than from the layout.
  const QRectF& D = p.profileList;
  if (!p.profiles || !p.profiles->open() || !paint_present(D) || p.profiles->count() < 1) return;
  const HeskOutputProfiles& list = *p.profiles;
  g.save();
  g.setPen(Qt::NoPen);
  g.setBrush(QColor(0, 0, 0, 0x78));
  g.drawRoundedRect(D.adjusted(-3, -3, 3, 3), 8, 8);
  g.setBrush(QColor(0x26, 0x26, 0x26));
  g.drawRoundedRect(D, 6, 6);
  g.setBrush(Qt::NoBrush);
  g.setPen(QPen(kPaintSeparator, 1));
  g.drawRoundedRect(D.adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
  g.save();
  // Rows are clipped 4 inside the top and bottom edges, so a partly scrolled row does not run over
  // the rounded corners. The inner save keeps this clip from the scroll thumb.
  g.setClipRect(D.adjusted(1, 4, -1, -4));
  g.setFont(font);
  for (int i = 0; i < list.count(); ++i) {
    // Rows have equal height, separators included, so the pointer's row follows from its distance
    // to the top plus the scroll. Hit testing has to use the same 4 of padding.
    const double y = D.top() + 4 - list.scroll() + HeskOutputProfiles::kRowHeight * i;
    const QRectF row(QPointF(D.left() + 1, y), QPointF(D.right() - 1, y + HeskOutputProfiles::kRowHeight));
    if (row.bottom() < D.top() || row.top() > D.bottom()) continue;
    const std::string& name = list.names()[std::size_t(i)];
    // A separator ends here, before the hover and selection marks, so it shows neither.
    if (name.empty()) {
      g.fillRect(QRectF(QPointF(row.left() + 10, row.center().y() - 0.5), QPointF(row.right() - 10, row.center().y() + 0.5)),
                 kPaintSeparator);
      continue;
    }
    if (i == list.hover()) g.fillRect(row, QColor(0x3A, 0x3A, 0x3A));
    const bool selected = i == list.selectedIndex();
    if (selected) g.fillRect(QRectF(QPointF(row.left() + 2, y + 4), QPointF(row.left() + 4, y + 20)), kPaintAccent);
    const QString shown = g.fontMetrics().elidedText(QString::fromStdString(list.profileDisplayNameAt(i)),
                                                     Qt::ElideRight, int(std::max(row.width() - 22, 0.0)));
    text(g, shown, font, list.badMarks()[std::size_t(i)] ? kPaintSecondary : selected ? kPaintAccent : kPaintText,
         false, row.left() + 12, baseline(row, font.pixelSize()));
  }
  g.restore();
  // v is the visible height and o how far the rows exceed it. For a list 208 high with 400 of
  // rows, v and o are both 200 and the thumb is 200 * 200 / 400 = 100 long; scrolled by 100 it
  // starts halfway along its travel, 54 below the top. Very long lists keep a thumb of at least
  // 24. The test for o > 0 also protects the division.
  const double v = D.height() - 8, o = HeskOutputProfiles::kRowHeight * list.count() - v;
  if (o > 0) {
    const double h = std::max(v * v / (v + o), 24.0), t = D.top() + 4 + (list.scroll() / o) * (v - h);
    g.setPen(Qt::NoPen);
    g.setBrush(QColor(0x5A, 0x5A, 0x5A));
    g.drawRoundedRect(QRectF(QPointF(D.right() - 5, t), QPointF(D.right() - 2, t + h)), 1.5, 1.5);
  }
  g.restore();
}

// The index ties together a tool's rectangle, its name in activeTool and its button code, 25 to
// 27.
void header_tools(QPainter& g, const HeskRawLayout& L, const HeskPanelPaintState& p) {
  static constexpr const char* kTools[3] = {"zoom", "crop", "straighten"};
  for (int i = 0; i < 3; ++i) {
    const QRectF r = HeskHeaderToolRect(L, i);
    if (!paint_present(r)) continue;
    const bool active = p.activeTool == kTools[i];
    g.setPen(Qt::NoPen);
    g.setBrush(p.pressedButton == 25 + i ? kPaintPressed : kPaintSeparator);
    g.drawRoundedRect(r, 5, 5);
    g.setBrush(Qt::NoBrush);
    if (active) {
      g.setPen(QPen(kPaintAccent, 1.2));
      g.drawRoundedRect(r, 5, 5);
    }
    const QColor colour = active ? kPaintAccent : kPaintText;
    g.setPen(QPen(colour, 1.3, Qt::SolidLine, Qt::RoundCap));
    const double cx = r.center().x(), cy = r.center().y();
    // The icons are a magnifier, two opposite corner brackets, and a tilted line over a faint
    // level one.
    if (i == 0) {
      g.drawEllipse(QPointF(cx - 1.5, cy - 1.5), 4.2, 4.2);
      g.drawLine(QPointF(cx + 1.6, cy + 1.6), QPointF(cx + 5, cy + 5));
    } else if (i == 1) {
      g.drawLine(QPointF(cx - 5.5, cy - 1.1), QPointF(cx - 5.5, cy - 5.5));
      g.drawLine(QPointF(cx - 5.5, cy - 5.5), QPointF(cx + 1.1, cy - 5.5));
      g.drawLine(QPointF(cx + 5.5, cy + 1.1), QPointF(cx + 5.5, cy + 5.5));
      g.drawLine(QPointF(cx + 5.5, cy + 5.5), QPointF(cx - 1.1, cy + 5.5));
    } else {
      g.drawLine(QPointF(cx - 5.5, cy + 3), QPointF(cx + 5.5, cy - 3));
      g.setPen(QPen(with_alpha(colour, 110), 1.3, Qt::SolidLine, Qt::RoundCap));
      g.drawLine(QPointF(cx - 5.5, cy + 5), QPointF(cx + 5.5, cy + 5));
    }
  }
}

}  // namespace

// The text of the plug-in button. An empty identifier means no plug-in, and the wording then tells
// whether one could be chosen at all. Otherwise the label is shown, or the identifier when there
// is none, with an ellipsis while it is busy.
std::string HeskOFXRowText(const HeskPanelPaintState::OFX& ofx) {
  if (ofx.identifier.empty()) return ofx.choosable ? "None" : "None (no plug-ins offered here)";
  return (ofx.label.empty() ? ofx.identifier : ofx.label) + (ofx.busy ? "\u2026" : "");
}

// The count is added when it is not 0 and an editor exists: three parameters give "OFX parameters…
// (3)".
std::string HeskOFXParamsRowText(const HeskPanelPaintState::OFX& ofx) {
  std::string text = "OFX parameters\u2026";
  if (ofx.identifier.empty()) return text;
  if (!ofx.paramsEditable) return text + " (no editor here)";
  if (ofx.paramCount != 0) text += " (" + std::to_string(ofx.paramCount) + ")";
  return text;
}

// Both the painter and HeskHeaderPresetRect take the text from here, so the measured rectangle
// fits what is drawn. A dash stands for no preset.
std::string HeskHeaderPresetLabel(const std::string& presetName) {
  return "Preset: " + (presetName.empty() ? std::string("\u2014") : presetName);
}

// The preset label's area in the header, right-aligned 16 from the panel's edge and grown
// leftwards with the text. The 18 extra leave room for the small triangle. It measures with the
// font alone and needs no painter; the size of 13 must match the header's font or the area and the
// text drift apart.
QRectF HeskHeaderPresetRect(const HeskRawLayout& L, const std::string& presetName, const QFont& base) {
  const QRectF& panel = L.panelRect;
  if (!paint_present(panel)) return {};
  const QFontMetricsF metrics(sized(base, 13));
  // A long name is capped at the panel's width less 16 on each side, 288 in a panel 320 wide; the
  // painter then elides it.
  const double w = std::min(metrics.horizontalAdvance(QString::fromStdString(HeskHeaderPresetLabel(presetName))) + 18.0,
                            std::max(panel.width() - 32, 0.0));
  return QRectF(QPointF(panel.right() - 16 - w, 30), QPointF(panel.right() - 16, 47));
}

// Whether a section's header shows as modified. Each of the 25 sliders belongs to exactly one
// section here, so a new slider must be added to a list or its change goes unmarked.
bool HeskSectionModified(const HeskDevelopState& s, int section) {
  const auto any = [&](std::initializer_list<int> sliders) {
    return std::any_of(sliders.begin(), sliders.end(), [&](int i) { return differs(s, i); });
  };
  switch (section) {
    case kHeskBasic: return any({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 24});
    case kHeskToneCurve: return HeskToneCurveOn(s.curve) || !s.preserveHighlights || !s.preserveColors;
    case kHeskDetail: return any({12, 13, 14, 15}) || s.denoise;
    case kHeskFilm: return any({11}) || s.printSimulation || s.cmykSimulation;
    // Slot 3's x and y, the global offset, compared exactly with 0. The same values also count in
    // Color Grading below, so moving the global wheel can mark both sections.
    case kHeskVectorscope: return s.wheels[3] != 0 || s.wheels[7] != 0;
    case kHeskHSLCurves: return hsl_on(s);
    // The lens switch is compared with the file's own default, not with off: turning it off in a
    // file that starts with it on counts as a change.
    case kHeskLensCorrections: return any({16, 17, 18}) || s.lensEnabled != s.lensDefault || !s.lensAuto;
    case kHeskEffects: return any({19, 20, 21, 22, 23});
    case kHeskColorGrading: return !wheels_neutral(s);
    // Preset 2, the free one, is the resting choice, so another preset marks the section even
    // while the crop still covers the full frame.
    case kHeskCrop: return !s.cropIsFullFrame() || s.cropPreset != 2;
    case kHeskLook: return !s.lutPath.empty() || !s.lutName.empty() || s.lutDomain != 0;
    default: return false;
  }
}

// The same question for a single reset box, by its button code. Codes 80 to 104 are the sliders in
// table order, so 92 asks for slider 12; an unknown code reads as unmodified.
bool HeskControlModified(const HeskDevelopState& s, int code) {
  if (code >= 80 && code < 105) return differs(s, code - 80);
  switch (code) {
    case 107: return !s.preserveHighlights;
    case 108: return !s.preserveColors;
    case 109: return s.printSimulation;
    case 110: return s.cmykSimulation;
    case 111: return s.denoise;
    // Unlike their sections, the wheels and, below, the HSL curves also count as modified when
    // they are switched off, so the reset box lights up for the switch alone.
    case 105: return !(wheels_neutral(s) && s.wheelsEnabled);
    case 106: return hsl_on(s) || !s.hslEnabled;
    case 112: return s.wheels[3] != 0 || s.wheels[7] != 0;
    case 113: return s.lensEnabled != s.lensDefault;
    case 114: return !s.lensAuto;
    case 115: return !s.cropIsFullFrame() || s.cropPreset != 2;
    default: return false;
  }
}

std::string HeskFormatAspect(float ratio) {
  // Written as a negation so that NaN is caught along with zero and negative ratios; each gives an
  // empty text.
  if (!(ratio > 0)) return {};
  static constexpr std::pair<int, int> kKnown[] = {{1, 1},  {3, 2},  {2, 3},   {4, 3},   {3, 4},  {16, 9},
                                                   {9, 16}, {5, 4},  {4, 5},   {7, 5},   {5, 7},  {65, 24},
                                                   {24, 65}, {16, 10}, {10, 16}, {3, 1}, {1, 3}};
  for (const auto& [w, h] : kKnown) {
    const float r = float(w) / float(h);
    // A ratio within 0.4% of a known one takes its name, which absorbs a few odd pixels. 1.504 is
    // 0.004 from 3:2, under the allowed 0.006, and reads "3:2"; 1.51 is too far from it and falls
    // through to the decimal form.
    if (std::abs(ratio - r) <= 0.004f * r) return std::to_string(w) + ":" + std::to_string(h);
  }
  return platform::format_fixed(ratio, 2) + ":1";
}

// The order is that of cropPreset in the develop state. A number outside 0 to 8 gives an empty
// string, not a null pointer, so callers can pass the result straight on.
const char* HeskCropPresetName(int preset) {
  static constexpr const char* kNames[9] = {"Used by Camera", "Original", "Custom", "1:1", "4:5",
                                            "5:7",            "2:3",      "4:3",    "16:9"};
  return preset >= 0 && preset < 9 ? kNames[preset] : "";
}

// An index outside the eight names reads as "off".
const char* HeskSeparationDebugName(int index) {
  static constexpr const char* kNames[8] = {"off",     "C plate",        "M plate",            "Y plate",
                                            "K plate", "sum C\u00B7M", "sum C\u00B7M\u00B7Y", "full sum"};
  return kNames[index >= 0 && index < 8 ? index : 0];
}

// Lists the footer buttons that are laid out, with their labels, codes and whether they can be
// pressed. Those without a rectangle are dropped, so callers should go by the code and not by the
// position.
std::vector<HeskFooterButton> HeskFooterButtons(const HeskRawLayout& L, const HeskPanelPaintState& state) {
  // The saves need a picture and no save already running. Reset all, Cancel and Save are not tied
  // to this.
  const bool saves = !state.saving && state.displayImage;
  const char* saveTiff = state.saving ? "Saving\u2026" : "Save TIFF";
  const HeskFooterButton all[] = {
      {L.resetAllButton, "Reset all", 1, false, true},
      {L.saveTiffButton, saveTiff, 2, false, saves},
      {L.saveHdrButton, "Save HDR", 6, false, saves},
      {L.saveAliasButton, "Save Alias", 29, false, saves && state.saveAliasAnswered},
      {L.cancelButton, "Cancel", 30, false, true},
      {L.saveButton, "Save", 3, true, true},
      {L.saveTiffSrgbButton, state.saving ? "Saving\u2026" : "Save TIFF sRGB", 0, false, saves},
  };
  std::vector<HeskFooterButton> shown;
  for (const HeskFooterButton& b : all)
    if (paint_present(b.rect)) shown.push_back(b);
  return shown;
}

// Paints the whole panel, or nothing when there is no develop state or no panel rectangle. The
// painter's state is saved first and restored at the end, so the caller's clip, font and pen
// survive.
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
  // Cutting in the middle keeps the end of a file name, and with it the extension. The header's
  // heights of 24, 42 and 55 are fixed positions on the canvas, not offsets from the panel's top.
  text(g, g.fontMetrics().elidedText(QString::fromStdString(state.title), Qt::ElideMiddle, int(panel.width() - 32)),
       title, kPaintText, false, panel.left() + 16, 24);
  header_tools(g, L, state);
  {
    // The preset label opens the preset menu like the Look section's button.
    const QFont headerFont = sized(base, 13);
    // Set before measuring: the painter's metrics still belong to the previous font until then.
    g.setFont(headerFont);
    const QString preset = QString::fromStdString(HeskHeaderPresetLabel(state.presetName));
    const QRectF r = HeskHeaderPresetRect(L, state.presetName, base);
    const QColor colour =
        state.pressedButton == 20 ? kPaintText : state.presetName.empty() ? kPaintSecondary : kPaintAccent;
    const QString shown = g.fontMetrics().elidedText(preset, Qt::ElideRight, int(std::max(r.width() - 10, 0.0)));
    text(g, shown, headerFont, colour, false, r.left(), 42);
    // The triangle follows the text as shown, after any cutting, so it stays next to the label.
    const double t = r.left() + g.fontMetrics().horizontalAdvance(shown) + 5;
    QPainterPath triangle;
    triangle.moveTo(t, 39), triangle.lineTo(t + 7, 39), triangle.lineTo(t + 3.5, 43.5);
    triangle.closeSubpath();
    g.fillPath(triangle, colour);
  }
  g.fillRect(QRectF(panel.left(), 55, panel.width(), 1), kPaintSeparator);
  // Just the dark ground of the scope is painted here.
  if (paint_present(L.scopeRect)) {
    g.setPen(Qt::NoPen);
    g.setBrush(QColor(0x0A, 0x0A, 0x0B));
    g.drawRoundedRect(L.scopeRect, 4, 4);
  }

  // From here to the matching restore everything is held to the viewport, so scrolled rows cannot
  // cover the header or the footer.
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
  // The row names and the fields are crossed: "Film simulation" shows printSimulation and "Print
  // simulation" shows cmykSimulation. The develop controls use the same pairing for codes 9 and
  // 11.
  check_row(g, L.filmSimulationBox, "Film simulation", s.printSimulation, label);
  check_row(g, L.printSimulationBox, "Print simulation", s.cmykSimulation, label);
  check_row(g, L.denoiseBox, "Denoise", s.denoise, label);
  const QRectF& V = L.viewportRect;
  colour_wheels(g, L, s, label);
  hsl_graphs(g, L, s, state, caption);
  if (visible(L.hslPaletteRow, V))
    text(g, "Open HSL curves palette\u2026", caption, state.pressedButton == 22 ? kPaintText : kPaintSecondary, false,
         L.hslPaletteRow.left() + 16, baseline(L.hslPaletteRow, caption.pixelSize()));
  if (visible(L.lensEnableRow, V)) check_row(g, L.lensEnableBox, "Enable Profile Corrections", s.lensEnabled, label);
  if (visible(L.lensProfileRow, V)) {
    QString value = state.lensDisplay.empty() ? QString("No profile \u2014 choose\u2026")
                                              : QString::fromStdString(state.lensDisplay);
    // Later lines override earlier ones: a profile picked by hand gets the prefix, and a running
    // lookup replaces the whole text as long as the correction is on.
    if (!state.lensDisplay.empty() && !s.lensAuto) value = "Manual: " + value;
    if (state.lensBusy && s.lensEnabled) value = "Looking up the lens profile\u2026";
    value_button(g, L.lensProfileButton, value, caption, 18, 9, !state.lensDisplay.empty() && s.lensEnabled,
                 s.lensEnabled && !state.lensDisplay.empty() ? kPaintText : kPaintSecondary, false);
  }
  if (visible(L.cropButton, V)) {
    // In crop mode the same button, with the same code, becomes the highlighted "Apply Crop".
    button(g, L.cropButton, state.cropMode ? "Apply Crop" : "Crop", caption, state.pressedButton == 56, state.cropMode);
    button(g, L.swapButton, "Swap", caption, state.pressedButton == 55);
  }
  if (visible(L.aspectCaption, V)) {
    const std::string aspect = state.cameraAspect > 0 ? HeskFormatAspect(state.cameraAspect) : "full frame";
    text(g, QString::fromStdString("Aspect \u00B7 camera: " + aspect), caption, kPaintSecondary, false,
         L.aspectCaption.left(), L.aspectCaption.bottom() - 3);
  }
  for (int k = 0; k < 9; ++k) {
    const QRectF r = L.cropPresetButtons[std::size_t(k)];
    if (!visible(r, V)) continue;
    // The selection comes from the panel's own state, whereas the header's modified mark reads the
    // preset in the develop state; the two need to be kept in step.
    const bool selected = k == state.cropPreset;
    g.setPen(Qt::NoPen);
    g.setBrush(state.pressedButton == 46 + k ? kPaintPressed : kPaintSeparator);
    g.drawRoundedRect(r, 5, 5);
    if (selected) {
      g.setBrush(Qt::NoBrush);
      g.setPen(QPen(kPaintAccent, 1));
      g.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
    }
    // A long name takes a smaller size before it is cut.
    const double room = std::max(r.width() - 6, 0.0);
    QFont font = caption;
    g.setFont(font);
    // Tries 11, 10, 9 and then 8 pixels, stopping at the first size that fits. What is still too
    // wide at 8 is elided below.
    for (int px = caption.pixelSize(); px > 8 && g.fontMetrics().horizontalAdvance(HeskCropPresetName(k)) > room;) {
      --px;
      font = sized(base, px);
      g.setFont(font);
    }
    const QString name = g.fontMetrics().elidedText(HeskCropPresetName(k), Qt::ElideRight, int(room));
    text(g, name, font, selected ? kPaintAccent : kPaintText, false,
         r.center().x() - g.fontMetrics().horizontalAdvance(name) / 2.0, baseline(r, font.pixelSize()));
  }
  if (visible(L.separationDebugRow, V)) {
    const int d = state.cmykDebug >= 0 && state.cmykDebug < 8 ? state.cmykDebug : 0;
    text(g, QString("Separation debug: ") + QString::fromUtf8(HeskSeparationDebugName(d)), caption,
         d == 0 ? kPaintSecondary : kPaintAccent, false, L.separationDebugRow.left() + 16,
         baseline(L.separationDebugRow, caption.pixelSize()));
  }
  // The Look rows name their state.
  if (paint_present(L.presetButton) && L.presetButton.bottom() >= V.top() && L.presetCaption.top() <= V.bottom()) {
    text(g, "Preset", caption, kPaintSecondary, false, L.presetCaption.left(), L.presetCaption.bottom());
    const bool named = !state.presetName.empty();
    value_button(g, L.presetButton, named ? QString::fromStdString(state.presetName) : QString("None"), label, 20, 10,
                 named, kPaintText, true);
  }
  // The test reaches from the caption's top to the button's bottom, because the caption lies above
  // its button and must stay while either part is in view. The profile and plug-in rows do the
  // same.
  if (paint_present(L.lutButton) && L.lutButton.bottom() >= V.top() && L.lutCaption.top() <= V.bottom()) {
    text(g, "LUT (Alt-click removes)", caption, kPaintSecondary, false, L.lutCaption.left(), L.lutCaption.bottom());
    const bool named = !s.lutName.empty() || !s.lutPath.empty();
    const QString shown = QString::fromStdString(s.lutName.empty() ? s.lutPath : s.lutName);
    value_button(g, L.lutButton, named ? shown : QString("None"), label, 20, 10, named, kPaintText, true);
    // Lit when a table has really loaded and is switched on. A table that was asked for but has no
    // resolved path still shows its name, with the power sign grey.
    power_button(g, L.lutPower, !s.lutResolvedPath.empty() && s.lutEnabled);
  }
  if (paint_present(L.profileButton) && L.profileButton.bottom() >= V.top() && L.profileCaption.top() <= V.bottom())
    profile_row(g, L, state, label, caption);
  if (visible(L.lutDomainRow, V)) {
    static constexpr const char* kDomains[] = {"sRGB", "Linear", "Log", "ACEScct"};
    // The clamp keeps a stored number outside 0 to 3 from indexing past the four names.
    text(g, QString("LUT domain: ") + kDomains[std::clamp(s.lutDomain, 0, 3)], caption,
         s.lutDomain == 0 ? kPaintSecondary : kPaintAccent, false, L.lutDomainRow.left() + 16,
         baseline(L.lutDomainRow, caption.pixelSize()));
  }
  const HeskPanelPaintState::OFX& ofx = state.ofx;
  const bool plugin = !ofx.identifier.empty();
  if (paint_present(L.ofxButton) && L.ofxButton.bottom() >= V.top() && L.ofxCaption.top() <= V.bottom()) {
    text(g, "OpenFX (Alt-click removes)", caption, kPaintSecondary, false, L.ofxCaption.left(),
         L.ofxCaption.bottom());
    // Without anybody offering plug-ins the chooser is drawn disabled.
    value_button(g, L.ofxButton, QString::fromStdString(HeskOFXRowText(ofx)), label, 20, 10, plugin,
                 plugin && ofx.enabled ? kPaintText : kPaintSecondary, ofx.choosable || plugin);
    power_button(g, L.ofxPower, plugin && ofx.enabled);
    params_button(g, L.ofxParamsButton, state.pressedButton == 16, plugin);
  }
  if (visible(L.ofxParamsRow, V))
    text(g, QString::fromStdString(HeskOFXParamsRowText(ofx)), caption,
         plugin && ofx.paramsEditable ? kPaintAccent : kPaintSecondary, false, L.ofxParamsRow.left() + 16,
         baseline(L.ofxParamsRow, caption.pixelSize()));
  for (int k = 0; k < kHeskPanelSections; ++k) {
    // The vectorscope's header does not scroll with the others, so it is drawn after the viewport
    // clip is gone.
    if (k == kHeskVectorscope) continue;
    const QRectF& header = L.sectionHeaders[std::size_t(k)];
    if (!paint_present(header)) continue;
    // The plug-in is held in the paint state and not in the develop values, so it has to be added
    // to the Look section's answer here.
    const bool modified = HeskSectionModified(s, k) || (k == kHeskLook && !state.ofx.identifier.empty());
    const bool eye = paint_present(L.sectionEyes[std::size_t(k)]);
    // Header codes are 60 plus the section's index and eye codes 32 plus it. Reordering the
    // sections therefore shifts these codes, and the fixed 66 and 38 of the vectorscope below must
    // follow.
    section_header(g, header, HeskPanelSectionName(k), L.sectionOpen[std::size_t(k)], state.pressedButton == 60 + k,
                   sectionFont, modified, eye ? 22 : 0);
    if (eye)
      eye_icon(g, L.sectionEyes[std::size_t(k)], eye_open(s, state, k), state.pressedButton == 32 + k, modified);
  }
  for (int code = 80; code <= 115; ++code)
    if (code != 112) reset_icon(g, HeskControlRect(L, code), HeskControlModified(s, code), state.pressedButton == code);
  for (int k = 0; k < kHeskPanelSections; ++k)
    if (k != kHeskLensCorrections && k != kHeskCrop && paint_present(L.sectionBodies[std::size_t(k)]) &&
        !eye_open(s, state, k))
      g.fillRect(L.sectionBodies[std::size_t(k)], kPaintVeil);
  g.restore();

  // Outside the viewport clip now. This header also holds the reset box of the global offset, code
  // 112, which the loop above leaves out.
  if (paint_present(L.sectionHeaders[kHeskVectorscope])) {
    const QRectF header = L.sectionHeaders[kHeskVectorscope];
    const bool modified = HeskSectionModified(s, kHeskVectorscope);
    const bool eye = paint_present(L.sectionEyes[kHeskVectorscope]);
    section_header(g, header, "Vectorscope", L.sectionOpen[kHeskVectorscope], state.pressedButton == 66, sectionFont,
                   modified, eye ? 22 : 0);
    if (eye) eye_icon(g, L.sectionEyes[kHeskVectorscope], state.scopeEyeOpen, state.pressedButton == 38, modified);
    reset_icon(g, L.globalGradeReset, modified, state.pressedButton == 112);
    // A closed section has no body beneath it, so a line closes the header off.
    if (!L.sectionOpen[kHeskVectorscope])
      g.fillRect(QRectF(header.left(), header.bottom() - 1, header.width(), 1), kPaintSeparator);
  }
  if (paint_present(L.scrollThumb)) {
    const bool pressed = state.pressedButton == 59;
    // While dragged, the scroll thumb is wider by 1 on each side and more opaque.
    const QRectF thumb = pressed ? L.scrollThumb.adjusted(-1, 0, 1, 0) : L.scrollThumb;
    g.setPen(Qt::NoPen);
    g.setBrush(pressed ? QColor(0x8C, 0x8C, 0x8C, 0xE6) : QColor(0x8C, 0x8C, 0x8C, 0x8C));
    g.drawRoundedRect(thumb, thumb.width() / 2, thumb.width() / 2);
  }
  // Painted after the rows on its own solid ground.
  if (paint_present(L.footerRect)) {
    g.fillRect(L.footerRect, kPaintPanel);
    g.fillRect(QRectF(panel.left(), L.footerRect.top(), panel.width(), 1), kPaintSeparator);
    for (const HeskFooterButton& b : HeskFooterButtons(L, state))
      button(g, b.rect, b.label, footer, b.code != 0 && state.pressedButton == b.code, b.primary, b.enabled);
  }
  // Drawn last so that the open list lies over the rows and the footer it may overlap.
  profile_dropdown(g, state, caption);
  g.restore();
}

}  // namespace brenlow
