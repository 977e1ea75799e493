/*
 * Turns a written message and its attachments into the JSON body of a feedback report.
 * buildFeedbackPayload first tests the attachments against a table of types and size limits, then
 * encodes them and adds the context from feedbackContext, which merges feedbackMetadata into a few
 * fixed entries. The home folder is replaced by "~" in both the message and the log tail. A
 * separate table gives file-name extensions for MIME types and has no part in what is accepted.
 */
#include "packages/utilities/app-support/feedback_payload.h"

#include <cmath>
#include <cstdlib>
#include <string_view>

#include "packages/utilities/app-support/feedback_transport.h"
#include "platform/base64.h"
#include "platform/numbers.h"

namespace utilities {

namespace {

struct AcceptedType {
  std::string_view mime;
  std::uint64_t limit;
};

// Zipped originals travel as "application/zip"; the server takes them.
constexpr AcceptedType kAccepted[] = {
    {"image/png", kFeedbackMaxAttachmentBytes},     {"image/jpeg", kFeedbackMaxAttachmentBytes},
    {"image/gif", kFeedbackMaxAttachmentBytes},     {"image/webp", kFeedbackMaxAttachmentBytes},
    {"image/svg+xml", kFeedbackMaxAttachmentBytes}, {"application/zip", kFeedbackMaxAttachmentBytes},
    {"video/mp4", kFeedbackMaxVideoBytes},
};

// Wider than kAccepted: "image/heic" has an extension here but is refused as an attachment.
// Entries must be in lower case, because the lookup lowers its input before comparing.
struct MimeExtension {
  std::string_view mime;
  std::string_view extension;
};

constexpr MimeExtension kMimeExtensions[] = {
    {"image/png", "png"},
    {"image/jpeg", "jpg"},
    {"image/jpg", "jpg"},
    {"image/gif", "gif"},
    {"image/webp", "webp"},
    {"image/svg+xml", "svg"},
    {"image/tiff", "tiff"},
    {"image/heic", "heic"},
    {"image/heif", "heic"},
    {"image/bmp", "bmp"},
    {"application/pdf", "pdf"},
    {"application/postscript", "eps"},
    {"application/illustrator", "ai"},
    {"application/vnd.adobe.illustrator", "ai"},
    {"application/zip", "zip"},
    {"video/mp4", "mp4"},
};

// Changes ASCII letters only, so the result doesn't depend on the C locale.
std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

}  // namespace

bool feedbackAttachmentAccepted(std::string_view mime, std::uint64_t bytes) {
  // The limit is inclusive: a picture of exactly kFeedbackMaxAttachmentBytes passes, one byte more
  // does not. An empty attachment of a listed type passes too.
  for (const AcceptedType& t : kAccepted)
    if (t.mime == mime) return bytes <= t.limit;
  return false;
}

std::optional<std::string> fileExtensionForMime(std::optional<std::string_view> mime) {
  if (!mime) return std::nullopt;
  const std::string key = lower(*mime);
  for (const MimeExtension& m : kMimeExtensions)
    if (m.mime == key) return std::string(m.extension);
  return std::nullopt;
}

std::string withHomeAsTilde(std::string_view text) {
  const char* home_env = std::getenv("HOME");
  std::string home = home_env ? home_env : "";
  while (home.size() > 1 && home.back() == '/') home.pop_back();
  // With HOME unset, empty or "/", there is no folder name to hide. Replacing "/" would turn every
  // path separator into "~".
  if (home.size() < 2) return std::string(text);
  std::string out;
  out.reserve(text.size());
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t hit = text.find(home, at);
    if (hit == std::string_view::npos) break;
    const std::size_t after = hit + home.size();
    // Only the whole folder: "/home/ann" but not "/home/anna".
    const bool whole = after == text.size() || text[after] == '/' || text[after] == '"' || text[after] == '\'' ||
                       text[after] == ' ' || text[after] == '\n' || text[after] == ':';
    // With HOME "/home/ann", "/home/ann/x" becomes "~/x", while in "/home/anna/x" the match is
    // copied unchanged. Either way the scan goes on behind the match, so it moves forward each
    // time and ends.
    out.append(text.substr(at, hit - at));
    out.append(whole ? std::string_view("~") : std::string_view(home));
    at = after;
  }
  out.append(text.substr(at));
  return out;
}

nlohmann::json feedbackContext(std::string_view source) {
  // Built with an empty message only to read "repo" and "bundle" from it, so the context and the
  // report body agree on both.
  const nlohmann::json common = appSupportReportBody("feedback", "");
  // No computer name: the report says where it was written, not whose
  // machine wrote it.
  nlohmann::json context = {
      {"source", source},
      {"repo", common["repo"]},
      {"appName", "Korvi"},
      {"bundle", common["bundle"]},
  };
  nlohmann::json metadata = feedbackMetadata();
  // Metadata wins where a key is already present. The log tail is therefore rewritten after this
  // loop, once it is in the context.
  for (auto it = metadata.begin(); it != metadata.end(); ++it) context[it.key()] = it.value();
  if (context.contains("log_tail") && context["log_tail"].is_string())
    context["log_tail"] = withHomeAsTilde(context["log_tail"].get<std::string>());
  return context;
}

std::optional<nlohmann::json> buildFeedbackPayload(std::string_view message,
                                                   const std::vector<WexoFeedbackAttachment>& attachments,
                                                   std::string_view source) {
  // All attachments are checked before any is encoded, so one refusal gives no report at all and
  // costs no Base64 work.
  for (const WexoFeedbackAttachment& a : attachments)
    if (!feedbackAttachmentAccepted(a.mime, a.data.size())) return std::nullopt;

  nlohmann::json images = nlohmann::json::array();
  for (const WexoFeedbackAttachment& a : attachments)
    images.push_back({{"name", a.name}, {"mime", a.mime}, {"dataB64", platform::base64_encode(a.data)}});

  nlohmann::json context = feedbackContext(source);
  for (const WexoFeedbackAttachment& a : attachments) {
    if (!a.isVideo) continue;
    // Only the first video is described here, though every attachment goes into "images". A
    // duration of 12.6 seconds is sent as 13, and a missing duration or size as 0.
    context["video"] = {
        {"name", a.name},
        {"bytes", a.data.size()},
        {"duration", a.duration ? static_cast<long long>(std::round(*a.duration)) : 0LL},
        {"fps", kFeedbackVideoFps},
        {"width", a.pixelWidth.value_or(0)},
        {"height", a.pixelHeight.value_or(0)},
    };
    break;
  }

  nlohmann::json body = appSupportReportBody("feedback", withHomeAsTilde(message));
  body["context"] = std::move(context);
  body["images"] = std::move(images);
  return body;
}

std::string feedbackRejectionText() {
  return "attachment rejected: unsupported type, or over " + platform::format_byte_count(kFeedbackMaxAttachmentBytes) +
         " (" + platform::format_byte_count(kFeedbackMaxVideoBytes) + " for a video)";
}

}  // namespace utilities
