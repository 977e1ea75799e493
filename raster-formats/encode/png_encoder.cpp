#include "raster-formats/encode/png_encoder.h"

#include "raster-formats/encode/flat_encoders.h"
#include "raster-formats/encode/flat_samples.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <new>

#include "platform/byte_order.h"
#include "platform/worker_pool.h"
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

// Row `x` filtered by whichever filter scores lowest over `up`, its type
// byte first, into `out` (n + 1 bytes); `candidate` and `best` hold n bytes.
void filter_best(const std::uint8_t* x, const std::uint8_t* up, std::size_t n, std::size_t bpp,
                 std::vector<std::uint8_t>& candidate, std::vector<std::uint8_t>& best, std::uint8_t* out) {
  int best_type = 0;
  filter_row(0, x, up, n, bpp, best.data());
  std::uint64_t best_score = row_score(best.data(), n);
  for (int type = 1; type <= 4 && best_score > 0; ++type) {
    filter_row(type, x, up, n, bpp, candidate.data());
    const std::uint64_t score = row_score(candidate.data(), n);
    if (score < best_score) {
      best_score = score;
      best_type = type;
      best.swap(candidate);
    }
  }
  out[0] = static_cast<std::uint8_t>(best_type);
  std::memcpy(out + 1, best.data(), n);
}

// The seven Adam7 passes: first column and row, column and row steps.
struct Adam7Pass {
  std::int32_t x0, y0, dx, dy;
};
constexpr Adam7Pass kAdam7[7] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                 {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
std::int32_t pass_side(std::int32_t side, std::int32_t first, std::int32_t step) {
  return side > first ? (side - first + step - 1) / step : 0;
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

namespace {

// Room for one band's deflate state and output, taken on the calling thread
// before the bands go to the pool: memory a worker took would stay with that
// worker's heap after the save, a band's worth on every worker in turn.
struct BandMemory {
  std::unique_ptr<std::uint8_t[]> block;
  std::size_t state_bytes = 0;
  std::size_t used = 0;
  std::size_t output_bytes = 0;
  std::size_t output_length = 0;
  std::uint8_t* output() const { return block.get() + state_bytes; }
};

// Deflate with windowBits 15 and memLevel 8 asks for about 256 KiB and its
// state; what the block cannot hold comes from the heap as usual.
constexpr std::size_t kDeflateStateBytes = std::size_t(320) << 10;

voidpf band_alloc(voidpf opaque, uInt items, uInt size) {
  auto* memory = static_cast<BandMemory*>(opaque);
  const std::size_t bytes = (static_cast<std::size_t>(items) * size + 15) & ~std::size_t(15);
  if (bytes <= memory->state_bytes - memory->used) {
    void* at = memory->block.get() + memory->used;
    memory->used += bytes;
    return at;
  }
  return std::calloc(items, size);
}

void band_free(voidpf opaque, voidpf address) {
  auto* memory = static_cast<BandMemory*>(opaque);
  const auto* at = static_cast<const std::uint8_t*>(address);
  if (at >= memory->block.get() && at < memory->block.get() + memory->state_bytes) return;
  std::free(address);
}

// The most one band's deflated bytes can take, with room for the flush.
std::size_t band_output_bound(std::size_t length) { return compressBound(static_cast<uLong>(length)) + 64; }

// Raw deflate of one band of the filtered stream. A band after the first is
// primed with the 32 KiB before it and every band but the last ends on a
// byte boundary, so the bands join into one deflate stream.
bool deflate_band(const std::uint8_t* data, std::size_t length, const std::uint8_t* dictionary,
                  std::size_t dictionary_length, bool last, int level, BandMemory* memory) {
  z_stream z{};
  memory->used = 0;
  z.zalloc = band_alloc;
  z.zfree = band_free;
  z.opaque = memory;
  if (deflateInit2(&z, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return false;
  bool ok = true;
  if (dictionary_length) {
    ok = deflateSetDictionary(&z, dictionary, static_cast<uInt>(dictionary_length)) == Z_OK;
  }
  if (ok && deflateBound(&z, length) + 16 > memory->output_bytes) ok = false;
  if (ok) {
    z.next_in = const_cast<Bytef*>(data);
    z.avail_in = static_cast<uInt>(length);
    z.next_out = memory->output();
    z.avail_out = static_cast<uInt>(memory->output_bytes);
    const int result = deflate(&z, last ? Z_FINISH : Z_SYNC_FLUSH);
    // Output space left over means nothing is still pending inside zlib.
    ok = (last ? result == Z_STREAM_END : result == Z_OK && z.avail_in == 0) && z.avail_out > 0;
    memory->output_length = z.total_out;
  }
  deflateEnd(&z);
  return ok;
}

// Every band stays well under zlib's 32-bit input counter.
constexpr std::size_t kBandBytes = std::size_t(1) << 20;
constexpr std::size_t kWindow = 32768;


// Rows in, one zlib stream out. Rows come `kStripeBytes` of filtered
// stream at a time (what a save holds beside the file it writes: the rows,
// their filtered bytes and their deflated bands, a stripe each); the stream is cut into deflate bands at the same offsets
// however the rows arrive, so the file does not depend on the stripes.
constexpr std::size_t kStripeBytes = std::size_t(16) << 20;
constexpr std::size_t kInPlaceStripeBytes = std::size_t(4) << 20;

// IDAT chunks written straight into the file, each closed (length and CRC)
// when it reaches the largest chunk or the stream ends.
class IdatWriter {
 public:
  explicit IdatWriter(phototiff::ByteSink& file) : file_(file) {}

  bool append(const std::uint8_t* data, std::size_t length) {
    while (length > 0) {
      if (!open_) {
        open_ = true;
        start_ = file_.size();
        held_ = 0;
        static constexpr std::uint8_t kHead[8] = {0, 0, 0, 0, 'I', 'D', 'A', 'T'};
        if (!file_.write(kHead, 8)) return false;
        crc_ = crc32_z(crc32_z(0L, Z_NULL, 0), kHead + 4, 4);
      }
      const std::size_t take = std::min<std::uint64_t>(length, kLargestChunk - held_);
      if (!file_.write(data, take)) return false;
      crc_ = crc32_z(crc_, data, take);
      held_ += take;
      data += take;
      length -= take;
      if (held_ == kLargestChunk && !close()) return false;
    }
    return true;
  }

  bool close() {
    if (!open_) return true;
    open_ = false;
    std::uint8_t size[4];
    platform::store_be32(size, static_cast<std::uint32_t>(held_));
    std::vector<std::uint8_t> crc;
    platform::append_be32(&crc, static_cast<std::uint32_t>(crc_));
    return file_.write_at(start_, size, 4) && file_.write(crc);
  }

 private:
  phototiff::ByteSink& file_;
  std::uint64_t start_ = 0;
  std::uint64_t held_ = 0;
  uLong crc_ = 0;
  bool open_ = false;
};

using PngRowFetch = std::function<bool(std::int32_t first, std::int32_t count, std::uint8_t* out)>;

// Rows already in memory are filtered where they lie, without a stripe copy.
struct PngRowsInPlace {
  const std::uint8_t* rows = nullptr;
  std::uint64_t stride = 0;
};

// Chunks before the image data go through a small buffer.
bool put_chunk(phototiff::ByteSink& sink, const char (&type)[5], const std::uint8_t* data, std::uint64_t length) {
  std::vector<std::uint8_t> chunk;
  png_put_chunk(chunk, type, data, length);
  return sink.write(chunk);
}

bool encode_png_stream(const PngRowFetch& fetch, std::int32_t height, std::int32_t width, std::uint32_t channels,
                       const PngOptions& options, phototiff::ByteSink& file, std::string* error,
                       PngRowsInPlace in_place = {}) {
  if (height < 1 || width < 1) return refuse(error, "PNG size out of range");
  if (channels < 1 || channels > 4) return refuse(error, "PNG channel count must be 1 to 4");
  if (options.bits != 8 && options.bits != 16) return refuse(error, "PNG bit depth must be 8 or 16");
  const std::size_t bpp = channels * (options.bits / 8);
  const std::size_t n = static_cast<std::size_t>(width) * bpp;
  const int level = options.level >= 0 && options.level <= 9 ? options.level : 6;
  std::uint64_t total = static_cast<std::uint64_t>(height) * (n + 1);
  if (options.interlaced) {
    // Each pass's rows, a filter byte each.
    total = 0;
    for (const Adam7Pass& pass : kAdam7) {
      const std::uint64_t pw = pass_side(width, pass.x0, pass.dx), ph = pass_side(height, pass.y0, pass.dy);
      if (pw > 0) total += ph * (pw * bpp + 1);
    }
  }
  // Rows read in place need no stripe of their own, so a picture of under
  // two stripes is filtered half at a time (never under 4 MiB, which keeps
  // the pool's bands busy); the bytes are the same either way.
  const std::uint64_t stripe_bytes =
      in_place.rows ? std::clamp<std::uint64_t>(total / 2, kInPlaceStripeBytes, kStripeBytes) : kStripeBytes;
  const std::int32_t stripe_rows =
      static_cast<std::int32_t>(std::clamp<std::uint64_t>(stripe_bytes / (n + 1), 1, static_cast<std::uint64_t>(height)));

  const auto written = [&] { return refuse(error, "The PNG file could not be written."); };
  try {
    if (!file.write(kSignature, 8)) return written();
    std::vector<std::uint8_t> header;
    platform::append_be32(&header, static_cast<std::uint32_t>(width));
    platform::append_be32(&header, static_cast<std::uint32_t>(height));
    static constexpr std::uint8_t kColourType[5] = {0, 0, 4, 2, 6};
    header.insert(header.end(), {static_cast<std::uint8_t>(options.bits), kColourType[channels], 0, 0,
                                 static_cast<std::uint8_t>(options.interlaced ? 1 : 0)});
    if (!put_chunk(file, "IHDR", header.data(), header.size())) return written();
    if (options.resolution > 0 && options.resolution < 1000000) {
      const double per_metre = std::round(options.resolution / 0.0254);
      const auto value = per_metre >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(per_metre);
      std::vector<std::uint8_t> phys;
      platform::append_be32(&phys, value);
      platform::append_be32(&phys, value);
      phys.push_back(1);
      if (!put_chunk(file, "pHYs", phys.data(), phys.size())) return written();
    }
    if (options.icc && !options.icc->empty()) {
      uLongf length = compressBound(options.icc->size());
      std::vector<std::uint8_t> iccp = {'I', 'C', 'C', ' ', 'P', 'r', 'o', 'f', 'i', 'l', 'e', 0, 0};
      const std::size_t head = iccp.size();
      iccp.resize(head + length);
      if (compress2(iccp.data() + head, &length, options.icc->data(), options.icc->size(), 9) == Z_OK) {
        iccp.resize(head + length);
        if (!put_chunk(file, "iCCP", iccp.data(), iccp.size())) return written();
      }
    }
    if (options.exif && !options.exif->empty() && options.exif->size() < kLargestChunk) {
      if (!put_chunk(file, "eXIf", options.exif->data(), options.exif->size())) return written();
    }
    if (options.xmp && !options.xmp->empty() && options.xmp->size() < kLargestChunk - 64) {
      // Keyword, no compression, empty language and translated keyword.
      static constexpr char kHead[] = "XML:com.adobe.xmp\0\0\0\0\0";
      std::vector<std::uint8_t> itxt(kHead, kHead + sizeof kHead - 1);
      itxt.insert(itxt.end(), options.xmp->begin(), options.xmp->end());
      if (!put_chunk(file, "iTXt", itxt.data(), itxt.size())) return written();
    }
    if (options.iptc && !options.iptc->empty() && options.iptc->size() < kLargestChunk / 3) {
      const std::vector<std::uint8_t> text = iptc_profile_text(*options.iptc);
      if (!text.empty() && !put_chunk(file, "tEXt", text.data(), text.size())) return written();
    }
    IdatWriter idat(file);
    // `source` holds the row above the stripe then the stripe's rows.
    const bool striped = !in_place.rows && !options.interlaced;
    std::vector<std::uint8_t> source(striped ? (static_cast<std::size_t>(stripe_rows) + 1) * n : 0);
    // `raw`: up to kWindow bytes already deflated (the next band's
    // dictionary) and then the filtered bytes not yet deflated.
    std::vector<std::uint8_t> raw;
    raw.reserve(kWindow + kBandBytes + static_cast<std::size_t>(stripe_rows) * (n + 1));
    std::size_t window = 0;
    std::uint64_t consumed = 0;  // stream bytes before raw[window]
    const std::uint8_t cmf = 0x78;
    const std::uint8_t flevel = level < 2 ? 0 : level < 6 ? 1 : level == 6 ? 2 : 3;
    std::uint8_t flg = static_cast<std::uint8_t>(flevel << 6);
    flg = static_cast<std::uint8_t>(flg + 31 - ((cmf * 256 + flg) % 31));
    const std::uint8_t zlib_header[2] = {cmf, flg};
    if (!idat.append(zlib_header, 2)) return written();
    uLong adler = adler32_z(0L, Z_NULL, 0);
    std::vector<std::uint8_t> zero(n, 0);

    // Deflates every whole band held, and the short last one at the end.
    enum class Deflated { ok, failed, unwritten };
    const auto deflate_held = [&](bool end) {
      const std::size_t held = raw.size() - window;
      const std::size_t band_count = end ? (held + kBandBytes - 1) / kBandBytes : held / kBandBytes;
      if (band_count == 0) return Deflated::ok;
      std::vector<BandMemory> packed(band_count);
      for (std::size_t b = 0; b < band_count; ++b) {
        const std::size_t length = std::min(kBandBytes, raw.size() - window - b * kBandBytes);
        packed[b].state_bytes = kDeflateStateBytes;
        packed[b].output_bytes = band_output_bound(length);
        packed[b].block.reset(new std::uint8_t[packed[b].state_bytes + packed[b].output_bytes]);
      }
      std::vector<uLong> adlers(band_count, 0);
      std::vector<char> failed(band_count, 0);
      platform::parallel_for(0, static_cast<int>(band_count), [&](int band_begin, int band_end) {
        for (int b = band_begin; b < band_end; ++b) {
          const std::size_t at = window + static_cast<std::size_t>(b) * kBandBytes;
          const std::size_t length = std::min(kBandBytes, raw.size() - at);
          const std::size_t dictionary = std::min<std::uint64_t>(consumed + (at - window), kWindow);
          adlers[b] = adler32_z(adler32_z(0L, Z_NULL, 0), raw.data() + at, length);
          const bool last = end && static_cast<std::size_t>(b) + 1 == band_count;
          if (!deflate_band(raw.data() + at, length, raw.data() + at - dictionary, dictionary, last, level,
                            &packed[b])) {
            failed[b] = 1;
          }
        }
      });
      if (std::find(failed.begin(), failed.end(), 1) != failed.end()) return Deflated::failed;
      std::size_t done = 0;
      for (std::size_t b = 0; b < band_count; ++b) {
        const std::size_t length = std::min(kBandBytes, held - done);
        adler = adler32_combine(adler, adlers[b], static_cast<z_off_t>(length));
        done += length;
        if (!idat.append(packed[b].output(), packed[b].output_length)) return Deflated::unwritten;
        packed[b].block.reset();
      }
      // Keep the last kWindow deflated bytes as the next dictionary.
      consumed += done;
      const std::size_t keep_from = window + done - std::min<std::size_t>(window + done, kWindow);
      raw.erase(raw.begin(), raw.begin() + static_cast<std::ptrdiff_t>(keep_from));
      window = window + done - keep_from;
      return Deflated::ok;
    };
    const auto deflated = [&](bool end) {
      const Deflated d = deflate_held(end);
      return d == Deflated::ok ? true : d == Deflated::failed ? refuse(error, "PNG deflate failed") : written();
    };

    if (options.interlaced) {
      // Adam7 needs every row: the rows in place, else all of them fetched.
      std::vector<std::uint8_t> whole;
      const std::uint8_t* rows = in_place.rows;
      std::uint64_t stride = in_place.stride;
      if (!rows) {
        whole.resize(static_cast<std::size_t>(height) * n);
        for (std::int32_t first = 0; first < height; first += stripe_rows) {
          const std::int32_t count = std::min(stripe_rows, height - first);
          if (!fetch(first, count, whole.data() + static_cast<std::size_t>(first) * n)) {
            return refuse(error, "The pixels could not be made for the PNG file.");
          }
        }
        rows = whole.data();
        stride = n;
      }
      std::vector<std::uint8_t> candidate(n), best(n), row(n), up(n);
      for (const Adam7Pass& pass : kAdam7) {
        const std::int32_t pw = pass_side(width, pass.x0, pass.dx), ph = pass_side(height, pass.y0, pass.dy);
        if (pw == 0 || ph == 0) continue;
        const std::size_t pn = static_cast<std::size_t>(pw) * bpp;
        std::fill(up.begin(), up.begin() + static_cast<std::ptrdiff_t>(pn), 0);
        for (std::int32_t y = 0; y < ph; ++y) {
          const std::uint8_t* line = rows + static_cast<std::uint64_t>(pass.y0 + y * pass.dy) * stride;
          for (std::int32_t x = 0; x < pw; ++x) {
            std::memcpy(row.data() + static_cast<std::size_t>(x) * bpp,
                        line + static_cast<std::size_t>(pass.x0 + x * pass.dx) * bpp, bpp);
          }
          const std::size_t base = raw.size();
          raw.resize(base + pn + 1);
          filter_best(row.data(), up.data(), pn, bpp, candidate, best, raw.data() + base);
          row.swap(up);
          if (raw.size() - window >= kStripeBytes && !deflated(false)) return false;
        }
      }
      if (!deflated(true)) return false;
    } else {
      for (std::int32_t first = 0; first < height; first += stripe_rows) {
        const std::int32_t count = std::min(stripe_rows, height - first);
        if (!in_place.rows && !fetch(first, count, source.data() + n)) {
          return refuse(error, "The pixels could not be made for the PNG file.");
        }
        const std::size_t base = raw.size();
        raw.resize(base + static_cast<std::size_t>(count) * (n + 1));
        platform::parallel_for(
            0, count,
            [&](int band_begin, int band_end) {
              std::vector<std::uint8_t> candidate(n), best(n);
              for (int y = band_begin; y < band_end; ++y) {
                const std::uint8_t* x;
                const std::uint8_t* up;
                if (in_place.rows) {
                  x = in_place.rows + static_cast<std::uint64_t>(first + y) * in_place.stride;
                  up = first + y > 0 ? x - in_place.stride : zero.data();
                } else {
                  x = source.data() + static_cast<std::size_t>(y + 1) * n;
                  up = first + y > 0 ? x - n : zero.data();
                }
                filter_best(x, up, n, bpp, candidate, best, raw.data() + base + static_cast<std::size_t>(y) * (n + 1));
              }
            },
            std::max(1, static_cast<int>(65536 / (n + 1))));
        if (!in_place.rows) std::memcpy(source.data(), source.data() + static_cast<std::size_t>(count) * n, n);
        if (!deflated(first + count >= height)) return false;
      }
    }
    if (consumed != total) return refuse(error, "PNG deflate failed");
    std::vector<std::uint8_t> trailer;
    platform::append_be32(&trailer, static_cast<std::uint32_t>(adler));
    if (!idat.append(trailer.data(), trailer.size()) || !idat.close() || !put_chunk(file, "IEND", nullptr, 0))
      return written();
  } catch (const std::bad_alloc&) {
    return refuse(error, "PNG deflate failed");
  }
  return true;
}

}  // namespace

bool encode_png(const std::uint8_t* rows, std::int32_t height, std::int32_t width, std::uint32_t channels,
                std::uint64_t stride, const PngOptions& options, std::vector<std::uint8_t>* out, std::string* error) {
  if (!rows) return refuse(error, "no pixels");
  const std::uint64_t n = static_cast<std::uint64_t>(width) * channels * (options.bits == 16 ? 2 : 1);
  if (stride < n) return refuse(error, "PNG stride shorter than a row");
  if (!out) return refuse(error, "no output buffer");
  std::vector<std::uint8_t> file;
  phototiff::BytesSink sink(file);
  if (!encode_png_stream({}, height, width, channels, options, sink, error, {rows, stride})) return false;
  *out = std::move(file);
  return true;
}

bool encode_png_image(const FlatImage& image, double quality, std::vector<std::uint8_t>* out, std::string* error) {
  if (!out) return refuse(error, "no output buffer");
  std::vector<std::uint8_t> file;
  phototiff::BytesSink sink(file);
  if (!write_png_image(image, quality, sink, error)) return false;
  *out = std::move(file);
  return true;
}

bool write_png_image(const FlatImage& image, double, phototiff::ByteSink& sink, std::string* error) {
  if (!flat_image_valid(image)) return refuse(error, "The image has no pixels to encode.");
  PngOptions options;
  options.resolution = image.resolution;
  options.bits = image.bits;
  options.icc = image.icc;
  options.level = image.png_level;
  options.interlaced = image.png_interlaced;
  if (image.metadata) {
    options.exif = &image.metadata->exif;
    options.xmp = &image.metadata->xmp;
    options.iptc = &image.metadata->iptc;
  }
  const std::uint64_t stride = image.row_bytes();
  // Whole images are read in place; PNG stores 16-bit samples big-endian.
  const auto fetch = [&](std::int32_t first, std::int32_t count, std::uint8_t* to) {
    const std::uint64_t bytes = stride * static_cast<std::uint64_t>(count);
    if (image.samples) {
      std::memcpy(to, static_cast<const std::uint8_t*>(image.samples) + stride * static_cast<std::uint64_t>(first),
                  bytes);
    } else if (!image.rows(first, count, to)) {
      return false;
    }
    if (image.bits == 16) {
      platform::parallel_for(0, count, [&](int band_begin, int band_end) {
        auto* samples = reinterpret_cast<std::uint16_t*>(to);
        const std::uint64_t per_row = static_cast<std::uint64_t>(image.width) * image.channels;
        for (std::uint64_t i = band_begin * per_row; i < band_end * per_row; ++i) {
          const std::uint16_t v = samples[i];
          to[i * 2] = static_cast<std::uint8_t>(v >> 8);
          to[i * 2 + 1] = static_cast<std::uint8_t>(v & 0xFF);
        }
      });
    }
    return true;
  };
  return encode_png_stream(fetch, image.height, image.width, image.channels, options, sink, error);
}

}  // namespace photodoc
