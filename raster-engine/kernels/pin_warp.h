#pragma once

// Pin Warp: moving-least-squares deformation (rigid, similarity or affine)
// that carries each pin from its source point p to its target q. The
// resampler pulls every destination pixel from a source position, so the
// forward deformation is inverted numerically: a guess from the deformation
// with p and q swapped, refined by at most three Newton steps.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "raster-engine/kernels/kernel_views.h"

namespace photodoc::fast {

struct Pin {
  float px = 0, py = 0;  // source point, pixels
  float qx = 0, qy = 0;  // target point, pixels
  bool fixed = false;    // held in place: q = p
};

struct PinWarpArgs {
  std::int32_t mode = 0;  // 0 rigid, 1 similarity, 2 affine
  double alpha = 1;       // weight falloff, 0.5..2
  std::int32_t edge = 0;  // RemapEdge
  std::int32_t sampling = 1;
  std::uint8_t background = 0;
  std::vector<Pin> pins;  // at most 64
};

struct MlsPoint {
  double x = 0, y = 0;
};

// The deformation at (x, y): forward carries p to q, backward q to p.
// `linear`, when given, receives the local linear part (row-major 2 x 2;
// the identity for a translation).
MlsPoint mls_map(const PinWarpArgs& args, bool backward, double x, double y, std::array<double, 4>* linear = nullptr);
// The source point whose forward image is (x, y); `residual`, when given,
// receives the distance left after the refinement.
MlsPoint pin_warp_source(const PinWarpArgs& args, double x, double y, double* residual = nullptr);
void pin_warp_offset(const PinWarpArgs& args, float x, float y, float* dx, float* dy);
bool pins_unmoved(const PinWarpArgs& args);

bool pin_warp_u8(const View8& source, const View8& destination, const IRect& rect, const PinWarpArgs& args,
                 std::string* error);

}  // namespace photodoc::fast
