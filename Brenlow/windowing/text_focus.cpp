/*
 * Finds, orders and focuses the line edits of a window, and tells whether text is being edited
 * there or ends the editing. Focusing and collecting apply the same filter and the same position
 * order, so the field that gets the keyboard is one that collecting would list. The editing
 * functions start from the window's focus widget instead, which brings in multi-line editors too.
 * Nothing is kept between calls; each one reads the live widgets.
 */
#include "Brenlow/windowing/text_focus.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace brenlow {

namespace {

// Visibility is asked relative to the window, so a field counts before its dialog is shown;
// isVisible() would refuse every field at that point.
bool editable_field(const QLineEdit* field) {
  return !field->isReadOnly() && field->isEnabled() && field->isVisibleTo(field->window());
}

}  // namespace

// Both widgets must lie inside `window`, whose coordinates make fields of different containers
// comparable. Tops at 100 and 101 count as one row and x decides; at 100 and 102 the higher one
// wins.
bool precedes_in_reading_order(const QWidget* a, const QWidget* b, const QWidget* window) {
  const QPoint at_a = a->mapTo(window, QPoint(0, 0));
  const QPoint at_b = b->mapTo(window, QPoint(0, 0));
  if (std::abs(at_a.y() - at_b.y()) > 1) return at_a.y() < at_b.y();
  return at_a.x() < at_b.x();
}

std::vector<QLineEdit*> collect_editable_text_fields(QWidget* window) {
  std::vector<QLineEdit*> fields;
  if (!window) return fields;
  for (QLineEdit* field : window->findChildren<QLineEdit*>()) {
    // The editor inside a combo box is the box's, not a field of the dialog.
    if (editable_field(field) && !qobject_cast<QComboBox*>(field->parentWidget())) fields.push_back(field);
  }
  std::stable_sort(fields.begin(), fields.end(), [window](const QLineEdit* a, const QLineEdit* b) {
    return precedes_in_reading_order(a, b, window);
  });
  return fields;
}

void focus_text_field(QWidget* window, bool focus_first_field) {
  if (!window) return;
  // Done even when no field is to be focused. Buttons added to the window later keep their own
  // policy.
  for (QPushButton* button : window->findChildren<QPushButton*>()) button->setFocusPolicy(Qt::NoFocus);
  if (!focus_first_field) return;
  QLineEdit* best = nullptr;
  for (QLineEdit* field : window->findChildren<QLineEdit*>()) {
    if (!editable_field(field) || qobject_cast<QComboBox*>(field->parentWidget())) continue;
    if (!best || precedes_in_reading_order(field, best, window)) best = field;
  }
  if (!best) return;
  best->setFocus(Qt::OtherFocusReason);
  best->selectAll();
}

bool is_editing_text(const QWidget* window, bool* undo_available, bool* redo_available) {
  if (!window) return false;
  // The window's focus widget keeps its place while another window is active.
  QWidget* focus = window->focusWidget();
  if (!focus) return false;
  // A read-only editor falls through to the final return, which leaves both out values untouched.
  if (auto* line = qobject_cast<QLineEdit*>(focus); line && !line->isReadOnly()) {
    if (undo_available) *undo_available = line->isUndoAvailable();
    if (redo_available) *redo_available = line->isRedoAvailable();
    return true;
  }
  if (auto* text = qobject_cast<QTextEdit*>(focus); text && !text->isReadOnly()) {
    if (undo_available) *undo_available = text->document()->isUndoAvailable();
    if (redo_available) *redo_available = text->document()->isRedoAvailable();
    return true;
  }
  if (auto* plain = qobject_cast<QPlainTextEdit*>(focus); plain && !plain->isReadOnly()) {
    if (undo_available) *undo_available = plain->document()->isUndoAvailable();
    if (redo_available) *redo_available = plain->document()->isRedoAvailable();
    return true;
  }
  return false;
}

void end_editing(QWidget* window) {
  if (!window) return;
  QWidget* focus = window->focusWidget();
  // The check leaves the focus alone on lists, buttons and read-only editors.
  if (focus && is_editing_text(window)) focus->clearFocus();
}

void endEditingInVisibleWindows() {
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (window->isVisible()) end_editing(window);
  }
}

}  // namespace brenlow
