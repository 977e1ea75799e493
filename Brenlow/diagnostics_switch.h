#pragma once

// The diagnostics consent switch reaching the open windows. Main thread.

namespace brenlow {

// Reads the stored switch again and hands it to the editor engine of every
// open document window, each on its own turn; the caller does not wait.
void applyDiagnosticsSwitchToOpenDocuments();

}  // namespace brenlow
