/*
 * Writes and reads the HSLC parameter block, which holds six curves of 256 floats followed by
 * optional control points. Both directions share the size constants and go through explicit
 * little-endian helpers, so the layout does not follow the host's byte order. The writer caps the
 * point count to fit its field, and the reader trusts that count only as far as the bytes reach.
 */
#include "raster-engine/adjustments/hsl_curves_block.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/byte_order.h"

namespace photodoc {

namespace {

constexpr std::size_t kTableFloats = 6 * 256;
constexpr std::size_t kHeaderBytes = 12;
constexpr std::size_t kBlockBytes = kHeaderBytes + kTableFloats * 4;  // 6156
constexpr std::size_t kPointBytes = 12;

void append_f32_le(std::vector<std::uint8_t>* out, float v) {
  std::uint32_t bits = 0;
  // Copies the bit pattern, which keeps the value exact and avoids reading a float through an
  // integer pointer.
  std::memcpy(&bits, &v, sizeof bits);
  platform::append_uint(out, bits, 4, true);
}

float load_f32_le(const std::uint8_t* p) {
  const std::uint32_t bits = platform::load_u32(p, true);
  float v = 0;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

}  // namespace

bool read_hsl_curves_file(const std::uint8_t* bytes, std::size_t length, float* tables,
                          std::vector<pixel_ops::HSLCurvePoint>* points) {
  // The length test precedes the tag comparison, which keeps the header reads in bounds, and
  // nothing is written until the whole header has matched.
  if (!bytes || !tables || length < kBlockBytes || std::memcmp(bytes, "HSLC", 4) != 0) return false;
  if (platform::load_u16(bytes + 4, true) != 1 || platform::load_u16(bytes + 6, true) != 6 ||
      platform::load_u16(bytes + 8, true) != 256)
    return false;
  const std::size_t claimed = platform::load_u16(bytes + 10, true);
  for (std::size_t i = 0; i < kTableFloats; ++i) tables[i] = load_f32_le(bytes + kHeaderBytes + 4 * i);
  if (!points) return true;
  points->clear();
  // The subtraction cannot wrap, since length is at least kBlockBytes. With 6185 bytes and a claim
  // of 4 points, 29 / 12 = 2 points are read and the last 5 bytes are ignored.
  const std::size_t held = std::min(claimed, (length - kBlockBytes) / kPointBytes);
  for (std::size_t i = 0; i < held; ++i) {
    const std::uint8_t* p = bytes + kBlockBytes + kPointBytes * i;
    pixel_ops::HSLCurvePoint point{platform::load_u16(p, true), load_f32_le(p + 4), load_f32_le(p + 8)};
    // Dropped points leave no gap, so the result can be shorter than the count in the header.
    if (point.curve > 5 || !std::isfinite(point.x) || !std::isfinite(point.y)) continue;
    points->push_back(point);
  }
  return true;
}

}  // namespace photodoc

namespace photodoc::pixel_ops {

std::vector<std::uint8_t> hsl_curves_params_from_tables(const float* tables, const HSLCurvePoint* points,
                                                        std::size_t count) {
  std::vector<std::uint8_t> out;
  if (!tables) return out;
  // The count field has 16 bits; capping n here keeps the header equal to the number of points
  // written below.
  const std::size_t n = points ? std::min<std::size_t>(count, 65535) : 0;
  out.reserve(kBlockBytes + kPointBytes * n);
  out.insert(out.end(), {'H', 'S', 'L', 'C'});
  platform::append_uint(&out, 1, 2, true);
  platform::append_uint(&out, 6, 2, true);
  platform::append_uint(&out, 256, 2, true);
  platform::append_uint(&out, n, 2, true);
  for (std::size_t i = 0; i < kTableFloats; ++i) append_f32_le(&out, tables[i]);
  for (std::size_t i = 0; i < n; ++i) {
    platform::append_uint(&out, points[i].curve, 2, true);
    // Two filler bytes put x at offset 4 and y at offset 8, where the reader loads them.
    platform::append_uint(&out, 0, 2, true);
    append_f32_le(&out, points[i].x);
    append_f32_le(&out, points[i].y);
  }
  return out;
}

}  // namespace photodoc::pixel_ops
