#include "Brenlow/feedback/feedback_codecs.h"

#include <poppler-document.h>
#include <poppler-image.h>
#include <poppler-page-renderer.h>
#include <poppler-page.h>

#include <cmath>
#include <memory>
#include <span>
#include <vector>

#include "raster-formats/decode/decoded_image.h"
#include "raster-formats/decode/image_drawing.h"
#include "raster-formats/decode/image_source.h"
#include "raster-formats/encode/flat_encoders.h"
#include "raster-formats/encode/flat_image.h"

namespace brenlow {

namespace {

// Previews need no more: a page or picture past this is scaled down while
// it renders, or refused before its pixels are allocated.
constexpr double kMaxPreviewPixels = 100e6;
constexpr double kPdfPreviewLongSide = 2400;

FeedbackPictureRef decode_pdf(std::string_view bytes) {
  if (!bytes.starts_with("%PDF")) return nullptr;
  try {
    std::vector<char> data(bytes.begin(), bytes.end());
    std::unique_ptr<poppler::document> pdf(poppler::document::load_from_data(&data));
    if (!pdf || pdf->is_locked() || pdf->pages() < 1) return nullptr;
    std::unique_ptr<poppler::page> page(pdf->create_page(0));
    if (!page) return nullptr;
    const poppler::rectf box = page->page_rect(poppler::media_box);
    if (!(box.width() >= 0.01 && box.height() >= 0.01)) return nullptr;
    const double dpi = 72 * std::min(4.0, kPdfPreviewLongSide / std::max(box.width(), box.height()));
    poppler::page_renderer renderer;
    renderer.set_render_hints(poppler::page_renderer::antialiasing | poppler::page_renderer::text_antialiasing);
    renderer.set_image_format(poppler::image::format_argb32);
    renderer.set_paper_color(0xFFFFFFFF);
    poppler::image image = renderer.render_page(page.get(), dpi, dpi);
    if (!image.is_valid() || image.format() != poppler::image::format_argb32) return nullptr;
    auto picture = std::make_shared<FeedbackPicture>();
    picture->width = image.width();
    picture->height = image.height();
    picture->rgba.resize(static_cast<std::size_t>(picture->width) * picture->height * 4);
    for (int y = 0; y < picture->height; ++y) {
      const auto* row = reinterpret_cast<const std::uint8_t*>(image.const_data()) +
                        static_cast<std::size_t>(y) * image.bytes_per_row();
      std::uint8_t* out = picture->rgba.data() + static_cast<std::size_t>(y) * picture->width * 4;
      for (int x = 0; x < picture->width; ++x) {
        // Premultiplied BGRA words on white paper: opaque.
        out[4 * x + 0] = row[4 * x + 2];
        out[4 * x + 1] = row[4 * x + 1];
        out[4 * x + 2] = row[4 * x + 0];
        out[4 * x + 3] = 255;
      }
    }
    return picture;
  } catch (const std::exception&) {
    return nullptr;
  }
}

FeedbackPictureRef decode_picture(std::string_view bytes, std::string_view name) {
  if (FeedbackPictureRef pdf = decode_pdf(bytes)) return pdf;
  std::span<const std::uint8_t> view(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  std::unique_ptr<photodoc::ImageSource> source = photodoc::ImageSource::from_bytes(view, name);
  if (!source || source->image_count() < 1) return nullptr;
  photodoc::ImageProperties props;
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
