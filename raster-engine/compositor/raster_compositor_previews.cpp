// The compositor's preview slots and channel display: what each call stores,
// and when it counts as a change.

#include <algorithm>

#include "raster-engine/compositor/compositor_records.h"
#include "raster-engine/compositor/planes_to_rgba.h"
#include "platform/worker_pool.h"

namespace photodoc {

namespace {

void keep_block(PlaneBlock*) {}

// A plane over `plane`'s samples that never frees them; read only, and only
// while `plane` lives.
Plane8 borrowed(const Plane8& plane) {
  return Plane8::adopt(plane.rows, plane.cols, plane.channels,
                       PlaneBlock{const_cast<std::uint8_t*>(plane.data), plane.stride, plane.owner}, keep_block);
}

}  // namespace

void RasterCompositor::preview_changed() {
  ++previews_.serial;
  plan_check_pending_ = true;
  ++generation_;
}

void RasterCompositor::planes_preview_changed() {
  // The plans compare the image and its rectangle themselves, so layers with
  // other previews are not drawn again whole.
  plan_check_pending_ = true;
  ++generation_;
}

void RasterCompositor::set_preview_color_filter(std::uint64_t layer_id, ColorFilterRef filter, bool in_selection) {
  previews_.preview_target = layer_id;
  previews_.preview_filter = std::move(filter);
  previews_.preview_in_selection = in_selection;
  preview_changed();
}

void RasterCompositor::clear_previews() {
  PreviewSlots& p = previews_;
  if (!p.preview_filter && !p.preview_target && !p.preview_image && !p.filter_preview_layer) return;
  p.preview_target = 0;
  p.preview_filter = nullptr;
  p.preview_in_selection = false;
  p.preview_image = nullptr;
  p.preview_rect = {};
  p.filter_preview_layer = 0;
  p.filter_preview = {};
  p.filter_preview_in_selection = false;
  preview_changed();
}

void RasterCompositor::begin_filter_preview(std::uint64_t layer_id, const filters::PreviewProgram& program,
                                            bool in_selection) {
  if (layer_id == 0 || !program.has_filter()) {
    clear_filter_preview();
    return;
  }
  previews_.filter_preview_layer = layer_id;
  previews_.filter_preview = program;
  previews_.filter_preview_in_selection = in_selection;
  preview_changed();
}

void RasterCompositor::clear_filter_preview() {
  if (!previews_.filter_preview_layer && !previews_.filter_preview.has_filter()) return;
  previews_.filter_preview_layer = 0;
  previews_.filter_preview = {};
  previews_.filter_preview_in_selection = false;
  preview_changed();
}

void RasterCompositor::set_adjustment_preview(std::uint64_t layer_id, bool above, ColorFilterRef filter) {
  PreviewSlots& p = previews_;
  if (layer_id == 0) {
    if (!p.adjustment_preview_on) return;
    p.adjustment_preview_on = false;
    p.adjustment_preview_above = false;
    p.adjustment_preview_layer = 0;
    p.adjustment_preview_filter = nullptr;
  } else {
    p.adjustment_preview_on = true;
    p.adjustment_preview_above = above;
    p.adjustment_preview_layer = layer_id;
    p.adjustment_preview_filter = std::move(filter);
  }
  preview_changed();
}

void RasterCompositor::set_blend_preview(std::uint64_t layer_id, std::uint8_t mode) {
  if (layer_id == previews_.blend_preview_layer && mode == previews_.blend_preview_mode) return;
  previews_.blend_preview_layer = layer_id;
  previews_.blend_preview_mode = mode;
  preview_changed();
}

void RasterCompositor::clear_blend_preview() {
  if (!previews_.blend_preview_layer) return;
  previews_.blend_preview_layer = 0;
  previews_.blend_preview_mode = 0;
  preview_changed();
}

void RasterCompositor::set_preview_planes(std::uint64_t layer_id, const IRect& rect, Mode mode,
                                          const ColorTable* color_table, const std::vector<const Plane8*>& planes,
                                          const Plane8* transparency) {
  bool valid = layer_id != 0 && !rect.empty() && !planes.empty();
  std::int32_t rows = 0, cols = 0;
  for (const Plane8* plane : planes) {
    if (!plane || !plane->has_data()) {
      valid = false;
      break;
    }
    if (plane == planes.front()) {
      rows = plane->rows;
      cols = plane->cols;
    }
    valid = valid && plane->rows == rows && plane->cols == cols;
  }
  valid = valid && rows > 0 && cols > 0 && rect.width() >= cols && rect.height() >= rows;
  auto image = std::make_shared<ArgbImage>();
  if (valid && image->allocate({rect.top, rect.left, rect.top + rows, rect.left + cols})) {
    // A temporary layer that borrows the caller's planes for the call,
    // converted as every layer surface is, in row bands on the pool.
    PixelLayer temporary;
    temporary.bounds = image->rect;
    for (const Plane8* plane : planes) temporary.planes.push_back(borrowed(*plane));
    if (transparency && transparency->has_data() && transparency->rows == rows && transparency->cols == cols) {
      temporary.alpha = borrowed(*transparency);
    }
    const color::CmykProfile* profile = cmyk_profile_.get();
    Argb32* out = image->pixels.data();
    platform::parallel_for(0, rows, [&](int first, int last) {
      planes_to_argb32(temporary, mode, color_table, 0, first, cols, last - first,
                       out + static_cast<std::size_t>(first) * static_cast<std::size_t>(cols),
                       static_cast<std::size_t>(cols), -1, profile);
    });
    previews_.preview_image = std::move(image);
    previews_.preview_rect = rect;
    previews_.preview_target = layer_id;
    planes_preview_changed();
    return;
  }
  clear_preview_planes();
}

void RasterCompositor::clear_preview_planes() {
  if (!previews_.preview_image) return;
  previews_.preview_image = nullptr;
  previews_.preview_rect = {};
  if (!previews_.preview_filter) previews_.preview_target = 0;
  planes_preview_changed();
}

void RasterCompositor::set_transform_preview(std::uint64_t layer_id, const IRect& source,
                                             const double destination[4]) {
  const double width = destination[2] - destination[0], height = destination[3] - destination[1];
  if (layer_id == 0 || source.empty() || !(width > 0) || !(height > 0)) {
    clear_transform_preview();
    return;
  }
  const double sx = width / source.width(), sy = height / source.height();
  cairo_matrix_init(&previews_.transform_matrix, sx, 0, 0, sy, destination[0] - sx * source.left,
                    destination[1] - sy * source.top);
  previews_.transform_layer = layer_id;
  preview_changed();
}

void RasterCompositor::clear_transform_preview() {
  if (!previews_.transform_layer) return;
  previews_.transform_layer = 0;
  previews_.transform_matrix = identity_matrix();
  previews_.transform_keeps_original = false;
  preview_changed();
}

void RasterCompositor::set_transform_matrix(std::uint64_t layer_id, const cairo_matrix_t& matrix) {
  move_preview(layer_id, matrix, false);
}

void RasterCompositor::set_duplicate_move_preview(std::uint64_t layer_id, const cairo_matrix_t& matrix) {
  move_preview(layer_id, matrix, true);
}

void RasterCompositor::move_preview(std::uint64_t layer_id, const cairo_matrix_t& matrix, bool keeps_original) {
  if (layer_id == 0) {
    clear_transform_preview();
    return;
  }
  previews_.transform_layer = layer_id;
  previews_.transform_matrix = matrix;
  previews_.transform_keeps_original = keeps_original;
  preview_changed();
}

void RasterCompositor::set_free_transform_matrix(std::uint64_t layer_id, const cairo_matrix_t& matrix) {
  if (layer_id == 0) {
    end_free_transform();
    return;
  }
  PreviewSlots& p = previews_;
  p.mask_transform_layer = layer_id;
  p.mask_transform_matrix = matrix;
  p.mask_transform_lifted = false;
  p.lift_rect = {};
  p.lift_fill = 0;
  p.lift_coverage = nullptr;
  p.lift_content = nullptr;
  preview_changed();
}

void RasterCompositor::set_free_transform_image(std::uint64_t layer_id, const cairo_matrix_t& matrix,
                                                const IRect& lift_rect, std::int32_t fill,
                                                std::shared_ptr<const Plane8> coverage,
                                                std::shared_ptr<const Plane8> content) {
  const auto fits = [&](const std::shared_ptr<const Plane8>& plane) {
    return plane && plane->has_data() && plane->rows == lift_rect.height() && plane->cols == lift_rect.width();
  };
  if (layer_id == 0 || lift_rect.empty() || !fits(coverage) || !fits(content)) {
    end_free_transform();
    return;
  }
  PreviewSlots& p = previews_;
  p.mask_transform_layer = layer_id;
  p.mask_transform_matrix = matrix;
  p.mask_transform_lifted = true;
  p.lift_rect = lift_rect;
  p.lift_fill = std::clamp(fill, 0, 255);
  p.lift_coverage = std::move(coverage);
  p.lift_content = std::move(content);
  preview_changed();
}

void RasterCompositor::end_free_transform() {
  PreviewSlots& p = previews_;
  if (!p.mask_transform_layer) return;
  p.mask_transform_layer = 0;
  p.mask_transform_matrix = identity_matrix();
  p.mask_transform_lifted = false;
  p.lift_rect = {};
  p.lift_fill = 0;
  p.lift_coverage = nullptr;
  p.lift_content = nullptr;
  preview_changed();
}

void RasterCompositor::set_substitute(std::uint64_t layer_id, std::shared_ptr<const ArgbImage> image,
                                      const IRect& rect) {
  previews_.substitute_layer = layer_id;
  previews_.substitute_image = std::move(image);
  previews_.substitute_rect = rect;
  preview_changed();
}

void RasterCompositor::copy_previews(const RasterCompositor& other) {
  const std::uint64_t serial = previews_.serial;
  previews_ = other.previews_;
  previews_.serial = serial;
  preview_changed();
}

void RasterCompositor::set_channel_mask(std::int32_t mask) {
  if (mask == 0) mask = -1;
  if (mask == channel_mask_) return;
  channel_mask_ = mask;
  structure_changed();
}

void RasterCompositor::show_alpha_channel(std::int32_t index) {
  if (index < 0) index = -1;
  if (index == shown_alpha_channel_) return;
  shown_alpha_channel_ = index;
  if (channel_view_) cairo_surface_destroy(channel_view_);
  channel_view_ = nullptr;
  structure_changed();
}

void RasterCompositor::show_mask(std::uint64_t layer_id) {
  if (layer_id == shown_mask_layer_) return;
  shown_mask_layer_ = layer_id;
  if (channel_view_) cairo_surface_destroy(channel_view_);
  channel_view_ = nullptr;
  ++generation_;
}

bool RasterCompositor::paint_channel_view(cairo_t* cr, const DivuzDocument& document) {
  const Plane8* plane = nullptr;
  IRect at;
  std::uint8_t outside = 0;
  std::int64_t key = 0;
  const LayerMask* mask = nullptr;
  if (shown_alpha_channel_ >= 0 && static_cast<std::size_t>(shown_alpha_channel_) < document.alpha_channels.size()) {
    const AlphaChannel& channel = document.alpha_channels[static_cast<std::size_t>(shown_alpha_channel_)];
    if (channel.plane.has_data()) {
      plane = &channel.plane;
      at = {0, 0, std::min(channel.plane.rows, document.height), std::min(channel.plane.cols, document.width)};
      key = shown_alpha_channel_ + 1;
    }
  }
  if (!plane && shown_mask_layer_) {
    const Layer* layer = document.layers.find(shown_mask_layer_);
    if (layer && layer->mask && layer->mask->plane.has_data() && !layer->mask->bounds.empty() &&
        layer->mask->plane.rows == layer->mask->bounds.height() &&
        layer->mask->plane.cols == layer->mask->bounds.width()) {
      mask = &*layer->mask;
      plane = &mask->plane;
      at = mask->bounds;
      outside = mask->default_value;
      key = -static_cast<std::int64_t>(shown_mask_layer_ & 0x7FFFFFFFFFFFFFFFull);
    }
  }
  if (!plane) return false;
  if (mask && shown_mask_layer_ == previews_.mask_transform_layer) {
    // The mask as its free transform leaves it: white where it shows.
    const IRect doc_rect{0, 0, document.height, document.width};
    std::vector<std::uint8_t> values;
    cairo_save(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_rectangle(cr, 0, 0, document.width, document.height);
    cairo_fill(cr);
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_A8, document.width);
    if (free_transformed_mask(*mask, previews_, doc_rect, &values)) {
      std::vector<std::uint8_t> padded(static_cast<std::size_t>(stride) * document.height);
      for (std::int32_t y = 0; y < document.height; ++y) {
        std::copy_n(values.data() + static_cast<std::size_t>(y) * document.width, document.width,
                    padded.data() + static_cast<std::size_t>(y) * stride);
      }
      cairo_surface_t* coverage = cairo_image_surface_create_for_data(padded.data(), CAIRO_FORMAT_A8, document.width,
                                                                      document.height, stride);
      cairo_set_source_rgb(cr, 1, 1, 1);
      cairo_mask_surface(cr, coverage, 0, 0);
      cairo_surface_destroy(coverage);
    }
    cairo_restore(cr);
    return true;
  }
  if (!channel_view_ || channel_view_generation_ != generation_ || channel_view_key_ != key) {
    cairo_surface_t* grey = cairo_image_surface_create(CAIRO_FORMAT_RGB24, at.width(), at.height());
    if (cairo_surface_status(grey) == CAIRO_STATUS_SUCCESS) {
      cairo_surface_flush(grey);
      auto* data = cairo_image_surface_get_data(grey);
      const int stride = cairo_image_surface_get_stride(grey);
      for (std::int32_t y = 0; y < at.height(); ++y) {
        auto* out = reinterpret_cast<Argb32*>(data + static_cast<std::size_t>(y) * stride);
        const std::uint8_t* in = plane->row(y);
        for (std::int32_t x = 0; x < at.width(); ++x) out[x] = 0xFF000000u | in[x] * 0x010101u;
      }
      cairo_surface_mark_dirty(grey);
      if (channel_view_) cairo_surface_destroy(channel_view_);
      channel_view_ = grey;
      channel_view_generation_ = generation_;
      channel_view_key_ = key;
    } else {
      // Out of memory: the previous image, if any, stays on screen.
      cairo_surface_destroy(grey);
      if (!channel_view_) return false;
    }
  }
  cairo_save(cr);
  if (mask) {
    cairo_set_source_rgb(cr, outside / 255.0, outside / 255.0, outside / 255.0);
    cairo_rectangle(cr, 0, 0, document.width, document.height);
    cairo_fill(cr);
  }
  cairo_pattern_t* pattern = cairo_pattern_create_for_surface(channel_view_);
  cairo_matrix_t m;
  cairo_matrix_init_translate(&m, -at.left, -at.top);
  cairo_pattern_set_matrix(pattern, &m);
  cairo_pattern_set_filter(pattern, nearest_sampling_ ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_BILINEAR);
  cairo_set_source(cr, pattern);
  cairo_rectangle(cr, at.left, at.top, at.width(), at.height());
  cairo_fill(cr);
  cairo_pattern_destroy(pattern);
  cairo_restore(cr);
  return true;
}

void RasterCompositor::set_solo_layer(std::uint64_t layer_id) {
  if (layer_id == solo_layer_) return;
  solo_layer_ = layer_id;
  structure_changed();
}

RgbaBitmap view_flatten_with_previews(const RasterCompositor& compositor, const DivuzDocument& document) {
  RasterCompositor temporary;
  temporary.copy_previews(compositor);
  return temporary.flatten(document);
}

}  // namespace photodoc

namespace photodoc {

bool layer_thumb_entry(const DivuzDocument& document, std::uint64_t layer_id, const std::uint8_t* thumbnail,
                       std::int32_t width, std::int32_t height, std::vector<std::uint8_t>* out) {
  const Layer* layer = document.layers.find(layer_id);
  if (!layer || !layer->is_pixel() || !thumbnail || !out || width <= 0 || height <= 0 || document.width <= 0 ||
      document.height <= 0) {
    return false;
  }
  auto image = std::make_shared<ArgbImage>();
  if (!image->allocate({0, 0, height, width})) return false;
  for (std::size_t i = 0; i < image->pixels.size(); ++i) {
    const std::uint8_t* p = thumbnail + 4 * i;
    const std::uint32_t a = p[3];
    image->pixels[i] = make_argb(a, div255(p[0] * a), div255(p[1] * a), div255(p[2] * a));
  }
  cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  if (cairo_surface_status(target) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(target);
    return false;
  }
  RasterCompositor compositor;
  compositor.set_solo_layer(layer_id);
  compositor.set_substitute(layer_id, std::move(image), {0, 0, document.height, document.width});
  cairo_t* cr = cairo_create(target);
  cairo_scale(cr, static_cast<double>(width) / document.width, static_cast<double>(height) / document.height);
  CompositeOptions options;
  options.nearest_sampling = false;
  compositor.draw(cr, document, options);
  cairo_destroy(cr);
  cairo_surface_flush(target);
  out->assign(static_cast<std::size_t>(width) * height * 4, 0);
  const auto* data = cairo_image_surface_get_data(target);
  const int stride = cairo_image_surface_get_stride(target);
  for (std::int32_t y = 0; y < height; ++y) {
    const auto* row = reinterpret_cast<const Argb32*>(data + static_cast<std::size_t>(y) * stride);
    std::uint8_t* o = out->data() + static_cast<std::size_t>(y) * width * 4;
    for (std::int32_t x = 0; x < width; ++x) {
      const Argb32 v = row[x];
      const std::uint32_t a = argb_alpha(v);
      const auto straight = [a](std::uint32_t c) { return a ? std::min<std::uint32_t>(255, (c * 255 + a / 2) / a) : 0u; };
      o[4 * x] = static_cast<std::uint8_t>(straight(argb_red(v)));
      o[4 * x + 1] = static_cast<std::uint8_t>(straight(argb_green(v)));
      o[4 * x + 2] = static_cast<std::uint8_t>(straight(argb_blue(v)));
      o[4 * x + 3] = static_cast<std::uint8_t>(a);
    }
  }
  cairo_surface_destroy(target);
  return true;
}

}  // namespace photodoc
