#pragma once

// The geometry of the vector eraser: its width rule, the area one stroke
// sweeps (from the sampled pointer positions) and the cut of that area out
// of one path with a verdict on what is left.

#include <cstdint>
#include <vector>

#include "vector-engine/effects/path_refit.h"
#include "vector-engine/geometry/mat3.h"
#include "vector-engine/geometry/path_data.h"

namespace svgscene {

struct ErasePlan {
  double width = 0;          // the width to use
  double default_width = 0;  // max(10 × base, 20)
  double minimum = 20;
};

struct EraseOutcome {
  enum Kind : std::int32_t { untouched = 0, changed = 1, erased = 2 };
  std::int32_t kind = untouched;
  PathData rest;  // what is left, for `changed`
};

// The given width when positive, else the default.
ErasePlan erase_stroke_plan(double width, double base);

// The pointer positions as one open chain of cubics (the raw polyline when
// the fit fails); a single point gives a lone move.
PathData smooth_stroke_path(const std::vector<Point>& points, double radius);

// The area the stroke sweeps with round ends: a disc for a click without
// movement. Empty for no points or a radius not above 0.
PathData erase_stroke_paths(const std::vector<Point>& points, double radius);

// The sub-paths whose flattened area is at least `min_area`, in order; the
// path unchanged when it has at most one sub-path or min_area is not above 0.
PathData drop_small_subpaths(const PathData& path, double min_area);

// Cuts the area out of the path (filled by its rule). `size` is the eraser's
// radius in the path's units; 0 or a value that is not finite derives it
// from the area. Slivers below size² / 1000 are dropped. `probes` are points
// likely inside both fills (the stroke's centre line): one found well inside
// both spares the full overlap test; they never change the outcome.
EraseOutcome erase_stroke_apply(const PathData& path, const PathData& area, bool evenodd, double size,
                                const std::vector<Point>& probes = {});

// erase_stroke_apply in steps, so that the refit's runs of many cuts can
// share a pool: the cut and the plan of its refit, then fit_refit_run for
// every run of `refit`, then erase_stroke_finish.
struct EraseCut {
  EraseOutcome outcome;
  RefitPlan refit;  // for `changed`
};
EraseCut erase_stroke_cut(const PathData& path, const PathData& area, bool evenodd, double size,
                          const std::vector<Point>& probes = {});
void erase_stroke_finish(EraseCut& cut);

// Whether one of `probes` lies inside both fills (the area's nonzero) with
// no edge of either, flattened within margin / 8, nearer than `margin`:
// then the fills surely share area as any flattening within margin / 8 sees
// them. False as well when `margin` is not above 8 × `clip_tolerance`.
bool fills_surely_meet(const PathData& path, bool evenodd, const PathData& area, const std::vector<Point>& probes,
                       double margin, double clip_tolerance);

}  // namespace svgscene
