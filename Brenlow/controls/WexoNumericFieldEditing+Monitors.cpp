/*
 * Counts key presses, left clicks and the program's own select-alls, and uses the counts to decide
 * whether a numeric field gaining focus is selected whole or gets its earlier selection back. The
 * Monitor event filter turns Qt events into calls such as editingDidBegin() and editingDidEnd(),
 * which read and write the sessions in state(). A session is stamped with the three counts and
 * stops being current once one of them moves. Nothing is watched until installMonitors() has run
 * with an application object in place. performSelectAll() is the entry for a Select All command
 * and offers it to focused text before the canvas.
 */
#include "Brenlow/controls/WexoNumericFieldEditing+Monitors.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>

#include "Brenlow/controls/WexoNumericFieldMarkerView.h"

namespace brenlow {

namespace WexoNumericFieldEditing {

namespace {

struct Counters {
  std::uint64_t typing, mouse, select;
};

Counters present() {
  const State& s = state();
  return {s.typingCount, s.mouseCount, s.selectCount};
}

bool counters_match(const Session& session) {
  const State& s = state();
  return session.typing == s.typingCount && session.mouse == s.mouseCount && session.select == s.selectCount;
}

Session make_session(QWidget* control, const QString& text, TextRange range) {
  const Counters now = present();
  return {control, text, range, now.typing, now.mouse, now.select};
}

// Fits a remembered range to a text that may have become shorter. With n = 7, {5, 4} becomes {5,
// 2}, and {9, 3} becomes {7, 0}, a caret at the end.
TextRange clamp(TextRange range, int n) {
  const int location = std::clamp(range.location, 0, n);
  const int length = std::clamp(range.length, 0, n - location);
  return {location, length};
}

void set_selection(QLineEdit* editor, TextRange range) {
  if (range.length == 0) {
    editor->setCursorPosition(range.location);
  } else {
    editor->setSelection(range.location, range.length);
  }
}

// A text view whose text can be selected.
bool is_selectable_text_view(QWidget* w) {
  if (auto* text = qobject_cast<QTextEdit*>(w))
    return text->textInteractionFlags() & (Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
  if (auto* plain = qobject_cast<QPlainTextEdit*>(w))
    return plain->textInteractionFlags() & (Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
  return false;
}

void select_all_of_text_view(QWidget* w) {
  if (auto* text = qobject_cast<QTextEdit*>(w)) text->selectAll();
  if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) plain->selectAll();
}

bool is_editable_field(QWidget* w) {
  auto* field = qobject_cast<QLineEdit*>(w);
  return field && !field->isReadOnly();
}

QWidget* key_window() { return QApplication::activeWindow(); }

QPointF centre_in_window(const QWidget* w) {
  return QPointF(w->mapTo(w->window(), QPoint(0, 0))) + QPointF(w->width() / 2.0, w->height() / 2.0);
}

// The two extra points absorb small layout differences between a marker and its text field. A view
// at (10, 10) sized 60 by 20 gives (8, 8) to (72, 32).
QRectF frame_in_window_grown(const QWidget* w) {
  return QRectF(QPointF(w->mapTo(w->window(), QPoint(0, 0))), QSizeF(w->size())).adjusted(-2, -2, 2, 2);
}

// Which delivery of an input event is its first: Qt hands an event the
// receiver ignores on to its parents (for clicks as a copy), and the filter
// sees each hand-over.
struct Delivery {
  QEvent::Type type = QEvent::None;
  quint64 timestamp = 0;
  // The key combined with its modifiers for a key press, the button for a click.
  int detail = 0;
  QPointF position;
  // Stays the first receiver through all hand-overs, so a grandparent still matches as its
  // ancestor. If that widget is destroyed, the next event counts as new.
  QPointer<QObject> receiver;
};

// A widget is not its own ancestor, so two equal events sent to the same widget both count as
// first deliveries.
bool is_ancestor(const QObject* maybe_parent, const QObject* child) {
  for (const QObject* p = child ? child->parent() : nullptr; p; p = p->parent())
    if (p == maybe_parent) return true;
  return false;
}

bool first_delivery(Delivery* last, QObject* receiver, QEvent::Type type, quint64 timestamp, int detail,
                    QPointF position) {
  const bool same = last->type == type && last->timestamp == timestamp && last->detail == detail &&
                    last->position == position && last->receiver && is_ancestor(receiver, last->receiver);
  if (same) return false;
  *last = {type, timestamp, detail, position, receiver};
  return true;
}

bool is_select_all_chord(const QKeyEvent* key) {
  // The mask drops flags such as the keypad's, while the exact comparison still rejects
  // Ctrl+Shift+A.
  const Qt::KeyboardModifiers mods =
      key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
  return mods == Qt::ControlModifier && key->key() == Qt::Key_A;
}

class Monitor : public QObject {
 public:
  // Set while a Ctrl+A is on its way to the shortcuts: its window.
  QPointer<QWidget> select_all_window;

  // Runs before the receiver handles the event, and returning true keeps the event from it. Only
  // the two key cases can do that; clicks, focus changes and menu events are observed and passed
  // on.
  bool eventFilter(QObject* obj, QEvent* ev) override {
    switch (ev->type()) {
      case QEvent::KeyPress: return key_down(obj, static_cast<QKeyEvent*>(ev));
      case QEvent::ShortcutOverride: return shortcut_override(obj, static_cast<QKeyEvent*>(ev));
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick: mouse_down(obj, static_cast<QMouseEvent*>(ev)); return false;
      case QEvent::FocusIn:
        if (auto* editor = qobject_cast<QLineEdit*>(obj)) {
          // Connected before editingDidBegin(), so that a selection it puts back is already
          // reported to selectionDidChange().
          watch(editor);
          editingDidBegin(editor);
        }
        return false;
      case QEvent::FocusOut:
        if (auto* editor = qobject_cast<QLineEdit*>(obj)) editingDidEnd(editor);
        return false;
      case QEvent::Show:
        if (qobject_cast<QMenu*>(obj)) menu_shown();
        return false;
      case QEvent::Hide:
        if (qobject_cast<QMenu*>(obj)) menu_hidden();
        return false;
      default: return false;
    }
  }

 private:
  bool key_down(QObject* obj, QKeyEvent* key) {
    // Qt also sends key events through window objects that are not widgets; counting those would
    // count one key twice.
    if (!obj->isWidgetType()) return false;
    if (!first_delivery(&last_key_, obj, key->type(), key->timestamp(), key->key() ^ int(key->modifiers()), {}))
      return false;
    // Counted even for Ctrl+A and before anything acts on the key, so a pending deferToRunLoop()
    // gives up and older sessions stop being current.
    ++state().typingCount;
    if (!is_select_all_chord(key)) return false;
    QWidget* window = static_cast<QWidget*>(obj)->window();
    if (!window) window = key_window();
    return window && selectAllInFirstResponder(window);
  }

  // Qt asks with this event before it tries shortcuts. Accepting it makes the chord arrive as an
  // ordinary key press, which key_down() then turns into a select-all. Otherwise a menu shortcut
  // may fire, and performSelectAll() finds the window remembered here.
  bool shortcut_override(QObject* obj, QKeyEvent* key) {
    if (!obj->isWidgetType() || !is_select_all_chord(key)) return false;
    QWidget* window = static_cast<QWidget*>(obj)->window();
    select_all_window = window;
    // The window is only meaningful while this key is being handled. Left set, it would send a
    // later Select All to the wrong window.
    QTimer::singleShot(0, this, [this] { select_all_window.clear(); });
    QWidget* focus = window ? window->focusWidget() : nullptr;
    if (focus && (is_selectable_text_view(focus) || is_editable_field(focus))) {
      // The field takes the key; the menu's shortcut does not fire.
      key->accept();
      return true;
    }
    return false;
  }

  void mouse_down(QObject* obj, QMouseEvent* mouse) {
    if (!obj->isWidgetType() || mouse->button() != Qt::LeftButton) return;
    if (!first_delivery(&last_mouse_, obj, mouse->type(), mouse->timestamp(), int(mouse->button()),
                        mouse->globalPosition()))
      return;
    ++state().mouseCount;
    if (mouse->type() != QEvent::MouseButtonDblClick) return;
    auto* widget = static_cast<QWidget*>(obj);
    QWidget* window = widget->window();
    // Clicks pass through markers, so the hit is found by geometry in window coordinates. A click
    // at (5, 6) in a widget at (44, 12) is (49, 18), inside a marker at (40, 10) sized 60 by 20.
    const QPointF at = QPointF(widget->mapTo(window, QPoint(0, 0))) + mouse->position();
    for (WexoNumericFieldMarkerView* marker : liveMarkers()) {
      if (marker->window() != window) continue;
      if (QRectF(QPointF(marker->mapTo(window, QPoint(0, 0))), QSizeF(marker->size())).contains(at)) {
        // No editor is named, since the click may still move the focus; the focused field is
        // looked up when the deferred work runs.
        deferToRunLoop(nullptr);
        return;
      }
    }
  }

  void watch(QLineEdit* editor) {
    // The property marks an editor that is already connected. Without it each new focus would add
    // another set of connections and handle every change several times.
    if (editor->property("wexoNumericFieldWatched").toBool()) return;
    editor->setProperty("wexoNumericFieldWatched", true);
    QObject::connect(editor, &QLineEdit::textEdited, editor, [editor] {
      if (isFieldEditor(editor)) textDidChange(editor);
    });
    // Text set by the program can move the caret of an editor without focus, which must not touch
    // the sessions. Both signals are needed because a plain caret move does not emit
    // selectionChanged.
    auto selection_changed = [editor] {
      if (isFieldEditor(editor)) selectionDidChange(editor);
    };
    QObject::connect(editor, &QLineEdit::selectionChanged, editor, selection_changed);
    QObject::connect(editor, &QLineEdit::cursorPositionChanged, editor, selection_changed);
  }

  void menu_shown() {
    // Submenus count too: a menu with an open submenu gives 2, and closing the submenu leaves 1,
    // so tracking goes on.
    ++open_menus_;
    setMenuTracking(true);
    helpMenuDidBeginTracking();
  }

  void menu_hidden() {
    open_menus_ = std::max(0, open_menus_ - 1);
    if (open_menus_ > 0) return;
    helpMenuDidEndTracking();
    // A menu closes before its item's action runs: the action still sees it.
    QTimer::singleShot(0, this, [this] {
      // Checked again because another menu may have opened in the meantime, as when moving along
      // the menu bar.
      if (open_menus_ == 0) setMenuTracking(false);
    });
  }

  Delivery last_key_;
  Delivery last_mouse_;
  int open_menus_ = 0;
};

// Created on first use and never deleted, so performSelectAll() can ask it even before
// installMonitors() has run.
Monitor* monitor() {
  static Monitor* m = nullptr;
  if (!m) m = new Monitor();
  return m;
}

}  // namespace

State& state() {
  static State s;
  return s;
}

void installMonitors() {
  State& s = state();
  // Without an application the flag stays unset, so a later call can still install the filter.
  if (s.monitorsInstalled || !qApp) return;
  s.monitorsInstalled = true;
  installMenuObservers();
  qApp->installEventFilter(monitor());
}

void installMenuObservers() { state().menuObserversInstalled = true; }

void setMenuTracking(bool tracking) { state().menuTracking = tracking; }

void deferToRunLoop(QWidget* editor) {
  const std::uint64_t typing = state().typingCount;
  QPointer<QWidget> weak = editor;
  QTimer::singleShot(0, qApp, [typing, weak, had_editor = editor != nullptr] {
    State& s = state();
    // A key pressed since the request wins: selecting now would make the next key replace what was
    // just typed.
    if (s.typingCount != typing) return;
    auto is_text = [](QWidget* w) { return qobject_cast<QLineEdit*>(w) || is_selectable_text_view(w); };
    // A field whose session is still current keeps the selection it had.
    auto select_all = [&s](QWidget* w) {
      if (auto* line = qobject_cast<QLineEdit*>(w)) {
        if (isSessionCurrent(line)) return;
        // Raised before selectAll(), which emits selectionChanged at once. The higher count makes
        // the old session stale, so restoreSelectionIfReselected() does not undo this selection.
        ++s.selectCount;
        line->selectAll();
        return;
      }
      ++s.selectCount;
      select_all_of_text_view(w);
    };
    // If the named editor is gone or no longer focused, the work falls through to whatever text
    // has the focus in the active window.
    if (had_editor && weak && weak->window() && weak->window()->focusWidget() == weak && is_text(weak)) {
      select_all(weak);
      return;
    }
    QWidget* window = key_window();
    QWidget* focus = window ? window->focusWidget() : nullptr;
    if (focus && is_text(focus)) select_all(focus);
  });
}

// Needs a non-null editor. The second pass is there because the filter runs before the editor's
// own focus handling, which selects everything after a Tab and would override the first. The range
// is clamped again since the text may have changed by then.
void applySelection(QLineEdit* editor, TextRange range) {
  set_selection(editor, clamp(range, static_cast<int>(editor->text().size())));
  const std::uint64_t typing = state().typingCount;
  QPointer<QLineEdit> weak = editor;
  QTimer::singleShot(0, qApp, [typing, weak, range] {
    if (state().typingCount != typing || !weak || !isFieldEditor(weak)) return;
    set_selection(weak, clamp(range, static_cast<int>(weak->text().size())));
  });
}

void register_marker(WexoNumericFieldMarkerView* marker) {
  auto& markers = state().markers;
  std::erase_if(markers, [](const auto& m) { return m.isNull(); });
  for (const auto& m : markers)
    if (m == marker) return;
  markers.emplace_back(marker);
}

void unregister_marker(WexoNumericFieldMarkerView* marker) {
  std::erase_if(state().markers, [marker](const auto& m) { return m.isNull() || m.data() == marker; });
}

// Returns a copy, so callers can loop while markers come and go in the registry. The pointers are
// not guarded and should not be kept beyond the current event.
std::vector<WexoNumericFieldMarkerView*> liveMarkers() {
  auto& markers = state().markers;
  std::erase_if(markers, [](const auto& m) { return m.isNull(); });
  std::vector<WexoNumericFieldMarkerView*> live;
  for (const auto& m : markers) live.push_back(m.data());
  return live;
}

std::optional<QString> liveEditorText(QWidget* view) {
  if (!view || !view->window()) return std::nullopt;
  QWidget* window = view->window();
  auto* editor = qobject_cast<QLineEdit*>(window->focusWidget());
  if (!editor || editor->window() != window) return std::nullopt;
  if (!frame_in_window_grown(view).contains(centre_in_window(editor))) return std::nullopt;
  return editor->text();
}

// Asks the window for its focus widget, which Qt remembers while the window is inactive. A
// palette's field therefore still qualifies when another window is active.
bool isFieldEditor(const QWidget* widget) {
  return qobject_cast<const QLineEdit*>(widget) && widget->window() && widget->window()->focusWidget() == widget;
}

bool editorIsInNumericField(QLineEdit* editor) {
  if (!editor || !editor->window()) return false;
  QWidget* window = editor->window();
  const QPointF centre = centre_in_window(editor);
  for (WexoNumericFieldMarkerView* marker : liveMarkers())
    if (marker->window() == window && frame_in_window_grown(marker).contains(centre)) return true;
  return false;
}

TextRange selection_of(const QLineEdit* editor) {
  if (editor->hasSelectedText())
    return {editor->selectionStart(), static_cast<int>(editor->selectedText().size())};
  return {editor->cursorPosition(), 0};
}

// An empty text is never current. The control is not compared: equal text and unchanged counts
// decide.
bool isSessionCurrent(QLineEdit* editor) {
  const std::optional<Session>& session = state().currentSession;
  if (!session || !editor) return false;
  if (session->string.isEmpty() || session->string != editor->text()) return false;
  return counters_match(*session);
}

void snapshot(QLineEdit* editor, bool collapsingFullSelection) {
  const int n = static_cast<int>(editor->text().size());
  TextRange range = selection_of(editor);
  // With "125" wholly selected, {0, 3} is stored as {3, 0}, a caret at the end. Storing the full
  // range would leave restoreSelectionIfReselected() nothing to go back to.
  if (collapsingFullSelection && n > 0 && range == TextRange{0, n}) range = {n, 0};
  state().currentSession = make_session(editor, editor->text(), range);
}

bool editorBelongsToMarkedField(QLineEdit* editor) {
  const std::optional<Session>& marked = state().markedSession;
  return marked && marked->control && marked->control == editor;
}

// Undoes a select-all that no counted input explains. If the session for "125" holds {1, 0} and
// the selection becomes {0, 3} with all counts unchanged, the caret returns to 1. A session that
// itself holds the whole text is left alone.
bool restoreSelectionIfReselected(QLineEdit* editor) {
  State& s = state();
  if (s.restoringSelection || !s.currentSession || !isFieldEditor(editor) || !isSessionCurrent(editor)) return false;
  const int n = static_cast<int>(editor->text().size());
  if (n == 0 || selection_of(editor) != TextRange{0, n} || s.currentSession->range == TextRange{0, n}) return false;
  // set_selection() emits signals that lead straight back here through selectionDidChange(); the
  // flag stops that recursion.
  s.restoringSelection = true;
  set_selection(editor, clamp(s.currentSession->range, n));
  s.restoringSelection = false;
  return true;
}

// Resumes from the current session, or from the ended one if control, text and counts all still
// agree. Otherwise editing starts afresh with the whole text to be selected. Tabbing away and back
// raises typingCount, so it starts afresh.
void editingDidBegin(QLineEdit* editor) {
  if (!editorIsInNumericField(editor)) return;
  State& s = state();
  const QString text = editor->text();
  const int n = static_cast<int>(text.size());
  std::optional<TextRange> resume;
  if (s.currentSession && isSessionCurrent(editor)) {
    resume = s.currentSession->range;
  } else if (s.endedSession && s.endedSession->control && s.endedSession->control == editor &&
             s.endedSession->string == text && counters_match(*s.endedSession)) {
    resume = s.endedSession->range;
  }
  if (!resume) {
    s.markedSession = make_session(editor, text, {0, n});
    s.endedSession.reset();
    s.currentSession.reset();
    deferToRunLoop(editor);
    return;
  }
  s.markedSession = make_session(editor, text, *resume);
  s.endedSession.reset();
  applySelection(editor, *resume);
}

void textDidChange(QLineEdit* editor) {
  State& s = state();
  if (editorBelongsToMarkedField(editor) && s.markedSession) {
    s.markedSession->string = editor->text();
    s.markedSession->range = selection_of(editor);
  }
  // An edit is what starts a current session; selectionDidChange() only refreshes one that exists.
  // The snapshot takes the counts after the key that caused the edit.
  if (isFieldEditor(editor)) snapshot(editor, true);
}

void selectionDidChange(QLineEdit* editor) {
  if (restoreSelectionIfReselected(editor)) return;
  State& s = state();
  if (editorBelongsToMarkedField(editor) && s.markedSession) {
    s.markedSession->string = editor->text();
    s.markedSession->range = selection_of(editor);
  }
  if (s.currentSession && isFieldEditor(editor)) {
    const Session& session = *s.currentSession;
    // Not collapsed here, so a whole-text selection is remembered as such.
    if (editor->text() == session.string || (session.control && session.control == editor)) snapshot(editor, false);
  }
}

void editingDidEnd(QLineEdit* editor) {
  State& s = state();
  if (s.currentSession) {
    const Session& session = *s.currentSession;
    const bool belongs = !session.control || session.control == editor || session.string == editor->text();
    // A session whose counts still match is kept, so a field that regains focus undisturbed can
    // resume from it.
    if (belongs && !counters_match(session)) s.currentSession.reset();
  }
  if (editorBelongsToMarkedField(editor)) {
    Session ended = *s.markedSession;
    // Stamped with the counts at the moment of ending, so only input after the field lost focus
    // prevents a resume.
    const Counters now = present();
    ended.string = editor->text();
    ended.typing = now.typing;
    ended.mouse = now.mouse;
    ended.select = now.select;
    s.endedSession = ended;
    s.markedSession.reset();
  }
}

// Read-only line edits are refused, while an empty text still answers true and so keeps the
// command from the document.
bool selectAllInFirstResponder(QWidget* window) {
  if (!window) return false;
  QWidget* focus = window->focusWidget();
  if (!focus) return false;
  if (is_selectable_text_view(focus)) {
    ++state().selectCount;
    select_all_of_text_view(focus);
    return true;
  }
  if (is_editable_field(focus)) {
    ++state().selectCount;
    qobject_cast<QLineEdit*>(focus)->selectAll();
    return true;
  }
  return false;
}

bool selectAllInInputContext() {
  auto* client = qobject_cast<QWidget*>(QGuiApplication::focusObject());
  if (!client || !is_selectable_text_view(client) || !client->window() || client->window()->focusWidget() != client)
    return false;
  ++state().selectCount;
  select_all_of_text_view(client);
  return true;
}

bool sendSelectAllToPalette(QWidget* besides) {
  QWidget* focus = QApplication::focusWidget();
  if (!focus) return false;
  QWidget* window = focus->window();
  if (!window || qobject_cast<QMainWindow*>(window)) return false;
  if (besides && besides->window() == window) return false;
  // Walks up from the focused widget to the first one offering an invokable selectAll(), so a list
  // is found even when a child of it has the focus.
  for (QWidget* w = focus; w; w = w->parentWidget()) {
    if (w->metaObject()->indexOfMethod("selectAll()") < 0) continue;
    if (!QMetaObject::invokeMethod(w, "selectAll")) return false;
    ++state().selectCount;
    return true;
  }
  return false;
}

// Focused text is tried only during a Ctrl+A or while a menu is tracked; any other call goes
// straight to the canvas callback. A false result tells the caller that no text took the command.
bool performSelectAll(QWidget* fallback, const std::function<bool()>& canvasTextSelectAll) {
  std::vector<QWidget*> candidates;
  if (monitor()->select_all_window) {
    candidates = {monitor()->select_all_window.data(), key_window()};
  } else if (state().menuTracking) {
    candidates = {key_window()};
  }
  if (!candidates.empty()) {
    std::vector<QWidget*> seen;
    for (QWidget* window : candidates) {
      // The Ctrl+A window and the active window are often the same, and there may be no active
      // window at all.
      if (!window || std::find(seen.begin(), seen.end(), window) != seen.end()) continue;
      seen.push_back(window);
      if (selectAllInFirstResponder(window)) return true;
    }
    if (selectAllInInputContext() || selectAllInHelpSearchField() || sendSelectAllToPalette(fallback)) return true;
    if (isHelpSearchActive()) return true;
  }
  return canvasTextSelectAll ? canvasTextSelectAll() : false;
}

QWidget* helpSearchField(bool) { return nullptr; }
void clearHelpSearchField(QWidget*) {}
bool selectAllInHelpSearchField() { return false; }
bool isHelpSearchActive() { return false; }
void helpMenuDidBeginTracking() { state().helpMenuTracking = true; }
void helpMenuDidEndTracking() { state().helpMenuTracking = false; }

}  // namespace WexoNumericFieldEditing

}  // namespace brenlow
