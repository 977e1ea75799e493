#pragma once

// How a request ends in this program: the exit status, and the sentence on
// standard error for request errors that show no alert.

#include <functional>

#include "quick-action/request/request_handler.h"

namespace quickaction {

class ProgramContext final : public RequestContext {
 public:
  // `ended` runs once, on the thread that ended the request.
  explicit ProgramContext(std::function<void(int status)> ended) : ended_(std::move(ended)) {}

  void completeRequest() override;
  void cancelRequest(const RequestError& error) override;

  bool hasEnded() const { return ended_flag_; }
  int exitStatus() const { return status_; }

 private:
  void end(int status);

  std::function<void(int)> ended_;
  bool ended_flag_ = false;
  int status_ = 0;
};

}  // namespace quickaction
