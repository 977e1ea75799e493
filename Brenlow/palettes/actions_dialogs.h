#pragma once

// The Actions palette's three small dialogs (a name, an action's options, a
// stop step's message), each in its own floating dialog window. At most one
// is open: presenting one closes the one before. OK hands the values once;
// Cancel, Escape and the close box change nothing. Main thread only.

#include <functional>
#include <string>

#include "Brenlow/models/actions/WexoActionsPaletteVM.h"

class QWidget;

namespace brenlow {

// Trims spaces and tabs (not line breaks) from both ends.
std::string trimHorizontalSpace(const std::string& text);

void presentActionsNameDialog(const std::string& title, const std::string& initial,
                              std::function<void(std::string)> ok);
void presentActionsOptionsDialog(const WexoActionOptionsRequest& request, std::function<void(WexoActionOptions)> ok);
void presentActionsInsertStopDialog(const std::string& title, std::function<void(std::string, bool)> ok);
void closeActionsDialog();
// The open dialog's content, for tests; null when none is open.
QWidget* currentActionsDialogContent();

}  // namespace brenlow
