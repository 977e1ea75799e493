/*
 * Reduces a layered document to colour planes plus an optional alpha plane, at 8 or 16 bits. The
 * 8-bit routes either stack pixel layers with integer arithmetic or call the compositor, which is
 * needed once an adjustment layer shows. The 16-bit routes first check that the visible layers can
 * be drawn from their deep planes and return false otherwise, so a caller can choose another
 * route. Colour is kept straight, not multiplied by alpha, and a missing alpha on success means
 * that the picture is fully opaque.
 */
#include "raster-formats/tiff/flatten_planes.h"

#include <algorithm>
#include <cmath>

#include "platform/worker_pool.h"

#include "raster-colour/premultiplied.h"
#include "raster-engine/compositor/layer_composite.h"
#include "raster-engine/compositor/layer_blend.h"
#include "raster-engine/compositor/layer_styles.h"
#include "raster-engine/compositor/raster_compositor.h"
#include "raster-engine/compositor/rect_intersect.h"
#include "raster-engine/document/group_layer.h"
#include "raster-engine/document/pixel_layer.h"

namespace phototiff {

using photodoc::IRect;
using photodoc::Plane16;
using photodoc::Plane8;

namespace {

// Stops at the first sample that differs. A plane without samples counts as matching.
template <class Plane>
bool every_sample_is(const Plane& plane, std::uint32_t value) {
  for (std::int32_t y = 0; y < plane.rows; ++y) {
    const auto* row = plane.row(y);
    for (std::int32_t x = 0; x < plane.cols; ++x) {
      if (row[x] != value) return false;
    }
  }
  return true;
}

// Scales alpha inside rect only, rounding to nearest. A 16-bit 65535 at opacity 128 gives (8388480
// + 127) / 255 = 32896. The product is at most 255 × 65535, which fits in 32 bits.
template <class Plane>
void scale_by_opacity(Plane& alpha, const IRect& rect, std::uint32_t opacity) {
  if (opacity == 255) return;
  for (std::int32_t y = rect.top; y < rect.bottom; ++y) {
    auto* row = alpha.row(y);
    for (std::int32_t x = rect.left; x < rect.right; ++x) {
      row[x] = static_cast<std::remove_reference_t<decltype(row[x])>>((opacity * row[x] + 127) / 255);
    }
  }
}

// Everything is_plain_layer asks but the blend mode.
bool plain_apart_from_blend(const photodoc::Layer& layer) {
  // A mask counts only when it is enabled and has pixels, and a vector mask only when enabled, so
  // switched-off masks leave a layer plain. Opacity is not tested here; callers deal with it
  // themselves.
  if (layer.clipToBelow || layer.blend_if.active() || photodoc::has_layer_styles(layer)) return false;
  if (layer.mask && layer.mask->enabled && layer.mask->plane.has_data()) return false;
  if (layer.vectorMaskPathId && layer.vectorMaskEnabled) return false;
  return !layer.shapeFill.has_value();
}

// A hidden group hides its children, so an adjustment layer inside one does not count.
bool shows_adjustment(const photodoc::LayerList& layers) {
  for (const auto& owned : layers) {
    const photodoc::Layer* layer = owned.get();
    if (!layer || !layer->visible) continue;
    if (layer->kind() == photodoc::kAdjustmentLayer) return true;
    if (layer->is_group() && shows_adjustment(static_cast<const photodoc::GroupLayer&>(*layer).children)) return true;
  }
  return false;
}

// The plain composite, which draws adjustment layers on the document's
// channels (a composite without a shown adjustment would be a wrong
// picture); its refusal names the layer.
bool composite_with_adjustments(const photodoc::DivuzDocument& document, std::vector<Plane8>& planes,
                                std::optional<Plane8>& alpha, std::string* error) {
  planes.clear();
  alpha.reset();
  const std::int32_t rows = document.height, cols = document.width;
  for (std::int32_t c = 0; c < composite_colour_count(document); ++c) {
    planes.push_back(Plane8::allocate(rows, cols, 0));
    if (!planes.back().has_data()) return false;
  }
  alpha = Plane8::allocate(rows, cols, 0);
  if (!alpha->has_data()) return false;
  std::vector<std::uint64_t> ids;
  // Only the roots are listed; groups are passed by their own id.
  for (const auto& layer : document.layers.roots) ids.push_back(layer->id);
  // Composites onto black, fully transparent planes. A refusal clears them again, so the caller
  // does not receive a blank picture as a result.
  if (!photodoc::layer_ops::composite_into(document, ids, {0, 0, rows, cols}, planes, alpha, error)) {
    planes.clear();
    alpha.reset();
    return false;
  }
  // An opaque result is reported by having no alpha, the convention the other routes here share.
  if (plane_is_all(*alpha, 255)) alpha.reset();
  return true;
}

}  // namespace

bool plane_is_all(const Plane8& plane, std::uint8_t value) { return every_sample_is(plane, value); }
bool plane_is_all(const Plane16& plane, std::uint16_t value) { return every_sample_is(plane, value); }

bool is_plain_layer(const photodoc::Layer& layer) {
  return static_cast<int>(layer.blend) == photodoc::kBlendNormal && plain_apart_from_blend(layer);
}

// The pointer in found is carried through the recursion, so it must be null at the first call; a
// second pixel layer anywhere then makes the search fail. True with found still null means that no
// visible layer has pixels, which is why callers test both.
bool find_single_plain_layer(const photodoc::LayerList& layers, const photodoc::PixelLayer** found) {
  for (const auto& owned : layers) {
    const photodoc::Layer* layer = owned.get();
    if (!layer || !layer->visible) continue;
    if (layer->is_group()) {
      const auto& group = static_cast<const photodoc::GroupLayer&>(*layer);
      // Any effect of the group itself would change its child, so only a pass-through group at
      // full opacity may be looked through.
      if (!group.passes_through() || group.opacity != 255 || !plain_apart_from_blend(group)) return false;
      if (!find_single_plain_layer(group.children, found)) return false;
      continue;
    }
    if (!layer->is_pixel()) return false;
    const auto& pixel = static_cast<const photodoc::PixelLayer&>(*layer);
    // A pixel layer without planes draws nothing and does not count as the single layer.
    if (pixel.planes.empty()) continue;
    // The layer's own opacity may be below 255, since flattening scales the alpha by it.
    if (*found || !is_plain_layer(pixel)) return false;
    *found = &pixel;
  }
  return true;
}

bool is_single_plain_layer(const photodoc::DivuzDocument& document) {
  const photodoc::PixelLayer* found = nullptr;
  return find_single_plain_layer(document.layers.roots, &found) && found;
}

// Lists layers in document order, which is the order they are drawn, bottom first. Groups are
// dissolved into their children, and nothing of a group's own opacity, blend or masks is carried
// into the list.
void collect_visible_pixel_layers(const photodoc::LayerList& layers, std::vector<const photodoc::PixelLayer*>& out) {
  for (const auto& owned : layers) {
    const photodoc::Layer* layer = owned.get();
    if (!layer || !layer->visible) continue;
    if (layer->is_group()) {
      collect_visible_pixel_layers(static_cast<const photodoc::GroupLayer&>(*layer).children, out);
    } else if (layer->is_pixel() && !static_cast<const photodoc::PixelLayer&>(*layer).planes.empty()) {
      out.push_back(static_cast<const photodoc::PixelLayer*>(layer));
    }
  }
}

std::int32_t composite_colour_count(const photodoc::DivuzDocument& document) {
  switch (document.mode) {
    case photodoc::Mode::Bitmap:
    case photodoc::Mode::Grayscale:
    case photodoc::Mode::Indexed: return 1;
    case photodoc::Mode::RGB:
    case photodoc::Mode::Lab: return 3;
    case photodoc::Mode::CMYK: return 4;
    default: {
      // For the remaining modes the first visible pixel layer decides the number of planes, and a
      // document without one counts as having one.
      std::vector<const photodoc::PixelLayer*> layers;
      collect_visible_pixel_layers(document.layers.roots, layers);
      return layers.empty() ? 1 : static_cast<std::int32_t>(layers.front()->planes.size());
    }
  }
}

bool flatten_to_planes(const photodoc::DivuzDocument& document, std::vector<Plane8>& planes,
                       std::optional<Plane8>& alpha) {
  planes.clear();
  alpha.reset();
  if (document.height < 1 || document.width < 1) return false;
  // This route has no error parameter, so the sentence of a refusal is dropped.
  if (shows_adjustment(document.layers.roots)) return composite_with_adjustments(document, planes, alpha, nullptr);
  std::vector<const photodoc::PixelLayer*> layers;
  collect_visible_pixel_layers(document.layers.roots, layers);
  const std::int32_t n = composite_colour_count(document);
  const std::int32_t rows = document.height, cols = document.width;
  for (std::int32_t c = 0; c < n; ++c) {
    planes.push_back(Plane8::allocate(rows, cols, 0));
    if (!planes.back().has_data()) return false;
  }
  alpha = Plane8::allocate(rows, cols, 0);
  if (!alpha->has_data()) return false;
  // Without pixel layers the result is a success: zeroed colours with an alpha of zero everywhere.
  if (layers.empty()) return true;
  const IRect canvas{0, 0, rows, cols};
  if (layers.size() == 1) {
    const photodoc::PixelLayer& layer = *layers.front();
    // A layer with fewer planes than the document needs is refused, because the loops below index
    // planes up to n. Extra planes are ignored.
    if (static_cast<std::int32_t>(layer.planes.size()) < n) return false;
    const IRect in = photodoc::intersect(layer.bounds, canvas);
    if (!in.empty()) {
      // The visible part in the layer's own coordinates. A layer with top at -10 has in.top = 0,
      // so copying starts at its row 10.
      const IRect src{in.top - layer.bounds.top, in.left - layer.bounds.left, in.bottom - layer.bounds.top,
                      in.right - layer.bounds.left};
      for (std::int32_t c = 0; c < n; ++c) planes[static_cast<std::size_t>(c)].copy_rect(layer.planes[static_cast<std::size_t>(c)], src, in.top, in.left);
      if (layer.alpha && layer.alpha->has_data()) {
        alpha->copy_rect(*layer.alpha, src, in.top, in.left);
      } else {
        // A layer without alpha is opaque inside its bounds, while the canvas around it stays
        // transparent.
        alpha->fill_rect(in, 255);
      }
      scale_by_opacity(*alpha, in, layer.opacity);
    }
  } else {
    // Source-over in integers, layer by layer from the bottom, with the canvas planes holding the
    // result so far. Only alpha and layer opacity weigh in.
    for (const photodoc::PixelLayer* layer : layers) {
      if (static_cast<std::int32_t>(layer->planes.size()) < n) return false;
      const IRect in = photodoc::intersect(layer->bounds, canvas);
      const std::uint32_t p = layer->opacity;
      const bool has_alpha = layer->alpha && layer->alpha->has_data();
      for (std::int32_t y = in.top; y < in.bottom; ++y) {
        const std::int32_t ly = y - layer->bounds.top;
        std::uint8_t* d_alpha = alpha->row(y);
        const std::uint8_t* l_alpha = has_alpha ? layer->alpha->row(ly) : nullptr;
        for (std::int32_t x = in.left; x < in.right; ++x) {
          const std::int32_t lx = x - layer->bounds.left;
          const std::uint32_t t = l_alpha ? l_alpha[lx] : 255;
          const std::uint32_t s = t * p;
          // Coverage this small rounds to a = 0 and would change nothing. From 128 on, a is at
          // least 1, so o below is not zero.
          if (s <= 127) continue;
          const std::uint32_t a = (s + 127) / 255;
          const std::uint32_t d = d_alpha[x];
          // Weights on a scale of 255 × 255 = 65025. With a = 128 over an opaque 100, a layer
          // value of 200 gives ws = 32640, wd = 32385 and o = 65025, so the colour is (32512 +
          // 6528000 + 3238500) / 65025 = 150. The sums stay far inside 32 bits.
          const std::uint32_t ws = 255 * a, wd = (255 - a) * d, o = ws + wd;
          for (std::int32_t c = 0; c < n; ++c) {
            std::uint8_t& value = planes[static_cast<std::size_t>(c)].row(y)[x];
            const std::uint32_t l = layer->planes[static_cast<std::size_t>(c)].row(ly)[lx];
            value = static_cast<std::uint8_t>(o == 0 ? 0 : (o / 2 + ws * l + wd * value) / o);
          }
          // Brings o back from the 65025 scale to a byte, rounded to nearest: 65025 gives 255.
          d_alpha[x] = static_cast<std::uint8_t>((o + 127) / 255);
        }
      }
    }
  }
  if (plane_is_all(*alpha, 255)) alpha.reset();
  return true;
}

// Copies the deep planes of a document that shows exactly one plain pixel layer, so no blending
// takes place and samples keep their 16-bit values. Anything else, a document without a pixel
// layer included, returns false.
bool flatten_to_deep_planes(const photodoc::DivuzDocument& document, std::int32_t colours, std::vector<Plane16>& planes,
                            std::optional<Plane16>& alpha) {
  planes.clear();
  alpha.reset();
  if (colours < 1) return false;
  const photodoc::PixelLayer* layer = nullptr;
  if (!find_single_plain_layer(document.layers.roots, &layer) || !layer) return false;
  if (!layer->has_deep_planes() || !layer->deep_planes_consistent() ||
      static_cast<std::int32_t>(layer->deep_planes.size()) < colours) {
    return false;
  }
  const bool has_alpha = layer->alpha && layer->alpha->has_data();
  // Without its deep counterpart an existing 8-bit alpha cannot be used here, and treating the
  // layer as opaque would be wrong, so the layer is refused.
  if (has_alpha && !(layer->deep_alpha && layer->deep_alpha->has_data())) return false;
  const std::int32_t rows = document.height, cols = document.width;
  for (std::int32_t c = 0; c < colours; ++c) {
    planes.push_back(Plane16::allocate(rows, cols, 0));
    if (!planes.back().has_data()) return false;
  }
  Plane16 a = Plane16::allocate(rows, cols, 0);
  if (!a.has_data()) return false;
  const IRect in = photodoc::intersect(layer->bounds, IRect{0, 0, rows, cols});
  if (!in.empty()) {
    const IRect src{in.top - layer->bounds.top, in.left - layer->bounds.left, in.bottom - layer->bounds.top,
                    in.right - layer->bounds.left};
    for (std::int32_t c = 0; c < colours; ++c) planes[static_cast<std::size_t>(c)].copy_rect(layer->deep_planes[static_cast<std::size_t>(c)], src, in.top, in.left);
    if (has_alpha) {
      a.copy_rect(*layer->deep_alpha, src, in.top, in.left);
    } else {
      a.fill_rect(in, 65535);
    }
    // Applied to alpha alone: colours are straight, so opacity does not touch them.
    scale_by_opacity(a, in, layer->opacity);
  }
  if (!plane_is_all(a, 65535)) alpha = std::move(a);
  return true;
}

namespace {

// The raster mask the compositor draws with: enabled, with pixels, sized as
// its bounds; null otherwise.
const photodoc::LayerMask* drawn_mask(const photodoc::Layer& layer) {
  if (!layer.mask || !layer.mask->enabled || !layer.mask->plane.has_data() || layer.mask->bounds.empty()) return nullptr;
  const photodoc::LayerMask& mask = *layer.mask;
  if (mask.plane.rows != mask.bounds.height() || mask.plane.cols != mask.bounds.width()) return nullptr;
  return &mask;
}

// What the deep stack draws, bottom first: pixel layers, and the groups the
// compositor isolates (a Normal group holding another mode blends that layer
// with its siblings alone, never with what lies below the group).
struct DeepStep {
  // Null marks a group, whose content is then in isolated; otherwise isolated is empty.
  const photodoc::PixelLayer* layer = nullptr;
  std::vector<DeepStep> isolated;
};

// Looks at pixel and other leaf layers at every depth; a group's own mode is not compared.
// Dissolve counts as Normal here because draw_deep draws the two alike.
bool holds_other_mode(const photodoc::LayerList& layers) {
  for (const auto& owned : layers) {
    const photodoc::Layer* layer = owned.get();
    if (!layer || !layer->visible) continue;
    const int mode = static_cast<int>(layer->blend);
    if (layer->is_group()) {
      if (holds_other_mode(static_cast<const photodoc::GroupLayer&>(*layer).children)) return true;
    } else if (mode != photodoc::kBlendNormal && mode != photodoc::kBlendDissolve) {
      return true;
    }
  }
  return false;
}

// False when a visible layer is one the stack cannot draw exactly at 16 bits.
bool collect_deep_stack(const photodoc::LayerList& layers, std::int32_t colours, std::vector<DeepStep>& out) {
  for (const auto& owned : layers) {
    const photodoc::Layer* layer = owned.get();
    if (!layer || !layer->visible) continue;
    if (layer->is_group()) {
      const auto& group = static_cast<const photodoc::GroupLayer&>(*layer);
      const bool passes = group.passes_through();
      const bool normal = static_cast<int>(group.blend) == photodoc::kBlendNormal;
      // Only pass-through and Normal groups at full opacity and without effects can be drawn,
      // because a DeepStep records no settings for a group.
      if ((!passes && !normal) || group.opacity != 255 || !plain_apart_from_blend(group)) return false;
      // Normal layers stack the same way isolated or not.
      if (passes || !holds_other_mode(group.children)) {
        if (!collect_deep_stack(group.children, colours, out)) return false;
      } else {
        // A group becomes one nested step, so that its inner modes see only what the group itself
        // holds.
        DeepStep step;
        if (!collect_deep_stack(group.children, colours, step.isolated)) return false;
        out.push_back(std::move(step));
      }
      continue;
    }
    if (!layer->is_pixel()) return false;
    const auto& pixel = static_cast<const photodoc::PixelLayer&>(*layer);
    if (pixel.planes.empty()) continue;
    // The same tests as for a plain layer, less the raster mask and the blend mode, which
    // draw_deep can apply.
    if (pixel.clipToBelow || pixel.blend_if.active() ||
        photodoc::has_layer_styles(pixel) || (pixel.vectorMaskPathId && pixel.vectorMaskEnabled) ||
        pixel.shapeFill.has_value()) {
      return false;
    }
    if (!pixel.has_deep_planes() || !pixel.deep_planes_consistent() ||
        static_cast<std::int32_t>(pixel.deep_planes.size()) < colours) {
      return false;
    }
    // An 8-bit alpha without a deep one would otherwise be taken for opaque when drawing.
    if (pixel.alpha && pixel.alpha->has_data() && !(pixel.deep_alpha && pixel.deep_alpha->has_data())) return false;
    out.push_back(DeepStep{&pixel, {}});
  }
  return true;
}

// The union of all layer bounds, nested groups included. It can reach beyond the canvas, so
// draw_deep_steps clips it.
IRect deep_extent(const std::vector<DeepStep>& steps) {
  IRect extent;
  for (const DeepStep& step : steps) extent = photodoc::unite(extent, step.layer ? step.layer->bounds : deep_extent(step.isolated));
  return extent;
}

// Straight 16-bit colour planes and alpha over `rect`, in canvas coordinates
// (a layer's own planes or a group's isolated composite).
struct DeepPlanes {
  IRect rect;
  // Borrowed along with alpha and mask: the layer or group target must outlive the draw. The mode
  // and opacity defaults are those an isolated group is drawn with.
  const std::vector<Plane16>* planes = nullptr;
  const Plane16* alpha = nullptr;  // none: opaque
  int mode = photodoc::kBlendNormal;
  double opacity = 1.0;
  const photodoc::LayerMask* mask = nullptr;

  // The share this source covers at a canvas position, from 0 to 1. A full alpha at opacity 0.5
  // under a mask value of 128 gives 0.5 × 128 / 255 = 0.251.
  double coverage(std::int32_t y, std::int32_t x) const {
    double s = (alpha ? alpha->row(y - rect.top)[x - rect.left] / 65535.0 : 1.0) * opacity;
    if (mask) s *= mask->value_at(y, x) / 255.0;
    return s;
  }
  std::uint16_t at(std::int32_t c, std::int32_t y, std::int32_t x) const {
    return (*planes)[static_cast<std::size_t>(c)].row(y - rect.top)[x - rect.left];
  }
};

// A canvas or group buffer addressed in canvas coordinates. Positions must lie inside rect, since
// the accessors subtract its corner and check nothing.
struct DeepTarget {
  IRect rect;
  std::vector<Plane16> planes;
  Plane16 alpha;

  // Starts black and fully transparent. It appends planes, so it may be called only once on a
  // target.
  bool allocate(const IRect& area, std::int32_t colours) {
    rect = area;
    for (std::int32_t c = 0; c < colours; ++c) {
      planes.push_back(Plane16::allocate(area.height(), area.width(), 0));
      if (!planes.back().has_data()) return false;
    }
    alpha = Plane16::allocate(area.height(), area.width(), 0);
    return alpha.has_data();
  }
  std::uint16_t& at(std::int32_t c, std::int32_t y, std::int32_t x) {
    return planes[static_cast<std::size_t>(c)].row(y - rect.top)[x - rect.left];
  }
  std::uint16_t& alpha_at(std::int32_t y, std::int32_t x) { return alpha.row(y - rect.top)[x - rect.left]; }
};

// Blends one source onto the target within their overlap. Work is split into bands of rows, and
// each pixel reads and writes only its own place in the target, so bands do not disturb each
// other.
void draw_deep(DeepTarget& target, const DeepPlanes& source, std::int32_t colours) {
  const IRect in = photodoc::intersect(source.rect, target.rect);
  if (in.empty()) return;
  const int mode = source.mode;
  if (mode != photodoc::kBlendNormal && mode != photodoc::kBlendDissolve && mode != photodoc::kBlendPassThrough) {
    // Other modes through the compositor's formulas on straight floats;
    // gray is blended as the equal RGB it draws as.
    platform::parallel_for(in.top, in.bottom, [&](int band_begin, int band_end) {
      const std::size_t width = static_cast<std::size_t>(in.width());
      // Allocated once per band and reused for its rows, which keeps workers from sharing scratch
      // memory.
      std::vector<float> src(width * 4), dst(width * 4);
      for (std::int32_t y = band_begin; y < band_end; ++y) {
        for (std::int32_t x = in.left; x < in.right; ++x) {
          float* sp = src.data() + static_cast<std::size_t>(x - in.left) * 4;
          float* dp = dst.data() + static_cast<std::size_t>(x - in.left) * 4;
          for (int c = 0; c < 3; ++c) {
            // A single gray plane feeds all three colour channels on the way in; on the way out
            // only the first of them is stored.
            const std::int32_t plane = colours == 1 ? 0 : c;
            sp[c] = source.at(plane, y, x) / 65535.0f;
            dp[c] = target.at(plane, y, x) / 65535.0f;
          }
          sp[3] = static_cast<float>(source.coverage(y, x));
          dp[3] = target.alpha_at(y, x) / 65535.0f;
        }
        // The source alpha handed over already includes opacity and mask, and the result is read
        // back from dst.
        photodoc::blend_span_straight(mode, src.data(), nullptr, dst.data(), in.width());
        for (std::int32_t x = in.left; x < in.right; ++x) {
          const float* dp = dst.data() + static_cast<std::size_t>(x - in.left) * 4;
          for (std::int32_t c = 0; c < colours; ++c) {
            target.at(c, y, x) = static_cast<std::uint16_t>(std::lround(dp[c] * 65535.0f));
          }
          target.alpha_at(y, x) = static_cast<std::uint16_t>(std::lround(dp[3] * 65535.0f));
        }
      }
    });
    return;
  }
  platform::parallel_for(in.top, in.bottom, [&](int band_begin, int band_end) {
    for (std::int32_t y = band_begin; y < band_end; ++y) {
      for (std::int32_t x = in.left; x < in.right; ++x) {
        const double s = source.coverage(y, x);
        // Leaves uncovered pixels as they are and keeps o above zero for the division below.
        if (s <= 0) continue;
        std::uint16_t& d_alpha = target.alpha_at(y, x);
        // What still shows of the target. With s = 0.5 over an opaque 20000, a source value of
        // 40000 gives under = 0.5 and o = 1, so the new colour is 30000.
        const double under = d_alpha / 65535.0 * (1.0 - s);
        const double o = s + under;
        for (std::int32_t c = 0; c < colours; ++c) {
          std::uint16_t& value = target.at(c, y, x);
          const double l = source.at(c, y, x);
          // The minimum keeps floating-point overshoot from wrapping past 65535 in the cast.
          value = static_cast<std::uint16_t>(std::lround(std::min(65535.0, (s * l + under * value) / o)));
        }
        d_alpha = static_cast<std::uint16_t>(std::lround(std::min(65535.0, o * 65535.0)));
      }
    }
  });
}

// Draws the steps in order, so each one blends with everything below it. A group is first
// composited into a fresh transparent target, through a recursive call, and then laid down like a
// single layer.
bool draw_deep_steps(DeepTarget& target, const std::vector<DeepStep>& steps, std::int32_t colours) {
  for (const DeepStep& step : steps) {
    DeepPlanes source;
    if (!step.layer) {
      DeepTarget group;
      // Nothing outside the parent target can show, so the group buffer covers only the overlap,
      // and a group entirely outside is skipped.
      const IRect area = photodoc::intersect(deep_extent(step.isolated), target.rect);
      if (area.empty()) continue;
      if (!group.allocate(area, colours) || !draw_deep_steps(group, step.isolated, colours)) return false;
      source.rect = area;
      // These point into the local group target, so draw_deep has to run before this iteration
      // ends.
      source.planes = &group.planes;
      source.alpha = &group.alpha;
      draw_deep(target, source, colours);
      continue;
    }
    const photodoc::PixelLayer& layer = *step.layer;
    source.rect = layer.bounds;
    source.planes = &layer.deep_planes;
    const bool has_alpha = layer.alpha && layer.alpha->has_data() && layer.deep_alpha && layer.deep_alpha->has_data();
    // Without alpha the pointer stays null, which coverage reads as opaque.
    source.alpha = has_alpha ? &*layer.deep_alpha : nullptr;
    source.mode = static_cast<int>(layer.blend);
    // Without effects the fill opacity scales the pixels as the opacity does.
    source.opacity = layer.opacity / 255.0 * (layer.fill / 255.0);
    source.mask = drawn_mask(layer);
    draw_deep(target, source, colours);
  }
  return true;
}

}  // namespace

// Handles several layers, masks and blend modes, provided every visible layer can be drawn from
// deep planes. The stack is collected and checked in full before the canvas is allocated. The
// outputs are filled only after drawing succeeds, so they stay empty on failure; a document with
// nothing to draw succeeds with an alpha of zero.
bool flatten_stack_to_deep_planes(const photodoc::DivuzDocument& document, std::int32_t colours,
                                  std::vector<Plane16>& planes, std::optional<Plane16>& alpha) {
  planes.clear();
  alpha.reset();
  if (colours < 1 || document.height < 1 || document.width < 1 || document.depth != 16) return false;
  std::vector<DeepStep> steps;
  if (!collect_deep_stack(document.layers.roots, colours, steps)) return false;
  DeepTarget canvas;
  if (!canvas.allocate(IRect{0, 0, document.height, document.width}, colours) ||
      !draw_deep_steps(canvas, steps, colours)) {
    return false;
  }
  planes = std::move(canvas.planes);
  if (!plane_is_all(canvas.alpha, 65535)) alpha = std::move(canvas.alpha);
  return true;
}

}  // namespace phototiff

namespace phototiff {

// Grayscale and RGB go through the compositor's RGBA export, which comes back premultiplied and is
// turned into straight planes here. Other modes keep their own channels and take the plane routes
// instead.
bool flatten_with_compositor(const photodoc::DivuzDocument& document, std::vector<Plane8>& planes,
                             std::optional<Plane8>& alpha, std::string* error) {
  planes.clear();
  alpha.reset();
  if (document.mode != photodoc::Mode::Grayscale && document.mode != photodoc::Mode::RGB) {
    // flatten_to_planes makes the same test but has no error to pass on; asking here first lets
    // the refusal reach the caller.
    if (shows_adjustment(document.layers.roots)) return composite_with_adjustments(document, planes, alpha, error);
    return flatten_to_planes(document, planes, alpha);
  }
  const photodoc::RgbaBitmap rgba = photodoc::export_planes_rgba(document, error);
  // The loops below step through the pixels by the document's size, so an export of another size
  // must not get past this point.
  if (rgba.empty() || rgba.width != document.width || rgba.height != document.height) return false;
  const bool gray = document.mode == photodoc::Mode::Grayscale;
  const std::int32_t rows = document.height, cols = document.width;
  // Grayscale needs only the first exported channel, so one plane is made and the other two are
  // not read.
  for (int c = 0; c < (gray ? 1 : 3); ++c) {
    planes.push_back(Plane8::allocate(rows, cols, 0));
    if (!planes.back().has_data()) return false;
  }
  Plane8 a = Plane8::allocate(rows, cols, 0);
  if (!a.has_data()) return false;
  bool translucent = false;
  for (std::int32_t y = 0; y < rows; ++y) {
    const std::uint8_t* in = rgba.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(cols) * 4;
    std::uint8_t* out_alpha = a.row(y);
    for (std::int32_t x = 0; x < cols; ++x, in += 4) {
      const std::uint32_t av = in[3];
      out_alpha[x] = static_cast<std::uint8_t>(av);
      // Noted during the same pass, so the finished plane need not be scanned again to learn
      // whether the picture is opaque.
      translucent = translucent || av < 255;
      for (std::size_t c = 0; c < planes.size(); ++c) {
        // Divides the colour by its alpha again: 64 at alpha 128 comes back as roughly 128.
        planes[c].row(y)[x] = photodoc::unpremultiplied<std::uint8_t, 255>(in[c], av);
      }
    }
  }
  if (translucent) alpha = std::move(a);
  return true;
}

}  // namespace phototiff
