/*
 * Connects Qt's events to a canvas object and shows the frames it produces. Mouse, wheel, key and
 * input method events are translated into canvas calls; the canvas, created with this widget as
 * its host, reads size and scale through the host methods. hostShowFrame schedules a repaint and
 * keeps the input method in step, and paintEvent copies the presented frame to the screen. Little
 * state is kept here: the composition flags, the last double click and the timer that ends a live
 * resize. Cursors are set again after events that may change the canvas's cursor.
 */
#include "SkiaBridge/widget/WexoSkiaViewWidget.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QWheelEvent>
#include <QGuiApplication>
#include <QImage>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QPainter>
#include <QStyleHints>
#include <QWindow>

#include <utility>

#include "SkiaBridge/canvas-tools/text_tool.h"
#include "SkiaBridge/widget/canvas_cursors.h"
#include "platform/numbers.h"
#include "platform/perf_log.h"

namespace skiabridge {

namespace {

// How long the size must stay unchanged before a live resize counts as over.
constexpr int kLiveResizeSettleMs = 300;

// Qt's keys as the vector canvas's key codes; the rest are "other".
constexpr std::pair<int, VectorKeyCode> kVectorKeyCodes[] = {
    {Qt::Key_Return, VectorKeyCode::returnKey},   {Qt::Key_Enter, VectorKeyCode::enter},
    {Qt::Key_Escape, VectorKeyCode::escape},      {Qt::Key_Space, VectorKeyCode::space},
    {Qt::Key_Tab, VectorKeyCode::tab},            {Qt::Key_Backspace, VectorKeyCode::deleteKey},
    {Qt::Key_Delete, VectorKeyCode::forwardDelete}, {Qt::Key_Left, VectorKeyCode::left},
    {Qt::Key_Right, VectorKeyCode::right},        {Qt::Key_Up, VectorKeyCode::up},
    {Qt::Key_Down, VectorKeyCode::down},
};

// Fills the code from the table first, then from the special cases below; a key that matches none
// keeps the default code and is known by its characters.
VectorKeyEvent vector_key_event(const QKeyEvent* event) {
  VectorKeyEvent out;
  const int key = event->key();
  const Qt::KeyboardModifiers mods = event->modifiers();
  const bool keypad = mods & Qt::KeypadModifier;
  for (const auto& [qt, code] : kVectorKeyCodes) {
    if (qt == key) out.code = code;
  }
  // Plus and minus on the keypad have codes of their own. The plus of the main block gets none and
  // is recognised by its character.
  if (key == Qt::Key_Plus && keypad) out.code = VectorKeyCode::keypadPlus;
  if (key == Qt::Key_Minus && keypad) out.code = VectorKeyCode::keypadMinus;
  if (key == Qt::Key_Equal) out.code = VectorKeyCode::equalKey;
  if (key == Qt::Key_Minus && !keypad) out.code = VectorKeyCode::minusKey;
  if (key == Qt::Key_T) out.code = VectorKeyCode::tKey;
  if (key == Qt::Key_U) out.code = VectorKeyCode::uKey;
  // The characters without modifiers: Ctrl chords type control codes, so
  // printable keys are spelt from the key itself.
  if (key >= 0x20 && key < 0x7f) {
    char c = static_cast<char>(key);
    // Qt names letter keys by their capitals whether or not Shift is held, so Ctrl+A yields "a"
    // and Ctrl+Shift+A yields "A". Caps Lock has no effect on this.
    if (c >= 'A' && c <= 'Z' && !(mods & Qt::ShiftModifier)) c = static_cast<char>(c - 'A' + 'a');
    out.characters.assign(1, c);
  } else {
    // Keys outside printable ASCII, such as accented or Cyrillic letters, keep the text Qt gives
    // them.
    out.characters = event->text().toStdString();
  }
  out.shift = mods & Qt::ShiftModifier;
  // The canvas's command is Ctrl here and its control is the Meta key.
  out.command = mods & Qt::ControlModifier;
  out.option = mods & Qt::AltModifier;
  out.control = mods & Qt::MetaModifier;
  out.repeat = event->isAutoRepeat();
  return out;
}


}  // namespace

WexoSkiaViewWidget::WexoSkiaViewWidget(QWidget* parent) : QWidget(parent) {
  // Every pixel comes from the frame; Qt need not clear first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // Hover feedback and cursors follow the pointer without a button held.
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_InputMethodEnabled);
  setMinimumSize(1, 1);
  // Must exist before any event arrives, since the handlers use canvas_ without testing it.
  canvas_ = WexoSkiaView::create(this);
  // Single shot: one quiet period ends one resize, and resizeEvent arms it again.
  liveResizeEnd_.setSingleShot(true);
  liveResizeEnd_.setInterval(kLiveResizeSettleMs);
  connect(&liveResizeEnd_, &QTimer::timeout, this, [this] { canvas_->viewDidEndLiveResize(); });
}

double WexoSkiaViewWidget::hostBoundsWidth() const { return width(); }

double WexoSkiaViewWidget::hostBoundsHeight() const { return height(); }

double WexoSkiaViewWidget::hostWindowBackingScale() const {
  // A scale of 0 stands for having no window yet.
  return hostIsInWindow() ? devicePixelRatioF() : 0;
}

// The top-level widget has no window handle until its native window is created.
bool WexoSkiaViewWidget::hostIsInWindow() const { return window()->windowHandle() != nullptr; }

bool WexoSkiaViewWidget::hostWindowIsVisible() const {
  // Qt still calls a minimized window visible, so that is tested separately.
  return window()->isVisible() && !window()->isMinimized();
}

namespace {

// Returns null unless the Type tool is current and an edit is open. The session belongs to the
// tool, so callers look it up for each event and don't keep the pointer.
TextEditSession* editing_session(WexoSkiaView& canvas) {
  TextTool* tool = canvas.toolAs<TextTool>();
  return tool && tool->session().active() ? &tool->session() : nullptr;
}

}  // namespace

void WexoSkiaViewWidget::hostShowFrame() {
  // update() only schedules a paint, so several frames shown before the next one cost a single
  // paintEvent.
  update();
  const TextEditSession* session = editing_session(*canvas_);
  if (composing_ && !(session && session->hasMarkedText())) {
    // The edit took the composition in itself (the Type tool was put away,
    // the edit ended, undo closed the typing): the input method drops its
    // copy, so nothing is left pending or committed twice.
    composing_ = false;
    if (hasFocus()) QGuiApplication::inputMethod()->reset();
  }
  // The caret moves and edits begin and end with frames: the input method
  // reads where the caret is and whether it composes here, once more after
  // the Type tool is put away.
  const bool typing = hasFocus() && canvas_->toolAs<TextTool>() != nullptr;
  if (typing || (hasFocus() && typingTool_)) QGuiApplication::inputMethod()->update(Qt::ImQueryAll);
  // Remembered so that the first frame after the Type tool is put away still sends one query.
  typingTool_ = typing;
}

void WexoSkiaViewWidget::inputMethodEvent(QInputMethodEvent* event) {
  TextEditSession* session = editing_session(*canvas_);
  if (!session) {
    QWidget::inputMethodEvent(event);
    return;
  }
  const std::string commit = event->commitString().toStdString();
  const std::string preedit = event->preeditString().toStdString();
  // The frames drawn while this event is applied are the input method's own.
  composing_ = false;
  // The commit goes in before the new preedit because one event can carry both: the finished text
  // first, then the start of the next composition.
  if (!commit.empty()) session->insertText(commit);
  // Stays kNotFound when the input method names no cursor place.
  std::size_t cursor = TextInputRange::kNotFound;
  std::size_t length = 0;
  for (const QInputMethodEvent::Attribute& a : event->attributes()) {
    if (a.type == QInputMethodEvent::Cursor && a.start >= 0) cursor = static_cast<std::size_t>(a.start);
    if (a.type == QInputMethodEvent::Selection && a.length > 0) {
      cursor = static_cast<std::size_t>(a.start);
      length = static_cast<std::size_t>(a.length);
    }
  }
  // A commit without preedit skips this, as insertText has done the work. An event with both empty
  // gets here and sets an empty marked text, which clears a cancelled composition.
  if (!preedit.empty() || commit.empty()) session->setMarkedText(preedit, cursor, length);
  composing_ = session->hasMarkedText();
  event->accept();
}

QVariant WexoSkiaViewWidget::inputMethodQuery(Qt::InputMethodQuery query) const {
  const TextEditSession* session = editing_session(*canvas_);
  // Answered before the null test, so input methods are switched off while no text is being
  // edited.
  if (query == Qt::ImEnabled) return session != nullptr;
  if (!session) return QWidget::inputMethodQuery(query);
  const TextInputRange selected = session->selectedRange();
  switch (query) {
    case Qt::ImCursorRectangle: {
      double x = 0, y = 0, w = 0, h = 0;
      if (!session->firstRectForCharacterRange(selected, &x, &y, &w, &h)) return QRectF();
      return QRectF(x, y, w, h);
    }
    case Qt::ImSurroundingText:
      return QString::fromStdString(session->committedText());
    case Qt::ImCursorPosition:
      // The cursor is the end of the selection and the anchor its start: location 3 with length 4
      // gives 7 and 3. With nothing selected the two agree.
      return static_cast<qlonglong>(selected.location + selected.length);
    case Qt::ImAnchorPosition:
      return static_cast<qlonglong>(selected.location);
    case Qt::ImCurrentSelection:
      return QString::fromStdString(session->selectedString());
    case Qt::ImHints:
      return static_cast<int>(Qt::ImhMultiLine);
    default:
      return QWidget::inputMethodQuery(query);
  }
}

bool WexoSkiaViewWidget::event(QEvent* event) {
  switch (event->type()) {
    // Qt sends this when the widget lands on another screen, where the device pixel ratio may
    // differ.
    case QEvent::ScreenChangeInternal:
      canvas_->viewDidChangeBackingProperties();
      break;
    case QEvent::NativeGesture: {
      auto* gesture = static_cast<QNativeGestureEvent*>(event);
      if (gesture->gestureType() == Qt::ZoomNativeGesture) {
        canvas_->navigation().magnify({gesture->position().x(), gesture->position().y()}, gesture->value());
        return true;
      }
      // Gestures other than zoom go on to QWidget.
      break;
    }
    case QEvent::WindowActivate:
      canvas_->canvasMayBeStale();
      break;
    case QEvent::ShortcutOverride:
      // The canvas's own chords come before the menus' shortcuts.
      if (canvas_->vectorCommands().vectorKeyTaken(vector_key_event(static_cast<QKeyEvent*>(event)))) {
        // Accepting the override makes Qt deliver the key as an ordinary press instead of
        // triggering a shortcut, so the chord then reaches keyPressEvent.
        event->accept();
        return true;
      }
      break;
    default:
      break;
  }
  return QWidget::event(event);
}

void WexoSkiaViewWidget::paintEvent(QPaintEvent*) {
  double start = platform::perf_frames_enabled() ? platform::now_ms() : 0;
  QPainter painter(this);
  cairo_surface_t* frame = canvas_->presentedFrame();
  // Before the first frame the widget must fill itself, because WA_OpaquePaintEvent keeps Qt from
  // clearing it.
  if (!frame) {
    painter.fillRect(rect(), Qt::white);
    return;
  }
  // Cairo's ARGB32 is premultiplied native-endian ARGB, which is Qt's ARGB32_Premultiplied.
  QImage image(static_cast<const uchar*>(cairo_image_surface_get_data(frame)), cairo_image_surface_get_width(frame),
               cairo_image_surface_get_height(frame), cairo_image_surface_get_stride(frame),
               QImage::Format_ARGB32_Premultiplied);
  // `image` wraps the surface's memory without copying, so the frame must stay alive until
  // drawImage is done. The ratio makes Qt draw it in points.
  image.setDevicePixelRatio(canvas_->backingScale());
  // Source mode copies the pixels as they are instead of blending them with what lay there.
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.drawImage(0, 0, image);
  // Right after a resize the frame may still have the old size. At ratio 2, a frame 800 pixels
  // wide covers 400 points, so a widget of 450 gets a white strip of 50 on the right.
  QRectF covered(0, 0, image.width() / image.devicePixelRatio(), image.height() / image.devicePixelRatio());
  if (covered.width() < width()) painter.fillRect(QRectF(covered.width(), 0, width() - covered.width(), height()), Qt::white);
  // Ends at the frame's width because the strip on the right already fills the corner over the
  // full height.
  if (covered.height() < height()) painter.fillRect(QRectF(0, covered.height(), covered.width(), height() - covered.height()), Qt::white);
  if (platform::perf_frames_enabled()) {
    platform::perf_log("BLIT " + platform::format_fixed(platform::now_ms() - start, 2) + " ms  " +
                        std::to_string(image.width()) + "x" + std::to_string(image.height()));
  }
}

void WexoSkiaViewWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The window systems tell no start or end of an interactive resize: a run
  // of size changes without a pause counts as one.
  if (!liveResizeEnd_.isActive()) canvas_->viewWillStartLiveResize();
  // Runs after viewWillStartLiveResize, so the canvas knows of the live resize before it takes the
  // new size.
  canvas_->setFrameSize();
  // Starting a running timer begins its wait anew, so the end is reported once, after the last
  // size change.
  liveResizeEnd_.start();
}

void WexoSkiaViewWidget::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // By the time a widget is shown its window exists, so the canvas can now ask for a real backing
  // scale.
  canvas_->viewDidMoveToWindow();
}

namespace {

WexoPoint view_point(const QMouseEvent* event) { return {event->position().x(), event->position().y()}; }

bool shift_held(const QMouseEvent* event) { return event->modifiers() & Qt::ShiftModifier; }

bool alt_held(const QMouseEvent* event) { return event->modifiers() & Qt::AltModifier; }

// Ctrl: the raster tools' Command.
bool ctrl_held(const QMouseEvent* event) { return event->modifiers() & Qt::ControlModifier; }

// A mouse reports no pressure (1); a pen's is in (0, 1].
float pressure_of(const QMouseEvent* event) {
  const double pressure = event->points().isEmpty() ? 1.0 : event->points().first().pressure();
  // A pressure of 0 or outside the range counts as full pressure, so a device that reports none
  // still draws.
  return pressure > 0 && pressure <= 1 ? static_cast<float>(pressure) : 1.0F;
}


}  // namespace

void WexoSkiaViewWidget::wheelEvent(QWheelEvent* event) {
  // Shift is left out, as it only swaps the axes below.
  const bool modified = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
  const QPoint pixels = event->pixelDelta();
  // A wheel notch (120 eighths of a degree) scrolls the desktop's lines of
  // about 16 points each, given to the canvas as the pixels a touchpad would
  // send: a notch then pans some 50 points or zooms by about a quarter.
  const double notch = QApplication::wheelScrollLines() * 16.0 / 120.0;
  // Devices without pixel deltas take the angle path. With 3 lines per notch a unit is worth 3 *
  // 16 / 120 = 0.4, so a notch of 120 gives 48 and a finer wheel's step of 30 gives 12.
  double dx = pixels.isNull() ? event->angleDelta().x() * notch : pixels.x();
  double dy = pixels.isNull() ? event->angleDelta().y() * notch : pixels.y();
  // Shift turns a vertical wheel sideways, as scrolling views on the desktop
  // do; a device that sends horizontal deltas itself keeps them.
  if (!modified && (event->modifiers() & Qt::ShiftModifier) && dx == 0) std::swap(dx, dy);
  canvas_->navigation().scrollWheel({event->position().x(), event->position().y()}, dx, dy, true, modified);
  event->accept();
}

void WexoSkiaViewWidget::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    const QStyleHints* hints = QGuiApplication::styleHints();
    // Qt reports three quick clicks as press, double click, press, so the third is recognised by
    // its closeness to the stored double click. With an interval of 400 ms, a double click at 1000
    // and a press at 1300 make a triple.
    const bool triple = doubleClickArmed_ &&
                        event->timestamp() - doubleClickTime_ <= static_cast<quint64>(hints->mouseDoubleClickInterval()) &&
                        (event->position() - doubleClickAt_).manhattanLength() <= hints->mouseDoubleClickDistance();
    // Cleared on each plain left press, so one double click leads to at most one triple.
    doubleClickArmed_ = false;
    canvas_->pointerDown(view_point(event), shift_held(event), alt_held(event), ctrl_held(event), triple ? 3 : 1,
                         pressure_of(event));
  }
  // If the canvas declines the pan, the press goes on to QWidget like that of any other button.
  if (event->button() == Qt::MiddleButton && canvas_->navigation().otherMouseDown(2, view_point(event))) {
    setCursor(canvas_cursor(canvas_->canvasCursor()));
    event->accept();
    return;
  }
  QWidget::mousePressEvent(event);
}

void WexoSkiaViewWidget::mouseMoveEvent(QMouseEvent* event) {
  const WexoPoint at = view_point(event);
  // A middle pan comes first, so while it lasts the tools get neither hover nor drag, even with
  // the left button down.
  if (canvas_->navigation().middlePanning()) {
    canvas_->navigation().otherMouseDragged(at);
  } else if (event->buttons() == Qt::NoButton) {
    canvas_->mouseMoved(at, shift_held(event), alt_held(event), ctrl_held(event));
  } else if (event->buttons() & Qt::LeftButton) {
    // Moves with only the right button held match none of these branches and just refresh the
    // cursor.
    canvas_->pointerDragged(at, shift_held(event), alt_held(event), ctrl_held(event), pressure_of(event));
  }
  setCursor(canvas_cursor(canvas_->canvasCursor()));
}

void WexoSkiaViewWidget::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    canvas_->pointerUp(view_point(event), shift_held(event), alt_held(event), ctrl_held(event));
  }
  // False when no pan was running; the release then goes to QWidget.
  if (event->button() == Qt::MiddleButton && canvas_->navigation().otherMouseUp()) {
    setCursor(canvas_cursor(canvas_->canvasCursor()));
    return;
  }
  QWidget::mouseReleaseEvent(event);
}

void WexoSkiaViewWidget::mouseDoubleClickEvent(QMouseEvent* event) {
  // The second press of a double click (the first one already came as a
  // press); the raster polygon closes on it.
  if (event->button() == Qt::LeftButton) {
    // Arms the triple-click test in mousePressEvent with the place and time of this second press.
    doubleClickArmed_ = true;
    doubleClickAt_ = event->position();
    doubleClickTime_ = event->timestamp();
    // This event replaces the second press, so the canvas must get its pointerDown here; the
    // matching pointerUp comes from mouseReleaseEvent.
    canvas_->pointerDown(view_point(event), shift_held(event), alt_held(event), ctrl_held(event), 2,
                         pressure_of(event));
    return;
  }
  QWidget::mouseDoubleClickEvent(event);
}

void WexoSkiaViewWidget::leaveEvent(QEvent* event) {
  canvas_->mouseExited();
  QWidget::leaveEvent(event);
}

void WexoSkiaViewWidget::keyPressEvent(QKeyEvent* event) {
  // Return confirms a pending placement, Escape cancels it.
  const int key = event->key();
  // A pending placement takes these keys before any tool or text edit, in both kinds of document.
  if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) && canvas_->rasterHost().placementActive()) {
    canvas_->rasterHost().rasterEndPlacement(key != Qt::Key_Escape);
    event->accept();
    return;
  }
  const Qt::KeyboardModifiers chords = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
  // With Ctrl, Alt or Meta held, Space is a chord and not the hand. When spaceKey declines, the
  // key carries on to the text and tools below.
  if (key == Qt::Key_Space && !(event->modifiers() & chords) &&
      canvas_->navigation().spaceKey(true, event->isAutoRepeat())) {
    setCursor(canvas_cursor(canvas_->canvasCursor()));
    event->accept();
    return;
  }
  if (canvas_->isDivuzDocument()) {
    // Text being typed on the image reads its keys before the raster tools.
    const VectorKeyEvent typed = vector_key_event(event);
    // Chords are tried first. A key with Ctrl never reaches vectorKeyDown, so an unknown chord is
    // not taken as typing and goes on to the raster tools.
    if (canvas_->vectorCommands().vectorKeyEquivalent(typed) || (!typed.command && canvas_->vectorCommands().vectorKeyDown(typed))) {
      event->accept();
      return;
    }
    // Return and the keypad's Enter are one key to the raster tools; a letter arrives as `other`
    // and is told by `text`.
    const RasterKey raster = key == Qt::Key_Return || key == Qt::Key_Enter ? RasterKey::returnKey
                             : key == Qt::Key_Escape                       ? RasterKey::escape
                             : key == Qt::Key_Space                        ? RasterKey::space
                             : key == Qt::Key_Left                         ? RasterKey::left
                             : key == Qt::Key_Right                        ? RasterKey::right
                             : key == Qt::Key_Up                           ? RasterKey::up
                             : key == Qt::Key_Down                         ? RasterKey::down
                                                                           : RasterKey::other;
    const Qt::KeyboardModifiers mods = event->modifiers();
    const std::uint64_t flags = (mods & Qt::ShiftModifier ? kRasterShift : 0) |
                                (mods & Qt::AltModifier ? kRasterOption : 0) |
                                (mods & Qt::ControlModifier ? kRasterCommand : 0) |
                                (mods & Qt::MetaModifier ? kRasterControl : 0);
    const std::string text = event->text().toStdString();
    // Qt's timestamp is in milliseconds and is passed on as seconds: 1500 becomes 1.5.
    if (canvas_->rasterHost().rasterKeyDown(raster, text, flags, event->timestamp() / 1000.0)) {
      event->accept();
      return;
    }
  }
  // Does not end the handling: the same key press still goes through the steps below.
  if (key == Qt::Key_Shift || key == Qt::Key_Alt || key == Qt::Key_Control) {
    const Qt::KeyboardModifiers mods = event->modifiers();
    canvas_->rasterHost().rasterModifiersChanged(mods & Qt::ShiftModifier, mods & Qt::AltModifier, mods & Qt::ControlModifier);
  }
  // Shift is added by hand because the press event may not count it yet.
  if (key == Qt::Key_Shift && !event->isAutoRepeat()) hoverKeysChanged(event->modifiers() | Qt::ShiftModifier);
  if (modifiersChanged(event, true)) return;
  if (!canvas_->isDivuzDocument()) {
    const VectorKeyEvent vector = vector_key_event(event);
    // Same order as for the raster document: chords first, then plain keys without Ctrl. The
    // cursor follows because a key may change the tool.
    if (canvas_->vectorCommands().vectorKeyEquivalent(vector) || (!vector.command && canvas_->vectorCommands().vectorKeyDown(vector))) {
      setCursor(canvas_cursor(canvas_->canvasCursor()));
      event->accept();
      return;
    }
  }
  QWidget::keyPressEvent(event);
}

void WexoSkiaViewWidget::contextMenuEvent(QContextMenuEvent* event) {
  const CanvasMenuState state = canvas_->vectorCommands().contextMenuState();
  if (!state.sceneShown) {
    QWidget::contextMenuEvent(event);
    return;
  }
  QMenu menu(QStringLiteral("Canvas"), this);
  // Takes `state` by reference, as it is called only within this function. The action's own lambda
  // copies command and value, so it does not depend on the entry.
  const auto add_command = [this, &state](QMenu& into, const CanvasMenuEntry& entry, const QString& title,
                                          int value) {
    QAction* action = into.addAction(QIcon::fromTheme(QString::fromUtf8(entry.icon)), title);
    // An entry with a blank shortcut text gets no key sequence.
    if (*entry.shortcut) action->setShortcut(QKeySequence(QString::fromUtf8(entry.shortcut)));
    const std::string command = entry.command;
    action->setEnabled(canvas_menu_enabled(command, state));
    connect(action, &QAction::triggered, this, [this, command, value] { canvas_->vectorCommands().runContextCommand(command, value); });
  };
  for (const CanvasMenuEntry& entry : canvas_menu_entries()) {
    switch (entry.kind) {
      case CanvasMenuEntry::Kind::separator:
        menu.addSeparator();
        break;
      case CanvasMenuEntry::Kind::command:
        add_command(menu, entry, QString::fromUtf8(entry.title), 0);
        break;
      case CanvasMenuEntry::Kind::submenu: {
        QMenu* values = menu.addMenu(QIcon::fromTheme(QString::fromUtf8(entry.icon)), QString::fromUtf8(entry.title));
        // One entry serves all the percentages; the number travels as the command's value, so the
        // item "50%" runs "opacity" with 50.
        const CanvasMenuEntry opacity{CanvasMenuEntry::Kind::command, "", "opacity", ""};
        for (int percent : canvas_menu_opacities()) add_command(*values, opacity, QString::number(percent) + "%", percent);
        break;
      }
    }
  }
  // exec returns when the menu closes, so the menu and what the lambdas refer to outlive the
  // choice.
  menu.exec(event->globalPos());
  event->accept();
}

void WexoSkiaViewWidget::keyReleaseEvent(QKeyEvent* event) {
  const int key = event->key();
  // Unlike the press, the release is tried whatever modifiers are held, so a modifier pressed in
  // the meantime does not keep it from the canvas.
  if (key == Qt::Key_Space && canvas_->navigation().spaceKey(false, event->isAutoRepeat())) {
    setCursor(canvas_cursor(canvas_->canvasCursor()));
    event->accept();
    return;
  }
  if (key == Qt::Key_Shift || key == Qt::Key_Alt || key == Qt::Key_Control) {
    const Qt::KeyboardModifiers mods = event->modifiers();
    canvas_->rasterHost().rasterModifiersChanged(mods & Qt::ShiftModifier, mods & Qt::AltModifier, mods & Qt::ControlModifier);
  }
  // Shift is taken out by hand because its release event may still count it.
  if (key == Qt::Key_Shift && !event->isAutoRepeat()) hoverKeysChanged(event->modifiers() & ~Qt::ShiftModifier);
  if (modifiersChanged(event, false)) return;
  QWidget::keyReleaseEvent(event);
}

// Reports a change of Alt, Ctrl or Meta to a vector canvas and returns true when it has used the
// key. Shift is not handled here; the key handlers pass it to hoverKeysChanged themselves. Raster
// documents and auto-repeats return false, so the key goes on to QWidget.
bool WexoSkiaViewWidget::modifiersChanged(QKeyEvent* event, bool pressed) {
  const int key = event->key();
  Qt::KeyboardModifier changed = Qt::NoModifier;
  if (key == Qt::Key_Alt) changed = Qt::AltModifier;
  if (key == Qt::Key_Control) changed = Qt::ControlModifier;
  if (key == Qt::Key_Meta || key == Qt::Key_Super_L || key == Qt::Key_Super_R) changed = Qt::MetaModifier;
  if (changed == Qt::NoModifier || canvas_->isDivuzDocument() || event->isAutoRepeat()) return false;
  // The event's flags may or may not count its own key yet.
  Qt::KeyboardModifiers mods = event->modifiers();
  // Forces the key's own bit to its new state: pressing Ctrl with Alt held may arrive as Alt alone
  // and becomes Alt and Ctrl.
  mods.setFlag(changed, pressed);
  canvas_->vectorModifiersChanged(mods & Qt::AltModifier, mods & Qt::ControlModifier, mods & Qt::MetaModifier);
  hoverKeysChanged(mods);
  setCursor(canvas_cursor(canvas_->canvasCursor()));
  event->accept();
  return true;
}

// Replays a hover at the pointer's present place with the new modifiers, so feedback changes
// without a mouse move. It does nothing during a drag, whose next move brings its own modifiers.
void WexoSkiaViewWidget::hoverKeysChanged(Qt::KeyboardModifiers mods) {
  if (canvas_->isDivuzDocument() || QApplication::mouseButtons() != Qt::NoButton) return;
  const QPointF at = mapFromGlobal(QCursor::pos());
  // The pointer may be anywhere on the desktop when a key changes; outside the widget there is no
  // hover to refresh.
  if (!rect().contains(at.toPoint())) return;
  canvas_->mouseMoved({at.x(), at.y()}, mods & Qt::ShiftModifier, mods & Qt::AltModifier, mods & Qt::ControlModifier);
  setCursor(canvas_cursor(canvas_->canvasCursor()));
}

void WexoSkiaViewWidget::focusOutEvent(QFocusEvent* event) {
  // Space's release, and the keys of a hold, go to whoever has the keys now.
  canvas_->navigation().cancelSpaceHand();
  canvas_->endTempHold();
  // Read after both holds have ended, so the cursor shown is that of the tool left in force.
  setCursor(canvas_cursor(canvas_->canvasCursor()));
  QWidget::focusOutEvent(event);
}

}  // namespace skiabridge
