#pragma once

// Boxes of text as laid out (point text with its tspans, area text, text on
// a path) and the hits that find a text or an orphaned area-text frame
// under a world point. Text has no useful box in the scene: its extent
// comes from shaping. Main thread only.

#include <cstdint>
#include <string>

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
// The topmost shown text whose box, grown by 3 of its own units, holds
// the point; 0 for none.
std::uint64_t te_text_hit_at_world(svgscene::Scene& scene, svgscene::TextEngine& engine, svgscene::Point world);
// The topmost frame rectangle of area text whose text is gone; 0 for none.
std::uint64_t te_orphan_area_frame_hit_at_world(svgscene::Scene& scene, svgscene::Point world);

}  // namespace skiabridge
