// The plan of a frame: what each layer of the tree draws, with its pixels,
// masks, styles and previews brought up to date, built on the calling thread
// before the bands run.

#include <algorithm>
#include <cmath>
#include <functional>
#include <mutex>

#include "platform/worker_pool.h"
#include "raster-engine/compositor/compositor_hooks.h"
#include "raster-engine/compositor/compositor_records.h"
#include "raster-engine/compositor/filter_effects_cache.h"
#include "raster-engine/compositor/layer_composite.h"
#include "raster-engine/compositor/planes_filter.h"
#include "raster-engine/compositor/rect_intersect.h"
#include "raster-engine/document/adjustment_layer.h"
#include "raster-engine/document/group_layer.h"
#include "raster-engine/document/smart_object_layer.h"

namespace photodoc {

namespace {

// Everything the plan builder needs besides the compositor.
struct PlanContext {
  const DivuzDocument& document;
  // The canvas in document coordinates, starting at row 0 and column 0. Node bounds are cut to it,
  // so the vector mask, a surface of the document's size, can be indexed by document row and
  // column without an offset.
  IRect document_rect;
};

}  // namespace

// Builds the frame's plan; runs on the calling thread before the bands.
void masked_node_alpha(const PlanNode& node, const IRect& document_rect, AlphaImage* out) {
  // Pixels of `out` outside the document are left as they are, so callers hand in a buffer filled
  // with zeros. The style source relies on this: its rectangle may reach one pixel past the
  // canvas.
  const IRect inner = intersect(out->rect, document_rect);
  // The content's columns of the rows it covers.
  const std::int32_t il = std::max(inner.left, node.image_rect.left);
  const std::int32_t ir = std::min(inner.right, node.image_rect.right);
  // Each task owns its coverage and conversion buffers and writes the rows of its own range, so
  // the tasks share nothing they write to.
  platform::parallel_for(inner.top, inner.bottom, [&](int first, int last) {
    std::vector<std::uint8_t> cov(static_cast<std::size_t>(inner.width()));
    // Conversion room is needed for plane content alone; a node with ready ARGB pixels gets an
    // empty vector. The max guards content that misses the area, where `ir - il` is negative.
    std::vector<Argb32> converted(node.planes ? static_cast<std::size_t>(std::max(0, ir - il)) : 0);
    for (std::int32_t y = first; y < last; ++y) {
      std::uint8_t* row = out->row(y - out->rect.top) + (inner.left - out->rect.left);
      // Content pixels of columns [il, ir) of this row; null where the row misses it.
      const Argb32* content = nullptr;
      if (il < ir && y >= node.image_rect.top && y < node.image_rect.bottom) {
        content = content_row(node, y, il, ir, converted.data());
      }
      for (std::int32_t x = inner.left; x < inner.right; ++x) {
        std::uint32_t a = 0;
        // A shape fill starts at full alpha, or at the vector mask's coverage. Without a fill the
        // alpha starts at 0 and comes from the content alone.
        if (node.fill) {
          a = node.vector_mask ? cairo_image_surface_get_data(node.vector_mask)
                                     [static_cast<std::size_t>(y) * cairo_image_surface_get_stride(node.vector_mask) + x]
                               : 255u;
        }
        if (content && x >= il && x < ir) {
          const std::uint32_t ia = argb_alpha(content[x - il]);
          // Source-over on alpha: content lies on the fill. With a fill alpha of 100 and a content
          // alpha of 128 this gives 128 + 100·127/255, about 178.
          a = ia + div255(a * (255 - ia));
        }
        row[x - inner.left] = static_cast<std::uint8_t>(a);
      }
      // Mask coverage multiplies in last, over fill and content together. A null row means there
      // is nothing to multiply, and the alpha stands.
      if (const std::uint8_t* m = node_mask_coverage(node, y, inner.left, inner.right, cov.data())) {
        for (std::int32_t i = 0; i < inner.width(); ++i) row[i] = static_cast<std::uint8_t>(div255(row[i] * m[i]));
      }
    }
  }, 8);
}

// The working state of one plan. plan_list, plan_items and plan_node recurse through the groups,
// while the records in the compositor keep filters, masks, renders and their keys between frames.
// It holds the compositor and the document by reference, so both must outlive the run.
struct CompositeRun {
  RasterCompositor& c;
  PlanContext ctx;

  // With layers 1 and 2 under a group 3 that holds 4 and 5, layer 5 is planned over {4} when the
  // group has its own buffer, and over {1, 2, 4} when it draws straight into its parent's. The
  // outer backdrop comes back afterwards, and the parent then adds the group's own id.
  std::vector<PlanItem> plan_list(const LayerList& list) {
    // What adjustments on the document's channels read: the layers drawn so
    // far into the same buffer.
    const std::vector<std::uint64_t> outer_backdrop = backdrop_;
    if (isolate_list_) backdrop_.clear();
    // Consumed before the children are planned, since a nested group sets the flag again for its
    // own list.
    isolate_list_ = false;
    std::vector<PlanItem> items = plan_items(list);
    backdrop_ = outer_backdrop;
    return items;
  }

  // Walks the list bottom to top, one base with its clipped run at a time. Each path adds the ids
  // it passes to the backdrop, drawn or not, and gives the adjustment preview its chance above
  // each of them.
  std::vector<PlanItem> plan_items(const LayerList& list) {
    std::vector<PlanItem> items;
    const std::size_t n = list.size();
    std::size_t i = 0;
    const auto passed = [&](std::size_t from, std::size_t to) {
      for (std::size_t k = from; k < to; ++k) backdrop_.push_back(list[k]->id);
    };
    while (i < n) {
      const Layer& layer = *list[i];
      // `j` ends at the first layer above that is not clipped: for base, clipped, clipped, top and
      // i = 0, it is 3.
      std::size_t j = i + 1;
      while (j < n && list[j]->clipToBelow) ++j;
      // A hidden base takes its whole clipped run with it; a hidden clipped layer skips just
      // itself.
      if (!layer.visible) {
        const std::size_t next = layer.clipToBelow ? i + 1 : j;
        for (std::size_t k = i; k < next; ++k) {
          // The id goes in first, so that a preview adjustment above this layer reads the layer
          // too.
          passed(k, k + 1);
          add_adjustment_above(*list[k], &items);
        }
        i = next;
        continue;
      }
      // A clipped layer gets here only at the bottom of a list, where there is no base under it:
      // any other clipped run is consumed together with its base. Such layers are planned one by
      // one as items of their own.
      const bool is_base = j > i + 1 && !layer.clipToBelow;
      const std::size_t next = is_base ? j : i + 1;
      // Goes in before the layer's own item, so the copy being moved draws over the original.
      add_unmoved_original(layer, &items);
      PlanItem item;
      // A base that draws nothing leaves its clipped layers undrawn as well, just as a hidden one
      // does.
      if (!plan_node(layer, &item.base)) {
        for (std::size_t k = i; k < next; ++k) {
          passed(k, k + 1);
          add_adjustment_above(*list[k], &items);
        }
        i = next;
        continue;
      }
      if (is_base) {
        for (std::size_t k = i + 1; k < j; ++k) {
          // Clipped layers that are hidden or have nothing to draw drop out singly; the base and
          // the rest of the run stay.
          if (!list[k]->visible) continue;
          PlanNode node;
          if (!plan_node(*list[k], &node)) continue;
          const bool own_blend = node.mode != kBlendNormal && node.mode != kBlendPassThrough &&
                                 node.mode != kBlendDissolve;
          // One clipped picture with a blend mode of its own is enough to set this. Clipped
          // adjustments do not count, and an adjustment as the base rules it out.
          if (item.base.kind != kAdjustmentLayer && node.kind != kAdjustmentLayer && own_blend) {
            item.base_picture = true;
          }
          item.clipped.push_back(std::move(node));
        }
      }
      items.push_back(std::move(item));
      for (std::size_t k = i; k < next; ++k) {
        passed(k, k + 1);
        add_adjustment_above(*list[k], &items);
      }
      i = next;
    }
    return items;
  }

  // The adjustment-layer preview placed right above `layer`: everything the
  // list drew so far passes through its filter.
  void add_adjustment_above(const Layer& layer, std::vector<PlanItem>* items) {
    const AdjustmentPreview& p = c.previews_.adjustment();
    // `above` tells the two uses of the preview slot apart: here it adds a new item over the
    // layer, while without it plan_node swaps the filter of the adjustment layer itself.
    if (!p.layer || !p.above || p.layer != layer.id || (!p.filter && !p.planes_filter)) return;
    PlanItem item;
    // The complement gives the extra item an id different from its neighbour's: layer 5 yields
    // 0xFFFFFFFFFFFFFFFA.
    item.base.layer_id = ~layer.id;
    item.base.kind = kAdjustmentLayer;
    item.base.bounds = ctx.document_rect;
    item.base.preview_serial = c.previews_.serial();
    if (adjusts_on_channels(ctx.document.mode)) {
      // Without a planes filter, or over a backdrop that on_channels refuses, the preview is left
      // out and the list is as if there were none.
      if (!p.planes_filter || !on_channels(p.planes_filter, &item.base)) return;
    } else {
      item.base.filter = p.filter;
    }
    items->push_back(std::move(item));
  }

  // Under a duplicating move, the layer first draws once where it is.
  void add_unmoved_original(const Layer& layer, std::vector<PlanItem>* items) {
    const TransformPreview& p = c.previews_.transform();
    if (!p.keeps_original || p.layer != layer.id) return;
    if (layer.kind() != kPixelLayer && layer.kind() != kSmartObjectLayer) return;
    PlanItem item;
    // The flag makes plan_node pass over the transform, so the node keeps the layer's place. Both
    // plannings use the same record; the original's style render survives the second one because
    // the node shares ownership of it.
    skip_transform_ = true;
    const bool planned = plan_node(layer, &item.base);
    skip_transform_ = false;
    if (planned) items->push_back(std::move(item));
  }

  // Finds or creates the layer's record and stamps it with the current frame. Records sit behind
  // unique_ptr, so the reference a group holds stays valid while planning its children adds more
  // records to the map.
  RasterCompositor::LayerRecord& record_of(const Layer& layer) {
    auto& slot = c.layers_[layer.id];
    if (!slot) slot = std::make_unique<RasterCompositor::LayerRecord>();
    slot->last_frame = c.frame_;
    return *slot;
  }

  // Fills `node` for one layer and returns false when it would draw nothing; the node may then be
  // half filled and must be dropped. Masks come before the content, because a group's isolation
  // depends on them, and styles come last, because they grow the bounds the masks have cut.
  // Visibility is not checked here; that is left to the callers.
  bool plan_node(const Layer& layer, PlanNode* node) {
    node->layer_id = layer.id;
    node->kind = layer.kind();
    const PreviewSlots& previews = c.previews_;
    const bool blend_preview = previews.blend().layer == layer.id && !skip_transform_;
    const auto code = blend_preview ? previews.blend().mode : static_cast<std::uint8_t>(layer.blend);
    // A code past the known blend modes falls back to Normal, so later code can rely on the range.
    node->mode = code < kBlendModeCount ? code : std::uint8_t{kBlendNormal};
    // A blend preview overrides the group's pass-through flag as well as its stored mode.
    if (!blend_preview && layer.is_group() && static_cast<const GroupLayer&>(layer).passThrough) {
      node->mode = kBlendPassThrough;
    }
    if (blend_preview) node->preview_serial = previews.serial();
    node->opacity = static_cast<float>(layer.opacity) / 255.0f;
    if (layer.kind() == kPixelLayer || layer.kind() == kSmartObjectLayer) {
      node->fill_opacity = static_cast<float>(layer.fill) / 255.0f;
    }
    node->clipped = layer.clipToBelow;
    node->blend_if = layer.blend_if;
    node->blend_if_on = layer.blend_if.active();

    // A mask counts only when its plane has exactly the size of its bounds. Reading it by those
    // bounds then stays inside the plane; on a mismatch the layer is planned as if it had no mask.
    if (layer.mask && layer.mask->enabled && layer.mask->plane.has_data() &&
        !layer.mask->bounds.empty() && layer.mask->plane.rows == layer.mask->bounds.height() &&
        layer.mask->plane.cols == layer.mask->bounds.width()) {
      node->mask = &*layer.mask;
      node->mask_bounds = layer.mask->bounds;
      node->mask_default = layer.mask->default_value;
      // This points into the document's own bytes, so the document must not change while the plan
      // is in use.
      node->mask_plane = layer.mask->plane.row(0);
      node->mask_stride = static_cast<std::size_t>(layer.mask->plane.stride);
    }
    RasterCompositor::LayerRecord& record = record_of(layer);
    // Asked for ahead of the kind switch, since the group case tests it and the pixel previews
    // bake it in.
    node->vector_mask = vector_mask_of(layer, record);

    switch (layer.kind()) {
      case kPixelLayer:
        if (!plan_pixels(static_cast<const PixelLayer&>(layer), record, node)) return false;
        break;
      case kGroupLayer: {
        const auto& group = static_cast<const GroupLayer&>(layer);
        // Must be set right before plan_list, which consumes it. A pass-through group draws into
        // its parent's buffer only at full opacity and without masks; at opacity 200, say, it
        // needs a buffer of its own to fade as a whole.
        isolate_list_ = !(node->mode == kBlendPassThrough && layer.opacity == 255 && !node->mask && !node->vector_mask);
        node->children = plan_list(group.children);
        // A group with nothing to draw is dropped, so its opacity and masks cost nothing.
        if (node->children.empty()) return false;
        IRect bounds;
        // The base's bounds are enough for an item, since what is clipped to it shows only where
        // the base does.
        for (const PlanItem& item : node->children) bounds = unite(bounds, item.base.bounds);
        node->bounds = intersect(bounds.empty() ? ctx.document_rect : bounds, ctx.document_rect);
        // The same test as for `isolate_list_`, and it has to run before the next statement turns
        // pass-through into Normal. From then on `children_direct` alone tells that the group has
        // no buffer.
        node->children_direct = node->mode == kBlendPassThrough && layer.opacity == 255 &&
                                !node->mask && !node->vector_mask;
        if (node->mode == kBlendPassThrough) node->mode = kBlendNormal;
        break;
      }
      case kAdjustmentLayer: {
        const bool channels = adjusts_on_channels(ctx.document.mode);
        const std::size_t plane_count = channels ? colour_plane_count() : 0;
        const auto* adjustment = dynamic_cast<const AdjustmentLayer*>(&layer);
        // A known adjustment layer is compared by kind and parameters, so unrelated edits keep its
        // filter. Any other layer of this kind offers nothing to compare and is built again
        // whenever the generation moves.
        const bool stale = adjustment ? !record.adjustment_built ||
                                            record.adjustment_kind != adjustment->adjustment_kind ||
                                            record.adjustment_params != adjustment->params
                                      : record.adjustment_generation != c.generation_;
        if (stale || record.adjustment_mode != ctx.document.mode || record.adjustment_planes != plane_count) {
          AdjustmentFilterBuilder builder;
          {
            // The hook is copied under the lock and called after its release, so a slow builder
            // does not hold up other users of the hooks, and one that takes the same mutex does
            // not deadlock.
            std::lock_guard<std::mutex> lock(compositor_hooks().mutex);
            builder = compositor_hooks().adjustment;
          }
          // At most one of the two filters is set: the planes filter in modes adjusted on their
          // channels, the colour filter elsewhere. A null result is cached like any other and is
          // not asked for again until something in the key changes.
          record.adjustment_filter = !channels && builder ? builder(layer) : nullptr;
          record.adjustment_planes_filter =
              channels ? adjustment_planes_filter(layer, ctx.document.mode, plane_count) : nullptr;
          record.adjustment_mode = ctx.document.mode;
          record.adjustment_planes = plane_count;
          record.adjustment_generation = c.generation_;
          record.adjustment_built = true;
          if (adjustment) {
            record.adjustment_kind = adjustment->adjustment_kind;
            record.adjustment_params = adjustment->params;
          }
        }
        // A preview on the layer itself replaces its cached filter, and a null one leaves the
        // layer undrawn. The record keeps the layer's own filter for when the preview ends.
        const bool previewed = previews.adjustment().layer == layer.id && !previews.adjustment().above;
        if (previewed) node->preview_serial = previews.serial();
        node->bounds = ctx.document_rect;
        if (channels) {
          const PlanesFilterRef filter = previewed ? previews.adjustment().planes_filter : record.adjustment_planes_filter;
          // On channels, a clipped adjustment is not drawn. For the others on_channels also stores
          // the filter and the backdrop in the node.
          record.adjustment_drawable = !layer.clipToBelow && filter && on_channels(filter, node);
          if (!record.adjustment_drawable) return false;
          break;
        }
        node->filter = previewed ? previews.adjustment().filter : record.adjustment_filter;
        record.adjustment_drawable = node->filter != nullptr;
        if (!node->filter) return false;
        break;
      }
      case kSmartObjectLayer:
        if (!plan_smart_object(layer, record, node)) return false;
        // Pixel layers meet the transform in apply_pixel_previews; a smart object has no other
        // content previews and takes it here.
        if (previews.transform().layer == layer.id && !skip_transform_) {
          transform_content(previews.transform().matrix, node);
          node->preview_serial = previews.serial();
        }
        break;
      default:
        return false;
    }
    // Outside a mask that defaults to 0 nothing shows, so the bounds shrink to it: content over
    // columns 0 to 500 with a mask over 100 to 200 leaves 100 to 200. With another default the
    // surroundings still show and the bounds stay.
    if (node->mask_plane && node->mask_default == 0) {
      node->bounds = intersect(node->bounds, node->mask_bounds);
    }
    if (layer.kind() == kPixelLayer) apply_styles(layer, record, node);
    // Copied late on purpose: building the corners, effects render, vector mask or smart object
    // pixels above may each have raised the record's serial.
    node->drawable_serial = record.drawable_serial;
    return !node->bounds.empty();
  }

  // The round-corner coverage over `bounds`, made again when they or the
  // radius changed; null without rounded corners.
  cairo_surface_t* corner_coverage(const Layer& layer, const IRect& bounds, RasterCompositor::LayerRecord& record) {
    if (!layer.cornerRadius.on) return nullptr;
    // The radius stops at half the shorter side, beyond which the arcs would overlap: a 100 by 40
    // rectangle with radius 30 gets 20.
    const float half = 0.5f * static_cast<float>(std::min(bounds.width(), bounds.height()));
    const float r = std::max(0.0f, std::min(layer.cornerRadius.radius, half));
    if (r <= 0.0f) return nullptr;
    // The record owns the surface and callers get a bare pointer, valid until the rectangle or
    // radius changes. One layer asks with the same rectangle throughout a plan, so the single slot
    // is not rebuilt back and forth.
    if (!(record.corner_rect == bounds) || record.corner_radius != r || !record.corner) {
      record.corner = round_rect_coverage(bounds.width(), bounds.height(), r);
      record.corner_rect = bounds;
      record.corner_radius = r;
      record.drawable_serial = ++c.drawable_serial_;
    }
    return record.corner.get();
  }

  // The layer as its filter effects draw it (rounded corners included), or
  // the layer itself.
  const PixelLayer& with_filter_effects(const PixelLayer& layer, RasterCompositor::LayerRecord& record) {
    if (!has_live_filter_effects(layer)) {
      record.effects_render.clear();
      return layer;
    }
    // A shape fill spreads over the document, beyond the layer's rectangle, so its corners are
    // left to the node and do not enter the effects render.
    cairo_surface_t* corner = layer.shapeFill ? nullptr : corner_coverage(layer, layer.bounds, record);
    bool rendered = false;
    const PixelLayer* drawn = record.effects_render.drawn(c_document(), layer, record.content_serial,
                                                          corner ? record.corner_radius : 0.0f, corner, &rendered);
    // A new render changes the layer's picture without an edit to its pixels, so the drawable gets
    // a new serial and the whole colour record is marked dirty.
    if (rendered) {
      record.drawable_serial = ++c.drawable_serial_;
      record.colour.mark_all_dirty();
    }
    return drawn != nullptr ? *drawn : layer;
  }

  bool plan_pixels(const PixelLayer& source, RasterCompositor::LayerRecord& record, PlanNode* node) {
    if (source.bounds.empty() || source.planes.empty()) return false;
    // From here `layer` supplies the pixels, perhaps from the effects render, and `source` the
    // settings: fill, corners and previews. with_filter_effects returns the source itself when no
    // render took its place, which is why comparing addresses is enough.
    const PixelLayer& layer = with_filter_effects(source, record);
    const bool effects_drawn = &layer != &source;
    // No layer keeps a converted copy: bands, previews and the styles' source
    // alpha convert the rows they meet straight from the planes.
    if (!layer.planes[0].has_data()) return false;
    c.stats_.layer_tiles_flushed += record.colour.take_changes_without_surface(layer.bounds);
    const DivuzDocument& doc = c_document();
    node->planes = &layer;
    node->planes_format = {doc.mode, &doc.color_table, c.channel_mask_, c.colour_.cmyk_profile()};
    node->image_rect = layer.bounds;
    IRect bounds = layer.bounds;
    // The fill covers the whole canvas, not just the layer's pixels, and is opaque whatever the
    // top byte of the stored colour holds: 0x00123456 becomes 0xFF123456.
    if (source.shapeFill) {
      node->fill = true;
      node->fill_color = 0xFF000000u | (*source.shapeFill & 0xFFFFFFu);
      bounds = ctx.document_rect;
    }
    // Filter effects took the corners into their render.
    if (!effects_drawn || source.shapeFill) {
      node->corner = corner_coverage(source, bounds, record);
      if (node->corner) node->corner_rect = bounds;
    }
    node->bounds = intersect(bounds, ctx.document_rect);
    apply_pixel_previews(source, node);
    return !node->bounds.empty();
  }

  // The previews of a pixel layer: substitute, planes, colour filter, filter
  // program, mask free transform and transform, in the order drawing meets them.
  void apply_pixel_previews(const PixelLayer& layer, PlanNode* node) {
    const PreviewSlots& p = c.previews_;
    const DivuzDocument& doc = c_document();
    const std::uint64_t id = layer.id;
    const bool selection = !doc.selection.bounds.empty();
    const auto touched = [&] { node->preview_serial = p.serial(); };
    const SubstitutePreview& substitute = p.substitute();
    const FilterPreview& filter = p.filter();
    // A substitute for this layer shuts out the filter program, even if stretching its image then
    // fails.
    if (substitute.image && substitute.layer == id && !substitute.rect.empty()) {
      auto image = std::make_shared<ArgbImage>();
      if (stretch_image(*substitute.image, substitute.rect, false, image.get())) {
        // `owned` keeps the image alive for the raw pointer in `pixels`. Clearing `planes`
        // switches the node from converting the document's planes to reading this image.
        node->owned = image;
        node->pixels = image->pixels.data();
        node->pixel_stride = static_cast<std::size_t>(image->rect.width());
        node->planes = nullptr;
        node->image_rect = image->rect;
        node->bounds = intersect(unite(node->bounds, image->rect), ctx.document_rect);
        touched();
      }
    } else if (filter.layer == id && filter.program.has_filter()) {
      ArgbImage input;
      auto output = std::make_shared<ArgbImage>();
      // The filter works on a copy of the unmasked content, so the masks act on its result
      // afterwards. When any step fails, the node stays unfiltered.
      if (copy_content(*node, &input) && filter.program.image_filter->apply(input, output.get()) &&
          !output->empty()) {
        node->filtered = output;
        // Limiting to the selection needs a selection; with none, the filter covers the whole
        // layer.
        node->filtered_in_selection = filter.in_selection && selection;
        // A result held to the selection leaves the bounds alone. Otherwise the bounds grow by the
        // output and the program's outset, or a blur's soft edge would be cut off.
        if (!node->filtered_in_selection) {
          IRect reach = output->rect;
          if (filter.program.outset > 0) reach = outset(reach, filter.program.outset);
          node->bounds = intersect(unite(node->bounds, reach), ctx.document_rect);
        }
        touched();
      }
    }
    const ContentPreview& content = p.content();
    if (content.layer == id && content.image && !content.image_rect.empty()) {
      // Not `touched`: the next plan sees a new image by itself, and redoes
      // its rectangle alone.
      node->preview_image = content.image;
      node->preview_rect = content.image_rect;
      node->preview_nearest = c.nearest_sampling_;
      node->bounds = intersect(unite(node->bounds, content.image_rect), ctx.document_rect);
    }
    if (content.layer == id && content.filter) {
      node->content_filter = content.filter;
      node->content_filter_in_selection = content.filter_in_selection && selection;
      touched();
    }
    // Selection data is handed over only when a filter is limited by it. A selection without mask
    // data is carried by its bounds alone, with a null plane.
    if (node->content_filter_in_selection || node->filtered_in_selection) {
      node->selection_bounds = doc.selection.bounds;
      node->selection_plane = doc.selection.mask && doc.selection.mask->has_data() ? &*doc.selection.mask : nullptr;
    }
    // `mask_plane` is set together with `mask`, so testing it also covers the dereference below.
    if (p.mask_transform().layer == id && node->mask_plane) {
      transform_mask(*node->mask, node);
      touched();
    }
    // Last, because it bakes the content and masks prepared so far into one image and clears them
    // from the node.
    if (p.transform().layer == id && !skip_transform_) {
      transform_content(p.transform().matrix, node);
      touched();
    }
  }

  // `image` stretched over `rect` (cut to the document), bilinear unless nearest.
  bool stretch_image(const ArgbImage& image, const IRect& rect, bool nearest, ArgbImage* out) {
    // Only the visible part gets memory, so stretching to a huge rectangle costs no more than the
    // canvas.
    const IRect shown = intersect(rect, ctx.document_rect);
    if (image.empty() || !out->allocate(shown)) return false;
    // cairo draws straight on the two pixel vectors, without copies; the const_cast serves its C
    // interface, and the source is only read. Rows are packed, and four bytes a pixel is the
    // stride cairo expects for ARGB32.
    const svgscene::cairo::Surface src(cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(const_cast<Argb32*>(image.pixels.data())), CAIRO_FORMAT_ARGB32,
        image.rect.width(), image.rect.height(), image.rect.width() * 4));
    const svgscene::cairo::Surface dst(cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(out->pixels.data()), CAIRO_FORMAT_ARGB32, shown.width(), shown.height(),
        shown.width() * 4));
    const svgscene::cairo::Context context(cairo_create(dst.get()));
    cairo_t* cr = context.get();
    // Puts the full rectangle's corner in place relative to the visible part: with rect.left = -30
    // and shown.left = 0 the shift is -30, and the first 30 columns fall off the surface.
    cairo_translate(cr, rect.left - shown.left, rect.top - shown.top);
    cairo_scale(cr, static_cast<double>(rect.width()) / image.rect.width(),
                static_cast<double>(rect.height()) / image.rect.height());
    cairo_set_source_surface(cr, src.get(), 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), nearest ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_BILINEAR);
    // Bilinear sampling at the border repeats the edge pixels instead of mixing in transparency,
    // which would leave a faint rim.
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_rectangle(cr, 0, 0, image.rect.width(), image.rect.height());
    cairo_fill(cr);
    return cairo_status(cr) == CAIRO_STATUS_SUCCESS;
  }

  // Grows a rectangle by `m` on each side. The sums run in 64 bits and are clamped, so an edge
  // near INT32_MAX stops there instead of overflowing.
  static IRect outset(const IRect& r, std::int32_t m) {
    const auto grow = [](std::int32_t v, std::int64_t d) {
      return static_cast<std::int32_t>(std::clamp<std::int64_t>(v + d, INT32_MIN, INT32_MAX));
    };
    return {grow(r.top, -m), grow(r.left, -m), grow(r.bottom, m), grow(r.right, m)};
  }

  // The node's own pixels (no masks) over its image rectangle cut to the document.
  bool copy_content(const PlanNode& node, ArgbImage* out) {
    const IRect r = intersect(node.image_rect, ctx.document_rect);
    if ((!node.pixels && !node.planes) || !out->allocate(r)) return false;
    platform::parallel_for(r.top, r.bottom, [&](int first, int last) {
      for (std::int32_t y = first; y < last; ++y) {
        Argb32* row = out->row(y - r.top);
        // The target row doubles as the conversion buffer: planes convert right into it, and a
        // copy is needed only when content_row returns a pointer to pixels elsewhere.
        const Argb32* p = content_row(node, y, r.left, r.right, row);
        if (p != row) std::copy_n(p, r.width(), row);
      }
    }, 8);
    return true;
  }

  void masked_alpha(const PlanNode& node, AlphaImage* out) { masked_node_alpha(node, ctx.document_rect, out); }

  // The layer's raster mask under its free transform, as a mask over the
  // layer's image rectangle with nothing outside it.
  void transform_mask(const LayerMask& mask, PlanNode* node) {
    const IRect area = intersect(unite(node->image_rect, node->bounds), ctx.document_rect);
    auto values = std::make_shared<std::vector<std::uint8_t>>();
    // When no transformed values can be made, the node keeps its original mask.
    if (area.empty() || !free_transformed_mask(mask, c.previews_.mask_transform(), area, values.get())) return;
    // `mask_override` owns the values that `mask_plane` points to, so both must be set and cleared
    // together.
    node->mask_override = values;
    node->mask_plane = values->data();
    node->mask_stride = static_cast<std::size_t>(area.width());
    node->mask_bounds = area;
    node->mask_default = 0;
  }

  // The masked content moved by `matrix` into a new image over its
  // transformed bounds (cut to the document); the masks travel with it.
  void transform_content(const cairo_matrix_t& matrix, PlanNode* node) {
    ArgbImage content;
    // A shape fill reaches beyond the image, so its bounds join the area to be moved.
    const IRect source = intersect(unite(node->image_rect, node->fill ? node->bounds : IRect{}), ctx.document_rect);
    if (source.empty() || !content.allocate(source)) return;
    AlphaImage alpha;
    alpha.rect = source;
    alpha.a.assign(static_cast<std::size_t>(source.width()) * source.height(), 0);
    // Gathers fill, content and mask coverage into one alpha plane before the node's mask fields
    // are cleared below.
    masked_alpha(*node, &alpha);
    // The content's columns of the rows it covers.
    const std::int32_t il = std::max(source.left, node->image_rect.left);
    const std::int32_t ir = std::min(source.right, node->image_rect.right);
    std::vector<Argb32> converted(static_cast<std::size_t>(std::max(0, ir - il)));
    for (std::int32_t y = source.top; y < source.bottom; ++y) {
      Argb32* row = content.row(y - source.top);
      const Argb32* pixels = il < ir && y >= node->image_rect.top && y < node->image_rect.bottom
                                 ? content_row(*node, y, il, ir, converted.data())
                                 : nullptr;
      for (std::int32_t x = source.left; x < source.right; ++x) {
        Argb32 v = node->fill ? node->fill_color : 0u;
        // Content goes over the fill colour one pixel at a time, at full strength and without a
        // mask; the masks enter through the alpha that follows.
        if (pixels && x >= il && x < ir) blend_span(kBlendNormal, &pixels[x - il], nullptr, 1.0f, nullptr, &v, 1);
        // Scale the colour to the masked alpha.
        const std::uint32_t a = argb_alpha(v), m = alpha.row(y - source.top)[x - source.left];
        // Colours are premultiplied, so they scale with the alpha: red 100 at alpha 200 becomes 25
        // when the masked alpha is 50. Capping at `m` keeps a channel from exceeding its alpha,
        // and the test for 0 avoids a division by zero.
        row[x - source.left] = a == 0 ? 0u
                                      : make_argb(m, std::min(m, argb_red(v) * m / a), std::min(m, argb_green(v) * m / a),
                                                  std::min(m, argb_blue(v) * m / a));
      }
    }
    double x0 = source.left, y0 = source.top, x1 = source.right, y1 = source.bottom;
    // All four corners are needed, for a rotation can put any of them at an extreme. A quarter
    // turn x' = -y, y' = x takes columns 0 to 10 and rows 0 to 20 to columns -20 to 0 and rows 0
    // to 10.
    double xs[4] = {x0, x1, x1, x0}, ys[4] = {y0, y0, y1, y1};
    double minx = 1e300, miny = 1e300, maxx = -1e300, maxy = -1e300;
    for (int k = 0; k < 4; ++k) {
      cairo_matrix_transform_point(&matrix, &xs[k], &ys[k]);
      minx = std::min(minx, xs[k]);
      maxx = std::max(maxx, xs[k]);
      miny = std::min(miny, ys[k]);
      maxy = std::max(maxy, ys[k]);
    }
    // Catches a matrix that flattens the content, such as a zero scale, and values that are
    // infinite or not numbers. If every corner is NaN, std::min and std::max keep their starting
    // values and the negated comparison is true. Empty bounds then make plan_node return false.
    if (!(minx < maxx) || !(miny < maxy) || !std::isfinite(minx + maxx + miny + maxy)) {
      node->bounds = {};
      return;
    }
    // Rounds outwards so partly covered edge pixels stay: 10.3 to 20.2 becomes 10 to 21. Clamping
    // comes before the cast because converting a double outside the int32 range is undefined.
    const IRect moved = intersect({static_cast<std::int32_t>(std::clamp(std::floor(miny), -1e9, 1e9)),
                                   static_cast<std::int32_t>(std::clamp(std::floor(minx), -1e9, 1e9)),
                                   static_cast<std::int32_t>(std::clamp(std::ceil(maxy), -1e9, 1e9)),
                                   static_cast<std::int32_t>(std::clamp(std::ceil(maxx), -1e9, 1e9))},
                                  ctx.document_rect);
    auto image = std::make_shared<ArgbImage>();
    if (moved.empty() || !image->allocate(moved)) {
      node->bounds = {};
      return;
    }
    {
      const svgscene::cairo::Surface src(cairo_image_surface_create_for_data(
          reinterpret_cast<unsigned char*>(content.pixels.data()), CAIRO_FORMAT_ARGB32, source.width(),
          source.height(), source.width() * 4));
      const svgscene::cairo::Surface dst(cairo_image_surface_create_for_data(
          reinterpret_cast<unsigned char*>(image->pixels.data()), CAIRO_FORMAT_ARGB32, moved.width(),
          moved.height(), moved.width() * 4));
      const svgscene::cairo::Context context(cairo_create(dst.get()));
      cairo_t* cr = context.get();
      // The matrix works in document coordinates, so the shift to the new image is set first and
      // acts last. With a move by 30 and moved.left = 40, document column 15 goes to 45 and lands
      // in column 5 of the image.
      cairo_translate(cr, -moved.left, -moved.top);
      cairo_transform(cr, &matrix);
      cairo_set_source_surface(cr, src.get(), source.left, source.top);
      cairo_pattern_set_filter(cairo_get_source(cr),
                               c.nearest_sampling_ ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_BILINEAR);
      node->preview_nearest = c.nearest_sampling_;
      cairo_paint(cr);
    }
    // From here the node is a plain image at its new place. Masks, corners and fill are already in
    // its pixels; left set, they would apply a second time.
    node->owned = image;
    node->pixels = image->pixels.data();
    node->pixel_stride = static_cast<std::size_t>(moved.width());
    node->planes = nullptr;
    node->image_rect = moved;
    node->bounds = moved;
    node->fill = false;
    node->mask = nullptr;
    node->mask_plane = nullptr;
    node->mask_override = nullptr;
    node->vector_mask = nullptr;
    node->corner = nullptr;
  }

  // The layer style passes of a pixel layer, rendered again only when the
  // content, masks, effects or order changed.
  void apply_styles(const Layer& layer, RasterCompositor::LayerRecord& record, PlanNode* node) {
    // Without effects the kept render is let go, so nothing out of date is found when effects come
    // back.
    if (!has_style_effects(layer)) {
      record.styles = nullptr;
      record.styles_valid = false;
      record.styles_reach = 0;
      return;
    }
    const std::int32_t margin = layer_style_margin(layer);
    const IRect content = intersect(node->bounds, ctx.document_rect);
    if (content.empty()) return;
    RasterCompositor::LayerRecord::StyleKey key;
    key.content_serial = record.content_serial;
    // The pixel pointer alone cannot tell two transformed images apart, since a new allocation may
    // reuse an old address. The preview serial makes the key differ.
    key.transform_serial = c.previews_.transform().layer == layer.id ? c.previews_.serial() : 0;
    key.pixels = node->pixels;
    key.planes = node->planes;
    key.image_rect = node->image_rect;
    // Past the canvas nothing shows and the source is transparent: one
    // pixel of it is all the graphs need to see an edge there.
    key.rect = intersect(outset(content, margin), outset(ctx.document_rect, 1));
    key.mask_bounds = node->mask_bounds;
    key.mask_plane = node->mask_plane;
    key.mask_default = node->mask_default;
    key.vector_mask = node->vector_mask;
    key.corner = node->corner;
    key.fill = node->fill;
    key.fill_color = node->fill_color;
    key.effects = layer_effects_of(layer);
    key.order = layer.order;
    // The new key with the old content serial. If it equals the kept key, nothing but the pixels
    // changed, and the recorded dirty rectangles tell update_styles where.
    RasterCompositor::LayerRecord::StyleKey unchanged = key;
    unchanged.content_serial = record.styles_key.content_serial;
    const bool fresh = record.styles_valid && record.styles_key == key;
    // Returning here leaves the stored key and the dirty rectangles alone, so a later plan that
    // does not defer can still patch the kept render.
    if (!fresh && c.defer_styles_) {
      // Rendered when the layer is drawn and let go after; the kept render
      // stays as it was for the frames.
      node->styles = nullptr;
      node->deferred_styles = &layer;
      node->deferred_styles_rect = key.rect;
      node->bounds = intersect(outset(content, margin), ctx.document_rect);
      return;
    }
    // The conditions run from cheap to costly, and update_styles comes last because it changes the
    // render. When it returns false a complete render replaces the object, including anything
    // patched before it gave up.
    if (!fresh && !(record.styles_valid && !record.styles_dirty_all && record.styles_key == unchanged &&
                    update_styles(layer, record, *node))) {
      AlphaImage source;
      source.rect = key.rect;
      try {
        source.a.assign(static_cast<std::size_t>(key.rect.width()) * static_cast<std::size_t>(key.rect.height()), 0);
      } catch (const std::bad_alloc&) {
        record.styles = nullptr;
        record.styles_valid = false;
        return;  // the layer draws without its effects
      }
      masked_alpha(*node, &source);
      // A new object is made rather than the old one overwritten, so a plan that still shares the
      // previous render keeps it whole.
      record.styles = std::make_shared<LayerStyleRender>(render_layer_styles(layer, source, node->image_rect));
      record.styles_valid = true;
      record.styles_serial = ++c.drawable_serial_;
    }
    // Key and dirty list move together: from now on, changes are collected against the render just
    // made or patched.
    record.styles_key = std::move(key);
    record.styles_dirty.clear();
    record.styles_dirty_all = false;
    record.styles_reach = std::max(margin, layer_style_reach(layer));
    node->styles = record.styles;
    node->styles_serial = record.styles_serial;
    node->bounds = intersect(outset(content, margin), ctx.document_rect);
  }

  // Brings the kept render up to date around the pixel changes since it was
  // made: each change's reach is rendered again from a source that reaches as
  // far again, and copied in. The render stays the same object, so frames
  // see no new drawable; the change's own damage covers the reach. False when
  // a full render is cheaper or the passes do not line up.
  bool update_styles(const Layer& layer, RasterCompositor::LayerRecord& record, const PlanNode& node) {
    const std::int32_t reach = layer_style_reach(layer);
    const IRect& whole = record.styles_key.rect;
    std::vector<IRect> areas;
    std::int64_t area = 0;
    for (const IRect& dirty : record.styles_dirty) {
      // With a reach of 20, a change in columns 100 to 110 affects 80 to 130, and rendering that
      // correctly takes a source of 60 to 150. Both are cut to the render's own rectangle.
      const IRect update = intersect(outset(dirty, reach), whole);
      if (update.empty()) continue;
      areas.push_back(update);
      area += static_cast<std::int64_t>(update.width()) * update.height();
    }
    // Past half of the whole area, patching gives way to a full render. Overlapping areas count
    // more than once, which only brings the full render sooner.
    if (area * 2 > static_cast<std::int64_t>(whole.width()) * whole.height()) return false;
    LayerStyleRender& render = *record.styles;
    for (const IRect& update : areas) {
      AlphaImage source;
      source.rect = intersect(outset(update, reach), whole);
      source.a.assign(static_cast<std::size_t>(source.rect.width()) * source.rect.height(), 0);
      masked_alpha(node, &source);
      LayerStyleRender part = render_layer_styles(layer, source, node.image_rect);
      // Passes are matched by position, so differing counts leave nothing to pair up.
      if (part.below.size() != render.below.size() || part.above.size() != render.above.size()) return false;
      const auto copy_in = [&](const std::vector<EffectPass>& from, std::vector<EffectPass>& to) {
        for (std::size_t i = 0; i < from.size(); ++i) {
          const AlphaImage& f = from[i].coverage;
          AlphaImage& t = to[i].coverage;
          for (std::int32_t y = update.top; y < update.bottom; ++y) {
            // The partial and the kept coverage each have a rectangle of their own, so the same
            // document pixel needs a separate offset into each.
            std::copy_n(f.row(y - f.rect.top) + (update.left - f.rect.left), update.width(),
                        t.row(y - t.rect.top) + (update.left - t.rect.left));
          }
        }
      };
      copy_in(part.below, render.below);
      copy_in(part.above, render.above);
    }
    return true;
  }

  bool plan_smart_object(const Layer& layer, RasterCompositor::LayerRecord& record,
                         PlanNode* node) {
    const DivuzDocument& doc = c_document();
    // The source is compared by address and size, which costs the same however large the embedded
    // file is. A layer that is not a SmartObjectLayer is rendered again when the generation
    // changes.
    const auto* smart = dynamic_cast<const SmartObjectLayer*>(&layer);
    const bool same_source =
        smart ? record.smart_placement == smart->placement_matrix &&
                    record.smart_placement_bounds == smart->placement_bounds &&
                    record.smart_source == smart->source_bytes.data() &&
                    record.smart_source_size == smart->source_bytes.size()
              : record.smart_generation == c.generation_;
    const bool fresh = record.smart_valid && same_source && record.smart_dpi == doc.dpi &&
                       record.smart_doc_width == doc.width && record.smart_doc_height == doc.height;
    if (!fresh) {
      record.drawable_serial = ++c.drawable_serial_;
      std::vector<std::uint8_t> rgba;
      IRect out;
      // Stays false until rasterize succeeds, so a failure is tried again in the next plan instead
      // of being cached.
      record.smart_valid = false;
      if (!smart_object::rasterize(layer, doc.dpi, ctx.document_rect, &rgba, &out)) return false;
      record.smart_valid = true;
      record.smart_generation = c.generation_;
      record.smart_dpi = doc.dpi;
      record.smart_doc_width = doc.width;
      record.smart_doc_height = doc.height;
      if (smart) {
        record.smart_placement = smart->placement_matrix;
        record.smart_placement_bounds = smart->placement_bounds;
        record.smart_source = smart->source_bytes.data();
        record.smart_source_size = smart->source_bytes.size();
      }
      record.smart_rect = out;
      record.smart_pixels.clear();
      const std::size_t count = static_cast<std::size_t>(std::max(0, out.width())) *
                                static_cast<std::size_t>(std::max(0, out.height()));
      // A buffer too short for its rectangle leaves the pixel list empty, and the layer is then
      // not drawn.
      if (!out.empty() && rgba.size() >= count * 4) {
        record.smart_pixels.resize(count);
        for (std::size_t i = 0; i < count; ++i) {
          const std::uint8_t* p = &rgba[i * 4];
          // No channel may exceed alpha in premultiplied colour: a red of 200 at alpha 128 is
          // stored as 128.
          record.smart_pixels[i] = make_argb(p[3], std::min(p[0], p[3]), std::min(p[1], p[3]),
                                             std::min(p[2], p[3]));
        }
      }
    }
    if (record.smart_pixels.empty()) return false;
    // The pixels stay in the record, so the pointer holds until the smart object is rasterised
    // again.
    node->pixels = record.smart_pixels.data();
    node->pixel_stride = static_cast<std::size_t>(record.smart_rect.width());
    node->image_rect = record.smart_rect;
    node->bounds = intersect(record.smart_rect, ctx.document_rect);
    return true;
  }

  cairo_surface_t* vector_mask_of(const Layer& layer, RasterCompositor::LayerRecord& record) {
    if (!layer.vectorMaskPathId || layer.vectorMaskPathId->empty() || !layer.vectorMaskEnabled) {
      record.vector_mask.reset();
      record.vector_key.clear();
      return nullptr;
    }
    const DivuzDocument& doc = c_document();
    // The key joins the text of the paths, the path's id and the canvas size; the zero bytes keep
    // one part from running into the next. A change in any of them draws the mask again.
    std::string key = doc.paths_svg;
    key += '\0';
    key += *layer.vectorMaskPathId;
    key += '\0';
    key += std::to_string(doc.width) + "x" + std::to_string(doc.height);
    if (key != record.vector_key) {
      record.drawable_serial = ++c.drawable_serial_;
      record.vector_key = std::move(key);
      record.vector_mask.reset();
      // A path that is not found is remembered with its key, so later frames return null without
      // asking the hook again.
      record.vector_found = false;
      VectorMaskPathFn fn;
      {
        std::lock_guard<std::mutex> lock(compositor_hooks().mutex);
        fn = compositor_hooks().vector_mask;
      }
      svgscene::cairo::Surface s = fn ? svgscene::cairo::image_surface(CAIRO_FORMAT_A8, doc.width, doc.height) : nullptr;
      if (s) {
        {
          // The inner block ends the context before the flush, which must come before the bytes of
          // the surface are read directly.
          const svgscene::cairo::Context cr(cairo_create(s.get()));
          if (fn(doc.paths_svg, *layer.vectorMaskPathId, cr.get())) {
            cairo_set_source_rgba(cr.get(), 0, 0, 0, 1);
            cairo_fill(cr.get());
            record.vector_found = true;
          }
        }
        cairo_surface_flush(s.get());
        if (record.vector_found) record.vector_mask = std::move(s);
      }
    }
    return record.vector_found ? record.vector_mask.get() : nullptr;
  }

  static svgscene::cairo::Surface round_rect_coverage(std::int32_t width, std::int32_t height, float r) {
    svgscene::cairo::Surface s = svgscene::cairo::image_surface(CAIRO_FORMAT_A8, width, height);
    if (!s) return s;
    {
      const svgscene::cairo::Context context(cairo_create(s.get()));
      cairo_t* cr = context.get();
      const double w = width, h = height;
      // Starts at the top right corner and goes clockwise, as angles grow downwards in cairo. Each
      // arc is joined to the previous one by a straight line, which makes the sides. The radius
      // must be at most half the shorter side, as corner_coverage ensures.
      cairo_new_sub_path(cr);
      cairo_arc(cr, w - r, r, r, -M_PI / 2, 0);
      cairo_arc(cr, w - r, h - r, r, 0, M_PI / 2);
      cairo_arc(cr, r, h - r, r, M_PI / 2, M_PI);
      cairo_arc(cr, r, r, r, M_PI, 3 * M_PI / 2);
      cairo_close_path(cr);
      cairo_set_source_rgba(cr, 0, 0, 0, 1);
      cairo_fill(cr);
    }
    cairo_surface_flush(s.get());
    return s;
  }

  // The colour planes of the document's layers (Multichannel: those of its
  // first pixel layer).
  std::size_t colour_plane_count() const {
    const std::int32_t n = mode_plane_count(ctx.document.mode);
    // Other modes have a fixed number of colour planes. Multichannel is searched depth first from
    // the bottom, and 0 means that no pixel layer has planes.
    if (n > 0 && ctx.document.mode != Mode::Multichannel) return static_cast<std::size_t>(n);
    std::size_t found = 0;
    // A std::function, because the lambda must call itself for groups. Returning true stops the
    // search at each level.
    const std::function<bool(const LayerList&)> walk = [&](const LayerList& list) {
      for (const auto& owned : list) {
        if (owned->is_pixel() && !static_cast<const PixelLayer&>(*owned).planes.empty()) {
          found = static_cast<const PixelLayer&>(*owned).planes.size();
          return true;
        }
        if (owned->is_group() && walk(static_cast<const GroupLayer&>(*owned).children)) return true;
      }
      return false;
    };
    walk(ctx.document.layers.roots);
    return found;
  }

  // An adjustment drawn on the document's channels over what this buffer
  // holds so far; false where the plain composite would refuse the layers
  // under it.
  bool on_channels(const PlanesFilterRef& filter, PlanNode* node) {
    const std::size_t plane_count = colour_plane_count();
    if (plane_count == 0) return false;
    // An empty backdrop passes unchecked, as there are no layers under the adjustment to refuse.
    if (!backdrop_.empty() &&
        !layer_ops::composite_would_draw(ctx.document, backdrop_, ctx.document_rect, plane_count))
      return false;
    const DivuzDocument& doc = c_document();
    node->planes_filter = filter;
    node->backdrop_document = &doc;
    // A copy, since `backdrop_` goes on growing and being restored as the plan proceeds.
    node->backdrop_ids = backdrop_;
    node->backdrop_planes = plane_count;
    node->planes_format = {doc.mode, &doc.color_table, c.channel_mask_, c.colour_.cmyk_profile()};
    return true;
  }

  const DivuzDocument& c_document() const { return ctx.document; }

  // Set just around the planning of an unmoved original. It turns off the transform and blend
  // previews; the other previews still apply.
  bool skip_transform_ = false;
  // The layers drawn so far into the buffer being planned, bottom first, and
  // whether the next list planned draws into a buffer of its own.
  std::vector<std::uint64_t> backdrop_;
  bool isolate_list_ = false;
};

// Does for one node what apply_styles put off, from the same alpha and rectangle, so the result
// matches a planned render. It writes to the node alone and leaves the layer's record untouched.
// The layer and the masks the node points to must still be there.
void render_deferred_styles(PlanNode& node, const IRect& document_rect) {
  if (!node.deferred_styles) return;
  AlphaImage source;
  source.rect = node.deferred_styles_rect;
  try {
    source.a.assign(static_cast<std::size_t>(source.rect.width()) * static_cast<std::size_t>(source.rect.height()), 0);
  } catch (const std::bad_alloc&) {
    return;  // the layer draws without its effects, as a planned frame would
  }
  masked_node_alpha(node, document_rect, &source);
  node.styles = std::make_shared<LayerStyleRender>(render_layer_styles(*node.deferred_styles, source, node.image_rect));
}

// Nodes hold bare pointers into the document and the layer records, so the plan must be used
// before either changes.
std::vector<PlanItem> RasterCompositor::plan_frame(const DivuzDocument& document) {
  CompositeRun run{*this, {document, {0, 0, document.height, document.width}}};
  std::vector<PlanItem> plan;
  // Solo plans one layer by itself, even when it is hidden, without the layers clipped to it or
  // the rest of the tree. An id that is not in the document gives an empty plan.
  if (solo_layer_) {
    if (const Layer* layer = document.layers.find(solo_layer_)) {
      PlanItem item;
      if (run.plan_node(*layer, &item.base)) {
        // There is no base in a solo plan, so a clipped layer has to draw as an ordinary one.
        item.base.clipped = false;
        plan.push_back(std::move(item));
      }
    }
  } else {
    plan = run.plan_list(document.layers.roots);
  }
  return plan;
}

}  // namespace photodoc
