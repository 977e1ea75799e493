/*
 * Lays out the bar under the canvas: zoom field with presets, status text with its mode menu,
 * horizontal scrollbar and console button. Typed and preset zooms meet in applyZoom, which drives
 * the canvas host and then the bottom model. Changes in the bottom or tool model come back through
 * observers that share one queued refresh, and that refresh rewrites the zoom field only when the
 * zoom differs from shown_zoom_. The status mode is held by the view itself, so setStatusMode
 * updates the label directly.
 */
#include "Brenlow/views/WexoStatusBarView.h"

#include <QAction>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

#include "Brenlow/models/tools/wexo_tool.h"
#include "Brenlow/windowing/palette_host.h"
#include "Brenlow/windowing/system_symbol_icons.h"
#include "Brenlow/models/window-state/SVGBottomPanelVM.h"
#include "Brenlow/views/canvas_view_host.h"
#include "Brenlow/models/window-state/SVGToolVM.h"
#include "Brenlow/views/WexoScrollbarView.h"
#include "Brenlow/views/window_chrome_colours.h"

namespace brenlow {

namespace {

// The status label and its width measurement both use this font; a different one in either place
// would make the fixed width wrong.
QFont status_font() {
  QFont font;
  font.setPixelSize(11);
  return font;
}


// Looked up afresh for each action, since the model holds the controller weakly; null means there
// is no canvas host to act on.
std::shared_ptr<WexoCanvasViewHost> status_controller(const SVGBottomPanelVM& model) {
  return std::dynamic_pointer_cast<WexoCanvasViewHost>(model.svg_gui_delegatex.lock());
}

QString chrome_style() {
  const QString text = chrome_text().name();
  // One arg call fills both %1 places with the chrome text colour.
  return QStringLiteral(
             "QLineEdit { background: transparent; border: none; color: %1; }"
             "QToolButton { background: transparent; border: none; color: %1; text-align: left; }"
             "QToolButton::menu-indicator { image: none; width: 0; }")
      .arg(text);
}

}  // namespace

WexoStatusBarView::WexoStatusBarView(std::shared_ptr<SVGBottomPanelVM> bottom, std::shared_ptr<SVGToolVM> tool,
                                     QWidget* parent)
    : QWidget(parent), bottom_(std::move(bottom)), tool_(std::move(tool)) {
  setObjectName("statusBar");
  setFixedHeight(22);
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, chrome_background());
  setPalette(palette);
  setStyleSheet(chrome_style());

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);

  auto* zoom = new QWidget(this);
  zoom->setFixedWidth(80);
  auto* zoom_row = new QHBoxLayout(zoom);
  zoom_row->setContentsMargins(0, 0, 0, 0);
  zoom_row->setSpacing(1);
  zoom_field_ = new QLineEdit(QStringLiteral("100%"), zoom);
  zoom_field_->setObjectName("zoomField");
  zoom_field_->setFont(status_font());
  zoom_field_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  zoom_field_->setProperty("wexoNumericField", true);
  // Escape and loss of focus reach the view only through this filter; Return has its own signal
  // below.
  zoom_field_->installEventFilter(this);
  connect(zoom_field_, &QLineEdit::returnPressed, this, [this] { commitZoomText(); });
  zoom_row->addWidget(zoom_field_, 1);
  zoom_menu_ = new QToolButton(zoom);
  zoom_menu_->setObjectName("zoomPresets");
  zoom_menu_->setFixedWidth(16);
  zoom_menu_->setText(QStringLiteral("\u2304"));
  zoom_menu_->setPopupMode(QToolButton::InstantPopup);
  auto* presets = new QMenu(zoom_menu_);
  for (int preset : zoom_presets()) {
    // Presets take the same path as typed values, so they are clamped and shown alike.
    presets->addAction(QString::number(preset) + "%", this, [this, preset] { applyZoom(preset); });
  }
  presets->addSeparator();
  presets->addAction(QStringLiteral("Fit On Screen"), this, [this] { fitOnScreen(); });
  zoom_menu_->setMenu(presets);
  zoom_row->addWidget(zoom_menu_);
  row->addSpacing(4);
  row->addWidget(zoom);
  row->addSpacing(4);
  row->addWidget(chrome_divider_line(this, true));

  status_menu_ = new QToolButton(this);
  status_menu_->setObjectName("statusMode");
  status_menu_->setFont(status_font());
  status_menu_->setPopupMode(QToolButton::InstantPopup);
  // A fixed width keeps the scrollbar beside it from shifting as the status text changes length.
  status_menu_->setFixedWidth(statusLabelWidth());
  status_menu_->setToolButtonStyle(Qt::ToolButtonTextOnly);
  auto* modes = new QMenu(status_menu_);
  // Clicking a checkable action toggles its own mark, so the marks are set again from mode_ each
  // time the menu opens.
  connect(modes, &QMenu::aboutToShow, this, [this, modes] {
    for (QAction* action : modes->actions()) {
      action->setChecked(wexo_status_mode_named(action->data().toString().toStdString()) == mode_);
    }
  });
  for (WexoStatusMode mode : wexo_status_modes()) {
    const QString title = QString::fromUtf8(wexo_status_mode_title(mode).data(),
                                            static_cast<int>(wexo_status_mode_title(mode).size()));
    QAction* action = modes->addAction(title, this, [this, mode] { setStatusMode(mode); });
    action->setCheckable(true);
    // The title doubles as the key: wexo_status_mode_named must turn it back into the same mode,
    // or the check mark goes missing.
    action->setData(title);
  }
  status_menu_->setMenu(modes);
  row->addSpacing(6);
  row->addWidget(status_menu_);
  row->addSpacing(6);
  row->addWidget(chrome_divider_line(this, true));

  // Uses the member because the constructor parameter has been moved from. The stretch of 1 gives
  // the scrollbar all the width the other items leave.
  scrollbar_ = new WexoScrollbarView(bottom_, false, this);
  row->addWidget(scrollbar_, 1, Qt::AlignVCenter);

  ai_console_ = new QToolButton(this);
  ai_console_->setObjectName("aiConsole");
  ai_console_->setAutoRaise(true);
  ai_console_->setIcon(system_symbol_icon("sparkles"));
  // Falls back to a text glyph where the symbol yields no icon, so the button is not left blank.
  if (ai_console_->icon().isNull()) ai_console_->setText(QString::fromUtf8("\u2728"));
  ai_console_->setToolTip("AI Console");
  ai_console_->setAccessibleName("AI Console");
  connect(ai_console_, &QToolButton::clicked, this,
          [] { WexoPaletteHost::shared().performMenuAction("x_toggle_ai_console"); });
  row->addWidget(ai_console_, 0, Qt::AlignVCenter);

  bottom_observer_ = bottom_->add_observer([this] { schedule_refresh(); });
  tool_observer_ = tool_->add_observer([this] { schedule_refresh(); });
  // Runs last because it writes to the zoom field and the status button, which must exist by then.
  refresh();
}

// Both observers capture a bare this, and the shared models may live on after the view.
WexoStatusBarView::~WexoStatusBarView() {
  bottom_->remove_observer(bottom_observer_);
  tool_->remove_observer(tool_observer_);
}

// Measures every tool title and three long samples once, then keeps the result for all later
// calls. If the widest text took 96 pixels, the width would be 114.
int WexoStatusBarView::statusLabelWidth() {
  static const int width = [] {
    const QFontMetrics metrics(status_font());
    int widest = 0;
    for (int i = 0; i < wexo_tool_count; ++i) {
      const std::string_view title = wexo_tool_title(static_cast<wexo_tool>(i));
      widest = std::max(widest, metrics.horizontalAdvance(QString::fromUtf8(title.data(), int(title.size()))));
    }
    for (const char* sample : {"99999 x 99999 px", "Undo Count: 9999", "Zoom: 1600%"}) {
      widest = std::max(widest, metrics.horizontalAdvance(QString::fromUtf8(sample)));
    }
    return widest + 18;
  }();
  return width;
}

// Both models share the one pending flag, so a zoom change and a tool change in the same turn cost
// a single refresh.
void WexoStatusBarView::schedule_refresh() {
  if (refresh_pending_) return;
  refresh_pending_ = true;
  // Observers hear before the value changes: read it on the next turn.
  QPointer<WexoStatusBarView> self(this);
  QTimer::singleShot(0, this, [self] {
    if (self) self->refresh();
  });
}

void WexoStatusBarView::refresh() {
  refresh_pending_ = false;
  // Comparing first protects an edit in progress: a tool change also ends up here and must not
  // overwrite what is being typed.
  if (bottom_->svg_zoom() != shown_zoom_) {
    // A zoom never published keeps the field's first "100%".
    if (shown_zoom_ >= 0 || bottom_->svg_zoom() != 100) revert_zoom_text();
    shown_zoom_ = bottom_->svg_zoom();
  }
  status_menu_->setText(statusText());
}

QString WexoStatusBarView::statusText() const {
  const std::string_view tool = wexo_tool_title(tool_->svg_current_tool());
  return QString::fromStdString(status_text(mode_, *bottom_, tool));
}

// No model announces this change, so the label is rewritten at once instead of through
// schedule_refresh.
void WexoStatusBarView::setStatusMode(WexoStatusMode mode) {
  mode_ = mode;
  status_menu_->setText(statusText());
}

// Puts the model's zoom back in the field, both to drop an edit and to tidy an accepted one.
void WexoStatusBarView::revert_zoom_text() {
  zoom_field_->setText(QString::fromStdString(zoom_field_text(bottom_->svg_zoom())));
}

// Text that does not parse is replaced by the current zoom and the canvas is left alone.
void WexoStatusBarView::commitZoomText() {
  const std::optional<double> typed = parse_zoom_entry(zoom_field_->text().toStdString());
  if (!typed) {
    revert_zoom_text();
    return;
  }
  applyZoom(*typed);
}

// The canvas is set before the model, and the scroll record is refreshed last because it depends
// on the new zoom.
void WexoStatusBarView::applyZoom(double percent) {
  const double zoom = clamp_zoom_percent(percent);
  std::shared_ptr<WexoCanvasViewHost> controller = status_controller(*bottom_);
  if (!controller) return;
  controller->set_zoom_percent(static_cast<float>(zoom));
  bottom_->svg_zoom.set(static_cast<float>(zoom));
  controller->refresh_workarea_scroll();
  // Needed even when the zoom stays the same: typing 100 at 100 % leaves svg_zoom equal to
  // shown_zoom_, so refresh would not restore the field's usual format.
  revert_zoom_text();
}

// Sets no zoom in the model here; the field follows only when svg_zoom itself changes.
void WexoStatusBarView::fitOnScreen() {
  std::shared_ptr<WexoCanvasViewHost> controller = status_controller(*bottom_);
  if (!controller) return;
  controller->zoom_to_fit();
  controller->refresh_workarea_scroll();
}

bool WexoStatusBarView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == zoom_field_) {
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
      revert_zoom_text();
      zoom_field_->clearFocus();
      // Swallows Escape so that it goes no further than the field. A focus loss is passed on
      // instead, because the line edit has to handle it too.
      return true;
    }
    // An edit not confirmed with Return is dropped.
    if (event->type() == QEvent::FocusOut) revert_zoom_text();
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace brenlow
