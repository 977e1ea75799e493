#include "script-engine/model_globals.h"

#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <mutex>
#include <set>

#include <nlohmann/json.hpp>

#include "script-engine/script_context.h"

namespace svgscene {

namespace {

// What the first run that loaded the models of a kind found.
struct ModelGlobals {
  bool settled = false;
  // Loading the models changed the engine's own objects: every run loads them.
  bool always = false;
  std::set<std::string, std::less<>> names;
};

std::mutex& model_globals_guard() {
  static std::mutex guard;
  return guard;
}

// By the model files' paths, as a run of that kind loads them.
std::map<std::string, ModelGlobals>& model_globals() {
  static std::map<std::string, ModelGlobals> known;
  return known;
}

// Words through which a text may reach a global without naming it.
constexpr std::string_view kComputedReach[] = {"eval",      "Function",   "globalThis", "this",        "self",
                                               "window",    "global",     "with",       "constructor", "setTimeout",
                                               "setInterval", "import",   "Reflect"};

// Words through which a text may make a promise job: the promises
// themselves, the builtins that make one or queue a job, and the shim's
// handle on the global object (by which any global is reached).
constexpr std::string_view kJobReach[] = {"Promise", "async",     "await",     "then", "queueMicrotask",
                                          "Atomics", "fromAsync", "waitAsync", "$"};

bool identifier_byte(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$' || c >= 0x80;
}

// Whether a word of `source` (anything that reads as an identifier, in
// strings and comments too) is one `named` answers true for.
template <typename Named>
bool names_any(std::string_view source, const Named& named) {
  for (std::size_t at = 0; at < source.size();) {
    if (!identifier_byte(static_cast<unsigned char>(source[at]))) {
      ++at;
      continue;
    }
    std::size_t end = at;
    while (end < source.size() && identifier_byte(static_cast<unsigned char>(source[end]))) ++end;
    if (named(source.substr(at, end - at))) return true;
    at = end;
  }
  return false;
}

template <std::size_t N>
bool listed(std::string_view word, const std::string_view (&list)[N]) {
  return std::find(std::begin(list), std::end(list), word) != std::end(list);
}

// Run in a fresh run's global before the models load: answers a function
// that, after they loaded, gives {names: the globals they made or changed,
// intrinsics: whether the engine's own objects changed}.
constexpr const char* kModelProbeSource = R"js((function (g) {
  var own = Object.getOwnPropertyNames, describe = Object.getOwnPropertyDescriptor, is = Object.is;
  var intrinsics = [Object, Object.prototype, Array, Array.prototype, String, String.prototype, Number,
    Number.prototype, Boolean.prototype, Function.prototype, Date, Date.prototype, RegExp, RegExp.prototype, Math,
    JSON, Promise, Promise.prototype, Error, Error.prototype, Symbol, Map.prototype, Set.prototype];
  function shape() {
    return intrinsics.map(function (o) {
      return own(o).map(function (n) {
        var d = describe(o, n);
        return [n, d.value, d.get, d.set];
      });
    });
  }
  function same(a, b) {
    if (a.length !== b.length) return false;
    for (var i = 0; i < a.length; i++) {
      if (a[i].length !== b[i].length) return false;
      for (var j = 0; j < a[i].length; j++)
        for (var k = 0; k < 4; k++) if (!is(a[i][j][k], b[i][j][k])) return false;
    }
    return true;
  }
  var before = new Map();
  own(g).forEach(function (n) { before.set(n, describe(g, n)); });
  var shapeBefore = shape();
  return function () {
    var names = [];
    own(g).forEach(function (n) {
      var a = before.get(n), b = describe(g, n);
      if (!a || !is(a.value, b.value) || !is(a.get, b.get) || !is(a.set, b.set)) names.push(n);
    });
    return JSON.stringify({ names: names, intrinsics: !same(shapeBefore, shape()) });
  };
}))js";

}  // namespace

std::string models_key(const std::vector<std::string>& files) {
  struct timespec now {};
  clock_gettime(CLOCK_REALTIME, &now);
  std::string key;
  for (const std::string& file : files) {
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0 || now.tv_sec - info.st_mtim.tv_sec <= 2) return {};
    key += file + "\n" + std::to_string(info.st_size) + " " + std::to_string(info.st_mtim.tv_sec) + "." +
           std::to_string(info.st_mtim.tv_nsec) + "\n";
  }
  return key;
}

bool needs_models(std::string_view source, const std::string& key) {
  if (key.empty()) return true;
  std::lock_guard<std::mutex> lock(model_globals_guard());
  const auto found = model_globals().find(key);
  if (found == model_globals().end() || !found->second.settled || found->second.always) return true;
  const ModelGlobals& models = found->second;
  if (source.find("\\u") != std::string_view::npos) return true;
  return names_any(source, [&](std::string_view word) { return models.names.count(word) != 0 || listed(word, kComputedReach); });
}

bool may_make_jobs(std::string_view source) {
  if (source.find("\\u") != std::string_view::npos) return true;
  return names_any(source,
                   [](std::string_view word) { return listed(word, kJobReach) || listed(word, kComputedReach); });
}


bool models_known(const std::string& key) {
  if (key.empty()) return false;
  std::lock_guard<std::mutex> lock(model_globals_guard());
  const auto found = model_globals().find(key);
  return found != model_globals().end() && found->second.settled;
}

void ModelProbe::begin(JSGlobalContextRef ctx) {
  JSStringRef source = JSStringCreateWithUTF8CString(kModelProbeSource);
  JSValueRef maker = JSEvaluateScript(ctx, source, nullptr, nullptr, 1, nullptr);
  JSStringRelease(source);
  JSObjectRef function = maker ? JSValueToObject(ctx, maker, nullptr) : nullptr;
  if (!function || !JSObjectIsFunction(ctx, function)) return;
  JSValueRef global = JSContextGetGlobalObject(ctx);
  JSValueRef after = JSObjectCallAsFunction(ctx, function, nullptr, 1, &global, nullptr);
  if (!after || !JSValueIsObject(ctx, after)) return;
  after_ = JSValueToObject(ctx, after, nullptr);
  ctx_ = ctx;
  // Kept from the collector while the models load.
  JSValueProtect(ctx_, after_);
}

void ModelProbe::settle(const std::string& key) {
  if (!after_) return;
  if (key.empty()) return abandon();
  JSValueRef exception = nullptr;
  JSValueRef found = JSObjectCallAsFunction(ctx_, after_, nullptr, 0, nullptr, &exception);
  const std::string text = !exception && found && JSValueIsString(ctx_, found) ? js_text(ctx_, found) : std::string();
  abandon();
  const nlohmann::json record = nlohmann::json::parse(text, nullptr, false);
  if (!record.is_object() || !record.contains("names") || !record["names"].is_array()) return;
  ModelGlobals models;
  models.settled = true;
  models.always =
      !record.contains("intrinsics") || !record["intrinsics"].is_boolean() || record["intrinsics"].get<bool>();
  for (const nlohmann::json& name : record["names"]) {
    if (name.is_string()) models.names.insert(name.get<std::string>());
  }
  std::lock_guard<std::mutex> lock(model_globals_guard());
  model_globals()[key] = std::move(models);
}

ModelProbe::~ModelProbe() { abandon(); }

void ModelProbe::abandon() {
  if (after_) JSValueUnprotect(ctx_, after_);
  after_ = nullptr;
}

}  // namespace svgscene
