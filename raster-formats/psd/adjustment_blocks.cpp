/*
 * Translates adjustment layers to and from the tagged blocks of PSD layers. On writing,
 * put_adjustment_blocks emits the standard block for a kind it can express, then a private block
 * with the kind and its parameters byte for byte. On reading, read_adjustment_block is called per
 * block with a shared result: the private block gives an exact answer that standard blocks cannot
 * replace, while the standard ones are rebuilt by the read functions into the same JSON form, or
 * into table parameters for color lookup. Each reader mirrors its writer field by field, so a
 * layout change must be made in both.
 */
#include "raster-formats/psd/adjustment_blocks.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <string_view>

#include "platform/byte_order.h"
#include "raster-engine/adjustments/levels.h"
#include "raster-engine/compositor/look_tables.h"
#include "raster-formats/bytes/json_value.h"
#include "raster-formats/bytes/text_conversion.h"
#include "raster-formats/psd/descriptor_keys.h"
#include "raster-formats/psd/layer_info_writer.h"

namespace phototiff {

namespace {

// The hue ramps of the six colour ranges (reds to magentas) Photoshop
// writes: begin ramp, begin sustain, end sustain, end ramp, in degrees.
constexpr std::array<std::array<std::int16_t, 4>, 6> kHueRanges = {{{315, 345, 15, 45},
                                                                     {15, 45, 75, 105},
                                                                     {75, 105, 135, 165},
                                                                     {135, 165, 195, 225},
                                                                     {195, 225, 255, 285},
                                                                     {255, 285, 315, 345}}};

// Values outside 16 bits are clamped rather than wrapped: 40000 is written as 32767. Negative
// values go out in two's complement, so -100 becomes 0xFF9C.
void put_short(Bytes& out, std::int64_t v, bool little) {
  const auto clamped = static_cast<std::int16_t>(std::clamp<std::int64_t>(v, INT16_MIN, INT16_MAX));
  platform::append_uint(&out, static_cast<std::uint16_t>(clamped), 2, little);
}
void put_long(Bytes& out, std::uint32_t v, bool little) { platform::append_uint(&out, v, 4, little); }

// The fallback covers a missing array, one that is too short and an element that is no number, so
// the block writers can always emit their full count of fields.
std::int64_t nth_whole(const JsonValue& array, std::size_t i, std::int64_t fallback) {
  return array.is_array() && i < array.items.size() ? array.items[i].int_or(fallback) : fallback;
}

// The block is always 100 bytes: 16 for the header and the two triples, then six ranges of 14.
// read_adjustment_block requires that length before it reads one.
Bytes hue_saturation_block(const JsonValue& p, bool little) {
  Bytes data;
  const bool colorize = json_bool(p, "colorize", false);
  const std::int64_t hue = json_int(p, "hue", 0), saturation = json_int(p, "saturation", 0),
                     lightness = json_int(p, "lightness", 0);
  put_short(data, 2, little);
  data.push_back(colorize ? 1 : 0);
  data.push_back(0);
  // The first triple applies when colorizing and the second otherwise. Without colorize the first
  // gets the neutral 0, 25, 0; the second always gets the layer's values. read_hue_saturation
  // picks between them by the flag.
  put_short(data, colorize ? hue : 0, little);
  put_short(data, colorize ? saturation : 25, little);
  put_short(data, colorize ? lightness : 0, little);
  put_short(data, hue, little);
  put_short(data, saturation, little);
  put_short(data, lightness, little);
  const JsonValue& range_hue = p.find("rangeHue");
  const JsonValue& range_saturation = p.find("rangeSaturation");
  const JsonValue& range_lightness = p.find("rangeLightness");
  for (std::size_t i = 0; i < kHueRanges.size(); ++i) {
    for (std::int16_t degrees : kHueRanges[i]) put_short(data, degrees, little);
    put_short(data, nth_whole(range_hue, i, 0), little);
    put_short(data, nth_whole(range_saturation, i, 0), little);
    put_short(data, nth_whole(range_lightness, i, 0), little);
  }
  return data;
}

// Nine shorts and one flag byte make 19 bytes, the least length accepted on reading.
Bytes color_balance_block(const JsonValue& p, bool little) {
  Bytes data;
  const JsonValue& levels = p.find("levels");
  for (std::size_t i = 0; i < 9; ++i) put_short(data, nth_whole(levels, i, 0), little);
  data.push_back(json_bool(p, "preserve", false) ? 1 : 0);
  return data;
}

// Rows of whole numbers of an array of arrays; a row that is no array is empty.
std::vector<std::vector<std::int64_t>> number_rows(const JsonValue& p, const char* key) {
  std::vector<std::vector<std::int64_t>> rows;
  const JsonValue& array = p.find(key);
  if (!array.is_array()) return rows;
  for (const JsonValue& row : array.items) {
    // The row is added before its type is checked, so a malformed row still takes its place and
    // the bands after it keep their index.
    std::vector<std::int64_t>& out = rows.emplace_back();
    if (row.is_array())
      for (const JsonValue& v : row.items) out.push_back(v.int_or(0));
  }
  return rows;
}

// The 29 Levels records: composite then channels, each input black and
// white, output black and white, gamma x 100.
constexpr std::size_t kLevelsRecords = 29;

Bytes levels_block(const JsonValue& p, bool little) {
  Bytes data;
  put_short(data, 2, little);
  const auto bands = number_rows(p, "bands");
  for (std::size_t i = 0; i < kLevelsRecords; ++i) {
    // A band has six numbers in the order read_levels builds them: black, gray, white, low, high,
    // gamma x 100. A missing or short band is replaced by one that changes nothing, which also
    // makes the fixed indexes below valid.
    const std::vector<std::int64_t> band = i < bands.size() && bands[i].size() >= 6
                                               ? bands[i]
                                               : std::vector<std::int64_t>{0, 128, 255, 0, 255, 100};
    // Index 1, the gray point, is left out because the record expresses it through gamma;
    // read_levels derives it again. The default band is written as 0, 255, 0, 255, 100.
    for (std::size_t k : {0, 2, 3, 4, 5}) put_short(data, band[k], little);
  }
  return data;
}

// Curves in modes with a composite start with it; the others' first band
// is an identity the file has no channel for.
bool curves_have_composite(photodoc::Mode mode) { return mode == photodoc::Mode::RGB || mode == photodoc::Mode::CMYK; }

// A bitmap of the stored channels, then per channel its points, each the
// output then the input.
Bytes curves_block(const JsonValue& p, photodoc::Mode mode, bool little) {
  const auto bands = number_rows(p, "bands");
  // Without a composite, band 0 is dropped and band 1 becomes the file's channel 0. read_curves
  // adds the one back.
  const std::size_t first = curves_have_composite(mode) ? 0 : 1;
  std::vector<std::vector<std::int64_t>> stored;
  // The limit of 16 also keeps the shift that builds the bitmap well inside 32 bits.
  for (std::size_t i = first; i < bands.size() && stored.size() < 16; ++i) stored.push_back(bands[i]);
  Bytes data;
  data.push_back(0);
  put_short(data, 1, little);
  // Sets one low bit per stored band: four bands give 16 - 1 = 15, binary 1111.
  put_long(data, stored.empty() ? 0u : (1u << stored.size()) - 1u, little);
  for (const std::vector<std::int64_t>& row : stored) {
    // A row is a flat list of input and output pairs. Half its size is the number of points, an
    // odd number at the end is ignored, and points past the 19th are dropped, as read_curves
    // refuses more.
    std::size_t points = std::min<std::size_t>(row.size() / 2, 19);
    // A curve needs two points, so an empty row or a single pair is written as the straight line
    // from 0, 0 to 255, 255.
    const bool identity = points < 2;
    if (identity) points = 2;
    put_short(data, static_cast<std::int64_t>(points), little);
    for (std::size_t k = 0; k < points; ++k) {
      const std::int64_t in = identity ? (k == 0 ? 0 : 255) : row[2 * k];
      const std::int64_t out = identity ? in : row[2 * k + 1];
      // The pair is swapped on its way out: the row 0, 0, 128, 160, 255, 255 has three points, and
      // the middle one is stored as 160, then 128.
      put_short(data, std::clamp<std::int64_t>(out, 0, 255), little);
      put_short(data, std::clamp<std::int64_t>(in, 0, 255), little);
    }
  }
  return data;
}

// Relative or absolute, a reserved record, then cyan, magenta, yellow and
// black for reds, yellows, greens, cyans, blues, magentas, whites, neutrals
// and blacks.
Bytes selective_color_block(const JsonValue& p, bool little) {
  Bytes data;
  put_short(data, 1, little);
  // The stored sense is inverted: 0 means relative and 1 absolute.
  put_short(data, json_bool(p, "relative", false) ? 0 : 1, little);
  for (int k = 0; k < 4; ++k) put_short(data, 0, little);
  const JsonValue& adjust = p.find("adjust");
  // Always 36 shorts, nine colours of four inks, with zero for any that are missing. With the 12
  // bytes before them the block is 84 long, the least length accepted on reading.
  for (std::size_t i = 0; i < 36; ++i) put_short(data, nth_whole(adjust, i, 0), little);
  return data;
}

// The legacy block: brightness, contrast, mean, Lab only.
Bytes brightness_contrast_block(const JsonValue& p, bool little) {
  Bytes data;
  put_short(data, json_int(p, "brightness", 0), little);
  put_short(data, json_int(p, "contrast", 0), little);
  put_short(data, json_int(p, "mean", 128), little);
  data.push_back(0);
  return data;
}

// The same values as the descriptor later versions read, marked legacy:
// Korvi's Brightness/Contrast shifts and stretches levels as the legacy
// one does.
Bytes brightness_contrast_descriptor(const JsonValue& p, bool little) {
  Bytes data;
  put_long(data, 16, little);
  put_long(data, 1, little);  // an empty name: its terminating unit
  put_short(data, 0, little);
  put_descriptor_key(data, "null", little);
  // The number of items that follow. It must match the calls below, four whole numbers and three
  // flags, or a reader would stop early or run past the end.
  put_long(data, 7, little);
  const auto whole = [&](std::string_view key, std::int64_t v) {
    put_descriptor_key(data, key, little);
    put_descriptor_type(data, "long", little);
    put_long(data, static_cast<std::uint32_t>(static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX))),
             little);
  };
  const auto flag = [&](std::string_view key, bool v) {
    put_descriptor_key(data, key, little);
    put_descriptor_type(data, "bool", little);
    data.push_back(v ? 1 : 0);
  };
  whole("Vrsn", 1);
  whole("Brgh", json_int(p, "brightness", 0));
  whole("Cntr", json_int(p, "contrast", 0));
  whole("means", json_int(p, "mean", 128));
  flag("Lab ", false);
  flag("useLegacy", true);
  flag("Auto", false);
  return data;
}

// The table as the text of a .cube file, numbers locale-free.
std::string cube_text(const photodoc::Lut3D& lut) {
  // Quotes and line breaks are removed because the title is written between quotes on a line of
  // its own; either would end it early and spoil the lines after it.
  std::string title = lut.title;
  std::erase(title, '"');
  std::erase_if(title, [](char c) { return c == '\n' || c == '\r'; });
  std::string text = "TITLE \"" + title + "\"\nLUT_3D_SIZE " + std::to_string(lut.size) + "\n";
  char number[32];
  const auto put = [&](float v) {
    const auto end = std::to_chars(number, number + sizeof number, v, std::chars_format::fixed, 6).ptr;
    text.append(number, end);
  };
  for (const auto& [name, values] : {std::pair{"DOMAIN_MIN", lut.domain_min}, std::pair{"DOMAIN_MAX", lut.domain_max}}) {
    text += name;
    for (int c = 0; c < 3; ++c) text += ' ', put(values[c]);
    text += '\n';
  }
  // A row of three values such as 0.500000 takes 24 digits and points, two spaces and a line end,
  // 27 characters in all. The reserve is only an estimate, and the text still grows if values are
  // longer.
  text.reserve(text.size() + lut.data.size() / 3 * 28);
  // Needs three values left, so an incomplete triple at the end is not written.
  for (std::size_t i = 0; i + 2 < lut.data.size(); i += 3) {
    put(lut.data[i]), text += ' ', put(lut.data[i + 1]), text += ' ', put(lut.data[i + 2]), text += '\n';
  }
  return text;
}

// The "clrL" block of a Color Lookup layer: a descriptor naming a 3D LUT
// and holding it as .cube text, which peers read as the layer's kind. A
// parameter block that is no table still names the kind.
Bytes color_lookup_block(const Bytes& params, bool little) {
  photodoc::Lut3D lut;
  // The flag decides both the item count and whether a table is written, so a block without a
  // table still has a consistent descriptor.
  const bool table = photodoc::lut_from_color_lookup_params(params.data(), params.size(), &lut);
  const std::string name = (table && !lut.title.empty() ? lut.title : std::string("Color Lookup")) + ".cube";
  Bytes data;
  put_short(data, 1, little);
  put_long(data, 16, little);
  put_long(data, 1, little);  // an empty name: its terminating unit
  put_short(data, 0, little);
  put_descriptor_key(data, "null", little);
  // Three items are always written: the lookup type, the name and the dither flag. A table adds
  // its format and its data, making five. Adding an item below means changing this count.
  put_long(data, table ? 5 : 3, little);
  const auto enumerated = [&](std::string_view key, std::string_view type, std::string_view value) {
    put_descriptor_key(data, key, little);
    put_descriptor_type(data, "enum", little);
    put_descriptor_key(data, type, little);
    put_descriptor_key(data, value, little);
  };
  const auto text = [&](std::string_view key, const std::string& value) {
    put_descriptor_key(data, key, little);
    put_descriptor_type(data, "TEXT", little);
    const std::vector<std::uint16_t> units = utf8_to_utf16(value);
    // The count includes the terminating zero unit: "Color Lookup.cube" has 17 units and is stored
    // as 18.
    put_long(data, static_cast<std::uint32_t>(units.size() + 1), little);
    for (const std::uint16_t u : units) platform::append_uint(&data, u, 2, little);
    platform::append_uint(&data, 0, 2, little);
  };
  enumerated("lookupType", "colorLookupType", "3DLUT");
  text("Nm  ", name);
  put_descriptor_key(data, "Dthr", little);
  put_descriptor_type(data, "bool", little);
  data.push_back(0);
  if (table) {
    enumerated("LUTFormat", "LUTFormatType", "LUTFormatCUBE");
    const std::string cube = cube_text(lut);
    put_descriptor_key(data, "LUT3DFileData", little);
    put_descriptor_type(data, "tdta", little);
    put_long(data, static_cast<std::uint32_t>(cube.size()), little);
    data.insert(data.end(), cube.begin(), cube.end());
  }
  return data;
}

Bytes text_bytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Members in the order Korvi's adjustment commands write them (by key).
JsonValue adjustment_head(const char* kind, photodoc::Mode mode) {
  // The readers copy these two members one at a time with find, so that each can be set at its
  // place in key order among the others.
  JsonValue p = JsonValue::object();
  p.set("kind", JsonValue::of(kind));
  p.set("mode", JsonValue::of(static_cast<double>(static_cast<int>(mode))));
  return p;
}

JsonValue short_array(const std::int16_t* values, std::size_t n) {
  JsonValue array = JsonValue::array();
  for (std::size_t i = 0; i < n; ++i) array.push(JsonValue::of(static_cast<double>(values[i])));
  return array;
}

std::optional<ReadAdjustment> read_hue_saturation(ByteReader& r, photodoc::Mode mode) {
  if (r.read_u16() != 2) return std::nullopt;
  const bool colorize = r.read_u8() != 0;
  r.read_u8();
  std::int16_t colorization[3], master[3];
  for (std::int16_t& v : colorization) v = static_cast<std::int16_t>(r.read_u16());
  for (std::int16_t& v : master) v = static_cast<std::int16_t>(r.read_u16());
  // Indexed by setting first and range second: row 0 holds the six hues, row 1 the saturations,
  // row 2 the lightnesses. The file interleaves them by range, so each pass fills one column.
  std::int16_t ranges[3][6];
  for (std::size_t i = 0; i < 6; ++i) {
    // Passes over the four ramp positions of the range, so ranges moved away from the standard
    // ones are read as if they were standard.
    r.skip(8);
    for (auto& setting : ranges) setting[i] = static_cast<std::int16_t>(r.read_u16());
  }
  // One test after all the reads is enough, because nothing read so far has left this function.
  if (r.failed()) return std::nullopt;
  const std::int16_t* chosen = colorize ? colorization : master;
  // Members are set in key order, to match the parameters the adjustment commands write. The same
  // holds for the other readers.
  JsonValue all = JsonValue::object();
  all.set("colorize", JsonValue::of(colorize));
  all.set("hue", JsonValue::of(static_cast<double>(chosen[0])));
  JsonValue head = adjustment_head("hue-saturation", mode);
  all.set("kind", head.find("kind"));
  all.set("lightness", JsonValue::of(static_cast<double>(chosen[2])));
  all.set("mode", head.find("mode"));
  all.set("rangeHue", short_array(ranges[0], 6));
  all.set("rangeLightness", short_array(ranges[2], 6));
  all.set("rangeSaturation", short_array(ranges[1], 6));
  all.set("saturation", JsonValue::of(static_cast<double>(chosen[1])));
  return ReadAdjustment{"hue-saturation", text_bytes(json_to_string(all)), false};
}

std::optional<ReadAdjustment> read_color_balance(ByteReader& r, photodoc::Mode mode) {
  std::int16_t levels[9];
  for (std::int16_t& v : levels) v = static_cast<std::int16_t>(r.read_u16());
  const bool preserve = r.read_u8() != 0;
  if (r.failed()) return std::nullopt;
  JsonValue p = adjustment_head("color-balance", mode);
  JsonValue all = JsonValue::object();
  all.set("kind", p.find("kind"));
  all.set("levels", short_array(levels, 9));
  all.set("mode", p.find("mode"));
  all.set("preserve", JsonValue::of(preserve));
  return ReadAdjustment{"color-balance", text_bytes(json_to_string(all)), false};
}

JsonValue row_of(const std::vector<std::int64_t>& values) {
  JsonValue row = JsonValue::array();
  for (std::int64_t v : values) row.push(JsonValue::of(static_cast<double>(v)));
  return row;
}

std::optional<ReadAdjustment> read_levels(ByteReader& r, photodoc::Mode mode) {
  if (r.read_u16() != 2) return std::nullopt;
  // The composite and the colour channels: five records for CMYK and four for other modes. The
  // remaining records of the block are not read.
  const std::size_t count = mode == photodoc::Mode::CMYK ? 5 : 4;
  JsonValue bands = JsonValue::array();
  for (std::size_t i = 0; i < count; ++i) {
    photodoc::pixel_ops::LevelsParams params;
    params.in_black = static_cast<std::int16_t>(r.read_u16());
    params.in_white = static_cast<std::int16_t>(r.read_u16());
    params.out_black = static_cast<std::int16_t>(r.read_u16());
    params.out_white = static_cast<std::int16_t>(r.read_u16());
    // Gamma is stored in hundredths, so 100 becomes 1.0. The conversion to a band then supplies
    // the gray point, which the record does not hold.
    params.gamma = static_cast<std::int16_t>(r.read_u16()) / 100.0;
    const photodoc::LevelsBand band = photodoc::pixel_ops::levels_band_from_params(params);
    bands.push(row_of({band.black, band.gray, band.white, band.low, band.high, band.gamma_x100}));
  }
  if (r.failed()) return std::nullopt;
  const JsonValue head = adjustment_head("levels", mode);
  JsonValue all = JsonValue::object();
  all.set("bands", std::move(bands));
  all.set("kind", head.find("kind"));
  all.set("mode", head.find("mode"));
  return ReadAdjustment{"levels", text_bytes(json_to_string(all)), false};
}

// Version 1 names the stored channels by a bitmap; version 4 gives their
// count, the channels from the first on. Curves stored as 256-entry maps
// (a nonzero first byte) have no points to read.
std::optional<ReadAdjustment> read_curves(ByteReader& r, std::uint64_t length, photodoc::Mode mode) {
  // The first byte, the version and the 32-bit field take 7 bytes, the least length for which this
  // function is called.
  if (r.read_u8() != 0) return std::nullopt;
  const std::uint16_t version = r.read_u16();
  if (version != 1 && version != 4) return std::nullopt;
  const std::uint32_t stored = r.read_u32();
  if (version == 4 && stored > 32) return std::nullopt;
  // Both versions end up as a bitmap, so one loop serves them. In version 4 a count of 4 becomes
  // 15, the channels 0 to 3. Counts above 32 were refused before this, since the bitmap has no
  // bits for them.
  const std::uint32_t map =
      version == 1 ? stored : stored == 32 ? 0xFFFFFFFFu : static_cast<std::uint32_t>((std::uint64_t{1} << stored) - 1);
  const bool composite = curves_have_composite(mode);
  const std::size_t count = mode == photodoc::Mode::CMYK ? 5 : 4;
  // Every band starts as the identity line, so a channel the block does not store comes out
  // unchanged.
  std::vector<std::vector<std::int64_t>> bands(count, std::vector<std::int64_t>{0, 0, 255, 255});
  // Tracks what is left of this block itself, since the reader may hold more bytes after it. A
  // curve of 3 points uses 2 + 12 = 14 bytes, and one that needs more than is left is refused.
  std::uint64_t left = length > 7 ? length - 7 : 0;
  for (std::uint32_t channel = 0; channel < 32 && !r.failed(); ++channel) {
    if ((map & (1u << channel)) == 0) continue;
    const std::uint32_t points = r.read_u16();
    if (points < 2 || points > 19 || left < 2 + 4u * points) return std::nullopt;
    left -= 2 + 4u * points;
    std::vector<std::int64_t> row;
    for (std::uint32_t k = 0; k < points; ++k) {
      // The output comes first in the file. The two declarations are evaluated from left to right,
      // so their order here is the reading order and must not be swapped.
      const std::int64_t out = r.read_u16(), in = r.read_u16();
      row.push_back(std::clamp<std::int64_t>(in, 0, 255));
      row.push_back(std::clamp<std::int64_t>(out, 0, 255));
    }
    const std::size_t band = channel + (composite ? 0 : 1);
    // A channel beyond the mode's bands is still read in full, because the next curve starts after
    // it, but its points are dropped.
    if (band < bands.size()) bands[band] = std::move(row);
  }
  if (r.failed()) return std::nullopt;
  JsonValue rows = JsonValue::array();
  for (const auto& band : bands) rows.push(row_of(band));
  const JsonValue head = adjustment_head("curves", mode);
  JsonValue all = JsonValue::object();
  all.set("bands", std::move(rows));
  all.set("kind", head.find("kind"));
  all.set("mode", head.find("mode"));
  return ReadAdjustment{"curves", text_bytes(json_to_string(all)), false};
}

std::optional<ReadAdjustment> read_brightness_contrast(ByteReader& r, photodoc::Mode mode) {
  const auto brightness = static_cast<std::int16_t>(r.read_u16());
  const auto contrast = static_cast<std::int16_t>(r.read_u16());
  const auto mean = static_cast<std::int16_t>(r.read_u16());
  if (r.failed()) return std::nullopt;
  const JsonValue head = adjustment_head("brightness-contrast", mode);
  JsonValue all = JsonValue::object();
  all.set("brightness", JsonValue::of(static_cast<double>(brightness)));
  // The block has no channel field, so this member always gets -1.
  all.set("channel", JsonValue::of(-1.0));
  all.set("contrast", JsonValue::of(static_cast<double>(contrast)));
  all.set("kind", head.find("kind"));
  all.set("mean", JsonValue::of(static_cast<double>(mean)));
  all.set("mode", head.find("mode"));
  return ReadAdjustment{"brightness-contrast", text_bytes(json_to_string(all)), false};
}

std::optional<ReadAdjustment> read_selective_color(ByteReader& r, photodoc::Mode mode) {
  if (r.read_u16() != 1) return std::nullopt;
  // Zero means relative, the reverse of the flag's usual sense, as selective_color_block writes
  // it.
  const bool relative = r.read_u16() == 0;
  r.skip(8);
  std::int16_t adjust[36];
  for (std::int16_t& v : adjust) v = static_cast<std::int16_t>(r.read_u16());
  if (r.failed()) return std::nullopt;
  const JsonValue head = adjustment_head("selective-color", mode);
  JsonValue all = JsonValue::object();
  all.set("adjust", short_array(adjust, 36));
  all.set("kind", head.find("kind"));
  all.set("mode", head.find("mode"));
  all.set("relative", JsonValue::of(relative));
  return ReadAdjustment{"selective-color", text_bytes(json_to_string(all)), false};
}

// A descriptor's key or class id: a length, then that many bytes, or 0 and
// a four-character code.
std::string read_descriptor_key(ByteReader& r) {
  const std::uint32_t length = r.read_u32();
  if (length == 0) {
    const std::uint32_t code = r.read_fourcc();
    // Rebuilds the four characters from the highest byte down, so short and long keys can be
    // compared as text in the same way.
    return std::string{char(code >> 24), char(code >> 16), char(code >> 8), char(code)};
  }
  if (length > r.remaining()) {
    // Asks for one byte more than is left, which cannot succeed. This marks the reader as failed,
    // so the caller's loop ends instead of reading on from a wrong place.
    r.skip(r.remaining() + 1);
    return {};
  }
  const std::uint8_t* at = r.take_span(length);
  return at ? std::string(reinterpret_cast<const char*>(at), length) : std::string();
}

// The "clrL" block as another program writes it: a flat descriptor whose
// "LUT3DFileData" holds the table as the text of its file (.cube, or .3dl
// when "LUTFormat" says so). A block whose table cannot be read is still a
// Color Lookup layer, which then changes nothing.
std::optional<ReadAdjustment> read_color_lookup(ByteReader& r) {
  if (r.read_u16() != 1 || r.read_u32() != 16) return std::nullopt;
  const std::uint32_t name_units = r.read_u32();
  // The name is counted in two-byte units. The count is compared with half of what remains, and
  // the byte size is formed in 64 bits so that it cannot overflow.
  if (name_units > r.remaining() / 2 || !r.skip(std::uint64_t{name_units} * 2)) return std::nullopt;
  read_descriptor_key(r);
  const std::uint32_t items = r.read_u32();
  if (r.failed()) return std::nullopt;
  std::string name, format;
  const std::uint8_t* table = nullptr;
  std::uint32_t table_size = 0;
  // Items carry no overall size, so even unwanted ones must be passed over by the exact size of
  // their type to reach the next key.
  for (std::uint32_t i = 0; i < items && !r.failed(); ++i) {
    const std::string key = read_descriptor_key(r);
    const std::uint32_t type = r.read_fourcc();
    if (type == fourcc("long")) {
      r.skip(4);
    } else if (type == fourcc("doub")) {
      r.skip(8);
    } else if (type == fourcc("UntF")) {
      // A four-character unit followed by an eight-byte number.
      r.skip(12);
    } else if (type == fourcc("bool")) {
      r.skip(1);
    } else if (type == fourcc("enum")) {
      read_descriptor_key(r);
      const std::string value = read_descriptor_key(r);
      if (key == "LUTFormat") format = value;
    } else if (type == fourcc("TEXT")) {
      const std::uint32_t units = r.read_u32();
      // Checked before the loop, so a damaged count cannot make it collect units far past the end
      // of the data.
      if (units > r.remaining() / 2) return std::nullopt;
      std::vector<std::uint16_t> text;
      for (std::uint32_t u = 0; u < units; ++u) text.push_back(r.read_u16());
      while (!text.empty() && text.back() == 0) text.pop_back();
      // "Nm  " takes precedence wherever it appears: it replaces a file name found earlier, while
      // a file name only fills an empty name.
      if (key == "Nm  " || (key == "LUT3DFileName" && name.empty())) name = utf16_to_utf8(text);
    } else if (type == fourcc("tdta")) {
      const std::uint32_t size = r.read_u32();
      const std::uint8_t* data = r.take_span(size);
      // Only the pointer and the size are kept; the text is parsed below, before the function
      // returns.
      if (key == "LUT3DFileData" && data) table = data, table_size = size;
    } else {
      // A value of a type this flat block never holds ends the reading.
      break;
    }
  }
  Bytes params;
  photodoc::Lut3D lut;
  if (table && photodoc::parse_lut_file(reinterpret_cast<const char*>(table), table_size,
                                        format == "LUTFormat3DL" ? "3dl" : "cube", &lut)) {
    // A table without a title takes the layer's name with the file extension cut off: "Warm.cube"
    // becomes "Warm". A name that is nothing but an extension is kept whole.
    if (lut.title.empty()) {
      lut.title = name;
      for (const char* extension : {".cube", ".CUBE", ".3dl", ".3DL"})
        if (lut.title.size() > std::strlen(extension) && lut.title.ends_with(extension))
          lut.title.resize(lut.title.size() - std::strlen(extension));
    }
    params = photodoc::color_lookup_params_from_lut(lut);
  }
  return ReadAdjustment{"color-lookup", std::move(params), false};
}

// Lists the standard blocks that read_adjustment_block knows, so they can be reported as handled
// without being parsed once an exact result exists. A new standard block must be added in both
// places.
bool standard_key(std::uint32_t key) {
  for (std::uint32_t k : {fourcc("nvrt"), fourcc("hue2"), fourcc("blnc"), fourcc("levl"), fourcc("curv"), fourcc("selc"),
                          fourcc("brit"), fourcc("clrL")})
    if (key == k) return true;
  return false;
}

}  // namespace

void put_adjustment_blocks(Bytes& out, const photodoc::AdjustmentLayer& layer, photodoc::Mode mode, bool little) {
  const std::string_view kind = layer.adjustment_kind;
  JsonValue p;
  // Kinds stored as JSON get their standard block only if the parameters parse to an object.
  // Invert needs none and color lookup has a binary form, so those two do not depend on this flag.
  const bool json = json_parse(std::string_view(reinterpret_cast<const char*>(layer.params.data()), layer.params.size()),
                               p) &&
                    p.is_object();
  if (kind == "invert") {
    put_info_block(out, "nvrt", {}, little);
  } else if (kind == "hue-saturation" && json) {
    put_info_block(out, "hue2", hue_saturation_block(p, little), little);
  } else if (kind == "color-balance" && json) {
    put_info_block(out, "blnc", color_balance_block(p, little), little);
  } else if (kind == "levels" && json) {
    put_info_block(out, "levl", levels_block(p, little), little);
  } else if (kind == "curves" && json) {
    put_info_block(out, "curv", curves_block(p, mode, little), little);
  } else if (kind == "selective-color" && json) {
    put_info_block(out, "selc", selective_color_block(p, little), little);
  } else if (kind == "color-lookup") {
    put_info_block(out, "clrL", color_lookup_block(layer.params, little), little);
  } else if (kind == "brightness-contrast" && json) {
    // Two blocks carry the same values, one in the short legacy form and one as a descriptor. Only
    // "brit" is read back here.
    put_info_block(out, "brit", brightness_contrast_block(p, little), little);
    put_info_block(out, "CgEd", brightness_contrast_descriptor(p, little), little);
  }
  // Written for every kind, including those without a standard block and those whose parameters
  // did not parse. Three 32-bit fields surround the two byte runs, so "levels" with 100 bytes of
  // parameters takes 12 + 6 + 100 = 118 bytes.
  Bytes data;
  put_long(data, 1, little);
  put_long(data, static_cast<std::uint32_t>(kind.size()), little);
  data.insert(data.end(), kind.begin(), kind.end());
  put_long(data, static_cast<std::uint32_t>(layer.params.size()), little);
  data.insert(data.end(), layer.params.begin(), layer.params.end());
  put_info_block(out, kKorviAdjustmentKey, data, little);
}

bool read_adjustment_block(std::uint32_t key, ByteReader& r, std::uint64_t length, photodoc::Mode mode,
                           std::optional<ReadAdjustment>& out) {
  if (key == fourcc(kKorviAdjustmentKey)) {
    // The 12 bytes are the version and the two sizes. Requiring them first keeps the subtractions
    // below from wrapping.
    if (length < 12 || r.read_u32() != 1) return false;
    const std::uint32_t kind_size = r.read_u32();
    if (r.failed() || kind_size > length - 12) return false;
    const std::uint8_t* kind = r.take_span(kind_size);
    const std::uint32_t params_size = r.read_u32();
    // Both sizes are held to the block's own length, not just to what the reader has left: in a
    // block of 118 bytes with a 6-byte kind, the parameters may take at most 100.
    if (r.failed() || (kind_size > 0 && !kind) || params_size > length - 12 - kind_size) return false;
    const std::uint8_t* params = r.take_span(params_size);
    if (params_size > 0 && !params) return false;
    ReadAdjustment read;
    read.kind.assign(reinterpret_cast<const char*>(kind), kind_size);
    if (params_size > 0) read.params.assign(params, params + params_size);
    read.exact = true;
    // Replaces whatever a standard block gave earlier, and the test below keeps later ones from
    // replacing it, so the order of the blocks in the file does not matter.
    out = std::move(read);
    return true;
  }
  if (out && out->exact) return standard_key(key);
  std::optional<ReadAdjustment> read;
  // Needs no length test, because the key alone says everything and no content is read.
  if (key == fourcc("nvrt")) {
    read = ReadAdjustment{"invert", text_bytes(json_to_string(adjustment_head("invert", mode))), false};
  } else if (key == fourcc("hue2") && length >= 100) {
    read = read_hue_saturation(r, mode);
  } else if (key == fourcc("blnc") && length >= 19) {
    read = read_color_balance(r, mode);
  } else if (key == fourcc("levl") && length >= 2 + 10 * (mode == photodoc::Mode::CMYK ? 5 : 4)) {
    read = read_levels(r, mode);
  } else if (key == fourcc("curv") && length >= 7) {
    read = read_curves(r, length, mode);
  } else if (key == fourcc("selc") && length >= 84) {
    read = read_selective_color(r, mode);
  } else if (key == fourcc("brit") && length >= 6) {
    read = read_brightness_contrast(r, mode);
  } else if (key == fourcc("clrL") && length >= 6) {
    read = read_color_lookup(r);
  }
  // On failure `out` keeps what an earlier block gave. Among standard blocks that can be read, the
  // last one wins.
  if (!read) return false;
  out = std::move(read);
  return true;
}

}  // namespace phototiff
