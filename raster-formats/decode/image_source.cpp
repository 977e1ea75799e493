/*
 * Opens an image from a path or from bytes, picks its codec by sniffing the first bytes and
 * forwards queries to that codec. Both factories fill `input_`, then `open` chooses `format_` and
 * lets it make `codec_`; an unknown or refused image still yields a source, but one with no
 * images. A codec may go on viewing `input_.bytes`, which lie in `owned_` or in the caller's
 * memory, so those bytes must stay in place as long as the source is used.
 */
#include "raster-formats/decode/image_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/atomic_file.h"
#include "raster-formats/decode/decode_limits.h"

namespace photodoc {

namespace {

// The first bytes of a file, for sniffing; false when it cannot be opened.
bool read_head(const std::string& path, std::string* head, std::uint64_t* length) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return false;
  }
  *length = static_cast<std::uint64_t>(st.st_size);
  head->resize(kSniffBytes);
  std::size_t got = 0;
  // `read` may return less than asked, so the loop runs until the head is full or the file ends. A
  // file shorter than kSniffBytes gives a shorter head, not a failure.
  while (got < head->size()) {
    const ssize_t n = ::read(fd, head->data() + got, head->size() - got);
    if (n < 0) {
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  head->resize(got);
  ::close(fd);
  return true;
}

std::span<const std::uint8_t> as_bytes(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

}  // namespace

ImageSource::~ImageSource() = default;

std::unique_ptr<ImageSource> ImageSource::from_path(const std::string& path) {
  std::string head;
  std::uint64_t length = 0;
  if (!read_head(path, &head, &length)) return nullptr;
  std::unique_ptr<ImageSource> source(new ImageSource());
  source->input_.path = path;
  source->input_.length = length;
  const SystemFormat* format = sniff_system_format(as_bytes(head), path);
  // Formats that do not read files themselves get the whole file in memory, up to 1 << 34 bytes
  // (16 GiB). The length is then taken from the bytes really read, not from the earlier fstat.
  if (format && !format->reads_files) {
    std::string err;
    if (!platform::read_file(path, &source->owned_, &err, std::size_t(1) << 34)) return nullptr;
    source->input_.bytes = as_bytes(source->owned_);
    source->input_.length = source->owned_.size();
  }
  source->open(as_bytes(head), path);
  return source;
}

std::unique_ptr<ImageSource> ImageSource::from_bytes(std::span<const std::uint8_t> bytes, std::string_view type_hint) {
  std::unique_ptr<ImageSource> source(new ImageSource());
  source->input_.bytes = bytes;
  source->input_.length = bytes.size();
  source->open(bytes.first(std::min(bytes.size(), kSniffBytes)), type_hint);
  return source;
}

void ImageSource::open(std::span<const std::uint8_t> head, std::string_view hint) {
  format_ = sniff_system_format(head, hint);
  if (!format_) return;
  codec_ = format_->open(input_, *format_, &open_failure_);
  // A codec may note a reason and still open, so the text is kept only when there is no codec.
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
    if (err) *err = "The image does not exist.";
    return false;
  }
  // Asked with the declared size before the codec runs, so a refusal costs no decoding.
  if (!reserve_import_pixels(props.pixel_width, props.pixel_height, 1, input_.length, err)) return false;
  std::string why;
  if (codec_->decode(index, out, &why) && out->pixels) {
    // Callers lay out their work by `properties`, so a header promising 100 x 50 with a 100 x 40
    // result counts as a failure.
    if (out->width == props.pixel_width && out->height == props.pixel_height) return true;
    why = "The decoded image does not have the size its header declares.";
  }
  if (err) *err = why.empty() ? std::string("The image could not be decoded.") : why;
  return false;
}

bool ImageSource::gain_map(int index, AuxiliaryImage* out) const {
  return codec_ && index >= 0 && index < codec_->image_count() && codec_->gain_map(index, out);
}

}  // namespace photodoc
