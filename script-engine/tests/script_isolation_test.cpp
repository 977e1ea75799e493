// Each run's global scope is its own: nothing a run leaves (globals,
// changed builtins and prototypes, the shim's own objects, promise jobs) is
// seen by the next run, and a run's global object goes once the run ended.

#include <gtest/gtest.h>

#include <JavaScriptCore/JavaScript.h>

#include <string>

#include "script-engine/run_limits.h"
#include "script-engine/script_context.h"
#include "script_support.h"

// Exported by JavaScriptCore but declared only in its private headers: a
// full collection of the context's virtual machine, now.
extern "C" {
JS_EXPORT void JSSynchronousGarbageCollectForDebugging(JSContextRef ctx);
}

namespace svgscene::testing {
namespace {

class ScriptIsolation : public ::testing::Test {
 protected:
  void SetUp() override { use_source_assets(); }
  void TearDown() override { use_source_assets(); }
};

TEST_F(ScriptIsolation, WhatARunLeavesIsNotSeenByTheNext) {
  struct Case {
    const char* what;
    const char* leave;  // run first
    const char* look;   // run next: answers "clean" when nothing was left
  };
  const Case cases[] = {
      {"a global variable", "var left = 1; leftToo = 2;",
       "typeof left === 'undefined' && typeof leftToo === 'undefined' ? 'clean' : 'seen'"},
      {"a member on Object.prototype", "Object.prototype.leaked = 7;", "({}).leaked === undefined ? 'clean' : 'seen'"},
      {"a replaced builtin method", "Array.prototype.push = function () { return 'hijacked'; };",
       "[].push(1) === 1 ? 'clean' : 'seen'"},
      {"a replaced global function", "Math.max = function () { return -1; }; JSON.stringify = null;",
       "Math.max(1, 2) === 2 && typeof JSON.stringify === 'function' ? 'clean' : 'seen'"},
      {"a frozen prototype", "Object.freeze(String.prototype);",
       "(String.prototype.mine = 1, String.prototype.mine === 1) ? 'clean' : 'seen'"},
      {"the shim's console", "console.log = function () { throw new Error('left'); };",
       "console.log('fine'); 'clean'"},
      {"the shim's File", "Object.defineProperty(File.prototype, 'name', {value: 'x'}); delete this.Folder;",
       "typeof Folder === 'function' && new File('/a/b').name === 'b' ? 'clean' : 'seen'"},
      {"an iterator of the builtins", "Array.prototype[Symbol.iterator] = function* () { yield 'x'; };",
       "var seen = []; for (var v of [1]) seen.push(v); seen[0] === 1 ? 'clean' : 'seen'"},
      {"a promise's later job", "Promise.resolve().then(function () { lateGlobal = 1; });",
       "typeof lateGlobal === 'undefined' ? 'clean' : 'seen'"},
  };
  for (const Case& c : cases) {
    ScriptScene doc(kLayeredDocument);
    const JsxResult left = doc.run(c.leave);
    ASSERT_TRUE(left.ok) << c.what << ": " << left.error;
    const JsxResult next = doc.run(c.look);
    EXPECT_TRUE(next.ok) << c.what << ": " << next.error;
    EXPECT_EQ(next.value, "clean") << c.what;
  }
}

TEST_F(ScriptIsolation, ARunsGlobalObjectIsCollectedOnceTheRunEnded) {
  ScriptScene doc(kLayeredDocument);
  constexpr int kRuns = 40;
  for (int i = 0; i < kRuns; ++i) {
    // A rejection the run handles still passes through the engine's report.
    const JsxResult r = doc.run("var garbage = []; for (var i = 0; i < 1000; i++) garbage.push({i: i});"
                                "Promise.reject(new Error('handled')).catch(function () {}); 1");
    ASSERT_TRUE(r.ok) << r.error;
  }
  JSGlobalContextRef probe = JSGlobalContextCreateInGroup(RunLimits::shared_group(), nullptr);
  JSSynchronousGarbageCollectForDebugging(probe);
  JSGlobalContextRelease(probe);
  // The stack's conservative scan may keep the last one or two.
  EXPECT_LT(scene_objects_alive(), 5u);
}

}  // namespace
}  // namespace svgscene::testing
