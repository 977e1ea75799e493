#pragma once

// What a dialog's content asks of the window it ends up in. Both take effect
// when the content is shown in its window, and again at every later call.

#include <QColor>

#include <functional>

class QWidget;

namespace brenlow {

// Return and keypad Enter in the content's dialog window run `action` (the
// dialog's default action).
void onDialogConfirm(QWidget* content, std::function<void()> action);

// The window's background colour and appearance. On the host's painted
// backdrop only the dark appearance is applied.
void setDialogWindowSurface(QWidget* content, QColor color, bool dark = true);

}  // namespace brenlow
