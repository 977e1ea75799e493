#pragma once

// Cleaning path data that came out of polygon operations (booleans, offsets,
// the eraser) before it is written back: segments of no length go, runs of
// collinear lines merge into one line, and smooth runs of segments become
// fewer cubics where the replacement stays within a distance tolerance both
// ways. Points where the direction turns by more than 5 degrees stay exact.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "vector-engine/geometry/mat3.h"

namespace svgscene {

// One segment of a refit run; a line uses `end` only. A segment starts where
// the one before it ends.
struct RefitSegment {
  bool curve = false;
  Point c1;
  Point c2;
  Point end;
};

// Reads absolute M, L, C, Q and Z with separate number tokens (the scene's
// path data writer's form) and writes "M" x,y " L" x,y " C" ... " Z" with
// format_coord numbers. Text it cannot read (arcs, relative or shorthand
// commands, a number glued to its letter) comes back unchanged. A tolerance
// not above 0 means 1e-9.
std::string refit_path_data(std::string_view text, double tolerance);

// The same work in steps, so that the runs of many paths can share a pool:
// plan_refit reads the text and cuts it into runs between corners,
// fit_refit_run fits one run (runs are independent of each other), and
// write_refit writes the result once every run is fitted.
struct RefitPlan {
  struct Run {
    Point start;
    std::vector<RefitSegment> segments;
    Point end;
    std::vector<RefitSegment> fitted;
  };
  // A subpath: its runs [first_run, end_run), or, with none, its segments
  // as they were read.
  struct Piece {
    Point start;
    bool closed = false;
    std::size_t first_run = 0;
    std::size_t end_run = 0;
    std::vector<RefitSegment> unchanged;
  };
  double tolerance = 1e-9;
  std::vector<Piece> pieces;
  std::vector<Run> runs;
  std::string unread;  // the text when it could not be read
};
RefitPlan plan_refit(std::string_view text, double tolerance);
void fit_refit_run(RefitPlan& plan, std::size_t index);
std::string write_refit(const RefitPlan& plan);

// Unit directions leaving a segment's start and arriving at its end; zero
// when shorter than 1e-12. A curve falls back to the next control (or the
// end) when a control sits within 1e-9 of the point.
Point segment_start_tangent(const RefitSegment& segment, Point start);
Point segment_end_tangent(const RefitSegment& segment, Point start);

// Appends to `out` the replacement of the segments between two corners: one
// line for collinear lines, fewer cubics when they stay within `tolerance`
// of the run both ways, else the segments unchanged.
void refit_run(Point start, const std::vector<RefitSegment>& segments, Point end, std::vector<RefitSegment>& out,
               double tolerance);

}  // namespace svgscene
