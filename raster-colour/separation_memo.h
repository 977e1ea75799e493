#pragma once

// Remembers the separation of every 8-bit RGB colour it has seen, across
// calls, so the rows of a print never separate a colour twice. Costs 66 MiB.
// Rows through one memo are serialised by its lock.

#include <cstdint>
#include <memory>

#include "raster-colour/separation.h"

namespace photodoc::color {

class SeparationMemo {
 public:
  explicit SeparationMemo(std::shared_ptr<const Separation> separation);
  ~SeparationMemo();
  SeparationMemo(const SeparationMemo&) = delete;
  SeparationMemo& operator=(const SeparationMemo&) = delete;

  // One row of n pixels from three 8-bit planes into four inverted ink planes.
  void row_u8(const std::uint8_t* r, const std::uint8_t* g, const std::uint8_t* b, std::uint8_t* c,
              std::uint8_t* m, std::uint8_t* y, std::uint8_t* k, int n);

 private:
  struct Core;
  std::unique_ptr<Core> core_;
};

}  // namespace photodoc::color
