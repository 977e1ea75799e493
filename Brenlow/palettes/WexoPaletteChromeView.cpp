/*
 * Builds the frame of a palette window and the helpers that go with it. A press on the strip or
 * the title row goes to a drag tracker, which moves the window with the mouse; at the release it
 * brings the window back on screen and tells the host if it really moved. The corner grip resizes
 * from a state stored at the press. Palettes with a title row get an options menu, and content
 * placed inside the frame finds that menu by walking up its parents and can put rows into it.
 */
#include "Brenlow/palettes/WexoPaletteChromeView.h"

#include <QCursor>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

#include "Brenlow/models/palette-catalogue/palette_catalogue.h"
#include "Brenlow/palettes/palette_frame_host.h"
#include "Brenlow/windowing/painted_frame.h"
#include "Brenlow/windowing/screen_geometry.h"

namespace brenlow {

namespace {

constexpr int kStripHeight = 10;
constexpr int kTitleHeight = 23;
constexpr int kGripSize = 15;

QColor secondary_label() { return QColor::fromRgbF(1, 1, 1, 0.55); }

// A small button drawn as a glyph in the secondary label colour, white
// under the mouse: the strip's close cross and the options menu's lines.
class GlyphButton : public QToolButton {
 public:
  using Glyph = void (*)(QPainter&, const QRectF&);
  explicit GlyphButton(Glyph glyph) : glyph_(glyph) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    const bool hot = underMouse();
    frame_.paint(*this, {hot ? 1.0 : 0.0}, [this, hot](QPainter& p) {
      p.setRenderHint(QPainter::Antialiasing);
      p.setPen(QPen(hot ? QColor(Qt::white) : secondary_label(), 1.4, Qt::SolidLine, Qt::RoundCap));
      glyph_(p, QRectF(rect()));
    });
  }

 private:
  Glyph glyph_;
  WexoPaintedFrame frame_;
};

void draw_cross(QPainter& p, const QRectF& bounds) {
  // In the 10 by 10 close button this inset gives strokes from 2.5 to 7.5 both ways.
  const QRectF r = bounds.adjusted(2.5, 2.5, -2.5, -2.5);
  p.drawLine(r.topLeft(), r.bottomRight());
  p.drawLine(r.topRight(), r.bottomLeft());
}

void draw_three_lines(QPainter& p, const QRectF& bounds) {
  // In the 22 by 15 options button the centre is (11, 7.5), so the lines run from x 6 to 16 at y
  // 4, 7.5 and 11.
  const QPointF c = bounds.center();
  for (int i = -1; i <= 1; ++i) p.drawLine(QPointF(c.x() - 5, c.y() + i * 3.5), QPointF(c.x() + 5, c.y() + i * 3.5));
}

// A surface that drags its window: the ridge strip and the title row.
class DragArea : public QWidget {
 public:
  // The host is kept by reference and used at the release, so it must outlive this widget.
  DragArea(WexoPaletteFrameHost& host, bool ridges) : host_(host), ridges_(ridges) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    if (!ridges_) return;
    QPainter p(this);
    drawDragStripGrip(p, rect());
  }
  void mousePressEvent(QMouseEvent* e) override {
    // Other buttons go to the base class, which ignores the press so that the parent widget is
    // offered it.
    if (e->button() != Qt::LeftButton) return QWidget::mousePressEvent(e);
    tracker_.press(window(), e->globalPosition().toPoint());
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    if (tracker_.active()) tracker_.move(e->globalPosition().toPoint());
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton && tracker_.active()) tracker_.release(host_);
  }

 private:
  WexoPaletteFrameHost& host_;
  bool ridges_;
  WexoPaletteDragTracker tracker_;
};

// The corner grip of list and wide palettes.
class ResizeGrip : public QWidget {
 public:
  explicit ResizeGrip(const WexoPaletteGripSpec& spec) : spec_(spec) {
    setCursor(spec.horizontal && spec.vertical ? Qt::CrossCursor
              : spec.vertical                 ? Qt::SizeVerCursor
                                              : Qt::SizeHorCursor);
    setFixedSize(kGripSize, kGripSize);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.45), 1));
    const double right = width();
    const double bottom = height();
    // At 15 points wide, a takes the values 4, 7.5 and 11: three diagonals whose ends stay 3
    // points off the right and bottom edges.
    for (double a = 4; a <= width() - 3; a += 3.5) {
      p.drawLine(QPointF(right - 3, bottom - a), QPointF(right - a, bottom - 3));
    }
  }
  void mousePressEvent(QMouseEvent* e) override {
    if (e->button() != Qt::LeftButton) return;
    // The window's frame and the mouse position are taken once here; mouseMoveEvent() works from
    // them until the release clears them.
    drag_ = grip_drag_start(window_frame(window()), design_point_from_qt(e->globalPosition().toPoint()));
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    if (!drag_) return;
    QWidget* w = window();
    std::optional<WexoScreen> screen = wexo_screen_of(w->screen());
    // Without a screen the visible area is left out of the calculation. When no frame comes back,
    // the window stays as it is for this move.
    std::optional<WexoRect> frame =
        grip_drag_frame(spec_, *drag_, window_frame(w), design_point_from_qt(e->globalPosition().toPoint()),
                        screen ? std::optional<WexoRect>(screen->visible) : std::nullopt, w->minimumWidth());
    if (frame) set_window_frame(w, *frame);
  }
  void mouseReleaseEvent(QMouseEvent*) override { drag_.reset(); }

 private:
  WexoPaletteGripSpec spec_;
  std::optional<WexoGripDrag> drag_;
};

QFrame* divider() {
  auto* line = new QFrame();
  line->setFrameShape(QFrame::HLine);
  line->setFixedHeight(1);
  line->setStyleSheet("background: rgba(255,255,255,0.12); border: none;");
  return line;
}

}  // namespace

// Rows stack without spacing: strip 10, divider 1, then title row 23 and divider 1, so content
// starts at 35, or at 11 for an anchored palette. The button and menu handlers capture the host by
// reference, so it must outlive the view.
WexoPaletteChromeView::WexoPaletteChromeView(WexoPaletteFrameHost& host, const std::string& name, QWidget* content)
    : name_(name), content_(content) {
  const QString display = QString::fromStdString(wexo_palette_title(name));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* strip_row = new QWidget();
  strip_row->setFixedHeight(kStripHeight);
  auto* strip_layout = new QHBoxLayout(strip_row);
  strip_layout->setContentsMargins(4, 0, 4, 0);
  strip_layout->setSpacing(5);
  close_button_ = new GlyphButton(draw_cross);
  close_button_->setFixedSize(10, 10);
  close_button_->setToolTip("Close " + display);
  close_button_->setAccessibleName("Close " + display);
  close_button_->setObjectName("wexo.palette.close");
  close_button_->setFocusPolicy(Qt::NoFocus);
  // The name is captured by value because the parameter is a reference that may be gone when the
  // click comes.
  QObject::connect(close_button_, &QToolButton::clicked, this, [&host, name] { host.hidePalette(name); });
  strip_ = new DragArea(host, true);
  strip_layout->addWidget(close_button_);
  strip_layout->addWidget(strip_, 1);
  column->addWidget(strip_row);
  column->addWidget(divider());

  // Anchored palettes skip this block, so header_, options_button_ and options_menu_ stay null for
  // them.
  if (!wexo_palette_is_anchored(name)) {
    header_ = new DragArea(host, false);
    header_->setFixedHeight(kTitleHeight);
    auto* title_row = new QHBoxLayout(header_);
    title_row->setContentsMargins(8, 4, 8, 4);
    title_row->setSpacing(4);
    auto* title = new QLabel(display);
    QFont font = title->font();
    font.setPixelSize(10);
    font.setWeight(QFont::Medium);
    title->setFont(font);
    QPalette palette = title->palette();
    palette.setColor(QPalette::WindowText, secondary_label());
    title->setPalette(palette);
    // The label lets the mouse through, so a press on the title reaches the DragArea under it and
    // drags the window.
    title->setAttribute(Qt::WA_TransparentForMouseEvents);
    title->setTextFormat(Qt::PlainText);
    // An explicit minimum takes the place of the text width in the layout, so a long title does
    // not stop the palette from getting narrow.
    title->setMinimumWidth(1);
    title_row->addWidget(title, 1);
    options_button_ = new GlyphButton(draw_three_lines);
    options_button_->setFixedSize(22, 15);
    options_button_->setToolTip(QString::fromStdString(name) + " options");
    options_button_->setPopupMode(QToolButton::InstantPopup);
    options_button_->setFocusPolicy(Qt::NoFocus);
    options_menu_ = new QMenu(options_button_);
    options_menu_->addAction("Close " + QString::fromStdString(name), this, [&host, name] { host.hidePalette(name); });
    options_menu_->addSeparator();
    options_menu_->addAction("Reset All Palettes\u2026", this, [&host] { host.confirmResetAllPalettes(nullptr); });
    options_button_->setMenu(options_menu_);
    title_row->addWidget(options_button_, 0, Qt::AlignTop);
    column->addWidget(header_);
    column->addWidget(divider());
  }
  if (content) column->addWidget(content, 1);

  if (std::optional<WexoPaletteGripSpec> spec = wexo_palette_grip(name)) {
    grip_ = new ResizeGrip(*spec);
    // The grip lies over the content and is in no layout; resizeEvent() gives it its place in the
    // corner.
    grip_->setParent(this);
    grip_->raise();
  }
}

void WexoPaletteChromeView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (grip_) {
    grip_->move(width() - kGripSize, height() - kGripSize);
    grip_->raise();
  }
}

void drawDragStripGrip(QPainter& painter, const QRectF& r) {
  // Four points stay free at each end, so a rect 8 points wide or less draws nothing.
  const double w = r.width() - 8;
  if (w <= 0) return;
  const QColor shade = QColor::fromRgbF(1, 1, 1, 0.1375);
  const QColor highlight = QColor::fromRgbF(1, 1, 1, 0.095);
  // y grows downward here: the first ridge line is the upper one.
  const double y0 = r.center().y() - 2.5;
  const double x = r.x() + 4;
  // In a 10-point strip y0 is 2.5: the ridges cover 2.5 to 4.5 and 5.5 to 7.5, five points centred
  // on the strip.
  painter.fillRect(QRectF(x, y0, w, 1), shade);
  painter.fillRect(QRectF(x, y0 + 1, w, 1), highlight);
  painter.fillRect(QRectF(x, y0 + 3, w, 1), shade);
  painter.fillRect(QRectF(x, y0 + 4, w, 1), highlight);
}

// The walk starts at the parent and stops at the nearest frame; if that one has no menu the answer
// is null, and frames further out are not asked. The widget itself must not be null.
QMenu* enclosingOptionsMenu(const QWidget* widget) {
  const WexoPaletteChromeView* chrome = nullptr;
  for (const QWidget* up = widget->parentWidget(); up && !chrome; up = up->parentWidget())
    chrome = dynamic_cast<const WexoPaletteChromeView*>(up);
  return chrome ? chrome->options_menu() : nullptr;
}

// The palette must already sit inside its frame when this is called, or there is no menu to find
// and both pointers stay untouched. The row menu and the connection both hang on the palette and
// end with it.
bool attachOptionsRows(QWidget* palette, QMenu*& options, QMenu*& rows, std::function<bool(QMenu&)> fill) {
  QMenu* menu = enclosingOptionsMenu(palette);
  if (!menu) return false;
  options = menu;
  QMenu* own = new QMenu(palette);
  rows = own;
  QObject::connect(menu, &QMenu::aboutToShow, palette, [menu, own, fill = std::move(fill)] {
    // The rows of the last opening leave the frame's menu before clear() drops them from their own
    // menu, so repeated openings do not pile up rows.
    for (QAction* row : own->actions()) menu->removeAction(row);
    own->clear();
    if (!fill(*own)) return;
    own->addSeparator();
    // Looked up after the old rows are out, so it is an entry of the frame itself. With an empty
    // menu it is null, and insertActions() then appends.
    QAction* first = menu->actions().isEmpty() ? nullptr : menu->actions().front();
    menu->insertActions(first, own->actions());
  });
  return true;
}

void keepPanelOnScreen(QWidget* window) {
  if (!window) return;
  const WexoRect frame = window_frame(window);
  std::optional<WexoRect> visible = wexo_visible_frame_for(frame, nullptr);
  if (!visible) return;
  if (std::optional<skiabridge::WexoPoint> origin = kept_dragged_panel_origin(frame, *visible)) set_window_origin(window, *origin);
}

void WexoPaletteDragTracker::press(QWidget* window, QPoint global) {
  window_ = window;
  start_mouse_ = global;
  // The frame's corner is stored, not the client area's, because QWidget::move() places the frame.
  start_origin_ = window->frameGeometry().topLeft();
}

void WexoPaletteDragTracker::move(QPoint global) {
  // Worked out from the press each time, so rounding cannot add up: origin (100, 50), press at
  // (110, 55) and mouse at (130, 75) put the window at (120, 70).
  if (window_) window_->move(start_origin_ + (global - start_mouse_));
}

void WexoPaletteDragTracker::release(WexoPaletteFrameHost& host) {
  QWidget* window = window_;
  // Cleared before the rest, so active() is false even while the host is being told.
  window_ = nullptr;
  if (!window) return;
  keepPanelOnScreen(window);
  // Measured after the window was brought back: one dragged 40 points and returned to within 2 of
  // its start does not count as placed. Exactly 2 does not count either.
  const QPoint moved = window->frameGeometry().topLeft() - start_origin_;
  if (std::abs(moved.x()) > 2 || std::abs(moved.y()) > 2) host.markUserPlaced(window);
}

}  // namespace brenlow
