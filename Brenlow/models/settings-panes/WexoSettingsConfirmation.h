#pragma once

// A question a Settings pane asks before it acts (restart, remove data). The
// interface shows it as an alert on a later turn of the main queue, never
// inside the control action that asked, and answers true for the confirm
// button, false for the cancel button (Escape).

#include <functional>
#include <string>

namespace brenlow {

struct WexoSettingsConfirmation {
  bool destructive = false;
  std::string title;
  std::string message;
  std::string confirm;
  std::string cancel;
};

using WexoSettingsConfirm = std::function<void(const WexoSettingsConfirmation&, std::function<void(bool)> done)>;

}  // namespace brenlow
