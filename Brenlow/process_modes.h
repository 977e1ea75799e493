#pragma once

// The modes of the one executable and the application's command-line
// switches.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace brenlow {

// The modes, and the two answers a user asks for on the command line before
// any of them starts. `pdf_to_svg` is the child the editor starts to turn a
// PDF page into SVG away from its own process; `ofx_render_child` the child
// an OpenFX plug-in renders in ("--ofx-render-child FD", always the first
// argument after the program path, as the host starts it).
enum class WexoProcessMode { mcp_stdio_server, ofx_probe, pdf_to_svg, ofx_render_child, application, usage, version };

// The render child first, then "--mcp-stdio" anywhere, then "--ofx-probe",
// then "--pdf-to-svg", then "-h"/"--help", then "-v"/"--version"; all
// compared as whole, case-sensitive arguments. `args` includes the program
// path first.
WexoProcessMode choose_process_mode(const std::vector<std::string>& args);

// The arguments the probe receives: all but the program path.
std::vector<std::string> ofx_probe_arguments(const std::vector<std::string>& args);

// The files named on the command line of the application mode: every
// argument after the program path that is neither a switch nor a switch's value.
std::vector<std::string> launch_file_arguments(const std::vector<std::string>& args);

// The photo debug switches of the application mode.
struct WexoDebugPhotoSwitches {
  std::string image_path;
  // None when "--debug-frame-png" is missing or last.
  std::optional<std::string> frame_png;
  // 0 when "--debug-zoom-steps" is missing, last, or not a whole signed
  // decimal number within 64 bits; at most kMaxDebugZoomSteps.
  std::int64_t zoom_steps = 0;
};

// More steps than the zoom ladder has stops: beyond its top a step changes
// nothing, so a larger count would only keep the launch busy.
inline constexpr std::int64_t kMaxDebugZoomSteps = 100;

// Each switch's value is the argument after its first occurrence. None
// unless "--debug-photo" is followed by another argument.
std::optional<WexoDebugPhotoSwitches> debug_photo_switches(const std::vector<std::string>& args);

// What "--help" and "--version" print, each ending in a newline. `program` is
// the name the program was started by.
std::string usage_text(const std::string& program);
std::string version_text();

}  // namespace brenlow
