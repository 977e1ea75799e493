#include "raster-formats/psd/layer_channels.h"

#include <algorithm>

#include "platform/byte_order.h"
#include "platform/worker_pool.h"
#include "raster-engine/document/pixel_layer.h"
#include "raster-formats/compression/packbits.h"

namespace phototiff {

namespace {

// Below this many rows a channel is packed on the calling thread.
constexpr std::int32_t kRowsPerBand = 64;

}  // namespace

std::int32_t layer_colour_count(const photodoc::DivuzDocument& document) {
  switch (document.mode) {
    case photodoc::Mode::Grayscale: return 1;
    case photodoc::Mode::RGB:
    case photodoc::Mode::Lab: return 3;
    case photodoc::Mode::CMYK: return 4;
    case photodoc::Mode::Multichannel: {
      std::int32_t count = 0;
      document.layers.for_each([&](const photodoc::Layer& layer) {
        if (count == 0 && layer.is_pixel()) {
          count = static_cast<std::int32_t>(static_cast<const photodoc::PixelLayer&>(layer).planes.size());
        }
      });
      return std::max(count, 1);
    }
    default: return 1;
  }
}

PackedRows pack_rows(std::int32_t rows, const RowSource& row) {
  PackedRows packed;
  if (rows < 1) return packed;
  packed.lengths.resize(static_cast<std::size_t>(rows));
  const std::int32_t bands = (rows + kRowsPerBand - 1) / kRowsPerBand;
  std::vector<Bytes> band_data(static_cast<std::size_t>(bands));
  platform::parallel_for(0, bands, [&](int first, int last) {
    std::vector<std::uint8_t> scratch;
    for (int b = first; b < last; ++b) {
      Bytes& data = band_data[static_cast<std::size_t>(b)];
      const std::int32_t y0 = b * kRowsPerBand, y1 = std::min(rows, y0 + kRowsPerBand);
      for (std::int32_t y = y0; y < y1; ++y) {
        const std::span<const std::uint8_t> bytes = row(y, scratch);
        const std::size_t before = data.size();
        packbits_encode(bytes.data(), bytes.size(), data);
        packed.lengths[static_cast<std::size_t>(y)] = static_cast<std::uint32_t>(data.size() - before);
      }
    }
  });
  std::size_t total = 0;
  for (const Bytes& d : band_data) total += d.size();
  packed.data.reserve(total);
  for (Bytes& d : band_data) {
    packed.data.insert(packed.data.end(), d.begin(), d.end());
    Bytes().swap(d);
  }
  return packed;
}

void put_row_count(Bytes& out, std::uint32_t count, bool psb) {
  if (psb) {
    platform::append_be32(&out, count);
  } else {
    platform::append_be16(&out, count);
  }
}

Bytes encode_packbits_rows(std::int32_t rows, bool psb, const RowSource& row) {
  PackedRows packed = pack_rows(rows, row);
  Bytes out;
  out.reserve(2 + packed.lengths.size() * (psb ? 4 : 2) + packed.data.size());
  platform::append_be16(&out, 1);
  for (std::uint32_t length : packed.lengths) put_row_count(out, length, psb);
  out.insert(out.end(), packed.data.begin(), packed.data.end());
  return out;
}

}  // namespace phototiff
