#pragma once

// A DNG shot made once from a photograph for the camera-raw tests: a skip
// when the photograph is not installed, a failure when the maker fails.

#include <filesystem>
#include <map>
#include <string>

#include "testing/programs.h"
#include "testing/shared_fixtures.h"
#include "korvi_build_paths.h"

namespace skiabridge {

// A DNG shot from a photograph, 300 x 200 after the shot's own orientation;
// null with the reason, `absent` set when the photograph is not installed.
inline const std::filesystem::path* dng(int orientation, std::string* why, bool* absent) {
  static std::map<int, std::filesystem::path> made;
  if (made.count(orientation)) return &made[orientation];
  const std::filesystem::path photo = "/usr/lib/python3/dist-packages/skimage/data/coffee.png";
  if (!std::filesystem::exists(photo)) {
    *why = "the photographs of python3-skimage are not installed";
    *absent = true;
    return nullptr;
  }
  const std::filesystem::path folder = korvi::testing::shared_fixture_folder("camera_raw_documents", "1");
  const std::string key = "shot" + std::to_string(orientation);
  const std::filesystem::path file = folder / (key + ".dng");
  const bool ok = korvi::testing::make_fixture_once(
      folder, key,
      [&](std::string* reason) {
        return korvi::testing::run_program({"/usr/bin/python3", std::string(KORVI_SOURCE_DIR) + "/raw/tests/tools/make_dng.py",
                                            photo.string(), file.string(), "--scale", "2", "--orientation",
                                            std::to_string(orientation)},
                                           {}, reason);
      },
      why);
  if (!ok) return nullptr;
  return &(made[orientation] = file);
}

#define DNG_OR_SKIP(var, orientation)                                     \
  std::string why_##var;                                                  \
  bool absent_##var = false;                                              \
  const std::filesystem::path* var = dng(orientation, &why_##var, &absent_##var); \
  if (!var && absent_##var) GTEST_SKIP() << why_##var;                    \
  if (!var) FAIL() << why_##var

}  // namespace skiabridge
