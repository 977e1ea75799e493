/*
 * Decodes a PSP image held in memory into a layered 8-bit document. The file is a chain of marked
 * blocks walked in order; the attributes must come first, since their depth, compression and
 * canvas size steer the later decoding. Palette, layer and composite blocks then fill one shared
 * PspRead, whose records finally become pixel layers. A layer is read as fields, then geometry,
 * then channels. Failures come in two kinds: a filled error string ends the decode, while a plain
 * false lets a single layer be passed over and noted.
 */
#include "raster-formats/psp/psp_reader.h"

#include <cstring>
#include <new>

#include "raster-decode/system_formats.h"
#include "raster-engine/compositor/layer_blend.h"
#include "raster-formats/compression/inflate.h"
#include "platform/byte_order.h"
#include "raster-decode/decode_limits.h"
#include "raster-formats/assembly/document_assembly.h"

namespace photodoc {

namespace {

// The major version stands at byte 32 and the minor at 34, two bytes each, so the first block
// starts at 36.
constexpr std::uint64_t kHeaderLength = 36;

// Just the block ids this reader acts on. Channel blocks occur inside layers and inside the
// composite bank; the composite attributes and JPEG blocks are looked for in that bank alone.
enum : std::uint16_t {
  kImageAttributesBlock = 0,
  kColourBlock = 2,
  kLayerBankBlock = 3,
  kLayerBlock = 4,
  kChannelBlock = 5,
  kCompositeBankBlock = 16,
  kCompositeAttributesBlock = 17,
  kJpegBlock = 18,
};

// A mask layer makes no layer of its own: its channel becomes the mask of the last raster record.
// Types not listed here are noted as passed over.
enum : std::uint8_t { kRasterLayer = 0, kFloatingRasterLayer = 1, kMaskLayer = 6 };

// Bitmap types of channel blocks.
enum : std::uint16_t { kImageBitmap = 0, kTransparencyBitmap = 1, kUserMaskBitmap = 2, kCompositeBitmap = 8,
                       kCompositeTransparencyBitmap = 9 };

constexpr std::int64_t kMaxCanvasWidth = 30720;
constexpr std::int64_t kMaxCanvasHeight = 32767;
// This is 2^28 pixels, the area of 16384 by 16384. It is needed beside the side limits, which
// together would still allow about 1006 million pixels.
constexpr std::int64_t kMaxPixels = 268435456;
// Layer edges must lie within 2^20 pixels of the origin on either side, which keeps them well
// inside 32 bits.
constexpr std::int64_t kPlacementLimit = 1048576;

std::uint16_t u16(const std::uint8_t* p) { return platform::load_u16(p, true); }
std::uint32_t u32(const std::uint8_t* p) { return platform::load_u32(p, true); }
std::int32_t s32(const std::uint8_t* p) { return static_cast<std::int32_t>(platform::load_u32(p, true)); }

struct PspBlock {
  std::uint16_t id = 0;
  std::uint32_t initial_length = 0;  // version 3 only
  std::uint32_t total_length = 0;
  std::uint64_t data = 0;  // offset of the data
  // The first byte after the block, where the next one starts. The sum is made in 64 bits, so a
  // large 32-bit length does not wrap.
  std::uint64_t end() const { return data + total_length; }
};

// Marker (4), id (2) and total length (4) make 10 bytes; version 3 puts a 4-byte initial length
// before the total.
std::uint64_t block_header_length(std::uint16_t major) { return major == 3 ? 14 : 10; }

// The block header at `position`, when a whole one fits before `limit` and
// carries the marker.
bool read_block_header(const PspFile& file, std::uint64_t position, std::uint64_t limit, PspBlock* block) {
  const std::uint64_t header = block_header_length(file.major);
  limit = std::min(limit, file.length);
  // The order is tested before the subtraction, so a position past the limit cannot wrap. Only the
  // header is known to fit afterwards: whether the block's data does is for the caller to check.
  if (position > limit || limit - position < header) return false;
  const std::uint8_t* p = file.bytes + position;
  if (std::memcmp(p, "~BK\0", 4) != 0) return false;
  block->id = u16(p + 4);
  if (file.major == 3) {
    block->initial_length = u32(p + 6);
    block->total_length = u32(p + 10);
  } else {
    block->initial_length = 0;
    block->total_length = u32(p + 6);
  }
  block->data = position + header;
  return true;
}

bool fits(const PspFile& file, std::uint64_t offset, std::uint64_t size) {
  return offset <= file.length && size <= file.length - offset;
}

// Decompresses one channel's bytes into exactly `expected` bytes of `out`.
bool decompress_channel(const std::uint8_t* in, std::uint64_t in_length, std::uint16_t compression,
                        std::uint8_t* out, std::uint64_t expected) {
  switch (compression) {
    case 0:
      // Surplus input is ignored; too little fails.
      if (in_length < expected) return false;
      std::memcpy(out, in, expected);
      return true;
    case 1: {
      std::uint64_t made = 0, at = 0;
      while (made < expected) {
        if (at >= in_length) return false;
        const std::uint8_t n = in[at++];
        if (n == 0) return false;
        // A count above 128 repeats the next byte count - 128 times, a lower one copies that many
        // bytes: 131, 7 gives 7, 7, 7 and 2, 5, 6 gives 5, 6. Either is cut at the expected size,
        // so a long last run cannot write past the buffer.
        if (n > 128) {
          if (at >= in_length) return false;
          const std::uint64_t run = std::min<std::uint64_t>(n - 128, expected - made);
          std::memset(out + made, in[at++], run);
          made += run;
        } else {
          if (in_length - at < n) return false;
          const std::uint64_t run = std::min<std::uint64_t>(n, expected - made);
          std::memcpy(out + made, in + at, run);
          at += n;
          made += run;
        }
      }
      return true;
    }
    case 2:
      return phototiff::inflate_exact(in, in_length, out, expected, phototiff::InflateWrapper::Zlib, false);
    default:
      return false;
  }
}

// The most bytes one compressed byte of a channel can stand for: RLE repeats
// one byte at most 127 times for two, deflate at best about 1032 times.
std::uint64_t most_expansion(std::uint16_t compression) {
  // 127 bytes for two is 63.5, rounded up so that a channel of nothing but the longest runs is
  // still accepted.
  return compression == 1 ? 64 : compression == 2 ? 1032 : 1;
}

// Allocates a buffer without letting a failed allocation leave the reader.
bool allocate(std::vector<std::uint8_t>* buffer, std::uint64_t size) {
  try {
    buffer->assign(static_cast<std::size_t>(size), 0);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const std::length_error&) {
    return false;
  }
}

// The layer information fields a layer block starts with.
struct PspLayerFields {
  std::string name;
  std::uint8_t type = 0;
  std::int32_t rect[4] = {};        // left, top, right, bottom
  std::int32_t saved_rect[4] = {};  // relative to rect
  std::uint8_t opacity = 255;
  std::uint8_t blend = 0;
  std::uint8_t flags = 1;
  std::int32_t mask_rect[4] = {};
  std::int32_t saved_mask_rect[4] = {};
  std::uint8_t mask_linked = 0;
  std::uint8_t mask_disabled = 0;
  std::uint16_t channel_count = 0;
  // May lie past the block's end. The channel reader then finds no channels, and the layer counts
  // as one with missing channels.
  std::uint64_t channels_start = 0;
};

void read_rect(const std::uint8_t* p, std::int32_t* rect) {
  for (int k = 0; k < 4; ++k) rect[k] = s32(p + 4 * k);
}

// Reads the fields of the layer block; false when they run past its data.
bool read_layer_fields(const PspFile& file, const PspBlock& block, PspLayerFields* f) {
  // The block must already be known to end inside the file, as read_layer_bank makes sure; the
  // checks below compare with the block's length only.
  const std::uint64_t end = block.end();
  const std::uint8_t* base = file.bytes + block.data;
  // Both versions lay the fields after the name out alike.
  const auto read_after_name = [f](const std::uint8_t* p) {
    f->type = p[0];
    read_rect(p + 1, f->rect);
    read_rect(p + 17, f->saved_rect);
    f->opacity = p[33];
    f->blend = p[34];
    f->flags = p[35];
    read_rect(p + 38, f->mask_rect);
    read_rect(p + 54, f->saved_mask_rect);
    f->mask_linked = p[70];
    f->mask_disabled = p[71];
  };
  if (file.major == 3) {
    // The name fills 256 bytes and the channel count, the last field read, takes bytes 373 and
    // 374.
    if (block.total_length < 375) return false;
    const char* name = reinterpret_cast<const char*>(base);
    // A name that fills its field has no closing zero, hence the bounded length.
    f->name.assign(name, strnlen(name, 256));
    read_after_name(base + 256);
    f->type = kRasterLayer;  // version 3 has no layer types
    f->channel_count = u16(base + 373);
    f->channels_start = block.data + block.initial_length;
    return true;
  }
  if (block.total_length < 6) return false;
  const std::uint32_t chunk = u32(base);
  const std::uint16_t name_length = u16(base + 4);
  const std::uint64_t name_end = 6 + std::uint64_t(name_length);
  // The lambda reads up to index 71 after the name, so 72 bytes must follow it: a 10-byte name
  // asks for 16 + 72 = 88.
  if (block.total_length < name_end + 72) return false;
  f->name.assign(reinterpret_cast<const char*>(base + 6), name_length);
  read_after_name(base + name_end);
  // The bitmap information chunk follows the layer information chunk, after
  // any block that stands there.
  std::uint64_t bitmap = block.data + chunk;
  PspBlock skipped;
  if (read_block_header(file, bitmap, end, &skipped)) bitmap = skipped.end();
  // The chunk starts with its own length, which leads to the channels, and has the channel count
  // at bytes 6 and 7, so 8 bytes must be there.
  if (bitmap > end || end - bitmap < 8) return false;
  f->channel_count = u16(file.bytes + bitmap + 6);
  f->channels_start = bitmap + u32(file.bytes + bitmap);
  return true;
}

struct PspGeometry {
  IRect bounds;
  bool usable = false;
};

// The saved rectangle is the part that has pixels, relative to the layer's rectangle: a layer at
// left 100 with saved columns 10 to 60 starts at 110 and is 50 wide. The sums are made in 64 bits,
// so extreme 32-bit values do not overflow.
PspGeometry layer_geometry(const std::int32_t* rect, const std::int32_t* saved, std::uint16_t channel_count) {
  const std::int64_t width = std::int64_t(saved[2]) - saved[0];
  const std::int64_t height = std::int64_t(saved[3]) - saved[1];
  const std::int64_t left = std::int64_t(rect[0]) + saved[0];
  const std::int64_t top = std::int64_t(rect[1]) + saved[1];
  PspGeometry g;
  // The area must be tested last: the edge tests before it hold width and height below 2^21, so
  // their product cannot overflow.
  g.usable = width >= 1 && height >= 1 && channel_count != 0 && left > -kPlacementLimit && top > -kPlacementLimit &&
             left + width < kPlacementLimit && top + height < kPlacementLimit && width * height <= kMaxPixels;
  if (g.usable) {
    g.bounds = {static_cast<std::int32_t>(top), static_cast<std::int32_t>(left),
                static_cast<std::int32_t>(top + height), static_cast<std::int32_t>(left + width)};
  }
  return g;
}

// Needed because read_psp_channels also succeeds when a channel is absent or has no bytes, and
// then leaves its buffer empty.
bool colour_filled(const PspLayerRecord& record) {
  for (const auto& buffer : record.colour) {
    if (buffer.empty()) return false;
  }
  return !record.colour.empty();
}

struct PspAttributes {
  std::int32_t width = 0, height = 0;
  double dpi = 72;
  bool greyscale = false;
};

// What one decode gathers before the document is built.
struct PspRead {
  PspFile file;
  PspAttributes attributes;
  // Entries the file does not give stay 0, so an index past the end of its palette comes out
  // black.
  std::uint8_t palette[3][256] = {};  // red, green, blue
  std::vector<PspLayerRecord> records;
  std::string note;  // the first layer passed over
  std::string lost;  // the first passed over that held something, and how many did
  int lost_count = 0;
  CompositeRange* composite = nullptr;

  // An empty layer is no loss to the user, so it stays out of `lost` and of the document's note;
  // `note` still names it for the error given when no layer could be read.
  void note_skip(const char* why, bool held_something = true) {
    if (note.empty()) note = why;
    if (!held_something) return;
    if (lost.empty()) lost = why;
    ++lost_count;
  }
  // Three colour channels at 24 bits, otherwise one buffer of palette indices or grey samples.
  std::uint32_t colour_buffers() const { return file.depth == 24 ? 3 : 1; }
};

// Returns false so that a reader can report and leave in one statement.
bool fail(std::string* error, const std::string& sentence) {
  set_psp_error(error, sentence);
  return false;
}

bool read_attributes(PspRead& read, const PspBlock& block, std::string* error) {
  const PspFile& file = read.file;
  std::uint64_t fields = block.data;
  if (file.major >= 4) {
    // From version 4 on, a 4-byte chunk length stands before the fields; version 3 starts with
    // them directly.
    if (!fits(file, block.data, 4)) return fail(error, "truncated image attributes");
    if (u32(file.bytes + block.data) < 46) return fail(error, "short image attributes chunk");
    fields += 4;
  }
  if (!fits(file, fields, 38)) return fail(error, "truncated image attributes");
  const std::uint8_t* p = file.bytes + fields;
  const std::int32_t width = s32(p), height = s32(p + 4);
  double resolution = 0;
  std::memcpy(&resolution, p + 8, 8);  // little-endian IEEE double, as the host
  // Unit 2 is dots per centimetre: 100 becomes 254 dpi.
  if (p[16] == 2) resolution *= 2.54;
  const std::uint16_t compression = u16(p + 17), depth = u16(p + 19);
  if (compression > 2) {
    return fail(error, "unsupported compression type " + std::to_string(compression) + (compression == 3 ? " (JPEG)" : ""));
  }
  if (width < 1 || width > kMaxCanvasWidth || height < 1 || height > kMaxCanvasHeight ||
      std::int64_t(width) * height > kMaxPixels) {
    return fail(error, "canvas size out of range (" + std::to_string(width) + "\u00d7" + std::to_string(height) + ")");
  }
  if (depth == 16 || depth == 48) {
    return fail(error, "16 bits per channel (depth " + std::to_string(depth) + ") is not supported yet");
  }
  if (depth != 1 && depth != 4 && depth != 8 && depth != 24) {
    return fail(error, "unsupported bit depth " + std::to_string(depth));
  }
  // Stored only after the checks above have passed. The channel reader relies on a compression of
  // 0 to 2 and on a depth of 1, 4, 8 or 24.
  read.file.compression = compression;
  read.file.depth = depth;
  read.attributes.width = width;
  read.attributes.height = height;
  // A resolution that is not a number fails both comparisons and becomes 72 too.
  read.attributes.dpi = resolution >= 1 && resolution <= 30000 ? resolution : 72;
  read.attributes.greyscale = p[27] != 0;
  return true;
}

bool read_palette(PspRead& read, const PspBlock& block, std::string* error) {
  const PspFile& file = read.file;
  std::uint64_t count = 0, entries = 0;
  if (file.major >= 4) {
    if (!fits(file, block.data, 8)) return fail(error, "short colour block");
    const std::uint32_t chunk = u32(file.bytes + block.data);
    if (chunk < 8) return fail(error, "short colour block");
    count = u32(file.bytes + block.data + 4);
    // The entries start where the chunk ends by its own length, so a chunk with more fields than
    // the two read here is stepped over correctly.
    entries = block.data + chunk;
  } else {
    if (!fits(file, block.data, 4)) return fail(error, "truncated colour palette");
    // The count is signed here; a negative one is taken as an empty palette instead of a huge one.
    count = static_cast<std::uint64_t>(std::max(s32(file.bytes + block.data), 0));
    entries = block.data + 4;
  }
  // Indices are single bytes and the table has 256 places, so further entries could neither be
  // used nor stored.
  count = std::min<std::uint64_t>(count, 256);
  if (!fits(file, entries, 4 * count)) return fail(error, "truncated colour palette");
  for (std::uint64_t k = 0; k < count; ++k) {
    const std::uint8_t* e = file.bytes + entries + 4 * k;
    // An entry is blue, green, red and a fourth byte that is not read: 10, 20, 30, 0 gives red 30,
    // green 20, blue 10.
    read.palette[0][k] = e[2];
    read.palette[1][k] = e[1];
    read.palette[2][k] = e[0];
  }
  return true;
}

// The composite bank: a thumbnail-type composite stands in as the only layer
// when the layers cannot be read; its JPEG form is handed to the caller.
void read_composite_bank(PspRead& read, const PspBlock& bank) {
  const PspFile& file = read.file;
  std::uint32_t width = 0, height = 0;
  std::uint16_t compression = 0, type = 0;
  PspBlock sub;
  std::uint64_t position = bank.data;
  const std::uint64_t chunk_skip = file.major >= 4 ? 4 : 0;
  while (read_block_header(file, position, bank.end(), &sub)) {
    if (sub.end() > bank.end()) return;
    // These values hold for the blocks after this one until another attributes block replaces
    // them. Image data standing before any attributes is ignored, since the type is still 0.
    if (sub.id == kCompositeAttributesBlock && sub.total_length >= chunk_skip + 20) {
      const std::uint8_t* p = file.bytes + sub.data + chunk_skip;
      width = u32(p);
      height = u32(p + 4);
      compression = u16(p + 10);
      type = u16(p + 18);
    } else if (sub.id == kJpegBlock && type == 1 && read.composite && sub.total_length >= chunk_skip + 4) {
      const std::uint64_t fields = sub.data + chunk_skip;
      const std::uint32_t length = u32(file.bytes + fields);
      // Only the place of the JPEG stream is passed on, not its pixels. A length of 0 or one
      // running past the file leaves the caller's range as it was.
      if (length != 0 && fits(file, fields + 10, length)) *read.composite = {fields + 10, length};
    } else if (sub.id == kChannelBlock && type == 1 && width > 0 && height > 0 && compression <= 2 &&
               width <= kMaxCanvasWidth && height <= kMaxCanvasHeight) {
      PspLayerRecord record;
      record.name = "Background";
      record.bounds = {0, 0, static_cast<std::int32_t>(height), static_cast<std::int32_t>(width)};
      record.colour.resize(read.colour_buffers());
      // The composite states its own compression, which may differ from the layers', so it is read
      // through a copy of the file description; depth and version stay the file's.
      PspFile composite_file = file;
      composite_file.compression = compression;
      // No error string is passed, so a composite that cannot be read adds no record and does not
      // end the decode.
      if (read_psp_channels(composite_file, position, bank.end(), width, height, &record, false) &&
          colour_filled(record)) {
        read.records.insert(read.records.begin(), std::move(record));
      }
      return;
    }
    position = sub.end();
  }
}

void read_layer(PspRead& read, const PspBlock& block, std::string* error) {
  const PspFile& file = read.file;
  PspLayerFields f;
  // The result needs no test, because read_layer_bank calls this only after the same fields were
  // read successfully.
  read_layer_fields(file, block, &f);
  const bool raster = f.type == kRasterLayer || f.type == kFloatingRasterLayer;
  const bool mask = f.type == kMaskLayer;
  if (!raster && !mask) {
    read.note_skip("a non-raster (vector / adjustment / group) layer");
    return;
  }
  // A mask layer's extent comes from its mask rectangles, a raster layer's from the ordinary ones.
  const PspGeometry g = mask ? layer_geometry(f.mask_rect, f.saved_mask_rect, f.channel_count)
                             : layer_geometry(f.rect, f.saved_rect, f.channel_count);
  if (!g.usable) {
    read.note_skip("an empty raster layer", false);
    return;
  }
  const std::int64_t width = g.bounds.width(), height = g.bounds.height();
  if (raster) {
    PspLayerRecord record;
    record.name = f.name;
    record.bounds = g.bounds;
    record.opacity = f.opacity;
    record.visible = f.flags != 0;
    record.blend = psp_blend_mode(f.blend);
    record.colour.resize(read.colour_buffers());
    if (!read_psp_channels(file, f.channels_start, block.end(), width, height, &record, false, error)) {
      // A filled error string means that memory or the pixel allowance ran out, which ends the
      // whole decode; damaged channel data costs only this layer.
      if (error && !error->empty()) return;
      read.note_skip("a layer whose channel data could not be read");
    } else if (!colour_filled(record)) {
      read.note_skip("a layer with missing channels");
    } else {
      read.records.push_back(std::move(record));
    }
    return;
  }
  // A mask has nothing to attach to before the first raster record exists.
  if (read.records.empty()) {
    read.note_skip("an empty raster layer", false);
    return;
  }
  PspLayerRecord holder;
  if (!read_psp_channels(file, f.channels_start, block.end(), width, height, &holder, true, error) ||
      holder.mask.empty()) {
    if (error && !error->empty()) return;
    read.note_skip("a layer mask that could not be read");
    return;
  }
  // The mask goes to the raster record read last, so layers must be read in file order.
  PspLayerRecord& owner = read.records.back();
  owner.mask = std::move(holder.mask);
  owner.mask_bounds = g.bounds;
  owner.mask_enabled = f.mask_disabled == 0;
  owner.mask_linked = f.mask_linked != 0;
}

// The walk ends quietly at the first block that is not a readable layer and keeps what was read so
// far. Only a filled error string makes it return false, so it must be empty on entry.
bool read_layer_bank(PspRead& read, const PspBlock& bank, std::string* error) {
  PspBlock layer;
  std::uint64_t position = bank.data;
  while (read_block_header(read.file, position, bank.end(), &layer)) {
    if (layer.id != kLayerBlock || layer.end() > bank.end()) break;
    // Read once as a test: fields that do not fit end the walk before read_layer reads them again
    // and relies on them.
    PspLayerFields probe;
    if (!read_layer_fields(read.file, layer, &probe)) break;
    read_layer(read, layer, error);
    if (error && !error->empty()) return false;
    position = layer.end();
  }
  return true;
}

// The index planes of a palette file as R, G and B.
bool palette_planes(const PspRead& read, const std::vector<std::uint8_t>& indices, std::int32_t rows,
                    std::int32_t cols, std::vector<Plane8>* planes) {
  for (int c = 0; c < 3; ++c) {
    Plane8 plane = Plane8::allocate(rows, cols);
    if (!plane.has_data()) return false;
    for (std::int32_t y = 0; y < rows; ++y) {
      const std::uint8_t* in = indices.data() + std::size_t(y) * cols;
      std::uint8_t* out = plane.row(y);
      // The index is a byte and each table has 256 entries, so no range check is needed.
      for (std::int32_t x = 0; x < cols; ++x) out[x] = read.palette[c][in[x]];
    }
    planes->push_back(std::move(plane));
  }
  return true;
}

// Copies row by row, so nothing is assumed about how the plane spaces its rows. The buffer must
// hold rows * cols bytes. When allocation fails the plane comes back without data, which callers
// have to test.
Plane8 plane_from(const std::vector<std::uint8_t>& buffer, std::int32_t rows, std::int32_t cols) {
  Plane8 plane = Plane8::allocate(rows, cols);
  if (!plane.has_data()) return plane;
  for (std::int32_t y = 0; y < rows; ++y) {
    std::memcpy(plane.row(y), buffer.data() + std::size_t(y) * cols, static_cast<std::size_t>(cols));
  }
  return plane;
}

std::unique_ptr<DivuzDocument> build_document(PspRead& read, std::string* error) {
  const PspAttributes& a = read.attributes;
  // The greyscale flag counts only below 24 bits. There, the single buffer is used as grey samples
  // when the flag is set and goes through the palette otherwise; 24-bit files have their three
  // channels already.
  const bool greyscale = read.file.depth != 24 && a.greyscale;
  const bool palette = read.file.depth != 24 && !a.greyscale;
  auto document = std::make_unique<DivuzDocument>();
  document->mode = greyscale ? Mode::Grayscale : Mode::RGB;
  document->depth = 8;
  document->height = a.height;
  document->width = a.width;
  document->dpi = a.dpi;
  ColorTable::identity(&document->color_table);
  for (std::size_t i = 0; i < read.records.size(); ++i) {
    PspLayerRecord& record = read.records[i];
    const std::int32_t rows = record.bounds.height(), cols = record.bounds.width();
    auto layer = std::make_unique<PixelLayer>();
    layer->bounds = record.bounds;
    layer->name = record.name.empty() ? "Layer " + std::to_string(i + 1) : record.name;
    layer->opacity = record.opacity;
    layer->visible = record.visible;
    layer->blend = static_cast<LayerBlend>(record.blend);
    bool planes_made = true;
    if (palette) {
      planes_made = palette_planes(read, record.colour[0], rows, cols, &layer->planes);
    } else {
      for (auto& buffer : record.colour) {
        layer->planes.push_back(plane_from(buffer, rows, cols));
        planes_made = planes_made && layer->planes.back().has_data();
        buffer = {};
      }
    }
    if (!planes_made) {
      fail(error, "plane allocation failed");
      return nullptr;
    }
    const std::uint64_t area = std::uint64_t(rows) * std::uint64_t(cols);
    // A mask is taken only when its buffer has the size its bounds ask for, since plane_from reads
    // that many bytes.
    if (!record.mask.empty() &&
        record.mask.size() == std::uint64_t(record.mask_bounds.height()) * std::uint64_t(record.mask_bounds.width())) {
      LayerMask mask;
      mask.plane = plane_from(record.mask, record.mask_bounds.height(), record.mask_bounds.width());
      if (!mask.plane.has_data()) {
        fail(error, "plane allocation failed");
        return nullptr;
      }
      mask.bounds = record.mask_bounds;
      mask.enabled = record.mask_enabled;
      mask.linked = record.mask_linked;
      mask.default_value = 0;
      layer->mask = std::move(mask);
    }
    // Three cases: transparency of the right size becomes the alpha; without it, a first layer
    // that covers the canvas exactly becomes the background and has no alpha; any other layer gets
    // a fully opaque alpha. On a canvas 800 wide and 600 high, the background's bounds are {0, 0,
    // 600, 800}.
    if (!record.transparency.empty() && record.transparency.size() == area) {
      layer->alpha = plane_from(record.transparency, rows, cols);
    } else if (i == 0 && record.bounds == IRect{0, 0, a.height, a.width}) {
      layer->background = true;
    } else {
      layer->alpha = Plane8::allocate(rows, cols, 255);
    }
    if (layer->alpha && !layer->alpha->has_data()) {
      fail(error, "plane allocation failed");
      return nullptr;
    }
    // Records go in one by one in file order, and an id of 0 means the insertion failed. The first
    // layer becomes the active one.
    const std::uint64_t id = document->layers.insert(std::unique_ptr<Layer>(std::move(layer)), 0, -1);
    if (id == 0) {
      fail(error, "layer install failed");
      return nullptr;
    }
    if (i == 0) document->active_layer = id;
  }
  std::string reason;
  if (!document->validate(&reason)) {
    fail(error, "decoded document invalid: " + reason);
    return nullptr;
  }
  // With three layers lost, the first for missing channels, the note reads "Left out a layer with
  // missing channels and 2 more."
  if (read.lost_count > 0) {
    document->open_note = "Left out " + read.lost +
                          (read.lost_count > 1 ? " and " + std::to_string(read.lost_count - 1) + " more" : "") + ".";
  }
  return document;
}

}  // namespace

void set_psp_error(std::string* error, const std::string& sentence) { set_error(error, "PSP: " + sentence); }

std::uint8_t psp_blend_mode(std::uint8_t value) {
  // Indexed by the file's blend value. Values 17 to 20 give the same modes as 3 to 6, and anything
  // from 21 on falls back to normal.
  static constexpr std::uint8_t kModes[21] = {
      kBlendNormal,    kBlendDarken,      kBlendLighten,    kBlendHue,        kBlendSaturation, kBlendColor,
      kBlendLuminosity, kBlendMultiply,   kBlendScreen,     kBlendDissolve,   kBlendOverlay,    kBlendHardLight,
      kBlendSoftLight, kBlendDifference,  kBlendColorDodge, kBlendColorBurn,  kBlendExclusion,  kBlendHue,
      kBlendSaturation, kBlendColor,      kBlendLuminosity,
  };
  return value < 21 ? kModes[value] : std::uint8_t{kBlendNormal};
}

bool is_psp(const std::uint8_t* bytes, std::uint64_t length) {
  return format_signature_holds("com.corel.paintshoppro.image", bytes, length);
}

// Walks the channel blocks from `cursor` and decodes the wanted ones into the record, one byte per
// pixel. Width and height must be at least 1. False with the error string filled means that memory
// or the pixel allowance ran out; false alone means damaged data. Channels decoded before a
// failure stay in the record, so callers drop it then.
bool read_psp_channels(const PspFile& file, std::uint64_t cursor, std::uint64_t limit, std::int64_t width,
                       std::int64_t height, PspLayerRecord* record, bool mask_mode, std::string* error) {
  const std::uint64_t header = block_header_length(file.major);
  // At 1 and 4 bits, rows are padded to whole groups of 4 bytes: 10 pixels at 4 bits need 5 bytes
  // and take 8. At 8 and 24 bits a channel has one byte per pixel and no padding.
  const std::uint64_t expected_packed =
      file.depth == 1 || file.depth == 4
          ? ((std::uint64_t(width) * file.depth + 7) / 8 + 3) / 4 * 4 * std::uint64_t(height)
          : std::uint64_t(width) * std::uint64_t(height);
  const std::uint64_t unpacked = std::uint64_t(width) * std::uint64_t(height);
  limit = std::min(limit, file.length);
  // Fewer bytes left than a header end the walk as success, but a longer rest that is not a
  // channel block is an error.
  while (cursor <= limit && limit - cursor >= header) {
    PspBlock block;
    if (!read_block_header(file, cursor, limit, &block) || block.id != kChannelBlock) return false;
    const std::uint64_t skip = file.major >= 4 ? 4 : 0;
    if (!fits(file, block.data, skip + 12)) return false;
    const std::uint8_t* p = file.bytes + block.data;
    std::uint64_t start = block.data;
    if (file.major >= 4) {
      const std::uint32_t chunk = u32(p);
      // The chunk holds its own 4-byte length and the 12 bytes of fields read below, so a smaller
      // one cannot be right.
      if (chunk < 16) return false;
      start += chunk;
    } else {
      start += block.initial_length;
    }
    const std::uint32_t compressed = u32(p + skip);
    const std::uint16_t bitmap_type = u16(p + skip + 8), channel_type = u16(p + skip + 10);
    // A channel's bytes lie inside its own block, so no two channels decode
    // the same data.
    if (start > block.end() || compressed > block.end() - start || !fits(file, start, compressed)) return false;
    const bool wanted = mask_mode ? bitmap_type == kUserMaskBitmap
                                  : bitmap_type == kImageBitmap || bitmap_type == kTransparencyBitmap ||
                                        bitmap_type == kCompositeBitmap || bitmap_type == kCompositeTransparencyBitmap;
    // Other bitmap types, such as a user mask in a raster layer, are stepped over. An empty
    // channel leaves its buffer empty for the caller to notice.
    if (wanted && compressed != 0) {
      std::vector<std::uint8_t>* target = nullptr;
      if (mask_mode) {
        target = &record->mask;
      } else if (bitmap_type == kTransparencyBitmap || bitmap_type == kCompositeTransparencyBitmap) {
        target = &record->transparency;
      } else {
        // Channel types 1, 2 and 3 go to buffers 0, 1 and 2, and type 0 to buffer 0. A type beyond
        // the buffers of this depth fails, and a repeated channel replaces the earlier one.
        const std::uint32_t index = channel_type == 0 ? 0 : channel_type - 1u;
        if (index >= record->colour.size()) return false;
        target = &record->colour[index];
      }
      // The pixels are taken from the import's allowance before anything
      // is allocated, and must be plausible for the bytes that carry them:
      // no more than the compression makes of them at best.
      if (expected_packed / most_expansion(file.compression) > compressed) return false;
      std::string why;
      if (!reserve_import_pixels(width, height, 1, compressed, &why)) {
        set_psp_error(error, why);
        return false;
      }
      std::vector<std::uint8_t> packed;
      if (!allocate(&packed, expected_packed)) {
        set_psp_error(error, "plane allocation failed");
        return false;
      }
      if (!decompress_channel(file.bytes + start, compressed, file.compression, packed.data(), expected_packed)) {
        return false;
      }
      // Spreads the packed samples to one byte per pixel. At the other depths the decompressed
      // bytes have that form already and are moved as they are.
      if (file.depth == 1 || file.depth == 4) {
        if (!allocate(target, unpacked)) {
          set_psp_error(error, "plane allocation failed");
          return false;
        }
        const std::uint64_t row_bytes = expected_packed / std::uint64_t(height);
        const int per_byte = 8 / file.depth;
        const std::uint8_t mask = static_cast<std::uint8_t>((1u << file.depth) - 1);
        for (std::int64_t y = 0; y < height; ++y) {
          const std::uint8_t* in = packed.data() + std::uint64_t(y) * row_bytes;
          std::uint8_t* out = target->data() + std::uint64_t(y) * std::uint64_t(width);
          for (std::int64_t x = 0; x < width; ++x) {
            // The leftmost pixel sits in the highest bits: at 4 bits the byte 0xA3 gives 10 with
            // shift 4, then 3 with shift 0.
            const int shift = 8 - file.depth * (1 + static_cast<int>(x % per_byte));
            out[x] = static_cast<std::uint8_t>((in[x / per_byte] >> shift) & mask);
          }
        }
      } else {
        *target = std::move(packed);
      }
    }
    cursor = block.end();
  }
  return true;
}

std::unique_ptr<DivuzDocument> decode_psp(const std::uint8_t* bytes, std::uint64_t length, std::string* error,
                                          CompositeRange* composite) {
  // Cleared before any check, so a failed call does not leave a range from an earlier file.
  if (composite) *composite = {};
  if (!is_psp(bytes, length)) {
    set_psp_error(error, "bad signature (not a Paint Shop Pro image)");
    return nullptr;
  }
  PspRead read;
  read.file.bytes = bytes;
  read.file.length = length;
  read.file.major = u16(bytes + 32);
  read.composite = composite;
  const std::uint16_t minor = u16(bytes + 34);
  if (read.file.major < 3) {
    set_psp_error(error, "unsupported file format version " + std::to_string(read.file.major) + "." +
                             std::to_string(minor) + " (3.0 is the oldest documented one)");
    return nullptr;
  }
  std::string failure;
  bool have_attributes = false;
  PspBlock block;
  std::uint64_t position = kHeaderLength;
  // A missing marker or a block of length 0 ends the walk without an error; what was read up to
  // there is used.
  while (read_block_header(read.file, position, length, &block) && block.total_length != 0) {
    // The readers called below rely on this check: it puts the end of the block they get inside
    // the file.
    if (block.end() > length) {
      set_psp_error(error, "block " + std::to_string(block.id) + " runs past the end of the file");
      return nullptr;
    }
    if (!have_attributes && block.id != kImageAttributesBlock) {
      set_psp_error(error, "the General Image Attributes block is missing");
      return nullptr;
    }
    switch (block.id) {
      case kImageAttributesBlock:
        // Only the first attributes block counts. A later one is ignored, so depth and canvas
        // cannot change once layers have been read.
        if (!have_attributes && !read_attributes(read, block, &failure)) break;
        have_attributes = true;
        break;
      case kColourBlock:
        read_palette(read, block, &failure);
        break;
      case kCompositeBankBlock:
        if (read.records.empty()) read_composite_bank(read, block);
        break;
      case kLayerBankBlock:
        read_layer_bank(read, block, &failure);
        break;
      default:
        break;
    }
    // The readers' return values are not used here; the failure string alone decides. It carries
    // the PSP prefix already, hence set_error and not set_psp_error.
    if (!failure.empty()) {
      set_error(error, failure);
      return nullptr;
    }
    position = block.end();
  }
  if (!have_attributes) {
    set_psp_error(error, "no General Image Attributes block");
    return nullptr;
  }
  if (read.records.empty()) {
    // The decode fails here, yet the range in `composite` stays filled, so the caller can still
    // find the JPEG stream.
    if (composite && composite->length != 0) {
      set_psp_error(error, "the composite image is JPEG-compressed");
    } else {
      set_psp_error(error, "no raster layer could be read" + (read.note.empty() ? "" : " (skipped " + read.note + ")"));
    }
    return nullptr;
  }
  return build_document(read, error);
}

}  // namespace photodoc
