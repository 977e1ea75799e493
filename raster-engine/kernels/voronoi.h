#pragma once

// Voronoi cells on a pixel grid: reproducible jittered cell sites, and the
// nearest of a list of seeds for every pixel (jump flooding with an exact
// repair for seeds that share a pixel). Pixel column c is the point x = c,
// row r the point y = r; distances are squared Euclidean from a pixel's
// integer coordinates to a seed's exact position.

#include <cstdint>
#include <string>
#include <vector>

namespace photodoc::fast {

struct VoronoiSeed {
  float x = 0;
  float y = 0;
  // Sites made by voronoi_cells: row * columns + column of their cell. Not
  // read by voronoi_labels.
  std::int32_t index = 0;
};

// Fills `sites` (cleared first) with one site per cell of a grid of
// ceil(width / cell) x ceil(height / cell) square cells, row by row: the
// cell's centre moved by up to jitter / 2 of a cell in each axis, the same
// for the same (seed, cell row, cell column). jitter is clamped to 0..1.
// Answers the site count; 0 when sites is null, a side is below 1 or cell
// is not above 0.
std::size_t voronoi_cells(std::int32_t width, std::int32_t height, std::uint32_t seed, std::vector<VoronoiSeed>* sites,
                          double cell, double jitter);

// labels (width * height, rows back to back): the index of the nearest seed,
// the lower index on equal distances; -1 everywhere without seeds.
// distances (optional, same layout): the squared distance to that seed, or
// 2^30 without one. Outputs are untouched when the call fails.
bool voronoi_labels(std::int32_t width, std::int32_t height, const VoronoiSeed* seeds, std::uint64_t count,
                    std::int32_t* labels, float* distances, std::string* error);

}  // namespace photodoc::fast
