#pragma once

// The Send Feedback window's model: one report at a time from its own
// composer, one status sentence, and what the window does when the outbox
// reports the first outcome (close after a moment, or warn). An outcome of a
// report handed over before the last reset is ignored. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "packages/utilities/app-support/WexoFeedbackDelivery.h"
#include "platform/observer_list.h"

namespace brenlow {

class WexoFeedbackComposerVM;

class WexoFeedbackWindowModel {
 public:
  using Completion = std::function<void(const utilities::WexoFeedbackDelivery&)>;
  // Hands a report to the outbox (`WexoFeedbackQueue::enqueue`).
  using Enqueue = std::function<void(nlohmann::json body, double id, Completion first_outcome)>;

  // What the window does after an outcome.
  struct Reaction {
    enum class Kind { none, close_after, alert };
    Kind kind = Kind::none;
    int delay_ms = 0;
    std::string reason;
  };

  static constexpr const char* kNothingToSend = "Add a message or a screenshot first.";
  static constexpr const char* kSending = "Sending…";
  static constexpr const char* kDelivered = "Thanks! Your feedback was sent.";
  static constexpr const char* kOffline =
      "You’re offline — your feedback is queued and will be sent automatically when you’re back online.";

  WexoFeedbackWindowModel(WexoFeedbackComposerVM& composer, Enqueue enqueue, std::function<double()> now_ms);
  ~WexoFeedbackWindowModel();
  WexoFeedbackWindowModel(const WexoFeedbackWindowModel&) = delete;
  WexoFeedbackWindowModel& operator=(const WexoFeedbackWindowModel&) = delete;

  WexoFeedbackComposerVM& composer() const { return composer_; }
  const std::string& status() const { return status_; }
  bool sending() const { return sending_; }

  void reset_for_new_report();
  void send_report();
  // Applies the first outcome of the report handed over in `generation`.
  Reaction apply_outcome(std::uint64_t generation, const utilities::WexoFeedbackDelivery& delivery);

  // The window's part of an outcome: the close timer or the alert.
  std::function<void(const Reaction&)> on_reaction;
  std::uint64_t add_observer(std::function<void()> observer) { return observers_.add(std::move(observer)); }
  void remove_observer(std::uint64_t id) { observers_.remove(id); }

 private:
  void changed() { observers_.notify(); }

  WexoFeedbackComposerVM& composer_;
  Enqueue enqueue_;
  std::function<double()> now_ms_;
  std::string status_;
  bool sending_ = false;
  std::uint64_t generation_ = 0;
  platform::ObserverList<> observers_;
  std::shared_ptr<WexoFeedbackWindowModel*> alive_;
};

}  // namespace brenlow
