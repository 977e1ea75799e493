/*
 * Stores the rows of one channel in two passes: planning packs each row just to learn its length,
 * and writing asks the same row source again and emits what was planned. The source must therefore
 * give the same bytes both times, because the output buffers of the second pass are sized from the
 * lengths of the first. Planning leaves the channel big-endian, so a caller that needs the other
 * order sets the flag before writing. The deflate path takes its rows from the same structure but
 * ignores the raw flag and the lengths.
 */
#include "raster-formats/psd/layer_channels.h"

#include <algorithm>
#include <cstring>

#include "platform/byte_order.h"
#include "platform/worker_pool.h"
#include "raster-engine/document/pixel_layer.h"
#include "raster-formats/compression/packbits.h"

#include <zlib.h>

namespace phototiff {

namespace {

// Rows per band of the work the pool shares.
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
          // A pixel layer without planes leaves the count at 0, so the search goes on to the next
          // one; once it is nonzero, later layers are ignored.
          count = static_cast<std::int32_t>(static_cast<const photodoc::PixelLayer&>(layer).planes.size());
        }
      });
      return std::max(count, 1);
    }
    default: return 1;
  }
}

std::uint64_t ChannelRows::data_size(bool psb) const {
  if (rows < 1) return 0;
  if (raw) return static_cast<std::uint64_t>(rows) * row_bytes;
  // The count table is part of the size: 10 rows cost 20 bytes of counts, or 40 with 4-byte
  // counts.
  std::uint64_t total = static_cast<std::uint64_t>(rows) * (psb ? 4 : 2);
  for (std::uint32_t length : lengths) total += length;
  return total;
}

ChannelRows plan_channel(std::int32_t rows, std::uint64_t row_bytes, RowSource row, bool raw_allowed, bool psb) {
  ChannelRows channel;
  channel.rows = std::max(rows, 0);
  channel.row_bytes = row_bytes;
  channel.row = std::move(row);
  if (channel.rows < 1) return channel;
  channel.lengths.resize(static_cast<std::size_t>(channel.rows));
  // Rounds up so that a short last band is kept: 130 rows give bands of 64, 64 and 2.
  const std::int32_t bands = (channel.rows + kRowsPerBand - 1) / kRowsPerBand;
  // Bands cover separate rows and the vector already has its full size, so threads store lengths
  // without a lock.
  platform::parallel_for(0, bands, [&](int first, int last) {
    std::vector<std::uint8_t> scratch;
    for (std::int32_t y = first * kRowsPerBand; y < std::min(channel.rows, last * kRowsPerBand); ++y) {
      const std::span<const std::uint8_t> bytes = channel.row(y, scratch);
      channel.lengths[static_cast<std::size_t>(y)] =
          static_cast<std::uint32_t>(packbits_encoded_size(bytes.data(), bytes.size()));
    }
  });
  // A tie goes to raw. Ten rows of 4 equal bytes pack to 2 bytes each, but 20 bytes of 2-byte
  // counts bring the total to 40, the same as unpacked.
  if (raw_allowed && channel.data_size(psb) >= static_cast<std::uint64_t>(channel.rows) * row_bytes) {
    channel.raw = true;
    channel.lengths.clear();
  }
  return channel;
}

bool write_row_counts(ByteSink& sink, const ChannelRows& channel, bool psb) {
  if (channel.raw || channel.rows < 1) return true;
  Bytes counts;
  counts.reserve(channel.lengths.size() * (psb ? 4 : 2));
  for (std::uint32_t length : channel.lengths) put_row_count(counts, length, psb, channel.little_endian);
  return sink.write(counts);
}

bool write_channel_rows(ByteSink& sink, const ChannelRows& channel) {
  if (channel.rows < 1) return true;
  const std::int32_t bands = (channel.rows + kRowsPerBand - 1) / kRowsPerBand;
  // A batch of bands per pass of the pool: enough to keep every thread busy.
  const std::int32_t batch = std::max(1, 2 * platform::worker_count());
  // The buffers are reused from batch to batch, indexed by the band's distance from the batch's
  // first band.
  std::vector<Bytes> made(static_cast<std::size_t>(std::min(batch, bands)));
  for (std::int32_t first = 0; first < bands; first += batch) {
    const std::int32_t last = std::min(bands, first + batch);
    platform::parallel_for(first, last, [&](int a, int b) {
      std::vector<std::uint8_t> scratch;
      for (int band = a; band < b; ++band) {
        Bytes& out = made[static_cast<std::size_t>(band - first)];
        const std::int32_t y0 = band * kRowsPerBand, y1 = std::min(channel.rows, y0 + kRowsPerBand);
        std::uint64_t size = 0;
        for (std::int32_t y = y0; y < y1; ++y)
          size += channel.raw ? channel.row_bytes : channel.lengths[static_cast<std::size_t>(y)];
        // The encoder writes through a bare pointer, so this size must match what the rows below
        // produce.
        out.resize(static_cast<std::size_t>(size));
        std::uint8_t* at = out.data();
        for (std::int32_t y = y0; y < y1; ++y) {
          const std::span<const std::uint8_t> bytes = channel.row(y, scratch);
          if (channel.raw) {
            std::memcpy(at, bytes.data(), bytes.size());
            at += bytes.size();
          } else {
            at = packbits_encode_into(bytes.data(), bytes.size(), at);
          }
        }
      }
    });
    // Writing waits until the whole batch is made and stays on the calling thread, which keeps the
    // bands in file order.
    for (std::int32_t band = first; band < last; ++band)
      if (!sink.write(made[static_cast<std::size_t>(band - first)])) return false;
  }
  return true;
}

bool write_channel(ByteSink& sink, const ChannelRows& channel, bool psb) {
  // An empty channel is marked uncompressed, matching the absence of both counts and rows.
  const std::uint8_t code = static_cast<std::uint8_t>(channel.raw || channel.rows < 1 ? 0 : 1);
  const std::uint8_t compression[2] = {channel.little_endian ? code : std::uint8_t{0},
                                       channel.little_endian ? std::uint8_t{0} : code};
  return sink.write(compression, 2) && write_row_counts(sink, channel, psb) && write_channel_rows(sink, channel);
}

void put_row_count(Bytes& out, std::uint32_t count, bool psb, bool little) {
  platform::append_uint(&out, count, psb ? 4 : 2, little);
}

bool deflate_channel(const ChannelRows& channel, int sample_bytes, Bytes& out) {
  out.clear();
  out.push_back(channel.little_endian ? 3 : 0);
  out.push_back(channel.little_endian ? 0 : 3);
  z_stream z{};
  if (deflateInit(&z, Z_DEFAULT_COMPRESSION) != Z_OK) return false;
  std::vector<std::uint8_t> scratch, predicted(static_cast<std::size_t>(channel.row_bytes));
  std::vector<std::uint8_t> chunk(1u << 16);
  bool ok = true;
  const auto pump = [&](int flush) {
    // A completely filled chunk may mean zlib holds more output, so the loop repeats until some
    // room is left over; by then the input has been consumed too.
    do {
      z.next_out = chunk.data();
      z.avail_out = static_cast<uInt>(chunk.size());
      const int status = deflate(&z, flush);
      if (status == Z_STREAM_ERROR) return false;
      out.insert(out.end(), chunk.data(), chunk.data() + (chunk.size() - z.avail_out));
    } while (z.avail_out == 0);
    return true;
  };
  const bool little = channel.little_endian;
  for (std::int32_t y = 0; y < channel.rows && ok; ++y) {
    const std::span<const std::uint8_t> row = channel.row(y, scratch);
    const std::size_t n = std::min(row.size(), predicted.size());
    if (sample_bytes == 2) {
      std::uint16_t previous = 0;
      for (std::size_t i = 0; i + 1 < n; i += 2) {
        const std::uint16_t v = platform::load_u16(row.data() + i, little);
        // The difference wraps modulo 65536: 5 after 10 is stored as 65531, and adding 10 back
        // gives 5 again.
        platform::store_uint(predicted.data() + i, static_cast<std::uint16_t>(v - previous), 2, little);
        previous = v;
      }
    } else {
      std::uint8_t previous = 0;
      for (std::size_t i = 0; i < n; ++i) {
        predicted[i] = static_cast<std::uint8_t>(row[i] - previous);
        previous = row[i];
      }
    }
    z.next_in = predicted.data();
    z.avail_in = static_cast<uInt>(n);
    ok = pump(Z_NO_FLUSH);
  }
  // Finishing flushes what zlib still buffers and ends the stream, so it also runs for a channel
  // without rows.
  ok = ok && pump(Z_FINISH);
  deflateEnd(&z);
  // A failure leaves no partial stream behind for the caller to store.
  if (!ok) out.clear();
  return ok;
}

}  // namespace phototiff
