#pragma once

// The real camera files the raw tests decode: the folder KORVI_RAW_SAMPLES
// names, else the one the build found beside the source tree.

#include <cstdlib>
#include <filesystem>

#include "korvi_build_paths.h"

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

}  // namespace brenlow
