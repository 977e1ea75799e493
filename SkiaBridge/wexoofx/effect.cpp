/*
 * Works on the parameter, curve and effect records that the host keeps for plug-ins. The type
 * table turns an OpenFX type name into a value kind and a component count, which formatting then
 * uses to choose between a parameter's texts, ints and reals. Spatial parameters are classified by
 * axis first, and the view conversion shifts or scales their reals from that answer. Plug-in
 * scopes keep a stack per thread plus one current name shared by the threads, both changed under
 * the message lock.
 */
#include "SkiaBridge/wexoofx/effect.h"

#include <algorithm>
#include <cmath>

#include "platform/numbers.h"

namespace wexoofx {

RenderView current_view;
std::mutex message_mutex;
std::string current_plugin;

// Looks the name up by exact text. A name outside the table gives the default shape, kind none
// with count 0, so callers must cope with a count of zero.
ParamValueShape param_value_shape(std::string_view type) {
  struct Row {
    std::string_view type;
    ParamValueKind kind;
    int count;
  };
  static constexpr Row rows[] = {
      {"OfxParamTypeDouble", ParamValueKind::real, 1},     {"OfxParamTypeDouble2D", ParamValueKind::real, 2},
      {"OfxParamTypeDouble3D", ParamValueKind::real, 3},   {"OfxParamTypeRGB", ParamValueKind::real, 3},
      {"OfxParamTypeRGBA", ParamValueKind::real, 4},       {"OfxParamTypeInteger", ParamValueKind::integer, 1},
      {"OfxParamTypeInteger2D", ParamValueKind::integer, 2}, {"OfxParamTypeInteger3D", ParamValueKind::integer, 3},
      {"OfxParamTypeBoolean", ParamValueKind::integer, 1}, {"OfxParamTypeChoice", ParamValueKind::integer, 1},
      {"OfxParamTypeString", ParamValueKind::text, 1},     {"OfxParamTypeCustom", ParamValueKind::text, 1},
      {"OfxParamTypeStrChoice", ParamValueKind::text, 1},
  };
  for (const Row& row : rows)
    if (row.type == type) return {row.kind, row.count};
  return {};
}

void destroy_effect(Effect* effect) { delete effect; }

// Both ends are tested before the cast, because converting a double outside int's range is
// undefined. 2.5 gives 3, -2.5 gives -3, and 3e9 gives 2147483647.
int round_to_int(double value) {
  if (std::isnan(value)) return 0;
  double rounded = std::round(value);
  if (rounded >= 2147483647.0) return 2147483647;
  if (rounded <= -2147483648.0) return -2147483647 - 1;
  return static_cast<int>(rounded);
}

// An exact match on x overwrites that point's y, which keeps each x unique. Otherwise the point is
// appended, sorted into place and searched for again, as sorting moves it: adding (0.5, 0.7) to
// (0, 0), (1, 1) returns 1.
int add_control_point(Curve& curve, double x, double y) {
  for (size_t i = 0; i < curve.size(); ++i)
    if (curve[i].first == x) {
      curve[i].second = y;
      return static_cast<int>(i);
    }
  curve.emplace_back(x, y);
  std::stable_sort(curve.begin(), curve.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (size_t i = 0; i < curve.size(); ++i)
    if (curve[i].first == x) return static_cast<int>(i);
  return 0;
}

// The enum list is searched to its end before the option list, so the index counts within
// whichever list matched. Empty text gives -1 even if a list holds an empty entry.
int choice_index(const Param& param, std::string_view text) {
  if (text.empty()) return -1;
  for (const char* list : {"OfxParamPropChoiceEnum", "OfxParamPropChoiceOption"}) {
    auto found = param.props.strings.find(std::string_view(list));
    if (found == param.props.strings.end()) continue;
    for (size_t i = 0; i < found->second.size(); ++i)
      if (found->second[i] == text) return static_cast<int>(i);
  }
  return -1;
}

// A list that is present but has no entries counts as no list.
bool has_choice_list(const Param& param) {
  for (const char* list : {"OfxParamPropChoiceEnum", "OfxParamPropChoiceOption"}) {
    auto found = param.props.strings.find(std::string_view(list));
    if (found != param.props.strings.end() && !found->second.empty()) return true;
  }
  return false;
}

bool same_texts(const std::vector<std::string>& a, const std::vector<std::string>& b) { return a == b; }

// Parameters of other types, and doubles with an unlisted kind, come back with all four flags
// false, which the view conversion takes as nothing to do.
SpatialAxes spatial_axes(const Param& param) {
  SpatialAxes axes;
  if (param.type != "OfxParamTypeDouble" && param.type != "OfxParamTypeDouble2D") return axes;
  const std::string kind = first_string(param.props, "OfxParamPropDoubleType");
  if (kind == "OfxParamDoubleTypeXY") axes.x_size = axes.y_size = true;
  else if (kind == "OfxParamDoubleTypeXAbsolute") axes.x_position = true;
  else if (kind == "OfxParamDoubleTypeYAbsolute") axes.y_position = true;
  else if (kind == "OfxParamDoubleTypeXYAbsolute") axes.x_position = axes.y_position = true;
  else if (kind == "OfxParamDoubleTypeX") axes.x_size = true;
  else if (kind == "OfxParamDoubleTypeY") axes.y_size = true;
  return axes;
}

// Positions lose the origin and are then divided by the scale, while sizes are just divided. With
// origin_x 100 and scale 2, an x position of 300 becomes 100 and a width of 40 becomes 20. It
// rewrites the reals in place, so a second call would convert them twice.
void to_view_space(Param& param, const RenderView& view) {
  if (view.origin_x == 0 && view.origin_y == 0 && view.scale == 1) return;
  SpatialAxes axes = spatial_axes(param);
  if (!axes.x_position && !axes.y_position && !axes.x_size && !axes.y_size) return;
  // A scale of zero or below counts as 1, so the divisions stay defined.
  const double s = view.scale > 0 ? view.scale : 1;
  auto& v = param.reals;
  if (param.type == "OfxParamTypeDouble2D") {
    if (v.size() < 2) return;
    if (axes.x_position) v[0] = (v[0] - view.origin_x) / s;
    if (axes.y_position) v[1] = (v[1] - view.origin_y) / s;
    if (axes.x_size) v[0] /= s;
    if (axes.y_size) v[1] /= s;
    return;
  }
  // A plain double has one component, so a y position sits in v[0] too but takes the y origin.
  if (v.empty()) return;
  if (axes.x_position) v[0] = (v[0] - view.origin_x) / s;
  if (axes.y_position) v[0] = (v[0] - view.origin_y) / s;
  if (axes.x_size || axes.y_size) v[0] /= s;
}

std::string format_param_value(const Param& param) {
  ParamValueShape shape = param_value_shape(param.type);
  if (shape.kind == ParamValueKind::text)
    return param.texts.empty() ? std::string() : "\u201C" + param.texts[0] + "\u201D";
  std::string text;
  // At least one number is printed, so an unknown type with count 0 still shows its first real.
  // Components missing from the vectors print as 0.
  for (int i = 0; i < std::max(1, shape.count); ++i) {
    if (i) text += ", ";
    size_t at = static_cast<size_t>(i);
    if (shape.kind == ParamValueKind::integer)
      text += std::to_string(at < param.ints.size() ? param.ints[at] : 0);
    else
      text += platform::format_general(at < param.reals.size() ? param.reals[at] : 0.0);
  }
  return text;
}

// The type and name entries are left out for an empty name; the reason, time and scale pair are
// written either way.
std::unique_ptr<PropertySet> change_args(const std::string& name) {
  auto args = std::make_unique<PropertySet>("inArgs");
  if (!name.empty()) {
    put_string(*args, "OfxPropType", 0, "OfxTypeParameter");
    put_string(*args, "OfxPropName", 0, name);
  }
  put_string(*args, "OfxPropChangeReason", 0, "OfxChangeUserEdited");
  put_double(*args, "OfxPropTime", 0, 0.0);
  put_double(*args, "OfxImageEffectPropRenderScale", 0, 1.0);
  put_double(*args, "OfxImageEffectPropRenderScale", 1, 1.0);
  return args;
}

int first_int(const Param& param, std::string_view name, int fallback) {
  auto found = param.props.ints.find(name);
  return found == param.props.ints.end() || found->second.empty() ? fallback : found->second[0];
}

// The first key is tried in both forms before the second, so ints under `name` win over doubles
// under `alternative`. An empty list counts as absent.
std::vector<double> numbers_of(const Param& param, std::string_view name, std::string_view alternative) {
  for (std::string_view key : {name, alternative}) {
    if (auto d = param.props.doubles.find(key); d != param.props.doubles.end() && !d->second.empty())
      return d->second;
    if (auto i = param.props.ints.find(key); i != param.props.ints.end() && !i->second.empty())
      return std::vector<double>(i->second.begin(), i->second.end());
  }
  return {};
}

namespace {

// Trivially destructible, so it can still be read once the thread's stack is
// gone: the unload at exit runs after the main thread's own objects end.
thread_local bool scope_stack_ended = false;

// Its destructor runs at thread exit and raises the flag, so later calls know the vector is gone.
struct ScopeStack {
  std::vector<std::string> ids;
  ~ScopeStack() { scope_stack_ended = true; }
};

}  // namespace

std::vector<std::string>& plugin_scope_stack() {
  // Must come before the thread_local below is touched, since using that object after its
  // destructor has run is undefined.
  if (scope_stack_ended) {
    // Only the exiting thread gets here; it never ends.
    static auto* after_exit = new std::vector<std::string>();
    return *after_exit;
  }
  thread_local ScopeStack stack;
  return stack.ids;
}

// trace_ is built before the lock is taken. The outer plug-in's name is saved so that the
// destructor can put it back.
PluginScope::PluginScope(const std::string& plugin_id) : trace_(plugin_id) {
  std::lock_guard lock(message_mutex);
  plugin_scope_stack().push_back(plugin_id);
  previous_ = current_plugin;
  current_plugin = plugin_id;
}

// The lock is released at the end of the body, before trace_ is destroyed, so the trace scope ends
// without it.
PluginScope::~PluginScope() {
  std::lock_guard lock(message_mutex);
  if (!plugin_scope_stack().empty()) plugin_scope_stack().pop_back();
  current_plugin = previous_;
}

}  // namespace wexoofx
