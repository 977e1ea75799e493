/*
 * Takes one feedback report from the composer to the outbox and turns the outcome into a status
 * sentence and a Reaction for the window. send_report checks the draft and attachments, builds the
 * JSON payload and hands it over together with the current generation_. The completion passes
 * through apply_outcome, which updates the state and notifies observers before on_reaction runs.
 * reset_for_new_report moves generation_ on, so an outcome from before it changes nothing.
 */
#include "Brenlow/models/feedback/WexoFeedbackWindowModel.h"

#include <optional>
#include <string_view>

#include "Brenlow/models/feedback/WexoFeedbackComposerVM.h"
#include "packages/utilities/app-support/feedback_payload.h"

namespace brenlow {

namespace {

using utilities::WexoFeedbackDelivery;

std::string trimmed(std::string_view text) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return std::string(text);
}

// The outbox words its offline outcome so; every other queued reason is
// shown as it is.
bool is_offline_reason(std::string_view reason) { return reason.rfind("you\u2019re offline", 0) == 0; }

}  // namespace

// The composer is held by reference and must outlive the model. Completions hold alive_ only
// weakly, so one that arrives after the model is destroyed fails to lock and does nothing.
WexoFeedbackWindowModel::WexoFeedbackWindowModel(WexoFeedbackComposerVM& composer, Enqueue enqueue,
                                                 std::function<double()> now_ms)
    : composer_(composer),
      enqueue_(std::move(enqueue)),
      now_ms_(std::move(now_ms)),
      alive_(std::make_shared<WexoFeedbackWindowModel*>(this)) {}

WexoFeedbackWindowModel::~WexoFeedbackWindowModel() = default;

void WexoFeedbackWindowModel::reset_for_new_report() {
  composer_.cancelVideo();
  composer_.setDraft({});
  composer_.setPending({});
  composer_.setAttachNotice(std::nullopt);
  status_.clear();
  sending_ = false;
  // A report handed over under generation 3 now meets 4 in apply_outcome and is dropped.
  ++generation_;
  changed();
}

void WexoFeedbackWindowModel::send_report() {
  const std::string text = trimmed(composer_.draft());
  if (text.empty() && composer_.pending().empty()) {
    status_ = kNothingToSend;
    changed();
    return;
  }
  if (const std::optional<WexoFeedbackVideoJob>& job = composer_.videoJob()) {
    composer_.setAttachNotice("Still compressing “" + job->name + "” — send it as soon as the chip is ready.");
    return;
  }
  // After a queued or delivered outcome sending_ stays true, so a second send is refused until
  // reset_for_new_report; a permanent failure clears it at once.
  if (sending_) return;
  std::optional<nlohmann::json> payload =
      utilities::buildFeedbackPayload(text.empty() ? "(attachment only)" : text, composer_.pending(), "window");
  if (!payload) {
    composer_.setAttachNotice(utilities::feedbackRejectionText());
    return;
  }
  composer_.setAttachNotice(std::nullopt);
  // Set before the handover, so an outcome delivered from inside enqueue_ would not be overwritten
  // by kSending.
  sending_ = true;
  status_ = kSending;
  changed();
  const std::uint64_t generation = generation_;
  std::weak_ptr<WexoFeedbackWindowModel*> weak = alive_;
  enqueue_(std::move(*payload), now_ms_(), [weak, generation](const WexoFeedbackDelivery& delivery) {
    const std::shared_ptr<WexoFeedbackWindowModel*> self = weak.lock();
    if (!self) return;
    WexoFeedbackWindowModel& model = **self;
    const Reaction reaction = model.apply_outcome(generation, delivery);
    if (reaction.kind != Reaction::Kind::none && model.on_reaction) model.on_reaction(reaction);
  });
}

WexoFeedbackWindowModel::Reaction WexoFeedbackWindowModel::apply_outcome(std::uint64_t generation,
                                                                         const WexoFeedbackDelivery& delivery) {
  // A report from before the last reset no longer speaks for this window.
  if (generation != generation_) return {};
  Reaction reaction;
  switch (delivery.kind) {
    case WexoFeedbackDelivery::Kind::queued:
      // A reason of "server busy" reads "Your feedback is queued: server busy."
      status_ = is_offline_reason(delivery.reason) ? std::string(kOffline)
                                                   : "Your feedback is queued: " + delivery.reason + ".";
      reaction = {Reaction::Kind::close_after, 1800, {}};
      break;
    case WexoFeedbackDelivery::Kind::failedPermanent:
      // The composer is left untouched, so the same report can be sent again after the alert.
      sending_ = false;
      status_.clear();
      reaction = {Reaction::Kind::alert, 0, delivery.reason};
      break;
    case WexoFeedbackDelivery::Kind::delivered:
      status_ = kDelivered;
      reaction = {Reaction::Kind::close_after, 800, {}};
      break;
  }
  changed();
  return reaction;
}

}  // namespace brenlow
