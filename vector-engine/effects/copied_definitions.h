#pragma once

// The definitions that markup taken out of a document refers to: gradients,
// patterns, clip paths, masks, filters, markers and symbols named by
// "url(#id)" or by an attribute value of "#id", followed through the
// definitions they name in turn, so that the markup draws the same wherever
// it is pasted or stamped.

#include <cstddef>
#include <string>
#include <string_view>

#include "vector-engine/scene/node.h"

namespace svgscene {

// The markup of every element the text refers to, each once in the order
// found; "svg", "g" and "defs" elements are not followed. A definition that
// would make the result longer than `limit` bytes is left out, and what it
// names is not followed. Empty when there are none.
std::string defs_markup_for(const Node& root, std::string_view markup, std::size_t limit);

// The copy of a definition that is written out: node ids 0, no
// "data-wexo-nid", every attribute written from its value. Element ids stay,
// since the copied markup names them.
Node defs_copy(const Node& node);

}  // namespace svgscene
