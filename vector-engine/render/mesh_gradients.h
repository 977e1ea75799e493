#pragma once

// Mesh gradients: a `meshgradient` element read into a grid of Coons patch
// control points and corner colours fitted onto the box of the element it
// fills, then rasterised on the CPU (one pixel per user unit) or handed out
// as patches for a Cairo mesh pattern. Colours are interpolated bilinearly
// in each patch's parameter space.

#include <cairo.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "vector-engine/geometry/mat3.h"
#include "vector-engine/render/image_codecs.h"
#include "vector-engine/scene/node.h"

namespace svgscene {

// One corner colour, channels on 0..255 as read (clamped only when pixels
// are produced); a corner no stop coloured stays transparent black.
struct MeshColor {
  double red = 0;
  double green = 0;
  double blue = 0;
  double alpha = 0;
};

// R rows of C patches: points[3R + 1][3C + 1], P(i, j) of patch (r, c) at
// points[3r + i][3c + j]; colors[R + 1][C + 1]. Points are box-local after
// reading (origin at the box's top-left corner, one unit per pixel).
struct MeshGrid {
  std::vector<std::vector<Point>> points;
  std::vector<std::vector<MeshColor>> colors;
  bool valid = false;
};

// One patch in user space: the twelve boundary points clockwise from the
// top-left corner (top edge, right edge, bottom edge right to left, left
// edge upwards), then the corner colours top-left, top-right, bottom-right,
// bottom-left.
struct MeshPatch {
  std::array<Point, 12> points{};
  std::array<MeshColor, 4> colors{};
};

// The raster as a Cairo image (premultiplied ARGB32); null and 0 × 0 on
// failure.
struct MeshImage {
  ImageRef image;
  std::int32_t width = 0;
  std::int32_t height = 0;
};

// Rasters are at most this many pixels per side; larger boxes are drawn at
// a reduced scale (the grid scaled with them).
inline constexpr int kMaxMeshRasterSide = 4096;

// False when the box has no area, the mesh has no rows or patches, or a
// stop's path has fewer points than its edge needs.
bool read_mesh_gradient(const Node& mesh, const Rect& box, MeshGrid& grid);

// RGBA bytes (unpremultiplied), width × height, rows top to bottom; width
// and height are written only on success. A box wider or taller than
// kMaxMeshRasterSide is rasterised at the scale that fits it.
bool rasterize_mesh_gradient(const Node& mesh, const Rect& box, std::vector<std::uint8_t>& rgba, std::int32_t& width,
                             std::int32_t& height);

// Patches in user space; true when at least one was produced.
bool mesh_gradient_patches(const Node& mesh, const Rect& box, std::vector<MeshPatch>& out);

MeshImage mesh_gradient_image(const Node& mesh, const Rect& box);

// The raster as "data:image/png;base64,..."; empty on failure.
std::string embed_png_data_uri(const Node& mesh, const Rect& box);

// A pattern that paints the mesh in the user space of the filled element:
// the raster laid onto the box, or with `patches` a Cairo mesh pattern of
// the patches (exact at any scale). `opacity` multiplies every alpha. The
// caller owns the result; null when the mesh cannot be read.
cairo_pattern_t* mesh_pattern(const Node& mesh, const Rect& box, double opacity, bool patches);

}  // namespace svgscene
