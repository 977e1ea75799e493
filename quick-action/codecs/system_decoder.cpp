// Reading the catalogue's formats through Korvi's system decoder: the row
// the file was identified as, opened without sniffing, its first image
// turned into a bitmap of 8 or 16-bit straight samples in gray, RGB or CMYK.

#include <algorithm>
#include <cstring>
#include <vector>

#include "quick-action/codecs/codec.h"
#include "quick-action/codecs/image_formats.h"
#include "raster-decode/image_drawing.h"
#include "raster-decode/image_source.h"

namespace quickaction {

namespace {

// The catalogue row of the file, found as the engine found it.
const photodoc::SystemFormat* catalogue_row(const SourceFile& file, std::string* err) {
  const std::size_t head = std::min(file.bytes.size(), photodoc::kSniffBytes);
  const ImageFormat* format = identify_format(file.bytes.first(head), file.path.filename().string());
  const photodoc::SystemFormat* row = format ? photodoc::format_with_identifier(format->type_identifier) : nullptr;
  if (!row && err) *err = "the file is in no format the decoder reads.";
  return row;
}

std::unique_ptr<photodoc::ImageSource> open_source(const SourceFile& file, const photodoc::SystemFormat** row,
                                                   std::string* err) {
  *row = catalogue_row(file, err);
  if (!*row) return nullptr;
  std::unique_ptr<photodoc::ImageSource> source = photodoc::ImageSource::open_as(file.bytes, file.path, **row);
  if (source->image_count() > 0) return source;
  if (err) *err = source->open_failure().empty() ? "the file holds no image." : source->open_failure();
  return nullptr;
}

ColorModel model_of(const photodoc::DecodedImage& image) {
  switch (image.model()) {
    case photodoc::ColorModel::Monochrome: return ColorModel::gray;
    case photodoc::ColorModel::CMYK: return ColorModel::cmyk;
    default: return ColorModel::rgb;
  }
}

// The space of the samples: the file's own profile when it has one,
// otherwise the model's default.
ColorSpaceRef space_of(const photodoc::DecodedImage& image, ColorModel model) {
  const photodoc::ImageColorSpaceRef& s = image.color_space;
  if (s && s == photodoc::extended_linear_srgb_color_space()) return ColorSpace::linear_srgb();
  const bool own = s && s != photodoc::srgb_color_space() && s != photodoc::gray_gamma22_color_space();
  return space_for_pixels(own ? std::span<const std::uint8_t>(s->icc) : std::span<const std::uint8_t>(), model);
}

// Whether the samples are gray, RGB or CMYK of a depth a bitmap holds (or
// floats), with the components their model has.
bool copies_samples(const photodoc::DecodedImage& image) {
  const photodoc::ColorModel m = image.model();
  const int colours = m == photodoc::ColorModel::Monochrome ? 1 : m == photodoc::ColorModel::CMYK ? 4 : 3;
  const bool depth = image.float_components ? image.bits_per_component == 32
                                            : image.bits_per_component == 8 || image.bits_per_component == 16;
  return (m == photodoc::ColorModel::Monochrome || m == photodoc::ColorModel::RGB || m == photodoc::ColorModel::CMYK) &&
         image.color_components == colours && depth;
}

// Gray, RGB and CMYK samples copied as they are; floats become 16-bit
// integers, clamped to 0..1.
bool copy_samples(const photodoc::DecodedImage& in, Bitmap* out) {
  const ColorModel model = model_of(in);
  const int bits = in.bits_per_component == 8 ? 8 : 16;
  if (!out->allocate(in.width, in.height, space_of(in, model), in.has_alpha(), bits)) return false;
  const std::size_t samples = static_cast<std::size_t>(in.width) * static_cast<std::size_t>(out->channels());
  for (int y = 0; y < in.height; ++y) {
    if (!in.float_components) {
      std::memcpy(out->row(y), in.row(y), out->bytes_per_row());
      continue;
    }
    const auto* f = reinterpret_cast<const float*>(in.row(y));
    auto* o = reinterpret_cast<std::uint16_t*>(out->row(y));
    for (std::size_t i = 0; i < samples; ++i) {
      o[i] = static_cast<std::uint16_t>(std::clamp(f[i], 0.0f, 1.0f) * 65535.0f + 0.5f);
    }
  }
  if (in.alpha == photodoc::AlphaInfo::Premultiplied) unpremultiply(out);
  return true;
}

// Palette images (and anything else) drawn as 8-bit RGB: a palette in its
// own colours, the rest into sRGB.
bool draw_rgb(const photodoc::DecodedImage& in, Bitmap* out) {
  const bool indexed = in.model() == photodoc::ColorModel::Indexed;
  const photodoc::RgbaRowDrawer drawer(in, indexed);
  const bool alpha = in.has_alpha();
  if (!out->allocate(in.width, in.height, ColorSpace::assumed_srgb(), alpha, 8)) return false;
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(in.width) * 4);
  for (int y = 0; y < in.height; ++y) {
    drawer.draw_row(in, y, rgba.data());
    std::uint8_t* o = out->row(y);
    for (int x = 0; x < in.width; ++x, o += out->channels()) std::memcpy(o, &rgba[std::size_t(x) * 4], alpha ? 4 : 3);
  }
  return true;
}

// The sample that lands at (x, y) of an image turned upright from the
// recorded orientation (2 to 8), in the stored image's coordinates.
void stored_position(int orientation, int x, int y, int width, int height, int* sx, int* sy) {
  switch (orientation) {
    case 2: *sx = width - 1 - x, *sy = y; break;
    case 3: *sx = width - 1 - x, *sy = height - 1 - y; break;
    case 4: *sx = x, *sy = height - 1 - y; break;
    case 5: *sx = y, *sy = x; break;
    case 6: *sx = y, *sy = height - 1 - x; break;
    case 7: *sx = width - 1 - y, *sy = height - 1 - x; break;
    case 8: *sx = width - 1 - y, *sy = x; break;
    default: *sx = x, *sy = y; break;
  }
}

// The image turned as its orientation records; false when memory runs out.
bool turn_upright(Bitmap* image, int orientation) {
  if (orientation < 2 || orientation > 8) return true;
  const bool swap = orientation >= 5;
  Bitmap turned;
  if (!turned.allocate(swap ? image->height : image->width, swap ? image->width : image->height, image->space,
                       image->alpha, image->bits)) {
    return false;
  }
  const std::size_t pixel = image->bytes_per_pixel();
  for (int y = 0; y < turned.height; ++y) {
    for (int x = 0; x < turned.width; ++x) {
      int sx = 0, sy = 0;
      stored_position(orientation, x, y, image->width, image->height, &sx, &sy);
      std::memcpy(turned.row(y) + std::size_t(x) * pixel, image->row(sy) + std::size_t(sx) * pixel, pixel);
    }
  }
  *image = std::move(turned);
  return true;
}

}  // namespace

bool count_with_decoder(const SourceFile& file, int* count, std::string* err) {
  const photodoc::SystemFormat* row = nullptr;
  const std::unique_ptr<photodoc::ImageSource> source = open_source(file, &row, err);
  if (!source) return false;
  photodoc::ImageProperties props;
  source->properties(0, &props);
  *count = std::max(source->image_count(), props.stored_images);
  return true;
}

bool decode_with_decoder(const SourceFile& file, DecodedFrame* out, std::string* err) {
  const photodoc::SystemFormat* row = nullptr;
  const std::unique_ptr<photodoc::ImageSource> source = open_source(file, &row, err);
  if (!source) return false;
  photodoc::ImageProperties props;
  source->properties(0, &props);
  if (!plausible_size(props.pixel_width, props.pixel_height, file.bytes.size(), err)) return false;
  photodoc::DecodedImage decoded;
  std::string why;
  if (!source->decode(0, &decoded, &why)) {
    if (err) *err = why;
    return false;
  }
  if (!(copies_samples(decoded) ? copy_samples(decoded, &out->image) : draw_rgb(decoded, &out->image))) {
    if (err) *err = "out of memory.";
    return false;
  }
  decoded.pixels.reset();
  // JPEG XL keeps its orientation in the codestream, where no writer here
  // records it: the pixels are turned instead, as the file shows them.
  out->oriented = props.upright;
  if (std::string_view(row->type_identifier) == "public.jpeg-xl") {
    if (!turn_upright(&out->image, props.orientation.value_or(1))) {
      if (err) *err = "out of memory.";
      return false;
    }
    out->oriented = true;
  }
  if (props.dpi_width.value_or(0) > 0 && props.dpi_height.value_or(0) > 0) {
    out->dpi = Resolution{*props.dpi_width, *props.dpi_height};
  }
  out->lossless = props.lossless;
  out->tiff_compression = props.tiff_compression;
  photodoc::MetadataBlocks blocks;
  if (source->metadata_blocks(0, &blocks)) {
    out->exif = std::move(blocks.exif);
    out->xmp = std::move(blocks.xmp);
  }
  return true;
}

}  // namespace quickaction
