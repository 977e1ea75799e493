/*
 * Turns a feedback message into a submission and delivers it as JSON over HTTP, with retries.
 * Preparing checks the text, fetches the host's log, runs it through the redaction rules and
 * stamps in the identity and a fresh request id. Sending compares that identity with the client's
 * own, encodes the body once and then loops: a receipt that echoes the request id ends the loop, a
 * 409 or other refusal throws, and transient failures wait and go round again. Both halves read
 * the setup without changing it, while the compiled redaction rules are shared by the whole
 * process.
 */
#include "packages/utilities/app-support/VantryFeedbackClient.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <future>
#include <thread>

#include "platform/base64.h"

namespace utilities {

namespace {

using Kind = VantryFeedbackError::Kind;

std::string lowerCased(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

bool blank(std::string_view text) { return text.find_first_not_of(" \t\n\r\v\f") == std::string_view::npos; }

// Trimmed of Unicode white space and line breaks, is anything left?
bool hasVisibleText(std::string_view text) {
  // Quick way out for empty text and ASCII white space; the loop below deals with wider spaces
  // such as U+00A0.
  if (blank(text)) return false;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = static_cast<std::int32_t>(std::min<std::size_t>(text.size(), INT32_MAX));
  for (std::int32_t i = 0; i < length;) {
    UChar32 c = 0;
    U8_NEXT(bytes, i, length, c);
    // An ill-formed sequence decodes to a negative value and does not count as visible, so text
    // made of broken bytes alone is refused.
    if (c < 0 || !u_isUWhiteSpace(c)) return true;
  }
  return false;
}

// Longer diagnostics are read up to here; only the first 512 KiB is sent.
constexpr std::size_t kDiagnosticsReadLimit = std::size_t(64) << 20;

// UTF-8 with every ill-formed or cut sequence replaced by U+FFFD; with
// `dropControls`, control and format characters other than tab, line feed
// and carriage return are left out.
std::string repairedUTF8(std::string_view text, bool dropControls) {
  std::string out;
  out.reserve(text.size());
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  // The limit also keeps the length within the 32-bit index the ICU macros work with.
  const auto length = static_cast<std::int32_t>(std::min(text.size(), kDiagnosticsReadLimit));
  for (std::int32_t i = 0; i < length;) {
    UChar32 c = 0;
    U8_NEXT(bytes, i, length, c);
    if (c < 0) c = 0xFFFD;
    if (dropControls && c != '\t' && c != '\n' && c != '\r') {
      const std::int8_t type = u_charType(c);
      if (type == U_CONTROL_CHAR || type == U_FORMAT_CHAR) continue;
    }
    std::uint8_t unit[4];
    std::int32_t n = 0;
    // c is a valid code point by now and takes at most four bytes, so the unchecked append fits
    // the buffer.
    U8_APPEND_UNSAFE(unit, n, c);
    out.append(reinterpret_cast<const char*>(unit), static_cast<std::size_t>(n));
  }
  return out;
}

struct CodeFree {
  void operator()(pcre2_code* code) const { pcre2_code_free(code); }
};

struct RedactionRule {
  std::unique_ptr<pcre2_code, CodeFree> code;
  std::string replacement;
};

// Puts a backslash before ASCII punctuation so that it matches literally: "/home/a.b" becomes
// "\/home\/a\.b". Bytes from 0x80 up stay bare, since a backslash between the bytes of one
// character would make the pattern ill-formed UTF-8.
std::string escapedForPattern(const std::string& literal) {
  std::string out;
  for (char c : literal) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && !(static_cast<unsigned char>(c) & 0x80)) out += '\\';
    out += c;
  }
  return out;
}

// Compiled once; a pattern that does not compile is left out of the list.
const std::vector<RedactionRule>& redactionRules() {
  static const std::vector<RedactionRule> rules = [] {
    // The order matters. "Authorization: Bearer abc" first becomes "Authorization: Bearer
    // [REDACTED]" and then "Authorization=[REDACTED] [REDACTED]". With the key rule first, its \S+
    // would take just the word "Bearer" and leave "abc" in the text.
    std::vector<std::pair<std::string, std::string>> table = {
        {R"((?i)\bBearer\s+[A-Za-z0-9._~+/=-]+)", "Bearer [REDACTED]"},
        {R"((?i)\b[A-Z0-9._%+-]+@[A-Z0-9.-]+\.[A-Z]{2,}\b)", "[EMAIL REDACTED]"},
        {R"((?i)\b(api[_-]?key|token|authorization|password|secret|cookie|session)\s*[:=]\s*\S+)", "$1=[REDACTED]"},
        {R"((?i)https?://\S+)", "[URL REDACTED]"},
    };
    // Folder names carry the login name: the user's own home folder, then
    // any other under /home.
    if (const char* home = std::getenv("HOME"); home && std::string_view(home).size() > 1) {
      std::string folder = home;
      while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
      // The lookahead wants a slash, white space or the end next, so a home of "/home/ann" does
      // not match inside "/home/anna". A home of "/" is skipped, as it would turn the start of
      // absolute paths into "~".
      if (folder.size() > 1) table.push_back({escapedForPattern(folder) + R"((?![^/\s]))", "~"});
    }
    // Has to follow the rule for the user's own folder, which would otherwise find
    // "/home/[REDACTED]" in place of the path it looks for.
    table.push_back({R"(/home/[^/\s]+)", "/home/[REDACTED]"});
    std::vector<RedactionRule> out;
    for (auto& [pattern, replacement] : table) {
      int error = 0;
      PCRE2_SIZE offset = 0;
      pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                                       PCRE2_UTF | PCRE2_UCP, &error, &offset, nullptr);
      if (code) out.push_back({std::unique_ptr<pcre2_code, CodeFree>(code), std::move(replacement)});
    }
    return out;
  }();
  return rules;
}

// Every match replaced; none when the engine fails (a match limit on
// pathological text), so that an unredacted text never leaves.
std::optional<std::string> substituted(const RedactionRule& rule, const std::string& text) {
  // The result can be longer than the text. When the buffer is too small, the overflow option
  // makes PCRE2 store the size it needs, trailing zero included, in length, and the second round
  // uses a buffer of that size. Without a match rc is 0 and out holds an unchanged copy.
  std::string out(text.size() + 64, '\0');
  for (int round = 0; round < 2; ++round) {
    PCRE2_SIZE length = out.size();
    const int rc = pcre2_substitute(rule.code.get(), reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), 0,
                                    PCRE2_SUBSTITUTE_GLOBAL | PCRE2_SUBSTITUTE_OVERFLOW_LENGTH, nullptr, nullptr,
                                    reinterpret_cast<PCRE2_SPTR>(rule.replacement.data()), rule.replacement.size(),
                                    reinterpret_cast<PCRE2_UCHAR*>(out.data()), &length);
    if (rc >= 0) {
      out.resize(length);
      return out;
    }
    if (rc != PCRE2_ERROR_NOMEMORY) return std::nullopt;
    out.assign(length, '\0');
  }
  return std::nullopt;
}

// Optional facts that are absent are left out of the object rather than sent as null.
nlohmann::json contextJSON(const VantryFeedbackClientContext& c) {
  nlohmann::json j = {{"platform", c.platform}};
  auto put = [&j](const char* key, const std::optional<std::string>& value) {
    if (value) j[key] = *value;
  };
  put("app_version", c.appVersion);
  put("build_number", c.buildNumber);
  put("device_family", c.deviceFamily);
  put("device_model", c.deviceModel);
  put("os_version", c.osVersion);
  put("sdk_version", c.sdkVersion);
  if (c.distributionChannel) j["distribution_channel"] = std::string(vantryRawValue(*c.distributionChannel));
  if (c.customFields) {
    nlohmann::json fields = nlohmann::json::object();
    for (const auto& [name, value] : *c.customFields) fields[name] = vantryPropertyJSON(value);
    j["custom_fields"] = std::move(fields);
  }
  return j;
}

// "feedback_id" and "feedbackId" name the same member: later words start
// with a capital and go on in lower case, the first stays as it is.
std::string camelCased(const std::string& key) {
  if (key.find('_') == std::string::npos) return key;
  std::string out;
  std::size_t words = 0;
  for (std::size_t i = 0; i < key.size();) {
    const std::size_t end = std::min(key.find('_', i), key.size());
    // Empty words are skipped and not counted: "feedback__ID" gives "feedback" and "Id", and "_id"
    // gives plain "id".
    if (end > i) {
      std::string word = key.substr(i, end - i);
      if (words > 0) {
        for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        word[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(word[0])));
      }
      out += word;
      ++words;
    }
    i = end + 1;
  }
  return out;
}

// Finds a member under either spelling. The keys are walked in sorted order and the last match
// wins, so with both "feedbackId" and "feedback_id" present the second is returned. The pointer
// leads into the object, which has to outlive it.
const nlohmann::json* member(const nlohmann::json& object, const std::string& camelName) {
  const nlohmann::json* found = nullptr;
  for (auto it = object.begin(); it != object.end(); ++it)
    if (camelCased(it.key()) == camelName) found = &it.value();
  return found;
}

// The receipt's feedback id when the body is a receipt with status "ok".
std::optional<std::string> acceptedFeedbackID(const std::string& body) {
  // With exceptions off, malformed JSON gives a discarded value, which is no object and so ends
  // here.
  const nlohmann::json answer = nlohmann::json::parse(body, nullptr, false);
  if (!answer.is_object()) return std::nullopt;
  const nlohmann::json* status = member(answer, "status");
  const nlohmann::json* feedback = member(answer, "feedback");
  if (!status || !status->is_string() || !feedback || !feedback->is_object()) return std::nullopt;
  const nlohmann::json* id = member(*feedback, "feedbackId");
  if (!id || !id->is_string() || status->get<std::string>() != "ok") return std::nullopt;
  return id->get<std::string>();
}

}  // namespace

// Works in a fixed order: repair and strip, redact, then cut. Invisible characters go first
// because one inside a token could keep a pattern from matching, and the cut comes last so that it
// cannot shorten a secret until its pattern no longer fits. If a rule fails, the whole log is
// given up and the result is empty.
std::string sanitizeDiagnosticLog(std::string_view text) {
  std::string result = repairedUTF8(text, true);
  for (const RedactionRule& rule : redactionRules()) {
    std::optional<std::string> next = substituted(rule, result);
    if (!next) return {};
    result = std::move(*next);
  }
  if (result.size() <= VantryFeedbackClient::kMaximumDiagnosticBytes) return result;
  // The 32 bytes held back cover the 26-byte marker and the repair of the cut: a character cut
  // after its first byte becomes a three-byte U+FFFD, two bytes more, which makes 28.
  constexpr std::size_t kept = VantryFeedbackClient::kMaximumDiagnosticBytes - 32;
  return repairedUTF8(std::string_view(result).substr(0, kept), false) + "\n[TRUNCATED BY VANTRYLITE]";
}

VantryFeedbackClient::VantryFeedbackClient(Setup setup) : s_(std::move(setup)) {
  // makeSubmission calls uuid and send dereferences log without a check, so both get a default
  // here. The transport has none and must be supplied.
  if (!s_.uuid) s_.uuid = vantryNewUUID;
  if (!s_.log) s_.log = std::make_shared<VantryLog>();
}

VantryFeedbackSubmission VantryFeedbackClient::makeSubmission(const std::string& text,
                                                              std::vector<VantryFeedbackAttachment> attachments,
                                                              bool includeDiagnosticLogs,
                                                              const std::optional<VantryFeedbackContext>& context) const {
  // The length is counted in UTF-16 units, not bytes: 8000 pass, 8001 do not.
  if (!hasVisibleText(text) || vantryUTF16Length(text) > 8000) throw VantryFeedbackError(Kind::invalidText);
  if (includeDiagnosticLogs && s_.diagnosticLogProvider) {
    std::optional<std::string> log;
    try {
      log = s_.diagnosticLogProvider();
    } catch (...) {
      throw VantryFeedbackError(Kind::diagnosticsFailed);
    }
    if (log && !log->empty()) {
      std::string clean = sanitizeDiagnosticLog(*log);
      // An empty result, which is also what a failed redaction gives, adds no attachment; the
      // submission is made without the log.
      if (!clean.empty()) attachments.emplace_back("diagnostics.txt", "text/plain", std::move(clean));
    }
  }
  // Comes after the log has joined the list, so that the log is checked along with the caller's
  // files.
  validateAttachmentList(attachments);

  VantryFeedbackSubmission s;
  s.requestID_ = lowerCased(s_.uuid());
  s.text_ = text;
  s.attachments_ = std::move(attachments);
  s.bundleID_ = s_.metadata.bundleID;
  s.userID_ = s_.userID;
  s.installationID_ = s_.installationID;
  s.identifierForVendor_ = s_.metadata.identifierForVendor;
  if (s_.sessionID)
    if (std::optional<std::string> session = s_.sessionID()) s.sessionID_ = lowerCased(*session);
  VantryFeedbackClientContext& c = s.context_;
  c.platform = s_.metadata.platform;
  c.appVersion = s_.metadata.appVersion;
  c.buildNumber = s_.metadata.buildNumber;
  c.deviceFamily = s_.metadata.deviceFamily;
  c.osVersion = s_.metadata.osVersion;
  c.sdkVersion = s_.metadata.sdkVersion;
  if (context) {
    c.deviceModel = context->deviceModel();
    if (!context->customFields().empty()) c.customFields = context->customFields();
  }
  // The caller's channel takes precedence over the one in the setup.
  c.distributionChannel =
      context && context->distributionChannel() ? context->distributionChannel() : s_.distributionChannel;
  return s;
}

// Depends on the submission alone, so encoding it again gives the same body. A missing session is
// sent as null, while a missing vendor identifier leaves its key out.
std::string VantryFeedbackClient::encodeBody(const VantryFeedbackSubmission& s) {
  nlohmann::json attachments = nlohmann::json::array();
  for (const VantryFeedbackAttachment& a : s.attachments())
    attachments.push_back(
        {{"data_base64", platform::base64_encode(a.data())}, {"name", a.name()}, {"type", a.mimeType()}});
  nlohmann::json body = {
      {"attachments", std::move(attachments)},
      {"bundle_id", s.bundleID()},
      {"client_context", contextJSON(s.context())},
      {"installation_id", s.installationID()},
      {"request_id", lowerCased(s.requestID())},
      {"session_id", s.sessionID() ? nlohmann::json(*s.sessionID()) : nlohmann::json(nullptr)},
      {"text", s.text()},
      {"user_id", s.userID()},
  };
  if (s.identifierForVendor()) body["identifier_for_vendor"] = *s.identifierForVendor();
  return vantryEncode(body);
}

// Turns the callback into a blocking call. The promise is shared because std::function needs a
// copyable closure and a promise can only be moved. The transport must call back exactly once: a
// second call would make set_value throw, and with none this thread gets no result.
VantryTransportResult VantryFeedbackClient::sendAndWait(const platform::HttpRequest& request) const {
  auto promise = std::make_shared<std::promise<VantryTransportResult>>();
  std::future<VantryTransportResult> answer = promise->get_future();
  s_.transport->send(request, [promise](VantryTransportResult r) { promise->set_value(std::move(r)); });
  return answer.get();
}

void VantryFeedbackClient::wait(double seconds) const {
  // Written as a negated comparison so that NaN is turned away along with zero and negative
  // values.
  if (!(seconds > 0) || !std::isfinite(seconds)) return;
  if (s_.sleep) {
    s_.sleep(seconds);
    return;
  }
  std::this_thread::sleep_for(std::chrono::nanoseconds(static_cast<std::int64_t>(seconds * 1e9)));
}

VantryFeedbackReceipt VantryFeedbackClient::send(const VantryFeedbackSubmission& submission) const {
  // A submission made under another identity is refused before anything is encoded or sent.
  if (submission.bundleID() != s_.metadata.bundleID || submission.userID() != s_.userID ||
      submission.installationID() != s_.installationID ||
      submission.identifierForVendor() != s_.metadata.identifierForVendor)
    throw VantryFeedbackError(Kind::staleSubmission);
  platform::HttpRequest request;
  // Encoded once, outside the loop, so that retries repeat the same bytes and the same request_id.
  // The size check sees the attachments after base64 has grown them by about a third.
  request.body = encodeBody(submission);
  if (request.body.size() > kMaximumBodyBytes) throw VantryFeedbackError(Kind::requestTooLarge);
  std::string root = s_.endpoint;
  while (!root.empty() && root.back() == '/') root.pop_back();
  request.url = root + "/f";
  request.method = "POST";
  request.timeout = std::chrono::seconds(60);
  request.headers = {{"Content-Type", "application/json"}, {"x-api-key", s_.apiKey}};
  const std::string requestID = lowerCased(submission.requestID());
  const VantryLog& log = *s_.log;

  // One attempt more than there are delays: with delays of 1 and 3 seconds, attempts start at
  // once, after 1 and after 3 seconds of waiting, and the third failure throws.
  for (std::size_t attempt = 0;; ++attempt) {
    if (log.hasSink()) log.debug("Sending feedback; attempt=" + std::to_string(attempt + 1));
    const VantryTransportResult outcome = sendAndWait(request);
    // Set afresh in each round, so the error thrown at the end describes the last attempt: a bad
    // receipt followed by a 503 ends as retryExhausted.
    Kind final = Kind::retryExhausted;
    bool answered = false;
    if (const VantryHTTPResponse* r = std::get_if<VantryHTTPResponse>(&outcome)) {
      answered = true;
      const long status = r->statusCode;
      if (status == 200 || status == 201) {
        std::optional<std::string> id = acceptedFeedbackID(r->data);
        if (id && lowerCased(*id) == requestID) {
          log.info("Feedback accepted");
          return {submission.requestID()};
        }
        // A success status without a matching receipt is retried like a server error.
        final = Kind::invalidReceipt;
      } else if (status == 409) {
        log.error("Feedback delivery failed");
        throw VantryFeedbackError(Kind::conflict);
      } else if (!(status == 429 || (status >= 500 && status <= 599))) {
        log.error("Feedback delivery failed");
        throw VantryFeedbackError(Kind::rejected, {}, status);
      }
    } else {
      log.error("Feedback transport failed");
    }
    if (attempt < s_.retryDelays.size()) {
      log.debug("Feedback retry scheduled");
      wait(s_.retryDelays[attempt]);
      continue;
    }
    // A transport failure has already been logged above, so this line is for answered attempts.
    if (answered) log.error("Feedback delivery failed");
    throw VantryFeedbackError(final);
  }
}

}  // namespace utilities
