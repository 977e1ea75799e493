/*
 * Blends canvas-sized source channels into a layer's colour planes, into one given plane, or into
 * copies for a preview. Each entry point checks sources and settings, clips the target to canvas
 * and selection, and passes each target plane to blend_area, which builds source rows at the
 * target's depth and blends them in parallel bands. The two editing functions open a PixelTx only
 * after those checks, register the area before the first write, and end in a commit or a rollback.
 * The preview runs the same blend on its own copies, so it needs no step.
 */
#include "raster-engine/edits/apply_image.h"

#include <algorithm>
#include <atomic>
#include <mutex>

#include "platform/worker_pool.h"
#include "raster-engine/compositor/rect_intersect.h"
#include "raster-engine/compositor/set_error.h"
#include "raster-engine/document/pixel_layer.h"
#include "raster-engine/history/pixel_tx.h"
#include "raster-engine/kernels/channel_calculations.h"

namespace photodoc {

namespace {

// The source of one target plane: one channel, or three mixed to gray.
using PlaneSource = std::vector<ApplyImageSource>;

// Reads one source sample at the depth of the target, whichever depth the source is stored in.
// Both specialisations rely on sources_usable having proved that exactly one pointer is set, since
// they fall back to the other pointer without a test.
template <typename T>
T source_value(const ApplyImageSource& s, std::size_t at);

template <>
std::uint8_t source_value<std::uint8_t>(const ApplyImageSource& s, std::size_t at) {
  // A 16-bit source gives its high byte, so 51400 reads as 200.
  return s.values8 != nullptr ? s.values8[at] : static_cast<std::uint8_t>(s.values16[at] >> 8);
}

template <>
std::uint16_t source_value<std::uint16_t>(const ApplyImageSource& s, std::size_t at) {
  // An 8-bit source is spread over the full 16-bit range: 200 reads as 51400 and 255 as 65535.
  return s.values16 != nullptr ? s.values16[at] : static_cast<std::uint16_t>(s.values8[at] * 257u);
}

// The source's values under document row `y`, columns [left, left + n).
template <typename T>
void source_row(const PlaneSource& source, std::int32_t width, std::int32_t y, std::int32_t left, std::int32_t n,
                T* out) {
  // The index is computed in size_t because row times width can exceed 32 bits: row 50000 of a
  // canvas 50000 wide starts at 2,500,000,000.
  const std::size_t first = static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                            static_cast<std::size_t>(left);
  // Three sources are brought to the target's depth first and mixed afterwards. The 8-bit values
  // 200, 100 and 50 give (15400 + 15100 + 1400 + 128) >> 8 = 125.
  if (source.size() == 3) {
    for (std::int32_t x = 0; x < n; ++x) {
      const std::size_t at = first + static_cast<std::size_t>(x);
      out[x] = apply_image_gray_mix(source_value<T>(source[0], at), source_value<T>(source[1], at),
                                    source_value<T>(source[2], at));
    }
    return;
  }
  const ApplyImageSource& s = source[0];
  // When the stored depth is already the target's, the row is copied as it is; otherwise control
  // falls through to the converting loop at the end.
  if constexpr (sizeof(T) == 1) {
    if (s.values8 != nullptr) {
      std::copy_n(s.values8 + first, n, out);
      return;
    }
  } else {
    if (s.values16 != nullptr) {
      std::copy_n(s.values16 + first, n, out);
      return;
    }
  }
  for (std::int32_t x = 0; x < n; ++x) out[x] = source_value<T>(s, first + static_cast<std::size_t>(x));
}

// The two overloads let blend_area pick the 8-bit or 16-bit routine by its sample type alone.
bool blend_run(const ApplyImageSettings& s, const std::uint8_t* source, std::uint8_t* target, std::size_t n,
               const std::uint8_t* mask, std::string* error) {
  return apply_image_planes(s.op, source, s.invert, target, n, s.scale, s.offset, s.percent, s.opacity, mask, error);
}

bool blend_run(const ApplyImageSettings& s, const std::uint16_t* source, std::uint16_t* target, std::size_t n,
               const std::uint8_t* mask, std::string* error) {
  return apply_image_planes16(s.op, source, s.invert, target, n, s.scale, s.offset, s.percent, s.opacity, mask,
                              error);
}

// The selection's coverage under row `y` from `left`; null where every
// pixel of the area is fully selected (no selection, or a plain rectangle).
const std::uint8_t* coverage_row(const DivuzDocument& document, std::int32_t y, std::int32_t left) {
  const Selection& sel = document.selection;
  if (sel.bounds.empty() || !sel.mask || !sel.mask->has_data()) return nullptr;
  // The mask starts at the corner of the selection bounds, so this pointer is valid only for rows
  // and columns inside them. The entry points ensure that by intersecting their area with the
  // selection first.
  return sel.mask->row(y - sel.bounds.top) + (left - sel.bounds.left);
}

// Blends `area` (document pixels, inside the selection bounds when there is
// a selection) row by row in bands; `target_row(y)` gives the target's
// values under document row y from the area's left edge.
template <typename T, typename TargetRow>
bool blend_area(const DivuzDocument& document, const IRect& area, const PlaneSource& source,
                const ApplyImageSettings& settings, TargetRow target_row, std::string* error) {
  const std::int32_t n = area.width();
  // Bands share this flag so that the remaining rows are skipped once one has failed. Rows blended
  // before that stay changed, so on false the caller has to roll back or discard its target.
  std::atomic<bool> failed{false};
  std::mutex message_lock;
  std::string message;
  platform::parallel_bands(area.height(), 16, 0, [&](int first, int last) {
    // Each band owns its row buffer, because bands may run at the same time.
    std::vector<T> row(static_cast<std::size_t>(n));
    for (int r = first; r < last && !failed.load(std::memory_order_relaxed); ++r) {
      const std::int32_t y = area.top + r;
      source_row<T>(source, document.width, y, area.left, n, row.data());
      std::string why;
      if (!blend_run(settings, row.data(), target_row(y), static_cast<std::size_t>(n),
                     coverage_row(document, y, area.left), &why)) {
        std::lock_guard<std::mutex> hold(message_lock);
        // The exchange lets just the first failing band store its message; later failures find the
        // flag already set and leave the text alone.
        if (!failed.exchange(true)) message = why;
      }
    }
  });
  if (failed) return refuse(error, message.empty() ? std::string("Apply Image: the channels could not be blended.")
                                                   : message);
  return true;
}

// Refuses bad settings before a step opens, with the engine's sentence.
bool settings_usable(const ApplyImageSettings& s, std::string* error) {
  // A trial blend of one sample on local variables lets the 8-bit routine judge the settings, with
  // no document data involved.
  std::uint8_t source = 0, target = 0;
  return blend_run(s, &source, &target, 1, nullptr, error);
}

bool sources_usable(const std::vector<ApplyImageSource>& sources) {
  if (sources.empty()) return false;
  // The two tests are equal both when neither pointer is set and when both are, and either case is
  // refused.
  for (const ApplyImageSource& s : sources)
    if ((s.values8 == nullptr) == (s.values16 == nullptr)) return false;
  return true;
}

// Source per colour plane of a layer with `planes` planes; empty when the
// sources do not fit.
std::vector<PlaneSource> layer_sources(const std::vector<ApplyImageSource>& sources, std::size_t planes) {
  std::vector<PlaneSource> out;
  // The order of the cases matters. Three sources for a three-plane layer go one to each plane,
  // and three are mixed to gray only when the layer has a single plane. Two sources for three
  // planes match no case and leave the list empty, which resolve_layer turns into a refusal.
  if (sources.size() == planes) {
    for (const ApplyImageSource& s : sources) out.push_back({s});
  } else if (sources.size() == 1) {
    out.assign(planes, PlaneSource{sources[0]});
  } else if (planes == 1 && sources.size() == 3) {
    out.push_back(sources);
  }
  return out;
}

// An empty selection means no restriction, not an empty area. A layer at {-20, 30, 80, 200} (top,
// left, bottom, right) on a canvas 100 high and 150 wide gives {0, 30, 80, 150}.
IRect layer_area(const DivuzDocument& document, const PixelLayer& layer) {
  IRect area = intersect(layer.bounds, {0, 0, document.height, document.width});
  const IRect sel = document.selection_bounds();
  if (!sel.empty()) area = intersect(area, sel);
  return area;
}

// What resolve_layer found: sources[i] feeds plane i of the layer, and area is in document pixels.
// The layer pointer refers into the document and owns nothing.
struct LayerTarget {
  PixelLayer* layer = nullptr;
  std::vector<PlaneSource> sources;
  IRect area;
};

// Shared by the edit and the preview; `editing` adds the lock check, so a locked layer can still
// be previewed. On a refusal `out` may be partly filled and must not be used.
bool resolve_layer(const DivuzDocument& document, std::uint64_t layer_id,
                   const std::vector<ApplyImageSource>& sources, bool editing, LayerTarget& out,
                   std::string* error) {
  if (!sources_usable(sources)) return refuse(error, "Apply Image: the source channels do not match the document size.");
  // The cast lets const and non-const callers share the lookup; the preview takes the layer back
  // as const and only reads from it.
  Layer* found = const_cast<DivuzDocument&>(document).layers.find(layer_id);
  if (found == nullptr || !found->is_pixel()) return refuse(error, "The active layer has no pixels.");
  auto& layer = static_cast<PixelLayer&>(*found);
  if (layer.planes.empty()) return refuse(error, "The active layer has no pixels.");
  for (const Plane8& plane : layer.planes)
    if (!plane.has_data()) return refuse(error, "The active layer has no pixels.");
  if (editing && layer.locked) return refuse(error, "That layer is locked.");
  out.sources = layer_sources(sources, layer.planes.size());
  if (out.sources.empty())
    return refuse(error, "Apply Image: that source does not fit this layer's channels \u2014 pick a single channel.");
  out.area = layer_area(document, layer);
  if (out.area.empty())
    return refuse(error, document.selection_bounds().empty() ? "The layer does not touch the canvas."
                                                              : "The selection does not touch this layer.");
  out.layer = &layer;
  return true;
}

// All three conditions must hold for blending on 16-bit samples; otherwise the 8-bit planes are
// blended directly.
bool blends_deep(const DivuzDocument& document, const PixelLayer& layer) {
  return document.depth == 16 && layer.has_deep_planes() && layer.deep_planes_consistent();
}

// Moves a document rectangle into the layer's plane coordinates. The area {0, 30, 80, 150} in a
// layer whose corner is (-20, 30) becomes {20, 0, 100, 120}.
IRect in_layer(const IRect& area, const PixelLayer& layer) {
  return {area.top - layer.bounds.top, area.left - layer.bounds.left, area.bottom - layer.bounds.top,
          area.right - layer.bounds.left};
}

}  // namespace

bool apply_image_to_layer(DivuzDocument& document, History& history, std::uint64_t layer_id,
                          const std::vector<ApplyImageSource>& sources, const ApplyImageSettings& settings,
                          std::string* error) {
  if (history.open) return refuse(error, "A History step is already open.");
  LayerTarget t;
  if (!resolve_layer(document, layer_id, sources, true, t, error)) return false;
  if (!settings_usable(settings, error)) return false;
  PixelLayer& layer = *t.layer;
  const bool deep = blends_deep(document, layer);
  PixelTx tx(history, document, "Apply Image", error);
  if (!tx.is_open()) return false;
  // Every plane's area is registered before the first blend, so that when a later plane fails, the
  // rollback also covers those already blended.
  for (std::size_t p = 0; p < layer.planes.size(); ++p)
    tx.touch_plane_rect(layer_id, make_edit_target(kColourPlaneTarget, static_cast<std::int32_t>(p)), t.area);
  const std::int32_t top = layer.bounds.top, left = layer.bounds.left;
  for (std::size_t p = 0; p < layer.planes.size(); ++p) {
    bool ok;
    if (deep) {
      Plane16& plane = layer.deep_planes[p];
      ok = blend_area<std::uint16_t>(document, t.area, t.sources[p], settings, [&](std::int32_t y) {
        // The column offset makes the pointer start at the area's left edge, as blend_area
        // expects: a layer starting at column -20 with an area from column 0 skips 20 samples.
        return plane.row(y - top) + (t.area.left - left);
      }, error);
    } else {
      Plane8& plane = layer.planes[p];
      ok = blend_area<std::uint8_t>(document, t.area, t.sources[p], settings, [&](std::int32_t y) {
        return plane.row(y - top) + (t.area.left - left);
      }, error);
    }
    if (!ok) {
      tx.rollback();
      return false;
    }
  }
  if (deep) {
    // On this path the 8-bit planes have not been blended themselves. They are derived once all
    // 16-bit planes are done, and only inside the area that changed.
    layer.proxy_from_deep(in_layer(t.area, layer));
    tx.deep_written = true;
  }
  tx.mark_dirty(layer_id, t.area);
  tx.commit();
  return true;
}

bool apply_image_to_plane(DivuzDocument& document, History& history, std::uint64_t layer_id, EditTarget target,
                          Plane8& plane, const IRect& rect, const std::vector<ApplyImageSource>& sources,
                          const ApplyImageSettings& settings, std::string* error) {
  if (history.open) return refuse(error, "A History step is already open.");
  if (!plane.has_data() || rect.empty()) return refuse(error, "The targeted channel no longer exists.");
  if (!sources_usable(sources)) return refuse(error, "Apply Image: the source channels do not match the document size.");
  // The list goes to blend_area as the source of a single plane. There, three entries are mixed
  // and any other count uses the first entry alone, so two sources would silently lose one.
  if (sources.size() != 1 && sources.size() != 3)
    return refuse(error, "Apply Image: pick a single source channel for this target.");
  IRect area = intersect(rect, {0, 0, document.height, document.width});
  const IRect sel = document.selection_bounds();
  if (!sel.empty()) area = intersect(area, sel);
  if (area.empty()) return refuse(error, "The selection does not touch that channel.");
  if (!settings_usable(settings, error)) return false;
  PixelTx tx(history, document, "Apply Image", error);
  if (!tx.is_open()) return false;
  tx.touch_plane_rect(layer_id, target, area);
  // The plane's first sample lies at the corner of `rect`, not of the clipped area, hence the two
  // offsets. Blending is 8-bit here, so 16-bit sources contribute their high byte.
  if (!blend_area<std::uint8_t>(document, area, sources, settings, [&](std::int32_t y) {
        return plane.row(y - rect.top) + (area.left - rect.left);
      }, error)) {
    tx.rollback();
    return false;
  }
  tx.mark_dirty(layer_id, area);
  tx.commit();
  return true;
}

bool apply_image_preview(const DivuzDocument& document, std::uint64_t layer_id,
                         const std::vector<ApplyImageSource>& sources, const ApplyImageSettings& settings,
                         IRect& area, std::vector<Plane8>& planes, std::optional<Plane8>& alpha,
                         std::string* error) {
  // The outputs are emptied before any check, so an early refusal does not leave the planes of a
  // previous preview behind.
  planes.clear();
  alpha.reset();
  LayerTarget t;
  if (!resolve_layer(document, layer_id, sources, false, t, error)) return false;
  if (!settings_usable(settings, error)) return false;
  const PixelLayer& layer = *t.layer;
  area = t.area;
  const IRect local = in_layer(area, layer);
  const std::int32_t rows = area.height(), cols = area.width();
  const bool deep = blends_deep(document, layer);
  for (std::size_t p = 0; p < layer.planes.size(); ++p) {
    // Unwritten memory is enough: each sample is filled before it is read, by the copy on the
    // 8-bit path or by the narrowing on the 16-bit path.
    Plane8 out = Plane8::allocate_unwritten(rows, cols);
    if (!out.has_data()) return refuse(error, "Apply Image: the preview could not be allocated.");
    bool ok;
    if (deep) {
      // The blend works in place, so the layer's 16-bit samples are copied first and the layer
      // itself stays unchanged.
      Plane16 work = Plane16::allocate(rows, cols);
      if (!work.has_data()) return refuse(error, "Apply Image: the preview could not be allocated.");
      const Plane16& from = layer.deep_planes[p];
      for (std::int32_t r = 0; r < rows; ++r)
        std::copy_n(from.row(local.top + r) + local.left, cols, work.row(r));
      ok = blend_area<std::uint16_t>(document, area, t.sources[p], settings, [&](std::int32_t y) {
        return work.row(y - area.top);
      }, error);
      for (std::int32_t r = 0; ok && r < rows; ++r)
        for (std::int32_t c = 0; c < cols; ++c) out.row(r)[c] = static_cast<std::uint8_t>(work.row(r)[c] >> 8);
    } else {
      const Plane8& from = layer.planes[p];
      for (std::int32_t r = 0; r < rows; ++r) std::copy_n(from.row(local.top + r) + local.left, cols, out.row(r));
      ok = blend_area<std::uint8_t>(document, area, t.sources[p], settings, [&](std::int32_t y) {
        return out.row(y - area.top);
      }, error);
    }
    if (!ok) {
      planes.clear();
      return false;
    }
    planes.push_back(std::move(out));
  }
  // Transparency is copied without blending, cut to the same area so that it lines up with the
  // returned planes.
  if (layer.alpha && layer.alpha->has_data()) {
    Plane8 copy = Plane8::allocate_unwritten(rows, cols);
    if (!copy.has_data()) {
      planes.clear();
      return refuse(error, "Apply Image: the preview could not be allocated.");
    }
    for (std::int32_t r = 0; r < rows; ++r)
      std::copy_n(layer.alpha->row(local.top + r) + local.left, cols, copy.row(r));
    alpha = std::move(copy);
  }
  return true;
}

}  // namespace photodoc
