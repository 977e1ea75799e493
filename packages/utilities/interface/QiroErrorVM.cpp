/*
 * Holds the error behind an alert and tells observers before each change. An error from
 * handleError passes through the main queue to set_currentError, which also raises the alert
 * through set_showErrorAlert. Posted tasks hold only a weak reference to alive_, whose pointer the
 * destructor sets to null.
 */
#include "packages/utilities/interface/QiroErrorVM.h"

#include "packages/utilities/logging/QiroLogger.h"
#include "platform/main_queue.h"

namespace utilities {

QiroErrorVM::QiroErrorVM() : alive_(std::make_shared<QiroErrorVM*>(this)) {}
QiroErrorVM::~QiroErrorVM() { *alive_ = nullptr; }

void QiroErrorVM::will_change() { observers_.notify(); }

void QiroErrorVM::set_currentError(std::optional<QiroGenericError> error) {
  will_change();
  current_error_ = std::move(error);
  // Notifies a second time, now with the new error already stored.
  set_showErrorAlert(current_error_.has_value());
}

void QiroErrorVM::set_showErrorAlert(bool shown) {
  will_change();
  show_error_alert_ = shown;
}

std::string QiroErrorVM::errorMessage() const {
  return "An unknown error occurred \n " + (current_error_ ? current_error_->description() : std::string());
}

void QiroErrorVM::handleError(std::optional<QiroGenericError> error) {
  if (!error) return;
  std::weak_ptr<QiroErrorVM*> weak = alive_;
  platform::main_queue_post([weak, error = std::move(*error)] {
    // Logged before the check below, so an error is recorded even when the model has gone.
    QiroLogger::shared().error("handleError " + error.debug_text());
    std::shared_ptr<QiroErrorVM*> alive = weak.lock();
    if (alive && *alive) (*alive)->set_currentError(error);
  });
}

void QiroErrorVM::clearError() {
  set_currentError(std::nullopt);
  set_showErrorAlert(false);
}

std::uint64_t QiroErrorVM::add_observer(std::function<void()> observer) { return observers_.add(std::move(observer)); }
void QiroErrorVM::remove_observer(std::uint64_t id) { observers_.remove(id); }

}  // namespace utilities
