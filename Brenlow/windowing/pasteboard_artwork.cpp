/*
 * Reads artwork from a pasteboard and turns bitmaps into PNG bytes. The board readers try the
 * formats in a fixed order and hand bitmap data to the normaliser, which checks the header against
 * the size bounds before it decodes any pixels. From there a picture takes one of three ways: its
 * bytes are kept, its samples are converted through its own profile, or it is drawn by the general
 * row drawer. The last two fill a packed RGBA buffer in parallel and share one encoder. Failure is
 * an empty optional at each stage, which lets the caller try the next way.
 */
#include "Brenlow/windowing/pasteboard_artwork.h"

#include <lcms2.h>

#include <cstring>
#include <memory>
#include <span>
#include <vector>

#include "SkiaBridge/values/WexoPasteboard.h"
#include "platform/utf8.h"
#include "platform/worker_pool.h"
#include "raster-colour/lcms_objects.h"
#include "raster-decode/image_drawing.h"
#include "raster-decode/image_source.h"
#include "raster-formats/encode/png_encoder.h"

namespace brenlow {

namespace {

namespace lcms = photodoc::color::lcms;

constexpr const char* kPlainText = "text/plain";
constexpr const char* kSvgImage = "image/svg+xml";
constexpr const char* kPdf = "application/pdf";
constexpr const char* kPng = "image/png";
constexpr const char* kTiff = "image/tiff";

// Compares the first four bytes and wants at least nine. The cast matters because plain char may
// be signed, and 0x89 would then never compare equal.
bool has_png_signature(std::string_view data) {
  return data.size() > 8 && static_cast<unsigned char>(data[0]) == 0x89 && data[1] == 'P' && data[2] == 'N' &&
         data[3] == 'G';
}

// Borrows the bytes, so the span is valid only as long as the data behind it.
std::span<const std::uint8_t> bytes_of(std::string_view data) {
  return {reinterpret_cast<const std::uint8_t*>(data.data()), data.size()};
}

// Each byte is its own code point: 0xE9 becomes the two bytes 0xC3 0xA9. Two bytes is also the
// longest case, hence the doubled reserve.
std::string latin1_as_utf8(std::string_view data) {
  std::string out;
  out.reserve(data.size() * 2);
  for (unsigned char c : data) platform::append_utf8(out, c);
  return out;
}

// The source's first picture, when its header is within the bounds.
std::unique_ptr<photodoc::ImageSource> bounded_source(std::string_view data) {
  std::unique_ptr<photodoc::ImageSource> source = photodoc::ImageSource::from_bytes(bytes_of(data), "");
  photodoc::ImageProperties properties;
  if (!source || source->image_count() < 1 || !source->properties(0, &properties)) return nullptr;
  const std::int64_t w = properties.pixel_width, h = properties.pixel_height;
  // The sides are tested before the product, which therefore cannot overflow. Both limits count:
  // 8192 by 8192 passes the sides but has 67,108,864 pixels and is refused, while 8000 by 5000 is
  // exactly 40,000,000 and is taken.
  if (w <= 0 || h <= 0 || w > kPastedBitmapMaxSide || h > kPastedBitmapMaxSide || w * h > kPastedBitmapMaxPixels)
    return nullptr;
  return source;
}

// The buffer must be packed, with width times 4 bytes to a row and no padding.
std::optional<std::string> encoded(const std::vector<std::uint8_t>& rgba, const photodoc::DecodedImage& image) {
  // Untagged: every reader takes such a PNG as sRGB.
  std::vector<std::uint8_t> png;
  if (!photodoc::encode_png(rgba.data(), image.height, image.width, 4, std::uint64_t(image.width) * 4, {}, &png) ||
      png.empty())
    return std::nullopt;
  return std::string(png.begin(), png.end());
}

// Straight RGBA through the platform's drawing rules (palettes, gray, ink,
// float and premultiplied samples).
std::optional<std::string> drawn_png(const photodoc::DecodedImage& image) {
  const photodoc::RgbaRowDrawer drawer(image, false);
  const std::size_t stride = std::size_t(image.width) * 4;
  std::vector<std::uint8_t> rgba(stride * std::size_t(image.height));
  // Each row writes only its own stride of the buffer, so the workers need no lock.
  platform::parallel_for(0, image.height, [&](int first, int last) {
    for (int y = first; y < last; ++y) drawer.draw_row(image, y, rgba.data() + stride * std::size_t(y));
  }, 64);
  return encoded(rgba, image);
}

// An RGB picture with a profile of its own, converted from its own depth
// straight to 8-bit sRGB so 16-bit samples are rounded once.
std::optional<std::string> converted_png(const photodoc::DecodedImage& image) {
  // Needs a picture with an embedded space, which the caller checks first. An empty result sends
  // the caller on to drawn_png.
  const lcms::Profile from = lcms::open_profile(image.color_space->icc);
  const lcms::Profile to = lcms::make_srgb_profile();
  if (!from || !to || !lcms::is_rgb(from.get())) return std::nullopt;
  const bool deep = image.bits_per_component == 16;
  const std::uint32_t in_format = image.has_alpha() ? (deep ? TYPE_RGBA_16 : TYPE_RGBA_8)
                                                    : (deep ? TYPE_RGB_16 : TYPE_RGB_8);
  const lcms::Transform transform = lcms::make_transform(from.get(), in_format, to.get(), TYPE_RGBA_8, INTENT_PERCEPTUAL);
  if (!transform) return std::nullopt;
  const std::size_t stride = std::size_t(image.width) * 4;
  std::vector<std::uint8_t> rgba(stride * std::size_t(image.height));
  if (!image.has_alpha()) {
    // The buffer starts at zero, which would be fully transparent, and the transform does not
    // write alpha; pictures without alpha are made opaque here.
    for (std::size_t k = 3; k < rgba.size(); k += 4) rgba[k] = 255;
  }
  const bool alpha = image.has_alpha();
  platform::parallel_for(0, image.height, [&](int first, int last) {
    for (int y = first; y < last; ++y) {
      std::uint8_t* out = rgba.data() + stride * std::size_t(y);
      lcms::run(transform.get(), image.row(y), out, static_cast<std::uint32_t>(image.width));
      // The transform leaves the alpha it is handed; it is taken over here.
      if (!alpha) continue;
      const std::uint8_t* in = image.row(y);
      for (int x = 0; x < image.width; ++x) {
        if (deep) {
          std::uint16_t a;
          // Copied bytewise because the row pointer need not be aligned for 16-bit reads. Pixel 2
          // has its alpha at byte (2 * 4 + 3) * 2 = 22.
          std::memcpy(&a, in + (std::size_t(x) * 4 + 3) * 2, 2);
          // Scales to 8 bits with rounding: 65535 gives 255 and 32768 gives 128. The largest sum,
          // 16,744,192, fits in 32 bits.
          out[std::size_t(x) * 4 + 3] = static_cast<std::uint8_t>((a * 255u + 32767u) / 65535u);
        } else {
          out[std::size_t(x) * 4 + 3] = in[std::size_t(x) * 4 + 3];
        }
      }
    }
  }, 64);
  return encoded(rgba, image);
}

// An RGB picture without a profile counts as sRGB; one with a profile is judged by the text of the
// profile's description.
bool names_srgb(const photodoc::DecodedImage& image) {
  if (image.model() != photodoc::ColorModel::RGB) return false;
  if (!photodoc::has_embedded_space(image)) return true;
  const lcms::Profile profile = lcms::open_profile(image.color_space->icc);
  return profile && lcms::description(profile.get()).find("sRGB") != std::string::npos;
}

}  // namespace

std::optional<std::string> pasteboardSVGText(const skiabridge::WexoPasteboard& board) {
  if (std::optional<std::string> text = board.data(kPlainText); text && text->find("<svg") != std::string::npos)
    return text;
  // The system SVG type and the legacy flavour type share one MIME type here.
  std::optional<std::string> data = board.data(kSvgImage);
  if (!data || data->empty()) return std::nullopt;
  std::string text = platform::is_valid_utf8(*data) ? std::move(*data) : latin1_as_utf8(*data);
  if (text.find("<svg") == std::string::npos) return std::nullopt;
  return text;
}

std::optional<WexoPasteboardArtwork> pasteboardArtwork(const skiabridge::WexoPasteboard& board,
                                                       bool include_bitmaps) {
  using Kind = WexoPasteboardArtwork::Kind;
  if (std::optional<std::string> svg = pasteboardSVGText(board)) return WexoPasteboardArtwork{std::move(*svg), Kind::svg};
  if (std::optional<std::string> pdf = board.data(kPdf); pdf && !pdf->empty())
    return WexoPasteboardArtwork{std::move(*pdf), Kind::pdf};
  if (!include_bitmaps) return std::nullopt;
  // A type that is absent, empty or cannot be normalised does not end the search, so TIFF data is
  // still tried after a PNG that failed.
  for (const char* type : {kPng, kTiff}) {
    const std::optional<std::string> data = board.data(type);
    if (!data || data->empty()) continue;
    if (std::optional<std::string> png = normalizedPastedPNG(*data)) return WexoPasteboardArtwork{std::move(*png), Kind::bitmap};
  }
  return std::nullopt;
}

std::optional<std::string> pngDataFromImageData(std::string_view data) {
  if (has_png_signature(data)) return std::string(data);
  std::unique_ptr<photodoc::ImageSource> source = bounded_source(data);
  photodoc::DecodedImage image;
  if (!source || !source->decode(0, &image) || !image.has_pixels()) return std::nullopt;
  return drawn_png(image);
}

std::optional<std::string> normalizedPastedPNG(std::string_view data) {
  std::unique_ptr<photodoc::ImageSource> source = photodoc::ImageSource::from_bytes(bytes_of(data), "");
  photodoc::ImageProperties properties;
  if (!source || source->image_count() < 1 || !source->properties(0, &properties) || properties.pixel_width <= 0 ||
      properties.pixel_height <= 0)
    return pngDataFromImageData(data);
  // Ends with none instead of falling back, because pngDataFromImageData returns data with the PNG
  // signature without looking at its size.
  if (!bounded_source(data)) return std::nullopt;
  photodoc::DecodedImage image;
  if (!source->decode(0, &image) || !image.has_pixels()) return pngDataFromImageData(data);
  // The original bytes are kept only when all the tests hold; a 16-bit or gray PNG goes on to be
  // rewritten. The profile is opened last, after the cheaper tests.
  if (has_png_signature(data) && image.bits_per_component == 8 && !image.float_components && names_srgb(image))
    return std::string(data);
  std::optional<std::string> png;
  // Premultiplied samples are left out because their colours are already scaled by alpha, and a
  // profile's curves would then give wrong colours.
  const bool integer_rgb = image.model() == photodoc::ColorModel::RGB && image.color_components == 3 &&
                           !image.float_components && image.alpha != photodoc::AlphaInfo::Premultiplied &&
                           (image.bits_per_component == 8 || image.bits_per_component == 16);
  if (integer_rgb && photodoc::has_embedded_space(image)) png = converted_png(image);
  // Taken for pictures that do not qualify for the profile conversion and for those where it
  // failed, such as a profile that is not RGB.
  if (!png) png = drawn_png(image);
  return png ? png : pngDataFromImageData(data);
}

std::optional<WexoPixelSize> pictureHeaderSize(std::string_view data) {
  std::unique_ptr<photodoc::ImageSource> source = photodoc::ImageSource::from_bytes(bytes_of(data), "");
  photodoc::ImageProperties properties;
  // The upper limit keeps the casts to int below exact. The paste bounds are not applied, since no
  // pixel is decoded here.
  if (!source || source->image_count() < 1 || !source->properties(0, &properties) || properties.pixel_width <= 0 ||
      properties.pixel_height <= 0 || properties.pixel_width > INT32_MAX || properties.pixel_height > INT32_MAX)
    return std::nullopt;
  return WexoPixelSize{static_cast<int>(properties.pixel_width), static_cast<int>(properties.pixel_height)};
}

}  // namespace brenlow
