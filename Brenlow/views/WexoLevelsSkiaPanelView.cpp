/*
 * Lets the user set five levels by dragging handles or typing into boxes, over a histogram and a
 * grey ramp. Fields are numbered throughout: 0 black, 1 gray or gamma, 2 white, 3 low, 4 high, and
 * -1 in dragField_ or clipField_ means none. Gestures don't change the stored values; they go out
 * through onSetLevel or onSetGammaText, and the picture moves only when the owner answers with
 * setBlack. Drawing, hit testing and editor placement all use the same chain of rectangles, each
 * hung from the one above.
 */
#include "Brenlow/views/WexoLevelsSkiaPanelView.h"

#include <QGuiApplication>
#include <QMouseEvent>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "Brenlow/views/adjust_inline_editor.h"
#include "Brenlow/views/panel_appearance.h"

namespace brenlow {

namespace {

// Reads the number at the start of the text: "12px" gives 12, while text without one, or a number
// too large for the type, gives 0. The plus sign is skipped by hand because from_chars rejects it.
// The result is not limited to 0 to 255 here.
std::int64_t leading_level(const std::string& text) {
  std::int64_t value = 0;
  const char* begin = text.data();
  if (!text.empty() && text[0] == '+') ++begin;
  std::from_chars(begin, text.data() + text.size(), value);
  return value;
}

std::vector<std::uint32_t> bins_256(const std::vector<std::uint32_t>& values) {
  std::vector<std::uint32_t> out(256, 0);
  std::copy_n(values.begin(), std::min<std::size_t>(values.size(), 256), out.begin());
  return out;
}

// The bins are expected to be 256 long, as bins_256 makes them, since x divides by 255 to put the
// last one on the right edge. Heights are relative to this histogram's own peak, so two overlaid
// histograms both reach the top and their heights can't be compared as counts. Unfilled bins
// become separate vertical lines, filled ones a single closed shape.
void draw_levels_histogram(cairo_t* cr, const std::vector<std::uint32_t>& bins, Argb colour, bool filled,
                           const PanelRect& r) {
  if (bins.size() < 2) return;
  // The floor of 1 keeps an all-empty histogram from dividing by zero.
  const double peak = std::max<double>(1, *std::max_element(bins.begin(), bins.end()));
  if (!filled) {
    for (std::size_t i = 0; i < bins.size(); ++i) {
      if (bins[i] == 0) continue;
      const double x = r.x + i / 255.0 * r.w;
      stroke_line(cr, x, r.bottom(), x, r.bottom() - bins[i] / peak * r.h, 1, colour, false);
    }
    return;
  }
  cairo_save(cr);
  cairo_move_to(cr, r.x, r.bottom());
  for (std::size_t i = 0; i < bins.size(); ++i) cairo_line_to(cr, r.x + i / 255.0 * r.w, r.bottom() - bins[i] / peak * r.h);
  cairo_line_to(cr, r.right(), r.bottom());
  cairo_close_path(cr);
  set_source_argb(cr, colour);
  cairo_fill(cr);
  cairo_restore(cr);
}

void draw_handle(cairo_t* cr, const AdjPanelMetrics& m, double x, const PanelRect& track, double grey, double alpha) {
  cairo_save(cr);
  cairo_move_to(cr, x, track.y + m.handleOffset);
  cairo_line_to(cr, x + m.handleBase / 2, track.y + m.handleOffset + m.handleHeight);
  cairo_line_to(cr, x - m.handleBase / 2, track.y + m.handleOffset + m.handleHeight);
  cairo_close_path(cr);
  const auto g = static_cast<Argb>(std::lround(255 * grey));
  // Packs alpha and one grey into ARGB: alpha 0.78 becomes 199 and grey 1 becomes 255, giving
  // 0xC7FFFFFF.
  set_source_argb(cr, (static_cast<Argb>(std::lround(255 * alpha)) << 24) | (g << 16) | (g << 8) | g);
  cairo_fill_preserve(cr);
  set_source_argb(cr, 0xEB000000);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  cairo_restore(cr);
}

}  // namespace

WexoLevelsSkiaPanelView::WexoLevelsSkiaPanelView(QWidget* parent) : AdjChannelPanelView(parent) {
  makeEditor();
  // The target is looked up in editField_ when the commit arrives, not when editing began, so
  // editField_ must still name the edited field at that moment. Gamma travels as text because its
  // box holds decimals, not a level.
  editor_->onCommit = [this](const std::string& text) {
    if (editField_ == 1) {
      if (onSetGammaText) onSetGammaText(text);
    } else {
      commitField(editField_, leading_level(text));
    }
  };
  editor_->onStep = [this](int direction, bool shift, const std::string& text) {
    if (editField_ == 1) {
      const std::string next = steppedGammaText(text, direction, shift);
      if (onSetGammaText) onSetGammaText(next);
      return next;
    }
    // A step is applied at once and the limited number returned as text: "250" stepped up with
    // shift would be 260 and comes back as "255".
    const std::int64_t v = std::clamp<std::int64_t>(leading_level(text) + direction * (shift ? 10 : 1), 0, 255);
    commitField(editField_, v);
    return std::to_string(v);
  };
  setFocusPolicy(Qt::ClickFocus);
}

// Adds up the same stack that the rectangle methods below walk through, so a row or gap added
// there must be added here too or the panel gets the wrong height.
double WexoLevelsSkiaPanelView::contentHeight(bool compact, bool stripHidden) {
  const AdjPanelMetrics& m = AdjPanelMetrics::forSize(compact);
  return m.boxRow + m.trackGap + m.track() + m.levelsRamp + m.rampGap + m.boxRow + m.trackGap + m.track() +
         m.levelsHistogram + (stripHidden ? 0 : m.tabBand + m.gap);
}

// Insets both sides by half a handle so that handles at 0 and 255 stay fully inside the widget.
// The width never drops below 1, which keeps the divisions by it valid.
PanelRect WexoLevelsSkiaPanelView::plateColumn(double y, double h) const {
  const double inset = metrics().handleBase / 2;
  return {inset, y, std::max(1.0, width() - 2 * inset), h};
}

PanelRect WexoLevelsSkiaPanelView::histRect() const {
  return plateColumn(tabBandHeight() + (stripHidden_ ? 0 : metrics().gap), metrics().levelsHistogram);
}
PanelRect WexoLevelsSkiaPanelView::inputTrackRect() const { return plateColumn(histRect().bottom(), metrics().track()); }
PanelRect WexoLevelsSkiaPanelView::rampRect() const {
  const AdjPanelMetrics& m = metrics();
  return plateColumn(inputTrackRect().bottom() + m.trackGap + m.boxRow + m.rampGap, m.levelsRamp);
}
PanelRect WexoLevelsSkiaPanelView::outputTrackRect() const { return plateColumn(rampRect().bottom(), metrics().track()); }

// Fields 0 and 3 sit at the left edge, 2 and 4 at the right, and 1 in the middle; 3 and 4 use the
// lower row. The plate is fetched only for its horizontal extent, so its y and height are dummies.
PanelRect WexoLevelsSkiaPanelView::boxRectForField(int field) const {
  const AdjPanelMetrics& m = metrics();
  const double row = field >= 3 ? outputTrackRect().bottom() + m.trackGap : inputTrackRect().bottom() + m.trackGap;
  const PanelRect plate = plateColumn(0, 1);
  double x = plate.x;
  if (field == 1) x = (width() - m.levelsBox) / 2;
  if (field == 2 || field == 4) x = plate.right() - m.levelsBox;
  return {x, row, m.levelsBox, m.boxRow};
}

double WexoLevelsSkiaPanelView::handleXForValue(std::int64_t level) const {
  const PanelRect plate = plateColumn(0, 1);
  return plate.x + static_cast<double>(std::clamp<std::int64_t>(level, 0, 255)) / 255 * plate.w;
}

// The inverse of handleXForValue. With a plate starting at 6 and 510 wide, level 128 sits at 262,
// and (262 - 6) / 510 * 255 gives 128 again. Positions beyond the plate stick to 0 or 255, so a
// drag can leave the widget.
std::int64_t WexoLevelsSkiaPanelView::levelAtX(double x) const {
  const PanelRect plate = plateColumn(0, 1);
  const double w = std::max(plate.w, 1.0);
  return std::lround((std::clamp(x, plate.x, plate.x + w) - plate.x) / w * 255);
}

// Ties matter when handles overlap: white must be strictly nearer than both others and gray
// strictly nearer than black. With all three on one spot black is picked, and with gray and white
// together away from black, gray is.
int WexoLevelsSkiaPanelView::nearestInputFieldTo(double x) const {
  const double b = std::fabs(x - handleXForValue(black_)), g = std::fabs(x - handleXForValue(gray_)),
               w = std::fabs(x - handleXForValue(white_));
  if (w < b && w < g) return 2;
  if (g < b) return 1;
  return 0;
}

int WexoLevelsSkiaPanelView::nearestOutputFieldTo(double x) const {
  return std::fabs(x - handleXForValue(low_)) <= std::fabs(x - handleXForValue(high_)) ? 3 : 4;
}

// Unreadable text counts as 1. The result stays within 0.10 and 99.99: "1.00" steps up to "1.01",
// or to "1.10" with shift, and "0.15" stepped down with shift would be 0.05 and stops at "0.10".
std::string WexoLevelsSkiaPanelView::steppedGammaText(const std::string& text, int direction, bool shift) {
  double value = 1;
  std::from_chars(text.data(), text.data() + text.size(), value);
  // In hundredths, so steps land on the shown digits.
  const long hundredths = std::clamp(std::lround(value * 100) + direction * (shift ? 10 : 1), 10L, 9999L);
  char out[16];
  std::snprintf(out, sizeof out, "%ld.%02ld", hundredths / 100, hundredths % 100);
  return out;
}

void WexoLevelsSkiaPanelView::setHistogram(const std::vector<std::uint32_t>& bins,
                                           const std::vector<std::vector<std::uint32_t>>& overlays,
                                           const std::vector<Argb>& overlayColours) {
  bins_ = bins_256(bins);
  overlays_.clear();
  overlayColours_.clear();
  for (std::size_t i = 0; i < overlays.size(); ++i) {
    overlays_.push_back(bins_256(overlays[i]));
    // A colour is added for each overlay, light grey where none was given, so paintEvent can index
    // both lists together.
    overlayColours_.push_back(i < overlayColours.size() ? overlayColours[i] : 0xFFC8C8C8);
  }
  update();
}

// Calls no callback, so the owner can use it from inside onSetLevel without a loop. gray_ places
// the middle handle while gammaText_ fills its box, and nothing here ties the two together. Levels
// are stored as given; handleXForValue limits them for drawing, but the boxes show the raw
// numbers.
void WexoLevelsSkiaPanelView::setBlack(std::int64_t black, std::int64_t gray, const std::string& gammaText,
                                       std::int64_t white, std::int64_t low, std::int64_t high) {
  black_ = black;
  gray_ = gray;
  gammaText_ = gammaText.empty() ? "1.00" : gammaText;
  white_ = white;
  low_ = low;
  high_ = high;
  update();
}

void WexoLevelsSkiaPanelView::commitField(int field, std::int64_t level) {
  if (onSetLevel && field >= 0) onSetLevel(field, level);
}

void WexoLevelsSkiaPanelView::beginEditingField(int field) {
  // Must come before editField_ changes, because a commit from the previous box reads editField_
  // to find its target.
  endEditing(true);
  if (field < 0 || field > 4) return;
  editField_ = field;
  // Slot 1 is a filler, as the gamma box is opened with gammaText_.
  const std::int64_t values[5] = {black_, 0, white_, low_, high_};
  const PanelRect box = boxRectForField(field);
  editor_->begin(box.x, box.y, box.w, box.h, field == 1 ? gammaText_ : std::to_string(values[field]), metrics().font);
  update();
}

void WexoLevelsSkiaPanelView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The editor was placed from the box rectangle at the old width and would no longer cover its
  // box.
  endEditing(true);
}

// Turns the preview on only while field 0 or 2 is dragged with Alt held. Callbacks go out on
// changes alone, with the old field switched off before the new one is switched on, so each start
// is paired with an end. Pressing or releasing Alt in mid-drag takes effect at the next mouse
// move.
void WexoLevelsSkiaPanelView::updateClipPreview(bool alt, bool ended) {
  const int wanted = !ended && alt && (dragField_ == 0 || dragField_ == 2) ? dragField_ : -1;
  if (wanted == clipField_) return;
  if (clipField_ >= 0 && onClipPreview) onClipPreview(clipField_, false);
  clipField_ = wanted;
  if (clipField_ >= 0 && onClipPreview) onClipPreview(clipField_, true);
}

// An open edit is finished first, then the channel tabs and the boxes get their chance before the
// plates. A press on a plate or its track grabs the nearest handle and sends the level under the
// pointer at once, without waiting for a move.
void WexoLevelsSkiaPanelView::pressAt(double x, double y, bool alt) {
  endEditing(true);
  if (pressChannelTab(x, y)) return;
  for (int field = 0; field < 5; ++field) {
    if (boxRectForField(field).contains(x, y)) {
      beginEditingField(field);
      return;
    }
  }
  if (histRect().contains(x, y) || inputTrackRect().contains(x, y)) {
    // Set before updateClipPreview, which reads it to decide whether a preview applies.
    dragField_ = nearestInputFieldTo(x);
    updateClipPreview(alt, false);
    commitField(dragField_, levelAtX(x));
  } else if (rampRect().contains(x, y) || outputTrackRect().contains(x, y)) {
    dragField_ = nearestOutputFieldTo(x);
    commitField(dragField_, levelAtX(x));
  }
}

// The field chosen at the press is kept for the whole drag, even when the pointer passes another
// handle. Moves without a drag end here.
void WexoLevelsSkiaPanelView::dragTo(double x, bool alt) {
  if (dragField_ < 0) return;
  updateClipPreview(alt, false);
  commitField(dragField_, levelAtX(x));
}

void WexoLevelsSkiaPanelView::release() {
  // Passing ended as true switches off a running preview whatever the field; without one, nothing
  // is sent.
  updateClipPreview(false, true);
  dragField_ = -1;
}

void WexoLevelsSkiaPanelView::mousePressEvent(QMouseEvent* event) {
  pressAt(event->position().x(), event->position().y(), event->modifiers() & Qt::AltModifier);
}
void WexoLevelsSkiaPanelView::mouseMoveEvent(QMouseEvent* event) {
  dragTo(event->position().x(), event->modifiers() & Qt::AltModifier);
}
void WexoLevelsSkiaPanelView::mouseReleaseEvent(QMouseEvent*) { release(); }

void WexoLevelsSkiaPanelView::paintEvent(QPaintEvent*) {
  paintPanel([this](const Paint& paint) {
    cairo_t* cr = paint.cr;
    const PanelColours& c = paint.colours;
    const AdjPanelMetrics& m = paint.metrics;
    const PanelFont& regular = paint.regular;
    const double W = paint.width;
    const PanelRect hist = histRect();
    fill_rect(cr, hist, 0xFF383838);
    draw_levels_histogram(cr, bins_, 0x8AFFFFFF, false, hist);
    for (std::size_t i = 0; i < overlays_.size(); ++i)
      draw_levels_histogram(cr, overlays_[i], argb_with_alpha(overlayColours_[i], 0x5A), true, hist);
    cairo_save(cr);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_rectangle(cr, hist.x + 0.5, hist.y + 0.5, hist.w - 1, hist.h - 1);
    set_source_argb(cr, 0x24FFFFFF);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    cairo_restore(cr);
    const PanelRect input = inputTrackRect();
    fill_rect(cr, input, 0xFF545454);
    // Later handles cover earlier ones, so white lies on top where they meet.
    draw_handle(cr, m, handleXForValue(black_), input, 0, 1);
    draw_handle(cr, m, handleXForValue(gray_), input, 1, 0.78);
    draw_handle(cr, m, handleXForValue(white_), input, 1, 1);
    const PanelRect ramp = rampRect();
    const long p = std::lround(paint.surface.scale() * ramp.w);
    // One strip per device pixel, with n as the last index so that the ramp runs exactly from 0 to
    // 255: 100 points at scale 2 give p = 200 and n = 199, and strip 100 gets grey 128. Below
    // three pixels only a black and a white strip are left.
    const long n = p >= 3 ? p - 1 : 1;
    for (long i = 0; i <= n; ++i) {
      const double scale = paint.surface.scale();
      const double x0 = ramp.x + i / scale, x1 = std::min(ramp.right(), ramp.x + (i + 1) / scale);
      // On a very narrow ramp the last strip can start at or past the right edge and has no width
      // left.
      if (x1 <= x0) continue;
      const auto g = static_cast<Argb>(std::lround(i * 255.0 / n));
      fill_rect(cr, {x0, ramp.y, x1 - x0, ramp.h}, 0xFF000000u | (g << 16) | (g << 8) | g);
    }
    cairo_save(cr);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_rectangle(cr, ramp.x + 0.5, ramp.y + 0.5, ramp.w - 1, ramp.h - 1);
    set_source_argb(cr, 0x24FFFFFF);
    cairo_stroke(cr);
    cairo_restore(cr);
    const PanelRect output = outputTrackRect();
    fill_rect(cr, output, 0xFF545454);
    draw_handle(cr, m, handleXForValue(low_), output, 0, 1);
    draw_handle(cr, m, handleXForValue(high_), output, 1, 1);
    const std::string texts[5] = {std::to_string(black_), gammaText_, std::to_string(white_), std::to_string(low_),
                                  std::to_string(high_)};
    for (int field = 0; field < 5; ++field) {
      const PanelRect box = boxRectForField(field);
      const bool editing = editField_ == field;
      drawValueBox(cr, box, editing, c);
      // The box being edited gets no text, which would otherwise show along with the editor's.
      if (!editing)
        drawCentredText(cr, texts[field], regular, c.text, box.right() - 7 - measure_text_width(regular, texts[field]),
                        box.y + box.h / 2);
    }
    const PanelRect blackBox = boxRectForField(0), grayBox = boxRectForField(1), lowBox = boxRectForField(3);
    const double inputWidth = measure_text_width(regular, "Input");
    // The gamma box takes the middle of this row, so the caption goes between the first two boxes;
    // the output row has no middle box and its caption is centred on the panel.
    drawCentredText(cr, "Input", regular, c.secondary, (blackBox.right() + grayBox.x) / 2 - inputWidth / 2,
                    blackBox.y + blackBox.h / 2);
    const double outputWidth = measure_text_width(regular, "Output");
    drawCentredText(cr, "Output", regular, c.secondary, W / 2 - outputWidth / 2, lowBox.y + lowBox.h / 2);
  });
}

}  // namespace brenlow
