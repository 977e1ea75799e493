#pragma once

// Canvas-sized channel buffers the channels job hands out: rows back to
// back, one byte or one host-order 16-bit value per pixel, a plane placed at
// its offset with zeros where it does not reach.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "raster-engine/document/divuz_document.h"
#include "raster-engine/document/twin_conversion.h"

namespace skiabridge::channel_buffers {

inline std::size_t pixel_count(const photodoc::DivuzDocument& doc) {
  return static_cast<std::size_t>(std::max(doc.height, 0)) * static_cast<std::size_t>(std::max(doc.width, 0));
}

// `rows` × `cols` values, row r given by value_row(r), placed at (top, left).
template <typename T, typename ValueRow>
std::vector<std::uint8_t> placed(const photodoc::DivuzDocument& doc, std::int32_t top, std::int32_t left,
                                 std::int32_t rows, std::int32_t cols, ValueRow value_row) {
  std::vector<std::uint8_t> out(pixel_count(doc) * sizeof(T), 0);
  const std::int32_t y0 = std::max(0, top), y1 = std::min(doc.height, top + rows);
  const std::int32_t x0 = std::max(0, left), x1 = std::min(doc.width, left + cols);
  for (std::int32_t y = y0; y < y1 && x0 < x1; ++y) {
    const T* from = value_row(y - top) + (x0 - left);
    std::memcpy(out.data() + (static_cast<std::size_t>(y) * doc.width + x0) * sizeof(T), from,
                static_cast<std::size_t>(x1 - x0) * sizeof(T));
  }
  return out;
}

// An 8-bit plane, widened by 257 when `deep`.
inline std::vector<std::uint8_t> placed_plane(const photodoc::DivuzDocument& doc, const photodoc::Plane8& plane,
                                              std::int32_t top, std::int32_t left, bool deep) {
  if (!deep)
    return placed<std::uint8_t>(doc, top, left, plane.rows, plane.cols, [&](std::int32_t r) { return plane.row(r); });
  std::vector<std::uint16_t> row(static_cast<std::size_t>(std::max(plane.cols, 0)));
  return placed<std::uint16_t>(doc, top, left, plane.rows, plane.cols, [&](std::int32_t r) {
    photodoc::widen_row(plane.row(r), row.data(), row.size());
    return static_cast<const std::uint16_t*>(row.data());
  });
}

inline std::vector<std::uint8_t> placed_plane(const photodoc::DivuzDocument& doc, const photodoc::Plane16& plane,
                                              std::int32_t top, std::int32_t left) {
  return placed<std::uint16_t>(doc, top, left, plane.rows, plane.cols, [&](std::int32_t r) { return plane.row(r); });
}

// Host-order 16-bit values copied out of a byte buffer (aligned words).
inline std::vector<std::uint16_t> words_of(const std::vector<std::uint8_t>& bytes, std::size_t count) {
  std::vector<std::uint16_t> out(count);
  std::memcpy(out.data(), bytes.data(), count * 2);
  return out;
}

inline std::vector<std::uint8_t> bytes_of(const std::vector<std::uint16_t>& words) {
  std::vector<std::uint8_t> out(words.size() * 2);
  std::memcpy(out.data(), words.data(), out.size());
  return out;
}

}  // namespace skiabridge::channel_buffers
