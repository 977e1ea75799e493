/*
 * Renders a layer's filter effects into fresh 8-bit planes, leaving the layer itself unchanged.
 * The entry points clone the layer's planes into a WorkingSet, scale its alpha by an optional mask
 * and hand the effects in order to an EffectsRun, which puts results back into the set so that the
 * next effect starts from them. The same templates serve 8-bit and 16-bit planes;
 * render_filter_effects picks the 16-bit road when the document, the layer and the enabled effects
 * allow it, and that result is cut to bytes at the end. The caller's outputs are cleared first and
 * filled only after the whole chain has succeeded.
 */
#include "raster-engine/filters/filter_effects.h"

#include <algorithm>
#include <type_traits>
#include <utility>

#include "raster-engine/compositor/set_error.h"
#include "raster-engine/filters/driver_rules.h"
#include "raster-engine/filters/filter_catalog.h"
#include "raster-engine/filters/filter_chain.h"
#include "raster-engine/filters/filter_margins.h"
#include "raster-engine/filters/filter_planes.h"
#include "raster-engine/filters/kernel_request.h"
#include "raster-engine/filters/lighting_args.h"
#include "raster-engine/filters/optical_blur_handlers.h"
#include "raster-engine/kernels/kernel_bands.h"

namespace photodoc::filters {

namespace {

constexpr std::int32_t kMaxGrownWidth = 30720;
constexpr const char* kPlanesFailed = "could not allocate the filter-effect planes";
constexpr const char* kAlphaFailed = "could not allocate the filter-effect alpha plane";
constexpr const char* kPremultiplyFailed = "could not allocate the filter-effect premultiply plane";
constexpr const char* kDepthMapFailed = "could not allocate the depth-map planes";

// Holds the one renderer for the whole process, empty until one is set, which run_host tests for.
// The static is created on the first call, so the order of start-up code does not matter. Access
// is not locked here, so a renderer must not be replaced while effects are being rendered.
HostEffectRenderer& host_renderer() {
  static HostEffectRenderer renderer;
  return renderer;
}

// Rows are handed out in bands that may run at the same time, so body must write to its own row
// only. The rows passed to it are plane rows counted from 0, not document rows.
template <typename Plane>
void for_plane_rows(const Plane& plane, const auto& body) {
  fast::parallel_bands({0, 0, plane.rows, plane.cols}, 0, [&](const IRect& band) {
    for (std::int32_t y = band.top; y < band.bottom; ++y) body(y);
  });
}

// The planes an effect chain works on: W-sized colour planes and the
// optional alpha, W in document coordinates.
template <typename Plane>
struct WorkingSet {
  // Sample (y, x) of a plane is document pixel (rect.top + y, rect.left + x). The planes and the
  // alpha must keep the size of rect, since height() and width() are taken from it.
  IRect rect;
  std::vector<Plane> planes;
  // Empty means that the pixels have no transparency: grow() then does nothing and the
  // premultiplied path is not taken.
  std::optional<Plane> alpha;
};

// One chain over one working set; Plane is Plane8 or Plane16.
template <typename Plane>
class EffectsRun {
 public:
  // Chooses the depth at compile time. The if constexpr branches below discard the calls that do
  // not fit the plane type, which is how both depths share one body.
  static constexpr bool kDeep = std::is_same_v<Plane, Plane16>;
  static constexpr std::uint32_t kFull = kDeep ? 65535u : 255u;

  // Keeps references and pointers only, so the document, the layer and the set must outlive the
  // run. The set is changed in place.
  EffectsRun(const DivuzDocument& doc, const PixelLayer& layer, WorkingSet<Plane>& set, std::string* host_failure,
             std::string* error)
      : doc_(doc), layer_(layer), set_(set), host_failure_(host_failure), error_(error) {}

  // One entry of the chain; false ends the whole chain.
  bool run(const FilterEffect& effect) {
    if (!effect.on || effect.id.empty()) return true;
    if (is_host_effect(effect.id)) return run_host(effect);
    const FilterSpec* spec = find_filter(effect.id);
    // An id that the catalogue lacks is skipped here and the chain goes on, whereas
    // apply_filter_chain refuses it.
    if (spec == nullptr) return true;
    FilterArgs args;
    // Only the stored values are copied, without defaults. Parameters read through find_param
    // still get theirs, because it supplies the row's default for an absent key.
    args.values = effect.params;
    args.strings = effect.blobs;
    KernelRequest request;
    make_request(*spec, args, request);
    // An offset by nothing would copy every plane onto itself, so it ends here, before any plane
    // is allocated.
    if (spec->id == "offset" && request.horizontal_shift == 0 && request.vertical_shift == 0) return true;
    request.colour_plane_count = colour_planes();
    request.document_mode = doc_.mode;
    if constexpr (!kDeep) {
      if (is_joint(request)) {
        // The hook looks the plane up in the set when it is called. It may therefore be installed
        // before grow(), which replaces the planes, and will still find the current ones. An index
        // outside the colour planes answers false.
        request.joint_hook = [this](int index, Plane8&, fast::View8& view) {
          if (index < 0 || index >= colour_planes() || !set_.planes[static_cast<std::size_t>(index)].has_data())
            return false;
          view = fast::to_view(set_.planes[static_cast<std::size_t>(index)]);
          return true;
        };
      }
      if (spec->id == "local_contrast" && doc_.mode == Mode::RGB && colour_planes() >= 3 &&
          find_param(*spec, args, "apply_to") < 0.5) {
        request.luminance_hook = [this](Plane8& out) {
          out = luminance_of(set_.planes[0], set_.planes[1], set_.planes[2]);
          return out.has_data();
        };
      }
    }
    // Growing must come before the plane hooks and the copies in before. The hooks hold references
    // to planes that growing replaces, and the copies must have the final size or
    // blend_with_before would leave them unused.
    grow(growth_margin(*spec, args));
    if constexpr (!kDeep) install_plane_hooks(*spec, args, request);

    const ChannelMask mask = channel_mask(doc_, args);
    std::vector<Plane> before;
    std::optional<Plane> alpha_before;
    // The kernels run over whole planes, and the channel mask limits the effect afterwards by
    // mixing the old samples back in. That needs a copy of every plane, so the copies are made
    // only when a mask is present.
    if (mask.present) {
      for (const Plane& p : set_.planes) {
        before.push_back(p.clone());
        if (!before.back().has_data()) return refuse(error_, kDepthMapFailed);
      }
      if (set_.alpha) {
        alpha_before = set_.alpha->clone();
        if (!alpha_before->has_data()) return refuse(error_, kDepthMapFailed);
      }
    }
    // Without an alpha there is nothing to premultiply by, so even a filter of the premultiplied
    // kind then takes the plain path.
    const bool ok = is_premultiplied_filter(spec->id) && set_.alpha ? run_premultiplied(*spec, args, request)
                                                                     : run_plain(*spec, args, request);
    if (!ok) return false;
    if (mask.present) {
      for (std::size_t i = 0; i < before.size(); ++i) blend_with_before(set_.planes[i], before[i], mask);
      if (set_.alpha && alpha_before) blend_with_before(*set_.alpha, *alpha_before, mask);
    }
    return true;
  }

 private:
  // Lighting Effects' relief and Lens Blur's depth over W, made on first use.
  void install_plane_hooks(const FilterSpec& spec, const FilterArgs& args, KernelRequest& request) {
    // The returned provider refers to the plane and clones it only when called. The plane must
    // therefore stay at the same address until the kernels have run, which holds because results
    // are later moved into the existing elements.
    const auto copy_of = [](const Plane8& plane) {
      return [&plane](Plane8& out) {
        out = plane.clone();
        return out.has_data();
      };
    };
    if (spec.id == "lighting_effects") {
      request.rgb_document = doc_.mode == Mode::RGB;
      const int texture = filter_arg_texture(spec, args);
      // Textures 1 to 3 name a colour plane counted from 1, so 2 reads planes[1], and 4 names the
      // alpha. If the plane does not exist, such as 2 in a set with one colour plane, no provider
      // is set.
      if (texture >= 1 && texture <= 3 && colour_planes() >= texture) {
        request.texture.provider = copy_of(set_.planes[static_cast<std::size_t>(texture - 1)]);
      } else if (texture == 4 && set_.alpha) {
        request.texture.provider = copy_of(*set_.alpha);
      }
    } else if (spec.id == "lens_blur") {
      const fast::LensBlurOptions o = lens_blur_args(spec, args);
      if (o.depth_source == 1 && set_.alpha) {
        request.depth.provider = copy_of(*set_.alpha);
      } else if (o.depth_source == 2 || o.depth_source == 3) {
        // The options are captured by value, because o is gone by the time a kernel asks for the
        // depth. The rectangle is read from the set at that later moment.
        request.depth.provider = [this, o](Plane8& out) {
          return document_depth(doc_, layer_.mask ? &*layer_.mask : nullptr, o.depth_source, o.depth_channel,
                                set_.rect, out);
        };
      }
    }
  }

  std::int32_t colour_planes() const { return static_cast<std::int32_t>(set_.planes.size()); }
  std::int32_t height() const { return set_.rect.height(); }
  std::int32_t width() const { return set_.rect.width(); }
  IRect whole() const { return {0, 0, height(), width()}; }

  bool run_host(const FilterEffect& effect) {
    if constexpr (kDeep) {
      return true;  // the deep road is never taken with an enabled host effect
    } else {
      const HostEffectRenderer& renderer = host_renderer();
      std::string message;
      bool rendered = false;
      if (renderer) {
        // The renderer receives the planes and the alpha by reference and could resize, add or
        // remove them. Their shape is noted first so that it can be compared afterwards, whether
        // or not the renderer reports success.
        std::vector<std::pair<std::int32_t, std::int32_t>> sizes;
        for (const Plane8& p : set_.planes) sizes.emplace_back(p.rows, p.cols);
        const bool had_alpha = set_.alpha.has_value();
        rendered = renderer(effect, doc_, layer_.id, set_.rect, set_.planes, set_.alpha, &message);
        bool same = set_.planes.size() == sizes.size() && set_.alpha.has_value() == had_alpha;
        for (std::size_t i = 0; same && i < sizes.size(); ++i)
          same = set_.planes[i].rows == sizes[i].first && set_.planes[i].cols == sizes[i].second;
        if (same && set_.alpha) same = set_.alpha->rows == height() && set_.alpha->cols == width();
        // A changed shape ends the chain with an error, because later effects size their buffers
        // from rect and would no longer match the planes.
        if (!same)
          return refuse(error_, "the renderer of the filter effect \"" + effect.id +
                                    "\" changed the number or size of the planes");
      } else {
        message = "no renderer is installed for it";
      }
      // A renderer that is absent or fails does not end the chain: the next effect carries on with
      // the planes as they stand. Only the first such failure is kept, since a message already in
      // host_failure is not overwritten.
      if (!rendered && host_failure_ != nullptr && host_failure_->empty()) {
        if (message.empty()) message = "its renderer failed";
        *host_failure_ = "the filter effect \"" + effect.id + "\" could not be rendered: " + message;
      }
      return true;
    }
  }

  // A blur near a painted edge widens W by the margin on every side, the new
  // border repeating the edge colour with alpha 0. Any failure keeps W.
  void grow(std::int32_t margin) {
    // Example: with margin 10, a set covering columns 20 to 120 grows to columns 10 to 130, and
    // its old pixels land at plane columns 10 to 110. Background layers and sets without alpha
    // keep their size, as does a set whose alpha does not reach the border.
    if (margin <= 0 || !set_.alpha || layer_.background || !alpha_reaches_border(*set_.alpha, margin)) return;
    const IRect grown{set_.rect.top - margin, set_.rect.left - margin, set_.rect.bottom + margin,
                      set_.rect.right + margin};
    if (grown.width() > kMaxGrownWidth) return;
    const IRect old_in_new{margin, margin, margin + height(), margin + width()};
    // The larger planes are built aside and moved in only once all of them and the alpha exist, so
    // a failed allocation leaves the set whole at its old size. That failure is no error; the
    // effect just runs without the extra border.
    std::vector<Plane> planes;
    for (const Plane& p : set_.planes) {
      Plane q = Plane::allocate(grown.height(), grown.width());
      if (!q.has_data()) return;
      q.copy_rect(p, whole(), margin, margin);
      if constexpr (kDeep) {
        extend_edges16(q, old_in_new);
      } else {
        extend_edges8(fast::to_view(q), old_in_new);
      }
      planes.push_back(std::move(q));
    }
    Plane alpha = Plane::allocate(grown.height(), grown.width(), 0);
    if (!alpha.has_data()) return;
    alpha.copy_rect(*set_.alpha, whole(), margin, margin);
    set_.planes = std::move(planes);
    set_.alpha = std::move(alpha);
    // Set last, because whole(), height() and width() read it and must describe the old planes
    // while they are being copied.
    set_.rect = grown;
  }

  // The kernel over the whole of W from `source` into `out`; false with the
  // effect's sentence.
  bool run_kernel(KernelRequest& request, const FilterSpec& spec, const Plane& source, Plane& out,
                  std::int32_t channel, std::int32_t background) {
    // A channel below 0 stands for the alpha, in the request as well as in the error sentence.
    request.channel_index = channel;
    request.is_alpha = channel < 0;
    const std::string where =
        channel < 0 ? std::string(" (effect, alpha): ") : " (effect, channel " + std::to_string(channel) + "): ";
    std::string message;
    if constexpr (kDeep) {
      // The background is a byte value, and multiplying by 257 spreads it over the 16-bit range: 0
      // stays 0 and 255 becomes 65535. This kernel call reports success as true, the 8-bit one
      // below as code 0.
      if (!run_plane16(request, fast::to_view(source), fast::to_view(out), whole(), background * 257, &message))
        return refuse(error_, spec.label + where + message);
    } else {
      const int code = run_plane(request, fast::to_view(source), fast::to_view(out), whole(), background, &message);
      if (code != 0) return refuse(error_, spec.label + where + kernel_failure(message, code));
    }
    return true;
  }

  // Filters colour weighted by alpha, so that transparent pixels do not bleed their hidden colour
  // into their neighbours. The alpha is filtered first, because each colour plane is premultiplied
  // by the old alpha, filtered, and then divided by the filtered one.
  bool run_premultiplied(const FilterSpec& spec, const FilterArgs& args, KernelRequest& request) {
    Plane filtered_alpha = Plane::allocate(height(), width());
    if (!filtered_alpha.has_data()) return refuse(error_, kAlphaFailed);
    request.pass_through = false;
    if (!run_kernel(request, spec, *set_.alpha, filtered_alpha, -1, 0)) return false;
    for (std::int32_t i = 0; i < colour_planes(); ++i) {
      // The weighting is done on a copy, which becomes the kernel's source; out receives the
      // result and replaces the plane only after it has been unpremultiplied.
      Plane copy = set_.planes[static_cast<std::size_t>(i)].clone();
      if (!copy.has_data()) return refuse(error_, kPremultiplyFailed);
      Plane out = Plane::allocate(height(), width());
      if (!out.has_data()) return refuse(error_, kPlanesFailed);
      if constexpr (kDeep) {
        premultiply16(copy, *set_.alpha);
      } else {
        premultiply8(copy, *set_.alpha);
      }
      if (!run_kernel(request, spec, copy, out, i, plane_background(doc_, args, i))) return false;
      if constexpr (kDeep) {
        unpremultiply16(out, filtered_alpha, whole());
      } else {
        unpremultiply8(fast::to_view(out), fast::to_view(filtered_alpha), height(), width());
      }
      set_.planes[static_cast<std::size_t>(i)] = std::move(out);
    }
    // The old alpha has to stay in the set until the last colour plane has been premultiplied with
    // it, so the swap comes after the loop.
    set_.alpha = std::move(filtered_alpha);
    return true;
  }

  // Filters the planes one at a time, each into a new plane because source and result must not
  // share memory here, and then the alpha if there is one. Whether a plane passes through
  // unfiltered is decided anew for each plane on the 8-bit road.
  bool run_plain(const FilterSpec& spec, const FilterArgs& args, KernelRequest& request) {
    for (std::int32_t i = 0; i < colour_planes(); ++i) {
      Plane out = Plane::allocate(height(), width());
      if (!out.has_data()) return refuse(error_, kPlanesFailed);
      if constexpr (!kDeep) request.pass_through = passes_through(spec.id, false, i, colour_planes(), doc_.mode);
      if (!run_kernel(request, spec, set_.planes[static_cast<std::size_t>(i)], out, i,
                      plane_background(doc_, args, i)))
        return false;
      // Applied to the colour planes only; the alpha below is stored just as the kernel wrote it.
      if (inverts_colour_result(spec.id)) invert_rows(fast::to_view(out), height(), width());
      set_.planes[static_cast<std::size_t>(i)] = std::move(out);
    }
    if (set_.alpha) {
      Plane out = Plane::allocate(height(), width());
      if (!out.has_data()) return refuse(error_, kAlphaFailed);
      // The alpha is given the index after the last colour plane, so with three colour planes it
      // is number 3.
      if constexpr (!kDeep) request.pass_through = passes_through(spec.id, true, colour_planes(), colour_planes(), doc_.mode);
      if (!run_kernel(request, spec, *set_.alpha, out, -1, 0)) return false;
      set_.alpha = std::move(out);
    }
    return true;
  }

  // new = ((255 - v) before + v after + 127) / 255, v the channel mask's byte
  // at the document pixel. A plane whose size changed keeps the result.
  void blend_with_before(Plane& after, const Plane& before, const ChannelMask& mask) {
    if (after.rows != before.rows || after.cols != before.cols) return;
    const IRect w = set_.rect;
    for_plane_rows(after, [&](std::int32_t y) {
      auto* a = after.row(y);
      const auto* b = before.row(y);
      for (std::int32_t x = 0; x < after.cols; ++x) {
        // The mask is addressed in document coordinates, hence the offset by the set's corner,
        // which may have moved when the set grew.
        const std::uint32_t v = mask.factor(w.top + y, w.left + x);
        // Example: with v 128, before 100 and after 200 the sum is 12700 + 25600 + 127 = 38427,
        // which gives 150. A v of 0 restores the old sample and 255 keeps the new one. With 16-bit
        // samples the sum stays below 17 million, so 32 bits are enough.
        a[x] = static_cast<std::remove_reference_t<decltype(a[x])>>(((255 - v) * b[x] + v * a[x] + 127) / 255);
      }
    });
  }

  const DivuzDocument& doc_;
  const PixelLayer& layer_;
  WorkingSet<Plane>& set_;
  std::string* host_failure_;
  std::string* error_;
};

// Clears the caller's outputs before any check, so that a refused or failed render leaves them
// empty and not filled with an earlier result.
bool mode_takes_effects(const DivuzDocument& doc, const PixelLayer& layer, std::vector<Plane8>& planes,
                        std::optional<Plane8>& alpha, std::string* error) {
  planes.clear();
  alpha.reset();
  if (!mode_supports_filters(doc.mode))
    return refuse(error, "filter effects need a Grayscale, RGB, CMYK, Lab or Multichannel document");
  if (layer.planes.empty() || layer.bounds.empty()) return refuse(error, "the layer has no colour planes");
  return true;
}

// The coverage mask of the layer's size scales the working alpha (or
// becomes it); a mask of another size is ignored.
bool apply_extra_mask(const Plane8* mask, WorkingSet<Plane8>& set, std::string* error) {
  if (mask == nullptr || mask->rows != set.rect.height() || mask->cols != set.rect.width()) return true;
  // Without an alpha the layer counts as fully opaque, so the mask itself is the product and can
  // be copied as it is.
  if (!set.alpha) {
    set.alpha = mask->clone();
    if (!set.alpha->has_data()) return refuse(error, kAlphaFailed);
    return true;
  }
  Plane8& a = *set.alpha;
  for_plane_rows(a, [&](std::int32_t y) {
    std::uint8_t* p = a.row(y);
    const std::uint8_t* m = mask->row(y);
    // Example: mask 128 over alpha 200 gives (25600 + 127) / 255 = 100. A mask of 255 leaves the
    // alpha unchanged and 0 clears it.
    for (std::int32_t x = 0; x < a.cols; ++x) p[x] = static_cast<std::uint8_t>((m[x] * p[x] + 127) / 255);
  });
  return true;
}

bool apply_extra_mask(const Plane8* mask, WorkingSet<Plane16>& set, std::string* error) {
  if (mask == nullptr || mask->rows != set.rect.height() || mask->cols != set.rect.width()) return true;
  // Noted before the plane is allocated, because afterwards set.alpha exists in both cases and its
  // new samples must be written, not multiplied.
  const bool had_alpha = set.alpha.has_value();
  if (!had_alpha) {
    set.alpha = Plane16::allocate(mask->rows, mask->cols);
    if (!set.alpha->has_data()) return refuse(error, kAlphaFailed);
  }
  Plane16& a = *set.alpha;
  for_plane_rows(a, [&](std::int32_t y) {
    std::uint16_t* p = a.row(y);
    const std::uint8_t* m = mask->row(y);
    for (std::int32_t x = 0; x < a.cols; ++x) {
      // The mask byte is widened by 257 to match the 16-bit alpha. Example: mask 128 becomes
      // 32896, and over a full alpha of 65535 the result is 32896, the same as the branch for a
      // missing alpha gives.
      p[x] = had_alpha ? static_cast<std::uint16_t>((std::uint64_t{p[x]} * m[x] * 257 + 32767) / 65535)
                       : static_cast<std::uint16_t>(m[x] * 257);
    }
  });
  return true;
}

// Stops at the first effect that fails. The set may then be partly changed, which does no harm
// because the callers drop it. Null entries are skipped.
template <typename Plane>
bool run_chain(const DivuzDocument& doc, const PixelLayer& layer, const std::vector<const FilterEffect*>& effects,
               WorkingSet<Plane>& set, std::string* host_failure, std::string* error) {
  EffectsRun<Plane> run(doc, layer, set, host_failure, error);
  for (const FilterEffect* effect : effects) {
    if (effect != nullptr && !run.run(*effect)) return false;
  }
  return true;
}

// Keeps the upper byte without rounding, which exactly reverses widening by 257: 128 becomes 32896
// and comes back as 128. If memory runs out the result has no data, and the caller has to test for
// that.
Plane8 high_bytes(const Plane16& plane) {
  Plane8 out = Plane8::allocate(plane.rows, plane.cols);
  if (!out.has_data()) return out;
  for_plane_rows(plane, [&](std::int32_t y) {
    const std::uint16_t* s = plane.row(y);
    std::uint8_t* d = out.row(y);
    for (std::int32_t x = 0; x < plane.cols; ++x) d[x] = static_cast<std::uint8_t>(s[x] >> 8);
  });
  return out;
}

}  // namespace

void set_host_effect_renderer(HostEffectRenderer renderer) {
  // The old renderer is released before the new one is stored. Passing an empty one uninstalls it,
  // and host effects are then reported as having no renderer.
  host_renderer() = nullptr;
  host_renderer() = std::move(renderer);
}

// The choice holds for the whole chain: one enabled host effect, or one filter without a 16-bit
// kernel, sends all effects down the 8-bit road. Disabled, null and unknown entries do not count,
// matching what the run skips.
bool filter_effects_use_deep_road(const DivuzDocument& doc, const PixelLayer& layer,
                                  const std::vector<const FilterEffect*>& effects) {
  if (doc.depth != 16 || !layer.has_deep_planes() || !layer.deep_planes_consistent()) return false;
  for (const FilterEffect* effect : effects) {
    if (effect == nullptr || !effect->on || effect->id.empty()) continue;
    if (is_host_effect(effect->id)) return false;
    const FilterSpec* spec = find_filter(effect->id);
    if (spec == nullptr) continue;
    FilterArgs args;
    args.values = effect->params;
    args.strings = effect->blobs;
    KernelRequest request;
    make_request(*spec, args, request);
    if (!has_kernel16(request)) return false;
  }
  return true;
}

bool render_filter_effects(const DivuzDocument& doc, const PixelLayer& layer,
                           const std::vector<const FilterEffect*>& effects, const Plane8* mask,
                           std::vector<Plane8>& planes, std::optional<Plane8>& alpha, IRect* out_rect,
                           std::string* host_failure, std::string* error) {
  if (!mode_takes_effects(doc, layer, planes, alpha, error)) return false;
  // host_failure is not handed on, because the deep road is chosen only when no host effect is
  // enabled, so there would be nothing to report.
  if (filter_effects_use_deep_road(doc, layer, effects))
    return render_filter_effects_deep(doc, layer, effects, mask, planes, alpha, out_rect, error);

  WorkingSet<Plane8> set;
  set.rect = layer.bounds;
  for (const Plane8& p : layer.planes) {
    if (p.rows != set.rect.height() || p.cols != set.rect.width())
      return refuse(error, "the layer's planes do not match its bounds");
    set.planes.push_back(p.clone());
    if (!set.planes.back().has_data()) return refuse(error, kPlanesFailed);
  }
  // An alpha without data is treated like a missing one, and the set starts out opaque.
  if (layer.alpha && layer.alpha->has_data()) {
    if (layer.alpha->rows != set.rect.height() || layer.alpha->cols != set.rect.width())
      return refuse(error, "the layer's planes do not match its bounds");
    set.alpha = layer.alpha->clone();
    if (!set.alpha->has_data()) return refuse(error, kAlphaFailed);
  }
  if (!apply_extra_mask(mask, set, error)) return false;
  if (!run_chain(doc, layer, effects, set, host_failure, error)) return false;
  // Reached only after the whole chain has succeeded. The rectangle goes out with the planes
  // because a blur may have made it larger than the layer's bounds.
  planes = std::move(set.planes);
  alpha = std::move(set.alpha);
  if (out_rect != nullptr) *out_rect = set.rect;
  return true;
}

// For callers that do not need to know about host effects that could not be rendered; the null
// pointer makes run_host pass over them silently.
bool render_filter_effects(const DivuzDocument& doc, const PixelLayer& layer,
                           const std::vector<const FilterEffect*>& effects, const Plane8* mask,
                           std::vector<Plane8>& planes, std::optional<Plane8>& alpha, IRect* out_rect,
                           std::string* error) {
  return render_filter_effects(doc, layer, effects, mask, planes, alpha, out_rect, nullptr, error);
}

// Runs the chain on the layer's 16-bit planes but returns bytes, so rounding to 8 bits does not
// build up from one effect to the next.
bool render_filter_effects_deep(const DivuzDocument& doc, const PixelLayer& layer,
                                const std::vector<const FilterEffect*>& effects, const Plane8* mask,
                                std::vector<Plane8>& planes, std::optional<Plane8>& alpha, IRect* out_rect,
                                std::string* error) {
  if (!mode_takes_effects(doc, layer, planes, alpha, error)) return false;
  if (layer.deep_planes.size() < layer.planes.size()) return refuse(error, "the layer has no deep planes");
  WorkingSet<Plane16> set;
  set.rect = layer.bounds;
  // Counts by the 8-bit planes, so any further deep planes are ignored; the check above makes sure
  // that every index has a twin.
  for (std::size_t i = 0; i < layer.planes.size(); ++i) {
    const Plane16& twin = layer.deep_planes[i];
    if (twin.rows != set.rect.height() || twin.cols != set.rect.width())
      return refuse(error, "the layer's planes do not match its bounds");
    set.planes.push_back(twin.clone());
    if (!set.planes.back().has_data()) return refuse(error, kPlanesFailed);
  }
  if (layer.alpha && layer.alpha->has_data() && layer.deep_alpha && layer.deep_alpha->has_data()) {
    set.alpha = layer.deep_alpha->clone();
    if (!set.alpha->has_data()) return refuse(error, kAlphaFailed);
  }
  if (!apply_extra_mask(mask, set, error)) return false;
  if (!run_chain(doc, layer, effects, set, nullptr, error)) return false;
  // Collected aside so that running out of memory halfway does not leave the caller with only some
  // of the planes.
  std::vector<Plane8> out;
  for (const Plane16& p : set.planes) {
    out.push_back(high_bytes(p));
    if (!out.back().has_data()) return refuse(error, kPlanesFailed);
  }
  if (set.alpha) {
    alpha = high_bytes(*set.alpha);
    if (!alpha->has_data()) {
      // Takes back the plane without data, so that the caller sees no alpha at all after the
      // failure.
      alpha.reset();
      return refuse(error, kAlphaFailed);
    }
  }
  planes = std::move(out);
  if (out_rect != nullptr) *out_rect = set.rect;
  return true;
}

}  // namespace photodoc::filters
