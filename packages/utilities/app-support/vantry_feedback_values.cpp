/*
 * Checks the parts of a feedback as they are built, so an attachment or context that exists has
 * passed its rules. Files are measured first, then read with a cap, and their bytes go through the
 * same attachment constructor as data from elsewhere. One table of MIME types decides which files
 * and types are accepted. Broken feedback rules throw VantryFeedbackError, while files that are
 * missing or unreadable throw a filesystem error.
 */
#include "packages/utilities/app-support/vantry_feedback_values.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <system_error>
#include <variant>

namespace utilities {

namespace {

namespace fs = std::filesystem;
using Kind = VantryFeedbackError::Kind;

// Two kinds pass on the thrower's message and one builds in the HTTP status; the others ignore
// both. The limits in these texts are typed out, so they must be changed together with the checks
// they describe.
std::string feedbackDescription(Kind kind, const std::string& message, long status) {
  switch (kind) {
    case Kind::invalidAttachment:
    case Kind::invalidContext: return message;
    case Kind::rejected: return "The server rejected feedback (HTTP " + std::to_string(status) + ").";
    case Kind::invalidText: return "Feedback must contain 1...8000 UTF-16 code units.";
    case Kind::tooManyAttachments: return "Feedback supports at most 3 attachments, including diagnostics.";
    case Kind::attachmentsTooLarge: return "Attachments exceed the 15 MiB decoded limit.";
    case Kind::diagnosticsFailed: return "Diagnostic logs could not be prepared.";
    case Kind::requestTooLarge: return "The encoded feedback request exceeds 22 MiB.";
    case Kind::staleSubmission:
      return "This feedback was prepared before the current data identity was established. Create a new "
             "submission.";
    case Kind::conflict: return "This request ID is already associated with different feedback.";
    case Kind::invalidReceipt: return "The server did not return a matching feedback receipt.";
    case Kind::retryExhausted: return "Feedback could not be delivered after bounded retries.";
  }
  return {};
}

// Any scalar below 32, or 127, in UTF-8 text: those are single bytes.
bool containsControlCharacter(std::string_view text) {
  // The bytes of a multi-byte character are all 128 or more, so "é" never matches. Without the
  // cast a signed char would make them negative, and they would pass for control characters.
  return std::any_of(text.begin(), text.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 32 || byte == 127;
  });
}

// Plain ASCII ranges keep the result independent of the locale. "build_2" passes; "2nd" and "_x"
// fail on their first character.
bool validCustomFieldName(std::string_view name) {
  auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  if (name.empty() || name.size() > 40 || !letter(name.front())) return false;
  return std::all_of(name.begin() + 1, name.end(), [&](char c) { return letter(c) || digit(c) || c == '_'; });
}

// `size` stays empty for anything but a regular file, and when measuring fails; callers refuse
// both cases.
struct FileFacts {
  bool regular = false;
  std::optional<std::uintmax_t> size;
};

FileFacts fileFacts(const fs::path& file) {
  std::error_code ec;
  const fs::file_status status = fs::status(file, ec);
  // Tested before `ec`, so a missing file gets its own message whether or not the library also
  // sets an error for it. Links are followed, so a link to a regular file counts as regular.
  if (status.type() == fs::file_type::not_found)
    throw fs::filesystem_error("The attachment's file does not exist", file,
                               std::make_error_code(std::errc::no_such_file_or_directory));
  if (ec) throw fs::filesystem_error("The attachment's file cannot be examined", file, ec);
  FileFacts facts;
  facts.regular = fs::is_regular_file(status);
  if (facts.regular) {
    const std::uintmax_t size = fs::file_size(file, ec);
    if (!ec) facts.size = size;
  }
  return facts;
}

// Reads at most one byte past `limit`, so a file that grew since it was
// measured is still refused by size instead of being read whole.
std::string readAtMost(const fs::path& file, std::size_t limit) {
  std::ifstream in(file, std::ios::binary);
  if (!in)
    throw fs::filesystem_error("The attachment's file cannot be read", file,
                               std::make_error_code(std::errc::permission_denied));
  std::string data(limit + 1, '\0');
  in.read(data.data(), static_cast<std::streamsize>(data.size()));
  // A file shorter than the buffer sets the end and fail bits but not the bad bit, so a short read
  // is normal here and gcount() gives the true length.
  if (in.bad())
    throw fs::filesystem_error("The attachment's file cannot be read", file, std::make_error_code(std::errc::io_error));
  data.resize(static_cast<std::size_t>(in.gcount()));
  return data;
}

}  // namespace

// The description is built from the members because `message` has already been moved from. That
// needs kind_, message_ and status_ to be declared before description_, as members are initialised
// in declaration order.
VantryFeedbackError::VantryFeedbackError(Kind kind, std::string message, long statusCode)
    : kind_(kind), message_(std::move(message)), status_(statusCode),
      description_(feedbackDescription(kind_, message_, status_)) {}

// The arguments are moved into the members only after every check, since the checks and their
// messages still read them. Data of exactly kMaximumBytes is accepted.
VantryFeedbackAttachment::VantryFeedbackAttachment(std::string name, std::string mimeType, std::string data) {
  const std::size_t length = vantryUTF16Length(name);
  if (length == 0 || length > 120 || name.find('/') != std::string::npos || name.find('\\') != std::string::npos ||
      containsControlCharacter(name))
    throw VantryFeedbackError(
        Kind::invalidAttachment,
        "Attachment names must be 1...120 UTF-16 code units without path separators or control characters");
  if (data.empty()) throw VantryFeedbackError(Kind::invalidAttachment, "Attachments must not be empty");
  if (!isAllowedMIMEType(mimeType))
    throw VantryFeedbackError(Kind::invalidAttachment, "Unsupported attachment type: " + mimeType);
  if (data.size() > kMaximumBytes) throw VantryFeedbackError(Kind::attachmentsTooLarge);
  name_ = std::move(name);
  mimeType_ = std::move(mimeType);
  data_ = std::move(data);
}

// Row order matters: a pasted attachment takes the first extension listed for its type. A new row
// also widens the accepted types and the importable ones.
const std::vector<std::pair<std::string, std::string>>& VantryFeedbackAttachment::mimeTypesByExtension() {
  static const std::vector<std::pair<std::string, std::string>> table = {
      {"png", "image/png"},       {"jpg", "image/jpeg"}, {"jpeg", "image/jpeg"}, {"heic", "image/heic"},
      {"heif", "image/heif"},     {"pdf", "application/pdf"}, {"txt", "text/plain"}, {"log", "text/plain"},
      {"html", "text/html"},      {"htm", "text/html"},
  };
  return table;
}

// Expects the extension without its dot. Case is ignored, so "PNG" finds "png"; the cast is needed
// because tolower is undefined for negative values.
std::optional<std::string> VantryFeedbackAttachment::mimeType(std::string_view extension) {
  std::string lower(extension);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const auto& [ext, type] : mimeTypesByExtension())
    if (ext == lower) return type;
  return std::nullopt;
}

// The match is exact, so "IMAGE/PNG" or a type with parameters is refused.
bool VantryFeedbackAttachment::isAllowedMIMEType(std::string_view mimeType) {
  const auto& table = mimeTypesByExtension();
  return std::any_of(table.begin(), table.end(), [&](const auto& row) { return row.second == mimeType; });
}

// On this platform a MIME type is its own uniform type.
const std::vector<std::string>& VantryFeedbackAttachment::importableContentTypes() {
  static const std::vector<std::string> types = [] {
    // Some extensions share a type, so duplicates are dropped: the ten rows give seven types.
    std::vector<std::string> out;
    for (const auto& row : mimeTypesByExtension())
      if (std::find(out.begin(), out.end(), row.second) == out.end()) out.push_back(row.second);
    std::sort(out.begin(), out.end());
    return out;
  }();
  return types;
}

VantryFeedbackAttachment VantryFeedbackAttachment::contentsOf(const fs::path& file) {
  const FileFacts facts = fileFacts(file);
  // Size is judged before the extension, so a huge file of an unsupported type is reported as too
  // large. Directories and other non-regular files end in the same error.
  if (!facts.regular || !facts.size || *facts.size > kMaximumBytes)
    throw VantryFeedbackError(Kind::attachmentsTooLarge);
  std::string extension = file.extension().string();
  // The path's extension includes the dot: "scan.PDF" gives ".PDF", cut to "PDF". A name without
  // an extension leaves an empty string, which matches no row and is refused below.
  if (!extension.empty()) extension.erase(0, 1);
  std::optional<std::string> type = mimeType(extension);
  if (!type) throw VantryFeedbackError(Kind::invalidAttachment, "Unsupported attachment extension");
  return VantryFeedbackAttachment(file.filename().string(), *type, readAtMost(file, kMaximumBytes));
}

std::vector<VantryFeedbackAttachment> VantryFeedbackAttachment::load(const std::vector<fs::path>& files,
                                                                     std::size_t maximumBytes) {
  if (files.size() > kMaximumCount) throw VantryFeedbackError(Kind::tooManyAttachments);
  std::vector<VantryFeedbackAttachment> out;
  // The limit is a budget shared by all the files. With 15 bytes and files of 6, 5 and 5, it falls
  // to 9 and then 4, and the third file is refused before it is read. The throw discards the
  // earlier attachments too.
  std::size_t remaining = maximumBytes;
  for (const fs::path& file : files) {
    const FileFacts facts = fileFacts(file);
    if (!facts.regular || !facts.size || *facts.size > remaining) throw VantryFeedbackError(Kind::attachmentsTooLarge);
    VantryFeedbackAttachment attachment = contentsOf(file);
    // The file may have grown since it was measured, so the bytes really read are compared again.
    // This also keeps the unsigned subtraction below from wrapping round.
    if (attachment.data().size() > remaining) throw VantryFeedbackError(Kind::attachmentsTooLarge);
    remaining -= attachment.data().size();
    out.push_back(std::move(attachment));
  }
  return out;
}

// Returns its own argument, so the check can sit inside an expression; the reference is valid only
// as long as the caller's list. Attachments that each fit the limit can still exceed it together,
// hence the sum.
const std::vector<VantryFeedbackAttachment>& validateAttachmentList(
    const std::vector<VantryFeedbackAttachment>& attachments) {
  if (attachments.size() > VantryFeedbackAttachment::kMaximumCount)
    throw VantryFeedbackError(Kind::tooManyAttachments);
  std::size_t total = 0;
  for (const VantryFeedbackAttachment& a : attachments) total += a.data().size();
  if (total > VantryFeedbackAttachment::kMaximumBytes) throw VantryFeedbackError(Kind::attachmentsTooLarge);
  return attachments;
}

VantryFeedbackContext::VantryFeedbackContext(std::optional<std::string> deviceModel,
                                             std::optional<VantryDistributionChannel> distributionChannel,
                                             VantryProperties customFields) {
  // No device model is fine, but an empty one is refused.
  if (deviceModel) {
    const std::size_t length = vantryUTF16Length(*deviceModel);
    if (length == 0 || length > 50)
      throw VantryFeedbackError(Kind::invalidContext, "Device model must be 1...50 UTF-16 code units");
  }
  if (customFields.size() > 20)
    throw VantryFeedbackError(Kind::invalidContext, "Feedback supports at most 20 custom fields");
  for (const auto& [name, value] : customFields) {
    if (!validCustomFieldName(name)) throw VantryFeedbackError(Kind::invalidContext, "Invalid custom field name");
    // JSON has no form for NaN or infinity, so such numbers are stopped here. Values that are
    // neither doubles nor strings pass with only their name checked.
    if (const double* number = std::get_if<double>(&value); number && !std::isfinite(*number))
      throw VantryFeedbackError(Kind::invalidContext, "Custom field numbers must be finite");
    if (const std::string* text = std::get_if<std::string>(&value); text && vantryUTF16Length(*text) > 200)
      throw VantryFeedbackError(Kind::invalidContext, "Custom field strings must not exceed 200 UTF-16 code units");
  }
  deviceModel_ = std::move(deviceModel);
  distributionChannel_ = distributionChannel;
  customFields_ = std::move(customFields);
}

}  // namespace utilities
