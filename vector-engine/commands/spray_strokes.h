#pragma once

// The spray: a cloud of small filled shapes (dots, squares, triangles,
// diamonds, stars, crosses, hexagons) scattered around each position of one
// pointer drag, put into a layer as one group in one undo step labelled
// "Spray". A seeded random source gives the same cloud every time. Main
// thread only.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "vector-engine/geometry/id_allocator.h"
#include "vector-engine/scene/scene.h"

namespace svgscene {

struct SprayParams {
  double width = 0;  // diameter of the spray area; not above 0: the default
  std::int32_t density = 20;  // dabs tried at each position
  double dot_width = 1;
  double dot_variance = 1;
  double opacity = 1;  // of the whole cloud
  // 0 circle, 1 square, 2 triangle, 3 diamond, 4 star, 5 cross, 6 hexagon.
  std::int32_t shape = 0;
  // 0 even over the area, 1 dense at the centre, 2 dense at the rim.
  std::int32_t origin = 0;
  bool rotate = false;
  double direction = -1;  // degrees; negative scatters all around
  double spread = 90;     // degrees
  double edge_fade = 0;
  double opacity_variance = 0;
};

// Whole document units; size is the shape's radius in quarters.
struct SprayDab {
  double x = 0;
  double y = 0;
  double size = 0;
  double rotation = 0;  // degrees
  double opacity = 1;
};

struct SprayResult {
  bool ok = false;
  std::uint64_t id = 0;  // the new group
  std::string label;
};

// A double in [0, 1] on each call.
using SprayRandom = std::function<double()>;
// Positions of the stroke that hold a dab already.
using SprayTaken = std::unordered_set<std::string>;

// The width when above 0, else the larger of 10 and 10 × factor (15 for a
// factor not above 0).
double spray_plan(const SprayParams& params, double factor);
// The paint unless empty or "none", else the alternate unless empty or
// "none", else black.
std::string spray_color(std::string_view paint, std::string_view alternate);
// Appends the dabs around one position; a dab never lands on a taken
// position, and an attempt that would draws nothing more.
void spray_shapes(const SprayParams& params, const SprayRandom& random, SprayTaken& taken,
                  std::vector<SprayDab>& dabs, double x0, double y0, double diameter);
// The outline of one dab of a shape other than the circle, as path data.
std::string spray_shape_path(const SprayDab& dab, std::int32_t shape);
// Inserts the group of dabs under the parent at `index` and commits it.
// Nothing changes for no dabs.
SprayResult spray_stroke(Scene& scene, std::uint64_t parent_id, std::size_t index, const std::vector<SprayDab>& dabs,
                         const std::string& colour, std::int32_t shape, const IdSource& make_id, double opacity);

}  // namespace svgscene
