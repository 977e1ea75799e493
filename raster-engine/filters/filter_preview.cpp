/*
 * Runs one filter over a small rect of a layer and returns planes for that rect, leaving the
 * document as it is. preview_into settles the output, source and run rects, fills one
 * KernelRequest, then takes either the 16-bit road in PreviewRun::deep or the 8-bit loop over
 * plane8. On both roads a plane is cropped to the source rect, filtered inside the run rect and
 * blended with its original by selection and channel mask. The request is altered from plane to
 * plane and its hooks refer to local objects, so planes run one after another and the request must
 * not outlive the call.
 */
#include "raster-engine/filters/filter_preview.h"

#include <algorithm>

#include "raster-engine/adjustments/edit_scope.h"
#include "raster-engine/compositor/rect_intersect.h"
#include "raster-engine/compositor/set_error.h"
#include "raster-engine/filters/driver_rules.h"
#include "raster-engine/filters/filter_margins.h"
#include "raster-engine/filters/filter_planes.h"
#include "raster-engine/filters/kernel_request.h"
#include "raster-engine/filters/lighting_args.h"
#include "raster-engine/filters/optical_blur_handlers.h"

namespace photodoc::filters {

namespace {

// The part `r` (in the view's coordinates) of a view.
template <typename View>
View sub_view(const View& v, const IRect& r) {
  // Shares the pixels of `v` and keeps its stride, so writing to the part writes to the whole
  // plane.
  return {v.row(r.top) + r.left, r.width(), r.height(), v.stride};
}

// Gives a plane of the size of `rect` with the overlap copied in. Colour repeats its edge pixels
// beyond the layer, so kernels do not mix in black there; coverage is cropped with zero_outside,
// because nothing is painted there. A rect that misses the plane succeeds with zeros.
template <typename PlaneT>
bool crop(const PlaneT& plane, const IRect& plane_bounds, const IRect& rect, bool zero_outside, PlaneT& out) {
  out = PlaneT::allocate(rect.height(), rect.width(), 0);
  if (!out.has_data()) return false;
  const IRect overlap = intersect(rect, plane_bounds);
  if (overlap.empty() || !plane.has_data()) return true;
  out.copy_rect(plane, relative_to(overlap, plane_bounds), overlap.top - rect.top, overlap.left - rect.left);
  if (!zero_outside) {
    // Decided at compile time, because the two edge functions take different types and the unused
    // branch would not compile for the other depth.
    if constexpr (sizeof(*out.data) == 1) {
      extend_edges8(fast::to_view(out), relative_to(overlap, rect));
    } else {
      extend_edges16(out, relative_to(overlap, rect));
    }
  }
  return true;
}

// One preview: the rects, the request and what every plane shares.
struct PreviewRun {
  // The references and the error pointer are borrowed from preview_into, whose locals must live as
  // long as the run.
  const DivuzDocument& doc;
  const PixelLayer& layer;
  const FilterSpec& spec;
  const FilterArgs& args;
  KernelRequest& request;
  IRect p;        // output rect, document coordinates
  IRect s;        // source rect: P grown by the halo, within the reach
  IRect r;        // run rect: P within the selection
  // Kernels read at r_in_s in the source crop and write at r_in_p in the output: the same pixels,
  // counted from two corners.
  IRect r_in_s;   // R relative to S
  IRect r_in_p;   // R relative to P
  bool selected;
  ChannelMask mask;
  std::string* error;
  // Set when colour has to be weighted by coverage before the kernel runs. The alpha crop and the
  // filtered alpha must then be ready before the first colour plane.
  bool premultiplied = false;
  // The crops cover S, as the kernel's source does; the filtered planes cover P, as its output
  // does.
  Plane8 alpha_crop{}, filtered_alpha{};
  Plane16 alpha_crop16{}, filtered_alpha16{};

  std::int32_t colour_planes() const { return static_cast<std::int32_t>(layer.planes.size()); }
  bool blends() const { return selected || mask.present; }

  // The alpha plane is reported under the number that follows the last colour plane.
  bool fail(std::int32_t k, const std::string& message) const {
    return refuse(error, spec.label + " (preview, channel " + std::to_string(k) + "): " + message);
  }

  bool plane8(const Plane8& source, std::int32_t k, bool alpha, Plane8& out);
  bool plane16(const Plane16& source, std::int32_t k, bool alpha, Plane8& out);
  bool deep(std::vector<Plane8>& planes, std::optional<Plane8>& alpha_out);
};

// Crops the source, runs the 8-bit kernel over R and leaves a plane of P's size in `out`. `k` is
// the plane's number; for alpha the request gets channel -1 instead.
bool PreviewRun::plane8(const Plane8& source, std::int32_t k, bool alpha, Plane8& out) {
  Plane8 cropped;
  out = Plane8::allocate(p.height(), p.width(), 0);
  if (!out.has_data() || !crop(source, layer.bounds, s, alpha, cropped))
    return refuse(error, "could not allocate the preview planes");
  const IRect p_in_s = relative_to(p, s);
  // The output starts as the unfiltered pixels, so the part of P outside the selection stays right
  // although the kernel writes R alone.
  out.copy_rect(cropped, p_in_s, 0, 0);
  Plane8 premultiplied_copy;
  const bool premultiply = premultiplied && !alpha;
  if (premultiply) {
    // Multiplied in a copy, because the blend further down needs the original colours.
    premultiplied_copy = cropped.clone();
    if (!premultiplied_copy.has_data()) return refuse(error, "could not allocate the preview premultiply plane");
    premultiply8(premultiplied_copy, alpha_crop);
  }
  request.channel_index = alpha ? -1 : k;
  request.is_alpha = alpha;
  request.pass_through = passes_through(spec.id, alpha, k, colour_planes(), doc.mode);
  if (!r.empty()) {
    const fast::View8 into = sub_view(fast::to_view(out), r_in_p);
    std::string message;
    const int code = run_plane(request, fast::to_view(premultiply ? premultiplied_copy : cropped), into, r_in_s,
                               alpha ? 0 : plane_background(doc, args, k), &message);
    if (code != 0) return fail(k, kernel_failure(message, code));
    // The kernel spread colour and coverage alike, so the division uses the filtered alpha and not
    // the original one. It has to come before the inversion, which expects plain colour.
    if (premultiply) unpremultiply8(into, sub_view(fast::to_view(filtered_alpha), r_in_p), r.height(), r.width());
    if (!alpha && inverts_colour_result(spec.id)) invert_rows(into, r.height(), r.width());
  }
  if (blends()) {
    Coverage coverage;
    if (!coverage.build(doc, mask, p, false)) return refuse(error, "could not allocate the preview planes");
    // The unfiltered pixels take the filtered ones in proportion to the coverage.
    blend_into(fast::to_view(cropped), p_in_s, fast::to_view(out), coverage);
    // The blend left its result in the source crop, so P is copied back from there.
    copy_rect_rows(fast::to_view(cropped), fast::to_view(out), p_in_s);
  }
  return true;
}

// The 16-bit counterpart of plane8: crop, kernel and blend run at full depth, and the result is
// narrowed to 8 bits at the very end.
bool PreviewRun::plane16(const Plane16& source, std::int32_t k, bool alpha, Plane8& out) {
  Plane16 cropped;
  if (!crop(source, layer.bounds, s, alpha, cropped)) return refuse(error, "could not allocate the 16-bit preview planes");
  Plane16 work = Plane16::allocate(p.height(), p.width(), 0);
  out = Plane8::allocate(p.height(), p.width(), 0);
  if (!work.has_data() || !out.has_data()) return refuse(error, "could not allocate the preview planes");
  const IRect p_in_s = relative_to(p, s);
  work.copy_rect(cropped, p_in_s, 0, 0);
  Plane16 premultiplied_copy;
  const bool premultiply = premultiplied && !alpha;
  if (premultiply) {
    premultiplied_copy = cropped.clone();
    if (!premultiplied_copy.has_data()) return refuse(error, "could not allocate the 16-bit preview premultiply plane");
    premultiply16(premultiplied_copy, alpha_crop16);
  }
  if (!r.empty()) {
    std::string message;
    // 257 stretches a byte to 16 bits exactly: 255 becomes 65535 and 128 becomes 32896.
    const int background = alpha ? 0 : 257 * plane_background(doc, args, k);
    if (!run_plane16(request, fast::to_view(premultiply ? premultiplied_copy : cropped),
                     sub_view(fast::to_view(work), r_in_p), r_in_s, background, &message))
      return fail(k, message);
    if (premultiply) unpremultiply16(work, filtered_alpha16, r_in_p);
    if (!alpha && inverts_colour_result(spec.id)) invert_rows(sub_view(fast::to_view(work), r_in_p), r.height(), r.width());
  }
  if (blends()) {
    Coverage coverage;
    if (!coverage.build(doc, mask, p, false)) return refuse(error, "could not allocate the preview planes");
    // The view already starts at P's corner, so the rect counts from 0 here, where plane8 passes
    // the whole crop and p_in_s.
    blend_into(sub_view(fast::to_view(cropped), p_in_s), {0, 0, p.height(), p.width()}, fast::to_view(work), coverage);
    work.copy_rect(cropped, p_in_s, 0, 0);
  }
  for (std::int32_t y = 0; y < p.height(); ++y) {
    const std::uint16_t* in = work.row(y);
    std::uint8_t* row = out.row(y);
    // Keeps the high byte without rounding: 33023 (0x80FF) gives 128.
    for (std::int32_t x = 0; x < p.width(); ++x) row[x] = static_cast<std::uint8_t>(in[x] >> 8);
  }
  return true;
}

bool PreviewRun::deep(std::vector<Plane8>& planes, std::optional<Plane8>& alpha_out) {
  // The loop below indexes the 16-bit twins by colour plane number, so there must be at least as
  // many of them.
  if (static_cast<std::int32_t>(layer.deep_planes.size()) < colour_planes())
    return refuse(error, "the layer has no deep planes");
  // Alpha takes part when both its 8-bit plane and its 16-bit twin hold data.
  const bool with_alpha = layer.alpha && layer.alpha->has_data() && layer.deep_alpha && layer.deep_alpha->has_data();
  premultiplied = with_alpha && is_premultiplied_filter(spec.id);
  if (premultiplied) {
    // Coverage is filtered before the colours, because plane16 multiplies by alpha_crop16 and
    // divides by filtered_alpha16.
    filtered_alpha16 = Plane16::allocate(p.height(), p.width(), 0);
    if (!filtered_alpha16.has_data() || !crop(*layer.deep_alpha, layer.bounds, s, true, alpha_crop16))
      return refuse(error, "could not allocate the 16-bit preview alpha planes");
    std::string message;
    request.channel_index = -1;
    request.is_alpha = true;
    if (!r.empty() && !run_plane16(request, fast::to_view(alpha_crop16), sub_view(fast::to_view(filtered_alpha16), r_in_p),
                                   r_in_s, 0, &message))
      return refuse(error, spec.label + " (preview, alpha): " + message);
  }
  for (std::int32_t k = 0; k < colour_planes(); ++k) {
    Plane8 out;
    if (!plane16(layer.deep_planes[static_cast<std::size_t>(k)], k, false, out)) return false;
    planes.push_back(std::move(out));
  }
  if (with_alpha) {
    Plane8 out;
    if (!plane16(*layer.deep_alpha, colour_planes(), true, out)) return false;
    alpha_out = std::move(out);
  }
  return true;
}

// Lighting Effects' relief and Lens Blur's depth over the source crop `s`;
// the lights keep the layer's frame.
void install_preview_hooks(const DivuzDocument& doc, const PixelLayer& layer, const FilterSpec& spec,
                           const FilterArgs& args, const IRect& s, KernelRequest& request) {
  // Makes a provider that crops when the kernel first asks. It keeps references to the layer and
  // the plane, but its own copy of the rect.
  const auto cropped = [&layer, s](const Plane8& plane, bool zero_outside) {
    return [&layer, &plane, s, zero_outside](Plane8& out) { return crop(plane, layer.bounds, s, zero_outside, out); };
  };
  const bool has_alpha = layer.alpha && layer.alpha->has_data();
  if (spec.id == "lighting_effects") {
    request.rgb_document = doc.mode == Mode::RGB;
    request.canvas_cols = layer.bounds.width();
    request.canvas_rows = layer.bounds.height();
    // The lights are placed in the layer's frame, so the kernel needs the crop's position in it: a
    // source starting at 140 in a layer starting at 100 gives 40.
    request.light_offset_x = s.left - layer.bounds.left;
    request.light_offset_y = s.top - layer.bounds.top;
    const int texture = filter_arg_texture(spec, args);
    // Textures 1 to 3 are colour planes, 4 the transparency and 5 the layer mask. A choice the
    // layer cannot serve leaves the slot without a provider.
    if (texture >= 1 && texture <= 3 && static_cast<int>(layer.planes.size()) >= texture) {
      request.texture.provider = cropped(layer.planes[static_cast<std::size_t>(texture - 1)], false);
    } else if (texture == 5 && layer.mask) {
      request.texture.provider = [&layer, s](Plane8& out) { return mask_over(*layer.mask, s, 0, out); };
    } else if (texture == 4 && has_alpha) {
      request.texture.provider = cropped(*layer.alpha, true);
    }
  } else if (spec.id == "lens_blur") {
    const fast::LensBlurOptions o = lens_blur_args(spec, args);
    if (o.depth_source == 1 && has_alpha) {
      request.depth.provider = cropped(*layer.alpha, true);
    } else if (o.depth_source == 2 || o.depth_source == 3) {
      // The options are captured by value, since `o` is gone by the time the kernel asks for the
      // depth.
      request.depth.provider = [&doc, &layer, o, s](Plane8& out) {
        return document_depth(doc, layer.mask ? &*layer.mask : nullptr, o.depth_source, o.depth_channel, s, out);
      };
    }
  }
}

}  // namespace

bool crop_to_rect(const Plane8& plane, const IRect& plane_bounds, const IRect& rect, bool zero_outside, Plane8& out) {
  return crop(plane, plane_bounds, rect, zero_outside, out);
}

bool crop_to_rect_deep(const Plane16& plane, const IRect& plane_bounds, const IRect& rect, bool zero_outside,
                       Plane16& out) {
  return crop(plane, plane_bounds, rect, zero_outside, out);
}

// Clears the outputs first, so a refusal leaves them empty. out_rect is written on success alone
// and may be smaller than the rect asked for, as that is clipped to what the filter can reach.
bool preview_into(const DivuzDocument& doc, std::uint64_t layer_id, const std::string& filter_id,
                  const FilterArgs& args, const IRect& rect, std::vector<Plane8>& planes,
                  std::optional<Plane8>& alpha, std::string* error, IRect* out_rect) {
  planes.clear();
  alpha.reset();
  const FilterSpec* spec = find_filter(filter_id);
  if (spec == nullptr) return refuse(error, "unknown filter id \"" + filter_id + "\"");
  if (!mode_supports_filters(doc.mode)) return refuse(error, mode_refusal(*spec, doc.mode));
  const PixelLayer* layer = pixel_ops::resolve_pixel_layer(doc, layer_id, error);
  if (layer == nullptr) return false;

  const IRect target = filter_target(doc, *layer);
  IRect reach = growth_rect(doc, *layer, target, growth_margin(*spec, args));
  // Without a growth rect the layer's own bounds are the limit.
  if (reach.empty()) reach = layer->bounds;
  const IRect p = intersect(rect, reach);
  if (p.empty()) return refuse(error, "the preview rect does not touch the layer");
  const std::int32_t halo = filter_halo(*spec, args);
  // With P over columns 50 to 90, a halo of 12 and a reach of 0 to 95, the source covers 38 to 95.
  IRect s = intersect({p.top - halo, p.left - halo, p.bottom + halo, p.right + halo}, reach);
  // Filters that work in 8 x 8 blocks must see the same blocks as in a run over the whole layer,
  // so the source's corner moves back to a block line counted from the layer's corner.
  if (keeps_block_grid(spec->id) && !s.empty()) {
    auto on_grid = [](std::int32_t v, std::int32_t origin, std::int32_t floor) {
      const std::int32_t d = v - origin;
      // Rounds down for negative distances too, where plain division would round towards zero.
      // With origin 10, 31 goes to 26 and 5 goes to 2, unless the reach ends before that.
      return std::max(floor, origin + (d >= 0 ? d / 8 * 8 : -((-d + 7) / 8 * 8)));
    };
    s.top = on_grid(s.top, layer->bounds.top, reach.top);
    s.left = on_grid(s.left, layer->bounds.left, reach.left);
  }
  KernelRequest request;
  make_request(*spec, args, request);
  const bool selected = !doc.selection.bounds.empty();
  // Empty when the selection lies outside P; the kernels are then skipped and the preview shows
  // the unfiltered pixels.
  const IRect r = selected ? intersect(p, doc.selection.bounds) : p;
  // The values follow the order in which PreviewRun declares its members, so the two must change
  // together.
  PreviewRun run{doc,         *layer,       *spec,    args,    request,
                 p,           s,            r,        relative_to(r, s), relative_to(r, p),
                 selected,    channel_mask(doc, args), error};

  // Planes finished before a failure are dropped here, so the caller never gets a partial set.
  auto finish = [&](bool ok) {
    if (!ok) {
      planes.clear();
      alpha.reset();
      return false;
    }
    if (out_rect != nullptr) *out_rect = p;
    return true;
  };
  // Leaves before the hooks below are installed; they serve the 8-bit road.
  if (doc.depth == 16 && layer->has_deep_planes() && layer->deep_planes_consistent() && has_kernel16(request))
    return finish(run.deep(planes, alpha));

  if (spec->id == "local_contrast" && doc.mode == Mode::RGB && layer->planes.size() >= 3 &&
      find_param(*spec, args, "apply_to") < 0.5) {
    // The luminance is made from crops over S, so it lines up pixel for pixel with the plane being
    // filtered.
    request.luminance_hook = [&](Plane8& out) {
      Plane8 c[3];
      for (int i = 0; i < 3; ++i) {
        if (!crop(layer->planes[static_cast<std::size_t>(i)], layer->bounds, s, false, c[i])) return false;
      }
      out = luminance_of(c[0], c[1], c[2]);
      return out.has_data();
    };
  }
  if (is_joint(request)) {
    request.colour_plane_count = run.colour_planes();
    request.document_mode = doc.mode;
    if (spec->id == "remove_object" && !r.empty()) prepare_remove_object_mask(request, doc.selection, r);
    // A joint kernel needs the other colour planes too and fetches them by number. `view` points
    // into `storage`, which the kernel's side has to keep while it reads.
    request.joint_hook = [&](int index, Plane8& storage, fast::View8& view) {
      if (index < 0 || index >= run.colour_planes()) return false;
      if (!crop(layer->planes[static_cast<std::size_t>(index)], layer->bounds, s, false, storage)) return false;
      view = fast::to_view(storage);
      return true;
    };
  }
  install_preview_hooks(doc, *layer, *spec, args, s, request);
  const bool with_alpha = layer->alpha && layer->alpha->has_data();
  run.premultiplied = with_alpha && is_premultiplied_filter(spec->id);
  // Runs before the colour loop, since plane8 multiplies by alpha_crop and divides by
  // filtered_alpha.
  if (run.premultiplied) {
    run.filtered_alpha = Plane8::allocate(p.height(), p.width(), 0);
    if (!run.filtered_alpha.has_data() || !crop(*layer->alpha, layer->bounds, s, true, run.alpha_crop))
      return finish(refuse(error, "could not allocate the preview alpha planes"));
    if (!r.empty()) {
      request.channel_index = -1;
      request.is_alpha = true;
      std::string message;
      const int code = run_plane(request, fast::to_view(run.alpha_crop),
                                 sub_view(fast::to_view(run.filtered_alpha), run.r_in_p), run.r_in_s, 0, &message);
      if (code != 0) return finish(refuse(error, spec->label + " (preview, alpha): " + kernel_failure(message, code)));
    }
  }
  if (with_alpha && spec->id == "long_shadow") {
    // The shadow reads coverage beyond the previewed area, so the crop of the
    // transparency must be the source crop the planes are run over.
    if (!crop(*layer->alpha, layer->bounds, s, true, run.alpha_crop))
      return finish(refuse(error, "could not allocate the preview alpha planes"));
    // A view into run.alpha_crop, which must keep its memory until the last plane is done.
    request.shadow_coverage = fast::to_view(run.alpha_crop);
  }
  for (std::int32_t k = 0; k < run.colour_planes(); ++k) {
    Plane8 out;
    if (!run.plane8(layer->planes[static_cast<std::size_t>(k)], k, false, out)) return finish(false);
    planes.push_back(std::move(out));
  }
  if (with_alpha) {
    Plane8 out;
    // Alpha goes through the kernel again even if filtered_alpha exists, because that one has not
    // been blended by selection and channel mask.
    if (!run.plane8(*layer->alpha, run.colour_planes(), true, out)) return finish(false);
    alpha = std::move(out);
  }
  return finish(true);
}

}  // namespace photodoc::filters
