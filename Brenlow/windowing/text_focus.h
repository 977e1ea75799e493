#pragma once

#include <vector>

class QLineEdit;
class QWidget;

namespace brenlow {

// The keyboard focus of text fields in dialogs and palettes. Main thread.

// Push buttons of `window` stop taking the keyboard; with `focus_first_field`
// the top-most editable, enabled text field (the left-most of two within one
// point of the same height) gets the keyboard with all its text selected.
void focus_text_field(QWidget* window, bool focus_first_field);

// Whether `a` comes before `b` in reading order within `window`: higher
// first; within one point of the same height, left first.
bool precedes_in_reading_order(const QWidget* a, const QWidget* b, const QWidget* window);
// The editable, enabled text fields of `window` (however deep, combo box
// editors aside) in reading order.
std::vector<QLineEdit*> collect_editable_text_fields(QWidget* window);

// A text field or text view of `window` has the keyboard. `undo_available`
// and `redo_available` then tell whether its own history can step.
bool is_editing_text(const QWidget* window, bool* undo_available = nullptr, bool* redo_available = nullptr);

// Ends the editing of a field in `window`, which commits what was typed.
void end_editing(QWidget* window);
// The same for every visible top-level window.
void endEditingInVisibleWindows();

}  // namespace brenlow
