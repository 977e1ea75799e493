/*
 * Reads and writes Targa images. Reading runs in a fixed order: parse_targa_header checks the
 * header and finds the optional footer, targa_layout loads the colour map and settles the output
 * format, and decode_targa_rows passes finished rows to a sink. read_targa drives these steps,
 * gathers the rows and then applies the alpha rules that need the whole image. Input comes through
 * TargaInput by offset, so memory and files share the same path. write_targa stands apart and
 * builds the complete file in memory.
 */
#include "raster-formats/historical/targa_format.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include "platform/byte_order.h"
#include "platform/set_error.h"

namespace phototiff {

namespace {

using platform::refuse;

std::uint16_t le16(const std::uint8_t* p) { return platform::load_u16(p, true); }

constexpr char kFooterSignature[] = "TRUEVISION-XFILE.";  // followed by a 0 byte

// Spreads 0 to 31 over 0 to 255 by repeating the top bits: 31 gives 248 + 7 = 255 and 16 gives 128
// + 4 = 132.
std::uint8_t widen5(unsigned c) { return static_cast<std::uint8_t>(c * 8 + c / 4); }

// A 15- or 16-bit value: blue in bits 0-4, green 5-9, red 10-14.
void decode_16(unsigned v, std::uint8_t rgb[3]) {
  rgb[0] = widen5(v >> 10 & 31);
  rgb[1] = widen5(v >> 5 & 31);
  rgb[2] = widen5(v & 31);
}

std::uint8_t unpremultiply(unsigned c, unsigned a) { return targa_unpremultiply(c, a); }

}  // namespace

// Half of `a` is added to round to nearest: c = 64 at a = 128 gives (64 + 16320) / 128 = 128. A
// colour larger than its alpha is held at 255, and alpha 0 returns 0 instead of dividing by it.
std::uint8_t targa_unpremultiply(unsigned c, unsigned a) {
  if (a == 0) return 0;
  return static_cast<std::uint8_t>(std::min(255u, (a / 2 + c * 255) / a));
}

bool TargaMemoryInput::read(std::uint64_t offset, std::uint8_t* out, std::size_t n) const {
  // Comparing `n` with the space left, instead of adding it to the offset, keeps a huge offset
  // from wrapping past the test.
  if (offset > size_ || n > size_ - offset) return false;
  if (n) std::memcpy(out, bytes_ + offset, n);
  return true;
}

// Only regular files are kept, because the size must be known and reads go by offset. After any
// failure fd_ is negative and each read returns false.
TargaFileInput::TargaFileInput(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
  struct stat st {};
  if (fd_ >= 0 && ::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode)) {
    size_ = static_cast<std::uint64_t>(st.st_size);
  } else if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

TargaFileInput::~TargaFileInput() {
  if (fd_ >= 0) ::close(fd_);
}

bool TargaFileInput::read(std::uint64_t offset, std::uint8_t* out, std::size_t n) const {
  if (fd_ < 0 || offset > size_ || n > size_ - offset) return false;
  std::size_t got = 0;
  while (got < n) {
    // pread may return fewer bytes than asked, so the loop goes on until `n` are in. An
    // interrupted call is repeated; a return of 0 means the file has become shorter than the size
    // taken at opening, and the read fails.
    const ssize_t r = ::pread(fd_, out + got, n - got, static_cast<off_t>(offset + got));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    got += static_cast<std::size_t>(r);
  }
  return true;
}

// Fills a local header and copies it out only at the end, so a refused file leaves the caller's
// header as it was.
bool parse_targa_header(const TargaInput& input, TargaHeader* header, std::string* error) {
  if (!header) return refuse(error, "no destination");
  const std::uint64_t size = input.size();
  std::uint8_t bytes[18];
  if (size < 18 || !input.read(0, bytes, 18)) return refuse(error, "the file is too short to be a Targa file");
  TargaHeader h;
  h.id_length = bytes[0];
  h.colour_map_type = bytes[1];
  h.image_type = bytes[2];
  h.colour_map_first = le16(bytes + 3);
  h.colour_map_length = le16(bytes + 5);
  h.colour_map_entry_bits = bytes[7];
  h.width = le16(bytes + 12);
  h.height = le16(bytes + 14);
  h.pixel_depth = bytes[16];
  h.descriptor = bytes[17];
  // The low four bits count the alpha bits and two further bits give the direction: 40 means 8
  // alpha bits, left to right, top row first.
  h.alpha_bits = h.descriptor & 15;
  h.right_to_left = (h.descriptor & 16) != 0;
  h.top_to_bottom = (h.descriptor & 32) != 0;
  const unsigned type = h.image_type;
  if (type == 0) return refuse(error, "the Targa file contains no image data");
  if (!(type >= 1 && type <= 3) && !(type >= 9 && type <= 11)) {
    return refuse(error, "Targa image type " + std::to_string(type) +
                             " is not supported (only colour-mapped, true-colour and grey, uncompressed or run-length "
                             "encoded)");
  }
  // Types 9 to 11 are the run-length forms of 1 to 3, and the remainder by 8 maps both to one
  // class: 10 % 8 = 2, true colour.
  h.rle = type >= 9;
  if (h.width == 0 || h.height == 0) {
    return refuse(error, "the Targa image has no pixels (" + std::to_string(h.width) + " × " +
                             std::to_string(h.height) + ")");
  }
  const unsigned depth = h.pixel_depth, entry = h.colour_map_entry_bits;
  switch (type % 8) {
    case 2:
      if (depth != 15 && depth != 16 && depth != 24 && depth != 32) {
        return refuse(error, "a true-colour Targa file needs 15, 16, 24 or 32 bits per pixel, not " +
                                 std::to_string(depth));
      }
      break;
    case 1:
      if (h.colour_map_type != 1) return refuse(error, "the colour-mapped Targa file has no colour map");
      if (depth != 8 && depth != 16) {
        return refuse(error, "a colour-mapped Targa file needs 8- or 16-bit indices, not " + std::to_string(depth));
      }
      if (entry != 15 && entry != 16 && entry != 24 && entry != 32) {
        return refuse(error, "the Targa colour map has " + std::to_string(entry) +
                                 "-bit entries (15, 16, 24 or 32 are defined)");
      }
      if (h.colour_map_length == 0) return refuse(error, "the Targa colour map is empty");
      break;
    default:
      if (depth != 8 && depth != 16) {
        return refuse(error, "a grey Targa file needs 8 (or 16 = grey + alpha) bits per pixel, not " +
                                 std::to_string(depth));
      }
      break;
  }
  std::uint8_t tail[26];
  // The footer is optional, and 44 bytes is the least that holds the 18-byte header and the
  // 26-byte footer apart. A missing or malformed footer or extension only leaves the flags unset;
  // it does not refuse the file.
  if (size >= 44 && input.read(size - 26, tail, 26) && std::memcmp(tail + 8, kFooterSignature, 17) == 0 &&
      tail[25] == 0) {
    h.has_footer = true;
    const std::uint64_t offset = platform::load_u32(tail, true);
    std::uint8_t extension[495];
    // The extension must lie after the header and end before the footer. The offset comes from 32
    // bits, so the 64-bit sum cannot wrap.
    if (offset >= 18 && offset + 495 <= size - 26 && input.read(offset, extension, 495) && le16(extension) == 495) {
      h.has_extension = true;
      h.attributes_type = extension[494];
    }
  }
  *header = h;
  return true;
}

bool parse_targa_header(const std::uint8_t* bytes, std::uint64_t size, TargaHeader* header, std::string* error) {
  return parse_targa_header(TargaMemoryInput(bytes, size), header, error);
}

namespace {

// Reads forward through a file a block at a time.
class ForwardReader {
 public:
  // `at` must not lie past the end of the input, since the distance to the end is computed by
  // unsigned subtraction. Unread bytes sit between next_ and end_ in the block, and at_ is the
  // file offset just after them.
  ForwardReader(const TargaInput& input, std::uint64_t at) : input_(input), at_(at), size_(input.size()) {}

  // The next `n` bytes (at most kBlock), or null when the file ends first.
  const std::uint8_t* take(std::size_t n) {
    // When too few bytes are buffered, the unread ones move to the front and the block is refilled
    // behind them. This overwrites the block, so a pointer from an earlier call is valid only
    // until the next call.
    if (end_ - next_ < n) {
      const std::size_t kept = end_ - next_;
      std::memmove(block_.data(), block_.data() + next_, kept);
      const std::size_t want =
          static_cast<std::size_t>(std::min<std::uint64_t>(block_.size() - kept, size_ - at_));
      if (want && !input_.read(at_, block_.data() + kept, want)) return nullptr;
      at_ += want;
      next_ = 0;
      end_ = kept + want;
      if (end_ < n) return nullptr;
    }
    const std::uint8_t* p = block_.data() + next_;
    next_ += n;
    return p;
  }

  // Passes over `n` bytes; false when the file ends first.
  bool skip(std::uint64_t n) {
    // Uses up the buffered bytes first. Anything left over means the buffer is empty, so at_ can
    // jump ahead without reading.
    const std::size_t buffered = std::min<std::uint64_t>(n, end_ - next_);
    next_ += buffered;
    n -= buffered;
    if (n > size_ - at_) return false;
    at_ += n;
    return true;
  }

  static constexpr std::size_t kBlock = std::size_t(1) << 18;

 private:
  const TargaInput& input_;
  std::uint64_t at_;
  std::uint64_t size_;
  std::vector<std::uint8_t> block_ = std::vector<std::uint8_t>(kBlock);
  std::size_t next_ = 0, end_ = 0;
};

// Walks the run-length packets without decoding them: a file whose packets
// end before its last pixel is refused before the image is allocated.
bool check_rle_packets(const TargaInput& input, const TargaLayout& layout, std::string* error) {
  const std::uint64_t b = (layout.header.pixel_depth + 7u) / 8u;
  const std::uint64_t pixels = std::uint64_t{layout.width} * layout.height;
  ForwardReader reader(input, layout.data_start);
  for (std::uint64_t made = 0; made < pixels;) {
    const std::uint8_t* head = reader.take(1);
    if (!head) return refuse(error, "the Targa file is truncated (in its RLE data)");
    // The low seven bits hold the count less one. The last packet may run past the image and is
    // clipped, just as the decoder does.
    const std::uint64_t count = std::min<std::uint64_t>((*head & 127u) + 1, pixels - made);
    // A run packet stores one pixel, a raw packet all of them: with 3-byte pixels, 0x83 is
    // followed by 3 bytes and 0x03 by 12.
    if (!reader.skip(*head & 128 ? b : count * b)) return refuse(error, "the Targa file is truncated (in its RLE data)");
    made += count;
  }
  return true;
}

}  // namespace

bool targa_layout(const TargaInput& input, const TargaHeader& h, const TargaReadOptions& options, TargaLayout* layout,
                  std::string* error) {
  if (!layout) return refuse(error, "no destination");
  const std::uint64_t size = input.size();
  const unsigned cls = h.image_type % 8;
  const std::uint64_t entry_bytes = (h.colour_map_entry_bits + 7u) / 8u;
  // A colour map counts whenever the header declares one, even in a true-colour or grey file,
  // because its bytes still lie before the pixels. With no id, 256 entries of 3 bytes put the
  // pixels at 18 + 768 = 786.
  const std::uint64_t map_bytes = h.colour_map_type == 1 ? h.colour_map_length * entry_bytes : 0;
  const std::uint64_t data_start = 18 + h.id_length + map_bytes;
  if (size < data_start) return refuse(error, "the Targa file is truncated (in its colour map)");

  // If there is an extension, its attributes type decides whether alpha is meaningful, with 4
  // meaning premultiplied. Otherwise the descriptor's alpha bit count decides.
  const bool alpha_counts = h.has_extension ? (h.attributes_type == 3 || h.attributes_type == 4) : h.alpha_bits > 0;
  const bool premultiplied = h.has_extension && h.attributes_type == 4;
  const unsigned depth = h.pixel_depth;
  const std::uint64_t b = (depth + 7u) / 8u;
  const std::uint64_t width = h.width, height = h.height;
  const std::uint64_t needed = width * height * b;
  const std::uint64_t available = size - data_start;
  if (!h.rle && available < needed) {
    return refuse(error, "the Targa file is truncated (" + std::to_string(available) + " of " +
                             std::to_string(needed) + " pixel bytes)");
  }
  // A run packet (a header byte and one pixel) stands for at most 128
  // pixels, so a file too short for the image it claims is refused before
  // anything is allocated.
  if (h.rle && available * 128 < width * height) return refuse(error, "the Targa file is truncated (in its RLE data)");

  TargaLayout out;
  // The colour map: 2^depth entries, R, G, B, A.
  bool map_has_alpha = false;
  try {
    if (cls == 1) {
      // The table covers every value an index can take, so the row decoder can look up any index
      // from the file without a range test. Entries the file does not define stay opaque black.
      const std::size_t entries = depth == 16 ? 65536 : 256;
      std::vector<std::uint8_t>& map = out.map;
      std::vector<std::uint8_t>& defined = out.defined;
      map.assign(entries * 4, 0);
      defined.assign(entries, 0);
      for (std::size_t i = 0; i < entries; ++i) map[i * 4 + 3] = 255;
      const bool use_alpha = alpha_counts && (h.colour_map_entry_bits == 16 || h.colour_map_entry_bits == 32);
      std::vector<std::uint8_t> stored(static_cast<std::size_t>(map_bytes));
      if (!input.read(18 + h.id_length, stored.data(), stored.size())) {
        return refuse(error, "the Targa file is truncated (in its colour map)");
      }
      const std::uint8_t* p = stored.data();
      for (std::size_t k = 0; k < h.colour_map_length; ++k) {
        const std::size_t index = h.colour_map_first + k;
        // Entries beyond the index range are ignored: with 8-bit indices, a map of 10 starting at
        // 250 loads six, for 250 to 255.
        if (index >= entries) break;
        const std::uint8_t* e = p + k * entry_bytes;
        std::uint8_t* o = &map[index * 4];
        if (entry_bytes == 2) {
          const unsigned v = le16(e);
          decode_16(v, o);
          // The top bit of a 16-bit entry is its alpha, while a 15-bit entry is opaque.
          o[3] = (v & 0x8000) || h.colour_map_entry_bits == 15 ? 255 : 0;
        } else {
          o[0] = e[2];
          o[1] = e[1];
          o[2] = e[0];
          o[3] = entry_bytes == 4 ? e[3] : 255;
        }
        if (!use_alpha) o[3] = 255;
        defined[index] = 1;
      }
      if (use_alpha) {
        bool all_zero = true, some_not_255 = false, some_not_0 = false, any_defined = false;
        // Only defined entries are examined, since the opaque filler would hide a map whose alpha
        // is zero throughout.
        for (std::size_t i = 0; i < entries; ++i) {
          if (!defined[i]) continue;
          any_defined = true;
          all_zero = all_zero && map[i * 4 + 3] == 0;
          some_not_255 = some_not_255 || map[i * 4 + 3] != 255;
          some_not_0 = some_not_0 || map[i * 4 + 3] != 0;
        }
        // If every defined entry is transparent the alpha is taken as unused and set to opaque,
        // and the flag reports it.
        if (any_defined && all_zero) {
          for (std::size_t i = 0; i < entries; ++i) {
            if (defined[i]) map[i * 4 + 3] = 255;
          }
          out.map_alpha_was_empty = true;
        } else if (some_not_255 && premultiplied) {
          // Premultiplied map colours are restored here, once per entry, so pixels looked up later
          // need no correction.
          for (std::size_t i = 0; i < entries; ++i) {
            if (!defined[i]) continue;
            for (int c = 0; c < 3; ++c) map[i * 4 + c] = unpremultiply(map[i * 4 + c], map[i * 4 + 3]);
          }
        }
        map_has_alpha = some_not_0 && some_not_255 && !(any_defined && all_zero);
      }
    }
  } catch (const std::bad_alloc&) {
    return refuse(error, "the Targa file could not be decoded: out of memory");
  }

  // The kinds are 0 grey, 1 grey with alpha, 2 RGB, 3 RGBA and 4 palette index. Indices are kept
  // only when they are 8-bit, the caller asked for them and the map has no real alpha; otherwise
  // the colours are looked up.
  std::uint8_t kind = 0;
  if (cls == 2) {
    kind = alpha_counts && (depth == 16 || depth == 32) ? 3 : 2;
  } else if (cls == 1) {
    kind = map_has_alpha ? 3 : (depth == 8 && options.keep_palette ? 4 : 2);
  } else {
    kind = depth == 16 && alpha_counts ? 1 : 0;
  }
  out.header = h;
  out.width = h.width;
  out.height = h.height;
  out.kind = kind;
  out.samples = kind == 0 || kind == 4 ? 1 : kind == 1 ? 2 : kind == 2 ? 3 : 4;
  // Whether direct alpha is empty can be known only after all rows are decoded, so this flag
  // leaves the test to the caller. Colour-mapped images are excluded because their alpha was
  // settled in the map.
  out.alpha_rule = cls != 1 && (kind == 3 || kind == 1);
  out.premultiplied = premultiplied;
  out.data_start = data_start;
  try {
    // The packet check reads the header, size and data start from `out`, so it must follow the
    // assignments above.
    if (h.rle && !check_rle_packets(input, out, error)) return false;
  } catch (const std::bad_alloc&) {
    return refuse(error, "the Targa file could not be decoded: out of memory");
  }
  *layout = std::move(out);
  return true;
}

// Rows reach the sink in file order, bottom row first unless the descriptor says otherwise, each
// with its row number counted from the top. The sample buffer is reused, so the sink must copy
// what it keeps. Alpha is passed on as stored: the empty-alpha rule and the undoing of
// premultiplied pixels are left to the caller.
bool decode_targa_rows(const TargaInput& input, const TargaLayout& layout, const TargaRowSink& sink,
                       std::string* error) {
  const TargaHeader& h = layout.header;
  const unsigned cls = h.image_type % 8;
  const std::size_t b = (h.pixel_depth + 7u) / 8u;
  const std::size_t width = layout.width, height = layout.height;
  const std::size_t samples = layout.samples;
  const std::uint8_t kind = layout.kind;
  const std::size_t row_bytes = width * b;
  std::vector<std::uint8_t> file_row, out_row;
  try {
    file_row.resize(row_bytes);
    out_row.resize(width * samples);
    ForwardReader reader(input, layout.data_start);
    // A run-length packet carried into the next row.
    std::size_t run_left = 0;
    bool repeat = false;
    std::uint8_t repeated[4] = {};
    const char* const kTruncatedRle = "the Targa file is truncated (in its RLE data)";
    // A raw row may be longer than the reader's block: it is read in pieces.
    const auto take_into = [&](std::uint8_t* out, std::size_t n) {
      while (n) {
        const std::size_t piece = std::min(n, ForwardReader::kBlock);
        const std::uint8_t* p = reader.take(piece);
        if (!p) return false;
        std::memcpy(out, p, piece);
        out += piece;
        n -= piece;
      }
      return true;
    };
    for (std::size_t i = 0; i < height; ++i) {
      if (!h.rle) {
        if (!take_into(file_row.data(), row_bytes)) return refuse(error, "the Targa file could not be read");
      } else {
        std::size_t x = 0;
        while (x < width) {
          // A new packet header is read only once the previous packet is used up. A packet of 100
          // pixels met 60 before the end of a row leaves 40 for the next.
          if (run_left == 0) {
            const std::uint8_t* head = reader.take(1);
            if (!head) return refuse(error, kTruncatedRle);
            repeat = (*head & 128) != 0;
            run_left = (*head & 127u) + 1;
            if (repeat) {
              const std::uint8_t* p = reader.take(b);
              if (!p) return refuse(error, kTruncatedRle);
              // Four bytes are enough, since the accepted depths give at most 4 bytes a pixel.
              std::memcpy(repeated, p, b);
            }
          }
          // The last row cuts a packet that runs past the image.
          const std::size_t count = std::min(run_left, width - x);
          std::uint8_t* o = file_row.data() + x * b;
          if (repeat) {
            for (std::size_t k = 0; k < count; ++k) std::memcpy(o + k * b, repeated, b);
          } else if (!take_into(o, count * b)) {
            return refuse(error, kTruncatedRle);
          }
          run_left -= count;
          x += count;
        }
      }
      // The first row of a bottom-up file 100 rows high is row 99.
      const std::size_t row = h.top_to_bottom ? i : height - 1 - i;
      const std::uint8_t* in = file_row.data();
      for (std::size_t x = 0; x < width; ++x) {
        // Right-to-left files are mirrored here, so the sink gets its samples from left to right.
        const std::size_t column = h.right_to_left ? width - 1 - x : x;
        const std::uint8_t* p = in + x * b;
        std::uint8_t* o = out_row.data() + column * samples;
        if (cls == 2) {
          if (b == 2) {
            const unsigned v = le16(p);
            decode_16(v, o);
            // The top bit is written only for four-sample output; with three samples o[3] would
            // belong to the next pixel.
            if (kind == 3) o[3] = (v & 0x8000) ? 255 : 0;
          } else {
            o[0] = p[2];
            o[1] = p[1];
            o[2] = p[0];
            if (kind == 3) o[3] = p[3];
          }
        } else if (cls == 3) {
          o[0] = p[0];
          if (kind == 1) o[1] = p[1];
        } else {
          const std::size_t index = b == 2 ? le16(p) : p[0];
          if (kind == 4) {
            o[0] = static_cast<std::uint8_t>(index);
          } else {
            const std::uint8_t* e = &layout.map[index * 4];
            o[0] = e[0];
            o[1] = e[1];
            o[2] = e[2];
            if (kind == 3) o[3] = e[3];
          }
        }
      }
      sink(static_cast<std::uint32_t>(row), out_row.data());
    }
  } catch (const std::bad_alloc&) {
    return refuse(error, "the Targa file could not be decoded: out of memory");
  }
  return true;
}

// The pixels are cleared first and again on failure, so a false return leaves none behind. Size,
// kind and header are set only on success.
bool read_targa(const TargaInput& input, TargaImage* image, std::string* error, const TargaReadOptions& options) {
  if (!image) return refuse(error, "no destination");
  image->pixels.clear();
  TargaHeader h;
  if (!parse_targa_header(input, &h, error)) return false;
  TargaLayout layout;
  if (!targa_layout(input, h, options, &layout, error)) return false;
  const std::size_t width = layout.width, height = layout.height, samples = layout.samples;
  try {
    // Allocated only after targa_layout has found enough data for the claimed size.
    image->pixels.assign(width * height * samples, 0);
  } catch (const std::bad_alloc&) {
    image->pixels.clear();
    return refuse(error, "the Targa file could not be decoded: out of memory");
  }
  const bool decoded = decode_targa_rows(
      input, layout,
      [&](std::uint32_t row, const std::uint8_t* samples_row) {
        std::memcpy(image->pixels.data() + row * width * samples, samples_row, width * samples);
      },
      error);
  if (!decoded) {
    image->pixels.clear();
    return false;
  }
  image->alpha_was_empty = layout.map_alpha_was_empty;
  const std::uint8_t kind = layout.kind;
  if (layout.alpha_rule) {
    // The index of the alpha sample is also the number of colour samples before it, which the loop
    // that undoes premultiplication uses as its bound.
    const std::size_t alpha_at = kind == 3 ? 3 : 1;
    bool all_zero = true;
    for (std::size_t i = alpha_at; i < image->pixels.size() && all_zero; i += samples) {
      all_zero = image->pixels[i] == 0;
    }
    // An image whose alpha is zero everywhere would be invisible, so it becomes opaque and the
    // flag tells the caller. Its colours are left as they are, even when marked premultiplied.
    if (all_zero) {
      for (std::size_t i = alpha_at; i < image->pixels.size(); i += samples) image->pixels[i] = 255;
      image->alpha_was_empty = true;
    } else if (layout.premultiplied) {
      // Opaque pixels need no change, and fully transparent ones become black.
      for (std::size_t i = 0; i < image->pixels.size(); i += samples) {
        const unsigned a = image->pixels[i + alpha_at];
        if (a == 255) continue;
        for (std::size_t c = 0; c < alpha_at; ++c) image->pixels[i + c] = unpremultiply(image->pixels[i + c], a);
      }
    }
  }
  if (kind == 4) {
    for (int i = 0; i < 256; ++i) {
      image->palette[i * 3] = layout.map[i * 4];
      image->palette[i * 3 + 1] = layout.map[i * 4 + 1];
      image->palette[i * 3 + 2] = layout.map[i * 4 + 2];
      // Marks the entries the file defined, so they can be told from the black filler.
      image->palette_used[i] = layout.defined[i];
    }
  }
  image->width = layout.width;
  image->height = layout.height;
  image->kind = kind;
  image->header = h;
  return true;
}

bool read_targa(const std::uint8_t* bytes, std::uint64_t size, TargaImage* image, std::string* error,
                const TargaReadOptions& options) {
  return read_targa(TargaMemoryInput(bytes, size), image, error, options);
}

// The file is built in a local vector and moved to `out` at the end, so a failure leaves the
// caller's bytes untouched. RGBA input written at 24 bits loses its alpha without being blended.
bool write_targa(const std::uint8_t* pixels, std::int32_t width, std::int32_t height, std::uint64_t stride,
                 std::int32_t samples, const TargaWriteOptions& options, std::vector<std::uint8_t>* out,
                 std::string* error) {
  if (!out) return refuse(error, "no destination");
  if (!pixels) return refuse(error, "no pixels to write");
  if (width < 1 || height < 1) return refuse(error, "a Targa file cannot hold an image with no pixels");
  if (width > 65535 || height > 65535) return refuse(error, "a Targa file holds at most 65535 × 65535 pixels");
  const int out_bytes = options.depth == 0 ? 4 : options.depth == 1 ? 3 : 1;
  if (out_bytes == 4 && samples != 4) return refuse(error, "32-bit Targa needs RGBA pixels");
  if (out_bytes == 3 && samples != 3 && samples != 4) return refuse(error, "24-bit Targa needs RGB or RGBA pixels");
  if (out_bytes == 1 && samples != 1) return refuse(error, "grey Targa needs one sample per pixel");
  if (stride < static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(samples)) {
    return refuse(error, "the source rows are shorter than the image");
  }
  const auto w = static_cast<std::size_t>(width);
  const std::size_t row_bytes = w * static_cast<std::size_t>(out_bytes);
  std::vector<std::uint8_t> file;
  try {
    // The reserve allows for extra run-length bytes, and the 44 covers header and footer.
    file.reserve(static_cast<std::size_t>(height) * (row_bytes + (options.rle ? w + (w + 127) / 128 : 0)) + 44);
    file.assign(18, 0);
    file[2] = static_cast<std::uint8_t>((out_bytes == 1 ? 3 : 2) + (options.rle ? 8 : 0));
    file[12] = static_cast<std::uint8_t>(width & 0xFF);
    file[13] = static_cast<std::uint8_t>(width >> 8);
    file[14] = static_cast<std::uint8_t>(height & 0xFF);
    file[15] = static_cast<std::uint8_t>(height >> 8);
    file[16] = static_cast<std::uint8_t>(out_bytes * 8);
    // The 8 declares eight alpha bits for 32-bit output. Without an extension, the reader here
    // would otherwise ignore the fourth byte.
    file[17] = static_cast<std::uint8_t>((options.top_to_bottom ? 32 : 0) + (out_bytes == 4 ? 8 : 0));
    std::vector<std::uint8_t> row(row_bytes);
    // A pair of grey pixels saves nothing as a run packet, which takes two bytes itself, so grey
    // waits for three. With wider pixels a pair already pays: 4 bytes instead of 6 at 24 bits.
    const std::size_t shortest = out_bytes == 1 ? 3 : 2;
    const auto same = [&](std::size_t a, std::size_t c) {
      return std::memcmp(&row[a * out_bytes], &row[c * out_bytes], static_cast<std::size_t>(out_bytes)) == 0;
    };
    // Runs stop at 128, the most a packet can state, and at the end of the row, so the packets
    // written here do not cross rows.
    const auto run_at = [&](std::size_t p) {
      std::size_t run = 1;
      while (run < 128 && p + run < w && same(p, p + run)) ++run;
      return run;
    };
    for (std::int32_t i = 0; i < height; ++i) {
      const std::int32_t y = options.top_to_bottom ? i : height - 1 - i;
      const std::uint8_t* in = pixels + static_cast<std::size_t>(y) * stride;
      for (std::size_t x = 0; x < w; ++x) {
        const std::uint8_t* s = in + x * static_cast<std::size_t>(samples);
        std::uint8_t* o = &row[x * out_bytes];
        if (out_bytes == 1) {
          o[0] = s[0];
        } else {
          o[0] = s[2];
          o[1] = s[1];
          o[2] = s[0];
          if (out_bytes == 4) o[3] = s[3];
        }
      }
      if (!options.rle) {
        file.insert(file.end(), row.begin(), row.end());
        continue;
      }
      std::size_t p = 0;
      while (p < w) {
        const std::size_t run = run_at(p);
        if (run >= shortest) {
          file.push_back(static_cast<std::uint8_t>(run - 1 + 128));
          file.insert(file.end(), &row[p * out_bytes], &row[p * out_bytes] + out_bytes);
          p += run;
          continue;
        }
        // The raw packet grows over short runs until a worthwhile run starts. Grey 5 5 7 7 7 gives
        // the raw packet 01 05 05 and then the run 82 07.
        std::size_t q = p + run;
        while (q < w && q - p <= 127) {
          const std::size_t r = run_at(q);
          if (r >= shortest) break;
          q += r;
        }
        // In grey images the last step can add two pixels and reach 129, so the packet is cut at
        // 128 and the rest opens the next one.
        const std::size_t e = std::min(q, p + 128);
        file.push_back(static_cast<std::uint8_t>(e - p - 1));
        // The end is formed from the last byte plus one, because indexing with e * out_bytes would
        // go past the vector when the packet closes the row.
        file.insert(file.end(), &row[p * out_bytes], &row[e * out_bytes - 1] + 1);
        p = e;
      }
    }
    if (options.footer) {
      // The eight zero bytes are the footer's two offsets, meaning that no extension or developer
      // area is present. With the signature and the final 0 the footer comes to 26 bytes.
      file.insert(file.end(), 8, 0);
      file.insert(file.end(), kFooterSignature, kFooterSignature + 17);
      file.push_back(0);
    }
  } catch (const std::bad_alloc&) {
    return refuse(error, "the Targa file could not be encoded: out of memory");
  }
  *out = std::move(file);
  return true;
}

}  // namespace phototiff
