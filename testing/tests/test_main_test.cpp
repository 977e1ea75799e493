#include <dlfcn.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <optional>
#include <string>
#include <thread>

#include "korvi_build_paths.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace korvi::testing {
namespace {

// Sets an environment variable for the life of the object.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// Run by the test below in a program of its own: a death test's child runs
// the test body again, folder included, and never unwinds.
TEST(TestMain, DISABLED_death_tests_with_a_temporary_folder) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  TempDir in_body;
  const std::string config = std::getenv("XDG_CONFIG_HOME");
  EXPECT_EXIT(std::_Exit(std::getenv("XDG_CONFIG_HOME") == config ? 0 : 1), ::testing::ExitedWithCode(0), "")
      << "the child has folders of its own";
  EXPECT_DEATH(std::abort(), "");
}

TEST(TestMain, a_program_with_death_tests_leaves_no_folders_behind) {
  TempDir temp;
  std::string error;
  {
    ScopedEnv tmpdir("TMPDIR", temp.path().string());
    ASSERT_TRUE(run_program({"/proc/self/exe", "--gtest_also_run_disabled_tests",
                             "--gtest_filter=TestMain.DISABLED_death_tests_with_a_temporary_folder"},
                            {}, &error))
        << error;
  }
  for (const auto& left : std::filesystem::directory_iterator(temp.path())) ADD_FAILURE() << left.path() << " was left";
}

// Run by the test below in a program of its own: a library's abort().
TEST(TestMain, DISABLED_an_abort_in_a_test) { std::abort(); }

TEST(TestMain, an_abort_says_which_test_and_where_and_still_ends_the_program) {
  std::string error;
  EXPECT_FALSE(run_program(
      {"/proc/self/exe", "--gtest_also_run_disabled_tests", "--gtest_filter=TestMain.DISABLED_an_abort_in_a_test"}, {},
      &error));
  EXPECT_NE(error.find("was ended by signal " + std::to_string(SIGABRT)), std::string::npos) << error;
  EXPECT_NE(error.find("*** SIGABRT in test TestMain.DISABLED_an_abort_in_a_test, from:"), std::string::npos) << error;
  EXPECT_NE(error.find("TestBody"), std::string::npos) << "no stack: " << error;
}

// Run by the test below in a program of its own, with nothing in its
// ASAN_OPTIONS: threads take their first block of a library loaded here
// until one comes 16 bytes past a page, keep it to the exit's leak check,
// and the program must still end cleanly.
TEST(TestMain, DISABLED_a_dynamic_tls_block_past_a_page) {
  void* library = ::dlopen(KORVI_DYNAMIC_TLS_FIXTURE, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << ::dlerror();
  using Block = char* (*)();
  const auto block = reinterpret_cast<Block>(::dlsym(library, "korvi_dynamic_tls_block"));
  ASSERT_NE(block, nullptr);
  bool landed = false;
  for (int attempt = 0; attempt < 256 && !landed; ++attempt) {
    // The block is one of the next few small blocks the thread allocates.
    const int ahead = 1 + attempt % 4;
    std::promise<bool> told;
    std::future<bool> here = told.get_future();
    std::thread thread([ahead, block, told = std::move(told)]() mutable {
      std::array<void*, 512> lining{};
      std::uintptr_t previous = 0;
      for (void*& slot : lining) {
        slot = std::malloc(16);
        const auto at = reinterpret_cast<std::uintptr_t>(slot);
        if (previous != 0 && at > previous && (at + (at - previous) * ahead) % 4096 == 16) break;
        previous = at;
      }
      const bool past_a_page = reinterpret_cast<std::uintptr_t>(block()) % 4096 == 16;
      for (void* slot : lining) std::free(slot);
      told.set_value(past_a_page);
      // The thread that holds the block stays to the end.
      if (past_a_page) for (;;) ::pause();
    });
    landed = here.get();
    if (landed) {
      thread.detach();
    } else {
      thread.join();
    }
  }
  EXPECT_TRUE(landed) << "no thread's block came 16 bytes past a page";
}

TEST(TestMain, the_exit_leak_check_passes_a_dynamic_tls_block_past_a_page) {
  TempDir temp;
  std::string error;
  EXPECT_TRUE(run_program({"/proc/self/exe", "--gtest_also_run_disabled_tests",
                           "--gtest_filter=TestMain.DISABLED_a_dynamic_tls_block_past_a_page"},
                          {"ASAN_OPTIONS=detect_leaks=1", "GLIBC_TUNABLES=glibc.rtld.optional_static_tls=0",
                           "TMPDIR=" + temp.path().string(), "PATH=/usr/bin:/bin"},
                          &error))
      << error;
}

}  // namespace
}  // namespace korvi::testing
