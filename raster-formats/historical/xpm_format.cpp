/*
 * Turns X pixmap source into a document and a picture back into such source. Decoding first
 * gathers the string literals of the C text in order and then works on that list alone: string 0
 * gives the sizes, the next `colours` strings fill a table from pixel key to colour, and the
 * `height` strings after them are rows looked up in that table. Encoding takes the picture's exact
 * palette, gives each entry a key by its position, and builds the text in one string that is
 * copied out at the end.
 */
#include "raster-formats/historical/xpm_format.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <unordered_map>

#include "raster-formats/historical/xbm_format.h"

namespace photodoc {

namespace {

constexpr const char* kXpmName = "XPM";
// Extraction stops at this many strings. The decoder needs colours + height + 1 of them, so the
// sum is bounded by this number too.
constexpr std::size_t kMaxLiterals = 40000;
// Neither the double quote nor the backslash is in the set, so a key can stand inside a C string
// without escaping. The order matters: a character's position is its digit value in xpm_pixel_key.
constexpr char kKeyAlphabet[] =
    ".#abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789@*=-;:>,<^&$[]{}|()/%!?~_'`+";
// xpm_pixel_key uses a literal 92 as its base, so a change to the alphabet has to stop the build
// here. The subtracted 1 is the terminating NUL.
static_assert(sizeof(kKeyAlphabet) - 1 == 92);

// Names are stored in lower case without blanks, because the lookup compares them with text
// reduced to that form; an entry written any other way would not be found.
struct NamedColour {
  const char* name;
  std::uint8_t red, green, blue;
};
// The X colour database's values (rgb.txt), plus the web names it lacks.
constexpr NamedColour kColourNames[] = {
    {"aliceblue", 240, 248, 255},
    {"antiquewhite", 250, 235, 215},
    {"aqua", 0, 255, 255},
    {"aquamarine", 127, 255, 212},
    {"azure", 240, 255, 255},
    {"beige", 245, 245, 220},
    {"bisque", 255, 228, 196},
    {"black", 0, 0, 0},
    {"blanchedalmond", 255, 235, 205},
    {"blue", 0, 0, 255},
    {"blueviolet", 138, 43, 226},
    {"brown", 165, 42, 42},
    {"burlywood", 222, 184, 135},
    {"cadetblue", 95, 158, 160},
    {"chartreuse", 127, 255, 0},
    {"chocolate", 210, 105, 30},
    {"coral", 255, 127, 80},
    {"cornflowerblue", 100, 149, 237},
    {"cornsilk", 255, 248, 220},
    {"crimson", 220, 20, 60},
    {"cyan", 0, 255, 255},
    {"darkblue", 0, 0, 139},
    {"darkcyan", 0, 139, 139},
    {"darkgoldenrod", 184, 134, 11},
    {"darkgray", 169, 169, 169},
    {"darkgreen", 0, 100, 0},
    {"darkgrey", 169, 169, 169},
    {"darkkhaki", 189, 183, 107},
    {"darkmagenta", 139, 0, 139},
    {"darkolivegreen", 85, 107, 47},
    {"darkorange", 255, 140, 0},
    {"darkorchid", 153, 50, 204},
    {"darkred", 139, 0, 0},
    {"darksalmon", 233, 150, 122},
    {"darkseagreen", 143, 188, 143},
    {"darkslateblue", 72, 61, 139},
    {"darkslategray", 47, 79, 79},
    {"darkslategrey", 47, 79, 79},
    {"darkturquoise", 0, 206, 209},
    {"darkviolet", 148, 0, 211},
    {"deeppink", 255, 20, 147},
    {"deepskyblue", 0, 191, 255},
    {"dimgray", 105, 105, 105},
    {"dimgrey", 105, 105, 105},
    {"dodgerblue", 30, 144, 255},
    {"firebrick", 178, 34, 34},
    {"floralwhite", 255, 250, 240},
    {"forestgreen", 34, 139, 34},
    {"fuchsia", 255, 0, 255},
    {"gainsboro", 220, 220, 220},
    {"ghostwhite", 248, 248, 255},
    {"gold", 255, 215, 0},
    {"goldenrod", 218, 165, 32},
    {"gray", 190, 190, 190},
    {"green", 0, 255, 0},
    {"greenyellow", 173, 255, 47},
    {"grey", 190, 190, 190},
    {"honeydew", 240, 255, 240},
    {"hotpink", 255, 105, 180},
    {"indianred", 205, 92, 92},
    {"indigo", 75, 0, 130},
    {"ivory", 255, 255, 240},
    {"khaki", 240, 230, 140},
    {"lavender", 230, 230, 250},
    {"lavenderblush", 255, 240, 245},
    {"lawngreen", 124, 252, 0},
    {"lemonchiffon", 255, 250, 205},
    {"lightblue", 173, 216, 230},
    {"lightcoral", 240, 128, 128},
    {"lightcyan", 224, 255, 255},
    {"lightgoldenrod", 238, 221, 130},
    {"lightgoldenrodyellow", 250, 250, 210},
    {"lightgray", 211, 211, 211},
    {"lightgreen", 144, 238, 144},
    {"lightgrey", 211, 211, 211},
    {"lightpink", 255, 182, 193},
    {"lightsalmon", 255, 160, 122},
    {"lightseagreen", 32, 178, 170},
    {"lightskyblue", 135, 206, 250},
    {"lightslateblue", 132, 112, 255},
    {"lightslategray", 119, 136, 153},
    {"lightslategrey", 119, 136, 153},
    {"lightsteelblue", 176, 196, 222},
    {"lightyellow", 255, 255, 224},
    {"lime", 0, 255, 0},
    {"limegreen", 50, 205, 50},
    {"linen", 250, 240, 230},
    {"magenta", 255, 0, 255},
    {"maroon", 176, 48, 96},
    {"mediumaquamarine", 102, 205, 170},
    {"mediumblue", 0, 0, 205},
    {"mediumorchid", 186, 85, 211},
    {"mediumpurple", 147, 112, 219},
    {"mediumseagreen", 60, 179, 113},
    {"mediumslateblue", 123, 104, 238},
    {"mediumspringgreen", 0, 250, 154},
    {"mediumturquoise", 72, 209, 204},
    {"mediumvioletred", 199, 21, 133},
    {"midnightblue", 25, 25, 112},
    {"mintcream", 245, 255, 250},
    {"mistyrose", 255, 228, 225},
    {"moccasin", 255, 228, 181},
    {"navajowhite", 255, 222, 173},
    {"navy", 0, 0, 128},
    {"navyblue", 0, 0, 128},
    {"oldlace", 253, 245, 230},
    {"olive", 128, 128, 0},
    {"olivedrab", 107, 142, 35},
    {"orange", 255, 165, 0},
    {"orangered", 255, 69, 0},
    {"orchid", 218, 112, 214},
    {"palegoldenrod", 238, 232, 170},
    {"palegreen", 152, 251, 152},
    {"paleturquoise", 175, 238, 238},
    {"palevioletred", 219, 112, 147},
    {"papayawhip", 255, 239, 213},
    {"peachpuff", 255, 218, 185},
    {"peru", 205, 133, 63},
    {"pink", 255, 192, 203},
    {"plum", 221, 160, 221},
    {"powderblue", 176, 224, 230},
    {"purple", 160, 32, 240},
    {"red", 255, 0, 0},
    {"rosybrown", 188, 143, 143},
    {"royalblue", 65, 105, 225},
    {"saddlebrown", 139, 69, 19},
    {"salmon", 250, 128, 114},
    {"sandybrown", 244, 164, 96},
    {"seagreen", 46, 139, 87},
    {"seashell", 255, 245, 238},
    {"sienna", 160, 82, 45},
    {"silver", 192, 192, 192},
    {"skyblue", 135, 206, 235},
    {"slateblue", 106, 90, 205},
    {"slategray", 112, 128, 144},
    {"slategrey", 112, 128, 144},
    {"snow", 255, 250, 250},
    {"springgreen", 0, 255, 127},
    {"steelblue", 70, 130, 180},
    {"tan", 210, 180, 140},
    {"teal", 0, 128, 128},
    {"thistle", 216, 191, 216},
    {"tomato", 255, 99, 71},
    {"turquoise", 64, 224, 208},
    {"violet", 238, 130, 238},
    {"violetred", 208, 32, 144},
    {"wheat", 245, 222, 179},
    {"white", 255, 255, 255},
    {"whitesmoke", 245, 245, 245},
    {"yellow", 255, 255, 0},
    {"yellowgreen", 154, 205, 50},
};

// Drops blanks inside the text as well as at its ends, so "Light Sea Green" can match
// "lightseagreen".
std::string strip_whitespace(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (!is_text_blank(static_cast<unsigned char>(c))) out += c;
  }
  return out;
}

// The result is a view into the caller's text and lasts only as long as that text does. Text made
// of blanks alone comes back empty.
std::string_view trim(std::string_view text) {
  while (!text.empty() && is_text_blank(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && is_text_blank(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

std::vector<std::string> collect_literals(std::string_view text) {
  std::vector<std::string> literals;
  std::size_t i = 0;
  while (i < text.size() && literals.size() < kMaxLiterals) {
    const char c = text[i];
    if (c == '"') {
      std::string literal;
      ++i;
      while (i < text.size() && text[i] != '"') {
        if (text[i] == '\\' && i + 1 < text.size()) {
          const char e = text[i + 1];
          literal += e == 'n' ? '\n' : e == 'r' ? '\r' : e == 't' ? '\t' : e == '0' ? '\0' : e;
          i += 2;
        } else {
          literal += text[i++];
        }
      }
      // Steps over the closing quote. If the text ended first, this moves past the end, the outer
      // loop stops, and the unfinished string is still kept.
      ++i;
      literals.push_back(std::move(literal));
    } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
      const std::size_t end = text.find('\n', i);
      if (end == std::string_view::npos) break;
      i = end + 1;
    } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
      if (text.size() - i < 4) break;
      const std::size_t end = text.find("*/", i + 2);
      if (end == std::string_view::npos) break;
      i = end + 2;
    } else {
      ++i;
    }
  }
  return literals;
}

std::string in_quotes(std::string_view text) { return "\"" + std::string(text) + "\""; }

}  // namespace

bool is_xpm(const std::uint8_t* bytes, std::uint64_t length) {
  if (!bytes || length < 16) return false;
  const std::string_view window(reinterpret_cast<const char*>(bytes), std::min<std::uint64_t>(length, 256));
  if (window.find("/* XPM */") != std::string_view::npos) return true;
  std::size_t i = 0;
  while (i < window.size() && is_text_blank(static_cast<unsigned char>(window[i]))) ++i;
  if (window.size() - i < 3 || window.substr(i, 2) != "/*") return false;
  const std::size_t close = window.find("*/", i + 1);
  if (close == std::string_view::npos) return false;
  return to_lower_copy(strip_whitespace(window.substr(i + 2, close < i + 2 ? 0 : close - i - 2))) == "xpm";
}

// Tries "none", then hex digits, then a gray level, then the name table. `transparent` is set on
// each call, but the channels mean something only when the result is true: a bad hex digit in
// green or blue is met after red has been stored.
bool parse_xpm_colour(std::string_view text, std::uint8_t& red, std::uint8_t& green, std::uint8_t& blue,
                      bool& transparent) {
  transparent = false;
  text = trim(text);
  if (text.empty()) return false;
  if (to_lower_copy(text) == "none") {
    transparent = true;
    // Transparent pixels carry white in the colour planes.
    red = green = blue = 255;
    return true;
  }
  if (text[0] == '#') {
    const std::string_view digits = text.substr(1);
    const std::size_t n = digits.size();
    if (n != 3 && n != 6 && n != 9 && n != 12) return false;
    // The digits split evenly over the three channels, and each is brought to 8 bits by its own
    // width: one digit is repeated (8 becomes 8 * 17 = 136), two are used directly, and three or
    // four keep their top 8 bits. So "#f80" gives 255, 136, 0, and "#fff" and "#ffffffffffff" both
    // give white.
    const std::size_t per = n / 3;
    std::uint8_t* out[3] = {&red, &green, &blue};
    for (int c = 0; c < 3; ++c) {
      unsigned v = 0;
      for (std::size_t k = 0; k < per; ++k) {
        const int d = hex_digit_value(digits[c * per + k]);
        if (d < 0) return false;
        v = v * 16 + static_cast<unsigned>(d);
      }
      *out[c] = static_cast<std::uint8_t>(per == 1 ? v * 17 : per == 2 ? v : per == 3 ? v / 16 : v / 256);
    }
    return true;
  }
  // The percent prefix introduces an HSV colour in XPM, a form this parser refuses.
  if (text[0] == '%') return false;
  const std::string name = to_lower_copy(strip_whitespace(text));
  // The length test leaves plain "gray" and "grey" to the table. A number after them is a
  // percentage, rounded to the nearest level: gray50 gives (50 * 255 + 50) / 100 = 128. With a
  // number above 100 the name falls through to the table, matches nothing and is refused.
  if (name.size() > 4 && (name.starts_with("gray") || name.starts_with("grey"))) {
    std::int64_t level = 0;
    if (parse_decimal(std::string_view(name).substr(4), level) && level >= 0 && level <= 100) {
      red = green = blue = static_cast<std::uint8_t>((level * 255 + 50) / 100);
      return true;
    }
  }
  // The whole name has to match. Where X and the web disagree, the X value applies: "gray" is 190
  // rather than 128, and "green" is full 255.
  for (const NamedColour& colour : kColourNames) {
    if (name == colour.name) {
      red = colour.red;
      green = colour.green;
      blue = colour.blue;
      return true;
    }
  }
  return false;
}

// Writes the index in base 92, high digit first, so with two characters index 0 is ".." and index
// 93 is "##". Any other count yields one character, and then indices 92 apart share a key;
// write_xpm therefore moves to two characters beyond 92 colours.
std::string xpm_pixel_key(std::int32_t index, int chars_per_pixel) {
  // C++'s remainder keeps the sign of a negative number, so the second step brings it back into 0
  // to 91: index -1 picks the last character.
  const auto at = [](std::int32_t i) { return kKeyAlphabet[((i % 92) + 92) % 92]; };
  if (chars_per_pixel == 2) return std::string{at(index / 92), at(index)};
  return std::string(1, at(index));
}

std::unique_ptr<DivuzDocument> decode_xpm(const std::uint8_t* bytes, std::uint64_t length, std::string* error) {
  if (!bytes || length < 16) return fail_decode(error, kXpmName, "file too short");
  try {
    const std::vector<std::string> literals =
        collect_literals(std::string_view(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(length)));
    if (literals.empty()) return fail_decode(error, kXpmName, "no string literals (not an XPM 3 source)");
    const std::vector<std::string> values = split_whitespace(literals[0]);
    std::int64_t width = 0, height = 0, colours = 0, cpp = 0;
    // Only the first four numbers are used; a hotspot or extension word after them is ignored.
    if (values.size() < 4 || !parse_decimal(values[0], width) || !parse_decimal(values[1], height) ||
        !parse_decimal(values[2], colours) || !parse_decimal(values[3], cpp)) {
      return fail_decode(error, kXpmName, "unreadable values line " + in_quotes(literals[0]));
    }
    // The product is reached only when both sides have passed their own limits. The area may be at
    // most 2^28 pixels, which 16384 x 16384 meets exactly.
    if (width < 1 || width > kMaxDocumentWidth || height < 1 || height > kMaxDocumentHeight ||
        width * height > 268435456) {
      return fail_decode(error, kXpmName,
                         "image size out of range (" + std::to_string(width) + "×" + std::to_string(height) + ")");
    }
    if (colours < 1 || colours > 65536) {
      return fail_decode(error, kXpmName, "colour count out of range (" + std::to_string(colours) + ")");
    }
    if (cpp < 1 || cpp > 4) return fail_decode(error, kXpmName, "unsupported chars-per-pixel " + std::to_string(cpp) + " (1…4)");
    // One values line, then the colours, then the rows. The indexing of `literals` further down
    // has no bounds checks of its own and relies on this count. Surplus strings are ignored.
    const std::uint64_t wanted = static_cast<std::uint64_t>(colours + height + 1);
    if (literals.size() < wanted) {
      return fail_decode(error, kXpmName,
                         "source holds " + std::to_string(literals.size()) + " strings, need " + std::to_string(wanted));
    }
    const auto p = static_cast<std::size_t>(cpp);
    std::unordered_map<std::string, std::array<std::uint8_t, 4>> table;
    table.reserve(static_cast<std::size_t>(colours) * 2);
    bool any_transparent = false;
    for (std::int64_t k = 0; k < colours; ++k) {
      const std::string& line = literals[static_cast<std::size_t>(k) + 1];
      // The key is the first p characters taken by position, since a blank is a valid key
      // character; only the rest is split into words. With p = 1, "  c None" declares the key " ".
      if (line.size() <= p) return fail_decode(error, kXpmName, "colour line " + std::to_string(k) + " is too short");
      const std::vector<std::string> tokens = split_whitespace(std::string_view(line).substr(p));
      std::string colour, mono, grey;
      bool has_colour = false, has_mono = false, has_grey = false;
      std::size_t t = 0;
      // A value runs from its key word to the next key word, its words joined by single spaces: "c
      // light blue m white" gives colour "light blue" and mono "white". Words before the first key
      // word are skipped, and a key word with nothing after it counts as absent.
      while (t < tokens.size()) {
        const std::string& key = tokens[t];
        const bool is_key = key == "c" || key == "m" || key == "g" || key == "g4" || key == "s";
        if (!is_key) {
          ++t;
          continue;
        }
        std::string value;
        ++t;
        while (t < tokens.size() && tokens[t] != "c" && tokens[t] != "m" && tokens[t] != "g" && tokens[t] != "g4" &&
               tokens[t] != "s") {
          if (!value.empty()) value += ' ';
          value += tokens[t++];
        }
        if (value.empty()) continue;
        // A repeated c or m replaces the earlier value, while the first of g and g4 is kept. An s
        // value is consumed so that it does not run into its neighbours, then dropped.
        if (key == "c") {
          colour = value;
          has_colour = true;
        } else if (key == "m") {
          mono = value;
          has_mono = true;
        } else if ((key == "g" || key == "g4") && !has_grey) {
          grey = value;
          has_grey = true;
        }
      }
      if (!has_colour && !has_grey && !has_mono) {
        return fail_decode(error, kXpmName, "colour line " + in_quotes(line) + " declares no c/g/m colour");
      }
      // Colour is preferred to grey and grey to mono. There is no second attempt: if the chosen
      // value cannot be parsed, the whole decode fails even when another would have been readable.
      const std::string& chosen = has_colour ? colour : has_grey ? grey : mono;
      std::array<std::uint8_t, 4> entry{};
      bool transparent = false;
      if (!parse_xpm_colour(chosen, entry[0], entry[1], entry[2], transparent)) {
        return fail_decode(error, kXpmName, "unsupported colour " + in_quotes(chosen));
      }
      // The fourth byte is a flag with 1 for transparent, the opposite sense of alpha; the fill
      // loop turns it round.
      entry[3] = transparent ? 1 : 0;
      any_transparent = any_transparent || transparent;
      // When two lines declare the same key, the later one replaces the earlier.
      table[line.substr(0, p)] = entry;
    }
    const auto h = static_cast<std::int32_t>(height), w = static_cast<std::int32_t>(width);
    const std::uint64_t need = static_cast<std::uint64_t>(width) * p;
    // One buffer serves both row_fault and the fill loop, so that looking up a pixel need not
    // build a new string.
    std::string key(p, ' ');
    // A source whose rows fall short is refused before the planes exist, so
    // a small file claiming a large image allocates nothing; the rows are
    // walked in order so the first fault is the one reported.
    const auto row_at = [&](std::int32_t y) -> const std::string& {
      return literals[static_cast<std::size_t>(colours) + 1 + static_cast<std::size_t>(y)];
    };
    // An empty result means the row is sound. Length is tested first because the key lookups read
    // `need` characters from the row; any beyond that are ignored.
    const auto row_fault = [&](std::int32_t y, bool check_keys) -> std::string {
      const std::string& line = row_at(y);
      if (line.size() < need) {
        return "pixel row " + std::to_string(y) + " holds " + std::to_string(line.size()) + " characters, need " +
               std::to_string(need);
      }
      for (std::int32_t x = 0; check_keys && x < w; ++x) {
        key.assign(line, static_cast<std::size_t>(x) * p, p);
        if (table.find(key) == table.end()) {
          return "pixel row " + std::to_string(y) + " uses undeclared key " + in_quotes(key);
        }
      }
      return {};
    };
    // A quick look at lengths alone decides whether the full walk is needed. If some row is short,
    // the walk is sure to return: an undeclared key in row 2 is reported ahead of a short row 5.
    // If all rows are long enough, undeclared keys are left for the fill loop to find.
    bool rows_long_enough = true;
    for (std::int32_t y = 0; y < h && rows_long_enough; ++y) rows_long_enough = row_at(y).size() >= need;
    if (!rows_long_enough) {
      for (std::int32_t y = 0; y < h; ++y) {
        const std::string fault = row_fault(y, true);
        if (!fault.empty()) return fail_decode(error, kXpmName, fault);
      }
    }
    std::vector<Plane8> planes;
    for (int c = 0; c < 3; ++c) {
      planes.push_back(Plane8::allocate(h, w, 0));
      if (!planes.back().has_data()) return fail_decode(error, kXpmName, "plane allocation failed");
    }
    Plane8 alpha = Plane8::allocate(h, w, 255);
    if (!alpha.has_data()) return fail_decode(error, kXpmName, "plane allocation failed");
    for (std::int32_t y = 0; y < h; ++y) {
      const std::string& line = row_at(y);
      std::uint8_t* r = planes[0].row(y);
      std::uint8_t* g = planes[1].row(y);
      std::uint8_t* b = planes[2].row(y);
      std::uint8_t* a = alpha.row(y);
      for (std::int32_t x = 0; x < w; ++x) {
        key.assign(line, static_cast<std::size_t>(x) * p, p);
        const auto found = table.find(key);
        if (found == table.end()) {
          return fail_decode(error, kXpmName, "pixel row " + std::to_string(y) + " uses undeclared key " + in_quotes(key));
        }
        r[x] = found->second[0];
        g[x] = found->second[1];
        b[x] = found->second[2];
        a[x] = found->second[3] ? 0 : 255;
      }
    }
    // Alpha is filled for each pixel but handed on only when a colour line declared None, whether
    // or not a pixel uses that key.
    return make_decoded_document(Mode::RGB, planes, any_transparent ? &alpha : nullptr, nullptr, kXpmName, error, 72);
  } catch (const std::bad_alloc&) {
    return fail_decode(error, kXpmName, "plane allocation failed");
  }
}

// `out` is emptied first and filled last, so a refusal leaves it empty. `symbol` goes into the
// declaration unchanged and needs to be a C identifier for the result to compile; an empty one
// becomes "image".
bool write_xpm(const RetroImage& image, const std::string& symbol, std::vector<std::uint8_t>& out,
               std::string& error) {
  out.clear();
  if (!check_retro_image(image, kXpmName, error)) return false;
  std::vector<std::uint32_t> entries;
  const std::int32_t count = collect_palette(image, 256, &entries, true);
  if (count > 256 || entries.empty()) {
    error = "XPM: the picture holds " + std::to_string(count) +
            " distinct colours and this writer stores an EXACT palette of at most 256 — reduce it with Mode ▸ "
            "Indexed Color first (nothing is quantised here).";
    return false;
  }
  // The alphabet has 92 characters, so 92 colours still fit one character a pixel and 93 to 256
  // take two.
  const int p = count < 93 ? 1 : 2;
  std::int32_t transparent_index = -1;
  std::unordered_map<std::uint32_t, std::int32_t> index_of;
  std::vector<std::string> keys;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::uint32_t e = entries[i];
    keys.push_back(xpm_pixel_key(static_cast<std::int32_t>(i), p));
    // This value has a bit above the 24 colour bits and stands for transparency. It is kept out of
    // `index_of`, because such pixels are recognised by their alpha.
    if (e == 0x01000000u) {
      transparent_index = static_cast<std::int32_t>(i);
    } else {
      // Palette entries hold red in the low byte, while the lookup key has red on top, so the
      // outer bytes are swapped: 0x000080FF (255, 128, 0) is stored under 0xFF8000. This has to
      // agree with retro_colour_key, which makes the key in the pixel loop.
      index_of[(e & 0xFF) << 16 | (e & 0xFF00) | (e >> 16 & 0xFF)] = static_cast<std::int32_t>(i);
    }
  }
  const std::string name = symbol.empty() ? std::string("image") : symbol;
  std::string text = "/* XPM */\nstatic char * " + name + "[] = {\n\"" + std::to_string(image.width) + " " +
                     std::to_string(image.height) + " " + std::to_string(count) + " " + std::to_string(p) + "\",\n";
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (std::size_t i = 0; i < entries.size(); ++i) {
    text += "\"" + keys[i];
    if (static_cast<std::int32_t>(i) == transparent_index) {
      text += " c None";
    } else {
      text += " c #";
      // Red sits in the low byte, so rising shifts write the digits in red, green, blue order.
      for (int shift : {0, 8, 16}) {
        const unsigned v = entries[i] >> shift & 0xFF;
        text += kHex[v >> 4];
        text += kHex[v & 15];
      }
    }
    text += "\",\n";
  }
  // The 4 covers a row's two quotes, comma and newline.
  text.reserve(text.size() + static_cast<std::size_t>(image.height) * (static_cast<std::size_t>(image.width) * p + 4));
  for (std::int32_t y = 0; y < image.height; ++y) {
    text += '"';
    const std::uint8_t* row = image.pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(image.stride);
    for (std::int32_t x = 0; x < image.width; ++x) {
      // Only alpha 0 counts as transparent; any other pixel is blended over white first, so
      // partial alpha is not kept. The palette must already hold each result, and the transparent
      // entry if such a pixel occurs: the map lookup would give a missing colour index 0, and a
      // missing transparent entry leaves -1.
      std::int32_t index = transparent_index;
      if (row[x * 4 + 3] != 0) {
        std::uint8_t rgb[3];
        retro_over_white(image, y, x, rgb);
        index = index_of[retro_colour_key(rgb)];
      }
      text += keys[static_cast<std::size_t>(index)];
    }
    text += y + 1 < image.height ? "\",\n" : "\"};\n";
  }
  out.assign(text.begin(), text.end());
  return true;
}

}  // namespace photodoc
