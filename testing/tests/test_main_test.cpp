#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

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

}  // namespace
}  // namespace korvi::testing
