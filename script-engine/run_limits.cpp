#include "script-engine/run_limits.h"

#include <jsc/jsc.h>
#include <time.h>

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

bool RunLimits::watched() {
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
  const double cpu = thread_cpu_seconds() - start_cpu_;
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
      limits->arm(0);
      step = 2;
    } else {
      step = 0;
    }
  }
  return JSValueMakeNumber(ctx, step);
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

void RunLimits::prepare(JSGlobalContextRef ctx) {
  JSLock(ctx);
  if (!armed()) return;
  const Rounds& rounds = rounds_of(group_, job_round);
  if (rounds.starter) rounds_context_ = rounds.context;
}

void RunLimits::settle(JSGlobalContextRef ctx) {
  if (!rounds_context_) {
    JSUnlock(ctx);
    return;
  }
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
