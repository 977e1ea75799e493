/*
 * Builds the errors that end a request, joining per-file failures into one text, and turns such an
 * error into the program's exit status.
 */
#include "quick-action/foundation/quick_action_error.h"

namespace quickaction {

namespace {

// Code 1 to 3 exit with their code; a cancellation has a status of its own.
constexpr int kCancelledExitStatus = 4;

}  // namespace

RequestError combined(const std::vector<KorviQuickActionError>& errors) {
  std::string text;
  for (std::size_t i = 0; i < errors.size(); ++i) {
    if (i > 0) text += '\n';
    text += errors[i].description();
  }
  return {kQuickActionErrorDomain, kFilesFailed, text};
}

RequestError no_kind_error() {
  return {kQuickActionErrorDomain, kNoKind, "This Quick Action does not say which conversion it is (--kind)."};
}

RequestError no_image_error() { return {kQuickActionErrorDomain, kNoImage, "No image was selected."}; }

RequestError user_cancelled_error() { return {kUserCancelledDomain, 0, {}}; }

int exit_status(const RequestError& error) {
  // Tested before the code is used: a cancellation carries code 0, which as an exit status would
  // report success.
  if (error.user_cancelled()) return kCancelledExitStatus;
  return error.code;
}

}  // namespace quickaction
