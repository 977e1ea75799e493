/*
 * Fills the lookup tables of the tone adjustments with integer arithmetic, except for the Levels
 * gamma curve, which uses floating point. Levels and Brightness/Contrast each have one template
 * for both depths: levels are multiplied by a unit of 1 or 257 and results clamped to the top
 * output level. Colour sets are composed by looking up the master first and feeding its result to
 * the channel table. Levels bands are validated before a table is filled, because the fill divides
 * by values that validation keeps above zero.
 */
#include "raster-engine/adjustments/tone_tables.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace photodoc {

namespace {

// Floor of a / b for b > 0, also for negative a.
constexpr std::int64_t floor_div(std::int64_t a, std::int64_t b) {
  // Integer division truncates towards zero, so a negative quotient with a remainder needs one
  // less: -7 / 2 gives -3, and the floor is -4.
  const std::int64_t q = a / b;
  return (a % b != 0 && a < 0) ? q - 1 : q;
}

// One Levels band with its input and output levels in `unit`s (1 for 8-bit
// tables, 257 for 16-bit ones); `max` is the top output level.
template <class T>
void levels_fill(const LevelsBand& band, std::int64_t unit, std::int64_t max, T* out, std::size_t size) {
  const std::int64_t black = band.black * unit;
  const std::int64_t white = band.white * unit;
  const std::int64_t low = band.low * unit;
  const std::int64_t high = band.high * unit;
  // A valid band has white at least two levels above black, so the span is never zero where it
  // divides.
  const std::int64_t span = white - black;
  // Gamma 200 gives exponent 0.5, which lifts an input a quarter of the way up the span to half
  // the output range.
  const double exponent = 100.0 / band.gamma_x100;
  for (std::size_t i = 0; i < size; ++i) {
    const auto v = static_cast<std::int64_t>(i);
    std::int64_t e;
    if (v <= black) {
      e = low;
    } else if (v >= white) {
      e = high;
    } else if (band.gamma_x100 == 100) {
      // Adding the span before dividing by twice the span rounds halves up. With black 0, white
      // 200 and output 0 to 255, input 100 gives (51000 + 200) / 400 = 128.
      e = low + (2 * (high - low) * (v - black) + span) / (2 * span);
    } else {
      const double x = static_cast<double>(v - black) / static_cast<double>(span);
      // The added 0.5 makes the floor round to nearest, as in the linear branch.
      e = static_cast<std::int64_t>(
          std::floor(std::fma(static_cast<double>(high - low), std::pow(x, exponent), static_cast<double>(low) + 0.5)));
    }
    out[i] = static_cast<T>(std::clamp<std::int64_t>(e, 0, max));
  }
}

// Brightness/Contrast with levels in `unit`s; the threshold form cuts where
// the 8-bit and 16-bit thresholds do.
template <class T>
void brightness_contrast_fill(std::int32_t midpoint, std::int32_t brightness, std::int32_t contrast,
                              std::int64_t unit, std::int64_t max, T* out, std::size_t size) {
  const std::int64_t mid = (midpoint < 0 ? 128 : std::min(midpoint, 255)) * unit;
  // Full contrast is a hard cut at the midpoint and ignores brightness. It must leave here, since
  // at 100 the divisor f below would be zero.
  if (contrast >= 100) {
    const std::int64_t cut = unit == 1 ? mid : mid - 128;
    for (std::size_t i = 0; i < size; ++i) out[i] = static_cast<T>(static_cast<std::int64_t>(i) >= cut ? max : 0);
    return;
  }
  const std::int64_t b = std::clamp(brightness, -100, 100) * unit;
  const std::int64_t c = std::max(contrast, -100);
  // The slope around the midpoint is k / f: contrast 50 gives 100 / 50 = 2, contrast -50 gives 50
  // / 100 = 0.5, and -100 gives a flat table.
  const std::int64_t f = c < 0 ? 100 : 100 - c;
  const std::int64_t k = c < 0 ? 100 + c : 100;
  for (std::size_t i = 0; i < size; ++i) {
    // Inputs below the midpoint make the numerator negative, so rounding needs a true floor. With
    // midpoint 128, brightness 0 and contrast 50, input 100 gives floor(-5550 / 100) = -56 and
    // output 72; truncation would give 73.
    const std::int64_t e = mid + b + floor_div(f + 2 * k * (static_cast<std::int64_t>(i) - mid), 2 * f);
    out[i] = static_cast<T>(std::clamp<std::int64_t>(e, 0, max));
  }
}

// Byte value of output level k of `levels` posterize levels.
std::int32_t posterize_level(std::int32_t k, std::int32_t levels) {
  // Rounds k * 255 / (levels - 1) to nearest, so three levels give 0, 128 and 255. Needs at least
  // two levels, which both callers ensure by clamping.
  return (k * 510 + levels - 1) / (2 * (levels - 1));
}

}  // namespace

void default_levels_band(LevelsBand* band) {
  if (band != nullptr) *band = LevelsBand{};
}

// Requiring white to be two above black leaves room for gray strictly between them.
bool levels_band_valid(const LevelsBand& b) {
  return b.black >= 0 && b.black <= 253 && b.white >= b.black + 2 && b.white <= 255 && b.gray > b.black &&
         b.gray < b.white && b.low >= 0 && b.low <= 255 && b.high >= b.low && b.high <= 255 && b.gamma_x100 >= 10 &&
         b.gamma_x100 <= 9999;
}

bool levels_table_u8(const LevelsBand& band, std::uint8_t* out) {
  if (!levels_band_valid(band)) return false;
  levels_fill(band, 1, 255, out, 256);
  return true;
}

bool levels_rgb_tables_u8(const LevelsBand* bands, std::int32_t count, ColorTable* out) {
  if (bands == nullptr || count < 1) return false;
  // Channel tables start as the identity, so a channel without its own band follows the master
  // alone. Working in locals keeps the caller's set unchanged if a later band is invalid.
  ColorTable channel;
  identity_rgb_tables_u8(&channel);
  std::uint8_t master[256];
  if (!levels_table_u8(bands[0], master)) return false;
  std::uint8_t* targets[3] = {channel.r, channel.g, channel.b};
  for (std::int32_t c = 0; c < 3 && c + 1 < count; ++c)
    if (!levels_table_u8(bands[c + 1], targets[c])) return false;
  for (int i = 0; i < 256; ++i) {
    out->r[i] = channel.r[master[i]];
    out->g[i] = channel.g[master[i]];
    out->b[i] = channel.b[master[i]];
  }
  return true;
}

bool levels_band_tables_u8(const LevelsBand* bands, std::int32_t count, ColorTable* out) {
  if (bands == nullptr || count < 1) return false;
  LevelsBand four[4];
  const std::int32_t n = std::min(count, 4);
  std::copy(bands, bands + n, four);
  return levels_rgb_tables_u8(four, n, out);
}

void identity_table_u8(std::uint8_t* out) {
  for (int i = 0; i < 256; ++i) out[i] = static_cast<std::uint8_t>(i);
}

void identity_rgb_tables_u8(ColorTable* out) { ColorTable::identity(out); }

void identity_map_tables_u8(MapTables* out) {
  identity_table_u8(out->master);
  identity_table_u8(out->r);
  identity_table_u8(out->g);
  identity_table_u8(out->b);
}

void invert_rgb_tables_u8(ColorTable* out) {
  for (int i = 0; i < 256; ++i) out->r[i] = out->g[i] = out->b[i] = static_cast<std::uint8_t>(255 - i);
}

void remap_color_table(const MapTables& maps, ColorTable* out) {
  for (int i = 0; i < 256; ++i) {
    const std::uint8_t m = maps.master[i];
    out->r[i] = maps.r[m];
    out->g[i] = maps.g[m];
    out->b[i] = maps.b[m];
  }
}

void smooth_table_u8(std::uint8_t* table, std::int32_t radius, std::int32_t passes, bool wrap) {
  if (radius < 1 || passes < 1) return;
  const std::int32_t r = std::min(radius, 255);
  const std::int64_t width = 2 * r + 1;
  // Each pass reads from this extended copy, because the table is overwritten while later windows
  // still need its old values.
  std::vector<std::int64_t> ext(static_cast<std::size_t>(2 * r + 256));
  // ext[j + r] holds the extended entry j, for j = -r .. 255 + r.
  for (std::int32_t pass = 0; pass < passes; ++pass) {
    for (std::int32_t j = -r; j <= 255 + r; ++j) {
      std::int64_t e;
      if (j >= 0 && j <= 255) {
        e = table[j];
      } else if (wrap) {
        // The second modulo brings negative indices into range: entry -3 reads entry 253.
        e = table[((j % 256) + 256) % 256];
      } else if (j < 0) {
        // Reflecting about the end value continues a straight ramp: in the identity table entry -3
        // becomes -3 and entry 258 becomes 258, so smoothing leaves it unchanged. Values may leave
        // the byte range here.
        e = 2 * std::int64_t{table[0]} - table[std::min(-j, 255)];
      } else {
        e = 2 * std::int64_t{table[255]} - table[std::max(510 - j, 0)];
      }
      ext[static_cast<std::size_t>(j + r)] = e;
    }
    std::int64_t sum = 0;
    for (std::int32_t j = 0; j < width; ++j) sum += ext[static_cast<std::size_t>(j)];
    bool changed = false;
    for (std::int32_t i = 0; i < 256; ++i) {
      // Slides the window by one, adding the entry at i + r and dropping the one at i - 1 - r, so
      // the cost per entry does not grow with the radius.
      if (i > 0) sum += ext[static_cast<std::size_t>(i + 2 * r)] - ext[static_cast<std::size_t>(i - 1)];
      // The width is 2r + 1, so adding r before the floor rounds to nearest.
      const auto v = static_cast<std::uint8_t>(std::clamp<std::int64_t>(floor_div(sum + r, width), 0, 255));
      changed = changed || v != table[i];
      table[i] = v;
    }
    // A pass that changes nothing leaves every later pass unchanged too.
    if (!changed) return;
  }
}

void posterize_table_u8(std::int32_t levels, std::uint8_t* out) {
  const std::int32_t n = std::clamp(levels, 2, 255);
  // Splits the 256 inputs into n bins: with four levels, input 200 falls in bin 800 / 256 = 3 and
  // becomes 255.
  for (std::int32_t i = 0; i < 256; ++i) out[i] = static_cast<std::uint8_t>(posterize_level(i * n / 256, n));
}

void posterize_table_u16(std::int32_t levels, std::uint16_t* out) {
  const std::int32_t n = std::clamp(levels, 2, 255);
  std::uint16_t value[255];
  for (std::int32_t k = 0; k < n; ++k) value[k] = static_cast<std::uint16_t>(257 * posterize_level(k, n));
  // The divisor is 256 * 257, so an input of 257 * i lands in the same bin as byte i does in the
  // 8-bit table. It exceeds 65535, which keeps the bin below n.
  for (std::int32_t v = 0; v < 65536; ++v) out[v] = value[v * n / 65792];
}

void threshold_table_u8(std::int32_t level, std::uint8_t* out) {
  const std::int32_t cut = std::clamp(level, 1, 255);
  for (std::int32_t i = 0; i < 256; ++i) out[i] = i >= cut ? 255 : 0;
}

void threshold_table_u16(std::int32_t level, std::uint16_t* out) {
  // Level 1 cuts at 129, the first 16-bit value that rounds to 1 when divided by 257.
  const std::int32_t cut = 257 * std::clamp(level, 1, 255) - 128;
  for (std::int32_t v = 0; v < 65536; ++v) out[v] = v >= cut ? 65535 : 0;
}

bool equalize_table_u8(const std::uint64_t* counts, std::uint8_t* out) {
  identity_table_u8(out);
  std::int32_t first = -1;
  std::uint64_t total = 0;
  for (std::int32_t i = 0; i < 256; ++i) {
    if (first < 0 && counts[i] > 0) first = i;
    total += counts[i];
  }
  // With a single occupied level the divisor below would be zero; the identity written at the
  // start remains.
  if (first < 0 || counts[first] == total) return false;
  // The product with 510 could overflow 64 bits for very large counts.
  const auto head = static_cast<unsigned __int128>(counts[first]);
  const auto rest = static_cast<unsigned __int128>(total) - head;
  unsigned __int128 running = 0;
  for (std::int32_t i = 0; i < 256; ++i) {
    running += counts[i];
    // The lowest occupied level maps to 0 and the rest follow the running count. Ten pixels each
    // at levels 0, 1 and 2 give head 10 and rest 20, so level 1 becomes (5100 + 20) / 40 = 128 and
    // level 2 becomes 255. Levels before the first are set directly, as the unsigned subtraction
    // would wrap.
    out[i] = i < first ? 0 : static_cast<std::uint8_t>(((running - head) * 510 + rest) / (2 * rest));
  }
  return true;
}

void brightness_contrast_table_u8(std::int32_t midpoint, std::int32_t brightness, std::int32_t contrast,
                                  std::uint8_t* out) {
  brightness_contrast_fill(midpoint, brightness, contrast, 1, 255, out, 256);
}

bool levels_table_u16(const LevelsBand& band, std::uint16_t* out) {
  if (!levels_band_valid(band)) return false;
  levels_fill(band, 257, 65535, out, kTable16Size);
  return true;
}

TableSet16 levels_band_tables_u16(const LevelsBand* bands, std::int32_t count) {
  if (bands == nullptr || count < 1) return {};
  // Bands the caller does not supply keep their defaults, which are valid and produce identity
  // tables, so all four tables can be built and composed.
  LevelsBand four[4];
  std::copy(bands, bands + std::min(count, 4), four);
  std::vector<std::uint16_t> tables[4];
  for (int i = 0; i < 4; ++i) {
    tables[i].resize(kTable16Size);
    if (!levels_table_u16(four[i], tables[i].data())) return {};
  }
  return compose_tables_u16(tables[0].data(), tables[1].data(), tables[2].data(), tables[3].data());
}

void invert_table_u16(std::uint16_t* out) {
  for (std::uint32_t v = 0; v < kTable16Size; ++v) out[v] = static_cast<std::uint16_t>(65535 - v);
}

void brightness_contrast_table_u16(std::int32_t midpoint, std::int32_t brightness, std::int32_t contrast,
                                   std::uint16_t* out) {
  brightness_contrast_fill(midpoint, brightness, contrast, 257, 65535, out, kTable16Size);
}

TableSet16 compose_tables_u16(const std::uint16_t* master, const std::uint16_t* red, const std::uint16_t* green,
                              const std::uint16_t* blue) {
  TableSet16 out;
  out.r.resize(kTable16Size);
  out.g.resize(kTable16Size);
  out.b.resize(kTable16Size);
  for (std::size_t v = 0; v < kTable16Size; ++v) {
    const std::uint16_t m = master[v];
    out.r[v] = red[m];
    out.g[v] = green[m];
    out.b[v] = blue[m];
  }
  return out;
}

}  // namespace photodoc
