#include "Brenlow/process_modes.h"

#include <algorithm>
#include <string_view>

namespace {

struct SwitchRow {
  std::string_view name;
  int values;  // how many arguments after the switch belong to it
};

// Every switch the program knows, with the arguments it takes.
constexpr SwitchRow kSwitches[] = {
    {"--mcp-stdio", 0},
    {"--ofx-probe", 0},
    {"--debug-photo", 1},
    {"--debug-frame-png", 1},
    {"--debug-zoom-steps", 1},
};

bool has_argument(const std::vector<std::string>& args, std::string_view name) {
  return std::find(args.begin(), args.end(), name) != args.end();
}

}  // namespace

WexoProcessMode choose_process_mode(const std::vector<std::string>& args) {
  if (has_argument(args, "--mcp-stdio")) return WexoProcessMode::mcp_stdio_server;
  if (has_argument(args, "--ofx-probe")) return WexoProcessMode::ofx_probe;
  return WexoProcessMode::application;
}

std::vector<std::string> ofx_probe_arguments(const std::vector<std::string>& args) {
  if (args.empty()) return {};
  return std::vector<std::string>(args.begin() + 1, args.end());
}

std::vector<std::string> launch_file_arguments(const std::vector<std::string>& args) {
  std::vector<std::string> files;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    auto row = std::find_if(std::begin(kSwitches), std::end(kSwitches),
                            [&](const SwitchRow& r) { return r.name == arg; });
    if (row != std::end(kSwitches)) {
      i += static_cast<std::size_t>(row->values);
      continue;
    }
    // Unknown switches are not files either.
    if (arg.rfind("--", 0) == 0 || arg.empty()) continue;
    files.push_back(arg);
  }
  return files;
}
