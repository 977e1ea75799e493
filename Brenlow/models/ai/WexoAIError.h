#pragma once

// The failure of an AI console request. `api` and `http` carry a finished
// user sentence; `badResponse` says a reply could not be used.

#include <stdexcept>
#include <string>
#include <utility>

#include "Brenlow/models/nuvra/WexoNuvraClient.h"

namespace brenlow::ai {

// One request's cancellation: raised from any thread, it ends the transfer
// and any retry wait at once.
using WexoAITask = nuvra::WexoNuvraTask;

class WexoAIError : public std::runtime_error {
 public:
  enum class Kind { api, http, badResponse, cancelled };

  static WexoAIError api(std::string sentence) { return WexoAIError(Kind::api, 0, std::move(sentence)); }
  static WexoAIError http(long status, std::string sentence) {
    return WexoAIError(Kind::http, status, std::move(sentence));
  }
  static WexoAIError badResponse() {
    return WexoAIError(Kind::badResponse, 0, "The model returned no usable content.");
  }
  static WexoAIError cancelled() { return WexoAIError(Kind::cancelled, 0, "The request was cancelled."); }

  Kind kind() const { return kind_; }
  // The HTTP status of an `http` failure, else 0.
  long status() const { return status_; }

 private:
  WexoAIError(Kind kind, long status, std::string text)
      : std::runtime_error(std::move(text)), kind_(kind), status_(status) {}
  Kind kind_;
  long status_;
};

// An image sent with a request.
struct WexoAIAttachment {
  std::string mediaType;  // "image/jpeg"
  std::string base64;     // the image bytes, Base64 without line breaks
  // The console's own: a fresh id per attachment, the name shown, and the
  // re-encoded pixel size (the preview shows the JPEG itself).
  std::string id;
  std::string name;
  long width = 0;
  long height = 0;
};

}  // namespace brenlow::ai
