/*
 * Blends a document's visible pixel layers into one premultiplied ARGB32 cairo image and paints
 * that image through a cairo context. Change notices only record what is stale, as a united
 * rectangle or a whole-image flag; the next composite call redraws that area and clears the
 * record. Redrawing runs in bands of rows, each cleared and then blended from the bottom layer up.
 * A replaceable factory decides which compositor callers get, and a separate helper paints a
 * checkerboard.
 */
#include "SkiaBridge/flatten_compositor.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/worker_pool.h"
#include "raster-engine/compositor/argb32.h"
#include "raster-engine/document/group_layer.h"
#include "raster-engine/document/pixel_layer.h"

namespace {

using photodoc::Argb32;
using photodoc::div255;
using photodoc::IRect;
using photodoc::Mode;
using photodoc::PixelLayer;

constexpr int kMinBandRows = 16;

// Rectangles list top, left, bottom, right. Areas that do not meet give the default rectangle
// instead of one with crossed edges.
IRect intersect(const IRect& a, const IRect& b) {
  IRect r{std::max(a.top, b.top), std::max(a.left, b.left), std::min(a.bottom, b.bottom), std::min(a.right, b.right)};
  return r.empty() ? IRect{} : r;
}

// The visible pixel layers, bottom first; a hidden group hides its content.
void collect_visible(const photodoc::LayerList& list, std::vector<const PixelLayer*>& out) {
  for (const auto& layer : list) {
    if (!layer->visible) continue;
    if (layer->is_group()) {
      // Children are appended where the group stands, so the flat list keeps the bottom-to-top
      // order that blending depends on.
      collect_visible(static_cast<const photodoc::GroupLayer&>(*layer).children, out);
    } else if (layer->is_pixel() && layer->opacity > 0) {
      // The list borrows its pointers, so the document's layers must stay in place until
      // flattening ends.
      out.push_back(static_cast<const PixelLayer*>(layer.get()));
    }
  }
}

// Opaque colour of one layer sample as 0x00RRGGBB, by document mode.
struct GraySource {
  const std::uint8_t* v;
  // The multiplication copies the byte into all three channels: 0x80 becomes 0x808080.
  Argb32 operator()(int c) const { return v[c] * 0x010101u; }
};
struct RgbSource {
  const std::uint8_t *r, *g, *b;
  Argb32 operator()(int c) const { return (Argb32{r[c]} << 16) | (Argb32{g[c]} << 8) | b[c]; }
};
struct IndexedSource {
  const std::uint8_t* v;
  const photodoc::ColorTable* table;
  Argb32 operator()(int c) const {
    std::uint8_t i = v[c];
    return (Argb32{table->r[i]} << 16) | (Argb32{table->g[i]} << 8) | table->b[i];
  }
};
// Ink coverage to screen without a press model: each ink darkens its complement.
struct CmykSource {
  const std::uint8_t *c, *m, *y, *k;
  Argb32 operator()(int i) const {
    // Black scales what the other inks leave. Cyan 255 with the rest 0 gives 0x00FFFF, and black
    // 255 gives 0 whatever the others hold.
    std::uint32_t white = 255u - k[i];
    return (div255((255u - c[i]) * white) << 16) | (div255((255u - m[i]) * white) << 8) | div255((255u - y[i]) * white);
  }
};

// Source-over for one row. The source and alpha are indexed by plane column, the destination by
// document column, hence two starting offsets. A null alpha means the layer is opaque throughout.
template <typename Source>
void composite_row(Argb32* dst, const Source& source, const std::uint8_t* alpha, std::uint32_t opacity, int col0,
                   int plane_col0, int count) {
  for (int i = 0; i < count; ++i) {
    int pc = plane_col0 + i;
    std::uint32_t a = alpha ? alpha[pc] : 255u;
    if (opacity != 255u) a = div255(a * opacity);
    if (a == 0) continue;
    Argb32 rgb = source(pc);
    Argb32& out = dst[col0 + i];
    if (a == 255u) {
      out = 0xFF000000u | rgb;
      continue;
    }
    // The destination is already premultiplied, so it is only scaled by what the layer lets
    // through, while the layer's straight colour is multiplied by its alpha here. Black at alpha
    // 128 over opaque white: keep is 127, alpha 128 + 127 = 255, each channel 0 + 127 = 127.
    std::uint32_t keep = 255u - a;
    std::uint32_t oa = a + div255(photodoc::argb_alpha(out) * keep);
    std::uint32_t orr = div255(((rgb >> 16) & 0xFFu) * a) + div255(photodoc::argb_red(out) * keep);
    std::uint32_t og = div255(((rgb >> 8) & 0xFFu) * a) + div255(photodoc::argb_green(out) * keep);
    std::uint32_t ob = div255((rgb & 0xFFu) * a) + div255(photodoc::argb_blue(out) * keep);
    out = photodoc::make_argb(oa, orr, og, ob);
  }
}

void composite_layer_rows(const photodoc::DivuzDocument& document, const PixelLayer& layer, const IRect& area,
                          unsigned char* pixels, int stride) {
  if (layer.planes.empty()) return;
  // One plane without data drops the whole layer, before any row pointer is taken.
  for (const auto& plane : layer.planes) {
    if (!plane.has_data()) return;
  }
  IRect part = intersect(area, layer.bounds);
  if (part.empty()) return;
  const std::uint8_t* alpha_data = nullptr;
  if (layer.alpha && layer.alpha->has_data()) alpha_data = layer.alpha->data;
  std::uint32_t opacity = layer.opacity;
  // Layer bounds may start outside the document. With a left edge of -10 and an area starting at
  // 0, reading begins at plane column 10.
  int plane_col0 = part.left - layer.bounds.left;
  for (int r = part.top; r < part.bottom; ++r) {
    int pr = r - layer.bounds.top;
    auto* dst = reinterpret_cast<Argb32*>(pixels + static_cast<std::size_t>(r) * static_cast<std::size_t>(stride));
    const std::uint8_t* alpha = alpha_data ? layer.alpha->row(pr) : nullptr;
    auto plane = [&](std::size_t i) { return layer.planes[i].row(pr); };
    int count = part.width();
    // An RGB layer with under three planes, or a CMYK one with under four, falls through to the
    // gray case, which needs only the first plane.
    if (document.mode == Mode::RGB && layer.planes.size() >= 3) {
      composite_row(dst, RgbSource{plane(0), plane(1), plane(2)}, alpha, opacity, part.left, plane_col0, count);
    } else if (document.mode == Mode::CMYK && layer.planes.size() >= 4) {
      composite_row(dst, CmykSource{plane(0), plane(1), plane(2), plane(3)}, alpha, opacity, part.left, plane_col0,
                    count);
    } else if (document.mode == Mode::Indexed) {
      composite_row(dst, IndexedSource{plane(0), &document.color_table}, alpha, opacity, part.left, plane_col0,
                    count);
    } else {
      // Grayscale, Bitmap, the lightness of Lab and the first channel of Multichannel.
      composite_row(dst, GraySource{plane(0)}, alpha, opacity, part.left, plane_col0, count);
    }
  }
}

}  // namespace

// The surface must be an ARGB32 image at least as large as the document, because rows and columns
// are addressed from the document's origin.
void flatten_document_rect(const photodoc::DivuzDocument& document, const IRect& rect, cairo_surface_t* surface) {
  IRect area = intersect(rect, IRect{0, 0, document.height, document.width});
  if (area.empty() || !surface) return;
  // Cairo requires a flush before its pixels are touched directly, and the dirty mark at the end
  // tells it to drop anything cached from them.
  cairo_surface_flush(surface);
  unsigned char* pixels = cairo_image_surface_get_data(surface);
  int stride = cairo_image_surface_get_stride(surface);
  std::vector<const PixelLayer*> layers;
  collect_visible(document.layers.roots, layers);
  platform::parallel_for(
      area.top, area.bottom,
      [&](int band_begin, int band_end) {
        // Bands share no rows, so workers write to separate memory and only read the document and
        // the layer list.
        IRect band{band_begin, area.left, band_end, area.right};
        // Blending reads the destination, so old pixels must go first; otherwise translucent
        // layers would build up with each redraw.
        for (int r = band.top; r < band.bottom; ++r) {
          std::memset(pixels + static_cast<std::size_t>(r) * static_cast<std::size_t>(stride) + band.left * 4, 0,
                      static_cast<std::size_t>(band.width()) * 4);
        }
        for (const PixelLayer* layer : layers) composite_layer_rows(document, *layer, band, pixels, stride);
      },
      kMinBandRows);
  cairo_surface_mark_dirty_rectangle(surface, area.left, area.top, area.width(), area.height());
}

FlattenCompositor::~FlattenCompositor() {
  if (flat_) cairo_surface_destroy(flat_);
}

void FlattenCompositor::mark_all_dirty() {
  all_dirty_ = true;
  dirty_ = {};
  ++generation_;
}

void FlattenCompositor::structure_changed() { mark_all_dirty(); }

// The selection is not part of the flattened pixels, so nothing is marked for redrawing.
void FlattenCompositor::selection_changed() { ++generation_; }

// The flattened image holds opacity and visibility, so it is made again.
void FlattenCompositor::layer_props_changed() { mark_all_dirty(); }

// An empty rectangle counts as a change of unknown extent and marks everything. The layer's id is
// unused because all layers share one image.
void FlattenCompositor::layer_visit(std::uint64_t, const IRect& rect) {
  if (rect.empty()) {
    mark_all_dirty();
    return;
  }
  dirty_ = photodoc::unite(dirty_, rect);
  ++generation_;
}

// No surfaces are kept per layer, so there is nothing to drop.
void FlattenCompositor::prune_layer_surfaces(const photodoc::DivuzDocument&) {}

// The returned surface stays owned by this object: callers must not destroy it, and a later call
// after a change of document size replaces it. Null means an empty document or a failed
// allocation; the pending marks then survive for the next call.
cairo_surface_t* FlattenCompositor::composite(const photodoc::DivuzDocument& document) {
  if (document.width < 1 || document.height < 1) return nullptr;
  if (flat_ && (cairo_image_surface_get_width(flat_) != document.width ||
                cairo_image_surface_get_height(flat_) != document.height)) {
    cairo_surface_destroy(flat_);
    flat_ = nullptr;
  }
  if (!flat_) {
    flat_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, document.width, document.height);
    // Cairo reports failure through an error surface, not a null pointer, so the status is checked
    // and that surface is still released.
    if (cairo_surface_status(flat_) != CAIRO_STATUS_SUCCESS) {
      cairo_surface_destroy(flat_);
      flat_ = nullptr;
      return nullptr;
    }
    // A new surface holds no picture yet, so a small pending rectangle would not be enough.
    all_dirty_ = true;
  }
  if (all_dirty_) {
    flatten_document_rect(document, IRect{0, 0, document.height, document.width}, flat_);
  } else if (!dirty_.empty()) {
    flatten_document_rect(document, dirty_, flat_);
  }
  all_dirty_ = false;
  dirty_ = {};
  return flat_;
}

void FlattenCompositor::draw(cairo_t* cr, const photodoc::DivuzDocument& document, bool nearest) {
  cairo_surface_t* flat = composite(document);
  if (!flat) return;
  cairo_save(cr);
  cairo_rectangle(cr, 0, 0, document.width, document.height);
  cairo_clip(cr);
  cairo_set_source_surface(cr, flat, 0, 0);
  // The filter belongs to the pattern that setting the source has just created, so it has to be
  // set after that call.
  cairo_pattern_set_filter(cairo_get_source(cr), nearest ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD);
  cairo_paint(cr);
  cairo_restore(cr);
}

namespace {

// A function-local static is built on first use, so a factory can be installed even during static
// initialisation.
std::function<std::unique_ptr<DivuzCompositor>()>& compositor_factory() {
  static std::function<std::unique_ptr<DivuzCompositor>()> factory;
  return factory;
}

}  // namespace

std::unique_ptr<DivuzCompositor> make_divuz_compositor() {
  // An empty function tests false, so installing one brings back the built-in compositor.
  // Compositors already made are unaffected.
  if (compositor_factory()) return compositor_factory()();
  return std::make_unique<FlattenCompositor>();
}

void set_divuz_compositor_factory(std::function<std::unique_ptr<DivuzCompositor>()> factory) {
  compositor_factory() = std::move(factory);
}

void draw_checkerboard(cairo_t* cr, double x, double y, double width, double height, double cell) {
  if (!cr || cell <= 0 || width <= 0 || height <= 0) return;
  // The two-by-two tile is built once and kept for the life of the process; each of its pixels
  // becomes one square.
  static cairo_surface_t* tile = [] {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 2, 2);
    cairo_surface_flush(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    int stride = cairo_image_surface_get_stride(s);
    auto* row0 = reinterpret_cast<Argb32*>(data);
    auto* row1 = reinterpret_cast<Argb32*>(data + stride);
    row0[0] = 0xFFCCCCCCu;
    row0[1] = 0xFFFFFFFFu;
    row1[0] = 0xFFFFFFFFu;
    row1[1] = 0xFFCCCCCCu;
    cairo_surface_mark_dirty(s);
    return s;
  }();
  cairo_save(cr);
  cairo_pattern_t* pattern = cairo_pattern_create_for_surface(tile);
  cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
  cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
  cairo_matrix_t scale;
  // A pattern matrix maps user space to tile space, hence the inverse scale. The translation
  // applies first: with x 100 and cell 8, user position 108 maps to (108 - 100) / 8 = 1, the
  // second tile column, so the squares start at the rectangle's own corner.
  cairo_matrix_init_scale(&scale, 1.0 / cell, 1.0 / cell);
  cairo_matrix_translate(&scale, -x, -y);
  cairo_pattern_set_matrix(pattern, &scale);
  cairo_set_source(cr, pattern);
  cairo_rectangle(cr, x, y, width, height);
  cairo_fill(cr);
  // The context holds its own reference to the pattern, so this releases only the local one.
  cairo_pattern_destroy(pattern);
  cairo_restore(cr);
}
