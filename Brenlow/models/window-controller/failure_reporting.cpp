/*
 * Words the outcome of a command for the log, the Errors window and an alert. A failure goes
 * through reportFailureTo, which settles the reason, logs it and hands on the composed text;
 * composing asks a regular expression whether the reason already names the command. The alert and
 * trace helpers only join strings.
 */
#include "Brenlow/models/window-controller/failure_reporting.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include "packages/utilities/logging/QiroLogger.h"
#include "packages/utilities/logging/WexoDebugLog.h"

namespace brenlow {

namespace {

// `operation` as a literal between two word boundaries, searched with ICU's
// own notion of word characters.
bool names_whole_word(std::string_view operation, std::string_view message) {
  icu::UnicodeString name = icu::UnicodeString::fromUTF8(icu::StringPiece(operation.data(), operation.size()));
  icu::UnicodeString pattern("\\b");
  for (int32_t i = 0; i < name.length();) {
    UChar32 c = name.char32At(i);
    // Only ASCII punctuation has meaning in a pattern; a backslash before a
    // letter or digit would start an escape sequence.
    bool ascii_word = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
    if (c < 0x80 && !ascii_word) pattern.append(u'\\');
    pattern.append(c);
    // Steps over both UTF-16 units of a surrogate pair; a step of one would append that character
    // twice.
    i += U16_LENGTH(c);
  }
  pattern.append("\\b");
  UErrorCode status = U_ZERO_ERROR;
  icu::RegexMatcher matcher(pattern, 0, status);
  // A pattern that does not compile counts as not named, so the reason still gets its prefix.
  if (U_FAILURE(status)) return false;
  icu::UnicodeString text = icu::UnicodeString::fromUTF8(icu::StringPiece(message.data(), message.size()));
  // The matcher refers to text without copying it, so text must outlive the search.
  matcher.reset(text);
  bool found = matcher.find(status);
  return U_SUCCESS(status) && found;
}

}  // namespace

std::string composeFailureMessage(std::string_view operation, std::string_view message) {
  std::string prefix = std::string(operation) + ": ";
  if (message.substr(0, prefix.size()) == prefix) return std::string(message);
  // An empty operation would leave the bare pattern \b\b, which matches at the edge of any word.
  // "Blur" is found in "The Blur failed" but not in "Blurred edge", which becomes "Blur: Blurred
  // edge".
  if (!operation.empty() && names_whole_word(operation, message)) return std::string(message);
  return prefix + std::string(message);
}

bool reportFailureTo(std::string_view operation, const std::optional<std::string>& message,
                     const std::function<void(const std::string&)>& errorWindow) {
  // Only a missing message gets the default sentence; an empty one stays empty.
  std::string reason = message ? *message : std::string(kDefaultFailureMessage);
  utilities::QiroLogger::shared().log(std::string(operation) + " failed: " + reason, utilities::qirolog_level::Err);
  if (errorWindow) errorWindow(composeFailureMessage(operation, reason));
  return false;
}

WexoLayerNotChangedAlert layerNotChangedAlert(std::string_view operation, std::string_view message) {
  WexoLayerNotChangedAlert alert;
  alert.message = std::string(operation) + " could not be completed";
  alert.informative = std::string(message) + "\n\nThe layer was not changed.";
  return alert;
}

void traceLayerCommand(std::string_view operation, std::string_view activeLayerName, std::int64_t layerCount) {
  std::string line(operation);
  line += " \u2014 ";
  line += activeLayerName;
  line += " (" + std::to_string(layerCount) + " layers)";
  utilities::WexoDebugLog::log("layer", line);
}

}  // namespace brenlow
