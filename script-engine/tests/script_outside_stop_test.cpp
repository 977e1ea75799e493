// A run asked for by a caller outside the application ends, rolled back,
// as soon as that caller's stop flag turns true, long before its time limit.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "script_support.h"

namespace svgscene::testing {
namespace {

using namespace std::chrono_literals;

class OutsideStop : public ::testing::Test {
 protected:
  void SetUp() override { use_source_assets(); }
  void TearDown() override { use_source_assets(); }
};

TEST_F(OutsideStop, a_run_ends_rolled_back_once_its_flag_turns_and_the_next_run_is_untouched) {
  // A limit far beyond the bound the test waits: only the flag can end these.
  set_script_time_limit(120);
  ScriptScene doc(kLayeredDocument);
  const std::string before = doc.scene->to_xml();
  const std::string recolour = "__scene.setAttr(__scene.getElementById('r'), 'fill', 'blue');\n";
  struct Case {
    const char* script;
    bool set_before;  // the flag is true before the run starts
  } cases[] = {
      {"while (true) {}", false},
      {"(async function () { await 0; for (;;) {} })()", false},
      {"while (true) {}", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    std::atomic<bool> stop{c.set_before};
    std::thread setter([&] {
      std::this_thread::sleep_for(200ms);
      stop = true;
    });
    const auto started = std::chrono::steady_clock::now();
    JsxResult r;
    {
      const RunStopScope scope(&stop);
      EXPECT_EQ(RunStopScope::current(), &stop);
      r = doc.run(recolour + c.script);
    }
    setter.join();
    EXPECT_LT(std::chrono::steady_clock::now() - started, 30s);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "script stopped: the caller that asked for it has gone");
    EXPECT_FALSE(r.committed);
    EXPECT_EQ(doc.scene->to_xml(), before);
  }
  EXPECT_EQ(RunStopScope::current(), nullptr);
  EXPECT_TRUE(doc.scene->history.empty());
  // Outside a scope, or with the flag down, a run ends as it always did.
  std::atomic<bool> down{false};
  const RunStopScope scope(&down);
  JsxResult next = doc.run(recolour + "6 * 7");
  EXPECT_TRUE(next.ok) << next.error;
  EXPECT_EQ(next.value, "42");
  EXPECT_TRUE(next.committed);
}

}  // namespace
}  // namespace svgscene::testing
