#pragma once

// Private to the compositor: what it keeps per layer between frames, and the
// per-frame plan of the layer tree that the band workers read.

#include <cairo.h>

#include <array>
#include <memory>
#include <cstdint>
#include <string>
#include <vector>

#include "raster-engine/compositor/filter_effects_cache.h"
#include "raster-engine/compositor/layer_blend.h"
#include "raster-engine/compositor/layer_styles.h"
#include "raster-engine/compositor/planes_filter.h"
#include "raster-engine/compositor/planes_to_rgba.h"
#include "raster-engine/compositor/raster_compositor.h"
#include "raster-engine/document/layer_style.h"
#include "vector-engine/render/cairo_objects.h"

namespace photodoc {

struct RasterCompositor::LayerRecord {
  // Only tracks which tiles of the layer changed (for the frame counters):
  // frames read the planes, so it holds no pixels.
  LayerSurface colour;
  std::uint64_t last_frame = 0;

  // Vector-mask coverage over the document (A8), for the paths text and id it
  // was made from.
  svgscene::cairo::Surface vector_mask;
  std::string vector_key;
  bool vector_found = false;

  // The render of the layer's filter effects.
  FilterEffectsCache effects_render;

  // Round-rectangle coverage over the content rectangle (A8).
  svgscene::cairo::Surface corner;
  IRect corner_rect;
  float corner_radius = -1;

  // Adjustment colour filter, rebuilt when the adjustment's kind or
  // parameters changed (for other adjustment classes, when the generation moved).
  ColorFilterRef adjustment_filter;
  PlanesFilterRef adjustment_planes_filter;  // the same on the document's channels
  Mode adjustment_mode = Mode::RGB;          // the mode it was built for
  std::size_t adjustment_planes = 0;
  bool adjustment_drawable = false;  // the last frame's plan could draw it
  std::uint64_t adjustment_generation = 0;
  bool adjustment_built = false;
  std::string adjustment_kind;
  std::vector<std::uint8_t> adjustment_params;

  // Smart-object render, redone when the placement, the identity or length
  // of the source, the resolution or the document size changed (for other
  // smart-object classes, when the generation moved), or after a failed render.
  std::vector<Argb32> smart_pixels;
  IRect smart_rect;
  std::uint64_t smart_generation = 0;
  double smart_dpi = 0;
  std::int32_t smart_doc_width = 0, smart_doc_height = 0;
  std::array<double, 6> smart_placement{};
  IRect smart_placement_bounds;
  const std::uint8_t* smart_source = nullptr;
  std::size_t smart_source_size = 0;
  bool smart_valid = false;

  // Moves whenever the vector mask, the corner coverage or the smart-object
  // render is made again, so a frame can tell a new drawable from the old.
  std::uint64_t drawable_serial = 0;

  // Moves with every pixel or mask change of the layer.
  std::uint64_t content_serial = 1;
  // The layer style render and what it was made from.
  struct StyleKey {
    std::uint64_t content_serial = 0;
    std::uint64_t transform_serial = 0;  // the previews' serial under a transform preview
    const Argb32* pixels = nullptr;
    const PixelLayer* planes = nullptr;  // a layer read straight from its planes
    IRect image_rect, rect, mask_bounds;
    const std::uint8_t* mask_plane = nullptr;
    std::uint8_t mask_default = 0;
    cairo_surface_t* vector_mask = nullptr;
    cairo_surface_t* corner = nullptr;
    bool fill = false;
    Argb32 fill_color = 0;
    LayerEffects effects;
    std::vector<std::int32_t> order;
    bool operator==(const StyleKey& o) const {
      return content_serial == o.content_serial && transform_serial == o.transform_serial && pixels == o.pixels &&
             planes == o.planes &&
             image_rect == o.image_rect && rect == o.rect && mask_bounds == o.mask_bounds &&
             mask_plane == o.mask_plane && mask_default == o.mask_default && vector_mask == o.vector_mask &&
             corner == o.corner && fill == o.fill && fill_color == o.fill_color &&
             layer_effects_equal(effects, o.effects) && order == o.order;
    }
  };
  std::shared_ptr<LayerStyleRender> styles;
  StyleKey styles_key;
  bool styles_valid = false;
  std::int32_t styles_reach = 0;  // how far a pixel change moves the last render
  std::uint64_t styles_serial = 0;
  // Pixel changes since the render; the render is brought up to date around
  // them alone unless `styles_dirty_all`.
  std::vector<IRect> styles_dirty;
  bool styles_dirty_all = false;
};

struct PlanItem;

// One layer as a frame draws it.
struct PlanNode {
  std::uint64_t layer_id = 0;
  std::uint64_t drawable_serial = 0;  // the record's, when the node was planned
  LayerKind kind = kPixelLayer;
  std::uint8_t mode = kBlendNormal;
  float opacity = 1.0f;
  // Fill opacity: the image content lands at opacity × fill, its effects at
  // opacity alone. Groups and adjustments keep 1.
  float fill_opacity = 1.0f;
  bool clipped = false;
  BlendIf blend_if;
  bool blend_if_on = false;
  IRect bounds;  // where the layer can change anything, inside the document

  // Image content (pixel layers, smart objects).
  const Argb32* pixels = nullptr;
  std::size_t pixel_stride = 0;  // in words
  // A pixel layer has no converted copy: bands convert the rows they meet
  // straight from its planes (then `pixels` is null; a substitute or a
  // transformed image sets `pixels` and clears `planes`).
  const PixelLayer* planes = nullptr;
  PlanesFormat planes_format;
  IRect image_rect;
  bool fill = false;
  Argb32 fill_color = 0;

  // Coverage: raster mask, vector mask (document-sized A8), round corners.
  const LayerMask* mask = nullptr;
  IRect mask_bounds;  // the mask's place, default and plane when planned
  std::uint8_t mask_default = 255;
  const std::uint8_t* mask_plane = nullptr;
  std::size_t mask_stride = 0;
  std::shared_ptr<const std::vector<std::uint8_t>> mask_override;  // a free-transformed mask
  cairo_surface_t* vector_mask = nullptr;
  cairo_surface_t* corner = nullptr;
  IRect corner_rect;

  ColorFilterRef filter;  // adjustment layers
  // Adjustment layers of documents whose composite cannot hold their values
  // (adjusts_on_channels): the layers under it, bottom first, composited
  // plainly on the document's channels, through `planes_filter`, then
  // converted like a pixel layer with `planes_format`.
  PlanesFilterRef planes_filter;
  const DivuzDocument* backdrop_document = nullptr;
  std::vector<std::uint64_t> backdrop_ids;
  std::size_t backdrop_planes = 0;

  // Previews and styles of pixel layers. `owned` keeps content the frame
  // made (a transformed or substituted image) alive while plans use it.
  std::shared_ptr<const ArgbImage> owned;
  std::shared_ptr<const ArgbImage> preview_image;  // stretched over preview_rect
  IRect preview_rect;
  bool preview_nearest = true;  // how a stretched preview or a transform samples
  ColorFilterRef content_filter;  // the colour-filter preview
  bool content_filter_in_selection = false;
  std::shared_ptr<const ArgbImage> filtered;  // the filter preview's output
  bool filtered_in_selection = false;
  const Plane8* selection_plane = nullptr;  // for previews restricted to the selection
  IRect selection_bounds;
  std::shared_ptr<const LayerStyleRender> styles;
  // A flatten's layer whose style passes are rendered only when it is drawn
  // (render_deferred_styles), over `deferred_styles_rect`; null otherwise.
  const Layer* deferred_styles = nullptr;
  IRect deferred_styles_rect;
  std::uint64_t preview_serial = 0;  // the previews' serial when a preview touches the node
  std::uint64_t styles_serial = 0;

  std::vector<PlanItem> children;  // groups
  bool children_direct = false;    // a pass-through group drawn in place
};

// A plain layer, or a clipping base with the layers clipped to it.
struct PlanItem {
  PlanNode base;
  std::vector<PlanNode> clipped;
  bool base_picture = false;  // clipped layers with their own blend need the base's alpha
};

// Adds to `damage` every place where the composite of `after` can differ
// from that of `before`, two plans of the same document a frame apart. Pixel
// changes are not seen here: they come as change notifications.
void add_plan_changes(const std::vector<PlanItem>& before, const std::vector<PlanItem>& after,
                      std::vector<IRect>* damage);

// The coverage of a node's raster mask, vector mask and round corners over
// document columns [x0, x1) of row y; null when nothing masks the node.
const std::uint8_t* node_mask_coverage(const PlanNode& n, std::int32_t y, std::int32_t x0, std::int32_t x1,
                                       std::uint8_t* cov);

// Document columns [x0, x1) of row y of a node read straight from its
// planes, converted into `out` (returned).
const Argb32* planes_row(const PlanNode& n, std::int32_t y, std::int32_t x0, std::int32_t x1, Argb32* out);
// The same columns of the node's own content, inside its image rectangle:
// its pixels where it has them (no copy), else its planes converted into `out`.
const Argb32* content_row(const PlanNode& n, std::int32_t y, std::int32_t x0, std::int32_t x1, Argb32* out);

// The mask values `mask` leaves over `area` under the mask free transform
// `preview` (the lifted part, when there is one); false when out of memory.
bool free_transformed_mask(const LayerMask& mask, const MaskTransformPreview& preview, const IRect& area,
                           std::vector<std::uint8_t>* values);

// Rows per band of a composite refresh.
constexpr std::int32_t kCompositeBandRows = 16;

// The halved level a frame through `cr` shows (0: full size). Zoomed out, a
// halved copy is sampled bilinearly, as a mip-mapped texture would be;
// nearest sampling always reads full size.
int shown_level_for(cairo_t* cr, bool nearest);

// Composites `items` over the band `band` of `dst` (stride in words; pixel
// (y, x) of the document at dst[(y − band.top)·stride + x − band.left]).
void composite_band(const std::vector<PlanItem>& items, const IRect& band, Argb32* dst,
                    std::size_t stride);
// The same for the one item, drawn over what the band already holds: items
// drawn one after another over every band give what composite_band gives.
void composite_band_over(const PlanItem& item, const IRect& band, Argb32* dst, std::size_t stride);

// The alpha of the node's content with its masks applied, over `out->rect`
// (transparent outside the document).
void masked_node_alpha(const PlanNode& node, const IRect& document_rect, AlphaImage* out);
// Renders a node's deferred style passes into `styles`; nothing without them.
void render_deferred_styles(PlanNode& node, const IRect& document_rect);
// Renders (`render`) or lets go of the deferred style passes of an item and
// of every node under it.
void hold_deferred_styles(PlanItem& item, const IRect& document_rect, bool render);

}  // namespace photodoc
