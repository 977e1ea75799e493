// Each run's global scope is its own: nothing a run leaves (globals,
// changed builtins and prototypes, the shim's own objects, promise jobs) is
// seen by the next run, and a run's global object goes once the run ended.

#include <gtest/gtest.h>

#include <JavaScriptCore/JavaScript.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "script-engine/run_limits.h"
#include "script-engine/script_context.h"
#include "script_support.h"
#include "testing/temp_dir.h"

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
      {"the runner's own functions", "AI_runJsx = function () { return {ok: true, value: 'seen'}; }; scriptLine = 0;",
       "typeof scriptLine === 'function' ? 'clean' : 'seen'"},
      {"the guard's promise handlers", "Promise.prototype.then = function () { return 'seen'; };",
       "Promise.resolve(1).then(function () {}) instanceof Promise ? 'clean' : 'seen'"},
      {"a prototype the guard replaced", "Uint8Array.prototype.constructor = null; String.prototype.repeat = null;",
       "new Uint8Array(2).constructor === Uint8Array && 'ab'.repeat(2) === 'abab' ? 'clean' : 'seen'"},
  };
  // Each case from a fresh context, and from one made ahead, before the
  // leaving run and after it, as a caller from outside has them made.
  for (const bool ahead : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (ahead ? ", made ahead" : ""));
      ScriptScene doc(kLayeredDocument);
      if (ahead) {
        ASSERT_TRUE(prepare_next_run());
      }
      const JsxResult left = doc.run(c.leave);
      ASSERT_TRUE(left.ok) << left.error;
      if (ahead) {
        ASSERT_TRUE(prepare_next_run());
      }
      const JsxResult next = doc.run(c.look);
      EXPECT_TRUE(next.ok) << next.error;
      EXPECT_EQ(next.value, "clean");
    }
  }
}

// A run from a context made ahead keeps every bound of its own run: the
// guard made with it asks the bounds of the run that took it.
TEST_F(ScriptIsolation, ARunFromAContextMadeAheadKeepsItsBounds) {
  struct Case {
    const char* script;
    const char* error;
  };
  const Case cases[] = {
      {"for (;;) {}", "script timed out after 0.5 s"},
      {"new Float64Array(3.75e8).fill(1.5);", "script stopped after using more than 256 MB of memory"},
      {"(async function () { for (;;) await 0; })()", "its promise jobs were still running after it ended"},
  };
  set_script_time_limit(0.5);
  set_script_memory_limit(256);
  ScriptScene doc(kLayeredDocument);
  const std::string before = doc.scene->to_xml();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    ASSERT_TRUE(prepare_next_run());
    const JsxResult r = doc.run(std::string("__scene.setAttr(__scene.getElementById('r'), 'fill', 'blue');\n") +
                                c.script);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
    EXPECT_EQ(doc.scene->to_xml(), before);
  }
}

// A context made ahead holds the shim as its file was: once the file
// changes, the next run loads it again, and so does the next one made
// ahead; a file just written, which may change again unseen, gets none.
TEST_F(ScriptIsolation, AContextMadeAheadFollowsItsFiles) {
  namespace fs = std::filesystem;
  korvi::testing::TempDir dir;
  fs::copy(KORVI_SCRIPT_RESOURCES "/illustrator", dir / "illustrator", fs::copy_options::recursive);
  const fs::path shim = dir / "scripting_dom.js";
  fs::copy_file(KORVI_SCRIPT_RESOURCES "/scripting_dom.js", shim);
  const auto write_shim = [&](const std::string& mark, std::chrono::minutes age) {
    std::ifstream in(KORVI_SCRIPT_RESOURCES "/scripting_dom.js");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::ofstream(shim, std::ios::trunc) << text << "\nvar shimMark = '" << mark << "';\n";
    for (const fs::directory_entry& file : fs::recursive_directory_iterator(dir.path())) {
      fs::last_write_time(file.path(), fs::file_time_type::clock::now() - age);
    }
  };
  write_shim("first", std::chrono::minutes(60));
  set_script_asset_root((dir / "illustrator/").string(), shim.string());
  ScriptScene doc(kLayeredDocument);
  ASSERT_TRUE(prepare_next_run());
  write_shim("second", std::chrono::minutes(30));
  JsxResult r = doc.run("shimMark");
  EXPECT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.value, "second");
  ASSERT_TRUE(prepare_next_run());
  r = doc.run("shimMark");
  EXPECT_EQ(r.value, "second");
  // Written now: read afresh by each run, never made ahead.
  write_shim("third", std::chrono::minutes(0));
  EXPECT_FALSE(prepare_next_run());
  r = doc.run("shimMark");
  EXPECT_EQ(r.value, "third");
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
