#pragma once

// Paths as subpaths of knots (the form TIFF and PSD path resources store) and
// their conversion from and to SVG path data text. Coordinates are document
// pixels, x right, y down. Numbers are read and written locale-free.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "raster-engine/paths/path_records.h"
#include "vector-engine/geometry/mat3.h"

namespace photodoc {

// A control point equals its anchor where that side is straight. Smooth: the
// two control points lie on one line through the anchor, on opposite sides.
struct PathKnot {
  double anchor_x = 0, anchor_y = 0;
  double in_x = 0, in_y = 0;
  double out_x = 0, out_y = 0;
  bool smooth = false;
};

struct Subpath {
  bool closed = false;
  std::vector<PathKnot> knots;
};

// One path as the TIFF and PSD code exchanges it.
struct PathResource {
  std::uint16_t resource_id = 0;  // 2000 to 2998 in a file
  std::string name;
  bool fill_flag = false;
  std::vector<Subpath> subpaths;
};

// Never fails: malformed text ends the reading and keeps what was built (a
// subpath holding only its start point then stays as one knot); after a
// normal end subpaths without segments are dropped.
std::vector<Subpath> parse_path_geometry(std::string_view text);
// "M x,y" then "L x,y" or "C x,y x,y x,y" per segment and "z" for a closed
// subpath, whose straight closing segment is left to the "z".
std::string path_geometry_data(const std::vector<Subpath>& subpaths);
// At most five decimals, trailing zeros and a bare point removed, "-0" as
// "0", NaN as "0".
std::string format_path_number(double value);

// The reader's state while it builds one subpath after another: a start
// point, cubic segments (a straight piece has its controls on its ends).
struct PathGeometryState {
  struct Segment {
    svgscene::Point c1, c2, end;
  };
  struct Open {
    svgscene::Point start;
    std::vector<Segment> segments;
    bool closed = false;
  };
  svgscene::Point current;
  std::vector<Open> subpaths;
  bool has_current = false;  // the last of `subpaths` is being drawn
};
// Appends a segment, first opening a subpath at the current point when none
// is being drawn; the current point becomes `end`.
void path_cubic_to(PathGeometryState& state, svgscene::Point c1, svgscene::Point c2, svgscene::Point end);

// Export: records in order, resource ids from 2000; records without geometry
// are skipped without using an id; at most 999 resources.
std::vector<PathResource> records_to_path_resources(const std::vector<PathRecord>& records);
// Import: ids "path-1", ... without gaps, names (the id when empty), kind
// "clipping" for the resource named `clipping_path_name` (when not empty),
// else "saved"; resources without geometry are skipped.
std::vector<PathRecord> path_resources_to_records(const std::vector<PathResource>& resources,
                                                  const std::string& clipping_path_name);

}  // namespace photodoc
