#include "Brenlow/process_modes.h"

#include <algorithm>
#include <string_view>

#include "packages/utilities/foundation/build_info.h"

namespace brenlow {

namespace {

struct SwitchRow {
  std::string_view name;
  int values;  // how many arguments after the switch belong to it
  std::string_view help;  // the usage line; empty: not listed
};

// Every switch the program knows, with the arguments it takes.
constexpr SwitchRow kSwitches[] = {
    {"-h", 0, ""},
    {"--help", 0, "-h, --help       show this help and exit"},
    {"-v", 0, ""},
    {"--version", 0, "-v, --version    show the version and exit"},
    {"--mcp-stdio", 0, ""},
    {"--ofx-probe", 0, ""},
    {"--debug-photo", 1, ""},
    {"--debug-frame-png", 1, ""},
    {"--debug-zoom-steps", 1, ""},
};

bool has_argument(const std::vector<std::string>& args, std::string_view name) {
  return std::find(args.begin(), args.end(), name) != args.end();
}

}  // namespace

WexoProcessMode choose_process_mode(const std::vector<std::string>& args) {
  if (has_argument(args, "--mcp-stdio")) return WexoProcessMode::mcp_stdio_server;
  if (has_argument(args, "--ofx-probe")) return WexoProcessMode::ofx_probe;
  // The program path never counts as a switch.
  const std::vector<std::string> rest(args.empty() ? args.end() : args.begin() + 1, args.end());
  if (has_argument(rest, "-h") || has_argument(rest, "--help")) return WexoProcessMode::usage;
  if (has_argument(rest, "-v") || has_argument(rest, "--version")) return WexoProcessMode::version;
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

std::string usage_text(const std::string& program) {
  std::string text = "Usage: " + (program.empty() ? std::string("Korvi") : program) + " [OPTION]... [FILE]...\n";
  text += "Open each image FILE in a window of its own.\n\n";
  for (const SwitchRow& row : kSwitches) {
    if (!row.help.empty()) text.append("  ").append(row.help).append("\n");
  }
  return text;
}

std::string version_text() {
  return "Korvi " + std::string(build_info_value("CFBundleShortVersionString").value_or("?")) + "\n";
}

}  // namespace brenlow
