#pragma once

// The Liquify mesh: a regular grid of nodes over one plane, each carrying a
// displacement in pixels and a freeze weight, and the ten brush tools that
// paint it. The warped picture's pixel centred at p shows the source at
// p + D(p), D being the bilinear field of the nodes. Node (i, j) sits at
// ((i + 0.5) * cols / fieldW, (j + 0.5) * rows / fieldH). Main thread only;
// nothing here locks or starts threads.

#include <cstdint>
#include <string>
#include <vector>

#include "raster-engine/document/irect.h"
#include "raster-engine/kernels/displacement_preview.h"
#include "raster-engine/kernels/remap.h"

namespace photodoc::liquify {

struct Mesh {
  std::int32_t cols = 0;  // pixels of the plane the mesh covers
  std::int32_t rows = 0;
  std::int32_t fieldW = 0;  // nodes across
  std::int32_t fieldH = 0;  // nodes down
  std::vector<float> dx, dy, freeze;  // row-major, fieldW * fieldH each
};

// Picture pixels: size is the brush diameter; density, pressure and rate
// are 0..100.
struct Brush {
  float size = 150, density = 50, pressure = 100, rate = 80;
};

enum Tool : std::int32_t {
  kForwardWarp = 0,
  kReconstruct = 1,
  kSmooth = 2,
  kTwirlClockwise = 3,
  kTwirlCounterclockwise = 4,
  kPucker = 5,
  kBloat = 6,
  kPushLeft = 7,
  kFreezeMask = 8,
  kThawMask = 9,
};

struct Dab {
  std::int32_t tool = kForwardWarp;
  float x = 0, y = 0;    // centre, picture pixels
  float vx = 0, vy = 0;  // pointer movement since the previous dab
  float tablet = 1;      // tablet pressure 0..1
};

// Every displacement written here stays within this many pixels.
constexpr float kMaxDisplacement = 1023.0f;
// A mesh never holds more nodes than this, whatever the plane's size.
constexpr std::int64_t kMaxNodes = 4000000;
constexpr std::int32_t kMaxPlaneSide = 30720;

struct Displacement {
  float dx = 0, dy = 0;
};

bool tool_is_stationary(std::int32_t tool);
std::int32_t cell_size_for(std::int32_t cols, std::int32_t rows);
bool mesh_alloc(std::int32_t cols, std::int32_t rows, Mesh* mesh, std::string* error);
bool mesh_valid(const Mesh& mesh);
bool mesh_is_identity(const Mesh& mesh);
bool mesh_has_freeze(const Mesh& mesh);
Displacement sample_displacement(const Mesh& mesh, float x, float y);
// sample_displacement of the points (xs[j], y), j < count, into dx and dy.
void sample_displacement_row(const Mesh& mesh, const float* xs, std::int32_t count, float y, float* dx, float* dy);
// The mesh as the warp preview's field, row by row; it points into the mesh,
// which must outlive it unchanged in size.
preview::DisplacementField displacement_field_of(const Mesh& mesh);
float sample_freeze(const Mesh& mesh, float x, float y);
float brush_falloff(float t, float density);
// Nodes a disc of `radius` about (x, y) can touch, widened by `margin`
// nodes and clipped to the grid; node units.
IRect dab_node_rect(const Mesh& mesh, std::int32_t margin, float x, float y, float radius);
// The rectangle of nodes examined, empty when the dab did nothing.
IRect apply_dab(Mesh& mesh, const Dab& dab, const Brush& brush);
void reconstruct_all(Mesh& mesh, float amount);
void restore_all(Mesh& mesh);
void thaw_all(Mesh& mesh);
// `into` must be valid: its nodes take the field of `from` scaled to its
// plane size, displacements divided by the scale.
void resample_mesh(const Mesh& from, Mesh& into);

// Preview texels: four binary16 values per node (R, G, B, A) encoding a
// displacement d as R = (floor(d) + 1024) / 2048, G = d - floor(d).
struct Texel {
  std::uint16_t r = 0, g = 0, b = 0, a = 0;
};
std::uint16_t half_from_float(float value);
float float_from_half(std::uint16_t half);
Texel pack_texel(float value);
float unpack_texel(const Texel& texel);
void pack_displacement(const Mesh& mesh, std::vector<std::uint16_t>* packX, std::vector<std::uint16_t>* packY);

// The mesh as the remap kernel's grid field; it points into the mesh, which
// must outlive it unchanged in size.
fast::RemapField field_of(const Mesh& mesh);
fast::RemapOptions field_options();

}  // namespace photodoc::liquify
