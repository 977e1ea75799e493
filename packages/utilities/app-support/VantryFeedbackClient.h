#pragma once

// The delivery side of user feedback: a message becomes a submission (text
// checked, diagnostic logs redacted and attached, identity and host facts
// stamped in), and a submission is sent as one JSON POST to the analytics
// backend's "f" resource, retried a bounded number of times on transient
// failures and accepted only with a matching receipt. Immutable once made:
// the facade makes a new client when an identity changes, and submissions of
// an older client are then refused as stale.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "packages/utilities/app-support/vantry_app_metadata.h"
#include "packages/utilities/app-support/vantry_feedback_values.h"
#include "packages/utilities/app-support/vantry_services.h"

namespace utilities {

class VantryFeedbackClient {
 public:
  // 22 MiB of encoded request body.
  static constexpr std::size_t kMaximumBodyBytes = 23068672;
  // UTF-8 bytes of redacted diagnostics before they are cut.
  static constexpr std::size_t kMaximumDiagnosticBytes = 524288;

  struct Setup {
    std::string endpoint;  // https service root
    std::string apiKey;    // sent as "x-api-key", never logged
    VantryAppMetadata metadata;
    std::string userID;
    std::string installationID;
    // Used when the caller's context names none.
    std::optional<VantryDistributionChannel> distributionChannel;
    std::shared_ptr<VantryTransport> transport;
    std::function<std::string()> uuid;
    // The running analytics session's id, or none.
    std::function<std::optional<std::string>()> sessionID;
    // The host's diagnostic log; may throw, may be called from any thread.
    std::function<std::optional<std::string>()> diagnosticLogProvider;
    // Waits in seconds before the second, third, ... attempt.
    std::vector<double> retryDelays;
    std::shared_ptr<VantryLog> log;
    // Waits that many seconds; a real sleep when empty.
    std::function<void(double)> sleep;
  };

  explicit VantryFeedbackClient(Setup setup);

  const std::string& userID() const { return s_.userID; }
  const std::string& installationID() const { return s_.installationID; }

  // Throws VantryFeedbackError. Awaits the diagnostics provider when asked to.
  VantryFeedbackSubmission makeSubmission(const std::string& text, std::vector<VantryFeedbackAttachment> attachments,
                                          bool includeDiagnosticLogs,
                                          const std::optional<VantryFeedbackContext>& context) const;
  // Blocks through every attempt and wait: call it off the main thread.
  // Throws VantryFeedbackError.
  VantryFeedbackReceipt send(const VantryFeedbackSubmission& submission) const;

  // The request body of a submission, as sent.
  static std::string encodeBody(const VantryFeedbackSubmission& submission);

 private:
  VantryTransportResult sendAndWait(const platform::HttpRequest& request) const;
  void wait(double seconds) const;

  Setup s_;
};

// Control and format characters out (tab, line feed and carriage return
// stay), bearer tokens, e-mail addresses, secrets named in key=value or
// key: value form, web addresses and home folders redacted, and the result
// cut to 512 KiB of UTF-8.
std::string sanitizeDiagnosticLog(std::string_view text);

}  // namespace utilities
