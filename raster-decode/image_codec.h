#pragma once

// The interface each codec back-end of the system decoder implements, and
// the encoded input it reads.

#include <memory>
#include <span>
#include <string>

#include "raster-decode/decoded_image.h"
#include "raster-decode/image_properties.h"

namespace photodoc {

struct SystemFormat;

// Encoded input: the whole file in memory, or (for back-ends that read files
// themselves) only its path. The bytes outlive the codec.
struct EncodedInput {
  std::span<const std::uint8_t> bytes;
  std::string path;
  std::uint64_t length = 0;
};

// Receives a decoded image a band of rows at a time, so that its samples
// need not be held whole.
class RowSink {
 public:
  virtual ~RowSink() = default;
  // The image's shape and space, before any row; false stops the decode.
  virtual bool begin(const DecodedImage& shape) = 0;
  // Rows [first_row, first_row + band.height) in the shape's format.
  virtual void rows(int first_row, const DecodedImage& band) = 0;
};

class ImageCodec {
 public:
  virtual ~ImageCodec() = default;
  virtual int image_count() const = 0;
  // Header facts of one image; false for an index out of range.
  virtual bool properties(int index, ImageProperties* out) const = 0;
  // Animated sources give each frame composed over the ones before, at the
  // size of the whole canvas. Decoding in index order is the fast path.
  virtual bool decode(int index, DecodedImage* out, std::string* err) = 0;
  // The same image handed over in bands. The default decodes it whole and
  // hands it over as one band.
  virtual bool decode_rows(int index, RowSink& sink, std::string* err);
  // The same, shrunk on the way where the format does that cheaply (JPEG's
  // scaled DCT): by the largest power of two up to 8 that keeps the sides at
  // least min_width × min_height, sides rounded up. The default decodes at
  // full size.
  virtual bool decode_rows_reduced(int index, RowSink& sink, int /*min_width*/, int /*min_height*/,
                                   std::string* err) {
    return decode_rows(index, sink, err);
  }
  virtual bool gain_map(int /*index*/, AuxiliaryImage* /*out*/) const { return false; }
  // The image's metadata blocks, for formats whose containers keep them
  // apart from the pixels; false when there are none.
  virtual bool metadata_blocks(int /*index*/, MetadataBlocks* /*out*/) const { return false; }
};

// Opens the back-end of `format` over the input; null with a sentence when the
// data is not readable as that format at all.
using CodecOpener = std::unique_ptr<ImageCodec> (*)(const EncodedInput& input, const SystemFormat& format,
                                                    std::string* err);

std::unique_ptr<ImageCodec> open_png_codec(const EncodedInput&, const SystemFormat&, std::string*);
std::unique_ptr<ImageCodec> open_jpeg_codec(const EncodedInput&, const SystemFormat&, std::string*);
std::unique_ptr<ImageCodec> open_gif_codec(const EncodedInput&, const SystemFormat&, std::string*);
std::unique_ptr<ImageCodec> open_webp_codec(const EncodedInput&, const SystemFormat&, std::string*);
std::unique_ptr<ImageCodec> open_tiff_codec(const EncodedInput&, const SystemFormat&, std::string*);
std::unique_ptr<ImageCodec> open_heif_codec(const EncodedInput&, const SystemFormat&, std::string*);
std::unique_ptr<ImageCodec> open_jxl_codec(const EncodedInput&, const SystemFormat&, std::string*);
std::unique_ptr<ImageCodec> open_bmp_codec(const EncodedInput&, const SystemFormat&, std::string*);
std::unique_ptr<ImageCodec> open_ico_codec(const EncodedInput&, const SystemFormat&, std::string*);
std::unique_ptr<ImageCodec> open_oiio_codec(const EncodedInput&, const SystemFormat&, std::string*);
// The same with the OpenImageIO reader named `reader` rather than the row's.
std::unique_ptr<ImageCodec> open_oiio_codec_named(const EncodedInput&, const SystemFormat&, const char* reader,
                                                  std::string*);

}  // namespace photodoc
