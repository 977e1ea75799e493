/*
 * Runs one plug-in over a float RGBA buffer and turns the result into an empty string or a
 * sentence. The outer entry picks the process: the session's live instance is rendered here,
 * anything else through render_apart. The inner one creates an instance, settles the caller's
 * values, asks for the region and for identity, then sends the render sequence and blends or
 * restores the pixels. Its steps depend on their order: the caller's buffer doubles as the
 * plug-in's output and is zeroed just before Render, so the early answers must come first. Scope
 * guards undo the shared state in reverse order on the way out.
 */
#include "SkiaBridge/wexoofx/render_driver.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <thread>

#include "SkiaBridge/wexoofx/image_binding.h"
#include "SkiaBridge/wexoofx/instance_setup.h"
#include "SkiaBridge/wexoofx/message_store.h"
#include "SkiaBridge/wexoofx/param_records.h"
#include "SkiaBridge/wexoofx/render_child.h"
#include "SkiaBridge/wexoofx/render_stage.h"
#include "SkiaBridge/wexoofx/parameter_session.h"
#include "SkiaBridge/wexoofx/suite_table.h"
#include "SkiaBridge/wexoofx/trace.h"
#include "platform/log.h"
#include "platform/numbers.h"
#include "platform/user_defaults.h"
#include "platform/worker_pool.h"

namespace wexoofx {

// The next diagnostic frame time; it advances by one per render while time_advances_switch() is on
// and stays put otherwise.
std::atomic<std::uint64_t> frame_counter{0};

namespace {

// Unset, empty and exactly "0" count as off; other text, "false" included, counts as on.
bool switch_on(const char* name) {
  const char* value = std::getenv(name);
  return value && *value && std::string_view(value) != "0";
}

// Borrowed pointer to the flag of the innermost open RenderCancelScope, null when none is open. It
// is shared by the whole process rather than kept per thread, so render_cancelled() can be asked
// from whichever thread the plug-in renders on.
std::atomic<const std::atomic<bool>*> active_cancel{nullptr};

// Leading optional sign and digits; anything else ends the number.
long leading_integer(const char* text) {
  // A null text, such as an unset environment variable, reads as 0.
  if (!text) return 0;
  std::string_view s(text);
  size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  long value = 0;
  // The cap is applied after each digit, so value * 10 starts from at most 2^40 and a long run of
  // digits cannot overflow. "12ms" gives 12, "-5" gives -5 and "abc" gives 0.
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) value = std::min(value * 10 + (s[i] - '0'), 1L << 40);
  return negative ? -value : value;
}

// A format with a single conversion may be passed without b, since printf ignores surplus
// arguments. Text beyond 63 characters is cut.
std::string printf_text(const char* format, double a, double b = 0) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, a, b);
  return buffer;
}

// One pixel as it was before the render, kept to measure afterwards whether the plug-in changed
// anything. The index counts pixels, so the floats start at index * 4.
struct Sample {
  std::uint64_t index;
  float rgba[4];
};

// Remembers a plug-in that refused CreateInstance in one of two stores. With a fingerprint the
// verdict is keyed by identifier and stamped, so a later refusal replaces the earlier entry;
// without one the bare identifier joins a plain list.
void record_unusable(const FoundPlugin& found, int status) {
  std::string reason = "CreateInstance failed (stat " + std::to_string(status) + ")";
  platform::UserDefaults& defaults = platform::UserDefaults::shared();
  if (!found.fingerprint.empty()) {
    nlohmann::json verdicts = defaults.get_json("WexoOFXUnusableVerdicts");
    // A stored value of another shape is replaced by an empty object, because indexing it by a
    // string key would throw.
    if (!verdicts.is_object()) verdicts = nlohmann::json::object();
    verdicts[found.identifier] = {{"stamp", found.fingerprint}, {"reason", reason}, {"label", found.label}};
    defaults.set("WexoOFXUnusableVerdicts", verdicts);
    platform::log(platform::LogLevel::Default, "",
                  "[OFX] " + found.identifier + " — " + reason +
                      " — hidden from the plug-in lists until the plug-in or this host changes "
                      "(WexoOFXUnusableVerdicts, stamp " + found.fingerprint + ")");
    return;
  }
  nlohmann::json list = defaults.get_json("WexoOFXUnusablePlugins");
  nlohmann::json kept = nlohmann::json::array();
  bool present = false;
  if (list.is_array())
    for (const auto& entry : list)
      if (entry.is_string()) {
        // Entries that are not strings are left out of the copy, which is written back just when
        // the identifier is new to the list.
        kept.push_back(entry);
        present = present || entry.get<std::string>() == found.identifier;
      }
  if (present) return;
  kept.push_back(found.identifier);
  defaults.set("WexoOFXUnusablePlugins", kept);
  platform::log(platform::LogLevel::Default, "",
                "[OFX] " + found.identifier +
                    " refused CreateInstance — hidden from the plug-in lists from now on (WexoOFXUnusablePlugins)");
}

// Linear search by exact name. The result points into the effect's own parameter set, so it must
// not be used after the effect is destroyed; null when no name matches.
Param* find_param(Effect& effect, const std::string& name) {
  for (auto& param : effect.param_set.params)
    if (param->name == name) return param.get();
  return nullptr;
}

// Builds the log's list of values. Keys beginning with "wexo." belong to the host and show the
// caller's value, while the others show what the parameter holds now, which may differ from what
// the caller asked for.
std::string values_text(Effect& effect, const nlohmann::json& params) {
  std::vector<std::string> keys;
  for (auto it = params.begin(); it != params.end(); ++it) keys.push_back(it.key());
  std::sort(keys.begin(), keys.end());
  std::string text;
  for (const std::string& key : keys) {
    if (!text.empty()) text += "; ";
    const nlohmann::json& value = params[key];
    if (key.rfind("wexo.", 0) == 0) {
      text += key + " = " + (value.is_array() && !value.empty() ? value[0].dump() : std::string("?"));
    } else if (Param* param = find_param(effect, key)) {
      text += key + " = " + format_param_value(*param);
      // The range is printed when both bounds exist and hold a value; a parameter with one bound
      // shows none.
      auto min = param->props.doubles.find(std::string_view("OfxParamPropMin"));
      auto max = param->props.doubles.find(std::string_view("OfxParamPropMax"));
      if (min != param->props.doubles.end() && max != param->props.doubles.end() && !min->second.empty() &&
          !max->second.empty())
        text += " [" + platform::format_general(min->second[0], 3) + "…" + platform::format_general(max->second[0], 3) +
                "]";
      text += " (" + param->type + ")";
    } else {
      text += key + " = (not a parameter)";
    }
  }
  return text;
}

void put_scale(PropertySet& set) {
  put_double(set, "OfxImageEffectPropRenderScale", 0, 1.0);
  put_double(set, "OfxImageEffectPropRenderScale", 1, 1.0);
}

void put_window(PropertySet& set, const PixelRect& rect) {
  const int window[4] = {rect.x1, rect.y1, rect.x2, rect.y2};
  for (int i = 0; i < 4; ++i) put_int(set, "OfxImageEffectPropRenderWindow", i, window[i]);
}

// Declares the three GPU paths off, as the clips are bound to buffers in main memory. In
// pre_widening_mode the properties are left out altogether instead of being set to 0.
void put_gpu_block(PropertySet& set) {
  if (pre_widening_mode) return;
  put_int(set, "OfxImageEffectPropOpenGLEnabled", 0, 0);
  put_int(set, "OfxImageEffectPropCudaEnabled", 0, 0);
  put_int(set, "OfxImageEffectPropOpenCLEnabled", 0, 0);
}

void put_render_status(PropertySet& set) {
  put_int(set, "OfxImageEffectPropSequentialRenderStatus", 0, 0);
  put_int(set, "OfxImageEffectPropInteractiveRenderStatus", 0, 0);
  put_int(set, "OfxImageEffectPropRenderQualityDraft", 0, 0);
}

std::string text_or_none(const std::string& text) { return text.empty() ? "none" : text; }

// The plug-in's answer to GetRegionOfDefinition in whole buffer pixels,
// within the buffer; the whole buffer when it gives none.
PixelRect region_of_definition(const OfxPlugin* plugin, Effect* instance, int width, int height) {
  const PixelRect whole{0, 0, width, height};
  PropertySet in("inArgs"), out("outArgs");
  put_double(in, "OfxPropTime", 0, 0.0);
  put_scale(in);
  const double full[4] = {0, 0, static_cast<double>(width), static_cast<double>(height)};
  // The answer is filled in beforehand with the whole buffer, so a plug-in that returns OK without
  // writing a region still yields a usable one.
  for (int i = 0; i < 4; ++i) put_double(out, "OfxImageEffectPropRegionOfDefinition", i, full[i]);
  // Just kOfxStatOK counts as an answer; kOfxStatReplyDefault also ends in the whole buffer.
  if (call_action(plugin, kOfxImageEffectActionGetRegionOfDefinition, instance, in.handle(), out.handle()) != kOfxStatOK)
    return whole;
  auto rod = out.doubles.find(std::string_view("OfxImageEffectPropRegionOfDefinition"));
  if (rod == out.doubles.end() || rod->second.size() < 4) return whole;
  const std::vector<double>& r = rod->second;
  for (double v : r)
    if (!std::isfinite(v)) return whole;
  // The clamp is done on the double, before the cast, because converting a value outside int's
  // range is undefined.
  auto clamp_to = [](double v, int limit) { return static_cast<int>(std::clamp(v, 0.0, static_cast<double>(limit))); };
  // Rounding outwards keeps pixels that are partly covered. In a 100x80 buffer, the answer (10.2,
  // -3, 50.5, 2000) becomes x 10 to 51 and y 0 to 80.
  PixelRect rect{clamp_to(std::floor(r[0]), width), clamp_to(std::floor(r[1]), height), clamp_to(std::ceil(r[2]), width),
                 clamp_to(std::ceil(r[3]), height)};
  // An inverted region collapses to zero size rather than a negative one; render_in_process then
  // reports it as holding no pixels.
  if (rect.x2 < rect.x1) rect.x2 = rect.x1;
  if (rect.y2 < rect.y1) rect.y2 = rect.y1;
  return rect;
}

}  // namespace

// Checks the input, chooses where the render runs and passes on its outcome. The lock is taken
// before the session variables are compared and held to the end, so the session instance cannot be
// swapped between the choice and the render by code that respects instance_mutex.
std::string render_plugin(const FoundPlugin& found, float* pixels, int width, int height, bool has_alpha,
                          const nlohmann::json& params, const std::optional<RenderView>& view, PixelRect* defined) {
  if (!pixels || width < 1 || height < 1) return "There are no pixels to render.";
  std::lock_guard instance_lock(instance_mutex);
  if (!found.plugin || !found.descriptor)
    return "The plug-in “" + found.identifier + "” is not installed (or no longer describes).";
  RenderOutcome outcome;
  // Preset to the whole buffer so that `defined` has a meaning even when the render fails before a
  // region is known.
  outcome.defined = {0, 0, width, height};
  // Both the plug-in pointer and the identifier must match the session's, and the switch must be
  // on; otherwise the render goes to the child program.
  const bool on_session = render_on_session_switch() && session_instance && session_plugin == found.plugin &&
                          session_plugin_id == found.identifier;
  const std::string error = on_session
                                ? render_in_process(found, pixels, width, height, has_alpha, params, view, outcome)
                                : render_apart(found, pixels, width, height, has_alpha, params, view, outcome);
  // The inner render just reports the refused status; the verdict is stored here, in the calling
  // process, whichever path was taken. Without an identifier there is no key to store it under.
  if (outcome.refused_create != 0 && !found.identifier.empty()) record_unusable(found, outcome.refused_create);
  if (defined) *defined = outcome.defined;
  return error;
}

bool render_on_session_switch() {
  // The environment is read at the first call and the answer kept for the life of the process;
  // setting the variable later has no effect.
  static const bool on = switch_on("Wexo_OFX_RENDER_ON_SESSION");
  return on;
}

bool no_seed_switch() {
  static const bool on = switch_on("Wexo_OFX_NO_SEED");
  return on;
}

bool time_advances_switch() {
  static const bool on = switch_on("Wexo_OFX_TIME_ADVANCES");
  return on;
}

// The exchange installs the new flag and keeps the old one, so scopes can nest. They must close in
// the reverse order of opening, and the flag must outlive its scope, because just its address is
// held.
RenderCancelScope::RenderCancelScope(const std::atomic<bool>* flag) : previous_(active_cancel.exchange(flag)) {}
RenderCancelScope::~RenderCancelScope() { active_cancel.store(previous_); }

bool render_cancelled() {
  const std::atomic<bool>* flag = active_cancel.load();
  // Relaxed order is enough, as the flag is a bare request to stop and no other data is read on
  // the strength of it.
  return flag && flag->load(std::memory_order_relaxed);
}

// With a limit of 2, the list a, b, c gives "a; b … (+1)".
std::string join_texts(const std::vector<std::string>& list, std::size_t limit) {
  std::string text;
  for (std::size_t i = 0; i < list.size() && i < limit; ++i) text += (i ? "; " : "") + list[i];
  if (list.size() > limit) text += " … (+" + std::to_string(list.size() - limit) + ")";
  return text;
}

float global_mix(const nlohmann::json& params) {
  if (!params.is_object()) return 1.0f;
  auto it = params.find("wexo.mix");
  if (it == params.end() || !it->is_array() || it->empty() || !(*it)[0].is_number()) return 1.0f;
  const double m = (*it)[0].get<double>();
  // Written as a negated comparison so that NaN, for which every comparison is false, lands on 0
  // together with the negative values.
  if (!(m >= 0)) return 0.0f;
  return m > 1 ? 1.0f : static_cast<float>(m);
}

bool fits_in_memory(std::uint64_t bytes) {
  std::ifstream meminfo("/proc/meminfo");
  std::string key;
  std::uint64_t value = 0;
  std::string unit;
  // The figures in /proc/meminfo are in kibibytes, hence the division by 1024. If the file cannot
  // be opened or the key is not found, the loop ends and the request is let through.
  while (meminfo >> key >> value >> unit)
    if (key == "MemAvailable:") return bytes / 1024 < value;
  return true;
}

std::string render_in_process(const FoundPlugin& found, float* pixels, int width, int height, bool has_alpha,
                              const nlohmann::json& params_in, const std::optional<RenderView>& view,
                              RenderOutcome& outcome) {
  outcome.defined = {0, 0, width, height};
  if (!pixels || width < 1 || height < 1) return "There are no pixels to render.";
  // Anything but an object is treated as no parameters, so the lookups below need no type check of
  // their own.
  const nlohmann::json params = params_in.is_object() ? params_in : nlohmann::json::object();
  // When render_plugin calls this, the same thread already holds instance_mutex, so the mutex has
  // to allow being locked again by its owner.
  std::lock_guard instance_lock(instance_mutex);
  const std::string& id = found.identifier;
  const OfxPlugin* plugin = found.plugin;
  if (!plugin || !found.descriptor) return "The plug-in “" + id + "” is not installed (or no longer describes).";
  // Widened before multiplying, so that a large picture does not overflow int.
  const std::uint64_t n = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
  // The Source clip holds a copy; the Output clip renders into the caller's buffer.
  if (!fits_in_memory(n * 16)) return "not enough memory for the OpenFX pixel buffers";

  struct Cleanup {
    // Declared ahead of the other guards and therefore run after them: render_in_progress stays
    // true until DestroyInstance has been sent and the clips are unbound, and the view is reset
    // while the mutex is still held.
    ~Cleanup() {
      render_in_progress.store(false, std::memory_order_release);
      current_view = RenderView{0, 0, 0, 0, 1};
    }
  } cleanup;
  current_view = view.value_or(RenderView{0, 0, 0, 0, 1});
  const RenderView frame = current_view;

  std::vector<Sample> samples;
  {
    // Up to 4096 pixels spread evenly over the buffer. For 1,000,000 pixels the step is 244 and
    // the last index 999,180; a picture of 4096 pixels or fewer is taken whole.
    const std::uint64_t k = std::min<std::uint64_t>(n, 4096);
    samples.reserve(k);
    for (std::uint64_t i = 0; i < k; ++i) {
      Sample s{i * (n / k), {}};
      // Copied now because the buffer later becomes the plug-in's output.
      std::copy_n(pixels + s.index * 4, 4, s.rgba);
      samples.push_back(s);
    }
  }

  PluginScope scope(id);
  std::uint64_t serial_before = 0;
  {
    std::lock_guard lock(message_mutex);
    // Taken before the first action of this render and handed to failure_text if one fails, so it
    // must not be moved below the plug-in calls.
    serial_before = message_serial;
  }
  render_in_progress.store(true, std::memory_order_release);

  const bool on_session = render_on_session_switch() && session_instance && session_plugin == plugin &&
                          session_plugin_id == id;
  // Owns the instance made for this render and stays empty on the session's. `instance` is a plain
  // alias of whichever is in use, so it has to be set again whenever `fresh` is replaced.
  std::unique_ptr<Effect> fresh;
  std::optional<HandleAttribution> attribution;
  Effect* instance = nullptr;
  enter_render_stage(RenderStage::instance);
  if (on_session) {
    host_log("render " + id + ": on the dialog's session instance");
    instance = session_instance.get();
  } else {
    fresh = make_instance(found, width, height, frame);
    instance = fresh.get();
    attribute_handle(instance, id);
    attribution.emplace(instance);
  }

  int seeded = 0;
  // Puts the caller's values in place before CreateInstance, so a plug-in that reads its
  // parameters there sees them rather than the defaults. The session's instance is already created
  // and is skipped.
  if (!on_session && !no_seed_switch() && !params.empty())
    for (auto& param : instance->param_set.params) {
      auto it = params.find(param->name);
      if (it == params.end() || !it->is_array()) continue;
      apply_values(*param, *it, nullptr);
      // Counts the parameters the caller supplied an array for, whether or not the value differed;
      // the retry below depends on this being above zero.
      ++seeded;
    }

  const auto started = std::chrono::steady_clock::now();
  const float mix = global_mix(params);

  const ImageAlpha alpha = has_alpha ? ImageAlpha::unpremultiplied : ImageAlpha::opaque;
  // The first fed input ("Source" when there is one) holds the copy of the
  // picture; every other fed input sees that copy.
  Clip* primary = nullptr;
  // Connects the effect's clips to the pixels and sets `primary`. It runs again for the instance
  // of a retry, so `primary` is cleared first and cannot keep pointing into the destroyed one.
  // False means there is no Output clip or no input to feed.
  auto bind = [&](Effect& effect) -> bool {
    auto output = effect.clips.find(std::string_view("Output"));
    if (output == effect.clips.end()) return false;
    primary = nullptr;
    if (auto source = effect.clips.find(std::string_view("Source")); source != effect.clips.end())
      primary = source->second.get();
    for (auto& [name, clip] : effect.clips)
      if (!primary && fed_input(effect, name)) primary = clip.get();
    if (!primary) return false;
    // Must come before the other inputs are bound, since they borrow the copy that this call
    // places in primary->pixels.
    bind_image(*primary, pixels, width, height, alpha);
    for (auto& [name, clip] : effect.clips)
      if (clip.get() != primary && fed_input(effect, name))
        bind_external_image(*clip, primary->pixels.data(), width, height, alpha);
    bind_external_image(*output->second, pixels, width, height, alpha);
    return true;
  };
  // No clip may outlive this render's hold on the caller's buffer.
  struct Unbinder {
    // Points at the variable, not at the effect, because a retry replaces the instance and a
    // refusal sets it to null; the guard must see the latest value.
    Effect** instance;
    ~Unbinder() {
      if (!*instance) return;
      for (auto& [name, clip] : (*instance)->clips) unbind_image(*clip);
    }
  } unbinder{&instance};
  const std::string no_clips = "the plug-in's context exposes no input or no Output clip";
  if (!bind(*instance)) return no_clips;

  int status = kOfxStatOK;
  // An instance from the session has already had CreateInstance and must not get it twice.
  if (!on_session) status = call_action(plugin, kOfxActionCreateInstance, instance, nullptr, nullptr);
  // Some plug-ins may refuse because of the seeded values, so one more attempt is made with
  // defaults. With nothing seeded the second attempt would be the same as the first, and it is not
  // made.
  if (status != kOfxStatOK && status != kOfxStatReplyDefault && seeded >= 1) {
    host_log("render " + id + ": CreateInstance refused (" + std::string(status_name(status)) + ") with " +
             std::to_string(seeded) +
             " override(s) seeded before it — retrying with a clean instance, the overrides applied after "
             "CreateInstance");
    // The attribution refers to the old instance and is dropped before that instance is destroyed.
    attribution.reset();
    destroy_effect(fresh.release());
    fresh = make_instance(found, width, height, frame);
    instance = fresh.get();
    attribute_handle(instance, id);
    attribution.emplace(instance);
    // The new instance has clips of its own, which need the pixels before CreateInstance just as
    // the first ones did.
    if (!bind(*instance)) return no_clips;
    status = call_action(plugin, kOfxActionCreateInstance, instance, nullptr, nullptr);
    // Nothing was seeded into the instance now in use; the values reach it in the announcing pass
    // below.
    seeded = 0;
  }
  if (status != kOfxStatOK && status != kOfxStatReplyDefault) {
    outcome.refused_create = status;
    attribution.reset();
    destroy_effect(fresh.release());
    // The effect is gone, so the unbinding guard must find null here. DestroyInstance is not sent,
    // because the instance was not successfully created.
    instance = nullptr;
    return failure_text("the plug-in refused CreateInstance", status, id, serial_before);
  }
  enter_render_stage(RenderStage::render);
  // From here the fresh instance gets DestroyInstance on every way out.
  struct Destroyer {
    const OfxPlugin* plugin;
    Effect* instance;
    bool active;
    ~Destroyer() {
      // Runs before the clips are unbound, as this guard was declared later. Normal exits clear
      // `active` and send the action themselves, so the plug-in gets it once.
      if (active) call_action(plugin, kOfxActionDestroyInstance, instance, nullptr, nullptr);
    }
  } destroyer{plugin, instance, !on_session};

  int announced = 0, repaired = 0, pairs_count = 0;
  std::vector<std::string> unmatched, rewritten, choices;
  if (!params.empty()) {
    // Pairs each parameter with its value array in the plug-in's own parameter order, so that both
    // passes below walk them alike.
    std::vector<std::pair<Param*, const nlohmann::json*>> pairs;
    for (auto& param : instance->param_set.params) {
      auto it = params.find(param->name);
      if (it != params.end() && it->is_array()) pairs.emplace_back(param.get(), &*it);
    }
    pairs_count = static_cast<int>(pairs.size());
    if (!pairs.empty()) {
      auto begin_args = change_args("");
      call_action(plugin, kOfxActionBeginInstanceChanged, instance, begin_args->handle(), nullptr);
      // First pass: applies the values again and announces them even when nothing changed, because
      // seeding happened without telling the plug-in.
      for (auto& [param, values] : pairs) {
        const bool is_choice = param->type == "OfxParamTypeChoice" || param->type == "OfxParamTypeStrChoice";
        // Read before the values are applied, since it is what the log shows as the plug-in's own
        // value.
        const std::string before = format_param_value(*param);
        std::vector<std::string> rejected;
        const bool changed = apply_values(*param, *values, &rejected);
        // A rejected value is not announced; the second pass meets it again and reports it there,
        // so it is not listed twice.
        if (!rejected.empty()) continue;
        if (changed && !is_choice)
          rewritten.push_back(param->name + ": plug-in had " + before + ", now " + format_param_value(*param));
        if (is_choice) choices.push_back(param->name + " = " + format_param_value(*param));
        if (trace_enabled) trace("instanceChanged " + param->name + " (user edited)");
        auto args = change_args(param->name);
        call_action(plugin, kOfxActionInstanceChanged, instance, args->handle(), nullptr);
        ++announced;
      }
      call_action(plugin, kOfxActionEndInstanceChanged, instance, begin_args->handle(), nullptr);
      auto second_args = change_args("");
      call_action(plugin, kOfxActionBeginInstanceChanged, instance, second_args->handle(), nullptr);
      // Second pass: a plug-in may alter other parameters while it handles an announcement. If
      // announcing B reset A, which had been set before it, A is found changed here, put back and
      // announced again. Values that held are left alone.
      for (auto& [param, values] : pairs) {
        std::vector<std::string> rejected;
        const bool changed = apply_values(*param, *values, &rejected);
        if (!rejected.empty()) {
          unmatched.insert(unmatched.end(), rejected.begin(), rejected.end());
          continue;
        }
        if (!changed) continue;
        if (trace_enabled) trace("instanceChanged " + param->name + " (user edited)");
        auto args = change_args(param->name);
        call_action(plugin, kOfxActionInstanceChanged, instance, args->handle(), nullptr);
        ++repaired;
      }
      call_action(plugin, kOfxActionEndInstanceChanged, instance, second_args->handle(), nullptr);
    }
  }
  (void)pairs_count;
  for (const std::string& u : unmatched)
    store_message(id, "OfxMessageWarning", "wexo.choice.unmatched",
                  "This plug-in no longer offers the option " + u + " — the parameter was left at its default.",
                  false);

  std::string frame_text;
  // The frame is logged just when it differs from the default view: an offset, a step other than 1
  // or a known full size.
  if (!(frame.origin_x == 0 && frame.origin_y == 0 && frame.scale == 1 && !(frame.full_width > 0))) {
    char buffer[200];
    std::snprintf(buffer, sizeof buffer, " frame: origin (%.0f, %.0f↑) step %.3g of %.0fx%.0f;", frame.origin_x,
                  frame.origin_y, frame.scale, frame.full_width > 0 ? frame.full_width : width,
                  frame.full_height > 0 ? frame.full_height : height);
    frame_text = std::string(buffer).substr(0, 159);
  }
  const std::string size_text = std::to_string(width) + "x" + std::to_string(height);
  // Logged after both passes, so the listed values are the ones the render is about to use.
  host_log("render " + id + " " + size_text + " (CPU):" + frame_text + " " + std::to_string(seeded) +
           " override(s) seeded before CreateInstance, " + std::to_string(announced) + " announced after it, " +
           std::to_string(repaired) + " repaired; choices: " + text_or_none(join_texts(choices, 24)) +
           "; rewritten by the plug-in in CreateInstance: " + text_or_none(join_texts(rewritten, 12)) +
           "; unmatched: " + text_or_none(join_texts(unmatched, 12)) +
           "; values: " + text_or_none(values_text(*instance, params)));

  // Asked after the last parameter change, because a plug-in's clip preferences can depend on its
  // values.
  ask_clip_preferences(plugin, instance);

  const PixelRect whole{0, 0, width, height};
  const PixelRect window = region_of_definition(plugin, instance, width, height);
  // Returns before the buffer is cleared, so the caller's picture is still intact; the guards send
  // DestroyInstance and unbind the clips.
  if (window.width() < 1 || window.height() < 1) {
    host_log("render " + id + " " + size_text + ": the region of definition holds no pixel of the picture");
    return "The plug-in defines no pixels inside the picture.";
  }
  if (!(window == whole)) {
    host_log("render " + id + " " + size_text + ": region of definition [" + std::to_string(window.x1) + " " +
             std::to_string(window.y1) + " " + std::to_string(window.x2) + " " + std::to_string(window.y2) +
             "] — the output is " + std::to_string(window.width()) + "x" + std::to_string(window.height()));
    // Narrows the Output image to the region, while the inputs keep showing the whole picture.
    bind_external_window(*instance->clips.find(std::string_view("Output"))->second, pixels, width, height,
                         window.x1, window.y1, window.x2, window.y2, alpha);
  }
  {
    PropertySet in("inArgs"), out("outArgs");
    put_double(in, "OfxPropTime", 0, 0.0);
    put_string(in, "OfxImageEffectPropFieldToRender", 0, "OfxFieldNone");
    put_window(in, window);
    put_scale(in);
    put_string(out, "OfxPropName", 0, "");
    put_double(out, "OfxPropTime", 0, 0.0);
    // The buffer still holds the source at this point, so handing it back takes no copy. The clip
    // named in the answer is used for the log alone, and the defined region stays the whole
    // buffer.
    if (call_action(plugin, kOfxImageEffectActionIsIdentity, instance, in.handle(), out.handle()) == kOfxStatOK) {
      std::string clip = first_string(out, "OfxPropName");
      host_log("render " + id + " " + size_text + ": the plug-in answered IsIdentity (clip " +
               (clip.empty() ? "?" : clip) + ") — the source is handed back untouched");
      destroyer.active = false;
      if (!on_session) call_action(plugin, kOfxActionDestroyInstance, instance, nullptr, nullptr);
      const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
      host_log("render " + id + " done in " + std::to_string(ms.count()) + " ms: ok (identity)");
      return {};
    }
  }

  // Unset, zero, negative or non-numeric text means no delay.
  const long delay = leading_integer(std::getenv("Wexo_OFX_RENDER_DELAY_MS"));
  if (delay >= 1) {
    host_log("render " + id + ": diagnostic delay " + std::to_string(delay) + " ms before Render");
    std::this_thread::sleep_for(std::chrono::milliseconds(delay));
  }

  PropertySet sequence("inArgs");
  put_double(sequence, "OfxImageEffectPropFrameRange", 0, 0.0);
  // A still covers the range 0 to 0; the variable widens it because the frame time then moves on
  // from 0.
  put_double(sequence, "OfxImageEffectPropFrameRange", 1, std::getenv("Wexo_OFX_TIME_ADVANCES") ? 1000000.0 : 0.0);
  put_double(sequence, "OfxImageEffectPropFrameStep", 0, 1.0);
  put_int(sequence, "OfxPropIsInteractive", 0, 0);
  put_scale(sequence);
  put_render_status(sequence);
  put_gpu_block(sequence);
  // Its status is not examined. The same property set goes to EndSequenceRender, which is sent
  // even when Render fails, so the two stay paired.
  call_action(plugin, kOfxImageEffectActionBeginSequenceRender, instance, sequence.handle(), nullptr);

  double time = 0;
  if (time_advances_switch()) {
    // fetch_add returns the value before the increment, so the first such render runs at time 0.
    time = static_cast<double>(frame_counter.fetch_add(1));
    host_log("render " + id + ": diagnostic frame time " + printf_text("%.0f", time));
  }
  // The Output image starts as zeros, and what lies outside the region of
  // definition stays so; the source stays in the primary input.
  const Clip& source_clip = *primary;
  // Clearing has to wait until here: the empty region and identity exits above rely on the buffer
  // still holding the picture. From now on the source survives in the primary clip's copy alone.
  platform::parallel_for(0, height, [&](int r0, int r1) {
    // The cast comes first so that the product is computed in size_t; row * width * 4 could
    // overflow int on a large picture.
    std::fill(pixels + static_cast<std::size_t>(r0) * width * 4, pixels + static_cast<std::size_t>(r1) * width * 4, 0.0f);
  }, 64);
  PropertySet render("inArgs");
  put_double(render, "OfxPropTime", 0, time);
  put_string(render, "OfxImageEffectPropFieldToRender", 0, "OfxFieldNone");
  put_window(render, window);
  put_scale(render);
  put_render_status(render);
  put_gpu_block(render);
  status = call_action(plugin, kOfxImageEffectActionRender, instance, render.handle(), nullptr);
  if (switch_on("Wexo_OFX_RENDER_TWICE") && (status == kOfxStatOK || status == kOfxStatReplyDefault)) {
    if (delay >= 1) std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    host_log("render " + id + ": diagnostic SECOND Render on the same instance");
    // The second Render draws over the first one's output without clearing it, and its status
    // replaces the first.
    status = call_action(plugin, kOfxImageEffectActionRender, instance, render.handle(), nullptr);
  }
  call_action(plugin, kOfxImageEffectActionEndSequenceRender, instance, sequence.handle(), nullptr);

  std::string error;
  const float* source_pixels = source_clip.pixels.data();
  if (status == kOfxStatOK || status == kOfxStatReplyDefault) {
    if (mix < 1.0f) {
      const float keep = 1.0f - mix;
      platform::parallel_for(0, height, [&](int r0, int r1) {
        // Blends each float, alpha included. With a mix of 0.25, a source of 0.8 and a rendered
        // 0.4 give 0.8 * 0.75 + 0.4 * 0.25 = 0.7.
        for (std::size_t i = static_cast<std::size_t>(r0) * width * 4; i < static_cast<std::size_t>(r1) * width * 4; ++i)
          pixels[i] = source_pixels[i] * keep + pixels[i] * mix;
      }, 64);
    }
    outcome.defined = window;
  } else {
    // Discards whatever the plug-in had partly written by restoring the picture from the copy. The
    // cancel flag just selects the sentence: a render that still reports success after a cancel is
    // kept.
    std::copy_n(source_pixels, n * 4, pixels);
    error = render_cancelled() ? "The plug-in's render was cancelled."
                               : failure_text("the plug-in's Render failed", status, id, serial_before);
  }
  // Cleared before the action is sent by hand, so the guard does not send it again at the end of
  // the function.
  destroyer.active = false;
  if (!on_session) call_action(plugin, kOfxActionDestroyInstance, instance, nullptr, nullptr);

  std::string note;
  if (error.empty() && !samples.empty()) {
    std::size_t changed = 0;
    float largest = 0;
    for (const Sample& s : samples) {
      float d = 0;
      // A pixel's difference is the largest among its four channels, so a change in alpha alone
      // counts too.
      for (int c = 0; c < 4; ++c) d = std::max(d, std::fabs(pixels[s.index * 4 + c] - s.rgba[c]));
      largest = std::max(largest, d);
      // Differences up to this threshold are taken as rounding noise, so a result that differs by
      // 0.0005 throughout is still logged as a no-op.
      if (d > 0.0009765625f) ++changed;
    }
    char buffer[160];
    if (changed)
      std::snprintf(buffer, sizeof buffer, " — changed %zu/%zu sampled pixels, max Δ %.3f", changed, samples.size(),
                    static_cast<double>(largest));
    else
      std::snprintf(buffer, sizeof buffer, " — ⚠️ NO-OP: not one of %zu sampled pixels changed (the plug-in returned the source)",
                    samples.size());
    note = buffer;
  }
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
  host_log("render " + id + " done in " + std::to_string(ms.count()) + " ms: " + (error.empty() ? "ok" : error) +
           note);
  attribution.reset();
  return error;
}

}  // namespace wexoofx
