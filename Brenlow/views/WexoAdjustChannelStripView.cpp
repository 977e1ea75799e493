/*
 * Shows a row of channel tabs and turns clicks and Alt-digit keys into requests for a band.
 * setChannelTitles fills the strip, paintEvent lays it out and keeps the rectangles, and clicks
 * and tooltips are tested against those, so they follow the last painted layout. Input does not
 * change the selection here: onSelectBand reports the wanted band, and the new tab shows once
 * setChannelTitles is called with it.
 */
#include "Brenlow/views/WexoAdjustChannelStripView.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <cmath>

#include "Brenlow/views/panel_appearance.h"

namespace brenlow {

WexoAdjustChannelStripView::WexoAdjustChannelStripView(QWidget* parent) : QWidget(parent) {
  tabs_.baseline = false;
  setFocusPolicy(Qt::ClickFocus);
}

void WexoAdjustChannelStripView::setCompact(bool compact) {
  if (compact == compact_) return;
  compact_ = compact;
  tabs_.padX = compact ? 9 : 14;
  updateGeometry();
  update();
}

void WexoAdjustChannelStripView::setChannelTitles(const std::vector<std::string>& titles, const std::vector<Argb>& tints,
                                                  std::int64_t selected, bool enabled) {
  tabs_.setTitles(titles, tints, selected, enabled);
  // setCompact returns early when nothing changes, so a strip that stays at its default size gets
  // its padding of 14 here.
  tabs_.padX = compact_ ? 9 : 14;
  updateGeometry();
  update();
}

QSize WexoAdjustChannelStripView::sizeHint() const {
  double w = 0;
  for (const std::string& title : tabs_.titles) w += std::ceil(measure_text_width(tabFont(), title)) + 2 * tabs_.padX;
  // Two pixels between neighbours: three titles 20 wide in compact form give 3 * (20 + 18) + 2 * 2
  // = 118. The guard keeps the unsigned size() - 1 from wrapping on an empty strip.
  if (!tabs_.titles.empty()) w += 2.0 * static_cast<double>(tabs_.titles.size() - 1);
  return {static_cast<int>(std::ceil(w)), static_cast<int>(bandHeightCompact(compact_))};
}

void WexoAdjustChannelStripView::paintEvent(QPaintEvent*) {
  const double W = std::max(1, width()), H = std::max(1, height());
  PanelSurface surface(W, H, widget_backing_scale(*this));
  if (!surface.ok()) return;
  const PanelColours c = panel_colours(*this);
  const PanelRect band{0, 0, W, std::min(bandHeightCompact(compact_), H)};
  tabRects_ = layoutChannelTabs(tabs_, tabFont(), band);
  drawChannelTabs(tabs_, surface.cr(), tabRects_, tabFont(),
                  {c.text, c.secondary, argb_scaled_alpha(c.text, 0.12), c.separator}, band);
  QPainter painter(this);
  present_panel_surface(painter, surface, QRectF(0, 0, W, H));
}

void WexoAdjustChannelStripView::clickAt(double x, double y) {
  const std::optional<std::size_t> tab = channelTabAt(tabRects_, x, y);
  if (!tab || !tabs_.enabled || static_cast<std::int64_t>(*tab) == tabs_.selected) return;
  if (onSelectBand) onSelectBand(static_cast<std::int64_t>(*tab));
}

void WexoAdjustChannelStripView::mousePressEvent(QMouseEvent* event) {
  clickAt(event->position().x(), event->position().y());
}

bool WexoAdjustChannelStripView::keyEquivalent(bool shift, bool control, bool alt, bool meta, const std::string& text) {
  if (!tabs_.enabled) return false;
  const std::int64_t band = channelBandForOptionDigit(shift, control, alt, meta, text, tabs_.titles.size());
  if (band < 0) return false;
  // A key for the band already selected still counts as taken, but the callback is not called.
  if (band != tabs_.selected && onSelectBand) onSelectBand(band);
  return true;
}

bool WexoAdjustChannelStripView::event(QEvent* event) {
  // Qt sends ShortcutOverride before a key may trigger a shortcut. Accepting it makes the key
  // arrive as a KeyPress, and only that second event selects the band.
  if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    const Qt::KeyboardModifiers m = key->modifiers();
    const std::string digit = key->key() >= Qt::Key_2 && key->key() <= Qt::Key_9 ? std::string(1, char('0' + key->key() - Qt::Key_0)) : "";
    if (channelBandForOptionDigit(m & Qt::ShiftModifier, m & Qt::ControlModifier, m & Qt::AltModifier,
                                  m & Qt::MetaModifier, digit, tabs_.titles.size()) >= 0 && tabs_.enabled) {
      if (event->type() == QEvent::KeyPress)
        keyEquivalent(m & Qt::ShiftModifier, m & Qt::ControlModifier, m & Qt::AltModifier, m & Qt::MetaModifier, digit);
      event->accept();
      return true;
    }
  }
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    const std::optional<std::size_t> tab = tabs_.enabled ? channelTabAt(tabRects_, help->pos().x(), help->pos().y()) : std::nullopt;
    if (tab) QToolTip::showText(help->globalPos(), QString::fromStdString(channelTabToolTip(tabs_, *tab)), this);
    else QToolTip::hideText();
    return true;
  }
  return QWidget::event(event);
}

}  // namespace brenlow
