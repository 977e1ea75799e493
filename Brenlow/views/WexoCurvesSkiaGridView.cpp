/*
 * Draws a tone curve over a histogram and grid, and turns mouse gestures into requests to edit it.
 * setKnots hands in the knots and the 256-entry table; the curve is drawn from the table, which is
 * not worked out from the knots here. Mouse events pass through mouseDownAt, mouseDraggedAt and
 * mouseUpAt, which report edits by callback and leave the stored knots and table alone, so a
 * change shows once setKnots is called again. A pencil stroke is collected in its own copy of the
 * table. Painting and hit testing share gridRect and positionOf, which keeps them aligned.
 */
#include "Brenlow/views/WexoCurvesSkiaGridView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>

#include <algorithm>
#include <cmath>
#include <limits>

#include "Brenlow/views/panel_appearance.h"

namespace brenlow {

namespace {

// Clamps before narrowing, because a bare cast would wrap: 300 becomes 255 here, not 44.
std::uint8_t level(std::int64_t value) { return static_cast<std::uint8_t>(std::clamp<std::int64_t>(value, 0, 255)); }

// Nearest, halves away from zero; far beyond the grid reads as the int64 ends.
std::int64_t roundLevel(double value) {
  // NaN fails to equal itself and reads as 0. The limits below sit just inside the int64 range,
  // since casting a double beyond it is undefined.
  if (!(value == value)) return 0;
  double r = std::round(value);
  if (r >= 9.2e18) return std::numeric_limits<std::int64_t>::max();
  if (r <= -9.2e18) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(r);
}


// Only builds the path; the caller sets colour and width and strokes it. An entry's index is its
// input level and its value the output level.
void polyline(cairo_t* cr, const WexoCurvesSkiaGridView& view, const std::vector<std::uint8_t>& values) {
  for (std::size_t i = 0; i < values.size(); ++i) {
    double x = 0, y = 0;
    view.positionOf(static_cast<std::int64_t>(i), values[i], &x, &y);
    if (i == 0) cairo_move_to(cr, x, y);
    else cairo_line_to(cr, x, y);
  }
}

}  // namespace

WexoCurvesSkiaGridView::WexoCurvesSkiaGridView(QWidget* parent) : QWidget(parent), table_(256) {
  // Until setKnots is called, output equals input and the curve is the plain diagonal.
  for (int i = 0; i < 256; ++i) table_[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
  setMouseTracking(true);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

// Copies everything, so the caller's vectors need not outlive the call. Drag and pencil state are
// left alone, which lets the owner call this from inside an edit callback while the gesture goes
// on.
void WexoCurvesSkiaGridView::setKnots(const std::vector<std::int64_t>& xs, const std::vector<std::int64_t>& ys,
                                      const std::vector<std::int64_t>& table, const std::vector<std::int64_t>& before,
                                      const std::vector<std::uint64_t>& histogram, std::int64_t selectedKnot,
                                      std::int64_t tool) {
  // If the lists differ in length, the surplus coordinates are dropped.
  std::size_t pairs = std::min(xs.size(), ys.size());
  kx_.resize(pairs);
  ky_.resize(pairs);
  for (std::size_t i = 0; i < pairs; ++i) {
    kx_[i] = level(xs[i]);
    ky_[i] = level(ys[i]);
  }
  // A short table is completed with output equal to input, so table_ keeps 256 entries and
  // pencilSample can index a copy of it by level.
  for (std::size_t i = 0; i < 256; ++i) table_[i] = i < table.size() ? level(table[i]) : static_cast<std::uint8_t>(i);
  before_.clear();
  // A table of any other length counts as no earlier curve, and none is drawn.
  if (before.size() == 256) {
    before_.resize(256);
    for (std::size_t i = 0; i < 256; ++i) before_[i] = level(before[i]);
  }
  hist_.clear();
  // An empty histogram leaves hist_ empty and paints no bars. A short one is padded with zeros,
  // and counts too big for 32 bits are capped.
  if (!histogram.empty()) {
    hist_.assign(256, 0);
    for (std::size_t i = 0; i < std::min<std::size_t>(histogram.size(), 256); ++i) {
      hist_[i] = static_cast<std::uint32_t>(std::min<std::uint64_t>(histogram[i], 0xFFFFFFFFu));
    }
  }
  selected_ = selectedKnot;
  tool_ = tool;
  update();
}

// The value is stored as given; gridRect and paintGrid read it as at least 1, so -5 acts as 1.
void WexoCurvesSkiaGridView::setRampThickness(double value) {
  if (value != rampThickness_) {
    rampThickness_ = value;
    update();
  }
}
void WexoCurvesSkiaGridView::setRampGap(double value) {
  if (value != rampGap_) {
    rampGap_ = value;
    update();
  }
}
void WexoCurvesSkiaGridView::setKnotSide(double value) {
  if (value != knotSide_) {
    knotSide_ = value;
    update();
  }
}
void WexoCurvesSkiaGridView::setClassicGrid(bool value) {
  if (value != classicGrid_) {
    classicGrid_ = value;
    update();
  }
}
void WexoCurvesSkiaGridView::setRulerTicksHidden(bool value) {
  if (value != rulerTicksHidden_) {
    rulerTicksHidden_ = value;
    update();
  }
}
void WexoCurvesSkiaGridView::setOutputRampHidden(bool value) {
  if (value != outputRampHidden_) {
    outputRampHidden_ = value;
    update();
  }
}
void WexoCurvesSkiaGridView::setReadoutText(const std::string& text) {
  if (text != readoutText_) {
    readoutText_ = text;
    update();
  }
}

double WexoCurvesSkiaGridView::backingScale() const { return widget_backing_scale(*this); }

// Leaves a margin of 9 on the outside, with room for the ramps on the left and below. In a 300 by
// 300 widget with thickness 10 and gap 4, x is 23 and both sides are 300 - 9 - 23 = 268. Hiding
// the output ramp moves the left edge back to 9. The minimum of 8 keeps the divisions in levelsAt
// away from zero.
PanelRect WexoCurvesSkiaGridView::gridRect() const {
  double t = std::max(rampThickness_, 1.0), g = std::max(rampGap_, 0.0);
  double W = width(), H = height();
  double x = outputRampHidden_ ? 9 : 9 + t + g;
  return {x, 9, std::max(W - 9 - x, 8.0), std::max(H - 9 - t - g - 9, 8.0)};
}

// Widget y grows downwards, so output 0 lies on the bottom edge and 255 on the top.
void WexoCurvesSkiaGridView::positionOf(std::int64_t input, std::int64_t output, double* x, double* y) const {
  PanelRect g = gridRect();
  *x = g.x + static_cast<double>(input) / 255 * g.w;
  *y = g.y + g.h - static_cast<double>(output) / 255 * g.h;
}

// The inverse of positionOf. Output is clamped but input is not: mouseDownAt and hoverAt need to
// see that a point lies left or right of the grid.
void WexoCurvesSkiaGridView::levelsAt(double x, double y, std::int64_t* input, std::int64_t* output) const {
  PanelRect g = gridRect();
  *input = roundLevel((x - g.x) / g.w * 255);
  *output = std::clamp<std::int64_t>(roundLevel((g.y + g.h - y) / g.h * 255), 0, 255);
}

std::int64_t WexoCurvesSkiaGridView::knotIndexAt(double x, double y) const {
  std::int64_t best = -1;
  // A knot is caught within 10 pixels. On equal distance the later knot wins, which is also the
  // one painted on top.
  double bestDistance = 10;
  for (std::size_t i = 0; i < kx_.size(); ++i) {
    double kx = 0, ky = 0;
    positionOf(kx_[i], ky_[i], &kx, &ky);
    double d = std::hypot(kx - x, ky - y);
    if (d <= bestDistance) {
      bestDistance = d;
      best = static_cast<std::int64_t>(i);
    }
  }
  return best;
}

bool WexoCurvesSkiaGridView::pointInsideRemovalRim(double x, double y) const {
  PanelRect g = gridRect();
  return x >= g.x - 16 && x <= g.right() + 16 && y >= g.y - 16 && y <= g.bottom() + 16;
}

// Starts one gesture. onBeginEdit comes before the first change and is not repeated while
// dragging, so a whole drag belongs to one edit.
void WexoCurvesSkiaGridView::mouseDownAt(const ListPointer& p) {
  std::int64_t input = 0, output = 0;
  levelsAt(p.x, p.y, &input, &output);
  // Tested before the click count, so with the pencil a double-click simply starts another stroke.
  // The stroke begins from the current table, and columns it does not cross keep their values.
  if (tool_ == 1) {
    if (onBeginEdit) onBeginEdit();
    pencilActive_ = true;
    pencil_ = table_;
    pencilHasLast_ = false;
    pencilSample(input, output);
    return;
  }
  std::int64_t knot = knotIndexAt(p.x, p.y);
  auto count = static_cast<std::int64_t>(kx_.size());
  if (p.clickCount == 2) {
    dragSuppressed_ = true;
    if (knot >= 0) {
      if (onBeginEdit) onBeginEdit();
      if (onRemove) onRemove(knot);
    }
    return;
  }
  if (p.command) {
    dragSuppressed_ = true;
    // The end knots are left out: of five knots, only indexes 1 to 3 can go this way.
    if (knot > 0 && knot < count - 1) {
      if (onBeginEdit) onBeginEdit();
      if (onRemove) onRemove(knot);
    }
    return;
  }
  if (knot >= 0) {
    if (onBeginEdit) onBeginEdit();
    dragIndex_ = knot;
    if (onSelect) onSelect(knot);
    return;
  }
  // Presses up to four levels beyond either side still add a knot. The index returned by onAdd
  // becomes the dragged one, so the new knot can be moved in the same press.
  if (input >= -4 && input <= 259) {
    if (onBeginEdit) onBeginEdit();
    dragIndex_ = onAdd ? onAdd(input, output) : -1;
  }
}

void WexoCurvesSkiaGridView::mouseDraggedAt(const ListPointer& p) {
  std::int64_t input = 0, output = 0;
  levelsAt(p.x, p.y, &input, &output);
  if (tool_ == 1) {
    if (pencilActive_) pencilSample(input, output);
    return;
  }
  if (dragSuppressed_) return;
  bool inside = pointInsideRemovalRim(p.x, p.y);
  auto count = static_cast<std::int64_t>(kx_.size());
  if (!dragRemoved_ && dragIndex_ >= 0) {
    // End knots keep moving however far the pointer strays; an inner knot does so only within the
    // rim of 16 pixels around the grid.
    if (dragIndex_ == 0 || dragIndex_ == count - 1 || inside) {
      // The knot's index may change as it moves, so the one onMove returns is used for the next
      // step. A negative index ends the dragging.
      std::int64_t moved = onMove ? onMove(dragIndex_, input, output) : dragIndex_;
      dragIndex_ = moved;
    } else {
      // Outside the rim the knot is removed, but the gesture stays alive: dragRemoved_ lets the
      // branch below add it again when the pointer returns.
      std::int64_t old = dragIndex_;
      dragRemoved_ = true;
      dragIndex_ = -1;
      if (onRemove) onRemove(old);
    }
  } else if (dragRemoved_ && inside) {
    dragRemoved_ = false;
    dragIndex_ = onAdd ? onAdd(input, output) : -1;
  }
}

void WexoCurvesSkiaGridView::mouseUpAt(const ListPointer&) {
  // The finished table is sent once more on release, before the stroke's copy is dropped.
  if (tool_ == 1 && pencilActive_) {
    if (onPencil) onPencil(pencil_);
    pencilActive_ = false;
    pencilHasLast_ = false;
    pencil_.clear();
  }
  dragIndex_ = -1;
  dragRemoved_ = false;
  dragSuppressed_ = false;
}

void WexoCurvesSkiaGridView::pencilSample(std::int64_t input, std::int64_t output) {
  if (!pencilActive_) return;
  auto x = static_cast<std::int32_t>(std::clamp<std::int64_t>(input, 0, 255));
  // Fast movement skips columns, so those between two samples are filled along a straight line.
  // From (10, 100) to (14, 120), columns 11 to 14 get 105, 110, 115 and 120. It runs in either
  // direction, and a sample in the same column takes the other branch, which avoids dividing by
  // zero.
  if (pencilHasLast_ && x != pencilLastX_) {
    int d = x > pencilLastX_ ? 1 : -1;
    for (std::int32_t i = pencilLastX_ + d;; i += d) {
      double value = pencilLastY_ + static_cast<double>(output - pencilLastY_) * (i - pencilLastX_) / (x - pencilLastX_);
      pencil_[static_cast<std::size_t>(i)] = level(roundLevel(value));
      if (i == x) break;
    }
  } else {
    pencil_[static_cast<std::size_t>(x)] = level(output);
  }
  pencilLastX_ = x;
  pencilLastY_ = static_cast<std::int32_t>(std::clamp<std::int64_t>(output, INT32_MIN, INT32_MAX));
  pencilHasLast_ = true;
  if (onPencil) onPencil(pencil_);
}

void WexoCurvesSkiaGridView::hoverAt(double x, double y) {
  if (!onHover) return;
  std::int64_t input = 0, output = 0;
  levelsAt(x, y, &input, &output);
  // Beyond the sides there is no table entry to read, so the hover is reported as not valid.
  if (input < 0 || input > 255 || table_.size() != 256) onHover(0, 0, false);
  else onHover(input, table_[static_cast<std::size_t>(input)], true);
}

void WexoCurvesSkiaGridView::hoverLeft() {
  if (onHover) onHover(0, 0, false);
}

// Paints from back to front: histogram, grid, curves, knots, then the frame and ramps. A later
// step covers an earlier one, so the order matters.
void WexoCurvesSkiaGridView::paintGrid(cairo_t* cr, const PanelColours&) const {
  PanelRect g = gridRect();
  double t = std::max(rampThickness_, 1.0), gap = std::max(rampGap_, 0.0);
  fill_rect(cr, g, 0xFF383838);
  if (hist_.size() == 256) {
    std::uint64_t sum = 0, peak = 0, nonZero = 0;
    for (std::uint32_t bin : hist_) {
      sum += bin;
      peak = std::max<std::uint64_t>(peak, bin);
      if (bin != 0) ++nonZero;
    }
    double B = std::max(std::round(g.h), 2.0) - 2;
    if (nonZero > 0 && peak > 0 && B > 0) {
      // Bars are scaled to four times the mean of the non-empty bins, or to the peak if lower, so
      // one spike does not flatten the rest. Nine bins of 10 and one of 910 give 4 * 1000 / 10 =
      // 400: the spike fills the full height, and with B at 266 the others are 7 high.
      double clip = static_cast<double>(std::min<std::uint64_t>(4 * sum / nonZero, peak));
      cairo_save(cr);
      cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
      for (std::size_t i = 0; i < 256; ++i) {
        if (hist_[i] == 0) continue;
        double height = hist_[i] > clip ? B : std::max(1.0, std::round(hist_[i] / clip * B));
        // On a narrow grid the bars overlap. They are gathered into one path and filled once, so
        // the translucent colour does not build up.
        cairo_rectangle(cr, g.x + i * g.w / 256, g.bottom() - height, std::max(1.0, g.w / 256), height);
      }
      set_source_argb(cr, 0x29FFFFFF);
      cairo_fill(cr);
      cairo_restore(cr);
    }
  }
  auto gridLine = [&](double fx, double fy0, double fy1, bool vertical, Argb colour) {
    if (vertical) stroke_line(cr, g.x + fx * g.w, g.y + fy0 * g.h, g.x + fx * g.w, g.y + fy1 * g.h, 1, colour, false);
    else stroke_line(cr, g.x + fy0 * g.w, g.y + fx * g.h, g.x + fy1 * g.w, g.y + fx * g.h, 1, colour, false);
  };
  if (classicGrid_) {
    cairo_save(cr);
    double dash[] = {2, 2};
    cairo_set_dash(cr, dash, 2, 0);
    for (double f : {0.25, 0.5, 0.75}) {
      gridLine(f, 0, 1, true, 0x5CFFFFFF);
      gridLine(f, 0, 1, false, 0x5CFFFFFF);
    }
    cairo_restore(cr);
  } else {
    for (double f : {0.125, 0.375, 0.625, 0.875}) {
      gridLine(f, 0, 1, true, 0x2E000000);
      gridLine(f, 0, 1, false, 0x2E000000);
    }
    for (double f : {0.0, 0.25, 0.5, 0.75, 1.0}) {
      gridLine(f, 0, 1, true, 0x5C000000);
      gridLine(f, 0, 1, false, 0x5C000000);
    }
  }
  if (!rulerTicksHidden_) {
    for (int k = 0; k <= 20; ++k) {
      // Rounds to the nearest level in integers: k = 1 gives 13, k = 10 gives 128 and k = 20 gives
      // 255. Ticks are longest at the ends and middle, and shortest at odd k.
      int lv = (255 * k + 10) / 20;
      double length = k % 10 == 0 ? 5 : k % 2 == 1 ? 1 : 3;
      double x = 0, y = 0;
      positionOf(lv, lv, &x, &y);
      stroke_line(cr, g.x - 2 - length, y, g.x - 2, y, 1, 0x5CFFFFFF, false);
      stroke_line(cr, x, g.bottom() + 2, x, g.bottom() + 2 + length, 1, 0x5CFFFFFF, false);
    }
  }
  cairo_save(cr);
  double diagonalDash[] = {3, 3};
  cairo_set_dash(cr, diagonalDash, 2, 0);
  stroke_line(cr, g.x, g.bottom(), g.right(), g.y, 1, 0x38FFFFFF);
  cairo_restore(cr);
  if (before_.size() == 256 && before_ != table_) {
    // An earlier curve with output equal to input would lie on the dashed diagonal, so it is not
    // drawn.
    bool identity = true;
    for (std::size_t i = 0; i < 256 && identity; ++i) identity = before_[i] == i;
    if (!identity) {
      cairo_save(cr);
      double dash[] = {5, 4};
      cairo_set_dash(cr, dash, 2, 0);
      polyline(cr, *this, before_);
      set_source_argb(cr, 0xAAFFC878);
      cairo_set_line_width(cr, 1.5);
      cairo_stroke(cr);
      cairo_restore(cr);
    }
  }
  cairo_save(cr);
  polyline(cr, *this, table_);
  set_source_argb(cr, 0xEBFFFFFF);
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
  cairo_restore(cr);
  // The index comes from onMove or onAdd and may run ahead of the stored knots until setKnots is
  // called, hence the range check.
  if (tool_ == 0 && dragIndex_ >= 0 && dragIndex_ < static_cast<std::int64_t>(kx_.size()) && !dragRemoved_) {
    double x = 0, y = 0;
    positionOf(kx_[static_cast<std::size_t>(dragIndex_)], ky_[static_cast<std::size_t>(dragIndex_)], &x, &y);
    stroke_line(cr, x, g.y, x, g.bottom(), 1, 0x8CFFFFFF);
    stroke_line(cr, g.x, y, g.right(), y, 1, 0x8CFFFFFF);
  }
  double side = std::max(knotSide_, 2.0);
  for (std::size_t i = 0; i < kx_.size(); ++i) {
    double x = 0, y = 0;
    positionOf(kx_[i], ky_[i], &x, &y);
    PanelRect square{x - side / 2, y - side / 2, side, side};
    fill_rect(cr, square, static_cast<std::int64_t>(i) == selected_ ? 0xFFFFFFFF : 0xFF383838, true);
    cairo_save(cr);
    cairo_rectangle(cr, square.x, square.y, square.w, square.h);
    set_source_argb(cr, 0xFFFFFFFF);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    cairo_restore(cr);
  }
  cairo_save(cr);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_rectangle(cr, g.x - 0.5, g.y - 0.5, g.w + 1, g.h + 1);
  set_source_argb(cr, 0x7AFFFFFF);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  cairo_restore(cr);
  auto ramp = [&](const PanelRect& area, bool vertical) {
    double length = vertical ? area.h : area.w;
    // About one step per pixel, but at least 32. Grey is taken at the middle of each step, so 32
    // steps run from 4 to 251. The vertical ramp is reversed to put white at the top.
    int n = std::max(32, static_cast<int>(std::ceil(length)));
    cairo_save(cr);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    for (int j = 0; j < n; ++j) {
      double m = (j + 0.5) / n;
      auto grey = static_cast<unsigned>(std::lround((vertical ? 1 - m : m) * 255));
      Argb colour = 0xFF000000u | (grey << 16) | (grey << 8) | grey;
      // The extra 0.01 makes neighbouring bands overlap slightly, so no gap opens at fractional
      // positions.
      PanelRect band = vertical ? PanelRect{area.x, area.y + j * length / n, area.w, length / n + 0.01}
                                : PanelRect{area.x + j * length / n, area.y, length / n + 0.01, area.h};
      fill_rect(cr, band, colour);
    }
    cairo_restore(cr);
  };
  double rampTop = g.bottom() + gap;
  ramp({g.x, rampTop, g.w, t}, false);
  if (!outputRampHidden_) ramp({9, g.y, t, g.h}, true);
  cairo_save(cr);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  set_source_argb(cr, 0x29FFFFFF);
  cairo_set_line_width(cr, 1);
  if (!outputRampHidden_) cairo_rectangle(cr, 9.5, g.y + 0.5, t - 1, g.h - 1);
  cairo_rectangle(cr, g.x + 0.5, rampTop + 0.5, g.w - 1, t - 1);
  cairo_stroke(cr);
  cairo_restore(cr);
  if (!readoutText_.empty()) {
    PanelFont font{11, PanelWeight::semibold, false};
    draw_text(cr, font, readoutText_, g.x + 8, g.y + 6 + panel_font_metrics(font).ascent, 0x9EFFFFFF);
  }
}

void WexoCurvesSkiaGridView::paintEvent(QPaintEvent*) {
  PanelSurface surface(width(), height(), backingScale());
  if (!surface.ok()) return;
  paintGrid(surface.cr(), panel_colours(*this));
  QPainter painter(this);
  present_panel_surface(painter, surface, QRectF(0, 0, width(), height()));
}

void WexoCurvesSkiaGridView::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) mouseDownAt(list_pointer_from(*event, 1));
}

// Qt sends this event in place of the second press, so the click count of 2 is supplied here.
void WexoCurvesSkiaGridView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) mouseDownAt(list_pointer_from(*event, 2));
}

void WexoCurvesSkiaGridView::mouseMoveEvent(QMouseEvent* event) {
  if (event->buttons() & Qt::LeftButton) {
    mouseDraggedAt(list_pointer_from(*event, 1));
    // The drag handlers change the state behind the crosshair without repainting, so the repaint
    // is asked for here.
    update();
  } else {
    hoverAt(event->position().x(), event->position().y());
  }
}

void WexoCurvesSkiaGridView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    mouseUpAt(list_pointer_from(*event, 1));
    update();
  }
}

void WexoCurvesSkiaGridView::leaveEvent(QEvent*) { hoverLeft(); }

void WexoCurvesSkiaGridView::changeEvent(QEvent* event) {
  if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) update();
  QWidget::changeEvent(event);
}

}  // namespace brenlow
