// The compositor's preview slots and channel display: each preview call goes
// to its slot, and a change is drawn again where the next plan differs.

#include <algorithm>

#include "raster-engine/compositor/compositor_records.h"
#include "raster-engine/compositor/planes_to_rgba.h"
#include "platform/worker_pool.h"

namespace photodoc {

namespace {

// Handed to Plane8::adopt by borrowed() as the release function. It does nothing, so when a
// borrowed plane goes away the samples stay with their owner.
void keep_block(PlaneBlock*) {}

// A plane over `plane`'s samples that never frees them; read only, and only
// while `plane` lives.
Plane8 borrowed(const Plane8& plane) {
  // The const is cast away only because PlaneBlock is given a writable pointer. Writing through
  // the result would change the caller's samples.
  return Plane8::adopt(plane.rows, plane.cols, plane.channels,
                       PlaneBlock{const_cast<std::uint8_t*>(plane.data), plane.stride, plane.owner}, keep_block);
}

}  // namespace

// The slot calls in this file pass their result here. A call that leaves its slot as it was
// reports false and stops at once, so repeating the same preview asks for no new plan.
void RasterCompositor::previews_changed(bool changed) {
  if (!changed) return;
  // The next plan sees which layers the change touches and redoes only those.
  damage_.check_plan();
  // paint_channel_view compares this number with the one its grey image was made at, so a preview
  // change also makes that image stale.
  ++generation_;
}

void RasterCompositor::set_preview_color_filter(std::uint64_t layer_id, ColorFilterRef filter, bool in_selection) {
  previews_changed(previews_.set_colour_filter(layer_id, std::move(filter), in_selection));
}

void RasterCompositor::clear_previews() { previews_changed(previews_.clear_content_and_filter()); }

void RasterCompositor::begin_filter_preview(std::uint64_t layer_id, const filters::PreviewProgram& program,
                                            bool in_selection) {
  previews_changed(previews_.set_filter(layer_id, program, in_selection));
}

void RasterCompositor::clear_filter_preview() { previews_changed(previews_.clear_filter()); }

void RasterCompositor::set_adjustment_preview(std::uint64_t layer_id, bool above, ColorFilterRef filter,
                                              PlanesFilterRef planes_filter) {
  previews_changed(previews_.set_adjustment(layer_id, above, std::move(filter), std::move(planes_filter)));
}

void RasterCompositor::set_blend_preview(std::uint64_t layer_id, std::uint8_t mode) {
  previews_changed(previews_.set_blend(layer_id, mode));
}

void RasterCompositor::clear_blend_preview() { previews_changed(previews_.clear_blend()); }

// Turns the caller's planes into one ARGB image, which is what the slot keeps, so the planes need
// to live only for this call. The planes may be smaller than `rect`: the image then covers its top
// left part, while the slot still gets the whole `rect`. With rect {10, 20, 110, 220} and planes
// of 50 rows by 100 columns, the image lies at {10, 20, 60, 120}.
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
    // The first plane sets the size the others must match. The same plane listed again passes here
    // again and sets the same size, which is harmless.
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
    // Transparency of another size is left out rather than refused, and the image is then
    // converted without an alpha plane.
    if (transparency && transparency->has_data() && transparency->rows == rows && transparency->cols == cols) {
      temporary.alpha = borrowed(*transparency);
    }
    const color::CmykProfile* profile = colour_.cmyk_profile();
    Argb32* out = image->pixels.data();
    // Each band writes only its own rows of `out`, so the workers need no lock. With 100 columns,
    // a band that starts at row 64 begins writing at pixel 6400.
    platform::parallel_for(0, rows, [&](int first, int last) {
      planes_to_argb32(temporary, mode, color_table, 0, first, cols, last - first,
                       out + static_cast<std::size_t>(first) * static_cast<std::size_t>(cols),
                       static_cast<std::size_t>(cols), -1, profile);
    });
    previews_changed(previews_.set_planes(layer_id, rect, std::move(image)));
    return;
  }
  // Reached when the planes don't fit together or the image can't be allocated. Clearing the slot
  // keeps an earlier preview from staying up in place of the refused one.
  clear_preview_planes();
}

void RasterCompositor::clear_preview_planes() { previews_changed(previews_.clear_planes()); }

void RasterCompositor::set_transform_preview(std::uint64_t layer_id, const IRect& source,
                                             const double destination[4]) {
  previews_changed(previews_.set_scale(layer_id, source, destination));
}

void RasterCompositor::clear_transform_preview() { previews_changed(previews_.clear_transform()); }

void RasterCompositor::set_transform_matrix(std::uint64_t layer_id, const cairo_matrix_t& matrix) {
  previews_changed(previews_.set_transform(layer_id, matrix, false));
}

// Differs from set_transform_matrix only in the last argument, so both write through the same
// set_transform call.
void RasterCompositor::set_duplicate_move_preview(std::uint64_t layer_id, const cairo_matrix_t& matrix) {
  previews_changed(previews_.set_transform(layer_id, matrix, true));
}

void RasterCompositor::set_free_transform_matrix(std::uint64_t layer_id, const cairo_matrix_t& matrix) {
  previews_changed(previews_.set_mask_transform(layer_id, matrix));
}

void RasterCompositor::set_free_transform_image(std::uint64_t layer_id, const cairo_matrix_t& matrix,
                                                const IRect& lift_rect, std::int32_t fill,
                                                std::shared_ptr<const Plane8> coverage,
                                                std::shared_ptr<const Plane8> content) {
  previews_changed(
      previews_.set_mask_lift(layer_id, matrix, lift_rect, fill, std::move(coverage), std::move(content)));
}

void RasterCompositor::end_free_transform() { previews_changed(previews_.end_mask_transform()); }

void RasterCompositor::set_substitute(std::uint64_t layer_id, std::shared_ptr<const ArgbImage> image,
                                      const IRect& rect) {
  previews_changed(previews_.set_substitute(layer_id, std::move(image), rect));
}

// Takes over the preview slots alone. The channel mask, the shown channel or mask and the solo
// layer of `other` are not copied.
void RasterCompositor::copy_previews(const RasterCompositor& other) {
  previews_changed(previews_.take_slots(other.previews_));
}

void RasterCompositor::set_channel_mask(std::int32_t mask) {
  // Zero is turned into -1, which has every bit set. This comes before the comparison, so asking
  // for 0 when -1 is already set changes nothing.
  if (mask == 0) mask = -1;
  if (mask == channel_mask_) return;
  channel_mask_ = mask;
  structure_changed();
}

void RasterCompositor::show_alpha_channel(std::int32_t index) {
  // All negative indices become -1, so -5 after -1 counts as no change and paint_channel_view has
  // one range to test.
  if (index < 0) index = -1;
  if (index == shown_alpha_channel_) return;
  shown_alpha_channel_ = index;
  channel_view_.reset();
  structure_changed();
}

void RasterCompositor::set_alpha_channel_preview(std::shared_ptr<const Plane8> values) {
  // Pointers are compared, not samples. Samples edited in place behind the same pointer go
  // unnoticed here, so a changed preview has to arrive as a new plane.
  if (values == alpha_channel_preview_) return;
  alpha_channel_preview_ = std::move(values);
  channel_view_.reset();
  ++generation_;
}

void RasterCompositor::show_mask(std::uint64_t layer_id) {
  if (layer_id == shown_mask_layer_) return;
  shown_mask_layer_ = layer_id;
  channel_view_.reset();
  ++generation_;
}

// Draws one plane as a grey picture in document coordinates. A shown alpha channel comes first,
// and the shown mask is tried only when no channel plane was found. False means nothing was drawn
// on `cr`.
bool RasterCompositor::paint_channel_view(cairo_t* cr, const DivuzDocument& document) {
  const Plane8* plane = nullptr;
  IRect at;
  std::uint8_t outside = 0;
  std::int64_t key = 0;
  const LayerMask* mask = nullptr;
  // The index is checked against this document on each paint, because it may have been set when
  // the list of channels was longer.
  if (shown_alpha_channel_ >= 0 && static_cast<std::size_t>(shown_alpha_channel_) < document.alpha_channels.size()) {
    const AlphaChannel& channel = document.alpha_channels[static_cast<std::size_t>(shown_alpha_channel_)];
    if (channel.plane.has_data()) {
      const Plane8* preview = alpha_channel_preview_.get();
      // A preview plane stands in only when its size matches the channel's own, so one left from
      // another channel size is passed over.
      plane = preview && preview->rows == channel.plane.rows && preview->cols == channel.plane.cols ? preview
                                                                                                  : &channel.plane;
      // Clipped to the document, and the copy loop below takes its limits from `at`, so it reads
      // neither past the plane nor beyond the document.
      at = {0, 0, std::min(plane->rows, document.height), std::min(plane->cols, document.width)};
      // Channel keys start at 1 (index 0 gives 1, index 2 gives 3) and mask keys are never
      // positive, so a cached channel image can't be taken for a mask's.
      key = shown_alpha_channel_ + 1;
    }
  }
  if (!plane && shown_mask_layer_) {
    const Layer* layer = document.layers.find(shown_mask_layer_);
    // The plane must match its bounds exactly, as the copy loop walks the bounds' height and width
    // while reading the plane's rows.
    if (layer && layer->mask && layer->mask->plane.has_data() && !layer->mask->bounds.empty() &&
        layer->mask->plane.rows == layer->mask->bounds.height() &&
        layer->mask->plane.cols == layer->mask->bounds.width()) {
      mask = &*layer->mask;
      plane = &mask->plane;
      at = mask->bounds;
      outside = mask->default_value;
      // The top bit is cleared first so that the id fits a signed 64-bit number and can be negated
      // without overflow.
      key = -static_cast<std::int64_t>(shown_mask_layer_ & 0x7FFFFFFFFFFFFFFFull);
    }
  }
  if (!plane) return false;
  // This path works the mask out afresh on each call and leaves channel_view_ alone.
  if (mask && shown_mask_layer_ == previews_.mask_transform().layer) {
    // The mask as its free transform leaves it: white where it shows.
    const IRect doc_rect{0, 0, document.height, document.width};
    std::vector<std::uint8_t> values;
    cairo_save(cr);
    // The document is painted black first. If free_transformed_mask returns false, that black is
    // the whole picture and the call still counts as drawn.
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_rectangle(cr, 0, 0, document.width, document.height);
    cairo_fill(cr);
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_A8, document.width);
    if (free_transformed_mask(*mask, previews_.mask_transform(), doc_rect, &values)) {
      // Cairo wants A8 rows at its own stride, a multiple of four bytes, while `values` is packed
      // tight: a width of 101 needs a stride of 104. The surface made below uses this memory
      // without copying it, so `padded` is declared before the surface and outlives it.
      std::vector<std::uint8_t> padded(static_cast<std::size_t>(stride) * document.height);
      for (std::int32_t y = 0; y < document.height; ++y) {
        std::copy_n(values.data() + static_cast<std::size_t>(y) * document.width, document.width,
                    padded.data() + static_cast<std::size_t>(y) * stride);
      }
      const svgscene::cairo::Surface coverage(cairo_image_surface_create_for_data(
          padded.data(), CAIRO_FORMAT_A8, document.width, document.height, stride));
      cairo_set_source_rgb(cr, 1, 1, 1);
      cairo_mask_surface(cr, coverage.get(), 0, 0);
    }
    cairo_restore(cr);
    return true;
  }
  // The grey image is kept between paints and made again only when it is missing, the generation
  // has moved on, or another channel or mask is shown.
  if (!channel_view_ || channel_view_generation_ != generation_ || channel_view_key_ != key) {
    svgscene::cairo::Surface grey = svgscene::cairo::image_surface(CAIRO_FORMAT_RGB24, at.width(), at.height());
    if (grey) {
      cairo_surface_flush(grey.get());
      auto* data = cairo_image_surface_get_data(grey.get());
      const int stride = cairo_image_surface_get_stride(grey.get());
      for (std::int32_t y = 0; y < at.height(); ++y) {
        auto* out = reinterpret_cast<Argb32*>(data + static_cast<std::size_t>(y) * stride);
        const std::uint8_t* in = plane->row(y);
        // The multiplication repeats the sample in red, green and blue: 0x80 becomes 0xFF808080.
        for (std::int32_t x = 0; x < at.width(); ++x) out[x] = 0xFF000000u | in[x] * 0x010101u;
      }
      cairo_surface_mark_dirty(grey.get());
      channel_view_ = std::move(grey);
      // Generation and key are noted only after the image was made, so a failed allocation is
      // tried again at the next paint.
      channel_view_generation_ = generation_;
      channel_view_key_ = key;
    } else if (!channel_view_) {
      // Out of memory: the previous image, if any, stays on screen.
      return false;
    }
  }
  cairo_save(cr);
  if (mask) {
    // A mask has a value beyond its bounds too, so the whole document gets that grey first and the
    // mask's own rectangle is drawn over it.
    cairo_set_source_rgb(cr, outside / 255.0, outside / 255.0, outside / 255.0);
    cairo_rectangle(cr, 0, 0, document.width, document.height);
    cairo_fill(cr);
  }
  const svgscene::cairo::Pattern pattern(cairo_pattern_create_for_surface(channel_view_.get()));
  cairo_matrix_t m;
  // A pattern matrix maps document to surface coordinates, hence the minus signs: for a mask at
  // left 30 and top 12, document point (30, 12) reads surface pixel (0, 0).
  cairo_matrix_init_translate(&m, -at.left, -at.top);
  cairo_pattern_set_matrix(pattern.get(), &m);
  cairo_pattern_set_filter(pattern.get(), nearest_sampling_ ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_BILINEAR);
  cairo_set_source(cr, pattern.get());
  cairo_rectangle(cr, at.left, at.top, at.width(), at.height());
  cairo_fill(cr);
  cairo_restore(cr);
  return true;
}

void RasterCompositor::set_solo_layer(std::uint64_t layer_id) {
  if (layer_id == solo_layer_) return;
  solo_layer_ = layer_id;
  structure_changed();
}

// Flattens through a compositor of its own, so `compositor` stays unchanged and its solo layer and
// channel mask have no effect on the result.
RgbaBitmap view_flatten_with_previews(const RasterCompositor& compositor, const DivuzDocument& document) {
  RasterCompositor temporary;
  temporary.copy_previews(compositor);
  return temporary.flatten(document);
}

}  // namespace photodoc

namespace photodoc {

// Draws one layer alone at thumbnail size, with the thumbnail standing in for its pixels.
// `thumbnail` must hold width × height RGBA pixels with colour not multiplied by alpha, and `out`
// gets the same layout. When the result is false, `out` is untouched.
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
    // Cairo's ARGB32 holds colour multiplied by alpha: red 200 at alpha 128 is stored as 100.
    image->pixels[i] = make_argb(a, div255(p[0] * a), div255(p[1] * a), div255(p[2] * a));
  }
  const svgscene::cairo::Surface target = svgscene::cairo::image_surface(CAIRO_FORMAT_ARGB32, width, height);
  if (!target) return false;
  RasterCompositor compositor;
  compositor.set_solo_layer(layer_id);
  // The small image is spread over the whole document, and the scale set on the context below
  // shrinks it back, so its pixels land on the target's pixels one for one.
  compositor.set_substitute(layer_id, std::move(image), {0, 0, document.height, document.width});
  {
    const svgscene::cairo::Context cr(cairo_create(target.get()));
    cairo_scale(cr.get(), static_cast<double>(width) / document.width, static_cast<double>(height) / document.height);
    CompositeOptions options;
    options.nearest_sampling = false;
    compositor.draw(cr.get(), document, options);
  }
  cairo_surface_flush(target.get());
  out->assign(static_cast<std::size_t>(width) * height * 4, 0);
  const auto* data = cairo_image_surface_get_data(target.get());
  const int stride = cairo_image_surface_get_stride(target.get());
  for (std::int32_t y = 0; y < height; ++y) {
    const auto* row = reinterpret_cast<const Argb32*>(data + static_cast<std::size_t>(y) * stride);
    std::uint8_t* o = out->data() + static_cast<std::size_t>(y) * width * 4;
    for (std::int32_t x = 0; x < width; ++x) {
      const Argb32 v = row[x];
      const std::uint32_t a = argb_alpha(v);
      // Undoes the multiplication by alpha, with rounding: red 100 at alpha 128 gives 25564 / 128
      // = 199, so a round trip may lose a step. Alpha 0 gives 0 instead of dividing by zero, and
      // the cap keeps the result within a byte.
      const auto straight = [a](std::uint32_t c) { return a ? std::min<std::uint32_t>(255, (c * 255 + a / 2) / a) : 0u; };
      o[4 * x] = static_cast<std::uint8_t>(straight(argb_red(v)));
      o[4 * x + 1] = static_cast<std::uint8_t>(straight(argb_green(v)));
      o[4 * x + 2] = static_cast<std::uint8_t>(straight(argb_blue(v)));
      o[4 * x + 3] = static_cast<std::uint8_t>(a);
    }
  }
  return true;
}

}  // namespace photodoc
