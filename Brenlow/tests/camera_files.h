#pragma once

// The real camera files the raw tests decode: the folder KORVI_RAW_SAMPLES
// names, else the one the build found beside the source tree.

#include <cstdlib>
#include <filesystem>

#include <string>

#include "korvi_build_paths.h"
#include "testing/programs.h"
#include "testing/shared_fixtures.h"

namespace brenlow {

// `name` in that folder; empty when there is no folder or no such file.
inline std::filesystem::path camera_file(const char* name = "canon_eos_6d_lossy.dng") {
  const char* folder = std::getenv("KORVI_RAW_SAMPLES");
  std::filesystem::path dir = folder && *folder ? folder : "";
#ifdef KORVI_RAW_SAMPLES_DIR
  if (dir.empty()) dir = KORVI_RAW_SAMPLES_DIR;
#endif
  if (dir.empty()) return {};
  const std::filesystem::path file = dir / name;
  return std::filesystem::is_regular_file(file) ? file : std::filesystem::path();
}

// A DNG shot from a photograph, made once per run; empty with the reason
// when it cannot be made, `absent` set when the photograph is not installed.
inline std::filesystem::path shot_dng(std::string* why, bool* absent) {
  const std::filesystem::path photo = "/usr/lib/python3/dist-packages/skimage/data/coffee.png";
  if (!std::filesystem::exists(photo)) {
    *why = "the photographs of python3-skimage are not installed";
    *absent = true;
    return {};
  }
  const std::filesystem::path folder = korvi::testing::shared_fixture_folder("camera_raw_window", "1");
  const std::filesystem::path file = folder / "shot.dng";
  const bool ok = korvi::testing::make_fixture_once(
      folder, "shot",
      [&](std::string* reason) {
        return korvi::testing::run_program({"/usr/bin/python3", std::string(KORVI_SOURCE_DIR) + "/raw/tests/tools/make_dng.py",
                                            photo.string(), file.string(), "--scale", "2", "--preview"},
                                           {}, reason);
      },
      why);
  return ok ? file : std::filesystem::path();
}

// The shot as `var`: a skip when the photograph is not installed, a failure
// when it is and the shot cannot be made.
#define SHOT_DNG_OR_SKIP(var)                                       \
  std::string why_##var;                                            \
  bool absent_##var = false;                                        \
  const std::filesystem::path var = shot_dng(&why_##var, &absent_##var); \
  if (var.empty() && absent_##var) GTEST_SKIP() << why_##var;       \
  if (var.empty()) FAIL() << why_##var

}  // namespace brenlow
