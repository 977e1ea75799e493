#pragma once

// Texture filters of one 8-bit plane: Texturizer's procedural relief
// (brick, burlap, canvas, sandstone) lit from one of eight directions, and
// the cell rebuilds Stained Glass (jittered cells with lead lines), Mosaic
// Tiles (cells with darkened grout) and Patchwork (bevelled squares lit from
// the top left). Reliefs and cells depend on the absolute position only, so
// every plane and every band split gets the same pattern.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "raster-engine/kernels/cell_filters.h"
#include "raster-engine/kernels/kernel_views.h"

namespace photodoc::fast {

struct TexturizerOptions {
  std::int32_t texture = 2;  // 0 Brick, 1 Burlap, 2 Canvas, 3 Sandstone
  double scaling = 100;      // percent, 50..200
  double relief = 4;         // 0..50
  std::int32_t light = 0;    // 0 Top, then counter-clockwise to 7 Top Right
  bool invert = false;
};

struct StainedGlassOptions {
  double cell_size = 20;
  double border = 2;
  double light_intensity = 3;  // 0..10
  std::uint8_t grout = 0;      // the lead colour of this plane
  std::uint32_t seed = 1;
};

struct MosaicTilesOptions {
  double tile_size = 20;
  double grout = 3;          // width, pixels
  double lighten_grout = 5;  // 0 black .. 10 the tile itself
  std::uint32_t seed = 1;
};

struct PatchworkOptions {
  std::int32_t square_size = 6;
  double relief = 10;
};

std::array<float, 3> texturizer_light(int light);
float texture_height(const TexturizerOptions& options, float x, float y);
// 1 on flat ground, up to 1.29 facing the light, down to 0.29 away from it.
float texture_shade(const TexturizerOptions& options, float x, float y);
bool texturizer_u8(const View8& source, const View8& destination, const IRect& rect, const TexturizerOptions& options,
                   std::string* error);

// The grid over the whole source and one mean per point; `name` leads the
// sentence when the grid cannot be laid out.
bool build_cell_grid(const View8& source, std::uint32_t seed, CellGrid& grid, std::vector<std::uint8_t>& colours,
                     const char* name, std::string* error, double cell, double jitter);
// Distance from (x, y) to the edge of its nearest point's cell, at most
// `limit`.
double cell_edge_distance(const CellGrid& grid, int nearest, double x, double y, double nearest_d2, double limit);

bool stained_glass_u8(const View8& source, const View8& destination, const IRect& rect,
                      const StainedGlassOptions& options, std::string* error);
bool mosaic_tiles_u8(const View8& source, const View8& destination, const IRect& rect,
                     const MosaicTilesOptions& options, std::string* error);
bool patchwork_u8(const View8& source, const View8& destination, const IRect& rect, const PatchworkOptions& options,
                  std::string* error);

}  // namespace photodoc::fast
