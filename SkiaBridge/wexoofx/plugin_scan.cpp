/*
 * Finds OpenFX bundles, loads them into this process, has each image-effect plug-in describe
 * itself and keeps the usable ones in found_plugins. A scan first fills the host structure,
 * unloads the old registry, then walks the folders bundle by bundle, guarding each with a marker
 * file that survives a crash. describe_for_render takes the same describing path for one known
 * plug-in without rebuilding the registry. Registered plug-ins stay loaded, and their libraries
 * open, because the registry keeps raw pointers into them. Registry changes are made under
 * registry_mutex, and unloading needs instance_mutex as well, taken second.
 */
#include "SkiaBridge/wexoofx/plugin_scan.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <system_error>

#include "SkiaBridge/wexoofx/instance_setup.h"
#include "SkiaBridge/wexoofx/message_store.h"
#include "SkiaBridge/wexoofx/parameter_session.h"
#include "SkiaBridge/wexoofx/registry.h"
#include "SkiaBridge/wexoofx/render_stage.h"
#include "SkiaBridge/wexoofx/section_mix.h"
#include "SkiaBridge/wexoofx/suite_table.h"
#include "SkiaBridge/wexoofx/trace.h"
#include "packages/utilities/foundation/QiroMacAppInfo.h"
#include "platform/atomic_file.h"
#include "platform/log.h"
#include "platform/paths.h"
#include "platform/set_error.h"
#include "platform/user_defaults.h"

namespace wexoofx {

// Plug-ins reach this set through the handle in host_structure, so it has to outlive them. It is
// filled once, by build_host_descriptor.
PropertySet host_descriptor;

namespace {

namespace fs = std::filesystem;

constexpr const char* kBuiltInSkippedBundle = "FilmboxLite.ofx.bundle";
constexpr const char* kBuiltInUnusable = "com.videovillage.filmboxlite";
// Becomes the leading part of every fingerprint, here h2. Changing it changes all fingerprints, so
// verdicts stored under the old ones no longer match.
constexpr int kHostGeneration = 2;
constexpr const char* kCrashedReason = "crashed while it was being described";

bool descriptor_built = false;
// Plug-ins may keep the pointer given to setHost, so this has static lifetime. Both null fields
// are filled before any plug-in is described.
OfxHost host_structure{nullptr, nullptr};

using GetNumberOfPlugins = int (*)();
using GetPlugin = OfxPlugin* (*)(int);

// ReplyDefault means the plug-in left the action to the host's default behaviour, which counts as
// success.
bool ok(int status) { return status == kOfxStatOK || status == kOfxStatReplyDefault; }

// A variable that is set but empty counts as unset.
std::string env_or(const char* name, const char* fallback) {
  const char* value = std::getenv(name);
  return value && *value ? value : fallback;
}

// Fills in what the host tells plug-ins about itself. The trace switch is read first because the
// lines below depend on it. In pre-widening mode the function stops halfway, leaving out the
// version, API version and everything after them.
void build_host_descriptor() {
  descriptor_built = true;
  read_trace_switch();
  PropertySet& h = host_descriptor;
  h.label = "host";
  if (trace_enabled)
    trace("host init — suites served: Property v1, Parameter v1, ImageEffect v1, Memory v1, MultiThread v1, Message "
          "v1+v2, Progress v1+v2, TimeLine v1, ParametricParameter v1, Dialog v1. NOT served: Interact, OpenGLRender, "
          "and the Natron / Foundry / Vegas vendor suites. RGBA float only, no tiles, no multi-resolution, no "
          "temporal access.");
  put_string(h, "OfxPropType", 0, "OfxTypeImageEffectHost");
  put_string(h, "OfxPropName", 0,
             env_or("Wexo_OFX_HOST_NAME", utilities::QiroMacAppInfo::shared().bundleIdentifier().c_str()));
  put_string(h, "OfxPropLabel", 0, env_or("Wexo_OFX_HOST_LABEL", "Korvi"));
  for (const char* name : {"OfxImageEffectHostPropIsBackground", "OfxImageEffectPropSupportsOverlays",
                           "OfxImageEffectPropSupportsMultiResolution", "OfxImageEffectPropSupportsTiles",
                           "OfxImageEffectPropTemporalClipAccess"})
    put_int(h, name, 0, 0);
  put_string(h, "OfxImageEffectPropSupportedComponents", 0, "OfxImageComponentRGBA");
  put_string(h, "OfxImageEffectPropSupportedContexts", 0, "OfxImageEffectContextFilter");
  put_string(h, "OfxImageEffectPropSupportedContexts", 1, "OfxImageEffectContextGeneral");
  put_string(h, "OfxImageEffectPropSupportedPixelDepths", 0, "OfxBitDepthFloat");
  // No GPU here: the CPU road is the only one.
  put_string(h, "OfxImageEffectPropMetalRenderSupported", 0, "false");
  for (const char* name :
       {"OfxImageEffectPropMultipleClipDepths", "OfxImageEffectPropSupportsMultipleClipPARs",
        "OfxImageEffectPropSetableFrameRate", "OfxImageEffectPropSetableFielding",
        "OfxParamHostPropSupportsCustomInteract", "OfxParamHostPropSupportsStringAnimation",
        "OfxParamHostPropSupportsChoiceAnimation", "OfxParamHostPropSupportsBooleanAnimation",
        "OfxParamHostPropSupportsCustomAnimation"})
    put_int(h, name, 0, 0);
  put_int(h, "OfxParamHostPropMaxParameters", 0, 512);
  put_int(h, "OfxParamHostPropMaxPages", 0, 16);
  put_int(h, "OfxParamHostPropPageRowColumnCount", 0, 16);
  // Index 0 holds the rows and index 1 the columns: 16 by 4.
  put_int(h, "OfxParamHostPropPageRowColumnCount", 1, 4);
  if (pre_widening_mode) {
    if (trace_enabled)
      trace("host init — PRE-WIDENING mode (the probe's baseline): no host identity properties, and Progress / "
            "TimeLine / Dialog / ParametricParameter are refused again");
    return;
  }
  std::optional<std::string> short_version = utilities::bundleShortVersion();
  std::string label = short_version && !short_version->empty() ? *short_version : "1.0.0";
  // Reads up to three dot-separated numbers and leaves the missing ones at 0: "2.10.3b" gives 2,
  // 10, 3 and "1.2" gives 1, 2, 0.
  int parts[3] = {0, 0, 0};
  if (short_version && !short_version->empty()) {
    size_t at = 0;
    for (int i = 0; i < 3 && at <= short_version->size(); ++i) {
      size_t end = short_version->find('.', at);
      std::string piece = short_version->substr(at, end == std::string::npos ? std::string::npos : end - at);
      int value = 0;
      for (char c : piece) {
        // Stops at the first non-digit, so a suffix is dropped. The bound prevents int overflow:
        // the largest value let through, 100000000, becomes at most 1000000009.
        if (c < '0' || c > '9' || value > 100000000) break;
        value = value * 10 + (c - '0');
      }
      parts[i] = value;
      if (end == std::string::npos) break;
      at = end + 1;
    }
  }
  // A version without a usable number is announced as 1.0.0, while the label keeps the original
  // text.
  if (parts[0] <= 0 && parts[1] <= 0 && parts[2] <= 0) parts[0] = 1, parts[1] = 0, parts[2] = 0;
  for (int i = 0; i < 3; ++i) put_int(h, "OfxPropVersion", i, parts[i]);
  put_string(h, "OfxPropVersionLabel", 0, label);
  if (trace_enabled)
    trace("host version " + std::to_string(parts[0]) + "." + std::to_string(parts[1]) + "." +
          std::to_string(parts[2]) + " (\"" + label + "\") — kOfxPropVersion / kOfxPropVersionLabel");
  put_int(h, "OfxPropAPIVersion", 0, 1);
  put_int(h, "OfxPropAPIVersion", 1, 4);
  put_pointer(h, "OfxPropHostOSHandle", 0, nullptr);
  put_int(h, "OfxImageEffectInstancePropSequentialRender", 0, 0);
  put_int(h, "OfxParamHostPropSupportsParametricAnimation", 0, 0);
  put_int(h, "OfxParamHostPropSupportsStrChoiceAnimation", 0, 0);
  put_string(h, "OfxImageEffectHostPropNativeOrigin", 0, "kOfxImageEffectHostPropNativeOriginBottomLeft");
  put_int(h, "OfxImageEffectPropRenderQualityDraft", 0, 0);
  for (const char* name : {"OfxImageEffectPropOpenGLRenderSupported", "OfxImageEffectPropCudaRenderSupported",
                           "OfxImageEffectPropCudaStreamSupported", "OfxImageEffectPropOpenCLRenderSupported"})
    put_string(h, name, 0, "false");
}

// The string elements of a user-default array; anything else is ignored.
std::vector<std::string> default_strings(const char* key) {
  std::vector<std::string> strings;
  nlohmann::json value = platform::UserDefaults::shared().get_json(key);
  if (value.is_array())
    for (const auto& item : value)
      if (item.is_string()) strings.push_back(item.get<std::string>());
  return strings;
}

// The user's list adds to the built-in entry and cannot remove it. Names are later compared whole
// and case-sensitively with the bundle's file name.
std::vector<std::string> skipped_bundles() {
  std::vector<std::string> names = default_strings("WexoOFXSkippedBundles");
  names.push_back(kBuiltInSkippedBundle);
  return names;
}

// The result names a file that a later process must find again, so the function has to give the
// same value in every run. Reading bytes as unsigned keeps non-ASCII paths from being
// sign-extended.
std::uint64_t fnv1a(std::string_view text) {
  std::uint64_t hash = 14695981039346656037ull;
  for (unsigned char c : text) hash = (hash ^ c) * 1099511628211ull;
  return hash;
}

// One file per bundle whose turn began and did not end. It holds the
// executable's stamp, so a crash verdict lapses when the plug-in is updated.
class ScanMarker {
 public:
  // Only works out the path, as 16 hex digits of the bundle path's hash; the disk is untouched
  // until begin or left_by_crash.
  ScanMarker(const fs::path& bundle, std::string stamp) : stamp_(std::move(stamp)) {
    char name[32];
    std::snprintf(name, sizeof name, "%016llx", static_cast<unsigned long long>(fnv1a(bundle.string())));
    path_ = scan_marker_folder() / name;
  }
  // True when an earlier turn of this very executable never ended.
  bool left_by_crash() const {
    std::string text;
    // A missing or unreadable marker counts as no crash. A matching one is left in place, so the
    // bundle is refused on every later scan until its executable's stamp changes; a stale one is
    // deleted here.
    if (!platform::read_file(path_, &text, nullptr, 1 << 16)) return false;
    if (text == stamp_) return true;
    std::error_code ec;
    fs::remove(path_, ec);
    return false;
  }
  // A plain write: the marker only has to outlive this process, not the
  // machine, so the scan waits for no disk flush per bundle.
  void begin() {
    platform::ensure_private_dir(path_.parent_path());
    int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    bool written = fd >= 0 && ::write(fd, stamp_.data(), stamp_.size()) == static_cast<ssize_t>(stamp_.size());
    if (fd >= 0) ::close(fd);
    // Failing to write is only logged: the bundle is still scanned, but a crash would then leave
    // no trace for the next run.
    if (!written) platform::log(platform::LogLevel::Warn, "", "[OFX] cannot write the scan marker " + path_.string());
  }
  // No destructor does this, so every ordinary way out after begin has to call it, or the bundle
  // would pass for crashed next time.
  void end() {
    std::error_code ec;
    fs::remove(path_, ec);
  }

 private:
  fs::path path_;
  std::string stamp_;
};

struct ScanState {
  std::string report;
  // Set as soon as an image-effect plug-in turns up, even if describing it then fails.
  bool seen_any = false;
  // Some executable came into the process for the first time.
  bool loaded_new_code = false;
};

// Instances first, then Unload, the last loaded plug-in first. The caller
// holds both locks.
void unload_found_plugins() {
  // The session and cached renders go first, since they may depend on plug-ins that are about to
  // be unloaded. The libraries themselves stay open.
  end_session();
  SectionCache::clear();
  for (auto found = found_plugins.rbegin(); found != found_plugins.rend(); ++found) {
    TracePluginScope scope(found->identifier);
    call_action(found->plugin, kOfxActionUnload, nullptr, nullptr, nullptr);
  }
  found_plugins.clear();
}

// The report is text for the reader, while record_scan_failure keeps the same reason as data; the
// two are written together so that they agree.
void fail_bundle(ScanState& state, const std::string& name, const std::string& bundle, const std::string& reason) {
  state.report += "✗ " + name + " — " + reason + "\n\n";
  record_scan_failure(name.c_str(), bundle.c_str(), reason.c_str());
}

// An Output clip and at least one input the host feeds.
bool renderable_description(const Effect& described) {
  if (!described.clips.count(std::string_view("Output"))) return false;
  for (const auto& [name, clip] : described.clips)
    if (fed_input(described, name)) return true;
  return false;
}

// Takes one plug-in through setHost, Load, Describe and DescribeInContext, then registers it. A
// registered plug-in stays loaded until unload_found_plugins or a newer version replaces it; each
// failure after a successful Load has to unload it here. Failures go to the report and the failure
// list, as nothing is returned.
void describe_plugin(ScanState& state, OfxPlugin* plugin, const std::string& bundle_path,
                     const std::string& exec_stamp) {
  const std::string id = plugin->pluginIdentifier ? plugin->pluginIdentifier : "?";
  PluginScope scope(id);
  state.report += "• " + id + "  v" + std::to_string(plugin->pluginVersionMajor) + "." +
                  std::to_string(plugin->pluginVersionMinor) + "\n";
  auto failed = [&](const std::string& reason, const char* tail) {
    state.report += "  " + reason + tail;
    record_scan_failure(id.c_str(), bundle_path.c_str(), reason.c_str());
  };
  // The host pointer has to be in place before the first action, since Load may already fetch
  // suites through it.
  if (plugin->setHost) plugin->setHost(&host_structure);
  int status = call_action(plugin, kOfxActionLoad, nullptr, nullptr, nullptr);
  // A plug-in whose Load failed was never loaded, so it gets no Unload.
  if (!ok(status)) return failed(failure_text("Load failed", status, id, 0), "\n\n");
  enter_render_stage(RenderStage::describe);
  auto unload = [&] { call_action(plugin, kOfxActionUnload, nullptr, nullptr, nullptr); };

  // This general description serves only this function: label, grouping, contexts, depths and the
  // Metal flag come from it. What gets registered is the description made for one context.
  auto descriptor = std::make_unique<Effect>();
  descriptor->props.label = "effect";
  if (!pre_widening_mode) put_string(descriptor->props, "OfxPluginPropFilePath", 0, bundle_path);
  attribute_handle(descriptor.get(), id);
  // Declared after the descriptor, so it is destroyed first, while the Effect still exists.
  HandleAttribution first_attribution(descriptor.get());
  status = call_action(plugin, kOfxActionDescribe, descriptor.get(), nullptr, nullptr);
  if (!ok(status)) {
    failed(failure_text("Describe failed", status, id, 0), "\n\n");
    return unload();
  }
  const std::string label = first_string(descriptor->props, "OfxPropLabel");
  const std::string grouping = first_string(descriptor->props, "OfxImageEffectPluginPropGrouping");
  state.report += "  «" + label + "»" + (grouping.empty() ? "" : "  —  " + grouping) + "\n";
  bool filter = false, general = false;
  if (auto contexts = all_strings(descriptor->props, "OfxImageEffectPropSupportedContexts"); !contexts.empty()) {
    std::string joined;
    for (const auto& c : contexts) {
      joined += (joined.empty() ? "" : ", ") + c;
      filter |= c == "OfxImageEffectContextFilter";
      general |= c == "OfxImageEffectContextGeneral";
    }
    state.report += "  contexts: " + joined + "\n";
  }
  // From here on at least one context is on offer, which the loop below and its error text rely
  // on.
  if (!filter && !general) {
    state.report += "  no Filter or General context — not renderable\n\n";
    record_scan_failure(id.c_str(), bundle_path.c_str(), "declares no Filter or General context");
    return unload();
  }
  // This host hands plug-ins 32-bit float images only.
  if (auto depths = all_strings(descriptor->props, "OfxImageEffectPropSupportedPixelDepths");
      !depths.empty() && std::find(depths.begin(), depths.end(), "OfxBitDepthFloat") == depths.end()) {
    // Reached only when depths are declared and float is not among them, such as byte and short
    // alone. A plug-in that declares no depth at all passes.
    std::string joined;
    for (const auto& d : depths) joined += (joined.empty() ? "" : ", ") + d;
    const std::string reason = "supports only " + joined + " images; this host renders in 32-bit float";
    state.report += "  " + reason + " — not renderable\n\n";
    record_scan_failure(id.c_str(), bundle_path.c_str(), reason.c_str());
    return unload();
  }
  // General first, then Filter: a plug-in that offers both may need in General
  // inputs its Filter description leaves out, and still reach for them.
  std::vector<std::string> offered;
  if (general) offered.push_back("OfxImageEffectContextGeneral");
  if (filter) offered.push_back("OfxImageEffectContextFilter");
  std::string context;
  std::unique_ptr<Effect> in_context;
  std::unique_ptr<Effect> fallback;
  std::string fallback_context;
  // The first context with a renderable description wins and ends the loop. If General lacks an
  // Output clip but Filter is complete, Filter is taken; if both are described but neither is
  // renderable, General is kept as the fallback. Each candidate gets a fresh Effect, so clips and
  // parameters of one context never mix with the other's.
  for (const std::string& candidate : offered) {
    auto described = std::make_unique<Effect>();
    described->props.label = "effect";
    if (!pre_widening_mode) put_string(described->props, "OfxPluginPropFilePath", 0, bundle_path);
    attribute_handle(described.get(), id);
    PropertySet in_args("inArgs");
    put_string(in_args, "OfxImageEffectPropContext", 0, candidate);
    status = call_action(plugin, kOfxImageEffectActionDescribeInContext, described.get(), in_args.handle(), nullptr);
    // One refused context is not fatal, as the other may still succeed. The braces end the guard
    // at once, before the Effect it points to is destroyed.
    if (!ok(status)) {
      { HandleAttribution drop(described.get()); }
      continue;
    }
    if (renderable_description(*described)) {
      if (fallback) { HandleAttribution drop(fallback.get()); }
      fallback.reset();
      context = candidate;
      in_context = std::move(described);
      break;
    }
    // Only the first unrenderable description is kept.
    if (!fallback) {
      fallback = std::move(described);
      fallback_context = candidate;
    } else {
      HandleAttribution drop(described.get());
    }
  }
  // Such a plug-in is still registered, although its description has no Output clip or no input
  // the host feeds.
  if (!in_context && fallback) {
    in_context = std::move(fallback);
    context = fallback_context;
  }
  if (!in_context) {
    // Reached only when every offered context was refused, so status holds the last refusal.
    failed(failure_text("DescribeInContext failed", status, id, 0), "\n\n");
    return unload();
  }
  state.report += "  clips: " + std::to_string(in_context->clips.size()) +
                  ", parameters: " + std::to_string(in_context->param_set.params.size()) + "\n\n";
  FoundPlugin found;
  found.identifier = id;
  // A plug-in without a label is listed under its identifier.
  found.label = label.empty() ? id : label;
  found.grouping = grouping;
  found.version = std::to_string(plugin->pluginVersionMajor) + "." + std::to_string(plugin->pluginVersionMinor);
  found.context = context;
  found.bundle_path = bundle_path;
  found.plugin = plugin;
  // Read from the general description, not from the one made for the context.
  std::string metal = first_string(descriptor->props, "OfxImageEffectPropMetalRenderSupported");
  found.metal = metal == "true" || metal == "needed";
  found.descriptor = std::move(in_context);
  // Ties a verdict to host generation, plug-in version and executable. Version 1.3 with stamp
  // 52480|900 gives "h2|v1.3|52480|900", and a change in any part gives a different string.
  found.fingerprint = "h" + std::to_string(kHostGeneration) + "|v" + found.version + "|" + exec_stamp;
  // One identifier in several versions: the greatest major.minor wins.
  for (FoundPlugin& other : found_plugins) {
    if (other.identifier != id) continue;
    const int major = plugin->pluginVersionMajor, minor = plugin->pluginVersionMinor;
    const int other_major = other.plugin->pluginVersionMajor, other_minor = other.plugin->pluginVersionMinor;
    // Compares major before minor, so 2.0 beats 1.9. Equal versions are not newer: the one
    // registered first stays, which lets earlier search folders win ties.
    const bool newer = major > other_major || (major == other_major && minor > other_minor);
    state.report += "  " + id + " v" + (newer ? found.version : other.version) + " is registered over v" +
                    (newer ? other.version : found.version) + "\n\n";
    if (!newer) {
      { HandleAttribution drop(found.descriptor.get()); }
      return unload();
    }
    {
      TracePluginScope old_scope(other.identifier);
      call_action(other.plugin, kOfxActionUnload, nullptr, nullptr, nullptr);
    }
    { HandleAttribution drop(other.descriptor.get()); }
    // Replaces the older version in its slot, so an identifier never appears twice in the list.
    other = std::move(found);
    return;
  }
  found_plugins.push_back(std::move(found));
}

// Loads one bundle and describes its image effects. The marker is on disk for as long as plug-in
// code may run; every ordinary end, including a refused load, removes it, so only a process that
// died leaves one behind.
void scan_bundle(ScanState& state, const fs::path& bundle) {
  const std::string name = bundle.filename().string();
  const std::string bundle_path = bundle.string();
  std::string error;
  fs::path executable = bundle_executable(bundle, &error);
  if (executable.empty()) return fail_bundle(state, name, bundle_path, error);
  const std::string stamp = file_stamp(executable);
  ScanMarker marker(bundle, stamp);
  // Returns without end(), because removing the marker would let the same executable crash the
  // next scan.
  if (marker.left_by_crash()) return fail_bundle(state, name, bundle_path, kCrashedReason);
  // Has to come before dlopen, which already runs the library's static initialisers.
  marker.begin();
  // RTLD_NOLOAD only asks whether the library is already in the process. A hit still adds a
  // reference, which the dlclose gives back.
  void* already = dlopen(executable.c_str(), RTLD_LAZY | RTLD_LOCAL | RTLD_NOLOAD);
  if (already) dlclose(already);
  else state.loaded_new_code = true;
  void* library = dlopen(executable.c_str(), RTLD_LAZY | RTLD_LOCAL);
  if (!library) {
    // Read once into a variable, because dlerror clears its message when read.
    const char* why = dlerror();
    fail_bundle(state, name, bundle_path, std::string("dlopen: ") + (why ? why : "?"));
    return marker.end();
  }
  auto count_of = reinterpret_cast<GetNumberOfPlugins>(dlsym(library, "OfxGetNumberOfPlugins"));
  auto plugin_at = reinterpret_cast<GetPlugin>(dlsym(library, "OfxGetPlugin"));
  if (!count_of || !plugin_at) {
    state.report += "✗ " + name + " — not an OFX bundle (missing symbols)\n\n";
    record_scan_failure(name.c_str(), bundle_path.c_str(),
                        "not an OFX bundle (no OfxGetNumberOfPlugins / OfxGetPlugin)");
    // Can be closed here because no pointer into the library has been kept.
    dlclose(library);
    return marker.end();
  }
  const int count = count_of();
  for (int i = 0; i < count; ++i) {
    OfxPlugin* plugin = plugin_at(i);
    // One binary may hold plug-ins for other APIs, and these are passed over along with null
    // entries.
    if (!plugin || !plugin->pluginApi || std::string_view(plugin->pluginApi) != "OfxImageEffectPluginAPI") continue;
    state.seen_any = true;
    describe_plugin(state, plugin, bundle_path, stamp);
  }
  // The library is deliberately left open: registered entries point to the OfxPlugin structures
  // inside it.
  marker.end();
}

}  // namespace

// Looks only at the last extension and is case-sensitive: "Glow.ofx.bundle" passes,
// "Glow.bundle.bak" does not.
bool has_bundle_extension(const std::string& name) {
  size_t dot = name.rfind('.');
  return dot != std::string::npos && name.compare(dot + 1, std::string::npos, "bundle") == 0;
}

// Lists the search folders in scan order: OFX_PLUGIN_PATH, the system folder, then the user's data
// folder. Empty entries are dropped, so "/a::/b" gives /a and /b. The folders need not exist.
std::vector<fs::path> plugin_folders() {
  std::vector<fs::path> folders;
  std::string list = env_or("OFX_PLUGIN_PATH", "");
  for (size_t at = 0; at <= list.size() && !list.empty();) {
    size_t end = list.find(':', at);
    std::string entry = list.substr(at, end == std::string::npos ? std::string::npos : end - at);
    if (!entry.empty()) folders.emplace_back(entry);
    if (end == std::string::npos) break;
    at = end + 1;
  }
  folders.emplace_back("/usr/OFX/Plugins");
  std::string data = env_or("XDG_DATA_HOME", "");
  // A relative XDG_DATA_HOME is ignored, as the XDG rules ask, and ~/.local/share is used instead.
  fs::path data_home = !data.empty() && data[0] == '/' ? fs::path(data) : fs::path(env_or("HOME", "/")) / ".local/share";
  folders.push_back(data_home / "OFX/Plugins");
  return folders;
}

// Prefers the file named after the bundle, so "Glow.ofx.bundle" looks for "Glow.ofx". Otherwise a
// single .ofx file is accepted under any name; none or several give an empty path and a reason in
// error.
fs::path bundle_executable(const fs::path& bundle, std::string* error) {
  const fs::path folder = bundle / kExecutableFolder;
  std::string stem = bundle.filename().string();
  // The min keeps a name shorter than ".bundle" from wrapping the unsigned size; it leaves an
  // empty stem instead.
  stem.resize(stem.size() - std::min(stem.size(), std::string(".bundle").size()));
  std::error_code ec;
  if (!stem.empty() && fs::is_regular_file(folder / stem, ec)) return folder / stem;
  std::vector<std::string> candidates;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".ofx") == 0 && it->is_regular_file(ec))
      candidates.push_back(name);
  }
  // Directory order is unspecified, so sorting keeps the error text the same from run to run.
  std::sort(candidates.begin(), candidates.end());
  if (candidates.size() == 1) return folder / candidates[0];
  if (candidates.empty()) {
    platform::set_error(error, std::string("no executable in ") + kExecutableFolder);
  } else {
    std::string names;
    for (const auto& c : candidates) names += (names.empty() ? "" : ", ") + c;
    platform::set_error(error, "several executables in " + std::string(kExecutableFolder) + " (" + names +
                                   ") and none named " + (stem.empty() ? std::string("after the bundle") : stem));
  }
  return {};
}

// Size and modification time in whole seconds, such as "52480|900". stat follows symbolic links,
// so the target file is what counts. An unreadable file gives "?".
std::string file_stamp(const fs::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return "?";
  return std::to_string(static_cast<long long>(st.st_size)) + "|" + std::to_string(static_cast<long long>(st.st_mtime));
}

fs::path scan_marker_folder() { return platform::application_support_dir() / "ofx" / "scan-markers"; }

// Registered again by each scan that loads new code, so it may run several times at exit; after
// the first full run the list is empty and no plug-in is unloaded twice.
void unload_registered_plugins() {
  // A scan or render still running at exit keeps its plug-ins: quitting never waits on them.
  std::unique_lock registry(registry_mutex, std::try_to_lock);
  if (!registry.owns_lock()) return;
  // Taken after the registry lock, the same order as in scan_plugins.
  std::unique_lock instance(instance_mutex, std::try_to_lock);
  if (!instance.owns_lock()) return;
  unload_found_plugins();
}

// Rebuilds the whole registry and returns the report as text. Old plug-ins are unloaded before
// anything is loaded, so a repeated scan starts from an empty list, with messages and failures
// cleared too. The instance lock is held only for that unloading, the registry lock throughout.
std::string scan_plugins() {
  std::lock_guard registry(registry_mutex);
  if (!descriptor_built) build_host_descriptor();
  host_structure.host = host_descriptor.handle();
  host_structure.fetchSuite = fetch_suite;
  {
    std::lock_guard instance(instance_mutex);
    // The session's instance and the cached renders belong to the old registry.
    unload_found_plugins();
  }
  clear_messages();
  scan_failures.clear();
  // Set before the first bundle is loaded, so a lookup made during the scan does not start
  // another; scan_has_run follows only at the end.
  scan_started = true;

  ScanState state;
  const std::vector<std::string> skipped = skipped_bundles();
  for (const fs::path& folder : plugin_folders()) {
    std::error_code ec;
    std::vector<fs::path> bundles;
    // The folder is listed in full before any bundle is loaded, so plug-in code never runs in the
    // middle of the iteration. A missing folder sets ec and simply yields no bundles.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
      if (has_bundle_extension(it->path().filename().string())) bundles.push_back(it->path());
    for (const fs::path& bundle : bundles) {
      const std::string name = bundle.filename().string();
      if (!name.empty() && std::find(skipped.begin(), skipped.end(), name) != skipped.end()) {
        platform::log(platform::LogLevel::Default, "", "[OFX] " + name + " — skipped, never loaded (WexoOFXSkippedBundles)");
        state.report += "– " + name + " — skipped, never loaded (WexoOFXSkippedBundles)\n\n";
        continue;
      }
      scan_bundle(state, bundle);
    }
  }
  scan_has_run = true;
  // Exit handlers run last registered first, and a plug-in's own (its
  // statics' destructors) were registered as it loaded: Unload has to be
  // registered after them to reach the plug-in while its memory still lives.
  if (state.loaded_new_code) std::atexit(unload_registered_plugins);
  // Plug-ins that were found but failed have their own lines in the report, so this advice appears
  // only when no image effect turned up at all.
  if (!state.seen_any) {
    std::string folders;
    for (const fs::path& folder : plugin_folders()) folders += "    " + folder.string() + "\n";
    state.report += "No OpenFX plug-in found.\n\nPlug-ins are .ofx.bundle folders installed in\n" + folders +
                    "\nInstall one there — most vendors' installers do it for you — and scan again.";
  }
  return state.report;
}

// The first call may be slow, since it loads every bundle in the search folders.
FoundPlugin* find_scanned_plugin(std::string_view identifier) {
  if (!scan_started) scan_plugins();
  return find_plugin(identifier);
}

// Adds one plug-in from a known bundle to the registry and leaves the other entries alone. It
// neither consults the skip list nor writes a scan marker. On failure it returns null with a
// sentence in error.
const FoundPlugin* describe_for_render(const fs::path& bundle, const std::string& identifier, std::string* error) {
  std::lock_guard registry(registry_mutex);
  if (!descriptor_built) build_host_descriptor();
  host_structure.host = host_descriptor.handle();
  host_structure.fetchSuite = fetch_suite;
  std::string why;
  const fs::path executable = bundle_executable(bundle, &why);
  if (executable.empty()) {
    platform::set_error(error, why);
    return nullptr;
  }
  enter_render_stage(RenderStage::load);
  void* library = dlopen(executable.c_str(), RTLD_LAZY | RTLD_LOCAL);
  // Fetched right after the failed dlopen, as a later dl call could replace the text.
  const char* refused = library ? nullptr : dlerror();
  auto count_of = library ? reinterpret_cast<GetNumberOfPlugins>(dlsym(library, "OfxGetNumberOfPlugins")) : nullptr;
  auto plugin_at = library ? reinterpret_cast<GetPlugin>(dlsym(library, "OfxGetPlugin")) : nullptr;
  if (!count_of || !plugin_at) {
    platform::set_error(error, library ? std::string("it is no longer an OpenFX bundle")
                                       : std::string("it could not be loaded (") + (refused ? refused : "?") + ")");
    return nullptr;
  }
  ScanState state;
  const std::string stamp = file_stamp(executable);
  const int count = count_of();
  // Every entry with this identifier is described, so if the bundle holds several versions,
  // describe_plugin keeps the greatest. The report in state is discarded.
  for (int i = 0; i < count; ++i) {
    OfxPlugin* plugin = plugin_at(i);
    if (plugin && plugin->pluginApi && std::string_view(plugin->pluginApi) == "OfxImageEffectPluginAPI" &&
        plugin->pluginIdentifier && identifier == plugin->pluginIdentifier)
      describe_plugin(state, plugin, bundle.string(), stamp);
  }
  // Success is judged by the registry itself, because describe_plugin returns no status.
  const FoundPlugin* found = find_plugin(identifier);
  if (!found) platform::set_error(error, "it no longer describes itself");
  return found;
}

std::set<std::string> unusable_identifiers() {
  std::set<std::string> ids{kBuiltInUnusable};
  for (std::string& id : default_strings("WexoOFXUnusablePlugins")) ids.insert(std::move(id));
  return ids;
}

// Gives the reason a plug-in must not be used, or an empty string when nothing stands against it.
// The identifier list is checked first and holds for every version; stored verdicts hold only for
// the fingerprint they were made with.
std::string unusable_reason(const std::string& identifier, const std::string& fingerprint, bool* has_verdict) {
  if (has_verdict) *has_verdict = false;
  if (identifier.empty()) return {};
  if (unusable_identifiers().count(identifier)) {
    if (has_verdict) *has_verdict = true;
    return "recorded as unusable (WexoOFXUnusablePlugins)";
  }
  nlohmann::json verdicts = platform::UserDefaults::shared().get_json("WexoOFXUnusableVerdicts");
  if (!verdicts.is_object()) return {};
  auto entry = verdicts.find(identifier);
  if (entry == verdicts.end() || !entry->is_object()) return {};
  auto stamp = entry->find("stamp");
  auto reason = entry->find("reason");
  // An incomplete or wrongly typed entry is treated as if no verdict had been stored.
  if (stamp == entry->end() || reason == entry->end() || !stamp->is_string() || !reason->is_string()) return {};
  // Set before the stamps are compared, so a lapsed verdict gives true together with an empty
  // reason. A stored stamp with v1.3 against a fingerprint with v1.4 ends that way.
  if (has_verdict) *has_verdict = true;
  // An empty fingerprint skips the comparison, and the stored reason is returned whatever its
  // stamp.
  if (!fingerprint.empty() && fingerprint != stamp->get<std::string>()) return {};
  return reason->get<std::string>();
}

}  // namespace wexoofx
