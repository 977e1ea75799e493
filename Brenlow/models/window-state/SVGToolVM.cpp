/*
 * Saves the tool being left, unless it is the selection tool, before switching.
 */
#include "Brenlow/models/window-state/SVGToolVM.h"

namespace brenlow {

void SVGToolVM::set_current_tool(wexo_tool tool) {
  if (svg_current_tool() != wexo_tool::tool_selection) svg_prev_current_tool.set(svg_current_tool());
  svg_current_tool.set(tool);
}

}  // namespace brenlow
