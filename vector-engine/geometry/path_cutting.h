#pragma once

// The scissors' geometry on path-data text: the nearest point of a path, a
// cut at a segment parameter, and halving every segment. Segment indices are
// command indices of the parsed command list.

#include <string>

#include "vector-engine/geometry/path_segments.h"

namespace svgscene {

struct PathHit {
  bool found = false;
  int index = 0;  // segment of the hit (a Z for its closing line)
  double t = 0;   // k/36 inside that segment
  double x = 0;
  double y = 0;
};

struct PathCut {
  bool ok = false;
  bool closed = false;    // the cut segment belongs to a closed subpath
  std::string first;      // stays with the cut element
  std::string second;     // the piece that leaves it; may be empty
  bool separate = false;  // the opened closed subpath left a path with others and stands in `second`
};

// The sample nearest to (px, py): every drawing segment and every closing line
// is sampled at t = k/36 for k = 1..35 (anchors themselves are no samples);
// the earliest of equally near samples wins. Not found for unreadable data or
// a path with nothing to sample.
PathHit nearest_path_point(const std::string& d, double px, double py);

// The same on a path already in segment form, for a tool that converts the
// path once and asks again on every pointer move.
PathHit nearest_path_point(const PathSegments& segments, double px, double py);

// Cuts segment `index` (at least 1) at parameter `t`. An open subpath falls in
// two; a closed one opens into one subpath starting and ending at the cut
// point. Every number is written quantised by `scale` (scaled_number_text).
// Not ok for unreadable data, an index outside 1..count − 1, an M, or an arc
// without a centre form.
PathCut cut_path_data(const std::string& d, int index, double t, double scale);

// Every segment split at its middle (closing lines too), in normal form; empty
// when nothing was split.
std::string subdivide_path_data(const std::string& d);

}  // namespace svgscene
