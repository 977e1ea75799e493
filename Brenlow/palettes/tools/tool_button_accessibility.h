#pragma once

// How the Tools palette's buttons present themselves to assistive
// technology: a push button named by its accessible name, its accessible
// description as its value ("selected", "on"), and the selected state while
// it stands for the current tool (or Quick Mask is on). A plain checkable
// button would show as a check box instead.

class QAbstractButton;

namespace brenlow {

// Marks the button as a tool button and sets its selected state.
void set_tool_button_selected(QAbstractButton* button, bool selected);
bool tool_button_selected(const QAbstractButton* button);

}  // namespace brenlow
