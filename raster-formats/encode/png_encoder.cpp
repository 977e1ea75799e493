#include "raster-formats/encode/png_encoder.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "platform/byte_order.h"
#include "raster-engine/compositor/set_error.h"

namespace photodoc {

namespace {

constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
// A chunk holds at most 2^31 − 1 bytes; longer IDAT data goes in several.
constexpr std::uint64_t kLargestChunk = 0x7FFFFFFFu;

std::uint64_t row_score(const std::uint8_t* row, std::size_t n) {
  std::uint64_t sum = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const int v = static_cast<std::int8_t>(row[i]);
    sum += static_cast<std::uint64_t>(v < 0 ? -v : v);
  }
  return sum;
}

std::uint8_t paeth(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return static_cast<std::uint8_t>(a);
  return static_cast<std::uint8_t>(pb <= pc ? b : c);
}

// Filter type `type` of row `x` over the previous row `up` (zeros on the first row).
void filter_row(int type, const std::uint8_t* x, const std::uint8_t* up, std::size_t n, std::size_t bpp,
                std::uint8_t* out) {
  switch (type) {
    case 0:
      std::memcpy(out, x, n);
      break;
    case 1:
      for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<std::uint8_t>(x[i] - (i >= bpp ? x[i - bpp] : 0));
      break;
    case 2:
      for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<std::uint8_t>(x[i] - up[i]);
      break;
    case 3:
      for (std::size_t i = 0; i < n; ++i) {
        const unsigned a = i >= bpp ? x[i - bpp] : 0;
        out[i] = static_cast<std::uint8_t>(x[i] - ((a + up[i]) >> 1));
      }
      break;
    default:
      for (std::size_t i = 0; i < n; ++i) {
        const int a = i >= bpp ? x[i - bpp] : 0;
        const int c = i >= bpp ? up[i - bpp] : 0;
        out[i] = static_cast<std::uint8_t>(x[i] - paeth(a, up[i], c));
      }
      break;
  }
}

}  // namespace

void png_put_chunk(std::vector<std::uint8_t>& out, const char (&type)[5], const std::uint8_t* data,
                   std::uint64_t length) {
  platform::append_be32(&out, static_cast<std::uint32_t>(length));
  const std::size_t type_at = out.size();
  out.insert(out.end(), type, type + 4);
  if (length) out.insert(out.end(), data, data + length);
  const uLong crc = crc32_z(crc32_z(0L, Z_NULL, 0), out.data() + type_at, static_cast<z_size_t>(4 + length));
  platform::append_be32(&out, static_cast<std::uint32_t>(crc));
}

bool encode_png(const std::uint8_t* rows, std::int32_t height, std::int32_t width, std::uint32_t channels,
                std::uint64_t stride, const PngOptions& options, std::vector<std::uint8_t>* out, std::string* error) {
  if (!out) return refuse(error, "no output buffer");
  if (!rows) return refuse(error, "no pixels");
  if (height < 1 || width < 1) return refuse(error, "PNG size out of range");
  if (channels != 3 && channels != 4) return refuse(error, "PNG channel count must be 3 or 4");
  const std::size_t n = static_cast<std::size_t>(width) * channels;
  if (stride < n) return refuse(error, "PNG stride shorter than a row");
  const int level = options.level >= 0 && options.level <= 9 ? options.level : 6;

  std::vector<std::uint8_t> raw, zero, candidate, best, packed;
  try {
    raw.reserve(static_cast<std::size_t>(height) * (n + 1));
    zero.assign(n, 0);
    candidate.resize(n);
    best.resize(n);
    for (std::int32_t y = 0; y < height; ++y) {
      const std::uint8_t* x = rows + static_cast<std::uint64_t>(y) * stride;
      const std::uint8_t* up = y > 0 ? x - stride : zero.data();
      int best_type = 0;
      filter_row(0, x, up, n, channels, best.data());
      std::uint64_t best_score = row_score(best.data(), n);
      for (int type = 1; type <= 4 && best_score > 0; ++type) {
        filter_row(type, x, up, n, channels, candidate.data());
        const std::uint64_t score = row_score(candidate.data(), n);
        if (score < best_score) {
          best_score = score;
          best_type = type;
          best.swap(candidate);
        }
      }
      raw.push_back(static_cast<std::uint8_t>(best_type));
      raw.insert(raw.end(), best.begin(), best.end());
    }
    uLongf packed_length = compressBound(raw.size());
    packed.resize(std::max<uLongf>(packed_length, 1));
    if (compress2(packed.data(), &packed_length, raw.data(), raw.size(), level) != Z_OK) {
      return refuse(error, "PNG deflate failed");
    }
    packed.resize(packed_length);
    raw = {};

    std::vector<std::uint8_t> file;
    file.reserve(packed.size() + 128);
    file.insert(file.end(), kSignature, kSignature + 8);
    std::vector<std::uint8_t> header;
    platform::append_be32(&header, static_cast<std::uint32_t>(width));
    platform::append_be32(&header, static_cast<std::uint32_t>(height));
    header.insert(header.end(), {8, static_cast<std::uint8_t>(channels == 4 ? 6 : 2), 0, 0, 0});
    png_put_chunk(file, "IHDR", header.data(), header.size());
    if (options.resolution > 0 && options.resolution < 1000000) {
      const double per_metre = std::round(options.resolution / 0.0254);
      const auto value = per_metre >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(per_metre);
      std::vector<std::uint8_t> phys;
      platform::append_be32(&phys, value);
      platform::append_be32(&phys, value);
      phys.push_back(1);
      png_put_chunk(file, "pHYs", phys.data(), phys.size());
    }
    for (std::uint64_t at = 0; at < packed.size(); at += kLargestChunk) {
      png_put_chunk(file, "IDAT", packed.data() + at, std::min<std::uint64_t>(kLargestChunk, packed.size() - at));
    }
    png_put_chunk(file, "IEND", nullptr, 0);
    *out = std::move(file);
  } catch (const std::bad_alloc&) {
    return refuse(error, "PNG deflate failed");
  }
  return true;
}

}  // namespace photodoc
