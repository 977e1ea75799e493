#pragma once

// The application-wide machinery that makes numeric fields behave the same
// everywhere while palettes lose and regain focus around them:
// - when editing of a numeric field begins, its whole text is selected once
//   the click or Tab that began it has been handled, so typing replaces it;
// - a double click in a numeric field selects its whole text;
// - Ctrl+A selects the text of the field being edited, before any menu sees it;
// - a field that regains focus with nothing in between (no key, no click, no
//   select-all by the program) gets its caret or selection back.
// Numeric fields are recognised by the marker view behind them. One
// application event filter stands for the platform's event monitors and text
// notifications: a key or click is counted before anything handles it, and
// deferred work runs after the event that asked for it. Main thread only.
//
// A "field editor" here is a QLineEdit that has the focus; a "text view" is a
// QTextEdit or QPlainTextEdit.

#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "Brenlow/models/controls/WexoNumericFieldEditing.h"

class QLineEdit;
class QWidget;

namespace brenlow {

class WexoNumericFieldMarkerView;

namespace WexoNumericFieldEditing {

// A selection: location and length in UTF-16 units.
struct TextRange {
  int location = 0;
  int length = 0;
  bool operator==(const TextRange&) const = default;
};

// The remembered editing state of one field editor.
struct Session {
  QPointer<QWidget> control;
  QString string;
  TextRange range;
  std::uint64_t typing = 0;
  std::uint64_t mouse = 0;
  std::uint64_t select = 0;
};

// Process-wide state.
struct State {
  std::vector<QPointer<WexoNumericFieldMarkerView>> markers;
  // Every key press of the application.
  std::uint64_t typingCount = 0;
  // Every left mouse press.
  std::uint64_t mouseCount = 0;
  // Every select-all the program itself performs.
  std::uint64_t selectCount = 0;
  // The last snapshot of any field editor.
  std::optional<Session> currentSession;
  // The numeric field whose editing began last, and its session once ended.
  std::optional<Session> markedSession;
  std::optional<Session> endedSession;
  bool restoringSelection = false;
  bool menuTracking = false;
  bool helpMenuTracking = false;
  bool monitorsInstalled = false;
  bool menuObserversInstalled = false;
};
State& state();

// Installs the event filter on the application, once; later calls do nothing.
void installMonitors();
void installMenuObservers();
void setMenuTracking(bool tracking);

// Selects all of `editor` (or, without one, of the key window's field) after
// the current event, unless a key is pressed in between.
void deferToRunLoop(QWidget* editor);
// Puts a selection on `editor` now and once more after the current event.
void applySelection(QLineEdit* editor, TextRange range);

// The marker registry.
void register_marker(WexoNumericFieldMarkerView* marker);
void unregister_marker(WexoNumericFieldMarkerView* marker);
std::vector<WexoNumericFieldMarkerView*> liveMarkers();

// The text of the field being edited in `view`'s window when that field's
// centre lies within `view` grown by 2 points; none otherwise.
std::optional<QString> liveEditorText(QWidget* view);
bool isFieldEditor(const QWidget* widget);
bool editorIsInNumericField(QLineEdit* editor);
bool isSessionCurrent(QLineEdit* editor);
void snapshot(QLineEdit* editor, bool collapsingFullSelection);
bool editorBelongsToMarkedField(QLineEdit* editor);
bool restoreSelectionIfReselected(QLineEdit* editor);
TextRange selection_of(const QLineEdit* editor);

// The editing events, as the monitors deliver them.
void editingDidBegin(QLineEdit* editor);
void textDidChange(QLineEdit* editor);
void selectionDidChange(QLineEdit* editor);
void editingDidEnd(QLineEdit* editor);

// Select All routing: text being edited wins over the document. A window's
// focused text view or editable field selects all and answers true.
bool selectAllInFirstResponder(QWidget* window);
bool selectAllInInputContext();
// A palette or dialog (not the main document window, not `besides`' window)
// whose focused widget takes Select All.
bool sendSelectAllToPalette(QWidget* besides);
// The document window's Select All asks this first: `fallback` is its
// canvas, `canvasTextSelectAll` the canvas's selection of its open text edit.
bool performSelectAll(QWidget* fallback, const std::function<bool()>& canvasTextSelectAll);

// The Help menu has no search field here: these find none and do nothing.
QWidget* helpSearchField(bool scanningWindows);
void clearHelpSearchField(QWidget* field);
bool selectAllInHelpSearchField();
bool isHelpSearchActive();
void helpMenuDidBeginTracking();
void helpMenuDidEndTracking();

}  // namespace WexoNumericFieldEditing

}  // namespace brenlow
