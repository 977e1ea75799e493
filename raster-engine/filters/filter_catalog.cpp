#include "raster-engine/filters/filter_catalog.h"

#include <cmath>
#include <utility>

namespace photodoc::filters {

FilterSpec make_spec(std::string id, std::string label, std::string category, std::int32_t command,
                     std::vector<FilterParam> params) {
  FilterSpec spec;
  spec.id = std::move(id);
  spec.label = std::move(label);
  spec.category = std::move(category);
  spec.has_preview = spec.has_dialog = !params.empty();
  spec.params = std::move(params);
  spec.psCommand = command;
  return spec;
}

namespace {

FilterParam param(std::string key, std::string label, ParamKind kind, double min, double max, double def,
                  double step, std::string unit) {
  FilterParam p;
  p.key = std::move(key);
  p.label = std::move(label);
  p.kind = kind;
  p.min = min;
  p.max = max;
  p.def = def;
  p.step = step;
  p.unit = std::move(unit);
  return p;
}

}  // namespace

FilterParam int_param(std::string key, std::string label, std::string unit, double min, double max, double def) {
  return param(std::move(key), std::move(label), ParamKind::Integer, min, max, def, 1, std::move(unit));
}

FilterParam real_param(std::string key, std::string label, std::string unit, double min, double max, double def) {
  return param(std::move(key), std::move(label), ParamKind::Real, min, max, def, 0.1, std::move(unit));
}

FilterParam angle_param(std::string key, std::string label, double min, double max, double def) {
  return param(std::move(key), std::move(label), ParamKind::Angle, min, max, def, 1, "°");
}

FilterParam choice_param(std::string key, std::string label, std::vector<std::string> choices, double def) {
  const double last = static_cast<double>(choices.size()) - 1;
  FilterParam p = param(std::move(key), std::move(label), ParamKind::Choice, 0, last, def, 1, "");
  p.choices = std::move(choices);
  return p;
}

FilterParam flag_param(std::string key, std::string label, double def) {
  return param(std::move(key), std::move(label), ParamKind::Flag, 0, 1, def, 1, "");
}

namespace {

// The diffusion texts shared by Dither and Palettize; index 0 differs.
std::vector<std::string> dither_choices(const char* first) {
  return {first,     "Bayer 2×2", "Bayer 4×4", "Bayer 8×8", "Blue Noise", "Floyd–Steinberg", "Atkinson",
          "Jarvis–Judice–Ninke", "Stucki", "Burkes", "Sierra", "Sierra Two-Row", "Sierra Lite"};
}

// Rows in listing order.
std::vector<FilterSpec> build_catalogue() {
  std::vector<FilterSpec> c;
  c.push_back(make_spec("add_noise", "Add Noise", "Noise", 4016,
                        {real_param("amount", "Amount", "%", 0.1, 400, 12.5),
                         choice_param("distribution", "Distribution", {"Uniform", "Gaussian"}, 0),
                         flag_param("monochromatic", "Monochromatic", 0)}));
  c.push_back(make_spec("diffuse", "Diffuse", "Stylize", 4015,
                        {choice_param("mode", "Mode", {"Normal", "Darken Only", "Lighten Only", "Anisotropic"}, 0)}));
  c.push_back(make_spec("facet", "Facet", "Pixelate", 4013, {}));
  c.push_back(make_spec("dither", "Dither", "Pixelate", 4102,
                        {choice_param("method", "Method", dither_choices("Threshold"), 5),
                         int_param("levels", "Levels", "", 2, 256, 2),
                         choice_param("output", "Output", {"Color", "Monochrome"}, 0),
                         int_param("amount", "Amount", "%", 0, 100, 100),
                         flag_param("serpentine", "Serpentine", 1)}));
  c.push_back(make_spec("palettize", "Palettize", "Pixelate", 4103,
                        {choice_param("palette", "Palette", {"Adaptive", "Uniform", "Web", "Grayscale"}, 0),
                         int_param("colors", "Colors", "", 2, 256, 16),
                         choice_param("method", "Method", {"Median Cut", "Wu", "Octree", "Exact"}, 1),
                         choice_param("dither", "Dither", dither_choices("None"), 5),
                         int_param("amount", "Amount", "%", 0, 100, 100),
                         flag_param("serpentine", "Serpentine", 1)}));
  return c;
}

}  // namespace

const std::vector<FilterSpec>& effect_catalog() {
  static const std::vector<FilterSpec> catalogue = build_catalogue();
  return catalogue;
}

const FilterSpec* find_filter(const std::string& id) {
  for (const FilterSpec& spec : effect_catalog()) {
    if (spec.id == id) return &spec;
  }
  return nullptr;
}

double find_param(const FilterSpec& spec, const FilterArgs& args, const std::string& key) {
  const FilterParam* declared = nullptr;
  for (const FilterParam& p : spec.params) {
    if (p.key == key) {
      declared = &p;
      break;
    }
  }
  const auto it = args.values.find(key);
  const bool present = it != args.values.end() && std::isfinite(it->second);
  if (declared == nullptr) return present ? it->second : 0.0;
  if (!present) return declared->def;
  double v = it->second;
  if (v > declared->max) v = declared->max;
  if (v < declared->min) v = declared->min;
  return v;
}

int int_arg(const FilterSpec& spec, const FilterArgs& args, const char* key, int lo, int hi, int def) {
  const double v = find_param(spec, args, key);
  if (!std::isfinite(v)) return def;
  const double r = std::round(v);
  if (r < lo) return lo;
  if (r > hi) return hi;
  return static_cast<int>(r);
}

}  // namespace photodoc::filters
