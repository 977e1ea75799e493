// The bounds of a run: every road a script can take ends within its time
// limit or its memory budget, with a sentence, and the document as it was.

#include <gtest/gtest.h>
#include <time.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "platform/perf_log.h"
#include "script-engine/model_globals.h"
#include "script_support.h"
#include "testing/peak_memory.h"

namespace svgscene::testing {
namespace {

class ScriptLimits : public ::testing::Test {
 protected:
  void SetUp() override { use_source_assets(); }
  void TearDown() override { use_source_assets(); }
};

// A run that never ends would hang the program: it ends it, failing.
class EndlessRunGuard {
 public:
  explicit EndlessRunGuard(int seconds)
      : thread_([this, seconds] {
          std::unique_lock<std::mutex> lock(mutex_);
          if (!ended_.wait_for(lock, std::chrono::seconds(seconds), [this] { return done_; })) {
            std::fprintf(stderr, "a script run did not end within %d s\n", seconds);
            std::_Exit(1);
          }
        }) {}
  ~EndlessRunGuard() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
    }
    ended_.notify_one();
    thread_.join();
  }

 private:
  std::mutex mutex_;
  std::condition_variable ended_;
  bool done_ = false;
  std::thread thread_;
};

double thread_cpu_seconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

constexpr const char* kRecolour = "__scene.setAttr(__scene.getElementById('r'), 'fill', 'blue');\n";

TEST_F(ScriptLimits, EndlessScriptsEndWithinTheLimitAndLeaveTheDocumentAsItWas) {
  set_script_time_limit(1);
  ScriptScene doc(kLayeredDocument);
  const std::string before = doc.scene->to_xml();
  struct Endless {
    const char* script;
    const char* error;  // a part of the sentence
    bool stopped = true;  // else the script fails, before any change
    // CPU seconds the run may take: the limit and a margin, or, for jobs
    // that double every round (the bounds are asked between rounds), twice
    // the limit and a margin.
    double seconds = 1.5;
  } cases[] = {
      {"(async function () { for (;;) await 0; })()", "its promise jobs were still running after it ended"},
      {"function f() { return Promise.resolve().then(f); } f()", "its promise jobs were still running after it ended"},
      {"function f() { Promise.resolve().then(f); Promise.resolve().then(f); } f()", "script timed out after 1 s",
       true, 2.5},
      {"(async function () { await 0; for (;;) {} })()", "script timed out after 1 s"},
      {"Promise.resolve().then(function () { while (true) {} }); while (true) {}", "script timed out after 1 s"},
      // Jobs of some CPU time each (a wall-clock wait takes less of it on a
      // busy machine).
      {"for (var i = 0; i < 50; i++) Promise.resolve().then(function () { var s = 0;"
       " for (var k = 0; k < 1e8; k++) s += k; return s; });",
       "script timed out after 1 s"},
      // Jobs each shorter than the watchdog's period, queued at once.
      {"for (var i = 0; i < 3000; i++) Promise.resolve(i).then(function () { var s = 0;"
       " for (var k = 0; k < 3e6; k++) s += k; return s; });",
       "script timed out after 1 s"},
      {"for (var i = 0; i < 3000; i++) Promise.reject(i).catch(function () { var s = 0;"
       " for (var k = 0; k < 3e6; k++) s += k; return s; });",
       "script timed out after 1 s"},
      {"for (var i = 0; i < 3000; i++) Promise.resolve(i).finally(function () { var s = 0;"
       " for (var k = 0; k < 3e6; k++) s += k; });",
       "script timed out after 1 s"},
      // `(module (func (export "f") (loop (br 0))))`
      {"new WebAssembly.Instance(new WebAssembly.Module(new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0, 1, 4, 1, 96, 0,"
       " 0, 3, 2, 1, 0, 7, 5, 1, 1, 102, 0, 0, 10, 9, 1, 7, 0, 3, 64, 12, 0, 11, 11]))).exports.f()",
       "Can't find variable: WebAssembly", false},
  };
  for (const Endless& e : cases) {
    SCOPED_TRACE(e.script);
    EndlessRunGuard guard(60);
    const double cpu = thread_cpu_seconds();
    JsxResult r = doc.run(e.stopped ? std::string(kRecolour) + e.script : std::string(e.script));
    EXPECT_LT(thread_cpu_seconds() - cpu, e.seconds);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find(e.error), std::string::npos) << r.error;
    EXPECT_FALSE(r.committed);
    EXPECT_EQ(doc.scene->to_xml(), before);
  }
  EXPECT_TRUE(doc.scene->history.empty());
  // Nothing of a stopped run reaches the next one.
  JsxResult next = doc.run("1 + 1");
  EXPECT_TRUE(next.ok) << next.error;
  EXPECT_EQ(next.value, "2");
}

TEST_F(ScriptLimits, PromiseJobsAScriptLeavesStillRunAsPartOfIt) {
  ScriptScene doc(kLayeredDocument);
  JsxResult r = doc.run(
      "(async function () { for (var i = 0; i < 10; i++) await i;"
      " __scene.setAttr(__scene.getElementById('r'), 'fill', 'blue'); })(); 'started'");
  EXPECT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.value, "started");
  EXPECT_TRUE(r.committed);
  EXPECT_NE(doc.scene->to_xml().find("blue"), std::string::npos);
}

// One builtin call that makes a block past the budget never reaches the
// watchdog while it runs: it is refused before the block is made.
TEST_F(ScriptLimits, ABlockPastTheMemoryBudgetIsRefusedBeforeItIsMade) {
  constexpr double kBudgetMB = 256;
  // What a run may grow by beyond the budget: pages the engine touches
  // around the refused call.
  constexpr double kMarginMB = 48;
  set_script_memory_limit(kBudgetMB);
  ScriptScene doc(kLayeredDocument);
  const std::string before = doc.scene->to_xml();
  for (const char* script : {
           "new Float64Array(3.75e8).fill(1.5);",
           "new Uint8Array(new ArrayBuffer(3e9)).fill(7);",
           "new Array(3.75e8).fill(1.5);",
           "'x'.repeat(2e9).length;",
           "''.padStart(1e9, '\u263a').length;",
           "var a = []; a.length = 1e8; a.toReversed();",
           // Blocks made untouched, then filled at once. Last: the one
           // allowed is left for the collector.
           "[new Float64Array(3e7), new Float64Array(3e7), new Float64Array(3e7)]"
           ".forEach(function (b) { b.fill(2); });",
       }) {
    SCOPED_TRACE(script);
    EndlessRunGuard guard(60);
    korvi::testing::reset_peak_rss();
    const double resident = platform::resident_megabytes();
    JsxResult r = doc.run(std::string(kRecolour) + script);
    const double peak_growth = static_cast<double>(korvi::testing::peak_rss_kb()) / 1024 - resident;
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "script stopped after using more than 256 MB of memory");
    EXPECT_FALSE(r.committed);
    EXPECT_EQ(doc.scene->to_xml(), before);
    EXPECT_LT(peak_growth, kBudgetMB + kMarginMB);
  }
  EXPECT_TRUE(doc.scene->history.empty());
}

TEST_F(ScriptLimits, AScriptThatKeepsAllocatingEndsAtItsMemoryBudget) {
  constexpr double kBudgetMB = 192;
  set_script_memory_limit(kBudgetMB);
  ScriptScene doc(kLayeredDocument);
  const std::string before = doc.scene->to_xml();
  EndlessRunGuard guard(60);
  korvi::testing::reset_peak_rss();
  const double resident = platform::resident_megabytes();
  JsxResult r = doc.run(std::string(kRecolour) + "var a = []; for (;;) a.push(new Array(1e6).fill(1.5));");
  const double peak_growth = static_cast<double>(korvi::testing::peak_rss_kb()) / 1024 - resident;
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, "script stopped after using more than 192 MB of memory");
  EXPECT_FALSE(r.committed);
  EXPECT_EQ(doc.scene->to_xml(), before);
  EXPECT_GT(peak_growth, kBudgetMB);
  // The budget is read when the engine's watchdog calls back, 50 ms apart:
  // alone on a core a sanitized build allocates about 110 MB in that time.
  EXPECT_LT(peak_growth, kBudgetMB * 2);
}

// The guard keeps the builtins as scripts know them, within the budget.
TEST_F(ScriptLimits, BlocksWithinTheBudgetBehaveAsTheBuiltinsDo) {
  set_script_memory_limit(256);
  ScriptScene doc(kLayeredDocument);
  const struct {
    const char* script;
    const char* value;
  } cases[] = {
      {"var a = new Float64Array(2e6).fill(2.5); a[1999999] + ',' + a.length", "2.5,2000000"},
      {"new Int16Array([1, 2, 3]).map(function (v) { return v * 2; }).join('-')", "2-4-6"},
      {"var b = new ArrayBuffer(16); new Uint8Array(b, 4, 4).fill(9); new Uint8Array(b)[5] + new Uint8Array(b)[0]",
       "9"},
      {"var big = new Uint8Array(3e7); big[1] = 5; new Uint8Array(big)[1] + ',' + Uint8Array.from([7, 8])[1]", "5,8"},
      {"class Pixels extends Uint8ClampedArray {} var p = new Pixels(3e7); (p instanceof Pixels) + ',' +"
       " (p instanceof Uint8ClampedArray) + ',' + (p.constructor === Pixels) + ',' + p.length",
       "true,true,true,30000000"},
      {"new Float32Array(4).constructor === Float32Array && Float32Array.name === 'Float32Array' &&"
       " Float32Array.BYTES_PER_ELEMENT", "4"},
      {"var s = new Array(3e6).fill(0); s[2999999] + ',' + s.length + ',' + [1, 2, 3, 4].fill(9, 1, -1)", "0,3000000,1,9,9,4"},
      {"'ab'.repeat(3) + 'x'.padStart(3, '-') + [1, 2].join()", "ababab--x1,2"},
      {"var log = []; Promise.resolve(1).then(function (v) { log.push(v); }).catch(function () {})"
       ".finally(function () { log.push('f'); }); Promise.reject(2).catch(function (e) { log.push(e); }); 'queued'",
       "queued"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    JsxResult r = doc.run(c.script);
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.value, c.value);
  }
  // A builtin's own refusal stays the script's to catch, and names no line
  // of the guard.
  JsxResult r = doc.run("try { new Float64Array(-1); } catch (e) { e.name }");
  EXPECT_EQ(r.value, "RangeError") << r.error;
  r = doc.run("new Float64Array(-1);");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error.find("RangeError"), 0u) << r.error;
  EXPECT_EQ(r.error.find("(line"), std::string::npos) << r.error;
}

TEST_F(ScriptLimits, PromiseHandlersStillRunInOrder) {
  ScriptScene doc(kLayeredDocument);
  JsxResult r = doc.run(
      "var order = []; Promise.resolve(1).then(function (v) { order.push(v); return v + 1; })"
      ".then(function (v) { order.push(v); throw new Error('x'); }).catch(function (e) { order.push(e.message); })"
      ".finally(function () { order.push('end');"
      " __scene.setAttr(__scene.getElementById('r'), 'data-order', order.join(' ')); }); 'started'");
  EXPECT_TRUE(r.ok) << r.error;
  EXPECT_NE(doc.scene->to_xml().find("data-order=\"1 2 x end\""), std::string::npos) << doc.scene->to_xml();
}

// The words by which a text may make a promise job: anything that reads as
// one of them, anywhere in the text, counts.
TEST_F(ScriptLimits, ATextMayMakeJobsThroughTheWordsThatReachAPromise) {
  const struct {
    const char* text;
    bool jobs;
  } cases[] = {
      {"1+1", false},
      {"var thenable = 'Promises'; app.activeDocument.layers.length", false},
      {"Promise.resolve(1)", true},
      {"(async function () {})()", true},
      {"x.then(f)", true},
      {"// then\n1", true},
      {"queueMicrotask(f)", true},
      {"Atomics.waitAsync(a, 0, 0)", true},
      {"Array.fromAsync([])", true},
      {"import('m')", true},
      {"this['Pro' + 'mise']", true},
      {"$.global['Pro' + 'mise']", true},
      {"Function('return 1')()", true},
      {"[].constructor", true},
      {"\\u0050romise", true},
  };
  for (const auto& c : cases) EXPECT_EQ(may_make_jobs(c.text), c.jobs) << c.text;
}

// A text that names no promise settles in one job round, unwatched after
// it. One that reaches a promise job all the same, through names it does
// not spell (a function made from text, a builtin that makes a promise),
// gets every round and the watch after them: its jobs finish within the
// rounds, and jobs that never end stop the run instead of holding it.
TEST_F(ScriptLimits, AScriptThatReachesAJobItDoesNotNameGetsEveryRound) {
  // The function constructor, reached by names the text does not spell.
  const std::string made = "var made = [].concat['con' + 'structor'], go = 'th' + 'en', P = made('return Pro' + 'mise')();";
  const std::string generator = "var G = Object.getPrototypeOf(function* () {})['con' + 'structor'];";
  const std::string endless = "'(as' + 'ync function () { for (;;) await 0; })()'";
  const std::string spin = "for (var k = 0; k < 1e8; k++) {}";
  const char* kJobsLeft = "its promise jobs were still running after it ended";
  const struct {
    std::string script;
    const char* error;  // a part of the sentence; none when the run succeeds
  } cases[] = {
      {"1 + 1;" + std::string(kRecolour), nullptr},
      {made + "P.resolve()[go](function () {})[go](function () {" + spin + kRecolour + "});", nullptr},
      {"var go = 'th' + 'en'; Array['from' + 'Async']([1, 2])[go](function () {})[go](function () {" +
           std::string(kRecolour) + "});",
       nullptr},
      {made + "(function loop() { P.resolve()[go](loop); })();", kJobsLeft},
      {made + "made(" + endless + ")();", kJobsLeft},
      {generator + "G(" + endless + ")().next();", kJobsLeft},
      {"Array['from' + 'Async']({length: 1e9});", kJobsLeft},
      {"Promise.resolve().then(function () {}).then(function () {" + spin + kRecolour + "});", nullptr},
      {"(async function () { await 0; await 0; " + std::string(kRecolour) + "})();", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    ScriptScene doc(kLayeredDocument);
    const std::string before = doc.scene->to_xml();
    EndlessRunGuard guard(60);
    const JsxResult r = doc.run(c.script);
    if (c.error == nullptr) {
      EXPECT_TRUE(r.ok) << r.error;
      EXPECT_TRUE(r.committed);
      EXPECT_NE(doc.scene->to_xml().find("blue"), std::string::npos);
    } else {
      EXPECT_FALSE(r.ok);
      EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
      EXPECT_EQ(doc.scene->to_xml(), before);
    }
  }
}

// What the guard puts in the way of those roads is not seen by a script:
// the constructors still compare as the engine's own.
TEST_F(ScriptLimits, TheGuardedRoadsToAJobStillAnswerAsTheirBuiltins) {
  ScriptScene doc(kLayeredDocument);
  const JsxResult r = doc.run(
      "var G = Object.getPrototypeOf(function* () {}).constructor;"
      "[(function () {}).constructor === Function, Function('return 2')() === 2, new Function('return 3')() === 3,"
      " (function () {}) instanceof Function, G('yield 4')().next().value === 4, typeof Array.fromAsync,"
      "].join(' ')");
  EXPECT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.value, "true true true true true function");
}

}  // namespace
}  // namespace svgscene::testing
