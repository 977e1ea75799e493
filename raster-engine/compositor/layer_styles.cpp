/*
 * Turns a layer's alpha into coloured coverage planes, the passes that draw its effects.
 * render_layer_styles walks the effect order from its end to its start, asks build_effect_passes
 * for the passes of an id and sorts them into those under the layer and those over it. The passes
 * come from a few alpha operations (move, blur, grow, shrink, subtract, clip) that keep the
 * source's rectangle, so it must already have room for the spread. layer_style_margin and
 * layer_style_reach work out distances from the same settings, and a change to an effect's steps
 * has to be carried into both.
 */
#include "raster-engine/compositor/layer_styles.h"

#include <algorithm>
#include <cmath>

#include "platform/worker_pool.h"
#include "vector-engine/render/filters/premultiplied_kernels.h"

namespace photodoc {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kMinRowsPerBand = 8;

// σ of a size: a third of it, 0 for sizes at or below 0.
double sigma_of(double v) { return v > 0 ? v / 3.0 : 0.0; }

AlphaImage blank_like(const AlphaImage& s) {
  AlphaImage out;
  out.rect = s.rect;
  out.a.assign(s.a.size(), 0);
  return out;
}

// `fn` gets rows counted from the top of the image and may run on several threads, so it should
// write to its own row alone.
template <typename RowFn>
void for_rows(const AlphaImage& image, const RowFn& fn) {
  platform::parallel_for(0, image.rect.height(), [&](int first, int last) {
    for (int y = first; y < last; ++y) fn(y);
  }, kMinRowsPerBand);
}

// Per-pixel combination of two planes of one rectangle into a third.
template <typename PixelFn>
AlphaImage combine(const AlphaImage& a, const AlphaImage& b, const PixelFn& fn) {
  AlphaImage out = blank_like(a);
  const std::int32_t w = a.rect.width();
  for_rows(a, [&](std::int32_t y) {
    const std::uint8_t* pa = a.row(y);
    const std::uint8_t* pb = b.row(y);
    std::uint8_t* po = out.row(y);
    for (std::int32_t x = 0; x < w; ++x) po[x] = static_cast<std::uint8_t>(fn(pa[x], pb[x]));
  });
  return out;
}

// fg where bg is transparent (source-out of fg over bg).
AlphaImage out(const AlphaImage& bg, const AlphaImage& fg) {
  return combine(bg, fg, [](std::uint32_t b, std::uint32_t f) { return div255(f * (255 - b)); });
}

// x inside the layer's alpha (source-in of x over the source).
AlphaImage clip(const AlphaImage& x, const AlphaImage& source) {
  return combine(x, source, [](std::uint32_t a, std::uint32_t s) { return div255(a * s); });
}

// Coverage where one plane is present without the other: 255 with 0 gives 255, 255 with 255 gives
// 0, and 128 with 128 gives 64 + 64 = 128.
AlphaImage exclusive_or(const AlphaImage& p, const AlphaImage& q) {
  return combine(p, q, [](std::uint32_t a, std::uint32_t b) {
    return std::min<std::uint32_t>(255, div255(a * (255 - b)) + div255(b * (255 - a)));
  });
}

// The plane moved by (dx, dy), sampled bilinearly (weights in 1/256);
// transparent where it uncovers the plane's edge.
AlphaImage offset(const AlphaImage& s, double dx, double dy) {
  if (dx == 0 && dy == 0) return s;
  AlphaImage o = blank_like(s);
  const std::int32_t w = s.rect.width(), h = s.rect.height();
  if (!(std::fabs(dx) < w) || !(std::fabs(dy) < h)) return o;  // moved off entirely (or not finite)
  // floor, unlike truncation, keeps the fraction positive for negative shifts: dx = −0.25 gives ix
  // = −1 and wx = 192, so a pixel takes three quarters of itself and one quarter of its right
  // neighbour.
  auto ix = static_cast<std::int32_t>(std::floor(dx)), iy = static_cast<std::int32_t>(std::floor(dy));
  auto wx = static_cast<std::uint32_t>(std::lround((dx - ix) * 256)), wy = static_cast<std::uint32_t>(std::lround((dy - iy) * 256));
  // Rounding can lift a fraction to a full 256, which is carried into the whole step. At 90° and
  // distance 10 the cosine leaves a dx of about −6e−16, so ix is −1 and wx 256, and the carry
  // makes it a clean shift of 0.
  if (wx == 256) ++ix, wx = 0;
  if (wy == 256) ++iy, wy = 0;
  // out(x, y) = Σ in(x − ix − i, y − iy − j) · weight(i, j), i, j ∈ {0, 1}.
  const std::uint32_t w00 = (256 - wx) * (256 - wy), w01 = wx * (256 - wy), w10 = (256 - wx) * wy, w11 = wx * wy;
  const auto source_row = [&](std::int64_t y) -> const std::uint8_t* {
    return y >= 0 && y < h ? s.row(static_cast<std::int32_t>(y)) : nullptr;
  };
  const auto tap = [w](const std::uint8_t* row, std::int64_t x) -> std::uint32_t {
    return row && x >= 0 && x < w ? row[x] : 0u;
  };
  // Columns where both taps lie inside a row.
  const std::int32_t inner_first = std::clamp(ix + 1, 0, w), inner_last = std::clamp(w + ix, inner_first, w);
  for_rows(o, [&](std::int32_t y) {
    const std::uint8_t* r0 = source_row(static_cast<std::int64_t>(y) - iy);
    const std::uint8_t* r1 = source_row(static_cast<std::int64_t>(y) - iy - 1);
    if (!r0 && !r1) return;
    std::uint8_t* po = o.row(y);
    const auto edge = [&](std::int32_t x) {
      const std::int64_t sx = static_cast<std::int64_t>(x) - ix;
      const std::uint32_t v = w00 * tap(r0, sx) + w01 * tap(r0, sx - 1) + w10 * tap(r1, sx) + w11 * tap(r1, sx - 1);
      // The four weights add up to 65536, so adding 32768 and shifting by 16 rounds to nearest,
      // and a solid area stays exactly 255.
      po[x] = static_cast<std::uint8_t>((v + 32768) >> 16);
    };
    // Border columns go through `tap`, which reads 0 beyond the plane, because the inner loops
    // index without checks. For w = 100 the inner columns are 4…99 at ix = 3 and 0…96 at ix = −3.
    for (std::int32_t x = 0; x < inner_first; ++x) edge(x);
    const std::uint8_t* a = r0;
    const std::uint8_t* b = r1;
    if (a && b) {
      for (std::int32_t x = inner_first; x < inner_last; ++x) {
        const std::int32_t sx = x - ix;
        po[x] = static_cast<std::uint8_t>((w00 * a[sx] + w01 * a[sx - 1] + w10 * b[sx] + w11 * b[sx - 1] + 32768) >> 16);
      }
    } else {
      // One of the two source rows lies outside the plane and counts as 0, so its pair of weights
      // drops out.
      const std::uint8_t* one = a ? a : b;
      const std::uint32_t k0 = a ? w00 : w10, k1 = a ? w01 : w11;
      for (std::int32_t x = inner_first; x < inner_last; ++x) {
        const std::int32_t sx = x - ix;
        po[x] = static_cast<std::uint8_t>((k0 * one[sx] + k1 * one[sx - 1] + 32768) >> 16);
      }
    }
    for (std::int32_t x = inner_last; x < w; ++x) edge(x);
  });
  return o;
}

svgscene::filters::A8View view_of(AlphaImage& p) {
  return {p.a.data(), p.rect.width(), p.rect.height(), p.rect.width()};
}

// Takes the plane by value because the blur works in place: passing `source` leaves the caller's
// copy intact, and a plane no longer needed can be moved in.
AlphaImage blurred(AlphaImage p, double sigma) {
  if (sigma > 0) svgscene::filters::gaussian_blur(view_of(p), sigma, sigma);
  return p;
}

// The radius is capped before lround so that it fits an int; one under 0.5 rounds to 0 and changes
// nothing.
AlphaImage morphed(AlphaImage p, double radius, svgscene::filters::MorphologyOperator op) {
  const auto r = static_cast<int>(std::lround(std::min(radius, 100000.0)));
  if (r >= 1) svgscene::filters::morphology(view_of(p), r, r, op);
  return p;
}

AlphaImage eroded(const AlphaImage& p, double radius) {
  return morphed(p, radius, svgscene::filters::MorphologyOperator::erode);
}
AlphaImage dilated(const AlphaImage& p, double radius) {
  return morphed(p, radius, svgscene::filters::MorphologyOperator::dilate);
}

Argb32 premultiplied(EffectColor c, std::uint32_t alpha) {
  return make_argb(alpha, div255(c.r * alpha), div255(c.g * alpha), div255(c.b * alpha));
}

bool finite_all(std::initializer_list<double> values) {
  for (double v : values) {
    if (!std::isfinite(v)) return false;
  }
  return true;
}

EffectPass pass_of(std::int32_t id, AlphaImage coverage, Argb32 colour) {
  EffectPass p;
  p.id = id;
  p.coverage = std::move(coverage);
  p.colour = colour;
  return p;
}

// The light's step for an angle in degrees and a distance: (−cos a·d, sin a·d).
void light_step(double angle, double distance, double* dx, double* dy) {
  // Rows grow downward, so at 120° and distance 10 the step is about (5, 8.66), to the lower
  // right, away from a light at the upper left.
  const double a = angle * kPi / 180.0;
  *dx = -std::cos(a) * distance;
  *dy = std::sin(a) * distance;
}

// Builds two passes, one for each side of the light. For a side, one copy of the alpha is
// subtracted from another that is shifted against it, which leaves a band along the edges facing
// that way. Style 0 keeps the band outside the layer, 1 inside it, and 2 lays it across the edge.
std::vector<EffectPass> bevel_passes(const BevelEffect& b, const AlphaImage& source) {
  std::vector<EffectPass> passes;
  if (!(b.size > 0) || !finite_all({b.size, b.angle, b.soften, b.depth})) return passes;
  double X = 0, Y = 0;
  light_step(b.angle, b.size, &X, &Y);
  // Style 2 moves two copies in opposite directions, so half a step for each keeps the distance
  // between them at the full size.
  const double k = b.style == 2 ? 0.5 : 1.0;
  // One light step, fused: the offset planes, then out/clip per pixel,
  // added into `acc` at `scale`/255 (Plus) or written as is (scale 0).
  const auto step_into = [&](AlphaImage& acc, int side, double f, std::uint32_t scale) {
    const double u = f * side * k * X, v = f * side * k * Y;
    // A copy the style does not use is left empty to save an offset, and its row pointer is null
    // below; the style branches in the pixel loop must match this choice.
    const AlphaImage back = b.style == 1 ? AlphaImage{} : offset(source, -u, -v);
    const AlphaImage fore = b.style == 0 ? AlphaImage{} : offset(source, u, v);
    const std::int32_t w = acc.rect.width();
    for_rows(acc, [&](std::int32_t y) {
      const std::uint8_t* ps = source.row(y);
      const std::uint8_t* pb = b.style == 1 ? nullptr : back.row(y);
      const std::uint8_t* pf = b.style == 0 ? nullptr : fore.row(y);
      std::uint8_t* pa = acc.row(y);
      for (std::int32_t x = 0; x < w; ++x) {
        std::uint32_t value;
        if (b.style == 0) {
          value = div255(pb[x] * (255u - ps[x]));  // out(source, moved back): outside the layer
        } else if (b.style == 2) {
          value = div255(pb[x] * (255u - pf[x]));  // out(moved forward, moved back)
        } else {
          value = div255(div255(ps[x] * (255u - pf[x])) * ps[x]);  // clip(out(moved forward, source))
        }
        pa[x] = static_cast<std::uint8_t>(scale ? std::min<std::uint32_t>(255, pa[x] + div255(value * scale)) : value);
      }
    });
  };
  const auto side_of = [&](int side) {
    AlphaImage s = blank_like(source);
    if (b.technique == 0) {
      step_into(s, side, 1.0, 0);
    } else {
      // Four growing steps build a ramp in place of a hard band. At scale 63 they add up to at
      // most 4 · 63 = 252.
      for (double f : {0.25, 0.5, 0.75, 1.0}) step_into(s, side, f, 63);
    }
    // A blur spreads across the layer's edge, so the inside style 1 is clipped again after this
    // blur and after the soften blur below.
    if (b.technique == 2) {
      s = blurred(std::move(s), std::max(b.size / 6.0, 1.0));
      if (b.style == 1) s = clip(s, source);
    }
    if (sigma_of(b.soften) > 0) {
      s = blurred(std::move(s), sigma_of(b.soften));
      if (b.style == 1) s = clip(s, source);
    }
    return s;
  };
  // Depth is a percentage that scales both opacities: 200 turns opacity 100 into 200, and 191 into
  // 382, which is clamped to 255. Depths under 1 count as 1, those over 1000 as 1000.
  const double e = b.depth < 1 ? 0.01 : std::min<double>(b.depth, 1000) / 100.0;
  const auto alpha = [&](std::uint8_t opacity) {
    return static_cast<std::uint32_t>(std::clamp<double>(std::round(e * opacity), 0, 255));
  };
  const Argb32 highlight = premultiplied(b.hiColor, alpha(b.hiOpacity));
  const Argb32 shadow = premultiplied(b.shColor, alpha(b.shOpacity));
  // Direction swaps the colours and not the geometry: side −1 lies away from the light and takes
  // the highlight colour when direction is 1.
  const bool up = b.direction != 1;
  passes.push_back(pass_of(kBevelId, side_of(-1), up ? shadow : highlight));
  passes.push_back(pass_of(kBevelId, side_of(+1), up ? highlight : shadow));
  return passes;
}

}  // namespace

Argb32 EffectPass::colour_at(std::int32_t x, std::int32_t y) const {
  if (!gradient) return colour;
  // Projects the pixel's centre onto the line between the two ends and clamps beyond them. With
  // ends at x = 0 and x = 100 on one row, pixel 24 gives t = 0.245. The ends must differ, which
  // build_effect_passes ensures by requiring L > 0.
  const double vx = x2 - x1, vy = y2 - y1;
  const double t = std::clamp(((x + 0.5 - x1) * vx + (y + 0.5 - y1) * vy) / (vx * vx + vy * vy), 0.0, 1.0);
  const auto mix = [t](std::uint32_t a, std::uint32_t b) {
    return static_cast<std::uint32_t>(std::lround(a + (static_cast<double>(b) - a) * t));
  };
  return make_argb(mix(argb_alpha(colour1), argb_alpha(colour2)), mix(argb_red(colour1), argb_red(colour2)),
                   mix(argb_green(colour1), argb_green(colour2)), mix(argb_blue(colour1), argb_blue(colour2)));
}

bool has_style_effects(const Layer& l) {
  return l.dropShadow.on || l.outerGlow.on || l.stroke.on || l.innerShadow.on || l.innerGlow.on || l.bevel.on ||
         l.satin.on || l.colorOverlay.on || l.gradientOverlay.on;
}

// Corner radius and live filters count here but not in has_style_effects; a filter with an empty
// id is ignored even when it is on.
bool has_layer_styles(const Layer& l) {
  if (has_style_effects(l) || l.cornerRadius.on) return true;
  return std::any_of(l.filters.begin(), l.filters.end(),
                     [](const FilterEffect& f) { return f.on && !f.id.empty(); });
}

// Room needed outside the layer, so the inner effects add nothing. A drop shadow of distance 10
// and size 12 asks for 10 + 12 + 1 = 23, a stroke of 3 for 4, and the larger one wins.
std::int32_t layer_style_margin(const Layer& l) {
  const auto glow = [&] { return l.outerGlow.size > 0 ? l.outerGlow.size + 1.0 : 1.0; };
  double m = 0;
  if (l.dropShadow.on) {
    m = std::max(l.dropShadow.size > 0 ? l.dropShadow.distance + l.dropShadow.size + 1.0 : l.dropShadow.distance + 1.0,
                 0.0);
    if (l.outerGlow.on) m = std::max(m, glow());
  } else if (l.outerGlow.on || l.stroke.on || l.innerShadow.on || l.innerGlow.on || l.bevel.on || l.satin.on ||
             l.colorOverlay.on || l.gradientOverlay.on || l.cornerRadius.on) {
    m = l.outerGlow.on ? glow() : 0.0;
  }
  if (l.stroke.on) m = std::max(m, l.stroke.size + 1.0);
  // Style 1 stays inside the layer and needs no room. Technique 2 adds three σ of its extra blur:
  // size 12 without soften gives 12 + 1 + 6 = 19.
  if (l.bevel.on && l.bevel.style != 1) {
    const double extra = l.bevel.technique == 2 ? 3.0 * std::max(l.bevel.size / 6.0, 1.0) : 0.0;
    m = std::max(m, l.bevel.soften + l.bevel.size + 1.0 + extra);
  }
  // Sizes come from files: a margin that is not finite or absurd is cut.
  if (!(m > 0)) return 0;
  return static_cast<std::int32_t>(std::ceil(std::min(m, 16384.0)));
}

// How far away a source pixel can still change a result pixel, so inner effects count too, unlike
// in the margin. It is 2 even with no effect on.
std::int32_t layer_style_reach(const Layer& l) {
  // Each graph's reach is the sum of its steps' reaches: offsets by their
  // distance, morphology by its radius, blurs by three σ (the size) and a
  // pixel for rounding.
  const auto size = [](float v) { return std::isfinite(v) ? std::max(0.0, static_cast<double>(v)) : 0.0; };
  double r = 0;
  if (l.dropShadow.on) r = std::max(r, size(l.dropShadow.distance) + size(l.dropShadow.size));
  if (l.outerGlow.on) r = std::max(r, size(l.outerGlow.size));
  if (l.stroke.on) r = std::max(r, size(l.stroke.size));
  if (l.innerShadow.on) r = std::max(r, size(l.innerShadow.distance) + size(l.innerShadow.size));
  // The glow can erode by the full size and then blur by the full size, hence twice.
  if (l.innerGlow.on) r = std::max(r, 2 * size(l.innerGlow.size));
  // The offset takes the size, three σ of the size / 6 blur take another half, and the 3 covers
  // that σ being raised to 1.
  if (l.bevel.on) r = std::max(r, size(l.bevel.size) * 1.5 + size(l.bevel.soften) + 3);
  if (l.satin.on) r = std::max(r, size(l.satin.distance) + size(l.satin.size));
  return static_cast<std::int32_t>(std::ceil(std::min(r + 2, 16384.0)));
}

// An effect that is off or has unusable settings gives an empty list; otherwise the bevel gives
// two passes and the others one. `content_rect` matters just to the gradient, whose line follows
// the content and not the source's rectangle.
std::vector<EffectPass> build_effect_passes(std::int32_t id, const Layer& l, const AlphaImage& source,
                                            const IRect& content_rect) {
  std::vector<EffectPass> passes;
  if (source.rect.empty()) return passes;
  switch (id) {
    case kDropShadowId: {
      const DropShadowEffect& e = l.dropShadow;
      if (!e.on || !finite_all({e.angle, e.distance, e.size})) break;
      double dx = 0, dy = 0;
      light_step(e.angle, e.distance, &dx, &dy);
      passes.push_back(pass_of(id, blurred(offset(source, dx, dy), sigma_of(e.size)), premultiplied(e.color, e.opacity)));
      break;
    }
    case kOuterGlowId: {
      const OuterGlowEffect& e = l.outerGlow;
      if (!e.on || !std::isfinite(e.size)) break;
      passes.push_back(pass_of(id, blurred(source, sigma_of(e.size)), premultiplied(e.color, e.opacity)));
      break;
    }
    case kStrokeId: {
      const StrokeEffect& e = l.stroke;
      if (!e.on || !(e.size > 0) || !std::isfinite(e.size)) break;
      AlphaImage ring;
      // Position 0 puts the ring outside the edge, 2 across it and other values inside: size 6 at
      // position 2 reaches 3 pixels out and 3 in.
      if (e.position == 0) {
        ring = out(source, dilated(source, e.size));
      } else if (e.position == 2) {
        ring = out(eroded(source, e.size / 2), dilated(source, e.size / 2));
      } else {
        ring = out(eroded(source, e.size), source);
      }
      passes.push_back(pass_of(id, std::move(ring), premultiplied(e.color, e.opacity)));
      break;
    }
    case kInnerShadowId: {
      const InnerShadowEffect& e = l.innerShadow;
      if (!e.on || !finite_all({e.angle, e.distance, e.size, e.choke})) break;
      // Choke splits the size between a hard erosion and a blur: size 12 at choke 25 erodes by 3
      // and blurs over the remaining 9, with σ = 3.
      const double k = std::clamp<double>(e.choke, 0, 100) / 100.0;
      double dx = 0, dy = 0;
      light_step(e.angle, e.distance, &dx, &dy);
      AlphaImage o = offset(source, dx, dy);
      if (e.size * k > 0) o = eroded(o, e.size * k);
      // The shadow is what the moved copy leaves bare of the layer; the blur carries it over the
      // edge, so it is clipped afterwards.
      AlphaImage h = blurred(out(o, source), sigma_of((1 - k) * e.size));
      passes.push_back(pass_of(id, clip(h, source), premultiplied(e.color, e.opacity)));
      break;
    }
    case kInnerGlowId: {
      const InnerGlowEffect& e = l.innerGlow;
      if (!e.on || !(e.size > 0) || !finite_all({e.size, e.choke})) break;
      const double k = std::clamp<double>(e.choke, 0, 100) / 100.0;
      // With source 1 the glow fills the shrunken shape, at least one pixel in from the edge;
      // otherwise it starts as the rim between the layer and its shrunken copy.
      AlphaImage g = e.source == 1 ? eroded(source, std::max(e.size * k, 1.0)) : out(eroded(source, e.size), source);
      g = blurred(std::move(g), sigma_of(e.size * (1 - k)));
      passes.push_back(pass_of(id, clip(g, source), premultiplied(e.color, e.opacity)));
      break;
    }
    case kBevelId:
      if (l.bevel.on) passes = bevel_passes(l.bevel, source);
      break;
    case kSatinId: {
      const SatinEffect& e = l.satin;
      if (!e.on || !finite_all({e.angle, e.distance, e.size})) break;
      const double a = e.angle * kPi / 180.0;
      const double cx = std::cos(a) * e.distance, sy = std::sin(a) * e.distance;
      // Two copies moved in opposite directions cancel where both cover, leaving what one covers
      // alone; `invert` swaps that for the rest of the layer.
      const AlphaImage p = blurred(offset(source, cx, -sy), sigma_of(e.size));
      const AlphaImage q = blurred(offset(source, -cx, sy), sigma_of(e.size));
      AlphaImage x = exclusive_or(q, p);
      if (e.invert) x = out(x, source);
      passes.push_back(pass_of(id, clip(x, source), premultiplied(e.color, e.opacity)));
      break;
    }
    case kColorOverlayId:
      if (l.colorOverlay.on) passes.push_back(pass_of(id, source, premultiplied(l.colorOverlay.color, l.colorOverlay.opacity)));
      break;
    case kGradientOverlayId: {
      const GradientOverlayEffect& e = l.gradientOverlay;
      if (!e.on || content_rect.empty() || !std::isfinite(e.angle)) break;
      const double a = e.angle * kPi / 180.0;
      const double c = std::cos(a), s = std::sin(a);
      const double w = content_rect.width(), h = content_rect.height();
      const double cx = content_rect.left + w / 2, cy = content_rect.top + h / 2;
      // Half the extent of the content along the gradient's direction. For 200 × 100, 0° gives L =
      // 100 and runs from the left edge to the right, 90° gives 50 and runs from the bottom to the
      // top.
      const double L = (std::fabs(c) * w + std::fabs(s) * h) / 2;
      if (!(L > 0)) break;  // no gradient can be made
      EffectPass p = pass_of(id, source, 0);
      p.gradient = true;
      p.x1 = cx - L * c;
      p.y1 = cy + L * s;
      p.x2 = cx + L * c;
      p.y2 = cy - L * s;
      p.colour1 = premultiplied(e.color1, e.opacity);
      p.colour2 = premultiplied(e.color2, e.opacity);
      passes.push_back(std::move(p));
      break;
    }
    default:
      break;
  }
  return passes;
}

LayerStyleRender render_layer_styles(const Layer& layer, const AlphaImage& source, const IRect& content_rect) {
  LayerStyleRender render;
  render.margin = layer_style_margin(layer);
  const std::vector<std::int32_t> order =
      normalize_effect_order(layer.order, static_cast<std::int32_t>(layer.filters.size()));
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    if (*it != kDropShadowId && *it != kOuterGlowId) continue;
    for (EffectPass& p : build_effect_passes(*it, layer, source, content_rect)) render.below.push_back(std::move(p));
  }
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    // The range test relies on the numeric order of the ids: an effect outside it, other than the
    // two handled above, gets no pass.
    if (*it < kStrokeId || *it > kGradientOverlayId) continue;
    for (EffectPass& p : build_effect_passes(*it, layer, source, content_rect)) render.above.push_back(std::move(p));
  }
  return render;
}

}  // namespace photodoc
