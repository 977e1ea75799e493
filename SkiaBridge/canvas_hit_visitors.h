#pragma once

// Walks over a vector scene's node tree that answer the canvas tools: where
// a scissor cut lands, which point the measure and pivot snaps take, which
// texts a marquee meets and which text runs along a path. Each walks the
// tree (or the selected subtrees) once per call and keeps nothing. Screen
// distances are device pixels: `camera` maps world units to them and the
// callers pass tolerances already multiplied by the backing scale. Main
// thread only.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "vector-engine/geometry/mat3.h"
#include "vector-engine/scene/node.h"

namespace skiabridge {

// The inverse of an affine matrix; the identity when |det| < 1e-12.
svgscene::Mat3 wexo_inverse_or_identity(const svgscene::Mat3& m);

struct ScissorPick {
  bool found = false;
  std::uint64_t node = 0;
  int index = 0;   // segment of the path data
  double t = 0;    // parameter inside that segment
  svgscene::Point cut;  // world point of the cut
};

struct ScissorPickQuery {
  svgscene::Point world;
  svgscene::Point screen;
  svgscene::Mat3 camera;
  // Start distance, device pixels (10 view points).
  double best = 0;
  // With the lock on only the ids in `locked` are cut.
  bool lock = false;
  const std::unordered_set<std::uint64_t>* locked = nullptr;
  // Lines count as open outlines.
  bool outline = false;
};

// The element path nearest the screen point, not farther than `best`;
// nothing inside definitions is cut; the later element in pre-order wins a
// tie.
ScissorPick wexo_scissor_pick(const svgscene::Node& root, const ScissorPickQuery& query);

// The snap point of a drawn element nearest `screen`, not farther than
// `*best` (updated); definitions, guides and the editor's own "wexo_"
// elements are skipped; a later point wins a tie. True when one was taken.
bool wexo_measure_snap(const svgscene::Node& root, const svgscene::Mat3& camera, svgscene::Point screen,
                       double* best, svgscene::Point* out);

// The same over the selected nodes and their descendants only; only an
// element that is itself a definitions container offers nothing (its
// children still do), and guides count.
bool wexo_pivot_snap(const svgscene::Node& root, const std::vector<std::uint64_t>& selected,
                     const svgscene::Mat3& camera, svgscene::Point screen, double* best, svgscene::Point* out);

// The text box the canvas knows in world units, or false without layout.
using TextWorldBox = std::function<bool(const svgscene::Node& text, const svgscene::Mat3& world, svgscene::Rect* box)>;

// Appends the ids of visible texts whose world box meets `rect` (touching
// counts) unless `ids` already holds them; a hidden ancestor ("display"
// "none", "visibility" "hidden" or "collapse", as attribute or in its
// style) hides its texts whatever they say.
void wexo_append_texts_in_world_rect(const svgscene::Node& root, const svgscene::Rect& rect, const TextWorldBox& box,
                                     std::vector<std::uint64_t>& ids);

struct TextHit {
  std::uint64_t text = 0;
  // The object the arrow takes for it: its outermost ancestor below a layer.
  std::uint64_t target = 0;
  // How many of the query's `painted` elements come before it in painting
  // order (it covers them).
  std::size_t covers = 0;
};

// The visible, unlocked texts, below the document's root element, whose
// world box holds `world`, in painting order (the last is on top); hidden,
// locked and never-drawn subtrees offer none. The hit index knows no
// glyphs, so the arrow asks this and weighs each text against the elements
// the index found there (`painted`, node ids).
std::vector<TextHit> wexo_texts_at(const svgscene::Node& root, svgscene::Point world, const TextWorldBox& box,
                                   const std::vector<std::uint64_t>& painted);

// The first text below `root` in pre-order whose first "textPath" child
// points at the element with the "id" `host` (one leading '#' dropped); 0
// without one or for an empty id.
std::uint64_t wexo_text_on_path_for(const svgscene::Node& root, std::string_view host);

}  // namespace skiabridge
