/*
 * Builds complete DPX and Cineon files in memory from interleaved 16-bit samples. Both writers
 * follow the same order: check the request, let the shared body encoder size the buffer and fill
 * in the raster from byte 2048, then patch the header fields into the zeroed space before it.
 * Header fields that describe depth, packing and offset must agree with what the body encoder
 * produced. On failure the output is empty and the error string holds a sentence.
 */
#include "raster-formats/flat/film_writer.h"

#include <bit>
#include <cstring>
#include <new>

#include "platform/byte_order.h"
#include "raster-engine/compositor/set_error.h"

namespace photodoc {

namespace {

// The limits equal those of check_film_size in film_reader.cpp and have to change together with
// them, or files could be written that the reader refuses. They are 64-bit so that the pixel
// product is not computed in 32 bits.
constexpr std::int64_t kMaxWidth = 30720, kMaxHeight = 32767, kMaxPixels = 268435456;

void put32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) { platform::store_be32(out.data() + at, v); }
void put16(std::vector<std::uint8_t>& out, std::size_t at, std::uint16_t v) {
  platform::store_uint(out.data() + at, v, 2, false);
}
void put_float(std::vector<std::uint8_t>& out, std::size_t at, float v) { put32(out, at, std::bit_cast<std::uint32_t>(v)); }
// Copies at most width - 1 bytes and relies on the field being zeroed beforehand for the
// terminator. Bytes outside printable ASCII become underscores, so a two-byte UTF-8 letter shows
// as two.
void put_text(std::vector<std::uint8_t>& out, std::size_t at, std::size_t width, const std::string& text) {
  const std::size_t n = std::min(text.size(), width - 1);
  for (std::size_t i = 0; i < n; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    out[at + i] = c >= 0x20 && c <= 0x7E ? c : '_';
  }
}
void fill(std::vector<std::uint8_t>& out, std::size_t at, std::size_t width, std::uint8_t value) {
  std::memset(out.data() + at, value, width);
}

std::uint32_t full_scale(std::int32_t bits) { return (1u << bits) - 1; }
// Scales the 10-bit reference code 95 to the other depths: 24 at 8 bits, (95 * 256 + 416) / 1023,
// and 380 at 12. At 16 bits the value is a constant.
std::uint32_t reference_low(std::int32_t bits) {
  return bits == 16 ? 6086u : static_cast<std::uint32_t>((95u * (1u << bits) + 416u) / 1023u);
}
// The same for the upper reference code 685: 171 at 8 bits and 2742 at 12.
std::uint32_t reference_high(std::int32_t bits) {
  return bits == 16 ? 43882u : static_cast<std::uint32_t>((685u * (1u << bits) - 174u) / 1023u);
}

}  // namespace

// Bytes per row as encode_film_body lays them out. Rows of 8 bits are padded to a multiple of 4,
// and three 10-bit samples share a 4-byte word, so 5 samples take 8 bytes. At 12 and 16 bits a
// sample takes 2 bytes, without row padding.
std::uint64_t film_row_bytes(std::int64_t samples, std::int32_t bits) {
  if (samples <= 0) return 0;
  const auto n = static_cast<std::uint64_t>(samples);
  switch (bits) {
    case 8: return (n + 3) / 4 * 4;
    case 10: return 4 * ((n + 2) / 3);
    default: return 2 * n;
  }
}

// Validates the request before anything is allocated; encode_film_body depends on it for a
// nonempty image and a known depth.
bool check_film_write(const std::uint16_t* samples, std::uint32_t width, std::int32_t height, std::int32_t channels,
                      const FilmWriteOptions& options, const char* name, std::string* error) {
  const std::string who(name);
  if (!samples) return refuse(error, who + ": no samples to encode.");
  if (channels != 1 && channels != 3) {
    return refuse(error, who + ": " + std::to_string(channels) +
                             " channels \xE2\x80\x94 this writer emits 3 (RGB) or 1 (Luma); the format's alpha "
                             "descriptors are deliberately not used.");
  }
  const std::int32_t bits = options.bits;
  if (bits != 8 && bits != 10 && bits != 12 && bits != 16) {
    return refuse(error, who + ": " + std::to_string(bits) + "-bit samples are not written (8, 10, 12 and 16 are).");
  }
  const std::string size = std::to_string(width) + "\xC3\x97" + std::to_string(height);
  if (width < 1 || height < 1) return refuse(error, who + ": the image is empty (" + size + ").");
  if (width > kMaxWidth || height > kMaxHeight || static_cast<std::int64_t>(width) * height > kMaxPixels) {
    return refuse(error, who + ": the image is too large (" + size +
                             "; this writer's limits are 30720\xC3\x97" "32767 and 268435456 pixels, which is what the "
                             "reader accepts).");
  }
  return true;
}

// Expects rows from top to bottom without gaps, channels interleaved. The buffer starts out
// zeroed, which supplies the row padding at 8 bits and the header fields the writers leave unset.
bool encode_film_body(const std::uint16_t* samples, std::uint32_t width, std::int32_t height, std::int32_t channels,
                      std::int32_t bits, const char* name, std::vector<std::uint8_t>& out, std::uint64_t* row_bytes,
                      std::string* error) {
  const std::size_t n = static_cast<std::size_t>(width) * static_cast<std::size_t>(channels);
  const std::uint64_t row = film_row_bytes(static_cast<std::int64_t>(n), bits);
  if (row_bytes) *row_bytes = row;
  std::vector<std::uint16_t> scaled;
  try {
    out.assign(2048 + row * static_cast<std::uint64_t>(height), 0);
    // Two spare samples let the 10-bit loop read whole triples: with n = 4 the second triple reads
    // indexes 3, 4 and 5.
    scaled.resize(n + 2);
  } catch (const std::bad_alloc&) {
    out.clear();
    return refuse(error, std::string(name) + ": out of memory building the file.");
  }
  const std::uint32_t top = full_scale(bits);
  for (std::int32_t y = 0; y < height; ++y) {
    const std::uint16_t* in = samples + static_cast<std::size_t>(y) * n;
    for (std::size_t i = 0; i < n; ++i) {
      // Rounds to the nearest code: 32768 at 10 bits is (32768 * 1023 + 32767) / 65535 = 512.
      // Codes widened by film_reader.cpp return to their former value.
      scaled[i] = bits == 16 ? in[i] : static_cast<std::uint16_t>((in[i] * top + 32767u) / 65535u);
    }
    scaled[n] = scaled[n + 1] = 0;
    std::uint8_t* p = out.data() + 2048 + static_cast<std::uint64_t>(y) * row;
    switch (bits) {
      case 8:
        for (std::size_t i = 0; i < n; ++i) p[i] = static_cast<std::uint8_t>(scaled[i]);
        break;
      case 10:
        for (std::size_t i = 0; i < n; i += 3, p += 4) {
          // Leaves the two spare bits at the low end, which is what packing code 1 in DPX and 5 in
          // Cineon announce.
          platform::store_be32(p, std::uint32_t(scaled[i]) << 22 | std::uint32_t(scaled[i + 1]) << 12 |
                                      std::uint32_t(scaled[i + 2]) << 2);
        }
        break;
      case 12:
        // Shifted up by 4 so that the spare bits are at the low end here too.
        for (std::size_t i = 0; i < n; ++i) platform::store_uint(p + 2 * i, std::uint32_t(scaled[i]) << 4, 2, false);
        break;
      default:
        for (std::size_t i = 0; i < n; ++i) platform::store_uint(p + 2 * i, scaled[i], 2, false);
        break;
    }
  }
  return true;
}

// The log option affects header values alone: samples are scaled alike with or without it, so the
// caller must supply log-encoded ones.
bool write_dpx(const std::uint16_t* samples, std::uint32_t width, std::int32_t height, std::int32_t channels,
               const FilmWriteOptions& options, std::vector<std::uint8_t>& out, std::string* error) {
  out.clear();
  if (error) error->clear();
  if (!check_film_write(samples, width, height, channels, options, "DPX", error)) return false;
  // Has to come before the header fields, since it replaces the whole contents of the buffer.
  if (!encode_film_body(samples, width, height, channels, options.bits, "DPX", out, nullptr, error)) return false;
  const std::int32_t bits = options.bits;
  // All ones stands for an undefined field. This second header part is marked so throughout, and
  // the lines from 1408 on then overwrite what is known or meant to be zero; done later, the fill
  // would erase them.
  fill(out, 1408, 640, 0xFF);
  std::memcpy(out.data(), "SDPX", 4);
  put32(out, 4, 2048);
  std::memcpy(out.data() + 8, "V2.0", 4);
  put32(out, 16, static_cast<std::uint32_t>(out.size()));
  fill(out, 20, 4, 0xFF);
  // The two header lengths add up to 2048, the offset at which the raster starts.
  put32(out, 24, 1664);
  put32(out, 28, 384);
  put_text(out, 36, 100, options.file_name);
  put_text(out, 160, 100, options.creator.empty() ? std::string("Korvi") : options.creator);
  fill(out, 660, 4, 0xFF);
  put16(out, 770, 1);
  put32(out, 772, width);
  put32(out, 776, static_cast<std::uint32_t>(height));
  // The reference codes tell a reader which code values correspond to the quantities beside them:
  // 95 and 685 for a 10-bit log file, otherwise 0 and full scale.
  put32(out, 784, options.log ? reference_low(bits) : 0);
  put_float(out, 788, 0.0f);
  put32(out, 792, options.log ? reference_high(bits) : full_scale(bits));
  put_float(out, 796, options.log ? 2.048f : 1.0f);
  out[800] = channels == 3 ? 50 : 6;
  out[801] = out[802] = options.log ? 3 : 2;
  out[803] = static_cast<std::uint8_t>(bits);
  // Samples of 10 and 12 bits sit in larger words with spare bits; those of 8 and 16 fill theirs,
  // so they need no filling.
  put16(out, 804, bits == 10 || bits == 12 ? 1 : 0);
  put32(out, 808, 2048);
  put_text(out, 820, 32, channels == 3 ? "RGB" : "Luma");
  put32(out, 1408, 0);
  put32(out, 1412, 0);
  put32(out, 1424, width);
  put32(out, 1428, static_cast<std::uint32_t>(height));
  // Clears the area before the text at 1556 goes in, because put_text writes no terminator of its
  // own.
  fill(out, 1432, 1620 - 1432, 0);
  put_text(out, 1556, 32, "Korvi");
  put32(out, 1628, 1);
  put32(out, 1632, 1);
  fill(out, 1644, 20, 0);
  fill(out, 1664, 48, 0);
  fill(out, 1732, 1920 - 1732, 0);
  fill(out, 1972, 76, 0);
  return true;
}

bool write_cineon(const std::uint16_t* samples, std::uint32_t width, std::int32_t height, std::int32_t channels,
                  const FilmWriteOptions& options, std::vector<std::uint8_t>& out, std::string* error) {
  out.clear();
  if (error) error->clear();
  if (!check_film_write(samples, width, height, channels, options, "Cineon", error)) return false;
  if (!encode_film_body(samples, width, height, channels, options.bits, "Cineon", out, nullptr, error)) return false;
  const std::int32_t bits = options.bits;
  // As in DPX, the second header part starts as undefined and is then cleared piece by piece
  // below, leaving bytes 1024 to 1035 and 1068 to 1075 at all ones.
  fill(out, 1024, 1024, 0xFF);
  const std::uint8_t magic[4] = {0x80, 0x2A, 0x5F, 0xD7};
  std::memcpy(out.data(), magic, 4);
  put32(out, 4, 2048);
  put32(out, 8, 1024);
  put32(out, 12, 1024);
  put32(out, 20, static_cast<std::uint32_t>(out.size()));
  std::memcpy(out.data() + 24, "V4.5", 4);
  put_text(out, 32, 100, options.file_name);
  out[193] = static_cast<std::uint8_t>(channels);
  // One 28-byte record per channel, identical in depth and size as decode_cineon demands. Unlike
  // in DPX, the reference codes are stored as floats.
  for (int k = 0; k < channels; ++k) {
    const std::size_t at = 196 + 28 * static_cast<std::size_t>(k);
    out[at + 1] = static_cast<std::uint8_t>(channels == 3 ? k + 1 : 0);
    out[at + 2] = static_cast<std::uint8_t>(bits);
    put32(out, at + 4, width);
    put32(out, at + 8, static_cast<std::uint32_t>(height));
    put_float(out, at + 12, options.log ? static_cast<float>(reference_low(bits)) : 0.0f);
    put_float(out, at + 16, 0.0f);
    put_float(out, at + 20, static_cast<float>(options.log ? reference_high(bits) : full_scale(bits)));
    put_float(out, at + 24, options.log ? 2.048f : 1.0f);
  }
  // Offset 420 is the end of the space for eight channel records, 196 + 8 * 28.
  fill(out, 420, 32, 0xFF);
  // Names the word size used by the body encoder, spare bits at the low end: 32 bits for 10-bit
  // samples, 8 for 8-bit, 16 for 12-bit and 16-bit. The interleave byte before it stays 0,
  // pixel-interleaved.
  out[681] = bits == 10 ? 5 : bits == 8 ? 1 : 3;
  fill(out, 712, 8, 0xFF);
  fill(out, 972, 12, 0xFF);
  fill(out, 1036, 32, 0);
  fill(out, 1076, 1308 - 1076, 0);
  fill(out, 1308, 740, 0);
  return true;
}

}  // namespace photodoc
