// The one-page PDF save of a raster document: the composite as the page's
// image (a JPEG stream, masked by the transparency, or lossless pixels) on
// a page of the document's size at its resolution, built in memory through
// Cairo's PDF surface, checked to open with one page, then written in one
// atomic step.
#include <cairo-pdf.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <new>
#include <string>
#include <vector>

#include "SkiaBridge/raster-facade/raster_session.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "platform/atomic_file.h"
#include "platform/set_error.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-formats/encode/flat_encoders.h"
#include "raster-formats/smart-object/pdf_reader.h"
#include "vector-engine/render/cairo_objects.h"

namespace skiabridge {

namespace {

// Cairo hands the PDF over in pieces, and each is added to the end of the string behind closure.
// That string has to outlive the surface, because finishing the surface still sends bytes.
cairo_status_t append_pdf_bytes(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

// Looks at the alpha bytes alone, from offset 3 in steps of 4, and stops at the first that is not
// 255. An empty buffer counts as opaque.
bool has_transparency(const std::vector<std::uint8_t>& rgba) {
  for (std::size_t i = 3; i < rgba.size(); i += 4) {
    if (rgba[i] != 255) return true;
  }
  return false;
}

}  // namespace

// Two choices shape the page. Lossless with transparency puts alpha into the image itself; JPEG
// with transparency keeps the image opaque and carries alpha in a separate mask; an opaque
// composite needs neither. Nothing is written to url until the finished PDF has been reopened from
// memory.
bool FileRoad::writePDFToURL(const std::filesystem::path& url, double quality, bool lossless, std::string* error) {
  // Declared before the composite is read, so live previews stay out of the saved pixels. Its
  // destructor brings them back on every return path below.
  RasterSession::BlendingOptionsPreviewPause remembered(session_);
  std::vector<std::uint8_t> rgba;
  const photodoc::DivuzDocument* doc = ownWriterStart(url, &rgba, error);
  if (!doc) return false;
  const int w = doc->width, h = doc->height;
  // A zero, negative, infinite or NaN resolution falls back to 72, which makes one pixel one
  // point.
  const double dpi = std::isnormal(doc->dpi) && doc->dpi > 0 ? doc->dpi : 72;
  // PDF lengths are points, 72 to the inch: 3000 pixels at 300 dpi give 3000 / 300 * 72 = 720
  // points. The lower bound of 1 keeps tiny or very dense documents from getting a page side below
  // one point.
  const double page_w = std::max(1.0, w / dpi * 72), page_h = std::max(1.0, h / dpi * 72);
  const bool transparent = has_transparency(rgba);
  const bool gray = doc->mode == photodoc::Mode::Grayscale;

  // The page image: premultiplied ARGB32 (or opaque RGB24) from the composite.
  const svgscene::cairo::Surface image =
      svgscene::cairo::image_surface(transparent && lossless ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24, w, h);
  // JPEG has no alpha channel, so transparency needs its own A8 surface on that route. An empty
  // mask later selects plain painting.
  const svgscene::cairo::Surface mask =
      transparent && !lossless ? svgscene::cairo::image_surface(CAIRO_FORMAT_A8, w, h) : svgscene::cairo::Surface();
  if (!image || (transparent && !lossless && !mask)) {
    return platform::refuse(error, "The composite could not be prepared for the PDF page.");
  }
  {
    unsigned char* data = cairo_image_surface_get_data(image.get());
    const int stride = cairo_image_surface_get_stride(image.get());
    unsigned char* mask_data = mask ? cairo_image_surface_get_data(mask.get()) : nullptr;
    const int mask_stride = mask ? cairo_image_surface_get_stride(mask.get()) : 0;
    // Rows are reached through the stride, not the width, since Cairo pads them: an A8 row 5
    // pixels wide takes 8 bytes.
    for (int y = 0; y < h; ++y) {
      auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
      for (int x = 0; x < w; ++x) {
        const std::uint8_t* p = rgba.data() + (static_cast<std::size_t>(y) * w + x) * 4;
        std::uint32_t r = p[0], g = gray ? p[0] : p[1], b = gray ? p[0] : p[2], a = p[3];
        if (transparent && lossless) {
          // Cairo's ARGB32 expects colour already multiplied by alpha. Adding 127 rounds to
          // nearest: 200 at alpha 128 gives (25600 + 127) / 255 = 100.
          r = (r * a + 127) / 255;
          g = (g * a + 127) / 255;
          b = (b * a + 127) / 255;
        } else {
          a = 255;
        }
        row[x] = a << 24 | r << 16 | g << 8 | b;
        if (mask_data) mask_data[static_cast<std::ptrdiff_t>(y) * mask_stride + x] = p[3];
      }
    }
    // Cairo must be told about pixels written behind its back. This comes before the JPEG is
    // attached, because the attached stream has to describe the final pixels.
    cairo_surface_mark_dirty(image.get());
    if (mask) cairo_surface_mark_dirty(mask.get());
  }
  if (!lossless) {
    // The JPEG stream goes into the PDF unchanged; a failed encode falls
    // back to the lossless pixels.
    std::vector<std::uint8_t> opaque(static_cast<std::size_t>(w) * h * (gray ? 1 : 3));
    // Packs the samples without alpha for the encoder; a grayscale document keeps just the first
    // of its three colour bytes.
    for (std::size_t i = 0, n = static_cast<std::size_t>(w) * h; i < n; ++i) {
      for (int c = 0; c < (gray ? 1 : 3); ++c) opaque[i * (gray ? 1 : 3) + c] = rgba[i * 4 + c];
    }
    photodoc::FlatImage flat;
    flat.width = w;
    flat.height = h;
    flat.channels = gray ? 1 : 3;
    flat.samples = opaque.data();
    flat.resolution = dpi;
    // On the heap because Cairo refers to these bytes until it calls the destroy callback, well
    // after this block ends. When encoding fails, nothing is attached and the vector is deleted
    // here instead.
    auto* jpeg = new std::vector<std::uint8_t>;
    std::string why;
    if (photodoc::encode_jpeg(flat, std::clamp(std::isfinite(quality) ? quality : 0.9, 0.0, 1.0), jpeg, &why) &&
        !jpeg->empty()) {
      cairo_surface_set_mime_data(image.get(), CAIRO_MIME_TYPE_JPEG, jpeg->data(), jpeg->size(),
                                  [](void* bytes) { delete static_cast<std::vector<std::uint8_t>*>(bytes); }, jpeg);
    } else {
      delete jpeg;
    }
  }
  rgba = {};

  std::string pdf;
  {
    const svgscene::cairo::Surface page(cairo_pdf_surface_create_for_stream(append_pdf_bytes, &pdf, page_w, page_h));
    if (cairo_surface_status(page.get()) != CAIRO_STATUS_SUCCESS) {
      return platform::refuse(error, "The PDF file could not be created.");
    }
    const std::string title = url.filename().empty() ? std::string("Untitled") : url.filename().string();
    cairo_pdf_surface_set_metadata(page.get(), CAIRO_PDF_METADATA_CREATOR, "Korvi");
    cairo_pdf_surface_set_metadata(page.get(), CAIRO_PDF_METADATA_TITLE, title.c_str());
    {
      const svgscene::cairo::Context cr(cairo_create(page.get()));
      // Maps image pixels to page points; 3000 pixels on a 720 point page scale by 0.24.
      cairo_scale(cr.get(), page_w / w, page_h / h);
      cairo_set_source_surface(cr.get(), image.get(), 0, 0);
      if (mask) {
        cairo_mask_surface(cr.get(), mask.get(), 0, 0);
      } else {
        cairo_paint(cr.get());
      }
    }
    // Finishing sends the last of the PDF into the string, so the status and the bytes are
    // complete only after it. The drawing context is already gone by then.
    cairo_surface_finish(page.get());
    if (cairo_surface_status(page.get()) != CAIRO_STATUS_SUCCESS) {
      return platform::refuse(error, "The PDF file could not be created.");
    }
  }
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(pdf.data());
  const std::unique_ptr<photodoc::smart_object::PdfFile> check = photodoc::smart_object::PdfFile::open(bytes, pdf.size());
  if (!check || check->page_count() != 1) return platform::refuse(error, "The PDF page could not be written.");
  std::string sentence;
  if (platform::write_file_atomically(url, pdf, &sentence, platform::kUserFileMode)) return true;
  return platform::refuse(error, sentence.empty() ? "The file could not be written to " + url.string() + "." : sentence);
}

}  // namespace skiabridge
