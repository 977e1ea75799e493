/*
 * Turns encoded picture bytes into premultiplied Cairo surfaces and names the media type of such
 * bytes. decode_image refuses formats outside a fixed table and sizes beyond the limits, then has
 * the source push rows into a SurfaceRowSink. The sink's begin must succeed before rows is called,
 * because it creates the surface, the row drawer and the scratch row that rows uses. Failures come
 * back as an empty reference, with a sentence through `err`.
 */
#include "vector-engine/render/image_codecs.h"
#include "vector-engine/render/surface_row_sink.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "platform/set_error.h"
#include "raster-decode/image_drawing.h"
#include "raster-decode/image_source.h"
#include "raster-decode/system_formats.h"
#include "vector-engine/render/cairo_objects.h"

namespace svgscene {

namespace {

// The formats image elements show, with their media types; the decoders
// read more.
struct ShownFormat {
  std::string_view identifier, media_type;
};
// Identifiers are compared exactly with the decoder's type_identifier; a format without a row here
// is refused even if the decoders can read it.
constexpr ShownFormat kShownFormats[] = {{"public.png", "image/png"},
                                         {"public.jpeg", "image/jpeg"},
                                         {"com.compuserve.gif", "image/gif"},
                                         {"org.webmproject.webp", "image/webp"},
                                         {"com.microsoft.bmp", "image/bmp"}};

const ShownFormat* shown_format(const photodoc::SystemFormat* format) {
  if (format == nullptr) return nullptr;
  const std::string_view id = format->type_identifier;
  for (const ShownFormat& shown : kShownFormats) {
    if (id == shown.identifier) return &shown;
  }
  return nullptr;
}

bool size_allowed(std::int64_t width, std::int64_t height, std::string* err) {
  if (width <= 0 || height <= 0) {
    platform::set_error(err, "The picture has no pixels.");
    return false;
  }
  // The sides are tested before the product, which therefore stays small in 64 bits. A picture of
  // 10000 by 7000 passes the side limit but is refused for its 70,000,000 pixels, above
  // 67,108,864.
  if (width > kMaxImageSide || height > kMaxImageSide || width * height > kMaxImagePixels) {
    platform::set_error(err, "The picture is too large to decode.");
    return false;
  }
  return true;
}

}  // namespace

bool SurfaceRowSink::begin(const photodoc::DecodedImage& shape) {
  surface = adopt_surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, shape.width, shape.height));
  // Recorded separately so that decode_image can tell a failed allocation from damaged data.
  out_of_memory = !surface;
  if (!surface) return false;
  // Cairo requires a flush before its pixels are written directly; the matching mark_dirty follows
  // in decode_image after the last row.
  cairo_surface_flush(surface.get());
  drawer_ = std::make_unique<photodoc::RgbaRowDrawer>(shape, false);
  rgba_.resize(static_cast<std::size_t>(shape.width) * 4);
  return true;
}

SurfaceRowSink::SurfaceRowSink() = default;
SurfaceRowSink::~SurfaceRowSink() = default;

void SurfaceRowSink::rows(int first_row, const photodoc::DecodedImage& band) {
  unsigned char* data = cairo_image_surface_get_data(surface.get());
  const int stride = cairo_image_surface_get_stride(surface.get());
  for (int y = 0; y < band.height; ++y) {
    drawer_->draw_row(band, y, rgba_.data());
    // The band's rows count from 0, so `first_row` places them in the picture; the stride is
    // Cairo's and may exceed four bytes per pixel.
    auto* out = reinterpret_cast<std::uint32_t*>(data + static_cast<std::size_t>(first_row + y) * stride);
    // Cairo's ARGB32 is a native-endian word: alpha in the top byte.
    for (int x = 0; x < band.width; ++x) {
      const std::uint8_t* p = rgba_.data() + 4 * static_cast<std::size_t>(x);
      const std::uint32_t a = p[3];
      // Premultiplies with rounding: a colour of 200 at alpha 128 gives (25600 + 127) / 255 = 100.
      // Opaque pixels skip the division.
      const auto mul = [a](std::uint32_t c) { return a == 255 ? c : (c * a + 127) / 255; };
      out[x] = (a << 24) | (mul(p[0]) << 16) | (mul(p[1]) << 8) | mul(p[2]);
    }
  }
}

ImageRef adopt_surface(cairo_surface_t* surface) {
  // Ownership is taken before the status check, so a surface in an error state is released on
  // return.
  cairo::Surface owned(surface);
  if (!owned || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) return {};
  return ImageRef(std::move(owned));
}

ImageRef decode_image(std::string_view bytes, std::string* err) {
  const std::span<const std::uint8_t> data(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  const std::unique_ptr<photodoc::ImageSource> source = photodoc::ImageSource::from_bytes(data, "");
  if (!source || !shown_format(source->format())) {
    platform::set_error(err, "The picture is not in a format that can be shown (PNG, JPEG, GIF, WebP or BMP).");
    return {};
  }
  photodoc::ImageProperties properties;
  // Index 0 is the picture shown; further frames are not read.
  if (source->image_count() < 1 || !source->properties(0, &properties)) {
    const std::string& why = source->open_failure();
    platform::set_error(err, std::string("The ") + source->format()->name + " picture could not be read" +
                                 (why.empty() ? std::string(".") : ": " + why));
    return {};
  }
  // Checked on the declared size, before the sink allocates a surface.
  if (!size_allowed(properties.pixel_width, properties.pixel_height, err)) return {};
  SurfaceRowSink sink;
  std::string why;
  const bool decoded = source->decode_rows(0, sink, &why);
  // Tested ahead of the general failure, which would otherwise hide the memory error behind a
  // vaguer sentence.
  if (sink.out_of_memory) {
    platform::set_error(err, "There is not enough memory for the picture.");
    return {};
  }
  if (!decoded || !sink.surface) {
    platform::set_error(err, why.empty() ? std::string("The picture could not be decoded.") : why);
    return {};
  }
  cairo_surface_mark_dirty(sink.surface.get());
  return sink.surface;
}

std::string_view shown_media_type(std::string_view bytes) {
  // Looks at no more than the leading bytes, so a media type does not promise that the rest
  // decodes.
  const std::span<const std::uint8_t> head(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                           std::min(bytes.size(), photodoc::kSniffBytes));
  const ShownFormat* shown = shown_format(photodoc::sniff_system_format(head, ""));
  return shown ? shown->media_type : std::string_view();
}

}  // namespace svgscene
