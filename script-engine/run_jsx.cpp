#include "script-engine/run_jsx.h"

#include <JavaScriptCore/JavaScript.h>
#include <sys/stat.h>
#include <time.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <utility>

#include "platform/reference_scope.h"
#include "script-engine/run_limits.h"
#include "script-engine/script_context.h"
#include "vector-engine/commands/layers.h"
#include "vector-engine/scene/ascii_text.h"

namespace svgscene {

namespace {

struct ScriptConfig {
  std::string asset_root;
  std::string shim_path;
  std::string photoshop_dom_path;
  ScriptDialogHost dialog_host;
  ScriptPhotoHost photo_host;
  ScriptFileHost file_host;
  double time_limit = 30;
  double memory_limit = 1024;
};

ScriptConfig& config() {
  static ScriptConfig instance;
  return instance;
}

thread_local RunCtx* tls_run = nullptr;
thread_local ToolRunScope* tls_tool_scope = nullptr;

// Every run gets a global object of its own, so nothing one script defines
// is seen by the next; the virtual machine beneath them lives for the
// process (tearing one down per run costs more than the run).
JSContextGroupRef script_group() { return RunLimits::shared_group(); }

std::string exception_text(JSContextRef ctx, JSValueRef exception) {
  std::string text = js_text(ctx, exception);
  if (JSValueIsObject(ctx, exception)) {
    JSValueRef stack = js_get(ctx, JSValueToObject(ctx, exception, nullptr), "stack");
    if (stack && !JSValueIsUndefined(ctx, stack)) text += " | " + js_text(ctx, stack);
  }
  return text;
}

std::uint64_t choose_layer(const Scene& scene, const std::string& name) {
  const std::vector<LayerInfo> layers = list_layers(scene);
  if (layers.empty()) return 0;
  if (!name.empty()) {
    for (const LayerInfo& layer : layers) {
      if (layer.name == name) return layer.id;
    }
  }
  return layers.back().id;
}

void collect_linked_files(const Node& node, std::set<std::string>& out, int depth) {
  if (depth > kScriptTreeDepthLimit) return;
  if (node.type == NodeType::element && local_name(node.tag) == "image") {
    const std::optional<std::string> path = platform::reference_path_text(trim(node.href()));
    if (path && (*path)[0] == '/') out.insert(*path);
  }
  for (const Node& child : node.children) collect_linked_files(child, out, depth + 1);
}

// The links a run may read: those in the scene, less those runs wrote.
std::set<std::string> placed_links(const Scene& scene) {
  std::set<std::string> links;
  collect_linked_files(scene.root, links, 0);
  for (const std::string& link : scene.script_links) links.erase(link);
  return links;
}

// Every link the committed run left that it was not allowed to read.
void remember_script_links(Scene& scene, const std::set<std::string>& allowed) {
  std::set<std::string> now;
  collect_linked_files(scene.root, now, 0);
  for (const std::string& link : now) {
    if (allowed.count(link) == 0) scene.script_links.insert(link);
  }
}

}  // namespace

RunCtx* current_run() { return tls_run; }

ToolRunScope::ToolRunScope(double seconds) : seconds_(seconds), outer_(tls_tool_scope) { tls_tool_scope = this; }
ToolRunScope::~ToolRunScope() { tls_tool_scope = outer_; }
ToolRunScope* ToolRunScope::current() { return tls_tool_scope; }

namespace {
thread_local const std::atomic<bool>* tls_stop = nullptr;
}  // namespace

RunStopScope::RunStopScope(const std::atomic<bool>* stop) : outer_(tls_stop) { tls_stop = stop; }
RunStopScope::~RunStopScope() { tls_stop = outer_; }
const std::atomic<bool>* RunStopScope::current() { return tls_stop; }

void set_script_asset_root(const std::string& illustrator_dir, const std::string& shim_path) {
  config().asset_root = illustrator_dir;
  config().shim_path = shim_path;
}

void set_photoshop_dom_path(const std::string& path) { config().photoshop_dom_path = path; }
void set_dialog_host(ScriptDialogHost host) { config().dialog_host = std::move(host); }
void set_divuz_host(ScriptPhotoHost host) { config().photo_host = std::move(host); }
void set_file_host(ScriptFileHost host) { config().file_host = std::move(host); }
void set_script_time_limit(double seconds) { config().time_limit = seconds; }
double script_time_limit() { return config().time_limit; }
void set_script_memory_limit(double megabytes) { config().memory_limit = megabytes; }
double script_memory_limit() { return config().memory_limit; }

namespace {

// The object-model files every run loads, kept as the engine's own strings
// while the file is unchanged: a run neither reads nor converts them again.
// Each run still evaluates them into its own fresh global object.
struct CachedScript {
  struct timespec written {};
  off_t size = 0;
  JSStringRef text = nullptr;
  JSStringRef url = nullptr;
};

// Gives the caller a reference of its own on both strings.
bool cached_script(const std::string& path, JSStringRef* text_out, JSStringRef* url_out) {
  static std::mutex guard;
  static std::map<std::string, CachedScript> cache;
  struct stat info {};
  const bool found_file = ::stat(path.c_str(), &info) == 0;
  std::lock_guard<std::mutex> lock(guard);
  auto found = cache.find(path);
  // A file written within the clock's granularity of the read may change
  // again without a new time: such a copy is not trusted (read again).
  struct timespec now {};
  clock_gettime(CLOCK_REALTIME, &now);
  const bool settled = now.tv_sec - info.st_mtim.tv_sec > 2;
  const bool fresh = found_file && settled && found != cache.end() && found->second.size == info.st_size &&
                     found->second.written.tv_sec == info.st_mtim.tv_sec &&
                     found->second.written.tv_nsec == info.st_mtim.tv_nsec;
  if (!fresh) {
    if (found != cache.end()) {
      JSStringRelease(found->second.text);
      JSStringRelease(found->second.url);
      cache.erase(found);
    }
    if (!found_file) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::string text;
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad() || !valid_utf8(text)) return false;
    found = cache.emplace(path, CachedScript{info.st_mtim, info.st_size, js_string_ref(text), js_string_ref(path)}).first;
  }
  *text_out = JSStringRetain(found->second.text);
  *url_out = JSStringRetain(found->second.url);
  return true;
}

}  // namespace

bool load_script_file(JSGlobalContextRef ctx, const std::string& path, std::string& error,
                      const std::function<void(JSValueRef)>& exception_sink) {
  JSStringRef script = nullptr;
  JSStringRef url = nullptr;
  if (!cached_script(path, &script, &url)) {
    if (error.empty()) error = "cannot read " + path;
    return false;
  }
  JSValueRef exception = nullptr;
  JSEvaluateScript(ctx, script, nullptr, url, 1, &exception);
  JSStringRelease(url);
  JSStringRelease(script);
  if (exception) exception_sink(exception);
  return true;
}

JsxResult run_jsx(const std::string& source, Scene& scene, ScriptLog log, const std::vector<std::uint64_t>& selection,
                  const std::string& current_layer, const std::string& step_label) {
  return run_jsx(source, scene, std::move(log), selection, current_layer, step_label, JsxRunPlace{});
}

JsxResult run_jsx(const std::string& source, Scene& scene, ScriptLog log, const std::vector<std::uint64_t>& selection,
                  const std::string& current_layer, const std::string& step_label, const JsxRunPlace& place) {
  JsxResult result;
  result.label = step_label.empty() ? "Run script" : step_label;
  const ScriptConfig& cfg = config();
  if (cfg.asset_root.empty() || cfg.shim_path.empty()) {
    result.error = "scripting asset root not set";
    return result;
  }
  if (tls_run != nullptr) {
    // A dialog's event loop may let another run start while this one holds
    // the scene's transaction open: that run is refused.
    result.error = "another script is running";
    return result;
  }

  RunCtx run(scene);
  run.ids = std::make_unique<IdAllocator>(scene);
  run.log = std::move(log);
  run.selection = selection;
  const Node* svg = scene.svg_root();
  run.svg_root_id = svg && svg->id < kPendingHandleBase ? svg->id : 0;
  run.current_layer_id = choose_layer(scene, current_layer);
  run.base_dir = place.base_dir;
  run.page_width = std::isfinite(place.width) ? place.width : 0;
  run.page_height = std::isfinite(place.height) ? place.height : 0;
  run.linked_files = placed_links(scene);
  run.document_name = place.name;
  // Tool runs are unattended: none of the hosts.
  if (ToolRunScope::current() == nullptr) {
    run.dialog_host = cfg.dialog_host;
    run.photo_host = cfg.photo_host;
    run.file_host = cfg.file_host;
  }

  Transaction tx = scene.begin(result.label, false);
  run.transaction = &tx;
  tls_run = &run;

  bool stopped = false;
  std::string stop_sentence;
  {
    JSContextGroupRef group = script_group();
    ToolRunScope* tool = ToolRunScope::current();
    RunLimits limits(group, tool ? tool->seconds() : cfg.time_limit, cfg.memory_limit);
    JSGlobalContextRef ctx = JSGlobalContextCreateInGroup(group, nullptr);
    limits.prepare(ctx);
    std::string exception_message;
    auto sink = [&](JSValueRef exception) {
      if (limits.stopped()) return;
      if (exception_message.empty()) exception_message = exception_text(ctx, exception);
    };
    JSObjectRef global = JSContextGetGlobalObject(ctx);

    {
      // A tool run works in SVG user units, y down (see ai-dom.js).
      JSStringRef prelude = JSStringCreateWithUTF8CString(
          tool ? "var self=this; var window=this; var AIConfig={coordinateSystem:\"topdown\"};"
               : "var self=this; var window=this;");
      JSValueRef exception = nullptr;
      JSEvaluateScript(ctx, prelude, nullptr, nullptr, 1, &exception);
      JSStringRelease(prelude);
      if (exception) sink(exception);
    }
    JSObjectRef scene_object = make_scene_object(ctx);
    js_set(ctx, global, "__scene", scene_object);
    const bool photo = static_cast<bool>(run.photo_host);
    attach_host_objects(ctx, global, run);

    std::string load_error;
    const bool required = load_script_file(ctx, cfg.shim_path, load_error, sink) &&
                          load_script_file(ctx, cfg.asset_root + "ai-dom.js", load_error, sink) &&
                          load_script_file(ctx, cfg.asset_root + "ai-runner.js", load_error, sink);
    if (required && !limits.stopped()) {
      if (exception_message.empty()) {
        std::string ignored;
        load_script_file(ctx, cfg.asset_root + "test-hooks.js", ignored, sink);
        exception_message.clear();
      }
      if (exception_message.empty() && photo) {
        std::string ps_error;
        if (cfg.photoshop_dom_path.empty()) {
          ps_error = "photoshop_dom.js path not set";
        } else {
          load_script_file(ctx, cfg.photoshop_dom_path, ps_error, sink);
        }
        if (!ps_error.empty() && exception_message.empty()) {
          exception_message = "Scripting DOM failed to load: " + ps_error;
        }
      }
      if (!exception_message.empty()) {
        result.error = exception_message;
      } else if (!limits.stopped()) {
        js_set(ctx, global, "__Wexo_src_in", js_string(ctx, source));
        JSValueRef entry = js_get(ctx, global, "AI_runJsx");
        JSValueRef exception = nullptr;
        JSValueRef answer = nullptr;
        JSObjectRef function = entry ? JSValueToObject(ctx, entry, &exception) : nullptr;
        if (function && !exception) {
          if (JSObjectIsFunction(ctx, function)) {
            JSValueRef argument = js_get(ctx, global, "__Wexo_src_in");
            answer = JSObjectCallAsFunction(ctx, function, nullptr, 1, &argument, &exception);
          } else {
            JSStringRef call = JSStringCreateWithUTF8CString("AI_runJsx(__Wexo_src_in)");
            JSEvaluateScript(ctx, call, nullptr, nullptr, 1, &exception);
            JSStringRelease(call);
          }
        }
        if (exception) sink(exception);
        if (answer && !JSValueIsUndefined(ctx, answer) && !JSValueIsNull(ctx, answer) && !limits.stopped()) {
          JSObjectRef record = JSValueToObject(ctx, answer, nullptr);
          if (record) {
            JSValueRef ok = js_get(ctx, record, "ok");
            result.ok = ok && JSValueToBoolean(ctx, ok);
            auto member = [&](const char* name, std::string& out) {
              JSValueRef v = js_get(ctx, record, name);
              if (v && !JSValueIsUndefined(ctx, v) && !JSValueIsNull(ctx, v)) out = js_text(ctx, v);
            };
            member("output", result.output);
            member("value", result.value);
            member("error", result.error);
          }
        }
        if (!exception_message.empty() && result.error.empty()) result.error = exception_message;
      }
    } else if (!limits.stopped()) {
      if (exception_message.empty()) exception_message = load_error;
      result.error = exception_message.empty() ? "load failed" : exception_message;
    }
    limits.settle(ctx);
    stopped = limits.stopped();
    if (stopped) stop_sentence = limits.sentence();
    if (tool) {
      std::optional<std::vector<std::uint64_t>> chosen;
      if (run.selection_set && !stopped) chosen = run.selection;
      tool->finish_run(limits.stop() == RunLimits::Stop::time, std::move(chosen));
    }
    JSGlobalContextRelease(ctx);
  }
  tls_run = nullptr;

  result.changes = static_cast<std::int32_t>(tx.changes.changes.size());
  if (stopped) {
    // A stopped run leaves the document as it was.
    tx.rollback();
    result.ok = false;
    result.error = stop_sentence;
  } else if (result.changes > 0) {
    scene.commit(tx);
    remember_script_links(scene, run.linked_files);
    result.committed = true;
  } else {
    tx.rollback();
  }
  return result;
}

}  // namespace svgscene
