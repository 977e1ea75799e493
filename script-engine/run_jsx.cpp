#include "script-engine/run_jsx.h"

#include <JavaScriptCore/JavaScript.h>
#include <sys/stat.h>
#include <time.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/reference_scope.h"
#include "script-engine/model_globals.h"
#include "script-engine/run_limits.h"
#include "script-engine/script_context.h"
#include "vector-engine/commands/guides.h"
#include "vector-engine/commands/layers.h"
#include "vector-engine/scene/ascii_text.h"
#include "vector-engine/scene/transaction.h"

// Exported by JavaScriptCore but declared only in its private headers: the
// function it calls, once the jobs have run, for each rejected promise of
// the context that nothing handled.
extern "C" {
JS_EXPORT void JSGlobalContextSetUnhandledRejectionCallback(JSGlobalContextRef ctx, JSObjectRef function,
                                                             JSValueRef* exception);
}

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
// The first rejection of the run in progress that no handler took, as text.
thread_local std::string* tls_unhandled = nullptr;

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

// A rejection's reason as the runner words a thrown error: the error's name
// and message, and the script's line when the script raised it.
std::string rejection_text(JSContextRef ctx, JSValueRef reason) {
  std::string text;
  JSObjectRef error = JSValueIsObject(ctx, reason) ? JSValueToObject(ctx, reason, nullptr) : nullptr;
  JSValueRef message = error ? js_get(ctx, error, "message") : nullptr;
  if (message && !JSValueIsUndefined(ctx, message)) {
    JSValueRef name = js_get(ctx, error, "name");
    text = (name && !JSValueIsUndefined(ctx, name) ? js_text(ctx, name) : std::string("Error")) + ": " +
           js_text(ctx, message);
    JSValueRef line = js_get(ctx, error, "line");
    JSValueRef url = js_get(ctx, error, "sourceURL");
    if (line && JSValueIsNumber(ctx, line) && (!url || JSValueIsUndefined(ctx, url))) {
      text += " (line " + std::to_string(static_cast<long long>(js_number(ctx, line))) + ")";
    }
  } else {
    text = js_text(ctx, reason);
  }
  return "Unhandled promise rejection: " + text;
}

// Called by the engine once the jobs have run, for each rejected promise
// that still has no handler: (promise, reason).
JSValueRef note_unhandled(JSContextRef ctx, JSObjectRef, JSObjectRef, size_t count, const JSValueRef args[],
                          JSValueRef*) {
  RunLimits::engine_entry();
  if (tls_unhandled && tls_unhandled->empty()) {
    *tls_unhandled = rejection_text(ctx, count > 1 ? args[1] : JSValueMakeUndefined(ctx));
  }
  return JSValueMakeUndefined(ctx);
}

// The one function every run's context reports its unhandled rejections
// to, made once in a context of its own that lives for the process: the
// engine holds a context's callback strongly, so a function of the run's
// own would keep its global object, and all it made, from ever being
// collected.
JSObjectRef unhandled_sink() {
  static JSObjectRef sink = [] {
    JSGlobalContextRef home = JSGlobalContextCreateInGroup(script_group(), nullptr);
    JSStringRef name = JSStringCreateWithUTF8CString("unhandledRejection");
    JSObjectRef function = JSObjectMakeFunctionWithCallback(home, name, note_unhandled);
    JSStringRelease(name);
    JSValueProtect(home, function);
    return function;
  }();
  return sink;
}

// The layer a run draws in. The guides layer is never one: it is locked,
// left out of the Layers palette, of print and of export, so what a script
// made there would be lost to the user. Without a drawing layer the items go
// below the root, as before.
std::uint64_t choose_layer(const Scene& scene, const std::string& name) {
  std::vector<LayerInfo> layers = list_layers(scene);
  std::erase_if(layers, [&](const LayerInfo& layer) {
    const Node* node = scene.find(layer.id);
    return node == nullptr || is_guides_layer(*node);
  });
  if (layers.empty()) return 0;
  if (!name.empty()) {
    for (const LayerInfo& layer : layers) {
      if (layer.name == name) return layer.id;
    }
  }
  return layers.back().id;
}

// The mark a run leaves on an image element whose link it wrote, holding
// that link: saved with the document, it keeps the link unread by the runs
// after the document is opened again.
constexpr std::string_view kScriptLinkMark = "se:script-link";

// The absolute path an image element links, as written.
std::optional<std::string> absolute_link(const Node& image) {
  std::optional<std::string> path = platform::reference_path_text(trim(image.href()));
  if (!path || (*path)[0] != '/') return std::nullopt;
  return path;
}

// Each image element down to the depth a run reaches.
void each_image(const Node& node, int depth, const std::function<void(const Node&)>& visit) {
  if (depth > kScriptTreeDepthLimit) return;
  if (node.type == NodeType::element && local_name(node.tag) == "image") visit(node);
  for (const Node& child : node.children) each_image(child, depth + 1, visit);
}

// The links a run may read: those in the scene, less those runs wrote, by
// this session's record and by the marks the document carries.
std::set<std::string> placed_links(const Scene& scene) {
  std::set<std::string> links, written = scene.script_links;
  each_image(scene.root, 0, [&](const Node& image) {
    if (std::optional<std::string> link = absolute_link(image)) links.insert(std::move(*link));
    if (std::optional<std::string> mark = image.attr_opt(local_name(kScriptLinkMark))) written.insert(*mark);
  });
  for (const std::string& link : written) links.erase(link);
  return links;
}

// Every link the run leaves that it was not allowed to read is recorded and
// marked on its element, in the run's own step.
void remember_script_links(Scene& scene, Transaction& tx, const std::set<std::string>& allowed) {
  std::vector<std::pair<std::uint64_t, std::string>> marks;
  each_image(scene.root, 0, [&](const Node& image) {
    std::optional<std::string> link = absolute_link(image);
    if (!link || allowed.count(*link) > 0) return;
    scene.script_links.insert(*link);
    if (image.attr_opt(local_name(kScriptLinkMark)) != link) marks.emplace_back(image.id, std::move(*link));
  });
  for (const auto& [id, link] : marks) tx.set_attr(id, kScriptLinkMark, link);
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

namespace {

// What every run's global holds before the run's own part (the scene, the
// hosts, the models): the shim and the runner, then the hooks, whose
// failures are no run's. False when a required file cannot be read; what
// the scripts threw goes to `sink`.
bool load_runner_scripts(JSGlobalContextRef ctx, const ScriptConfig& cfg, std::string& load_error,
                         const std::function<void(JSValueRef)>& sink) {
  if (!load_script_file(ctx, cfg.shim_path, load_error, sink) ||
      !load_script_file(ctx, cfg.asset_root + "ai-runner.js", load_error, sink)) {
    return false;
  }
  std::string ignored;
  load_script_file(ctx, cfg.asset_root + "test-hooks.js", ignored, [](JSValueRef) {});
  return true;
}

// The files a ready context was made from, as they are now: empty while
// one is missing or may still change unseen (no context is made ahead then).
std::string ready_key(const ScriptConfig& cfg) {
  const std::string files =
      models_key({cfg.shim_path, cfg.asset_root + "ai-runner.js", cfg.asset_root + "test-hooks.js"});
  return files.empty() ? std::string() : cfg.shim_path + '\n' + cfg.asset_root + '\n' + files;
}

// The context made ahead for the next run of its thread: a fresh global
// holding the guard, the rejection report and the runner's scripts, which
// no script has run in. One run takes it, once; each thread has its own.
struct ReadyContext {
  JSGlobalContextRef ctx = nullptr;
  std::string key;

  ReadyContext() = default;
  ReadyContext(const ReadyContext&) = delete;
  ReadyContext& operator=(const ReadyContext&) = delete;
  ~ReadyContext() { drop(); }
  void drop() {
    if (ctx) JSGlobalContextRelease(ctx);
    ctx = nullptr;
    key.clear();
  }
};

thread_local ReadyContext tls_ready;

// The ready context when it was made from the files the run loads; else
// null (and a stale one is let go).
JSGlobalContextRef take_ready_context(const ScriptConfig& cfg) {
  if (!tls_ready.ctx) return nullptr;
  JSGlobalContextRef ctx = nullptr;
  if (tls_ready.key == ready_key(cfg)) std::swap(ctx, tls_ready.ctx);
  tls_ready.drop();
  return ctx;
}

}  // namespace

bool prepare_next_run() {
  const ScriptConfig& cfg = config();
  if (tls_run != nullptr || cfg.asset_root.empty() || cfg.shim_path.empty()) return false;
  const std::string key = ready_key(cfg);
  if (tls_ready.ctx && tls_ready.key == key) return true;
  tls_ready.drop();
  if (key.empty()) return false;
  JSGlobalContextRef ctx = JSGlobalContextCreateInGroup(script_group(), nullptr);
  RunLimits::install_guard(ctx);
  JSGlobalContextSetUnhandledRejectionCallback(ctx, unhandled_sink(), nullptr);
  bool threw = false;
  std::string load_error;
  if (!load_runner_scripts(ctx, cfg, load_error, [&threw](JSValueRef) { threw = true; }) || threw) {
    // The run makes its own, and reports what failed.
    JSGlobalContextRelease(ctx);
    return false;
  }
  RunLimits::start_timer_ahead(ctx);
  tls_ready.ctx = ctx;
  tls_ready.key = key;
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
  run.document_path = place.path;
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
    // A context made ahead holds the guard, which only a bounded run gets.
    JSGlobalContextRef ctx = limits.armed() ? take_ready_context(cfg) : nullptr;
    const bool ready = ctx != nullptr;
    if (!ready) ctx = JSGlobalContextCreateInGroup(group, nullptr);
    limits.prepare(ctx, ready);
    std::string exception_message;
    auto sink = [&](JSValueRef exception) {
      if (limits.stopped()) return;
      if (exception_message.empty()) exception_message = exception_text(ctx, exception);
    };
    JSObjectRef global = JSContextGetGlobalObject(ctx);
    std::string unhandled;
    tls_unhandled = &unhandled;
    if (!ready) JSGlobalContextSetUnhandledRejectionCallback(ctx, unhandled_sink(), nullptr);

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
    std::vector<std::string> model_files = {cfg.asset_root + "ai-paint.js", cfg.asset_root + "ai-dom.js"};
    if (photo && !cfg.photoshop_dom_path.empty()) {
      model_files.push_back(cfg.photoshop_dom_path);
      model_files.push_back(cfg.photoshop_dom_path.substr(0, cfg.photoshop_dom_path.rfind('/') + 1) +
                            "photoshop_actions.js");
    }
    // A photo run without its model's path set loads what it can, and reports that.
    const std::string models_key =
        photo && cfg.photoshop_dom_path.empty() ? std::string() : svgscene::models_key(model_files);
    const bool models = needs_models(source, models_key);
    bool required = ready || load_runner_scripts(ctx, cfg, load_error, sink);
    ModelProbe probe;
    if (required && models && exception_message.empty() && !models_known(models_key)) probe.begin(ctx);
    required = required && (!models || (load_script_file(ctx, cfg.asset_root + "ai-paint.js", load_error, sink) &&
                                        load_script_file(ctx, cfg.asset_root + "ai-dom.js", load_error, sink)));
    if (required && !limits.stopped()) {
      if (exception_message.empty() && photo && models) {
        std::string ps_error;
        if (cfg.photoshop_dom_path.empty()) {
          ps_error = "photoshop_dom.js path not set";
        } else {
          const std::string folder = cfg.photoshop_dom_path.substr(0, cfg.photoshop_dom_path.rfind('/') + 1);
          if (load_script_file(ctx, cfg.photoshop_dom_path, ps_error, sink) &&
              load_script_file(ctx, folder + "photoshop_type.js", ps_error, sink)) {
            load_script_file(ctx, folder + "photoshop_actions.js", ps_error, sink);
          }
        }
        if (!ps_error.empty() && exception_message.empty()) {
          exception_message = "Scripting DOM failed to load: " + ps_error;
        }
      }
      if (exception_message.empty() && !limits.stopped()) probe.settle(models_key);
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
    // Without the models, a text that can reach no promise leaves no jobs:
    // one round, and every round should it take a road to one after all.
    limits.settle(ctx, !models && !may_make_jobs(source) ? 1 : RunLimits::kJobRounds);
    tls_unhandled = nullptr;
    stopped = limits.stopped();
    if (stopped) stop_sentence = limits.sentence();
    // A promise that failed with nothing to handle it fails the run, as a
    // throw does; the script's own error, when it had one, stays.
    if (!stopped && !unhandled.empty() && result.ok) {
      result.ok = false;
      result.error = unhandled;
    }
    // A failed run's raster steps go, those its jobs made after the model
    // took its own back among them.
    if ((stopped || !result.ok) && take_back_host_steps(run)) {
      constexpr std::string_view kTakenBack = " (the run's steps were taken back)";
      std::string& said = stopped ? stop_sentence : result.error;
      if (said.find(kTakenBack) == std::string::npos) said += kTakenBack;
    }
    if (tool) {
      std::optional<std::vector<std::uint64_t>> chosen;
      // A failed run's selection may name nodes its rollback removes.
      if (run.selection_set && !stopped && result.ok) chosen = run.selection;
      tool->finish_run(limits.stop() == RunLimits::Stop::time, std::move(chosen));
    }
    probe.abandon();
    JSGlobalContextRelease(ctx);
  }
  tls_run = nullptr;

  // The window's part comes after the run: only when the run, its jobs
  // too, succeeded.
  if (!stopped && result.ok) send_after_run(run);

  tx.compact();
  result.changes = static_cast<std::int32_t>(tx.changes.changes.size());
  if (stopped) {
    // A stopped run leaves the document as it was.
    tx.rollback();
    result.ok = false;
    result.error = stop_sentence;
  } else if (result.changes > 0 && result.ok) {
    remember_script_links(scene, tx, run.linked_files);
    if (tx.changes.changes.empty()) {
      // The run only took away a mark, which is back.
      tx.rollback();
      result.changes = 0;
    } else {
      scene.commit(tx);
      result.committed = true;
    }
  } else {
    // A run is one step: one that failed, or changed nothing, leaves none.
    tx.rollback();
  }
  return result;
}

}  // namespace svgscene
