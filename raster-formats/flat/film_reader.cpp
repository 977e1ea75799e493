/*
 * Decodes DPX and Cineon scans through one shared pipeline. Each decoder recognises the byte order
 * from the magic, reads its own header offsets and reduces them to a common description: sample
 * layout, channel arrangement, flips and data offset. The layout step proves that the rows fit in
 * the file, and only then are planes allocated and lines unpacked, widened to 16 bits and placed.
 * Code values undergo no tone conversion. Failures return null with a sentence in the error
 * string.
 */
#include "raster-formats/flat/film_reader.h"

#include <cstring>
#include <new>
#include <vector>

#include "raster-engine/compositor/set_error.h"
#include "raster-formats/assembly/document_assembly.h"

namespace photodoc {

namespace {

// The file as the readers see it: fields outside it read as 0.
struct EndianView {
  const std::uint8_t* data = nullptr;
  std::uint64_t size = 0;
  bool swap = false;  // big-endian file

  // Assembles up to four bytes by shifts, so the result does not depend on the host's byte order:
  // 00 00 08 00 is 2048 in a big-endian file and 524288 in a little-endian one. Subtracting after
  // the first comparison keeps the bounds test from wrapping on huge offsets.
  std::uint32_t uint_at(std::uint64_t offset, int n) const {
    if (!data || offset > size || size - offset < static_cast<std::uint64_t>(n)) return 0;
    std::uint32_t v = 0;
    for (int k = 0; k < n; ++k) {
      const std::uint32_t b = data[offset + k];
      v |= swap ? b << (8 * (n - 1 - k)) : b << (8 * k);
    }
    return v;
  }
  std::uint32_t u32_at(std::uint64_t offset) const { return uint_at(offset, 4); }
  std::uint16_t u16_at(std::uint64_t offset) const { return static_cast<std::uint16_t>(uint_at(offset, 2)); }
  std::uint8_t u8_at(std::uint64_t offset) const { return offset < size ? data[offset] : 0; }
};

// How samples lie in a row. A word_bits of 0 means one continuous bit string without words;
// otherwise per_word samples share a word, and high_first tells whether the spare bits are at its
// low end. The row stride is in bytes, padding included.
struct FilmSampleLayout {
  std::int32_t bits = 0;
  std::int32_t word_bits = 0;
  bool high_first = true;
  std::int32_t per_word = 1;
  std::int64_t row_stride = 0;
};

// Maps the samples of a pixel to planes: colour[p] is the index within the pixel that feeds plane
// p, and alpha is such an index or -1 for none. ABGR is therefore {3, 2, 1} with alpha 0.
struct Components {
  int per_pixel;
  int colour[3];
  int planes;
  int alpha;
  Mode mode;
};

// The pixel limit is needed besides the two side limits, which together would admit about a
// billion pixels: at width 30720 the greatest height is 8738. Passing also guarantees that both
// sides fit a signed 32-bit integer, to which callers convert them.
bool check_film_size(std::uint32_t width, std::uint32_t height, std::string* error) {
  if (width >= 1 && width <= 30720 && height >= 1 && height <= 32767 &&
      static_cast<std::uint64_t>(width) * height <= 268435456u) {
    return true;
  }
  return refuse(error, "implausible image size (" + std::to_string(width) + "\xC3\x97" + std::to_string(height) + ")");
}

bool decode_film_orientation(std::uint32_t code, bool dpx, bool* flip_x, bool* flip_y, std::string* error) {
  if (code > 3) {
    return refuse(error, "unsupported image orientation " + std::to_string(code) + " (transposed rasters are not read)");
  }
  // The two formats assign the low bits the other way round: code 1 mirrors left to right in DPX
  // but top to bottom in Cineon. Code 3 does both in either.
  if (dpx) {
    *flip_x = code & 1;
    *flip_y = code & 2;
  } else {
    *flip_y = code & 1;
    *flip_x = code & 2;
  }
  return true;
}

// Works out the distance between rows and checks that every line lies within the available bytes,
// which counts from the data offset. A nonzero word_bits must be at least bits, or per_word
// becomes 0 and the next division fails.
bool film_sample_layout(std::int32_t bits, std::int32_t word_bits, bool high_first, std::uint64_t samples_per_line,
                        std::uint64_t lines, std::uint32_t padding, std::uint64_t available, FilmSampleLayout* layout,
                        std::string* error) {
  layout->bits = bits;
  layout->word_bits = word_bits;
  layout->high_first = high_first;
  std::uint64_t line_bytes = 0;
  if (word_bits != 0) {
    layout->per_word = word_bits / bits;
    // Words are not shared between lines: five 10-bit samples need two 32-bit words, 8 bytes.
    line_bytes = (samples_per_line + layout->per_word - 1) / layout->per_word * (word_bits / 8);
  } else {
    layout->per_word = 1;
    // As a bit string, five 12-bit samples take 60 bits and are rounded up to 8 bytes.
    line_bytes = (samples_per_line * bits + 7) / 8;
  }
  std::uint64_t stride = line_bytes;
  // Zero and implausibly large paddings, the all-ones "undefined" among them, count as not stated.
  if (padding > 0 && padding < 0x100000) {
    stride = line_bytes + padding;
  } else if (line_bytes % 4 != 0) {
    const std::uint64_t rounded = (line_bytes + 3) / 4 * 4;
    // Without a stated padding, rows are taken as aligned to 4 bytes if the file is long enough
    // for that. Lines of 15 bytes become 16; ten of them need 160 bytes, and with just 150
    // available the stride stays 15.
    if (lines * rounded <= available) stride = rounded;
  }
  layout->row_stride = static_cast<std::int64_t>(stride);
  // Dividing rather than multiplying keeps the comparison from overflowing.
  if (stride == 0 || available / stride < lines) {
    return refuse(error, "truncated image data (" + std::to_string(available) + " bytes, need " +
                             std::to_string(lines * stride) + ")");
  }
  return true;
}

// Repeats the high bits in the empty low ones so that zero stays 0 and full scale reaches 65535:
// at 10 bits, 1023 gives 65472 | 63 = 65535, and 512 gives 32768 | 32 = 32800. A plain shift would
// leave white short of the top.
std::uint16_t widen(std::uint32_t v, std::int32_t bits) {
  switch (bits) {
    case 8: return static_cast<std::uint16_t>(v * 257);
    case 10: return static_cast<std::uint16_t>(v << 6 | v >> 4);
    case 12: return static_cast<std::uint16_t>(v << 4 | v >> 8);
    default: return static_cast<std::uint16_t>(v);
  }
}

// Unpacks the raster line by line into a buffer of widened samples, then distributes them to the
// planes. It relies on film_sample_layout having accepted the layout: a read past the end would
// yield zeros instead of an error.
std::unique_ptr<DivuzDocument> build_film_document(const EndianView& view, std::uint64_t offset,
                                                   const FilmSampleLayout& layout, std::int32_t rows,
                                                   std::int32_t columns, const Components& c, bool flip_x,
                                                   bool flip_y, std::string* error) {
  std::vector<Plane16> planes;
  std::optional<Plane16> alpha;
  std::vector<std::uint16_t> line;
  try {
    for (int p = 0; p < c.planes; ++p) {
      planes.push_back(Plane16::allocate(rows, columns));
      if (!planes.back().has_data()) return set_error(error, "plane allocation failed"), nullptr;
    }
    if (c.alpha >= 0) {
      alpha = Plane16::allocate(rows, columns, 65535);
      if (!alpha->has_data()) return set_error(error, "plane allocation failed"), nullptr;
    }
    line.resize(static_cast<std::size_t>(columns) * c.per_pixel);
  } catch (const std::bad_alloc&) {
    return set_error(error, "plane allocation failed"), nullptr;
  }
  // Shifting a 32-bit one by 32 is undefined, hence the separate case.
  const std::uint32_t mask = layout.bits == 32 ? 0xFFFFFFFFu : (1u << layout.bits) - 1;
  for (std::int32_t y = 0; y < rows; ++y) {
    const std::uint64_t start = offset + static_cast<std::uint64_t>(y) * layout.row_stride;
    for (std::size_t i = 0; i < line.size(); ++i) {
      std::uint32_t value = 0;
      if (layout.word_bits != 0) {
        const std::uint64_t index = i / layout.per_word;
        const std::uint64_t at = start + index * (layout.word_bits / 8);
        const std::uint32_t word = layout.word_bits == 8 ? view.u8_at(at) : view.uint_at(at, layout.word_bits / 8);
        const auto k = static_cast<std::int32_t>(i - index * layout.per_word);
        // Both orders keep the first sample in the highest position; they differ in where the
        // unused bits lie. Three 10-bit samples in 32 bits use shifts 22, 12, 2 when high_first is
        // set and 20, 10, 0 when it is not. A 12-bit sample in 16 bits uses 4 or 0.
        const std::int32_t shift = layout.high_first ? layout.word_bits - layout.bits * (k + 1)
                                                     : layout.bits * (layout.per_word - 1 - k);
        value = (word >> shift) & mask;
      } else {
        const std::uint64_t first = static_cast<std::uint64_t>(i) * layout.bits;
        // The bit string runs from the top bit of each byte downwards, in file order, so the byte
        // order of the file plays no part. Sample 1 at 12 bits starts at bit 12, which is bit 3 of
        // byte 1.
        for (std::int32_t b = 0; b < layout.bits; ++b) {
          const std::uint64_t bit = first + b;
          value = value << 1 | ((view.u8_at(start + bit / 8) >> (7 - bit % 8)) & 1u);
        }
      }
      line[i] = widen(value, layout.bits);
    }
    // Flips are applied to the destination, so the file is still read from front to back: with
    // flip_y the first line stored becomes the bottom row.
    const std::int32_t row = flip_y ? rows - 1 - y : y;
    for (std::int32_t x = 0; x < columns; ++x) {
      const std::int32_t col = flip_x ? columns - 1 - x : x;
      const std::uint16_t* px = line.data() + static_cast<std::size_t>(x) * c.per_pixel;
      for (int p = 0; p < c.planes; ++p) planes[p].row(row)[col] = px[c.colour[p]];
      if (alpha) alpha->row(row)[col] = px[c.alpha];
    }
  }
  std::unique_ptr<DivuzDocument> doc;
  try {
    doc = make_single_layer_document16(c.mode, rows, columns, std::move(planes), std::move(alpha), 72);
  } catch (const std::bad_alloc&) {
    doc = nullptr;
  }
  if (!doc) return set_error(error, "plane allocation failed"), nullptr;
  std::string why;
  if (!doc->validate(&why)) return set_error(error, "document failed validation: " + why), nullptr;
  return doc;
}

// The format's name in front of a shared step's sentence.
std::unique_ptr<DivuzDocument> prefixed(std::unique_ptr<DivuzDocument> doc, const char* name, std::string* error) {
  // Does nothing to a successful result or a missing error string, and a sentence that already
  // bears the name is not prefixed twice.
  if (!doc && error && !error->empty() && error->rfind(std::string(name) + ":", 0) != 0) {
    *error = std::string(name) + ": " + *error;
  }
  return doc;
}

// Tells the byte order from which spelling of the magic is found. Four bytes must be readable, and
// swap is left untouched when neither matches.
bool magic_is(const std::uint8_t* bytes, const char* big, const char* little, bool* swap) {
  if (std::memcmp(bytes, big, 4) == 0) return *swap = true, true;
  if (std::memcmp(bytes, little, 4) == 0) return *swap = false, true;
  return false;
}

// An accepted offset is below length, so the callers' length - offset cannot wrap or be zero.
bool offset_ok(std::uint32_t offset, std::uint32_t least, std::uint64_t length) {
  return offset >= least && offset != 0xFFFFFFFFu && offset < length;
}

}  // namespace

// Sniffs from the first 8 bytes: the magic plus a plausible data offset, which makes a chance
// match of four letters less likely. The offset is not compared with length, so the beginning of a
// file is enough. A true result does not promise that decode_dpx will succeed.
bool is_dpx(const std::uint8_t* bytes, std::uint64_t length) {
  bool swap = false;
  if (!bytes || length < 8 || !magic_is(bytes, "SDPX", "XPDS", &swap)) return false;
  const std::uint32_t offset = EndianView{bytes, length, swap}.u32_at(4);
  return offset >= 768 && offset < 0x10000000u;
}

// Same test as for DPX, with the lowest offset being the 712 bytes that decode_cineon requires as
// headers.
bool is_cineon(const std::uint8_t* bytes, std::uint64_t length) {
  bool swap = false;
  if (!bytes || length < 8 || !magic_is(bytes, "\x80\x2A\x5F\xD7", "\xD7\x5F\x2A\x80", &swap)) return false;
  const std::uint32_t offset = EndianView{bytes, length, swap}.u32_at(4);
  return offset >= 712 && offset < 0x10000000u;
}

std::unique_ptr<DivuzDocument> decode_dpx(const std::uint8_t* bytes, std::uint64_t length, std::string* error) {
  if (!bytes || length < 1664) return set_error(error, "DPX: file too short for its headers"), nullptr;
  bool swap = false;
  if (!magic_is(bytes, "SDPX", "XPDS", &swap)) return set_error(error, "DPX: bad magic (not SDPX/XPDS)"), nullptr;
  const EndianView view{bytes, length, swap};
  // The count is checked for being present, but the fields below belong to the first element, and
  // that is the one decoded.
  const std::uint16_t elements = view.u16_at(770);
  if (elements == 0 || elements == 0xFFFF) return set_error(error, "DPX: no image elements"), nullptr;
  const std::uint32_t width = view.u32_at(772), height = view.u32_at(776);
  if (!check_film_size(width, height, error)) return nullptr;
  // The comparison is with 1 alone, so a field left undefined is taken as unsigned.
  if (view.u32_at(780) == 1) return set_error(error, "DPX: signed sample data is not read"), nullptr;
  if (view.u16_at(806) == 1) return set_error(error, "DPX: run-length encoded image data is not read"), nullptr;
  const int bits = view.u8_at(803);
  if (bits == 32 || bits == 64) {
    return set_error(error, "DPX: " + std::to_string(bits) +
                                "-bit floating-point samples are not read yet (8/10/12/16-bit are)"),
           nullptr;
  }
  if (bits != 8 && bits != 10 && bits != 12 && bits != 16) {
    return set_error(error, "DPX: unsupported bit size " + std::to_string(bits)), nullptr;
  }
  const int descriptor = view.u8_at(800);
  Components c{};
  switch (descriptor) {
    // Single-component descriptors of different meaning are all shown as gray.
    case 1: case 2: case 3: case 4: case 6: case 8: c = {1, {0, 0, 0}, 1, -1, Mode::Grayscale}; break;
    case 50: c = {3, {0, 1, 2}, 3, -1, Mode::RGB}; break;
    case 51: c = {4, {0, 1, 2}, 3, 3, Mode::RGB}; break;
    case 52: c = {4, {3, 2, 1}, 3, 0, Mode::RGB}; break;
    default:
      return set_error(error, "DPX: image descriptor " + std::to_string(descriptor) +
                                  " is not read (RGB 50, RGBA 51, ABGR 52 and the single-component descriptors are)"),
             nullptr;
  }
  std::uint32_t orientation = view.u16_at(768);
  // All ones marks an undefined field and is read as the normal orientation; otherwise it would be
  // refused as a code above 3.
  if (orientation == 0xFFFF) orientation = 0;
  bool flip_x = false, flip_y = false;
  if (!decode_film_orientation(orientation, true, &flip_x, &flip_y, error)) return nullptr;
  std::uint32_t offset = view.u32_at(808);
  // The element's own offset has priority. If it is missing or out of range, the one in the file
  // header is tried before giving up.
  if (!offset_ok(offset, 768, length)) offset = view.u32_at(4);
  if (!offset_ok(offset, 768, length)) return set_error(error, "DPX: image data offset out of range"), nullptr;
  const std::uint16_t packing = view.u16_at(804);
  const std::int32_t filled = bits == 10 ? 32 : bits == 8 ? 8 : 16;
  std::int32_t word_bits = filled;
  bool high_first = true;
  switch (packing) {
    // Tightly packed 8-bit and 16-bit samples fill their words exactly, so they take the word
    // path, which respects the file's byte order as the bit path does not. The 10-bit and 12-bit
    // ones are read as a bit string.
    case 0: word_bits = bits == 8 ? 8 : bits == 16 ? 16 : 0; break;
    // An undefined packing is treated like 1, filled words with the spare bits at the low end.
    case 1: case 0xFFFF: break;
    case 2: high_first = false; break;
    default: return set_error(error, "DPX: unsupported packing " + std::to_string(packing)), nullptr;
  }
  FilmSampleLayout layout;
  if (!film_sample_layout(bits, word_bits, high_first, static_cast<std::uint64_t>(width) * c.per_pixel, height,
                          view.u32_at(812), length - offset, &layout, error)) {
    return prefixed(nullptr, "DPX", error);
  }
  return prefixed(build_film_document(view, offset, layout, static_cast<std::int32_t>(height),
                                      static_cast<std::int32_t>(width), c, flip_x, flip_y, error),
                  "DPX", error);
}

std::unique_ptr<DivuzDocument> decode_cineon(const std::uint8_t* bytes, std::uint64_t length, std::string* error) {
  if (!bytes || length < 712) return set_error(error, "Cineon: file too short for its headers"), nullptr;
  bool swap = false;
  if (!magic_is(bytes, "\x80\x2A\x5F\xD7", "\xD7\x5F\x2A\x80", &swap)) {
    return set_error(error, "Cineon: bad magic (not 0x802A5FD7)"), nullptr;
  }
  const EndianView view{bytes, length, swap};
  const int channels = view.u8_at(193);
  if (channels < 1 || channels > 8) {
    return set_error(error, "Cineon: implausible channel count " + std::to_string(channels)), nullptr;
  }
  const std::uint32_t width = view.u32_at(200), height = view.u32_at(204);
  if (!check_film_size(width, height, error)) return nullptr;
  const int bits = view.u8_at(198);
  // Channel records are 28 bytes apart from offset 196, so the second one starts at 224. They must
  // agree with the first in depth and size because one layout serves the entire raster.
  for (int k = 1; k < channels; ++k) {
    const std::uint64_t at = 196 + 28 * static_cast<std::uint64_t>(k);
    if (view.u8_at(at + 2) != bits || view.u32_at(at + 4) != width || view.u32_at(at + 8) != height) {
      return set_error(error, "Cineon: channels of different size/depth are not read"), nullptr;
    }
  }
  if (bits != 8 && bits != 10 && bits != 12 && bits != 16) {
    return set_error(error, "Cineon: unsupported bit depth " + std::to_string(bits) + " (8/10/12/16 are read)"), nullptr;
  }
  const int interleave = view.u8_at(680);
  // Both 0 and the undefined 255 pass as pixel-interleaved.
  if (interleave >= 1 && interleave <= 254) {
    return set_error(error, "Cineon: only pixel-interleaved image data is read"), nullptr;
  }
  if (view.u8_at(682) == 1) return set_error(error, "Cineon: signed sample data is not read"), nullptr;
  const int packing = view.u8_at(681);
  std::int32_t word_bits = 0;
  bool high_first = true;
  // Codes 1 to 6 pair a word size with a side: the odd ones put the spare bits at the low end, the
  // even ones at the high end.
  switch (packing) {
    case 0: word_bits = 0; break;
    case 1: case 2: word_bits = 8; high_first = packing == 1; break;
    case 3: case 4: word_bits = 16; high_first = packing == 3; break;
    case 5: case 6: word_bits = 32; high_first = packing == 5; break;
    case 0xFF: word_bits = bits == 10 ? 32 : bits == 8 ? 8 : 16; break;
    default: return set_error(error, "Cineon: unsupported packing " + std::to_string(packing)), nullptr;
  }
  // Keeps the layout step from dividing by zero: 10-bit samples in 8-bit words would give 8 / 10 =
  // 0 samples per word.
  if (word_bits != 0 && word_bits < bits) {
    return set_error(error, "Cineon: packing " + std::to_string(packing) + " cannot hold a " + std::to_string(bits) +
                                "-bit sample"),
           nullptr;
  }
  Components c{};
  switch (channels) {
    case 1: c = {1, {0, 0, 0}, 1, -1, Mode::Grayscale}; break;
    case 3: c = {3, {0, 1, 2}, 3, -1, Mode::RGB}; break;
    case 4: c = {4, {0, 1, 2}, 3, 3, Mode::RGB}; break;
    default:
      return set_error(error, "Cineon: " + std::to_string(channels) + "-channel images are not read (1, 3 and 4 are)"),
             nullptr;
  }
  std::uint32_t orientation = view.u8_at(192);
  if (orientation == 0xFF) orientation = 0;
  bool flip_x = false, flip_y = false;
  if (!decode_film_orientation(orientation, false, &flip_x, &flip_y, error)) return nullptr;
  const std::uint32_t offset = view.u32_at(4);
  // Unlike DPX there is no second offset to fall back on.
  if (!offset_ok(offset, 712, length)) return set_error(error, "Cineon: image data offset out of range"), nullptr;
  FilmSampleLayout layout;
  if (!film_sample_layout(bits, word_bits, high_first, static_cast<std::uint64_t>(width) * channels, height,
                          view.u32_at(684), length - offset, &layout, error)) {
    return prefixed(nullptr, "Cineon", error);
  }
  return prefixed(build_film_document(view, offset, layout, static_cast<std::int32_t>(height),
                                      static_cast<std::int32_t>(width), c, flip_x, flip_y, error),
                  "Cineon", error);
}

}  // namespace photodoc
