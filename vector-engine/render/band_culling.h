#pragma once

// Which elements each row band of a frame walks. Before the bands start,
// the document's shapes and groups are measured once in device space: a
// shape by its outline widened by the largest reach of its stroke, a group
// by what it holds. A band leaves out what lies wholly outside its rows.
// What is not measured (text, images, use elements, nested viewports,
// markers, filters, non-scaling strokes, and groups holding any of them) is
// walked by every band. Each measured element is counted by one band only,
// the one holding its top row, so the bands' counters add up to those of a
// single walk, but for what that band's clip keeps from being drawn at all
// (mask content whose region lies in other rows). Internal to the renderer.

#include <cairo.h>

#include <optional>
#include <unordered_map>
#include <vector>

#include "vector-engine/geometry/mat3.h"
#include "vector-engine/render/canvas_bands.h"
#include "vector-engine/render/computed_style.h"
#include "vector-engine/scene/node.h"

namespace svgscene::renderer {

struct Ctx;

class BandCulling {
 public:
  // Measures the children of `root`, drawn with `root_style` under `world`
  // (root to user space of the canvas); `measure` lends the outline cache
  // and must not be shared with a drawing band yet.
  BandCulling(Ctx& measure, const Node& root, const ComputedStyle& root_style, const Mat3& world,
              const std::vector<Band>& bands);

  enum class Walk {
    as_parent,  // not measured: walked and counted like its parent
    counted,    // walked, and this band keeps its counters
    uncounted,  // walked for its pixels only
    skipped,    // nothing of it falls in this band
  };
  // How band `band` treats `node` where the document itself places it (not
  // through a reference).
  Walk walk(const Node& node, int band) const;

  // The farthest any filter of the document moves content, in device
  // pixels. Every band runs the filters that reach into it over its rows
  // and that reach, so a reach of a band's height or more repeats most of
  // their work in every band.
  double filter_reach() const { return filter_reach_; }

 private:
  std::optional<Rect> measure(Ctx& ctx, const Node& node, const ComputedStyle& parent_style, const Mat3& parent,
                              int depth);
  void measure_filters(Ctx& ctx, const Node& node, const Mat3& parent, int depth);

  std::unordered_map<const Node*, Rect> device_;  // non-empty boxes of measured elements
  std::vector<int> row_starts_;                   // of the bands, then the end of the last
  double filter_reach_ = 0;
};

}  // namespace svgscene::renderer
