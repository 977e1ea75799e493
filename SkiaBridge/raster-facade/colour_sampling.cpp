/*
 * Reads the colour of a square of document pixels and reports it in several colour models at once.
 * The square is clipped to the image and composited into 8-bit planes, either by drawing the bound
 * compositor into a cairo surface or by compositing the visible root layers. Covered pixels are
 * averaged, the average is turned into RGB according to the document mode, and the other models
 * are derived from that RGB. Modes with their own native figures then overwrite the derived ones,
 * so the order RGB, derivation, overwrite has to stay. Two static helpers convert plain colours
 * without a document.
 */
#include "SkiaBridge/raster-facade/colour_sampling.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>

#include "SkiaBridge/raster-facade/raster_session.h"
#include "SkiaBridge/raster-facade/tonal_previews.h"
#include "SkiaBridge/raster-facade/merge_composite.h"
#include "raster-colour/cmyk_profile.h"
#include "raster-colour/colour_arithmetic.h"
#include "raster-colour/lab_rows.h"
#include "raster-engine/compositor/raster_compositor.h"
#include "raster-engine/document/divuz_document.h"

namespace skiabridge {

namespace {

using photodoc::Mode;

// The result is at least 1, so code that indexes plane 0 has a plane to index. A Multichannel
// document takes its count from the Background's planes; the const_cast only serves that lookup
// and nothing is written through it.
std::size_t channel_count(const photodoc::DivuzDocument& doc) {
  switch (doc.mode) {
    case Mode::RGB:
    case Mode::Lab: return 3;
    case Mode::CMYK: return 4;
    case Mode::Multichannel: {
      const photodoc::PixelLayer* background = const_cast<photodoc::DivuzDocument&>(doc).background_layer();
      return background != nullptr && !background->planes.empty() ? background->planes.size() : 1;
    }
    default: return 1;
  }
}

// Rounds to nearest by adding half the divisor: c = 64 with a = 128 gives (64 + 16320) / 128 =
// 128. The cap at 255 matters when a colour byte exceeds its alpha, since c = 130 with a = 128
// would give 259. Zero alpha returns early because it would divide by zero.
std::uint8_t unpremultiply(std::uint32_t c, std::uint32_t a) {
  if (a == 0) return 0;
  if (a == 255) return static_cast<std::uint8_t>(c);
  return static_cast<std::uint8_t>(std::min<std::uint32_t>(255, (a / 2 + c * 255) / a));
}

// Needs s.r, s.g and s.b set beforehand and fills the rest by plain arithmetic, with no ICC
// profile. For 255, 128, 0: k is 0, so CMYK is 0, 49.8, 100, 0; hue is 0.502 * 60 = 30.1 with
// saturation and brightness 100; luma is 151, so grayK is 104 / 255 * 100 = 40.8.
void derive_from_rgb(WexoDivuzSample& s) {
  const double r = s.r / 255.0, g = s.g / 255.0, b = s.b / 255.0;
  const double k = 1 - std::max({r, g, b});
  // Pure black would divide by 1 - k = 0 below, so it is written as black ink alone.
  if (k >= 1) {
    s.cmyk[0] = s.cmyk[1] = s.cmyk[2] = 0;
    s.cmyk[3] = 100;
  } else {
    s.cmyk[0] = (1 - r - k) / (1 - k) * 100;
    s.cmyk[1] = (1 - g - k) / (1 - k) * 100;
    s.cmyk[2] = (1 - b - k) / (1 - k) * 100;
    s.cmyk[3] = k * 100;
  }
  namespace color = photodoc::color;
  color::linear_rgb_to_lab(&s.lab[0], &s.lab[1], &s.lab[2], color::srgb_decode(r), color::srgb_decode(g),
                           color::srgb_decode(b));
  const double hi = std::max({r, g, b}), lo = std::min({r, g, b}), d = hi - lo;
  double hue = 0;
  // Greys have d = 0 and keep hue 0, which also avoids the division by d.
  if (d > 0) {
    if (hi == r) hue = std::fmod((g - b) / d, 6.0);
    else if (hi == g) hue = (b - r) / d + 2;
    else hue = (r - g) / d + 4;
    hue *= 60;
    // When red is largest and blue exceeds green the hue comes out negative: 1, 0, 0.5 gives -0.5
    // * 60 = -30, which wraps to 330.
    if (hue < 0) hue += 360;
  }
  s.hsb[0] = hue;
  s.hsb[1] = hi > 0 ? d / hi * 100 : 0;
  s.hsb[2] = hi * 100;
  // The weights add up to 1000 and the 500 rounds to nearest, so white stays exactly 255 and its
  // grayK exactly 0.
  const int luma = (299 * s.r + 587 * s.g + 114 * s.b + 500) / 1000;
  s.grayK = (255 - luma) / 255.0 * 100;
}

}  // namespace

// Expects `colour` to hold planes already allocated at the size of `rect`, and `alpha` likewise.
// Each false return comes before the first write to them, so the caller can fall back to the other
// compositing path with the same planes.
bool ColourSampling::drawnByCompositor(const photodoc::IRect& rect, std::vector<photodoc::Plane8>& colour,
                                       photodoc::Plane8& alpha) const {
  photodoc::RasterCompositor* compositor = session_.tonal().boundCompositor();
  const photodoc::DivuzDocument* doc = session_.divuzDocument();
  if (compositor == nullptr || doc == nullptr) return false;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, rect.width(), rect.height());
  // Cairo reports a failed creation through the status of the returned surface, not by a null
  // pointer, and that surface still has to be destroyed.
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return false;
  }
  cairo_t* cr = cairo_create(surface);
  // Moves the document so that pixel (rect.left, rect.top) lands on surface pixel (0, 0), with no
  // scaling.
  cairo_translate(cr, -rect.left, -rect.top);
  photodoc::CompositeOptions options;
  options.clip_to_document = true;
  options.nearest_sampling = true;
  compositor->draw(cr, *doc, options);
  cairo_destroy(cr);
  // Cairo requires pending drawing to be flushed before the pixel memory is read directly.
  cairo_surface_flush(surface);
  const std::size_t n = colour.size();
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (std::int32_t y = 0; y < rect.height(); ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    for (std::int32_t x = 0; x < rect.width(); ++x) {
      const std::uint32_t p = row[x];
      // CAIRO_FORMAT_ARGB32 is a premultiplied 32-bit value in native byte order, so shifts on the
      // whole word find alpha in the top byte on either endianness.
      const std::uint32_t a = p >> 24;
      const std::uint8_t rgb[3] = {unpremultiply((p >> 16) & 0xFF, a), unpremultiply((p >> 8) & 0xFF, a),
                                   unpremultiply(p & 0xFF, a)};
      colour[0].row(y)[x] = rgb[0];
      // A Grayscale document has a single plane and takes the red byte alone.
      if (n > 2) {
        colour[1].row(y)[x] = rgb[1];
        colour[2].row(y)[x] = rgb[2];
      }
      alpha.row(y)[x] = static_cast<std::uint8_t>(a);
    }
  }
  cairo_surface_destroy(surface);
  return true;
}

// `alpha` is assigned only on success, while `colour` is rebuilt early and may hold blank or
// partial planes after a false return.
bool ColourSampling::compositeSampleRect(const photodoc::IRect& rect, std::vector<photodoc::Plane8>& colour,
                                         photodoc::Plane8& alpha, bool source) const {
  const photodoc::DivuzDocument* doc = session_.divuzDocument();
  if (doc == nullptr || rect.empty()) return false;
  const std::size_t n = channel_count(*doc);
  colour.clear();
  for (std::size_t k = 0; k < n; ++k) {
    colour.push_back(photodoc::Plane8::allocate(rect.height(), rect.width(), 0));
    if (!colour.back().has_data()) return false;
  }
  // The drawn surface holds only RGB, so other modes are composited in their own channels, which
  // sampleAt needs for ink, Lab and index values.
  const bool shown = doc->mode == Mode::Grayscale || doc->mode == Mode::RGB;
  if (!source && shown) {
    photodoc::Plane8 drawn = photodoc::Plane8::allocate(rect.height(), rect.width(), 0);
    if (!drawn.has_data()) return false;
    if (drawnByCompositor(rect, colour, drawn)) {
      alpha = std::move(drawn);
      return true;
    }
  }
  std::optional<photodoc::Plane8> coverage = photodoc::Plane8::allocate(rect.height(), rect.width(), 0);
  if (!coverage->has_data()) return false;
  std::vector<std::uint64_t> ids;
  // Visible root layers alone are listed; the contents of groups are left to the compositing call.
  for (const auto& layer : doc->layers.roots)
    if (layer->visible) ids.push_back(layer->id);
  if (!wexo_compositor_composite(*doc, ids, rect, colour, coverage, nullptr)) return false;
  alpha = std::move(*coverage);
  return true;
}

// Each early return hands back `s` without setting `valid`, which becomes 1 only once every figure
// is filled.
WexoDivuzSample ColourSampling::sampleAt(std::int64_t x, std::int64_t y, std::int64_t radius, bool source) const {
  WexoDivuzSample s;
  const photodoc::DivuzDocument* doc = session_.divuzDocument();
  if (doc == nullptr || x < 0 || y < 0 || x >= doc->width || y >= doc->height) return s;
  const std::int64_t r = std::clamp<std::int64_t>(radius, 0, 64);
  // The fields run top, left, bottom, right, with the last two exclusive. At x = 2 with r = 5 the
  // columns are 0 to 7, so a clipped square is no longer centred on the point.
  const photodoc::IRect rect{static_cast<std::int32_t>(std::max<std::int64_t>(y - r, 0)),
                             static_cast<std::int32_t>(std::max<std::int64_t>(x - r, 0)),
                             static_cast<std::int32_t>(std::min<std::int64_t>(y + r + 1, doc->height)),
                             static_cast<std::int32_t>(std::min<std::int64_t>(x + r + 1, doc->width))};
  std::vector<photodoc::Plane8> colour;
  photodoc::Plane8 alpha;
  if (!compositeSampleRect(rect, colour, alpha, source)) return s;
  // `sums` has eight slots, and a Multichannel document may have more planes.
  const std::size_t n = std::min<std::size_t>(colour.size(), 8);
  std::uint64_t sums[8] = {};
  std::uint64_t alphaSum = 0, covered = 0;
  for (std::int32_t row = 0; row < rect.height(); ++row) {
    for (std::int32_t col = 0; col < rect.width(); ++col) {
      const std::uint8_t a = alpha.row(row)[col];
      alphaSum += a;
      // Empty pixels lower the average alpha but do not pull the colour towards zero. With four
      // pixels, two of them opaque with values 100 and 201, the channel is 301 / 2 = 150 and alpha
      // is 510 / 4 = 127. A partly covered pixel weighs as much as an opaque one.
      if (a == 0) continue;
      ++covered;
      for (std::size_t k = 0; k < n; ++k) sums[k] += colour[k].row(row)[col];
    }
  }
  if (covered == 0) return s;
  s.channelCount = static_cast<std::int32_t>(n);
  for (std::size_t k = 0; k < n; ++k) s.channels[k] = static_cast<std::uint8_t>(sums[k] / covered);
  s.alpha = static_cast<std::uint8_t>(alphaSum / static_cast<std::uint64_t>(rect.height() * rect.width()));
  const auto channel = [&](std::size_t k, std::uint8_t missing) { return k < n ? s.channels[k] : missing; };
  switch (doc->mode) {
    case Mode::Indexed:
      s.index = s.channels[0];
      s.r = doc->color_table.r[s.channels[0]];
      s.g = doc->color_table.g[s.channels[0]];
      s.b = doc->color_table.b[s.channels[0]];
      break;
    case Mode::RGB:
      s.r = channel(0, 0);
      s.g = channel(1, 0);
      s.b = channel(2, 0);
      break;
    case Mode::CMYK: {
      // Channel bytes run backwards from ink, 255 being no ink, so an absent plane counts as no
      // ink.
      const std::uint8_t c = channel(0, 255), m = channel(1, 255), yy = channel(2, 255), k = channel(3, 255);
      photodoc::color::CmykProfile::for_document(doc->icc_profile)->to_rgb_row_u8(&c, &m, &yy, &k, &s.r, &s.g, &s.b, 1);
      break;
    }
    case Mode::Lab: {
      const std::uint8_t L = channel(0, 128), a = channel(1, 128), b = channel(2, 128);
      photodoc::lab_rows_to_rgb(&L, &a, &b, &s.r, &s.g, &s.b, 1);
      break;
    }
    default:
      s.r = s.g = s.b = s.channels[0];
      break;
  }
  derive_from_rgb(s);
  // Native figures replace the derived ones because a trip through 8-bit RGB would alter them. A
  // CMYK byte of 51 reads as 204 / 255 * 100 = 80 percent ink; a Lab lightness byte of 255 reads
  // as 100, and an a or b byte of 128 as 0.
  switch (doc->mode) {
    case Mode::Bitmap:
    case Mode::Grayscale:
      s.grayK = (255 - s.channels[0]) / 255.0 * 100;
      break;
    case Mode::Lab:
      s.lab[0] = s.channels[0] / 2.55;
      s.lab[1] = n > 1 ? s.channels[1] - 128.0 : 0;
      s.lab[2] = n > 2 ? s.channels[2] - 128.0 : 0;
      break;
    case Mode::CMYK:
      for (std::size_t k = 0; k < 3; ++k) s.cmyk[k] = k < n ? (255 - s.channels[k]) / 255.0 * 100 : 0;
      s.cmyk[3] = n >= 4 ? (255 - s.channels[3]) / 255.0 * 100 : 0;
      break;
    default:
      break;
  }
  s.valid = 1;
  return s;
}

// Takes 0xRRGGBB and ignores the top byte. The index is -1 because no colour table is involved.
WexoDivuzSample ColourSampling::sampleFromRGB(std::uint32_t rgb) {
  WexoDivuzSample s;
  s.valid = 1;
  s.channelCount = 3;
  s.r = s.channels[0] = static_cast<std::uint8_t>((rgb >> 16) & 0xFF);
  s.g = s.channels[1] = static_cast<std::uint8_t>((rgb >> 8) & 0xFF);
  s.b = s.channels[2] = static_cast<std::uint8_t>(rgb & 0xFF);
  s.alpha = 255;
  s.index = -1;
  derive_from_rgb(s);
  return s;
}

// Lab reaches colours that sRGB cannot hold, so each channel is clamped separately after encoding;
// without that, a byte could spill into its neighbour when packed as 0xRRGGBB.
std::uint32_t ColourSampling::rgbFromLab(double L, double a, double b) {
  namespace color = photodoc::color;
  double r = 0, g = 0, bl = 0;
  color::lab_to_linear_rgb(&r, &g, &bl, L, a, b);
  const auto byte = [](double linear) {
    return static_cast<std::uint32_t>(std::lround(std::clamp(color::srgb_encode(linear), 0.0, 1.0) * 255));
  };
  return (byte(r) << 16) | (byte(g) << 8) | byte(bl);
}

}  // namespace skiabridge
