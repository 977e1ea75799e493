#pragma once

// korvi-quick-action --kind <raw value> [--name <title>] [--] FILE…

#include <string>
#include <vector>

#include "quick-action/request/request_handler.h"

namespace quickaction {

struct CommandLine {
  enum class Action { run, help, version, usage_error };
  Action action = Action::run;
  QuickActionRequest request;
  std::string message;  // the usage error's sentence
};

CommandLine parse_command_line(const std::vector<std::string>& arguments);

// The text --help prints.
std::string usage_text();

// Exit status of a command line that could not be understood.
inline constexpr int kUsageExitStatus = 64;

}  // namespace quickaction
