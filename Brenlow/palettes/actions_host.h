#pragma once

// Gives the actions player and the Actions palette's model what they need
// of the application (the key document window and its dispatchers, the
// steps' dialogs, alerts, file panels, the Errors window), and installs the
// function-key shortcuts of actions as an application event filter. Called
// once while launching finishes. Main thread only.

class QKeyEvent;

namespace brenlow {

void installActionsHost();
// A key press as the function-key shortcuts see it: true when it started
// an action and must go no further.
bool handleActionShortcutEvent(const QKeyEvent& event);

}  // namespace brenlow
