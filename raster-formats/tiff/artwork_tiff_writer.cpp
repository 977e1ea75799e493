/*
 * Builds TIFF files as byte vectors in memory, along two separate paths. The layered path lays out
 * its file by hand at offsets computed beforehand: header, shared values, composited pixels, layer
 * block, then a directory pointing back at them. The page path gives libtiff callbacks over one
 * growing buffer, asks a source for one image at a time, and closes the TIFF before judging the
 * result. On failure either path returns nothing and sets an error sentence, so a partly written
 * file does not reach the caller.
 */
#include "raster-formats/tiff/artwork_tiff_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstddef>
#include <cstring>
#include <limits>
#include <string_view>
#include <utility>

#include "platform/set_error.h"

#include <tiffio.h>

namespace phototiff {

namespace {

// Maps 0..1 to a byte with halves rounded up: 0.5 gives 127.5, then 128. The clamp precedes the
// cast because an out-of-range double has no defined conversion to a byte.
std::uint8_t to_byte(double value) {
  return static_cast<std::uint8_t>(std::clamp(std::round(value * 255), 0.0, 255.0));
}

// A growing file in memory that libtiff may read back: chaining a page to
// the one before rereads that page's directory.
struct MemoryFile {
  std::vector<std::uint8_t> bytes;
  // May lie past the end of bytes after a seek; only a write grows the buffer.
  std::uint64_t position = 0;
  std::string error;
};

MemoryFile& file_of(thandle_t h) { return *static_cast<MemoryFile*>(h); }

tmsize_t memory_read(thandle_t h, void* data, tmsize_t size) {
  MemoryFile& f = file_of(h);
  if (size <= 0 || f.position >= f.bytes.size()) return 0;
  const std::uint64_t n = std::min<std::uint64_t>(static_cast<std::uint64_t>(size), f.bytes.size() - f.position);
  std::memcpy(data, f.bytes.data() + f.position, n);
  f.position += n;
  return static_cast<tmsize_t>(n);
}

// Refuses to grow the file past what 32-bit offsets reach. When the write starts beyond the end,
// resize fills the gap with zero bytes.
tmsize_t memory_write(thandle_t h, void* data, tmsize_t size) {
  MemoryFile& f = file_of(h);
  if (size < 0) return -1;
  const std::uint64_t end = f.position + static_cast<std::uint64_t>(size);
  if (end > std::numeric_limits<std::uint32_t>::max()) return -1;
  if (end > f.bytes.size()) f.bytes.resize(end);
  std::memcpy(f.bytes.data() + f.position, data, static_cast<std::size_t>(size));
  f.position = end;
  return size;
}

toff_t memory_seek(thandle_t h, toff_t offset, int whence) {
  MemoryFile& f = file_of(h);
  std::uint64_t base = 0;
  if (whence == SEEK_CUR) base = f.position;
  if (whence == SEEK_END) base = f.bytes.size();
  f.position = base + offset;
  return f.position;
}

// The bytes belong to the caller's MemoryFile and must survive TIFFClose, so closing releases
// nothing.
int memory_close(thandle_t) { return 0; }
toff_t memory_size(thandle_t h) { return file_of(h).bytes.size(); }
// Zero tells libtiff that mapping is unavailable, which sends its reads through memory_read.
int memory_map(thandle_t, void**, toff_t*) { return 0; }
void memory_unmap(thandle_t, void*, toff_t) {}

int memory_error(TIFF*, void* user, const char*, const char* format, va_list ap) {
  MemoryFile& f = *static_cast<MemoryFile*>(user);
  // Keeps the first message and drops later ones; text over 255 characters is cut.
  if (f.error.empty()) {
    char text[256];
    std::vsnprintf(text, sizeof text, format, ap);
    f.error = text;
  }
  // Nonzero marks the message as handled, so libtiff does not pass it to its global handler.
  return 1;
}
int memory_warning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// One 12-byte directory entry. The value field holds the data itself when that fits in four bytes,
// otherwise its offset in the file.
struct Entry {
  std::uint16_t tag;
  std::uint16_t type;
  std::uint32_t count;
  std::uint32_t value;
};

}  // namespace

std::optional<std::vector<std::uint8_t>> writeLayeredTIFF(std::int32_t width, std::int32_t height,
                                                          const std::vector<WexoPSDLayerBitmap>& layers, double dpi,
                                                          std::string* error) {
  if (width < 1 || height < 1 || layers.empty()) {
    platform::set_error(error, "There is no artwork to write into the TIFF file.");
    return std::nullopt;
  }
  if (width > kArtworkPsdMaxSide || height > kArtworkPsdMaxSide) {
    platform::set_error(error, "The artwork is larger than 30,000 pixels on a side, which a layered TIFF file cannot hold.");
    return std::nullopt;
  }
  // The compositing below does no bounds checks of its own on box or rgba, so it must stay after
  // this call, where a short or misplaced bitmap has to be refused.
  std::optional<std::vector<std::uint8_t>> info = layerInfoSection(width, height, layers, error);
  if (!info) return std::nullopt;
  const auto w = static_cast<std::size_t>(width);
  const auto h = static_cast<std::size_t>(height);
  const std::uint64_t pixel_bytes = std::uint64_t{4} * w * h;
  // The name with its zero byte, two four-character codes, a 4-byte length and the layer data,
  // padded so that the directory starts on a multiple of four. With 10 bytes of layer data, block
  // is 58 and padded 60.
  const std::uint64_t block = 36 + 8 + 4 + info->size();
  const std::uint64_t padded = (block + 3) / 4 * 4;
  // Offsets and counts are stored in 32 bits, so the exact size is settled before the casts below.
  // The 32 is 8 bytes of header, 8 of bit depths and 16 of resolutions; the directory has 14
  // entries of 12 bytes.
  const std::uint64_t total = 32 + pixel_bytes + padded + 2 + 14 * 12 + 4;
  if (total > std::numeric_limits<std::uint32_t>::max()) {
    platform::set_error(error, "The layered TIFF would pass 4 GB, which a TIFF file cannot address.");
    return std::nullopt;
  }
  WexoByteWriter out;
  out.bytes.reserve(static_cast<std::size_t>(total));
  out.bytes.push_back('M');
  out.bytes.push_back('M');
  out.writeU16(42);
  out.writeU32(static_cast<std::int64_t>(32 + pixel_bytes + padded));
  // The bit depths land at offset 8 and the two resolutions at 16 and 24. The directory names
  // these numbers, so inserting anything here means changing them there.
  for (int i = 0; i < 4; ++i) out.writeU16(8);
  const double rounded = std::round(dpi);
  // Stored as a whole number over 1: 72.4 becomes 72/1, and anything that rounds below 1 becomes
  // 1/1.
  const auto resolution = static_cast<std::int64_t>(std::clamp(rounded, 1.0, 4294967295.0));
  for (int i = 0; i < 2; ++i) {
    out.writeU32(resolution);
    out.writeU32(1);
  }
  // Composited a row at a time in premultiplied doubles: every layer blends
  // at full precision and becomes bytes once.
  std::vector<double> row(w * 4);
  for (std::size_t y = 0; y < h; ++y) {
    std::fill(row.begin(), row.end(), 0.0);
    for (const WexoPSDLayerBitmap& layer : layers) {
      if (!layer.visible) continue;
      const WexoPSDLayerBitmap::Box box = layer.box ? *layer.box : WexoPSDLayerBitmap::Box{0, 0, width, height};
      if (y < static_cast<std::size_t>(box.top) || y >= static_cast<std::size_t>(box.top) + box.height) continue;
      const double opacity = std::clamp(layer.opacity, 0.0, 1.0);
      const std::uint8_t* src = layer.rgba.data() + (y - box.top) * static_cast<std::size_t>(box.width) * 4;
      double* dst = row.data() + static_cast<std::size_t>(box.left) * 4;
      for (std::size_t x = 0; x < static_cast<std::size_t>(box.width); ++x, src += 4, dst += 4) {
        const double a = opacity * src[3] / 255;
        // Written as a negation so that a NaN opacity is skipped along with zero coverage.
        if (!(a > 0)) continue;
        // Red 255 at alpha 128 over nothing gives a = 0.502, so red and alpha both become 0.502;
        // dividing them below restores red to 255, and alpha is written as 128.
        for (int c = 0; c < 3; ++c) dst[c] = a * src[c] / 255 + (1 - a) * dst[c];
        dst[3] = a + (1 - a) * dst[3];
      }
    }
    for (std::size_t x = 0; x < w; ++x) {
      const double* p = row.data() + x * 4;
      const double alpha = p[3];
      // A fully transparent pixel is written as black, which also avoids dividing by zero.
      for (int c = 0; c < 3; ++c) out.bytes.push_back(alpha > 0 ? to_byte(p[c] / alpha) : 0);
      out.bytes.push_back(to_byte(alpha));
    }
  }
  static constexpr char kBlockName[] = "Adobe Photoshop Document Data Block";
  out.bytes.insert(out.bytes.end(), kBlockName, kBlockName + sizeof kBlockName);  // with its zero byte
  out.writeCode("8BIM");
  out.writeCode("Layr");
  out.writeU32(static_cast<std::int64_t>(info->size()));
  out.append(*info);
  info.reset();
  out.bytes.insert(out.bytes.end(), padded - block, 0);
  const auto p32 = static_cast<std::uint32_t>(pixel_bytes);
  // Entries must ascend by tag. In a big-endian file a single short occupies the upper half of the
  // four-byte value, hence the shifts: 4u << 16 is stored as 00 04 00 00.
  const Entry entries[14] = {
      {256, 4, 1, static_cast<std::uint32_t>(width)},
      {257, 4, 1, static_cast<std::uint32_t>(height)},
      {258, 3, 4, 8},
      {259, 3, 1, 1u << 16},
      {262, 3, 1, 2u << 16},
      {273, 4, 1, 32},
      {277, 3, 1, 4u << 16},
      {278, 4, 1, static_cast<std::uint32_t>(height)},
      {279, 4, 1, p32},
      {282, 5, 1, 16},
      {283, 5, 1, 24},
      {296, 3, 1, 2u << 16},
      {338, 3, 1, 2u << 16},
      {37724, 7, static_cast<std::uint32_t>(padded), 32 + p32},
  };
  out.writeU16(14);
  for (const Entry& e : entries) {
    out.writeU16(e.tag);
    out.writeU16(e.type);
    out.writeU32(e.count);
    out.writeU32(e.value);
  }
  out.writeU32(0);
  // A member is not moved implicitly on return; without the move the whole file would be copied.
  return std::move(out.bytes);
}

std::optional<std::vector<std::uint8_t>> multiPageTIFFData(const std::vector<WexoTIFFPage>& pages, double dpi,
                                                           std::string* error) {
  // The overload below silently skips empty pages, so a list that holds one has to be refused
  // before it gets there.
  for (const WexoTIFFPage& page : pages) {
    if (page.width < 1 || page.height < 1) {
      platform::set_error(error, "A page of the TIFF file has no pixels.");
      return std::nullopt;
    }
  }
  return multiPageTIFFData(
      pages.size(),
      [&](std::size_t i, WexoTIFFPage& page, std::string*) {
        page.width = pages[i].width;
        page.height = pages[i].height;
        page.rgba = pages[i].rgba;
        return true;
      },
      dpi, error);
}

std::optional<std::vector<std::uint8_t>> multiPageTIFFData(std::size_t count, const WexoTIFFPageSource& source,
                                                           double dpi, std::string* error, std::size_t* written) {
  if (written != nullptr) *written = 0;
  if (count == 0) {
    platform::set_error(error, "There are no pages to write into the TIFF file.");
    return std::nullopt;
  }
  MemoryFile file;
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  if (options == nullptr) {
    platform::set_error(error, "There is not enough memory to write the TIFF file.");
    return std::nullopt;
  }
  TIFFOpenOptionsSetErrorHandlerExtR(options, memory_error, &file);
  TIFFOpenOptionsSetWarningHandlerExtR(options, memory_warning, &file);
  // The mode creates a little-endian file. The same MemoryFile serves the I/O callbacks and the
  // message handlers, so it must outlive tif.
  TIFF* tif = TIFFClientOpenExt("korvi", "wl", &file, memory_read, memory_write, memory_seek, memory_close,
                                memory_size, memory_map, memory_unmap, options);
  TIFFOpenOptionsFree(options);
  if (tif == nullptr) {
    platform::set_error(error, file.error.empty() ? std::string("libtiff could not start the TIFF file.") : file.error);
    return std::nullopt;
  }
  const float resolution = static_cast<float>(dpi > 0 ? dpi : 72);
  const std::uint16_t extra[1] = {EXTRASAMPLE_UNASSALPHA};
  bool ok = true;
  std::size_t added = 0;
  std::uint64_t total = 0;
  std::string failure;
  for (std::size_t i = 0; ok && i < count; ++i) {
    WexoTIFFPage page;
    // A source that fails without a sentence leaves failure empty, and the general message after
    // the close is used instead.
    if (!source(i, page, &failure)) {
      ok = false;
      break;
    }
    if (page.width < 1 || page.height < 1) continue;
    const std::uint64_t size =
        std::uint64_t{4} * static_cast<std::uint64_t>(page.width) * static_cast<std::uint64_t>(page.height);
    if (page.rgba.size() < size) {
      failure = "A page of the TIFF file has no pixels.";
      ok = false;
      break;
    }
    // LZW of rendered artwork rarely grows, but noise may: a classic TIFF
    // stops at 4 GiB.
    total += size;
    // Counts uncompressed bytes and keeps 1 GiB back for growth. Pages of 10000 × 10000 take
    // 400,000,000 bytes each, so eight pass and the ninth is refused.
    if (total > std::uint64_t{3} << 30) {
      failure = "The pages would pass 4 GB, which a TIFF file cannot address.";
      ok = false;
      break;
    }
    // Aims at strips just over 64 KiB: 1000 pixels wide gives 16 + 1 = 17 rows. The added 1 keeps
    // very wide pages at one row instead of none.
    const auto rows_per_strip = static_cast<std::uint32_t>(std::max(1, std::min(page.height, 65536 / (page.width * 4) + 1)));
    // libtiff clears the fields after each written directory, so every page sets the full list.
    // TIFFSetField is variadic and converts nothing, hence the explicit integer types.
    ok = TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(page.width)) &&
         TIFFSetField(tif, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(page.height)) &&
         TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, std::uint16_t{8}) &&
         TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, std::uint16_t{4}) &&
         TIFFSetField(tif, TIFFTAG_COMPRESSION, std::uint16_t{COMPRESSION_LZW}) &&
         TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, std::uint16_t{PHOTOMETRIC_RGB}) &&
         TIFFSetField(tif, TIFFTAG_PLANARCONFIG, std::uint16_t{PLANARCONFIG_CONTIG}) &&
         TIFFSetField(tif, TIFFTAG_ORIENTATION, std::uint16_t{ORIENTATION_TOPLEFT}) &&
         TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, rows_per_strip) &&
         TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, std::uint16_t{1}, extra) &&
         TIFFSetField(tif, TIFFTAG_XRESOLUTION, resolution) && TIFFSetField(tif, TIFFTAG_YRESOLUTION, resolution) &&
         TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, std::uint16_t{RESUNIT_INCH});
    if (ok && count > 1) ok = TIFFSetField(tif, TIFFTAG_SUBFILETYPE, std::uint32_t{FILETYPE_PAGE});
    const std::size_t stride = static_cast<std::size_t>(page.width) * 4;
    for (std::uint32_t strip = 0, y = 0; ok && y < static_cast<std::uint32_t>(page.height); ++strip, y += rows_per_strip) {
      const std::uint32_t rows = std::min<std::uint32_t>(rows_per_strip, static_cast<std::uint32_t>(page.height) - y);
      // libtiff codes in place: it gets a copy.
      std::vector<std::uint8_t> chunk(page.rgba.begin() + static_cast<std::ptrdiff_t>(y * stride),
                                      page.rgba.begin() + static_cast<std::ptrdiff_t>((y + rows) * stride));
      ok = TIFFWriteEncodedStrip(tif, strip, chunk.data(), static_cast<tmsize_t>(chunk.size())) >= 0;
    }
    if (ok) ok = TIFFWriteDirectory(tif) == 1;
    if (ok) ++added;
  }
  // Closing may still flush data and report an error into file, so it comes before the checks
  // below. It also runs after a failed page, to release the handle.
  TIFFClose(tif);
  if (!failure.empty()) {
    platform::set_error(error, failure);
    return std::nullopt;
  }
  if (!ok || !file.error.empty()) {
    platform::set_error(error, file.error.empty() ? std::string("The TIFF pages could not be written.")
                                                  : "The TIFF pages could not be written: " + file.error);
    return std::nullopt;
  }
  if (added == 0) {
    platform::set_error(error, "There are no pages to write into the TIFF file.");
    return std::nullopt;
  }
  if (written != nullptr) *written = added;
  return std::move(file.bytes);
}

}  // namespace phototiff
