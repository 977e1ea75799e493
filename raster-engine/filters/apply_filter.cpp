#include "raster-engine/filters/apply_filter.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

#include "platform/worker_pool.h"
#include "raster-engine/adjustments/edit_scope.h"
#include "raster-engine/adjustments/mask_blend.h"
#include "raster-engine/compositor/rect_intersect.h"
#include "raster-engine/compositor/set_error.h"
#include "raster-engine/document/plane_ops.h"
#include "raster-engine/document/twin_conversion.h"
#include "raster-engine/filters/driver_rules.h"
#include "raster-engine/filters/filter_margins.h"
#include "raster-engine/filters/filter_planes.h"
#include "raster-engine/filters/kernel_request.h"
#include "raster-engine/filters/lighting_args.h"
#include "raster-engine/filters/liquify_commit.h"
#include "raster-engine/filters/liquify_handler.h"
#include "raster-engine/filters/optical_blur_handlers.h"
#include "raster-engine/history/layer_bounds_change.h"

namespace photodoc::filters {

namespace {

bool offset_by_nothing(const FilterSpec& spec, const KernelRequest& request) {
  return spec.id == "offset" && request.horizontal_shift == 0 && request.vertical_shift == 0;
}

constexpr const char* kRemoveObjectNeedsSelection =
    "Remove Object needs a selection: select the object to remove first";

// One filter run over the planes of one layer.
struct LayerRun {
  DivuzDocument& doc;
  PixelLayer& layer;
  const FilterSpec& spec;
  const FilterArgs& args;
  KernelRequest& request;
  IRect target;    // document coordinates
  IRect in_layer;  // the target in plane coordinates
  bool has_alpha;
  const ChannelMask& mask;
  std::string* error;
  PixelTx& tx;
  IRect snapshot;      // document area the planes are saved over
  bool whole = false;  // planes are saved as they are replaced, not before the run
  // Each plane's tiles are saved as its result is blended in, and only
  // those the result changes, not the whole snapshot before the run.
  bool changed_only = false;
  // With changed_only: per tile of the target, in row-major order, whether
  // some plane's result changed it.
  std::vector<char> changed_tiles;

  static EditTarget plane_target(std::int32_t k, bool alpha) {
    return alpha ? make_edit_target(kAlphaPlaneTarget) : make_edit_target(kColourPlaneTarget, k);
  }
  // In a whole run, puts `result` in place of `plane` and hands the old
  // plane to the step. A plane that may not go whole (`fits` false: another
  // stride, or 8-bit bytes that are not its twin's high bytes) or that the
  // step cannot take is saved by tiles instead, and false tells the caller
  // to blend its result.
  template <class PlaneT>
  bool hand_over(std::int32_t k, bool alpha, PlaneT& plane, PlaneT& result, bool fits);

  // blend_into of `result` by `coverage` over the target; with
  // changed_only, the tiles it changes saved first and the others left
  // unwritten.
  template <class View>
  void write_changed(std::int32_t k, bool alpha, const View& plane, const View& result, const Coverage& coverage);

  std::int32_t colour_planes() const { return static_cast<std::int32_t>(layer.planes.size()); }

  bool fail(const std::string& where, const std::string& message) const {
    set_error(error, spec.label + where + message);
    return false;
  }
  bool fail_plane(std::int32_t k, const std::string& message) const {
    return fail(" (channel " + std::to_string(k) + "): ", message);
  }

  void set_plane(std::int32_t k, bool alpha) {
    request.channel_index = alpha ? -1 : k;
    request.is_alpha = alpha;
  }

  bool road8();
  bool liquify8(const Coverage& coverage);
  bool road16();
  void install_plane_hooks();
};

template <class PlaneT>
bool LayerRun::hand_over(std::int32_t k, bool alpha, PlaneT& plane, PlaneT& result, bool fits) {
  if (!whole) return false;
  const EditTarget key = plane_target(k, alpha);
  if (fits && tx.can_hold_whole(layer.id, key)) {
    std::swap(plane, result);
    bool held = false;
    if constexpr (std::is_same_v<PlaneT, Plane8>) held = tx.hold_whole_plane(layer.id, key, std::move(result));
    else held = tx.hold_whole_plane(layer.id, key, Plane8{}, std::move(result));
    if (held) return true;
    std::swap(plane, result);
  }
  tx.touch_plane_rect(layer.id, key, snapshot);
  return false;
}

// The rows of `rect` (plane coordinates, inside the target) of a result
// blended into its plane as blend_into blends them.
void blend_rows(const fast::View8& plane, const IRect& rect, const fast::View8& result, const IRect& target,
                const Coverage& coverage) {
  const fast::View8 from{result.row(rect.top - target.top) + (rect.left - target.left), rect.width(), rect.height(),
                         result.stride};
  const std::uint8_t* m = coverage.row(rect.top - target.top);
  write_rows_masked(plane, rect, from, m == nullptr ? nullptr : m + (rect.left - target.left), coverage.stride());
}

void blend_rows(const fast::View16& plane, const IRect& rect, const fast::View16& result, const IRect& target,
                const Coverage& coverage) {
  const auto n = static_cast<std::size_t>(rect.width());
  for (std::int32_t y = rect.top; y < rect.bottom; ++y) {
    std::uint16_t* d = plane.row(y) + rect.left;
    const std::uint16_t* r = result.row(y - target.top) + (rect.left - target.left);
    const std::uint8_t* m = coverage.row(y - target.top);
    if (m == nullptr)
      std::memcpy(d, r, n * sizeof(std::uint16_t));
    else
      pixel_ops::blend_row_u16(d, r, m + (rect.left - target.left), n);
  }
}

template <class View>
void LayerRun::write_changed(std::int32_t k, bool alpha, const View& plane, const View& result,
                             const Coverage& coverage) {
  if (!changed_only) {
    blend_into(plane, in_layer, result, coverage);
    return;
  }
  // Which tiles of the plane's grid under the target the result changes,
  // found on the pool before the capture asks.
  constexpr std::int32_t kTile = plane_ops::kTileSize;
  const std::int32_t tx0 = in_layer.left / kTile, ty0 = in_layer.top / kTile;
  const std::int32_t across = (in_layer.right - 1) / kTile - tx0 + 1;
  const std::int32_t down = (in_layer.bottom - 1) / kTile - ty0 + 1;
  const auto tile_of = [&](int i) {
    const std::int32_t top = (ty0 + i / across) * kTile, left = (tx0 + i % across) * kTile;
    return intersect({top, left, top + kTile, left + kTile}, in_layer);
  };
  std::vector<char> changed(static_cast<std::size_t>(across) * static_cast<std::size_t>(down), 0);
  platform::parallel_for(0, static_cast<int>(changed.size()), [&](int first, int last) {
    for (int i = first; i < last; ++i) {
      const IRect r = tile_of(i);
      const auto n = static_cast<std::size_t>(r.width());
      bool differs = false;
      for (std::int32_t y = r.top; y < r.bottom && !differs; ++y) {
        const auto* before = plane.row(y) + r.left;
        const auto* after = result.row(y - in_layer.top) + (r.left - in_layer.left);
        const std::uint8_t* m = coverage.row(y - in_layer.top);
        if (m != nullptr) m += r.left - in_layer.left;
        for (std::size_t x = 0; x < n && !differs; ++x) differs = after[x] != before[x] && (m == nullptr || m[x] != 0);
      }
      changed[static_cast<std::size_t>(i)] = differs ? 1 : 0;
    }
  });
  const auto changes = [&](const IRect& area) {
    const std::int32_t tx = (area.left - layer.bounds.left) / kTile - tx0;
    const std::int32_t ty = (area.top - layer.bounds.top) / kTile - ty0;
    if (tx < 0 || ty < 0 || tx >= across || ty >= down) return false;
    return changed[static_cast<std::size_t>(ty) * static_cast<std::size_t>(across) + static_cast<std::size_t>(tx)] != 0;
  };
  tx.touch_changed_tiles(layer.id, plane_target(k, alpha), snapshot, changes);
  changed_tiles.resize(changed.size(), 0);
  for (std::size_t i = 0; i < changed.size(); ++i) changed_tiles[i] |= changed[i];
  // Only those are written: the others' pages stay as they are, unshared
  // pages of an empty area never made resident.
  platform::parallel_for(0, static_cast<int>(changed.size()), [&](int first, int last) {
    for (int i = first; i < last; ++i)
      if (changed[static_cast<std::size_t>(i)] != 0) blend_rows(plane, tile_of(i), result, in_layer, coverage);
  });
}

// Whether every result replaces its plane whole, so the run hands the old
// planes to the step rather than having their tiles copied first: no
// selection or channel mask, the whole layer, each plane written once from
// its own samples. 8-bit planes go whole without twins only; a 16-bit run's
// twins go whole where their bytes are their high bytes.
bool replaces_whole_planes(const DivuzDocument& doc, const PixelLayer& layer, const FilterSpec& spec,
                           const KernelRequest& request, const IRect& target, const ChannelMask& mask, bool deep) {
  if (mask.present || !doc.selection.bounds.empty() || target != layer.bounds) return false;
  const bool has_alpha = layer.alpha && layer.alpha->has_data();
  if (spec.id == "liquify" || is_joint(request) || (is_premultiplied_filter(spec.id) && has_alpha)) return false;
  if (deep) return !has_alpha || (layer.deep_alpha && layer.deep_alpha->has_data());
  return doc.depth != 16 && layer.deep_planes.empty() && !layer.deep_alpha;
}

// Lighting Effects' relief and Lens Blur's depth, each a plane of the layer's
// size made on first use.
void LayerRun::install_plane_hooks() {
  const auto copy_of = [](const Plane8& plane) {
    return [&plane](Plane8& out) {
      out = plane.clone();
      return out.has_data();
    };
  };
  if (spec.id == "lighting_effects") {
    request.rgb_document = doc.mode == Mode::RGB;
    const int texture = filter_arg_texture(spec, args);
    if (texture >= 1 && texture <= 3 && colour_planes() >= texture) {
      request.texture.provider = copy_of(layer.planes[static_cast<std::size_t>(texture - 1)]);
    } else if (texture == 4 && has_alpha) {
      request.texture.provider = copy_of(*layer.alpha);
    } else if (texture == 5 && layer.mask) {
      request.texture.provider = [this](Plane8& out) { return mask_over(*layer.mask, layer.bounds, 0, out); };
    }
  } else if (spec.id == "lens_blur") {
    const fast::LensBlurOptions o = lens_blur_args(spec, args);
    if (o.depth_source == 1 && has_alpha) {
      request.depth.provider = copy_of(*layer.alpha);
    } else if (o.depth_source == 2 || o.depth_source == 3) {
      request.depth.provider = [this, o](Plane8& out) {
        return document_depth(doc, layer.mask ? &*layer.mask : nullptr, o.depth_source, o.depth_channel, layer.bounds,
                              out);
      };
    }
  }
}

bool LayerRun::road8() {
  const IRect bounds = layer.bounds;
  auto fits = [&](const Plane8& p) { return p.has_data() && p.rows == bounds.height() && p.cols == bounds.width(); };
  for (const Plane8& p : layer.planes) {
    if (!fits(p)) return refuse(error, "the layer's planes do not match its bounds");
  }
  if (has_alpha && !fits(*layer.alpha)) return refuse(error, "the layer's planes do not match its bounds");

  Coverage coverage;
  if (!coverage.build(doc, mask, target, false))
    return refuse(error, "could not allocate the depth-map coverage plane");

  if (spec.id == "local_contrast" && doc.mode == Mode::RGB && colour_planes() >= 3 &&
      find_param(spec, args, "apply_to") < 0.5) {
    request.luminance_hook = [this](Plane8& out) {
      out = luminance_of(layer.planes[0], layer.planes[1], layer.planes[2]);
      return out.has_data();
    };
  }

  install_plane_hooks();

  if (spec.id == "liquify") return liquify8(coverage);

  const std::int32_t h = target.height(), w = target.width();
  Plane8 scratch = result_plane8(h, w);
  if (!scratch.has_data()) return refuse(error, "could not allocate the filter scratch plane");
  fast::View8 out = fast::to_view(scratch);

  if (is_joint(request)) {
    request.colour_plane_count = colour_planes();
    request.document_mode = doc.mode;
    request.joint_hook = [this](int index, Plane8&, fast::View8& view) {
      if (index < 0 || index >= colour_planes() || !layer.planes[static_cast<std::size_t>(index)].has_data()) return false;
      view = fast::to_view(layer.planes[static_cast<std::size_t>(index)]);
      return true;
    };
    if (spec.id == "remove_object") prepare_remove_object_mask(request, doc.selection, target);
  }

  if (spec.id == "long_shadow" && has_alpha) request.shadow_coverage = fast::to_view(*layer.alpha);

  auto run = [&](const fast::View8& source, std::int32_t background, const fast::View8& into, std::string* message) {
    const int code = run_plane(request, source, into, in_layer, background, message);
    if (code != 0) *message = kernel_failure(*message, code);
    return code == 0;
  };

  if (is_premultiplied_filter(spec.id) && has_alpha) {
    Plane8 filtered_alpha = Plane8::allocate(h, w);
    if (!filtered_alpha.has_data()) return refuse(error, "could not allocate the filter alpha plane");
    const fast::View8 alpha_out = fast::to_view(filtered_alpha);
    std::string message;
    set_plane(-1, true);
    if (!run(fast::to_view(*layer.alpha), 0, alpha_out, &message)) return fail(" (alpha): ", message);
    Plane8 copy;
    for (std::int32_t k = 0; k < colour_planes(); ++k) {
      if (!premultiply8(layer.planes[static_cast<std::size_t>(k)], *layer.alpha, copy))
        return refuse(error, "could not allocate the premultiply plane");
      set_plane(k, false);
      if (!run(fast::to_view(copy), plane_background(doc, args, k), out, &message)) return fail_plane(k, message);
      unpremultiply8(out, alpha_out, h, w);
      write_changed(k, false, fast::to_view(layer.planes[static_cast<std::size_t>(k)]), out, coverage);
    }
    write_changed(-1, true, fast::to_view(*layer.alpha), alpha_out, coverage);
    return true;
  }

  const std::int32_t listed = colour_planes() + (has_alpha ? 1 : 0);
  for (std::int32_t k = 0; k < listed; ++k) {
    const bool alpha = k == colour_planes();
    Plane8& plane = alpha ? *layer.alpha : layer.planes[static_cast<std::size_t>(k)];
    if (!scratch.has_data()) {
      // The last plane handed over took the scratch plane with it.
      scratch = result_plane8(h, w);
      if (!scratch.has_data()) return refuse(error, "could not allocate the filter scratch plane");
    }
    out = fast::to_view(scratch);
    set_plane(k, alpha);
    request.pass_through = passes_through(spec.id, alpha, k, colour_planes(), doc.mode);
    std::string message;
    if (!run(fast::to_view(plane), alpha ? 0 : plane_background(doc, args, k), out, &message))
      return fail_plane(k, message);
    if (!alpha && inverts_colour_result(spec.id)) invert_rows(out, h, w);
    const bool fits = scratch.stride == plane.stride && scratch.channels == plane.channels;
    if (hand_over(k, alpha, plane, scratch, fits)) continue;
    // A result that replaces the whole plane takes its place; the plane's
    // block holds the next result. Joint kernels read every plane on their
    // first call, so they keep the copy.
    if (coverage.rows() == nullptr && !is_joint(request) && in_layer == IRect{0, 0, plane.rows, plane.cols} &&
        scratch.stride == plane.stride && scratch.channels == plane.channels) {
      std::swap(plane, scratch);
      out = fast::to_view(scratch);
      continue;
    }
    write_changed(k, alpha, fast::to_view(plane), out, coverage);
  }
  return true;
}

// Liquify moves every plane, alpha too, by one field: one decoding of the
// mesh and one pass of source positions for up to four planes at a time.
bool LayerRun::liquify8(const Coverage& coverage) {
  const std::int32_t h = target.height(), w = target.width();
  const std::int32_t listed = colour_planes() + (has_alpha ? 1 : 0);
  std::vector<Plane8> results;
  std::vector<fast::View8> sources, destinations;
  for (std::int32_t k = 0; k < listed; ++k) {
    results.push_back(Plane8::allocate(h, w));
    if (!results.back().has_data()) return refuse(error, "could not allocate the filter scratch planes");
    const bool alpha = k == colour_planes();
    sources.push_back(fast::to_view(alpha ? *layer.alpha : layer.planes[static_cast<std::size_t>(k)]));
    destinations.push_back(fast::to_view(results.back()));
  }
  std::string message;
  if (!fast::liquify_planes_u8(sources, destinations, in_layer, args, &message))
    return fail_plane(0, "kernel \"liquify\": " + message);
  for (std::int32_t k = 0; k < listed; ++k) {
    const bool alpha = k == colour_planes();
    blend_into(fast::to_view(alpha ? *layer.alpha : layer.planes[static_cast<std::size_t>(k)]), in_layer,
               destinations[static_cast<std::size_t>(k)], coverage);
  }
  return true;
}

bool LayerRun::road16() {
  Coverage coverage;
  if (!coverage.build(doc, mask, target, false))
    return refuse(error, "could not allocate the depth-map coverage plane");
  const std::int32_t h = target.height(), w = target.width();
  Plane16 scratch;
  const auto fresh_scratch = [&] {
    if (!scratch.has_data()) scratch = result_plane16(h, w);
    return scratch.has_data() || refuse(error, "could not allocate the 16-bit filter scratch plane");
  };
  if (!fresh_scratch()) return false;
  const bool deep_alpha = has_alpha && layer.deep_alpha && layer.deep_alpha->has_data();
  const bool premultiplied = is_premultiplied_filter(spec.id) && deep_alpha;

  Plane16 filtered_alpha;
  std::string message;
  if (premultiplied) {
    filtered_alpha = Plane16::allocate(h, w);
    if (!filtered_alpha.has_data()) return refuse(error, "could not allocate the 16-bit filter alpha plane");
    set_plane(-1, true);
    if (!run_plane16(request, fast::to_view(*layer.deep_alpha), fast::to_view(filtered_alpha), in_layer, 0, &message))
      return fail(" (alpha): ", message);
  }
  Plane16 copy;  // the premultiplied samples, one plane for every channel
  for (std::int32_t k = 0; k < colour_planes(); ++k) {
    Plane16& twin = layer.deep_planes[static_cast<std::size_t>(k)];
    const int background = 257 * plane_background(doc, args, k);
    if (!fresh_scratch()) return false;
    const fast::View16 out = fast::to_view(scratch);
    set_plane(k, false);
    if (premultiplied) {
      if (!premultiply16(twin, *layer.deep_alpha, copy))
        return refuse(error, "could not allocate the 16-bit premultiply plane");
      if (!run_plane16(request, fast::to_view(copy), out, in_layer, background, &message)) return fail_plane(k, message);
      unpremultiply16(scratch, filtered_alpha, {0, 0, h, w});
    } else {
      if (!run_plane16(request, fast::to_view(twin), out, in_layer, background, &message)) return fail_plane(k, message);
      if (inverts_colour_result(spec.id)) invert_plane16(scratch);
    }
    if (hand_over(k, false, twin, scratch, whole && proxy_matches_twin(layer.planes[static_cast<std::size_t>(k)], twin)))
      continue;
    write_changed(k, false, fast::to_view(twin), out, coverage);
  }
  if (deep_alpha) {
    if (premultiplied) {
      write_changed(-1, true, fast::to_view(*layer.deep_alpha), fast::to_view(filtered_alpha), coverage);
    } else {
      if (!fresh_scratch()) return false;
      const fast::View16 out = fast::to_view(scratch);
      set_plane(-1, true);
      if (!run_plane16(request, fast::to_view(*layer.deep_alpha), out, in_layer, 0, &message))
        return fail(" (alpha): ", message);
      if (!hand_over(-1, true, *layer.deep_alpha, scratch, whole && proxy_matches_twin(*layer.alpha, *layer.deep_alpha)))
        write_changed(-1, true, fast::to_view(*layer.deep_alpha), out, coverage);
    }
  }
  if (!changed_only) {
    layer.proxy_from_deep(relative_to(snapshot, layer.bounds));
    return true;
  }
  // The 8-bit planes are their twins' high bytes wherever nothing changed.
  constexpr std::int32_t kTile = plane_ops::kTileSize;
  const std::int32_t tx0 = in_layer.left / kTile, ty0 = in_layer.top / kTile;
  const std::int32_t across = (in_layer.right - 1) / kTile - tx0 + 1;
  for (std::size_t i = 0; i < changed_tiles.size(); ++i) {
    if (changed_tiles[i] == 0) continue;
    const std::int32_t top = (ty0 + static_cast<std::int32_t>(i) / across) * kTile;
    const std::int32_t left = (tx0 + static_cast<std::int32_t>(i) % across) * kTile;
    layer.proxy_from_deep(intersect({top, left, top + kTile, left + kTile}, in_layer));
  }
  return true;
}

}  // namespace

bool apply_in_tx(DivuzDocument& doc, PixelTx& tx, PixelLayer* layer, const FilterSpec& spec, const FilterArgs& args,
                 bool allow_16bit, std::string* error) {
  KernelRequest request;
  make_request(spec, args, request);
  if (offset_by_nothing(spec, request)) return true;
  const bool selected = !doc.selection.bounds.empty();
  if (spec.id == "remove_object" && !selected) return refuse(error, kRemoveObjectNeedsSelection);
  IRect target = filter_target(doc, *layer);
  if (selected && target.empty()) return true;
  const bool has_alpha = layer->alpha && layer->alpha->has_data();
  const ChannelMask mask = channel_mask(doc, args);

  // Grow a layer whose painted pixels reach its edge, so the blur's spread is kept.
  IRect snapshot;
  bool grew = false;
  const IRect grown = growth_rect(doc, *layer, target, growth_margin(spec, args));
  if (!grown.empty() && !layer->bounds.contains(grown)) {
    std::unique_ptr<LayerBoundsChange> change = LayerBoundsChange::capture(*layer);
    const IRect old = layer->bounds;
    if (!change->incomplete && layer->ensure_covers(grown, doc.mode) && change->finish(*layer, false)) {
      extend_layer_edges8(*layer, old);
      extend_layer_edges16(*layer, old);
      tx.add(std::move(change));
      grew = true;
      target = filter_target(doc, *layer);
      snapshot = layer->bounds;
    }
  }
  if (snapshot.empty()) {
    const std::int32_t halo = filter_halo(spec, args);
    snapshot = intersect({target.top - halo, target.left - halo, target.bottom + halo, target.right + halo},
                         layer->bounds);
  }
  const bool deep = allow_16bit && doc.depth == 16 && layer->has_deep_planes() && layer->deep_planes_consistent() &&
                    has_kernel16(request);
  LayerRun run{doc,  *layer, spec, args, request, target, relative_to(target, layer->bounds), has_alpha, mask, error,
               tx,   snapshot};
  run.whole = !grew && replaces_whole_planes(doc, *layer, spec, request, target, mask, deep);
  // A blur of a transparent layer leaves much of it as it was (empty areas
  // far from any paint): its results are compared before they go in.
  run.changed_only = !run.whole && !grew && is_premultiplied_filter(spec.id) && has_alpha;
  if (!run.whole && !run.changed_only) {
    // The results are blended by the selection: where it selects nothing
    // the planes keep every sample, so those tiles are not saved.
    const Selection* coverage = selected ? &doc.selection : nullptr;
    for (std::size_t k = 0; k < layer->planes.size(); ++k)
      tx.touch_plane_rect(layer->id, make_edit_target(kColourPlaneTarget, static_cast<std::int32_t>(k)), snapshot,
                          coverage);
    if (has_alpha) tx.touch_plane_rect(layer->id, make_edit_target(kAlphaPlaneTarget), snapshot, coverage);
  }
  if (deep) {
    if (!run.road16()) return false;
    tx.deep_written = true;
  } else if (!run.road8()) {
    return false;
  }
  tx.mark_dirty(layer->id, target);
  return true;
}

bool apply_filter(DivuzDocument& doc, History& history, std::uint64_t layer_id, const std::string& filter_id,
                  const FilterArgs& args, std::string* error) {
  const FilterSpec* spec = find_filter(filter_id);
  if (spec == nullptr) return refuse(error, "unknown filter id \"" + filter_id + "\"");
  if (!mode_supports_filters(doc.mode)) return refuse(error, mode_refusal(*spec, doc.mode));
  PixelLayer* layer = pixel_ops::resolve_pixel_layer(doc, layer_id, error);
  if (layer == nullptr || !pixel_ops::history_is_free(history, error)) return false;
  KernelRequest request;
  make_request(*spec, args, request);
  if (offset_by_nothing(*spec, request)) return true;
  const bool selected = !doc.selection.bounds.empty();
  if (selected && filter_target(doc, *layer).empty()) return true;
  if (spec->id == "remove_object" && !selected) return refuse(error, kRemoveObjectNeedsSelection);

  PixelTx tx(history, doc, spec->label, error);
  if (!tx.is_open()) return false;
  if (!apply_in_tx(doc, tx, layer, *spec, args, true, error)) return false;
  if (spec->id == "liquify") drop_liquify_effects(tx, *layer);
  tx.commit();
  return true;
}

bool apply_last_filter(DivuzDocument& doc, History& history, std::uint64_t layer_id, const LastFilter& remembered,
                       std::string* error) {
  if (remembered.filter_id.empty()) return refuse(error, "no filter has been applied yet");
  return apply_filter(doc, history, layer_id, remembered.filter_id, remembered.args, error);
}

}  // namespace photodoc::filters
