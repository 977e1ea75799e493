// PNG and animated PNG through libpng. libpng has no APNG support of its
// own: each animation frame is decoded by handing libpng a small PNG made of
// the file's header chunks and the frame's data.

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <csetjmp>
#include <new>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/byte_order.h"
#include "platform/set_error.h"
#include "raster-decode/decode_sentences.h"
#include "raster-decode/exif_block.h"
#include "raster-decode/file_reader.h"
#include "raster-decode/frame_canvas.h"
#include "raster-decode/system_formats.h"

namespace photodoc {

namespace {

// Packs four letters in file order, first letter highest, so the result compares directly with
// load_be32: "IHDR" is 0x49484452. The array of 5 counts the closing null.
constexpr std::uint32_t chunk_type(const char (&t)[5]) {
  return (std::uint32_t(std::uint8_t(t[0])) << 24) | (std::uint32_t(std::uint8_t(t[1])) << 16) |
         (std::uint32_t(std::uint8_t(t[2])) << 8) | std::uint32_t(std::uint8_t(t[3]));
}

// Appends length, type, data and checksum. The checksum covers type and data but not the length,
// hence the start at `at` and the 4 added bytes. Null data is fine with a length of 0.
void put_chunk(std::vector<std::uint8_t>& v, std::uint32_t type, const std::uint8_t* data, std::size_t length) {
  platform::append_be32(&v, static_cast<std::uint32_t>(length));
  const std::size_t at = v.size();
  platform::append_be32(&v, type);
  v.insert(v.end(), data, data + length);
  platform::append_be32(&v, static_cast<std::uint32_t>(crc32(0, v.data() + at, static_cast<uInt>(length + 4))));
}

struct Chunk {
  std::uint32_t type = 0;
  std::span<const std::uint8_t> data;
};

struct ApngFrame {
  FrameRect rect;
  double delay = 0;
  std::uint8_t dispose = 0;  // 0 none, 1 background, 2 previous
  std::uint8_t blend = 0;    // 0 source, 1 over
  // Views into the file's bytes, in file order; they are valid only while those bytes are.
  std::vector<std::span<const std::uint8_t>> data;  // zlib stream pieces
};

// The chunk structure of a PNG file: what the properties need and what the
// animation frames are built from.
struct PngLayout {
  // Stays empty until a header of the right length is found, and that is how its absence is
  // noticed.
  std::span<const std::uint8_t> ihdr;
  std::vector<Chunk> header_chunks;  // ancillary chunks before the image data, copied into frame streams
  bool has_icc = false, has_srgb = false;
  std::optional<double> dpi, dpi_y;  // pHYs across and down
  ExifFacts exif;
  std::uint32_t declared_frames = 0;
  std::vector<ApngFrame> frames;
};

// A pHYs chunk in pixels per metre; a vertical count of 0 repeats the horizontal one.
void read_phys(std::span<const std::uint8_t> data, PngLayout* out) {
  const std::uint32_t across = platform::load_be32(data.data()), down = platform::load_be32(data.data() + 4);
  if (across == 0) return;
  // An inch is 0.0254 m: 2835 pixels per metre give about 72 dpi.
  out->dpi = across * 0.0254;
  out->dpi_y = (down > 0 ? down : across) * 0.0254;
}

// Walks the chunks once and sorts them into properties, header chunks and frames. Nothing is
// decompressed and no checksum is tested here. The spans in `out` point into `png`, which must
// therefore outlive the layout.
bool parse_layout(std::span<const std::uint8_t> png, PngLayout* out, std::string* err) {
  // The first 8 bytes are the signature.
  std::size_t at = 8;
  bool seen_idat = false;
  ApngFrame* current = nullptr;
  // Twelve bytes are the least a chunk takes: length, type and checksum. The test also keeps the
  // subtraction below from wrapping.
  while (at + 12 <= png.size()) {
    const std::uint32_t length = platform::load_be32(png.data() + at);
    const std::uint32_t type = platform::load_be32(png.data() + at + 4);
    if (length > png.size() - at - 12) break;  // cut short: libpng reports it when it matters
    const std::span<const std::uint8_t> data = png.subspan(at + 8, length);
    at += 12 + std::size_t(length);
    if (type == chunk_type("IHDR")) {
      if (length != 13) break;
      out->ihdr = data;
    } else if (type == chunk_type("IDAT")) {
      seen_idat = true;
      // The main image is part of the animation only if exactly one fcTL came before it. Otherwise
      // it is a still for viewers without animation, and no frame gets its data.
      if (current && current == &out->frames.front() && out->frames.size() == 1) current->data.push_back(data);
    } else if (type == chunk_type("IEND")) {
      break;
    } else if (type == chunk_type("acTL") && length == 8 && !seen_idat) {
      out->declared_frames = platform::load_be32(data.data());
    } else if (type == chunk_type("fcTL") && length == 26) {
      ApngFrame f;
      // The fields are taken in the order x, y, width, height, though the chunk stores width and
      // height first.
      f.rect = {static_cast<int>(platform::load_be32(data.data() + 12)),
                static_cast<int>(platform::load_be32(data.data() + 16)),
                static_cast<int>(platform::load_be32(data.data() + 4)),
                static_cast<int>(platform::load_be32(data.data() + 8))};
      const std::uint16_t num = platform::load_be16(data.data() + 20), den = platform::load_be16(data.data() + 22);
      // A denominator of 0 stands for hundredths: 5/0 is 0.05 s, and 1/25 is 0.04 s.
      f.delay = double(num) / double(den == 0 ? 100 : den);
      f.dispose = data[24];
      f.blend = data[25];
      // Such values would turn negative as int. With no frames declared, PngCodec::init treats the
      // file as a still; a height or y that large comes out negative and fails frames_fit_canvas.
      if (platform::load_be32(data.data() + 4) > 0x7fffffff || platform::load_be32(data.data() + 12) > 0x7fffffff) {
        out->declared_frames = 0;
      }
      out->frames.push_back(std::move(f));
      // Taken anew after each push_back, since growing the vector may move the frames.
      current = &out->frames.back();
    } else if (type == chunk_type("fdAT") && length >= 4) {
      // The first four bytes are a sequence number, not image data. It is not checked: pieces are
      // joined in file order.
      if (current) current->data.push_back(data.subspan(4));
    } else if (!seen_idat) {
      if (type == chunk_type("iCCP")) out->has_icc = true;
      if (type == chunk_type("sRGB")) out->has_srgb = true;
      if (type == chunk_type("pHYs") && length == 9 && data[8] == 1) {
        read_phys(data, out);
      }
      // The animation chunks stay out, as each frame stream is a plain PNG with one image.
      if (type != chunk_type("acTL") && type != chunk_type("fcTL")) out->header_chunks.push_back({type, data});
    }
    // Stands outside the chain above so that Exif data after the image data counts too; if there
    // are several blocks, the last is used.
    if (type == chunk_type("eXIf")) out->exif = read_exif_block(data);
  }
  if (out->ihdr.empty()) {
    platform::set_error(err, "The PNG file has no image header.");
    return false;
  }
  return true;
}

// ---- libpng decoding of one stream ----

constexpr int kBandRows = 64;
constexpr std::size_t kFileBuffer = std::size_t(1) << 16;

// Where libpng reads from: bytes in memory, or a file through a buffer.
struct PngRead {
  std::span<const std::uint8_t> data;
  const FileReader* file = nullptr;
  std::uint64_t file_pos = 0;
  std::vector<std::uint8_t> buffer;
  std::size_t buffer_pos = 0;
  // Index into `data` for memory, into `buffer` for a file.
  std::size_t pos = 0;
  char message[160] = {};
  bool cut_short = false;  // libpng asked for bytes past the end
  // Kept here and not in run_libpng, where the long jump would skip the vector's destructor and
  // leak it.
  std::vector<png_bytep> rows;
};

// libpng requires that an error handler does not return. The text is copied first, as it may not
// outlast the jump to run_libpng's setjmp.
void on_png_error(png_structp png, png_const_charp msg) {
  auto* r = static_cast<PngRead*>(png_get_error_ptr(png));
  std::snprintf(r->message, sizeof r->message, "%s", msg ? msg : "");
  png_longjmp(png, 1);
}

// Replaces libpng's default handler, which prints warnings to stderr.
void on_png_warning(png_structp, png_const_charp) {}

// Delivers exactly `n` bytes or raises an error, because libpng has no way to take a short read.
void on_png_read(png_structp png, png_bytep out, png_size_t n) {
  auto* r = static_cast<PngRead*>(png_get_io_ptr(png));
  if (!r->file) {
    if (n > r->data.size() - r->pos) {
      r->cut_short = true;
      png_error(png, "the data ends early");
    }
    std::memcpy(out, r->data.data() + r->pos, n);
    r->pos += n;
    return;
  }
  // One request may span several fills: 100000 bytes from a fresh start take 65536 and then 34464,
  // if the file reads give full buffers.
  while (n > 0) {
    if (r->pos == r->buffer.size()) {
      // Back to full size, since the fill before may have shrunk the buffer to what it got.
      r->buffer.resize(kFileBuffer);
      const std::int64_t got = r->file->read_at(r->file_pos, r->buffer.data(), kFileBuffer);
      if (got <= 0) {
        // Zero bytes mean the end of the file, a negative count a failed read. Only the first is
        // reported as a file cut short.
        r->cut_short = got == 0;
        png_error(png, got == 0 ? "the data ends early" : "the file could not be read");
      }
      r->buffer.resize(static_cast<std::size_t>(got));
      r->file_pos += static_cast<std::uint64_t>(got);
      r->pos = 0;
    }
    const std::size_t take = std::min(n, r->buffer.size() - r->pos);
    std::memcpy(out, r->buffer.data() + r->pos, take);
    r->pos += take;
    out += take;
    n -= take;
  }
}

// What libpng reports besides the pixels, and the band rows go through.
struct PngExtras {
  std::vector<std::uint8_t> palette;  // RGB triples of an indexed image
  std::vector<std::uint8_t> icc;
  bool indexed = false;
  int colors = 0;
  // Held here, in the caller's frame, so that its pixels are freed even when an error jumps out of
  // run_libpng.
  DecodedImage band;  // streaming: the rows of one band
  bool stopped = false;  // the sink refused the image
};

// The decoded image's space from what libpng reported.
[[gnu::noinline]] void set_space(DecodedImage* image, const PngExtras& extras) {
  if (extras.indexed) {
    // The palette holds three bytes per entry, so 768 bytes make 256 colours.
    image->color_space = indexed_color_space(extras.palette, static_cast<int>(extras.palette.size() / 3));
    return;
  }
  ImageColorSpaceRef space = color_space_from_icc(extras.icc);
  // A profile for the wrong number of colours is dropped, and the default gray or sRGB space takes
  // its place.
  if (space && (space->model == ColorModel::Monochrome) != (extras.colors == 1)) space = nullptr;
  image->color_space = space ? space : extras.colors == 1 ? gray_gamma22_color_space() : srgb_color_space();
}

// False when memory runs out; nothing is thrown into libpng's frames.
[[gnu::noinline]] bool read_extras(png_structp png, png_infop info, PngExtras* extras) {
  try {
    png_colorp palette = nullptr;
    int count = 0;
    if (extras->indexed && png_get_PLTE(png, info, &palette, &count) && count > 0) {
      for (int i = 0; i < count; ++i) {
        extras->palette.insert(extras->palette.end(), {palette[i].red, palette[i].green, palette[i].blue});
      }
    }
    png_charp name = nullptr;
    png_bytep profile = nullptr;
    png_uint_32 length = 0;
    int compression = 0;
    // Copied because the profile belongs to libpng and goes away with the read struct.
    if (png_get_iCCP(png, info, &name, &compression, &profile, &length)) extras->icc.assign(profile, profile + length);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

// Collects the row addresses for png_read_image, so the pixels of `out` must already be allocated.
// Catches a failed allocation itself and reports it as false, so run_libpng can raise it as a
// libpng error.
[[gnu::noinline]] bool point_rows(PngRead* read, DecodedImage* out) {
  try {
    read->rows.resize(static_cast<std::size_t>(out->height));
  } catch (const std::bad_alloc&) {
    return false;
  }
  for (int y = 0; y < out->height; ++y) read->rows[static_cast<std::size_t>(y)] = out->row(y);
  return true;
}

// Kept out of line, like the helpers above, so that whatever the call needs stays out of the frame
// the long jump returns to.
[[gnu::noinline]] bool sink_begin(RowSink* sink, const DecodedImage& shape) { return sink->begin(shape); }
[[gnu::noinline]] void sink_rows(RowSink* sink, int first, const DecodedImage& band) { sink->rows(first, band); }

// The part that runs under libpng's long jump: no objects of its own that
// need destroying. Native: palette images without transparency stay
// indexed, gray stays gray, 16-bit stays 16-bit. Otherwise everything
// becomes straight 8-bit RGBA. With a sink, non-interlaced rows go to it a
// band at a time; otherwise the image is decoded whole into `out`.
bool run_libpng(PngRead* read, bool native, DecodedImage* out, PngExtras* extras, RowSink* sink) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, read, on_png_error, on_png_warning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  // Every later png_error lands here a second time with a nonzero result. `png` and `info` are set
  // before setjmp and not changed until they are destroyed, so their values still hold after the
  // jump.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_set_read_fn(png, read, on_png_read);
  // Lifts libpng's default limit of one million pixels a side to the largest size PNG allows.
  png_set_user_limits(png, 0x7fffffff, 0x7fffffff);
  // Every chunk's CRC is still checked, so damage is still found; the
  // stream's own checksum only repeats that work.
  png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
  png_read_info(png, info);
  const int color_type = png_get_color_type(png, info);
  const int depth = png_get_bit_depth(png, info);
  const bool trns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
  const bool interlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
  // A palette with transparency does not stay indexed: png_set_expand below turns it into RGBA.
  extras->indexed = native && color_type == PNG_COLOR_TYPE_PALETTE && !trns;
  if (!native) {
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    // Adds opaque alpha only where the image has none; transparency from the file has already
    // become alpha through the expansion.
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  } else if (!extras->indexed) {
    png_set_expand(png);
    // PNG stores 16-bit samples high byte first; this turns them into little-endian order.
    if (depth == 16) png_set_swap(png);
  }
  png_set_interlace_handling(png);
  // From here on libpng describes the output, not the file: a 4-bit gray image now reports a depth
  // of 8. So every conversion has to be set before this call, and channels, depth and row size be
  // asked after it.
  png_read_update_info(png, info);
  const int channels = png_get_channels(png, info);
  const bool alpha = !extras->indexed && (channels == 2 || channels == 4);
  extras->colors = extras->indexed ? 1 : (channels >= 3 ? 3 : 1);
  // The helper answers false instead of throwing, and the error is then raised libpng's own way,
  // through the jump.
  if (!read_extras(png, info, extras)) png_error(png, "out of memory");
  if (extras->indexed && extras->palette.empty()) png_error(png, "the palette is missing");
  const int width = static_cast<int>(png_get_image_width(png, info));
  const int height = static_cast<int>(png_get_image_height(png, info));
  const AlphaInfo alpha_info = alpha ? AlphaInfo::Straight : AlphaInfo::None;
  // Only images without interlacing can be streamed, since an interlaced one has its rows complete
  // only after the last pass.
  if (sink && !interlaced) {
    DecodedImage& band = extras->band;
    // libpng writes a full row of its own size through each pointer, so the band's rows must match
    // that size exactly.
    if (!band.allocate(width, std::min(height, kBandRows), extras->colors, alpha_info, png_get_bit_depth(png, info)) ||
        png_get_rowbytes(png, info) != band.bytes_per_row) {
      png_error(png, "out of memory");
    }
    set_space(&band, *extras);
    // Gets the measures of the whole image but no pixels. decode_png_stream tells by that whether
    // the rows have been handed over already.
    DecodedImage& shape = *out;
    shape.width = width;
    shape.height = height;
    shape.bits_per_component = band.bits_per_component;
    shape.color_components = band.color_components;
    shape.alpha = alpha_info;
    shape.bytes_per_row = band.bytes_per_row;
    shape.color_space = band.color_space;
    // A sink that declines is no failure: the result is true, and no row is decoded.
    if (!sink_begin(sink, shape)) {
      extras->stopped = true;
      png_destroy_read_struct(&png, &info, nullptr);
      return true;
    }
    for (int y = 0; y < height; y += kBandRows) {
      // The last band may be shorter: 150 rows go out as 64, 64 and 22, starting at 0, 64 and 128.
      const int count = std::min(kBandRows, height - y);
      for (int k = 0; k < count; ++k) png_read_row(png, band.row(k), nullptr);
      band.height = count;
      sink_rows(sink, y, band);
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
  }
  if (!out->allocate(width, height, extras->colors, alpha_info, png_get_bit_depth(png, info)) ||
      png_get_rowbytes(png, info) != out->bytes_per_row) {
    png_error(png, "out of memory");
  }
  if (!point_rows(read, out)) png_error(png, "out of memory");
  // Runs all interlace passes itself, which is why it needs the address of each row at once.
  png_read_image(png, read->rows.data());
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

// Decodes a stream whole, or through `sink` in bands.
bool decode_png_stream(PngRead* read, bool native, DecodedImage* out, std::string* err, RowSink* sink = nullptr) {
  // Lives outside run_libpng so that its vectors are destroyed normally after a long jump.
  PngExtras extras;
  if (!run_libpng(read, native, out, &extras, sink)) {
    out->pixels.reset();
    // Missing data is named before libpng's own message, which would only tell how the shortage
    // showed.
    platform::set_error(err, read->cut_short ? cut_short_sentence("PNG") : damaged_sentence("PNG", read->message));
    return false;
  }
  if (sink && out->has_pixels()) {
    // Interlaced: decoded whole, handed over as one band.
    set_space(out, extras);
    if (sink->begin(out->shape())) sink->rows(0, *out);
  } else if (!sink) {
    // Streamed images need nothing here: run_libpng set their space before the sink saw them.
    set_space(out, extras);
  }
  return true;
}

bool decode_png_bytes(std::span<const std::uint8_t> data, bool native, DecodedImage* out, std::string* err) {
  PngRead read;
  read.data = data;
  return decode_png_stream(&read, native, out, err);
}

// Scans the chunks of a file up to its image data, reading only the small
// ones the properties need. `animated` tells that the file must be read
// whole for its frames.
bool scan_file_layout(const FileReader& file, std::uint64_t length, PngLayout* out,
                      std::vector<std::vector<std::uint8_t>>* owned, bool* animated, std::string* err) {
  *animated = false;
  std::uint64_t at = 8;
  std::uint8_t head[8];
  while (at + 12 <= length && file.read_at(at, head, 8) == 8) {
    const std::uint32_t chunk_length = platform::load_be32(head), type = platform::load_be32(head + 4);
    // Image data ends the scan, so the cost depends on the chunks before it and not on the pixels.
    if (chunk_length > length - at - 12 || type == chunk_type("IDAT") || type == chunk_type("IEND")) break;
    const bool wanted = type == chunk_type("IHDR") || type == chunk_type("pHYs") || type == chunk_type("eXIf");
    if (type == chunk_type("acTL")) {
      *animated = true;
      // Leaves early, perhaps without a header; the caller then drops this layout and parses the
      // whole file.
      return true;
    }
    if (type == chunk_type("iCCP")) out->has_icc = true;
    if (type == chunk_type("sRGB")) out->has_srgb = true;
    // Chunks over 1 MiB are stepped over, not treated as errors. A header that large is never
    // recorded and so counts as missing.
    if (wanted && chunk_length <= (std::uint32_t(1) << 20)) {
      std::vector<std::uint8_t> data(chunk_length);
      if (file.read_at(at + 8, data.data(), chunk_length) != static_cast<std::int64_t>(chunk_length)) break;
      owned->push_back(std::move(data));
      // Taken after the move into `owned`. When the outer vector grows, the inner buffers stay
      // where they are, so earlier spans remain good.
      const std::span<const std::uint8_t> d(owned->back());
      if (type == chunk_type("IHDR") && chunk_length == 13) out->ihdr = d;
      if (type == chunk_type("pHYs") && chunk_length == 9 && d[8] == 1) read_phys(d, out);
      if (type == chunk_type("eXIf")) out->exif = read_exif_block(d);
    }
    at += 12 + std::uint64_t(chunk_length);
  }
  if (out->ihdr.empty()) {
    platform::set_error(err, "The PNG file has no image header.");
    return false;
  }
  return true;
}

// Codec for a still or an animation, set up by one of three constructors: over the caller's bytes,
// over a file read as needed, or over a file read whole. Stills are decoded afresh on each call.
// Animation frames build on one another through `canvas_` and `next_frame_`, so decode() changes
// state and one codec must not decode on two threads at once.
class PngCodec final : public ImageCodec {
 public:
  // Keeps only a view, so the caller's bytes must outlive the codec.
  PngCodec(std::span<const std::uint8_t> data, PngLayout layout) : data_(data), layout_(std::move(layout)) { init(); }

  // A still image streamed from its file.
  PngCodec(std::unique_ptr<FileReader> file, PngLayout layout, std::vector<std::vector<std::uint8_t>> owned)
      : file_(std::move(file)), owned_(std::move(owned)), layout_(std::move(layout)) {
    init();
  }

  // An animation read whole from its file.
  PngCodec(std::unique_ptr<std::uint8_t[]> whole, std::span<const std::uint8_t> data, PngLayout layout)
      : data_(data), whole_(std::move(whole)), layout_(std::move(layout)) {
    init();
  }

  int image_count() const override { return animated_ ? static_cast<int>(layout_.frames.size()) : 1; }

  bool properties(int index, ImageProperties* out) const override {
    out->pixel_width = width_;
    out->pixel_height = height_;
    out->dpi_width = layout_.dpi;
    out->dpi_height = layout_.dpi_y;
    out->orientation = layout_.exif.orientation;
    out->names_profile = layout_.has_icc || layout_.has_srgb;
    if (animated_) {
      const double delay = layout_.frames[static_cast<std::size_t>(index)].delay;
      out->apng_delay = {delay, delay};
    }
    return true;
  }

  bool decode(int index, DecodedImage* out, std::string* err) override {
    if (!animated_) {
      PngRead read = still_reader();
      return decode_png_stream(&read, true, out, err);
    }
    // A frame needs all those before it. After frame 5, `next_frame_` is 6: asking for 7 draws 6
    // and 7, while asking for 2, or for 5 again, starts over at 0.
    if (index < next_frame_) next_frame_ = 0;
    if (next_frame_ == 0 && !canvas_.reset(width_, height_)) return false;
    for (; next_frame_ <= index; ++next_frame_) {
      if (!draw_frame(next_frame_, err)) {
        // The canvas may be half changed, so the next call begins from an empty one.
        next_frame_ = 0;
        return false;
      }
    }
    return canvas_.copy_to(out);
  }

  bool decode_rows(int index, RowSink& sink, std::string* err) override {
    // Frames need the whole canvas, so animations take the base class's way; only stills go
    // through libpng in bands.
    if (animated_) return ImageCodec::decode_rows(index, sink, err);
    PngRead read = still_reader();
    DecodedImage shape;
    return decode_png_stream(&read, true, &shape, err, &sink);
  }

 private:
  // Needs a full 13-byte header whose size passed plausible_header, or the casts could go
  // negative.
  void init() {
    width_ = static_cast<int>(platform::load_be32(layout_.ihdr.data()));
    height_ = static_cast<int>(platform::load_be32(layout_.ihdr.data() + 4));
    // The frames found must match the declared count exactly: 10 declared and 9 found makes the
    // file a still, showing its main image.
    animated_ = layout_.declared_frames >= 2 && layout_.frames.size() == layout_.declared_frames &&
                frames_fit_canvas();
  }

  // A new reader starts at the first byte each time, so a still can be decoded repeatedly.
  PngRead still_reader() const {
    PngRead read;
    read.data = data_;
    read.file = file_.get();
    return read;
  }

  bool frames_fit_canvas() const {
    for (const ApngFrame& f : layout_.frames) {
      // Compares by subtraction, which cannot overflow once the size is known to be positive: on a
      // canvas 100 wide, a frame 40 wide may start at 60 at most.
      if (f.rect.width < 1 || f.rect.height < 1 || f.rect.x < 0 || f.rect.y < 0 || f.data.empty() ||
          f.rect.x > width_ - f.rect.width || f.rect.y > height_ - f.rect.height) {
        return false;
      }
    }
    return true;
  }

  // The stream of one frame: the file's header with the frame's size, then its data.
  std::vector<std::uint8_t> frame_stream(const ApngFrame& f) const {
    std::vector<std::uint8_t> s(data_.begin(), data_.begin() + 8);
    std::uint8_t ihdr[13];
    // Depth, colour type and interlacing are kept; only the first eight bytes, width and height,
    // are replaced. A width of 300 is written as 00 00 01 2C.
    std::memcpy(ihdr, layout_.ihdr.data(), 13);
    for (int k = 0; k < 4; ++k) {
      ihdr[k] = std::uint8_t(std::uint32_t(f.rect.width) >> (24 - 8 * k));
      ihdr[4 + k] = std::uint8_t(std::uint32_t(f.rect.height) >> (24 - 8 * k));
    }
    put_chunk(s, chunk_type("IHDR"), ihdr, 13);
    // Brings along the palette and transparency, without which frames of an indexed image could
    // not be decoded.
    for (const Chunk& c : layout_.header_chunks) put_chunk(s, c.type, c.data.data(), c.data.size());
    // Each piece becomes an IDAT chunk of its own; libpng reads consecutive ones as a single zlib
    // stream.
    for (auto piece : f.data) put_chunk(s, chunk_type("IDAT"), piece.data(), piece.size());
    put_chunk(s, chunk_type("IEND"), nullptr, 0);
    return s;
  }

  // The order matters: first undo the previous frame as it asked, then save the canvas if this
  // frame wants to be undone, and only then draw.
  bool draw_frame(int i, std::string* err) {
    const ApngFrame& f = layout_.frames[static_cast<std::size_t>(i)];
    if (i > 0) {
      const ApngFrame& prev = layout_.frames[static_cast<std::size_t>(i - 1)];
      // A first frame that asks for the previous picture has none before it, so its area is
      // cleared instead.
      if (prev.dispose == 1 || (prev.dispose == 2 && i == 1)) canvas_.clear(prev.rect);
      if (prev.dispose == 2 && i > 1) canvas_.restore();
    }
    if (f.dispose == 2) canvas_.save();
    DecodedImage frame;
    // Non-native decoding gives 8-bit RGBA whatever the file's format, so each frame reaches the
    // canvas in the same layout.
    if (!decode_png_bytes(frame_stream(f), false, &frame, err)) return false;
    canvas_.draw(frame.pixels.get(), frame.bytes_per_row, f.rect, f.blend == 1);
    return true;
  }

  // Empty for a still streamed from its file.
  std::span<const std::uint8_t> data_;
  std::unique_ptr<FileReader> file_;
  // Holds the chunks that `layout_` points into when the image is streamed.
  std::vector<std::vector<std::uint8_t>> owned_;
  std::unique_ptr<std::uint8_t[]> whole_;
  PngLayout layout_;
  int width_ = 0, height_ = 0;
  bool animated_ = false;
  // The next frame to draw; when above 0, the canvas shows the one before it.
  int next_frame_ = 0;
  FrameCanvas canvas_;
};

// Must follow a successful scan or parse, which ensures the header is there. Sizes from 1 to
// 0x7fffffff pass, so they also fit an int.
bool plausible_header(const PngLayout& layout, std::string* err) {
  const std::uint32_t w = platform::load_be32(layout.ihdr.data()), h = platform::load_be32(layout.ihdr.data() + 4);
  if (w == 0 || h == 0 || w > 0x7fffffff || h > 0x7fffffff) {
    platform::set_error(err, "The PNG file declares an impossible size.");
    return false;
  }
  return true;
}

}  // namespace

// Takes one of three ways: a still is streamed from its path, an animation is read whole from it,
// and bytes in memory are used in place. Only the header chunks are looked at here; damaged pixels
// show up in decode().
std::unique_ptr<ImageCodec> open_png_codec(const EncodedInput& input, const SystemFormat&, std::string* err) {
  PngLayout layout;
  if (input.bytes.empty() && !input.path.empty()) {
    auto file = std::make_unique<FileReader>(input.path);
    std::vector<std::vector<std::uint8_t>> owned;
    bool animated = false;
    if (!scan_file_layout(*file, input.length, &layout, &owned, &animated, err)) return nullptr;
    if (!animated) {
      if (!plausible_header(layout, err)) return nullptr;
      return std::make_unique<PngCodec>(std::move(file), std::move(layout), std::move(owned));
    }
    // Animations are read whole: their frames are put together from pieces all over the file.
    std::unique_ptr<std::uint8_t[]> whole(new (std::nothrow) std::uint8_t[std::max<std::uint64_t>(input.length, 1)]);
    if (!whole) return nullptr;
    const std::int64_t got = file->read_at(0, whole.get(), input.length);
    if (got < 0) return nullptr;
    // The read may give less than the stated length, so the view covers only what arrived.
    const std::span<const std::uint8_t> data(whole.get(), static_cast<std::size_t>(got));
    // The scan's layout points into `owned`, which ends with this block, so the new one is built
    // from the whole file.
    layout = PngLayout();
    if (!parse_layout(data, &layout, err) || !plausible_header(layout, err)) return nullptr;
    // Moving `whole` hands over the array without moving its bytes, so `data` and the layout's
    // spans stay valid.
    return std::make_unique<PngCodec>(std::move(whole), data, std::move(layout));
  }
  // Also reached with neither bytes nor a path, where the parse fails for want of a header.
  if (!parse_layout(input.bytes, &layout, err) || !plausible_header(layout, err)) return nullptr;
  return std::make_unique<PngCodec>(input.bytes, std::move(layout));
}

}  // namespace photodoc
