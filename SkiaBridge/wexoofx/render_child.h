#pragma once

// A render in a child program. A plug-in that crashes or corrupts memory
// while it renders takes only the child with it: the caller's pixels, the
// document behind them and the host's state stay as they were, and the
// crash is the child's own (the program's crash capture never sees it). The
// child is this very program started afresh with kRenderChildSwitch, not a
// fork: a copy of a process whose other threads hold locks could wait on
// them for ever, where a new program holds none. It loads and describes the
// one plug-in as the scan does, renders over the pixels the caller shares
// with it and reports what the render said (its sentence, host log lines,
// plug-in messages), which is replayed here after it ends. Questions get
// their default reply there. The caller holds instance_mutex.

#include <cstddef>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "SkiaBridge/wexoofx/registry.h"
#include "SkiaBridge/wexoofx/render_driver.h"

namespace wexoofx {

// "--ofx-render-child FD": FD is the shared block the child reads its
// request from and writes its report and pixels to.
inline constexpr const char* kRenderChildSwitch = "--ofx-render-child";

// Renders `found` over `floats` floats of `pixels` in a child program and
// copies the pixels and the outcome back only when the child finished. A
// crash or an abnormal end is a sentence naming the plug-in's label, the
// pixels left as they were. The child's abortRender follows the caller's
// open RenderCancelScope.
std::string render_apart(const FoundPlugin& found, float* pixels, int width, int height, bool has_alpha,
                         const nlohmann::json& params, const std::optional<RenderView>& view,
                         RenderOutcome& outcome);

// The child program's whole run when the arguments (argv[0] first) hold
// kRenderChildSwitch: it never returns then, the process ending without
// exit handlers. -1 at once for any other arguments. Every program that
// renders plug-ins calls it first in main, before it starts anything else.
int run_render_child(int argc, char** argv);

}  // namespace wexoofx
