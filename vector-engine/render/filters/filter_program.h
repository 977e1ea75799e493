#pragma once

// A `filter` element read into a flat program: the filter region, then one
// step per primitive in document order, each naming its inputs, working
// colour space, subregion and parameters, all in the filtered element's user
// space. Building reads attributes only; filter_evaluation runs the program
// over pixels. Nothing here reports an error: unsupported primitives set
// `unsupported` and pass their input on; a primitive whose values SVG calls
// an error puts the whole filter in error, and the element is not drawn.

#include <cairo.h>

#include <array>
#include <memory>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vector-engine/geometry/mat3.h"
#include "vector-engine/render/filters/shader_effect.h"
#include "vector-engine/scene/node.h"

namespace svgscene::filters {

enum class FilterColorSpace { srgb = 0, linear_rgb = 1 };

enum class FilterInputKind {
  previous,
  source_graphic,
  source_alpha,
  background_image,
  background_alpha,
  fill_paint,
  stroke_paint,
  named,
};

struct FilterInput {
  FilterInputKind kind = FilterInputKind::previous;
  std::string name;  // the named kind only
};

// A length attribute as written: the number (0 without one), whether the
// attribute has a value, and whether it ends in '%' (the number then is
// still the percentage, not divided).
struct FilterLength {
  double value = 0;
  bool present = false;
  bool percent = false;
};

// left, top, right, bottom in user space; empty unless left < right and
// top < bottom.
struct FilterRect {
  float left = 0;
  float top = 0;
  float right = 0;
  float bottom = 0;
  bool empty() const { return !(left < right && top < bottom); }
};

// What a step reads: the source graphic (step -1), its alpha only (step -2)
// or an earlier step's output, in the colour space it is tagged with; the
// step converts it into its own working space.
inline constexpr int kSourceGraphic = -1;
inline constexpr int kSourceAlpha = -2;
struct StepInput {
  int step = kSourceGraphic;
  FilterColorSpace space = FilterColorSpace::srgb;
};

enum class StepKind {
  none,          // in error: the filter draws nothing
  pass_through,  // unsupported or disabled primitive: its input, converted
  blur,
  offset,
  flood,
  color_matrix,
  blend,         // Porter-Duff of in over in2 by `composite`
  mix,           // feBlend: in blended onto in2 by `blend_operator`
  image,         // feImage: `image_pixels`, drawn before the run
  arithmetic,
  merge,
  component_transfer,
  tile,
  convolve,
  drop_shadow,
  morphology,
  displacement,
  turbulence,
  diffuse_lighting,
  specular_lighting,
};

enum class CompositeMode { source_over, source_in, source_out, source_atop, exclusive_or };
enum class EdgeMode { clamp, repeat, decal };
enum class LightKind { distant, point, spot };

struct LightSource {
  LightKind kind = LightKind::distant;
  std::array<double, 3> direction{0, 0, 0};  // distant: towards the light
  std::array<double, 3> location{0, 0, 0};   // point and spot, user space
  std::array<double, 3> target{0, 0, 0};     // spot
  double falloff = 1;                        // spot: specular exponent
  double cone_degrees = 180;                 // spot
};

// 32-bit ARGB, alpha in the top byte.
using Argb = std::uint32_t;

// Convolution kernels hold at most this many values.
inline constexpr int kMaxConvolveKernel = 256;

struct FilterStep {
  StepKind kind = StepKind::none;
  FilterRect subregion;
  FilterColorSpace space = FilterColorSpace::linear_rgb;
  std::vector<StepInput> inputs;  // in, in2 (blend, arithmetic, displacement), merge nodes

  // Lengths below are already scaled by the primitive units.
  double x = 0, y = 0;   // blur and shadow deviations; offset, shadow offset; morphology radii
  double dx = 0, dy = 0;  // drop shadow offset
  Argb color = 0xff000000u;  // flood, drop shadow, lighting; sRGB, unpremultiplied
  std::array<float, 20> matrix{};
  CompositeMode composite = CompositeMode::source_over;
  cairo_operator_t blend_operator = CAIRO_OPERATOR_OVER;
  // feImage: the element, and its picture over the whole work area (sRGB,
  // premultiplied, the work area's size) once the renderer has drawn it;
  // null draws nothing.
  const Node* image_node = nullptr;
  std::shared_ptr<const std::vector<std::uint32_t>> image_pixels;
  std::array<double, 4> k{0, 0, 0, 0};  // arithmetic k1..k4
  // Component transfer tables A, R, G, B; absent means identity.
  std::array<std::optional<std::array<std::uint8_t, 256>>, 4> tables;
  FilterRect tile_source;
  // Convolution: kernel in reverse order (last value first), correlated
  // with the input at offset -target.
  int order_x = 0, order_y = 0;
  std::vector<float> kernel;
  double gain = 1, bias = 0;  // bias on the 0..255 scale
  int target_x = 0, target_y = 0;
  EdgeMode edge = EdgeMode::clamp;
  bool convolve_alpha = true;
  bool dilate = false;
  int x_channel = 3, y_channel = 3;  // 0 R, 1 G, 2 B, 3 A
  double scale = 0;
  // Turbulence: base frequencies, octaves, seed, stitch tile (0 × 0: none).
  double fx = 0, fy = 0;
  int octaves = 1;
  double seed = 0;
  int tile_width = 0, tile_height = 0;
  bool fractal = false;
  LightSource light;
  double surface_scale = 1, constant = 1, exponent = 1;
};

struct FilterProgram {
  FilterRect region;
  std::vector<FilterStep> steps;
  // The chain result: the output step, kSourceGraphic when the last
  // primitive produced nothing; convert_output when it must be brought
  // from linearRGB back to sRGB.
  int output = kSourceGraphic;
  bool convert_output = false;
  ShaderEffect effect;
  // A primitive holds values SVG treats as an error, a filter has no
  // primitive, or its primitives are in bounding-box units of a box without
  // width or height: nothing is drawn.
  bool in_error = false;
};

// Where the filter element is written: its ancestors, outermost first,
// from which the primitives inherit "color" and the values of "inherit".
struct FilterPlace {
  std::vector<const Node*> ancestors;
};

// The filter as a program. `bbox` is the filtered element's bounding box in
// its user space; `unsupported` is set to true when a primitive or the
// stage's name is not supported. A filter without primitives and without a
// custom shader stage is in error.
FilterProgram buildFilter(const Node& filter_node, const Rect& bbox, bool* unsupported, double viewport_width,
                          double viewport_height, const FilterPlace& place = {});

// Value readers shared with the mask drawing and the tests.
FilterLength filterLength(const Node& node, std::string_view name);
FilterInput parseFilterInput(std::string_view value);
std::array<float, 20> colorMatrixFor(std::string_view type, const std::vector<double>& values);
CompositeMode compositeMode(std::string_view op);
std::optional<std::array<std::uint8_t, 256>> transferTable(const Node& func);
int channelSelector(std::string_view value);
// "flood-color" with "flood-opacity", and "lighting-color", of a primitive
// (style declaration first): "currentColor" is the primitive's "color" and
// "inherit" the value of its parent, as they are where the filter is written.
Argb floodColor(const Node& primitive, const FilterPlace& place, const Node* filter_node);
Argb lightingColor(const Node& primitive, const FilterPlace& place = {}, const Node* filter_node = nullptr);
std::array<double, 3> distantLightDirection(double azimuth_degrees, double elevation_degrees);

}  // namespace svgscene::filters
