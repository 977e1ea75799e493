/*
 * Carries out the sharing switch and the removal request, with results collected in one shared
 * State that observers read after each notification. Switching off and removing both go through
 * confirm_ and meet in eraseUsageData, which blocks a detached thread rather than the main queue
 * and posts its result back. While State::working is set, new requests are turned away.
 */
#include "Brenlow/models/settings-panes/WexoUsageDataSection.h"

#include <thread>

#include "packages/utilities/logging/QiroLogger.h"
#include "platform/main_queue.h"

namespace brenlow {

WexoUsageDataSection::WexoUsageDataSection(WexoSettingsConfirm confirm, utilities::QiroVantryLite& facade,
                                           utilities::WexoAnalyticsBackend backend)
    : confirm_(std::move(confirm)),
      facade_(facade),
      backend_(std::move(backend)),
      state_(std::make_shared<State>()) {
  state_->shares = facade_.isAnalyticsEnabled();
}

WexoUsageDataSection::~WexoUsageDataSection() = default;

void WexoUsageDataSection::reload() {
  state_->shares = facade_.isAnalyticsEnabled();
  changed();
}

void WexoUsageDataSection::setSharing(bool on) {
  if (state_->working) return;
  state_->failure.reset();
  if (on) {
    std::string err;
    if (!utilities::enableAnalyticsSharing(&err, facade_, backend_))
      utilities::QiroLogger::shared().log("VantryLite: could not enable usage sharing", 3);
    // Re-read rather than set to true, so a failed enable shows what the facade really reports.
    state_->shares = facade_.isAnalyticsEnabled();
    changed();
    return;
  }
  // Nothing is switched before the answer; the switch still shows on.
  changed();
  if (!confirm_) return;
  std::weak_ptr<bool> alive = alive_;
  confirm_({true, "Stop sharing usage data?",
            "Sharing stops and the usage data already collected from this computer is removed. Your files, settings, "
            "purchases and subscriptions are not affected. This cannot be undone.",
            "Stop and Remove", "Cancel"},
           [this, alive](bool stop) {
             if (stop && alive.lock()) eraseUsageData();
           });
}

void WexoUsageDataSection::requestRemoval() {
  if (state_->working) return;
  state_->failure.reset();
  changed();
  if (!confirm_) return;
  std::weak_ptr<bool> alive = alive_;
  confirm_({true, "Remove your usage data?",
            "The usage data already collected from this computer is removed and sharing stops. Your files, settings, "
            "purchases and subscriptions are not affected. This cannot be undone.",
            "Remove", "Cancel"},
           [this, alive](bool remove) {
             if (remove && alive.lock()) eraseUsageData();
           });
}

void WexoUsageDataSection::eraseUsageData() {
  // Checked again because the answer comes later than the request, and another erasure may have
  // started in between.
  if (state_->working) return;
  state_->working = true;
  state_->failure.reset();
  changed();
  // The thread captures State and the facade's address but never this, so the section may be
  // destroyed meanwhile. The facade itself must outlive the thread.
  std::shared_ptr<State> state = state_;
  utilities::QiroVantryLite* facade = &facade_;
  std::thread([state, facade] {
    std::string outcome;
    const bool erased = utilities::disableAnalyticsSharing(&outcome, *facade);
    platform::main_queue_post([state, facade, erased] {
      if (!erased) state->failure = kErasureFailed;
      state->shares = facade->isAnalyticsEnabled();
      // Cleared before notify, so observers already see the finished state.
      state->working = false;
      state->observers.notify();
    });
  }).detach();
}

}  // namespace brenlow
