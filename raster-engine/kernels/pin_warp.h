#pragma once

// Pin Warp: moving-least-squares deformation (rigid, similarity or affine)
// that carries each pin from its source point p to its target q. The
// resampler pulls every destination pixel from a source position, so the
// forward deformation is inverted numerically: a guess from the deformation
// with p and q swapped, refined by at most three Newton steps. The kernel
// inverts on a coarse lattice and interpolates, where that stays within a
// small fraction of a pixel of the inverse.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "raster-engine/document/irect.h"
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

// The pins of one direction as doubles: control points c carried to image
// points d (backward swaps p and q).
struct MlsPins {
  MlsPins(const PinWarpArgs& args, bool backward);
  std::int32_t mode = 0;
  double alpha = 1;
  std::vector<double> cx, cy, dx, dy;
};

// Spacing (pixels) of the lattice on which the kernel inverts the map, and
// how far (pixels, per axis) the cubic between its nodes may miss the exact
// source at a cell's probe pixels before the cell is inverted pixel by
// pixel.
constexpr int kPinWarpLatticeStep = 8;
constexpr double kPinWarpLatticeTolerance = 1e-4;

// The displacements the kernel samples by over `rect`: pin_warp_source on a
// lattice of nodes every kPinWarpLatticeStep pixels from the rect's corner,
// Catmull-Rom between them, and pin_warp_source itself in the cells that
// fail the probe check or border one that does. Built in bands on the worker pool; read from any
// thread.
class PinWarpSources {
 public:
  PinWarpSources(const PinWarpArgs& args, const IRect& rect);
  // Source minus pixel centre of the centres (first + j + 0.5, row + 0.5),
  // j < count; the run lies in one row of the rect.
  void offsets(std::int32_t row, std::int32_t first, std::int32_t count, float* dx, float* dy) const;

 private:
  IRect rect_;
  MlsPins forward_, backward_;
  bool unmoved_ = false;
  std::int32_t cells_across_ = 0, cells_down_ = 0, nodes_across_ = 0;
  std::vector<float> node_dx_, node_dy_;  // (cells_down_ + 3) rows of nodes_across_
  std::vector<std::uint8_t> exact_;       // per cell, 1 when inverted pixel by pixel
  std::array<std::array<float, 4>, kPinWarpLatticeStep> weights_{};
};

bool pin_warp_u8(const View8& source, const View8& destination, const IRect& rect, const PinWarpArgs& args,
                 std::string* error);

}  // namespace photodoc::fast
