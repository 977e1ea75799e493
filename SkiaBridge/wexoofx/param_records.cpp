#include "SkiaBridge/wexoofx/param_records.h"

#include <cmath>
#include <map>

namespace wexoofx {

namespace {

constexpr int kMaxGroupDepth = 16;

std::string label_of(const Param& param) {
  std::string label = first_string(param.props, "OfxPropLabel");
  return label.empty() ? param.name : label;
}

nlohmann::json declared_defaults(const Param& param, ParamValueShape shape) {
  nlohmann::json values = nlohmann::json::array();
  const auto& p = param.props;
  const auto doubles = p.doubles.find(std::string_view("OfxParamPropDefault"));
  const auto ints = p.ints.find(std::string_view("OfxParamPropDefault"));
  auto double_at = [&](size_t i, double* out) {
    if (doubles == p.doubles.end() || i >= doubles->second.size()) return false;
    *out = doubles->second[i];
    return true;
  };
  auto int_at = [&](size_t i, int* out) {
    if (ints == p.ints.end() || i >= ints->second.size()) return false;
    *out = ints->second[i];
    return true;
  };
  if (shape.kind == ParamValueKind::text) {
    const std::vector<std::string> texts = all_strings(p, "OfxParamPropDefault");
    for (size_t i = 0; i < static_cast<size_t>(std::max(1, shape.count)); ++i)
      values.push_back(i < texts.size() ? texts[i] : std::string());
    return values;
  }
  for (size_t i = 0; i < static_cast<size_t>(shape.count); ++i) {
    double d = 0;
    int n = 0;
    if (shape.kind == ParamValueKind::integer) {
      if (int_at(i, &n)) values.push_back(n);
      else if (double_at(i, &d)) values.push_back(round_to_int(d));
      else values.push_back(0);
    } else if (shape.kind == ParamValueKind::real) {
      if (double_at(i, &d)) values.push_back(d);
      else if (int_at(i, &n)) values.push_back(static_cast<double>(n));
      else values.push_back(0.0);
    }
  }
  return values;
}

nlohmann::json current_values(const Param& param, ParamValueShape shape) {
  nlohmann::json values = nlohmann::json::array();
  if (shape.kind == ParamValueKind::none) return values;
  for (size_t i = 0; i < static_cast<size_t>(std::max(1, shape.count)); ++i) {
    if (shape.kind == ParamValueKind::integer) values.push_back(i < param.ints.size() ? param.ints[i] : 0);
    else if (shape.kind == ParamValueKind::text) values.push_back(i < param.texts.size() ? param.texts[i] : "");
    else values.push_back(i < param.reals.size() ? param.reals[i] : 0.0);
  }
  return values;
}

void grow(Param& param, ParamValueShape shape) {
  const size_t count = static_cast<size_t>(shape.count);
  if (param.reals.size() < count) param.reals.resize(count, 0.0);
  if (param.ints.size() < count) param.ints.resize(count, 0);
  if (param.texts.size() < count) param.texts.resize(count);
}

bool choice_applied(Param& param, const std::string& text, bool string_choice, std::vector<std::string>* rejected) {
  int index = choice_index(param, text);
  if (index < 0 && (!string_choice || has_choice_list(param))) {
    if (rejected) rejected->push_back(param.name + " = \u201C" + text + "\u201D");
    return false;
  }
  const auto reals = param.reals;
  const auto ints = param.ints;
  const auto texts = param.texts;
  if (index >= 0) {
    param.ints[0] = index;
    param.reals[0] = index;
  }
  if (string_choice) {
    std::string value = text;
    const std::vector<std::string> enums = all_strings(param.props, "OfxParamPropChoiceEnum");
    if (index >= 0 && static_cast<size_t>(index) < enums.size()) value = enums[static_cast<size_t>(index)];
    param.texts[0] = value;
  }
  return reals != param.reals || ints != param.ints || texts != param.texts;
}

}  // namespace

std::vector<nlohmann::json> param_dictionaries(const std::vector<std::unique_ptr<Param>>& params, bool current) {
  std::map<std::string, const Param*> groups;
  for (const auto& param : params)
    if (param->type == "OfxParamTypeGroup") groups[param->name] = param.get();
  std::vector<nlohmann::json> dictionaries;
  for (const auto& holder : params) {
    const Param& param = *holder;
    ParamValueShape shape = param_value_shape(param.type);
    nlohmann::json d;
    d["name"] = param.name;
    d["type"] = param.type;
    d["label"] = label_of(param);
    d["hint"] = first_string(param.props, "OfxParamPropHint");
    nlohmann::json chain = nlohmann::json::array();
    std::string parent = first_string(param.props, "OfxParamPropParent");
    for (int depth = 0; depth < kMaxGroupDepth; ++depth) {
      auto group = groups.find(parent);
      if (parent.empty() || group == groups.end()) break;
      chain.insert(chain.begin(), label_of(*group->second));
      parent = first_string(group->second->props, "OfxParamPropParent");
    }
    d["groups"] = chain;
    d["secret"] = first_int(param, "OfxParamPropSecret", 0) != 0;
    d["enabled"] = first_int(param, "OfxParamPropEnabled", 1) != 0;
    if (shape.kind == ParamValueKind::none) d["default"] = nlohmann::json::array();
    else d["default"] = current ? current_values(param, shape) : declared_defaults(param, shape);
    if (auto min = numbers_of(param, "OfxParamPropDisplayMin", "OfxParamPropMin"); !min.empty()) d["min"] = min;
    if (auto max = numbers_of(param, "OfxParamPropDisplayMax", "OfxParamPropMax"); !max.empty()) d["max"] = max;
    if (param.type == "OfxParamTypeChoice" || param.type == "OfxParamTypeStrChoice")
      d["options"] = all_strings(param.props, "OfxParamPropChoiceOption");
    if (param.type == "OfxParamTypeStrChoice") {
      std::vector<std::string> enums = all_strings(param.props, "OfxParamPropChoiceEnum");
      d["enums"] = enums.empty() ? d["options"] : nlohmann::json(enums);
    }
    dictionaries.push_back(std::move(d));
  }
  return dictionaries;
}

std::vector<skiabridge::WexoOFXParam> param_records(const std::vector<std::unique_ptr<Param>>& params, bool current) {
  std::vector<skiabridge::WexoOFXParam> records;
  for (const auto& d : param_dictionaries(params, current)) records.push_back(skiabridge::WexoOFXParam::fromDictionary(d));
  return records;
}

bool apply_values(Param& param, const nlohmann::json& values, std::vector<std::string>* rejected) {
  ParamValueShape shape = param_value_shape(param.type);
  if (!values.is_array() || values.empty() || shape.kind == ParamValueKind::none) return false;
  grow(param, shape);
  bool changed = false;
  const bool string_first = values[0].is_string();
  if (param.type == "OfxParamTypeChoice" && string_first) {
    const std::string text = values[0].get<std::string>();
    changed = !text.empty() && choice_applied(param, text, false, rejected);
  } else if (param.type == "OfxParamTypeStrChoice" && string_first) {
    const std::string text = values[0].get<std::string>();
    changed = !text.empty() && choice_applied(param, text, true, rejected);
  } else {
    const size_t count = std::min(static_cast<size_t>(shape.count), values.size());
    for (size_t i = 0; i < count; ++i) {
      const nlohmann::json& v = values[i];
      if (shape.kind == ParamValueKind::real) {
        double d = v.is_number() ? v.get<double>() : v.is_boolean() ? (v.get<bool>() ? 1.0 : 0.0) : 0.0;
        int n = round_to_int(d);
        changed |= param.reals[i] != d || param.ints[i] != n;
        param.reals[i] = d;
        param.ints[i] = n;
      } else if (shape.kind == ParamValueKind::integer) {
        int n = v.is_number() ? (v.is_number_float() ? round_to_int(std::trunc(v.get<double>())) : round_to_int(static_cast<double>(v.get<long long>())))
                : v.is_boolean() ? (v.get<bool>() ? 1 : 0) : 0;
        changed |= param.ints[i] != n || param.reals[i] != n;
        param.ints[i] = n;
        param.reals[i] = n;
      } else {
        std::string text = v.is_string() ? v.get<std::string>() : v.dump();
        changed |= param.texts[i] != text;
        param.texts[i] = std::move(text);
      }
    }
  }
  to_view_space(param, current_view);
  return changed;
}

}  // namespace wexoofx
