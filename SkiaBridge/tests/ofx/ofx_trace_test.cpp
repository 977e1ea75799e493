/*
 * Checks the trace log that call_action writes, the per-plug-in record of last answers, the host
 * log hook and the environment switch. A fake entry point returns whatever the shared variable
 * answer holds, so a test sets it just before each call and then looks for that status in the
 * result, the record and the log file. Tracing and the log hook are process-wide state, which the
 * tests turn off again themselves.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "SkiaBridge/wexoofx/property_set.h"
#include "SkiaBridge/wexoofx/trace.h"

namespace {

// A log that was never written reads as an empty string.
std::string trace_file(const std::string& key) {
  std::ifstream in(wexoofx::trace_folder() / (key + ".log"));
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

int answer = 0;
OfxStatus answering_entry(const char*, const void*, OfxPropertySetHandle, OfxPropertySetHandle) { return answer; }

}  // namespace

TEST(OfxTrace, actions_are_timed_logged_and_their_last_answer_kept_per_plugin) {
  wexoofx::set_trace_enabled(true);
  OfxPlugin plugin{"OfxImageEffectPluginAPI", 1, "org.korvi:test/Traced", 1, 0, nullptr, answering_entry};
  {
    wexoofx::TracePluginScope scope("org.korvi:test/Traced");
    answer = 1000;
    EXPECT_EQ(wexoofx::call_action(&plugin, "OfxActionLoad", nullptr, nullptr, nullptr), 1000);
    answer = 14;
    EXPECT_EQ(wexoofx::call_action(&plugin, "OfxActionDescribe", nullptr, nullptr, nullptr), 14);
  }
  wexoofx::set_trace_enabled(false);
  {
    // The record is shared, so it is read under the trace mutex; at() throws if an action was not
    // recorded.
    std::lock_guard lock(wexoofx::trace_mutex);
    const auto& answers = wexoofx::action_status_log["org.korvi:test/Traced"];
    // 1000 has no short name here and is kept as its number, while 14 becomes ReplyDefault.
    EXPECT_EQ(answers.at("OfxActionLoad"), "Stat?(1000)");
    EXPECT_EQ(answers.at("OfxActionDescribe"), "ReplyDefault");
  }
  // Slashes and colons of the identifier become underscores in the file name.
  const std::string text = trace_file("org.korvi_test_Traced");
  EXPECT_NE(text.find("plug-in org.korvi:test/Traced"), std::string::npos);
  EXPECT_NE(text.find("action  →     OfxActionLoad"), std::string::npos);
  EXPECT_NE(text.find("action  ←     OfxActionLoad                            Stat? (1000)  "), std::string::npos);
  // Tracing off: one call, nothing written.
  answer = 0;
  // The plug-in's answer still comes back when nothing is traced.
  EXPECT_EQ(wexoofx::call_action(&plugin, "OfxActionUnload", nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(trace_file("org.korvi_test_Traced").find("OfxActionUnload"), std::string::npos);
  EXPECT_EQ(wexoofx::call_action(nullptr, "OfxActionUnload", nullptr, nullptr, nullptr), kOfxStatErrBadHandle);
}

TEST(OfxTrace, host_log_lines_reach_the_installed_block) {
  std::vector<std::string> lines;
  wexoofx::set_host_log([&](const std::string& line) { lines.push_back(line); });
  wexoofx::host_log("session began");
  // The hook refers to the local vector, so it must be removed before the test returns; the next
  // line then no longer reaches it.
  wexoofx::set_host_log(nullptr);
  wexoofx::host_log("to the console");
  EXPECT_EQ(lines, std::vector<std::string>{"session began"});
}

TEST(OfxTrace, the_environment_switch_turns_tracing_on_unless_empty_or_zero) {
  // Each reading runs in a fresh process: the switch is read once per process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    const char* value;
    int exit_code;  // 0: tracing on
  };
  // Only an empty value or exactly "0" means off; "00" and even "no" turn tracing on.
  for (const Case& c : {Case{"1", 0}, Case{"00", 0}, Case{"no", 0}, Case{"0", 1}, Case{"", 1}}) {
    SCOPED_TRACE(c.value);
    // The child reports the switch through its exit code, and _Exit skips exit handlers and static
    // destructors.
    EXPECT_EXIT(
        {
          setenv("Wexo_OFX_TRACE", c.value, 1);
          wexoofx::read_trace_switch();
          std::_Exit(wexoofx::trace_enabled ? 0 : 1);
        },
        ::testing::ExitedWithCode(c.exit_code), "");
  }
}
