#include "SkiaBridge/wexoofx/parameter_suite.h"

#include <cmath>
#include <cstdarg>

#include "SkiaBridge/wexoofx/trace.h"
#include "platform/numbers.h"

namespace wexoofx {

namespace {

void get_values(Param* param, va_list args) {
  ParamValueShape shape = param_value_shape(param->type);
  for (int i = 0; i < shape.count; ++i) {
    size_t at = static_cast<size_t>(i);
    switch (shape.kind) {
      case ParamValueKind::real:
        if (double* out = va_arg(args, double*)) *out = at < param->reals.size() ? param->reals[at] : 0.0;
        break;
      case ParamValueKind::integer:
        if (int* out = va_arg(args, int*)) *out = at < param->ints.size() ? param->ints[at] : 0;
        break;
      case ParamValueKind::text:
        if (const char** out = va_arg(args, const char**)) *out = at < param->texts.size() ? param->texts[at].c_str() : "";
        break;
      case ParamValueKind::none:
        return;
    }
  }
}

OfxStatus param_define(OfxParamSetHandle set, const char* type, const char* name, OfxPropertySetHandle* props) {
  if (!set || !type || !name) return kOfxStatErrBadHandle;
  auto param = std::make_unique<Param>();
  param->name = name;
  param->type = type;
  param->props.label = "param";
  put_string(param->props, "OfxParamPropType", 0, type);
  put_string(param->props, "OfxPropName", 0, name);
  if (trace_enabled) trace(std::string("param define ") + name + " (" + type + ")");
  if (props) *props = param->props.handle();
  ParamSet::from(set)->params.push_back(std::move(param));
  return kOfxStatOK;
}

OfxStatus param_get_handle(OfxParamSetHandle set, const char* name, OfxParamHandle* out, OfxPropertySetHandle* props) {
  if (!set || !name) return kOfxStatErrBadHandle;
  for (auto& param : ParamSet::from(set)->params)
    if (param->name == name) {
      if (out) *out = param->handle();
      if (props) *props = param->props.handle();
      return kOfxStatOK;
    }
  if (trace_enabled) {
    trace(std::string("param MISS  paramGetHandle('") + name + "') → ErrUnknown — no such parameter in this set");
    note_missing_feature("param lookup missed");
  }
  return kOfxStatErrUnknown;
}

OfxStatus param_set_get_property_set(OfxParamSetHandle set, OfxPropertySetHandle* out) {
  if (!set || !out) return kOfxStatErrBadHandle;
  *out = ParamSet::from(set)->props.handle();
  return kOfxStatOK;
}

OfxStatus param_get_property_set(OfxParamHandle param, OfxPropertySetHandle* out) {
  if (!param || !out) return kOfxStatErrBadHandle;
  *out = Param::from(param)->props.handle();
  return kOfxStatOK;
}

// Reads the current values into the pointer arguments and traces them.
OfxStatus read_values(OfxParamHandle handle, const std::string& verb, va_list args) {
  if (!handle) return kOfxStatErrBadHandle;
  Param* param = Param::from(handle);
  get_values(param, args);
  if (trace_enabled) trace(verb + param->name + " = " + format_param_value(*param));
  return kOfxStatOK;
}

OfxStatus param_get_value(OfxParamHandle handle, ...) {
  va_list args;
  va_start(args, handle);
  OfxStatus status = read_values(handle, "param get    ", args);
  va_end(args);
  return status;
}

OfxStatus param_get_value_at_time(OfxParamHandle handle, OfxTime time, ...) {
  va_list args;
  va_start(args, time);
  OfxStatus status = read_values(handle, "param get@" + platform::format_general(time) + " ", args);
  va_end(args);
  return status;
}

OfxStatus param_get_derivative(OfxParamHandle handle, OfxTime time, ...) {
  if (!handle) return kOfxStatErrBadHandle;
  ParamValueShape shape = param_value_shape(Param::from(handle)->type);
  va_list args;
  va_start(args, time);
  for (int i = 0; i < shape.count; ++i) {
    if (shape.kind == ParamValueKind::real) {
      if (double* out = va_arg(args, double*)) *out = 0.0;
    } else if (shape.kind == ParamValueKind::integer) {
      if (int* out = va_arg(args, int*)) *out = 0;
    }
  }
  va_end(args);
  return kOfxStatOK;
}

OfxStatus param_get_integral(OfxParamHandle handle, OfxTime, OfxTime, ...) {
  report_unsupported("paramGetIntegral", Param::from(handle), kOfxStatErrUnsupported);
  return kOfxStatErrUnsupported;
}

OfxStatus param_set_value(OfxParamHandle handle, ...) {
  if (!handle) return kOfxStatErrBadHandle;
  Param* param = Param::from(handle);
  ParamValueShape shape = param_value_shape(param->type);
  size_t count = static_cast<size_t>(shape.count);
  if (param->reals.size() < count) param->reals.resize(count);
  if (param->ints.size() < count) param->ints.resize(count);
  if (param->texts.size() < count) param->texts.resize(count);
  va_list args;
  va_start(args, handle);
  for (size_t i = 0; i < count; ++i) {
    if (shape.kind == ParamValueKind::real) {
      double v = va_arg(args, double);
      param->reals[i] = v;
      param->ints[i] = round_to_int(v);
    } else if (shape.kind == ParamValueKind::integer) {
      int v = va_arg(args, int);
      param->ints[i] = v;
      param->reals[i] = v;
    } else if (shape.kind == ParamValueKind::text) {
      const char* v = va_arg(args, const char*);
      param->texts[i] = v ? v : "";
    }
  }
  va_end(args);
  return kOfxStatOK;
}

OfxStatus param_set_value_at_time(OfxParamHandle handle, OfxTime, ...) {
  report_unsupported("paramSetValueAtTime", Param::from(handle), kOfxStatErrUnsupported);
  return kOfxStatErrUnsupported;
}

OfxStatus param_get_num_keys(OfxParamHandle, unsigned int* count) {
  if (count) *count = 0;
  return kOfxStatOK;
}

OfxStatus param_get_key_time(OfxParamHandle handle, unsigned int, OfxTime* time) {
  if (time) *time = 0.0;
  report_unsupported("paramGetKeyTime", Param::from(handle), kOfxStatErrUnknown);
  return kOfxStatErrUnknown;
}

OfxStatus param_get_key_index(OfxParamHandle handle, OfxTime, int, int* index) {
  if (index) *index = -1;
  report_unsupported("paramGetKeyIndex", Param::from(handle), kOfxStatErrUnknown);
  return kOfxStatErrUnknown;
}

OfxStatus param_delete_key(OfxParamHandle, OfxTime) { return kOfxStatOK; }
OfxStatus param_delete_all_keys(OfxParamHandle) { return kOfxStatOK; }

OfxStatus param_copy(OfxParamHandle to, OfxParamHandle, OfxTime, const OfxRangeD*) {
  report_unsupported("paramCopy", Param::from(to), kOfxStatErrUnsupported);
  return kOfxStatErrUnsupported;
}

OfxStatus param_edit_begin(OfxParamSetHandle, const char*) { return kOfxStatOK; }
OfxStatus param_edit_end(OfxParamSetHandle) { return kOfxStatOK; }

// Common checks of the parametric entries; on success the curve exists.
OfxStatus parametric_curve(OfxParamHandle handle, int index, Curve** curve) {
  if (!handle) return kOfxStatErrBadHandle;
  Param* param = Param::from(handle);
  if (param->type != "OfxParamTypeParametric") return kOfxStatErrBadHandle;
  if (index < 0 || index >= parametric_dimension(*param)) return kOfxStatErrBadIndex;
  if (param->curves.size() <= static_cast<size_t>(index)) param->curves.resize(static_cast<size_t>(index) + 1);
  *curve = &param->curves[static_cast<size_t>(index)];
  return kOfxStatOK;
}

bool is_parametric(OfxParamHandle handle) {
  return handle && Param::from(handle)->type == "OfxParamTypeParametric";
}

OfxStatus parametric_get_value(OfxParamHandle handle, int index, OfxTime, double position, double* value) {
  if (is_parametric(handle) && !value) return kOfxStatErrBadHandle;
  Curve* curve = nullptr;
  if (OfxStatus status = parametric_curve(handle, index, &curve); status != kOfxStatOK) return status;
  const Curve& c = *curve;
  if (c.empty()) *value = position;
  else if (position <= c.front().first) *value = c.front().second;
  else if (position >= c.back().first || c.size() == 1) *value = c.back().second;
  else {
    size_t j = 1;
    while (j < c.size() && position > c[j].first) ++j;
    const auto& [xi, yi] = c[j - 1];
    const auto& [xj, yj] = c[j];
    *value = xj - xi <= 0 ? yj : std::fma(yj - yi, (position - xi) / (xj - xi), yi);
  }
  return kOfxStatOK;
}

OfxStatus parametric_count(OfxParamHandle handle, int index, double, int* count) {
  if (is_parametric(handle) && !count) return kOfxStatErrBadHandle;
  Curve* curve = nullptr;
  if (OfxStatus status = parametric_curve(handle, index, &curve); status != kOfxStatOK) return status;
  *count = static_cast<int>(curve->size());
  return kOfxStatOK;
}

OfxStatus parametric_nth(OfxParamHandle handle, int index, double, int nth, double* key, double* value) {
  Curve* curve = nullptr;
  if (OfxStatus status = parametric_curve(handle, index, &curve); status != kOfxStatOK) return status;
  if (nth < 0 || static_cast<size_t>(nth) >= curve->size()) return kOfxStatErrBadIndex;
  if (key) *key = (*curve)[static_cast<size_t>(nth)].first;
  if (value) *value = (*curve)[static_cast<size_t>(nth)].second;
  return kOfxStatOK;
}

OfxStatus parametric_set_nth(OfxParamHandle handle, int index, double, int nth, double key, double value, bool) {
  Curve* curve = nullptr;
  if (OfxStatus status = parametric_curve(handle, index, &curve); status != kOfxStatOK) return status;
  if (nth < 0 || static_cast<size_t>(nth) >= curve->size()) return kOfxStatErrBadIndex;
  curve->erase(curve->begin() + nth);
  add_control_point(*curve, key, value);
  return kOfxStatOK;
}

OfxStatus parametric_add(OfxParamHandle handle, int index, double, double key, double value, bool) {
  Curve* curve = nullptr;
  if (OfxStatus status = parametric_curve(handle, index, &curve); status != kOfxStatOK) return status;
  add_control_point(*curve, key, value);
  return kOfxStatOK;
}

OfxStatus parametric_delete(OfxParamHandle handle, int index, int nth) {
  Curve* curve = nullptr;
  if (OfxStatus status = parametric_curve(handle, index, &curve); status != kOfxStatOK) return status;
  if (nth < 0 || static_cast<size_t>(nth) >= curve->size()) return kOfxStatErrBadIndex;
  curve->erase(curve->begin() + nth);
  return kOfxStatOK;
}

OfxStatus parametric_delete_all(OfxParamHandle handle, int index) {
  Curve* curve = nullptr;
  if (OfxStatus status = parametric_curve(handle, index, &curve); status != kOfxStatOK) return status;
  curve->clear();
  return kOfxStatOK;
}

}  // namespace

const OfxParameterSuiteV1 parameter_suite = {
    param_define,          param_get_handle,     param_set_get_property_set, param_get_property_set,
    param_get_value,       param_get_value_at_time, param_get_derivative,    param_get_integral,
    param_set_value,       param_set_value_at_time, param_get_num_keys,      param_get_key_time,
    param_get_key_index,   param_delete_key,     param_delete_all_keys,      param_copy,
    param_edit_begin,      param_edit_end};

const OfxParametricParameterSuiteV1 parametric_suite = {
    parametric_get_value, parametric_count,  parametric_nth,       parametric_set_nth,
    parametric_add,       parametric_delete, parametric_delete_all};

int parametric_dimension(const Param& param) {
  auto found = param.props.ints.find(std::string_view("OfxParamPropParametricDimension"));
  if (found == param.props.ints.end() || found->second.empty() || found->second[0] < 2) return 1;
  return found->second[0];
}

void report_unsupported(const char* function, const Param* param, int status) {
  if (!trace_enabled) return;
  std::string short_name = status == kOfxStatErrUnknown ? "ErrUnknown" : "ErrUnsupported";
  trace(std::string("param UNSUPPORTED ") + function + "(" + (param ? param->name : std::string("(null)")) + ") → " +
        short_name + " — this host has no animation/keyframes");
  note_missing_feature(std::string("param ") + function + "() unsupported");
}

}  // namespace wexoofx
