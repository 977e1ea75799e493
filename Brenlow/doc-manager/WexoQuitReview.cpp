/*
 * Runs the review before a quit as one chain: script consoles, then the document controller's
 * edited documents, then the caller's continuation. Each path through start hands over to
 * finishQuitReview, which clears the in-progress flag and records the result before the
 * continuation runs.
 */
#include "Brenlow/doc-manager/WexoQuitReview.h"

#include <chrono>

#include "Brenlow/doc-manager/WexoNewDocumentController.h"
#include "Brenlow/doc-manager/WexoScriptConsole.h"
#include "platform/log.h"
#include "platform/timer.h"

namespace brenlow {

bool WexoQuitReview::quitReviewInProgress = false;
bool WexoQuitReview::quitReviewed = false;
bool WexoQuitReview::appTerminating = false;

void WexoQuitReview::start(const std::function<void(bool)>& continuation) {
  quitReviewInProgress = true;
  // Edited Script Consoles first: their text is lost with the process too.
  if (!WexoScriptConsoleManager::shared().review_unsaved_consoles()) {
    finishQuitReview(false, continuation);
    return;
  }
  WexoNewDocumentController* controller = WexoNewDocumentController::shared();
  // Without a document controller there are no documents left to ask about, so the review counts
  // as complete.
  if (!controller) {
    finishQuitReview(true, continuation);
    return;
  }
  // The continuation is captured by copy, so the callback doesn't depend on the caller's reference
  // outliving start.
  controller->reviewUnsavedDocuments([continuation](bool reviewed) { finishQuitReview(reviewed, continuation); });
}

void WexoQuitReview::finishQuitReview(bool result, const std::function<void(bool)>& continuation) {
  quitReviewInProgress = false;
  quitReviewed = result;
  platform::log(platform::LogLevel::Debug, "", std::string("quit review: didReviewAll=") + (result ? "true" : "false"));
  if (continuation) continuation(result);
}

void WexoQuitReview::expireQuitReview(double seconds) {
  static platform::Timer expiry;
  // The cast drops fractions of a millisecond: 1.5 seconds gives 1500, 0.0004 gives 0.
  expiry = platform::Timer::once(std::chrono::milliseconds(static_cast<long long>(seconds * 1000)), [] {
    if (!quitReviewInProgress) quitReviewed = false;
  });
}

void WexoQuitReview::reset() {
  quitReviewInProgress = false;
  quitReviewed = false;
  appTerminating = false;
}

}  // namespace brenlow
