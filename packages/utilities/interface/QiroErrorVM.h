#pragma once

// The model of an error alert: the error to show and whether the alert is
// up. Every assignment of the error sets the alert to whether there is one.
// Main thread, except `handleError`, which any thread may call.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "packages/utilities/foundation/QiroGenericError.h"
#include "platform/observer_list.h"

namespace utilities {

class QiroErrorVM {
 public:
  QiroErrorVM();
  ~QiroErrorVM();
  QiroErrorVM(const QiroErrorVM&) = delete;
  QiroErrorVM& operator=(const QiroErrorVM&) = delete;

  const std::optional<QiroGenericError>& currentError() const { return current_error_; }
  void set_currentError(std::optional<QiroGenericError> error);
  bool showErrorAlert() const { return show_error_alert_; }
  // The interface writes false when the user dismisses the alert.
  void set_showErrorAlert(bool shown);

  // "An unknown error occurred \n " and the error's description.
  std::string errorMessage() const;
  // Logs "handleError " and the error at the error level, then shows it on
  // the main thread if the model still exists. No error: nothing happens.
  void handleError(std::optional<QiroGenericError> error);
  // No error, alert hidden.
  void clearError();

  // Called before every change of either field.
  std::uint64_t add_observer(std::function<void()> observer);
  void remove_observer(std::uint64_t id);

 private:
  void will_change();

  std::optional<QiroGenericError> current_error_;
  bool show_error_alert_ = false;
  platform::ObserverList<> observers_;
  std::shared_ptr<QiroErrorVM*> alive_;
};

}  // namespace utilities
