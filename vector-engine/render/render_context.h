#pragma once

// The per-frame state that every drawing routine of the scene renderer
// receives. Internal to the renderer.

#include <cairo.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/reference_scope.h"
#include "vector-engine/geometry/cairo_conversion.h"
#include "vector-engine/geometry/mat3.h"
#include "vector-engine/render/computed_style.h"
#include "vector-engine/render/image_codecs.h"
#include "vector-engine/render/render_result.h"
#include "vector-engine/render/scene_renderer.h"
#include "vector-engine/scene/node.h"

namespace svgscene::renderer {

class BandCulling;

// Use elements nest at most this deep.
inline constexpr int kMaxUseDepth = 32;
// Nested drawings of every kind together (groups, use, markers, patterns,
// masks) stop here, far above what a document read by the reader nests on
// its own, and far below what would exhaust the stack.
inline constexpr int kMaxDrawDepth = 512;
// Elements drawn per frame through references (use targets, markers, pattern
// tiles, mask content). Fan-out through references grows exponentially with
// nesting; this bounds the time of a frame.
inline constexpr std::int64_t kMaxReferencedDraws = 500000;

// State shared by a frame and every copy of its context.
struct FrameState {
  // Every element with a non-empty "id"; the first in document order wins.
  std::unordered_map<std::string_view, const Node*> ids;
  std::unordered_set<const Node*> active_masks;
  std::unordered_set<const Node*> active_patterns;
  std::unordered_set<const Node*> active_markers;
  std::unordered_set<const Node*> active_clips;
  // Containers and use elements whose drawing is under way, through the
  // document or through references: a use whose target is among them is
  // circular.
  std::unordered_set<const Node*> drawing;
  std::int64_t referenced_draws = 0;
  // The document, for the place of resources drawn out of it (gradient
  // stops and filter primitives inherit where they are written); the parent
  // of every element below it is found on first use.
  const Node* document = nullptr;
  std::unordered_map<const Node*, const Node*> parents;
  bool parents_found = false;
  // Elements of another XML namespace than SVG's: they and their subtrees
  // are not drawn.
  std::unordered_set<const Node*> foreign;
};

struct Ctx {
  cairo_t* canvas = nullptr;
  RenderResult* result = nullptr;
  FrameState* frame = nullptr;
  std::unordered_map<std::uint64_t, ShapeOutline>* path_cache = nullptr;
  std::unordered_map<std::uint64_t, TextureEntry>* texture_cache = nullptr;
  // Guards the two caches while row bands of one frame draw at once; null
  // when one thread draws.
  std::mutex* cache_lock = nullptr;
  // Which files image references may read; its folder resolves relative ones.
  const platform::ReferenceScope* references = nullptr;
  double viewport_width = 0;
  double viewport_height = 0;
  bool vector_output = false;
  double vector_pixel_scale = 1;
  bool outline_mode = false;
  double outline_width = 1;
  double screen_unit = 1;
  double text_stroke_factor = 1;
  bool gpu_mesh = false;
  std::int32_t quality = 1;
  std::string_view language = "en";
  const std::unordered_set<std::uint64_t>* isolate_ids = nullptr;
  std::int32_t isolate_mode = 0;  // 0 none, 1 skip the listed subtrees, 2 only them
  const PaintOrderMap* windows = nullptr;
  std::int32_t window_lo = 0;
  std::int32_t window_hi = 0;
  const Rect* object_box = nullptr;
  // The renderer's text engine; null where nothing is drawn.
  TextEngineSlot* text_engine = nullptr;
  // Receives the text node of every run text positioning lays out, in
  // layout order; null in renders.
  std::vector<const Node*>* run_sink = nullptr;
  const std::unordered_set<std::uint64_t>* recolor_ids = nullptr;
  const RecolorFn* recolor_fn = nullptr;
  bool recoloring = false;
  bool in_knockout = false;
  // Row bands of one frame: which elements this band walks, and where the
  // counters of the elements it counts and of the others go.
  const BandCulling* culling = nullptr;
  int band = 0;
  RenderResult* counted = nullptr;
  RenderResult* uncounted = nullptr;
  // Nesting of drawNode calls, and whether they run inside referenced content.
  int depth = 0;
  bool referenced = false;

  const Node* lookup(std::string_view id) const {
    auto it = frame->ids.find(id);
    return it == frame->ids.end() ? nullptr : it->second;
  }
  void note(std::string_view kind) const { result->note(kind); }
  // Pixels per device unit for pixel work meant for `cr`: the export's
  // resolution where it records vectors, 1 where it is pixels already.
  double pixel_scale(cairo_t* cr) const {
    return vector_output && cairo_surface_get_type(cairo_get_group_target(cr)) != CAIRO_SURFACE_TYPE_IMAGE
               ? vector_pixel_scale
               : 1;
  }
  bool antialias() const { return quality != 0; }
};

// Switches isolation and paint-order windows off while referenced content
// is drawn whole, and restores them afterwards.
class WholeContent {
 public:
  explicit WholeContent(Ctx& ctx)
      : ctx_(ctx), ids_(ctx.isolate_ids), mode_(ctx.isolate_mode), windows_(ctx.windows), referenced_(ctx.referenced) {
    ctx.isolate_ids = nullptr;
    ctx.isolate_mode = 0;
    ctx.windows = nullptr;
    ctx.referenced = true;
  }
  ~WholeContent() {
    ctx_.isolate_ids = ids_;
    ctx_.isolate_mode = mode_;
    ctx_.windows = windows_;
    ctx_.referenced = referenced_;
  }
  WholeContent(const WholeContent&) = delete;
  WholeContent& operator=(const WholeContent&) = delete;

 private:
  Ctx& ctx_;
  const std::unordered_set<std::uint64_t>* ids_;
  std::int32_t mode_;
  const PaintOrderMap* windows_;
  bool referenced_;
};

}  // namespace svgscene::renderer
