#pragma once

// The modes of the one executable and the application's command-line
// switches.

#include <string>
#include <vector>

namespace brenlow {

// The three modes, and the two answers a user asks for on the command line
// before any of them starts.
enum class WexoProcessMode { mcp_stdio_server, ofx_probe, application, usage, version };

// "--mcp-stdio" anywhere wins, then "--ofx-probe", then "-h"/"--help", then
// "-v"/"--version"; all compared as whole, case-sensitive arguments. `args`
// includes the program path first.
WexoProcessMode choose_process_mode(const std::vector<std::string>& args);

// The arguments the probe receives: all but the program path.
std::vector<std::string> ofx_probe_arguments(const std::vector<std::string>& args);

// The files named on the command line of the application mode: every
// argument after the program path that is neither a switch nor a switch's value.
std::vector<std::string> launch_file_arguments(const std::vector<std::string>& args);

// What "--help" and "--version" print, each ending in a newline. `program` is
// the name the program was started by.
std::string usage_text(const std::string& program);
std::string version_text();

}  // namespace brenlow
