/*
 * Turns Targa and headerless raw pixels into one-layer 8-bit documents, and RGBA rows back into
 * those two formats. open_historical picks the reader from the numeric code or, in automatic mode,
 * from the path's extension; a raw file is loaded into memory first, while Targa is pulled row by
 * row through an input object. Both decoders check sizes, allocate planes, copy samples, drop an
 * alpha plane that turns out opaque, and finish in with_single_layer, which validates the result.
 * Saving runs through encode_historical before write_historical touches the disk. Refusals come
 * back as null or false with the sentence in `error`.
 */
#include "raster-formats/historical/historical_formats.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "platform/atomic_file.h"
#include "raster-engine/compositor/set_error.h"
#include "raster-decode/decode_limits.h"
#include "raster-formats/historical/targa_format.h"

namespace photodoc {

namespace {

// An 8-bit document at 72 dpi with the identity colour table and no layer.
std::unique_ptr<DivuzDocument> blank_document(Mode mode, std::int32_t rows, std::int32_t cols) {
  auto doc = std::make_unique<DivuzDocument>();
  doc->mode = mode;
  doc->height = rows;
  doc->width = cols;
  doc->depth = 8;
  doc->dpi = 72;
  ColorTable::identity(&doc->color_table);
  return doc;
}

// `doc` holding `layer` alone and active: a background unless it has
// transparency. Null with the sentence when the document does not hold.
std::unique_ptr<DivuzDocument> with_single_layer(std::unique_ptr<DivuzDocument> doc, std::unique_ptr<PixelLayer> layer,
                                                 bool transparent, std::string* error) {
  // One flag sets both the name and the background state, so it has to agree with the alpha plane:
  // both decoders remove an opaque alpha plane before they pass false here.
  layer->name = transparent ? "Layer 1" : "Background";
  layer->background = !transparent;
  doc->active_layer = doc->layers.insert(std::unique_ptr<Layer>(std::move(layer)), 0, -1);
  // Validation comes after the insert because it judges the finished document, with the layer and
  // the active layer in place.
  std::string why;
  if (!doc->validate(&why)) return set_error(error, "decoded document invalid: " + why), nullptr;
  return doc;
}

// Gives the text after the last dot in lower case, or an empty string. A dot before the last slash
// belongs to a directory, so "a.b/file" has no extension while "a.b/x.TGA" gives "tga". Only ASCII
// letters are folded, which keeps the result independent of the locale.
std::string lower_extension(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::size_t dot = path.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  std::string ext = path.substr(dot + 1);
  for (char& c : ext) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return ext;
}

// Gets the size by seeking to the end, then reads it all in one call. Failures after the open are
// gathered in `ok` instead of returning at once, so that fclose runs on each of those paths.
bool read_whole_file(const char* path, std::vector<std::uint8_t>* bytes, std::string* error) {
  std::FILE* file = std::fopen(path, "rb");
  if (!file) return refuse(error, "the file could not be opened");
  bool ok = std::fseek(file, 0, SEEK_END) == 0;
  const long size = ok ? std::ftell(file) : -1;
  ok = ok && size >= 0 && std::fseek(file, 0, SEEK_SET) == 0;
  if (ok) {
    try {
      bytes->resize(static_cast<std::size_t>(size));
    } catch (const std::bad_alloc&) {
      ok = false;
    }
  }
  // An empty file counts as read: it skips fread, because data() of an empty vector may be null. A
  // short read is a failure, so a file that shrinks after the size was taken is refused.
  ok = ok && (size == 0 || std::fread(bytes->data(), 1, bytes->size(), file) == bytes->size());
  std::fclose(file);
  if (!ok) return refuse(error, "the file could not be read");
  return true;
}

}  // namespace

namespace {

// The document is decoded row by row straight into its planes: the file is
// never held whole, and nothing but the planes is of the image's size.
std::unique_ptr<DivuzDocument> decode_targa_input(const phototiff::TargaInput& input, std::string* error) {
  phototiff::TargaHeader header;
  if (!phototiff::parse_targa_header(input, &header, error)) return nullptr;
  // Refused on the header alone, before any pixel is decoded.
  if (header.width > kMaxDocumentWidth || header.height > kMaxDocumentHeight) {
    return set_error(error, "the file's pixel size is out of range"), nullptr;
  }
  phototiff::TargaReadOptions options;
  options.keep_palette = true;
  phototiff::TargaLayout layout;
  if (!phototiff::targa_layout(input, header, options, &layout, error)) return nullptr;
  static constexpr struct {
    Mode mode;
    int planes, bytes;
  } kKinds[] = {{Mode::Grayscale, 1, 1}, {Mode::Grayscale, 1, 2}, {Mode::RGB, 3, 3}, {Mode::RGB, 3, 4},
                {Mode::Indexed, 1, 1}};
  // layout.kind is used directly as the table index, so the table's order must match the numbering
  // of targa_layout: 0 grey, 1 grey with alpha, 2 RGB, 3 RGBA, 4 indexed. `bytes` is the step
  // between pixels in a decoded row and counts the alpha byte; `planes` does not.
  const auto& kind = kKinds[layout.kind];
  const auto rows = static_cast<std::int32_t>(layout.height), cols = static_cast<std::int32_t>(layout.width);
  const bool with_alpha = layout.kind == 1 || layout.kind == 3;
  const std::uint64_t plane_bytes = static_cast<std::uint64_t>(rows) * static_cast<std::uint64_t>(cols);
  // The budget is claimed before the planes are allocated, with the alpha plane counted even if it
  // is dropped later: a 100×50 RGBA image asks for 5000 × 4 = 20000 bytes.
  if (!reserve_import_bytes(plane_bytes * static_cast<std::uint64_t>(kind.planes + (with_alpha ? 1 : 0)), error)) {
    return nullptr;
  }
  auto layer = std::make_unique<PixelLayer>();
  if (!layer->allocate_planes({0, 0, rows, cols}, kind.planes, with_alpha, 0, 0)) {
    return set_error(error, "the document could not be allocated"), nullptr;
  }
  const bool decoded = phototiff::decode_targa_rows(
      input, layout,
      [&](std::uint32_t row, const std::uint8_t* in) {
        // Rows are stored by the number the decoder passes in, so this callback does not depend on
        // the order in which they arrive.
        const auto y = static_cast<std::int32_t>(row);
        for (int c = 0; c < kind.planes; ++c) {
          std::uint8_t* out = layer->planes[static_cast<std::size_t>(c)].row(y);
          // Splits packed pixels into planes: for RGBA, green of pixel 2 is at 2 × 4 + 1 = 9.
          // Alpha is the last byte of a pixel, so the same formula below finds it at offset 1 for
          // grey and 3 for RGB.
          for (std::int32_t x = 0; x < cols; ++x) out[x] = in[static_cast<std::size_t>(x) * kind.bytes + c];
        }
        if (with_alpha) {
          std::uint8_t* out = layer->alpha->row(y);
          for (std::int32_t x = 0; x < cols; ++x) out[x] = in[static_cast<std::size_t>(x) * kind.bytes + kind.bytes - 1];
        }
      },
      error);
  if (!decoded) return nullptr;
  bool transparent = false;
  if (with_alpha) {
    // Tests the whole alpha plane and stops at the first value that fails. It can run only after
    // all rows are in, since one late row may change the answer.
    const auto alpha_is = [&](auto&& test) {
      for (std::int32_t y = 0; y < rows; ++y) {
        const std::uint8_t* a = layer->alpha->row(y);
        for (std::int32_t x = 0; x < cols; ++x) {
          if (!test(a[x])) return false;
        }
      }
      return true;
    };
    // Declared alpha that is 0 everywhere means an opaque image.
    const bool empty = layout.alpha_rule && alpha_is([](std::uint8_t a) { return a == 0; });
    if (!empty && layout.alpha_rule && layout.premultiplied) {
      for (std::int32_t y = 0; y < rows; ++y) {
        const std::uint8_t* a = layer->alpha->row(y);
        for (int c = 0; c < kind.planes; ++c) {
          std::uint8_t* colour = layer->planes[static_cast<std::size_t>(c)].row(y);
          for (std::int32_t x = 0; x < cols; ++x) {
            // Alpha 255 leaves a premultiplied colour unchanged, so those pixels are skipped. This
            // has to happen before the alpha plane can be released below.
            if (a[x] != 255) colour[x] = phototiff::targa_unpremultiply(colour[x], a[x]);
          }
        }
      }
    }
    transparent = !empty && !alpha_is([](std::uint8_t a) { return a == 255; });
    if (!transparent) layer->alpha.reset();
  }
  std::unique_ptr<DivuzDocument> doc = blank_document(kind.mode, rows, cols);
  if (layout.kind == 4) {
    for (int i = 0; i < 256; ++i) {
      // Entries the file did not define keep the identity colour from blank_document, so an index
      // without a map entry still shows as a grey of its own value.
      if (!layout.defined[static_cast<std::size_t>(i)]) continue;
      doc->color_table.r[i] = layout.map[static_cast<std::size_t>(i) * 4];
      doc->color_table.g[i] = layout.map[static_cast<std::size_t>(i) * 4 + 1];
      doc->color_table.b[i] = layout.map[static_cast<std::size_t>(i) * 4 + 2];
    }
  }
  return with_single_layer(std::move(doc), std::move(layer), transparent, error);
}

}  // namespace

std::unique_ptr<DivuzDocument> decode_targa(const std::uint8_t* data, std::uint64_t length, std::string* error) {
  // The input object is a temporary that lives until the call returns. Decoding is complete by
  // then, and the document holds its own planes.
  return decode_targa_input(phototiff::TargaMemoryInput(data, length), error);
}

std::unique_ptr<DivuzDocument> open_targa_file(const std::string& path, std::string* error) {
  const phototiff::TargaFileInput input(path);
  // Checked before parsing so that a missing file gets its own sentence and not one about a bad
  // header.
  if (!input.opened()) return set_error(error, "the file could not be opened"), nullptr;
  return decode_targa_input(input, error);
}

// The mask has bits 3, 5, 7, 9 and 11 set. The range test must come first, because shifting by a
// negative count is undefined.
bool historical_writable(int code) { return code >= 0 && code < 12 && ((0b101010101000 >> code) & 1) != 0; }

// Here the set bits are 1, 4, 8, 10 and 12, so no code answers true to both this and
// historical_writable.
bool historical_writable_with_limits(int code) {
  return code >= 0 && code < 13 && ((0b1010100010010 >> code) & 1) != 0;
}

std::unique_ptr<DivuzDocument> decode_raw_pixels(const std::uint8_t* bytes, std::uint64_t length,
                                                 const HistoricalRawOptions& options, std::string* error) {
  const std::int64_t rows = options.rows, cols = options.cols, channels = options.channels;
  const std::int64_t header = options.header_bytes;
  if (rows < 1 || cols < 1 || rows > kMaxDocumentHeight || cols > kMaxDocumentWidth) {
    return set_error(error, "Raw: " + std::to_string(cols) + "×" + std::to_string(rows) +
                                " is outside the document limits (30720×32767)"),
           nullptr;
  }
  // Multichannel has no fixed plane count and takes all the channels as planes. For the other
  // modes the count comes from the mode, and the description may give more channels but not fewer.
  const int mode_planes = options.mode == Mode::Multichannel ? static_cast<int>(channels) : mode_plane_count(options.mode);
  if (channels < 1 || channels > 16 || mode_planes < 1 || channels < mode_planes) {
    return set_error(error, "Raw: " + std::string(mode_name(options.mode)) + " needs " +
                                std::to_string(std::max(mode_planes, 1)) + " channels, the description gives " +
                                std::to_string(channels)),
           nullptr;
  }
  const std::uint64_t needed = static_cast<std::uint64_t>(rows) * static_cast<std::uint64_t>(cols) *
                               static_cast<std::uint64_t>(channels);
  // The order of the tests matters: a negative header is caught before its cast, and a header
  // longer than the data before the subtraction, which would otherwise wrap. Bytes beyond `needed`
  // are accepted and ignored.
  if (header < 0 || static_cast<std::uint64_t>(header) > length || length - static_cast<std::uint64_t>(header) < needed) {
    return set_error(error, "Raw: the file holds " + std::to_string(length) + " bytes, the description needs " +
                                std::to_string(static_cast<std::uint64_t>(std::max<std::int64_t>(header, 0)) + needed)),
           nullptr;
  }
  const bool with_alpha = channels > mode_planes && options.mode != Mode::Multichannel;
  const auto r = static_cast<std::int32_t>(rows), c = static_cast<std::int32_t>(cols);
  std::unique_ptr<DivuzDocument> doc = blank_document(options.mode, r, c);
  auto layer = std::make_unique<PixelLayer>();
  if (!layer->allocate_planes({0, 0, r, c}, mode_planes, with_alpha, 0, 255)) {
    return set_error(error, "the document could not be allocated"), nullptr;
  }
  const std::uint8_t* data = bytes + header;
  const std::uint64_t plane_size = static_cast<std::uint64_t>(rows) * static_cast<std::uint64_t>(cols);
  // Finds channel k of a pixel in either layout. With 2 rows, 4 columns and 3 channels, channel 1
  // at y=1, x=2 is byte 6 × 3 + 1 = 19 when interleaved and 1 × 8 + 6 = 14 when planar. The length
  // check above keeps both inside the data.
  const auto sample = [&](std::int64_t y, std::int64_t x, std::int64_t k) {
    return options.interleaved ? data[(static_cast<std::uint64_t>(y * cols + x)) * channels + k]
                               : data[static_cast<std::uint64_t>(k) * plane_size + static_cast<std::uint64_t>(y * cols + x)];
  };
  bool transparent = false;
  for (std::int32_t y = 0; y < r; ++y) {
    for (int k = 0; k < mode_planes; ++k) {
      std::uint8_t* out = layer->planes[static_cast<std::size_t>(k)].row(y);
      for (std::int32_t x = 0; x < c; ++x) out[x] = sample(y, x, k);
    }
    if (options.mode == Mode::Bitmap) {
      std::uint8_t* out = layer->planes[0].row(y);
      // Bitmap planes hold only 0 and 255, so samples are split at the middle: 127 becomes 0 and
      // 128 becomes 255.
      for (std::int32_t x = 0; x < c; ++x) out[x] = out[x] >= 128 ? 255 : 0;
    }
    if (with_alpha) {
      std::uint8_t* out = layer->alpha->row(y);
      for (std::int32_t x = 0; x < c; ++x) {
        out[x] = sample(y, x, mode_planes);
        // One value below 255 is enough to keep the alpha plane. Unlike in the Targa reader, alpha
        // that is 0 everywhere stays transparent.
        transparent = transparent || out[x] != 255;
      }
    }
  }
  if (with_alpha && !transparent) layer->alpha.reset();
  return with_single_layer(std::move(doc), std::move(layer), transparent, error);
}

std::unique_ptr<DivuzDocument> open_historical(const char* path, const HistoricalOpenRequest* request,
                                               std::string* error) {
  if (!path) return set_error(error, "no path"), nullptr;
  const int code = request ? request->code : kHistoricalAutomatic;
  bool targa = code == kHistoricalTarga;
  if (code == kHistoricalAutomatic) {
    const std::string ext = lower_extension(path);
    targa = ext == "tga" || ext == "targa";
  }
  // The raw code needs a layout description with it, since the file has no header to take one
  // from. Without it the request gets the same legacy sentence as an unknown code, before the file
  // is opened.
  const bool raw = code == kHistoricalRaw && request && request->raw;
  if (!targa && !raw) return set_error(error, kLegacyUnsupported), nullptr;
  if (targa) return open_targa_file(path, error);
  std::vector<std::uint8_t> bytes;
  if (!read_whole_file(path, &bytes, error)) return nullptr;
  return decode_raw_pixels(bytes.data(), bytes.size(), *request->raw, error);
}

bool encode_historical(const std::uint8_t* pixels, std::int32_t rows, std::int32_t cols, int code,
                       std::vector<std::uint8_t>* out, std::string* error) {
  if (!pixels || !out) return refuse(error, "no data");
  if (rows < 1 || cols < 1) return refuse(error, "empty image");
  if (code == kHistoricalRaw) {
    try {
      out->resize(static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols) * 3);
    } catch (const std::bad_alloc&) {
      return refuse(error, "the raw data could not be encoded: out of memory");
    }
    const std::size_t count = static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols);
    // Copies the first three bytes of each four-byte pixel: pixel 2 goes from offset 8 to offset
    // 6. Alpha is dropped, not blended into the colour.
    for (std::size_t i = 0; i < count; ++i) std::memcpy(out->data() + i * 3, pixels + i * 4, 3);
    return true;
  }
  if (code != kHistoricalTarga) return refuse(error, kLegacyUnsupported);
  phototiff::TargaWriteOptions options;
  options.depth = 0;
  options.rle = false;
  options.top_to_bottom = false;
  options.footer = true;
  // write_targa takes width before height, the reverse of this function's own order. The row
  // stride is cols × 4 bytes because the input rows have no padding.
  return phototiff::write_targa(pixels, cols, rows, static_cast<std::uint64_t>(cols) * 4, 4, options, out, error);
}

bool write_historical(const std::uint8_t* pixels, std::int32_t rows, std::int32_t cols, int code, const char* path,
                      std::string* error, double /*resolution*/) {
  if (!pixels || !path) return refuse(error, "no data");
  std::vector<std::uint8_t> bytes;
  // Encoding finishes in memory before the path is touched, so a refused code or a failed encode
  // leaves an existing file as it was.
  if (!encode_historical(pixels, rows, cols, code, &bytes, error)) return false;
  std::string why;
  const std::string_view view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (!platform::write_file_atomically(path, view, &why, platform::kUserFileMode)) {
    return refuse(error, why.empty() ? std::string("the file could not be written") : why);
  }
  return true;
}

bool historical_refusal(int, Mode, std::int32_t, std::int32_t, std::string* error) {
  return refuse(error, kLegacyUnsupported);
}

}  // namespace photodoc
