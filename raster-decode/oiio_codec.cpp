// The formats without a codec of their own (OpenEXR, PSD composites,
// Radiance, PNM, JPEG 2000, DPX, Cineon, DICOM; camera raw files and TGA
// when named) through the OpenImageIO reader module. Only the plug-in the
// format row names is used.

#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/paths.h"
#include "platform/set_error.h"
#include "raster-decode/decode_sentences.h"
#include "raster-decode/oiio_module.h"
#include "raster-decode/system_formats.h"

namespace photodoc {

namespace {

// Image codec over the module's C table. open() must succeed before the other methods are called:
// it fetches the table, opens the input and copies the image headers. properties() then answers
// from those copies, while decode() goes back to the reader for pixels.
class OiioCodec final : public ImageCodec {
 public:
  OiioCodec(const EncodedInput& input, const SystemFormat& format, const char* reader)
      : input_(input), format_(format), reader_name_(reader) {}

  bool open(std::string* err) {
    // The check may also fill `fallback_` with bytes to read in place of the input and a hint
    // about alpha.
    if (format_.header_check && !format_.header_check(InputBytes(input_), &fallback_, err)) return false;
    std::string missing;
    api_ = oiio_reader(&missing);
    if (api_ == nullptr) {
      platform::set_error(err, std::string("The ") + format_.name + " reader is not available. " + missing);
      return false;
    }
    // Replacement bytes win over the input's own. They stay in a member because the reader goes on
    // reading them after open().
    const std::span<const std::uint8_t> bytes =
        fallback_.replacement.empty() ? input_.bytes : std::span<const std::uint8_t>(fallback_.replacement);
    const bool from_memory = !bytes.empty() || input_.path.empty();
    int status = open_reader(bytes, from_memory ? nullptr : input_.path.c_str());
    // Answered without a reader, so nothing needs closing before the second try. That try passes
    // no bytes, which makes the module use the path.
    if (status == KORVI_OIIO_NEEDS_FILE) {
      std::string spilled;
      if (!spill_to_file(bytes, &spilled, err)) return false;
      status = open_reader({}, spilled.c_str());
    }
    if (status == KORVI_OIIO_OK) {
      for (int i = 0; i < api_->image_count(reader_); ++i) {
        images_.emplace_back();
        api_->image(reader_, i, &images_.back());
      }
      return true;
    }
    report(status, err);
    return false;
  }

  ~OiioCodec() override {
    // The reader closes before its spilled file is removed. The error code form of remove_all
    // keeps a failed removal from throwing out of the destructor.
    if (reader_ != nullptr) api_->close(reader_);
    if (!spill_dir_.empty()) {
      std::error_code ec;
      std::filesystem::remove_all(spill_dir_, ec);
    }
  }

  int image_count() const override { return static_cast<int>(images_.size()); }

  bool properties(int index, ImageProperties* out) const override {
    const KorviOiioImage& s = images_[static_cast<std::size_t>(index)];
    out->pixel_width = s.width;
    out->pixel_height = s.height;
    const std::string_view unit = s.resolution_unit;
    // Turns the resolution into dots per inch: 100 per cm becomes 254. Any other unit gives 0, and
    // the dpi fields are then left unset.
    const double scale = unit == "in" || unit == "inch" ? 1.0 : unit == "cm" ? 2.54 : 0.0;
    if (scale > 0 && s.x_resolution > 0) out->dpi_width = s.x_resolution * scale;
    if (scale > 0 && s.y_resolution > 0) out->dpi_height = s.y_resolution * scale;
    if (s.orientation != 0) out->orientation = s.orientation;
    out->names_profile = s.icc != nullptr;
    return true;
  }

  bool decode(int index, DecodedImage* out, std::string* err) override {
    const KorviOiioImage& s = images_[static_cast<std::size_t>(index)];
    if (s.channels < 1 || s.depth != 1) return fail(out, err, "the image has no usable channels");
    // One or two channels count as gray, three or more as RGB; channels beyond colour and alpha
    // are not read.
    const int colors = s.channels >= 3 ? 3 : 1;
    // Alpha counts only when it directly follows the colours, as read() takes leading channels:
    // index 1 for gray, 3 for RGB. With `merged_alpha` the next channel is taken as alpha even if
    // the file does not mark it.
    const bool alpha = s.alpha_channel == colors || (fallback_.merged_alpha && s.channels > colors);
    const bool is_float = s.is_float != 0;
    const int bits = s.bits;
    // Integer samples are taken as straight; floating ones are premultiplied unless the reader
    // says otherwise.
    const bool straight = !is_float || s.unassociated_alpha != 0;
    const AlphaInfo alpha_info = !alpha ? AlphaInfo::None : straight ? AlphaInfo::Straight : AlphaInfo::Premultiplied;
    if (!out->allocate(s.width, s.height, colors, alpha_info, bits, is_float)) {
      out->pixels.reset();
      platform::set_error(err, no_memory_sentence());
      return false;
    }
    const int type = is_float ? KORVI_OIIO_FLOAT : bits == 8 ? KORVI_OIIO_UINT8 : KORVI_OIIO_UINT16;
    // Cleared so that a failure without a message does not repeat an older one.
    message_[0] = '\0';
    const int status = api_->read(reader_, index, out->components(), type, out->pixels.get(), message_, sizeof message_);
    if (status != KORVI_OIIO_OK) {
      out->pixels.reset();
      report(status, err);
      return false;
    }
    out->color_space = space_of(s, colors, is_float);
    return true;
  }

 private:
  // Asks for one image at most, so `images_` never holds more. The status starts as failed in case
  // the call leaves it alone.
  int open_reader(std::span<const std::uint8_t> bytes, const char* path) {
    int status = KORVI_OIIO_FAILED;
    message_[0] = '\0';
    reader_ = api_->open(reader_name_, bytes.data(), bytes.size(), path, 1, &status, message_,
                         sizeof message_);
    return status;
  }

  void report(int status, std::string* err) const {
    switch (status) {
      case KORVI_OIIO_NO_MEMORY: platform::set_error(err, no_memory_sentence()); break;
      case KORVI_OIIO_NO_READER:
        platform::set_error(err, std::string("The ") + format_.name + " reader is not available.");
        break;
      default: platform::set_error(err, failure(message_));
    }
  }

  std::string no_memory_sentence() const {
    return std::string("There is not enough memory to open the ") + format_.name + " file.";
  }

  // The sentence for a reader's failure: a file cut short when the reader
  // ran out of data, else damaged for the reason it gave.
  std::string failure(const std::string& why) const {
    // A failed open can still leave a reader that knows whether the data ran out. That finding
    // goes before any message.
    if (reader_ != nullptr && api_->ran_out(reader_)) return cut_short_sentence(format_.name);
    // A plug-in's message may name the file it read, which is then the copy.
    const bool names_copy = !spill_dir_.empty() && why.find(spill_dir_.string()) != std::string::npos;
    return damaged_sentence(format_.name, names_copy ? "its data cannot be read" : why);
  }

  bool fail(DecodedImage* out, std::string* err, const std::string& why) const {
    out->pixels.reset();
    platform::set_error(err, failure(why));
    return false;
  }

  static ImageColorSpaceRef space_of(const KorviOiioImage& s, int colors, bool is_float) {
    if (s.icc != nullptr) {
      ImageColorSpaceRef space = color_space_from_icc({s.icc, s.icc_size});
      // A profile is used only if its model fits the channels: a gray profile on an RGB image is
      // passed over for the defaults below.
      if (space && (space->model == ColorModel::Monochrome) == (colors == 1)) return space;
    }
    const std::string_view named = s.color_space;
    // Floating RGB with no named space counts as linear, as does one named so; other names fall
    // through to sRGB.
    if (is_float && colors == 3 && (named.empty() || named == "Linear" || named == "linear")) {
      return extended_linear_srgb_color_space();
    }
    return colors == 1 ? gray_gamma22_color_space() : srgb_color_space();
  }

  // Plug-ins that read only files get the bytes as a file in a private
  // folder. The copy is the program's own business: no sentence names it.
  bool spill_to_file(std::span<const std::uint8_t> bytes, std::string* name, std::string* err) {
    constexpr const char* kNoCopy = "The image could not be handed to its reader: no temporary copy could be written.";
    if (!platform::make_private_temp_dir("korvi-import", &spill_dir_)) {
      // An empty path tells the destructor and failure() that there is no folder.
      spill_dir_.clear();
      platform::set_error(err, kNoCopy);
      return false;
    }
    const std::string_view extensions(format_.extensions);
    // Takes the first of the blank-separated extensions, which brings its own dot: ".abc .def"
    // gives "image.abc".
    const std::filesystem::path file = spill_dir_ / ("image" + std::string(extensions.substr(0, extensions.find(' '))));
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (!platform::write_file_atomically(file, text)) {
      platform::set_error(err, kNoCopy);
      return false;
    }
    *name = file.string();
    return true;
  }

  EncodedInput input_;
  // Only a reference, so the row must outlive the codec.
  const SystemFormat& format_;
  const char* reader_name_;
  FallbackInput fallback_;
  const KorviOiioReaderApi* api_ = nullptr;
  std::filesystem::path spill_dir_;
  KorviOiioReader* reader_ = nullptr;
  std::vector<KorviOiioImage> images_;  // their ICC bytes are the reader's
  char message_[400] = {};
};

}  // namespace

std::unique_ptr<ImageCodec> open_oiio_codec(const EncodedInput& input, const SystemFormat& format, std::string* err) {
  return open_oiio_codec_named(input, format, format.oiio_format, err);
}

// Lets the caller choose the plug-in instead of the row. A codec is handed out only once it has
// opened; on failure the result is null with the sentence in `err`.
std::unique_ptr<ImageCodec> open_oiio_codec_named(const EncodedInput& input, const SystemFormat& format,
                                                  const char* reader, std::string* err) {
  auto codec = std::make_unique<OiioCodec>(input, format, reader);
  if (!codec->open(err)) return nullptr;
  return codec;
}

}  // namespace photodoc
