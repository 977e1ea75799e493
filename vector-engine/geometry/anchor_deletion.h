#pragma once

// Deleting selected anchors of a path (anchor i is the end point of command i
// of the parsed command list; index 0 is the first M).

#include <string>
#include <vector>

namespace svgscene {

// Breaking mode (`breaking` non-zero): each deleted anchor takes both its
// segments with it; open subpaths fall apart into pieces at the deleted
// anchors, closed ones open up, and pieces of a single anchor are dropped.
// Joining mode: each deleted anchor's own segment goes and the next segment is
// drawn from the previous anchor with its own control points; refused (empty
// text, flag clear) when the selection holds the last anchor before a Z.
//
// Returns the new path in normal form, or empty text when nothing changed.
// `emptied` (cleared on entry) is set when nothing drawable is left: the
// caller then removes the element. Duplicate and out-of-range indices are
// ignored.
std::string delete_path_nodes(const std::string& d, const std::vector<int>& indices, bool* emptied, int breaking);

}  // namespace svgscene
