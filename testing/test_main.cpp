// Every test program runs with its own Application Support, config, cache and runtime
// folders so that no test reads or writes the user's real files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "testing/temp_dir.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  korvi::testing::TempDir home;
  for (const char* var : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
    std::filesystem::path dir = home / var;
    std::filesystem::create_directories(dir);
    setenv(var, dir.c_str(), 1);
  }
  return RUN_ALL_TESTS();
}
