/*
 * Turns a filter element into a flat list of steps whose inputs name earlier steps by index, or
 * the source graphic or its alpha. buildFilter settles the region, then walks the child elements
 * in document order. Each primitive gets its subregion and working space first, because
 * buildFilterPrimitive reads the one and may replace the other; its result is then recorded by
 * name and as the previous one. FilterBuild carries these records, so a lookup sees just the
 * primitives already handled. A primitive that ends as StepKind::none puts the whole program in
 * error, while an unknown one passes its input through and is reported.
 */
#include "vector-engine/render/filters/filter_program.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "vector-engine/render/blend_modes.h"
#include "vector-engine/render/computed_style.h"
#include "vector-engine/render/style_values.h"
#include "vector-engine/scene/ascii_text.h"

namespace svgscene::filters {
namespace {

using renderer::parse_exact_number;
using renderer::parse_exact_number_list;
using renderer::parseColor;
using renderer::parseNumber;
using renderer::parseNumberOrPercent;
using renderer::parseStyle;
using renderer::property_of;

// What a later primitive sees of an earlier one. `step` is an index into the program's steps, or
// the input's own step when a disabled primitive was skipped, so it can be the source graphic even
// after several primitives.
struct FilterResult {
  int step = kSourceGraphic;  // kSourceGraphic: none
  FilterRect subregion;
  FilterColorSpace space = FilterColorSpace::srgb;
};

// State of one buildFilter call. The pointers are borrowed from that call's arguments and locals,
// and `previous` means nothing until `has_previous` is set.
struct FilterBuild {
  FilterRect region;
  bool primitive_bbox_units = false;
  Rect bbox;
  double viewport_width = 0;
  double viewport_height = 0;
  std::unordered_map<std::string, FilterResult> results;
  FilterResult previous;
  bool has_previous = false;
  std::vector<FilterStep>* steps = nullptr;
  const Node* filter = nullptr;
  const FilterPlace* place = nullptr;
  bool error = false;
};

// A number attribute: the fallback when it is absent, empty or not exactly
// one number (a unit or percent sign makes it invalid).
double number_attr(const Node& node, std::string_view name, double fallback) {
  double v = 0;
  return parse_exact_number(node.attr(name), &v) ? v : fallback;
}

// A list of one or two numbers ("x y", or one for both); nullopt when the
// attribute is absent, empty or holds anything else.
std::optional<std::array<double, 2>> number_pair(const Node& node, std::string_view name) {
  std::vector<double> v;
  if (!parse_exact_number_list(node.attr(name), &v) || v.empty() || v.size() > 2) return std::nullopt;
  return std::array<double, 2>{v[0], v.size() > 1 ? v[1] : v[0]};
}

// The finite test matters because infinity equals its own floor and would otherwise pass as an
// integer.
bool is_integer(double v) { return std::isfinite(v) && v == std::floor(v); }

// Presence alone counts, not whether the value can be read: a disabled primitive with any of these
// attributes keeps a step of its own, which crops its input.
bool has_subregion_attrs(const Node& node) {
  for (std::string_view name : {"x", "y", "width", "height"}) {
    const Attr* a = node.find_attr(name);
    if (a != nullptr && a->has_value) return true;
  }
  return false;
}

std::string lower_local(const Node& node) { return ascii_lower(local_name(node.tag)); }

std::vector<const Node*> element_children(const Node& node) {
  std::vector<const Node*> out;
  for (const Node& child : node.children) {
    if (child.type == NodeType::element) out.push_back(&child);
  }
  return out;
}

// An empty box measures 0 whatever its corners hold, so bounding-box lengths collapse to 0 instead
// of going negative.
double bbox_width(const Rect& b) { return b.empty() ? 0 : b.x1 - b.x0; }
double bbox_height(const Rect& b) { return b.empty() ? 0 : b.y1 - b.y0; }

// A region length as a fraction (bounding box units) or user units; the
// percentages of user space are of the viewport.
double region_value(const FilterLength& length, bool bbox_units, double viewport) {
  if (!length.percent) return length.value;
  const double fraction = length.value / 100.0;
  return bbox_units ? fraction : fraction * viewport;
}

// Inputs that are neither an earlier result nor a name; default_subregion lets them span the whole
// filter region.
bool is_keyword_input(FilterInputKind kind) {
  return kind != FilterInputKind::previous && kind != FilterInputKind::named;
}

// An empty side is ignored, so default_subregion can start from a zero rectangle without
// stretching the union to the origin.
FilterRect unite(const FilterRect& a, const FilterRect& b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

// The inputs that shape the default subregion, not the ones the step reads: feTile has an `in` but
// is listed as having none, so that it fills the filter region by default and not just the tile.
// `name` must already be in lower case.
std::vector<std::string> primitive_inputs(const Node& node, const std::string& name) {
  if (name == "fetile" || name == "feflood" || name == "feimage" || name == "feturbulence") return {};
  if (name == "femerge") {
    std::vector<std::string> ins;
    for (const Node* child : element_children(node)) {
      if (lower_local(*child) == "femergenode") ins.push_back(child->attr("in"));
    }
    return ins;
  }
  if (name == "feblend" || name == "fecomposite" || name == "fedisplacementmap") return {node.attr("in"), node.attr("in2")};
  return {node.attr("in")};
}

// An `in` naming a result no earlier primitive gave reads as no `in`: the
// previous result, or the source graphic for the first primitive.
FilterInput known_input(std::string_view text, const FilterBuild& build) {
  FilterInput input = parseFilterInput(text);
  if (input.kind == FilterInputKind::named && build.results.find(input.name) == build.results.end()) {
    return FilterInput{FilterInputKind::previous, {}};
  }
  return input;
}

// Without attributes of its own a primitive covers the union of its inputs' subregions: inputs
// spanning 0 to 10 and 20 to 30 give 0 to 30. One input that spans the region settles the answer
// at once.
FilterRect default_subregion(const Node& node, const std::string& name, const FilterBuild& build) {
  const std::vector<std::string> ins = primitive_inputs(node, name);
  if (ins.empty()) return build.region;
  FilterRect united{0, 0, 0, 0};
  for (const std::string& text : ins) {
    const FilterInput input = known_input(text, build);
    if (is_keyword_input(input.kind)) return build.region;
    if (input.kind == FilterInputKind::previous) {
      // A previous result can still be the source graphic when the primitives before this one were
      // disabled and skipped.
      if (!build.has_previous || build.previous.step == kSourceGraphic) return build.region;
      united = unite(united, build.previous.subregion);
    } else {
      auto it = build.results.find(input.name);
      united = unite(united, it == build.results.end() ? build.region : it->second.subregion);
    }
  }
  return united;
}

// Each attribute replaces its part of `fallback` on its own. Without a width the fallback's width
// is kept, not its right edge: x = 5 over a fallback from 0 to 100 gives 5 to 105.
FilterRect subregion_of(const Node& node, const FilterRect& fallback, const FilterBuild& build) {
  const bool bbox_units = build.primitive_bbox_units;
  const double w = bbox_width(build.bbox), h = bbox_height(build.bbox);
  auto read = [&](std::string_view attr, double viewport, double scale, double origin, std::optional<double>* out) {
    const FilterLength length = filterLength(node, attr);
    if (!length.present) return;
    // In bounding-box units "0.5" and "50%" agree: on a box 200 wide starting at 10 both give 10 +
    // 0.5 * 200 = 110. In user space 50% of a viewport 400 wide is 200.
    const double v = region_value(length, bbox_units, viewport);
    *out = bbox_units ? origin + v * scale : v;
  };
  auto read_size = [&](std::string_view attr, double viewport, double scale, std::optional<double>* out) {
    const FilterLength length = filterLength(node, attr);
    if (!length.present) return;
    const double v = region_value(length, bbox_units, viewport);
    *out = bbox_units ? v * scale : v;
  };
  std::optional<double> x, y, width, height;
  read("x", build.viewport_width, w, build.bbox.empty() ? 0 : build.bbox.x0, &x);
  read("y", build.viewport_height, h, build.bbox.empty() ? 0 : build.bbox.y0, &y);
  read_size("width", build.viewport_width, w, &width);
  read_size("height", build.viewport_height, h, &height);
  FilterRect r;
  r.left = x ? static_cast<float>(*x) : fallback.left;
  r.top = y ? static_cast<float>(*y) : fallback.top;
  r.right = r.left + (width ? static_cast<float>(*width) : fallback.right - fallback.left);
  r.bottom = r.top + (height ? static_cast<float>(*height) : fallback.bottom - fallback.top);
  return r;
}

// The style declaration is tried before the attribute, and a style value that decides nothing,
// such as "inherit", still lets the attribute speak. nullopt tells working_space to ask the next
// node.
std::optional<FilterColorSpace> space_decided_by(const Node& node) {
  std::optional<std::string> value;
  if (const Attr* style = node.find_attr("style"); style != nullptr) {
    const renderer::StyleDecls decls = parseStyle(style->value);
    if (auto it = decls.find("color-interpolation-filters"); it != decls.end()) value = it->second;
  }
  std::optional<FilterColorSpace> decided;
  auto decide = [](const std::string& text) -> std::optional<FilterColorSpace> {
    const std::string v = trim_lower(text);
    if (v == "srgb" || v == "auto") return FilterColorSpace::srgb;
    if (v == "linearrgb") return FilterColorSpace::linear_rgb;
    return std::nullopt;
  };
  if (value) decided = decide(*value);
  if (!decided) {
    if (const Attr* attr = node.find_attr("color-interpolation-filters"); attr != nullptr && attr->has_value) {
      decided = decide(attr->value);
    }
  }
  return decided;
}

// The primitive decides first, then the filter element, then linear RGB. Ancestors of the filter
// are not consulted.
FilterColorSpace working_space(const Node& primitive, const Node& filter) {
  if (auto s = space_decided_by(primitive)) return *s;
  if (auto s = space_decided_by(filter)) return *s;
  return FilterColorSpace::linear_rgb;
}

// The input's step and tagged space, unconverted.
StepInput lookupFilterInput(const FilterInput& input, const FilterBuild& build) {
  switch (input.kind) {
    case FilterInputKind::previous:
      if (build.has_previous) return {build.previous.step, build.previous.space};
      return {kSourceGraphic, FilterColorSpace::srgb};
    case FilterInputKind::source_alpha: return {kSourceAlpha, FilterColorSpace::srgb};
    case FilterInputKind::named: {
      auto it = build.results.find(input.name);
      if (it == build.results.end()) return {kSourceGraphic, FilterColorSpace::srgb};
      return {it->second.step, it->second.space};
    }
    // The background and paint keywords are parsed as inputs of their own but read the source
    // graphic here.
    default: return {kSourceGraphic, FilterColorSpace::srgb};
  }
}

StepInput lookup_text(std::string_view text, const FilterBuild& build) {
  return lookupFilterInput(known_input(text, build), build);
}

// Area the input covers: the recorded subregion for an earlier result, the whole filter region for
// keywords and for a first primitive without `in`.
FilterRect inputSubregion(std::string_view text, const FilterBuild& build) {
  const FilterInput input = known_input(text, build);
  if (input.kind == FilterInputKind::previous && build.has_previous) return build.previous.subregion;
  if (input.kind == FilterInputKind::named) {
    auto it = build.results.find(input.name);
    if (it != build.results.end()) return it->second.subregion;
  }
  return build.region;
}

// The property's value on the last node of `chain`, "inherit" taking its
// parent's; nullopt when no node gives one.
std::optional<std::string> inherited_value(const std::vector<const Node*>& chain, std::string_view name) {
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    std::optional<std::string> v = property_of(**it, name);
    // A node without the property ends the search. The climb to the parent happens on an explicit
    // "inherit" alone, so a flood-color set on the filter element does not reach a primitive that
    // leaves it out.
    if (!v) return std::nullopt;
    if (trim_lower(*v) != "inherit") return v;
  }
  return std::nullopt;
}

// Ordered from the outermost ancestor to the primitive. inherited_value walks it from the back,
// while colour_property resolves styles from the front, so the order must hold.
std::vector<const Node*> chain_to(const Node& primitive, const FilterPlace& place, const Node* filter_node) {
  std::vector<const Node*> chain = place.ancestors;
  if (filter_node != nullptr && filter_node != &primitive) chain.push_back(filter_node);
  chain.push_back(&primitive);
  return chain;
}

// A colour property: `fallback` when absent or unreadable, the element's
// "color" for currentColor.
Argb colour_property(const std::vector<const Node*>& chain, std::string_view name, Argb fallback) {
  const std::optional<std::string> value = inherited_value(chain, name);
  if (!value) return fallback;
  const std::string text = trim(*value);
  if (ascii_lower(text) == "currentcolor") {
    ComputedStyle style;
    // The computed "color" needs the full cascade, each node resolved against the style of the one
    // before it.
    for (const Node* node : chain) style = resolve_style(style, *node);
    return style.color;
  }
  Argb parsed = 0;
  return parseColor(text, &parsed) ? parsed : fallback;
}

// In bounding-box units x and y are fractions of the box, and z is scaled by the box's diagonal
// over the square root of 2: a square of side 100 gives 100, a box of 30 by 40 gives about 35.4.
std::array<double, 3> lightPoint(const Node& light, std::string_view xs, std::string_view ys, std::string_view zs,
                                 const FilterBuild& build) {
  const double x = number_attr(light, xs, 0), y = number_attr(light, ys, 0), z = number_attr(light, zs, 0);
  if (!build.primitive_bbox_units) return {x, y, z};
  const double w = bbox_width(build.bbox), h = bbox_height(build.bbox);
  const double x0 = build.bbox.empty() ? 0 : build.bbox.x0, y0 = build.bbox.empty() ? 0 : build.bbox.y0;
  return {x0 + x * w, y0 + y * h, z * std::sqrt(w * w + h * h) / std::sqrt(2.0)};
}

// Takes the first light child and ignores later ones. Without a light the kind becomes none, which
// buildFilterPrimitive turns into an error of the whole filter.
void build_lighting(const Node& node, bool specular, FilterStep& step, const FilterBuild& build) {
  const Node* light = nullptr;
  for (const Node* child : element_children(node)) {
    const std::string n = lower_local(*child);
    if (n == "fedistantlight" || n == "fepointlight" || n == "fespotlight") {
      light = child;
      break;
    }
  }
  if (light == nullptr) {
    step.kind = StepKind::none;
    return;
  }
  step.kind = specular ? StepKind::specular_lighting : StepKind::diffuse_lighting;
  step.color = lightingColor(node, *build.place, build.filter);
  step.surface_scale = number_attr(node, "surfaceScale", 1);
  step.constant = number_attr(node, specular ? "specularConstant" : "diffuseConstant", 1);
  // Read for diffuse lighting too, where light_surface does not use it; for specular lighting it
  // is clamped there to 1 to 128.
  step.exponent = number_attr(node, "specularExponent", 1);
  const std::string n = lower_local(*light);
  if (n == "fedistantlight") {
    step.light.kind = LightKind::distant;
    step.light.direction = distantLightDirection(number_attr(*light, "azimuth", 0), number_attr(*light, "elevation", 0));
  } else if (n == "fepointlight") {
    step.light.kind = LightKind::point;
    step.light.location = lightPoint(*light, "x", "y", "z", build);
  } else {
    step.light.kind = LightKind::spot;
    step.light.location = lightPoint(*light, "x", "y", "z", build);
    step.light.target = lightPoint(*light, "pointsAtX", "pointsAtY", "pointsAtZ", build);
    // The light's own specularExponent, which narrows the spot's beam, is separate from the
    // attribute of the same name on the primitive.
    step.light.falloff = number_attr(*light, "specularExponent", 1);
    // light_surface applies no cone from 180 degrees up, so the default leaves the spot unlimited.
    step.light.cone_degrees = number_attr(*light, "limitingConeAngle", 180);
  }
}

// The kind stays none until the last line, so every early return marks the filter as in error. New
// checks belong before that line.
void build_convolve(const Node& node, FilterStep& step) {
  step.kind = StepKind::none;
  double ox = 3, oy = 3;
  // A missing order means 3 by 3, but an order that is present and unreadable or not whole is an
  // error.
  if (const Attr* order = node.find_attr("order"); order != nullptr && order->has_value) {
    const std::optional<std::array<double, 2>> o = number_pair(node, "order");
    if (!o || !is_integer((*o)[0]) || !is_integer((*o)[1])) return;
    ox = (*o)[0];
    oy = (*o)[1];
  }
  // Larger kernels are refused as the graphics library refuses them; they
  // would cost that many reads per pixel.
  if (!(ox >= 1 && oy >= 1) || ox * oy > kMaxConvolveKernel) return;
  // Both orders are at least 1 and their product is capped, so neither can exceed the cap and the
  // casts stay in range.
  const int order_x = static_cast<int>(ox), order_y = static_cast<int>(oy);
  std::vector<double> kernel;
  if (!parse_exact_number_list(node.attr("kernelMatrix"), &kernel)) return;
  if (kernel.size() != static_cast<std::size_t>(order_x) * static_cast<std::size_t>(order_y)) return;
  double sum = 0;
  for (double v : kernel) sum += v;
  // A divisor of 0, or none, is the kernel's sum, or 1 when that is 0.
  double divisor = number_attr(node, "divisor", 0);
  if (divisor == 0) divisor = sum == 0 ? 1 : sum;
  // Nine ones without a divisor give a gain of 1/9; a kernel summing to 0, as edge detectors often
  // do, keeps a gain of 1.
  step.gain = 1 / divisor;
  // Moves the bias from the 0 to 1 scale to byte values: 0.5 becomes 127.5.
  step.bias = number_attr(node, "bias", 0) * 255;
  // Whole-number division on purpose: the default target is cell 1 for an order of 3 and cell 2
  // for an order of 4.
  double target_x = order_x / 2, target_y = order_y / 2;
  for (auto [name, target] : {std::pair<std::string_view, double*>{"targetX", &target_x}, {"targetY", &target_y}}) {
    const Attr* a = node.find_attr(name);
    if (a == nullptr || !a->has_value) continue;
    if (!parse_exact_number(a->value, target) || !is_integer(*target)) return;
  }
  // The target must name a cell of the kernel; with an order of 3, 0 to 2 pass and 3 is an error.
  if (!(target_x >= 0 && target_x < order_x && target_y >= 0 && target_y < order_y)) return;
  const std::string edge = trim_lower(node.attr("edgeMode"));
  // Anything but "wrap" and "none", a missing attribute included, repeats the edge pixels.
  step.edge = edge == "wrap" ? EdgeMode::repeat : edge == "none" ? EdgeMode::decal : EdgeMode::clamp;
  step.convolve_alpha = trim(node.attr("preserveAlpha")) != "true";
  step.order_x = order_x;
  step.order_y = order_y;
  step.target_x = static_cast<int>(target_x);
  step.target_y = static_cast<int>(target_y);
  // Stored back to front, which turns the kernel by half a turn: 1 2 3 4 of order 2 becomes 4 3 2
  // 1. The target above stays as the document gives it.
  step.kernel.assign(kernel.rbegin(), kernel.rend());
  step.kind = StepKind::convolve;
}

// Fills `step` for one primitive; `space` may change (displacement map,
// image). A primitive SVG disables (a blur of no deviation, a morphology of
// no radius) passes its input through; `identity` tells so.
void buildFilterPrimitive(const Node& node, const std::string& name, FilterStep& step, FilterBuild& build,
                          bool* unsupported, bool* identity) {
  // Factors from primitive units to user units. In bounding-box units a deviation of 0.1 on a box
  // 200 wide becomes 20; in user space the factor is 1.
  const double ux = build.primitive_bbox_units ? bbox_width(build.bbox) : 1;
  const double uy = build.primitive_bbox_units ? bbox_height(build.bbox) : 1;
  auto resolved = [&](std::string_view text) { return lookup_text(text, build); };
  const std::string in = node.attr("in");
  auto num = [&](std::string_view attr, double fallback) { return number_attr(node, attr, fallback); };
  // Uses pass_through and not none, which would put the filter in error. buildFilter then either
  // forwards the input without a step or keeps this step for its crop.
  auto disabled = [&] {
    step.kind = StepKind::pass_through;
    *identity = true;
  };

  if (name == "fegaussianblur") {
    const std::array<double, 2> sd = number_pair(node, "stdDeviation").value_or(std::array<double, 2>{0, 0});
    step.inputs = {resolved(in)};
    // A negative value on either axis disables the blur, but a single 0 does not: "0 5" still
    // blurs vertically.
    if (sd[0] < 0 || sd[1] < 0 || (sd[0] == 0 && sd[1] == 0)) {
      disabled();
    } else {
      step.kind = StepKind::blur;
      step.x = ux * sd[0];
      step.y = uy * sd[1];
    }
  } else if (name == "feoffset") {
    step.kind = StepKind::offset;
    step.x = ux * num("dx", 0);
    step.y = uy * num("dy", 0);
    step.inputs = {resolved(in)};
  } else if (name == "feflood") {
    step.kind = StepKind::flood;
    step.color = floodColor(node, *build.place, build.filter);
  } else if (name == "fecolormatrix") {
    step.kind = StepKind::color_matrix;
    std::string type = trim(node.attr("type"));
    // The type is compared with its case kept, unlike most keywords here, and a missing one means
    // "matrix".
    if (type.empty()) type = "matrix";
    std::vector<double> values;
    if (!parse_exact_number_list(node.attr("values"), &values)) values.clear();
    // A count that does not fit the type is as if no values were given.
    if ((type == "matrix" && values.size() != 20) || ((type == "saturate" || type == "hueRotate") && values.size() != 1)) {
      values.clear();
    }
    // With the values cleared, the three types that take values come out as the identity matrix.
    step.matrix = colorMatrixFor(type, values);
    step.inputs = {resolved(in)};
  } else if (name == "fecomposite") {
    const std::string op = trim_lower(node.attr("operator"));
    if (op == "arithmetic") {
      step.kind = StepKind::arithmetic;
      step.k = {num("k1", 0), num("k2", 0), num("k3", 0), num("k4", 0)};
    } else {
      step.kind = StepKind::blend;
      step.composite = compositeMode(op);
    }
    step.inputs = {resolved(in), resolved(node.attr("in2"))};
  } else if (name == "feblend") {
    step.kind = StepKind::mix;
    // A mode the lookup does not accept, or none, blends as plain source-over.
    if (!renderer::mix_blend_operator(trim_lower(node.attr("mode")), &step.blend_operator)) {
      step.blend_operator = CAIRO_OPERATOR_OVER;
    }
    step.inputs = {resolved(in), resolved(node.attr("in2"))};
  } else if (name == "feimage") {
    step.kind = StepKind::image;
    // Points into the document, so the nodes must outlive the program. The pixels come later:
    // draw_filter_images renders this node and stores the result in the step.
    step.image_node = &node;
    // The picture is drawn as sRGB, so the tag replaces the working space chosen earlier; later
    // steps read it to know what they receive.
    step.space = FilterColorSpace::srgb;
  } else if (name == "femerge") {
    step.kind = StepKind::merge;
    // The inputs keep the order of the merge nodes, and a merge without nodes simply has none.
    for (const Node* child : element_children(node)) {
      if (lower_local(*child) == "femergenode") step.inputs.push_back(resolved(child->attr("in")));
    }
  } else if (name == "fecomponenttransfer") {
    // Tables are indexed alpha first, then red, green and blue. channelSelector numbers its
    // channels differently, with red at 0 and alpha at 3.
    static constexpr std::pair<const char*, int> kChannels[] = {
        {"fefunca", 0}, {"fefuncr", 1}, {"fefuncg", 2}, {"fefuncb", 3}};
    std::array<bool, 4> seen{};
    for (const Node* child : element_children(node)) {
      const std::string n = lower_local(*child);
      for (auto [func, index] : kChannels) {
        if (n == func) {
          // A later function for the same channel replaces the earlier one, even when it is an
          // identity and so clears the table.
          step.tables[index] = transferTable(*child);
          seen[index] = true;
        }
      }
    }
    const bool any = seen[0] || seen[1] || seen[2] || seen[3];
    // Without a function child there is nothing to look up; the step becomes an offset whose
    // distances are left at their defaults, and it still counts as a step of its own.
    step.kind = any ? StepKind::component_transfer : StepKind::offset;
    step.inputs = {resolved(in)};
  } else if (name == "fetile") {
    step.kind = StepKind::tile;
    // The tile is the area of the input, whereas the step's own subregion defaults to the whole
    // region that the tile has to fill.
    step.tile_source = inputSubregion(in, build);
    step.inputs = {resolved(in)};
  } else if (name == "feconvolvematrix") {
    build_convolve(node, step);
    step.inputs = {resolved(in)};
  } else if (name == "fedropshadow") {
    const std::array<double, 2> sd = number_pair(node, "stdDeviation").value_or(std::array<double, 2>{2, 2});
    step.kind = StepKind::drop_shadow;
    step.dx = ux * num("dx", 2);
    step.dy = uy * num("dy", 2);
    // A negative deviation is treated as 0 here, so the shadow is still drawn, sharp along that
    // axis, where feGaussianBlur would be disabled.
    step.x = ux * std::max(sd[0], 0.0);
    step.y = uy * std::max(sd[1], 0.0);
    step.color = floodColor(node, *build.place, build.filter);
    step.inputs = {resolved(in)};
  } else if (name == "femorphology") {
    const std::array<double, 2> radius = number_pair(node, "radius").value_or(std::array<double, 2>{0, 0});
    step.inputs = {resolved(in)};
    // Both radii must be positive: "0 5" disables the morphology, while the same pair would leave
    // a blur working on one axis.
    if (!(radius[0] > 0 && radius[1] > 0)) {
      disabled();
    } else {
      step.kind = StepKind::morphology;
      // Any other operator, or none, erodes.
      step.dilate = trim_lower(node.attr("operator")) == "dilate";
      step.x = ux * radius[0];
      step.y = uy * radius[1];
    }
  } else if (name == "fedisplacementmap") {
    const StepInput colour = resolved(in);
    // The result stays in the space of the image being moved, whatever color-interpolation-filters
    // says, so the step carries the tag of its first input.
    step.space = colour.space;
    step.kind = StepKind::displacement;
    const double scale = num("scale", 0);
    // One scale serves both axes, so bounding-box units use the box's diagonal over the square
    // root of 2, as lightPoint does for z.
    step.scale = build.primitive_bbox_units ? scale * std::sqrt(ux * ux + uy * uy) / std::sqrt(2.0) : scale;
    step.x_channel = channelSelector(node.attr("xChannelSelector"));
    step.y_channel = channelSelector(node.attr("yChannelSelector"));
    step.inputs = {colour, resolved(node.attr("in2"))};
  } else if (name == "feturbulence") {
    const std::array<double, 2> base = number_pair(node, "baseFrequency").value_or(std::array<double, 2>{0, 0});
    step.fx = base[0];
    step.fy = base[1];
    step.kind = StepKind::turbulence;
    // A negative base frequency is an error of the whole filter and not a disabled primitive.
    if (step.fx < 0 || step.fy < 0) step.kind = StepKind::none;
    const double octaves = num("numOctaves", 1);
    // Limited to 0 to 24: 40 becomes 24 and -3 becomes 0, while 2.5 is not whole and falls back to
    // 1. The test comes first so that no NaN reaches the cast.
    step.octaves = is_integer(octaves) ? static_cast<int>(std::clamp(octaves, 0.0, 24.0)) : 1;
    // The seed is taken towards zero.
    step.seed = std::trunc(num("seed", 0));
    // Stitching works on whole sizes, so a subregion 99.6 wide is stitched at 100. The subregion
    // must already be set on the step when this runs.
    const double tw = std::round(static_cast<double>(step.subregion.right) - step.subregion.left);
    const double th = std::round(static_cast<double>(step.subregion.bottom) - step.subregion.top);
    // The upper bound keeps the casts to int in range; outside it the noise is left unstitched.
    if (trim_lower(node.attr("stitchTiles")) == "stitch" && tw > 0 && th > 0 && tw < 1e9 && th < 1e9) {
      step.tile_width = static_cast<int>(tw);
      step.tile_height = static_cast<int>(th);
    }
    step.fractal = trim_lower(node.attr("type")) == "fractalnoise";
  } else if (name == "fediffuselighting" || name == "fespecularlighting") {
    build_lighting(node, name == "fespecularlighting", step, build);
    step.inputs = {resolved(in)};
  } else {
    *unsupported = true;
    step.kind = StepKind::pass_through;
    // `identity` is left alone, so an unknown primitive keeps a step that passes its input on
    // within its own subregion.
    step.inputs = {resolved(in)};
  }
  // Building goes on after an error, and the flag is not cleared by later primitives; buildFilter
  // copies it to the program at the end.
  if (step.kind == StepKind::none) build.error = true;
}

}  // namespace

// `present` is set even when the text cannot be read as a number. The percent sign is just noted,
// because region_value alone knows whether the share is of the box or of the viewport.
FilterLength filterLength(const Node& node, std::string_view name) {
  FilterLength length;
  const Attr* attr = node.find_attr(name);
  if (attr == nullptr || !attr->has_value) return length;
  const std::string text = trim(attr->value);
  length.present = true;
  length.percent = !text.empty() && text.back() == '%';
  length.value = parseNumber(text, 0);
  return length;
}

// Keywords match with their exact case, so "sourcegraphic" is taken for a result name, and
// known_input then falls back to the previous result. Blank text gives the default input, the same
// as no `in`.
FilterInput parseFilterInput(std::string_view value) {
  static constexpr std::pair<std::string_view, FilterInputKind> kKeywords[] = {
      {"SourceGraphic", FilterInputKind::source_graphic},     {"SourceAlpha", FilterInputKind::source_alpha},
      {"BackgroundImage", FilterInputKind::background_image}, {"BackgroundAlpha", FilterInputKind::background_alpha},
      {"FillPaint", FilterInputKind::fill_paint},             {"StrokePaint", FilterInputKind::stroke_paint},
  };
  const std::string text = trim(value);
  if (text.empty()) return {};
  for (auto [keyword, kind] : kKeywords) {
    if (text == keyword) return {kind, {}};
  }
  return {FilterInputKind::named, text};
}

// Four rows of five, for red, green, blue and alpha, with the fifth column added as a constant.
// Unusable values leave the identity the function starts from.
std::array<float, 20> colorMatrixFor(std::string_view type, const std::vector<double>& values) {
  std::array<double, 20> m{1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0};
  if (type == "matrix") {
    if (values.size() >= 20) std::copy_n(values.begin(), 20, m.begin());
  } else if (type == "saturate") {
    const double s = values.empty() ? 1 : values[0];
    // At s = 1 this is the identity; at s = 0 the three colour rows are equal and the picture
    // turns grey. Each row sums to 1 for any s, so greys keep their value.
    m = {0.213 + 0.787 * s, 0.715 - 0.715 * s, 0.072 - 0.072 * s, 0, 0,
         0.213 - 0.213 * s, 0.715 + 0.285 * s, 0.072 - 0.072 * s, 0, 0,
         0.213 - 0.213 * s, 0.715 - 0.715 * s, 0.072 + 0.928 * s, 0, 0,
         0, 0, 0, 1, 0};
  } else if (type == "hueRotate") {
    // The angle is in degrees. The cosine and sine terms cancel out within each row, so greys are
    // unchanged by any rotation.
    const double a = (values.empty() ? 0 : values[0]) * M_PI / 180.0;
    const double c = std::cos(a), s = std::sin(a);
    m = {0.213 + 0.787 * c - 0.213 * s, 0.715 - 0.715 * c - 0.715 * s, 0.072 - 0.072 * c + 0.928 * s, 0, 0,
         0.213 - 0.213 * c + 0.143 * s, 0.715 + 0.285 * c + 0.140 * s, 0.072 - 0.072 * c - 0.283 * s, 0, 0,
         0.213 - 0.213 * c - 0.787 * s, 0.715 - 0.715 * c + 0.715 * s, 0.072 + 0.928 * c + 0.072 * s, 0, 0,
         0, 0, 0, 1, 0};
  } else if (type == "luminanceToAlpha" || !values.empty()) {
    // Colour is zeroed and the luminance goes to alpha. The weights sum to 1, so opaque white
    // comes out fully opaque and black fully transparent.
    m = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.2126, 0.7152, 0.0722, 0, 0};
  }
  std::array<float, 20> out{};
  for (int i = 0; i < 20; ++i) out[i] = static_cast<float>(m[i]);
  return out;
}

// A missing or unknown operator composites as source-over. "arithmetic" is taken out by the caller
// beforehand and would also end up there.
CompositeMode compositeMode(std::string_view op) {
  const std::string v = trim_lower(op);
  if (v == "in") return CompositeMode::source_in;
  if (v == "out") return CompositeMode::source_out;
  if (v == "atop") return CompositeMode::source_atop;
  if (v == "xor") return CompositeMode::exclusive_or;
  return CompositeMode::source_over;
}

// Samples the function at the 256 byte values, so that applying it is one lookup a channel.
// nullopt means the channel stays as it is.
std::optional<std::array<std::uint8_t, 256>> transferTable(const Node& func) {
  const std::string type = trim_lower(func.attr("type"));
  if (type.empty() || type == "identity") return std::nullopt;
  // An unreadable list is as if none were given: the identity.
  std::vector<double> t;
  if (!parse_exact_number_list(func.attr("tableValues"), &t)) t.clear();
  // Must come before the loop: with no values, the index computations below would read outside the
  // list.
  if ((type == "table" || type == "discrete") && t.empty()) return std::nullopt;
  const double slope = number_attr(func, "slope", 1), intercept = number_attr(func, "intercept", 0);
  const double amplitude = number_attr(func, "amplitude", 1), exponent = number_attr(func, "exponent", 1);
  const double offset = number_attr(func, "offset", 0);
  const auto n = static_cast<double>(t.size());
  std::array<std::uint8_t, 256> table{};
  for (int i = 0; i < 256; ++i) {
    const double c = i / 255.0;
    double out = c;
    if (type == "table") {
      // One value is a constant. The interpolation needs two neighbours, and n - 2 would be -1
      // here.
      if (t.size() == 1) {
        out = t[0];
      } else {
        // The cap keeps k + 1 inside the list at the top end: for the values 0 1 0 and c = 1, k
        // would be 2 but is held at 1, and the full step from t[1] lands on the last value, 0.
        const auto k = static_cast<std::size_t>(std::min(std::floor(c * (n - 1)), n - 2));
        out = t[k] + (c * (n - 1) - static_cast<double>(k)) * (t[k + 1] - t[k]);
      }
    } else if (type == "discrete") {
      // Splits the range into n equal parts. With the values 0 1, input 127 gives 0.996 and picks
      // the first, 128 gives 1.004 and picks the second; the cap catches c = 1, which would index
      // one past the end.
      out = t[static_cast<std::size_t>(std::min(std::floor(c * n), n - 1))];
    } else if (type == "linear") {
      out = slope * c + intercept;
    } else if (type == "gamma") {
      out = amplitude * std::pow(c, exponent) + offset;
    }
    // A gamma function with a negative exponent is infinite at c = 0, which clamps to an end of
    // the range; with an amplitude of 0 it is NaN, which clamp would let through to the cast.
    const double clamped = std::isnan(out) ? 0 : std::clamp(out, 0.0, 1.0);
    table[i] = static_cast<std::uint8_t>(std::floor(clamped * 255 + 0.5));
  }
  return table;
}

// Red, green, blue and alpha are 0 to 3. The letters must be capitals; anything else, a missing
// attribute included, selects alpha.
int channelSelector(std::string_view value) {
  const std::string v = trim(value);
  if (v == "R") return 0;
  if (v == "G") return 1;
  if (v == "B") return 2;
  return 3;
}

// Opaque black unless the primitive says otherwise. The result is not premultiplied: opacity
// changes the alpha byte and leaves the colour bytes as they are.
Argb floodColor(const Node& primitive, const FilterPlace& place, const Node* filter_node) {
  const std::vector<const Node*> chain = chain_to(primitive, place, filter_node);
  const Argb colour = colour_property(chain, "flood-color", 0xff000000u);
  const std::optional<std::string> opacity_text = inherited_value(chain, "flood-opacity");
  const double opacity = std::clamp(parseNumberOrPercent(opacity_text.value_or(""), 1.0), 0.0, 1.0);
  // Opacity multiplies the alpha the colour already has: 0.5 on an opaque colour gives 127.5,
  // rounded to 128.
  const auto alpha = static_cast<Argb>(std::lround(opacity * static_cast<double>(colour >> 24)));
  return (colour & 0x00ffffffu) | (alpha << 24);
}

// White when absent or unreadable. light_surface reads the three colour bytes and ignores the
// alpha.
Argb lightingColor(const Node& primitive, const FilterPlace& place, const Node* filter_node) {
  return colour_property(chain_to(primitive, place, filter_node), "lighting-color", 0xffffffffu);
}

// A vector of length 1 towards the light: elevation 90 gives (0, 0, 1), straight above, and both
// angles at 0 give (1, 0, 0). light_surface uses it without the user-to-pixel matrix.
std::array<double, 3> distantLightDirection(double azimuth_degrees, double elevation_degrees) {
  const double az = azimuth_degrees * M_PI / 180.0, el = elevation_degrees * M_PI / 180.0;
  return {std::cos(az) * std::cos(el), std::sin(az) * std::cos(el), std::sin(el)};
}

FilterProgram buildFilter(const Node& filter_node, const Rect& bbox, bool* unsupported, double viewport_width,
                          double viewport_height, const FilterPlace& place) {
  // Collected locally so that the caller may pass null; the caller's flag is raised when needed
  // but never cleared.
  bool unsupported_here = false;
  FilterProgram program;
  FilterBuild build;
  build.filter = &filter_node;
  build.place = &place;
  build.bbox = bbox;
  build.viewport_width = viewport_width;
  build.viewport_height = viewport_height;
  build.steps = &program.steps;

  // The two unit attributes default in opposite ways: an unknown filterUnits means bounding-box
  // units, an unknown primitiveUnits further down means user space.
  const bool bbox_units = trim_lower(filter_node.attr("filterUnits")) != "userspaceonuse";
  auto region_length = [&](std::string_view name, double fallback_percent, double viewport) {
    FilterLength length = filterLength(filter_node, name);
    // Absent lengths default to -10% and 120%. For a box 100 wide starting at 50 the region runs
    // from 40 to 160.
    if (!length.present) length = {fallback_percent, true, true};
    return region_value(length, bbox_units, viewport);
  };
  const double x = region_length("x", -10, viewport_width), y = region_length("y", -10, viewport_height);
  const double width = region_length("width", 120, viewport_width),
               height = region_length("height", 120, viewport_height);
  if (bbox_units) {
    const double w = bbox_width(bbox), h = bbox_height(bbox);
    const double left = bbox.x0 + x * w, top = bbox.y0 + y * h;
    build.region = {static_cast<float>(left), static_cast<float>(top), static_cast<float>(left + width * w),
                    static_cast<float>(top + height * h)};
  } else {
    build.region = {static_cast<float>(x), static_cast<float>(y), static_cast<float>(x + width),
                    static_cast<float>(y + height)};
  }
  program.region = build.region;
  build.primitive_bbox_units = trim_lower(filter_node.attr("primitiveUnits")) == "objectboundingbox";
  // Bounding-box units mean nothing on a box without width or height: the
  // element is not drawn.
  if (build.primitive_bbox_units && !(bbox_width(bbox) > 0 && bbox_height(bbox) > 0)) {
    // Returns with no steps; begin_filter_layer sees the error and sends the element's drawing to
    // a surface that is discarded.
    program.in_error = true;
    return program;
  }

  for (const Node* node : element_children(filter_node)) {
    const std::string name = lower_local(*node);
    // Other children, such as titles, are skipped before they can touch the previous result.
    if (name.rfind("fe", 0) != 0) continue;
    FilterStep step;
    // The default subregion reads `build.previous`, so it has to be worked out before this
    // primitive's result is recorded below.
    step.subregion = subregion_of(*node, default_subregion(*node, name, build), build);
    step.space = working_space(*node, filter_node);
    bool identity = false;
    buildFilterPrimitive(*node, name, step, build, &unsupported_here, &identity);
    // The index is the list's size before the push, so this must stay ahead of push_back.
    FilterResult result{static_cast<int>(program.steps.size()), step.subregion, step.space};
    // A disabled primitive without subregion attributes adds no step; later references go straight
    // to its input, in that input's colour space.
    if (identity && !has_subregion_attrs(*node)) {
      // Its input as it is: that already lies within the default subregion.
      result = {step.inputs[0].step, inputSubregion(node->attr("in"), build), step.inputs[0].space};
    } else if (step.kind != StepKind::none) {
      // A step of kind none is not added, which leaves the recorded index without a step of its
      // own. The error flag is set by then, so the program must not be run.
      program.steps.push_back(std::move(step));
    }
    const std::string result_name = node->attr("result");
    // A repeated name hides the earlier result from later primitives; steps already built hold
    // indices and are unaffected.
    if (!result_name.empty()) build.results[result_name] = result;
    build.previous = result;
    build.has_previous = true;
  }

  program.effect = read_shader_effect(filter_node, &unsupported_here);
  if (unsupported != nullptr && unsupported_here) *unsupported = true;
  if (!build.has_previous) {
    // A filter without primitives is an error unless a shader effect was read, in which case the
    // source graphic is the output.
    program.in_error = program.effect.mode == ShaderEffectMode::none;
    program.output = kSourceGraphic;
    return program;
  }
  program.in_error = build.error;
  program.output = build.previous.step;
  // Set when the last result is held in linear RGB; one tagged sRGB, such as a final feImage,
  // needs no conversion.
  program.convert_output = build.previous.space == FilterColorSpace::linear_rgb;
  return program;
}

}  // namespace svgscene::filters
