#pragma once

// The cell filters of one 8-bit plane: Crystallize (the Voronoi cells of
// one jittered seed per square cell), Pointillize (an anti-aliased disc
// around each seed on a background) and Hexagonal Pixelate (a hexagonal
// lattice). A cell's value is the rounded mean of the source over a small
// square around its centre. Cells depend only on the rect's size, the cell
// size and the seed number, so every plane of an image gets the same cells.

#include <cstdint>
#include <string>
#include <vector>

#include "raster-engine/kernels/kernel_views.h"
#include "raster-engine/kernels/voronoi.h"

namespace photodoc::fast {

// Seeds row-major, cols x rows of them, in rect-relative sample units (a
// sample's centre at its integer coordinates); cols = ceil(width / cell),
// rows = ceil(height / cell).
struct CellGrid {
  std::vector<VoronoiSeed> seeds;
  std::int32_t cols = 0;
  std::int32_t rows = 0;
  double cell = 0;
};

// The index of the seed nearest to (x, y), the lower index on equal
// distances; `distance2` (optional) receives its squared distance. Looks at
// most 3 cells away from the point's own cell.
std::int32_t nearest_cell(const CellGrid& grid, double* distance2, double x, double y);

// The rounded mean over the square of side max(1, round(size)) around the
// rect-relative point (x, y), clipped to the plane (it may leave the rect);
// the nearest sample when that is empty.
std::uint8_t cell_mean(const View8& source, const IRect& rect, double x, double y, double size);

// cell 3..300 everywhere; seed 0 acts as 1.
bool crystallize_u8(const View8& source, const View8& destination, const IRect& rect, double cell, std::uint32_t seed,
                    std::string* error);
bool pointillize_u8(const View8& source, const View8& destination, const IRect& rect, double cell, std::uint32_t seed,
                    std::uint8_t background, std::string* error);
bool hexagonal_pixelate_u8(const View8& source, const View8& destination, const IRect& rect, double cell,
                           std::string* error);

}  // namespace photodoc::fast
