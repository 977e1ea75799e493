/*
 * Turns one XCF hierarchy into a 16-bit buffer per channel, and such buffers into 8-bit and 16-bit
 * planes. read_xcf_hierarchy checks the hierarchy, its level and its tile pointers, claims the
 * tile list and reserves memory, and only then hands the tiles to workers. Each worker runs
 * decode_tile, which unpacks a tile into interleaved bytes and passes them through one
 * SampleReader per channel. The workers share a read-only job and write to samples that don't
 * overlap, so they need no lock. One bad tile empties the whole result.
 */
#include "raster-formats/xcf/xcf_pixels.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <new>

#include "platform/worker_pool.h"
#include "raster-colour/colour_arithmetic.h"
#include "raster-formats/compression/inflate.h"
#include "raster-decode/decode_limits.h"
#include "raster-formats/assembly/document_assembly.h"

namespace photodoc {

namespace {

constexpr int kTile = 64;

// One code's meaning over an inclusive range of versions. The same code can change meaning: 500 is
// a linear 4-byte float in versions 5 and 6 but a linear half from version 7, so a lookup must
// match both version and code.
struct PrecisionRow {
  std::int64_t first_version, last_version;
  std::uint32_t code;
  XcfPrecision precision;
};

using K = XcfPrecision::Kind;
// Leaves the newest range open-ended, so later versions keep the codes of version 7.
constexpr std::int64_t kLast = std::numeric_limits<std::int64_t>::max();

// GIMP renumbered its precisions twice; each row holds for a range of versions.
constexpr PrecisionRow kPrecisions[] = {
    {4, 4, 0, {1, K::Integer, false, 8}},     {4, 4, 1, {2, K::Integer, false, 16}},
    {4, 4, 2, {4, K::Integer, true, 16}},     {4, 4, 3, {2, K::Half, true, 16}},
    {4, 4, 4, {4, K::Float, true, 16}},       {5, 6, 100, {1, K::Integer, true, 16}},
    {5, 6, 150, {1, K::Integer, false, 8}},   {5, 6, 200, {2, K::Integer, true, 16}},
    {5, 6, 250, {2, K::Integer, false, 16}},  {5, 6, 300, {4, K::Integer, true, 16}},
    {5, 6, 350, {4, K::Integer, false, 16}},  {5, 6, 400, {2, K::Half, true, 16}},
    {5, 6, 450, {2, K::Half, false, 16}},     {5, 6, 500, {4, K::Float, true, 16}},
    {5, 6, 550, {4, K::Float, false, 16}},    {5, 6, 600, {8, K::Double, true, 16}},
    {5, 6, 650, {8, K::Double, false, 16}},   {5, 6, 700, {8, K::Double, true, 16}},
    {5, 6, 750, {8, K::Double, false, 16}},   {7, kLast, 100, {1, K::Integer, true, 16}},
    {7, kLast, 150, {1, K::Integer, false, 8}}, {7, kLast, 200, {2, K::Integer, true, 16}},
    {7, kLast, 250, {2, K::Integer, false, 16}}, {7, kLast, 300, {4, K::Integer, true, 16}},
    {7, kLast, 350, {4, K::Integer, false, 16}}, {7, kLast, 500, {2, K::Half, true, 16}},
    {7, kLast, 550, {2, K::Half, false, 16}},  {7, kLast, 600, {4, K::Float, true, 16}},
    {7, kLast, 650, {4, K::Float, false, 16}}, {7, kLast, 700, {8, K::Double, true, 16}},
    {7, kLast, 750, {8, K::Double, false, 16}},
};

// Big-endian, first byte highest: 01 02 gives 0x0102. The caller has checked that n bytes are
// there, and n is at most 8 or the top bytes would be shifted out.
std::uint64_t load_be(const std::uint8_t* p, int n) {
  std::uint64_t v = 0;
  for (int i = 0; i < n; ++i) v = v << 8 | p[i];
  return v;
}

// Rebuilds the value from sign, 5-bit exponent and 10-bit fraction. 0x3C00 has exponent 15 and
// fraction 0, so it is 1024 · 2^-10 = 1.
double half_value(std::uint16_t h) {
  const int exponent = (h >> 10) & 0x1F;
  const int fraction = h & 0x3FF;
  double v = 0;
  if (exponent == 31) {
    v = fraction ? std::numeric_limits<double>::quiet_NaN() : std::numeric_limits<double>::infinity();
  } else if (exponent == 0) {
    // Subnormals and zero have no implied leading bit, so the fraction alone is scaled; the
    // smallest, 0x0001, is 2^-24.
    v = std::ldexp(fraction, -24);
  } else {
    v = std::ldexp(1024 + fraction, exponent - 25);
  }
  return (h & 0x8000) ? -v : v;
}

// The stored sample of a value: clamped to 0..1 (NaN to 0), on the sRGB
// curve when asked, times 65535 rounded.
std::uint16_t sample_of(double v, bool curve) {
  // Written as a negated test because a NaN fails every comparison and so lands here too, before
  // the cast to an integer, which would be undefined for it.
  if (!(v >= 0)) v = 0;
  if (v > 1) v = 1;
  if (curve) v = color::srgb_encode(v);
  return static_cast<std::uint16_t>(std::floor(v * 65535 + 0.5));
}

// Every 8- or 16-bit code of a kind through sample_of, built once per process.
template <int Bits, K Kind, bool Curve>
const std::vector<std::uint16_t>& code_table() {
  // A function-local static is built by the first caller while others wait, so each combination is
  // computed once even with several threads.
  static const std::vector<std::uint16_t> table = [] {
    std::vector<std::uint16_t> t(std::size_t(1) << Bits);
    for (std::size_t i = 0; i < t.size(); ++i) {
      // Integer codes are divided by the highest code, so the top one is exactly 1. Without the
      // curve an 8-bit code i becomes i · 257: 128 gives 0x8080, whose high byte is 128 again.
      // Indexed layers rely on this to get their colour index back unchanged.
      const double v = Kind == K::Half ? half_value(static_cast<std::uint16_t>(i))
                                       : static_cast<double>(i) / static_cast<double>(t.size() - 1);
      t[i] = sample_of(v, Curve);
    }
    return t;
  }();
  return table;
}

// Turns the samples of one channel of a tile into stored samples.
class SampleReader {
 public:
  // The curve is applied only to linear samples; those already on it would otherwise be encoded
  // twice. Short formats get a table here, before the tiles go to workers, and 4- and 8-byte
  // samples are left to be computed one by one.
  SampleReader(const XcfPrecision& p, bool curve) : precision_(p), curve_(curve && p.linear) {
    const bool c = curve_;
    if (p.bytes_per_sample == 1) table_ = c ? &code_table<8, K::Integer, true>() : &code_table<8, K::Integer, false>();
    if (p.bytes_per_sample == 2 && p.kind == K::Integer && c) table_ = &code_table<16, K::Integer, true>();
    if (p.kind == K::Half) table_ = c ? &code_table<16, K::Half, true>() : &code_table<16, K::Half, false>();
    // A 16-bit integer that needs no curve is already a stored sample, so only its byte order has
    // to change.
    identity_ = p.bytes_per_sample == 2 && p.kind == K::Integer && !c;
  }

  std::uint16_t operator()(const std::uint8_t* p) const {
    if (identity_) return static_cast<std::uint16_t>(p[0] << 8 | p[1]);
    if (table_) return (*table_)[precision_.bytes_per_sample == 1 ? p[0] : (p[0] << 8 | p[1])];
    // What remains is a 4-byte integer, a float or a double. load_be yields the bit pattern as a
    // host integer, so the copies below give the right value whatever the machine's byte order.
    const std::uint64_t bits = load_be(p, precision_.bytes_per_sample);
    double v = 0;
    switch (precision_.kind) {
      case K::Integer: v = static_cast<double>(bits) / 4294967295.0; break;
      case K::Float: {
        float f;
        const auto b32 = static_cast<std::uint32_t>(bits);
        std::memcpy(&f, &b32, 4);
        v = f;
        break;
      }
      default: std::memcpy(&v, &bits, 8); break;
    }
    return sample_of(v, curve_);
  }

 private:
  XcfPrecision precision_;
  bool curve_;
  bool identity_ = false;
  // Points to a table that lives as long as the process, so copying a reader is fine. Null means
  // the sample is either passed through or computed.
  const std::vector<std::uint16_t>* table_ = nullptr;
};

// Everything a tile's decode needs.
struct TileJob {
  const XcfFile& file;
  int compression;
  std::int32_t height, width;
  int channels, bpp, bps;
  const std::vector<SampleReader>& readers;
  std::vector<std::vector<std::uint16_t>>& out;
};

// Decodes tile m at `offset`; an empty string on success, else the sentence.
std::string decode_tile(const TileJob& job, std::int64_t m, std::uint64_t offset, std::vector<std::uint8_t>& tile) {
  // Tiles run left to right, then down, and those at the right and bottom edges are cut to the
  // image. With a width of 130 there are 3 per row, so tile 5 starts at x = 128, y = 64 and is 2
  // pixels wide.
  const std::int32_t per_row = (job.width + kTile - 1) / kTile;
  const std::int32_t tx = static_cast<std::int32_t>(m % per_row) * kTile;
  const std::int32_t ty = static_cast<std::int32_t>(m / per_row) * kTile;
  const std::int32_t tw = std::min(kTile, job.width - tx), th = std::min(kTile, job.height - ty);
  const std::size_t pixels = static_cast<std::size_t>(tw) * static_cast<std::size_t>(th);
  const std::size_t size = pixels * static_cast<std::size_t>(job.bpp);
  tile.resize(size);
  const std::uint64_t left = job.file.length - offset;
  switch (job.compression) {
    case 0:
      if (left < size) return "XCF: raw tile truncated";
      std::memcpy(tile.data(), job.file.bytes + offset, size);
      break;
    case 1: {
      std::uint64_t position = offset;
      // The bytes of a pixel are split over bpp streams, one after another. Stream k fills byte k
      // of each pixel, and `position` carries the end of one stream to the start of the next.
      for (int k = 0; k < job.bpp; ++k) {
        if (!decode_xcf_rle(job.file, &position, pixels, tile.data() + k, static_cast<std::size_t>(job.bpp))) {
          return "XCF: RLE tile corrupt";
        }
      }
      break;
    }
    case 2:
      if (!phototiff::inflate_exact(job.file.bytes + offset, left, tile.data(), size,
                                    phototiff::InflateWrapper::ZlibOrGzip, true)) {
        return "XCF: zlib tile corrupt";
      }
      break;
    default:
      return "XCF: unsupported compression " + std::to_string(job.compression);
  }
  for (std::int32_t row = 0; row < th; ++row) {
    for (int c = 0; c < job.channels; ++c) {
      // Each tile covers its own rectangle of the image, so workers decoding other tiles never
      // write to these samples.
      std::uint16_t* dst = job.out[static_cast<std::size_t>(c)].data() +
                           static_cast<std::size_t>(ty + row) * static_cast<std::size_t>(job.width) +
                           static_cast<std::size_t>(tx);
      // Samples lie interleaved: in a tile 64 wide with 3 channels of 2 bytes, row 1 of channel 2
      // starts at 64 · 6 + 4 = 388.
      const std::uint8_t* src = tile.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(tw) *
                                                  static_cast<std::size_t>(job.bpp) +
                                static_cast<std::size_t>(c * job.bps);
      const SampleReader& read = job.readers[static_cast<std::size_t>(c)];
      for (std::int32_t col = 0; col < tw; ++col, src += job.bpp) dst[col] = read(src);
    }
  }
  return {};
}

}  // namespace

// The ranges don't overlap, so at most one row can match. On false `out` is left as it was.
bool xcf_precision(std::int64_t version, std::uint32_t code, XcfPrecision* out) {
  for (const PrecisionRow& row : kPrecisions) {
    if (version >= row.first_version && version <= row.last_version && code == row.code) {
      *out = row.precision;
      return true;
    }
  }
  return false;
}

bool XcfClaims::take(std::uint64_t begin, std::uint64_t end) {
  // An empty range owns no bytes: it is accepted without being stored.
  if (end <= begin) return true;
  // The stored ranges never overlap, so only the two neighbours can collide with a new one: the
  // first that starts at or after `begin`, and the one before it. With [10, 20) taken, [20, 30)
  // passes because 20 is not above 20, while [15, 18) fails.
  auto next = taken_.lower_bound(begin);
  if (next != taken_.end() && next->first < end) return false;
  if (next != taken_.begin() && std::prev(next)->second > begin) return false;
  taken_.emplace(begin, end);
  return true;
}

bool read_xcf_pointer(const XcfFile& file, std::uint64_t position, std::uint64_t* out) {
  const auto width = static_cast<std::uint64_t>(file.pointer_width);
  // Subtracting from the length, after testing `position`, avoids a sum that could wrap round for
  // a huge position.
  if (position > file.length || file.length - position < width) return false;
  *out = load_be(file.bytes + position, file.pointer_width);
  return true;
}

bool decode_xcf_rle(const XcfFile& file, std::uint64_t* position, std::uint64_t count, std::uint8_t* out,
                    std::size_t step) {
  // Works on a copy of the position, which is written back only on success.
  std::uint64_t at = *position, done = 0;
  const auto need = [&](std::uint64_t n) { return at <= file.length && file.length - at >= n; };
  while (done < count) {
    if (!need(1)) return false;
    const unsigned op = file.bytes[at];
    std::uint64_t n = 0;
    bool run = false;
    // The first byte chooses among four forms. 0 to 126 repeat one byte op + 1 times, so 2 means
    // three copies; 127 and 128 take a 16-bit length for a run or literal bytes; 129 to 255 are
    // followed by 256 - op literal bytes, so 254 means two.
    if (op <= 126) {
      run = true;
      n = op + 1;
      at += 1;
    } else if (op == 127 || op == 128) {
      if (!need(3)) return false;
      n = std::uint64_t(file.bytes[at + 1]) << 8 | file.bytes[at + 2];
      // A zero length makes no progress in the output and is treated as corrupt.
      if (n == 0) return false;
      run = op == 127;
      at += 3;
    } else {
      n = 256 - op;
      at += 1;
    }
    // An operation may not run past the end of its stream. This also keeps the writes below inside
    // the caller's buffer.
    if (n > count - done) return false;
    if (run) {
      if (!need(1)) return false;
      const std::uint8_t v = file.bytes[at++];
      for (std::uint64_t i = 0; i < n; ++i) out[(done + i) * step] = v;
    } else {
      if (!need(n)) return false;
      for (std::uint64_t i = 0; i < n; ++i) out[(done + i) * step] = file.bytes[at + i];
      at += n;
    }
    done += n;
  }
  *position = at;
  return true;
}

bool read_xcf_hierarchy(const XcfFile& file, XcfClaims& claims, std::uint64_t hierarchy_offset,
                        const XcfPrecision& precision, int compression, std::int32_t height, std::int32_t width,
                        int channels, std::uint32_t conversion_flags, std::vector<std::vector<std::uint16_t>>* out,
                        std::string* error) {
  out->clear();
  // The fixed part is three 32-bit numbers: width, height and bytes per pixel. The first level's
  // pointer follows and is checked by read_xcf_pointer.
  if (hierarchy_offset > file.length || file.length - hierarchy_offset < 12) {
    set_error(error, "XCF: hierarchy truncated");
    return false;
  }
  const std::uint8_t* h = file.bytes + hierarchy_offset;
  if (load_be(h, 4) != static_cast<std::uint64_t>(width) || load_be(h + 4, 4) != static_cast<std::uint64_t>(height)) {
    set_error(error, "XCF: hierarchy size mismatch");
    return false;
  }
  const std::uint64_t bpp = load_be(h + 8, 4);
  // decode_tile steps through a tile by this number, so it has to equal the channels times their
  // sample size exactly.
  if (bpp != static_cast<std::uint64_t>(channels * precision.bytes_per_sample)) {
    set_error(error, "XCF: unexpected bytes per pixel (" + std::to_string(bpp) + ")");
    return false;
  }
  std::uint64_t level = 0;
  if (!read_xcf_pointer(file, hierarchy_offset + 12, &level) || level == 0 || level > file.length ||
      file.length - level < 8) {
    set_error(error, "XCF: hierarchy level missing");
    return false;
  }
  if (load_be(file.bytes + level, 4) != static_cast<std::uint64_t>(width) ||
      load_be(file.bytes + level + 4, 4) != static_cast<std::uint64_t>(height)) {
    set_error(error, "XCF: level size mismatch");
    return false;
  }

  // GIMP lists every tile; a shorter list, or one another drawable uses,
  // would make pixels the file does not hold.
  const std::uint64_t tiles = static_cast<std::uint64_t>((width + kTile - 1) / kTile) *
                              static_cast<std::uint64_t>((height + kTile - 1) / kTile);
  const auto pointer_width = static_cast<std::uint64_t>(file.pointer_width);
  // Dividing the room that is left avoids overflow in a product. It also bounds the vector below
  // by the file's length rather than by the declared size.
  if ((file.length - level - 8) / pointer_width < tiles) {
    set_error(error, "XCF: the level lists fewer tiles than its size needs");
    return false;
  }
  std::vector<std::uint64_t> offsets(static_cast<std::size_t>(tiles));
  for (std::uint64_t m = 0; m < tiles; ++m) {
    std::uint64_t offset = 0;
    // The result needs no test, since the check above showed that the whole list lies in the file.
    read_xcf_pointer(file, level + 8 + m * pointer_width, &offset);
    if (offset == 0) {
      set_error(error, "XCF: the level lists fewer tiles than its size needs");
      return false;
    }
    // decode_tile subtracts the offset from the file length, which would wrap round for an offset
    // past the end.
    if (offset >= file.length) {
      set_error(error, "XCF: tile pointer out of range");
      return false;
    }
    offsets[static_cast<std::size_t>(m)] = offset;
  }
  if (!claims.take(level, level + 8 + tiles * pointer_width)) {
    set_error(error, "XCF: two drawables share one level of tiles");
    return false;
  }
  // The pixels against the level's data; every channel's planes (an 8-bit
  // one and, deep, a 16-bit twin) against what the import may still hold,
  // with the 16-bit buffers they are made from while they are.
  const std::size_t samples = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  const std::uint64_t count = samples * static_cast<std::uint64_t>(channels);
  // A sample keeps one byte in the 8-bit plane and, when deep, two more in the 16-bit one. Three
  // deep channels of 1000 × 1000 keep 9,000,000 bytes, and 15,000,000 are checked, because the
  // 16-bit buffers exist at the same time.
  const std::uint64_t kept = count * (precision.depth == 16 ? 3 : 1);
  std::string why;
  if (!check_import_pixels(width, height, 1, file.length - level, &why) ||
      !check_import_bytes(kept + 2 * count, &why) || !reserve_import_bytes(kept, &why)) {
    set_error(error, "XCF: " + why);
    return false;
  }
  try {
    out->resize(static_cast<std::size_t>(channels));
    for (auto& buffer : *out) buffer.assign(samples, 0);
  } catch (const std::bad_alloc&) {
    out->clear();
    set_error(error, "allocation failed");
    return false;
  }

  std::vector<SampleReader> readers;
  for (int c = 0; c < channels; ++c) readers.emplace_back(precision, (conversion_flags >> c) & 1u);
  const TileJob job{file, compression, height, width, channels, static_cast<int>(bpp), precision.bytes_per_sample,
                    readers, *out};
  // One slot per tile, so workers never write to the same string and the sentence reported is that
  // of the first bad tile in file order, however the work was divided.
  std::vector<std::string> failures(offsets.size());
  platform::parallel_for(0, static_cast<int>(offsets.size()), [&](int begin, int end) {
    std::vector<std::uint8_t> tile;
    for (int m = begin; m < end; ++m) {
      failures[static_cast<std::size_t>(m)] = decode_tile(job, m, offsets[static_cast<std::size_t>(m)], tile);
    }
  });
  for (const std::string& failure : failures) {
    if (!failure.empty()) {
      out->clear();
      set_error(error, failure);
      return false;
    }
  }
  return true;
}

Plane8 plane8_from_samples16(const std::vector<std::uint16_t>& samples, std::int32_t rows, std::int32_t cols) {
  Plane8 plane = Plane8::allocate(rows, cols);
  if (!plane.has_data() || samples.size() < static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols)) {
    return Plane8();
  }
  platform::parallel_for(0, rows, [&](int begin, int end) {
    for (int y = begin; y < end; ++y) {
      const std::uint16_t* in = samples.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(cols);
      std::uint8_t* o = plane.row(y);
      // Takes the high byte without rounding, which gives an 8-bit source back exactly: 0x8080
      // becomes 128.
      for (std::int32_t x = 0; x < cols; ++x) o[x] = static_cast<std::uint8_t>(in[x] >> 8);
    }
  }, 16);
  return plane;
}

Plane16 plane16_from_samples16(const std::vector<std::uint16_t>& samples, std::int32_t rows, std::int32_t cols) {
  Plane16 plane = Plane16::allocate(rows, cols);
  if (!plane.has_data() || samples.size() < plane.sample_count()) return Plane16();
  // One block copy is enough because the buffer and the plane both hold host-order samples row by
  // row.
  std::memcpy(plane.data, samples.data(), plane.sample_count() * sizeof(std::uint16_t));
  return plane;
}

}  // namespace photodoc
