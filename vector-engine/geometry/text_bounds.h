#pragma once

// The ink box of text elements, measured by a function the host installs (the
// canvas view, which owns the text engine).

#include <functional>

#include "vector-engine/geometry/mat3.h"
#include "vector-engine/scene/node.h"

namespace svgscene {

// (root, text element, box in and out) → whether it measured. Installed once at
// start-up, before any document is drawn; not guarded for concurrent installs.
using TextMeasureHook = std::function<bool(const Node& root, const Node& text, Rect& box)>;

void set_text_measure_hook(TextMeasureHook hook);

// False without a hook, for anything but a text element, or when the hook
// fails or leaves an empty box; `out` is then unchanged.
bool text_ink_bounds(const Node& root, const Node& node, Rect* out);

}  // namespace svgscene
