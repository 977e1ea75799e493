#include "script-engine/run_limits.h"

#include <jsc/jsc.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <locale>
#include <sstream>

#include "platform/perf_log.h"
#include "script-engine/run_jsx.h"

// Exported by JavaScriptCore but declared only in its private headers: the
// watchdog that stops a script at its next check, and the API lock, held
// through a run so that promise jobs wait for the rounds below instead of
// running, unwatched, whenever a call into the engine returns.
extern "C" {
typedef bool (*JSShouldTerminateCallback)(JSContextRef ctx, void* context);
JS_EXPORT void JSContextGroupSetExecutionTimeLimit(JSContextGroupRef group, double limit,
                                                   JSShouldTerminateCallback callback, void* context);
JS_EXPORT void JSContextGroupClearExecutionTimeLimit(JSContextGroupRef group);
JS_EXPORT void JSLock(JSContextRef ctx);
JS_EXPORT void JSUnlock(JSContextRef ctx);
}

namespace svgscene {

namespace {

// How often the watchdog asks, in CPU seconds of one entry, while the
// script runs and while the jobs it left do. Not shorter: an arming that
// fires while the engine still handles the previous one aborts the process
// (so it is never armed again from its own question at less than this).
// After the last round it asks at every entry, armed once.
constexpr double kPollSeconds = 0.05;
// Resident memory is read at most this often, in CPU seconds.
constexpr double kMemoryReadSeconds = 0.001;

thread_local RunLimits* tls_limits = nullptr;

double wall_seconds() {
  timespec now{};
  if (clock_gettime(CLOCK_MONOTONIC, &now) != 0) return 0;
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

double thread_cpu_seconds() {
  timespec now{};
  if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now) != 0) return 0;
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// The job rounds live in a global object of their own, which no script
// reaches. Each round asks the bounds and queues the next behind every job
// queued so far. A round that must end the run waits to be stopped
// (stopping a job drops every job still queued); the last round queues
// none, and a job of the script entered after it ends the run.
constexpr const char* kRoundsSource =
    "(function (round) {"
    "  var settled = Promise.resolve();"
    "  function next() {"
    "    var step = round();"
    "    if (step === 1) for (;;) {}"
    "    if (step === 0) settled.then(next);"
    "  }"
    "  return function () { settled.then(next); };"
    "})";

// Installed in every run's global object before anything else runs there,
// with two natives no script reaches: `fits(bytes)`, whether the run may
// grow by that much more, and `passed()`, whether a bound was passed (each
// ends the run when it answers so, and `halt` waits to be stopped).
//
// A native call that makes a large block does so without ever reaching the
// watchdog: the block's size is asked first. Typed arrays and array buffers
// come as untouched pages, which any later native call may fill at once, so
// a large one is touched when made: its size is then counted by the next
// ask. A promise's job asks before its handler runs: jobs each shorter than
// the watchdog's period would otherwise never be asked. The builtins the
// guard relies on are kept before a script can replace them. Arrays made
// with a length are left alone (guarding the constructor would slow every
// copy an array method makes); the engine makes at most 1 GB that way.
constexpr const char* kGuardSource = R"js((function (global, fits, passed, reached) {
  "use strict";
  var construct = Reflect.construct, apply = Reflect.apply, define = Object.defineProperty;
  var trunc = Math.trunc, min = Math.min, max = Math.max, toNumber = Number, toText = String;
  var isFinite = global.isFinite;
  var Bytes = global.Uint8Array, bytesFill = Bytes.prototype.fill, toObject = Object;
  var ArrayBufferOf = global.ArrayBuffer, SharedOf = global.SharedArrayBuffer;
  var byteLength = Object.getOwnPropertyDescriptor(Object.getPrototypeOf(Bytes.prototype), "byteLength").get;
  var wide = /[^\x00-\xff]/, test = RegExp.prototype.test;
  var kAsk = 8 * 1024 * 1024;  // smaller blocks are the watchdog's
  var kLongest = 2147483647;   // characters: a longer string is the engine's to refuse
  function halt() { for (;;) {} }
  function ask(bytes) { if (bytes >= kAsk && !fits(bytes)) halt(); }
  function count(value) {
    if (typeof value === "object" || typeof value === "function" || typeof value === "symbol" ||
        typeof value === "bigint") return 0;
    var n = trunc(toNumber(value));
    return isFinite(n) && n > 0 ? n : 0;
  }
  function method(owner, name, make) {
    var own = owner && owner[name];
    if (typeof own === "function") define(owner, name, { value: make(own), writable: true, configurable: true });
  }
  function primitive(value) { return value === null || (typeof value !== "object" && typeof value !== "function"); }
  // A fresh block (null: a copy, whose pages are written already).
  function touch(buffer, bytes) {
    if (buffer && bytes >= kAsk) apply(bytesFill, construct(Bytes, [buffer]), [0]);
  }
  function guard(name, bytesOf, buffer) {
    var made = global[name];
    if (typeof made !== "function") return;
    var guarded = new Proxy(made, {
      construct: function (target, args, newTarget) {
        var bytes = bytesOf(args);
        ask(bytes);
        var value = construct(target, args, newTarget === guarded ? target : newTarget);
        touch(buffer(value, args), bytes);
        return value;
      }
    });
    define(global, name, { value: guarded, writable: true, configurable: true });
    define(made.prototype, "constructor", { value: guarded, writable: true, configurable: true });
  }
  function self(value) { return value; }
  function isBuffer(value) {
    return value instanceof ArrayBufferOf || (SharedOf !== undefined && value instanceof SharedOf);
  }
  function length0(args) { return count(args[0]); }
  guard("ArrayBuffer", length0, self);
  if (SharedOf !== undefined) guard("SharedArrayBuffer", length0, self);
  ["Int8Array", "Uint8Array", "Uint8ClampedArray", "Int16Array", "Uint16Array", "Int32Array", "Uint32Array",
   "Float16Array", "Float32Array", "Float64Array", "BigInt64Array", "BigUint64Array"].forEach(function (name) {
    var kind = global[name];
    if (typeof kind !== "function") return;
    var size = kind.BYTES_PER_ELEMENT;
    guard(name, function (args) {
      var source = args[0];
      if (primitive(source)) return count(source) * size;
      if (isBuffer(source)) return 0;  // a view of a block there is
      var length = source.length;
      return typeof length === "number" ? count(length) * size : 0;
    }, function (view, args) { return primitive(args[0]) ? view.buffer : null; });
  });
  var typed = Object.getPrototypeOf(Bytes.prototype);
  ["toReversed", "toSorted", "with"].forEach(function (name) {
    method(typed, name, function (own) {
      return function () { ask(apply(byteLength, this, [])); return apply(own, this, arguments); };
    });
  });
  [ArrayBufferOf.prototype, SharedOf && SharedOf.prototype].forEach(function (proto) {
    ["resize", "grow", "transfer", "transferToFixedLength"].forEach(function (name) {
      method(proto, name, function (own) {
        return function (length) { ask(count(length)); return apply(own, this, arguments); };
      });
    });
  });
  // A fill that makes an array's slots (its ends are holes) makes them in
  // one block.
  method(Array.prototype, "fill", function (own) {
    return function fill(value, start, end) {
      var object = toObject(this), length = count(object.length);
      var from = start === undefined ? 0 : trunc(toNumber(start)) || 0;
      var to = end === undefined ? length : trunc(toNumber(end)) || 0;
      from = from < 0 ? max(length + from, 0) : min(from, length);
      to = to < 0 ? max(length + to, 0) : min(to, length);
      if (to - from >= kAsk / 8 && (!(from in object) || !(to - 1 in object))) ask((to - from) * 8);
      return apply(own, this, arguments);
    };
  });
  ["toReversed", "toSorted", "toSpliced", "with"].forEach(function (name) {
    method(Array.prototype, name, function (own) {
      return function () { ask(count(this.length) * 8); return apply(own, this, arguments); };
    });
  });
  // Bytes per character of a string made from these.
  function units(texts) {
    for (var i = 0; i < texts.length; i++) if (apply(test, wide, [texts[i]])) return 2;
    return 1;
  }
  method(String.prototype, "repeat", function (own) {
    return function (times) {
      var text = toText(this);
      var n = text.length * count(times);
      if (n >= kAsk && n <= kLongest) ask(n * units([text]));
      return apply(own, this, arguments);
    };
  });
  ["padStart", "padEnd"].forEach(function (name) {
    method(String.prototype, name, function (own) {
      return function (length, filler) {
        var n = count(length);
        if (n >= kAsk && n <= kLongest) ask(n * units([toText(this), typeof filler === "string" ? filler : ""]));
        return apply(own, this, arguments);
      };
    });
  });
  // The roads to a promise job that a text need not spell: a function made
  // from text, and the builtins that make a promise of their own. A run
  // that takes one gets every job round and the watch after them.
  function noted(made) {
    var proxy = new Proxy(made, {
      apply: function (target, self, args) { reached(); return apply(target, self, args); },
      construct: function (target, args, newTarget) {
        reached();
        return construct(target, args, newTarget === proxy ? target : newTarget);
      }
    });
    return proxy;
  }
  var FunctionOf = global.Function, GeneratorOf = Object.getPrototypeOf(function* () {}).constructor;
  var notedFunction = noted(FunctionOf);
  define(global, "Function", { value: notedFunction, writable: true, configurable: true });
  define(FunctionOf.prototype, "constructor", { value: notedFunction, writable: true, configurable: true });
  define(GeneratorOf.prototype, "constructor", { value: noted(GeneratorOf), writable: false, configurable: true });
  [[Array, "fromAsync"], [global.Atomics, "waitAsync"]].forEach(function (road) {
    method(road[0], road[1], function (own) {
      return function () { reached(); return apply(own, this, arguments); };
    });
  });
  // Every job a promise runs for a handler.
  var promiseThen = Promise.prototype.then;
  function watched(handler) {
    if (typeof handler !== "function") return handler;
    return function (value) {
      if (passed()) halt();
      return apply(handler, undefined, [value]);
    };
  }
  method(Promise.prototype, "then", function () {
    return function then(fulfilled, rejected) {
      return apply(promiseThen, this, [watched(fulfilled), watched(rejected)]);
    };
  });
}))js";

struct Rounds {
  JSGlobalContextRef context = nullptr;
  JSObjectRef starter = nullptr;
};

Rounds& rounds_of(JSContextGroupRef group, JSObjectCallAsFunctionCallback round) {
  static Rounds rounds = [&] {
    Rounds made;
    made.context = JSGlobalContextCreateInGroup(group, nullptr);
    JSStringRef source = JSStringCreateWithUTF8CString(kRoundsSource);
    JSValueRef maker = JSEvaluateScript(made.context, source, nullptr, nullptr, 1, nullptr);
    JSStringRelease(source);
    JSObjectRef function = maker ? JSValueToObject(made.context, maker, nullptr) : nullptr;
    if (function && JSObjectIsFunction(made.context, function)) {
      JSStringRef name = JSStringCreateWithUTF8CString("round");
      JSValueRef native = JSObjectMakeFunctionWithCallback(made.context, name, round);
      JSStringRelease(name);
      JSValueRef starter = JSObjectCallAsFunction(made.context, function, nullptr, 1, &native, nullptr);
      if (starter && JSValueIsObject(made.context, starter)) {
        made.starter = JSValueToObject(made.context, starter, nullptr);
        JSValueProtect(made.context, made.starter);
      }
    }
    return made;
  }();
  return rounds;
}

}  // namespace

bool RunLimits::should_terminate(JSContextRef ctx, void* context) {
  RunLimits* limits = static_cast<RunLimits*>(context);
  const bool rounds = limits->rounds_context_ && JSContextGetGlobalContext(ctx) == limits->rounds_context_;
  if (rounds ? limits->passed() : limits->watched()) return true;
  // The watchdog asks once per arming: armed again, it keeps asking. After
  // the last round every entry starts it anew.
  if (!limits->last_round_) limits->arm(kPollSeconds);
  return false;
}

RunLimits::RunLimits(JSContextGroupRef group, double seconds, double megabytes)
    : group_(group),
      outside_stop_(RunStopScope::current()),
      seconds_(std::isfinite(seconds) && seconds > 0 ? seconds : 0),
      megabytes_(std::isfinite(megabytes) && megabytes > 0 ? megabytes : 0) {
  tls_limits = this;
  start_cpu_ = thread_cpu_seconds();
  wall_read_ = wall_seconds();
  start_resident_ = platform::resident_megabytes();
  if (armed()) arm(kPollSeconds);
}

RunLimits::~RunLimits() {
  if (armed() && !cleared_) JSContextGroupClearExecutionTimeLimit(group_);
  tls_limits = nullptr;
}

void RunLimits::arm(double seconds) {
  JSContextGroupSetExecutionTimeLimit(group_, seconds, should_terminate, this);
}

void RunLimits::engine_entry() {
  if (tls_limits) ++tls_limits->engine_entries_;
}

bool RunLimits::watched() {
  if (last_round_ && engine_entries_ > 0) {
    // Asked again soon: what the report reads of the script's reason (a
    // getter of its own) is bounded as a job is.
    --engine_entries_;
    arm(kPollSeconds);
    return false;
  }
  if (last_round_) {
    // Any entry after the last round is a job the script left running.
    if (stop_ == Stop::none) stop_ = Stop::jobs;
    return true;
  }
  return passed();
}

bool RunLimits::passed() {
  if (stop_ != Stop::none) return true;
  if (outside_stop_ && outside_stop_->load(std::memory_order_relaxed)) {
    stop_ = Stop::outside;
    return true;
  }
  // The thread's CPU time grows no faster than the wall clock, which costs
  // no system call: until the wall clock says a bound may be due, the CPU
  // clock is not read (each job round asks).
  const double due = std::min(seconds_ > 0 ? seconds_ : HUGE_VAL,
                              megabytes_ > 0 ? memory_read_at_ + kMemoryReadSeconds : HUGE_VAL);
  const double wall = wall_seconds();
  if (cpu_read_ + (wall - wall_read_) < due) return false;
  const double cpu = thread_cpu_seconds() - start_cpu_;
  cpu_read_ = cpu;
  wall_read_ = wall;
  if (seconds_ > 0 && cpu >= seconds_) {
    stop_ = Stop::time;
  } else if (megabytes_ > 0 && cpu - memory_read_at_ >= kMemoryReadSeconds) {
    memory_read_at_ = cpu;
    if (platform::resident_megabytes() - start_resident_ > megabytes_) stop_ = Stop::memory;
  }
  return stop_ != Stop::none;
}

std::string RunLimits::sentence() const {
  std::ostringstream s;
  s.imbue(std::locale::classic());
  if (stop_ == Stop::memory) {
    s << "script stopped after using more than " << megabytes_ << " MB of memory";
  } else if (stop_ == Stop::outside) {
    s << "script stopped: the caller that asked for it has gone";
  } else if (stop_ == Stop::jobs) {
    s << "script stopped: its promise jobs were still running after it ended";
  } else {
    s << "script timed out after " << seconds_ << " s";
  }
  return s.str();
}

JSValueRef RunLimits::job_round(JSContextRef ctx, JSObjectRef, JSObjectRef, size_t, const JSValueRef[], JSValueRef*) {
  // 0: queue the next round; 1: wait to be stopped; 2: the last round.
  int step = 1;
  if (RunLimits* limits = tls_limits) {
    if (limits->passed()) {
      // Armed from inside this entry: the spin that follows is asked, and
      // stopped, within one period.
      limits->arm(kPollSeconds);
      step = 1;
    } else if (++limits->rounds_ >= kJobRounds) {
      limits->last_round_ = true;
      // Watched at every entry from here on, unless the run can have left
      // no job: the watch is a second timer of the engine's beside the one
      // running, and one firing while the engine takes the other aborts it.
      if (!limits->quiet_ || limits->jobs_reached_) limits->arm(0);
      step = 2;
    } else {
      step = 0;
    }
  }
  return JSValueMakeNumber(ctx, step);
}

bool RunLimits::fits(double bytes) {
  if (stop_ != Stop::none) return false;
  if (megabytes_ <= 0) return true;
  const double grown = platform::resident_megabytes() - start_resident_;
  if (grown + bytes / (1024.0 * 1024.0) <= megabytes_) return true;
  stop_ = Stop::memory;
  return false;
}

JSValueRef RunLimits::fits_call(JSContextRef ctx, JSObjectRef, JSObjectRef, size_t count, const JSValueRef args[],
                                JSValueRef*) {
  RunLimits* limits = tls_limits;
  const double bytes = count > 0 ? JSValueToNumber(ctx, args[0], nullptr) : 0;
  // A size that is no number is the engine's to refuse.
  const bool fits = !limits || !(bytes > 0) || limits->fits(bytes);
  return JSValueMakeBoolean(ctx, fits);
}

JSValueRef RunLimits::passed_call(JSContextRef ctx, JSObjectRef, JSObjectRef, size_t, const JSValueRef[], JSValueRef*) {
  RunLimits* limits = tls_limits;
  if (!limits) return JSValueMakeBoolean(ctx, false);
  // A handler's job is one the run reached; after the last round it ends
  // the run (unwatched there when the run was taken for one without jobs).
  limits->jobs_reached_ = true;
  if (limits->last_round_ && limits->stop_ == Stop::none) limits->stop_ = Stop::jobs;
  return JSValueMakeBoolean(ctx, limits->passed());
}

JSValueRef RunLimits::reached_call(JSContextRef ctx, JSObjectRef, JSObjectRef, size_t, const JSValueRef[], JSValueRef*) {
  if (RunLimits* limits = tls_limits) limits->jobs_reached_ = true;
  return JSValueMakeUndefined(ctx);
}

void RunLimits::install_guard(JSGlobalContextRef ctx) {
  JSStringRef source = JSStringCreateWithUTF8CString(kGuardSource);
  // Named, so that an error a builtin raises through it is not taken for
  // one on the script's own line.
  JSStringRef url = JSStringCreateWithUTF8CString("run-limits");
  JSValueRef maker = JSEvaluateScript(ctx, source, nullptr, url, 1, nullptr);
  JSStringRelease(url);
  JSStringRelease(source);
  JSObjectRef function = maker ? JSValueToObject(ctx, maker, nullptr) : nullptr;
  if (!function || !JSObjectIsFunction(ctx, function)) return;
  JSStringRef fits_name = JSStringCreateWithUTF8CString("fits");
  JSStringRef passed_name = JSStringCreateWithUTF8CString("passed");
  JSStringRef reached_name = JSStringCreateWithUTF8CString("reached");
  const JSValueRef args[] = {JSContextGetGlobalObject(ctx), JSObjectMakeFunctionWithCallback(ctx, fits_name, fits_call),
                             JSObjectMakeFunctionWithCallback(ctx, passed_name, passed_call),
                             JSObjectMakeFunctionWithCallback(ctx, reached_name, reached_call)};
  JSStringRelease(fits_name);
  JSStringRelease(passed_name);
  JSStringRelease(reached_name);
  JSObjectCallAsFunction(ctx, function, nullptr, 4, args, nullptr);
}

JSContextGroupRef RunLimits::shared_group() {
  static JSContextGroupRef group = [] {
    configure_engine();
    return JSContextGroupCreate();
  }();
  return group;
}

void RunLimits::configure_engine() {
  // A WebAssembly loop never reaches the watchdog: no script gets one.
  jsc_options_set_boolean("useWasm", FALSE);
  // Compiled code looks for the watchdog's request itself: a request sent
  // as a signal after a stopped run may never reach the next one.
  jsc_options_set_boolean("usePollingTraps", TRUE);
}

void RunLimits::start_timer_ahead(JSGlobalContextRef ctx) {
  if (tls_limits) return;
  JSContextGroupRef group = JSContextGetGroup(ctx);
  // No run is in progress to stop: asked before the next run arms it, the
  // watchdog lets this entry go on.
  JSContextGroupSetExecutionTimeLimit(group, kPollSeconds, [](JSContextRef, void*) { return false; }, nullptr);
  JSStringRef nothing = JSStringCreateWithUTF8CString("0");
  JSEvaluateScript(ctx, nothing, nullptr, nullptr, 1, nullptr);
  JSStringRelease(nothing);
  JSContextGroupClearExecutionTimeLimit(group);
}

void RunLimits::prepare(JSGlobalContextRef ctx, bool guarded) {
  JSLock(ctx);
  if (!armed()) return;
  if (!guarded) install_guard(ctx);
  const Rounds& rounds = rounds_of(group_, job_round);
  if (rounds.starter) rounds_context_ = rounds.context;
}

void RunLimits::settle(JSGlobalContextRef ctx, int rounds) {
  if (!rounds_context_) {
    JSUnlock(ctx);
    return;
  }
  // A run that took a road to a job after all gets every round.
  quiet_ = rounds < kJobRounds && !jobs_reached_;
  rounds_ = quiet_ ? kJobRounds - std::max(rounds, 1) : 0;
  JSObjectCallAsFunction(rounds_context_, rounds_of(group_, job_round).starter, nullptr, 0, nullptr, nullptr);
  arm(kPollSeconds);
  // Letting go of the lock runs the jobs, the rounds among them.
  JSUnlock(ctx);
  // A job stopped there leaves its stop pending for the next entry: taken
  // here, by an entry of our own, with the watchdog no longer armed.
  JSContextGroupClearExecutionTimeLimit(group_);
  cleared_ = true;
  JSStringRef nothing = JSStringCreateWithUTF8CString("0");
  JSValueRef ignored = nullptr;
  JSEvaluateScript(ctx, nothing, nullptr, nullptr, 1, &ignored);
  JSStringRelease(nothing);
}

}  // namespace svgscene
