// Every test program runs with its own Application Support, config, cache and
// runtime folders so that no test reads or writes the user's real files, and
// with its own temporary folder, removed at the end with whatever was left in
// it: death tests' children and outside programs never unwind or clean up.
#include <execinfo.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string_view>

#include "testing/temp_dir.h"

namespace wexoofx {
// A test program that links the OpenFX host is also the host's render child
// (SkiaBridge/wexoofx/render_child.h). Weak: most test programs link no host.
int run_render_child(int argc, char** argv) __attribute__((weak));
}  // namespace wexoofx

// The sanitizers' symbolized stack, in a sanitized build.
extern "C" void __sanitizer_print_stack_trace() __attribute__((weak));

namespace {

// The test that runs, for a report written from a signal handler.
char g_running_test[512];

class RunningTest final : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo& info) override {
    std::snprintf(g_running_test, sizeof g_running_test, "%s.%s", info.test_suite_name(), info.name());
  }
  void OnTestEnd(const ::testing::TestInfo&) override { g_running_test[0] = '\0'; }
};

void write_text(const char* text) {
  for (std::size_t left = std::strlen(text); left > 0;) {
    const ssize_t n = ::write(STDERR_FILENO, text, left);
    if (n <= 0) return;
    text += n;
    left -= static_cast<std::size_t>(n);
  }
}

// The signals no sanitizer reports: a library that stops the process with
// abort() or a trap instruction (JavaScriptCore's release assertions do)
// would end the program without a word. This says which test it was in and
// where, then lets the signal end the program as it would have.
constexpr struct {
  int number;
  const char* name;
} kSilentSignals[] = {{SIGABRT, "SIGABRT"}, {SIGILL, "SIGILL"}, {SIGTRAP, "SIGTRAP"}};

void say_where_and_die(int number) {
  const char* name = "a signal";
  for (const auto& signal : kSilentSignals) {
    if (signal.number == number) name = signal.name;
  }
  write_text("\n*** ");
  write_text(name);
  if (g_running_test[0] != '\0') {
    write_text(" in test ");
    write_text(g_running_test);
  } else {
    write_text(" outside any test");
  }
  write_text(", from:\n");
  if (__sanitizer_print_stack_trace) {
    __sanitizer_print_stack_trace();
  } else {
    void* frames[64];
    ::backtrace_symbols_fd(frames, ::backtrace(frames, 64), STDERR_FILENO);
  }
  // Reset by SA_RESETHAND: raised again, the signal ends the program.
  ::raise(number);
}

void report_silent_signals() {
  // Loads the unwinder now rather than inside the handler.
  void* frame[1];
  ::backtrace(frame, 1);
  struct sigaction action {};
  action.sa_handler = say_where_and_die;
  action.sa_flags = SA_RESETHAND | SA_NODEFER;
  sigemptyset(&action.sa_mask);
  for (const auto& signal : kSilentSignals) ::sigaction(signal.number, &action, nullptr);
  ::testing::UnitTest::GetInstance()->listeners().Append(new RunningTest);
}

// A death test's child runs this main() again and ends without unwinding:
// it must not make folders of its own. It inherits the parent's through the
// environment.
bool is_death_test_child(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]).starts_with("--gtest_internal_run_death_test")) return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  // Started as the render child, the program renders and ends: no test runs.
  if (wexoofx::run_render_child) {
    if (const int status = wexoofx::run_render_child(argc, argv); status >= 0) return status;
  }
  const bool child = is_death_test_child(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  report_silent_signals();
  std::optional<korvi::testing::TempDir> home;
  if (!child) {
    home.emplace();
    for (const char* var : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR", "TMPDIR"}) {
      std::filesystem::path dir = *home / var;
      std::filesystem::create_directories(dir);
      setenv(var, dir.c_str(), 1);
    }
  }
  return RUN_ALL_TESTS();
}
