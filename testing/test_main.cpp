// Every test program runs with its own Application Support, config, cache and
// runtime folders so that no test reads or writes the user's real files, and
// with its own temporary folder, removed at the end with whatever was left in
// it: death tests' children and outside programs never unwind or clean up.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string_view>

#include "testing/temp_dir.h"

namespace wexoofx {
// A test program that links the OpenFX host is also the host's render child
// (SkiaBridge/wexoofx/render_child.h). Weak: most test programs link no host.
int run_render_child(int argc, char** argv) __attribute__((weak));
}  // namespace wexoofx

namespace {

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
