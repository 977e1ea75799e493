/*
 * Holds the diagnostic-log switch and sends the end of the log file to the app-support server on
 * request. `sendLogNow` marks a send as under way, reads and sanitizes the tail with `logMessage`,
 * checks the address and starts an HTTP request; the outcome is posted to the main queue. Status,
 * the sending flag and the observers live in a shared `State`, which the request's callbacks hold
 * as well. Each change to them is followed by a notification, so observers read settled values.
 */
#include "Brenlow/models/settings-panes/WexoDebugPaneModel.h"

#include <fstream>

#include <nlohmann/json.hpp>

#include "packages/utilities/app-support/VantryFeedbackClient.h"
#include "packages/utilities/app-support/feedback_transport.h"
#include "packages/utilities/settings/preference_accessors.h"
#include "platform/http_session.h"
#include "platform/main_queue.h"
#include "platform/user_defaults.h"
#include "platform/utf8.h"

namespace brenlow {

namespace {

constexpr const char* kSwitchKey = "WexoSendDiagnosticLogs";

// Bytes of the form 10xxxxxx continue a UTF-8 character; any other byte starts one.
bool continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

}  // namespace

WexoDebugPaneModel::WexoDebugPaneModel(std::filesystem::path log_file, std::function<void()> switch_changed)
    : log_file_(std::move(log_file)), switch_changed_(std::move(switch_changed)), state_(std::make_shared<State>()) {}

WexoDebugPaneModel::~WexoDebugPaneModel() = default;

bool WexoDebugPaneModel::sendLogs() const { return utilities::sendDiagnosticLogsEnabled(); }

void WexoDebugPaneModel::setSendLogs(bool on) {
  // Setting the value already in effect is skipped only when the key is stored. Otherwise it is
  // written, so the choice becomes explicit even if it equals the current reading.
  if (on == sendLogs() && platform::UserDefaults::shared().contains(kSwitchKey)) return;
  platform::UserDefaults::shared().set(kSwitchKey, on);
  if (switch_changed_) switch_changed_();
  state_->observers.notify();
}

// Shows the hint until a send has ended, and again during a new send, because `sendLogNow` clears
// the status first.
std::string WexoDebugPaneModel::statusLine() const { return state_->status.value_or(kHint); }

// `why` may be null. It receives the reason on refusal and is emptied on success, so no old text
// remains in it.
bool WexoDebugPaneModel::canSendLogs(std::string* why) const {
  auto say = [why](const char* text) {
    if (why) *why = text;
    return false;
  };
  if (state_->sending) return say("A send is under way.");
  switch (utilities::appSupportAddress("/report", true, nullptr)) {
    case utilities::AppSupportAddress::usable: break;
    case utilities::AppSupportAddress::not_set_up:
      return say("No app-support server is set up (WexoFeedbackEndpoint and WexoFeedbackIngestKey).");
    case utilities::AppSupportAddress::misconfigured: return say("The app-support server's address is not valid.");
    case utilities::AppSupportAddress::not_https:
      return say("The app-support server must be reached over https to carry the log.");
  }
  if (why) why->clear();
  return true;
}

std::optional<std::string> WexoDebugPaneModel::logMessage(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  // Covers an empty file and a failed size query, which gives -1.
  if (size <= 0) return std::nullopt;
  // A character takes at most four bytes; three more find the start of the
  // first whole one.
  const std::streamoff want = static_cast<std::streamoff>(kTailCharacters * 4 + 3);
  const std::streamoff from = size > want ? size - want : 0;
  in.seekg(from);
  std::string bytes(static_cast<std::size_t>(size - from), '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Keeps only what was really read, in case the file became shorter after its size was taken.
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  std::size_t start = 0;
  // Only a read that began inside the file can start in the middle of a character; from offset 0
  // nothing is skipped.
  if (from > 0)
    while (start < bytes.size() && continuation(static_cast<unsigned char>(bytes[start]))) ++start;
  std::string_view text(bytes.data() + start, bytes.size() - start);
  // One invalid sequence anywhere in the tail rejects all of it, and the walk below relies on
  // well-formed characters.
  if (text.empty() || !platform::is_valid_utf8(text)) return std::nullopt;
  // The last kTailCharacters characters: walk back over whole characters.
  std::size_t count = 0;
  std::size_t at = text.size();
  while (at > 0 && count < kTailCharacters) {
    // Each round steps onto the last byte and then back to the character's first byte. For "a"
    // followed by a two-byte character, `at` goes from 3 to 2 to 1 and the count rises by one.
    --at;
    while (at > 0 && continuation(static_cast<unsigned char>(text[at]))) --at;
    ++count;
  }
  return "[diagnostic-log]\n" + utilities::sanitizeDiagnosticLog(text.substr(at));
}

// The status and flag are set before notifying, so an observer that reads `statusLine` or
// `canSendLogs` sees the finished state.
void WexoDebugPaneModel::finish(std::string status) {
  state_->status = std::move(status);
  state_->sending = false;
  state_->observers.notify();
}

void WexoDebugPaneModel::sendLogNow() {
  if (state_->sending) return;
  // From here on every early exit must go through `finish`; a plain return would leave the flag
  // set and block later sends.
  state_->sending = true;
  state_->status.reset();
  state_->observers.notify();
  std::optional<std::string> message = logMessage(log_file_);
  if (!message) return finish("No log to send.");
  std::string url;
  // The address is resolved again, this time to obtain the URL, so the call does not depend on an
  // earlier `canSendLogs`.
  switch (utilities::appSupportAddress("/report", true, &url)) {
    case utilities::AppSupportAddress::usable: break;
    case utilities::AppSupportAddress::misconfigured: return finish("Bad endpoint.");
    case utilities::AppSupportAddress::not_set_up: return finish("No app-support server is set up.");
    case utilities::AppSupportAddress::not_https:
      return finish("The app-support server must be reached over https to carry the log.");
  }
  nlohmann::json body = utilities::appSupportReportBody("feedback", *message);
  // Copies "repo" and "bundle" from the body itself, so it must come after the body has been
  // built.
  body["context"] = {{"source", "debug-logs"}, {"repo", body["repo"]}, {"appName", "Korvi"}, {"bundle", body["bundle"]}};
  // The callbacks capture this pointer and not `this`, so the model may be destroyed while the
  // request is running.
  std::shared_ptr<State> state = state_;
  platform::HttpSession::shared().start(
      utilities::reportRequest(std::move(url), body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)),
      [state](platform::HttpResponse response) {
        std::string status;
        // Tested first because a failed transport has no meaningful HTTP status to report.
        if (response.transport_error) {
          status = "Send failed: " + *response.transport_error;
        } else if (response.status >= 200 && response.status <= 299) {
          status = "Logs sent \u2014 thank you!";
        } else {
          status = "Send failed (HTTP " + std::to_string(response.status) + ").";
        }
        // The state is changed in the posted block, so observers are notified on the main queue.
        // Until that block runs, `sending` stays true and a second send is refused.
        platform::main_queue_post([state, status] {
          state->status = status;
          state->sending = false;
          state->observers.notify();
        });
      });
}

}  // namespace brenlow
