#pragma once

// The value types of user feedback sent to the analytics backend, and every
// limit that decides whether feedback is acceptable. Each check runs when a
// value is built, so a value that exists is valid. Plain values, safe to
// share between threads.

#include <cstddef>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "packages/utilities/app-support/vantry_values.h"

namespace utilities {

class VantryFeedbackError : public std::exception {
 public:
  enum class Kind {
    invalidAttachment,
    invalidContext,
    rejected,
    invalidText,
    tooManyAttachments,
    attachmentsTooLarge,
    diagnosticsFailed,
    requestTooLarge,
    staleSubmission,
    conflict,
    invalidReceipt,
    retryExhausted,
  };
  explicit VantryFeedbackError(Kind kind, std::string message = {}, long statusCode = 0);
  Kind kind() const { return kind_; }
  // The payload of `invalidAttachment` and `invalidContext`.
  const std::string& message() const { return message_; }
  // The payload of `rejected`.
  long statusCode() const { return status_; }
  // The sentence shown to the user as it is.
  const std::string& errorDescription() const { return description_; }
  const char* what() const noexcept override { return description_.c_str(); }
  bool operator==(const VantryFeedbackError& other) const {
    return kind_ == other.kind_ && message_ == other.message_ && status_ == other.status_;
  }

 private:
  Kind kind_;
  std::string message_;
  long status_;
  std::string description_;
};

class VantryFeedbackAttachment {
 public:
  // 15 MiB of raw data, for one attachment and for all of them together.
  static constexpr std::size_t kMaximumBytes = 15728640;
  static constexpr std::size_t kMaximumCount = 3;

  // The only way to make one; throws VantryFeedbackError.
  VantryFeedbackAttachment(std::string name, std::string mimeType, std::string data);
  // Named after the file, typed by its extension. Throws VantryFeedbackError,
  // or std::filesystem::filesystem_error when the file cannot be read.
  static VantryFeedbackAttachment contentsOf(const std::filesystem::path& file);
  // Files in order, within `maximumBytes` together; all or nothing. Reads one
  // file after the other on the calling thread: call it off the main thread.
  static std::vector<VantryFeedbackAttachment> load(const std::vector<std::filesystem::path>& files,
                                                    std::size_t maximumBytes);

  // Lower-cased extension to MIME type, in the table's order.
  static const std::vector<std::pair<std::string, std::string>>& mimeTypesByExtension();
  static std::optional<std::string> mimeType(std::string_view extension);
  static bool isAllowedMIMEType(std::string_view mimeType);
  // The accepted MIME types in ascending order: what a file picker offers.
  static const std::vector<std::string>& importableContentTypes();

  const std::string& name() const { return name_; }
  const std::string& mimeType() const { return mimeType_; }
  const std::string& data() const { return data_; }
  bool operator==(const VantryFeedbackAttachment&) const = default;

 private:
  std::string name_;
  std::string mimeType_;
  std::string data_;
};

// Throws tooManyAttachments or attachmentsTooLarge.
const std::vector<VantryFeedbackAttachment>& validateAttachmentList(
    const std::vector<VantryFeedbackAttachment>& attachments);

class VantryFeedbackContext {
 public:
  // Throws VantryFeedbackError::invalidContext.
  explicit VantryFeedbackContext(std::optional<std::string> deviceModel = std::nullopt,
                                 std::optional<VantryDistributionChannel> distributionChannel = std::nullopt,
                                 VantryProperties customFields = {});
  const std::optional<std::string>& deviceModel() const { return deviceModel_; }
  const std::optional<VantryDistributionChannel>& distributionChannel() const { return distributionChannel_; }
  const VantryProperties& customFields() const { return customFields_; }
  bool operator==(const VantryFeedbackContext&) const = default;

 private:
  std::optional<std::string> deviceModel_;
  std::optional<VantryDistributionChannel> distributionChannel_;
  VantryProperties customFields_;
};

// The facts of the host that go with a feedback.
struct VantryFeedbackClientContext {
  std::string platform;
  std::optional<std::string> appVersion;
  std::optional<std::string> buildNumber;
  std::optional<std::string> deviceFamily;
  std::optional<std::string> osVersion;
  std::optional<std::string> sdkVersion;
  std::optional<std::string> deviceModel;
  std::optional<VantryDistributionChannel> distributionChannel;
  std::optional<VantryProperties> customFields;
  bool operator==(const VantryFeedbackClientContext&) const = default;
};

// Made only by VantryFeedbackClient::makeSubmission and handed back to its
// send; never changed after it is made.
class VantryFeedbackSubmission {
 public:
  const std::string& requestID() const { return requestID_; }  // lower-case UUID
  const std::string& text() const { return text_; }
  const std::vector<VantryFeedbackAttachment>& attachments() const { return attachments_; }
  const std::string& bundleID() const { return bundleID_; }
  const std::string& userID() const { return userID_; }
  const std::string& installationID() const { return installationID_; }
  const std::optional<std::string>& identifierForVendor() const { return identifierForVendor_; }
  const std::optional<std::string>& sessionID() const { return sessionID_; }
  const VantryFeedbackClientContext& context() const { return context_; }

 private:
  friend class VantryFeedbackClient;
  VantryFeedbackSubmission() = default;
  std::string requestID_;
  std::string text_;
  std::vector<VantryFeedbackAttachment> attachments_;
  std::string bundleID_;
  std::string userID_;
  std::string installationID_;
  std::optional<std::string> identifierForVendor_;
  std::optional<std::string> sessionID_;
  VantryFeedbackClientContext context_;
};

struct VantryFeedbackReceipt {
  std::string feedbackID;  // the submission's request id
  bool operator==(const VantryFeedbackReceipt&) const = default;
};

}  // namespace utilities
