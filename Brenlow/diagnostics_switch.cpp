/*
 * Reads the diagnostics preference once and posts it to each open document's engine through the
 * main queue, so the caller returns without waiting for an engine.
 */
#include "Brenlow/diagnostics_switch.h"

#include <memory>

#include "Brenlow/doc-manager/Document.h"
#include "Brenlow/doc-manager/WexoWindowSession.h"
#include "Brenlow/doc-manager/WexoWindowVector.h"
#include "Brenlow/doc-manager/WexoNewDocumentController.h"
#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "packages/utilities/settings/preference_accessors.h"
#include "platform/main_queue.h"

namespace brenlow {

void applyDiagnosticsSwitchToOpenDocuments() {
  const bool on = utilities::sendDiagnosticLogsEnabled();
  WexoNewDocumentController* controller = WexoNewDocumentController::shared();
  if (!controller) return;
  for (Document* document : controller->documents()) {
    if (!document || !document->doc_gui) continue;
    std::weak_ptr<WexoWindowSession> window = document->session();
    // The task holds the session weakly, so a window closed before its turn is skipped, not kept
    // alive.
    platform::main_queue_post([window, on] {
      if (std::shared_ptr<WexoWindowSession> w = window.lock())
        w->vector().native_engine().js_set_diagnostics_enabled_a(on);
    });
  }
}

}  // namespace brenlow
