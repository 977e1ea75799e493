#pragma once

// Which elements the hit index may offer: locked and never-drawn content,
// and hidden content as the attributes alone say it (the index itself reads
// hiding as drawing does, render/display_rules.h). They read only the
// element's own attributes, exactly as stored.

#include "vector-engine/scene/node.h"

namespace svgscene {

// "display" exactly "none", or "visibility" exactly "hidden" or "collapse".
bool is_hidden(const Node& node);
// "locked" exactly "1", or "data-wexo-locked" / "data-locked" exactly "true".
bool is_locked(const Node& node);
// `is_locked`, except that a group right under a document root (a layer)
// is locked only by "data-wexo-locked" or "data-locked" "true".
bool is_locked_at(const Node& node, bool layer_level);
// Definitions, paint servers, filters, and unrecognised metadata-like elements.
bool is_non_rendering(const Node& node);

}  // namespace svgscene
