#pragma once

// The feedback report body: attachments checked against what the server
// takes (all or nothing), Base64-encoded, with the context of where and how
// the message was written.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "packages/utilities/app-support/WexoFeedbackAttachment.h"

namespace utilities {

// Whether the server takes an attachment of this MIME type (exact, case
// sensitive) and size: pictures, SVG and ZIP archives up to 5 MiB, the
// recording ("video/mp4") up to 30 MiB.
bool feedbackAttachmentAccepted(std::string_view mime, std::uint64_t bytes);

// The file-name extension for a MIME type (compared in lower case), or none.
std::optional<std::string> fileExtensionForMime(std::optional<std::string_view> mime);

// The text with the user's home folder written as "~", so that no account
// name leaves the machine.
std::string withHomeAsTilde(std::string_view text);

// The context of a report written in `source` ("palette" or "window"),
// before the recording's entry.
nlohmann::json feedbackContext(std::string_view source);

// The whole report, or none when any attachment is refused.
std::optional<nlohmann::json> buildFeedbackPayload(std::string_view message,
                                                   const std::vector<WexoFeedbackAttachment>& attachments,
                                                   std::string_view source);

// "attachment rejected: unsupported type, or over 5.2 MB (31.5 MB for a video)".
std::string feedbackRejectionText();

}  // namespace utilities
