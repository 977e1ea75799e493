/*
 * Reads a filter element's effect attributes into a ShaderEffect and later repaints an image with
 * it in place. The colours and numbers are prepared once before the row bands start, and the bands
 * only read them. A pixel's result depends on its own old value, its canvas position and those
 * settings, not on its neighbours, so the split into bands cannot change the picture. Pixels are
 * divided by their alpha, altered as straight colour, multiplied by alpha again and stored through
 * pack, which keeps them premultiplied.
 */
#include "vector-engine/render/filters/shader_effect.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "platform/worker_pool.h"
#include "vector-engine/render/style_values.h"
#include "vector-engine/scene/ascii_text.h"

namespace svgscene::filters {
namespace {

struct ModeName {
  const char* name;
  ShaderEffectMode mode;
};
// Mode none has no entry here, so a name that matches nothing leaves the effect at none, which is
// how read_shader_effect recognises an unknown name.
constexpr ModeName kModes[] = {
    {"duotone", ShaderEffectMode::duotone},
    {"grain", ShaderEffectMode::grain},
    {"halftone", ShaderEffectMode::halftone},
};

double number_attr(const Node& node, std::string_view name, double fallback) {
  return renderer::parseNumber(node.attr(name), fallback);
}

struct Float4 {
  float r, g, b, a;
};

// Only rescales the bytes to 0..1. Nothing is divided by alpha, because the effect colours are
// already straight.
Float4 unpremultiplied(std::uint32_t argb) {
  return {static_cast<float>((argb >> 16) & 255) / 255.0f, static_cast<float>((argb >> 8) & 255) / 255.0f,
          static_cast<float>(argb & 255) / 255.0f, static_cast<float>(argb >> 24) / 255.0f};
}

// Using floor keeps the result non-negative left of zero too: -0.25 gives 0.75, so the halftone
// grid continues evenly across the origin.
float fract(float v) { return v - std::floor(v); }

float smoothstep(float e0, float e1, float x) {
  const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
  return t * t * (3.0f - 2.0f * t);
}

// Colour is capped at alpha after rounding, so the premultiplied rule holds for the stored bytes.
// With a = 0.5 alpha becomes 128, and a red of 0.6 (153) is cut to 128.
std::uint32_t pack(float r, float g, float b, float a) {
  auto to8 = [](float v) { return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  std::uint32_t A = to8(a), R = std::min(to8(r), A), G = std::min(to8(g), A), B = std::min(to8(b), A);
  return (A << 24) | (R << 16) | (G << 8) | B;
}

}  // namespace

std::uint32_t colorAttr(const Node& node, std::string_view name, std::uint32_t fallback) {
  const std::string text = trim(node.attr(name));
  if (text.empty()) return fallback;
  renderer::Argb parsed = fallback;
  return renderer::parseColor(text, &parsed) ? parsed : fallback;
}

// An absent or blank mode returns the defaults without touching the flag. The flag is only ever
// set to true here, so the caller must initialise it.
ShaderEffect read_shader_effect(const Node& filter_node, bool* unsupported) {
  ShaderEffect effect;
  const std::string mode = trim_lower(filter_node.attr("data-wexo-sksl"));
  if (mode.empty()) return effect;
  for (const ModeName& entry : kModes) {
    if (mode == entry.name) effect.mode = entry.mode;
  }
  if (effect.mode == ShaderEffectMode::none) {
    if (unsupported != nullptr) *unsupported = true;
    return effect;
  }
  effect.shadow = colorAttr(filter_node, "data-wexo-sksl-shadow", 0xff000000u);
  effect.highlight = colorAttr(filter_node, "data-wexo-sksl-highlight", 0xffffffffu);
  effect.ink = colorAttr(filter_node, "data-wexo-sksl-ink", 0xff000000u);
  effect.amount = std::clamp(number_attr(filter_node, "data-wexo-sksl-amount", 0.35), 0.0, 1.0);
  effect.seed = number_attr(filter_node, "data-wexo-sksl-seed", 0);
  effect.cell = std::max(1.0, number_attr(filter_node, "data-wexo-sksl-cell", 6));
  effect.angle = number_attr(filter_node, "data-wexo-sksl-angle", 45);
  return effect;
}

void apply_shader_effect(const ShaderEffect& effect, const Argb32View& image, double origin_x, double origin_y) {
  if (effect.mode == ShaderEffectMode::none || image.pixels == nullptr) return;
  const Float4 shadow = unpremultiplied(effect.shadow), highlight = unpremultiplied(effect.highlight),
               ink = unpremultiplied(effect.ink);
  const auto amount = static_cast<float>(effect.amount), seed = static_cast<float>(effect.seed),
             cell = static_cast<float>(effect.cell);
  const double theta = effect.angle * M_PI / 180.0;
  const auto dir_x = static_cast<float>(std::cos(theta)), dir_y = static_cast<float>(std::sin(theta));
  platform::parallel_for(
      0, image.height,
      [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
          // The stride counts bytes, so the row offset is added before the cast to 32-bit pixels.
          auto* row = reinterpret_cast<std::uint32_t*>(image.pixels + static_cast<std::ptrdiff_t>(y) * image.stride);
          const auto py = static_cast<float>(origin_y + y + 0.5);
          for (int x = 0; x < image.width; ++x) {
            const std::uint32_t c = row[x];
            const float a = static_cast<float>(c >> 24) / 255.0f;
            // Leaving here keeps the divisions by alpha below from dividing by zero, and clears
            // any colour left under a transparent pixel.
            if (a <= 0) {
              row[x] = 0;
              continue;
            }
            const float ur = static_cast<float>((c >> 16) & 255) / 255.0f / a,
                        ug = static_cast<float>((c >> 8) & 255) / 255.0f / a,
                        ub = static_cast<float>(c & 255) / 255.0f / a;
            // The weights add up to 1, so a white pixel gives 1 and a black one 0, whatever its
            // alpha was.
            const float l = ur * 0.2126f + ug * 0.7152f + ub * 0.0722f;
            const auto px = static_cast<float>(origin_x + x + 0.5);
            switch (effect.mode) {
              case ShaderEffectMode::duotone: {
                // Brightness 0 lands on the shadow colour and 1 on the highlight, and the pixel
                // keeps its own alpha.
                const float r = shadow.r + (highlight.r - shadow.r) * l, g = shadow.g + (highlight.g - shadow.g) * l,
                            b = shadow.b + (highlight.b - shadow.b) * l;
                row[x] = pack(r * a, g * a, b * a, a);
                break;
              }
              case ShaderEffectMode::grain: {
                // The noise is a pure function of canvas position and seed, so the same point gets
                // the same grain on every run.
                const float n = fract(std::sin((px + seed) * 12.9898f + (py + 1.7f * seed) * 78.233f) * 43758.5453f);
                // Centred on zero: an amount of 0.35 moves the channels by at most 0.175 either
                // way. All three get the same shift, so the grain changes lightness rather than
                // adding coloured specks.
                const float shift = (n - 0.5f) * amount;
                row[x] = pack(std::clamp(ur + shift, 0.0f, 1.0f) * a, std::clamp(ug + shift, 0.0f, 1.0f) * a,
                              std::clamp(ub + shift, 0.0f, 1.0f) * a, a);
                break;
              }
              case ShaderEffectMode::halftone: {
                // Rotates the canvas position into the screen's own axes, so the dot grid stays
                // tied to the canvas and not to the view's corner.
                const float rx = px * dir_x + py * dir_y, ry = -px * dir_y + py * dir_x;
                const float gx = fract(rx / cell) - 0.5f, gy = fract(ry / cell) - 0.5f;
                // Distance from the cell centre, scaled so that 0 is the centre and 1 the middle
                // of a cell edge.
                const float d = 2.0f * std::sqrt(gx * gx + gy * gy);
                // The square root makes the dot's area, not its radius, follow darkness.
                // Brightness 0.75 gives radius 0.5, with full ink up to d = 0.38 fading to none at
                // 0.62.
                const float radius = std::sqrt(std::clamp(1.0f - l, 0.0f, 1.0f));
                const float coverage = 1.0f - smoothstep(radius - 0.12f, radius + 0.12f, d);
                const float alpha = a * coverage;
                row[x] = pack(ink.r * alpha, ink.g * alpha, ink.b * alpha, alpha);
                break;
              }
              case ShaderEffectMode::none: break;
            }
          }
        }
      },
      16);
}

}  // namespace svgscene::filters
