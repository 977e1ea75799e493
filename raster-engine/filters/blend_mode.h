#pragma once

// The one-byte blend mode of a layer. The blend modes themselves (keys,
// compositing) belong to the filter engine; layers only store the value.

#include <cstdint>

namespace photodoc::blend {

enum class Mode : std::uint8_t {
  Normal = 0,  // key "norm"
};

}  // namespace photodoc::blend
