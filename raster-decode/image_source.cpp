/*
 * Opens encoded images and hands out their pixels, with the same checks placed around the codecs.
 * The input is filled in first, a format is then sniffed or given, and the format's opener builds
 * the codec that answers later calls. A failed open still yields a source, which reports no
 * images. The decoding calls keep one order: properties() checks the index and gives the declared
 * size, reserve_import_pixels() takes that size from the allowance, the codec decodes, and the
 * result is compared with the declared size.
 */
#include "raster-decode/image_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <new>

#include "platform/set_error.h"
#include "raster-decode/decode_limits.h"
#include "raster-decode/file_reader.h"

namespace photodoc {

ImageSource::~ImageSource() = default;

std::unique_ptr<ImageSource> ImageSource::from_path(const std::string& path) {
  const FileReader file(path);
  std::uint64_t length = 0;
  if (!file.regular_size(&length)) return nullptr;
  std::uint8_t head[kSniffBytes];
  const std::int64_t head_length = file.read_at(0, head, sizeof head);
  if (head_length < 0) return nullptr;
  const std::span<const std::uint8_t> head_bytes(head, static_cast<std::size_t>(head_length));
  std::unique_ptr<ImageSource> source(new ImageSource());
  source->input_.path = path;
  source->input_.length = length;
  const SystemFormat* format = sniff_system_format(head_bytes, path);
  // A format that reads files itself gets only the path; the others need the whole file in memory.
  // The sniffing above serves this choice, and open() repeats it with the same head and path.
  if (format && !format->reads_files) {
    // Read without clearing first: the decoders see only what was read.
    source->owned_.reset(new (std::nothrow) std::uint8_t[std::max<std::uint64_t>(length, 1)]);
    if (!source->owned_) return nullptr;
    const std::int64_t got = file.read_at(0, source->owned_.get(), length);
    if (got < 0) return nullptr;
    source->input_.bytes = {source->owned_.get(), static_cast<std::size_t>(got)};
    // A read may return less than the measured length, and the length then follows the bytes: 5000
    // measured and 4200 read gives 4200.
    source->input_.length = static_cast<std::uint64_t>(got);
  }
  source->open(head_bytes, path);
  return source;
}

std::unique_ptr<ImageSource> ImageSource::from_bytes(std::span<const std::uint8_t> bytes, std::string_view type_hint) {
  std::unique_ptr<ImageSource> source(new ImageSource());
  source->input_.bytes = bytes;
  source->input_.length = bytes.size();
  source->open(bytes.first(std::min(bytes.size(), kSniffBytes)), type_hint);
  return source;
}

std::unique_ptr<ImageSource> ImageSource::open_as(std::span<const std::uint8_t> bytes, const std::string& path,
                                                  const SystemFormat& format) {
  std::unique_ptr<ImageSource> source(new ImageSource());
  source->format_ = &format;
  const char* reader = format.open ? nullptr : format.quick_action.oiio_reader;
  const bool file_only = (format.oiio_format || reader) && !path.empty();
  source->input_.path = path;
  source->input_.bytes = file_only ? std::span<const std::uint8_t>() : bytes;
  source->input_.length = bytes.size();
  // The codec sees no bytes here, and the caller's span may be empty too, so the length comes from
  // the file; if that fails, the span's size stands.
  if (file_only) {
    std::uint64_t length = 0;
    if (FileReader(path).regular_size(&length)) source->input_.length = length;
  }
  if (format.open) {
    source->codec_ = format.open(source->input_, format, &source->open_failure_);
  } else if (reader) {
    source->codec_ = open_oiio_codec_named(source->input_, format, reader, &source->open_failure_);
  } else {
    source->open_failure_ = std::string("The ") + format.name + " format has no decoder.";
  }
  // Whatever an opener wrote is dropped once there is a codec, so that open_failure() is empty for
  // a source that opened.
  if (source->codec_) source->open_failure_.clear();
  return source;
}

// input_ must be complete before this call, since the opener is given it; head serves the sniffing
// alone and may be a caller's local buffer. format_ stays set when the opener fails, so
// type_identifier() still names the format.
void ImageSource::open(std::span<const std::uint8_t> head, std::string_view hint) {
  format_ = sniff_system_format(head, hint);
  if (!format_) return;
  codec_ = format_->open(input_, *format_, &open_failure_);
  if (codec_) open_failure_.clear();
}

std::string ImageSource::type_identifier() const { return format_ ? format_->type_identifier : std::string(); }

int ImageSource::image_count() const { return codec_ ? codec_->image_count() : 0; }

bool ImageSource::properties(int index, ImageProperties* out) const {
  if (!codec_ || index < 0 || index >= codec_->image_count()) return false;
  *out = ImageProperties();
  return codec_->properties(index, out);
}

bool ImageSource::decode(int index, DecodedImage* out, std::string* err, bool /*hdr*/) {
  ImageProperties props;
  if (!properties(index, &props)) {
    platform::set_error(err, "The image does not exist.");
    return false;
  }
  // Taken before the codec runs, so an image too large for the allowance is turned away before its
  // pixels are decoded.
  if (!reserve_import_pixels(props.pixel_width, props.pixel_height, 1, input_.length, err)) return false;
  std::string why;
  if (codec_->decode(index, out, &why) && out->has_pixels()) {
    if (out->width == props.pixel_width && out->height == props.pixel_height) return true;
    why = "The decoded image does not have the size its header declares.";
  }
  platform::set_error(err, why.empty() ? std::string("The image could not be decoded.") : why);
  return false;
}

namespace {

// Passes bands on after checking that the image is the size its header said.
class CheckedSink final : public RowSink {
 public:
  // `reduced`: a smaller image of at least that size passes too.
  CheckedSink(RowSink& inner, const ImageProperties& props, const DecodedImage* reduced = nullptr)
      : inner_(inner), props_(props), reduced_(reduced) {}
  bool begin(const DecodedImage& shape) override {
    // For a declared 4000 × 3000 and a reduced_ of 900 × 600, a shape of 1000 × 750 passes and 500
    // × 375 does not. Without reduced_ only 4000 × 3000 passes.
    size_ok = (shape.width == props_.pixel_width && shape.height == props_.pixel_height) ||
              (reduced_ != nullptr && shape.width >= reduced_->width && shape.height >= reduced_->height &&
               shape.width <= props_.pixel_width && shape.height <= props_.pixel_height);
    return size_ok && inner_.begin(shape);
  }
  void rows(int first_row, const DecodedImage& band) override { inner_.rows(first_row, band); }
  // Starts true so that a codec failing before begin() keeps its own error. It turns false only on
  // a wrong size, which tells that case from a refusal by the inner sink.
  bool size_ok = true;

 private:
  RowSink& inner_;
  const ImageProperties& props_;
  const DecodedImage* reduced_;
};

}  // namespace

bool ImageSource::decode_rows(int index, RowSink& sink, std::string* err) {
  ImageProperties props;
  if (!properties(index, &props)) {
    platform::set_error(err, "The image does not exist.");
    return false;
  }
  if (!reserve_import_pixels(props.pixel_width, props.pixel_height, 1, input_.length, err)) return false;
  CheckedSink checked(sink, props);
  std::string why;
  const bool ok = codec_->decode_rows(index, checked, &why);
  // A codec may return true after its sink refused the image, as the JPEG one does, so ok alone
  // does not prove that the size was right.
  if (ok && checked.size_ok) return true;
  if (!checked.size_ok) why = "The decoded image does not have the size its header declares.";
  platform::set_error(err, why.empty() ? std::string("The image could not be decoded.") : why);
  return false;
}

bool ImageSource::decode_rows_reduced(int index, RowSink& sink, int min_width, int min_height, std::string* err) {
  ImageProperties props;
  if (!properties(index, &props)) {
    platform::set_error(err, "The image does not exist.");
    return false;
  }
  if (!reserve_import_pixels(props.pixel_width, props.pixel_height, 1, input_.length, err)) return false;
  DecodedImage least;
  // Zero or negative minimums count as 1 in the size check. The allowance above is charged for the
  // full size even when the result is smaller.
  least.width = std::max(min_width, 1);
  least.height = std::max(min_height, 1);
  CheckedSink checked(sink, props, &least);
  std::string why;
  const bool ok = codec_->decode_rows_reduced(index, checked, min_width, min_height, &why);
  if (ok && checked.size_ok) return true;
  if (!checked.size_ok) why = "The decoded image does not have the size its header declares.";
  platform::set_error(err, why.empty() ? std::string("The image could not be decoded.") : why);
  return false;
}

bool ImageSource::gain_map(int index, AuxiliaryImage* out) const {
  return codec_ && index >= 0 && index < codec_->image_count() && codec_->gain_map(index, out);
}

bool ImageSource::metadata_blocks(int index, MetadataBlocks* out) const {
  *out = MetadataBlocks();
  return codec_ && index >= 0 && index < codec_->image_count() && codec_->metadata_blocks(index, out);
}

}  // namespace photodoc
