#pragma once

// Edge-preserving smoothing of float planes through a bilateral grid: the
// input is splatted with trilinear weights into a coarse (x, y, edge value)
// grid of value and weight sums, the grid is blurred along its three axes
// and read back at every pixel's own position and edge value. The edge
// plane is the input itself (a bilateral filter) or another plane (a joint
// bilateral filter).

#include <cstdint>
#include <string>
#include <vector>

#include "raster-engine/filters/plane_f.h"

namespace photodoc::fast {

struct BilateralOptions {
  double sigmaSpace = 0;     // pixels; > 0
  double sigmaRange = 0;     // edge-value units; > 0
  double cellsPerSigma = 0;  // grid cells per sigma on every axis; > 0
  std::int32_t threads = 0;  // blur and slice workers; <= 0: the process pool
};

// Cell (x, y, z) is at x + nx * (y + ny * z) in both vectors. Empty while
// `values` is empty.
struct BilateralGrid {
  std::vector<float> values;   // sums of weight * input value
  std::vector<float> weights;  // sums of weights
  std::int32_t nx = 0, ny = 0, nz = 0;
  double spaceCell = 1.0;  // pixels per cell on x and y
  double rangeCell = 1.0;  // edge units per cell
  std::int32_t padSpace = 0, padRange = 0;
  double edgeMin = 0, edgeMax = 0;  // edge values are clamped into this range
};

// Splats input into a new grid. edge_min >= edge_max asks for the edge
// plane's own range. A failure leaves the grid as it was.
bool bilateral_grid_build(const ConstPlaneF& input, const ConstPlaneF& edge, const BilateralOptions& options,
                          BilateralGrid& grid, std::string* error, double edge_min, double edge_max);
// Blurs both channels in place; an empty grid is left alone. When scratch
// memory runs out the grid is emptied, so that a later slice refuses it.
void bilateral_grid_blur(BilateralGrid& grid, const BilateralOptions& options, int threads);
// Input and edge must be the planes the grid was built from.
bool bilateral_grid_slice(const BilateralGrid& grid, const ConstPlaneF& input, const ConstPlaneF& edge,
                          const PlaneF& destination, int threads, std::string* error);
// Build over the edge plane's range, blur and slice with the options' threads.
bool bilateral_filter(const ConstPlaneF& input, const ConstPlaneF& edge, const BilateralOptions& options,
                      const PlaneF& destination, std::string* error);

}  // namespace photodoc::fast
