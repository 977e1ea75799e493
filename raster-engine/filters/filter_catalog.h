#pragma once

// The filter catalogue: every built-in filter with its id, label, category,
// command number and typed parameters, built once on first use and read-only
// afterwards (lookups may run on any thread). Filters and parameters are
// addressed by exact, case-sensitive ids and keys. Kernels read their
// arguments only through find_param / rounded_param, so a missing, NaN or
// infinite value never reaches a kernel and an out-of-range one is clamped.
// A parameter's range and default live in its row only; kernels never repeat
// them.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "raster-engine/document/mode.h"

namespace photodoc::filters {

enum class ParamKind : std::int32_t {
  Integer = 0,
  Real = 1,
  Choice = 2,  // the stored value is the 0-based index into choices
  Flag = 3,    // 0 or 1
  Kernel = 5,  // the 25 integers of FilterArgs::kernel, not in values
  Angle = 6,   // degrees
};

struct FilterParam {
  std::string key;
  std::string label;
  ParamKind kind = ParamKind::Integer;
  double min = 0;
  double max = 0;
  double def = 0;
  double step = 1;
  std::vector<std::string> choices;
  std::string unit;  // "px", "%", "°", "levels", "dpi" or empty
};

struct FilterPreset {
  std::string name;
  std::map<std::string, double> values;
};

struct FilterSpec {
  std::string id;        // lower-case words joined by "_"
  std::string label;     // menus, dialogs and history steps
  std::string category;  // "Blur", "Noise", "Stylize", "Pixelate", ...
  std::vector<FilterParam> params;  // dialog order
  bool has_preview = false;
  bool has_dialog = false;
  std::int32_t psCommand = 0;  // 4001..4350, what saved filter effects store
  std::string sksl_source;     // GPU preview program; empty (no GPU road here)
  bool gallery = false;
  std::vector<FilterPreset> presets;
};

// The arguments of one filter run; a plain value owned by the caller.
struct FilterArgs {
  std::map<std::string, double> values;    // numbers, choice indices, flags, angles
  std::int32_t kernel[25] = {};            // the Custom filter's 5 x 5 weights, row-major
  std::vector<std::uint8_t> background;    // one byte per colour channel; empty when absent
  std::vector<std::uint8_t> foreground;
  std::map<std::string, std::string> strings;
};

// The whole catalogue in listing order (91 filters), built on first use and
// kept until exit; never fails. Should the build run out of memory, this
// call answers an empty list and the next one builds again.
const std::vector<FilterSpec>& effect_catalog();

// The entry with exactly this id (case-sensitive, no trimming), or null.
const FilterSpec* find_filter(const std::string& id);
// The entry with this command number, or null; how saved filter effects
// name their filter.
const FilterSpec* find_filter_by_command(std::int32_t command);
// The Filter Gallery's filters in catalogue order.
const std::vector<const FilterSpec*>& gallery_filters();

// The Custom filter's built-in 5 x 5 kernel, row-major: a centre 5 with -1
// above, below, left and right of it.
const std::int32_t* default_kernel();

// Every parameter's default in values (the kernel kind excepted), and for
// Custom the default kernel; colours and strings empty.
FilterArgs default_args(const FilterSpec& spec);

// The value of one numeric argument as a kernel must use it. A declared
// parameter gives its default when the argument is absent or not finite,
// else the argument clamped to min..max (min tested last). An undeclared key
// gives the argument when present and finite, else 0.
double find_param(const FilterSpec& spec, const FilterArgs& args, const std::string& key);

// find_param rounded half away from zero: how an integer, choice or flag
// parameter reaches its kernel, inside the row's range.
int rounded_param(const FilterSpec& spec, const FilterArgs& args, const std::string& key);

// find_param rounded half away from zero and clamped to lo..hi (lo tested
// first); def when the value is not finite. For the keys no row declares
// (hidden arguments the driver or a dialog adds), whose bounds only the
// kernel knows.
int int_arg(const FilterSpec& spec, const FilterArgs& args, const char* key, int lo, int hi, int def);

// False for Bitmap and Indexed documents, which filters refuse.
bool mode_supports_filters(Mode mode);

// Whether the filter can run at all: a known id whose kernel is built. A
// filter without one is refused by every road, so nothing should offer it.
bool has_kernel(const std::string& id);

// The Last Filter menu text: "Apply " and the label of a known id, else
// "Last Filter".
std::string last_filter_label(const std::string* id);

// The rows in listing order, with the Filter Gallery marks and presets;
// throws only when memory runs out.
std::vector<FilterSpec> build_catalogue();

// The dialog records of the retouch commands that are no catalogue
// filters: "frequency_separation" and "seamless_clone"; null otherwise.
const FilterSpec* retouch_command_spec(const std::string& id);

// Construction of catalogue rows.
FilterSpec make_spec(std::string id, std::string label, std::string category, std::int32_t command,
                     std::vector<FilterParam> params);
FilterParam int_param(std::string key, std::string label, std::string unit, double min, double max, double def);
FilterParam real_param(std::string key, std::string label, std::string unit, double min, double max, double def);
FilterParam angle_param(std::string key, std::string label, double min, double max, double def);
FilterParam choice_param(std::string key, std::string label, std::vector<std::string> choices, double def);
FilterParam flag_param(std::string key, std::string label, double def);

}  // namespace photodoc::filters
