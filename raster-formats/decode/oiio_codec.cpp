// The formats without a codec of their own (BMP, icons, TGA, OpenEXR, PSD
// composites, Radiance, PNM, JPEG 2000, DPX, Cineon, DICOM)
// through OpenImageIO. Only the plug-in the format row names is used.

#include <OpenImageIO/filesystem.h>
#include <OpenImageIO/imageio.h>

#include <cstring>
#include <filesystem>
#include <mutex>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/paths.h"
#include "platform/set_error.h"
#include "raster-formats/decode/decode_limits.h"
#include "raster-formats/decode/decode_sentences.h"
#include "raster-formats/decode/system_formats.h"

namespace photodoc {

namespace {

// OpenImageIO's messages run over several lines; the first says what went wrong.
std::string first_line(const std::string& text) { return text.substr(0, text.find('\n')); }

// Icons hold several images; everything else offers its first.
constexpr int kMaxIconImages = 256;

// OpenImageIO's own limits, set to Korvi's: no image larger than the import
// allowance in four 32-bit samples a pixel.
void configure_once() {
  // These attributes are global to the process, so they are set a single time, before the first
  // reader is created.
  static std::once_flag once;
  std::call_once(once, [] {
    OIIO::attribute("limits:channels", 64);
    // Pixels times 16 bytes, then shifted down to mebibytes: 1,048,576 pixels would give 16.
    OIIO::attribute("limits:imagesize_MB", static_cast<int>(kImportPixelAllowance * 4 * 4 >> 20));
  });
}

// Reads like `Base` and notes when a read asked for bytes past the end, so
// that a reader's failure can be told apart as a file cut short.
template <typename Base>
class EndWatcher final : public Base {
 public:
  using Base::Base;
  std::size_t read(void* buf, std::size_t size) override { return noted(Base::read(buf, size), size); }
  std::size_t pread(void* buf, std::size_t size, std::int64_t offset) override {
    return noted(Base::pread(buf, size, offset), size);
  }
  bool ran_out = false;

 private:
  std::size_t noted(std::size_t got, std::size_t asked) {
    // Stays set once raised. A reader may ask past the end and still succeed, so the flag means
    // something only after a failure, which is where `failure` looks at it.
    if (got < asked) ran_out = true;
    return got;
  }
};

using WatchedMemory = EndWatcher<OIIO::Filesystem::IOMemReader>;
using WatchedFile = EndWatcher<OIIO::Filesystem::IOFile>;

// One file opened through an OpenImageIO reader. `open` must succeed before anything else is
// called: it fills `specs_`, one entry per image, from which counts and properties are answered
// without touching the reader. Indexes are not checked here; ImageSource does that first.
class OiioCodec final : public ImageCodec {
 public:
  OiioCodec(const EncodedInput& input, const SystemFormat& format) : input_(input), format_(format) {}

  bool open(std::string* err) {
    configure_once();
    // The check runs before OpenImageIO sees the file. It can refuse the file with its own
    // sentence, or leave in `fallback_` replacement bytes and an alpha hint that open_reader and
    // decode use.
    if (format_.header_check && !format_.header_check(InputBytes(input_), &fallback_, err)) return false;
    if (guarded([&] { return open_reader(err); }, err)) return true;
    // The half-opened reader is released under the same guard, without an error slot, so the
    // sentence already in `err` stays.
    guarded([&] {
      in_.reset();
      return true;
    }, nullptr);
    return false;
  }

  ~OiioCodec() override {
    // The reader goes first, while the proxy it reads through and any spilled file still exist.
    guarded([&] {
      in_.reset();
      return true;
    }, nullptr);
    if (!spill_dir_.empty()) {
      std::error_code ec;
      std::filesystem::remove_all(spill_dir_, ec);
    }
  }

  int image_count() const override { return static_cast<int>(specs_.size()); }

  bool properties(int index, ImageProperties* out) const override {
    const OIIO::ImageSpec& s = specs_[static_cast<std::size_t>(index)];
    out->pixel_width = s.width;
    out->pixel_height = s.height;
    const std::string unit = s.get_string_attribute("ResolutionUnit", "none");
    // Without a known unit the scale is 0 and no resolution is reported. A value of 100 per cm
    // becomes 254 dpi.
    const double scale = unit == "in" || unit == "inch" ? 1.0 : unit == "cm" ? 2.54 : 0.0;
    const float xres = s.get_float_attribute("XResolution", 0.0f), yres = s.get_float_attribute("YResolution", 0.0f);
    if (scale > 0 && xres > 0) out->dpi_width = xres * scale;
    if (scale > 0 && yres > 0) out->dpi_height = yres * scale;
    if (const OIIO::ParamValue* o = s.find_attribute("Orientation", OIIO::TypeInt)) out->orientation = o->get_int();
    out->names_profile = s.find_attribute("ICCProfile") != nullptr;
    return true;
  }

  bool decode(int index, DecodedImage* out, std::string* err) override {
    const OIIO::ImageSpec& s = specs_[static_cast<std::size_t>(index)];
    if (s.nchannels < 1 || s.depth != 1) return fail(out, err, "the image has no usable channels");
    // Two channels count as gray plus one extra, and five as RGB plus two.
    const int colors = s.nchannels >= 3 ? 3 : 1;
    // Alpha counts only when it directly follows the colours, at index 1 for gray or 3 for RGB,
    // because the read below takes one unbroken range of channels. `merged_alpha` from the header
    // check accepts an extra channel that the reader did not mark.
    const bool alpha = s.alpha_channel == colors || (fallback_.merged_alpha && s.nchannels > colors);
    const bool is_float = s.format.is_floating_point();
    // Half floats widen to 32-bit float, one-byte integers stay at 8 bits, and every other integer
    // type is converted to 16.
    const int bits = is_float ? 32 : s.format.size() == 1 ? 8 : 16;
    // open_reader asked for unassociated alpha, so integer images are taken as straight; float
    // images count as premultiplied unless the spec says otherwise.
    const bool straight = !is_float || s.get_int_attribute("oiio:UnassociatedAlpha", 0) != 0;
    const AlphaInfo alpha_info = !alpha ? AlphaInfo::None : straight ? AlphaInfo::Straight : AlphaInfo::Premultiplied;
    if (!out->allocate(s.width, s.height, colors, alpha_info, bits, is_float)) {
      out->pixels.reset();
      platform::set_error(err, no_memory_sentence());
      return false;
    }
    const OIIO::TypeDesc type = is_float ? OIIO::TypeDesc::FLOAT : bits == 8 ? OIIO::TypeDesc::UINT8
                                                                             : OIIO::TypeDesc::UINT16;
    const bool read = guarded([&] {
      if (in_->read_image(index, 0, 0, out->components(), type, out->pixels.get())) return true;
      platform::set_error(err, failure(first_line(in_->geterror())));
      return false;
    }, err);
    if (!read) {
      out->pixels.reset();
      return false;
    }
    out->color_space = space_of(s, colors, is_float);
    return true;
  }

 private:
  // Runs a call into OpenImageIO, whose readers throw on damaged files
  // (std::length_error, std::bad_alloc, their own): nothing may leave the
  // decoder but a sentence.
  template <typename Call>
  bool guarded(Call&& call, std::string* err) {
    // bad_alloc is caught apart so that running out of memory is not reported as a damaged file.
    // Everything else, including std::length_error, becomes the general sentence.
    try {
      return call();
    } catch (const std::bad_alloc&) {
      platform::set_error(err, no_memory_sentence());
    } catch (...) {
      platform::set_error(err, failure("its data cannot be read"));
    }
    return false;
  }

  std::string no_memory_sentence() const {
    return std::string("There is not enough memory to open the ") + format_.name + " file.";
  }

  bool open_reader(std::string* err) {
    OIIO::ImageSpec config;
    // Asks the reader to leave colours unmultiplied, since multiplying by alpha in integers would
    // lose precision.
    config.attribute("oiio:UnassociatedAlpha", 1);
    in_ = OIIO::ImageInput::create(format_.oiio_format, false, &config);
    if (!in_) {
      platform::set_error(err, std::string("The ") + format_.name + " reader is not available.");
      return false;
    }
    // Replacement bytes from the header check take precedence over the input's own, and memory
    // takes precedence over the path below.
    const std::span<const std::uint8_t> bytes =
        fallback_.replacement.empty() ? input_.bytes : std::span<const std::uint8_t>(fallback_.replacement);
    std::string name = input_.path.empty() ? std::string("memory") : input_.path;
    if (in_->supports("ioproxy")) {
      if (!bytes.empty() || input_.path.empty()) {
        auto memory = std::make_unique<WatchedMemory>(bytes.data(), bytes.size());
        // Taken before the move, and still valid after it, because only the owning pointer moves
        // and not the reader object.
        ran_out_ = &memory->ran_out;
        proxy_ = std::move(memory);
      } else {
        auto file = std::make_unique<WatchedFile>(input_.path, OIIO::Filesystem::IOProxy::Read);
        ran_out_ = &file->ran_out;
        proxy_ = std::move(file);
      }
      // Must come before `open`, which already reads through the proxy. The reader does not own
      // it, so `proxy_` has to outlive `in_`.
      in_->set_ioproxy(proxy_.get());
    } else if ((!bytes.empty() || input_.path.empty()) && !spill_to_file(bytes, &name, err)) {
      return false;
    }
    OIIO::ImageSpec spec;
    if (!in_->open(name, spec, config)) {
      platform::set_error(err, failure(first_line(in_->geterror())));
      return false;
    }
    const bool icons = std::strcmp(format_.oiio_format, "ico") == 0;
    // After each push the size of `specs_` is the index of the next image: with one spec stored,
    // image 1 is sought. The list ends at the first failed seek or at kMaxIconImages; other
    // formats stop after one pass.
    do {
      specs_.push_back(in_->spec());
    } while (icons && static_cast<int>(specs_.size()) < kMaxIconImages &&
             in_->seek_subimage(static_cast<int>(specs_.size()), 0));
    in_->geterror();  // the failed seek that ended the list is no error
    return true;
  }

  // The sentence for a reader's failure: a file cut short when the reader
  // ran out of data, else damaged for the reason it gave.
  std::string failure(const std::string& why) const {
    return ran_out_ && *ran_out_ ? cut_short_sentence(format_.name) : damaged_sentence(format_.name, why);
  }

  bool fail(DecodedImage* out, std::string* err, const std::string& why) const {
    out->pixels.reset();
    platform::set_error(err, failure(why));
    return false;
  }

  static ImageColorSpaceRef space_of(const OIIO::ImageSpec& s, int colors, bool is_float) {
    if (const OIIO::ParamValue* icc = s.find_attribute("ICCProfile"); icc && icc->type().basetype == OIIO::TypeDesc::UINT8) {
      ImageColorSpaceRef space = color_space_from_icc(
          {static_cast<const std::uint8_t*>(icc->data()), static_cast<std::size_t>(icc->type().numelements())});
      // A gray profile on a colour image, or a colour profile on a gray one, is passed over.
      if (space && (space->model == ColorModel::Monochrome) == (colors == 1)) return space;
    }
    const std::string named = s.get_string_attribute("oiio:ImageColorSpace");
    // Float RGB that is unlabelled or labelled linear, as OpenEXR commonly is, keeps linear light
    // and values above 1; treating it as sRGB would show it with the wrong tones.
    if (is_float && colors == 3 && (named.empty() || named == "Linear" || named == "linear")) {
      return extended_linear_srgb_color_space();
    }
    return colors == 1 ? gray_gamma22_color_space() : srgb_color_space();
  }

  // Plug-ins that read only files get the bytes as a file in a private folder.
  bool spill_to_file(std::span<const std::uint8_t> bytes, std::string* name, std::string* err) {
    std::string reason;
    // The folder is kept in `spill_dir_`, so the destructor removes it even if writing the file or
    // opening the reader fails afterwards.
    if (!platform::make_private_temp_dir("korvi-import", &spill_dir_, &reason)) {
      platform::set_error(err, "The image could not be handed to its reader: " + reason);
      return false;
    }
    const std::string_view extensions(format_.extensions);
    // The first listed extension names the file, since a reader may go by it: ".jp2 .j2k .j2c"
    // gives image.jp2.
    const std::filesystem::path file = spill_dir_ / ("image" + std::string(extensions.substr(0, extensions.find(' '))));
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (!platform::write_file_atomically(file, text, &reason)) {
      platform::set_error(err, "The image could not be handed to its reader: " + reason);
      return false;
    }
    *name = file.string();
    return true;
  }

  // Members are destroyed from the last to the first, so `in_` goes before `proxy_`, and `proxy_`
  // before `fallback_`, whose replacement bytes it may be reading. Keep this order.
  EncodedInput input_;
  const SystemFormat& format_;
  FallbackInput fallback_;
  std::filesystem::path spill_dir_;
  std::unique_ptr<OIIO::Filesystem::IOProxy> proxy_;
  const bool* ran_out_ = nullptr;  // in `proxy_`
  std::unique_ptr<OIIO::ImageInput> in_;
  std::vector<OIIO::ImageSpec> specs_;
};

}  // namespace

std::unique_ptr<ImageCodec> open_oiio_codec(const EncodedInput& input, const SystemFormat& format, std::string* err) {
  auto codec = std::make_unique<OiioCodec>(input, format);
  // On failure the codec is destroyed here, which also removes a spilled file.
  if (!codec->open(err)) return nullptr;
  return codec;
}

}  // namespace photodoc
