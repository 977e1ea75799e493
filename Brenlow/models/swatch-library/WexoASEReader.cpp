/*
 * Turns the bytes of a swatch file into entries that hold a hex colour, a name and, for ink
 * colours, the ink percentages. entries() picks one of two parsers and then gives blank names a
 * value description. Both parsers move one offset through the data, compare sizes with the bytes
 * left before reading, and return what they have when the data runs short. Colours from either
 * parser end in hexOf, which bounds the components, after a conversion that depends on the stored
 * model.
 */
#include "Brenlow/models/swatch-library/WexoASEReader.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <filesystem>

#include <unicode/unistr.h>

#include "Brenlow/models/swatch-library/WexoSwatch.h"
#include "packages/utilities/foundation/extensions.h"
#include "platform/byte_order.h"

namespace brenlow::WexoASEReader {

namespace {

using Bytes = std::span<const std::uint8_t>;

// The finite test comes first because std::clamp passes NaN through. Infinity becomes 0 here, not
// 1.
double unitClamp(double v) { return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0.0; }

std::string hexOf(double r, double g, double b) { return hexRGB(unitClamp(r), unitClamp(g), unitClamp(b)); }

float loadFloat(const std::uint8_t* p) { return std::bit_cast<float>(platform::load_be32(p)); }

// UTF-16 big-endian units from `at`, at most `count`, none past `end`; one
// trailing zero unit dropped.
std::string utf16Name(Bytes data, std::size_t at, std::size_t count, std::size_t end) {
  std::u16string units;
  // The bound is tested per unit, so a count larger than the data is cut short. With end five
  // bytes past at, two units are read and the odd byte is left.
  for (std::size_t i = 0; i < count && at + 2 * i + 2 <= end; ++i) {
    units.push_back(static_cast<char16_t>(platform::load_be16(data.data() + at + 2 * i)));
  }
  if (!units.empty() && units.back() == 0) units.pop_back();
  std::string out;
  icu::UnicodeString(units.data(), static_cast<std::int32_t>(units.size())).toUTF8String(out);
  return out;
}

// Fills a temporary swatch so that the name is the same text the swatch type gives its own value.
// The result is empty when that swatch counts as none.
std::string entryName(const Entry& entry) {
  WexoSwatch swatch;
  swatch.hex = entry.hex;
  if (entry.cmyk) {
    swatch.c = entry.cmyk->c;
    swatch.m = entry.cmyk->m;
    swatch.y = entry.cmyk->y;
    swatch.k = entry.cmyk->k;
  }
  return swatch.isNone() ? std::string() : swatch.valueDescription();
}

}  // namespace

// Goes from Lab to XYZ relative to the D50 white, then by matrix to linear sRGB, then through the
// transfer curve. For l = 100 and a = b = 0, t gives 1 three times, XYZ is the white itself and
// the three channels come out at about 1.
WexoColorValue labToSRGB(double l, double a, double b) {
  const double fy = (l + 16) / 116;
  const double fx = fy + a / 500;
  const double fz = fy - b / 200;
  // The linear branch takes over near black, where the cube would not reach zero. At l = 0, fy is
  // 16/116 and the result is exactly 0.
  auto t = [](double f) { return f * f * f > 0.008856 ? f * f * f : (f - 16.0 / 116) / 7.787; };
  const double x = 0.96422 * t(fx), y = t(fy), z = 0.82521 * t(fz);
  auto transfer = [](double v) {
    // Colours outside sRGB give channels below 0 or above 1, which are cut one by one before the
    // curve is applied.
    v = unitClamp(v);
    return unitClamp(v > 0.0031308 ? 1.055 * std::pow(v, 1 / 2.4) - 0.055 : 12.92 * v);
  };
  return {transfer(3.1338561 * x - 1.6168667 * y - 0.4906146 * z),
          transfer(-0.9787684 * x + 1.9161415 * y + 0.0334540 * z),
          transfer(0.0719453 * x - 0.2289914 * y + 1.4052427 * z)};
}

std::vector<Entry> parseASE(Bytes data) {
  std::vector<Entry> out;
  // The header takes 12 bytes: the signature, four bytes that are not examined, and the block
  // count at offset 8.
  if (data.size() < 12 || data[0] != 'A' || data[1] != 'S' || data[2] != 'E' || data[3] != 'F') return out;
  const std::uint32_t blocks = platform::load_be32(data.data() + 8);
  std::optional<std::string> group;
  std::size_t at = 12;
  for (std::uint32_t seen = 0; seen < blocks;) {
    // at never passes data.size(), so this unsigned subtraction cannot wrap. The declared block
    // count is only an upper limit, since short data ends the loop earlier.
    if (data.size() - at < 6) break;
    const std::uint16_t type = platform::load_be16(data.data() + at);
    const std::uint64_t length = platform::load_be32(data.data() + at + 2);
    const std::size_t body = at + 6;
    // Comparing with the bytes left, before adding, keeps end inside the data whatever length the
    // block declares.
    if (length > data.size() - body) break;
    const std::size_t end = body + static_cast<std::size_t>(length);
    // 0x0001 is a colour and 0xC001 opens a group. Both begin with a two-byte name length, hence
    // the minimum of 2.
    if ((type == 0x0001 || type == 0xC001) && length >= 2) {
      const std::size_t units = platform::load_be16(data.data() + body);
      std::string name = utf16Name(data, body + 2, units, end);
      if (type == 0xC001) {
        group = name.empty() ? std::nullopt : std::optional<std::string>(name);
      } else {
        // Uses the declared unit count, not the length of name, because utf16Name may have dropped
        // a trailing zero. Three letters and a zero make units 4, so the model starts at body +
        // 10.
        const std::size_t model = body + 2 + 2 * units;
        // from is tested against end first, as end - from would wrap for a name that claims to run
        // past its block.
        auto fits = [&](std::size_t from, std::size_t size) { return from <= end && end - from >= size; };
        if (fits(model, 4)) {
          const std::string_view kind(reinterpret_cast<const char*>(data.data() + model), 4);
          const std::size_t values = model + 4;
          auto component = [&](int i) { return static_cast<double>(loadFloat(data.data() + values + 4 * i)); };
          Entry entry{std::move(name), {}, std::nullopt, group};
          bool read = true;
          if (kind == "RGB " && fits(values, 12)) {
            entry.hex = hexOf(component(0), component(1), component(2));
          } else if (kind == "Gray" && fits(values, 4)) {
            entry.hex = hexOf(component(0), component(0), component(0));
          } else if (kind == "CMYK" && fits(values, 16)) {
            const double c = component(0), m = component(1), y = component(2), k = component(3);
            // The file holds inks as fractions and the entry holds percent, so 0.25 becomes 25.
            // The colour lookup below takes the fractions.
            entry.cmyk = WexoCMYKPercent{100 * c, 100 * m, 100 * y, 100 * k};
            const WexoColorValue rgb = WexoColorCache::color(c, m, y, k);
            entry.hex = hexOf(rgb.r, rgb.g, rgb.b);
          } else if (kind == "LAB " && fits(values, 12)) {
            const WexoColorValue rgb = labToSRGB(component(0), component(1), component(2));
            entry.hex = hexOf(rgb.r, rgb.g, rgb.b);
          } else {
            read = false;
          }
          // An unknown model or missing values drop this one colour only. The block is still
          // counted and the walk goes on.
          if (read) out.push_back(std::move(entry));
        }
      }
    } else if (type == 0xC002) {
      group.reset();
    }
    ++seen;
    // Jumps to the declared end, not to the last byte read, so bytes after the components and
    // blocks of unknown type are passed over.
    at = end;
  }
  return out;
}

// Reads sections one after another, each with its own version and count. A later section with
// entries replaces the earlier one, so a version 2 section, which carries names, takes the place
// of a version 1 section before it.
std::vector<Entry> parseACO(Bytes data) {
  std::vector<Entry> result;
  if (data.size() < 4) return result;
  std::size_t at = 0;
  while (true) {
    const std::uint16_t version = platform::load_be16(data.data() + at);
    if (version != 1 && version != 2) return result;
    const std::uint16_t count = platform::load_be16(data.data() + at + 2);
    at += 4;
    std::vector<Entry> section;
    bool cut = false;
    for (std::uint16_t i = 0; i < count; ++i) {
      if (data.size() - at < 10) {
        cut = true;
        break;
      }
      const std::uint8_t* record = data.data() + at;
      std::size_t next = at + 10;
      std::string name;
      if (version == 2) {
        if (data.size() - next < 4) {
          cut = true;
          break;
        }
        const std::uint64_t units = platform::load_be32(data.data() + next);
        next += 4;
        // units is 64 bits wide, so doubling a 32-bit count cannot overflow before the comparison.
        if (units * 2 > data.size() - next) {
          cut = true;
          break;
        }
        name = utf16Name(data, next, static_cast<std::size_t>(units), data.size());
        next += static_cast<std::size_t>(units) * 2;
      }
      // Must move on before the switch: the default case skips a record with continue, and the
      // next one has to start at the right place.
      at = next;
      const std::uint16_t space = platform::load_be16(record);
      const double w1 = platform::load_be16(record + 2), w2 = platform::load_be16(record + 4),
                   w3 = platform::load_be16(record + 6), w4 = platform::load_be16(record + 8);
      Entry entry{std::move(name), {}, std::nullopt, std::nullopt};
      switch (space) {
        case 0:
          entry.hex = hexOf(w1 / 65535, w2 / 65535, w3 / 65535);
          break;
        case 1: {
          const WexoColorValue rgb = hsbToRgb(360 * w1 / 65535, w2 / 65535, w3 / 65535);
          entry.hex = hexOf(rgb.r, rgb.g, rgb.b);
          break;
        }
        case 2: {
          // Ink words are stored inverted: 0 means 100 percent and 65535 means none.
          const WexoCMYKPercent inks{100 * (1 - w1 / 65535), 100 * (1 - w2 / 65535), 100 * (1 - w3 / 65535),
                                     100 * (1 - w4 / 65535)};
          entry.cmyk = inks;
          const WexoColorValue rgb = WexoColorCache::color(inks.c / 100, inks.m / 100, inks.y / 100, inks.k / 100);
          entry.hex = hexOf(rgb.r, rgb.g, rgb.b);
          break;
        }
        case 7: {
          const double l = std::clamp(w1 / 100, 0.0, 100.0);
          // a and b are signed hundredths, so the word is reinterpreted before dividing: 65336
          // becomes -200 and then -2.0.
          const double a = std::clamp(static_cast<std::int16_t>(platform::load_be16(record + 4)) / 100.0, -128.0, 127.0);
          const double b = std::clamp(static_cast<std::int16_t>(platform::load_be16(record + 6)) / 100.0, -128.0, 127.0);
          const WexoColorValue rgb = labToRgb(l, a, b);
          entry.hex = hexOf(rgb.r, rgb.g, rgb.b);
          break;
        }
        case 8: {
          const double g = w1 / 10000;
          // The word is the amount of black in ten-thousandths, turned into brightness: 2500 gives
          // 0.75, and 10000 or more gives 0.
          const double v = g <= 0 ? 1 : g > 1 ? 0 : 1 - g;
          entry.hex = hexOf(v, v, v);
          break;
        }
        default:
          continue;
      }
      section.push_back(std::move(entry));
    }
    if (!section.empty()) result = std::move(section);
    // Leaves at least four bytes for the version and count that the next round reads without a
    // check of its own.
    if (cut || data.size() - at < 4) return result;
  }
}

std::vector<Entry> entries(Bytes data, std::string_view fileName) {
  std::vector<Entry> out;
  const bool ase = data.size() >= 4 && data[0] == 'A' && data[1] == 'S' && data[2] == 'E' && data[3] == 'F';
  const bool aco = !ase && data.size() >= 2 && data[0] == 0 && (data[1] == 1 || data[1] == 2);
  const bool acoByName =
      !ase && !aco && utilities::ascii_lowercased(std::filesystem::path(fileName).extension().string()) == ".aco";
  out = aco || acoByName ? parseACO(data) : parseASE(data);
  for (Entry& entry : out) {
    // Names made of blanks alone count as missing, but the original text is kept when anything
    // else is in it.
    if (trimBlanks(entry.name).empty()) entry.name = entryName(entry);
  }
  return out;
}

}  // namespace brenlow::WexoASEReader
