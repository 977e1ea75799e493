/*
 * Flattens the session's document into pixel buffers for printing and for size-limited pictures.
 * The print calls take the composite without previews and deliver straight RGBA, interleaved CMYK
 * or one plate tinted over white; both CMYK calls repack the planes that inkPlanes separates. The
 * size-limited call prefers the bound canvas's compositor, which includes previews, and falls back
 * to a reduced or full flatten when that gives nothing. Flattened pictures arrive premultiplied,
 * so colours are divided by alpha or laid over white before they leave. Large loops run in row
 * bands that write separate rows and therefore need no locks.
 */
#include "SkiaBridge/raster-facade/print_composites.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdint>
#include <memory>
#include <new>
#include <string>

#include "SkiaBridge/values/WexoDivuzConvertOptions.h"
#include "SkiaBridge/raster-facade/WexoDivuzCanvas.h"
#include "SkiaBridge/raster-facade/raster_session.h"
#include "platform/log.h"
#include "platform/numbers.h"
#include "platform/perf_log.h"
#include "platform/set_error.h"
#include "platform/worker_pool.h"
#include "raster-colour/premultiplied.h"
#include "raster-colour/rgb_linearizer.h"
#include "raster-colour/separation.h"
#include "raster-engine/compositor/raster_compositor.h"
#include "raster-engine/document/divuz_document.h"
#include "vector-engine/render/cairo_objects.h"

namespace skiabridge {

namespace {

// Empty unless the picture has the document's size.
photodoc::RgbaBitmap document_sized(const photodoc::DivuzDocument& document, photodoc::RgbaBitmap flat) {
  // Negative sides count as 0 before the unsigned conversion, and a zero product is refused below.
  // The byte count is compared as well as the sides, so callers can index the whole picture
  // without further checks.
  const std::size_t expected = static_cast<std::size_t>(std::max(document.width, 0)) *
                               static_cast<std::size_t>(std::max(document.height, 0)) * 4;
  if (flat.width != document.width || flat.height != document.height || expected == 0 ||
      flat.pixels.size() != expected)
    return {};
  return flat;
}

// The document's flattened picture without previews, premultiplied RGBA;
// empty unless it has the document's size.
photodoc::RgbaBitmap document_sized_composite(const photodoc::DivuzDocument& document) {
  return document_sized(document, photodoc::export_planes_rgba(document));
}

// Rows of a few hundred thousand samples per band.
constexpr int kMinRowsPerBand = 16;

}  // namespace

// The pixels are converted in place in the flattened buffer, which is then moved into the result,
// so no second full-size picture is allocated.
std::optional<WexoPrintImage> PrintComposites::compositeImageForPrint() const {
  const photodoc::DivuzDocument* document = session_.document();
  if (document == nullptr) return std::nullopt;
  photodoc::RgbaBitmap flat = document_sized_composite(*document);
  if (flat.empty()) return std::nullopt;
  const std::size_t row_bytes = static_cast<std::size_t>(flat.width) * 4;
  platform::parallel_for(0, flat.height, [&](int first, int last) {
    for (int y = first; y < last; ++y) {
      std::uint8_t* px = flat.pixels.data() + row_bytes * static_cast<std::size_t>(y);
      for (std::int32_t x = 0; x < flat.width; ++x, px += 4) {
        // Alpha is read once and left unchanged, while the three colours are divided by it: 64 at
        // alpha 128 becomes about 128.
        const unsigned a = px[3];
        for (int c = 0; c < 3; ++c) px[c] = photodoc::unpremultiplied<std::uint8_t, 255>(px[c], a);
        // Fully transparent pixels are forced to black, so that no stray colour remains where
        // alpha is 0.
        if (a == 0) px[0] = px[1] = px[2] = 0;
      }
    }
  }, kMinRowsPerBand);
  WexoPrintImage image;
  image.kind = WexoPrintImage::Kind::rgba;
  image.width = flat.width;
  image.height = flat.height;
  image.pixels = std::move(flat.pixels);
  return image;
}

// Tries three sources in turn: the bound canvas drawn at the reduced size, a compositor of its own
// that flattens at the reduced size, and finally a full-size flatten that is sampled down. The
// output sizes stay 0 unless a picture is returned.
std::vector<std::uint8_t> PrintComposites::compositeRGBAWithMaxDim(std::int64_t maxDim, std::int32_t* outWidth,
                                                                   std::int32_t* outHeight) const {
  *outWidth = *outHeight = 0;
  const photodoc::DivuzDocument* document = session_.document();
  if (document == nullptr) return {};
  // Limits below 8, including zero and negative ones, are raised to 8.
  const std::int64_t maximum = std::max<std::int64_t>(maxDim, 8);
  std::vector<std::uint8_t> shown =
      viewScaledStraightRGBA(static_cast<std::int32_t>(std::min<std::int64_t>(maximum, INT32_MAX)), outWidth, outHeight);
  if (!shown.empty()) return shown;
  const std::int64_t w = document->width, h = document->height, longest = std::max(w, h);
  if (w < 1 || h < 1) return {};
  std::int64_t nw = w, nh = h;
  if (longest > maximum) {
    // The longest side becomes the limit and the other follows in proportion: 6000 by 4000 with a
    // limit of 1500 gives 1500 by 1000. For 10000 by 3 with a limit of 100 the short side would be
    // 0, hence the minimum of 1. The 64-bit products cannot overflow for 32-bit sides and limits
    // of ordinary size.
    nw = std::max<std::int64_t>(w * maximum / longest, 1);
    nh = std::max<std::int64_t>(h * maximum / longest, 1);
  }
  const std::shared_ptr<WexoDivuzCanvas> view = session_.boundView();
  // True when a canvas with a compositor shows this very document. Getting here then means that
  // its scaled drawing came back empty, so the full flatten below is used, which still includes
  // the previews.
  const bool shown_by_view = view && view->divuzDocument() == document && view->divuzPreviewCompositor();
  std::vector<std::uint8_t> out;
  if (!shown_by_view && (nw < w || nh < h)) {
    // No canvas shows it: the composite is made at the asked size, band by
    // band, never at the document's.
    photodoc::RasterCompositor compositor;
    photodoc::RgbaBitmap reduced =
        compositor.flatten_reduced(*document, static_cast<std::int32_t>(nw), static_cast<std::int32_t>(nh));
    if (reduced.empty()) return {};
    out = std::move(reduced.pixels);
    platform::parallel_for(0, static_cast<int>(nh), [&](int first, int last) {
      // Rows follow each other without padding, so a band is one run of pixels from its first row
      // to the start of the row after its last.
      std::uint8_t* px = out.data() + static_cast<std::size_t>(first) * static_cast<std::size_t>(nw) * 4;
      std::uint8_t* end = out.data() + static_cast<std::size_t>(last) * static_cast<std::size_t>(nw) * 4;
      for (; px < end; px += 4) {
        const unsigned a = px[3];
        for (int c = 0; c < 3; ++c) px[c] = a == 0 ? 0 : photodoc::unpremultiplied<std::uint8_t, 255>(px[c], a);
      }
    }, kMinRowsPerBand);
    *outWidth = static_cast<std::int32_t>(nw);
    *outHeight = static_cast<std::int32_t>(nh);
    return out;
  }
  // Also reached without a canvas when the document already fits the limit. A picture whose size
  // differs from the document's is dropped, because the sampling below indexes it with the
  // document's width and height.
  photodoc::RgbaBitmap flat = document_sized(*document, viewFlattenWithPreviews());
  if (flat.empty()) return {};
  try {
    out.resize(static_cast<std::size_t>(nw * nh * 4));
  } catch (const std::bad_alloc&) {
    return {};
  }
  platform::parallel_for(0, static_cast<int>(nh), [&](int first, int last) {
    for (std::int64_t i = first; i < last; ++i) {
      // Picks one source row per output row, near the middle of the rows it stands for. From 4000
      // rows to 1000, output row 0 reads row 2 and row 999 reads row 3998; at equal sizes each row
      // reads itself. Columns work the same way.
      const std::int64_t sy = std::min(h - 1, (h * i + h / 2) / nh);
      const std::uint8_t* src = flat.pixels.data() + static_cast<std::size_t>(sy * w * 4);
      std::uint8_t* dst = out.data() + static_cast<std::size_t>(i * nw * 4);
      for (std::int64_t j = 0; j < nw; ++j, dst += 4) {
        const std::int64_t sx = std::min(w - 1, (w / 2 + j * w) / nw);
        const std::uint8_t* px = src + sx * 4;
        const unsigned a = px[3];
        // Alpha 0 is tested before the division and gives black, as in the other conversions here.
        for (int c = 0; c < 3; ++c) dst[c] = a == 0 ? 0 : photodoc::unpremultiplied<std::uint8_t, 255>(px[c], a);
        dst[3] = px[3];
      }
    }
  }, kMinRowsPerBand);
  *outWidth = static_cast<std::int32_t>(nw);
  *outHeight = static_cast<std::int32_t>(nh);
  return out;
}

// Straight-alpha copy of viewFlattenScaledToMaxDim. An empty result means that no canvas could
// supply the picture, and compositeRGBAWithMaxDim takes that as the sign to use its own fallbacks.
std::vector<std::uint8_t> PrintComposites::viewScaledStraightRGBA(std::int32_t maxDim, std::int32_t* outWidth,
                                                                  std::int32_t* outHeight) const {
  *outWidth = *outHeight = 0;
  const photodoc::RgbaBitmap scaled = viewFlattenScaledToMaxDim(maxDim);
  if (scaled.empty()) return {};
  std::vector<std::uint8_t> out(scaled.pixels.size());
  for (std::size_t i = 0; i < out.size(); i += 4) {
    const unsigned a = scaled.pixels[i + 3];
    for (int c = 0; c < 3; ++c)
      out[i + c] = a == 0 ? 0 : photodoc::unpremultiplied<std::uint8_t, 255>(scaled.pixels[i + c], a);
    out[i + 3] = static_cast<std::uint8_t>(a);
  }
  *outWidth = scaled.width;
  *outHeight = scaled.height;
  return out;
}

// Draws the document through the bound canvas's compositor onto a Cairo surface of the final size,
// so no full-size picture is made. The result is premultiplied RGBA, empty when no canvas with a
// compositor shows this document.
photodoc::RgbaBitmap PrintComposites::viewFlattenScaledToMaxDim(std::int32_t maxDim) const {
  const photodoc::DivuzDocument* document = session_.document();
  if (document == nullptr || document->width < 1 || document->height < 1 || maxDim <= 0) return {};
  const std::shared_ptr<WexoDivuzCanvas> view = session_.boundView();
  // A canvas bound to a different document is ignored. The shared pointer above is held until the
  // end, so the canvas stays alive while its raw compositor pointer is in use.
  photodoc::RasterCompositor* compositor =
      view && view->divuzDocument() == document ? view->divuzPreviewCompositor() : nullptr;
  if (compositor == nullptr) return {};
  const double cols = document->width, rows = document->height;
  // Capped at 1, so a small document is not enlarged.
  const double s = std::min(static_cast<double>(maxDim) / std::max(cols, rows), 1.0);
  // Rounded, but at least one pixel: 3000 by 2000 with a limit of 1000 gives 1000 by 667.
  const auto w = static_cast<int>(std::max<long long>(std::llround(cols * s), 1));
  const auto h = static_cast<int>(std::max<long long>(std::llround(rows * s), 1));
  svgscene::cairo::Surface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h));
  // Cairo reports a failed creation through the status of the returned surface, not through a null
  // pointer.
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return {};
  {
    svgscene::cairo::Context cr(cairo_create(surface.get()));
    // Each axis has its own factor so that the rounded size is filled to the edge: in the example
    // above the rows use 667 / 2000 instead of exactly one third. The clip rectangle that follows
    // is therefore in document units.
    cairo_scale(cr.get(), w / cols, h / rows);
    cairo_rectangle(cr.get(), 0, 0, cols, rows);
    cairo_clip(cr.get());
    photodoc::CompositeOptions options;
    // Smooth sampling, since the picture is usually being reduced here.
    options.nearest_sampling = false;
    compositor->draw(cr.get(), *document, options);
  }
  cairo_surface_flush(surface.get());
  photodoc::RgbaBitmap out;
  try {
    out.pixels.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
  } catch (const std::bad_alloc&) {
    return {};
  }
  out.width = w;
  out.height = h;
  // Cairo's native-endian ARGB, premultiplied, into RGBA bytes.
  const unsigned char* data = cairo_image_surface_get_data(surface.get());
  // Cairo may pad its rows, so the source advances by the stride while the output stays tightly
  // packed.
  const int stride = cairo_image_surface_get_stride(surface.get());
  std::uint8_t* dst = out.pixels.data();
  for (int y = 0; y < h; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    for (int x = 0; x < w; ++x, dst += 4) {
      const std::uint32_t p = row[x];
      dst[0] = static_cast<std::uint8_t>(p >> 16);
      dst[1] = static_cast<std::uint8_t>(p >> 8);
      dst[2] = static_cast<std::uint8_t>(p);
      dst[3] = static_cast<std::uint8_t>(p >> 24);
    }
  }
  return out;
}

// Full-size premultiplied flatten. With a canvas showing this document the previews are included;
// otherwise it is the plain export. The timing line in the performance log tells which of the two
// ran.
photodoc::RgbaBitmap PrintComposites::viewFlattenWithPreviews() const {
  const photodoc::DivuzDocument* document = session_.document();
  if (document == nullptr) return {};
  const auto start = std::chrono::steady_clock::now();
  const std::shared_ptr<WexoDivuzCanvas> view = session_.boundView();
  const photodoc::RasterCompositor* compositor =
      view && view->divuzDocument() == document ? view->divuzPreviewCompositor() : nullptr;
  photodoc::RgbaBitmap flat = compositor ? photodoc::view_flatten_with_previews(*compositor, *document)
                                         : photodoc::export_planes_rgba(*document);
  if (platform::perf_log_enabled()) {
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    platform::perf_log(std::string("  viewFlattenWithPreviews (FULL-RES CPU flatten, ") +
                       (compositor ? "bound view" : "NO bound view") + ") " + std::to_string(flat.width) + "x" +
                       std::to_string(flat.height) + " " + platform::format_fixed(ms, 1) + " ms");
  }
  return flat;
}

// Common first half of both CMYK outputs: flatten, lay over white, separate, invert. On success
// the planes hold C, M, Y and K one after the other, width times height bytes each, with 255 as
// full ink. The outputs are written late, so the early refusals leave them untouched.
bool PrintComposites::inkPlanes(const WexoDivuzConvertOptions& options, std::int32_t* width, std::int32_t* height,
                                std::vector<std::uint8_t>* planes, std::string* error) const {
  const photodoc::DivuzDocument* document = session_.document();
  if (document == nullptr) return platform::refuse(error, "There is no raster document.");
  photodoc::RgbaBitmap flat = document_sized_composite(*document);
  if (flat.empty()) return platform::refuse(error, "The document could not be flattened.");
  const std::int32_t w = flat.width, h = flat.height;
  const std::size_t count = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
  // Over white, straight into three planes the separation reads.
  std::vector<std::uint8_t> rgb(count * 3);
  platform::parallel_for(0, h, [&](int first, int last) {
    for (int y = first; y < last; ++y) {
      const std::uint8_t* px = flat.pixels.data() + static_cast<std::size_t>(y) * w * 4;
      const std::size_t row = static_cast<std::size_t>(y) * w;
      std::uint8_t* r = rgb.data() + row;
      // The same row in the next plane lies exactly one plane size further on, so one offset
      // serves red, green and blue.
      std::uint8_t* g = r + count;
      std::uint8_t* b = g + count;
      for (std::int32_t x = 0; x < w; ++x, px += 4) {
        // For premultiplied colour, laying over white just adds the uncovered share: 64 at alpha
        // 128 becomes 64 + 127 = 191, and a transparent pixel becomes 255. The minimum guards
        // against a sum above 255.
        const unsigned cover = 255u - px[3];
        r[x] = static_cast<std::uint8_t>(std::min(255u, px[0] + cover));
        g[x] = static_cast<std::uint8_t>(std::min(255u, px[1] + cover));
        b[x] = static_cast<std::uint8_t>(std::min(255u, px[2] + cover));
      }
    }
  }, kMinRowsPerBand);
  // The flattened picture is no longer needed, and dropping it here lowers the peak memory before
  // four more planes are allocated.
  flat = {};
  const photodoc::mode_ops::ConvertOptions converted = wexo_convert_options(options);
  const std::shared_ptr<const photodoc::color::Separation> separation =
      photodoc::color::make_separation(converted.separation);
    const photodoc::color::RgbLinearizer linearizer(document->icc_profile);
  planes->assign(count * 4, 0);
  std::uint8_t* c = planes->data();
  // The row strides are all the width because the planes carry no padding. The linearizer built
  // from the document's profile is passed only when active; null otherwise.
  separation->separate_planes_u8(rgb.data(), rgb.data() + count, rgb.data() + 2 * count, w, c, c + count,
                                 c + 2 * count, c + 3 * count, w, h, w, linearizer.active() ? &linearizer : nullptr);
  // The planes hold ink inverted (255 no ink).
  platform::parallel_for(0, h, [&](int first, int last) {
    // Each band inverts its own rows in all four planes, so bands do not touch each other's bytes.
    // A sample of 255, no ink, becomes 0.
    for (int p = 0; p < 4; ++p) {
      std::uint8_t* row = c + p * count + static_cast<std::size_t>(first) * w;
      const std::size_t n = static_cast<std::size_t>(last - first) * w;
      for (std::size_t i = 0; i < n; ++i) row[i] = static_cast<std::uint8_t>(255 - row[i]);
    }
  }, kMinRowsPerBand);
  *width = w;
  *height = h;
  return true;
}

// Interleaves the four ink planes into C, M, Y, K bytes per pixel. A failure gives no image and
// hands the reason to the caller.
std::optional<WexoPrintImage> PrintComposites::compositeCMYKImageForPrint(const WexoDivuzConvertOptions& options,
                                                                          std::string* error) const {
  std::int32_t w = 0, h = 0;
  std::vector<std::uint8_t> planes;
  std::string why;
  if (!inkPlanes(options, &w, &h, &planes, &why)) {
    // A missing document is an ordinary refusal and is not logged; the other failures are. The
    // local message lets the log have the reason whatever the caller passed for the error.
    if (session_.document() != nullptr) platform::log(platform::LogLevel::Err, "", "[Brenlow][NE-1925] print CMYK separation table failed: " + why);
    platform::set_error(error, why);
    return std::nullopt;
  }
  const std::size_t count = static_cast<std::size_t>(w) * h;
  WexoPrintImage image;
  image.kind = WexoPrintImage::Kind::cmyk;
  image.width = w;
  image.height = h;
  image.pixels.resize(count * 4);
  platform::parallel_for(0, h, [&](int first, int last) {
    for (std::size_t i = static_cast<std::size_t>(first) * w; i < static_cast<std::size_t>(last) * w; ++i) {
      std::uint8_t* out = image.pixels.data() + i * 4;
      // Sample i of plane p lies at p * count + i. In a 3 by 2 picture pixel 4 takes samples 4,
      // 10, 16 and 22 and writes bytes 16 to 19.
      for (int p = 0; p < 4; ++p) out[p] = planes[p * count + i];
    }
  }, kMinRowsPerBand);
  return image;
}

std::optional<WexoPrintImage> PrintComposites::compositeCMYKPlateImageForPrint(const WexoDivuzConvertOptions& options,
                                                                               std::int64_t plate,
                                                                               std::string* error) const {
  // Refused before any work is done, since the plate number indexes both the colour table and the
  // planes below.
  if (plate < 0 || plate > 3) {
    platform::set_error(error, "There is no such plate.");
    return std::nullopt;
  }
  std::int32_t w = 0, h = 0;
  std::vector<std::uint8_t> planes;
  std::string why;
  if (!inkPlanes(options, &w, &h, &planes, &why)) {
    if (session_.document() != nullptr) platform::log(platform::LogLevel::Err, "", "[Brenlow][NE-2010] print CMYK separation table failed: " + why);
    platform::set_error(error, why);
    return std::nullopt;
  }
  // The RGB colour shown for full ink on each plate, in the plane order cyan, magenta, yellow,
  // black.
  static constexpr std::uint8_t kInk[4][3] = {{0, 255, 255}, {255, 0, 255}, {255, 255, 0}, {0, 0, 0}};
  const std::uint8_t* ink = kInk[plate];
  const std::size_t count = static_cast<std::size_t>(w) * h;
  const std::uint8_t* samples = planes.data() + static_cast<std::size_t>(plate) * count;
  WexoPrintImage image;
  image.kind = WexoPrintImage::Kind::rgba;
  image.width = w;
  image.height = h;
  image.pixels.resize(count * 4);
  platform::parallel_for(0, h, [&](int first, int last) {
    for (std::size_t i = static_cast<std::size_t>(first) * w; i < static_cast<std::size_t>(last) * w; ++i) {
      const unsigned v = samples[i];
      std::uint8_t* out = image.pixels.data() + i * 4;
      // Blends from white at no ink to the plate's colour at full ink, with rounding. Cyan at 128
      // lowers red by (255 * 128 + 127) / 255 = 128 to 127 and leaves green and blue at 255.
      for (int k = 0; k < 3; ++k) out[k] = static_cast<std::uint8_t>(255 - ((255u - ink[k]) * v + 127) / 255);
      out[3] = 255;
    }
  }, kMinRowsPerBand);
  return image;
}

}  // namespace skiabridge
