/*
 * Turns a Photoshop layer info block into the document's layer tree. Control runs in passes: the
 * record headers are read first, their sizes are weighed against the block's byte count, the
 * channel data that follows is decoded into planes held by the records, and layers are then built
 * from those records and installed. The order matters, because no pixel planes are made before the
 * size check, and the document's layers are replaced only after the records have been built. Until
 * that replacement a failure leaves the document as it was; a failed install leaves an empty layer
 * stack.
 */
#include "raster-formats/psd/layer_info_reader.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "raster-engine/compositor/layer_blend.h"
#include "raster-engine/compositor/set_error.h"
#include "raster-engine/document/adjustment_layer.h"
#include "raster-engine/document/bit_depth.h"
#include "raster-engine/document/group_layer.h"
#include "raster-engine/document/twin_conversion.h"
#include "raster-formats/bytes/text_conversion.h"
#include "raster-formats/compression/packbits.h"
#include "raster-formats/compression/row_inflater.h"
#include "raster-decode/decode_limits.h"
#include "raster-formats/psd/adjustment_blocks.h"
#include "raster-formats/psd/type_layer_blocks.h"
#include "raster-formats/psd/layer_channels.h"
#include "raster-formats/psd/layer_info_writer.h"

namespace phototiff {

using photodoc::IRect;
using photodoc::Plane16;
using photodoc::Plane8;
using photodoc::set_error;

namespace {

// The count field is 16 bits wide and could ask for up to 32768 records, so this bounds the record
// vector before it is made.
constexpr std::int32_t kMaxRecords = 8000;
constexpr std::uint32_t kMaxChannels = 64;

// The length covers the channel's 2-byte compression field as well as its rows, which is why
// shorter lengths are passed over when the data is read.
struct ReadChannel {
  std::int16_t id = 0;
  std::uint64_t length = 0;
};

// What one record says, followed by the planes decoded for it. The first part is filled by
// read_record, the planes by the later channel pass; building the layer moves most of the content
// out.
struct ReadLayerRecord {
  IRect rect;
  std::vector<ReadChannel> channels;
  std::uint32_t blend_key = fourcc("norm");
  std::uint8_t opacity = 255;
  std::uint8_t clipping = 0;
  std::uint8_t flags = 0;
  bool mask_present = false;
  IRect mask_rect;
  std::uint8_t mask_default = 0;
  std::uint8_t mask_flags = 0;
  std::string pascal_name;
  std::string unicode_name;
  bool unicode_present = false;
  std::uint64_t layer_id = 0;
  bool locked = false;
  std::uint32_t section = kSectionLayer;
  std::optional<photodoc::BlendIf> blend_if;
  std::uint8_t fill = 255;
  std::optional<std::uint32_t> label;
  std::optional<ReadAdjustment> adjustment;
  std::optional<ReadTypeLayer> type_layer;
  Bytes vector_mask;

  // Resized to the colour count once that is known, with channel id as index. A plane without data
  // marks a channel the record did not carry.
  std::vector<Plane8> planes;
  std::optional<Plane8> alpha;
  std::optional<Plane8> mask;
  std::vector<Plane16> deep_planes;
  std::optional<Plane16> deep_alpha;
};

// Owns a layer until it is installed. Children are kept here rather than in the group itself,
// because the document's insert needs the parent's id first.
struct BuiltLayer {
  std::unique_ptr<photodoc::Layer> layer;
  std::size_t record = 0;
  std::vector<BuiltLayer> children;  // a group's content, bottom first
};

// Takes the most significant byte first, so 0x6E6F726D becomes "norm" whatever the byte order of
// the file.
std::string key_text(std::uint32_t key) {
  std::string text(4, ' ');
  for (int i = 0; i < 4; ++i) text[static_cast<std::size_t>(i)] = static_cast<char>(key >> (24 - 8 * i));
  return text;
}

// With `psb`, the blocks listed here have an 8-byte length while others keep 4 bytes. A key
// wrongly left out would shift the reading of everything after it in the record.
bool is_wide_block(std::uint32_t key) {
  static constexpr std::uint32_t kWide[] = {fourcc("LMsk"), fourcc("Lr16"), fourcc("Lr32"), fourcc("Layr"),
                                            fourcc("Mt16"), fourcc("Mt32"), fourcc("Mtrn"), fourcc("Alph"),
                                            fourcc("FMsk"), fourcc("lnk2"), fourcc("FEid"), fourcc("FXid"),
                                            fourcc("PxSD")};
  return std::find(std::begin(kWide), std::end(kWide), key) != std::end(kWide);
}

// The fields are stored as top, left, bottom, right, and each read advances the reader, so these
// statements cannot be reordered. Coordinates may be negative for layers reaching beyond the
// canvas.
IRect read_rect(ByteReader& r) {
  IRect rect;
  rect.top = static_cast<std::int32_t>(r.read_u32());
  rect.left = static_cast<std::int32_t>(r.read_u32());
  rect.bottom = static_cast<std::int32_t>(r.read_u32());
  rect.right = static_cast<std::int32_t>(r.read_u32());
  return rect;
}

// Blending ranges: the grey pair, then one pair per channel. A layer whose
// ranges all cover the whole range keeps the default.
void read_blending_ranges(ByteReader& r, std::uint32_t length, ReadLayerRecord& record, bool rgb) {
  const photodoc::BlendIf whole;
  const std::uint32_t pairs = length / 8;
  for (std::uint32_t slot = 0; slot < pairs; ++slot) {
    const std::uint8_t* p = r.take_span(8);
    if (!p) return;
    std::array<std::uint8_t, 8> ranges;
    std::memcpy(ranges.data(), p, 8);
    // The first pair that differs from the default wins and later ones are dropped, as a layer
    // holds a single range setting. The pair is still consumed, which keeps the reader in step.
    if (record.blend_if || ranges == whole.ranges) continue;
    // Slot 0 is grey and slots 1 to 3 are the RGB channels; in other modes just the grey pair is
    // taken.
    if (slot == 0 || (rgb && slot <= 3)) {
      photodoc::BlendIf b;
      b.channel = static_cast<std::int32_t>(slot);
      b.ranges = ranges;
      record.blend_if = b;
    }
  }
  // Steps over a partial pair at the end: a length of 20 gives two pairs and 4 leftover bytes.
  r.skip(length - pairs * 8);
}

// Walks the tagged blocks at the end of a record and keeps those the layer model can use. Stopping
// early is not an error here: the caller moves to the end of the extra data itself, so later
// records are still found.
void read_blocks(ByteReader& r, std::uint64_t extra_end, ReadLayerRecord& record, bool psb, photodoc::Mode mode) {
  // Twelve bytes are the smallest block header: signature, key and a 4-byte length. Less than that
  // at the end is treated as padding.
  while (!r.failed() && r.position() + 12 <= extra_end) {
    const std::uint32_t signature = r.read_fourcc();
    if (signature != fourcc("8BIM") && signature != fourcc("8B64")) return;
    const std::uint32_t key = r.read_fourcc();
    const std::uint64_t length = psb && is_wide_block(key) ? r.read_u64() : r.read_u32();
    if (r.failed() || length > extra_end - r.position()) return;
    const std::uint64_t start = r.position();
    // Blocks are padded to an even length, so one of 5 bytes has its successor 6 bytes after its
    // start.
    const std::uint64_t next = start + length + (length & 1);
    if (key == fourcc("lyid") && length >= 4) {
      record.layer_id = r.read_u32();
    } else if (key == fourcc("lspf") && length >= 4) {
      const std::uint32_t v = r.read_u32();
      // Counts as locked when the three low bits are all set or the top bit is. A value of 3, a
      // partial lock, leaves the layer unlocked.
      record.locked = (v & 7) == 7 || (v & 0x80000000u) != 0;
    } else if ((key == fourcc("lsct") || key == fourcc("lsdk")) && length >= 4) {
      record.section = r.read_u32();
      // The short form has just the section type. The longer one adds a signature, skipped here,
      // and a blend key, which replaces the record's own for groups and dividers; this is how a
      // group comes to carry "pass".
      if (length >= 12) {
        r.skip(4);
        const std::uint32_t blend = r.read_fourcc();
        if (record.section != 0) record.blend_key = blend;
      }
    } else if (key == fourcc("luni") && length >= 4) {
      const std::uint32_t count = r.read_u32();
      std::vector<std::uint16_t> units;
      // The count comes from the file, so it is capped by the units the block can hold: a length
      // of 12 leaves room for 4 after the count itself.
      const std::uint64_t room = (length - 4) / 2;
      for (std::uint64_t i = 0; i < count && i < room; ++i) units.push_back(r.read_u16());
      record.unicode_name = utf16_to_utf8(units);
      record.unicode_present = true;
    } else if (key == fourcc("iOpa") && length >= 1) {
      record.fill = r.read_u8();
    } else if (key == fourcc("lclr") && length >= 2) {
      record.label = psd_label_colour(r.read_u16());
    } else if ((key == fourcc("vmsk") || key == fourcc("vsms")) && length >= 8) {
      if (const std::uint8_t* data = r.take_span(length)) record.vector_mask.assign(data, data + length);
    } else if (!read_type_layer_block(key, r, length, record.type_layer)) {
      read_adjustment_block(key, r, length, mode, record.adjustment);
    }
    // Goes to the next block however much of this one was read, so an unknown or partly read block
    // cannot shift the rest. The clamp covers a last block whose padding byte is absent.
    r.seek(std::min(next, extra_end));
  }
}

// Reads one record header and leaves the reader at the next record. The channel lengths are just
// noted, since the channel data comes after the last record, not after each one.
bool read_record(ByteReader& r, ReadLayerRecord& record, bool psb, photodoc::Mode mode, std::string* error) {
  const bool rgb = mode == photodoc::Mode::RGB;
  record.rect = read_rect(r);
  const std::uint32_t channels = r.read_u16();
  // Checked before the loop, so a corrupt count cannot make it collect thousands of channels.
  if (r.failed() || channels > kMaxChannels) {
    set_error(error, "corrupt layer record");
    return false;
  }
  for (std::uint32_t c = 0; c < channels; ++c) {
    ReadChannel ch;
    ch.id = static_cast<std::int16_t>(r.read_u16());
    ch.length = psb ? r.read_u64() : r.read_u32();
    record.channels.push_back(ch);
  }
  if (r.failed() || r.read_fourcc() != fourcc("8BIM") || r.failed()) {
    set_error(error, "layer record: missing 8BIM blend signature");
    return false;
  }
  record.blend_key = r.read_fourcc();
  record.opacity = r.read_u8();
  record.clipping = r.read_u8();
  record.flags = r.read_u8();
  r.read_u8();
  const std::uint32_t extra = r.read_u32();
  if (r.failed() || extra > r.remaining()) {
    set_error(error, "layer record: extra data truncated");
    return false;
  }
  // The end is fixed before anything inside is read; the parts that follow may then be skipped or
  // cut short without losing the next record.
  const std::uint64_t extra_end = r.position() + extra;

  const std::uint32_t mask_length = r.read_u32();
  // A mask takes at least 20 bytes: 16 for its rectangle, one each for default value and flags,
  // and 2 more. Just 18 are read, and the seek covers the remainder and any longer form. A shorter
  // entry means there is no mask.
  if (mask_length >= 20) {
    const std::uint64_t mask_end = r.position() + mask_length;
    record.mask_rect = read_rect(r);
    record.mask_default = r.read_u8();
    record.mask_flags = r.read_u8();
    record.mask_present = true;
    r.seek(mask_end);
  } else {
    r.skip(mask_length);
  }
  const std::uint32_t ranges_length = r.read_u32();
  if (!r.failed() && ranges_length <= r.remaining()) {
    read_blending_ranges(r, ranges_length, record, rgb);
  } else {
    r.skip(ranges_length);
  }
  // The name is padded to a multiple of 4 bytes, length byte included, and the blocks start right
  // after that padding.
  record.pascal_name = r.read_pascal_string(4);
  read_blocks(r, extra_end, record, psb, mode);
  if (r.failed()) {
    set_error(error, "layer record: extra data corrupt");
    return false;
  }
  r.seek(extra_end);
  return true;
}

// Every record that is neither a group nor a divider becomes a pixel layer.
bool is_pixel_record(const ReadLayerRecord& record) {
  return record.section != kSectionOpenGroup && record.section != kSectionClosedGroup &&
         record.section != kSectionDivider;
}

// Both factors are at most 32 bits wide, so the 64-bit product cannot overflow.
std::uint64_t area(const IRect& rect) {
  return rect.empty() ? 0 : std::uint64_t(std::uint32_t(rect.height())) * std::uint64_t(std::uint32_t(rect.width()));
}

// Checks the record sizes against the plane limits and against what the
// content's bytes can hold, before any plane is made.
bool sizes_are_plausible(const std::vector<ReadLayerRecord>& records, std::int32_t colours, std::uint64_t size,
                         std::string* error) {
  std::uint64_t pixels = 0;
  for (const ReadLayerRecord& r : records) {
    for (const IRect& rect : {r.rect, r.mask_rect}) {
      if (rect.empty()) continue;
      // Subtracts in 64 bits, because corners near both ends of the 32-bit range would overflow a
      // plain difference. It also runs before the area is taken below.
      if (std::int64_t{rect.right} - rect.left > photodoc::kMaxDocumentWidth) {
        set_error(error, "layer wider than a plane allows");
        return false;
      }
      if (std::int64_t{rect.bottom} - rect.top > photodoc::kMaxDocumentHeight) {
        set_error(error, "layer taller than a plane allows");
        return false;
      }
    }
    // Counts samples, with one plane added for alpha: a 100 by 100 RGB layer adds 40000. Records
    // for groups and dividers add nothing here, but their masks still count.
    if (is_pixel_record(r)) pixels += area(r.rect) * std::uint64_t(colours + 1);
    if (r.mask_present) pixels += area(r.mask_rect);
  }
  // The byte count is capped before the multiplication, so a very large block does not earn an
  // unlimited allowance.
  const std::uint64_t carried = std::min<std::uint64_t>(size, std::uint64_t(photodoc::kImportPixelAllowance));
  // The lower bound lets small blocks through, since a few bytes can honestly describe a large
  // flat area.
  const std::uint64_t plausible =
      std::max<std::uint64_t>(photodoc::kPixelsWithoutData, carried * photodoc::kPixelsPerDataByte);
  if (pixels > plausible) {
    set_error(error, "layer info declares more pixels than its " + std::to_string(size) + " bytes can hold");
    return false;
  }
  return true;
}

// Rows of one channel as stored: raw, PackBits rows after their table, or
// one ZIP stream with or without prediction. Each row is handed to `put` as
// `row_bytes` bytes. Before `make` provides room for the rows, the stored
// bytes must be able to hold them: raw rows in full, PackBits rows at least
// at their shortest encoding all together, ZIP at deflate's best ratio;
// `*oversized` is set when they cannot.
template <class Make, class Put>
bool read_channel_rows(ByteReader& r, std::uint64_t end, std::int32_t rows, std::uint64_t row_bytes,
                       int sample_bytes, std::uint16_t compression, bool psb, bool* oversized, Make make, Put put) {
  // Keeps the channel's end inside the buffer, so the subtraction below gives the bytes really
  // present.
  end = std::min(end, r.size());
  if (r.position() > end) return false;
  const std::uint64_t stored = end - r.position();
  const std::uint64_t decoded = std::uint64_t(rows) * row_bytes;
  if (compression == 0) {
    // Raw rows must be there in full; this is reported as corrupt data, not as an oversized claim.
    if (decoded > stored) return false;
    if (!make()) return false;
    for (std::int32_t y = 0; y < rows; ++y) put(y, r.take_span(row_bytes));
    return !r.failed();
  }
  if (compression == 1) {
    const std::uint64_t count_size = psb ? 4 : 2;
    // The table must fit in the stored bytes before a vector of `rows` entries is made for it.
    if (std::uint64_t(rows) * count_size > stored) return false;
    std::vector<std::uint32_t> counts(static_cast<std::size_t>(rows));
    std::uint64_t claimed = 0;
    for (auto& c : counts) {
      c = psb ? r.read_u32() : r.read_u16();
      claimed += c;
    }
    // Takes the smaller of what the table claims and what is left after it, so inflated counts do
    // not help a short channel pass. With 100 stored bytes and 10 rows of 2-byte counts, at most
    // 80 count as held.
    const std::uint64_t held = std::min(claimed, stored - std::uint64_t(rows) * count_size);
    if (std::uint64_t(rows) * packbits_shortest(row_bytes) > held) {
      *oversized = true;
      return false;
    }
    if (!make()) return false;
    std::vector<std::uint8_t> row(row_bytes);
    for (std::int32_t y = 0; y < rows; ++y) {
      // Limits each row to the channel's own bytes. A count that runs past the end gets what is
      // left, possibly nothing, and the row is still decoded and stored.
      const std::uint64_t left = end > r.position() ? end - r.position() : 0;
      const std::uint64_t take = std::min<std::uint64_t>(counts[static_cast<std::size_t>(y)], left);
      const std::uint8_t* packed = r.take_span(take);
      if (!packed && take > 0) return false;
      packbits_decode_lenient(packed, take, row.data(), row_bytes);
      put(y, row.data());
    }
    return !r.failed();
  }
  if (compression != 2 && compression != 3) return false;
  // Divides the decoded size rather than multiplying the stored one, which avoids an overflow for
  // large stored sizes.
  if (decoded / std::uint64_t(photodoc::kPixelsPerDataByte) > stored) {
    *oversized = true;
    return false;
  }
  if (!make()) return false;
  // Reads straight from the reader's memory without moving its position, so after a ZIP channel
  // the caller has to seek to the channel's end.
  RowInflater inflater(r.data() + r.position(), stored);
  std::vector<std::uint8_t> row(row_bytes);
  for (std::int32_t y = 0; y < rows; ++y) {
    if (!inflater.next(row.data(), row_bytes)) return false;
    // Prediction restarts in every row, so it is undone per row, and on the stored byte order,
    // before `put` sees the samples.
    if (compression == 3) undo_row_prediction(row.data(), row_bytes / sample_bytes, sample_bytes, r.big_endian());
    put(y, row.data());
  }
  return true;
}

// Drops a partly installed tree together with the active layer id, which could otherwise name a
// layer that is gone.
void install_failed(photodoc::DivuzDocument& document) {
  document.layers = photodoc::LayerStack{};
  document.active_layer = 0;
}

// Inserts a parent before its children because they need the id it is given. Siblings go in list
// order, bottom first, and an id of 0 stops the whole install.
bool install_built_layers(photodoc::DivuzDocument& document, std::vector<BuiltLayer>& list, std::uint64_t parent) {
  for (BuiltLayer& built : list) {
    const std::uint64_t id = document.layers.insert(built.layer, parent, -1);
    if (id == 0) return false;
    if (!built.children.empty() && !install_built_layers(document, built.children, id)) return false;
  }
  return true;
}

}  // namespace

Plane8 proxy_of_deep_plane(const Plane16& plane) {
  if (!plane.has_data()) return Plane8();
  Plane8 proxy = Plane8::allocate(plane.rows, plane.cols, 0);
  if (!proxy.has_data()) return proxy;
  photodoc::narrow_rect(plane, proxy, {0, 0, plane.rows, plane.cols});
  return proxy;
}

namespace {

// A channel's compression, then its rows into a new plane of the rect's
// size, `put(y, row, cols)` storing each; an empty rect reads no rows.
template <typename Plane, typename Put>
bool read_channel_plane(ByteReader& reader, std::uint64_t end, const IRect& rect, Plane& plane, bool psb,
                        bool* oversized, int sample_bytes, const Put& put) {
  bool unused = false;
  if (!oversized) oversized = &unused;
  const std::uint16_t compression = reader.read_u16();
  if (reader.failed()) return false;
  // The compression field has been consumed by now, and the plane is left untouched: success here
  // does not mean that the plane has data.
  if (rect.empty()) return true;
  // Repeats the plane limits, since the channel readers can be called without sizes_are_plausible
  // having run.
  if (rect.width() > photodoc::kMaxDocumentWidth || rect.height() > photodoc::kMaxDocumentHeight) return false;
  const auto cols = static_cast<std::uint64_t>(rect.width());
  return read_channel_rows(
      reader, end, rect.height(), cols * static_cast<std::uint64_t>(sample_bytes), sample_bytes, compression, psb,
      oversized,
      [&] {
        // Runs once the stored bytes have passed their check. `put` refers to this same plane, so
        // it stores into the one allocated here.
        plane = Plane::allocate(rect.height(), rect.width(), 0);
        return plane.has_data();
      },
      [&](std::int32_t y, const std::uint8_t* row) { put(y, row, cols); });
}

}  // namespace

bool read_channel8(ByteReader& reader, std::uint64_t end, const IRect& rect, Plane8& plane, bool psb,
                   bool* oversized) {
  return read_channel_plane(reader, end, rect, plane, psb, oversized, 1,
                            [&](std::int32_t y, const std::uint8_t* row, std::uint64_t cols) {
                              std::memcpy(plane.row(y), row, cols);
                            });
}

bool read_channel16(ByteReader& reader, std::uint64_t end, const IRect& rect, Plane16& plane, bool psb,
                    bool* oversized) {
  const bool little = !reader.big_endian();
  return read_channel_plane(reader, end, rect, plane, psb, oversized, 2,
                            [&](std::int32_t y, const std::uint8_t* row, std::uint64_t cols) {
                              std::uint16_t* out = plane.row(y);
                              for (std::uint64_t x = 0; x < cols; ++x) {
                                // Assembles the sample by hand, independent of the machine's byte
                                // order: the bytes 12 34 in hex give 0x1234 big-endian and 0x3412
                                // little-endian.
                                out[x] = little ? static_cast<std::uint16_t>(row[2 * x] | row[2 * x + 1] << 8)
                                                : static_cast<std::uint16_t>(row[2 * x] << 8 | row[2 * x + 1]);
                              }
                            });
}

// Lists run bottom first, so the search goes backwards and descends into groups. A group's own id
// is not returned: one with no layer inside is passed over for the next item down, and 0 means no
// layer was found.
std::uint64_t topmost_layer_id(const photodoc::LayerList& layers) {
  for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
    const photodoc::Layer* layer = it->get();
    if (!layer) continue;
    if (layer->is_group()) {
      const std::uint64_t id = topmost_layer_id(static_cast<const photodoc::GroupLayer&>(*layer).children);
      if (id != 0) return id;
      continue;
    }
    return layer->id;
  }
  return 0;
}

bool read_layer_info(const std::uint8_t* data, std::uint64_t size, photodoc::DivuzDocument& document,
                     std::string* error, LayrCrossRef* cross_ref, bool big_endian, int depth, bool psb,
                     const std::function<void(std::uint64_t)>& read_up_to) {
  // Size and mode must be set by the caller, since the background test and the channel count
  // depend on them.
  if (document.height < 1 || document.width < 1) {
    set_error(error, "document size must be set before reading layers");
    return false;
  }
  if (document.mode == photodoc::Mode::Bitmap || document.mode == photodoc::Mode::Indexed) {
    set_error(error, std::string(photodoc::mode_name(document.mode)) + " documents carry no layer info");
    return false;
  }
  if (!data || size < 2) {
    set_error(error, "layer info block is empty");
    return false;
  }
  if (depth != 8 && depth != 16) {
    set_error(error, "layer info depth must be 8 or 16 bits per channel");
    return false;
  }
  ByteReader r(data, size, big_endian);
  const auto declared = static_cast<std::int16_t>(r.read_u16());
  // The count may be stored negative, and its magnitude is the number of layers: -3 means 3. It is
  // widened before the sign changes, because -32768 has no positive 16-bit counterpart; it becomes
  // 32768 and is refused below.
  const std::int32_t count = declared < 0 ? -std::int32_t{declared} : declared;
  if (count == 0) {
    set_error(error, "layer info block declares no layers");
    return false;
  }
  if (count > kMaxRecords) {
    set_error(error, "layer info block declares an implausible layer count");
    return false;
  }
  std::vector<ReadLayerRecord> records(static_cast<std::size_t>(count));
  for (ReadLayerRecord& record : records) {
    if (!read_record(r, record, psb, document.mode, error)) return false;
  }

  std::int32_t colours = layer_colour_count(document);
  // The document's layers are not built yet, so they cannot tell the number of colours. The
  // highest channel id does: ids 0 to 4 give 5 planes, and negative ids alone give 1.
  if (document.mode == photodoc::Mode::Multichannel) {
    std::int32_t highest = -1;
    for (const ReadLayerRecord& record : records) {
      for (const ReadChannel& c : record.channels) highest = std::max<std::int32_t>(highest, c.id);
    }
    colours = std::max(highest + 1, 1);
  }
  if (!sizes_are_plausible(records, colours, size, error)) return false;
  const bool deep = depth == 16;
  for (ReadLayerRecord& record : records) {
    record.planes.resize(static_cast<std::size_t>(colours));
    if (deep) record.deep_planes.resize(static_cast<std::size_t>(colours));
  }

  // The channel data follows the records in the same order, so this pass walks the same lists
  // again and relies on the lengths noted earlier.
  for (ReadLayerRecord& record : records) {
    const std::string name = "'" + record.pascal_name + "'";
    for (const ReadChannel& c : record.channels) {
      if (c.length > r.remaining()) {
        set_error(error, "channel image data truncated");
        return false;
      }
      const std::uint64_t end = r.position() + c.length;
      bool ok = true;
      bool oversized = false;
      const char* what = deep ? "16-bit channel image data" : "channel image data";
      if (c.length >= 2) {
        // Id -2 is the mask, which has its own rectangle; -1 is alpha and 0 upwards are colours,
        // both using the layer's. Channels with other ids are stepped over by the seek at the end.
        if (c.id == -2) {
          what = deep ? "16-bit mask channel" : "mask channel";
          if (record.mask_present && !record.mask_rect.empty()) {
            if (deep) {
              Plane16 wide;
              ok = read_channel16(r, end, record.mask_rect, wide, psb, &oversized);
              if (ok && wide.has_data()) {
                // Masks are kept at 8 bits even in a 16-bit document, so the wide plane is just a
                // step on the way.
                record.mask = proxy_of_deep_plane(wide);
                if (!record.mask->has_data()) ok = false;
              }
            } else {
              Plane8 plane;
              ok = read_channel8(r, end, record.mask_rect, plane, psb, &oversized);
              if (ok && plane.has_data()) record.mask = std::move(plane);
            }
          }
        } else if (!record.rect.empty() && c.id >= -1 && c.id < colours) {
          const auto slot = static_cast<std::size_t>(c.id < 0 ? 0 : c.id);
          if (deep) {
            Plane16 wide;
            ok = read_channel16(r, end, record.rect, wide, psb, &oversized);
            if (ok && wide.has_data()) {
              if (c.id < 0) {
                record.deep_alpha = std::move(wide);
              } else {
                record.deep_planes[slot] = std::move(wide);
              }
            }
          } else {
            Plane8 plane;
            ok = read_channel8(r, end, record.rect, plane, psb, &oversized);
            if (ok && plane.has_data()) {
              if (c.id < 0) {
                record.alpha = std::move(plane);
              } else {
                record.planes[slot] = std::move(plane);
              }
            }
          }
        }
      }
      if (!ok) {
        set_error(error, oversized ? std::string(what) + " of layer " + name + " declares more pixels than its " +
                                         std::to_string(c.length) + " bytes can hold"
                                   : std::string(what) + " corrupt in layer " + name);
        return false;
      }
      // Moves to the declared end however far decoding got; the next channel starts there, and a
      // ZIP or skipped channel has not advanced the reader by its data.
      r.seek(end);
    }
    // Reports progress after each record's channels, as an offset from the start of the block.
    if (read_up_to) read_up_to(r.position());
  }

  // Channels a layer lacks are made empty at its size, so a layer must
  // carry at least one: what is made then stays in proportion to the data.
  for (const ReadLayerRecord& record : records) {
    // Groups, dividers and adjustments need no pixels, and an empty rectangle gets just a 1 by 1
    // plane later, so none of these has to carry data.
    if (!is_pixel_record(record) || record.rect.empty() || record.adjustment) continue;
    bool carried = deep ? record.deep_alpha.has_value() : record.alpha.has_value();
    for (const Plane8& p : record.planes) carried = carried || p.has_data();
    for (const Plane16& p : record.deep_planes) carried = carried || p.has_data();
    if (!carried) {
      set_error(error, "layer '" + record.pascal_name + "' stores no pixels for its bounds");
      return false;
    }
  }

  // Build the layers, group frames from the dividers.
  std::vector<std::vector<BuiltLayer>> frames(1);
  // Ids already taken by an earlier record, so that a repeated one is not given out twice.
  std::set<std::uint64_t> used_ids;
  std::uint64_t highest_id = 0;
  // Plain pointers into layers owned elsewhere. Moving a BuiltLayer between lists does not move
  // the layer itself, so they stay usable for the cross reference after the install.
  std::vector<photodoc::Layer*> by_record(records.size(), nullptr);
  for (std::size_t i = 0; i < records.size(); ++i) {
    ReadLayerRecord& record = records[i];
    // Records run bottom to top, so a group's divider comes before its content and the group
    // record after it. For divider, A, B, group: the divider opens a frame, A and B collect in it,
    // and the group takes both.
    if (record.section == kSectionDivider) {
      frames.emplace_back();
      continue;
    }
    BuiltLayer built;
    built.record = i;
    if (record.section == kSectionOpenGroup || record.section == kSectionClosedGroup) {
      auto group = std::make_unique<photodoc::GroupLayer>();
      group->groupOpen = record.section == kSectionOpenGroup;
      group->passThrough = record.blend_key == fourcc("pass");
      // A group record without an open divider takes no children and must not pop the root frame,
      // which has to survive to the end.
      if (frames.size() > 1) {
        built.children = std::move(frames.back());
        frames.pop_back();
      }
      built.layer = std::move(group);
    } else if (record.adjustment) {
      // An adjustment layer's channels, if any, say nothing it shows.
      auto adjustment = std::make_unique<photodoc::AdjustmentLayer>();
      adjustment->adjustment_kind = std::move(record.adjustment->kind);
      adjustment->params = std::move(record.adjustment->params);
      built.layer = std::move(adjustment);
    } else if (record.type_layer) {
      // A type layer is drawn from its own source again; the pixels the
      // record carries are for other readers.
      auto smart = std::make_unique<photodoc::SmartObjectLayer>();
      smart->source_bytes = std::move(record.type_layer->source);
      smart->source_name = std::move(record.type_layer->source_name);
      smart->placement_matrix = record.type_layer->placement;
      smart->placement_bounds = record.type_layer->bounds;
      built.layer = std::move(smart);
    } else {
      auto pixel = std::make_unique<photodoc::PixelLayer>();
      const bool has_rect = !record.rect.empty();
      // An empty rectangle becomes a single pixel, since planes need a size; its alpha is set to 0
      // further down so it stays invisible.
      pixel->bounds = has_rect ? record.rect : IRect{0, 0, 1, 1};
      const std::int32_t rows = pixel->bounds.height(), cols = pixel->bounds.width();
      const bool decoded_alpha = deep ? record.deep_alpha.has_value() : record.alpha.has_value();
      // A background is the bottommost record, outside any group, without alpha and exactly the
      // size of the canvas. Failing one of these makes it an ordinary layer.
      pixel->background = i == 0 && frames.size() == 1 && !decoded_alpha &&
                          record.rect == IRect{0, 0, document.height, document.width};
      for (std::int32_t c = 0; c < colours; ++c) {
        const auto k = static_cast<std::size_t>(c);
        if (deep) {
          Plane16 wide = has_rect && record.deep_planes[k].has_data() ? std::move(record.deep_planes[k])
                                                                      : Plane16::allocate(rows, cols, 0);
          if (!wide.has_data()) {
            set_error(error, "allocation failed");
            return false;
          }
          pixel->deep_planes.push_back(std::move(wide));
        }
        // In a 16-bit document this plane starts as zeros and is filled from the deep one below;
        // in an 8-bit document zeros stand for a channel the record lacks.
        Plane8 plane = !deep && has_rect && record.planes[k].has_data() ? std::move(record.planes[k])
                                                                        : Plane8::allocate(rows, cols, 0);
        if (!plane.has_data()) {
          set_error(error, "allocation failed");
          return false;
        }
        pixel->planes.push_back(std::move(plane));
      }
      if (!pixel->background) {
        if (has_rect && decoded_alpha) {
          if (deep) {
            pixel->deep_alpha = std::move(record.deep_alpha);
            pixel->alpha = Plane8::allocate(rows, cols, 0);
          } else {
            pixel->alpha = std::move(record.alpha);
          }
        } else if (!has_rect) {
          pixel->alpha = Plane8::allocate(1, 1, 0);
          if (deep) pixel->deep_alpha = Plane16::allocate(1, 1, 0);
        }
        if ((pixel->alpha && !pixel->alpha->has_data()) || (pixel->deep_alpha && !pixel->deep_alpha->has_data())) {
          set_error(error, "allocation failed");
          return false;
        }
      }
      // Comes after the deep planes and the 8-bit ones are in place, as it derives the second from
      // the first over the whole layer.
      if (deep) pixel->proxy_from_deep({0, 0, rows, cols});
      built.layer = std::move(pixel);
    }
    photodoc::Layer& layer = *built.layer;
    // The Unicode name is preferred because the Pascal one is short and limited to Mac Roman
    // characters.
    if (record.unicode_present && !record.unicode_name.empty()) {
      layer.name = record.unicode_name;
    } else if (!record.pascal_name.empty()) {
      layer.name = mac_roman_to_utf8(record.pascal_name);
    } else {
      layer.name = "Layer";
    }
    layer.visible = (record.flags & kFlagHidden) == 0;
    layer.locked = record.locked;
    layer.clipToBelow = record.clipping != 0;
    layer.opacity = record.opacity;
    std::uint8_t mode = 0;
    // "pass" is excluded because the group branch has already turned it into its own flag. For
    // that key and for unknown ones the layer keeps its default blend mode.
    if (record.blend_key != fourcc("pass") && photodoc::blend_mode_from_psd_key(key_text(record.blend_key), &mode)) {
      layer.blend = static_cast<photodoc::LayerBlend>(mode);
    }
    if (record.blend_if) layer.blend_if = *record.blend_if;
    layer.fill = record.fill;
    layer.labelColor = record.label;
    if (record.mask_present && record.mask && record.mask->has_data() && !record.mask_rect.empty()) {
      photodoc::LayerMask mask;
      mask.plane = std::move(*record.mask);
      mask.bounds = record.mask_rect;
      // Bit 1 of the mask flags disables the mask, so a value of 2 or 3 keeps it in the document
      // but switched off.
      mask.enabled = (record.mask_flags & 2) == 0;
      mask.linked = true;
      mask.default_value = record.mask_default;
      layer.mask = std::move(mask);
    }
    // The first layer with an id keeps it. If two records both say 5, the second stays without a
    // kept id and is numbered when it is inserted.
    if (record.layer_id != 0 && used_ids.insert(record.layer_id).second) {
      layer.id = record.layer_id;
      highest_id = std::max(highest_id, record.layer_id);
    }
    // Noted before the move on the next line, after which `built` no longer holds the layer.
    by_record[i] = built.layer.get();
    frames.back().push_back(std::move(built));
  }
  // Dividers that never met their group record leave frames open. Their layers are appended to the
  // frame below, innermost first, so no layer is lost and the order is kept.
  while (frames.size() > 1) {
    std::vector<BuiltLayer> top = std::move(frames.back());
    frames.pop_back();
    for (BuiltLayer& b : top) frames.back().push_back(std::move(b));
  }

  // Fresh ids start above every kept one, so no two layers share an id.
  document.layers = photodoc::LayerStack{};
  document.layers.last_id = highest_id;
  document.active_layer = 0;
  if (!install_built_layers(document, frames[0], 0)) {
    install_failed(document);
    set_error(error, "layer tree install failed");
    return false;
  }
  // Needs the installed tree, since layers without a kept id get theirs during the install.
  document.active_layer = topmost_layer_id(document.layers.roots);
  if (deep) {
    // The depth is set before the consistency call, which works on the whole document. The other
    // branch serves 8-bit layer data read into a document that is already 16-bit.
    document.depth = 16;
    photodoc::ensure_deep_consistent(document);
  } else if (document.depth == 16) {
    photodoc::ensure_deep_consistent(document);
  }
  if (cross_ref) {
    // Both lists run parallel to the records, so a position in the file finds its layer. A divider
    // has no layer and keeps id 0. Ids are read here, after the install, because they are final by
    // then.
    cross_ref->ids.assign(records.size(), 0);
    cross_ref->vector_masks.assign(records.size(), Bytes());
    for (std::size_t i = 0; i < records.size(); ++i) {
      if (by_record[i]) cross_ref->ids[i] = by_record[i]->id;
      cross_ref->vector_masks[i] = std::move(records[i].vector_mask);
    }
  }
  return true;
}

}  // namespace phototiff
