#include "packages/utilities/foundation/QiroGenericError.h"

#include "platform/set_error.h"

namespace utilities {

QiroGenericError QiroGenericError::errorWithMessage(std::string message) {
  QiroGenericError e;
  e.kind_ = Kind::errorWithMessage;
  e.message_ = std::move(message);
  return e;
}

QiroGenericError QiroGenericError::errorWithMessageAndCode(std::string message, std::int64_t code) {
  QiroGenericError e;
  e.kind_ = Kind::errorWithMessageAndCode;
  e.message_ = std::move(message);
  e.code_ = code;
  return e;
}

QiroGenericError QiroGenericError::errorWithNSError(std::error_code error) {
  QiroGenericError e;
  e.kind_ = Kind::errorWithNSError;
  e.system_error_ = error;
  return e;
}

std::string QiroGenericError::description() const {
  return kind_ == Kind::errorWithNSError ? system_error_.message() : message_;
}

std::string QiroGenericError::debug_text() const {
  switch (kind_) {
    case Kind::errorWithMessage:
      return "errorWithMessage(\"" + message_ + "\")";
    case Kind::errorWithMessageAndCode:
      return "errorWithMessageAndCode(\"" + message_ + "\", " + std::to_string(code_) + ")";
    case Kind::errorWithNSError:
      return std::string("errorWithNSError(") + system_error_.category().name() + " " +
             std::to_string(system_error_.value()) + ": " + system_error_.message() + ")";
  }
  return {};
}

bool QiroGenericError::fail(std::string* err) const {
  platform::set_error(err, description());
  return false;
}

std::int64_t errorCode(const QiroGenericError& error) {
  if (error.kind() == QiroGenericError::Kind::errorWithNSError) return error.system_error().value();
  return error.kind() == QiroGenericError::Kind::errorWithMessage ? 0 : 1;
}

std::string errorDomain(const QiroGenericError& error) {
  if (error.kind() == QiroGenericError::Kind::errorWithNSError) return error.system_error().category().name();
  return "Vosk.QiroGenericError";
}

}  // namespace utilities
