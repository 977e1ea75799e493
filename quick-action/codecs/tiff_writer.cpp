// TIFF writing through libtiff: 8 and 16-bit gray, RGB and CMYK with
// unassociated alpha, the profile and the resolution, in the source's
// compression where libtiff writes it (LZW otherwise).

#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>

#include "quick-action/codecs/codec.h"

namespace quickaction {

namespace {

// libtiff may allocate at most this much in one piece (a strip, a tile, a tag).
constexpr tmsize_t kMaxSingleAllocation = tmsize_t(1) << 30;

// The file being written, in memory.
struct Stream {
  // The caller owns this vector; Stream only points at it, so it has to outlive the TIFF handle.
  std::vector<std::uint8_t>* output = nullptr;
  // Next write position. It can lie before the end of the buffer, as when libtiff goes back to
  // fill in an offset.
  toff_t at = 0;
  char message[200] = {};
};

tmsize_t stream_read(thandle_t, void*, tmsize_t) { return 0; }

// Overwrites or extends, depending on the position. In a 1000-byte buffer, 4 bytes written at 4
// replace bytes 4 to 7 and the size stays 1000; 10 bytes written at 998 first grow it to 1008.
tmsize_t stream_write(thandle_t h, void* buf, tmsize_t size) {
  auto* s = static_cast<Stream*>(h);
  if (size < 0) return 0;
  const std::size_t end = static_cast<std::size_t>(s->at) + static_cast<std::size_t>(size);
  if (end > s->output->size()) s->output->resize(end);
  std::memcpy(s->output->data() + s->at, buf, static_cast<std::size_t>(size));
  s->at = end;
  return size;
}

toff_t stream_size(thandle_t h) { return static_cast<Stream*>(h)->output->size(); }

// Offsets are unsigned, so a step back arrives as a huge number and the sum wraps: from 100, an
// offset of 2^64 - 10 gives 90. Seeking past the end does not grow the buffer; the next write
// does, and resize fills the gap with zeros.
toff_t stream_seek(thandle_t h, toff_t offset, int whence) {
  auto* s = static_cast<Stream*>(h);
  const toff_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? s->at : stream_size(h);
  s->at = base + offset;
  return s->at;
}

int stream_close(thandle_t) { return 0; }
// Returning 0 tells libtiff that the stream cannot be mapped into memory, so it keeps to the other
// callbacks.
int stream_map(thandle_t, void**, toff_t*) { return 0; }
void stream_unmap(thandle_t, void*, toff_t) {}

// Keeps the first message, since later ones tend to be consequences of it, cut to 199 characters
// and a terminator. The nonzero result marks the error as handled, so libtiff does not pass it on
// to its global handler, which prints to stderr.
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

// The same Stream serves as the file handle and as the error handlers' user data, so even a
// failure while opening leaves its message there. libtiff copies the settings during the open
// call, which is why the options can be freed right after it.
Tiff open_tiff(Stream* stream, const char* mode) {
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  TIFFOpenOptionsSetMaxSingleMemAlloc(options, kMaxSingleAllocation);
  TIFFOpenOptionsSetErrorHandlerExtR(options, on_tiff_error, stream);
  TIFFOpenOptionsSetWarningHandlerExtR(options, on_tiff_warning, stream);
  Tiff tiff(TIFFClientOpenExt("memory", mode, stream, stream_read, stream_write, stream_seek, stream_close,
                              stream_size, stream_map, stream_unmap, options));
  TIFFOpenOptionsFree(options);
  return tiff;
}

std::string damaged(const Stream& s) {
  return std::string("the TIFF file is damaged") + (s.message[0] ? std::string(": ") + s.message : "") + ".";
}

// Both Deflate codes name the same compressed data; the older one is written as the Adobe code.
// Any value not listed, such as JPEG or a fax scheme, ends as LZW, which works for each sample
// layout written here.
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

bool encode_tiff(const Bitmap& image, const EncodeOptions& options, std::vector<std::uint8_t>* out,
                 std::string* err) {
  // Cleared before anything can fail, so the old content is lost even on error, and a later
  // failure can leave part of a file in it. Use the buffer only after a true result.
  out->clear();
  // Uncompressed size and room for the tags: the buffer never grows by doubling.
  out->reserve(image.bytes_per_row() * static_cast<std::size_t>(image.height) + (1u << 20));
  Stream stream;
  stream.output = out;
  // Declared after stream, so on an early return the handle is destroyed first. Closing may still
  // flush data through the callbacks, which need a live Stream.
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
  // The count includes alpha: RGB with alpha has 4 samples, CMYK with alpha 5.
  TIFFSetField(t.get(), TIFFTAG_SAMPLESPERPIXEL, static_cast<std::uint16_t>(image.channels()));
  TIFFSetField(t.get(), TIFFTAG_PHOTOMETRIC, photometric);
  TIFFSetField(t.get(), TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(t.get(), TIFFTAG_COMPRESSION, compression);
  // The predictor tag belongs to these codecs and is known to libtiff only once the compression is
  // set, so this must follow the compression tag. It stores differences between neighbouring
  // pixels: samples 100, 102, 103 become 100, 2, 1, which pack better.
  if (compression == COMPRESSION_LZW || compression == COMPRESSION_ADOBE_DEFLATE) {
    TIFFSetField(t.get(), TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
  }
  // Without this tag a reader could not tell what the sample beyond the colour channels means.
  // Unassociated says that the colours are not multiplied by alpha.
  if (image.alpha) {
    const std::uint16_t extra = EXTRASAMPLE_UNASSALPHA;
    TIFFSetField(t.get(), TIFFTAG_EXTRASAMPLES, 1, &extra);
  }
  // libtiff derives the default from the length of a row, so width, depth, sample count and planar
  // layout have to be set before this call.
  TIFFSetField(t.get(), TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(t.get(), 0));
  const std::vector<std::uint8_t>& icc = image.space->icc();
  if (!icc.empty()) TIFFSetField(t.get(), TIFFTAG_ICCPROFILE, static_cast<std::uint32_t>(icc.size()), icc.data());
  if (options.dpi) {
    TIFFSetField(t.get(), TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    TIFFSetField(t.get(), TIFFTAG_XRESOLUTION, static_cast<float>(options.dpi->x));
    TIFFSetField(t.get(), TIFFTAG_YRESOLUTION, static_cast<float>(options.dpi->y));
  }
  // One row buffer serves the whole image; encoding from a copy keeps the const bitmap unchanged.
  std::vector<std::uint8_t> line(image.bytes_per_row());
  for (int y = 0; y < image.height; ++y) {
    // libtiff's predictor works in the buffer it is given.
    std::memcpy(line.data(), image.row(y), line.size());
    if (TIFFWriteScanline(t.get(), line.data(), static_cast<std::uint32_t>(y), 0) < 0) {
      if (err) *err = damaged(stream);
      return false;
    }
  }
  // Flushes the last strip, then writes the tags and links them from the file header; until then
  // the output is not a readable TIFF.
  if (!TIFFWriteDirectory(t.get())) {
    if (err) *err = std::string("the TIFF writer failed: ") + stream.message + ".";
    return false;
  }
  t.reset();
  return true;
}

}  // namespace quickaction
