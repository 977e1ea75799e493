// TIFF through libtiff: the first page; 8- and 16-bit (and float) gray, RGB
// and CMYK read directly, every other layout through libtiff's RGBA reader.
// Pages are counted; the writer keeps the source's compression.

#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>

#include "quick-action/codecs/codec.h"

namespace quickaction {

namespace {

// Pages beyond this are not counted; libtiff walks every directory to count.
constexpr tdir_t kMaxCountedPages = 1 << 16;
// libtiff may allocate at most this much in one piece (a strip, a tile, a tag).
constexpr tmsize_t kMaxSingleAllocation = tmsize_t(1) << 30;

// The state that libtiff's callbacks share through the client handle, and that the error handler
// gets as its user pointer. It must outlive the Tiff opened on it, since closing still calls back;
// the functions below therefore declare it first.
struct Stream {
  std::span<const std::uint8_t> input;
  // Also tells the direction: null means reading from `input`, set means writing.
  std::vector<std::uint8_t>* output = nullptr;
  // May lie past the end after a seek; the read and write callbacks each deal with that.
  toff_t at = 0;
  char message[200] = {};
};

// Near the end it returns fewer bytes than asked: with 100 bytes of input and `at` at 90, a
// request for 20 yields 10.
tmsize_t stream_read(thandle_t h, void* buf, tmsize_t size) {
  auto* s = static_cast<Stream*>(h);
  // The position test keeps the subtraction below from wrapping.
  if (s->output || size < 0 || s->at > s->input.size()) return 0;
  const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(size), s->input.size() - s->at);
  std::memcpy(buf, s->input.data() + s->at, n);
  s->at += n;
  return static_cast<tmsize_t>(n);
}

// Writes land at `at`, not at the end, because libtiff seeks back to fill in offsets it learns
// late. The vector grows only when a write passes its end: 20 bytes at 90 in a vector of 100 make
// it 110. A gap left by a seek is filled with zeros by resize.
tmsize_t stream_write(thandle_t h, void* buf, tmsize_t size) {
  auto* s = static_cast<Stream*>(h);
  if (!s->output || size < 0) return 0;
  const std::size_t end = static_cast<std::size_t>(s->at) + static_cast<std::size_t>(size);
  if (end > s->output->size()) s->output->resize(end);
  std::memcpy(s->output->data() + s->at, buf, static_cast<std::size_t>(size));
  s->at = end;
  return size;
}

toff_t stream_size(thandle_t h) {
  auto* s = static_cast<Stream*>(h);
  return s->output ? s->output->size() : s->input.size();
}

toff_t stream_seek(thandle_t h, toff_t offset, int whence) {
  auto* s = static_cast<Stream*>(h);
  const toff_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? s->at : stream_size(h);
  // The offset is unsigned, so a backward seek arrives as a huge number and the wrapping addition
  // still gives the right position.
  s->at = base + offset;
  return s->at;
}

// Nothing to release: the bytes belong to the caller.
int stream_close(thandle_t) { return 0; }
// Reading maps the file held in memory, so that libtiff reads strips where
// they are instead of copying them.
int stream_map(thandle_t h, void** base, toff_t* size) {
  auto* s = static_cast<Stream*>(h);
  // Answering 0 tells libtiff that there is no mapping, so output goes through the callbacks.
  if (s->output) return 0;
  *base = const_cast<std::uint8_t*>(s->input.data());
  *size = s->input.size();
  return 1;
}
void stream_unmap(thandle_t, void*, toff_t) {}

// Keeps only the first message, as later ones often just follow from it. Answering 1 marks the
// error as handled, so libtiff does not pass it on to its process-wide handler.
int on_tiff_error(TIFF*, void* user, const char*, const char* format, va_list args) {
  auto* s = static_cast<Stream*>(user);
  if (s->message[0] == 0) std::vsnprintf(s->message, sizeof s->message, format, args);
  return 1;
}

int on_tiff_warning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

struct TiffCloser {
  void operator()(TIFF* t) const { TIFFClose(t); }
};
using Tiff = std::unique_ptr<TIFF, TiffCloser>;

// The handlers and the allocation limit are tied to this one handle and leave other libtiff users
// in the process alone. "memory" is just a label in place of a file name. On failure the result is
// null and the cause, if libtiff gave one, is in `stream->message`.
Tiff open_tiff(Stream* stream, const char* mode) {
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  TIFFOpenOptionsSetMaxSingleMemAlloc(options, kMaxSingleAllocation);
  TIFFOpenOptionsSetErrorHandlerExtR(options, on_tiff_error, stream);
  TIFFOpenOptionsSetWarningHandlerExtR(options, on_tiff_warning, stream);
  Tiff tiff(TIFFClientOpenExt("memory", mode, stream, stream_read, stream_write, stream_seek, stream_close,
                              stream_size, stream_map, stream_unmap, options));
  // The options are needed only during the open call, which copies what it keeps.
  TIFFOpenOptionsFree(options);
  return tiff;
}

std::string damaged(const Stream& s) {
  return std::string("the TIFF file is damaged") + (s.message[0] ? std::string(": ") + s.message : "") + ".";
}

// The defaults here stand when a tag cannot be read.
struct Layout {
  std::uint32_t width = 0, height = 0;
  std::uint16_t bits = 0, samples = 0, photometric = 0, planar = PLANARCONFIG_CONTIG, format = SAMPLEFORMAT_UINT;
  std::uint16_t inkset = INKSET_CMYK, compression = COMPRESSION_NONE;
  bool alpha = false, associated = false;
  ColorModel model = ColorModel::rgb;
};

// Gathers the tags that decide between read_direct and read_rgba. The Defaulted calls fill in the
// standard's value for an absent tag, while a missing photometric tag is taken as gray with black
// at zero.
Layout read_layout(TIFF* t) {
  Layout l;
  TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &l.width);
  TIFFGetField(t, TIFFTAG_IMAGELENGTH, &l.height);
  TIFFGetFieldDefaulted(t, TIFFTAG_BITSPERSAMPLE, &l.bits);
  TIFFGetFieldDefaulted(t, TIFFTAG_SAMPLESPERPIXEL, &l.samples);
  TIFFGetFieldDefaulted(t, TIFFTAG_PLANARCONFIG, &l.planar);
  TIFFGetFieldDefaulted(t, TIFFTAG_SAMPLEFORMAT, &l.format);
  TIFFGetFieldDefaulted(t, TIFFTAG_INKSET, &l.inkset);
  TIFFGetFieldDefaulted(t, TIFFTAG_COMPRESSION, &l.compression);
  if (!TIFFGetField(t, TIFFTAG_PHOTOMETRIC, &l.photometric)) l.photometric = PHOTOMETRIC_MINISBLACK;
  std::uint16_t extra_count = 0;
  std::uint16_t* extra = nullptr;
  // The first extra sample decides: its presence turns alpha on, and only the associated type
  // marks the colours as premultiplied. The array stays libtiff's property.
  if (TIFFGetField(t, TIFFTAG_EXTRASAMPLES, &extra_count, &extra) && extra_count > 0 && extra) {
    l.alpha = true;
    l.associated = extra[0] == EXTRASAMPLE_ASSOCALPHA;
  }
  // Palette, YCbCr and the like fall under rgb because read_rgba converts them to RGB.
  l.model = l.photometric == PHOTOMETRIC_MINISBLACK ? ColorModel::gray
            : l.photometric == PHOTOMETRIC_SEPARATED ? ColorModel::cmyk
                                                     : ColorModel::rgb;
  return l;
}

// Layouts whose samples are copied as they are.
bool reads_directly(const Layout& l) {
  const int colours = l.model == ColorModel::gray ? 1 : l.model == ColorModel::cmyk ? 4 : 3;
  const bool photometric_ok = l.photometric == PHOTOMETRIC_MINISBLACK || l.photometric == PHOTOMETRIC_RGB ||
                              (l.photometric == PHOTOMETRIC_SEPARATED && l.inkset == INKSET_CMYK);
  const bool depth_ok = (l.format == SAMPLEFORMAT_UINT && (l.bits == 8 || l.bits == 16)) ||
                        (l.format == SAMPLEFORMAT_IEEEFP && l.bits == 32);
  // Up to four extra samples are accepted, and only when the file declares them. RGB with 5
  // declared samples passes and copy_row drops the fifth; RGB with an undeclared fourth goes to
  // read_rgba.
  return photometric_ok && depth_ok && l.planar == PLANARCONFIG_CONTIG && l.samples >= colours &&
         l.samples <= colours + 4 && (l.samples == colours || l.alpha);
}

// Copies one row of file samples into the bitmap, dropping extra samples
// past alpha and turning floats into 16-bit integers.
void copy_row(const Layout& l, const std::uint8_t* in, Bitmap* image, int y, std::uint32_t x0, std::uint32_t count) {
  const int keep = image->channels();
  for (std::uint32_t i = 0; i < count; ++i) {
    for (int c = 0; c < keep; ++c) {
      // The source steps by the file's sample count, the target by `keep`: with 5 samples per
      // pixel, pixel 2's green is sample 11 of the row.
      const std::size_t s = static_cast<std::size_t>(i) * l.samples + c;
      if (l.bits == 8) {
        image->row(y)[(x0 + i) * keep + c] = in[s];
      } else {
        std::uint16_t v;
        if (l.bits == 16) {
          // libtiff has already put the bytes into the machine's order. memcpy is used because the
          // byte buffer promises no alignment.
          std::memcpy(&v, in + s * 2, 2);
        } else {
          float f;
          std::memcpy(&f, in + s * 4, 4);
          // Values outside 0 to 1 are clamped, the rest rounded: 0.5 becomes 32768 and 1.0 becomes
          // 65535.
          v = static_cast<std::uint16_t>(std::clamp(f, 0.0f, 1.0f) * 65535.0f + 0.5f);
        }
        std::memcpy(image->row(y) + ((x0 + i) * keep + c) * 2, &v, 2);
      }
    }
  }
}

// Reads through one tile or one scanline buffer and hands the rows to copy_row. The bitmap must
// already be allocated with the layout's size. False means a read failed or the sizes do not fit
// together; the bitmap may then be partly filled.
bool read_direct(TIFF* t, const Layout& l, Bitmap* image) {
  if (TIFFIsTiled(t)) {
    std::uint32_t tw = 0, th = 0;
    TIFFGetField(t, TIFFTAG_TILEWIDTH, &tw);
    TIFFGetField(t, TIFFTAG_TILELENGTH, &th);
    const tmsize_t size = TIFFTileSize(t);
    if (tw == 0 || th == 0 || size <= 0) return false;
    std::vector<std::uint8_t> tile(static_cast<std::size_t>(size));
    const std::size_t tile_row = static_cast<std::size_t>(tw) * l.samples * (l.bits / 8);
    // copy_row trusts its input pointer, so the buffer must hold all `th` rows of the size
    // computed from the layout.
    if (tile_row * th > tile.size()) return false;
    for (std::uint32_t ty = 0; ty < l.height; ty += th) {
      for (std::uint32_t tx = 0; tx < l.width; tx += tw) {
        if (TIFFReadTile(t, tile.data(), tx, ty, 0, 0) < 0) return false;
        // Tiles at the right and bottom edges are stored full size but only partly used: at width
        // 1000 and tile width 256, the tile at 768 gives 232 columns.
        const std::uint32_t rows = std::min(th, l.height - ty), cols = std::min(tw, l.width - tx);
        for (std::uint32_t r = 0; r < rows; ++r) {
          copy_row(l, tile.data() + r * tile_row, image, static_cast<int>(ty + r), tx, cols);
        }
      }
    }
    return true;
  }
  const tmsize_t size = TIFFScanlineSize(t);
  // Guards copy_row in the same way: a scanline shorter than width * samples * bytes would be read
  // past its end.
  if (size <= 0 || static_cast<std::size_t>(size) < static_cast<std::size_t>(l.width) * l.samples * (l.bits / 8)) {
    return false;
  }
  std::vector<std::uint8_t> line(static_cast<std::size_t>(size));
  // Rows are taken from top to bottom, because within a compressed strip libtiff decodes them in
  // sequence.
  for (std::uint32_t y = 0; y < l.height; ++y) {
    if (TIFFReadScanline(t, line.data(), y, 0) < 0) return false;
    copy_row(l, line.data(), image, static_cast<int>(y), 0, l.width);
  }
  return true;
}

// Everything else (palette, bilevel, YCbCr, Lab, planes, odd depths) as
// 8-bit RGB through libtiff, which hands over premultiplied RGBA.
bool read_rgba(TIFF* t, const Layout& l, std::span<const std::uint8_t> icc, Bitmap* image, char* message) {
  TIFFRGBAImage reader;
  if (!TIFFRGBAImageOK(t, message) || !TIFFRGBAImageBegin(&reader, t, 0, message)) return false;
  reader.req_orientation = reader.orientation;  // the orientation tag is carried, not applied
  std::vector<std::uint32_t> raster;
  const bool ok = image->allocate(static_cast<int>(l.width), static_cast<int>(l.height),
                                  space_for_pixels(icc, ColorModel::rgb), l.alpha, 8);
  // Taken only once the bitmap exists, so that a failed allocation does not cost a second large
  // buffer.
  if (ok) raster.resize(static_cast<std::size_t>(l.width) * l.height);
  const bool got = ok && TIFFRGBAImageGet(&reader, raster.data(), l.width, l.height);
  // Has to run whether or not the pixels arrived, because it frees what TIFFRGBAImageBegin set up.
  TIFFRGBAImageEnd(&reader);
  if (!got) return false;
  const int channels = image->channels();
  for (std::uint32_t y = 0; y < l.height; ++y) {
    // The raster's first row is the bottom one.
    const std::uint32_t* src = raster.data() + static_cast<std::size_t>(l.height - 1 - y) * l.width;
    std::uint8_t* dst = image->row(static_cast<int>(y));
    for (std::uint32_t x = 0; x < l.width; ++x, dst += channels) {
      const std::uint32_t p = src[x];
      const unsigned a = TIFFGetA(p);
      const unsigned rgb[3] = {TIFFGetR(p), TIFFGetG(p), TIFFGetB(p)};
      for (int c = 0; c < 3; ++c) {
        // Undoes the premultiplication with rounding: colour 64 at alpha 128 gives (16320 + 64) /
        // 128 = 128. Alpha 0 would divide by zero and yields black; a colour above its alpha would
        // pass 255 and is capped.
        dst[c] = static_cast<std::uint8_t>(!image->alpha ? rgb[c] : a == 0 ? 0 : std::min(255u, (rgb[c] * 255 + a / 2) / a));
      }
      if (image->alpha) dst[3] = static_cast<std::uint8_t>(a);
    }
  }
  return true;
}

// Keeps the lossless schemes listed here and maps the older Deflate code to the Adobe one. Any
// other value, such as JPEG or 0, becomes LZW.
std::uint16_t writable_compression(int source) {
  switch (source) {
    case COMPRESSION_NONE:
    case COMPRESSION_LZW:
    case COMPRESSION_PACKBITS:
    case COMPRESSION_ADOBE_DEFLATE: return static_cast<std::uint16_t>(source);
    case COMPRESSION_DEFLATE: return COMPRESSION_ADOBE_DEFLATE;
    default: return COMPRESSION_LZW;
  }
}

}  // namespace

bool count_tiff(const SourceFile& file, int* count, std::string* err) {
  Stream stream{file.bytes};
  Tiff t = open_tiff(&stream, "r");
  if (!t) {
    if (err) *err = damaged(stream);
    return false;
  }
  // Opening has already read the first directory, so the count starts at 1 and each further
  // successful read adds one.
  tdir_t pages = 1;
  while (pages < kMaxCountedPages && TIFFReadDirectory(t.get())) ++pages;
  *count = static_cast<int>(pages);
  return true;
}

bool decode_tiff(const SourceFile& file, DecodedFrame* out, std::string* err) {
  Stream stream{file.bytes};
  Tiff t = open_tiff(&stream, "r");
  if (!t) {
    if (err) *err = damaged(stream);
    return false;
  }
  const Layout l = read_layout(t.get());
  // Checked before any pixel memory is requested, since both numbers come straight from the file.
  if (!plausible_size(l.width, l.height, file.bytes.size(), err)) return false;
  std::uint32_t icc_length = 0;
  void* icc_data = nullptr;
  std::span<const std::uint8_t> icc;
  // `icc` points into libtiff's copy of the tag, so it is good only while `t` is open on this
  // directory.
  if (TIFFGetField(t.get(), TIFFTAG_ICCPROFILE, &icc_length, &icc_data) && icc_data) {
    icc = {static_cast<const std::uint8_t*>(icc_data), icc_length};
  }
  bool ok;
  if (reads_directly(l)) {
    ok = out->image.allocate(static_cast<int>(l.width), static_cast<int>(l.height), space_for_pixels(icc, l.model),
                             l.alpha, l.bits == 8 ? 8 : 16) &&
         read_direct(t.get(), l, &out->image);
    // Bitmaps hold straight alpha. read_rgba divides for itself, so only the direct path needs
    // this step.
    if (ok && l.alpha && l.associated) unpremultiply(&out->image);
  } else {
    ok = read_rgba(t.get(), l, icc, &out->image, stream.message);
  }
  if (!ok) {
    // A failed read may leave some rows filled, so no partial image is handed out.
    out->image.pixels.reset();
    if (err) *err = damaged(stream);
    return false;
  }
  float rx = 0, ry = 0;
  std::uint16_t unit = RESUNIT_INCH;
  TIFFGetFieldDefaulted(t.get(), TIFFTAG_RESOLUTIONUNIT, &unit);
  if (TIFFGetField(t.get(), TIFFTAG_XRESOLUTION, &rx) && TIFFGetField(t.get(), TIFFTAG_YRESOLUTION, &ry) && rx > 0 &&
      ry > 0 && unit != RESUNIT_NONE) {
    // Per-centimetre values become per-inch ones: 100 per centimetre is 254 dpi. With no unit the
    // two numbers give only a ratio, and `dpi` stays unset.
    const double scale = unit == RESUNIT_CENTIMETER ? 2.54 : 1.0;
    out->dpi = Resolution{rx * scale, ry * scale};
  }
  // Kept as the raw tag value; writable_compression turns such a value into one the writer uses.
  out->tiff_compression = l.compression;
  return true;
}

// Sets the tags, then writes the rows in order, then the directory. On failure `out` may hold part
// of a file, so only a true result makes it usable.
bool encode_tiff(const Bitmap& image, const EncodeOptions& options, std::vector<std::uint8_t>* out,
                 std::string* err) {
  out->clear();
  // Uncompressed size and room for the tags: the buffer never grows by doubling.
  out->reserve(image.bytes_per_row() * static_cast<std::size_t>(image.height) + (1u << 20));
  Stream stream;
  stream.output = out;
  Tiff t = open_tiff(&stream, "w");
  if (!t) {
    if (err) *err = "the TIFF writer could not start.";
    return false;
  }
  const std::uint16_t compression = writable_compression(options.tiff_compression);
  const std::uint16_t photometric = image.model() == ColorModel::gray   ? PHOTOMETRIC_MINISBLACK
                                    : image.model() == ColorModel::cmyk ? PHOTOMETRIC_SEPARATED
                                                                        : PHOTOMETRIC_RGB;
  TIFFSetField(t.get(), TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(image.width));
  TIFFSetField(t.get(), TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(image.height));
  TIFFSetField(t.get(), TIFFTAG_BITSPERSAMPLE, static_cast<std::uint16_t>(image.bits));
  TIFFSetField(t.get(), TIFFTAG_SAMPLESPERPIXEL, static_cast<std::uint16_t>(image.channels()));
  TIFFSetField(t.get(), TIFFTAG_PHOTOMETRIC, photometric);
  TIFFSetField(t.get(), TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(t.get(), TIFFTAG_COMPRESSION, compression);
  // Storing differences between neighbouring samples helps these two schemes; the predictor tag
  // does not apply to PackBits or uncompressed data.
  if (compression == COMPRESSION_LZW || compression == COMPRESSION_ADOBE_DEFLATE) {
    TIFFSetField(t.get(), TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
  }
  if (image.alpha) {
    // Declares straight alpha, matching how the decoders here fill a bitmap.
    const std::uint16_t extra = EXTRASAMPLE_UNASSALPHA;
    TIFFSetField(t.get(), TIFFTAG_EXTRASAMPLES, 1, &extra);
  }
  // libtiff derives the default from the row size, so width, depth and sample count must be set
  // before.
  TIFFSetField(t.get(), TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(t.get(), 0));
  const std::vector<std::uint8_t>& icc = image.space->icc();
  if (!icc.empty()) TIFFSetField(t.get(), TIFFTAG_ICCPROFILE, static_cast<std::uint32_t>(icc.size()), icc.data());
  if (options.dpi) {
    TIFFSetField(t.get(), TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    TIFFSetField(t.get(), TIFFTAG_XRESOLUTION, static_cast<float>(options.dpi->x));
    TIFFSetField(t.get(), TIFFTAG_YRESOLUTION, static_cast<float>(options.dpi->y));
  }
  // A scratch row, so that the const image is never changed.
  std::vector<std::uint8_t> line(image.bytes_per_row());
  for (int y = 0; y < image.height; ++y) {
    // libtiff's predictor works in the buffer it is given.
    std::memcpy(line.data(), image.row(y), line.size());
    if (TIFFWriteScanline(t.get(), line.data(), static_cast<std::uint32_t>(y), 0) < 0) {
      if (err) *err = damaged(stream);
      return false;
    }
  }
  // Flushes the last strip and writes the tags. It is called explicitly because TIFFClose returns
  // no result, and a failure there would go unnoticed.
  if (!TIFFWriteDirectory(t.get())) {
    if (err) *err = std::string("the TIFF writer failed: ") + stream.message + ".";
    return false;
  }
  // Closes the handle while `stream` and `out` are still in place for its last callbacks.
  t.reset();
  return true;
}

}  // namespace quickaction
