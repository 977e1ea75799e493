// TIFF through libtiff. Gray, RGB, CMYK and palette images of 8 and 16 bits
// (and 32-bit float gray and RGB) are read sample for sample; every other
// kind goes through libtiff's own conversion to 8-bit RGBA. Only the first
// page is offered.

#include <tiffio.h>

#include <bit>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/byte_order.h"
#include "platform/set_error.h"
#include "raster-formats/decode/decode_sentences.h"
#include "raster-formats/decode/system_formats.h"

namespace photodoc {

namespace {

// The data is a view, not a copy, so the encoded bytes must outlive every handle opened on them.
// libtiff gets a pointer to this struct both as its file and as its error context, so the struct
// must also stay in place while a handle is open.
struct TiffMemory {
  std::span<const std::uint8_t> data;
  toff_t pos = 0;
  std::string error;
};

// A short read is how libtiff learns of the end: with 100 bytes and the position at 90, a request
// for 20 copies 10 and returns 10. The position is tested first so that the subtraction below
// cannot wrap.
tmsize_t on_read(thandle_t h, void* buf, tmsize_t n) {
  auto* m = static_cast<TiffMemory*>(h);
  if (n < 0 || m->pos >= m->data.size()) return 0;
  const std::size_t take = std::min<std::size_t>(static_cast<std::size_t>(n), m->data.size() - m->pos);
  std::memcpy(buf, m->data.data() + m->pos, take);
  m->pos += take;
  return static_cast<tmsize_t>(take);
}
tmsize_t on_write(thandle_t, void*, tmsize_t) { return 0; }
toff_t on_seek(thandle_t h, toff_t off, int whence) {
  auto* m = static_cast<TiffMemory*>(h);
  // An unknown whence counts from the start. The position may land past the end; on_read then
  // gives 0 bytes.
  toff_t base = whence == SEEK_CUR ? m->pos : whence == SEEK_END ? m->data.size() : 0;
  m->pos = base + off;
  return m->pos;
}
int on_close(thandle_t) { return 0; }
toff_t on_size(thandle_t h) { return static_cast<TiffMemory*>(h)->data.size(); }
// Offering the buffer as a mapping lets libtiff read straight from it. The const_cast only suits
// the callback's signature: handles are opened for reading, and on_write takes nothing. on_unmap
// has nothing to release, as the struct does not own the bytes.
int on_map(thandle_t h, void** base, toff_t* size) {
  auto* m = static_cast<TiffMemory*>(h);
  *base = const_cast<std::uint8_t*>(m->data.data());
  *size = m->data.size();
  return 1;
}
void on_unmap(thandle_t, void*, toff_t) {}

int on_error(TIFF*, void* user, const char*, const char* fmt, va_list ap) {
  auto* m = static_cast<TiffMemory*>(user);
  // Only the first message is kept, since later ones are often consequences of it. Text beyond 255
  // characters is cut.
  if (m->error.empty()) {
    char text[256];
    std::vsnprintf(text, sizeof text, fmt, ap);
    m->error = text;
  }
  // A nonzero answer tells libtiff the message has been dealt with, so its global handlers stay
  // silent. on_warning does the same and drops the text.
  return 1;
}
int on_warning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// Bytes of one value of a TIFF field type; 0 for unknown types.
std::uint64_t field_type_size(std::uint16_t type) {
  static constexpr std::uint8_t kSizes[] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8, 4, 0, 0, 8, 8, 8};
  return type < sizeof kSizes ? kSizes[type] : 0;
}

// Whether the first directory, or a value it points at, lies past the end.
bool first_directory_runs_past_end(std::span<const std::uint8_t> d) {
  // Works on the raw bytes, because it is used when libtiff gave no handle to ask. A classic
  // header takes 8 bytes with a 32-bit directory offset at byte 4; BigTIFF, marked by version 43,
  // takes 16 with a 64-bit offset at byte 8.
  if (d.size() < 8) return true;
  const bool little = d[0] == 'I';
  const bool big = platform::load_u16(d.data() + 2, little) == 43;
  if (big && d.size() < 16) return true;
  const std::uint64_t first =
      big ? platform::load_uint(d.data() + 8, 8, little) : platform::load_u32(d.data() + 4, little);
  const std::uint64_t count_size = big ? 8 : 2, entry_size = big ? 20 : 12, inline_size = big ? 8 : 4;
  if (first >= d.size() || d.size() - first < count_size) return true;
  const std::uint64_t count = platform::load_uint(d.data() + first, static_cast<int>(count_size), little);
  // Dividing the room, rather than multiplying the count, avoids overflow. In a classic file of
  // 200 bytes with its directory at 100, 98 bytes follow the count, so 98 / 12 = 8 entries fit and
  // a count of 9 runs past the end.
  if (count > (d.size() - first - count_size) / entry_size) return true;
  for (std::uint64_t i = 0; i < count; ++i) {
    const std::uint8_t* entry = d.data() + first + count_size + i * entry_size;
    const std::uint64_t type_size = field_type_size(platform::load_u16(entry + 2, little));
    const std::uint64_t values = platform::load_uint(entry + 4, static_cast<int>(inline_size), little);
    // An entry of unknown type, or one whose byte size would overflow 64 bits, says nothing usable
    // about the length and is passed over.
    if (type_size == 0 || values > std::numeric_limits<std::uint64_t>::max() / type_size) continue;
    // Small values sit in the entry itself and have no offset to check. Three 2-byte values take 6
    // bytes: too many for the 4 of a classic entry, so they lie elsewhere, but within the 8 of a
    // BigTIFF entry.
    if (values * type_size <= inline_size) continue;
    const std::uint64_t at = platform::load_uint(entry + 4 + inline_size, static_cast<int>(inline_size), little);
    if (at > d.size() || values * type_size > d.size() - at) return true;
  }
  return false;
}

// Whether the data ends before what the file points at: its first directory
// (when `tif` could not be opened) or any strip or tile of the directory.
bool runs_past_end(const TiffMemory& m, TIFF* tif) {
  const std::span<const std::uint8_t> d = m.data;
  if (!tif) return first_directory_runs_past_end(d);
  const std::uint32_t count = TIFFIsTiled(tif) ? TIFFNumberOfTiles(tif) : TIFFNumberOfStrips(tif);
  const auto past = [&](std::uint32_t i) {
    int failed = 0;
    const std::uint64_t offset = TIFFGetStrileOffsetWithErr(tif, i, &failed);
    const std::uint64_t length = TIFFGetStrileByteCountWithErr(tif, i, &failed);
    // The offset is compared first, so that d.size() - offset cannot wrap, and no sum of offset
    // and length is formed that could overflow.
    return !failed && (offset > d.size() || length > d.size() - offset);
  };
  // A crafted directory may name billions; the last one is always looked at.
  for (std::uint32_t i = 0; i < std::min<std::uint32_t>(count, 1u << 20); ++i) {
    if (past(i)) return true;
  }
  return count > 0 && past(count - 1);
}

struct TiffCloser {
  void operator()(TIFF* t) const { TIFFClose(t); }
};
using TiffHandle = std::unique_ptr<TIFF, TiffCloser>;

// Both open and decode get their handles here. The result is null on failure, with libtiff's first
// message left in mem->error when it reported one.
TiffHandle open_tiff(TiffMemory* mem) {
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  if (!options) return nullptr;
  TIFFOpenOptionsSetErrorHandlerExtR(options, on_error, mem);
  TIFFOpenOptionsSetWarningHandlerExtR(options, on_warning, mem);
  // Caps any single libtiff allocation at 1 GiB, so a directory that claims absurd sizes ends in
  // an error rather than a huge request for memory.
  TIFFOpenOptionsSetMaxSingleMemAlloc(options, tmsize_t(1) << 30);
  TIFF* tif = TIFFClientOpenExt("tiff", "rM", mem, on_read, on_write, on_seek, on_close, on_size, on_map, on_unmap,
                                options);
  // libtiff copies what it needs from the options while opening, so they can go whether or not the
  // open succeeded.
  TIFFOpenOptionsFree(options);
  return TiffHandle(tif);
}

// The directory's sample layout, as far as the own reading path needs it.
struct Layout {
  std::uint32_t width = 0, height = 0;
  std::uint16_t photometric = 0, spp = 1, bps = 1, format = SAMPLEFORMAT_UINT, planar = PLANARCONFIG_CONTIG;
  // Acts as the switch between the two reading paths: decode sends a layout with 0 here to
  // decode_rgba.
  int colors = 0;        // colour samples per pixel; 0: not read sample for sample
  AlphaInfo alpha = AlphaInfo::None;
};

// Must run on the same handle that is then read, because the JPEG case changes how that handle
// delivers its samples. The result keeps colors at 0 for a missing photometric tag, an unsupported
// depth, or fewer samples than the colours need.
Layout read_layout(TIFF* tif) {
  Layout l;
  TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &l.width);
  TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &l.height);
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &l.spp);
  TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &l.bps);
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &l.format);
  TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &l.planar);
  if (!TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &l.photometric)) return l;
  std::uint16_t compression = COMPRESSION_NONE, inkset = INKSET_CMYK;
  TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
  TIFFGetFieldDefaulted(tif, TIFFTAG_INKSET, &inkset);
  const bool is_float = l.format == SAMPLEFORMAT_IEEEFP;
  // Float samples pass only at 32 bits and unsigned ones only at 8 or 16. Signed samples never
  // pass, so they take the RGBA path.
  const bool depth_ok = is_float ? l.bps == 32 : (l.format == SAMPLEFORMAT_UINT && (l.bps == 8 || l.bps == 16));
  switch (l.photometric) {
    case PHOTOMETRIC_MINISBLACK:
    case PHOTOMETRIC_MINISWHITE: l.colors = depth_ok ? 1 : 0; break;
    case PHOTOMETRIC_RGB: l.colors = depth_ok ? 3 : 0; break;
    case PHOTOMETRIC_SEPARATED:
      // Four samples alone do not make CMYK: the ink set must say so too, since separated images
      // may use other inks.
      l.colors = (depth_ok && !is_float && inkset == INKSET_CMYK && l.spp >= 4) ? 4 : 0;
      break;
    case PHOTOMETRIC_PALETTE:
      // Packed indices of 1, 2 or 4 bits are accepted here although depth_ok refuses them, because
      // they are copied row by row without being unpacked.
      l.colors = (l.spp == 1 && l.format == SAMPLEFORMAT_UINT &&
                  (l.bps == 1 || l.bps == 2 || l.bps == 4 || l.bps == 8)) ? 1 : 0;
      break;
    case PHOTOMETRIC_YCBCR:
      // JPEG-compressed YCbCr is turned into RGB by the codec itself.
      if (compression == COMPRESSION_JPEG && l.bps == 8 && l.spp == 3 && l.planar == PLANARCONFIG_CONTIG &&
          TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB)) {
        // From here on the image counts as plain RGB, matching what the codec now delivers. YCbCr
        // that fails the test keeps colors at 0.
        l.photometric = PHOTOMETRIC_RGB;
        l.colors = 3;
      }
      break;
    default: break;
  }
  if (l.colors == 0 || l.spp < l.colors) {
    l.colors = 0;
    return l;
  }
  std::uint16_t extra_count = 0;
  std::uint16_t* extra = nullptr;
  if (l.photometric != PHOTOMETRIC_PALETTE && l.spp > l.colors &&
      TIFFGetField(tif, TIFFTAG_EXTRASAMPLES, &extra_count, &extra) && extra_count > 0) {
    // Only the first extra sample can become alpha, and whatever is not marked as associated
    // counts as straight. An RGB image with 5 samples and this tag keeps 4 of them; keep_samples
    // drops the fifth.
    l.alpha = extra[0] == EXTRASAMPLE_ASSOCALPHA ? AlphaInfo::Premultiplied : AlphaInfo::Straight;
  } else if (l.photometric != PHOTOMETRIC_PALETTE && l.spp == l.colors + 1 && l.colors != 4) {
    // Without the tag, exactly one sample beyond the colours is taken as alpha: gray with 2
    // samples or RGB with 4. CMYK with 5 is left out, so its fifth sample is dropped.
    l.alpha = AlphaInfo::Straight;
  }
  return l;
}

// Copies the samples this decoder keeps (colour, then alpha) out of `spp`
// interleaved ones, for `count` pixels.
void keep_samples(const std::uint8_t* src, std::uint8_t* dst, std::size_t count, int spp, int kept, int bytes) {
  // Relies on the kept samples coming first in each pixel. With 5 one-byte samples of which 4 are
  // kept, pixel 2 is read from bytes 10 to 13 and written to bytes 8 to 11. When nothing is
  // dropped, the whole run is copied at once.
  if (spp == kept) {
    std::memcpy(dst, src, count * static_cast<std::size_t>(kept * bytes));
    return;
  }
  for (std::size_t i = 0; i < count; ++i) {
    std::memcpy(dst + i * static_cast<std::size_t>(kept * bytes), src + i * static_cast<std::size_t>(spp * bytes),
                static_cast<std::size_t>(kept * bytes));
  }
}

// Reads the samples of one directory into `out`, which has the right shape.
bool read_samples(TIFF* tif, const Layout& l, DecodedImage* out) {
  const int kept = out->components();
  // 0 marks palette indices packed below one byte, which have no per-sample size to step by.
  const int bytes = l.bps >= 8 ? l.bps / 8 : 0;
  const bool separate = l.planar == PLANARCONFIG_SEPARATE && l.spp > 1;
  if (TIFFIsTiled(tif)) {
    std::uint32_t tw = 0, th = 0;
    TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tw);
    TIFFGetField(tif, TIFFTAG_TILELENGTH, &th);
    const tmsize_t tile_size = TIFFTileSize(tif);
    if (tw == 0 || th == 0 || tile_size <= 0 || bytes == 0) return false;
    std::vector<std::uint8_t> tile(static_cast<std::size_t>(tile_size));
    const std::size_t tile_row = static_cast<std::size_t>(TIFFTileRowSize(tif));
    for (std::uint32_t ty = 0; ty < l.height; ty += th) {
      for (std::uint32_t tx = 0; tx < l.width; tx += tw) {
        // Tiles at the right and bottom edges are stored at full size but only partly used. With a
        // width of 100 and tiles of 64, the second column starts at 64 and keeps 36 pixels; the
        // source rows still step by the full tile_row.
        const std::uint32_t w = std::min(tw, l.width - tx), h = std::min(th, l.height - ty);
        // Separate planes take one pass per kept component, so planes beyond those are never read.
        // Contiguous data needs a single pass.
        for (int s = 0; s < (separate ? kept : 1); ++s) {
          if (TIFFReadTile(tif, tile.data(), tx, ty, 0, static_cast<std::uint16_t>(s)) < 0) return false;
          for (std::uint32_t y = 0; y < h; ++y) {
            std::uint8_t* dst = out->row(static_cast<int>(ty + y)) + std::size_t(tx) * kept * bytes;
            const std::uint8_t* src = tile.data() + y * tile_row;
            if (!separate) {
              keep_samples(src, dst, w, l.spp, kept, bytes);
            } else {
              for (std::uint32_t x = 0; x < w; ++x) {
                // Weaves one plane into the interleaved output. For 16-bit RGB, pixel 2 of plane 1
                // goes to byte (2 * 3 + 1) * 2 = 14 of the tile's part of the row.
                std::memcpy(dst + (std::size_t(x) * kept + s) * bytes, src + std::size_t(x) * bytes, bytes);
              }
            }
          }
        }
      }
    }
    return true;
  }
  const tmsize_t line_size = TIFFScanlineSize(tif);
  if (line_size <= 0) return false;
  std::vector<std::uint8_t> line(static_cast<std::size_t>(line_size));
  // Planes form the outer loop and rows the inner one, because libtiff decodes compressed
  // scanlines in order and cannot jump back and forth cheaply, if at all.
  for (int s = 0; s < (separate ? kept : 1); ++s) {
    for (std::uint32_t y = 0; y < l.height; ++y) {
      if (TIFFReadScanline(tif, line.data(), y, static_cast<std::uint16_t>(s)) < 0) return false;
      std::uint8_t* dst = out->row(static_cast<int>(y));
      if (bytes == 0) {
        std::memcpy(dst, line.data(), out->bytes_per_row);  // packed palette indices
      } else if (!separate) {
        keep_samples(line.data(), dst, l.width, l.spp, kept, bytes);
      } else {
        for (std::uint32_t x = 0; x < l.width; ++x) {
          std::memcpy(dst + (std::size_t(x) * kept + s) * bytes, line.data() + std::size_t(x) * bytes, bytes);
        }
      }
    }
  }
  return true;
}

void invert_gray(DecodedImage* out, int bits) {
  for (int y = 0; y < out->height; ++y) {
    std::uint8_t* row = out->row(y);
    const int step = out->components();
    for (int x = 0; x < out->width; ++x) {
      if (bits == 8) {
        row[x * step] = static_cast<std::uint8_t>(255 - row[x * step]);
      } else if (bits == 16) {
        auto* p = reinterpret_cast<std::uint16_t*>(row) + x * step;
        *p = static_cast<std::uint16_t>(65535 - *p);
      } else {
        auto* p = reinterpret_cast<float*>(row) + x * step;
        *p = 1.0f - *p;
      }
    }
  }
}

// open must succeed before the other calls mean anything: it fills the properties and the profile,
// then closes its handle. decode opens a fresh one each time, so it can be called repeatedly and
// no libtiff state lingers between calls.
class TiffCodec final : public ImageCodec {
 public:
  explicit TiffCodec(std::span<const std::uint8_t> data) { mem_.data = data; }

  bool open(std::string* err) {
    TiffHandle tif = open_tiff(&mem_);
    if (!tif) {
      platform::set_error(err, runs_past_end(mem_, nullptr) ? cut_short_sentence("TIFF") : damaged_sentence("TIFF", mem_.error));
      return false;
    }
    TIFF* t = tif.get();
    std::uint32_t w = 0, h = 0;
    if (!TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &w) || !TIFFGetField(t, TIFFTAG_IMAGELENGTH, &h) || w == 0 || h == 0) {
      platform::set_error(err, "The TIFF file has no image size.");
      return false;
    }
    props_.pixel_width = w;
    props_.pixel_height = h;
    std::uint16_t orientation = 0, unit = RESUNIT_INCH;
    if (TIFFGetField(t, TIFFTAG_ORIENTATION, &orientation)) props_.orientation = orientation;
    TIFFGetFieldDefaulted(t, TIFFTAG_RESOLUTIONUNIT, &unit);
    float xres = 0, yres = 0;
    // Converts to dots per inch: 100 pixels per centimetre become 254. A file without a real unit
    // gets a scale of 0, and its resolution is left unset.
    const double scale = unit == RESUNIT_INCH ? 1.0 : unit == RESUNIT_CENTIMETER ? 2.54 : 0.0;
    if (scale > 0 && TIFFGetField(t, TIFFTAG_XRESOLUTION, &xres) && xres > 0) props_.dpi_width = xres * scale;
    if (scale > 0 && TIFFGetField(t, TIFFTAG_YRESOLUTION, &yres) && yres > 0) props_.dpi_height = yres * scale;
    std::uint32_t icc_length = 0;
    void* icc = nullptr;
    if (TIFFGetField(t, TIFFTAG_ICCPROFILE, &icc_length, &icc) && icc && icc_length > 0) {
      const auto* p = static_cast<const std::uint8_t*>(icc);
      // The profile bytes belong to the libtiff handle, which closes when this method returns, so
      // they are copied.
      icc_.assign(p, p + icc_length);
      props_.names_profile = true;
    }
    return true;
  }

  int image_count() const override { return 1; }

  bool properties(int, ImageProperties* out) const override {
    *out = props_;
    return true;
  }

  bool decode(int, DecodedImage* out, std::string* err) override {
    // on_error keeps only the first message, so one left from an earlier call would hide the cause
    // of a failure in this one.
    mem_.error.clear();
    mem_.pos = 0;
    TiffHandle tif = open_tiff(&mem_);
    if (!tif) return fail(out, err, nullptr);
    const Layout l = read_layout(tif.get());
    if (l.colors == 0) return decode_rgba(tif.get(), l, out, err);
    const bool indexed = l.photometric == PHOTOMETRIC_PALETTE;
    if (!out->allocate(static_cast<int>(l.width), static_cast<int>(l.height), l.colors, l.alpha, l.bps,
                       l.format == SAMPLEFORMAT_IEEEFP)) {
      return fail(out, err, tif.get());
    }
    if (!read_samples(tif.get(), l, out)) return fail(out, err, tif.get());
    if (l.photometric == PHOTOMETRIC_MINISWHITE) invert_gray(out, l.bps);
    if (indexed) {
      std::uint16_t *r = nullptr, *g = nullptr, *b = nullptr;
      if (!TIFFGetField(tif.get(), TIFFTAG_COLORMAP, &r, &g, &b)) return fail(out, err, tif.get());
      // The colour map holds one 16-bit entry per possible index: 16 for 4-bit images. Keeping the
      // high byte turns 65535 into 255.
      const int count = 1 << l.bps;
      std::vector<std::uint8_t> table;
      for (int i = 0; i < count; ++i) {
        table.insert(table.end(), {std::uint8_t(r[i] >> 8), std::uint8_t(g[i] >> 8), std::uint8_t(b[i] >> 8)});
      }
      out->color_space = indexed_color_space(table, count);
    } else {
      out->color_space = space_for(l.colors);
    }
    return true;
  }

 private:
  // Tells a file that ends too early from one that is damaged by checking where its data should
  // lie. It needs the handle still open, or null when there is none, and drops the pixels so that
  // no half-read image is handed on.
  bool fail(DecodedImage* out, std::string* err, TIFF* tif) {
    out->pixels.reset();
    platform::set_error(err, runs_past_end(mem_, tif) ? cut_short_sentence("TIFF") : damaged_sentence("TIFF", mem_.error));
    return false;
  }

  ImageColorSpaceRef space_for(int colors) const {
    const ColorModel model = colors == 1 ? ColorModel::Monochrome : colors == 4 ? ColorModel::CMYK : ColorModel::RGB;
    ImageColorSpaceRef s = color_space_from_icc(icc_);
    // A profile is used only if its model matches the samples. An RGB profile in a CMYK file is
    // passed over, and the image gets a CMYK space without a profile.
    if (s && s->model == model) return s;
    if (model == ColorModel::CMYK) {
      auto cmyk = std::make_shared<ImageColorSpace>();
      cmyk->model = ColorModel::CMYK;
      return cmyk;
    }
    return model == ColorModel::Monochrome ? gray_gamma22_color_space() : srgb_color_space();
  }

  // Everything else: libtiff's conversion to straight RGBA in stored order
  // (the orientation is applied later, like for every other image).
  bool decode_rgba(TIFF* tif, const Layout& l, DecodedImage* out, std::string* err) {
    char message[1024] = {};
    if (!TIFFRGBAImageOK(tif, message)) {
      out->pixels.reset();
      platform::set_error(err, std::string("This kind of TIFF image cannot be read: ") + message + ".");
      return false;
    }
    // Telling libtiff that the image is already top-left, and asking for top-left below, makes
    // both orientations equal, so it does not flip any rows. The true orientation was recorded by
    // open on its own handle.
    TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    TIFFRGBAImage img;
    if (!TIFFRGBAImageBegin(&img, tif, 0, message)) return fail(out, err, tif);
    img.req_orientation = ORIENTATION_TOPLEFT;
    const bool gray = l.photometric == PHOTOMETRIC_MINISBLACK || l.photometric == PHOTOMETRIC_MINISWHITE;
    bool ok = out->allocate(static_cast<int>(l.width), static_cast<int>(l.height), 3, AlphaInfo::Straight, 8);
    // libtiff writes width * height consecutive 32-bit words, so this relies on output rows
    // without padding between them. The call is skipped when the allocation failed, but the image
    // state is still released below.
    ok = ok && TIFFRGBAImageGet(&img, reinterpret_cast<std::uint32_t*>(out->pixels.get()), l.width, l.height);
    TIFFRGBAImageEnd(&img);
    if (!ok) return fail(out, err, tif);
    // The packed words hold R, G, B, A from the low byte up: RGBA bytes on little-endian machines.
    if constexpr (std::endian::native == std::endian::big) {
      auto* p = reinterpret_cast<std::uint32_t*>(out->pixels.get());
      for (std::size_t i = 0, n = std::size_t(l.width) * l.height; i < n; ++i) p[i] = __builtin_bswap32(p[i]);
    }
    // Gray has been spread over three channels by now, so a gray profile would no longer fit.
    out->color_space = gray ? srgb_color_space() : space_for(3);
    return true;
  }

  TiffMemory mem_;
  ImageProperties props_;
  std::vector<std::uint8_t> icc_;
};

}  // namespace

// Gives null with the reason in err when the header cannot be used. The codec refers to
// input.bytes without copying them, so they must stay alive as long as it does.
std::unique_ptr<ImageCodec> open_tiff_codec(const EncodedInput& input, const SystemFormat&, std::string* err) {
  auto codec = std::make_unique<TiffCodec>(input.bytes);
  if (!codec->open(err)) return nullptr;
  return codec;
}

}  // namespace photodoc
