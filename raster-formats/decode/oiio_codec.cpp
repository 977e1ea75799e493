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
#include "raster-formats/decode/system_formats.h"

namespace photodoc {

namespace {

// OpenImageIO's messages run over several lines; the first says what went wrong.
std::string first_line(const std::string& text) {
  std::string line = text.substr(0, text.find('\n'));
  while (!line.empty() && (line.back() == '.' || line.back() == ' ')) line.pop_back();
  return line;
}

// Icons hold several images; everything else offers its first.
constexpr int kMaxIconImages = 256;

void configure_once() {
  static std::once_flag once;
  std::call_once(once, [] {
    OIIO::attribute("limits:channels", 64);
    OIIO::attribute("limits:imagesize_MB", 16384);
  });
}

class OiioCodec final : public ImageCodec {
 public:
  OiioCodec(const EncodedInput& input, const SystemFormat& format) : input_(input), format_(format) {}

  bool open(std::string* err) {
    configure_once();
    OIIO::ImageSpec config;
    config.attribute("oiio:UnassociatedAlpha", 1);
    in_ = OIIO::ImageInput::create(format_.oiio_format, false, &config);
    if (!in_) {
      if (err) *err = std::string("The ") + format_.name + " reader is not available.";
      return false;
    }
    std::string name = input_.path.empty() ? std::string("memory") : input_.path;
    if (!input_.bytes.empty() || input_.path.empty()) {
      if (in_->supports("ioproxy")) {
        memory_ = std::make_unique<OIIO::Filesystem::IOMemReader>(input_.bytes.data(), input_.bytes.size());
        in_->set_ioproxy(memory_.get());
      } else if (!spill_to_file(&name, err)) {
        return false;
      }
    }
    OIIO::ImageSpec spec;
    if (!in_->open(name, spec, config)) {
      if (err) *err = std::string("The ") + format_.name + " file is damaged: " + first_line(in_->geterror()) + ".";
      return false;
    }
    const bool icons = std::strcmp(format_.oiio_format, "ico") == 0;
    do {
      specs_.push_back(in_->spec());
    } while (icons && static_cast<int>(specs_.size()) < kMaxIconImages &&
             in_->seek_subimage(static_cast<int>(specs_.size()), 0));
    in_->geterror();  // the failed seek that ended the list is no error
    return true;
  }

  ~OiioCodec() override {
    in_.reset();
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
    const int colors = s.nchannels >= 3 ? 3 : 1;
    const bool alpha = s.alpha_channel == colors;
    const bool is_float = s.format.is_floating_point();
    const int bits = is_float ? 32 : s.format.size() == 1 ? 8 : 16;
    const bool straight = !is_float || s.get_int_attribute("oiio:UnassociatedAlpha", 0) != 0;
    const AlphaInfo alpha_info = !alpha ? AlphaInfo::None : straight ? AlphaInfo::Straight : AlphaInfo::Premultiplied;
    if (!out->allocate(s.width, s.height, colors, alpha_info, bits, is_float)) return false;
    const OIIO::TypeDesc type = is_float ? OIIO::TypeDesc::FLOAT : bits == 8 ? OIIO::TypeDesc::UINT8
                                                                             : OIIO::TypeDesc::UINT16;
    if (!in_->read_image(index, 0, 0, out->components(), type, out->pixels.get())) {
      return fail(out, err, in_->geterror());
    }
    out->color_space = space_of(s, colors, is_float);
    return true;
  }

 private:
  bool fail(DecodedImage* out, std::string* err, const std::string& why) {
    out->pixels.reset();
    if (err) *err = std::string("The ") + format_.name + " file is damaged: " + first_line(why) + ".";
    return false;
  }

  static ImageColorSpaceRef space_of(const OIIO::ImageSpec& s, int colors, bool is_float) {
    if (const OIIO::ParamValue* icc = s.find_attribute("ICCProfile"); icc && icc->type().basetype == OIIO::TypeDesc::UINT8) {
      ImageColorSpaceRef space = color_space_from_icc(
          {static_cast<const std::uint8_t*>(icc->data()), static_cast<std::size_t>(icc->type().numelements())});
      if (space && (space->model == ColorModel::Monochrome) == (colors == 1)) return space;
    }
    const std::string named = s.get_string_attribute("oiio:ImageColorSpace");
    if (is_float && colors == 3 && (named.empty() || named == "Linear" || named == "linear")) {
      return extended_linear_srgb_color_space();
    }
    return colors == 1 ? gray_gamma22_color_space() : srgb_color_space();
  }

  // Plug-ins that read only files get the bytes as a file in a private folder.
  bool spill_to_file(std::string* name, std::string* err) {
    std::string why;
    if (!platform::make_private_temp_dir("korvi-import", &spill_dir_, &why)) {
      if (err) *err = "The image could not be handed to its reader: " + why;
      return false;
    }
    const std::string_view extensions(format_.extensions);
    const std::filesystem::path file = spill_dir_ / ("image" + std::string(extensions.substr(0, extensions.find(' '))));
    const std::string_view bytes(reinterpret_cast<const char*>(input_.bytes.data()), input_.bytes.size());
    if (!platform::write_file_atomically(file, bytes, &why)) {
      if (err) *err = "The image could not be handed to its reader: " + why;
      return false;
    }
    *name = file.string();
    return true;
  }

  EncodedInput input_;
  const SystemFormat& format_;
  std::filesystem::path spill_dir_;
  std::unique_ptr<OIIO::Filesystem::IOMemReader> memory_;
  std::unique_ptr<OIIO::ImageInput> in_;
  std::vector<OIIO::ImageSpec> specs_;
};

}  // namespace

std::unique_ptr<ImageCodec> open_oiio_codec(const EncodedInput& input, const SystemFormat& format, std::string* err) {
  auto codec = std::make_unique<OiioCodec>(input, format);
  if (!codec->open(err)) return nullptr;
  return codec;
}

}  // namespace photodoc
