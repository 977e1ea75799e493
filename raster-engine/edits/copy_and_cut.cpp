/*
 * Copies the selected pixels of one layer or of the merged image into a clipboard record, and
 * clears them for a cut. Selection coverage is turned into opacity: it is multiplied into the
 * copied alpha, and clearing applies its complement. Copies are built in a local record that
 * replaces the caller's on success. Cut copies first, then clears inside a history step, and hands
 * over the record after the commit.
 */
#include "raster-engine/edits/copy_and_cut.h"

#include <algorithm>

#include "platform/worker_pool.h"
#include "raster-engine/adjustments/table_road.h"
#include "raster-engine/compositor/rect_intersect.h"
#include "raster-engine/compositor/set_error.h"
#include "raster-engine/edits/paint_mask.h"
#include "raster-engine/compositor/layer_composite.h"
#include "raster-engine/layers/layer_routines.h"

namespace photodoc {

namespace {

// Division by 255 rounded to nearest: 127 gives 0 and 128 gives 1. Used on products of two bytes
// and on blends whose weights add up to 255, so at most 65025.
constexpr std::uint32_t div255(std::uint32_t x) { return (x + 127) / 255; }

// From document coordinates to plane indices of a layer: with bounds starting at (100, 50), a rect
// at (120, 60) starts at (20, 10).
IRect to_layer(const IRect& r, const IRect& bounds) {
  return {r.top - bounds.top, r.left - bounds.left, r.bottom - bounds.top, r.right - bounds.left};
}

template <class P>
bool crop(const P& source, const IRect& rect, P& out) {
  // Works on a local plane so that out keeps its old content when the allocation fails.
  P plane = P::allocate(rect.height(), rect.width(), 0);
  if (!plane.has_data()) return false;
  plane.copy_rect(source, rect, 0, 0);
  out = std::move(plane);
  return true;
}

// Every pixel of `alpha` times the matching coverage byte, rounded.
void multiply_alpha(Plane8& alpha, const Plane8& coverage) {
  // Both planes must have the same size. Workers take separate rows, so they share no output
  // bytes.
  platform::parallel_for(0, alpha.rows, [&](int first, int last) {
    for (std::int32_t r = first; r < last; ++r) {
      std::uint8_t* a = alpha.row(r);
      const std::uint8_t* c = coverage.row(r);
      for (std::int32_t i = 0; i < alpha.cols; ++i) a[i] = static_cast<std::uint8_t>(div255(a[i] * c[i]));
    }
  });
}

// The 16-bit samples of a layer copy: its twins over `area`, and the alpha
// twin times the coverage, whose high bytes then become the 8-bit alpha.
bool copy_deep(const PixelLayer& layer, const IRect& area, const Plane8* coverage, Clipboard& record) {
  // Runs after the 8-bit alpha has been set up, since its presence decides whether a 16-bit one is
  // made. A failure leaves the record half filled, and the caller then gives it up.
  const IRect local = to_layer(area, layer.bounds);
  for (const Plane16& twin : layer.deep_planes) {
    record.deep_planes.emplace_back();
    if (!crop(twin, local, record.deep_planes.back())) return false;
  }
  if (!record.alpha) return true;
  // Starts opaque, so a layer without 16-bit alpha ends up with the coverage alone.
  Plane16 alpha = Plane16::allocate(area.height(), area.width(), 65535);
  if (!alpha.has_data()) return false;
  if (layer.deep_alpha && layer.deep_alpha->has_data()) alpha.copy_rect(*layer.deep_alpha, local, 0, 0);
  for (std::int32_t r = 0; r < alpha.rows; ++r) {
    std::uint16_t* a = alpha.row(r);
    std::uint8_t* proxy = record.alpha->row(r);
    const std::uint8_t* c = coverage ? coverage->row(r) : nullptr;
    for (std::int32_t i = 0; i < alpha.cols; ++i) {
      // The product fits in 32 bits. Full alpha at coverage 128 gives 32896, whose high byte is
      // 128 again.
      if (c) a[i] = static_cast<std::uint16_t>((a[i] * static_cast<std::uint32_t>(c[i]) + 127) / 255);
      // Overwrites the alpha computed from 8-bit data, so the two depths agree on each pixel.
      proxy[i] = static_cast<std::uint8_t>(a[i] >> 8);
    }
  }
  record.deep_alpha = std::move(alpha);
  return true;
}

bool copy_layer(DivuzDocument& document, std::uint64_t layer_id, Clipboard& record, std::string* error) {
  PixelLayer* layer = pixel_layer_for_read(document, layer_id, error);
  if (layer == nullptr) return false;
  const IRect area = intersect(document.selection.bounds, layer->bounds);
  if (area.empty()) {
    set_error(error, "Copy: the selection does not touch '" + layer->name + "'");
    return false;
  }
  const IRect local = to_layer(area, layer->bounds);
  for (const Plane8& plane : layer->planes) {
    record.planes.emplace_back();
    if (!crop_plane(plane, local, record.planes.back())) {
      set_error(error, "Copy: plane allocation failed");
      return false;
    }
  }
  const bool layer_alpha = layer->alpha && layer->alpha->has_data();
  const bool masked = document.selection.mask && document.selection.mask->has_data();
  Plane8 coverage;
  // An unmasked selection on a layer without alpha skips this block and leaves the record's alpha
  // absent, which means opaque.
  if (masked || layer_alpha) {
    if (!selection_mask_for_rect(document.selection, area, coverage, nullptr)) {
      set_error(error, "Copy: coverage allocation failed");
      return false;
    }
    if (layer_alpha) {
      Plane8 alpha;
      if (!crop_plane(*layer->alpha, local, alpha)) {
        set_error(error, "Copy: coverage allocation failed");
        return false;
      }
      // Layer opacity and selection coverage combine as a product: alpha 200 at coverage 128
      // becomes 100.
      multiply_alpha(alpha, coverage);
      record.alpha = std::move(alpha);
    } else {
      record.alpha = coverage.clone();
      if (!record.alpha->has_data()) {
        set_error(error, "Copy: coverage allocation failed");
        return false;
      }
    }
  }
  // The 16-bit samples are added when the document is 16-bit and both layer checks pass; otherwise
  // the record stays 8-bit. The coverage pointer is null when no coverage was built above.
  if (document.depth == 16 && layer->deep_planes_consistent() && layer->plane_cache_valid() &&
      !copy_deep(*layer, area, masked || layer_alpha ? &coverage : nullptr, record)) {
    set_error(error, "Copy: plane allocation failed");
    return false;
  }
  record.rect = area;
  return true;
}

std::int32_t merged_plane_count(DivuzDocument& document) {
  const std::int32_t modal = mode_plane_count(document.mode);
  // A mode without a fixed plane count takes it from the background layer, or falls back to one
  // plane.
  if (modal > 0) return modal;
  const PixelLayer* background = document.background_layer();
  return background != nullptr ? static_cast<std::int32_t>(background->planes.size()) : 1;
}

bool copy_merged(DivuzDocument& document, Clipboard& record, std::string* error, const CompositeFn& composite) {
  const IRect area = intersect(document.selection.bounds, {0, 0, document.height, document.width});
  if (area.empty()) {
    set_error(error, "Copy Merged: the selection is off the canvas");
    return false;
  }
  const std::int32_t count = merged_plane_count(document);
  for (std::int32_t i = 0; i < count; ++i) {
    record.planes.push_back(Plane8::allocate(area.height(), area.width(), 0));
    if (!record.planes.back().has_data()) {
      set_error(error, "Copy Merged: plane allocation failed");
      return false;
    }
  }
  // Starts transparent, as the surface the composite is drawn on.
  record.alpha = Plane8::allocate(area.height(), area.width(), 0);
  if (!record.alpha->has_data()) {
    set_error(error, "Copy Merged: alpha allocation failed");
    return false;
  }
  // Hidden root layers are left out; what lies inside a visible root is left to the compositor.
  std::vector<std::uint64_t> visible;
  for (const auto& root : document.layers.roots)
    if (root->visible) visible.push_back(root->id);
  std::string message;
  // A compositor passed by the caller replaces the built-in one. It has no way to set message, so
  // its failure is reported with the general text.
  const bool drawn = composite ? composite(document, visible, area, record.planes, record.alpha)
                               : layer_ops::composite_into(document, visible, area, record.planes, record.alpha,
                                                           &message);
  if (!drawn) {
    set_error(error, message.empty() ? std::string("Copy Merged: composite failed") : "Copy Merged: " + message);
    return false;
  }
  // If the compositor returns without an alpha plane, the result is taken as opaque so that
  // coverage still has something to multiply.
  if (!record.alpha || !record.alpha->has_data()) {
    record.alpha = Plane8::allocate(area.height(), area.width(), 255);
    if (!record.alpha->has_data()) {
      set_error(error, "Copy Merged: alpha allocation failed");
      return false;
    }
  }
  // Without a mask the selection is its whole rectangle, and the crop to area has already applied
  // it.
  if (document.selection.mask && document.selection.mask->has_data()) {
    Plane8 coverage;
    if (!selection_mask_for_rect(document.selection, area, coverage, nullptr)) {
      set_error(error, "Copy Merged: coverage allocation failed");
      return false;
    }
    multiply_alpha(*record.alpha, coverage);
  }
  record.rect = area;
  return true;
}

}  // namespace

std::uint8_t clear_fill_byte(const DivuzDocument& document, const std::vector<std::uint8_t>* fill, std::size_t i) {
  // Planes past the fourth share the fourth fill byte: plane 5 reads entry 3. If fill is null or
  // too short, the mode's background value for the real plane index is used instead.
  const std::size_t j = std::min<std::size_t>(i, 3);
  if (fill != nullptr && j < fill->size()) return (*fill)[j];
  return background_fill_value(document.mode, static_cast<std::int32_t>(i), document.color_table);
}

PixelLayer* pixel_layer_for_read(DivuzDocument& document, std::uint64_t layer_id, std::string* error) {
  Layer* layer = document.layers.find(layer_id);
  if (layer == nullptr) {
    set_error(error, "layer " + std::to_string(layer_id) + " does not exist");
    return nullptr;
  }
  if (!layer->is_pixel()) {
    set_error(error, "'" + layer->name + "' is not a pixel layer");
    return nullptr;
  }
  // The cast relies on the is_pixel test above. Callers may also count on at least one colour
  // plane, since an empty list is refused next.
  auto* pixels = static_cast<PixelLayer*>(layer);
  if (pixels->planes.empty()) {
    set_error(error, "'" + layer->name + "' has no colour planes");
    return nullptr;
  }
  return pixels;
}

PixelLayer* pixel_layer_for_edit(DivuzDocument& document, std::uint64_t layer_id, std::string* error,
                                 bool check_lock) {
  PixelLayer* layer = pixel_layer_for_read(document, layer_id, error);
  // The lock is tested when asked for; copying goes through the read variant and works on locked
  // layers.
  if (layer != nullptr && check_lock && layer->locked) {
    set_error(error, "'" + layer->name + "' is locked");
    return nullptr;
  }
  return layer;
}

bool copy_selection(DivuzDocument& document, std::uint64_t layer_id, Clipboard& out, bool merged,
                    std::string* error, const CompositeFn& composite) {
  if (document.selection.bounds.empty()) {
    set_error(error, "Copy: no selection");
    return false;
  }
  // Filled and stamped locally, so a failed copy leaves the previous clipboard content in out.
  Clipboard record;
  if (!(merged ? copy_merged(document, record, error, composite) : copy_layer(document, layer_id, record, error)))
    return false;
  record.mode = document.mode;
  record.color_table = document.color_table;
  record.has_source = true;
  record.source_serial = document.serial;
  out = std::move(record);
  return true;
}

// Returns the cleared rect in document coordinates, or an empty one when there is no overlap or no
// memory for the coverage; in both cases nothing has been written or reported to the step.
IRect clear_selected_pixels(DivuzDocument& document, PixelTx* step, PixelLayer& layer,
                            const std::vector<std::uint8_t>* fill) {
  const IRect area = intersect(document.selection.bounds, layer.bounds);
  if (area.empty()) return {};
  Plane8 coverage;
  if (!selection_mask_for_rect(document.selection, area, coverage, nullptr)) return {};
  // Reported before the first write. A null step clears without recording.
  if (step != nullptr) step->touch_layer(layer.id, area);
  const IRect local = to_layer(area, layer.bounds);
  const bool has_alpha = layer.alpha && layer.alpha->has_data();
  std::vector<std::uint8_t> fills;
  // Looked up once per plane before the rows are split among workers.
  for (std::size_t i = 0; i < layer.planes.size(); ++i) fills.push_back(clear_fill_byte(document, fill, i));
  platform::parallel_for(0, area.height(), [&](int first, int last) {
    for (std::int32_t r = first; r < last; ++r) {
      const std::uint8_t* c = coverage.row(r);
      // On a layer with alpha just the opacity drops and the colours stay: at coverage 128, alpha
      // 200 becomes 100. The fill bytes play no part here.
      if (has_alpha) {
        std::uint8_t* a = layer.alpha->row(local.top + r) + local.left;
        for (std::int32_t i = 0; i < area.width(); ++i)
          a[i] = static_cast<std::uint8_t>(div255((255u - c[i]) * a[i]));
        continue;
      }
      for (std::size_t k = 0; k < layer.planes.size(); ++k) {
        std::uint8_t* v = layer.planes[k].row(local.top + r) + local.left;
        const std::uint32_t f = fills[k];
        for (std::int32_t i = 0; i < area.width(); ++i)
          v[i] = static_cast<std::uint8_t>(div255((255u - c[i]) * v[i] + f * c[i]));
      }
    }
  });
  // Soft coverage can leave greys between the two values of a bitmap, so the cleared part is
  // brought back to them.
  if (!has_alpha && document.mode == Mode::Bitmap) binarize_rect_u8(layer.planes[0], local);
  return area;
}

bool cut_selection(DivuzDocument& document, History& history, std::uint64_t layer_id, Clipboard& out,
                   std::string* error, const std::vector<std::uint8_t>* fill) {
  PixelLayer* layer = pixel_layer_for_edit(document, layer_id, error, true);
  if (layer == nullptr) return false;
  if (document.selection.bounds.empty()) {
    set_error(error, "Cut: no selection");
    return false;
  }
  // Checked before copying so that the message speaks of a cut.
  if (intersect(document.selection.bounds, layer->bounds).empty()) {
    set_error(error, "Cut: the selection does not touch '" + layer->name + "'");
    return false;
  }
  if (!layer_ops::require_no_open_step(history, error)) return false;
  Clipboard record;
  std::string message;
  // The copy must come before the clearing, which destroys the pixels it reads. No step has been
  // opened yet, so a failed copy leaves no trace in the history.
  if (!copy_selection(document, layer_id, record, false, &message)) {
    // Swaps the six-character prefix of a copy message for the cut's own.
    if (message.rfind("Copy: ", 0) == 0) message = "Cut: " + message.substr(6);
    set_error(error, message);
    return false;
  }
  PixelTx tx(history, document, "Cut");
  if (clear_selected_pixels(document, &tx, *layer, fill).empty()) {
    set_error(error, "Cut: nothing to clear");
    return false;
  }
  tx.commit();
  // Handed over last, so a failed cut keeps the old clipboard.
  out = std::move(record);
  return true;
}

bool crop_plane(const Plane8& source, const IRect& rect, Plane8& out) {
  // An allocation failure shows up as a plane without data; out is then left as it was.
  Plane8 plane = source.crop(rect);
  if (!plane.has_data()) return false;
  out = std::move(plane);
  return true;
}

}  // namespace photodoc
