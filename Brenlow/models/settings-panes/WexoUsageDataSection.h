#pragma once

// Settings ▸ General ▸ Usage Data: the analytics sharing switch and the
// removal of what was collected. Turning sharing off asks first and then
// erases, as Remove… does. The erasure waits on the network, so it runs on a
// thread of its own; its answer lands on the main queue, and it finishes
// even when the pane is gone. The switch always shows the analytics
// package's own state. Main thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Brenlow/models/settings-panes/WexoSettingsConfirmation.h"
#include "packages/utilities/app-support/WexoAnalyticsSetup.h"
#include "platform/observer_list.h"

namespace brenlow {

class WexoUsageDataSection {
 public:
  static constexpr const char* kErasureFailed =
      "Your usage data could not be removed. Sharing is off; try Remove My Usage Data again when you are online.";

  WexoUsageDataSection(WexoSettingsConfirm confirm,
                       utilities::QiroVantryLite& facade = utilities::QiroVantryLite::shared(),
                       utilities::WexoAnalyticsBackend backend = utilities::WexoAnalyticsBackend::built());
  ~WexoUsageDataSection();
  WexoUsageDataSection(const WexoUsageDataSection&) = delete;
  WexoUsageDataSection& operator=(const WexoUsageDataSection&) = delete;

  bool shares() const { return state_->shares; }
  bool working() const { return state_->working; }
  const std::optional<std::string>& failure() const { return state_->failure; }

  // The section comes on screen.
  void reload();
  // The switch; ignored while an erasure runs.
  void setSharing(bool on);
  // Remove…; ignored while an erasure runs.
  void requestRemoval();

  std::uint64_t addObserver(std::function<void()> observer) { return state_->observers.add(std::move(observer)); }
  void removeObserver(std::uint64_t id) { state_->observers.remove(id); }

 private:
  struct State {
    bool shares = false;
    bool working = false;
    std::optional<std::string> failure;
    platform::ObserverList<> observers;
  };
  void eraseUsageData();
  void changed() const { state_->observers.notify(); }

  WexoSettingsConfirm confirm_;
  utilities::QiroVantryLite& facade_;
  utilities::WexoAnalyticsBackend backend_;
  // Shared with a running erasure, which outlives the pane.
  std::shared_ptr<State> state_;
  // An answer that comes after the section went does nothing.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace brenlow
