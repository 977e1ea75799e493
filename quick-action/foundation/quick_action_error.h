#pragma once

// Per-file failures of a conversion, and the errors that end a whole request
// (they become the program's exit status).

#include <string>
#include <vector>

namespace quickaction {

// One file that could not be converted. `reason` is a lower-case sentence
// ending in a full stop.
struct KorviQuickActionError {
  std::string fileName;
  std::string reason;

  // "<fileName>: <reason>"
  std::string description() const { return fileName + ": " + reason; }
  bool operator==(const KorviQuickActionError&) const = default;
};

// Identifies the Quick Action's own request errors (and names its log).
inline constexpr const char* kQuickActionErrorDomain = "org.korvi.quickaction";
// The user's cancellation does not belong to the Quick Action's domain.
inline constexpr const char* kUserCancelledDomain = "org.korvi.cancelled";

enum RequestErrorCode : int {
  kFilesFailed = 1,
  kNoKind = 2,
  kNoImage = 3,
};

struct RequestError {
  std::string domain;
  int code = 0;
  std::string description;  // empty for the user's cancellation

  bool user_cancelled() const { return domain == kUserCancelledDomain; }
};

// Code 1: one line per failed file, in the order given, joined by "\n".
RequestError combined(const std::vector<KorviQuickActionError>& errors);
// Code 2: the action does not say which conversion it is.
RequestError no_kind_error();
// Code 3: nothing was selected.
RequestError no_image_error();
RequestError user_cancelled_error();

// The program's exit status for a request that ended with `error`; a
// completed request exits 0.
int exit_status(const RequestError& error);

}  // namespace quickaction
