#pragma once

// The index image libvips' mapim reads for a warp: per pixel of a cols x
// rows picture the source position in libvips' frame (a pixel's centre at
// its integer coordinates), from the warp's displacement at Korvi's pixel
// centres. Written raw, then loaded into a .v file; false when vips fails.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "testing/programs.h"

namespace korvi::bench {

inline bool write_remap_index(int cols, int rows, const std::function<void(float x, float y, float* dx, float* dy)>& warp,
                              const std::filesystem::path& raw, const std::filesystem::path& v) {
  {
    std::ofstream out(raw, std::ios::binary);
    std::vector<float> row(static_cast<std::size_t>(cols) * 2);
    for (int y = 0; y < rows; ++y) {
      for (int x = 0; x < cols; ++x) {
        float dx = 0, dy = 0;
        warp(x + 0.5f, y + 0.5f, &dx, &dy);
        row[2 * static_cast<std::size_t>(x)] = static_cast<float>(x) + dx;
        row[2 * static_cast<std::size_t>(x) + 1] = static_cast<float>(y) + dy;
      }
      out.write(reinterpret_cast<const char*>(row.data()), static_cast<std::streamsize>(row.size() * sizeof(float)));
    }
  }
  const bool ok = korvi::testing::run_program({"vips", "rawload", raw.string(), v.string(), std::to_string(cols),
                                               std::to_string(rows), "2", "--format", "float"});
  std::filesystem::remove(raw);
  return ok;
}

}  // namespace korvi::bench
