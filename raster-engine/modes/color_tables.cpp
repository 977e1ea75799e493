/*
 * Fills 256-entry colour tables by formula, converts them to and from bytes, and counts the
 * distinct colours of an RGB image. The table functions write into the caller's ColorTable and
 * keep no state of their own; those that can refuse do so before the first write. The counter is a
 * separate path: collect_colors marks colours in a bit set that the caller keeps, and
 * count_colors_upto runs it on a temporary one.
 */
#include "raster-engine/modes/color_tables.h"

#include <algorithm>
#include <new>

#include "raster-colour/colour_arithmetic.h"

namespace photodoc {

void gray_color_table(ColorTable& table) { ColorTable::identity(&table); }

// The channels rise one after another, each over 85 entries: entry 100 is (255, 45, 0), and entry
// 255 reaches white.
void black_body_color_table(ColorTable& table) {
  for (int i = 0; i < 256; ++i) {
    table.r[i] = static_cast<std::uint8_t>(std::min(3 * i, 255));
    table.g[i] = static_cast<std::uint8_t>(std::clamp(3 * i - 255, 0, 255));
    table.b[i] = static_cast<std::uint8_t>(std::max(3 * i - 510, 0));
  }
}

void system_color_table(ColorTable& table) {
  // The index reads as three base-6 digits counting down from white: entry 40 has digits 1, 0, 4
  // and becomes (204, 255, 51). Stopping at 215 leaves out the cube's black, which goes to entry
  // 255.
  for (int i = 0; i < 215; ++i) {
    table.r[i] = static_cast<std::uint8_t>(255 - 51 * (i / 36));
    table.g[i] = static_cast<std::uint8_t>(255 - 51 * (i / 6 % 6));
    table.b[i] = static_cast<std::uint8_t>(255 - 51 * (i % 6));
  }
  // Multiples of 17 that are not multiples of 51, so no ramp entry repeats a cube colour.
  static constexpr std::uint8_t kSteps[10] = {0xEE, 0xDD, 0xBB, 0xAA, 0x88, 0x77, 0x55, 0x44, 0x22, 0x11};
  for (int k = 0; k < 10; ++k) {
    const int red = 215 + k, green = 225 + k, blue = 235 + k, grey = 245 + k;
    table.r[red] = kSteps[k];
    table.g[red] = table.b[red] = 0;
    table.g[green] = kSteps[k];
    table.r[green] = table.b[green] = 0;
    table.b[blue] = kSteps[k];
    table.r[blue] = table.g[blue] = 0;
    table.r[grey] = table.g[grey] = table.b[grey] = kSteps[k];
  }
  table.r[255] = table.g[255] = table.b[255] = 0;
}

void spectrum_color_table(ColorTable& table) { color::spectrum_ramp(256, false, table.r, table.g, table.b); }

std::span<const ColorTablePreset> color_table_presets() {
  // Static storage keeps the returned span valid after the call.
  static constexpr ColorTablePreset kPresets[] = {
      {1000, "System", system_color_table},
      {1001, "Black Body", black_body_color_table},
      {1002, "Gray Scale", gray_color_table},
      {1003, "Spectrum", spectrum_color_table},
  };
  return kPresets;
}

bool uniform_color_table(std::int32_t bits, ColorTable& table, std::int32_t* level_counts) {
  if (bits < 3 || bits > 8) return false;
  // 8 bits split into R 3, G 3, B 2, and 4 bits into 1, 2, 1. From 3 bits up each channel gets at
  // least one bit, so the divisor levels - 1 in the lambda below is not zero.
  const int g_bits = (bits + 2) / 3;
  const int r_bits = (bits - g_bits + 1) / 2;
  const int b_bits = bits - g_bits - r_bits;
  const int n[3] = {1 << r_bits, 1 << g_bits, 1 << b_bits};
  // Integer form of 255 * k / (levels - 1) rounded to nearest: k = 1 of 8 levels gives 517 / 14 =
  // 36.
  const auto level = [](int k, int levels) { return static_cast<std::uint8_t>((510 * k + levels - 1) / (2 * (levels - 1))); };
  int i = 0;
  for (int rk = 0; rk < n[0]; ++rk) {
    for (int gk = 0; gk < n[1]; ++gk) {
      for (int bk = 0; bk < n[2]; ++bk, ++i) {
        table.r[i] = level(rk, n[0]);
        table.g[i] = level(gk, n[1]);
        table.b[i] = level(bk, n[2]);
      }
    }
  }
  // At least 8 entries exist by now, so i - 1 is valid.
  for (; i < 256; ++i) {
    table.r[i] = table.r[i - 1];
    table.g[i] = table.g[i - 1];
    table.b[i] = table.b[i - 1];
  }
  if (level_counts) std::copy(n, n + 3, level_counts);
  return true;
}

void color_table_to_bytes(const ColorTable& table, std::uint8_t* bytes) {
  for (int i = 0; i < 256; ++i) {
    bytes[3 * i] = table.r[i];
    bytes[3 * i + 1] = table.g[i];
    bytes[3 * i + 2] = table.b[i];
  }
}

bool color_table_from_bytes(const std::uint8_t* bytes, std::size_t size, ColorTable& table) {
  // Checked before the loop, so a refused buffer leaves the table as it was.
  if (bytes == nullptr || (size != 768 && size != 772)) return false;
  for (int i = 0; i < 256; ++i) {
    table.r[i] = bytes[3 * i];
    table.g[i] = bytes[3 * i + 1];
    table.b[i] = bytes[3 * i + 2];
  }
  return true;
}

bool fill_color_table_ramp(ColorTable& table, std::int32_t first, std::int32_t last, std::uint32_t colour_a,
                           std::uint32_t colour_b) {
  if (first < 0 || first > 255 || last < 0 || last > 255) return false;
  if (last < first) return true;
  std::uint8_t* planes[3] = {table.r, table.g, table.b};
  const std::int64_t n = last - first;
  for (int c = 0; c < 3; ++c) {
    const std::int64_t a = (colour_a >> (16 - 8 * c)) & 0xFF, b = (colour_b >> (16 - 8 * c)) & 0xFF;
    // A one-entry ramp would divide by zero below; it takes colour_a.
    if (n == 0) {
      planes[c][first] = static_cast<std::uint8_t>(a);
      continue;
    }
    for (std::int64_t k = 0; k <= n; ++k) {
      // The division truncates: from 0 to 255 over entries 0..4, the second entry is 255 / 4 = 63,
      // while the ends stay exact.
      planes[c][first + k] = static_cast<std::uint8_t>(std::clamp<std::int64_t>(((n - k) * a + k * b) / n, 0, 255));
    }
  }
  return true;
}

namespace fast {

std::int32_t collect_colors(const PlaneRef8 rgb[3], std::int32_t limit, ColourSet& set) {
  const PlaneRef8& r = rgb[0];
  if (!r.usable()) return -1;
  for (int c = 1; c < 3; ++c) {
    if (!rgb[c].usable() || rgb[c].rows < r.rows || rgb[c].cols < r.cols) return -1;
  }
  // 2^18 words of 64 bits give one bit for each of the 2^24 colours; assign also clears what an
  // earlier scan left.
  set.assign(std::size_t{1} << 18, 0);
  const auto enter = [&](std::uint32_t colour) { set[colour >> 6] |= std::uint64_t{1} << (colour & 63); };
  // Entered before the scan, so a plain red image counts 3 colours.
  enter(0x000000);
  enter(0xFFFFFF);
  std::int32_t count = 2;
  if (count > limit) return -1;  // black and white alone exceed it
  for (std::int32_t y = 0; y < r.rows; ++y) {
    const std::uint8_t* pr = r.row(y);
    const std::uint8_t* pg = rgb[1].row(y);
    const std::uint8_t* pb = rgb[2].row(y);
    // Lies outside the 24-bit range, so the first pixel of a row cannot match it.
    std::uint32_t previous = 0xFFFFFFFFu;
    for (std::int32_t x = 0; x < r.cols; ++x) {
      const std::uint32_t colour = (std::uint32_t{pr[x]} << 16) | (std::uint32_t{pg[x]} << 8) | pb[x];
      if (colour == previous) continue;
      previous = colour;
      if (colour_set_has(set, colour)) continue;
      // Tested before entering, so exactly `limit` colours still succeed and the next new one ends
      // the scan, leaving the set partly filled.
      if (count == limit) return -1;
      enter(colour);
      ++count;
    }
  }
  return count;
}

std::int32_t count_colors_upto(const PlaneRef8 rgb[3], std::int32_t limit) {
  try {
    ColourSet set;
    return collect_colors(rgb, limit, set);
  } catch (const std::bad_alloc&) {
    return -1;
  }
}

}  // namespace fast

}  // namespace photodoc
