/*
 * Builds filter descriptions and reads filter arguments against them. The catalogue is held
 * through built_once; lookups scan it in order and return a pointer into it, or null. default_args
 * fills a fresh set of arguments from a spec, and find_param reads one back with default and range
 * applied, which the two integer readers then round.
 */
#include "raster-engine/filters/filter_catalog.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <utility>

#include "raster-engine/filters/built_once.h"
#include "raster-engine/filters/fast_kernel_table.h"

namespace photodoc::filters {

FilterSpec make_spec(std::string id, std::string label, std::string category, std::int32_t command,
                     std::vector<FilterParam> params) {
  FilterSpec spec;
  spec.id = std::move(id);
  spec.label = std::move(label);
  spec.category = std::move(category);
  // A filter with no parameters gets neither dialog nor preview. This has to be read before params
  // is moved from on the next line.
  spec.has_preview = spec.has_dialog = !params.empty();
  spec.params = std::move(params);
  spec.psCommand = command;
  return spec;
}

// Searches its own two specs, not the catalogue. They are static, so the returned pointer stays
// valid; an unknown id gives null.
const FilterSpec* retouch_command_spec(const std::string& id) {
  static const FilterSpec specs[] = {
      [] {
        FilterSpec s = make_spec("frequency_separation", "Frequency Separation", "Retouch", 0,
                                 {real_param("radius", "Radius", "px", 1, 30, 8),
                                  choice_param("method", "Method", {"Gaussian", "Median"}, 0)});
        // Undoes the preview that make_spec turned on because there are parameters; the dialog
        // stays.
        s.has_preview = false;
        return s;
      }(),
      [] {
        FilterSpec s = make_spec("seamless_clone", "Seamless Clone", "Retouch", 0,
                                 {choice_param("mode", "Transfer", {"Normal", "Mixed", "Monochrome"}, 0)});
        s.has_preview = false;
        return s;
      }(),
  };
  for (const FilterSpec& spec : specs) {
    if (spec.id == id) return &spec;
  }
  return nullptr;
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
  // Taken before choices is moved from. The value is an index, so three choices give the range 0
  // to 2.
  const double last = static_cast<double>(choices.size()) - 1;
  FilterParam p = param(std::move(key), std::move(label), ParamKind::Choice, 0, last, def, 1, "");
  p.choices = std::move(choices);
  return p;
}

FilterParam flag_param(std::string key, std::string label, double def) {
  return param(std::move(key), std::move(label), ParamKind::Flag, 0, 1, def, 1, "");
}

namespace {

// gallery points into specs, so specs must not be resized once gallery is filled, and a copy's
// pointers would still lead to the source's entries.
struct Catalogue {
  std::vector<FilterSpec> specs;
  std::vector<const FilterSpec*> gallery;
};

const Catalogue& catalogue() {
  static const Catalogue none;
  return built_once(
      [] {
        Catalogue c;
        c.specs = build_catalogue();
        for (const FilterSpec& spec : c.specs) {
          if (spec.gallery) c.gallery.push_back(&spec);
        }
        return c;  // moving the vector keeps the entries where the pointers see them
      },
      none);
}

// clang-format off
constexpr std::int32_t kDefaultKernel[25] = {
    0, 0,  0, 0, 0,
    0, 0, -1, 0, 0,
    0, -1, 5, -1, 0,
    0, 0, -1, 0, 0,
    0, 0,  0, 0, 0,
};
// clang-format on

}  // namespace

const std::vector<FilterSpec>& effect_catalog() { return catalogue().specs; }

const FilterSpec* find_filter(const std::string& id) {
  for (const FilterSpec& spec : effect_catalog()) {
    if (spec.id == id) return &spec;
  }
  return nullptr;
}

const FilterSpec* find_filter_by_command(std::int32_t command) {
  for (const FilterSpec& spec : effect_catalog()) {
    if (spec.psCommand == command) return &spec;
  }
  return nullptr;
}

const std::vector<const FilterSpec*>& gallery_filters() { return catalogue().gallery; }

const std::int32_t* default_kernel() { return kDefaultKernel; }

FilterArgs default_args(const FilterSpec& spec) {
  FilterArgs args;
  for (const FilterParam& p : spec.params) {
    // A parameter skipped here gets no entry in values, so find_param later falls back to its
    // declared def.
    if (p.kind != ParamKind::Kernel && static_cast<std::int32_t>(p.kind) != 4) args.values[p.key] = p.def;
  }
  if (spec.psCommand == 4001) std::copy(std::begin(kDefaultKernel), std::end(kDefaultKernel), args.kernel);
  return args;
}

// Clears bit 1 and asks whether another bit is left: 0 and 2 give false, while 3 leaves 1 and
// gives true.
bool mode_supports_filters(Mode mode) { return (static_cast<std::uint8_t>(mode) & ~std::uint8_t{2}) != 0; }

// Needs both a catalogue entry and an 8-bit handler; a row in the kernel table alone is not
// enough.
bool has_kernel(const std::string& id) { return find_filter(id) != nullptr && fast::has_8bit_kernel(id); }

std::string last_filter_label(const std::string* id) {
  const FilterSpec* spec = id != nullptr && !id->empty() ? find_filter(*id) : nullptr;
  return spec != nullptr ? "Apply " + spec->label : "Last Filter";
}

// A declared key gives its argument held to min..max, or def, unclamped, when the argument is
// missing, NaN or infinite. An undeclared key gives its finite argument unclamped, else 0. The min
// test comes last, so min wins if the range is inverted: a choice with no entries has max -1 and
// min 0, and a stored 0 goes to -1 and back to 0.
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

// Halves round away from zero, so 2.5 gives 3 and -2.5 gives -3. The clamp comes before the cast
// because casting a double outside int's range is undefined; 1e12 under an undeclared key becomes
// 2147483647.
int rounded_param(const FilterSpec& spec, const FilterArgs& args, const std::string& key) {
  // An undeclared key gives its argument as it is; held in int all the same.
  constexpr double kLo = std::numeric_limits<int>::min();
  constexpr double kHi = std::numeric_limits<int>::max();
  return static_cast<int>(std::clamp(std::round(find_param(spec, args, key)), kLo, kHi));
}

// lo..hi applies on top of the declared range, and comparing before the cast keeps the cast within
// int. def serves only a non-finite value: find_param already answers a missing key with the
// declared default or 0, so an absent, undeclared key with lo 1 gives 1, not def.
int int_arg(const FilterSpec& spec, const FilterArgs& args, const char* key, int lo, int hi, int def) {
  const double v = find_param(spec, args, key);
  if (!std::isfinite(v)) return def;
  const double r = std::round(v);
  if (r < lo) return lo;
  if (r > hi) return hi;
  return static_cast<int>(r);
}

}  // namespace photodoc::filters
