/*
 * Carries document settings to and from a run of tagged resource blocks, with ImageResources as
 * the form in between. Saving collects the record from the document and then encodes it; loading
 * parses bytes into the record and then applies it. Alpha channel blocks are set aside while
 * parsing and decoded together at the end, because their meaning can depend on one another. Blocks
 * that are not modelled pass through as raw bytes. Paths cross between text and records through
 * two shared hooks, which must be set before the collect or apply call that needs them.
 */
#include "raster-formats/psd/image_resources.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/byte_order.h"
#include "raster-engine/compositor/set_error.h"
#include "raster-engine/paths/path_records.h"
#include "raster-decode/image_properties.h"
#include "raster-formats/bytes/byte_reader.h"
#include "raster-formats/bytes/text_conversion.h"

namespace phototiff {

namespace {

enum ResourceId : std::uint16_t {
  kResolution = 1005,
  kAlphaNames = 1006,
  kDisplayInfoOld = 1007,
  kGuides = 1032,
  kThumbnailOld = 1033,
  kThumbnail = 1036,
  kIccProfile = 1039,
  kUnicodeAlphaNames = 1045,
  kIndexedCount = 1046,
  kTransparencyIndex = 1047,
  kAlphaIdentifiers = 1053,
  kDisplayInfo = 1077,
  kFirstPath = 2000,
  kLastPath = 2998,
  kClippingPathName = 2999,
};

// Null until set_path_hooks runs, and tested before each call.
PathExportHook g_export_hook = nullptr;
PathImportHook g_import_hook = nullptr;

// An id accepted here is not kept as raw bytes, so it needs a case in parse_resource or its
// content is lost on the next save. The thumbnails are not accepted: they are kept on reading and
// dropped by collect_image_resources.
bool is_modelled(std::uint16_t id) {
  switch (id) {
    case kResolution:
    case kAlphaNames:
    case kDisplayInfoOld:
    case kGuides:
    case kIccProfile:
    case kUnicodeAlphaNames:
    case kIndexedCount:
    case kTransparencyIndex:
    case kAlphaIdentifiers:
    case kDisplayInfo:
    case kClippingPathName: return true;
    default: return id >= kFirstPath && id <= kLastPath;
  }
}

// Rounded half away from zero, clamped to what the field holds.
std::int64_t rounded(double v) { return static_cast<std::int64_t>(v < 0 ? std::ceil(v - 0.5) : std::floor(v + 0.5)); }

std::uint32_t fixed_16_16(double value) {
  // NaN has to go first, since clamping lets it through and it has no integer value. A resolution
  // of 72 becomes 72 × 65536 = 4718592.
  if (std::isnan(value)) value = 0;
  value = std::clamp(value, 0.0, 65535.0);
  return static_cast<std::uint32_t>(std::min<std::int64_t>(rounded(value * 65536.0), 0xFFFFFFFFll));
}

// Turns a pixel position into a signed fraction of the side with 24 fractional bits: 50 on a side
// of 200 is 0.25, stored as 4194304. A side below 1 gives 0 instead of a division by zero, and the
// limit of 127.99 keeps the product within 32 bits.
std::int32_t fixed_8_24(double value, std::int32_t side) {
  double v = side < 1 || std::isnan(value) ? 0.0 : value / side;
  v = std::clamp(v, -127.99, 127.99);
  return static_cast<std::int32_t>(rounded(v * 16777216.0));
}

void put_be32_signed(Bytes& out, std::int32_t v) { platform::append_be32(&out, static_cast<std::uint32_t>(v)); }

void parse_path(ByteReader& r, std::uint16_t id, const std::string& name, std::int32_t height, std::int32_t width,
                ImageResources& record) {
  ResourcePath path = read_path_records(r, height, width);
  // The number is kept so that encode_image_resources can write the path back under it.
  path.resource_id = id;
  path.name = name;
  record.paths.push_back(std::move(path));
}

// The alpha channel resources, told apart only once every block is read.
struct AlphaBlocks {
  std::vector<std::string> pascal_names;
  bool has_pascal_names = false;
  std::optional<ByteReader> unicode_names, identifiers, display_old, display;
};

// Unicode strings: a count of UTF-16 units, then the units; 0 units are
// dropped.
std::vector<std::string> unicode_strings(ByteReader r) {
  std::vector<std::string> names;
  while (r.remaining() >= 4) {
    const std::uint32_t count = r.read_u32();
    std::vector<std::uint16_t> units;
    // The test of the remaining bytes stops a count larger than the data; the name then holds the
    // units there are.
    for (std::uint32_t i = 0; i < count && r.remaining() >= 2; ++i) units.push_back(r.read_u16());
    names.push_back(utf16_to_utf8(units));
  }
  return names;
}

// Per channel: colour space, four components, opacity in percent, kind;
// then a padding byte in the 14-byte form, none in the 13-byte one.
std::vector<ChannelDisplay> channel_displays(ByteReader r, std::uint64_t record_size) {
  std::vector<ChannelDisplay> displays;
  while (r.remaining() >= record_size) {
    const std::uint16_t space = r.read_u16();
    const std::uint16_t c0 = r.read_u16(), c1 = r.read_u16(), c2 = r.read_u16();
    // The fourth component is read only to reach the opacity.
    r.read_u16();
    const std::uint16_t percent = r.read_u16();
    const std::uint8_t kind = r.read_u8();
    if (record_size == 14) r.read_u8();
    ChannelDisplay display;
    // Other colour spaces leave the default colour in place. In space 0 the high byte of each
    // component counts: FFFF, 8080, 0000 gives FF8000FF.
    if (space == 0) {
      display.colour = std::uint32_t(c0 >> 8) << 24 | std::uint32_t(c1 >> 8) << 16 | std::uint32_t(c2 >> 8) << 8 | 0xFF;
    }
    // Rounds to the nearest step: 50 percent is (12750 + 50) / 100 = 128.
    display.opacity = static_cast<std::uint8_t>(std::min<std::uint32_t>(255, (percent * 255u + 50) / 100));
    display.kind = kind;
    displays.push_back(display);
  }
  return displays;
}

// Earlier Korvi builds kept the display records under 1045 and the Unicode
// names under 1053. Their files are known by content: the display records
// exactly as those builds wrote them, as many 0-terminated Unicode strings
// filling 1053 exactly, and as many Pascal names.
bool earlier_layout(const AlphaBlocks& blocks) {
  if (!blocks.unicode_names || !blocks.identifiers || !blocks.has_pascal_names) return false;
  // Reads go through copies, so the stored readers are still at their start when
  // resolve_alpha_blocks decodes them.
  ByteReader display = *blocks.unicode_names;
  if (display.size() == 0 || display.size() % 14 != 0) return false;
  const std::uint64_t channels = display.size() / 14;
  while (display.remaining() > 0) {
    if (display.read_u16() != 0) return false;
    for (int k = 0; k < 3; ++k) {
      const std::uint16_t c = display.read_u16();
      // Each component must be one byte written twice, as in 8080.
      if ((c >> 8) != (c & 0xFF)) return false;
    }
    if (display.read_u16() != 0 || display.read_u16() > 100) return false;
    display.read_u8();
    if (display.read_u8() != 0) return false;
  }
  ByteReader names = *blocks.identifiers;
  std::uint64_t strings = 0;
  while (names.remaining() > 0) {
    const std::uint32_t count = names.read_u32();
    // The count includes the final zero, so 0 is impossible. Comparing it with half the remaining
    // bytes also ensures the reads below cannot run short.
    if (names.failed() || count == 0 || count > names.remaining() / 2) return false;
    // A zero before the last unit rules the layout out, and the last unit must be zero.
    for (std::uint32_t i = 0; i + 1 < count; ++i) {
      if (names.read_u16() == 0) return false;
    }
    if (names.read_u16() != 0) return false;
    ++strings;
  }
  return strings == channels && blocks.pascal_names.size() == channels;
}

void resolve_alpha_blocks(const AlphaBlocks& blocks, ImageResources& record) {
  std::vector<std::string> unicode;
  if (earlier_layout(blocks)) {
    // Here the two blocks trade places: names come from 1053 and display records from 1045.
    unicode = unicode_strings(*blocks.identifiers);
    record.alpha_display = channel_displays(*blocks.unicode_names, 14);
  } else {
    if (blocks.unicode_names) unicode = unicode_strings(*blocks.unicode_names);
    if (blocks.display) {
      ByteReader display = *blocks.display;
      display.skip(4);  // the version
      record.alpha_display = channel_displays(display, 13);
    } else if (blocks.display_old) {
      record.alpha_display = channel_displays(*blocks.display_old, 14);
    }
  }
  // One list is taken whole; Unicode and Pascal names are never mixed channel by channel.
  record.alpha_names = !unicode.empty() ? unicode : blocks.pascal_names;
}

// Reads one modelled resource from its own bounded reader; a short or
// malformed resource stops only itself.
void parse_resource(std::uint16_t id, const std::string& name, ByteReader r, ImageResources& record,
                    AlphaBlocks& alpha, std::int32_t height, std::int32_t width) {
  switch (id) {
    case kResolution:
      // Two groups of 4 + 2 + 2 bytes; a shorter block leaves has_resolution as it was.
      if (r.size() < 16) return;
      record.h_res = r.read_u32() / 65536.0;
      record.h_res_unit = r.read_u16();
      record.width_unit = r.read_u16();
      record.v_res = r.read_u32() / 65536.0;
      record.v_res_unit = r.read_u16();
      record.height_unit = r.read_u16();
      record.has_resolution = true;
      return;
    case kAlphaNames:
      alpha.has_pascal_names = true;
      while (r.remaining() > 0) {
        // These names follow one another without padding, unlike the name in a block's head, which
        // is padded to an even length.
        const std::string raw = r.read_pascal_string(1);
        if (r.failed()) return;
        std::string name_text = raw;
        for (char& ch : name_text) {
          // Leaves plain ASCII, which is also valid UTF-8. The full text comes from the Unicode
          // names when the file has them.
          if (static_cast<std::uint8_t>(ch) >= 128) ch = '?';
        }
        alpha.pascal_names.push_back(name_text);
      }
      return;
    case kGuides: {
      if (r.size() < 16) return;
      // Passes over the three leading values that encode_image_resources writes as 1, 576 and 576.
      r.skip(12);
      const std::uint32_t count = r.read_u32();
      // A later guides block replaces the guides of an earlier one.
      record.guides.clear();
      // A guide takes 5 bytes, so more than 4 must remain whatever the count claims.
      for (std::uint32_t i = 0; i < count && r.remaining() > 4; ++i) {
        const auto position = static_cast<std::int32_t>(r.read_u32());
        const std::uint8_t direction = r.read_u8();
        if (r.failed()) break;
        // Positions are in 32nds of a pixel: 3200 is 100. The signed cast above allows guides left
        // of or above the canvas.
        record.guides.push_back({direction == 0, position / 32.0});
      }
      return;
    }
    case kIccProfile: record.icc_profile.assign(r.data(), r.data() + r.size()); return;
    // This block and the next three are only remembered, and a repeated id replaces the earlier
    // one.
    case kDisplayInfoOld: alpha.display_old = r; return;
    case kUnicodeAlphaNames: alpha.unicode_names = r; return;
    case kAlphaIdentifiers: alpha.identifiers = r; return;
    case kDisplayInfo: alpha.display = r; return;
    case kIndexedCount:
      if (r.size() < 2) return;
      record.indexed_count = r.read_u16();
      record.has_indexed_count = true;
      return;
    case kTransparencyIndex:
      if (r.size() < 2) return;
      record.transparency_index = r.read_u16();
      record.has_transparency_index = true;
      return;
    case kClippingPathName: {
      const std::string text = r.read_pascal_string(2);
      // A failed read leaves the name already in the record.
      if (!r.failed()) record.clipping_path_name = text;
      return;
    }
    default:
      if (id >= kFirstPath && id <= kLastPath) parse_path(r, id, name, height, width, record);
      return;
  }
}

}  // namespace

// Both hooks are replaced together, and a null turns off that direction alone.
void set_path_hooks(PathExportHook export_hook, PathImportHook import_hook) {
  g_export_hook = export_hook;
  g_import_hook = import_hook;
}

void put_resource_block(Bytes& out, std::uint16_t id, const std::string& name, const Bytes& data) {
  put_signature(out, "8BIM");
  platform::append_be16(&out, id);
  put_pascal_string(out, name, 2);
  // The length is that of the data without the padding byte: 3 bytes of data are stored as length
  // 3 but take up 4.
  platform::append_be32(&out, static_cast<std::uint32_t>(data.size()));
  out.insert(out.end(), data.begin(), data.end());
  if (data.size() & 1) out.push_back(0);
}

void put_path_record(Bytes& out, std::uint8_t selector, const Bytes& data) {
  out.push_back(0);
  out.push_back(selector);
  // Data past 24 bytes is cut off, which holds every record to 26 bytes.
  for (std::size_t i = 0; i < 24; ++i) out.push_back(i < data.size() ? data[i] : 0);
}

std::uint16_t resource_block_id(const Bytes& block) {
  // The id follows the 4-byte signature, high byte first: 03 ED is 1005. Only the size is tested,
  // not the signature.
  if (block.size() < 6) return 0;
  return static_cast<std::uint16_t>(block[4] << 8 | block[5]);
}

ImageResources collect_image_resources(const photodoc::DivuzDocument& document) {
  ImageResources record;
  // A document without a positive resolution is written as 72.
  record.h_res = record.v_res = document.dpi > 0 ? document.dpi : 72;
  record.h_res_unit = record.v_res_unit = record.width_unit = record.height_unit = 1;
  record.has_resolution = true;
  // One name and one display entry per channel keep the two lists in step; apply_image_resources
  // matches them by position.
  for (const photodoc::AlphaChannel& channel : document.alpha_channels) {
    record.alpha_names.push_back(channel.name);
    record.alpha_display.push_back({channel.overlayRGBA, channel.overlayOpacity, 1});
  }
  record.guides = document.guides;
  // The guides made in the program live in the paths text, which these
  // blocks do not hold.
  for (const photodoc::Guide& guide : photodoc::paths_scene_guides(document.paths_svg)) record.guides.push_back(guide);
  record.clipping_path_name = document.clipping_path;
  if (g_export_hook && !document.paths_svg.empty()) record.paths = g_export_hook(document.paths_svg);
  if (document.mode == photodoc::Mode::Indexed) {
    record.indexed_count = 256;
    record.has_indexed_count = true;
  }
  record.icc_profile = document.icc_profile;
  for (const Bytes& block : document.raw_resources) {
    // Raw resources are stored as whole blocks, so the id has to be read back from the block's
    // head.
    const std::uint16_t id = resource_block_id(block);
    if (id == kThumbnail || id == kThumbnailOld) continue;
    record.kept_blocks.push_back(block);
  }
  return record;
}

Bytes encode_image_resources(const ImageResources& record, std::int32_t height, std::int32_t width) {
  Bytes out;
  // One buffer serves the blocks built below, so it must be cleared before each is filled.
  Bytes data;
  if (record.has_resolution) {
    data.clear();
    platform::append_be32(&data, fixed_16_16(record.h_res));
    platform::append_be16(&data, record.h_res_unit);
    platform::append_be16(&data, record.width_unit);
    platform::append_be32(&data, fixed_16_16(record.v_res));
    platform::append_be16(&data, record.v_res_unit);
    platform::append_be16(&data, record.height_unit);
    put_resource_block(out, kResolution, "", data);
  }
  if (!record.alpha_names.empty()) {
    data.clear();
    // This list carries a reduced form of the names; the full text goes into the Unicode block
    // further down.
    for (const std::string& name : record.alpha_names) put_pascal_string(data, ascii_reduced(name), 1);
    put_resource_block(out, kAlphaNames, "", data);
  }
  if (!record.guides.empty()) {
    data.clear();
    platform::append_be32(&data, 1);
    platform::append_be32(&data, 576);
    platform::append_be32(&data, 576);
    platform::append_be32(&data, static_cast<std::uint32_t>(record.guides.size()));
    for (const photodoc::Guide& guide : record.guides) {
      // The limits apply before the value is narrowed to 32 bits, so a far-off guide stays at the
      // edge of the range instead of wrapping.
      platform::append_be32(&data, static_cast<std::uint32_t>(
                         static_cast<std::int32_t>(std::clamp<std::int64_t>(rounded(guide.pos * 32.0), INT32_MIN, INT32_MAX))));
      data.push_back(guide.vertical ? 0 : 1);
    }
    put_resource_block(out, kGuides, "", data);
  }
  if (!record.icc_profile.empty()) put_resource_block(out, kIccProfile, "", record.icc_profile);
  if (!record.alpha_names.empty()) {
    data.clear();
    for (const std::string& name : record.alpha_names) {
      const std::vector<std::uint16_t> units = utf8_to_utf16(name);
      // The count includes the closing zero: "Red" is written as 4, three units and a 0.
      platform::append_be32(&data, static_cast<std::uint32_t>(units.size() + 1));
      for (std::uint16_t u : units) platform::append_be16(&data, u);
      platform::append_be16(&data, 0);
    }
    put_resource_block(out, kUnicodeAlphaNames, "", data);
  }
  if (record.has_indexed_count) {
    data.clear();
    platform::append_be16(&data, record.indexed_count);
    put_resource_block(out, kIndexedCount, "", data);
  }
  if (record.has_transparency_index) {
    data.clear();
    platform::append_be16(&data, record.transparency_index);
    put_resource_block(out, kTransparencyIndex, "", data);
  }
  if (!record.alpha_display.empty()) {
    data.clear();
    platform::append_be32(&data, 1);  // the version
    for (const ChannelDisplay& d : record.alpha_display) {
      // Each record is 2 + 6 + 2 + 2 + 1 = 13 bytes, the size channel_displays expects for this
      // id.
      platform::append_be16(&data, 0);
      for (int shift : {24, 16, 8}) {
        const std::uint32_t c = (d.colour >> shift) & 0xFF;
        // The byte is doubled to fill 16 bits, so 80 becomes 8080 and the high byte read back is
        // exact.
        platform::append_be16(&data, c << 8 | c);
      }
      platform::append_be16(&data, 0);
      // Back to percent with rounding: 128 gives 12927 / 255 = 50, which reads as 128 again.
      platform::append_be16(&data, (d.opacity * 100u + 127) / 255);
      data.push_back(d.kind);
    }
    put_resource_block(out, kDisplayInfo, "", data);
  }
  // A path keeps its own number if that lies in the range; others take the next one after the
  // highest used so far. After a path at 2003, one without a number becomes 2004.
  std::uint32_t running = kFirstPath;
  for (const ResourcePath& path : record.paths) {
    const std::uint32_t id = path.resource_id >= kFirstPath && path.resource_id <= kLastPath ? path.resource_id : running;
    // Reached when a path needs a new number past 2998; it and the paths after it are not written.
    if (id > kLastPath) break;
    put_resource_block(out, static_cast<std::uint16_t>(id), path.name, encode_path_records(path, height, width));
    running = std::max(running, id + 1);
  }
  if (!record.clipping_path_name.empty()) {
    data.clear();
    put_pascal_string(data, record.clipping_path_name, 2);
    put_resource_block(out, kClippingPathName, "", data);
  }
  // These already hold head and padding, so they must not go through put_resource_block.
  for (const Bytes& block : record.kept_blocks) out.insert(out.end(), block.begin(), block.end());
  return out;
}

bool parse_image_resources(const std::uint8_t* data, std::uint64_t size, ImageResources& record,
                           std::int32_t height, std::int32_t width, std::string* error) {
  if (!data || size == 0) return true;
  ByteReader r(data, size);
  AlphaBlocks alpha;
  // The shortest block is 4 + 2 + 2 + 4 bytes, with an empty name and no data; a shorter tail is
  // ignored.
  while (r.remaining() >= 12) {
    const std::uint64_t start = r.position();
    const std::uint32_t signature = r.read_fourcc();
    // An unknown signature ends the reading, as the start of the next block cannot be worked out
    // from it.
    if (signature != fourcc("8BIM") && signature != fourcc("MeSa") && signature != fourcc("PHUT") &&
        signature != fourcc("AgHg") && signature != fourcc("DCSR")) {
      photodoc::set_error(error, "image resources: unknown block signature at " + std::to_string(start));
      return false;
    }
    const std::uint16_t id = r.read_u16();
    const std::string name = r.read_pascal_string(2);
    const std::uint32_t length = r.read_u32();
    // The length must be checked against the remaining bytes before the body is taken.
    if (r.failed() || length > r.remaining()) {
      photodoc::set_error(error, "image resources: block " + std::to_string(id) + " truncated");
      return false;
    }
    const std::uint8_t* body = r.take_span(length);
    // An odd body is followed by a padding byte; the limit to size accepts a last block that lacks
    // it.
    const std::uint64_t next = std::min<std::uint64_t>(r.position() + (length & 1), size);
    r.seek(next);
    // A modelled id under one of the other four signatures is kept raw and not decoded.
    if (signature != fourcc("8BIM") || !is_modelled(id)) {
      record.kept_blocks.emplace_back(data + start, data + next);
      continue;
    }
    parse_resource(id, name, ByteReader(body, length), record, alpha, height, width);
  }
  // Runs only after the whole section was walked; after a failure above, the record's alpha names
  // and display are unchanged.
  resolve_alpha_blocks(alpha, record);
  return true;
}

void apply_image_resources(const ImageResources& record, photodoc::DivuzDocument& document) {
  // The document has one resolution, taken from the horizontal value.
  if (record.has_resolution && photodoc::usable_resolution(record.h_res)) document.dpi = record.h_res;
  // Goes by the document's channels, so surplus entries in the record are ignored and a channel
  // without an entry keeps its own values.
  for (std::size_t i = 0; i < document.alpha_channels.size(); ++i) {
    photodoc::AlphaChannel& channel = document.alpha_channels[i];
    if (i < record.alpha_names.size() && !record.alpha_names[i].empty()) channel.name = record.alpha_names[i];
    if (i < record.alpha_display.size()) {
      channel.overlayRGBA = record.alpha_display[i].colour;
      channel.overlayOpacity = record.alpha_display[i].opacity;
    }
  }
  if (!record.guides.empty()) document.guides = record.guides;
  if (!record.clipping_path_name.empty()) document.clipping_path = record.clipping_path_name;
  // Paths text already in the document wins over the path resources.
  if (g_import_hook && !record.paths.empty() && document.paths_svg.empty()) {
    document.paths_svg = g_import_hook(record.paths, record.clipping_path_name);
  }
  if (!record.icc_profile.empty()) {
    document.icc_profile = record.icc_profile;
    // The old name belongs to the profile just replaced.
    document.icc_name.clear();
  }
  // Unlike the fields above, this one is replaced even when the record has nothing.
  document.raw_resources = record.kept_blocks;
}

Bytes encode_path_records(const ResourcePath& path, std::int32_t height, std::int32_t width) {
  Bytes data;
  put_path_record(data, 6, {});
  put_path_record(data, 8, Bytes{0, static_cast<std::uint8_t>(path.fill_flag ? 1 : 0)});
  for (const ResourceSubpath& sub : path.subpaths) {
    // The count field has 16 bits, and the loop below uses the same capped count so that header
    // and knots agree. 300 knots are stored as 1 and 44.
    const std::size_t count = std::min<std::size_t>(sub.knots.size(), 65535);
    put_path_record(data, sub.closed ? 0 : 3,
                    Bytes{static_cast<std::uint8_t>(count >> 8), static_cast<std::uint8_t>(count)});
    for (std::size_t k = 0; k < count; ++k) {
      const ResourceKnot& knot = sub.knots[k];
      Bytes point;
      // Six values of 4 bytes fill the 24 data bytes exactly. The order is incoming handle,
      // anchor, outgoing handle, each with y before x, and read_path_records depends on it.
      put_be32_signed(point, fixed_8_24(knot.in_y, height));
      put_be32_signed(point, fixed_8_24(knot.in_x, width));
      put_be32_signed(point, fixed_8_24(knot.anchor_y, height));
      put_be32_signed(point, fixed_8_24(knot.anchor_x, width));
      put_be32_signed(point, fixed_8_24(knot.out_y, height));
      put_be32_signed(point, fixed_8_24(knot.out_x, width));
      // Closed subpaths use 1 for smooth and 2 for corner knots, open ones 4 and 5.
      const std::uint8_t selector = sub.closed ? (knot.smooth ? 1 : 2) : (knot.smooth ? 4 : 5);
      put_path_record(data, selector, point);
    }
  }
  return data;
}

ResourcePath read_path_records(ByteReader& r, std::int32_t height, std::int32_t width) {
  ResourcePath path;
  const auto coordinate = [](ByteReader& in, std::int32_t side) {
    // The cast to signed comes first so that points left of or above the canvas stay negative.
    // 4194304 on a side of 200 gives 50.
    return static_cast<double>(static_cast<std::int32_t>(in.read_u32())) / 16777216.0 * side;
  };
  while (r.remaining() >= 26) {
    // Taking the whole record first keeps the reader aligned whichever selector follows; unhandled
    // ones, such as 6, are simply passed over.
    const std::uint8_t* p = r.take_span(26);
    ByteReader rec(p, 26);
    const std::uint16_t selector = rec.read_u16();
    if (selector == 0 || selector == 3) {
      // The stored knot count is not read: knots join this subpath until the next one begins.
      path.subpaths.push_back({selector == 0, {}});
    } else if (selector == 1 || selector == 2 || selector == 4 || selector == 5) {
      // A knot before any subpath header opens one itself, closed for selectors 1 and 2.
      if (path.subpaths.empty()) path.subpaths.push_back({selector <= 2, {}});
      ResourceKnot knot;
      knot.in_y = coordinate(rec, height);
      knot.in_x = coordinate(rec, width);
      knot.anchor_y = coordinate(rec, height);
      knot.anchor_x = coordinate(rec, width);
      knot.out_y = coordinate(rec, height);
      knot.out_x = coordinate(rec, width);
      knot.smooth = selector == 1 || selector == 4;
      path.subpaths.back().knots.push_back(knot);
    } else if (selector == 8) {
      path.fill_flag = rec.read_u16() != 0;
    }
  }
  return path;
}

}  // namespace phototiff
