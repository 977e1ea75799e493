#pragma once

// The records the host hands plug-ins as OpenFX handles: effects (in-context
// descriptors and instances), their parameter sets and parameters with
// current values, and their clips; with the small operations the suites, the
// scan, instance set-up and the parameter listing share, and the plug-in
// scope that tells host callbacks which plug-in they work for.

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "SkiaBridge/wexoofx/openfx/ofxImageEffect.h"
#include "SkiaBridge/wexoofx/property_set.h"

namespace wexoofx {

enum class ParamValueKind { none, real, integer, text };

struct ParamValueShape {
  ParamValueKind kind = ParamValueKind::none;
  int count = 0;
};

// Nearest int, halves away from zero; NaN gives 0 and the ends saturate.
int round_to_int(double value);

// The value kind and component count of an OpenFX parameter type.
ParamValueShape param_value_shape(std::string_view type);

using Curve = std::vector<std::pair<double, double>>;

struct Param {
  std::string name;
  std::string type;
  PropertySet props{"props"};
  // One entry per component; a real and its rounded int move together.
  std::vector<double> reals;
  std::vector<int> ints;
  std::vector<std::string> texts;
  // Parametric curves, points in ascending x, no two with one x.
  std::vector<Curve> curves;

  OfxParamHandle handle() { return reinterpret_cast<OfxParamHandle>(this); }
  static Param* from(OfxParamHandle handle) { return reinterpret_cast<Param*>(handle); }
};

struct ParamSet {
  std::vector<std::unique_ptr<Param>> params;
  PropertySet props{"paramSet"};

  OfxParamSetHandle handle() { return reinterpret_cast<OfxParamSetHandle>(this); }
  static ParamSet* from(OfxParamSetHandle handle) { return reinterpret_cast<ParamSet*>(handle); }
};

// The clip handle and its property-set handle are one address (props first).
struct Clip {
  PropertySet props{"clip"};
  PropertySet image{"image"};
  std::vector<float> pixels;
  int width = 0;
  int height = 0;
  bool has_image = false;

  OfxImageClipHandle handle() { return reinterpret_cast<OfxImageClipHandle>(this); }
  static Clip* from(OfxImageClipHandle handle) { return reinterpret_cast<Clip*>(handle); }
};

// The effect handle and its property-set handle are one address (props first).
struct Effect {
  PropertySet props{"effect"};
  ParamSet param_set;
  std::map<std::string, std::unique_ptr<Clip>, std::less<>> clips;

  OfxImageEffectHandle handle() { return reinterpret_cast<OfxImageEffectHandle>(this); }
  static Effect* from(OfxImageEffectHandle handle) { return reinterpret_cast<Effect*>(handle); }
};

void destroy_effect(Effect* effect);

struct SpatialAxes {
  bool x_position = false;
  bool y_position = false;
  bool x_size = false;
  bool y_size = false;
};

// Where a rendered buffer lies in the frame: full size in full-resolution
// pixels, bottom-left origin (y up), full-resolution pixels per buffer pixel.
struct RenderView {
  double full_width = 0;
  double full_height = 0;
  double origin_x = 0;
  double origin_y = 0;
  double scale = 1;
};

// The view in force while a render runs; full size otherwise.
extern RenderView current_view;

// Puts (x, y) into the curve and returns its index after insertion.
int add_control_point(Curve& curve, double x, double y);
// Index of `text` in the enum list, else the option list; -1 when absent.
int choice_index(const Param& param, std::string_view text);
bool has_choice_list(const Param& param);
bool same_texts(const std::vector<std::string>& a, const std::vector<std::string>& b);
SpatialAxes spatial_axes(const Param& param);
// Converts the current reals from full-image coordinates into the view's.
void to_view_space(Param& param, const RenderView& view);
// One line of text for log and trace lines.
std::string format_param_value(const Param& param);
// In-arguments of the instance-changed actions; an empty name for Begin/End.
std::unique_ptr<PropertySet> change_args(const std::string& name);
int first_int(const Param& param, std::string_view name, int fallback);
// The double values of `name`, else its ints, else the same for
// `alternative`; empty when none.
std::vector<double> numbers_of(const Param& param, std::string_view name, std::string_view alternative);

// Plain lock over current_plugin and the message store; never held while a
// plug-in runs.
extern std::mutex message_mutex;
extern std::string current_plugin;
// The calling thread's open scopes, innermost last.
std::vector<std::string>& plugin_scope_stack();

// Host work done for one plug-in; scopes nest per thread.
class PluginScope {
 public:
  explicit PluginScope(const std::string& plugin_id);
  ~PluginScope();
  PluginScope(const PluginScope&) = delete;
  PluginScope& operator=(const PluginScope&) = delete;

 private:
  std::string previous_;
  TracePluginScope trace_;
};

}  // namespace wexoofx
