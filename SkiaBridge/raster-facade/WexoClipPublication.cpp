/*
 * Turns a shared clipboard record into the bytes a pasteboard reader asks for. encode answers the
 * token directly and sends other types through a cache to encodeNow, which draws the record either
 * into a one-page PDF through cairo or into straight RGBA for the PNG, TIFF and JPEG encoders.
 * Both roads start from a temporary layer of cloned planes. One mutex guards the cache and stays
 * held while an encoding is made.
 */
#include "SkiaBridge/raster-facade/WexoClipPublication.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <algorithm>

#include "SkiaBridge/values/pasteboard_types.h"
#include "platform/worker_pool.h"
#include "raster-engine/compositor/planes_to_rgba.h"
#include "raster-formats/encode/flat_encoders.h"
#include "raster-formats/tiff/tiff_writer.h"
#include "vector-engine/render/cairo_objects.h"

namespace skiabridge {

namespace {

// The record's planes as a layer for the colour conversion; clones, since
// the record is shared and immutable.
bool layer_of(const photodoc::Clipboard& clip, photodoc::PixelLayer& layer) {
  // Bounds take height before width, and the layer starts at 0, 0 wherever the record's rectangle
  // lay in its document.
  layer.bounds = {0, 0, clip.rect.height(), clip.rect.width()};
  for (const photodoc::Plane8& plane : clip.planes) {
    layer.planes.push_back(plane.clone());
    // A clone without data stops the build; pdf_of then returns an empty string and straightRGBA
    // false.
    if (!layer.planes.back().has_data()) return false;
  }
  if (clip.alpha && clip.alpha->has_data()) {
    layer.alpha = clip.alpha->clone();
    if (!layer.alpha->has_data()) return false;
  }
  return true;
}

cairo_status_t append_bytes(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

// One page of width x height points with the pixels drawn over it.
std::string pdf_of(const photodoc::Clipboard& clip) {
  const std::int32_t w = clip.rect.width(), h = clip.rect.height();
  photodoc::PixelLayer layer;
  if (!layer_of(clip, layer)) return {};
  const svgscene::cairo::Surface owned_image = svgscene::cairo::image_surface(CAIRO_FORMAT_ARGB32, w, h);
  if (!owned_image) return {};
  cairo_surface_t* image = owned_image.get();
  auto* words = reinterpret_cast<photodoc::Argb32*>(cairo_image_surface_get_data(image));
  // Cairo reports the stride in bytes, but the rows are addressed as 32-bit words: 40 bytes a row
  // are 10 words.
  const std::size_t stride = static_cast<std::size_t>(cairo_image_surface_get_stride(image)) / 4;
  // Each call fills rows first to last - 1 and no others, so the workers share the surface without
  // a lock.
  platform::parallel_for(0, h, [&](int first, int last) {
    photodoc::planes_to_argb32(layer, clip.mode, &clip.color_table, 0, first, w, last - first,
                               words + stride * static_cast<std::size_t>(first), stride, -1, nullptr);
  });
  // The pixels were written behind cairo's back, so it must be told before the image serves as a
  // source.
  cairo_surface_mark_dirty(image);
  std::string pdf;
  const svgscene::cairo::Surface page(cairo_pdf_surface_create_for_stream(append_bytes, &pdf, w, h));
  {
    const svgscene::cairo::Context cr(cairo_create(page.get()));
    cairo_set_source_surface(cr.get(), image, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr.get()), CAIRO_FILTER_NEAREST);
    cairo_paint(cr.get());
  }
  // Finished, the page has written all its bytes into `pdf`.
  cairo_surface_finish(page.get());
  // The status is read after the finish because writing the last bytes can still fail; an
  // unfinished PDF is not handed out.
  const bool ok = cairo_surface_status(page.get()) == CAIRO_STATUS_SUCCESS;
  return ok ? pdf : std::string();
}

}  // namespace

// A dpi that is zero, negative or not a number becomes 72.
WexoClipPublication::WexoClipPublication(std::shared_ptr<const photodoc::Clipboard> clip,
                                         std::vector<std::uint8_t> icc, std::string token, double dpi)
    : clip_(std::move(clip)), icc_(std::move(icc)), token_(std::move(token)), dpi_(dpi > 0 ? dpi : 72) {}

std::vector<std::string> WexoClipPublication::mimeTypes() const {
  std::vector<std::string> types;
  for (const PasteboardType& type : pasteboard_types()) {
    if (!type.written) continue;
    // Several pasteboard types may share one MIME type; it is listed once, at its first place.
    if (std::find(types.begin(), types.end(), type.mime) == types.end()) types.emplace_back(type.mime);
  }
  return types;
}

std::string WexoClipPublication::encode(const std::string& mime) const {
  if (mime == kClipTokenMime) return token_;
  // Held across encodeNow, so a second reader asking for the same type waits and then finds the
  // bytes in the cache.
  std::lock_guard<std::mutex> lock(mutex_);
  auto found = encoded_.find(mime);
  if (found != encoded_.end()) return found->second;
  std::string bytes = encodeNow(mime);
  encoded_[mime] = bytes;
  return bytes;
}

std::string WexoClipPublication::encodeNow(const std::string& mime) const {
  if (!clip_ || clip_->planes.empty() || clip_->rect.empty()) return {};
  if (mime == "application/pdf") return pdf_of(*clip_);
  std::vector<std::uint8_t> rgba;
  if (!straightRGBA(*clip_, rgba)) return {};
  photodoc::FlatImage image;
  image.width = clip_->rect.width();
  image.height = clip_->rect.height();
  image.channels = 4;
  image.samples = rgba.data();
  image.resolution = dpi_;
  image.icc = &icc_;
  std::vector<std::uint8_t> out;
  bool ok = false;
  if (mime == "image/png") {
    ok = photodoc::encode_png_image(image, 1, &out, nullptr);
  } else if (mime == "image/tiff") {
    ok = phototiff::write_flat_tiff(image, {}, out, nullptr);
  } else if (mime == "image/jpeg") {
    // JPEG keeps no alpha: the colour of transparent pixels is black.
    const std::size_t pixels = rgba.size() / 4;
    // Packs four bytes a pixel into three in place. Going forward is what makes this work: pixel 1
    // moves from bytes 4 to 6 down to 3 to 5, and the target never reaches a pixel that is still
    // to be read.
    for (std::size_t i = 0; i < pixels; ++i) std::copy_n(&rgba[i * 4], 3, &rgba[i * 3]);
    image.channels = 3;
    ok = photodoc::encode_jpeg(image, 0.92, &out, nullptr);
  }
  // A type that matched no branch leaves ok false and gives an empty string.
  return ok ? std::string(out.begin(), out.end()) : std::string();
}

bool WexoClipPublication::straightRGBA(const photodoc::Clipboard& clip, std::vector<std::uint8_t>& out) {
  if (clip.planes.empty() || clip.rect.empty()) return false;
  const std::int32_t w = clip.rect.width(), h = clip.rect.height();
  photodoc::PixelLayer layer;
  if (!layer_of(clip, layer)) return false;
  const std::size_t row_bytes = static_cast<std::size_t>(w) * 4;
  std::vector<std::uint8_t> rgba;
  try {
    rgba.resize(row_bytes * static_cast<std::size_t>(h));
  } catch (const std::bad_alloc&) {
    return false;
  }
  platform::parallel_for(0, h, [&](int first, int last) {
    std::uint8_t* rows = rgba.data() + row_bytes * static_cast<std::size_t>(first);
    photodoc::planes_to_rgba(layer, clip.mode, &clip.color_table, 0, first, w, last - first, rows, row_bytes, -1,
                             nullptr);
    for (std::size_t i = 0; i < row_bytes * static_cast<std::size_t>(last - first); i += 4) {
      const std::uint32_t a = rows[i + 3];
      // At full alpha the premultiplied and straight colours are equal.
      if (a == 255) continue;
      // Divides by alpha with rounding: colour 64 at alpha 128 gives (64 + 16320) / 128 = 128.
      // Alpha 0 is answered apart, as it cannot be a divisor, and the cap at 255 holds colours
      // that exceed their alpha.
      for (int k = 0; k < 3; ++k)
        rows[i + k] = a == 0 ? 0 : static_cast<std::uint8_t>(std::min<std::uint32_t>(255, (a / 2 + rows[i + k] * 255u) / a));
    }
  });
  // Assigned only here, so a failed call leaves the caller's vector as it was.
  out = std::move(rgba);
  return true;
}

}  // namespace skiabridge
