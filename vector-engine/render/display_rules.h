#pragma once

// Whether the renderer draws an element, by its "display" and "visibility"
// as a style declaration or else a presentation attribute: the one reading
// that hit testing shares with drawing.

#include <string_view>

#include "vector-engine/scene/node.h"

namespace svgscene::renderer {

// "display: none", from the style declaration or the attribute: nothing of
// the element or below it is drawn.
bool hidden_by_display(const Node& node);

// What a "visibility" value makes of the visibility the element inherits:
// "hidden" and "collapse" hide, "visible" shows, anything else ("inherit",
// an unknown word) keeps it. Case and surrounding blanks do not count.
bool visibility_from(std::string_view value, bool inherited);

// The element's own visibility, `inherited` from its parent unless its
// "visibility" says otherwise: a shown child of a hidden group is drawn.
bool visible_by_visibility(const Node& node, bool inherited);

// Hidden from clicks and marquees on its own account: what its attributes
// hide, and what drawing leaves out through its style. Callers pass it down
// the tree, so a child that shows itself inside a hidden group stays hidden.
bool hidden_from_hits(const Node& node);

}  // namespace svgscene::renderer
