#pragma once

// What the File ▸ Separation dialogs that keep their values in the user
// defaults share: the defaults they read and store, the closure that closes
// them (they never close themselves), the sentence a refused OK leaves and
// the owner's redraw. Main thread only.

#include <functional>
#include <optional>
#include <string>
#include <utility>

namespace platform {
class UserDefaults;
}

namespace brenlow {

class WexoDefaultsDialog {
 public:
  const std::optional<std::string>& validation() const { return validation_; }
  void cancel() {
    if (on_done_) on_done_();
  }

  std::function<void()> changed;

 protected:
  WexoDefaultsDialog(platform::UserDefaults& defaults, std::function<void()> onDone)
      : defaults_(defaults), on_done_(std::move(onDone)) {}

  void notify() {
    if (changed) changed();
  }

  platform::UserDefaults& defaults_;
  std::function<void()> on_done_;
  std::optional<std::string> validation_;
};

}  // namespace brenlow
