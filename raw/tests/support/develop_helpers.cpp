/*
 * Builds small half-float RGBA pictures, runs them through the develop and reads the results back
 * as floats. The flat and patterned pictures are first made as float RGB lists and then packed by
 * one shared function, and the single-pixel develop is a 1 x 1 flat picture sent down the same
 * path. The sRGB curves serve as double-precision references.
 */
#include "raw/tests/support/develop_helpers.h"

#include <cmath>

using namespace korvi::raw;

namespace rawtest {

HeskImageRef float_image(int w, int h, const std::vector<float>& rgb) {
  std::vector<std::uint16_t> px(std::size_t(w) * h * 4);
  for (std::size_t i = 0; i < std::size_t(w) * h; ++i) {
    for (int c = 0; c < 3; ++c) px[i * 4 + c] = HeskFloatToHalf(rgb[i * 3 + c]);
    // 0x3C00 is 1.0 as a half float, an opaque alpha.
    px[i * 4 + 3] = 0x3C00;
  }
  return HeskImage::make(w, h, std::move(px));
}

HeskImageRef flat_image(int w, int h, float r, float g, float b) {
  std::vector<float> rgb;
  for (int i = 0; i < w * h; ++i) rgb.insert(rgb.end(), {r, g, b});
  return float_image(w, h, rgb);
}

HeskImageRef test_pattern(int w, int h, float peak) {
  std::vector<float> rgb;
  // The fixed seed makes the noise, and so the picture, the same in each run.
  std::uint32_t noise = 7;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 3; ++c) {
        noise = noise * 1664525u + 1013904223u;
        const float base = 0.5f + 0.45f * std::sin(x * (0.05f + 0.02f * c)) * std::cos(y * 0.07f);
        // The top byte less 128 runs from -128 to 127, so the grain stays within about 0.0625
        // either way.
        const float grain = float(int(noise >> 24) - 128) / 2048.0f;
        // The base can fall to 0.05, which the grain could take to -0.0125, hence the floor at 0.
        rgb.push_back(std::max(0.0f, (base + grain) * peak * (0.4f + 0.6f * float(x) / float(w))));
      }
  return float_image(w, h, rgb);
}

float Developed::at(int x, int y, int c) const {
  return HeskHalfToFloat(halves[(std::size_t(y) * width + x) * 4 + c]);
}

Developed develop(const HeskImageRef& image, const HeskAdjustValues& values, bool preserve_highlights) {
  Developed d;
  HeskDevelopToHalfFloat(image, values, preserve_highlights, &d.halves, &d.width, &d.height);
  return d;
}

std::vector<float> develop_pixel(float r, float g, float b, const HeskAdjustValues& values, bool preserve) {
  const Developed d = develop(flat_image(1, 1, r, g, b), values, preserve);
  // A result without the expected width, such as the initial 0, gives an empty list instead of a
  // read outside the halves.
  if (d.width != 1) return {};
  return {d.at(0, 0, 0), d.at(0, 0, 1), d.at(0, 0, 2), d.at(0, 0, 3)};
}

HeskShaderRef bound_shader(const HeskAdjustValues& values, bool output_linear, bool preserve, bool has_mask,
                           float edr) {
  HeskShaderBuilder builder(HeskDevelopEffect());
  HeskSetDevelopMaskChild(builder, nullptr, HeskMatrix(), 10, 10);
  HeskBindDevelopUniforms(builder, values, output_linear, preserve, has_mask, edr);
  return builder.makeShader();
}

double srgb_encode(double v) {
  v = std::max(v, 0.0);
  return v < 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1 / 2.4) - 0.055;
}
double srgb_decode(double e) { return e < 0.04045 ? e / 12.92 : std::pow((e + 0.055) / 1.055, 2.4); }

}  // namespace rawtest
