/*
 * Reads and writes bitmaps that are stored as C source text: two size defines followed by an array
 * of numbers. The decoder finds the defines, bounds the size, then scans the array without a real
 * C parser, turning 8-bit or 16-bit values into one common byte layout before unpacking the bits
 * into a plane. The writer builds the text form with 8-bit values. In both directions the lowest
 * bit is the leftmost pixel and a set bit is black, the reverse of WBMP on both counts. Small text
 * helpers for digits, case, decimals and tokens sit in front and carry the parsing.
 */
#include "raster-formats/historical/xbm_format.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace photodoc {

namespace {

constexpr const char* kXbmName = "XBM";

bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }
int hex_value(unsigned char c) { return hex_digit_value(static_cast<char>(c)); }

}  // namespace

int hex_digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  // A negative result marks a character that is no hex digit, so it can't be confused with the
  // digit 0; the array scan stops a number on it.
  return -1;
}

std::string to_lower_copy(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    // Only ASCII letters change, whatever the locale; other bytes, UTF-8 included, pass through as
    // they are.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// The whole text must be a number: a lone sign, an empty text or a trailing character such as the
// `;` in `16;` fails, and `out` is then left as it was.
bool parse_decimal(std::string_view text, std::int64_t& out) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i >= text.size()) return false;
  std::uint64_t value = 0;
  for (; i < text.size(); ++i) {
    if (!is_digit(static_cast<unsigned char>(text[i]))) return false;
    value = value * 10 + static_cast<unsigned>(text[i] - '0');
    // Testing after each digit keeps the value small enough that the next multiplication by 10
    // cannot overflow, however many digits follow.
    if (value > (1ull << 40)) return false;
  }
  out = negative ? -static_cast<std::int64_t>(value) : static_cast<std::int64_t>(value);
  return true;
}

std::vector<std::string> split_whitespace(std::string_view text) {
  std::vector<std::string> tokens;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && is_text_blank(static_cast<unsigned char>(text[i]))) ++i;
    const std::size_t start = i;
    while (i < text.size() && !is_text_blank(static_cast<unsigned char>(text[i]))) ++i;
    if (i > start) tokens.emplace_back(text.substr(start, i - start));
  }
  return tokens;
}

bool find_define_value(std::string_view text, std::string_view suffix, std::int64_t& out) {
  std::size_t from = 0;
  while (true) {
    const std::size_t at = text.find("#define", from);
    if (at == std::string_view::npos) return false;
    const std::size_t end = std::min(text.find('\n', at), text.size());
    const std::vector<std::string> tokens = split_whitespace(text.substr(at, end - at));
    // The name is matched by its ending, so `#define cat_width 16` answers to `_width` with 16. A
    // define whose value is not a plain decimal is passed over and the search goes on to the next
    // one.
    if (tokens.size() >= 3 && tokens[1].ends_with(suffix) && parse_decimal(tokens[2], out)) return true;
    // `end` lies past the `#define` just found, so each round moves forward and the loop ends.
    from = end;
  }
}

bool is_xbm(const std::uint8_t* bytes, std::uint64_t length) {
  if (!bytes || length < 24) return false;
  // Only the first 4096 bytes are looked at, so a define pushed beyond them by a long leading
  // comment is not recognised.
  const std::string_view window(reinterpret_cast<const char*>(bytes), std::min<std::uint64_t>(length, 4096));
  std::size_t i = 0;
  while (i < window.size()) {
    if (is_text_blank(static_cast<unsigned char>(window[i]))) {
      ++i;
    } else if (window[i] == '/' && i + 1 < window.size() && window[i + 1] == '*') {
      const std::size_t close = window.find("*/", i + 2);
      // An unclosed comment swallows the rest of the window, which makes the `#define` test below
      // fail.
      i = close == std::string_view::npos ? window.size() : close + 2;
    } else {
      break;
    }
  }
  if (window.size() - std::min(i, window.size()) < 7 || window.substr(i, 7) != "#define") return false;
  return window.find("_width") != std::string_view::npos;
}

std::unique_ptr<DivuzDocument> decode_xbm(const std::uint8_t* bytes, std::uint64_t length, std::string* error) {
  if (!bytes || length < 8) return fail_decode(error, kXbmName, "file too short");
  const std::string_view text(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(length));
  std::int64_t width = 0, height = 0;
  if (!find_define_value(text, "_width", width)) return fail_decode(error, kXbmName, "no `#define …_width`");
  if (!find_define_value(text, "_height", height)) return fail_decode(error, kXbmName, "no `#define …_height`");
  if (width < 1 || width > kMaxDocumentWidth || height < 1 || height > kMaxDocumentHeight ||
      width * height > 268435456) {
    return fail_decode(error, kXbmName,
                       "image size out of range (" + std::to_string(width) + "×" + std::to_string(height) + ")");
  }
  const std::size_t brace = text.find('{');
  if (brace == std::string_view::npos) return fail_decode(error, kXbmName, "no `{` starting the bits array");
  // The word `short` anywhere before the brace, in any case, selects 16-bit values; otherwise each
  // value stands for 8 pixels.
  const bool x10 = to_lower_copy(text.substr(0, brace)).find("short") != std::string::npos;
  // Rows are padded to a whole value: a width of 20 takes 2 values of 16 bits, or 3 of 8 bits.
  const std::uint64_t per_row = x10 ? static_cast<std::uint64_t>(width + 15) / 16 : static_cast<std::uint64_t>(width + 7) / 8;
  const std::uint64_t needed = static_cast<std::uint64_t>(height) * per_row;
  std::vector<std::uint8_t> bits;
  std::uint64_t count = 0;
  try {
    // Every value takes at least two bytes of text, so the file's length
    // bounds what the array can fill.
    bits.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(needed, length / 2 + 1) * (x10 ? 2 : 1)));
    std::size_t i = brace + 1;
    // The bound lets one value beyond `needed` be read but not stored, after which the scan stops.
    // Further surplus is never looked at, and a missing closing brace is no error as long as
    // enough values came.
    while (count <= needed) {
      while (i < text.size() && (is_text_blank(static_cast<unsigned char>(text[i])) || text[i] == ',')) ++i;
      if (i >= text.size() || text[i] == '}') break;
      std::uint32_t value = 0;
      if (text[i] == '0' && i + 1 < text.size() && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        i += 2;
        if (i >= text.size() || hex_value(static_cast<unsigned char>(text[i])) < 0) {
          return fail_decode(error, kXbmName, "unreadable token in the bits array at offset " + std::to_string(i));
        }
        while (i < text.size() && hex_value(static_cast<unsigned char>(text[i])) >= 0) {
          // Masking at every digit keeps the low 16 bits, so an overlong number wraps instead of
          // overflowing.
          value = (value << 4 | static_cast<std::uint32_t>(hex_value(static_cast<unsigned char>(text[i])))) & 0xFFFFu;
          ++i;
        }
      } else if (is_digit(static_cast<unsigned char>(text[i]))) {
        while (i < text.size() && is_digit(static_cast<unsigned char>(text[i]))) {
          value = (value * 10 + static_cast<std::uint32_t>(text[i] - '0')) & 0xFFFFu;
          ++i;
        }
      } else {
        return fail_decode(error, kXbmName, "unreadable token in the bits array at offset " + std::to_string(i));
      }
      if (count < needed) {
        bits.push_back(static_cast<std::uint8_t>(value & 0xFF));
        // The low byte goes first, so that bit x of a row sits in byte x / 8 for 16-bit values
        // just as it does for 8-bit ones, and the unpacking loop needs no second case.
        if (x10) bits.push_back(static_cast<std::uint8_t>(value >> 8));
      }
      ++count;
    }
  } catch (const std::bad_alloc&) {
    return fail_decode(error, kXbmName, "plane allocation failed");
  }
  // Past this check `bits` holds height x stride bytes, which the row pointers below rely on.
  if (count < needed) {
    return fail_decode(error, kXbmName,
                       "bits array holds " + std::to_string(count) + " values, need " + std::to_string(needed));
  }
  const auto h = static_cast<std::int32_t>(height), w = static_cast<std::int32_t>(width);
  std::vector<Plane8> planes;
  // The plane starts white, so only set bits have to be written, as black.
  planes.push_back(Plane8::allocate(h, w, 255));
  if (!planes[0].has_data()) return fail_decode(error, kXbmName, "plane allocation failed");
  const std::size_t stride = x10 ? 2 * static_cast<std::size_t>(per_row) : static_cast<std::size_t>(per_row);
  for (std::int32_t y = 0; y < h; ++y) {
    const std::uint8_t* in = bits.data() + static_cast<std::size_t>(y) * stride;
    std::uint8_t* row = planes[0].row(y);
    for (std::int32_t x = 0; x < w; ++x) {
      // Pixel 10 is bit 2 of byte 1, counted from the low end.
      if ((in[x / 8] >> (x % 8)) & 1) row[x] = 0;
    }
  }
  return make_decoded_document(Mode::Bitmap, planes, nullptr, nullptr, kXbmName, error, 72);
}

bool write_xbm(const RetroImage& image, const std::string& symbol, std::vector<std::uint8_t>& out,
               std::string& error) {
  out.clear();
  if (!check_retro_image(image, kXbmName, error)) return false;
  if (image.kind != 3) {
    error = std::string("XBM: the X bitmap holds one bit per pixel, and this document is ") +
            retro_kind_name(image.kind) + ". Convert it with Mode ▸ Bitmap first.";
    return false;
  }
  const std::string name = symbol.empty() ? std::string("image") : symbol;
  std::string text = "#define " + name + "_width " + std::to_string(image.width) + "\n#define " + name + "_height " +
                     std::to_string(image.height) + "\nstatic unsigned char " + name + "_bits[] = {\n";
  const std::int32_t per_row = (image.width + 7) / 8;
  const std::uint64_t total = static_cast<std::uint64_t>(per_row) * static_cast<std::uint64_t>(image.height);
  // Each value takes six characters, as in `0x3c, `; line indents are not counted, so this is an
  // estimate and the string may still grow.
  text.reserve(text.size() + total * 6 + 8);
  static constexpr char kHex[] = "0123456789abcdef";
  std::uint64_t k = 0;
  for (std::int32_t y = 0; y < image.height; ++y) {
    for (std::int32_t v = 0; v < per_row; ++v, ++k) {
      unsigned value = 0;
      for (int bit = 0; bit < 8; ++bit) {
        const std::int32_t x = v * 8 + bit;
        // Past the right edge the remaining bits of the last byte stay 0, which reads as white.
        if (x >= image.width) break;
        std::uint8_t rgb[3];
        retro_over_white(image, y, x, rgb);
        // The weights add up to 1000 and the 500 rounds to nearest, so a grey of 127 sets the bit
        // and 128 does not.
        if ((299u * rgb[0] + 587u * rgb[1] + 114u * rgb[2] + 500u) / 1000u < 128) value |= 1u << bit;
      }
      // `k` runs on across image rows, so lines of text break after every 12 values and not where
      // a row ends.
      if (k % 12 == 0) text += "   ";
      text += "0x";
      text += kHex[value >> 4];
      text += kHex[value & 15];
      // The last value gets no separator, and the closing brace follows it directly.
      if (k + 1 < total) text += (k + 1) % 12 == 0 ? ",\n" : ", ";
    }
  }
  text += "};\n";
  out.assign(text.begin(), text.end());
  return true;
}

}  // namespace photodoc
