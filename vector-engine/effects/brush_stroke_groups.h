#pragma once

// A brush stroke as stored in a document: one "g" of class
// "wexo-brush-stroke" that remembers its spine, brush id and definition,
// holding one child group per stamp with copies of the art. Built detached
// from any scene; the commands insert it.

#include <cstdint>
#include <string>

#include "vector-engine/effects/arc_sampler.h"
#include "vector-engine/effects/brush_art_paint.h"
#include "vector-engine/effects/brush_def.h"
#include "vector-engine/effects/brush_stamp_layout.h"
#include "vector-engine/geometry/id_allocator.h"
#include "vector-engine/scene/node.h"

namespace svgscene {

inline constexpr std::string_view kBrushStrokeClass = "wexo-brush-stroke";

// What a stroke group remembers.
struct BrushStrokeInfo {
  std::string spine;     // "data-wexo-brush-spine"
  std::string brush_id;  // "data-wexo-brush-id"
  std::string def;       // "data-wexo-brush-def": the brush JSON with its art box, keys sorted
  std::string id;        // the group's "id"
};

struct BrushStrokeBuild {
  bool ok = false;
  Node group;
  std::int32_t stamps = 0;
  std::string error;  // a sentence when the brush was refused for its cost or its markup
};

// True, and the four texts read, when the element has a non-empty spine.
bool read_brush_attrs(const Node& node, BrushStrokeInfo& info);

// A "g" with the class token or a non-empty spine.
bool is_brush_stroke(const Node& node);

// A copy ready to be inserted anew: node ids 0, no "id" or "data-wexo-nid"
// attributes (both would repeat), every attribute written from its value.
Node fresh_copy(const Node& node);

// Fails (nothing touched) when no markup gives art, the layout is empty,
// or the art is refused (check_brush_markup) or would cost more than
// kMaxBrushStamps stamps or kMaxBrushStrokeNodes nodes. The group id is the
// info's when it has one, else one call of `next_id`.
BrushStrokeBuild build_brush_stroke(const ArcSampler& sampler, const ArtBox& box, const BrushDef& def,
                                    const IdSource& next_id, const BrushStrokeInfo* info,
                                    const VelocityProfile* profile, const BrushPaint* paint);

}  // namespace svgscene
