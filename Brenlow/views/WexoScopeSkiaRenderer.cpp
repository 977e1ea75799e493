/*
 * Draws a vectorscope and a waveform or RGB parade from 8-bit RGBA pixels. Each scope paints its
 * graticule first, then spreads every counted pixel over the four nearest cells of a float grid,
 * turns the sums into brightness with an exponential curve, and screens the resulting image over
 * the graticule. When the pixels do not fit the stated size or the grid cannot be allocated, the
 * graticule is returned alone. The vectorscope's trace and its target boxes share one chroma
 * conversion and one radius formula, which must change together or they drift apart.
 */
#include "Brenlow/views/WexoScopeSkiaRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>

namespace brenlow {

namespace {

constexpr Argb kAmber = 0xFFC89B2A;
constexpr Argb kGold = 0xFFC99E1C;
constexpr Argb kLabelGold = 0xFFD9A81F;
// The chroma that maps to the rim of the trace. Fully saturated magenta and green reach about
// 0.534, the largest of any RGB colour, so the trace stays inside the circle.
constexpr double kChromaEdge = 0.56;
constexpr double kPi = 3.14159265358979323846;

// Two fonts are built on the first call and shared afterwards; sizes under 9.5 get the 9-point
// one, others the 10-point one.
const PanelFont& label_font(double size) {
  static PanelFont fonts[2] = {{9, PanelWeight::bold, false}, {10, PanelWeight::bold, false}};
  return size < 9.5 ? fonts[0] : fonts[1];
}

long round_away(double v) { return std::lround(v); }

bool usable(const std::vector<std::uint8_t>& rgba, std::int64_t width, std::int64_t height) {
  // Tested before the casts, since a negative size would wrap to a huge unsigned number.
  if (width <= 0 || height <= 0) return false;
  const auto need = static_cast<unsigned long long>(width) * static_cast<unsigned long long>(height) * 4ULL;
  return rgba.size() >= need;
}

// Expects channels from 0 to 1. Any grey gives zero for both outputs, and the factors bring pure
// blue's cb and pure red's cr to about 0.5. The result is linear in r, g and b, which targetCentre
// relies on.
void luma_chroma(double r, double g, double b, double* cb, double* cr) {
  const double y = 0.299 * r + 0.587 * g + 0.114 * b;
  *cb = (b - y) * 0.564;
  *cr = (r - y) * 0.713;
}

// An image surface of premultiplied pixels made from straight bytes.
svgscene::cairo::Surface image_of(const std::vector<std::uint8_t>& rgba, int w, int h) {
  svgscene::cairo::Surface s(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h));
  // The empty surface returned here is what callers test for before painting.
  if (cairo_surface_status(s.get()) != CAIRO_STATUS_SUCCESS) return {};
  // Cairo requires a flush before its pixels are written directly, and the mark_dirty call after
  // the loop before it draws from them again.
  cairo_surface_flush(s.get());
  unsigned char* data = cairo_image_surface_get_data(s.get());
  const int stride = cairo_image_surface_get_stride(s.get());
  for (int y = 0; y < h; ++y) {
    // Rows are found through the stride, which Cairo may make longer than w pixels.
    auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    for (int x = 0; x < w; ++x) {
      const std::uint8_t* p = rgba.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + x) * 4;
      // Only reorders the bytes into Cairo's ARGB word; nothing is multiplied here. Callers must
      // pass colour already scaled by its alpha, with no channel above the alpha.
      row[x] = (std::uint32_t(p[3]) << 24) | (std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2];
    }
  }
  cairo_surface_mark_dirty(s.get());
  return s;
}

void paint_image(cairo_t* cr, cairo_surface_t* image, int iw, int ih, double x, double y, double w, double h,
                 double alpha) {
  cairo_save(cr);
  // Screen can only lighten, so graticule lines stay visible under the trace.
  cairo_set_operator(cr, CAIRO_OPERATOR_SCREEN);
  cairo_translate(cr, x, y);
  // From here on units are image pixels: iw by ih of them cover the w by h target.
  cairo_scale(cr, w / iw, h / ih);
  cairo_set_source_surface(cr, image, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
  // Padding keeps the bilinear filter from fading the outer pixels into transparency. It also
  // extends the image without end, so the clip to the image rectangle is needed.
  cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
  cairo_rectangle(cr, 0, 0, iw, ih);
  cairo_clip(cr);
  cairo_paint_with_alpha(cr, alpha);
  cairo_restore(cr);
}

// A separable Gaussian of `sigma` cells with transparent edges.
std::vector<std::uint8_t> blurred(const std::vector<std::uint8_t>& rgba, int e, double sigma) {
  // Three sigmas on each side: sigma 3 gives radius 9 and 19 weights.
  const int radius = static_cast<int>(std::ceil(sigma * 3));
  std::vector<double> kernel(static_cast<std::size_t>(2 * radius + 1));
  double sum = 0;
  for (int i = -radius; i <= radius; ++i) sum += kernel[static_cast<std::size_t>(i + radius)] = std::exp(-(i * i) / (2 * sigma * sigma));
  // Weights that sum to 1 leave flat areas at their level.
  for (double& k : kernel) k /= sum;
  // The first pass stays in floats, so rounding to bytes happens once, after the second. Blurring
  // all four channels alike is right because the colour is already scaled by alpha.
  std::vector<float> tmp(rgba.size()), out(rgba.size());
  for (int y = 0; y < e; ++y) {
    for (int x = 0; x < e; ++x) {
      for (int c = 0; c < 4; ++c) {
        double acc = 0;
        for (int i = -radius; i <= radius; ++i) {
          const int xx = x + i;
          // Cells outside the grid count as zero and the weights are not rescaled, which is what
          // makes the edges fade.
          if (xx < 0 || xx >= e) continue;
          acc += kernel[static_cast<std::size_t>(i + radius)] * rgba[(static_cast<std::size_t>(y) * e + xx) * 4 + c];
        }
        tmp[(static_cast<std::size_t>(y) * e + x) * 4 + c] = static_cast<float>(acc);
      }
    }
  }
  std::vector<std::uint8_t> result(rgba.size());
  for (int y = 0; y < e; ++y) {
    for (int x = 0; x < e; ++x) {
      for (int c = 0; c < 4; ++c) {
        double acc = 0;
        for (int i = -radius; i <= radius; ++i) {
          const int yy = y + i;
          if (yy < 0 || yy >= e) continue;
          acc += kernel[static_cast<std::size_t>(i + radius)] * tmp[(static_cast<std::size_t>(yy) * e + x) * 4 + c];
        }
        result[(static_cast<std::size_t>(y) * e + x) * 4 + c] = static_cast<std::uint8_t>(std::clamp(std::lround(acc), 0L, 255L));
      }
    }
  }
  return result;
}

std::unique_ptr<PanelSurface> vectorscope(const std::vector<std::uint8_t>& rgba, std::int64_t width,
                                          std::int64_t height, double sizeW, double sizeH, double scale,
                                          bool compact) {
  if (!(scale > 0)) scale = 2;
  const double W = std::max(sizeW, 1.0), H = std::max(sizeH, 1.0);
  auto surface = std::make_unique<PanelSurface>(W, H, scale);
  if (!surface->ok()) return nullptr;
  cairo_t* cr = surface->cr();
  // The radius leaves 8 points around the circle and never falls below 8: a 200 by 160 panel gives
  // 72 around 100, 80. vectorscopeCells and targetCentre repeat this formula and have to agree
  // with it.
  const double cx = W / 2, cy = H / 2, R = std::max(std::min(W, H) / 2 - 8, 8.0);
  // The compact form leaves out the ring and its degree ticks and dims the other marks.
  if (!compact) {
    cairo_save(cr);
    cairo_arc(cr, cx, cy, R, 0, 2 * kPi);
    set_source_argb(cr, argb_with_alpha(kAmber, 210));
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    cairo_restore(cr);
    // A tick every 2 degrees, with a longer and stronger one every 10.
    for (int deg = 0; deg < 360; deg += 2) {
      const double a = deg * kPi / 180;
      const bool major = deg % 10 == 0;
      const double len = major ? 7 : 3.5;
      const double c = std::cos(a), s = std::sin(a);
      stroke_line(cr, cx + c * R, cy + s * R, cx + c * (R - len), cy + s * (R - len), 1,
                  argb_with_alpha(kAmber, major ? 210 : 120));
    }
  }
  const Argb axis = argb_with_alpha(kAmber, compact ? 40 : 120);
  stroke_line(cr, cx - R, cy, cx + R, cy, 1, axis);
  stroke_line(cr, cx, cy - R, cx, cy + R, 1, axis);
  static const struct {
    double r, g, b;
    const char* label;
  } targets[] = {{1, 0, 0, "R"}, {1, 0, 1, "M"}, {0, 0, 1, "B"}, {0, 1, 1, "C"}, {0, 1, 0, "G"}, {1, 1, 0, "Y"}};
  const Argb target_colour = argb_with_alpha(kAmber, compact ? 70 : 210);
  for (const auto& t : targets) {
    double tx, ty;
    WexoScopeSkiaRenderer::targetCentre(t.r, t.g, t.b, W, H, &tx, &ty);
    const double l = tx - 8, top = ty - 8, r = tx + 8, bottom = ty + 8, arm = 4.5;
    cairo_save(cr);
    set_source_argb(cr, target_colour);
    cairo_set_line_width(cr, 1.2);
    // Each row holds a corner and the two directions pointing inwards from it, so one loop draws
    // all four brackets of the box.
    const double corners[4][4] = {{l, top, 1, 1}, {r, top, -1, 1}, {r, bottom, -1, -1}, {l, bottom, 1, -1}};
    for (const auto& c : corners) {
      cairo_move_to(cr, c[0] + c[2] * arm, c[1]);
      cairo_line_to(cr, c[0], c[1]);
      cairo_line_to(cr, c[0], c[1] + c[3] * arm);
    }
    cairo_stroke(cr);
    cairo_restore(cr);
    draw_text(cr, label_font(9), t.label, r + 2.5, bottom + 4, target_colour);
  }

  // Drawn last on every path that returns a surface, so it lies over the trace when there is one.
  auto centre_dot = [&] {
    cairo_save(cr);
    cairo_arc(cr, cx, cy, 1.2, 0, 2 * kPi);
    set_source_argb(cr, argb_with_alpha(kAmber, compact ? 28 : 70));
    cairo_fill(cr);
    cairo_restore(cr);
  };
  if (!usable(rgba, width, height)) {
    centre_dot();
    return surface;
  }
  const int e = WexoScopeSkiaRenderer::vectorscopeCells(W, H, scale);
  // Four floats per cell: the weighted red, green and blue sums, then the weight itself. At the
  // largest grid of 512 cells a side this is 4 MiB.
  std::vector<float> grid;
  try {
    grid.assign(static_cast<std::size_t>(e) * e * 4, 0.0f);
  } catch (const std::bad_alloc&) {
    centre_dot();
    return surface;
  }
  std::uint64_t taken = 0;
  const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* p = rgba.data() + i * 4;
    // Nearly transparent pixels are skipped; the rest count fully, whatever their alpha.
    if (p[3] < 8) continue;
    double u, v;
    WexoScopeSkiaRenderer::vectorscopePosition(p[0], p[1], p[2], e, &u, &v);
    // The position is never negative, so the cast rounds down. For u 10.25 and v 4.5 the cells
    // 10,4 and 10,5 get 0.375 each, and 11,4 and 11,5 get 0.125 each, which adds up to 1.
    const int ci = static_cast<int>(u), cj = static_cast<int>(v);
    const double fu = u - ci, fv = v - cj;
    // On the last row or column the fraction is zero, so the clamped neighbour adds nothing and
    // the index stays in the grid.
    const int ci1 = std::min(ci + 1, e - 1), cj1 = std::min(cj + 1, e - 1);
    const float r = p[0] / 255.0f, g = p[1] / 255.0f, b = p[2] / 255.0f;
    const struct {
      int x, y;
      double w;
    } cells[4] = {{ci, cj, (1 - fu) * (1 - fv)}, {ci1, cj, fu * (1 - fv)}, {ci, cj1, (1 - fu) * fv}, {ci1, cj1, fu * fv}};
    for (const auto& c : cells) {
      if (c.w <= 0) continue;
      float* cell = grid.data() + (static_cast<std::size_t>(c.y) * e + c.x) * 4;
      const auto w = static_cast<float>(c.w);
      cell[0] += r * w;
      cell[1] += g * w;
      cell[2] += b * w;
      cell[3] += w;
    }
    ++taken;
  }
  if (taken > 0) {
    // Dividing by the pixels counted makes brightness independent of the image size. Pixels with a
    // full channel, spread evenly over the grid, would give each cell a sum times k of 2.5, or
    // 0.92 after the exponential.
    const double k = static_cast<double>(e) * 2.5 * e / static_cast<double>(taken);
    std::vector<std::uint8_t> image(static_cast<std::size_t>(e) * e * 4, 0);
    for (std::size_t c = 0; c < static_cast<std::size_t>(e) * e; ++c) {
      const float* cell = grid.data() + c * 4;
      if (cell[3] <= 0) continue;
      double ch[3];
      for (int n = 0; n < 3; ++n) {
        const double d = 1 - std::exp(-cell[n] * k);
        // The power below 1 lifts faint cells.
        ch[n] = d <= 0 ? 0 : std::pow(d, 0.85);
      }
      // The strongest channel becomes the alpha, and the colour is scaled by it as image_of needs.
      // Channels 0.5, 0.4 and 0 give bytes 64, 51 and 0 with alpha 128.
      const double m = std::max({ch[0], ch[1], ch[2]});
      for (int n = 0; n < 3; ++n) image[c * 4 + n] = static_cast<std::uint8_t>(std::clamp(round_away(ch[n] * m * 255), 0L, 255L));
      image[c * 4 + 3] = static_cast<std::uint8_t>(std::clamp(round_away(m * 255), 0L, 255L));
    }
    svgscene::cairo::Surface density = image_of(image, e, e);
    svgscene::cairo::Surface glow = image_of(blurred(image, e, 3), e, e);
    if (density) {
      cairo_save(cr);
      // The square grid covers the circle's bounding box, so the trace is clipped to just inside
      // the ring.
      cairo_arc(cr, cx, cy, R - 1, 0, 2 * kPi);
      cairo_clip(cr);
      // The blurred copy goes under the sharp one as a glow; if its surface fails, the trace is
      // still drawn.
      if (glow) paint_image(cr, glow.get(), e, e, cx - R, cy - R, 2 * R, 2 * R, 0.7);
      paint_image(cr, density.get(), e, e, cx - R, cy - R, 2 * R, 2 * R, 1.0);
      cairo_restore(cr);
    }
  }
  centre_dot();
  return surface;
}

}  // namespace

void WexoScopeSkiaRenderer::vectorscopePosition(std::uint8_t r, std::uint8_t g, std::uint8_t b, int cells, double* u,
                                                double* v) {
  double cb, crr;
  luma_chroma(r / 255.0, g / 255.0, b / 255.0, &cb, &crr);
  // The last cell index. Neutral colours land at half of it, and v falls as red difference rises
  // because rows count downwards.
  const double top = cells - 1;
  *u = std::clamp((0.5 + 0.5 * cb / kChromaEdge) * top, 0.0, top);
  *v = std::clamp((0.5 - 0.5 * crr / kChromaEdge) * top, 0.0, top);
}

int WexoScopeSkiaRenderer::vectorscopeCells(double sizeW, double sizeH, double scale) {
  if (!(scale > 0)) scale = 2;
  const double W = std::max(sizeW, 1.0), H = std::max(sizeH, 1.0);
  const double R = std::max(std::min(W, H) / 2 - 8, 8.0);
  // About one cell per device pixel across the circle: a 200 by 160 panel at scale 2 gives 288.
  // The limits bound the blur and memory cost on large panels and keep small ones from turning
  // coarse.
  return static_cast<int>(std::clamp(round_away(scale * 2 * R), 64L, 512L));
}

// Places a colour at 75% of its full chroma. As the conversion is linear, a bar of 75% red lands
// at the centre of the R box. On a 200 by 160 panel that is about 83.7, 31.8.
void WexoScopeSkiaRenderer::targetCentre(double r, double g, double b, double sizeW, double sizeH, double* x,
                                         double* y) {
  const double W = std::max(sizeW, 1.0), H = std::max(sizeH, 1.0);
  const double R = std::max(std::min(W, H) / 2 - 8, 8.0);
  double cb, crr;
  luma_chroma(r, g, b, &cb, &crr);
  *x = W / 2 + cb * 0.75 * R / kChromaEdge;
  *y = H / 2 - crr * 0.75 * R / kChromaEdge;
}

std::unique_ptr<PanelSurface> WexoScopeSkiaRenderer::vectorscopeWithRGBA(const std::vector<std::uint8_t>& rgba,
                                                                         std::int64_t width, std::int64_t height,
                                                                         double sizeW, double sizeH, double scale) {
  return vectorscope(rgba, width, height, sizeW, sizeH, scale, false);
}

std::unique_ptr<PanelSurface> WexoScopeSkiaRenderer::vectorscopeCompactWithRGBA(
    const std::vector<std::uint8_t>& rgba, std::int64_t width, std::int64_t height, double sizeW, double sizeH,
    double scale) {
  return vectorscope(rgba, width, height, sizeW, sizeH, scale, true);
}

std::unique_ptr<PanelSurface> WexoScopeSkiaRenderer::waveformWithRGBA(const std::vector<std::uint8_t>& rgba,
                                                                      std::int64_t width, std::int64_t height,
                                                                      bool parade, double sizeW, double sizeH,
                                                                      double scale) {
  if (!(scale > 0)) scale = 2;
  const double W = std::max(sizeW, 1.0), H = std::max(sizeH, 1.0);
  auto surface = std::make_unique<PanelSurface>(W, H, scale);
  if (!surface->ok()) return nullptr;
  cairo_t* cr = surface->cr();
  // The plot starts at 40, 6, leaving 8 on the right and 16 below for the ticks. The floors keep
  // it drawable on tiny panels.
  const double gh = std::max(H - 22, 10.0), gw = std::max(W - 48, 10.0);
  // Maps the 0 to 1023 scale upwards: with a height of 222, level 0 is at 206, 512 at about 105.9
  // and 1023 at 6.
  auto level_y = [&](double level) { return 6 + gh - gh * level / 1023; };
  static const int levels[] = {1023, 896, 768, 640, 512, 384, 256, 128, 0};
  for (int l : levels) stroke_line(cr, 40, level_y(l), 40 + gw, level_y(l), 1, argb_with_alpha(kGold, 128));
  const Argb tick = argb_with_alpha(kGold, 140);
  for (int l = 32; l <= 992; l += 32) {
    // Multiples of 128 already have a full line and a label.
    if (l % 128 != 0) stroke_line(cr, 32, level_y(l), 38, level_y(l), 1, tick);
  }
  for (int i = 0; i <= 40; ++i) {
    const double x = 40 + gw * i / 40;
    stroke_line(cr, x, 6 + gh + 2, x, 6 + gh + 2 + (i == 20 ? 8 : 4), 1, tick);
  }
  if (parade) {
    // The dividers fall where the three channel panels of the parade image meet.
    stroke_line(cr, 40 + gw / 3, 6, 40 + gw / 3, 6 + gh, 1, argb_with_alpha(kGold, 64));
    stroke_line(cr, 40 + 2 * gw / 3, 6, 40 + 2 * gw / 3, 6 + gh, 1, argb_with_alpha(kGold, 64));
  }
  for (int l : levels) {
    char text[8];
    std::snprintf(text, sizeof text, "%d", l);
    const PanelRect ink = text_ink_bounds(label_font(10), text);
    // Subtracting the ink width right-aligns the numbers at 34, clear of the ticks, and half the
    // ink height centres them on their line.
    draw_text(cr, label_font(10), text, 34 - ink.w, level_y(l) + ink.h / 2, kLabelGold);
  }
  if (!usable(rgba, width, height)) return surface;
  const int n = waveformColumns(width);
  // Each plane has 384 level rows of n columns. The four lie one after another in a single
  // allocation: red, green, blue and, for the plain waveform, the weight.
  const std::size_t plane = static_cast<std::size_t>(384) * n;
  std::vector<float> planes;
  try {
    planes.assign(plane * 4, 0.0f);
  } catch (const std::bad_alloc&) {
    return surface;
  }
  float* pr = planes.data();
  float* pg = pr + plane;
  float* pb = pg + plane;
  float* pw = pb + plane;
  // Null pointers select the work: the parade passes a target plane alone, while the waveform
  // passes the weight plane and adds the pixel's colour to all three colour planes.
  auto splat = [&](float* target, double level, double xpos, float amount, float* weight_plane, const float* rgb,
                   float* rgb_planes[3]) {
    const int ci = static_cast<int>(xpos);
    const double fx = xpos - ci;
    const int ci1 = std::min(ci + 1, n - 1);
    // Level 255 goes to row 0 and level 0 to row 383. Level 128 falls at 190.75, so row 190 gets a
    // quarter of the weight and row 191 the rest.
    const double ypos = (255 - level) / 255 * 383;
    const int r = static_cast<int>(ypos);
    const double fy = ypos - r;
    const int r1 = std::min(r + 1, 383);
    const struct {
      int x, y;
      double w;
    } cells[4] = {{ci, r, (1 - fx) * (1 - fy)}, {ci1, r, fx * (1 - fy)}, {ci, r1, (1 - fx) * fy}, {ci1, r1, fx * fy}};
    for (const auto& c : cells) {
      if (c.w <= 0) continue;
      const std::size_t at = static_cast<std::size_t>(c.y) * n + c.x;
      const auto w = static_cast<float>(c.w);
      if (target) target[at] += amount * w;
      if (weight_plane) {
        weight_plane[at] += w;
        for (int k = 0; k < 3; ++k) rgb_planes[k][at] += rgb[k] * w;
      }
    }
  };
  float* rgb_planes[3] = {pr, pg, pb};
  // The first source column maps to 0 and the last to n - 1; the floor of 1 covers an image one
  // pixel wide.
  const double divisor = static_cast<double>(std::max<std::int64_t>(width - 1, 1));
  for (std::int64_t y = 0; y < height; ++y) {
    const std::uint8_t* row = rgba.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * 4;
    for (std::int64_t j = 0; j < width; ++j) {
      const std::uint8_t* p = row + j * 4;
      if (p[3] < 8) continue;
      const double xpos = j * (n - 1) / divisor;
      // The parade plots every channel at its own level, while the waveform plots the pixel once,
      // at its luma and in its own colour.
      if (parade) {
        splat(pr, p[0], xpos, 1, nullptr, nullptr, nullptr);
        splat(pg, p[1], xpos, 1, nullptr, nullptr, nullptr);
        splat(pb, p[2], xpos, 1, nullptr, nullptr, nullptr);
      } else {
        const float rgb[3] = {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f};
        splat(nullptr, 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2], xpos, 0, pw, rgb, rgb_planes);
      }
    }
  }
  double s = 0;
  // Each counted pixel adds a total of 1 to the red plane in a parade, as to the green and blue
  // ones, so red alone gives the pixel count.
  const float* sum_plane = parade ? pr : pw;
  for (std::size_t i = 0; i < plane; ++i) s += sum_plane[i];
  // Normalises by pixel count as the vectorscope does: an even spread gives a parade cell 1 -
  // exp(-0.9), or 0.59. The floor of 1 covers an image with nothing counted.
  const double k = (parade ? 0.9 : 1.3) * 384 * n / std::max(s, 1.0);
  const int out_w = parade ? 3 * n : n;
  std::vector<std::uint8_t> image(static_cast<std::size_t>(out_w) * 384 * 4, 0);
  auto byte = [](double v) { return static_cast<std::uint8_t>(std::clamp(round_away(v * 255), 0L, 255L)); };
  for (int row = 0; row < 384; ++row) {
    for (int col = 0; col < n; ++col) {
      const std::size_t at = static_cast<std::size_t>(row) * n + col;
      if (!parade) {
        if (pw[at] <= 0) continue;
        double c[3];
        for (int q = 0; q < 3; ++q) {
          const double d = 1 - std::exp(-rgb_planes[q][at] * k);
          c[q] = d <= 0 ? 0 : std::pow(d, 0.9);
        }
        const double m = std::min(std::max({c[0], c[1], c[2]}), 1.0);
        if (m <= 0) continue;
        std::uint8_t* px = image.data() + (static_cast<std::size_t>(row) * out_w + col) * 4;
        // Colour is scaled by the strongest channel, which is also the alpha, as image_of needs.
        for (int q = 0; q < 3; ++q) px[q] = byte(std::min(c[q], 1.0) * m);
        px[3] = byte(m);
      } else {
        for (int q = 0; q < 3; ++q) {
          const float sum = rgb_planes[q][at];
          const double d = sum <= 0 ? 0 : 1 - std::exp(-sum * k);
          const double a = std::min(std::max(d, 0.16 * d), 1.0);
          if (a <= 0) continue;
          // Panel q starts q * n columns in, so red, green and blue stand side by side in one
          // image.
          std::uint8_t* px = image.data() + (static_cast<std::size_t>(row) * out_w + q * n + col) * 4;
          const std::uint8_t t = byte(std::min(0.16 * d, 1.0) * a);
          // The weak tint goes to all three channels first, then the panel's own channel
          // overwrites its share. For d 0.5 the own byte is 64, the other two 10 and the alpha
          // 128.
          px[0] = px[1] = px[2] = t;
          px[q] = byte(std::min(d, 1.0) * a);
          px[3] = byte(a);
        }
      }
    }
  }
  svgscene::cairo::Surface traces = image_of(image, out_w, 384);
  // Stretched over exactly the plot area, so the rows line up with the level lines drawn earlier;
  // without a surface the graticule stands alone.
  if (traces) paint_image(cr, traces.get(), out_w, 384, 40, 6, gw, gh, 1.0);
  return surface;
}

}  // namespace brenlow
