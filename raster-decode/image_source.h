#pragma once

// The system decoder's image source: encoded data (a file or bytes in
// memory), the format it is in, and the images it holds. Stands in for the
// platform's image sources over the codec libraries.

#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "raster-decode/decoded_image.h"
#include "raster-decode/image_codec.h"
#include "raster-decode/image_properties.h"
#include "raster-decode/system_formats.h"

namespace photodoc {

class ImageSource {
 public:
  // Null when the file cannot be read. The file name hints at the format of
  // content that carries no signature.
  static std::unique_ptr<ImageSource> from_path(const std::string& path);
  // Reads `bytes` in place: they must outlive the source. `type_hint` is a
  // file name or a type identifier, possibly empty.
  static std::unique_ptr<ImageSource> from_bytes(std::span<const std::uint8_t> bytes, std::string_view type_hint);
  // Reads the data as `format` without sniffing: the row's back-end, or the
  // OpenImageIO reader its Quick Action use names. OpenImageIO's readers are
  // given `path` alone when it is set, so that nothing is copied for the
  // readers that take only files; the others read `bytes` in place (they
  // must outlive the source). No images when the row has neither.
  static std::unique_ptr<ImageSource> open_as(std::span<const std::uint8_t> bytes, const std::string& path,
                                              const SystemFormat& format);

  ~ImageSource();

  // The format's type identifier; empty when it was not recognised.
  std::string type_identifier() const;
  const SystemFormat* format() const { return format_; }
  // Images in the source; 0 for data in no known format or unreadable data.
  int image_count() const;
  bool properties(int index, ImageProperties* out) const;
  // Decodes one image after taking its pixels from the import's allowance.
  // `hdr` asks for the high-dynamic-range rendition, which none of the
  // back-ends produce: the result is then the standard one.
  bool decode(int index, DecodedImage* out, std::string* err = nullptr, bool hdr = false);
  // The same, handed over in bands of rows as they are decoded. False when
  // decoding failed; a sink that stopped it knows that itself.
  bool decode_rows(int index, RowSink& sink, std::string* err = nullptr);
  // The same, shrunk on the way where the format does that cheaply, to no
  // less than min_width × min_height (ImageCodec::decode_rows_reduced); the
  // sink's shape tells the size.
  bool decode_rows_reduced(int index, RowSink& sink, int min_width, int min_height, std::string* err = nullptr);
  bool gain_map(int index, AuxiliaryImage* out) const;
  bool metadata_blocks(int index, MetadataBlocks* out) const;
  // Why a recognised format gave no images; empty otherwise.
  const std::string& open_failure() const { return open_failure_; }
  std::uint64_t data_length() const { return input_.length; }

 private:
  ImageSource() = default;
  void open(std::span<const std::uint8_t> head, std::string_view hint);

  std::unique_ptr<std::uint8_t[]> owned_;  // the file's bytes when read from a path
  EncodedInput input_;
  const SystemFormat* format_ = nullptr;
  std::unique_ptr<ImageCodec> codec_;
  std::string open_failure_;
};

}  // namespace photodoc
