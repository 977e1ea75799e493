/*
 * Builds the strip and keeps it in step with the current tool and its options. setTool rewrites
 * the label and the row, while option changes pass through a deferred request that refreshes just
 * the row view. Button actions from the row come back through act to the active document's window.
 * Refits of the palette are held until the bar is first shown.
 */
#include "Brenlow/palettes/options-bar/WexoOptionsBarView.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollBar>
#include <QWheelEvent>

#include "Brenlow/doc-manager/WexoWindowSession.h"
#include "Brenlow/controls/control_size.h"
#include "Brenlow/palettes/WexoPaletteManager.h"
#include "Brenlow/palettes/options-bar/WexoOptionsBarFocus.h"
#include "Brenlow/palettes/options-bar/WexoOptionsRowView.h"
#include "Brenlow/palettes/options-bar/WexoOptionsTypeRowView.h"
#include "Brenlow/palettes/tools/tool_glyphs.h"
#include "Brenlow/views/panel_appearance.h"
#include "platform/main_queue.h"

namespace brenlow {

namespace {

// The length is passed along because a string_view need not end in a null character.
QString qt(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<int>(text.size())); }

}  // namespace

WexoOptionsBarView::WexoOptionsBarView(WexoPaletteManager& manager, WexoToolOptionsModel& opts,
                                       WexoOptionsBarFocus& focus, utilities::CRPrefUIObj& pref, QWidget* parent)
    : QScrollArea(parent), manager_(manager), opts_(opts), focus_(focus) {
  setObjectName("wexo.optionsbar");
  setAccessibleName("Options");
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setWidgetResizable(true);
  setMinimumHeight(34);
  // The strip's own minimum is its layout's, so no control is squeezed;
  // a row wider than the palette scrolls.
  setMinimumWidth(880);
  // The strip takes the keyboard on a focus request; no ring is drawn.
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_MacShowFocusRect, false);
  // The palette manager leaves the keyboard with it instead of handing it
  // back to the document window.
  setProperty("wexo_keepsKeyboard", true);
  viewport()->setAutoFillBackground(false);

  auto* strip = new QWidget(this);
  strip->setAutoFillBackground(false);
  auto* row = new QHBoxLayout(strip);
  row->setContentsMargins(10, 6, 10, 6);
  row->setSpacing(10);

  label_ = new QWidget(strip);
  label_->setObjectName("wexo.optionsbar.tool");
  auto* labelRow = new QHBoxLayout(label_);
  labelRow->setContentsMargins(0, 0, 0, 0);
  labelRow->setSpacing(6);
  icon_ = new QLabel(label_);
  icon_->setFixedSize(15, 15);
  title_ = new QLabel(label_);
  QFont font = title_->font();
  font.setPixelSize(11);
  font.setWeight(QFont::DemiBold);
  title_->setFont(font);
  labelRow->addWidget(icon_, 0, Qt::AlignVCenter);
  labelRow->addWidget(title_, 0, Qt::AlignVCenter);
  row->addWidget(label_, 0, Qt::AlignVCenter);

  auto* divider = new QFrame(strip);
  divider->setFrameShape(QFrame::VLine);
  divider->setFrameShadow(QFrame::Plain);
  divider->setFixedHeight(18);
  divider->setForegroundRole(QPalette::Mid);
  row->addWidget(divider, 0, Qt::AlignVCenter);

  // The row view is handed callbacks in place of the manager: one carries out button actions, the
  // other builds the type row under the parent it is given.
  row_view_ = new WexoOptionsRowView(
      opts_, pref, [this](WexoOptionsButtonAction action) { act(action); },
      [this](QWidget* parent) { return new WexoOptionsTypeRowView(manager_, parent); }, strip);
  row->addWidget(row_view_, 0, Qt::AlignVCenter);
  row->addStretch(1);
  setWidget(strip);

  // Starts on the default tool, so that setTool has a real row to compare the next one with.
  row_ = optionsBarRow(tool_);
  show_label();
  row_view_->show_row(row_, tool_);

  std::weak_ptr<bool> alive = alive_;
  opts_observer_ = opts_.add_observer([this, alive] {
    if (alive.lock()) redraw_soon();
  });
  // Told before `nonce` changes; any change asks for the focus.
  focus_observer_ = focus_.add_observer([this, alive] {
    // Activation waits for a later main-queue turn, after the request has finished raising the
    // counter. The bar may be destroyed in between, hence the second check of alive.
    platform::main_queue_post([this, alive] {
      if (!alive.lock()) return;
      // A hidden window is not activated, but setFocus is still called.
      if (QWidget* top = window(); top && top->isVisible()) top->activateWindow();
      setFocus(Qt::OtherFocusReason);
    });
  });
}

WexoOptionsBarView::~WexoOptionsBarView() {
  *alive_ = false;
  // Both removals are unconditional, so the options model and the focus object must outlive the
  // bar.
  opts_.remove_observer(opts_observer_);
  focus_.remove_observer(focus_observer_);
}

void WexoOptionsBarView::setTool(wexo_tool tool) {
  const WexoOptionsBarRow next = optionsBarRow(tool);
  // Compared before row_ is overwritten. Tools that share a row still get a new label and an
  // updated row view, but no refit.
  const bool row_changed = next != row_;
  tool_ = tool;
  row_ = next;
  show_label();
  row_view_->show_row(row_, tool_);
  // Before the first show no refit is asked for; showEvent makes up for it with one.
  if (row_changed && appeared_) refit_control_palette();
}

void WexoOptionsBarView::show_label() {
  const std::string title(wexo_tool_title(tool_));
  title_->setText(qt(title));
  setAccessibleDescription(qt(title));
  label_->setToolTip(qt(options_bar_label_tip(tool_)));
  label_->setAccessibleName(qt(options_bar_label_a11y(tool_)));
  // The Tools palette's picture of the tool: its own glyph for the vector
  // tools, the tinted symbol for the raster ones.
  const PanelColours colours = panel_colours(*this);
  QPixmap icon = tool_cell_icon(tool_, QColor::fromRgba(colours.text), colours.dark, devicePixelRatioF());
  // A null picture skips the scaling and is still set below, which clears the previous tool's
  // icon.
  if (!icon.isNull()) {
    const double ratio = icon.devicePixelRatio();
    // The size is in device pixels: with a ratio of 2 the picture is fitted into 30 × 30, and
    // restoring the ratio makes it show within 15 × 15.
    icon = icon.scaled(QSize(15, 15) * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    icon.setDevicePixelRatio(ratio);
  }
  icon_->setPixmap(icon);
}

void WexoOptionsBarView::showEvent(QShowEvent* event) {
  QScrollArea::showEvent(event);
  // Later shows return here, since setTool has asked for its own refits from the first show on.
  if (appeared_) return;
  appeared_ = true;
  refit_control_palette();
}

void WexoOptionsBarView::wheelEvent(QWheelEvent* event) {
  const QPoint delta = event->angleDelta();
  // Sideways movement wins over vertical. An ordinary wheel notch of 120 lowers the scroll value
  // by 60, and setValue keeps the result within the bar's range. The scroll bar is hidden by
  // policy but still holds the position.
  const int steps = delta.x() != 0 ? delta.x() : delta.y();
  QScrollBar* bar = horizontalScrollBar();
  bar->setValue(bar->value() - steps / 2);
  // Accepted even at either end of the strip, so the wheel does not go on to a parent widget.
  event->accept();
}

void WexoOptionsBarView::redraw_soon() { redraw_soon_.request(); }

void WexoOptionsBarView::redraw_rows() {
  ++redraws_;
  row_view_->refresh();
}

void WexoOptionsBarView::refit_control_palette() {
  ++refits_;
  manager_.scheduleRefit("Control Palette");
}

void WexoOptionsBarView::act(WexoOptionsButtonAction action) {
  std::shared_ptr<WexoWindowSession> doc = window_session(manager_.activeDoc());
  // With no active document the button does nothing.
  if (!doc) return;
  if (action == WexoOptionsButtonAction::actualPixels) doc->set_zoom_percent(100);
  if (action == WexoOptionsButtonAction::fitOnScreen) doc->zoom_to_fit();
}

}  // namespace brenlow
