#pragma once

// The high-quality tracer behind a small C entry: straight RGBA pixels in,
// SVG text out. Colours are clustered to the asked precision, patches below
// the speckle size dropped, each patch's outline cut at its corners and the
// runs between them fitted with cubic splines. Shapes are stacked (each
// patch filled whole and the smaller ones drawn over it) or cut out of each
// other (each patch with holes where the others lie).

#include <cstdint>

extern "C" {

struct KorviTraceConfig {
  std::int32_t monochrome;      // 1: black and white
  std::int32_t layering;        // 1: cut out of each other, else stacked
  std::int32_t curveMode;       // 0 splines, 1 polygons, 2 pixel outlines
  std::int32_t filterSpeckle;   // patches narrower than this (pixels) are dropped
  std::int32_t colorPrecision;  // significant bits per channel
  std::int32_t colorStep;       // least difference between stacked colours
  std::int32_t cornerThreshold;  // degrees
  double segmentLength;
  std::int32_t fitIterations;
  std::int32_t joinAngle;  // degrees
  std::int32_t coordDecimals;
};

// A NUL-terminated text for korvi_trace_free, or null for no pixels, a bad
// size or a picture larger than the tracer takes.
char* korvi_trace_rgba(const std::uint8_t* rgba, std::int32_t width, std::int32_t height,
                       const KorviTraceConfig* config);
std::int32_t korvi_trace_free(char* svg);
}

namespace svgscene {

// Largest picture the tracer takes, the decoder's bound.
inline constexpr std::int64_t kMaxTraceSide = 32767;
inline constexpr std::int64_t kMaxTracePixels = std::int64_t(30720) * 32767;

}  // namespace svgscene
