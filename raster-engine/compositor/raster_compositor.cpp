// The compositor's lifecycle, change refresh, frame and plan of the layer tree.

#include "raster-engine/compositor/raster_compositor.h"

#include <lcms2.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <mutex>

#include "platform/worker_pool.h"
#include "raster-engine/compositor/compositor_records.h"
#include "raster-engine/compositor/rect_intersect.h"
#include "raster-engine/document/adjustment_layer.h"
#include "raster-engine/document/group_layer.h"
#include "raster-engine/document/smart_object_layer.h"

namespace photodoc {

namespace {

constexpr std::int32_t kBandRows = 16;

struct Hooks {
  std::mutex mutex;
  AdjustmentFilterBuilder adjustment;
  smart_object::Rasterizer rasterizer;
  VectorMaskPathFn vector_mask;
};

Hooks& hooks() {
  static Hooks h;
  return h;
}

cairo_surface_t* new_surface(cairo_format_t format, std::int32_t width, std::int32_t height) {
  cairo_surface_t* s = cairo_image_surface_create(format, width, height);
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return nullptr;
  }
  return s;
}

// The rounded mean of four pixels, channel by channel: two channels at a time
// in the 16-bit halves of a word (four bytes sum to at most 1020).
inline Argb32 average4(Argb32 a, Argb32 b, Argb32 c, Argb32 d) {
  constexpr std::uint32_t kPairs = 0x00FF00FFu;
  const std::uint32_t even = (a & kPairs) + (b & kPairs) + (c & kPairs) + (d & kPairs);
  const std::uint32_t odd =
      ((a >> 8) & kPairs) + ((b >> 8) & kPairs) + ((c >> 8) & kPairs) + ((d >> 8) & kPairs);
  return (((even + 0x00020002u) >> 2) & kPairs) | ((((odd + 0x00020002u) >> 2) & kPairs) << 8);
}

// Everything the plan builder needs besides the compositor.
struct PlanContext {
  const DivuzDocument& document;
  IRect document_rect;
};

}  // namespace

void set_filter_effect_renderer(AdjustmentFilterBuilder builder) {
  std::lock_guard<std::mutex> lock(hooks().mutex);
  hooks().adjustment = std::move(builder);
}

void smart_object::set_rasterizer(Rasterizer rasterizer) {
  std::lock_guard<std::mutex> lock(hooks().mutex);
  hooks().rasterizer = std::move(rasterizer);
}

bool smart_object::rasterize(const Layer& smart_object, double dpi, const IRect& requested,
                             std::vector<std::uint8_t>* rgba, IRect* out_rect) {
  Rasterizer rasterizer;
  {
    std::lock_guard<std::mutex> lock(hooks().mutex);
    rasterizer = hooks().rasterizer;
  }
  return rasterizer && rasterizer(smart_object, dpi, 0, requested, rgba, out_rect);
}

void set_vector_mask_paths(VectorMaskPathFn fn) {
  std::lock_guard<std::mutex> lock(hooks().mutex);
  hooks().vector_mask = std::move(fn);
}

// Builds the frame's plan; runs on the calling thread before the bands.
struct CompositeRun {
  RasterCompositor& c;
  PlanContext ctx;

  std::vector<PlanItem> plan_list(const LayerList& list) {
    std::vector<PlanItem> items;
    const std::size_t n = list.size();
    std::size_t i = 0;
    while (i < n) {
      const Layer& layer = *list[i];
      std::size_t j = i + 1;
      while (j < n && list[j]->clipToBelow) ++j;
      if (!layer.visible) {
        const std::size_t next = layer.clipToBelow ? i + 1 : j;
        for (std::size_t k = i; k < next; ++k) add_adjustment_above(*list[k], &items);
        i = next;
        continue;
      }
      const bool is_base = j > i + 1 && !layer.clipToBelow;
      const std::size_t next = is_base ? j : i + 1;
      add_unmoved_original(layer, &items);
      PlanItem item;
      if (!plan_node(layer, &item.base)) {
        for (std::size_t k = i; k < next; ++k) add_adjustment_above(*list[k], &items);
        i = next;
        continue;
      }
      if (is_base) {
        for (std::size_t k = i + 1; k < j; ++k) {
          if (!list[k]->visible) continue;
          PlanNode node;
          if (!plan_node(*list[k], &node)) continue;
          const bool own_blend = node.mode != kBlendNormal && node.mode != kBlendPassThrough &&
                                 node.mode != kBlendDissolve;
          if (item.base.kind != kAdjustmentLayer && node.kind != kAdjustmentLayer && own_blend) {
            item.base_picture = true;
          }
          item.clipped.push_back(std::move(node));
        }
      }
      items.push_back(std::move(item));
      for (std::size_t k = i; k < next; ++k) add_adjustment_above(*list[k], &items);
      i = next;
    }
    return items;
  }

  // The adjustment-layer preview placed right above `layer`: everything the
  // list drew so far passes through its filter.
  void add_adjustment_above(const Layer& layer, std::vector<PlanItem>* items) {
    const PreviewSlots& p = c.previews_;
    if (!p.adjustment_preview_on || !p.adjustment_preview_above || p.adjustment_preview_layer != layer.id ||
        !p.adjustment_preview_filter) {
      return;
    }
    PlanItem item;
    item.base.layer_id = ~layer.id;
    item.base.kind = kAdjustmentLayer;
    item.base.filter = p.adjustment_preview_filter;
    item.base.bounds = ctx.document_rect;
    item.base.preview_serial = p.serial;
    items->push_back(std::move(item));
  }

  // Under a duplicating move, the layer first draws once where it is.
  void add_unmoved_original(const Layer& layer, std::vector<PlanItem>* items) {
    const PreviewSlots& p = c.previews_;
    if (!p.transform_keeps_original || p.transform_layer != layer.id) return;
    if (layer.kind() != kPixelLayer && layer.kind() != kSmartObjectLayer) return;
    PlanItem item;
    skip_transform_ = true;
    const bool planned = plan_node(layer, &item.base);
    skip_transform_ = false;
    if (planned) items->push_back(std::move(item));
  }

  // Converts the dirty tiles of every shown pixel layer before the plan reads
  // them, the tiles of all layers together.
  void flush_shown_layers(const LayerList& list) {
    std::vector<LayerSurface::SurfaceFlush> jobs;
    collect_flushes(list, &jobs);
    if (jobs.empty()) return;
    const DivuzDocument& doc = c_document();
    LayerSurface::flush_together(jobs.data(), jobs.size(), doc.mode, &doc.color_table,
                                 c.channel_mask_, c.cmyk_profile_.get());
    for (const LayerSurface::SurfaceFlush& job : jobs) {
      if (!job.ok) continue;
      c.stats_.layer_tiles_flushed += job.tiles;
      job.surface->flushed_generation = c.generation_;
    }
  }

  void collect_flushes(const LayerList& list, std::vector<LayerSurface::SurfaceFlush>* jobs) {
    for (const auto& owned : list) {
      const Layer& layer = *owned;
      if (!layer.visible) continue;
      if (layer.kind() == kGroupLayer) {
        collect_flushes(static_cast<const GroupLayer&>(layer).children, jobs);
        continue;
      }
      if (layer.kind() != kPixelLayer) continue;
      const auto& pixels = static_cast<const PixelLayer&>(layer);
      if (pixels.bounds.empty() || pixels.planes.empty()) continue;
      LayerSurface& surface = record_of(layer).colour;
      if (surface.ensure(pixels.bounds, false) && !surface.dirty.empty()) {
        jobs->push_back({&surface, &pixels});
      }
    }
  }

  RasterCompositor::LayerRecord& record_of(const Layer& layer) {
    auto& slot = c.layers_[layer.id];
    if (!slot) slot = std::make_unique<RasterCompositor::LayerRecord>();
    slot->last_frame = c.frame_;
    return *slot;
  }

  bool plan_node(const Layer& layer, PlanNode* node) {
    node->layer_id = layer.id;
    node->kind = layer.kind();
    const PreviewSlots& previews = c.previews_;
    const bool blend_preview = previews.blend_preview_layer == layer.id && !skip_transform_;
    const auto code = blend_preview ? previews.blend_preview_mode : static_cast<std::uint8_t>(layer.blend);
    node->mode = code < kBlendModeCount ? code : std::uint8_t{kBlendNormal};
    if (!blend_preview && layer.is_group() && static_cast<const GroupLayer&>(layer).passThrough) {
      node->mode = kBlendPassThrough;
    }
    if (blend_preview) node->preview_serial = previews.serial;
    node->opacity = static_cast<float>(layer.opacity) / 255.0f;
    node->clipped = layer.clipToBelow;
    node->blend_if = layer.blend_if;
    node->blend_if_on = layer.blend_if.active();

    if (layer.mask && layer.mask->enabled && layer.mask->plane.has_data() &&
        !layer.mask->bounds.empty() && layer.mask->plane.rows == layer.mask->bounds.height() &&
        layer.mask->plane.cols == layer.mask->bounds.width()) {
      node->mask = &*layer.mask;
      node->mask_bounds = layer.mask->bounds;
      node->mask_default = layer.mask->default_value;
      node->mask_plane = layer.mask->plane.row(0);
      node->mask_stride = static_cast<std::size_t>(layer.mask->plane.stride);
    }
    RasterCompositor::LayerRecord& record = record_of(layer);
    node->vector_mask = vector_mask_of(layer, record);

    switch (layer.kind()) {
      case kPixelLayer:
        if (!plan_pixels(static_cast<const PixelLayer&>(layer), record, node)) return false;
        break;
      case kGroupLayer: {
        const auto& group = static_cast<const GroupLayer&>(layer);
        node->children = plan_list(group.children);
        if (node->children.empty()) return false;
        IRect bounds;
        for (const PlanItem& item : node->children) bounds = unite(bounds, item.base.bounds);
        node->bounds = intersect(bounds.empty() ? ctx.document_rect : bounds, ctx.document_rect);
        node->children_direct = node->mode == kBlendPassThrough && layer.opacity == 255 &&
                                !node->mask && !node->vector_mask;
        if (node->mode == kBlendPassThrough) node->mode = kBlendNormal;
        break;
      }
      case kAdjustmentLayer: {
        const auto* adjustment = dynamic_cast<const AdjustmentLayer*>(&layer);
        const bool stale = adjustment ? !record.adjustment_built ||
                                            record.adjustment_kind != adjustment->adjustment_kind ||
                                            record.adjustment_params != adjustment->params
                                      : record.adjustment_generation != c.generation_;
        if (stale) {
          AdjustmentFilterBuilder builder;
          {
            std::lock_guard<std::mutex> lock(hooks().mutex);
            builder = hooks().adjustment;
          }
          record.adjustment_filter = builder ? builder(layer) : nullptr;
          record.adjustment_generation = c.generation_;
          record.adjustment_built = true;
          if (adjustment) {
            record.adjustment_kind = adjustment->adjustment_kind;
            record.adjustment_params = adjustment->params;
          }
        }
        node->filter = record.adjustment_filter;
        if (previews.adjustment_preview_on && !previews.adjustment_preview_above &&
            previews.adjustment_preview_layer == layer.id) {
          node->filter = previews.adjustment_preview_filter;
          node->preview_serial = previews.serial;
        }
        if (!node->filter) return false;
        node->bounds = ctx.document_rect;
        break;
      }
      case kSmartObjectLayer:
        if (!plan_smart_object(layer, record, node)) return false;
        if (previews.transform_layer == layer.id && !skip_transform_) {
          transform_content(previews.transform_matrix, node);
          node->preview_serial = previews.serial;
        }
        break;
      default:
        return false;
    }
    if (node->mask_plane && node->mask_default == 0) {
      node->bounds = intersect(node->bounds, node->mask_bounds);
    }
    if (layer.kind() == kPixelLayer) apply_styles(layer, record, node);
    node->drawable_serial = record.drawable_serial;
    return !node->bounds.empty();
  }

  bool plan_pixels(const PixelLayer& layer, RasterCompositor::LayerRecord& record, PlanNode* node) {
    if (layer.bounds.empty() || layer.planes.empty()) return false;
    const PreviewSlots& p = c.previews_;
    if (!(p.substitute_image && p.substitute_layer == layer.id && !p.substitute_rect.empty())) {
      // A substituted layer (a thumbnail) never needs its own pixels converted.
      LayerSurface& surface = record.colour;
      if (!surface.ensure(layer.bounds, false)) return false;
      const std::size_t tiles = surface.dirty.size();
      if (!surface.flush(layer, c_document().mode, &c_document().color_table, c.channel_mask_,
                         c.cmyk_profile_.get())) {
        return false;
      }
      c.stats_.layer_tiles_flushed += tiles;
      surface.flushed_generation = c.generation_;
      node->pixels = surface.argb_row(0);
      node->pixel_stride = static_cast<std::size_t>(cairo_image_surface_get_stride(surface.surface)) / 4;
    }
    node->image_rect = layer.bounds;
    IRect bounds = layer.bounds;
    if (layer.shapeFill) {
      node->fill = true;
      node->fill_color = 0xFF000000u | (*layer.shapeFill & 0xFFFFFFu);
      bounds = ctx.document_rect;
    }
    if (layer.cornerRadius.on) {
      const float half = 0.5f * static_cast<float>(std::min(bounds.width(), bounds.height()));
      const float r = std::max(0.0f, std::min(layer.cornerRadius.radius, half));
      if (r > 0.0f) {
        if (!(record.corner_rect == bounds) || record.corner_radius != r || !record.corner.surface) {
          record.corner.reset(round_rect_coverage(bounds.width(), bounds.height(), r));
          record.corner_rect = bounds;
          record.corner_radius = r;
          record.drawable_serial = ++c.drawable_serial_;
        }
        node->corner = record.corner.surface;
        node->corner_rect = bounds;
      }
    }
    node->bounds = intersect(bounds, ctx.document_rect);
    apply_pixel_previews(layer, node);
    return !node->bounds.empty();
  }

  // The previews of a pixel layer: substitute, planes, colour filter, filter
  // program, mask free transform and transform, in the order drawing meets them.
  void apply_pixel_previews(const PixelLayer& layer, PlanNode* node) {
    const PreviewSlots& p = c.previews_;
    const DivuzDocument& doc = c_document();
    const std::uint64_t id = layer.id;
    const bool selection = !doc.selection.bounds.empty();
    const auto touched = [&] { node->preview_serial = p.serial; };
    if (p.substitute_image && p.substitute_layer == id && !p.substitute_rect.empty()) {
      auto image = std::make_shared<ArgbImage>();
      if (stretch_image(*p.substitute_image, p.substitute_rect, false, image.get())) {
        node->owned = image;
        node->pixels = image->pixels.data();
        node->pixel_stride = static_cast<std::size_t>(image->rect.width());
        node->image_rect = image->rect;
        node->bounds = intersect(unite(node->bounds, image->rect), ctx.document_rect);
        touched();
      }
    } else if (p.filter_preview_layer == id && p.filter_preview.has_filter()) {
      ArgbImage input;
      auto output = std::make_shared<ArgbImage>();
      if (copy_content(*node, &input) && p.filter_preview.image_filter->apply(input, output.get()) &&
          !output->empty()) {
        node->filtered = output;
        node->filtered_in_selection = p.filter_preview_in_selection && selection;
        if (!node->filtered_in_selection) {
          IRect reach = output->rect;
          if (p.filter_preview.outset > 0) reach = outset(reach, p.filter_preview.outset);
          node->bounds = intersect(unite(node->bounds, reach), ctx.document_rect);
        }
        touched();
      }
    }
    if (p.preview_target == id && p.preview_image && !p.preview_rect.empty()) {
      node->preview_image = p.preview_image;
      node->preview_rect = p.preview_rect;
      node->preview_nearest = c.nearest_sampling_;
      node->bounds = intersect(unite(node->bounds, p.preview_rect), ctx.document_rect);
      touched();
    }
    if (p.preview_target == id && p.preview_filter) {
      node->content_filter = p.preview_filter;
      node->content_filter_in_selection = p.preview_in_selection && selection;
      touched();
    }
    if (node->content_filter_in_selection || node->filtered_in_selection) {
      node->selection_bounds = doc.selection.bounds;
      node->selection_plane = doc.selection.mask && doc.selection.mask->has_data() ? &*doc.selection.mask : nullptr;
    }
    if (p.mask_transform_layer == id && node->mask_plane) {
      transform_mask(*node->mask, node);
      touched();
    }
    if (p.transform_layer == id && !skip_transform_) {
      transform_content(p.transform_matrix, node);
      touched();
    }
  }

  // `image` stretched over `rect` (cut to the document), bilinear unless nearest.
  bool stretch_image(const ArgbImage& image, const IRect& rect, bool nearest, ArgbImage* out) {
    const IRect shown = intersect(rect, ctx.document_rect);
    if (image.empty() || !out->allocate(shown)) return false;
    cairo_surface_t* src = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(const_cast<Argb32*>(image.pixels.data())), CAIRO_FORMAT_ARGB32,
        image.rect.width(), image.rect.height(), image.rect.width() * 4);
    cairo_surface_t* dst = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(out->pixels.data()),
                                                               CAIRO_FORMAT_ARGB32, shown.width(), shown.height(),
                                                               shown.width() * 4);
    cairo_t* cr = cairo_create(dst);
    cairo_translate(cr, rect.left - shown.left, rect.top - shown.top);
    cairo_scale(cr, static_cast<double>(rect.width()) / image.rect.width(),
                static_cast<double>(rect.height()) / image.rect.height());
    cairo_set_source_surface(cr, src, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), nearest ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_BILINEAR);
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_rectangle(cr, 0, 0, image.rect.width(), image.rect.height());
    cairo_fill(cr);
    const bool ok = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    cairo_destroy(cr);
    cairo_surface_destroy(dst);
    cairo_surface_destroy(src);
    return ok;
  }

  static IRect outset(const IRect& r, std::int32_t m) {
    const auto grow = [](std::int32_t v, std::int64_t d) {
      return static_cast<std::int32_t>(std::clamp<std::int64_t>(v + d, INT32_MIN, INT32_MAX));
    };
    return {grow(r.top, -m), grow(r.left, -m), grow(r.bottom, m), grow(r.right, m)};
  }

  // The node's own pixels (no masks) over its image rectangle cut to the document.
  bool copy_content(const PlanNode& node, ArgbImage* out) {
    const IRect r = intersect(node.image_rect, ctx.document_rect);
    if (!node.pixels || !out->allocate(r)) return false;
    for (std::int32_t y = r.top; y < r.bottom; ++y) {
      std::copy_n(node.pixels + static_cast<std::size_t>(y - node.image_rect.top) * node.pixel_stride +
                      (r.left - node.image_rect.left),
                  r.width(), out->row(y - r.top));
    }
    return true;
  }

  // The alpha of the node's content with its masks applied, over `rect`
  // (transparent outside the document).
  void masked_alpha(const PlanNode& node, AlphaImage* out) {
    const IRect inner = intersect(out->rect, ctx.document_rect);
    platform::parallel_for(inner.top, inner.bottom, [&](int first, int last) {
      std::vector<std::uint8_t> cov(static_cast<std::size_t>(inner.width()));
      for (std::int32_t y = first; y < last; ++y) {
        std::uint8_t* row = out->row(y - out->rect.top) + (inner.left - out->rect.left);
        for (std::int32_t x = inner.left; x < inner.right; ++x) {
          std::uint32_t a = 0;
          if (node.fill) {
            a = node.vector_mask ? cairo_image_surface_get_data(node.vector_mask)
                                       [static_cast<std::size_t>(y) * cairo_image_surface_get_stride(node.vector_mask) + x]
                                 : 255u;
          }
          if (node.pixels && y >= node.image_rect.top && y < node.image_rect.bottom && x >= node.image_rect.left &&
              x < node.image_rect.right) {
            const std::uint32_t ia = argb_alpha(
                node.pixels[static_cast<std::size_t>(y - node.image_rect.top) * node.pixel_stride + (x - node.image_rect.left)]);
            a = ia + div255(a * (255 - ia));
          }
          row[x - inner.left] = static_cast<std::uint8_t>(a);
        }
        if (const std::uint8_t* m = node_mask_coverage(node, y, inner.left, inner.right, cov.data())) {
          for (std::int32_t i = 0; i < inner.width(); ++i) row[i] = static_cast<std::uint8_t>(div255(row[i] * m[i]));
        }
      }
    }, 8);
  }

  // The layer's raster mask under its free transform, as a mask over the
  // layer's image rectangle with nothing outside it.
  void transform_mask(const LayerMask& mask, PlanNode* node) {
    const IRect area = intersect(unite(node->image_rect, node->bounds), ctx.document_rect);
    auto values = std::make_shared<std::vector<std::uint8_t>>();
    if (area.empty() || !free_transformed_mask(mask, c.previews_, area, values.get())) return;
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
    const IRect source = intersect(unite(node->image_rect, node->fill ? node->bounds : IRect{}), ctx.document_rect);
    if (source.empty() || !content.allocate(source)) return;
    AlphaImage alpha;
    alpha.rect = source;
    alpha.a.assign(static_cast<std::size_t>(source.width()) * source.height(), 0);
    masked_alpha(*node, &alpha);
    for (std::int32_t y = source.top; y < source.bottom; ++y) {
      Argb32* row = content.row(y - source.top);
      for (std::int32_t x = source.left; x < source.right; ++x) {
        Argb32 v = node->fill ? node->fill_color : 0u;
        if (node->pixels && y >= node->image_rect.top && y < node->image_rect.bottom && x >= node->image_rect.left &&
            x < node->image_rect.right) {
          const Argb32 px =
              node->pixels[static_cast<std::size_t>(y - node->image_rect.top) * node->pixel_stride + (x - node->image_rect.left)];
          blend_span(kBlendNormal, &px, nullptr, 1.0f, nullptr, &v, 1);
        }
        // Scale the colour to the masked alpha.
        const std::uint32_t a = argb_alpha(v), m = alpha.row(y - source.top)[x - source.left];
        row[x - source.left] = a == 0 ? 0u
                                      : make_argb(m, std::min(m, argb_red(v) * m / a), std::min(m, argb_green(v) * m / a),
                                                  std::min(m, argb_blue(v) * m / a));
      }
    }
    double x0 = source.left, y0 = source.top, x1 = source.right, y1 = source.bottom;
    double xs[4] = {x0, x1, x1, x0}, ys[4] = {y0, y0, y1, y1};
    double minx = 1e300, miny = 1e300, maxx = -1e300, maxy = -1e300;
    for (int k = 0; k < 4; ++k) {
      cairo_matrix_transform_point(&matrix, &xs[k], &ys[k]);
      minx = std::min(minx, xs[k]);
      maxx = std::max(maxx, xs[k]);
      miny = std::min(miny, ys[k]);
      maxy = std::max(maxy, ys[k]);
    }
    if (!(minx < maxx) || !(miny < maxy) || !std::isfinite(minx + maxx + miny + maxy)) {
      node->bounds = {};
      return;
    }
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
    cairo_surface_t* src = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(content.pixels.data()),
                                                               CAIRO_FORMAT_ARGB32, source.width(), source.height(),
                                                               source.width() * 4);
    cairo_surface_t* dst = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(image->pixels.data()),
                                                               CAIRO_FORMAT_ARGB32, moved.width(), moved.height(),
                                                               moved.width() * 4);
    cairo_t* cr = cairo_create(dst);
    cairo_translate(cr, -moved.left, -moved.top);
    cairo_transform(cr, &matrix);
    cairo_set_source_surface(cr, src, source.left, source.top);
    cairo_pattern_set_filter(cairo_get_source(cr), c.nearest_sampling_ ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_BILINEAR);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(dst);
    cairo_surface_destroy(src);
    node->owned = image;
    node->pixels = image->pixels.data();
    node->pixel_stride = static_cast<std::size_t>(moved.width());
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
    key.transform_serial = c.previews_.transform_layer == layer.id ? c.previews_.serial : 0;
    key.pixels = node->pixels;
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
    RasterCompositor::LayerRecord::StyleKey unchanged = key;
    unchanged.content_serial = record.styles_key.content_serial;
    const bool fresh = record.styles_valid && record.styles_key == key;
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
      record.styles = std::make_shared<LayerStyleRender>(render_layer_styles(layer, source, node->image_rect));
      record.styles_valid = true;
      record.styles_serial = ++c.drawable_serial_;
    }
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
      const IRect update = intersect(outset(dirty, reach), whole);
      if (update.empty()) continue;
      areas.push_back(update);
      area += static_cast<std::int64_t>(update.width()) * update.height();
    }
    if (area * 2 > static_cast<std::int64_t>(whole.width()) * whole.height()) return false;
    LayerStyleRender& render = *record.styles;
    for (const IRect& update : areas) {
      AlphaImage source;
      source.rect = intersect(outset(update, reach), whole);
      source.a.assign(static_cast<std::size_t>(source.rect.width()) * source.rect.height(), 0);
      masked_alpha(node, &source);
      LayerStyleRender part = render_layer_styles(layer, source, node.image_rect);
      if (part.below.size() != render.below.size() || part.above.size() != render.above.size()) return false;
      const auto copy_in = [&](const std::vector<EffectPass>& from, std::vector<EffectPass>& to) {
        for (std::size_t i = 0; i < from.size(); ++i) {
          const AlphaImage& f = from[i].coverage;
          AlphaImage& t = to[i].coverage;
          for (std::int32_t y = update.top; y < update.bottom; ++y) {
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
      if (!out.empty() && rgba.size() >= count * 4) {
        record.smart_pixels.resize(count);
        for (std::size_t i = 0; i < count; ++i) {
          const std::uint8_t* p = &rgba[i * 4];
          record.smart_pixels[i] = make_argb(p[3], std::min(p[0], p[3]), std::min(p[1], p[3]),
                                             std::min(p[2], p[3]));
        }
      }
    }
    if (record.smart_pixels.empty()) return false;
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
    std::string key = doc.paths_svg;
    key += '\0';
    key += *layer.vectorMaskPathId;
    key += '\0';
    key += std::to_string(doc.width) + "x" + std::to_string(doc.height);
    if (key != record.vector_key) {
      record.drawable_serial = ++c.drawable_serial_;
      record.vector_key = std::move(key);
      record.vector_mask.reset();
      record.vector_found = false;
      VectorMaskPathFn fn;
      {
        std::lock_guard<std::mutex> lock(hooks().mutex);
        fn = hooks().vector_mask;
      }
      cairo_surface_t* s = fn ? new_surface(CAIRO_FORMAT_A8, doc.width, doc.height) : nullptr;
      if (s) {
        cairo_t* cr = cairo_create(s);
        if (fn(doc.paths_svg, *layer.vectorMaskPathId, cr)) {
          cairo_set_source_rgba(cr, 0, 0, 0, 1);
          cairo_fill(cr);
          record.vector_found = true;
        }
        cairo_destroy(cr);
        cairo_surface_flush(s);
        if (record.vector_found) {
          record.vector_mask.reset(s);
        } else {
          cairo_surface_destroy(s);
        }
      }
    }
    return record.vector_found ? record.vector_mask.surface : nullptr;
  }

  static cairo_surface_t* round_rect_coverage(std::int32_t width, std::int32_t height, float r) {
    cairo_surface_t* s = new_surface(CAIRO_FORMAT_A8, width, height);
    if (!s) return nullptr;
    cairo_t* cr = cairo_create(s);
    const double w = width, h = height;
    cairo_new_sub_path(cr);
    cairo_arc(cr, w - r, r, r, -M_PI / 2, 0);
    cairo_arc(cr, w - r, h - r, r, 0, M_PI / 2);
    cairo_arc(cr, r, h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, r, r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_flush(s);
    return s;
  }

  const DivuzDocument& c_document() const { return ctx.document; }

  bool skip_transform_ = false;
};

RasterCompositor::RasterCompositor() = default;

RasterCompositor::~RasterCompositor() {
  for (cairo_surface_t* level : levels_) cairo_surface_destroy(level);
  if (composite_) cairo_surface_destroy(composite_);
  if (display_) cairo_surface_destroy(display_);
  if (channel_view_) cairo_surface_destroy(channel_view_);
}

void RasterCompositor::mark_layer_dirty(std::uint64_t layer_id, const IRect& rect) {
  auto it = layers_.find(layer_id);
  std::int32_t reach = 0;  // how far the layer's style spreads a change
  if (it != layers_.end()) {
    LayerRecord& record = *it->second;
    record.colour.mark_dirty(rect);
    ++record.content_serial;
    reach = record.styles_reach;
    if (rect.empty() || record.styles_dirty.size() >= 64) {
      record.styles_dirty_all = true;
    } else {
      record.styles_dirty.push_back(rect);
    }
  }
  overlay_surface_.mark_dirty(rect);
  if (rect.empty()) {
    whole_layer_dirty_.push_back(layer_id);
  } else {
    mark_composite_dirty({rect.top - reach, rect.left - reach, rect.bottom + reach, rect.right + reach});
  }
  ++generation_;
}

void RasterCompositor::structure_changed() {
  for (auto& [id, record] : layers_) {
    record->colour.mark_all_dirty();
    ++record->content_serial;
    record->styles_dirty_all = true;
  }
  selection_surface_.mark_all_dirty();
  selection_key_plane_ = nullptr;
  overlay_surface_.mark_all_dirty();
  overlay_key_plane_ = nullptr;
  mark_composite_all_dirty();
  ++generation_;
}

void RasterCompositor::selection_changed() {
  selection_surface_.mark_all_dirty();
  selection_key_plane_ = nullptr;
  overlay_surface_.mark_all_dirty();
  overlay_key_plane_ = nullptr;
  ++generation_;
}

void RasterCompositor::layer_props_changed() {
  // Which layer changed is not told: the next frame compares its plan of the
  // layer tree with the last one and redoes where the two draw differently.
  plan_check_pending_ = true;
  ++generation_;
}

void RasterCompositor::prune_layer_surfaces(const DivuzDocument& document) {
  for (auto it = layers_.begin(); it != layers_.end();) {
    it = document.layers.find(it->first) ? std::next(it) : layers_.erase(it);
  }
}

void RasterCompositor::mark_composite_dirty(const IRect& rect) {
  composite_dirty_.add(rect, composite_width_, composite_height_);
}

void RasterCompositor::mark_composite_all_dirty() {
  composite_dirty_.add_all(composite_width_, composite_height_);
}

void RasterCompositor::ensure_composite(const DivuzDocument& document) {
  if (composite_ && composite_width_ == document.width && composite_height_ == document.height &&
      composite_serial_ == document.serial) {
    return;
  }
  if (composite_) cairo_surface_destroy(composite_);
  if (display_) cairo_surface_destroy(display_);
  display_ = nullptr;
  for (cairo_surface_t* level : levels_) cairo_surface_destroy(level);
  levels_.clear();
  level_dirty_.clear();
  composite_ = new_surface(CAIRO_FORMAT_ARGB32, document.width, document.height);
  composite_width_ = composite_ ? document.width : 0;
  composite_height_ = composite_ ? document.height : 0;
  composite_serial_ = document.serial;
  whole_layer_dirty_.clear();
  mark_composite_all_dirty();
  display_all_dirty_ = true;
}

void RasterCompositor::composite_dirty(const DivuzDocument& document) {
  CompositeRun run{*this, {document, {0, 0, document.height, document.width}}};
  if (!solo_layer_) run.flush_shown_layers(document.layers.roots);
  std::vector<PlanItem> plan;
  if (solo_layer_) {
    if (const Layer* layer = document.layers.find(solo_layer_)) {
      PlanItem item;
      if (run.plan_node(*layer, &item.base)) {
        item.base.clipped = false;
        plan.push_back(std::move(item));
      }
    }
  } else {
    plan = run.plan_list(document.layers.roots);
  }
  std::vector<IRect> changes;
  add_plan_changes(last_plan_, plan, &changes);
  for (const IRect& r : changes) mark_composite_dirty(r);
  plan_check_pending_ = false;
  if (composite_dirty_.empty()) {
    last_plan_ = std::move(plan);
    return;
  }

  // The damage, joined along tile rows where it lines up, cut into bands.
  const std::vector<IRect> bands = composite_dirty_.rects(kBandRows);
  stats_.composite_tiles = composite_dirty_.tile_count();
  cairo_surface_flush(composite_);
  auto* data = reinterpret_cast<Argb32*>(cairo_image_surface_get_data(composite_));
  const std::size_t stride = static_cast<std::size_t>(cairo_image_surface_get_stride(composite_)) / 4;
  platform::parallel_for(0, static_cast<int>(bands.size()), [&](int first, int last) {
    for (int b = first; b < last; ++b) {
      const IRect& band = bands[static_cast<std::size_t>(b)];
      composite_band(plan, band, data + static_cast<std::size_t>(band.top) * stride + band.left,
                     stride);
    }
  });
  cairo_surface_mark_dirty(composite_);
  display_dirty_.add(composite_dirty_);
  composite_dirty_.clear();
  last_plan_ = std::move(plan);
}

void RasterCompositor::refresh_display() {
  if (display_pipeline_dirty_) {
    rebuild_display_pipeline();
    display_pipeline_dirty_ = false;
    display_all_dirty_ = true;
  }
  if (!display_filter_ && !display_transform_) {
    if (display_) {
      cairo_surface_destroy(display_);
      display_ = nullptr;
      display_all_dirty_ = true;
    }
    if (display_all_dirty_) display_dirty_.add_all(composite_width_, composite_height_);
    mark_levels_dirty(display_dirty_);
    display_dirty_.clear();
    display_all_dirty_ = false;
    return;
  }
  if (!display_) {
    display_ = new_surface(CAIRO_FORMAT_ARGB32, composite_width_, composite_height_);
    if (!display_) return;
    display_all_dirty_ = true;
  }
  if (display_all_dirty_) display_dirty_.add_all(composite_width_, composite_height_);
  const std::vector<IRect> tiles = display_dirty_.rects();
  mark_levels_dirty(display_dirty_);
  display_dirty_.clear();
  display_all_dirty_ = false;
  if (tiles.empty()) return;
  cairo_surface_flush(display_);
  const auto* src = reinterpret_cast<const Argb32*>(cairo_image_surface_get_data(composite_));
  auto* dst = reinterpret_cast<Argb32*>(cairo_image_surface_get_data(display_));
  const std::size_t ss = static_cast<std::size_t>(cairo_image_surface_get_stride(composite_)) / 4;
  const std::size_t ds = static_cast<std::size_t>(cairo_image_surface_get_stride(display_)) / 4;
  // Work items are rows of tiles, so wide refreshes spread over the pool.
  std::vector<std::pair<std::size_t, std::int32_t>> rows;
  for (std::size_t t = 0; t < tiles.size(); ++t) {
    for (std::int32_t y = tiles[t].top; y < tiles[t].bottom; ++y) rows.emplace_back(t, y);
  }
  platform::parallel_for(0, static_cast<int>(rows.size()), [&](int first, int last) {
    for (int i = first; i < last; ++i) {
      const IRect& tile = tiles[rows[static_cast<std::size_t>(i)].first];
      const std::int32_t y = rows[static_cast<std::size_t>(i)].second;
      const Argb32* in = src + static_cast<std::size_t>(y) * ss + tile.left;
      Argb32* out = dst + static_cast<std::size_t>(y) * ds + tile.left;
      std::copy_n(in, tile.width(), out);
      display_row(out, tile.width());
    }
  }, 16);
  cairo_surface_mark_dirty(display_);
}

void RasterCompositor::mark_levels_dirty(const TileDamage& damage) {
  for (TileDamage& pending : level_dirty_) pending.add(damage);
}

cairo_surface_t* RasterCompositor::shown_level(int level) {
  cairo_surface_t* full = display_ ? display_ : composite_;
  if (level == 0 || !full) return full;
  while (static_cast<int>(levels_.size()) < level) {
    const int k = static_cast<int>(levels_.size()) + 1;
    const std::int32_t w = std::max(1, (composite_width_ + (1 << k) - 1) >> k);
    const std::int32_t h = std::max(1, (composite_height_ + (1 << k) - 1) >> k);
    cairo_surface_t* s = new_surface(CAIRO_FORMAT_ARGB32, w, h);
    if (!s) return nullptr;
    levels_.push_back(s);
    level_dirty_.emplace_back();
    level_dirty_.back().add_all(composite_width_, composite_height_);
  }
  for (int k = 1; k <= level; ++k) {
    auto& pending = level_dirty_[static_cast<std::size_t>(k - 1)];
    if (pending.empty()) continue;
    cairo_surface_t* src = k == 1 ? full : levels_[static_cast<std::size_t>(k - 2)];
    cairo_surface_t* dst = levels_[static_cast<std::size_t>(k - 1)];
    cairo_surface_flush(dst);
    const std::int32_t sw = cairo_image_surface_get_width(src), sh = cairo_image_surface_get_height(src);
    const std::int32_t dw = cairo_image_surface_get_width(dst), dh = cairo_image_surface_get_height(dst);
    const auto* sdata = cairo_image_surface_get_data(src);
    auto* ddata = cairo_image_surface_get_data(dst);
    const int sstride = cairo_image_surface_get_stride(src), dstride = cairo_image_surface_get_stride(dst);
    // Full-size damage to rows of this level.
    std::vector<IRect> areas;
    for (const IRect& full_rect : pending.rects()) {
      const IRect r = intersect({full_rect.top >> k, full_rect.left >> k,
                                       (full_rect.bottom + (1 << k) - 1) >> k,
                                       (full_rect.right + (1 << k) - 1) >> k},
                                      {0, 0, dh, dw});
      if (!r.empty()) areas.push_back(r);
    }
    pending.clear();
    std::vector<std::pair<std::size_t, std::int32_t>> rows;
    for (std::size_t a = 0; a < areas.size(); ++a) {
      for (std::int32_t y = areas[a].top; y < areas[a].bottom; ++y) rows.emplace_back(a, y);
    }
    platform::parallel_for(0, static_cast<int>(rows.size()), [&](int first, int last) {
      for (int i = first; i < last; ++i) {
        const IRect& area = areas[rows[static_cast<std::size_t>(i)].first];
        const std::int32_t y = rows[static_cast<std::size_t>(i)].second;
        const auto* r0 = reinterpret_cast<const Argb32*>(sdata + static_cast<std::size_t>(std::min(2 * y, sh - 1)) * sstride);
        const auto* r1 = reinterpret_cast<const Argb32*>(sdata + static_cast<std::size_t>(std::min(2 * y + 1, sh - 1)) * sstride);
        auto* out = reinterpret_cast<Argb32*>(ddata + static_cast<std::size_t>(y) * dstride);
        // Both pixels of a pair exist up to `inner`; past it the last column repeats.
        const std::int32_t inner = std::clamp(sw / 2, area.left, area.right);
        for (std::int32_t x = area.left; x < inner; ++x) {
          out[x] = average4(r0[2 * x], r0[2 * x + 1], r1[2 * x], r1[2 * x + 1]);
        }
        for (std::int32_t x = inner; x < area.right; ++x) {
          const std::int32_t x0 = std::min(2 * x, sw - 1), x1 = std::min(2 * x + 1, sw - 1);
          out[x] = average4(r0[x0], r0[x1], r1[x0], r1[x1]);
        }
      }
    }, 8);
    cairo_surface_mark_dirty(dst);
  }
  return levels_[static_cast<std::size_t>(level - 1)];
}

void RasterCompositor::draw(cairo_t* cr, const DivuzDocument& document,
                            const CompositeOptions& options) {
  if (!cr || document.height <= 0 || document.width <= 0) return;
  sync_color_transform(document);
  const bool lattice = options.use_profile_lattice && ensure_profile_lattice();
  if (lattice != lattice_in_use_) {
    lattice_in_use_ = lattice;
    display_pipeline_dirty_ = true;
  }
  nearest_sampling_ = options.nearest_sampling;
  ++frame_;
  stats_ = {};
  ensure_composite(document);
  if (!composite_) return;
  for (std::uint64_t id : whole_layer_dirty_) {
    const Layer* layer = document.layers.find(id);
    auto it = layers_.find(id);
    if (layer && layer->is_pixel()) {
      const std::int32_t m = it != layers_.end() ? it->second->styles_reach : 0;
      const IRect& b = static_cast<const PixelLayer*>(layer)->bounds;
      mark_composite_dirty({b.top - m, b.left - m, b.bottom + m, b.right + m});
      if (it != layers_.end()) {
        const IRect& r = it->second->colour.rect;
        mark_composite_dirty({r.top - m, r.left - m, r.bottom + m, r.right + m});
      }
    } else {
      mark_composite_all_dirty();
    }
  }
  whole_layer_dirty_.clear();
  if (!composite_dirty_.empty() || plan_check_pending_) composite_dirty(document);
  refresh_display();
  paint(cr, document, options);
  prune_after_frame(document);
}

void RasterCompositor::prune_after_frame(const DivuzDocument& document) {
  for (auto it = layers_.begin(); it != layers_.end();) {
    const bool drop = it->second->last_frame != frame_ && !document.layers.find(it->first);
    it = drop ? layers_.erase(it) : std::next(it);
  }
}

void RasterCompositor::paint(cairo_t* cr, const DivuzDocument& document,
                             const CompositeOptions& options) {
  const IRect doc_rect{0, 0, document.height, document.width};
  cairo_save(cr);
  if (options.clip_to_document) {
    cairo_rectangle(cr, 0, 0, document.width, document.height);
    cairo_clip(cr);
  }
  if (options.background >> 24) {
    const std::uint32_t c = options.background;
    cairo_set_source_rgba(cr, ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0,
                          (c & 0xFF) / 255.0, (c >> 24) / 255.0);
    cairo_rectangle(cr, 0, 0, document.width, document.height);
    cairo_fill(cr);
  }
  if (options.checkerboard && options.checker_cell > 0) {
    draw_checkerboard(cr, doc_rect, options.checker_cell);
  }

  // Zoomed out, a halved copy is sampled bilinearly, as a mip-mapped texture
  // would be; nearest sampling always reads full size.
  int level = 0;
  if (!nearest_sampling_) {
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    const double scale = std::max(std::hypot(m.xx, m.yx), std::hypot(m.xy, m.yy));
    while (scale > 0 && scale * static_cast<double>(1 << (level + 1)) <= 1.0 + 1e-9 && level < 12) ++level;
  }
  if (paint_channel_view(cr, document)) {
    cairo_restore(cr);
    return;
  }
  cairo_surface_t* shown = shown_level(level);
  if (!shown) {
    shown = display_ ? display_ : composite_;
    level = 0;
  }
  cairo_pattern_t* pattern = cairo_pattern_create_for_surface(shown);
  cairo_matrix_t to_level;
  cairo_matrix_init_scale(&to_level, 1.0 / (1 << level), 1.0 / (1 << level));
  cairo_pattern_set_matrix(pattern, &to_level);
  cairo_pattern_set_filter(pattern, nearest_sampling_ ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_BILINEAR);
  cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
  cairo_set_source(cr, pattern);
  cairo_rectangle(cr, 0, 0, document.width, document.height);
  cairo_fill(cr);
  cairo_pattern_destroy(pattern);

  if (options.quick_mask_overlay) {
    const std::int32_t index = quick_mask_channel_index(document);
    if (index >= 0) {
      const AlphaChannel& channel = document.alpha_channels[static_cast<std::size_t>(index)];
      if (channel.plane.has_data() && channel.overlayOpacity != 0) {
        if (overlay_key_plane_ != &channel.plane) {
          overlay_surface_.rect = doc_rect;
          overlay_surface_.mark_all_dirty();
          overlay_key_plane_ = &channel.plane;
        }
        if (overlay_surface_.ensure(doc_rect, true) &&
            overlay_surface_.upload_alpha(channel.plane, doc_rect)) {
          const std::uint32_t c = channel.overlayRGBA;
          cairo_push_group(cr);
          cairo_set_source_rgba(cr, (c >> 24) / 255.0, ((c >> 16) & 0xFF) / 255.0,
                                ((c >> 8) & 0xFF) / 255.0, channel.overlayOpacity / 255.0);
          cairo_rectangle(cr, 0, 0, document.width, document.height);
          cairo_fill(cr);
          cairo_set_operator(cr, CAIRO_OPERATOR_DEST_OUT);
          cairo_mask_surface(cr, overlay_surface_.snapshot(), 0, 0);
          cairo_pop_group_to_source(cr);
          cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
          cairo_paint(cr);
        }
      }
    }
  }

  const Selection& selection = document.selection;
  if (options.selection_overlay && !selection.bounds.empty()) {
    cairo_push_group(cr);
    cairo_set_source_rgba(cr, 1, 0, 0, 128.0 / 255.0);
    cairo_rectangle(cr, 0, 0, document.width, document.height);
    cairo_fill(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_DEST_OUT);
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    const IRect& b = selection.bounds;
    bool masked = false;
    if (selection.mask && selection.mask->has_data()) {
      if (selection_key_plane_ != &*selection.mask || !(selection_key_rect_ == b)) {
        selection_surface_.rect = b;
        selection_surface_.mark_all_dirty();
        selection_key_plane_ = &*selection.mask;
        selection_key_rect_ = b;
      }
      if (selection_surface_.ensure(b, true) && selection_surface_.upload_alpha(*selection.mask, b)) {
        cairo_mask_surface(cr, selection_surface_.snapshot(), b.left, b.top);
        masked = true;
      }
    }
    if (!masked) {
      cairo_rectangle(cr, b.left, b.top, b.width(), b.height());
      cairo_fill(cr);
    }
    cairo_pop_group_to_source(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_paint(cr);
  }
  cairo_restore(cr);
}

RgbaBitmap RasterCompositor::flatten(const DivuzDocument& document) {
  RgbaBitmap out;
  if (document.height <= 0 || document.width <= 0) return out;
  sync_color_transform(document);
  ++frame_;
  ensure_composite(document);
  if (!composite_) return out;
  whole_layer_dirty_.clear();
  mark_composite_all_dirty();
  composite_dirty(document);
  out.width = document.width;
  out.height = document.height;
  out.pixels.resize(static_cast<std::size_t>(out.width) * out.height * 4);
  const auto* data = cairo_image_surface_get_data(composite_);
  const int stride = cairo_image_surface_get_stride(composite_);
  for (std::int32_t y = 0; y < out.height; ++y) {
    const auto* row = reinterpret_cast<const Argb32*>(data + static_cast<std::size_t>(y) * stride);
    std::uint8_t* o = &out.pixels[static_cast<std::size_t>(y) * out.width * 4];
    for (std::int32_t x = 0; x < out.width; ++x) {
      o[4 * x] = static_cast<std::uint8_t>(argb_red(row[x]));
      o[4 * x + 1] = static_cast<std::uint8_t>(argb_green(row[x]));
      o[4 * x + 2] = static_cast<std::uint8_t>(argb_blue(row[x]));
      o[4 * x + 3] = static_cast<std::uint8_t>(argb_alpha(row[x]));
    }
  }
  prune_after_frame(document);
  return out;
}

RgbaBitmap export_planes_rgba(const DivuzDocument& document) {
  RasterCompositor compositor;
  return compositor.flatten(document);
}

void draw_checkerboard(cairo_t* cr, const IRect& rect, double cell) {
  if (!cr || !(cell > 0)) return;
  static cairo_surface_t* const tile = [] {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 2, 2);
    cairo_surface_flush(s);
    auto* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    auto* r0 = reinterpret_cast<Argb32*>(data);
    auto* r1 = reinterpret_cast<Argb32*>(data + stride);
    r0[0] = 0xFFCCCCCCu;
    r0[1] = 0xFFFFFFFFu;
    r1[0] = 0xFFFFFFFFu;
    r1[1] = 0xFFCCCCCCu;
    cairo_surface_mark_dirty(s);
    return s;
  }();
  cairo_save(cr);
  cairo_pattern_t* pattern = cairo_pattern_create_for_surface(tile);
  cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
  cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
  cairo_matrix_t m;
  cairo_matrix_init_scale(&m, 1.0 / cell, 1.0 / cell);
  cairo_pattern_set_matrix(pattern, &m);
  cairo_set_source(cr, pattern);
  cairo_rectangle(cr, rect.left, rect.top, rect.width(), rect.height());
  cairo_fill(cr);
  cairo_pattern_destroy(pattern);
  cairo_restore(cr);
}

}  // namespace photodoc
