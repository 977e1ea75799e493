#pragma once

// Text on a path: a text element whose content sits in a textPath that
// refers to a path-like element. Measuring the referenced element, reading
// the textPath's options, sampling the path, and the geometry of the three
// handles the canvas shows on the path. The layout itself is
// TextEngine::layout_on_path.

#include <cstdint>
#include <string>
#include <vector>

#include "vector-engine/scene/node.h"
#include "vector-engine/text/text_chunk.h"
#include "vector-engine/text/text_engine.h"
#include "vector-engine/text/text_path_geom.h"

namespace svgscene {

struct TextPathOpts {
  double start_offset = 0;  // "startOffset", user units
  // The caller's effective anchor (start and end exchanged for right-to-left
  // text); the layout takes the anchor from the chunk.
  std::int32_t anchor = 0;
  // Which line lies on the path: 0 baseline, 1 ascent line, 2 descent line,
  // 3 the middle between them.
  std::int32_t align = 0;
  bool flip = false;         // from the path's end towards its start, turned half a turn
  double end_offset = -1;    // glyph centres beyond this arc length are not placed; negative: no limit
};

struct GlyphPlacement {
  std::int32_t span = 0;
  double advance_start = 0;  // along the text line, spacing included
  double advance_end = 0;    // the next glyph's start; the total advance for the last
  double centre = 0;         // along the text line: the middle of its own advance, spacing left out
  double arc = 0;            // where the centre was sampled, after flipping
  double x = 0;              // the path point under the centre; 0 when not placed
  double y = 0;
  double angle = 0;          // radians, plus pi when flipped; 0 when not placed
  bool placed = false;
  bool drawn = false;
};

// The three on-path handles (start, middle, end) for the canvas.
struct TextPathHandle {
  double x = 0;
  double y = 0;
  double angle = 0;
};

struct TextPathBrackets {
  bool valid = false;
  double path_length = 0;
  double advance = 0;
  double start_offset = 0;
  double start_shift = 0;  // arc length of the text's start minus start_offset
  double end_offset = -1;
  double half_length = 0;
  double start_arc = 0;
  double middle_arc = 0;
  double end_arc = 0;
  TextPathHandle start;
  TextPathHandle middle;
  TextPathHandle end;
  bool flip = false;
};

// The shape path of the element with its own transform (not its ancestors'),
// measured; total 0 for an element without one.
TextPathGeom text_path_geometry(const Node& path);

TextPathOpts text_path_options(const Node& text_path, std::int32_t anchor, double path_length);

// A length in user units: a number with an optional unit ("%" of the path
// length, pt, pc, mm, cm, in; anything else counts as user units). `ok` is
// false, and the result 0, for an empty value or one that does not start with
// a finite number.
double parse_offset_length(const std::string& value, bool& ok, double path_length);

// The point and direction (radians) at arc length s; false outside [0, total].
bool text_path_point_at(const TextPathGeom& geom, double s, double& x, double& y, double& angle);

// The arc length of the path point nearest to (px, py), with the point and its
// direction; at most about 4100 samples whatever the path's length.
bool text_path_nearest(const TextPathGeom& geom, double& s, double& x, double& y, double& angle, double px,
                       double py);

// The shift across the path that puts the chosen line on it (ascent negative,
// descent positive).
double text_path_baseline_shift(std::int32_t align, double ascent, double descent);

// Where text that follows a text path goes on: the path point after the
// last glyph laid along it (its end when that lies beyond). False without
// placements.
bool text_path_end_point(const TextPathGeom& geom, const TextPathOpts& opts,
                         const std::vector<GlyphPlacement>& placements, Point* out);

TextPathBrackets text_path_brackets(TextEngine& engine, const TextChunk& chunk, const TextPathGeom& geom,
                                    const TextPathOpts& opts);

std::vector<TextOutlineRun> text_path_outline_runs(TextEngine& engine, const TextChunk& chunk,
                                                   const TextPathGeom& geom, const TextPathOpts& opts);

}  // namespace svgscene
