/*
 * Turns an image reference into straight RGBA pixels. A data URI is Base64-decoded and any other
 * reference is read from disk, and both end in decode_image_bytes, which checks the first frame's
 * size before it decodes. The decoder then hands over the picture in bands of rows, which a sink
 * draws into the result's buffer. Failures come back as a result with ok false and a reason in
 * error; ok is set only once the pixels are in place.
 */
#include "vector-engine/commands/image_decoding.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <new>
#include <optional>
#include <span>

#include "platform/base64.h"
#include "platform/reference_scope.h"
#include "raster-decode/image_drawing.h"
#include "raster-decode/image_source.h"

namespace svgscene {

namespace {

DecodedImage decode_failed(std::string why) {
  DecodedImage out;
  out.error = std::move(why);
  return out;
}

// Draws the decoded bands as straight RGBA into the result.
class TraceRgbaSink final : public photodoc::RowSink {
 public:
  // Holds only a reference, so the result must outlive the sink.
  explicit TraceRgbaSink(DecodedImage& out) : out_(out) {}
  // Must run before rows(), since it sizes the buffer and creates the drawer that rows() uses.
  // Returning false refuses the picture.
  bool begin(const photodoc::DecodedImage& shape) override {
    if (shape.width <= 0 || shape.height <= 0) return false;
    const std::size_t w = static_cast<std::size_t>(shape.width), h = static_cast<std::size_t>(shape.height);
    // With both sides bounded, the buffer below is at most 30720 * 32767 * 4 = 4,026,408,960
    // bytes, so the product cannot overflow.
    if (w > kMaxDecodedWidth || h > kMaxDecodedHeight) return false;
    try {
      // The zero fill leaves any row that is never delivered fully transparent.
      out_.rgba.assign(w * h * 4, 0);
    } catch (const std::bad_alloc&) {
      // Lets decode_image_bytes tell a failed allocation from the other refusals, which also
      // return false.
      out_of_memory = true;
      return false;
    }
    out_.width = static_cast<std::uint32_t>(w);
    out_.height = static_cast<std::uint32_t>(h);
    drawer_ = std::make_unique<photodoc::RgbaRowDrawer>(shape, false);
    return true;
  }
  void rows(int first_row, const photodoc::DecodedImage& band) override {
    for (int y = 0; y < band.height; ++y) {
      // Band rows count from the band's own top, so first_row shifts them into the picture. For a
      // picture 100 wide, row 3 starts at byte 3 * 100 * 4 = 1200.
      const std::size_t row = static_cast<std::size_t>(first_row + y);
      if (row >= out_.height) return;
      drawer_->draw_row(band, y, out_.rgba.data() + row * out_.width * 4);
    }
  }
  bool out_of_memory = false;

 private:
  DecodedImage& out_;
  std::unique_ptr<photodoc::RgbaRowDrawer> drawer_;
};

}  // namespace

std::string load_file_bytes(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  std::string bytes;
  struct stat st {};
  // The open descriptor is examined, not the path, so the file checked is the one read.
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<std::uint64_t>(st.st_size) <= kMaxDecodedFileBytes) {
    char chunk[65536];
    for (;;) {
      const ssize_t got = ::read(fd, chunk, sizeof chunk);
      if (got <= 0) break;
      // A file that grows while it is read stops at the bound.
      if (bytes.size() + static_cast<std::size_t>(got) > kMaxDecodedFileBytes) {
        // An oversized file yields nothing rather than a cut-off picture.
        bytes.clear();
        break;
      }
      bytes.append(chunk, static_cast<std::size_t>(got));
    }
  }
  ::close(fd);
  return bytes;
}

DecodedImage decode_image_file(std::string_view path, const std::string& folder) {
  const std::string text(path);
  std::optional<std::filesystem::path> file;
  if (text.rfind("file:", 0) == 0) {
    // A "file:" URL is resolved without the folder bound that plain paths get below. With no
    // folder, a plain path leaves file unset and ends in the read error.
    file = platform::reference_file(text, platform::ReferenceScope::document(folder));
  } else if (!folder.empty()) {
    platform::ReferenceScope scope = platform::ReferenceScope::document(folder);
    scope.bound = folder;
    file = platform::reference_file(text, scope);
  }
  const std::string bytes = file ? load_file_bytes(file->string()) : std::string();
  if (bytes.empty()) return decode_failed("cannot read " + text);
  return decode_image_bytes(bytes.data(), bytes.size());
}

DecodedImage decode_data_uri(std::string_view ref, const std::string& folder) {
  if (ref.substr(0, 5) != "data:") return decode_image_file(ref, folder);
  const std::size_t comma = ref.find(',');
  if (comma == std::string_view::npos) return decode_failed("malformed data URI");
  // For "data:image/png;base64,AAAA" the comma is at 21, so the header is the 16 characters
  // "image/png;base64". The media type is not passed on to the decoder.
  const std::string_view header = ref.substr(5, comma - 5);
  if (header.find("base64") == std::string_view::npos) return decode_failed("non-base64 data URI unsupported");
  const std::string bytes = platform::base64_decode(ref.substr(comma + 1));
  if (bytes.empty()) return decode_failed("base64 decode failed");
  return decode_image_bytes(bytes.data(), bytes.size());
}

DecodedImage decode_image_bytes(const void* bytes, std::size_t length) {
  if (bytes == nullptr || length == 0) return decode_failed("empty data");
  const std::span<const std::uint8_t> data(static_cast<const std::uint8_t*>(bytes), length);
  // The span borrows the caller's bytes, which must stay alive until decoding is done.
  const std::unique_ptr<photodoc::ImageSource> source = photodoc::ImageSource::from_bytes(data, "");
  if (!source || source->image_count() < 1) return decode_failed("not a picture the decoder reads");
  photodoc::ImageProperties properties;
  if (!source->properties(0, &properties)) return decode_failed("no image frame");
  if (properties.pixel_width <= 0 || properties.pixel_height <= 0) return decode_failed("zero-size image");
  if (static_cast<std::uint64_t>(properties.pixel_width) > kMaxDecodedWidth ||
      static_cast<std::uint64_t>(properties.pixel_height) > kMaxDecodedHeight)
    return decode_failed("image too large");
  DecodedImage out;
  TraceRgbaSink sink(out);
  std::string why;
  const bool decoded = source->decode_rows(0, sink, &why);
  if (sink.out_of_memory) return decode_failed("image too large");
  // A decoder that reports success without filling the buffer counts as failed too.
  if (!decoded || out.rgba.empty()) {
    return decode_failed(why.empty() ? std::string("the picture could not be decoded") : why);
  }
  out.ok = true;
  return out;
}

}  // namespace svgscene
