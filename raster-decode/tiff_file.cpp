/*
 * Lets libtiff read a TIFF held in memory and hands out its first directory, the values of some
 * tags and its decoded strips or tiles. Callbacks over a byte span stand in for file access, and a
 * failure becomes one sentence that says the data is either cut short or damaged. Opening fills
 * the directory record. A check then works out the block layout and compares each block's place
 * and decoded size with the stored bytes. Decoding runs that check first if it has not passed yet,
 * then goes through the blocks on one handle or in bands on pool threads, each band with its own
 * handle.
 */
#include "raster-decode/tiff_file.h"

#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <limits>
#include <mutex>

#include "platform/byte_order.h"
#include "platform/page_buffer.h"
#include "platform/set_error.h"
#include "platform/worker_pool.h"
#include "raster-decode/decode_sentences.h"

namespace photodoc {

namespace {

// One handle's view of the data: libtiff keeps a position per handle.
struct Memory {
  // Borrowed, not owned: libtiff reads straight from these bytes for as long as the handle is
  // open.
  std::span<const std::uint8_t> data;
  toff_t pos = 0;
  // The first message libtiff reported through this handle; later ones are dropped.
  std::string error;
};

tmsize_t on_read(thandle_t h, void* buf, tmsize_t n) {
  auto* m = static_cast<Memory*>(h);
  // At or past the end this reads nothing. The test also keeps the subtraction below from
  // wrapping, since a seek may have left the position beyond the data.
  if (n < 0 || m->pos >= m->data.size()) return 0;
  const std::size_t take = std::min<std::size_t>(static_cast<std::size_t>(n), m->data.size() - m->pos);
  std::memcpy(buf, m->data.data() + m->pos, take);
  m->pos += take;
  return static_cast<tmsize_t>(take);
}
tmsize_t on_write(thandle_t, void*, tmsize_t) { return 0; }
// Moves the position without checking it against the size; a place past the end only shows when
// `on_read` returns 0 there.
toff_t on_seek(thandle_t h, toff_t off, int whence) {
  auto* m = static_cast<Memory*>(h);
  const toff_t base = whence == SEEK_CUR ? m->pos : whence == SEEK_END ? m->data.size() : 0;
  // The offset type is unsigned, so a step back arrives as a huge value and the sum wraps to the
  // right place: from 100, an offset of 2^64 - 4 gives 96.
  m->pos = base + off;
  return m->pos;
}
// The bytes belong to the caller, so closing a handle releases nothing of them.
int on_close(thandle_t) { return 0; }
toff_t on_size(thandle_t h) { return static_cast<Memory*>(h)->data.size(); }
// Gives libtiff the span itself as its mapping, so no copy is made. The cast only satisfies the
// callback's signature; the handle is opened for reading.
int on_map(thandle_t h, void** base, toff_t* size) {
  auto* m = static_cast<Memory*>(h);
  *base = const_cast<std::uint8_t*>(m->data.data());
  *size = m->data.size();
  return 1;
}
void on_unmap(thandle_t, void*, toff_t) {}

// Keeps the first message of a handle, cut to 255 characters, because later ones tend to be
// consequences of it. A non-zero result tells libtiff the message is dealt with, so its global
// handler is not called as well.
int on_error(TIFF*, void* user, const char*, const char* fmt, va_list ap) {
  auto* m = static_cast<Memory*>(user);
  if (m->error.empty()) {
    char text[256];
    std::vsnprintf(text, sizeof text, fmt, ap);
    m->error = text;
  }
  return 1;
}
// Swallows warnings: they neither reach libtiff's global handler nor count as the error of the
// handle.
int on_warning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

struct TiffCloser {
  void operator()(TIFF* t) const { TIFFClose(t); }
};
using TiffHandle = std::unique_ptr<TIFF, TiffCloser>;

// A handle at the first directory; JPEG-compressed YCbCr decodes to RGB when asked.
TiffHandle open_handle(Memory* memory, bool jpeg_rgb) {
  // Options belong to a single handle, so the handlers and limits set here leave libtiff's global
  // state and other threads alone.
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  if (!options) return nullptr;
  TIFFOpenOptionsSetErrorHandlerExtR(options, on_error, memory);
  TIFFOpenOptionsSetWarningHandlerExtR(options, on_warning, memory);
  // No single allocation by libtiff may exceed 1 GiB, so a directory with absurd counts fails
  // instead of exhausting memory.
  TIFFOpenOptionsSetMaxSingleMemAlloc(options, tmsize_t(1) << 30);
  // `memory` is passed as the client handle and must stay at the same address until the handle is
  // closed. "M" lets libtiff use the pointer from `on_map` instead of copying through `on_read`.
  TIFF* tif = TIFFClientOpenExt("tiff", "rM", memory, on_read, on_write, on_seek, on_close, on_size, on_map,
                                on_unmap, options);
  // libtiff has copied the settings by now, so the options can go whether or not the open
  // succeeded.
  TIFFOpenOptionsFree(options);
  TiffHandle handle(tif);
  // The owning handle already exists here, so returning null closes the file too.
  if (handle && jpeg_rgb && !TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB)) return nullptr;
  return handle;
}

// Bytes of one value of a TIFF field type; 0 for unknown types.
std::uint64_t field_type_size(std::uint16_t type) {
  // Indexed by the type number in a directory entry: type 3 (SHORT) takes 2 bytes, type 5
  // (RATIONAL) 8. The entries are single bytes, so `sizeof` is also their count.
  static constexpr std::uint8_t kSizes[] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8, 4, 0, 0, 8, 8, 8};
  return type < sizeof kSizes ? kSizes[type] : 0;
}

// Whether the first directory, or a value it points at, lies past the end.
bool first_directory_runs_past_end(std::span<const std::uint8_t> d) {
  // Reads the header and entries by hand, because this is needed when libtiff gave no handle to
  // ask. Classic files have an 8-byte header, BigTIFF files 16.
  if (d.size() < 8) return true;
  const bool little = d[0] == 'I';
  const bool big = platform::load_u16(d.data() + 2, little) == 43;
  if (big && d.size() < 16) return true;
  const std::uint64_t first =
      big ? platform::load_uint(d.data() + 8, 8, little) : platform::load_u32(d.data() + 4, little);
  // Classic and BigTIFF directories differ only in these widths: the entry count, one entry, and
  // the value field inside an entry.
  const std::uint64_t count_size = big ? 8 : 2, entry_size = big ? 20 : 12, inline_size = big ? 8 : 4;
  // The offset is compared first so that the subtraction cannot wrap.
  if (first >= d.size() || d.size() - first < count_size) return true;
  const std::uint64_t count = platform::load_uint(d.data() + first, static_cast<int>(count_size), little);
  // Divides rather than multiplies, so a huge count cannot overflow. Once this passes, each entry
  // read in the loop lies within the data.
  if (count > (d.size() - first - count_size) / entry_size) return true;
  for (std::uint64_t i = 0; i < count; ++i) {
    const std::uint8_t* entry = d.data() + first + count_size + i * entry_size;
    const std::uint64_t type_size = field_type_size(platform::load_u16(entry + 2, little));
    const std::uint64_t values = platform::load_uint(entry + 4, static_cast<int>(inline_size), little);
    // An unknown type, or a size that would overflow, says nothing about where the data ends, so
    // the entry is passed over.
    if (type_size == 0 || values > std::numeric_limits<std::uint64_t>::max() / type_size) continue;
    // Values that fit are stored in the entry itself. In a classic file two SHORTs take 4 bytes
    // and stay inline, while one RATIONAL takes 8 and is stored elsewhere, at the offset read
    // next.
    if (values * type_size <= inline_size) continue;
    const std::uint64_t at = platform::load_uint(entry + 4 + inline_size, static_cast<int>(inline_size), little);
    if (at > d.size() || values * type_size > d.size() - at) return true;
  }
  return false;
}

// The most bytes a block of a codec can decode to per stored byte. A
// CCITT row costs at least one bit, so there the bound is rows, not bytes.
std::uint64_t decoded_bytes_allowed(std::uint16_t compression, std::uint64_t stored, std::uint64_t row_bytes) {
  // Also the answer for any compression the switch does not name.
  std::uint64_t ratio = 65536;  // codecs whose best ratio is not bounded closely
  switch (compression) {
    case COMPRESSION_NONE: ratio = 1; break;
    // Two PackBits bytes repeat one byte at most 128 times, hence 64 to one.
    case COMPRESSION_PACKBITS: ratio = 64; break;
    case COMPRESSION_LZW: ratio = 4096; break;
    case COMPRESSION_ADOBE_DEFLATE:
    case COMPRESSION_DEFLATE: ratio = 1032; break;
    case COMPRESSION_JPEG:
    case COMPRESSION_OJPEG: ratio = 4096; break;
    case COMPRESSION_CCITTRLE:
    case COMPRESSION_CCITTFAX3:
    case COMPRESSION_CCITTFAX4:
    // A stored byte holds 8 bits and so at most 8 rows. With rows of 216 bytes, 10 stored bytes
    // may stand for 80 rows, or 17280 bytes.
    case COMPRESSION_CCITTRLEW: ratio = 8 * std::max<std::uint64_t>(row_bytes, 1); break;
    default: break;
  }
  // Stops at the largest value instead of wrapping, since a wrapped product would refuse valid
  // blocks.
  return stored > std::numeric_limits<std::uint64_t>::max() / ratio ? std::numeric_limits<std::uint64_t>::max()
                                                                     : stored * ratio;
}

std::string text(std::uint64_t v) { return std::to_string(v); }

// The values of a tag libtiff keeps with their count, as `count` values of
// `width` bytes each; false when the directory does not hold it.
bool counted_values(TIFF* tif, std::uint32_t tag, std::uint64_t* bytes, const void** values) {
  // Only tags whose getter passes a count are handled. For others the argument list of
  // `TIFFGetField` is different, and the calls below would write through the wrong pointers.
  const TIFFField* field = TIFFFindField(tif, tag, TIFF_ANY);
  if (!field || !TIFFFieldPassCount(field)) return false;
  std::uint32_t count = 0;
  void* data = nullptr;
  // The getter writes the count through a variadic pointer, so the variable must have exactly the
  // width the field uses: 32 bits for `TIFF_VARIABLE2`, 16 bits otherwise.
  if (TIFFFieldReadCount(field) == TIFF_VARIABLE2) {
    if (!TIFFGetField(tif, tag, &count, &data)) return false;
  } else {
    std::uint16_t short_count = 0;
    if (!TIFFGetField(tif, tag, &short_count, &data)) return false;
    count = short_count;
  }
  *bytes = data ? std::uint64_t{count} * static_cast<std::uint64_t>(TIFFDataWidth(TIFFFieldDataType(field))) : 0;
  *values = data;
  return true;
}

// Bytes of every value libtiff keeps outside its fixed directory record:
// what each further handle on the data copies again.
std::uint64_t custom_tag_bytes(TIFF* tif) {
  std::uint64_t total = 0;
  for (int i = 0, n = TIFFGetTagListCount(tif); i < n; ++i) {
    std::uint64_t bytes = 0;
    const void* values = nullptr;
    // Tags without a passed count add nothing to the sum.
    if (counted_values(tif, TIFFGetTagListEntry(tif, i), &bytes, &values)) total += bytes;
  }
  return total;
}

// Further handles decode in parallel only while the tags they copy again are small.
constexpr std::uint64_t kParallelTagBytes = std::uint64_t(4) << 20;

}  // namespace

// Everything behind a `TiffFile`. It lives on the heap and is not moved, because the libtiff
// handle keeps a pointer to `memory`.
struct TiffFile::State {
  Memory memory;
  // Declared after `memory` so that it is destroyed first: closing the handle may still call back
  // into `memory`.
  TiffHandle tif;
  TiffDirectory dir;
  // Set when the first handle decodes YCbCr to RGB; further handles must be opened the same way,
  // or their blocks would not match `dir.photometric`.
  bool jpeg_rgb = false;
  // Set once `check_blocks` has passed. The layout below is complete only from then on, and
  // `place` depends on it.
  bool checked = false;
  std::uint64_t tag_bytes = 0;
  // Block layout.
  std::uint32_t blocks = 0;
  std::uint32_t block_width = 0;   // tile width, or the image width
  std::uint32_t block_height = 0;  // tile length, or rows per strip
  // `place` divides by this, so it must not be zero.
  std::uint32_t blocks_per_plane = 0;
  // Stays 1 for strips, which puts their left edge at column 0.
  std::uint32_t across = 1;  // tiles across
  std::uint64_t row_bytes = 0;

  // Tells cut-short data from damaged data. Without a handle the directory is parsed by hand; with
  // one, the places of its strips or tiles are compared with the data size.
  bool past_end(TIFF* handle, const Memory& m) const {
    if (!handle) return first_directory_runs_past_end(m.data);
    const std::uint32_t count = TIFFIsTiled(handle) ? TIFFNumberOfTiles(handle) : TIFFNumberOfStrips(handle);
    const auto past = [&](std::uint32_t i) {
      int failed = 0;
      const std::uint64_t offset = TIFFGetStrileOffsetWithErr(handle, i, &failed);
      const std::uint64_t length = TIFFGetStrileByteCountWithErr(handle, i, &failed);
      // An entry whose place cannot be read does not count as past the end, so such a file is
      // reported as damaged.
      return !failed && (offset > m.data.size() || length > m.data.size() - offset);
    };
    // A crafted directory may name billions; the last one is always looked at.
    for (std::uint32_t i = 0; i < std::min<std::uint32_t>(count, 1u << 20); ++i) {
      if (past(i)) return true;
    }
    return count > 0 && past(count - 1);
  }

  // Data that ends early wins over libtiff's message, which would only describe a consequence of
  // it.
  std::string sentence(TIFF* handle, const Memory& m) const {
    return past_end(handle, m) ? cut_short_sentence("TIFF") : damaged_sentence("TIFF", m.error);
  }

  // Where block `i` lies and how many bytes it decodes to.
  TiffBlock place(std::uint32_t i, std::uint64_t* decoded) const {
    TiffBlock b;
    // Planar files list all blocks of one plane before the next. With 12 blocks per plane, block
    // 19 is block 7 of plane 1.
    b.plane = i / blocks_per_plane;
    const std::uint32_t k = i % blocks_per_plane;
    // Blocks run left to right, then down. In an image 1000 wide and 600 high with tiles of 256,
    // four across, block 7 has its top at 256 and its left at 768, and covers 232 columns.
    b.top = (k / across) * block_height;
    b.left = (k % across) * block_width;
    // Clips blocks at the right and bottom edges to the image. The decoded size still counts a
    // tile at full height, because libtiff writes whole tiles, while a last strip holds only its
    // remaining rows.
    b.rows = std::min(block_height, dir.height - b.top);
    b.cols = std::min(block_width, dir.width - b.left);
    b.row_bytes = static_cast<std::size_t>(row_bytes);
    *decoded = dir.tiled ? row_bytes * block_height : row_bytes * b.rows;
    return b;
  }
};

TiffFile::TiffFile(std::unique_ptr<State> state) : state_(std::move(state)) {}
// Defined here because destroying the pointer needs the complete `State`, which the header only
// declares.
TiffFile::~TiffFile() = default;

const TiffDirectory& TiffFile::directory() const { return state_->dir; }
tiff* TiffFile::handle() const { return state_->tif.get(); }

// Each failure returns null and closes the handle with `State`. Block places are not looked at
// here; that is left to `check_blocks`.
std::unique_ptr<TiffFile> TiffFile::open(std::span<const std::uint8_t> data, std::string* error) {
  auto s = std::make_unique<State>();
  s->memory.data = data;
  s->tif = open_handle(&s->memory, false);
  TIFF* t = s->tif.get();
  if (!t) {
    platform::set_error(error, s->sentence(nullptr, s->memory));
    return nullptr;
  }
  TiffDirectory& d = s->dir;
  // The later layout arithmetic subtracts 1 from both sides and divides by values derived from
  // them, so zero must be ruled out here.
  if (!TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &d.width) || !TIFFGetField(t, TIFFTAG_IMAGELENGTH, &d.height) ||
      d.width == 0 || d.height == 0) {
    platform::set_error(error, "The TIFF file has no image size.");
    return nullptr;
  }
  TIFFGetFieldDefaulted(t, TIFFTAG_SAMPLESPERPIXEL, &d.samples_per_pixel);
  if (d.samples_per_pixel < 1 || d.samples_per_pixel > kMaxTiffSamplesPerPixel) {
    platform::set_error(error, "The TIFF file declares " + text(d.samples_per_pixel) +
                                   " samples per pixel; Korvi reads at most " + text(kMaxTiffSamplesPerPixel) + ".");
    return nullptr;
  }
  TIFFGetFieldDefaulted(t, TIFFTAG_BITSPERSAMPLE, &d.bits_per_sample);
  TIFFGetFieldDefaulted(t, TIFFTAG_SAMPLEFORMAT, &d.sample_format);
  TIFFGetFieldDefaulted(t, TIFFTAG_PLANARCONFIG, &d.planar);
  TIFFGetFieldDefaulted(t, TIFFTAG_COMPRESSION, &d.compression);
  TIFFGetFieldDefaulted(t, TIFFTAG_INKSET, &d.inkset);
  TIFFGetFieldDefaulted(t, TIFFTAG_ORIENTATION, &d.orientation);
  // A value outside the eight defined orientations counts as upright.
  if (d.orientation < 1 || d.orientation > 8) d.orientation = 1;
  // Photometric has no default in libtiff; 0xFFFF marks it as not recorded.
  if (!TIFFGetField(t, TIFFTAG_PHOTOMETRIC, &d.photometric)) d.photometric = 0xFFFF;
  std::uint16_t extra_count = 0;
  std::uint16_t* extra = nullptr;
  if (TIFFGetField(t, TIFFTAG_EXTRASAMPLES, &extra_count, &extra) && extra) {
    // Copied, because the array belongs to libtiff.
    d.extra_samples.assign(extra, extra + extra_count);
  }
  std::uint16_t unit = RESUNIT_INCH;
  TIFFGetFieldDefaulted(t, TIFFTAG_RESOLUTIONUNIT, &unit);
  // Converts to dots per inch: 100 per centimetre become 254. Without a real unit the scale is 0,
  // which leaves the result at 0.
  const double scale = unit == RESUNIT_INCH ? 1.0 : unit == RESUNIT_CENTIMETER ? 2.54 : 0.0;
  float xres = 0, yres = 0;
  if (TIFFGetField(t, TIFFTAG_XRESOLUTION, &xres) && xres > 0) d.x_dpi = xres * scale;
  if (TIFFGetField(t, TIFFTAG_YRESOLUTION, &yres) && yres > 0) d.y_dpi = yres * scale;
  d.tiled = TIFFIsTiled(t) != 0;
  d.big_endian = TIFFIsBigEndian(t) != 0;
  d.big_tiff = TIFFIsBigTIFF(t) != 0;
  d.more_directories = TIFFLastDirectory(t) == 0;
  // JPEG-compressed YCbCr is turned into RGB by the codec itself.
  if (d.compression == COMPRESSION_JPEG && d.photometric == PHOTOMETRIC_YCBCR && d.bits_per_sample == 8 &&
      d.samples_per_pixel == 3 && d.planar == PLANARCONFIG_CONTIG &&
      TIFFSetField(t, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB)) {
    // Reached only when the codec accepted the setting, so the photometric value below matches the
    // samples that will arrive.
    s->jpeg_rgb = true;
    d.photometric = PHOTOMETRIC_RGB;
  }
  s->tag_bytes = custom_tag_bytes(t);
  return std::unique_ptr<TiffFile>(new TiffFile(std::move(s)));
}

// Copies the values, so they outlive the handle. A tag that is present but empty gives true and an
// empty vector.
bool TiffFile::tag_bytes(std::uint32_t tag, std::vector<std::uint8_t>* out) const {
  std::uint64_t bytes = 0;
  const void* values = nullptr;
  if (!counted_values(state_->tif.get(), tag, &bytes, &values)) return false;
  const auto* p = static_cast<const std::uint8_t*>(values);
  out->assign(p, p + bytes);
  return true;
}

// Meant for ASCII tags only: the getter is given room for a single string pointer, which does not
// fit the arguments of other kinds of tag.
std::string TiffFile::text_tag(std::uint32_t tag) const {
  const char* value = nullptr;
  if (!TIFFGetField(state_->tif.get(), tag, &value) || !value) return {};
  return value;
}

bool TiffFile::color_map(std::vector<std::uint16_t>* red, std::vector<std::uint16_t>* green,
                         std::vector<std::uint16_t>* blue) const {
  const TiffDirectory& d = state_->dir;
  std::uint16_t *r = nullptr, *g = nullptr, *b = nullptr;
  // Depth is tested first, which also limits the shift below: 8 bits give 256 entries per table,
  // 16 bits give 65536.
  if (d.bits_per_sample > 16 || !TIFFGetField(state_->tif.get(), TIFFTAG_COLORMAP, &r, &g, &b) || !r || !g || !b) {
    return false;
  }
  const std::size_t count = std::size_t(1) << d.bits_per_sample;
  red->assign(r, r + count);
  green->assign(g, g + count);
  blue->assign(b, b + count);
  return true;
}

bool TiffFile::check_blocks(std::string* error) {
  State& s = *state_;
  TIFF* t = s.tif.get();
  const TiffDirectory& d = s.dir;
  // Separate planes store a full set of blocks for each sample.
  const std::uint32_t planes = d.planar == PLANARCONFIG_SEPARATE ? d.samples_per_pixel : 1;
  const auto refuse = [&](const std::string& why) {
    return platform::refuse(error, damaged_sentence("TIFF", why));
  };
  if (d.tiled) {
    std::uint32_t tw = 0, th = 0;
    TIFFGetField(t, TIFFTAG_TILEWIDTH, &tw);
    TIFFGetField(t, TIFFTAG_TILELENGTH, &th);
    if (tw == 0 || th == 0) return refuse("a tile has no size");
    s.block_width = tw;
    s.block_height = th;
    // Rounds up without adding to the width first, which could overflow: 1000 columns in tiles of
    // 256 give 999 / 256 + 1 = 4.
    s.across = (d.width - 1) / tw + 1;
    const std::uint64_t per_plane = std::uint64_t{s.across} * ((d.height - 1) / th + 1);
    // Ensures that the tile count over all planes fits 32 bits when it is multiplied out below.
    if (per_plane > std::numeric_limits<std::uint32_t>::max() / planes) return refuse("it declares too many tiles");
    s.blocks_per_plane = static_cast<std::uint32_t>(per_plane);
    s.row_bytes = TIFFTileRowSize64(t);
  } else {
    std::uint32_t rows_per_strip = d.height;
    TIFFGetFieldDefaulted(t, TIFFTAG_ROWSPERSTRIP, &rows_per_strip);
    s.block_width = d.width;
    // A file without this tag gets the largest 32-bit value, meaning one strip for the whole
    // image; clamping makes that the image height. Zero becomes 1 so that the division below is
    // valid.
    s.block_height = std::clamp<std::uint32_t>(rows_per_strip, 1, d.height);
    s.across = 1;
    s.blocks_per_plane = (d.height - 1) / s.block_height + 1;
    s.row_bytes = TIFFScanlineSize64(t);
  }
  // libtiff reports a row size it cannot compute as 0.
  if (s.row_bytes == 0) return platform::refuse(error, s.sentence(t, s.memory));
  s.blocks = s.blocks_per_plane * planes;
  const std::uint32_t stored_blocks = d.tiled ? TIFFNumberOfTiles(t) : TIFFNumberOfStrips(t);
  if (stored_blocks < s.blocks) return refuse("it lists fewer strips or tiles than the image needs");
  const char* kind = d.tiled ? "tile " : "strip ";
  for (std::uint32_t i = 0; i < s.blocks; ++i) {
    int failed = 0;
    const std::uint64_t offset = TIFFGetStrileOffsetWithErr(t, i, &failed);
    const std::uint64_t stored = TIFFGetStrileByteCountWithErr(t, i, &failed);
    if (failed) return refuse(std::string("the place of ") + kind + text(i) + " cannot be read");
    // The offset is compared first so that the subtraction cannot wrap.
    if (offset > s.memory.data.size() || stored > s.memory.data.size() - offset) {
      return platform::refuse(error, cut_short_sentence("TIFF"));
    }
    std::uint64_t decoded = 0;
    s.place(i, &decoded);
    // An uncompressed strip of 100 rows of 300 bytes needs 30000 stored bytes; in Deflate, 100
    // stored bytes may declare at most 103200. Refusing here comes before any buffer of the
    // declared size is reserved.
    if (decoded > decoded_bytes_allowed(d.compression, stored, s.row_bytes)) {
      return refuse(kind + text(i) + " declares " + text(decoded) + " bytes of samples in " + text(stored) +
                    " bytes of data");
    }
  }
  s.checked = true;
  return true;
}

namespace {

// The stored bytes of blocks decoded one after another, named a run at a
// time: blocks lie one after another in most files, and a page shared by two
// blocks of one run goes back with them.
struct StoredRun {
  static constexpr std::uint64_t kLongest = std::uint64_t{1} << 21;
  const std::function<void(std::uint64_t, std::uint64_t)>& done;
  std::uint64_t start = 0, end = 0;

  void add(std::uint64_t offset, std::uint64_t length) {
    // The length is tested before the new block joins, so a run may pass `kLongest` by up to one
    // block.
    if (offset != end || end - start >= kLongest) flush(), start = offset;
    end = offset + length;
  }
  void flush() {
    // An empty run reports nothing, so an unset callback is never called when no block was added.
    if (end > start) done(start, end - start);
    start = end;
  }
};

}  // namespace

// Each block is decoded into a scratch buffer that the next one reuses, so `block` must use or
// copy `data` before it returns. Both callbacks may be called from several threads at once.
bool TiffFile::read_blocks(const std::function<void(const TiffBlock&)>& block, std::string* error,
                           const std::function<void(std::uint64_t, std::uint64_t)>& stored_done) {
  State& s = *state_;
  if (!s.checked && !check_blocks(error)) return false;
  std::mutex failure_lock;
  // The largest value means that nothing has failed.
  std::uint32_t failed_block = std::numeric_limits<std::uint32_t>::max();
  std::string failure;
  const auto fail = [&](std::uint32_t i, std::string sentence) {
    std::lock_guard<std::mutex> lock(failure_lock);
    // The lowest failing block wins, whichever thread reports first.
    if (i < failed_block) {
      failed_block = i;
      failure = std::move(sentence);
    }
  };
  const auto failed_before = [&](std::uint32_t i) {
    std::lock_guard<std::mutex> lock(failure_lock);
    return failed_block < i;
  };
  // Decodes blocks [first, last) through `handle`; stops at its first failure.
  const auto run = [&](TIFF* handle, const Memory& memory, std::uint32_t first, std::uint32_t last) {
    // A block of the band's own pages: strips of megabytes from the heap
    // would stay resident in each pool thread's arena after the decode.
    platform::PageBuffer scratch;
    StoredRun done{stored_done};
    for (std::uint32_t i = first; i < last; ++i) {
      // Only a failure at an earlier block stops a band. If block 40 has failed, a band at block
      // 10 goes on, since a failure at 12 would have to be reported instead.
      if (failed_before(i)) return;
      std::uint64_t decoded = 0;
      TiffBlock b = s.place(i, &decoded);
      std::uint8_t* into = scratch.reserve(static_cast<std::size_t>(decoded));
      if (into == nullptr) {
        fail(i, "There is not enough memory to decode the TIFF file.");
        return;
      }
      const tmsize_t size = static_cast<tmsize_t>(decoded);
      const tmsize_t got = s.dir.tiled ? TIFFReadEncodedTile(handle, i, into, size)
                                       : TIFFReadEncodedStrip(handle, i, into, size);
      if (got < 0) {
        fail(i, damaged_sentence("TIFF", memory.error));
        return;
      }
      b.data = into;
      block(b);
      if (stored_done) {
        int failed = 0;
        const std::uint64_t offset = TIFFGetStrileOffsetWithErr(handle, i, &failed);
        const std::uint64_t stored = TIFFGetStrileByteCountWithErr(handle, i, &failed);
        // Named only after `block` has returned, since the receiver may give up the pages that
        // hold these bytes.
        if (!failed) done.add(offset, stored);
      }
    }
    done.flush();
  };
  const int count = static_cast<int>(std::min<std::uint32_t>(s.blocks, std::numeric_limits<int>::max()));
  // Stays on the first handle when there is nothing to share out, or when each new handle would
  // copy large tags again.
  if (count < 2 || s.tag_bytes > kParallelTagBytes || platform::worker_count() < 2) {
    run(s.tif.get(), s.memory, 0, static_cast<std::uint32_t>(count));
  } else {
    // libtiff decodes one block at a time per handle: each band opens its own.
    platform::parallel_for(0, count, [&](int first, int last) {
      // Position and error text belong to a handle, so sharing `s.memory` between threads would
      // mix them up; only the bytes are shared.
      Memory memory;
      memory.data = s.memory.data;
      TiffHandle handle = open_handle(&memory, s.jpeg_rgb);
      if (!handle) {
        // A band that cannot open its handle fails at its first block, so it takes its place in
        // the order of failures.
        fail(static_cast<std::uint32_t>(first), damaged_sentence("TIFF", memory.error));
        return;
      }
      run(handle.get(), memory, static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(last));
    });
  }
  if (failed_block != std::numeric_limits<std::uint32_t>::max()) return platform::refuse(error, failure);
  return true;
}

std::string TiffFile::failure_sentence() const { return state_->sentence(state_->tif.get(), state_->memory); }

}  // namespace photodoc
