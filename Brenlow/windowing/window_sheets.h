#pragma once

// A dialog that holds one window modal (a sheet). It is on screen exactly
// while its window is: shown, raised and activated over that window once the
// window shows, hidden with it (a tab behind another, a window not mapped
// yet) and raised again when it comes back, so a window is never held modal
// by a dialog nobody can see. Main thread only.

class QDialog;
class QWidget;

namespace brenlow {

// Presents `dialog` window-modal over the top-level window of `over`, or
// application-modal on its own when there is none. The dialog is deleted once
// it has closed.
void present_sheet(QDialog* dialog, QWidget* over);

}  // namespace brenlow
