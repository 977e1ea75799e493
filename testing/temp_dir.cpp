/*
 * Creates the folder on construction, ending the program if that fails, and deletes it with its
 * contents on destruction.
 */
#include "testing/temp_dir.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/paths.h"

namespace korvi::testing {

TempDir::TempDir() {
  std::string err;
  if (!platform::make_private_temp_dir("korvi-test", &path_, &err)) {
    std::fprintf(stderr, "TempDir: %s\n", err.c_str());
    std::abort();
  }
}

TempDir::~TempDir() {
  // Taking the error code keeps remove_all from throwing out of a destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

}  // namespace korvi::testing
