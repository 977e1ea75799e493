#include "quick-action/app/program_context.h"

#include <cstdio>

namespace quickaction {

void ProgramContext::completeRequest() { end(0); }

void ProgramContext::cancelRequest(const RequestError& error) {
  // Code 1 was shown in its alert already; the others were not shown at all.
  if (error.code != kFilesFailed && !error.description.empty()) {
    std::fprintf(stderr, "%s\n", error.description.c_str());
  }
  end(exit_status(error));
}

void ProgramContext::end(int status) {
  if (ended_flag_) return;
  ended_flag_ = true;
  status_ = status;
  if (ended_) ended_(status);
}

}  // namespace quickaction
