/*
 * Supplies the picture decoding and encoding that the feedback composer calls through a bundle of
 * functions. Bytes are tried as a PDF first and then handed to the general image reader; both ways
 * end in a FeedbackPicture of tightly packed 8-bit RGBA rows. Going out, PNG takes those bytes as
 * they are, while JPEG first gets a three-channel copy flattened on white. A failure is a null
 * picture or an empty optional.
 */
#include "Brenlow/feedback/feedback_codecs.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <span>
#include <vector>

#include "raster-decode/decoded_image.h"
#include "raster-decode/image_drawing.h"
#include "raster-decode/image_source.h"
#include "raster-formats/encode/flat_encoders.h"
#include "raster-formats/encode/flat_image.h"
#include "raster-formats/import/pdf_page_raster.h"

namespace brenlow {

namespace {

// Previews need no more: a page or picture past this is scaled down while
// it renders, or refused before its pixels are allocated.
constexpr double kMaxPreviewPixels = 100e6;
constexpr double kPdfPreviewLongSide = 2400;

FeedbackPictureRef decode_pdf(std::string_view bytes) {
  if (!bytes.starts_with("%PDF")) return nullptr;
  std::unique_ptr<photodoc::PdfPages> pdf = photodoc::PdfPages::open(std::make_shared<const std::string>(bytes));
  const std::optional<photodoc::PdfPageBox> box = pdf ? pdf->box(1) : std::nullopt;
  if (!box) return nullptr;
  // The longer side aims at 2400 pixels, but no page is enlarged more than fourfold: 612 x 792
  // points gives a scale of about 3.03 and 1855 x 2400 pixels, while 100 x 100 points stops at 400
  // x 400.
  const double scale = std::min(4.0, kPdfPreviewLongSide / std::max(box->width, box->height));
  const auto side = [scale](double points) { return static_cast<std::int32_t>(std::max(1.0, std::round(points * scale))); };
  // One pixel of slack over the long side, so that rounding cannot push the page past the limit.
  const std::int32_t limit = static_cast<std::int32_t>(kPdfPreviewLongSide) + 1;
  const std::optional<photodoc::PdfPageBitmap> page =
      pdf->render(1, scale, side(box->width), side(box->height), limit, limit);
  if (!page) return nullptr;
  auto picture = std::make_shared<FeedbackPicture>();
  picture->width = page->width;
  picture->height = page->height;
  picture->rgba.resize(static_cast<std::size_t>(picture->width) * picture->height * 4);
  for (std::size_t i = 0, n = page->argb.size(); i < n; ++i) {
    // Premultiplied words on white paper: opaque.
    const std::uint32_t w = page->argb[i];
    // White shows through by whatever alpha leaves over. A premultiplied channel does not exceed
    // its alpha, so the sum stays within 255: black at alpha 128 becomes 0 + 127.
    const std::uint32_t paper = 255 - (w >> 24);
    picture->rgba[4 * i + 0] = static_cast<std::uint8_t>(((w >> 16) & 255) + paper);
    picture->rgba[4 * i + 1] = static_cast<std::uint8_t>(((w >> 8) & 255) + paper);
    picture->rgba[4 * i + 2] = static_cast<std::uint8_t>((w & 255) + paper);
    picture->rgba[4 * i + 3] = 255;
  }
  return picture;
}

FeedbackPictureRef decode_picture(std::string_view bytes, std::string_view name) {
  if (FeedbackPictureRef pdf = decode_pdf(bytes)) return pdf;
  std::span<const std::uint8_t> view(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  std::unique_ptr<photodoc::ImageSource> source = photodoc::ImageSource::from_bytes(view, name);
  if (!source || source->image_count() < 1) return nullptr;
  photodoc::ImageProperties props;
  // Doubles keep the product from overflowing. A 12000 x 9000 picture is 108 million pixels and is
  // refused; a source that cannot give its properties goes on to the decode.
  if (source->properties(0, &props) &&
      static_cast<double>(props.pixel_width) * static_cast<double>(props.pixel_height) > kMaxPreviewPixels)
    return nullptr;
  photodoc::DecodedImage image;
  if (!source->decode(0, &image) || image.width <= 0 || image.height <= 0) return nullptr;
  photodoc::RgbaRowDrawer drawer(image.shape(), false);
  auto picture = std::make_shared<FeedbackPicture>();
  picture->width = image.width;
  picture->height = image.height;
  picture->rgba.resize(static_cast<std::size_t>(image.width) * image.height * 4);
  for (int y = 0; y < image.height; ++y)
    drawer.draw_row(image, y, picture->rgba.data() + static_cast<std::size_t>(y) * image.width * 4);
  return picture;
}

// The result only points at `samples`, so the vector must outlive the encoder call that reads it.
photodoc::FlatImage flat(const FeedbackPicture& p, const std::vector<std::uint8_t>& samples, std::uint32_t channels) {
  photodoc::FlatImage image;
  image.width = p.width;
  image.height = p.height;
  image.channels = channels;
  image.bits = 8;
  image.samples = samples.data();
  return image;
}

std::optional<std::string> encode_png(const FeedbackPicture& p) {
  std::vector<std::uint8_t> out;
  if (!photodoc::encode_png_image(flat(p, p.rgba, 4), 1.0, &out, nullptr)) return std::nullopt;
  return std::string(out.begin(), out.end());
}

std::optional<std::string> encode_jpeg(const FeedbackPicture& p, double quality) {
  // JPEG has no alpha: matte on white.
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(p.width) * p.height * 3);
  for (std::size_t i = 0, n = static_cast<std::size_t>(p.width) * p.height; i < n; ++i) {
    const unsigned a = p.rgba[4 * i + 3];
    // Colour is not premultiplied here, so it is weighted by alpha; adding 127 rounds the division
    // to nearest. Value 100 at alpha 128 gives (12800 + 32385 + 127) / 255 = 177.
    for (int c = 0; c < 3; ++c) rgb[3 * i + c] = static_cast<std::uint8_t>((p.rgba[4 * i + c] * a + 255 * (255 - a) + 127) / 255);
  }
  std::vector<std::uint8_t> out;
  if (!photodoc::encode_jpeg(flat(p, rgb, 3), quality, &out, nullptr)) return std::nullopt;
  return std::string(out.begin(), out.end());
}

}  // namespace

WexoFeedbackCodecs feedback_application_codecs() {
  WexoFeedbackCodecs codecs;
  codecs.decode = decode_picture;
  codecs.encode_png = encode_png;
  codecs.encode_jpeg = encode_jpeg;
  return codecs;
}

}  // namespace brenlow
