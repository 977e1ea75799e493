#pragma once

// The outcome of one attempt to deliver a report to the app-support server.

#include <string>
#include <string_view>

namespace utilities {

struct WexoFeedbackDelivery {
  // `queued`: may pass later, the report stays; `failedPermanent`: refused
  // for good, the report is dropped; `delivered`: accepted.
  enum class Kind { queued, failedPermanent, delivered };

  Kind kind = Kind::queued;
  std::string reason;  // empty for `delivered`

  static WexoFeedbackDelivery queued(std::string reason) { return {Kind::queued, std::move(reason)}; }
  static WexoFeedbackDelivery failedPermanent(std::string reason) {
    return {Kind::failedPermanent, std::move(reason)};
  }
  static WexoFeedbackDelivery delivered() { return {Kind::delivered, {}}; }

  // "queued", "failed" or "delivered", as broadcast.
  std::string_view state() const {
    return kind == Kind::queued ? "queued" : kind == Kind::failedPermanent ? "failed" : "delivered";
  }
  bool operator==(const WexoFeedbackDelivery&) const = default;
};

}  // namespace utilities
