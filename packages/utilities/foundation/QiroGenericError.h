#pragma once

// The generic error that interface code raises with a complete user sentence.
// Its description is that sentence (or, for a wrapped system error, the
// system's description), so wherever an error's description is shown or
// logged the user reads the sentence.

#include <cstdint>
#include <string>
#include <system_error>

namespace utilities {

class QiroGenericError {
 public:
  enum class Kind { errorWithMessage, errorWithMessageAndCode, errorWithNSError };

  static QiroGenericError errorWithMessage(std::string message);
  // The code is not part of the description.
  static QiroGenericError errorWithMessageAndCode(std::string message, std::int64_t code);
  static QiroGenericError errorWithNSError(std::error_code error);

  Kind kind() const { return kind_; }
  const std::string& message() const { return message_; }
  std::int64_t code() const { return code_; }
  const std::error_code& system_error() const { return system_error_; }

  // The user sentence.
  std::string description() const;
  // The default textual form for logs: the alternative and its payload,
  // as in errorWithMessage("Quick Save needs a raster document.").
  std::string debug_text() const;

  // Hands the sentence to an engine-style out-parameter and returns false.
  bool fail(std::string* err) const;

 private:
  Kind kind_ = Kind::errorWithMessage;
  std::string message_;
  std::int64_t code_ = 0;
  std::error_code system_error_;
};

// The code and domain the error reports as a system error: a wrapped system
// error gives its own; the others give the alternative's position and
// "Vosk.QiroGenericError".
std::int64_t errorCode(const QiroGenericError& error);
std::string errorDomain(const QiroGenericError& error);

}  // namespace utilities
