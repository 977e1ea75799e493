#pragma once

// Anchor and segment edits of the path tool, addressed by command index:
// anchor i is the end point of command i of the parsed command list (index 0
// is the first M); a C at i has the outgoing handle of anchor i − 1 as its
// first control point and the incoming handle of anchor i as its second.
//
// Each takes path-data text and returns the edited path in normal form, or an
// empty text when nothing changed (the caller then leaves the path alone).
// A command right after a Z starts at that subpath's start point. An S whose
// predecessor changes kind or handle is first written as the C it draws, so
// segments that were not asked for keep their shape.

#include <string>
#include <vector>

namespace svgscene {

// Modes of set_segment_type.
constexpr int kSegmentToggle = 0;
constexpr int kSegmentLine = 4;
constexpr int kSegmentCurve = 6;

// Splits the listed L and C segments at their midpoints; a repeated index
// splits again (halving the first half). Indices below 1, past the end or of
// other commands are skipped.
std::string add_midpoint_anchors(const std::string& d, const std::vector<int>& indices);

// Turns listed L and C segments into lines (kSegmentLine), into curves with
// handles at the thirds of the chord (kSegmentCurve), or toggles them. The list
// is walked from its last entry to its first and the mode follows the kind last
// produced, so a toggle decides on the last listed segment.
std::string set_segment_type(const std::string& d, const std::vector<int>& indices, int mode);

// Collapses both handles of anchor `index` onto it.
std::string make_corner_anchor(const std::string& d, int index);

// Pulls symmetric handles out of anchor `index`: the outgoing handle to
// anchor + (dx, dy), the incoming one to anchor − (dx, dy); lines beside it
// become curves.
std::string convert_anchor_drag(const std::string& d, int index, double dx, double dy);

// Collapses handle 1 (first control point) or 2 (second) of the C at `index`
// onto its anchor; a C with both handles collapsed becomes an L and
// `became_line` (cleared on entry) is set.
std::string retract_handle(const std::string& d, int index, int handle, bool* became_line = nullptr);

}  // namespace svgscene
