#pragma once

// The ink box and the laid-out box of text elements, measured by functions
// the host installs (the canvas view, which owns the text engine).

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

// The box of a text element as laid out (advances and line heights, so a
// text of spaces has one too), in its own user space; installed and
// answered as the ink box is.
void set_text_layout_hook(TextMeasureHook hook);
bool text_layout_bounds(const Node& root, const Node& node, Rect* out);

}  // namespace svgscene
