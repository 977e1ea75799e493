#pragma once

// A straight RGBA picture held with the writer record that points at it,
// for the historical writers' tests.

#include <cstdint>
#include <vector>

#include "raster-formats/historical/retro_assembly.h"

namespace retro_test {

struct Image {
  std::vector<std::uint8_t> rgba;
  photodoc::RetroImage retro;
  Image(int width, int height, int kind, std::vector<std::uint8_t> pixels) : rgba(std::move(pixels)) {
    retro.pixels = rgba.data();
    retro.width = width;
    retro.height = height;
    retro.stride = static_cast<std::int64_t>(width) * 4;
    retro.kind = kind;
  }
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;
};

}  // namespace retro_test
