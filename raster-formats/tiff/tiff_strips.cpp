#include "raster-formats/tiff/tiff_strips.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <mutex>

#include "platform/worker_pool.h"
#include "raster-engine/colour/premultiplied.h"
#include "raster-engine/compositor/set_error.h"
#include "raster-engine/document/plane_ops.h"
#include "raster-formats/compression/inflate.h"
#include "raster-formats/compression/lzw.h"
#include "raster-formats/compression/packbits.h"
#include "platform/byte_order.h"
#include "raster-formats/tiff/tiff_tags.h"

namespace phototiff {

namespace {

struct StripGeometry {
  std::uint64_t rows_per_strip = 0;
  std::uint64_t strips_per_plane = 0;
  std::uint64_t stored_planes = 1;
  std::uint64_t samples = 1;   // per stored pixel
  std::uint64_t row_bytes = 0;
};

StripGeometry geometry(const TiffLayout& l) {
  StripGeometry g;
  g.rows_per_strip = std::min<std::uint64_t>(l.height, l.rows_per_strip);
  g.strips_per_plane = (l.height + g.rows_per_strip - 1) / g.rows_per_strip;
  g.stored_planes = l.planar == 2 ? l.samples_per_pixel : 1;
  g.samples = l.planar == 2 ? 1 : l.samples_per_pixel;
  if (l.bilevel) {
    g.row_bytes = (std::uint64_t{l.width} + 7) / 8;
  } else {
    g.row_bytes = std::uint64_t{l.width} * g.samples * (l.bits == 16 ? 2 : 1);
  }
  return g;
}

// Decompresses strip k into `scratch` (exactly `expected` bytes, zero first).
bool inflate_strip(const TiffBytes& view, const TiffLayout& l, std::uint64_t k, std::uint64_t expected,
                   std::vector<std::uint8_t>& scratch, std::string* why) {
  std::uint64_t length = k < l.strip_byte_counts.size() ? l.strip_byte_counts[k] : 0;
  if (length == 0) length = l.compression == kCompressionNone ? expected : 0;
  if (length == 0) {
    *why = "missing StripByteCounts";
    return false;
  }
  const std::uint64_t offset = l.strip_offsets[k];
  if (offset >= view.size) {
    *why = "strip " + std::to_string(k) + " lies outside the file";
    return false;
  }
  length = std::min(length, view.size - offset);
  const std::uint8_t* src = view.data + offset;
  if (scratch.size() < expected) scratch.resize(expected);
  std::uint8_t* dst = scratch.data();
  switch (l.compression) {
    case kCompressionNone:
      if (length < expected) {
        *why = "strip " + std::to_string(k) + " truncated";
        return false;
      }
      std::memcpy(dst, src, expected);
      return true;
    case kCompressionLzw:
      if (!lzw_decode(src, length, dst, expected)) {
        *why = "LZW strip " + std::to_string(k) + " is corrupt (or old-style LSB LZW)";
        return false;
      }
      return true;
    case kCompressionDeflate:
    case kCompressionOldDeflate:
      if (length < 2 || !inflate_zlib(src, length, dst, expected)) {
        *why = "Deflate strip " + std::to_string(k) + " is corrupt";
        return false;
      }
      return true;
    case kCompressionPackBits:
      if (!packbits_decode(src, length, dst, expected)) {
        *why = "PackBits strip " + std::to_string(k) + " is corrupt";
        return false;
      }
      return true;
    default: *why = "unsupported compression"; return false;
  }
}

template <class T>
T* entry(const std::vector<T*>& list, std::uint64_t i) {
  return i < list.size() ? list[i] : nullptr;
}

// Scatters one decoded row into the destinations.
struct RowWriter {
  const TiffLayout& l;
  const StripGeometry& g;
  const std::vector<photodoc::Plane8*>& planes;
  const std::vector<photodoc::Plane16*>* deep;  // null for 8-bit images
  bool big_endian;

  void bilevel(const std::uint8_t* row, std::int32_t y) const {
    photodoc::Plane8* dst = entry(planes, 0);
    if (!dst) return;
    std::uint8_t* out = dst->row(y);
    const bool white_is_one = l.photometric == 1;
    for (std::uint32_t x = 0; x < l.width; ++x) {
      const std::uint32_t shift = l.fill_order == 2 ? x % 8 : 7 - x % 8;
      const std::uint32_t bit = (row[x / 8] >> shift) & 1u;
      out[x] = (bit ^ (white_is_one ? 0u : 1u)) ? 255 : 0;
    }
  }

  void bytes(std::uint8_t* row, std::uint64_t plane, std::int32_t y) const {
    const std::uint64_t n = g.samples;
    if (l.predictor == 2) {
      for (std::uint64_t i = n; i < g.row_bytes; ++i) row[i] = static_cast<std::uint8_t>(row[i] + row[i - n]);
    }
    for (std::uint64_t c = 0; c < n; ++c) {
      photodoc::Plane8* dst = entry(planes, l.planar == 2 ? plane : c);
      if (!dst) continue;
      std::uint8_t* out = dst->row(y);
      const std::uint8_t* in = row + c;
      if (n == 1) {
        std::memcpy(out, in, l.width);
      } else {
        for (std::uint32_t x = 0; x < l.width; ++x) out[x] = in[std::uint64_t{x} * n];
      }
    }
  }

  void words(const std::uint8_t* row, std::vector<std::uint16_t>& values, std::uint64_t plane, std::int32_t y) const {
    const std::uint64_t n = g.samples;
    const std::uint64_t count = std::uint64_t{l.width} * n;
    values.resize(count);
    for (std::uint64_t i = 0; i < count; ++i) values[i] = platform::load_u16(row + 2 * i, !big_endian);
    if (l.predictor == 2) {
      for (std::uint64_t i = n; i < count; ++i) values[i] = static_cast<std::uint16_t>(values[i] + values[i - n]);
    }
    for (std::uint64_t c = 0; c < n; ++c) {
      const std::uint64_t index = l.planar == 2 ? plane : c;
      photodoc::Plane16* wide = entry(*deep, index);
      photodoc::Plane8* narrow = entry(planes, index);
      std::uint16_t* w = wide ? wide->row(y) : nullptr;
      std::uint8_t* b = narrow ? narrow->row(y) : nullptr;
      if (!w && !b) continue;
      for (std::uint32_t x = 0; x < l.width; ++x) {
        const std::uint16_t v = values[std::uint64_t{x} * n + c];
        if (w) w[x] = v;
        if (b) b[x] = static_cast<std::uint8_t>(v >> 8);
      }
    }
  }
};

bool decode_strips(const TiffBytes& view, const TiffLayout& l, const RowWriter& writer, std::string* error) {
  const StripGeometry& g = writer.g;
  const std::uint64_t strips = g.strips_per_plane * g.stored_planes;
  if (l.strip_offsets.size() < strips) {
    photodoc::set_error(error, "StripOffsets has fewer entries than the image needs");
    return false;
  }
  std::mutex failure_lock;
  std::uint64_t failed_strip = std::numeric_limits<std::uint64_t>::max();
  std::string failure;
  const int count = static_cast<int>(std::min<std::uint64_t>(strips, std::numeric_limits<int>::max()));
  // A band stops at its first failure; the lowest failing strip is reported.
  platform::parallel_for(0, count, [&](int first, int last) {
    std::vector<std::uint8_t> scratch;
    std::vector<std::uint16_t> values;
    std::string why;
    for (int i = first; i < last; ++i) {
      const auto k = static_cast<std::uint64_t>(i);
      {
        std::lock_guard<std::mutex> lock(failure_lock);
        if (failed_strip < k) return;
      }
      const std::uint64_t plane = k / g.strips_per_plane, j = k % g.strips_per_plane;
      const std::uint64_t top = j * g.rows_per_strip;
      const std::uint64_t rows = std::min<std::uint64_t>(g.rows_per_strip, l.height - top);
      const std::uint64_t expected = g.row_bytes * rows;
      if (!inflate_strip(view, l, k, expected, scratch, &why)) {
        std::lock_guard<std::mutex> lock(failure_lock);
        if (k < failed_strip) {
          failed_strip = k;
          failure = why;
        }
        return;
      }
      for (std::uint64_t r = 0; r < rows; ++r) {
        std::uint8_t* row = scratch.data() + r * g.row_bytes;
        const auto y = static_cast<std::int32_t>(top + r);
        if (l.bilevel) {
          writer.bilevel(row, y);
        } else if (writer.deep) {
          writer.words(row, values, plane, y);
        } else {
          writer.bytes(row, plane, y);
        }
      }
    }
  });
  if (failed_strip != std::numeric_limits<std::uint64_t>::max()) {
    photodoc::set_error(error, failure);
    return false;
  }
  return true;
}

template <class Plane, class Fn>
void for_each_sample(Plane& plane, Fn fn) {
  if (!plane.has_data()) return;
  for (std::int32_t y = 0; y < plane.rows; ++y) {
    auto* row = plane.row(y);
    for (std::int32_t x = 0; x < plane.cols; ++x) row[x] = fn(row[x]);
  }
}

template <class Plane, std::uint32_t kMax>
void unpremultiply(Plane& colour, const Plane& alpha) {
  if (!colour.has_data() || !alpha.has_data()) return;
  const std::int32_t rows = std::min(colour.rows, alpha.rows), cols = std::min(colour.cols, alpha.cols);
  for (std::int32_t y = 0; y < rows; ++y) {
    auto* c = colour.row(y);
    const auto* a = alpha.row(y);
    for (std::int32_t x = 0; x < cols; ++x) {
      c[x] = photodoc::unpremultiplied<std::remove_reference_t<decltype(c[x])>, kMax>(c[x], a[x]);
    }
  }
}

}  // namespace

bool decode_strips8(const TiffBytes& view, const TiffLayout& layout, const std::vector<photodoc::Plane8*>& planes,
                    std::string* error) {
  const StripGeometry g = geometry(layout);
  const RowWriter writer{layout, g, planes, nullptr, view.big_endian};
  return decode_strips(view, layout, writer, error);
}

bool decode_strips16(const TiffBytes& view, const TiffLayout& layout, const std::vector<photodoc::Plane16*>& deep,
                     const std::vector<photodoc::Plane8*>& planes, bool big_endian, std::string* error) {
  const StripGeometry g = geometry(layout);
  const RowWriter writer{layout, g, planes, &deep, big_endian};
  return decode_strips(view, layout, writer, error);
}

void invert_plane8(photodoc::Plane8& plane) {
  for_each_sample(plane, [](std::uint8_t v) { return static_cast<std::uint8_t>(255 - v); });
}

void invert_plane16(photodoc::Plane16& plane) {
  for_each_sample(plane, [](std::uint16_t v) { return static_cast<std::uint16_t>(65535 - v); });
}

void flip_sign8(photodoc::Plane8& plane) {
  for_each_sample(plane, [](std::uint8_t v) { return static_cast<std::uint8_t>(v - 128); });
}

void flip_sign16(photodoc::Plane16& plane) {
  for_each_sample(plane, [](std::uint16_t v) { return static_cast<std::uint16_t>(v - 32768); });
}

void unpremultiply8(photodoc::Plane8& colour, const photodoc::Plane8& alpha) {
  unpremultiply<photodoc::Plane8, 255>(colour, alpha);
}

void unpremultiply16(photodoc::Plane16& colour, const photodoc::Plane16& alpha) {
  unpremultiply<photodoc::Plane16, 65535>(colour, alpha);
}

}  // namespace phototiff
