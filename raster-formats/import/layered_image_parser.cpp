/*
 * Turns Photoshop files and TIFFs into a list of named, positioned RGBA layers, and writes such a
 * list out as SVG. The parse function picks the road by extension or leading bytes. PSD data and
 * the Photoshop block inside a TIFF both end in read_layers, which reads all the layer records
 * first and then their channel data in the same order, so the Reader's position must stay exact
 * throughout. When the layers cannot be read, a PSD falls back to its merged image and a TIFF to
 * its pages. Layers run from bottom to top, which is also the order SVG paints in.
 */
#include "raster-formats/import/layered_image_parser.h"

#include <algorithm>
#include <cstdlib>
#include <array>
#include <cstdio>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <unordered_map>
#include <utility>

#include "platform/base64.h"
#include "raster-engine/compositor/raster_compositor.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-formats/bytes/text_conversion.h"
#include "raster-formats/compression/row_inflater.h"
#include "raster-decode/decode_limits.h"
#include "raster-decode/image_drawing.h"
#include "raster-decode/image_source.h"
#include "raster-formats/encode/png_encoder.h"
#include "raster-formats/psd/psd_composite.h"
#include "vector-engine/scene/svg_writer.h"

namespace phototiff {
namespace {

using Parser = WexoLayeredImageParser;
using Reader = WexoLayeredImageParser::Reader;
using Bytes = std::span<const std::uint8_t>;

// What a layer's record says about it, kept until the channel data that follows the whole run of
// records is reached.
struct LayerRecord {
  std::int32_t top = 0, left = 0, bottom = 0, right = 0;
  // In file order, which is also the order of the channel data. Ids are signed: 0 to 2 are red,
  // green and blue, and -1 is alpha.
  std::vector<std::pair<std::int32_t, std::int64_t>> channels;  // id, data length
  double opacity = 1.0;
  bool visible = true;
  std::string pascalName;
  // Wins over pascalName when it is present and not empty.
  std::optional<std::string> unicodeName;
  // Set for text, smart object, fill and adjustment layers; read_layers puts it before the name.
  std::optional<std::string> typePrefix;
  // 0 for a plain layer; 1 or 2 opens a group (its record carries the
  // group's visibility and opacity), 3 closes one (the record below its
  // members).
  std::uint32_t sectionType = 0;
  bool isSectionDivider() const { return sectionType != 0; }
  // Widened before subtracting, since the edges come straight from the file: a left of -2147483648
  // and a right of 2147483647 give 4294967295, which 32 bits cannot hold. An inverted rectangle
  // gives a negative size, which later counts as no image.
  std::int64_t width() const { return std::int64_t(right) - left; }
  std::int64_t height() const { return std::int64_t(bottom) - top; }
};

// Maps an additional info key to the Italian word shown before the layer's name, or null when the
// key does not mark a special kind. Keys are compared in full, so the trailing space in "hue "
// counts.
const char* kind_word(const std::string& key) {
  static const std::array<const char*, 20> adjustments = {"brit", "levl", "curv", "expA", "hue ", "hue2", "blnc",
                                                           "blwh", "post", "nvrt", "thrs", "grdm", "clrL", "mixr",
                                                           "vibA", "phfl", "selc", "cslt", "clsl", "clrL"};
  if (key == "TySh" || key == "tySh") return "Testo";
  if (key == "SoLd" || key == "SoLE" || key == "PlLd") return "Smart Object";
  if (key == "SoCo" || key == "GdFl" || key == "PtFl") return "Riempimento";
  for (const char* a : adjustments)
    if (key == a) return "Regolazione";
  return nullptr;
}

// Skips by a length that may be read as negative or run past the end.
void skip(Reader& r, std::int64_t length) { r.seek(r.pos + std::max<std::int64_t>(0, length)); }

// Returns the name itself on first use and a numbered one afterwards, recording the result in the
// table. Two layers called "A" become "A" and "A 2"; an empty name is treated as "Layer".
std::string unique_layer_name(std::string name, std::unordered_map<std::string, int>& table) {
  if (name.empty()) name = "Layer";
  auto found = table.find(name);
  if (found == table.end()) {
    table.emplace(name, 1);
    return name;
  }
  // The table holds the last number given for a name, so counting resumes there. The loop steps
  // over numbers that a file's own names already use: after "A 2" and "A", another "A" becomes "A
  // 3".
  int n = found->second + 1;
  std::string candidate = name + " " + std::to_string(n);
  while (table.count(candidate) != 0) candidate = name + " " + std::to_string(++n);
  table[name] = n;
  // The made-up name is entered as well, so that a later layer really called "A 2" becomes "A 2 2"
  // and not a duplicate.
  table[candidate] = 1;
  return candidate;
}

// Walks the tagged blocks at the end of a layer record and picks out the name, the group marker
// and the kind of layer. An unexpected signature ends the walk quietly and keeps what was found so
// far; the caller then seeks to the record's end itself.
void read_additional_layer_info(Reader& r, LayerRecord& record, std::int64_t end) {
  // A block's header takes 12 bytes: signature, key and length, four each.
  while (r.pos + 12 <= end) {
    const std::optional<std::string> signature = r.readFourCC();
    if (!signature || (*signature != "8BIM" && *signature != "8B64")) return;
    const std::optional<std::string> key = r.readFourCC();
    if (!key) return;
    const std::optional<std::uint32_t> length = r.readU32();
    if (!length) return;
    // Taken right after the length is read, so that the seek at the bottom of the loop lands on
    // the next block however much of this one was consumed.
    const std::int64_t block_end = r.pos + *length;
    if (*key == "luni") {
      const std::optional<std::uint32_t> count = r.readU32();
      if (count) {
        std::vector<std::uint16_t> units;
        // Bounded by the block as well as by the declared count, so an inflated count cannot read
        // into the next block.
        for (std::uint32_t i = 0; i < *count && r.pos + 2 <= block_end; ++i) {
          const std::optional<std::uint16_t> unit = r.readU16();
          if (!unit) break;
          // Zero units are dropped, so terminators and padding do not end up in the name.
          if (*unit != 0) units.push_back(*unit);
        }
        if (!units.empty()) record.unicodeName = utf16_to_utf8(units);
      }
    } else if (*key == "lsct" || *key == "lsdk") {
      const std::optional<std::uint32_t> type = r.readU32();
      // A type of 0 is an ordinary layer and leaves an earlier marker in place.
      if (type && *type != 0) record.sectionType = *type;
    } else if (const char* word = kind_word(*key)) {
      record.typePrefix = word;
    }
    // An odd length is followed by one pad byte: a block of 7 bytes moves the reader by 8.
    r.seek(block_end + static_cast<std::int64_t>(*length % 2));
  }
}

// Reads one layer record and leaves the reader at the start of the next. A null result makes
// read_layers give up altogether, because without this record's end the following ones cannot be
// found.
std::optional<LayerRecord> read_layer_record(Reader& r, std::int64_t end) {
  LayerRecord record;
  std::array<std::int32_t, 4> bounds{};
  for (std::int32_t& b : bounds) {
    const std::optional<std::uint32_t> v = r.readU32();
    if (!v) return std::nullopt;
    b = static_cast<std::int32_t>(*v);
  }
  record.top = bounds[0];
  record.left = bounds[1];
  record.bottom = bounds[2];
  record.right = bounds[3];
  const std::optional<std::uint16_t> channel_count = r.readU16();
  // A higher count is taken as damage, before any channel entry is read.
  if (!channel_count || *channel_count > 63) return std::nullopt;
  for (std::uint16_t i = 0; i < *channel_count; ++i) {
    const std::optional<std::uint16_t> id = r.readU16();
    const std::optional<std::uint32_t> length = id ? r.readU32() : std::nullopt;
    if (!length) return std::nullopt;
    // The sign matters: an id stored as 0xFFFF must become -1 to be found as alpha later.
    record.channels.emplace_back(static_cast<std::int16_t>(*id), static_cast<std::int64_t>(*length));
  }
  const std::optional<std::string> signature = r.readFourCC();
  if (!signature || *signature != "8BIM") return std::nullopt;
  // The blend mode is read only to step over it; layers are imported without it.
  if (!r.readFourCC()) return std::nullopt;
  // Covers the four single bytes below, which is why two of them are dereferenced without a test.
  if (!r.has(4)) return std::nullopt;
  const std::uint8_t opacity = *r.readU8();
  r.readU8();  // clipping
  const std::uint8_t flags = *r.readU8();
  r.readU8();  // filler
  record.opacity = opacity / 255.0;
  // The bit with value 2 means hidden: flags of 2 hide the layer, flags of 8 leave it visible.
  record.visible = (flags & 2) == 0;
  const std::optional<std::uint32_t> extra_length = r.readU32();
  if (!extra_length) return std::nullopt;
  // The extra data holds the mask, the blending ranges, the name and the tagged blocks. Its end is
  // capped at the end of the layer data.
  const std::int64_t extra_end = std::min<std::int64_t>(end, r.pos + *extra_length);
  if (const std::optional<std::uint32_t> mask = r.readU32()) skip(r, *mask);
  if (const std::optional<std::uint32_t> ranges = r.readU32()) skip(r, *ranges);
  if (r.has(1)) {
    const std::uint8_t n = *r.readU8();
    if (const std::optional<std::vector<std::uint8_t>> name = r.read(n))
      record.pascalName = mac_roman_to_utf8(std::string_view(reinterpret_cast<const char*>(name->data()), n));
    // The length byte and the name together are padded to a multiple of four: a name of 5 bytes
    // takes 6 with its length, and 3 - 5 % 4 = 2 more make 8. The tagged blocks start there, so a
    // wrong step here loses them all.
    skip(r, 3 - (n % 4));
  }
  read_additional_layer_info(r, record, extra_end);
  // Sets the position for the next record, whatever the tagged blocks left behind.
  r.seek(extra_end);
  return record;
}

// PackBits into exactly `width` bytes at most.
void unpack_bits_row(Bytes in, std::int64_t width, std::uint8_t* out) {
  std::size_t i = 0;
  std::int64_t produced = 0;
  while (i < in.size() && produced < width) {
    // The signed header picks the run: 2 copies the next 3 bytes, -3 repeats the next byte 1 + 3 =
    // 4 times, and -128 does nothing.
    const auto header = static_cast<std::int8_t>(in[i++]);
    if (header == -128) continue;
    if (header >= 0) {
      const std::int64_t count = std::min<std::int64_t>(header + 1, static_cast<std::int64_t>(in.size() - i));
      // The input moves on by count but only take bytes are written, so a run longer than the row
      // is cut at the row's end. A row that comes up short keeps the zeros the caller filled in.
      const std::int64_t take = std::min(count, width - produced);
      std::copy_n(in.begin() + static_cast<std::ptrdiff_t>(i), take, out + produced);
      produced += take;
      i += static_cast<std::size_t>(count);
    } else {
      if (i >= in.size()) break;
      const std::uint8_t value = in[i++];
      const std::int64_t take = std::min<std::int64_t>(1 - header, width - produced);
      std::fill_n(out + produced, take, value);
      produced += take;
    }
  }
}

// Unpacks a PackBits channel: a table of h row lengths, two bytes each, then the rows themselves.
// The reader must stand just after the compression word.
bool decode_rle_channel(Reader& r, std::int64_t w, std::int64_t h, std::int64_t channel_end,
                        std::vector<std::uint8_t>& out) {
  std::vector<std::uint16_t> counts(static_cast<std::size_t>(h));
  for (std::uint16_t& c : counts) {
    const std::optional<std::uint16_t> v = r.readU16();
    if (!v) return false;
    c = *v;
  }
  out.assign(static_cast<std::size_t>(w * h), 0);
  for (std::int64_t y = 0; y < h; ++y) {
    // Capped at what is left of the channel and floored at zero, so an overstated row length
    // cannot reach into the next channel. Rows cut off this way stay partly or wholly zero and the
    // channel still counts as decoded.
    const std::int64_t n = std::max<std::int64_t>(0, std::min<std::int64_t>(counts[y], channel_end - r.pos));
    if (!r.has(n)) return false;
    unpack_bits_row(r.bytes.subspan(static_cast<std::size_t>(r.pos), static_cast<std::size_t>(n)), w,
                    out.data() + y * w);
    r.pos += n;
  }
  return true;
}

// A ZIP channel's rows, predicted or not, inflated a row at a time within
// the channel's own bytes.
bool decode_zip_channel(const Reader& r, std::int64_t w, std::int64_t h, bool predicted, std::int64_t channel_end,
                        std::vector<std::uint8_t>& out) {
  const std::int64_t length = channel_end - r.pos;
  // Deflate makes at most kPixelsPerDataByte bytes of one: a longer claim is
  // refused before anything is made for it.
  if (length < 1 || !r.has(length) || w * h / photodoc::kPixelsPerDataByte > length) return false;
  // The reader is const here and does not move; decode_layer_image seeks past the channel
  // afterwards.
  RowInflater inflater(r.bytes.data() + r.pos, static_cast<std::uint64_t>(length));
  out.assign(static_cast<std::size_t>(w * h), 0);
  for (std::int64_t y = 0; y < h; ++y) {
    std::uint8_t* row = out.data() + y * w;
    if (!inflater.next(row, static_cast<std::uint64_t>(w))) return false;
    if (predicted) undo_row_prediction(row, static_cast<std::uint64_t>(w), 1, true);
  }
  return true;
}

// Takes over the pixels, refusing an empty size or a buffer shorter than four bytes a pixel. For a
// 10 by 5 image that is 200 bytes.
std::optional<ImportedImage> make_rgba_image(std::vector<std::uint8_t> rgba, std::int64_t w, std::int64_t h) {
  if (w < 1 || h < 1 || rgba.size() < static_cast<std::size_t>(4 * w * h)) return std::nullopt;
  ImportedImage image;
  image.width = static_cast<std::int32_t>(w);
  image.height = static_cast<std::int32_t>(h);
  image.rgba = std::move(rgba);
  return image;
}

// The layer's channel image data; the reader ends after the last channel
// whatever was decoded. A layer too large for the import's allowance keeps
// no image.
std::optional<ImportedImage> decode_layer_image(Reader& r, const LayerRecord& record, std::int64_t end) {
  const std::int64_t w = record.width(), h = record.height();
  const bool sized = w >= 1 && h >= 1;
  // Channel data is only decoded, or inflated, when the layer's pixels are
  // plausible for its channels' bytes and fit what is left of the
  // allowance (four channels at most).
  std::int64_t stored = 0;
  // The lengths come from the file, so the sum is capped at the reader's size below: channels that
  // claim 4 GB inside a 1 MB file count as 1 MB of data.
  for (const auto& channel : record.channels) stored += channel.second;
  bool admitted =
      sized && photodoc::reserve_import_pixels(w, h, 1, static_cast<std::uint64_t>(std::min(stored, r.size())));
  // Holds only the channels that decoded completely, keyed by id; a failed one is simply absent.
  std::map<std::int32_t, std::vector<std::uint8_t>> decoded;
  bool unknown = false;
  for (const auto& [id, length] : record.channels) {
    // Computed before the compression word is read, because the declared length includes those two
    // bytes.
    const std::int64_t channel_end = std::min<std::int64_t>(end, r.pos + length);
    if (r.has(2) && !unknown) {
      const std::uint16_t compression = *r.readU16();
      // Only alpha, red, green and blue are decoded. Masks (-2 and -3) and further channels are
      // passed over by the seek below.
      const bool wanted = admitted && id != -2 && id != -3 && (id >= -1 && id <= 2);
      if (compression == 0 && wanted) {
        // Within the channel's own length, so that a short channel never
        // takes the next one's bytes.
        if (r.has(w * h) && r.pos + w * h <= channel_end) {
          const auto* first = r.bytes.data() + r.pos;
          decoded[id] = std::vector<std::uint8_t>(first, first + w * h);
        }
      } else if (compression == 1 && wanted) {
        std::vector<std::uint8_t> samples;
        if (decode_rle_channel(r, w, h, channel_end, samples)) decoded[id] = std::move(samples);
      } else if ((compression == 2 || compression == 3) && wanted) {
        std::vector<std::uint8_t> samples;
        if (decode_zip_channel(r, w, h, compression == 3, channel_end, samples)) decoded[id] = std::move(samples);
      } else if (compression > 3 && sized && id != -2 && id != -3) {
        // The layer keeps no image (a user mask's compression is not asked).
        unknown = true;
      }
    }
    // Runs for each channel, decoded or not, and is what keeps the following channels and layers
    // aligned after a refusal or a decoding error.
    r.seek(channel_end);
  }
  if (unknown || !sized) return std::nullopt;
  const auto plane = [&](std::int32_t id) -> const std::vector<std::uint8_t>* {
    auto found = decoded.find(id);
    return found != decoded.end() && found->second.size() >= static_cast<std::size_t>(w * h) ? &found->second
                                                                                              : nullptr;
  };
  // All three colours are required, while a missing alpha plane just makes the layer opaque.
  const std::vector<std::uint8_t>*red = plane(0), *green = plane(1), *blue = plane(2), *alpha = plane(-1);
  if (red == nullptr || green == nullptr || blue == nullptr) return std::nullopt;
  std::vector<std::uint8_t> rgba;
  try {
    rgba.resize(static_cast<std::size_t>(4 * w * h));
  } catch (const std::bad_alloc&) {
    // Running out of memory costs this layer its image, not the import: the reader already stands
    // past the channels, so the next layer can go on.
    return std::nullopt;
  }
  for (std::int64_t i = 0; i < w * h; ++i) {
    rgba[4 * i] = (*red)[i];
    rgba[4 * i + 1] = (*green)[i];
    rgba[4 * i + 2] = (*blue)[i];
    rgba[4 * i + 3] = alpha != nullptr ? (*alpha)[i] : 255;
  }
  return make_rgba_image(std::move(rgba), w, h);
}

// Multiplies the layers from `first` on by a group's visibility and opacity.
void carry_down(std::vector<WexoImportedLayer>& layers, std::size_t first, const LayerRecord& group) {
  // With first equal to the size, as for an empty group, nothing changes.
  for (std::size_t i = first; i < layers.size(); ++i) {
    layers[i].visible = layers[i].visible && group.visible;
    layers[i].opacity *= group.opacity;
  }
}

// Reads the layer count, that many records, then their pixels, and returns the real layers from
// bottom to top with groups flattened into them. It needs the reader at the count. Null means that
// no layer could be had, and callers then take another road.
std::optional<std::vector<WexoImportedLayer>> read_layers(Reader& r, std::int64_t end) {
  const std::optional<std::uint16_t> raw_count = r.readU16();
  if (!raw_count) return std::nullopt;
  // The count may be stored negative, with its size still the number of layers: 0xFFFD is -3 and
  // means 3. Widening to int first keeps -32768 valid for abs, and the limit below then refuses
  // it.
  const int count = std::abs(static_cast<int>(static_cast<std::int16_t>(*raw_count)));
  if (count < 1 || count > 7999) return std::nullopt;
  std::vector<LayerRecord> records;
  records.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    std::optional<LayerRecord> record = read_layer_record(r, end);
    if (!record) return std::nullopt;
    records.push_back(std::move(*record));
  }
  std::vector<WexoImportedLayer> layers;
  std::unordered_map<std::string, int> names;
  // Where each open group's members begin in `layers`, innermost last.
  std::vector<std::size_t> groups;
  for (const LayerRecord& record : records) {
    // Called for group records too, since this is what moves the reader over their channel data.
    // Skipping it would give later layers the wrong bytes.
    std::optional<ImportedImage> image = decode_layer_image(r, record, end);
    if (record.sectionType == 3) {
      // Records run from bottom to top, so the closing record is met first and the group's members
      // are the layers added from here on.
      groups.push_back(layers.size());
      continue;
    }
    if (record.isSectionDivider()) {
      // A group's own record: a file without the bounding divider holds the
      // whole stack below it.
      const std::size_t first = groups.empty() ? 0 : groups.back();
      if (!groups.empty()) groups.pop_back();
      // Inner groups finish before outer ones, so the factors build up: a layer at 1.0 in a group
      // at 0.5 inside another at 0.5 ends at 0.25. A hidden outer group hides the members of inner
      // groups too.
      carry_down(layers, first, record);
      continue;
    }
    std::string base = record.unicodeName && !record.unicodeName->empty() ? *record.unicodeName
                       : !record.pascalName.empty()                       ? record.pascalName
                                                                          : std::string("Layer");
    std::string name;
    // The kind word takes precedence. The "not supported" wording is for a plain layer that has an
    // area but yielded no image; a layer without area keeps its bare name.
    if (record.typePrefix)
      name = *record.typePrefix + ": " + base;
    else if (!image && record.width() >= 1 && record.height() >= 1)
      name = "Livello non supportato: " + base;
    else
      name = std::move(base);
    WexoImportedLayer layer;
    layer.name = unique_layer_name(std::move(name), names);
    layer.x = record.left;
    layer.y = record.top;
    // An inverted rectangle becomes 0, and a difference too large for 32 bits is held at the
    // maximum.
    layer.width = static_cast<std::int32_t>(std::clamp<std::int64_t>(record.width(), 0, INT32_MAX));
    layer.height = static_cast<std::int32_t>(std::clamp<std::int64_t>(record.height(), 0, INT32_MAX));
    layer.visible = record.visible;
    layer.opacity = record.opacity;
    layer.image = std::move(image);
    layers.push_back(std::move(layer));
  }
  // A stack of nothing but group records counts as having no layers.
  if (layers.empty()) return std::nullopt;
  return layers;
}

// The file's merged image as one "Background" layer, read by the merged-image
// reader the open road uses.
std::optional<LayeredImport> flat_image_layer(Bytes data, std::int32_t width, std::int32_t height) {
  std::string why;
  std::unique_ptr<photodoc::DivuzDocument> doc = read_psd_composite(data.data(), data.size(), &why);
  if (!doc) return std::nullopt;
  photodoc::RgbaBitmap bitmap = photodoc::export_planes_rgba(*doc, &why);
  if (bitmap.empty()) return std::nullopt;
  // Colours are divided by alpha, with rounding, to give straight alpha: a value of 64 at alpha
  // 128 becomes (64 * 255 + 64) / 128 = 128. Opaque pixels need no change, and clear ones are set
  // to 0 to avoid dividing by zero.
  for (std::size_t i = 0; i + 3 < bitmap.pixels.size(); i += 4) {
    const std::uint32_t a = bitmap.pixels[i + 3];
    if (a == 255) continue;
    for (std::size_t c = 0; c < 3; ++c)
      bitmap.pixels[i + c] =
          a == 0 ? 0 : static_cast<std::uint8_t>(std::min<std::uint32_t>(255, (bitmap.pixels[i + c] * 255 + a / 2) / a));
  }
  WexoImportedLayer layer;
  layer.name = "Background";
  layer.width = bitmap.width;
  layer.height = bitmap.height;
  layer.image = make_rgba_image(std::move(bitmap.pixels), bitmap.width, bitmap.height);
  LayeredImport result;
  // A caller that has not got a valid size from the header passes 0, and the bitmap's own size is
  // used.
  result.width = width > 0 ? width : layer.width;
  result.height = height > 0 ? height : layer.height;
  result.layers.push_back(std::move(layer));
  return result;
}

// Walks the header and the length-prefixed sections up to the layer data. Each failure on the way
// goes to the merged image, so a null result means that this could not be read either.
std::optional<LayeredImport> parse_psd(Bytes data) {
  Reader r{data, 0, true};
  const std::optional<std::string> signature = r.readFourCC();
  if (!signature || *signature != "8BPS") return flat_image_layer(data, 0, 0);
  const std::optional<std::uint16_t> version = r.readU16();
  if (!version) return flat_image_layer(data, 0, 0);
  skip(r, 6);
  const std::optional<std::uint16_t> channels = r.readU16();
  // Each read depends on the one before it, so testing mode alone tells whether the whole header
  // was there.
  const std::optional<std::uint32_t> height = channels ? r.readU32() : std::nullopt;
  const std::optional<std::uint32_t> width = height ? r.readU32() : std::nullopt;
  const std::optional<std::uint16_t> depth = width ? r.readU16() : std::nullopt;
  const std::optional<std::uint16_t> mode = depth ? r.readU16() : std::nullopt;
  if (!mode || *width < 1 || *height < 1 || *width > INT32_MAX || *height > INT32_MAX)
    return flat_image_layer(data, 0, 0);
  const auto w = static_cast<std::int32_t>(*width), h = static_cast<std::int32_t>(*height);
  const std::optional<std::uint32_t> colour_data = r.readU32();
  if (!colour_data) return flat_image_layer(data, 0, 0);
  // The skip stops at the end of the data, so an overlong section shows up as a failed read of the
  // next length.
  skip(r, *colour_data);
  const std::optional<std::uint32_t> resources = r.readU32();
  if (!resources) return flat_image_layer(data, 0, 0);
  skip(r, *resources);
  // Layers are read only for version 1 files with 8 bits a channel in RGB mode (3). Others,
  // large-document files (version 2) among them, use the merged image at the header's size.
  const std::optional<std::uint32_t> layer_and_mask = r.readU32();
  if (!layer_and_mask || *layer_and_mask < 1 || *version != 1 || *depth != 8 || *mode != 3)
    return flat_image_layer(data, w, h);
  const std::int64_t section_end = r.pos + *layer_and_mask;
  const std::optional<std::uint32_t> layer_info = r.readU32();
  if (!layer_info || *layer_info < 1) return flat_image_layer(data, w, h);
  // The smallest of the three ends wins, so neither the section's length nor the layer info's can
  // lead past the data.
  const std::int64_t end = std::min<std::int64_t>({section_end, r.pos + *layer_info, r.size()});
  std::optional<std::vector<WexoImportedLayer>> layers = read_layers(r, end);
  if (!layers) return flat_image_layer(data, w, h);
  return LayeredImport{w, h, std::move(*layers)};
}

// Bytes per value of a TIFF field type, used to tell whether a field's value sits in its directory
// entry.
std::int64_t tiff_type_size(std::uint16_t type) {
  switch (type) {
    case 0: return 0;
    case 1: case 2: case 6: case 7: return 1;
    case 3: case 8: return 2;
    case 4: case 9: case 11: return 4;
    case 5: case 10: case 12: return 8;
    default: return 1;
  }
}

// Looks in the first directory for the Photoshop data block and reads its layers. Null, for
// whatever reason, sends the parse function on to the pages.
std::optional<LayeredImport> parse_layered_tiff(Bytes data) {
  if (data.size() < 8) return std::nullopt;
  bool big;
  if (data[0] == 'M' && data[1] == 'M')
    big = true;
  else if (data[0] == 'I' && data[1] == 'I')
    big = false;
  else
    return std::nullopt;
  const std::int64_t size = static_cast<std::int64_t>(data.size());
  const std::int64_t ifd = *Parser::u32At(data, 4, big);
  // This test and the length test at the top are what allow the offset and the entry count to be
  // dereferenced directly.
  if (ifd < 1 || ifd + 2 > size) return std::nullopt;
  const std::uint16_t entries = *Parser::u16At(data, ifd, big);
  std::int64_t image_width = 0, image_length = 0, block_start = -1, block_count = 0;
  for (std::int64_t i = 0; i < entries; ++i) {
    const std::int64_t at = ifd + 2 + 12 * i;
    // A directory cut short by the end of the file is used as far as its entries are whole.
    if (at + 12 > size) break;
    const std::uint16_t tag = *Parser::u16At(data, at, big);
    const std::uint16_t type = *Parser::u16At(data, at + 2, big);
    const std::uint32_t count = *Parser::u32At(data, at + 4, big);
    if (tag == 256 || tag == 257) {
      // A 16-bit value fills only the first two of the field's four bytes. In a big-endian file a
      // width of 640 read as 32 bits would come out as 41943040.
      const std::int64_t value = type == 3 ? *Parser::u16At(data, at + 8, big) : *Parser::u32At(data, at + 8, big);
      (tag == 256 ? image_width : image_length) = value;
    } else if (tag == 37724) {
      const std::int64_t bytes = static_cast<std::int64_t>(count) * tiff_type_size(type);
      // A value of up to four bytes is stored in the entry itself; a longer one is reached through
      // the offset kept there.
      block_start = bytes < 5 ? at + 8 : *Parser::u32At(data, at + 8, big);
      block_count = count;
    }
  }
  if (block_start < 0 || block_count < 1 || block_start + block_count > size) return std::nullopt;
  const Bytes block = data.subspan(static_cast<std::size_t>(block_start), static_cast<std::size_t>(block_count));
  static constexpr std::string_view kHeader = "Adobe Photoshop Document Data Block";
  std::int64_t start = 0;
  // The title has 35 characters and may be followed by a zero, so the tagged blocks start at 36 or
  // 35. The size test covers the look at byte 35.
  if (block.size() >= 36 && std::equal(kHeader.begin(), kHeader.end(), block.begin()))
    start = block[35] == 0 ? 36 : 35;
  const std::int64_t block_size = static_cast<std::int64_t>(block.size());
  while (start + 12 <= block_size) {
    // The block follows the TIFF's byte order. In a little-endian file the signature is stored as
    // "MIB8", and readFourCC turns it round.
    Reader header{block, start, big};
    const std::optional<std::string> signature = header.readFourCC();
    if (!signature || (*signature != "8BIM" && *signature != "8B64")) return std::nullopt;
    const std::optional<std::string> key = header.readFourCC();
    if (!key) return std::nullopt;
    const std::uint32_t length = *header.readU32();
    const std::int64_t data_start = header.pos;
    const std::int64_t data_end = std::min<std::int64_t>(block_size, data_start + length);
    if (*key == "Layr") {
      // The layer reader sees this block alone, so its own size is the end of the layer data.
      Reader layers_reader{block.subspan(static_cast<std::size_t>(data_start),
                                         static_cast<std::size_t>(data_end - data_start)),
                           0, big};
      std::optional<std::vector<WexoImportedLayer>> layers = read_layers(layers_reader, layers_reader.size());
      if (!layers) return std::nullopt;
      LayeredImport result;
      // The furthest layer edges stand in for a size missing from the directory: a layer at x 10
      // with width 100 makes the canvas at least 110 wide.
      std::int64_t right = 0, bottom = 0;
      for (const WexoImportedLayer& l : *layers) {
        right = std::max<std::int64_t>(right, std::int64_t(l.x) + l.width);
        bottom = std::max<std::int64_t>(bottom, std::int64_t(l.y) + l.height);
      }
      const std::int64_t w = image_width >= 1 ? image_width : right;
      const std::int64_t h = image_length >= 1 ? image_length : bottom;
      if (w < 1 || h < 1 || w > INT32_MAX || h > INT32_MAX) return std::nullopt;
      return LayeredImport{static_cast<std::int32_t>(w), static_cast<std::int32_t>(h), std::move(*layers)};
    }
    // Layers kept under these keys are not read.
    if (*key == "Lr16" || *key == "Lr32") return std::nullopt;
    start = std::min<std::int64_t>(block_size, data_end + length % 2);
  }
  return std::nullopt;
}

// The directory offsets of a classic TIFF, first page first; a loop or an
// offset outside the file ends the chain.
std::vector<std::uint32_t> page_offsets(Bytes data) {
  std::vector<std::uint32_t> pages;
  if (data.size() < 8 || (data[0] != 'M' && data[0] != 'I')) return pages;
  const bool big = data[0] == 'M';
  // Only the classic format, with 42 here, is followed; BigTIFF uses 43 and a different layout.
  if (Parser::u16At(data, 2, big) != 42) return pages;
  std::optional<std::uint32_t> at = Parser::u32At(data, 4, big);
  // The usual end of the chain is an offset of 0, which fails the test against 8, the length of
  // the header.
  while (at && *at >= 8 && pages.size() < 65535 &&
         std::find(pages.begin(), pages.end(), *at) == pages.end()) {
    const std::optional<std::uint16_t> entries = Parser::u16At(data, *at, big);
    if (!entries) break;
    pages.push_back(*at);
    // The next offset follows the entries: a directory at 8 with 10 entries has it at 8 + 2 + 120
    // = 130.
    at = Parser::u32At(data, std::int64_t(*at) + 2 + 12 * std::int64_t(*entries), big);
  }
  return pages;
}

// Every page of a multi-image file as a layer, the first page on top. The
// system decoder reads the first directory only: each page is read from one
// copy of the file whose header points at that page's directory, so pages
// meet the same decoder (libtiff) and checks as any TIFF.
std::optional<LayeredImport> image_sequence_layers(Bytes data) {
  const std::vector<std::uint32_t> pages = page_offsets(data);
  // A single page is not a sequence, so an ordinary TIFF yields null here.
  if (pages.size() < 2) return std::nullopt;
  std::vector<std::uint8_t> copy;
  try {
    copy.assign(data.begin(), data.end());
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
  const bool big = data[0] == 'M';
  LayeredImport result;
  // Runs from the last page to the first, so that the first is added last and lies on top. A page
  // that fails to decode is left out and the others go on.
  for (std::size_t index = pages.size(); index-- > 0;) {
    const std::uint32_t at = pages[index];
    // Writes the directory's offset over bytes 4 to 7 in the file's byte order: 130 becomes 130,
    // 0, 0, 0 in a little-endian file and 0, 0, 0, 130 in a big-endian one. The next round
    // overwrites it again.
    for (int i = 0; i < 4; ++i) copy[4 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(at >> (big ? 24 - 8 * i : 8 * i));
    std::unique_ptr<photodoc::ImageSource> source = photodoc::ImageSource::from_bytes(copy, "page.tiff");
    photodoc::DecodedImage decoded;
    if (!source || source->image_count() < 1 || !source->decode(0, &decoded) || decoded.width < 1 ||
        decoded.height < 1)
      continue;
    std::vector<std::uint8_t> rgba;
    try {
      rgba.resize(static_cast<std::size_t>(decoded.width) * decoded.height * 4);
    } catch (const std::bad_alloc&) {
      continue;
    }
    const photodoc::RgbaRowDrawer drawer(decoded.shape(), false);
    for (int y = 0; y < decoded.height; ++y)
      drawer.draw_row(decoded, y, rgba.data() + static_cast<std::size_t>(y) * decoded.width * 4);
    // The canvas takes the size of the first page decoded, which is the last readable page of the
    // file.
    if (result.layers.empty()) {
      result.width = decoded.width;
      result.height = decoded.height;
    }
    WexoImportedLayer layer;
    // Numbered by place in the file, so a page that was left out leaves a gap and the names stay
    // unique.
    layer.name = "Layer " + std::to_string(index + 1);
    layer.width = decoded.width;
    layer.height = decoded.height;
    layer.image = make_rgba_image(std::move(rgba), decoded.width, decoded.height);
    result.layers.push_back(std::move(layer));
  }
  if (result.layers.empty() || result.width < 1 || result.height < 1) return std::nullopt;
  return result;
}

bool is_psd(Bytes d) { return d.size() >= 4 && d[0] == '8' && d[1] == 'B' && d[2] == 'P' && d[3] == 'S'; }

bool is_tiff(Bytes d) {
  return d.size() >= 4 && ((d[0] == 'M' && d[1] == 'M' && d[2] == 0 && d[3] == 42) ||
                           (d[0] == 'I' && d[1] == 'I' && d[2] == 42 && d[3] == 0));
}

// The value is written as given, so it must not hold quotes or other characters that XML reserves.
std::string attribute(std::string_view name, std::string_view value) {
  std::string out = " ";
  out += name;
  out += "=\"";
  out += value;
  out += '"';
  return out;
}

}  // namespace

// Returns a copy of the next count bytes. On failure the position stays where it was, as with the
// other read methods.
std::optional<std::vector<std::uint8_t>> Reader::read(std::int64_t count) {
  if (!has(count)) return std::nullopt;
  const auto* first = bytes.data() + pos;
  pos += count;
  return std::vector<std::uint8_t>(first, first + count);
}

std::optional<std::uint8_t> Reader::readU8() {
  if (!has(1)) return std::nullopt;
  return bytes[static_cast<std::size_t>(pos++)];
}

std::optional<std::uint16_t> Reader::readU16() {
  std::optional<std::uint16_t> v = Parser::u16At(bytes, pos, bigEndian);
  if (v) pos += 2;
  return v;
}

std::optional<std::uint32_t> Reader::readU32() {
  std::optional<std::uint32_t> v = Parser::u32At(bytes, pos, bigEndian);
  if (v) pos += 4;
  return v;
}

// Fails without moving when a byte is not ASCII, which also catches a reader that has lost its
// place. Codes are reversed in little-endian data, so callers compare against one spelling.
std::optional<std::string> Reader::readFourCC() {
  if (!has(4)) return std::nullopt;
  std::string code(reinterpret_cast<const char*>(bytes.data() + pos), 4);
  for (const char c : code)
    if (static_cast<unsigned char>(c) > 127) return std::nullopt;
  if (!bigEndian) std::reverse(code.begin(), code.end());
  pos += 4;
  return code;
}

// Clamps at both ends, so a seek past the data leaves the reader at its end, where further reads
// fail.
void Reader::seek(std::int64_t target) { pos = std::clamp<std::int64_t>(target, 0, size()); }

std::optional<std::uint16_t> WexoLayeredImageParser::u16At(Bytes data, std::int64_t offset, bool bigEndian) {
  // The size is made signed before subtracting: one byte of data gives a limit of -1, and offset 0
  // is refused.
  if (offset < 0 || offset > static_cast<std::int64_t>(data.size()) - 2) return std::nullopt;
  const std::uint16_t a = data[static_cast<std::size_t>(offset)], b = data[static_cast<std::size_t>(offset) + 1];
  return static_cast<std::uint16_t>(bigEndian ? (a << 8) | b : (b << 8) | a);
}

std::optional<std::uint32_t> WexoLayeredImageParser::u32At(Bytes data, std::int64_t offset, bool bigEndian) {
  if (offset < 0 || offset > static_cast<std::int64_t>(data.size()) - 4) return std::nullopt;
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i) {
    // Takes the most significant byte first in either order: the bytes 0, 0, 1, 2 give 258 as
    // big-endian and 33619968 as little-endian.
    const std::uint32_t byte = data[static_cast<std::size_t>(offset + (bigEndian ? i : 3 - i))];
    v = (v << 8) | byte;
  }
  return v;
}

// The extension is compared as given, in lower case and without a dot; leading bytes catch files
// under another name. Null means the input is of neither kind or gave no layers.
std::optional<LayeredImport> WexoLayeredImageParser::parse(Bytes data, std::string_view extension) {
  // Must live until the function returns, since the decoding below reserves its pixels while this
  // scope is open.
  const photodoc::ImportScope scope;
  if (!scope.admitted()) return std::nullopt;
  if (extension == "psd" || extension == "psb" || is_psd(data)) return parse_psd(data);
  if (extension == "tif" || extension == "tiff" || is_tiff(data)) {
    std::optional<LayeredImport> layered = parse_layered_tiff(data);
    return layered ? std::move(layered) : image_sequence_layers(data);
  }
  return std::nullopt;
}

// Writes one group per layer in list order, so later layers are painted on top. A layer without an
// image, or whose PNG encoding fails, still gets its group and title.
std::string WexoLayeredImageParser::svgFromLayers(std::int32_t width, std::int32_t height,
                                                  const std::vector<WexoImportedLayer>& layers) {
  const std::string w = std::to_string(width), h = std::to_string(height);
  std::string svg = "<svg" + attribute("width", w) + attribute("height", h) + attribute("viewBox", "0 0 " + w + " " + h) +
                    attribute("xmlns", "http://www.w3.org/2000/svg") +
                    attribute("xmlns:se", kLayeredImportNamespace) +
                    attribute("xmlns:xlink", "http://www.w3.org/1999/xlink") + ">\n";
  for (const WexoImportedLayer& layer : layers) {
    svg += " <g" + attribute("class", "layer");
    if (!layer.visible) svg += attribute("display", "none");
    // Near enough to 1 the attribute is left out. Otherwise the clamped value always has three
    // decimals, as in 0.500, which fits the buffer.
    if (layer.opacity < 0.999) {
      char text[16];
      std::snprintf(text, sizeof text, "%.3f", std::clamp(layer.opacity, 0.0, 1.0));
      svg += attribute("opacity", text);
    }
    // The name comes from the imported file and may hold markup characters, so it is escaped.
    svg += ">\n  <se:title>" + svgscene::xml_attribute_escape(layer.name) + "</se:title>\n";
    if (layer.image && layer.width >= 1 && layer.height >= 1) {
      const ImportedImage& image = *layer.image;
      std::vector<std::uint8_t> png;
      photodoc::PngOptions options;
      if (photodoc::encode_png(image.rgba.data(), image.height, image.width, 4,
                               static_cast<std::uint64_t>(image.width) * 4, options, &png)) {
        svg += "  <image" + attribute("x", std::to_string(layer.x)) + attribute("y", std::to_string(layer.y)) +
               attribute("width", std::to_string(layer.width)) + attribute("height", std::to_string(layer.height)) +
               attribute("xlink:href", "data:image/png;base64," +
                                           platform::base64_encode(std::string_view(
                                               reinterpret_cast<const char*>(png.data()), png.size()))) +
               "/>\n";
      }
    }
    svg += " </g>\n";
  }
  svg += "</svg>\n";
  return svg;
}

}  // namespace phototiff
