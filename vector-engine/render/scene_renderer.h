#pragma once

// The scene renderer draws the element tree of one scene onto a Cairo
// context, one frame per call, and keeps per-node caches that follow the
// scene's changes. It never fails: what it cannot draw is skipped and
// counted in the render result.

#include <cairo.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "platform/reference_scope.h"
#include "vector-engine/geometry/cairo_conversion.h"
#include "vector-engine/geometry/mat3.h"
#include "vector-engine/render/image_codecs.h"
#include "vector-engine/render/render_result.h"
#include "vector-engine/render/text_engine_slot.h"
#include "vector-engine/scene/scene.h"
#include "vector-engine/scene/undo_observer.h"

namespace svgscene {

// The decoded picture of an image element and the href it came from; a null
// image remembers that the href gave nothing.
struct TextureEntry {
  std::string href;
  ImageRef image;
  // An SVG document shown by the image element instead of a picture, parsed
  // once; read-only while frames draw it.
  std::shared_ptr<Scene> document;
};

// A shape's outline as Cairo path data (non-zero fill) and its bounds, in the
// node's own coordinates.
struct ShapeOutline {
  CairoPath path;
  Rect bounds;
};

// Painting positions of a node's subtree, half-open: first <= p < end.
struct PaintOrderRange {
  std::int32_t first = 0;
  std::int32_t end = 0;
};

using PaintOrderMap = std::unordered_map<std::uint64_t, PaintOrderRange>;

// ARGB to ARGB; the recolour preview's mapping.
using RecolorFn = std::function<std::uint32_t(std::uint32_t)>;

class SceneRenderer : public UndoObserver {
 public:
  // Does not register itself: the owner appends it to the scene's observers
  // and removes it before destroying it.
  explicit SceneRenderer(Scene& scene);
  ~SceneRenderer() override;
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;

  Scene* scene;
  // Shape outlines in the node's own coordinates, by node id.
  std::unordered_map<std::uint64_t, ShapeOutline> path_cache;
  std::unordered_map<std::uint64_t, TextureEntry> texture_cache;
  // Folder of the document, for relative image references; empty for a
  // document without one (relative references then load nothing).
  std::string base_dir;
  // Set for artwork placed from a file: images are read only inside this
  // folder (an empty one: none), never through absolute references.
  std::optional<std::string> reference_bound;
  bool vector_output = false;  // PDF export: fold opacity into gradients, no knockout layers
  // Vector output: pixels per canvas unit for what only pixels can show
  // (filter results, luminance masks), so that they print at the export's
  // resolution rather than one pixel a point.
  double vector_pixel_scale = 1.0;
  bool outline_mode = false;
  double outline_width = 1.0;
  bool gpu_mesh = false;
  double screen_unit = 1.0;  // one screen pixel in scene units
  std::int32_t quality = 1;  // 0 no anti-aliasing, 2 cubic image sampling
  // The reader's language for the systemLanguage test of switch children.
  std::string language = "en";
  std::unordered_set<std::uint64_t> recolor_ids;
  RecolorFn recolor_fn;
  // Made when the first text is drawn; destroyed with the renderer.
  TextEngineSlot text_engine;

  // The whole scene. The empty rectangle {1, 1, 0, 0} means no clip.
  RenderResult render(cairo_t* canvas, const Rect& clip);
  // `ids` with `mode` 1 skips the listed subtrees, with 2 draws only them;
  // `windows` with [lo, hi) draws only nodes whose paint-order range meets
  // the window.
  RenderResult render_subset(cairo_t* canvas, const std::unordered_set<std::uint64_t>* ids, int mode,
                             const Rect& clip, const PaintOrderMap* windows, int lo, int hi);

  // Drops the node's cached outline and picture (edits made outside a
  // transaction).
  void invalidate(std::uint64_t id);
  // Drops the cached outlines of nodes whose geometry an open preview
  // transaction changed (it tells no observer until it ends); their pictures
  // stay, since a preview only moves and sizes them.
  void drop_outlines(const IdSet& ids);
  // Empty set or function clears the preview.
  void set_recolor_preview(const std::unordered_set<std::uint64_t>& ids, RecolorFn fn);
  // Drops the pictures read from files, which may have changed; returns how
  // many entries went.
  int may_be_stale();
  // Pictures here are never on a GPU: nothing to release.
  int release_gpu();
  // "images=N textured=T ~MMB last=WxH", or empty without pictures.
  std::string texture_stats_log() const;
  // Loads the picture of every image element that has none for its current
  // href and drops entries of elements no longer in the document.
  void prime_image_textures();
  PaintOrderMap paint_order() const;
  // The files image references may read, by base_dir and reference_bound.
  platform::ReferenceScope references() const;

  void changed(const ChangeSet& changes, ChangeReason reason, const IdSet& ids) override;
};

// The first svg element below `node` in pre-order (the node itself first).
const Node* find_svg_root(const Node& node);

}  // namespace svgscene
