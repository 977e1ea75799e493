#include "SkiaBridge/wexoofx/parameter_session.h"

#include <cstdlib>
#include <mutex>

#include "SkiaBridge/wexoofx/instance_setup.h"
#include "SkiaBridge/wexoofx/message_store.h"
#include "SkiaBridge/wexoofx/param_records.h"
#include "SkiaBridge/wexoofx/plugin_scan.h"
#include "SkiaBridge/wexoofx/registry.h"
#include "SkiaBridge/wexoofx/section_mix.h"
#include "SkiaBridge/wexoofx/suite_table.h"
#include "SkiaBridge/wexoofx/trace.h"
#include "platform/log.h"
#include "platform/numbers.h"

namespace wexoofx {

std::unique_ptr<Effect> session_instance;
std::string session_plugin_id;
const OfxPlugin* session_plugin = nullptr;
double dialog_frame_width = 0;
double dialog_frame_height = 0;

namespace {

bool is_secret(const Param& p) {
  auto it = p.props.ints.find(std::string_view("OfxParamPropSecret"));
  return it != p.props.ints.end() && !it->second.empty() && it->second[0] != 0;
}

bool is_disabled(const Param& p) {
  auto it = p.props.ints.find(std::string_view("OfxParamPropEnabled"));
  return it != p.props.ints.end() && !it->second.empty() && it->second[0] == 0;
}

std::string hidden_summary(const Effect& effect) {
  std::string text;
  int entries = 0;
  for (const auto& p : effect.param_set.params) {
    if (p->type == "OfxParamTypeGroup" || p->type == "OfxParamTypePage") continue;
    const bool secret = is_secret(*p), disabled = is_disabled(*p);
    if (!secret && !disabled) continue;
    if (entries == 64) return text + " …";
    text += (entries++ ? "; " : "") + p->name + " = " + format_param_value(*p) +
            (secret ? (disabled ? " (secret, disabled)" : " (secret)") : " (disabled)");
  }
  return text;
}

std::string switch_summary(const Effect& effect) {
  std::string text;
  int entries = 0;
  for (const auto& p : effect.param_set.params) {
    if (p->type != "OfxParamTypeBoolean") continue;
    if (entries == 96) return text + " …";
    const std::string parent = first_string(p->props, "OfxParamPropParent");
    text += (entries++ ? "; " : "") + p->name + " = " + format_param_value(*p) + " “" +
            first_string(p->props, "OfxPropLabel") + "”" + (parent.empty() ? "" : " (" + parent + ")");
  }
  return text;
}

std::string dump_param(const Param& p) {
  std::string text = p.name + " (" + p.type + ")";
  for (const auto& [name, values] : p.props.strings) {
    text += "  " + name + "=";
    for (const auto& v : values) text += "“" + v + "”,";
  }
  for (const auto& [name, values] : p.props.ints) {
    text += "  " + name + "=";
    for (int v : values) text += std::to_string(v) + ",";
  }
  for (const auto& [name, values] : p.props.doubles) {
    text += "  " + name + "=";
    for (double v : values) text += platform::format_shortest(v) + ",";
  }
  return text;
}

}  // namespace

void set_dialog_frame_size(double width, double height) {
  std::lock_guard lock(instance_mutex);
  dialog_frame_width = width > 0 ? width : 0;
  dialog_frame_height = height > 0 ? height : 0;
}

void end_session() {
  std::lock_guard lock(instance_mutex);
  if (session_instance && session_plugin) {
    PluginScope scope(session_plugin_id);
    call_action(session_plugin, kOfxActionDestroyInstance, session_instance.get(), nullptr, nullptr);
    {
      std::lock_guard messages(message_mutex);
      handle_owners.erase(session_instance.get());
    }
  }
  session_instance.reset();
  session_plugin_id.clear();
  session_plugin = nullptr;
}

std::vector<skiabridge::WexoOFXParam> begin_session(const std::string& identifier) {
  if (identifier.empty()) return {};
  std::unique_lock registry(registry_mutex);
  const FoundPlugin* found = find_scanned_plugin(identifier);
  if (!found || !found->descriptor || !found->plugin) return {};
  std::lock_guard instance_lock(instance_mutex);
  registry.unlock();
  end_session();
  SectionCache::clear();
  PluginScope scope(identifier);
  const double width = dialog_frame_width > 0 ? dialog_frame_width : 1920;
  const double height = dialog_frame_height > 0 ? dialog_frame_height : 1080;
  auto instance = make_instance(*found, static_cast<int>(width), static_cast<int>(height),
                                RenderView{width, height, 0, 0, 1});
  attribute_handle(instance.get(), identifier);
  const int status = call_action(found->plugin, kOfxActionCreateInstance, instance.get(), nullptr, nullptr);
  if (status != kOfxStatOK && status != kOfxStatReplyDefault) {
    {
      std::lock_guard messages(message_mutex);
      handle_owners.erase(instance.get());
    }
    platform::log(platform::LogLevel::Default, "",
                  "[OFX] " + identifier + " refused the dialog-session CreateInstance (" +
                      std::string(status_name(status)) + ") — falling back to the described parameters");
    return param_records(found->descriptor->param_set.params, false);
  }
  ask_clip_preferences(found->plugin, instance.get());
  session_instance = std::move(instance);
  session_plugin_id = identifier;
  session_plugin = found->plugin;
  const Effect& effect = *session_instance;
  const std::string hidden = hidden_summary(effect), switches = switch_summary(effect);
  host_log("session " + identifier + ": " + std::to_string(effect.param_set.params.size()) +
           " parameter(s); not drawn by the form: " + (hidden.empty() ? "none" : hidden));
  host_log("session " + identifier + ": switches: " + (switches.empty() ? "none" : switches));
  if (const char* dump = std::getenv("Wexo_OFX_DUMP_PARAMS"); dump && *dump) {
    const std::string list = "," + std::string(dump) + ",";
    for (const auto& p : effect.param_set.params)
      if (list.find("," + p->name + ",") != std::string::npos)
        host_log("session " + identifier + ": DESCRIBE " + dump_param(*p));
  }
  return param_records(session_instance->param_set.params, true);
}

std::vector<skiabridge::WexoOFXParam> session_set_param(const std::string& name, const nlohmann::json& values,
                                                        const std::string& identifier) {
  std::lock_guard lock(instance_mutex);
  if (!session_instance || !session_plugin || identifier != session_plugin_id) return {};
  Param* param = nullptr;
  for (auto& p : session_instance->param_set.params)
    if (p->name == name) {
      param = p.get();
      break;
    }
  if (!param || !values.is_array()) {
    host_log("session " + session_plugin_id + ": " + name + " is not a parameter of this plug-in — ignored");
    return param_records(session_instance->param_set.params, true);
  }
  PluginScope scope(session_plugin_id);
  std::vector<std::string> rejected;
  const bool changed = apply_values(*param, values, &rejected);
  if (rejected.empty()) {
    auto begin_args = change_args("");
    call_action(session_plugin, kOfxActionBeginInstanceChanged, session_instance.get(), begin_args->handle(), nullptr);
    if (trace_enabled) trace("instanceChanged " + name + " (user edited)");
    auto args = change_args(name);
    call_action(session_plugin, kOfxActionInstanceChanged, session_instance.get(), args->handle(), nullptr);
    call_action(session_plugin, kOfxActionEndInstanceChanged, session_instance.get(), begin_args->handle(), nullptr);
  }
  ask_clip_preferences(session_plugin, session_instance.get());
  std::string given;
  for (const auto& v : values) given += (given.empty() ? "" : ", ") + (v.is_string() ? v.get<std::string>() : v.dump());
  host_log("session " + session_plugin_id + ": " + name + " ← [" + given + "] → now " + format_param_value(*param) +
           ", " + (rejected.empty() ? "InstanceChanged sent" : "NOT in the plug-in's lists, left alone") +
           (rejected.empty() && !changed ? " (value unchanged)" : ""));
  return param_records(session_instance->param_set.params, true);
}

}  // namespace wexoofx
