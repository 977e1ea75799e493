/*
 * Converts between files of 32-bit float samples and 16-bit planes, in both directions. Reading
 * checks the magic, takes three tokens off the text header with one shared cursor, tests the size
 * against the limits and the bytes present, and only then allocates planes and fills them. Writing
 * applies the same size limits, so the reader accepts the sizes it produces. Both directions turn
 * the rows over, because the file runs bottom to top and memory top to bottom.
 */
#include "raster-formats/flat/pfm_format.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <new>
#include <optional>
#include <string_view>

#include "raster-engine/compositor/set_error.h"
#include "raster-formats/assembly/document_assembly.h"

namespace photodoc {

namespace {

// The pixel cap bites before the side limits do: at the full width of 30720 it leaves at most 8738
// rows.
constexpr std::int64_t kMaxWidth = 30720, kMaxHeight = 32767, kMaxPixels = 268435456;

bool is_space(std::uint8_t c) { return (c >= 9 && c <= 13) || c == 32; }

// The next token from `at`, past whitespace and comments; none at the end.
std::optional<std::string_view> next_token(const std::uint8_t* bytes, std::uint64_t length, std::uint64_t& at) {
  // Loops because a comment may be followed by more whitespace or another comment before the token
  // begins.
  for (;;) {
    while (at < length && is_space(bytes[at])) ++at;
    if (at >= length) return std::nullopt;
    if (bytes[at] != '#') break;
    while (at < length && bytes[at] != '\n' && bytes[at] != '\r') ++at;
  }
  // The token is a view into the caller's bytes. The cursor stops on the delimiter without
  // consuming it, which decode_pfm relies on after the scale.
  const std::uint64_t start = at;
  while (at < length && !is_space(bytes[at]) && bytes[at] != '#') ++at;
  return std::string_view(reinterpret_cast<const char*>(bytes + start), at - start);
}

// from_chars takes no leading plus, so one is dropped first. The token must be used up entirely:
// "12x" gives none, as does a value too big for 64 bits. A negative number passes and is left to
// the caller's range check.
std::optional<std::int64_t> whole_number(std::string_view token) {
  if (!token.empty() && token[0] == '+') token.remove_prefix(1);
  std::int64_t value = 0;
  const auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), value);
  if (token.empty() || ec != std::errc() || end != token.data() + token.size()) return std::nullopt;
  return value;
}

std::optional<double> real_number(std::string_view token) {
  if (!token.empty() && token[0] == '+') token.remove_prefix(1);
  double value = 0;
  const auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), value);
  if (token.empty() || ec != std::errc() || end != token.data() + token.size()) return std::nullopt;
  return value;
}

std::uint16_t to_sample(float v) {
  if (!(v > 0.0f)) return 0;
  if (v >= 1.0f) return 65535;
  return static_cast<std::uint16_t>(std::fmaf(v, 65535.0f, 0.5f));
}

}  // namespace

bool is_pfm(const std::uint8_t* bytes, std::uint64_t length) {
  return bytes && length >= 3 && bytes[0] == 'P' && (bytes[1] == 'F' || bytes[1] == 'f') && is_space(bytes[2]);
}

std::unique_ptr<DivuzDocument> decode_pfm(const std::uint8_t* bytes, std::uint64_t length, std::string* error) {
  if (!is_pfm(bytes, length)) return set_error(error, "PFM: bad magic (not PF/Pf)"), nullptr;
  const int channels = bytes[1] == 'F' ? 3 : 1;
  std::uint64_t at = 2;
  const auto w_token = next_token(bytes, length, at);
  const auto h_token = w_token ? next_token(bytes, length, at) : std::nullopt;
  const auto s_token = h_token ? next_token(bytes, length, at) : std::nullopt;
  if (!s_token) return set_error(error, "PFM: truncated header (width, height and scale expected)"), nullptr;
  const auto width = whole_number(*w_token);
  if (!width) return set_error(error, "PFM: bad width \"" + std::string(*w_token) + "\""), nullptr;
  const auto height = whole_number(*h_token);
  if (!height) return set_error(error, "PFM: bad height \"" + std::string(*h_token) + "\""), nullptr;
  const auto scale = real_number(*s_token);
  if (!scale || *scale == 0) return set_error(error, "PFM: bad scale \"" + std::string(*s_token) + "\""), nullptr;
  // The sides are tested first, so the product is taken only for values too small to overflow it.
  if (*width < 1 || *width > kMaxWidth || *height < 1 || *height > kMaxHeight || *width * *height > kMaxPixels) {
    return set_error(error, "PFM: image size out of range (" + std::to_string(*width) + "\xC3\x97" +
                                std::to_string(*height) + ")"),
           nullptr;
  }
  // Exactly one whitespace byte ends the header. Skipping more would eat samples whose first byte
  // happens to look like whitespace.
  if (at >= length || !is_space(bytes[at])) return set_error(error, "PFM: header not terminated by whitespace"), nullptr;
  ++at;
  const auto w = static_cast<std::int32_t>(*width), h = static_cast<std::int32_t>(*height);
  // A 2x2 colour image has rows of 2 * 3 * 4 = 24 bytes and needs 48; bytes beyond that are
  // ignored.
  const std::uint64_t row_bytes = static_cast<std::uint64_t>(w) * channels * 4;
  const std::uint64_t needed = row_bytes * static_cast<std::uint64_t>(h);
  if (length - at < needed) {
    return set_error(error, "PFM: truncated sample data (" + std::to_string(length - at) + " bytes, need " +
                                std::to_string(needed) + ")"),
           nullptr;
  }
  // Only the sign of the scale is used, for the byte order; its magnitude does not change the
  // samples.
  const bool little = *scale < 0;
  std::vector<Plane16> planes;
  try {
    for (int c = 0; c < channels; ++c) {
      planes.push_back(Plane16::allocate(h, w));
      if (!planes.back().data) return set_error(error, "PFM: plane allocation failed"), nullptr;
    }
  } catch (const std::bad_alloc&) {
    return set_error(error, "PFM: plane allocation failed"), nullptr;
  }
  const std::uint8_t* samples = bytes + at;
  for (std::int32_t m = 0; m < h; ++m) {
    const std::uint8_t* in = samples + static_cast<std::uint64_t>(m) * row_bytes;
    std::uint16_t* out[3] = {};
    // The first file row, m = 0, is the bottom one and goes to plane row h - 1.
    for (int c = 0; c < channels; ++c) out[c] = planes[c].row(h - 1 - m);
    for (std::int32_t x = 0; x < w; ++x) {
      for (int c = 0; c < channels; ++c, in += 4) {
        std::uint32_t word = 0;
        std::memcpy(&word, in, 4);
        if ((std::endian::native == std::endian::little) != little) word = __builtin_bswap32(word);
        out[c][x] = to_sample(std::bit_cast<float>(word));
      }
    }
  }
  std::unique_ptr<DivuzDocument> doc;
  try {
    doc = make_single_layer_document16(channels == 3 ? Mode::RGB : Mode::Grayscale, h, w, std::move(planes),
                                       std::nullopt, 72);
  } catch (const std::bad_alloc&) {
    doc = nullptr;
  }
  if (!doc) return set_error(error, "PFM: plane allocation failed"), nullptr;
  std::string why;
  if (!doc->validate(&why)) return set_error(error, "PFM document failed validation: " + why), nullptr;
  return doc;
}

bool write_pfm(const std::uint16_t* samples, std::int32_t width, std::int32_t height, std::int32_t channels,
               std::vector<std::uint8_t>& out, std::string* error) {
  out.clear();
  if (error) error->clear();
  if (!samples) return refuse(error, "PFM: no samples to encode.");
  if (channels != 1 && channels != 3) {
    return refuse(error, "PFM: " + std::to_string(channels) +
                             " channels \xE2\x80\x94 the format has a magic only for 3 (PF, colour) and 1 (Pf, gray).");
  }
  const std::string size = std::to_string(width) + "\xC3\x97" + std::to_string(height);
  if (width < 1 || height < 1) return refuse(error, "PFM: the image is empty (" + size + ").");
  if (width > kMaxWidth || height > kMaxHeight || static_cast<std::int64_t>(width) * height > kMaxPixels) {
    return refuse(error, "PFM: the image is too large (" + size +
                             "; this writer's limits are 30720\xC3\x97" "32767 and 268435456 pixels, which is what the "
                             "reader accepts).");
  }
  // The last newline is the single whitespace byte the reader consumes before the samples. For a
  // 2x1 gray image the header is 10 bytes and the samples 8.
  const std::string head =
      std::string(channels == 3 ? "PF\n" : "Pf\n") + std::to_string(width) + " " + std::to_string(height) + "\n-1\n";
  const std::size_t row = static_cast<std::size_t>(width) * channels;
  try {
    out.resize(head.size() + row * height * 4);
  } catch (const std::bad_alloc&) {
    out.clear();
    return refuse(error, "PFM: out of memory building the file.");
  }
  std::memcpy(out.data(), head.data(), head.size());
  std::uint8_t* p = out.data() + head.size();
  for (std::int32_t y = height - 1; y >= 0; --y) {
    const std::uint16_t* in = samples + static_cast<std::size_t>(y) * row;
    for (std::size_t i = 0; i < row; ++i, p += 4) {
      // to_sample undoes this division: the float error is far below the half step it rounds by,
      // so 16-bit values survive a write and a read.
      std::uint32_t word = std::bit_cast<std::uint32_t>(static_cast<float>(in[i]) / 65535.0f);
      if (std::endian::native != std::endian::little) word = __builtin_bswap32(word);
      std::memcpy(p, &word, 4);
    }
  }
  return true;
}

}  // namespace photodoc
