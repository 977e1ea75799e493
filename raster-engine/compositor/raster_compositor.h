#pragma once

// Draws a layered raster document onto a Cairo context at any zoom.
//
// The compositor keeps a document-sized composite (premultiplied ARGB32),
// converted in place by the look and the display colour transform. A frame
// recomposites only what change notifications damaged (kept per 256 × 256
// tile as the box of the damage in it), in row bands on the worker pool,
// converts that, then paints the composite through the context's current
// transform.
//
// Colour: every blend, opacity and mask is computed on the document's values
// (the same pixels the flatten exports); the look and the conversion to the
// display space are applied once, to the composite. So non-normal blend modes
// and partial opacity give the same result on screen as in the exported file.
//
// Each job has its own type that the compositor owns: DamageTracker (what
// must be composited again), ZoomLevels (the halved images of zoomed-out
// frames), ColourSync (document profile to display, the display stage) and
// PreviewSlots (live previews); the compositor plans the layer tree,
// composites and paints.
//
// Typical canvas use (main thread):
//   photodoc::RasterCompositor compositor;
//   compositor.set_display_space(photodoc::ColorSpace::srgb());
//   compositor.structure_changed();               // on binding a document
//   ...after each history step: mark_layer_dirty / layer_props_changed /
//      structure_changed + prune_layer_surfaces / selection_changed
//   ...in paint: cairo_scale(cr, zoom, zoom); compositor.draw(cr, doc, options);
// `generation()` moves with every change; nothing needs drawing again while
// it stays the same.

#include <cairo.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "raster-engine/compositor/color_filter.h"
#include "raster-engine/compositor/color_space.h"
#include "raster-engine/compositor/colour_sync.h"
#include "raster-engine/compositor/damage_tracker.h"
#include "raster-engine/compositor/layer_surface.h"
#include "raster-engine/compositor/lut3d.h"
#include "raster-engine/compositor/planes_filter.h"
#include "raster-engine/compositor/preview_slots.h"
#include "raster-engine/compositor/zoom_levels.h"
#include "raster-engine/document/divuz_document.h"
#include "vector-engine/render/cairo_objects.h"

namespace photodoc {

struct PlanItem;

struct CompositeOptions {
  bool checkerboard = false;    // transparency checkerboard under the document
  double checker_cell = 8;      // cell size in the context's user units
  std::uint32_t background = 0;  // ARGB filled under the document when its alpha is not 0
  bool selection_overlay = false;   // tint the unselected area red
  bool quick_mask_overlay = false;  // show the quick-mask channel as its colour
  bool clip_to_document = true;
  bool nearest_sampling = true;     // else bilinear
  bool use_profile_lattice = false;  // table-based profiles convert through their lattice
};

// Premultiplied R, G, B, A bytes, rows back to back; empty when it failed.
struct RgbaBitmap {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::vector<std::uint8_t> pixels;
  bool empty() const { return pixels.empty(); }
};

// Hooks the application installs before the first document is drawn.
// The colour filter of an adjustment layer (null: the adjustment draws nothing).
using AdjustmentFilterBuilder = std::function<ColorFilterRef(const Layer& adjustment)>;
void set_adjustment_color_filter_hook(AdjustmentFilterBuilder builder);

namespace smart_object {
// Renders a smart object for a document of `dpi` inside `requested`: premultiplied
// R, G, B, A bytes (row bytes width·4) covering `*out_rect`.
using Rasterizer = std::function<bool(const Layer& smart_object, double dpi, int flags,
                                      const IRect& requested, std::vector<std::uint8_t>* rgba,
                                      IRect* out_rect)>;
void set_rasterizer(Rasterizer rasterizer);
// Runs the installed rasterizer; false when none is installed or it fails.
bool rasterize(const Layer& smart_object, double dpi, const IRect& requested, std::vector<std::uint8_t>* rgba,
               IRect* out_rect);
}  // namespace smart_object

// Appends the path named `path_id` of the document's paths SVG to the current
// path of `cr` (document pixels); false when there is no such non-empty path.
using VectorMaskPathFn =
    std::function<bool(std::string_view paths_svg, std::string_view path_id, cairo_t* cr)>;
void set_vector_mask_paths(VectorMaskPathFn fn);

class RasterCompositor {
 public:
  RasterCompositor();
  ~RasterCompositor();
  RasterCompositor(const RasterCompositor&) = delete;
  RasterCompositor& operator=(const RasterCompositor&) = delete;

  // Paints the document with the context's current transform (document
  // pixels in user space). Nothing happens for a null context or an empty
  // document.
  void draw(cairo_t* cr, const DivuzDocument& document, const CompositeOptions& options);

  // Change notifications, after each history step.
  // Pixels (or the mask) of one layer changed inside a document rectangle;
  // an empty rectangle means the whole layer.
  void mark_layer_dirty(std::uint64_t layer_id, const IRect& rect);
  // Layers added, removed or reordered; also on binding a document.
  void structure_changed();
  // Drops the records of layers the document no longer holds.
  void prune_layer_surfaces(const DivuzDocument& document);
  // Only the selection or a channel changed.
  void selection_changed();
  // Only layer properties (opacity, blend, visibility, bounds) changed.
  void layer_props_changed();

  std::uint64_t generation() const { return generation_; }
  std::uint64_t frame() const { return frame_; }

  // Memory pressure: frees the full-size composite, the halved levels, the
  // channel view and every converted layer, selection and overlay surface.
  // What is on screen stays right; the next frame makes again what it shows.
  void release_caches();

  // Display colour and look.
  // ICC bytes that stand in for the document's own profile; empty: none.
  bool set_display_profile(const std::uint8_t* bytes, std::size_t length);
  // The colour space of the canvas; null: no conversion.
  bool set_display_space(ColorSpaceRef space);
  // The user's look, applied to the document's colours; null or unusable: none.
  bool set_look(const Lut3D* look);
  void sync_color_transform(const DivuzDocument& document);
  // Builds the lattice of a table-based document profile (once); true when usable.
  bool ensure_profile_lattice();
  // The lattice (after the look) as one filter; null without a usable lattice.
  ColorFilterRef composite_colour_filter();

  // What the colour sync found (for callers and tests).
  const ColorSpaceRef& document_space() const { return colour_.document_space(); }
  bool needs_lattice() const { return colour_.needs_lattice(); }
  bool look_on() const { return colour_.look_on(); }

  // Counters of the last frame: layer tiles converted, composite tiles redone.
  // Bytes of the full-size composite the frame showed (0: a level).
  struct FrameStats {
    std::size_t layer_tiles_flushed = 0;
    std::size_t composite_tiles = 0;
    std::size_t composite_bytes = 0;
  };
  const FrameStats& last_frame_stats() const { return stats_; }
  bool has_layer_record(std::uint64_t layer_id) const { return layers_.count(layer_id) != 0; }

  // Renders the whole document composite (document colours, no display
  // conversion) into premultiplied RGBA. Empty when it failed, when a
  // shown layer's filter effects could not be drawn whole (`error` names
  // the layer and the effect), or when a shown adjustment layer has no
  // filter (no hook, or parameters it cannot read; `error` names the layer).
  RgbaBitmap flatten(const DivuzDocument& document);
  RgbaBitmap flatten(const DivuzDocument& document, std::string* error);
  // The same composite reduced to width × height (at most the document's
  // size) by nearest sampling (row min(h - 1, (h i + h / 2) / height), column
  // min(w - 1, (w / 2 + j w) / width)); only the rows sampled are composited,
  // so no full-size picture is held.
  // Empty where flatten is, or for a size out of range.
  RgbaBitmap flatten_reduced(const DivuzDocument& document, std::int32_t width, std::int32_t height,
                             std::string* error = nullptr);

  // Live previews (main thread). Every call that changes a slot moves
  // `generation` and redraws only the layers the slot touches; slots live
  // until cleared, whatever happens to the document.
  // Colour filter over one layer (only inside the selection when asked).
  void set_preview_color_filter(std::uint64_t layer_id, ColorFilterRef filter, bool in_selection);
  // Clears the colour-filter, planes and filter previews; the adjustment,
  // blend and transform previews stay.
  void clear_previews();
  // A layer id of 0 or a program without a filter clears the filter preview.
  void begin_filter_preview(std::uint64_t layer_id, const filters::PreviewProgram& program, bool in_selection);
  void clear_filter_preview();
  // above: a new adjustment right above `layer_id`; else new parameters of
  // that adjustment layer. A layer id of 0 switches the preview off.
  // Documents that adjust on their channels (adjusts_on_channels) draw
  // `planes_filter`, the others `filter`.
  void set_adjustment_preview(std::uint64_t layer_id, bool above, ColorFilterRef filter,
                              PlanesFilterRef planes_filter = nullptr);
  void clear_adjustment_preview() { set_adjustment_preview(0, false, nullptr); }
  void set_blend_preview(std::uint64_t layer_id, std::uint8_t mode);
  void clear_blend_preview();
  // Substitute pixels for `rect` of one layer: planes of one size, at most
  // the rectangle's (smaller planes show stretched). Invalid input clears an
  // existing planes preview.
  void set_preview_planes(std::uint64_t layer_id, const IRect& rect, Mode mode, const ColorTable* color_table,
                          const std::vector<const Plane8*>& planes, const Plane8* transparency);
  void clear_preview_planes();
  // Maps `source` onto `destination` (left, top, right, bottom in document
  // pixels), each axis scaled on its own.
  void set_transform_preview(std::uint64_t layer_id, const IRect& source, const double destination[4]);
  void clear_transform_preview();
  void set_transform_matrix(std::uint64_t layer_id, const cairo_matrix_t& matrix);
  // As set_transform_matrix, leaving the unmoved layer visible under the copy.
  void set_duplicate_move_preview(std::uint64_t layer_id, const cairo_matrix_t& matrix);
  // Free transform of a layer's whole raster mask; 0 ends it.
  void set_free_transform_matrix(std::uint64_t layer_id, const cairo_matrix_t& matrix);
  // Free transform of a lifted part of a mask: `fill` stays where it was lifted.
  void set_free_transform_image(std::uint64_t layer_id, const cairo_matrix_t& matrix, const IRect& lift_rect,
                                std::int32_t fill, std::shared_ptr<const Plane8> coverage,
                                std::shared_ptr<const Plane8> content);
  void end_free_transform();
  // Replaces one layer's pixels by `image` stretched over `rect` (thumbnails).
  void set_substitute(std::uint64_t layer_id, std::shared_ptr<const ArgbImage> image, const IRect& rect);

  // Channel display. Visible colour channels as bits (0 or −1: all).
  void set_channel_mask(std::int32_t mask);
  // An alpha channel shown alone as grey; negative: none.
  void show_alpha_channel(std::int32_t index);
  // Values that stand for the shown alpha channel's (a live preview of an
  // edit of it), document-sized; null shows the channel itself.
  void set_alpha_channel_preview(std::shared_ptr<const Plane8> values);
  // A layer's raster mask shown alone as grey; 0: none.
  void show_mask(std::uint64_t layer_id);

  // Draws only this layer, as a plain layer (thumbnails); 0: every layer.
  void set_solo_layer(std::uint64_t layer_id);

  const PreviewSlots& previews() const { return previews_; }
  // Takes over every preview slot of `other` (not the channel display).
  void copy_previews(const RasterCompositor& other);
  std::int32_t channel_mask() const { return channel_mask_; }
  std::int32_t shown_alpha_channel() const { return shown_alpha_channel_; }
  std::uint64_t shown_mask_layer() const { return shown_mask_layer_; }

 private:
  struct LayerRecord;
  friend struct CompositeRun;

  // `full_size`: the full-size composite is needed (a frame at half size or
  // more) for the document rectangle `visible`; zoomed out, frames composite
  // straight into the level they show.
  void ensure_composite(const DivuzDocument& document, bool full_size, const IRect& visible);
  // The composite holds the whole document (the levels can follow it).
  bool composite_is_whole() const;
  // Zoomed out from a composite of part of the document: it is freed and the
  // levels take over what was composited into it alone.
  void drop_partial_composite();
  // The frame's plan of the layer tree (or of the solo layer), with the
  // pixels it reads brought up to date.
  std::vector<PlanItem> plan_frame(const DivuzDocument& document);
  // A flatten's plan, its style passes deferred; false (with `error`) when a
  // shown layer cannot be drawn whole.
  bool plan_flatten(const DivuzDocument& document, std::vector<PlanItem>* out, std::string* error);
  // The zoom levels up to `level`; a new composited level damages everything.
  bool ensure_levels(int level);
  void composite_dirty(const DivuzDocument& document);
  void refresh_display();
  void paint(cairo_t* cr, const DivuzDocument& document, const CompositeOptions& options);
  // The shown image halved `level` times (0: full size), brought up to date.
  cairo_surface_t* shown_level(int level);
  void prune_after_frame(const DivuzDocument& document);
  // After a preview slot call: a change is compared by the next frame's plan.
  void previews_changed(bool changed);
  // Draws the alpha-channel or mask view instead of the composite; false
  // when neither is shown.
  bool paint_channel_view(cairo_t* cr, const DivuzDocument& document);

  std::map<std::uint64_t, std::unique_ptr<LayerRecord>> layers_;
  // The selection and quick-mask overlays (A8), and what they were made from.
  LayerSurface selection_surface_;
  IRect selection_key_rect_;
  const Plane8* selection_key_plane_ = nullptr;
  LayerSurface overlay_surface_;
  const Plane8* overlay_key_plane_ = nullptr;
  std::uint64_t generation_ = 1;
  std::uint64_t frame_ = 0;
  bool nearest_sampling_ = true;  // how the last frame sampled
  std::int32_t channel_mask_ = -1;
  std::int32_t shown_alpha_channel_ = -1;
  std::uint64_t shown_mask_layer_ = 0;
  // The grey image of the shown channel or mask, and what it was made from.
  svgscene::cairo::Surface channel_view_;
  std::uint64_t channel_view_generation_ = 0;
  std::int64_t channel_view_key_ = 0;
  std::shared_ptr<const Plane8> alpha_channel_preview_;
  PreviewSlots previews_;
  std::uint64_t solo_layer_ = 0;
  // While a flatten plans: layer style passes not kept already are left to
  // be rendered when their layer is drawn.
  bool defer_styles_ = false;

  // The shown composite (display colours) at the document's serial, and what
  // of it must be redone. Zoomed out, the full-size composite is not made
  // until a frame at half size or more needs it: a level then holds the
  // shown image. Zoomed in on a large document it covers only `window_`, the
  // tiles around what the frames show: damage outside it is dropped (a
  // window moving there composites its new part), and what was composited
  // while the levels could not follow is kept in `levels_stale_` for them.
  svgscene::cairo::Surface composite_;
  IRect window_;
  TileDamage levels_stale_;
  std::uint64_t composite_serial_ = 0;
  DamageTracker damage_;
  // The plan of the layer tree the composite was last made from.
  std::vector<PlanItem> last_plan_;
  std::uint64_t drawable_serial_ = 0;
  ZoomLevels levels_;
  FrameStats stats_;
  ColourSync colour_;
};

// The checkerboard under transparent areas: 2 × 2 cells of 0xFFCCCCCC and
// white, `cell` user units each, filling `rect`.
void draw_checkerboard(cairo_t* cr, const IRect& rect, double cell);

// The flattened document without previews, in the document's colours;
// refused as flatten refuses.
RgbaBitmap export_planes_rgba(const DivuzDocument& document);
RgbaBitmap export_planes_rgba(const DivuzDocument& document, std::string* error);

// The flattened document as `compositor` shows it, previews included (the
// channel display is not).
RgbaBitmap view_flatten_with_previews(const RasterCompositor& compositor, const DivuzDocument& document);

// A pixel layer's thumbnail with its effects, masks and corner radius:
// `thumbnail` is the layer over the whole document as straight RGBA of
// width × height; `out` receives the same size, straight RGBA. False for
// other layer kinds, a bad size or an empty document.
bool layer_thumb_entry(const DivuzDocument& document, std::uint64_t layer_id, const std::uint8_t* thumbnail,
                       std::int32_t width, std::int32_t height, std::vector<std::uint8_t>* out);

// Export with a look: converts straight RGBA pixels of the document's colour
// space (the override profile when given) to sRGB through the look. Only RGB
// documents; false (pixels untouched) when nothing applies or it failed.
bool prepare_export_colour(const DivuzDocument& document, const std::uint8_t* override_icc,
                           std::size_t override_length, const Lut3D* look,
                           ColorFilterRef* conversion_filter, ColorSpaceRef* source_space,
                           std::string* error = nullptr);
bool profile_transform_ok(const DivuzDocument& document, const std::uint8_t* override_icc,
                          std::size_t override_length, const Lut3D* look);
bool export_with_look(const DivuzDocument& document, const std::uint8_t* override_icc,
                      std::size_t override_length, const Lut3D* look, std::uint8_t* rgba,
                      std::int32_t width, std::int32_t height, std::string* error = nullptr);
bool export_with_look_u16(const DivuzDocument& document, const std::uint8_t* override_icc,
                          std::size_t override_length, const Lut3D* look, std::uint16_t* rgba,
                          std::int32_t width, std::int32_t height, std::string* error = nullptr);

}  // namespace photodoc
