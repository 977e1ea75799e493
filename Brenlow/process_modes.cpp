/*
 * Reads the command line in two stages: one mode is chosen for the process, then helpers pull out
 * what a mode needs, such as file names, debug values or the probe's arguments. One table of
 * switches drives both the file filter and the usage text, while mode choice and value lookup
 * compare names on their own. The functions keep no state between calls and expect the program
 * path as the first argument.
 */
#include "Brenlow/process_modes.h"

#include <algorithm>
#include <string_view>

#include "packages/utilities/foundation/build_info.h"
#include "platform/numbers.h"

namespace brenlow {

namespace {

// The count must match what the switch's reader consumes; otherwise launch_file_arguments takes a
// value for a file or drops a file as a value.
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
    {"--mcp-stdio", 0,
     "--mcp-stdio      serve the Model Context Protocol on the standard streams\n"
     "                   (what an MCP client starts; the tools run in Korvi)"},
    {"--ofx-probe", 0,
     "--ofx-probe --image FILE\n"
     "                   render every OpenFX plug-in over FILE and report"},
    {"--pdf-to-svg", 1, ""},
    {"--ofx-render-child", 1, ""},
    {"--as-image", 0, ""},
    {"--debug-photo", 1, ""},
    {"--debug-frame-png", 1, ""},
    {"--debug-zoom-steps", 1, ""},
};

bool has_argument(const std::vector<std::string>& args, std::string_view name) {
  return std::find(args.begin(), args.end(), name) != args.end();
}

// The argument after the first `name` after the program path; none when the
// switch is missing or last.
std::optional<std::string> switch_value(const std::vector<std::string>& args, std::string_view name) {
  // An empty list has no begin() + 1 to start from.
  if (args.empty()) return std::nullopt;
  auto it = std::find(args.begin() + 1, args.end(), name);
  if (it == args.end() || it + 1 == args.end()) return std::nullopt;
  return *(it + 1);
}

bool is_decimal_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

WexoProcessMode choose_process_mode(const std::vector<std::string>& args) {
  // Only the first position counts here, and it is tested before the rest, so no later argument
  // can change the render child's mode.
  if (args.size() >= 2 && args[1] == "--ofx-render-child") return WexoProcessMode::ofx_render_child;
  // The order of the tests settles a mix of switches: "--pdf-to-svg" together with "--help" still
  // converts.
  if (has_argument(args, "--mcp-stdio")) return WexoProcessMode::mcp_stdio_server;
  if (has_argument(args, "--ofx-probe")) return WexoProcessMode::ofx_probe;
  if (has_argument(args, "--pdf-to-svg")) return WexoProcessMode::pdf_to_svg;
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
      // Steps over the switch's values; the loop's own increment steps over the switch. With
      // "--debug-photo a.png b.png" after the program path, i goes from 1 to 2, then to 3, and
      // only b.png is a file.
      i += static_cast<std::size_t>(row->values);
      continue;
    }
    // Unknown switches are not files either.
    if (arg.rfind("--", 0) == 0 || arg.empty()) continue;
    files.push_back(arg);
  }
  return files;
}

std::optional<WexoDebugPhotoSwitches> debug_photo_switches(const std::vector<std::string>& args) {
  std::optional<std::string> image = switch_value(args, "--debug-photo");
  if (!image) return std::nullopt;
  WexoDebugPhotoSwitches switches;
  switches.image_path = *image;
  switches.frame_png = switch_value(args, "--debug-frame-png");
  // A value that fails the checks below leaves zoom_steps at 0 and the other switches in force.
  if (std::optional<std::string> steps = switch_value(args, "--debug-zoom-steps")) {
    // A sign, then digits only.
    std::string_view digits = *steps;
    // The sign is dropped from the view only, and parse_int still gets the whole text: "-5" gives
    // -5, while "+-5" stops at the digit test.
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) digits.remove_prefix(1);
    long long value = 0;
    // all_of is true for an empty range, so a lone "-" has to be caught by the empty test.
    if (!digits.empty() && std::all_of(digits.begin(), digits.end(), is_decimal_digit) &&
        platform::parse_int(*steps, &value)) {
      // Capped at the top only: 250 becomes 100, and a negative count stays as it is.
      switches.zoom_steps = std::min<long long>(value, kMaxDebugZoomSteps);
    }
  }
  return switches;
}

std::string usage_text(const std::string& program) {
  std::string text = "Usage: " + (program.empty() ? std::string("Korvi") : program) + " [OPTION]... [FILE]...\n";
  text += "Open each image FILE in a window of its own.\n\n";
  for (const SwitchRow& row : kSwitches) {
    // The indent goes before the first line of a help text only, so a second line has to bring its
    // own spaces.
    if (!row.help.empty()) text.append("  ").append(row.help).append("\n");
  }
  return text;
}

std::string version_text() {
  // A missing version entry is printed as "?".
  return "Korvi " + std::string(utilities::build_info_value("CFBundleShortVersionString").value_or("?")) + "\n";
}

}  // namespace brenlow
