#pragma once

// Plane-sized scratch of a stroke, made 32 rows at a time when a dab first
// reaches them, so that opening a stroke on a huge target costs nothing.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include "raster-engine/painting/dab_engine.h"

namespace photodoc {

class BandedPlane {
 public:
  // Rows of `cols` bytes; an untouched band reads as `source` when one is
  // given (a copy taken on first capture), else as 0.
  bool reset(std::int32_t rows, std::int32_t cols, const std::uint8_t* source = nullptr, std::int32_t stride = 0) {
    rows_ = rows;
    cols_ = cols;
    source_ = source;
    stride_ = stride;
    bands_.clear();
    try {
      bands_.resize(static_cast<std::size_t>((rows + kSnapshotBandRows - 1) / kSnapshotBandRows));
    } catch (const std::bad_alloc&) {
      return false;
    }
    return true;
  }
  void clear() {
    bands_.clear();
    bands_.shrink_to_fit();
    rows_ = cols_ = 0;
    source_ = nullptr;
  }
  bool empty() const { return bands_.empty(); }

  // Makes the bands of rows [top, bottom) (copying the source, or zeroed);
  // false when memory runs out.
  bool capture(std::int32_t top, std::int32_t bottom) {
    if (top >= bottom) return true;
    for (std::int32_t b = top / kSnapshotBandRows; b <= (bottom - 1) / kSnapshotBandRows; ++b) {
      auto& band = bands_[static_cast<std::size_t>(b)];
      if (band) continue;
      const std::int32_t y0 = b * kSnapshotBandRows;
      const std::int32_t y1 = std::min(y0 + kSnapshotBandRows, rows_);
      const std::size_t size = static_cast<std::size_t>(y1 - y0) * static_cast<std::size_t>(cols_);
      try {
        band.reset(new std::uint8_t[size]);
      } catch (const std::bad_alloc&) {
        return false;
      }
      for (std::int32_t y = y0; y < y1; ++y) {
        std::uint8_t* row = band.get() + static_cast<std::size_t>(y - y0) * static_cast<std::size_t>(cols_);
        if (source_ != nullptr) {
          std::copy_n(source_ + static_cast<std::ptrdiff_t>(y) * stride_, cols_, row);
        } else {
          std::fill_n(row, cols_, std::uint8_t{0});
        }
      }
    }
    return true;
  }
  // Null for an untouched band.
  const std::uint8_t* row(std::int32_t y) const {
    const auto& band = bands_[static_cast<std::size_t>(y / kSnapshotBandRows)];
    if (!band) return nullptr;
    return band.get() + static_cast<std::size_t>(y % kSnapshotBandRows) * static_cast<std::size_t>(cols_);
  }
  std::uint8_t* row(std::int32_t y) {
    return const_cast<std::uint8_t*>(static_cast<const BandedPlane*>(this)->row(y));
  }
  std::uint8_t at(std::int32_t y, std::int32_t x) const {
    const std::uint8_t* r = row(y);
    if (r != nullptr) return r[x];
    return source_ != nullptr ? source_[static_cast<std::ptrdiff_t>(y) * stride_ + x] : 0;
  }

 private:
  std::int32_t rows_ = 0;
  std::int32_t cols_ = 0;
  const std::uint8_t* source_ = nullptr;
  std::int32_t stride_ = 0;
  std::vector<std::unique_ptr<std::uint8_t[]>> bands_;
};

}  // namespace photodoc
