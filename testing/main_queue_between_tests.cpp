#include "testing/main_queue_between_tests.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "platform/main_queue.h"

// The sanitizers call this when they end the program. Weak: an unsanitized
// build has no sanitizer runtime.
extern "C" void __sanitizer_set_death_callback(void (*callback)(void)) __attribute__((weak));

namespace korvi::testing {

namespace {

// The test whose leftover work runs now, for a report written as the
// sanitizer ends the program.
char g_leaving_test[512];

void name_the_leaving_test() {
  if (g_leaving_test[0] == '\0') return;
  static const char kBefore[] = "\n*** The fault above came from main-queue work that test ";
  static const char kAfter[] = " left behind when it ended; it ran after that test's objects were destroyed.\n";
  for (const char* text : {kBefore, static_cast<const char*>(g_leaving_test), kAfter}) {
    if (::write(STDERR_FILENO, text, std::strlen(text)) < 0) return;
  }
}

constexpr std::chrono::milliseconds kDrainBound{1000};

class DrainAfterEachTest final : public ::testing::EmptyTestEventListener {
 public:
  DrainAfterEachTest(std::function<void()> event_round, std::function<void()> after)
      : event_round_(std::move(event_round)), after_(std::move(after)) {}

 private:
  // Listeners hear a test's end in the reverse of their order: this runs
  // before the result printer's, so a failure added here is the test's own.
  void OnTestEnd(const ::testing::TestInfo& info) override {
    const std::string name = std::string(info.test_suite_name()) + "." + info.name();
    std::snprintf(g_leaving_test, sizeof g_leaving_test, "%s", name.c_str());
    // What was queued when the test ended; what that posts in turn may run
    // inside the event loop's own drain, uncounted.
    const int left = platform::drain_main_queue();
    const int ran = drain_main_queue_until_quiet(event_round_, kDrainBound);
    g_leaving_test[0] = '\0';
    if (ran < 0) {
      ADD_FAILURE() << name << " left work on the main queue that still posted more work "
                    << kDrainBound.count() << " ms after the test ended (work that reposts itself, of an "
                    << "object the test destroyed?)";
    } else if (left > 0) {
      // Beside the test's own lines, which GoogleTest writes to standard output.
      std::printf("note: %s left %d main-queue task%s; %s after the test's objects were destroyed\n", name.c_str(),
                  left, left == 1 ? "" : "s", left == 1 ? "it ran" : "they ran");
      std::fflush(stdout);
    }
    if (after_) after_();
  }

  std::function<void()> event_round_;
  std::function<void()> after_;
};

}  // namespace

int drain_main_queue_until_quiet(const std::function<void()>& event_round, std::chrono::milliseconds bound) {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  int ran = 0;
  // One quiet round can be followed by an event that posts: two in a row.
  for (int quiet = 0; quiet < 2;) {
    if (std::chrono::steady_clock::now() >= deadline) return -1;
    if (event_round) event_round();
    const int round = platform::drain_main_queue();
    ran += round;
    quiet = round == 0 ? quiet + 1 : 0;
  }
  return ran;
}

void drain_main_queue_after_each_test(std::function<void()> event_round, std::function<void()> after) {
  static bool installed = false;
  if (installed) return;
  installed = true;
  if (__sanitizer_set_death_callback) __sanitizer_set_death_callback(name_the_leaving_test);
  ::testing::UnitTest::GetInstance()->listeners().Append(
      new DrainAfterEachTest(std::move(event_round), std::move(after)));
}

}  // namespace korvi::testing
