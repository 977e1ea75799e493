#pragma once

// What the two numeric fields (the number box and the stepper combo field)
// share: their text field's look, the rounded box drawn round them, and how
// their text field's keys and focus changes reach the model.

#include <QtCore/Qt>

#include <functional>

class QEvent;
class QLineEdit;
class QObject;
class QWidget;

namespace brenlow {

// Frameless, monospaced 11 px over a clear base, its events going to
// `watcher`.
void style_numeric_text_field(QLineEdit* field, QObject* watcher);

// The field's rounded box, filled with its base colour.
void paint_numeric_field_box(QWidget* field);

struct NumericFieldKeys {
  std::function<void(int direction, Qt::KeyboardModifiers modifiers)> step;  // Up +1, Down -1
  std::function<void()> revert;  // Escape
  std::function<void()> submit;  // Return or Enter
  std::function<void()> focus_in;
  std::function<void()> focus_out;
};

// A text field event through `keys`: true when a key was taken; focus
// changes are passed on (false) after the model has seen them.
bool numeric_field_event(QEvent* event, const NumericFieldKeys& keys);

}  // namespace brenlow
