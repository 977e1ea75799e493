#pragma once

// Boxes of text as laid out (point text with its tspans, area text, text on
// a path) and the hits that find a text or an orphaned area-text frame
// under a world point. Text has no useful box in the scene: its extent
// comes from shaping. Main thread only.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "vector-engine/geometry/mat3.h"
#include "vector-engine/scene/node.h"
#include "vector-engine/text/text_chunk.h"
#include "vector-engine/text/text_font.h"
#include "vector-engine/text/text_on_path.h"
#include "vector-engine/text/text_path_geom.h"

namespace svgscene {
class Scene;
class TextEngine;
}  // namespace svgscene

namespace skiabridge {

// A text on a path, ready to lay out: the path in the text's user space,
// the chunk of styled runs, the options, the content and the font.
struct TextPathRun {
  svgscene::TextPathGeom geom;
  svgscene::TextChunk chunk;
  svgscene::TextPathOpts opts;
  std::string content;
  svgscene::TextFont font;
  const svgscene::Node* textPath = nullptr;
};

// The text's first textPath child, or null.
const svgscene::Node* te_text_path_child(const svgscene::Node& text);
// True when the node is text on a path with at least one run.
bool te_text_path_run(const svgscene::Node& root, svgscene::TextEngine& engine, std::uint64_t text_id,
                      TextPathRun& out);
// The box of the placed glyphs of a text on a path; false when none is placed.
bool te_text_path_local_box(const svgscene::Node& root, svgscene::TextEngine& engine, std::uint64_t text_id,
                            svgscene::Rect* box);
// The box of a "text" element in its own user space.
bool te_text_local_box(const svgscene::Node& root, svgscene::TextEngine& engine, const svgscene::Node& text,
                       svgscene::Rect* box);
// The world box of a "text" element.
bool te_text_world_box(svgscene::Scene& scene, svgscene::TextEngine& engine, std::uint64_t id, svgscene::Rect* box);
// Makes te_text_local_box, on the shared text engine, the engine's answer
// for the laid-out box of a text (svgscene::text_layout_bounds); once.
void te_install_text_layout_measure();
// The advance, ascent and descent of runs already shaped, by font and text:
// a hit measures every text of the document, at every press. Bounded: it
// starts afresh past 65,536 runs or 16 MB of keys, and for another engine.
class TextMeasureMemo {
 public:
  struct Measure {
    double advance = 0, ascent = 0, descent = 0;
  };
  Measure measure(svgscene::TextEngine& engine, const std::string& text, const svgscene::TextFont& font);

 private:
  const svgscene::TextEngine* engine_ = nullptr;
  std::unordered_map<std::string, Measure> measures_;
  std::size_t keyBytes_ = 0;
};

// The topmost shown text whose box, grown by 3 of its own units, holds
// the point; 0 for none. `memo` keeps the runs' measures between hits.
std::uint64_t te_text_hit_at_world(svgscene::Scene& scene, svgscene::TextEngine& engine, svgscene::Point world,
                                   TextMeasureMemo* memo = nullptr);
// The topmost frame rectangle of area text whose text is gone; 0 for none.
std::uint64_t te_orphan_area_frame_hit_at_world(svgscene::Scene& scene, svgscene::Point world);

// The selection's world box as the cage shows it: drawn on every frame and
// asked on every press, it measures every selected shape and text, so it is
// kept until the scene picture is recorded anew (its epoch changes) or the
// selection changes. Without a recorded picture nothing is kept.
class CageBoxCache {
 public:
  template <typename Compute>
  svgscene::Rect get(bool pictureRecorded, std::uint64_t epoch, const std::vector<std::uint64_t>& selection,
                     Compute&& compute) {
    if (valid_ && pictureRecorded && epoch_ == epoch && selection_ == selection) return box_;
    box_ = compute();
    valid_ = pictureRecorded && !box_.empty();
    epoch_ = epoch;
    selection_ = selection;
    return box_;
  }
  void drop() { valid_ = false; }

 private:
  bool valid_ = false;
  svgscene::Rect box_;
  std::vector<std::uint64_t> selection_;
  std::uint64_t epoch_ = 0;
};

// What a canvas keeps between its text hits and cage draws.
struct TextHitCaches {
  CageBoxCache cage;
  TextMeasureMemo measures;
};

}  // namespace skiabridge
