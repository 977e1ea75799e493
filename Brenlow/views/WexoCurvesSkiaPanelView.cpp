/*
 * Places the curve grid between the channel tabs and two level boxes, and turns gestures on those
 * boxes into level changes for the owner. A press on a box starts a scrub, drags commit levels as
 * they go, and a release without movement opens the inline editor there instead. Scrubbing, typing
 * and stepping all end in commitField, which only calls the owner's callback. The numbers drawn
 * are those last given to setReadoutInput, so the owner has to report a change back before it
 * shows.
 */
#include "Brenlow/views/WexoCurvesSkiaPanelView.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>
#include <cmath>

#include "Brenlow/views/WexoCurvesSkiaGridView.h"
#include "Brenlow/views/adjust_inline_editor.h"
#include "Brenlow/views/panel_appearance.h"

namespace brenlow {

namespace {

constexpr double kGridOriginX = 33;

// Reads an optional sign and the digits after it, stopping at the first other character: "12abc"
// gives 12, and text with no leading digits gives 0. The bound on value ends the loop after at
// most 9999999, so long input cannot overflow.
std::int64_t leading_integer(const std::string& text) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  std::int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9' && value < 1000000; ++i) value = value * 10 + (text[i] - '0');
  return negative ? -value : value;
}

}  // namespace

WexoCurvesSkiaPanelView::WexoCurvesSkiaPanelView(QWidget* parent) : AdjChannelPanelView(parent) {
  grid_ = new WexoCurvesSkiaGridView(this);
  makeEditor();
  editor_->onCommit = [this](const std::string& text) { commitField(editField_, leading_integer(text)); };
  // Steps from the text now in the editor, not from the last committed level. With Shift, 250
  // stepped up becomes 260 and is clamped to 255, and that number is both committed and returned
  // as text.
  editor_->onStep = [this](int direction, bool shift, const std::string& text) {
    const std::int64_t v = std::clamp<std::int64_t>(leading_integer(text) + direction * (shift ? 10 : 1), 0, 255);
    commitField(editField_, v);
    return std::to_string(v);
  };
  setFocusPolicy(Qt::ClickFocus);
}

PanelRect WexoCurvesSkiaPanelView::graphRect() const {
  const AdjPanelMetrics& m = metrics();
  const double y = tabBandHeight() + (stripHidden_ ? 0 : m.gap);
  return {0, y, static_cast<double>(width()), std::max(64.0, height() - y - m.gap - m.boxRow)};
}

// The row sits on the panel's bottom edge. The output box is placed past the whole input box, a
// gap and its own caption, and any field other than 0 gets that position.
PanelRect WexoCurvesSkiaPanelView::boxRectForField(int field, double height, const AdjPanelMetrics& m) {
  const double x0 = kGridOriginX + m.curvesCaption + 4;
  const double x = field == 0 ? x0 : x0 + m.curvesBox + (m.boxRow >= 22 ? 20 : 12) + m.curvesCaption + 4;
  return {x, height - m.boxRow, m.curvesBox, m.boxRow};
}

PanelRect WexoCurvesSkiaPanelView::boxRectForField(int field) const { return boxRectForField(field, height(), metrics()); }

// Adds up the bands around the graph, with the same 64-point floor as graphRect: a side of 40 is
// sized as 64.
double WexoCurvesSkiaPanelView::heightForGraphSide(double side, bool stripHidden, bool compact) {
  const AdjPanelMetrics& m = AdjPanelMetrics::forSize(compact);
  return m.boxRow + m.gap + std::max(side, 64.0) + (stripHidden ? 0 : m.tabBand + m.gap);
}

// Halves round away from zero, so 5 points of travel from 100 give 2.5, then 3, and the level 103.
std::int64_t WexoCurvesSkiaPanelView::scrubValue(std::int64_t start, double travel) {
  return std::clamp<std::int64_t>(start + std::lround(travel * 0.5), 0, 255);
}

void WexoCurvesSkiaPanelView::layoutChanged() {
  const PanelRect g = graphRect();
  grid_->setGeometry(QRectF(g.x, g.y, g.w, g.h).toRect());
}

void WexoCurvesSkiaPanelView::setReadoutInput(std::int64_t input, std::int64_t output, bool hasPoint) {
  if (input == input_ && output == output_ && hasPoint == hasPoint_) return;
  input_ = input;
  output_ = output;
  hasPoint_ = hasPoint;
  // With no point there is no level to edit, and beginEditingField refuses to open in that state.
  if (!hasPoint) endEditing(false);
  update();
}

void WexoCurvesSkiaPanelView::commitField(int field, std::int64_t value) {
  const std::int64_t v = std::clamp<std::int64_t>(value, 0, 255);
  if (field == 1 && onSetOutput) onSetOutput(v);
  if (field == 0 && onSetInput) onSetInput(v);
}

void WexoCurvesSkiaPanelView::beginEditingField(int field) {
  // The commit handler reads editField_, so the old edit has to end before that member names the
  // new field.
  endEditing(true);
  if (!hasPoint_ || (field != 0 && field != 1)) return;
  editField_ = field;
  const PanelRect box = boxRectForField(field);
  editor_->begin(box.x, box.y, box.w, box.h, std::to_string(field == 0 ? input_ : output_), metrics().font);
  update();
}

void WexoCurvesSkiaPanelView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The editor was placed from the old height, and the boxes move with the bottom edge.
  endEditing(true);
  layoutChanged();
}

void WexoCurvesSkiaPanelView::pressAt(double x, double y) {
  endEditing(true);
  if (pressChannelTab(x, y)) return;
  for (int field = 0; field < 2; ++field) {
    if (hasPoint_ && boxRectForField(field).contains(x, y)) {
      scrubField_ = field;
      // The level and x at the press stay fixed for the whole scrub, so each drag is worked out
      // from them and rounding does not build up.
      scrubStart_ = field == 0 ? input_ : output_;
      scrubOriginX_ = x;
      scrubMoved_ = false;
      return;
    }
  }
}

void WexoCurvesSkiaPanelView::dragTo(double x) {
  if (scrubField_ < 0) return;
  const std::int64_t d = std::lround((x - scrubOriginX_) * 0.5);
  // One point of travel already rounds to a level and counts as movement. The flag then stays set,
  // so dragging back to the origin commits the starting level again and does not turn into a
  // click.
  if (d != 0) scrubMoved_ = true;
  if (scrubMoved_) commitField(scrubField_, scrubValue(scrubStart_, x - scrubOriginX_));
}

void WexoCurvesSkiaPanelView::release() {
  const int field = scrubField_;
  const bool moved = scrubMoved_;
  scrubField_ = -1;
  scrubMoved_ = false;
  if (field >= 0 && !moved) beginEditingField(field);
}

void WexoCurvesSkiaPanelView::mousePressEvent(QMouseEvent* event) { pressAt(event->position().x(), event->position().y()); }
void WexoCurvesSkiaPanelView::mouseMoveEvent(QMouseEvent* event) { dragTo(event->position().x()); }
void WexoCurvesSkiaPanelView::mouseReleaseEvent(QMouseEvent*) { release(); }

bool WexoCurvesSkiaPanelView::event(QEvent* event) {
  // Accepting ShortcutOverride makes Qt deliver the key here as a KeyPress and not as a shortcut,
  // and only the KeyPress selects a band. While a box is being edited, keys go straight to the
  // base handler.
  if ((event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) && !stripHidden_ &&
      tabs_.enabled && editField_ < 0) {
    auto* key = static_cast<QKeyEvent*>(event);
    const Qt::KeyboardModifiers m = key->modifiers();
    const std::string digit = key->key() >= Qt::Key_2 && key->key() <= Qt::Key_9 ? std::string(1, char('0' + key->key() - Qt::Key_0)) : "";
    const std::int64_t band = channelBandForOptionDigit(m & Qt::ShiftModifier, m & Qt::ControlModifier, m & Qt::AltModifier,
                                                        m & Qt::MetaModifier, digit, tabs_.titles.size());
    if (band >= 0) {
      if (event->type() == QEvent::KeyPress && band != tabs_.selected && onSelectBand) onSelectBand(band);
      event->accept();
      return true;
    }
  }
  return QWidget::event(event);
}

void WexoCurvesSkiaPanelView::paintEvent(QPaintEvent*) {
  paintPanel([this](const Paint& paint) {
    cairo_t* cr = paint.cr;
    const PanelColours& c = paint.colours;
    const PanelFont& regular = paint.regular;
    const char* captions[2] = {"Input:", "Output:"};
    for (int field = 0; field < 2; ++field) {
      const PanelRect box = boxRectForField(field);
      const double w = measure_text_width(regular, captions[field]);
      drawCentredText(cr, captions[field], regular, c.secondary, box.x - 4 - w, box.y + box.h / 2);
      const bool editing = editField_ == field;
      drawValueBox(cr, box, editing, c);
      // The number is left out of the box being edited, since the editor opens over that same
      // rectangle.
      if (!editing && hasPoint_) {
        const std::string text = std::to_string(field == 0 ? input_ : output_);
        drawCentredText(cr, text, regular, c.text, box.right() - 7 - measure_text_width(regular, text),
                        box.y + box.h / 2);
      }
    }
  });
}

}  // namespace brenlow
