/*
 * Builds documents from finished sample planes or from a decoded image. The image functions check
 * the size, draw or unpack rows into planes, and hand these to make_single_layer_document, which
 * decides whether the alpha matters and names the one layer accordingly. Images that do not suit
 * the CMYK or indexed road fall back to the RGB one in document_from_image. Rows are drawn in
 * parallel bands, each with its own row buffer, and a band writes only to its own rows.
 */
#include "raster-formats/import/document_assembly.h"

#include <atomic>
#include <cstring>

#include "platform/worker_pool.h"
#include "raster-formats/import/image_drawing.h"

namespace photodoc {

namespace {

constexpr int kRowsPerBand = 16;

// Tells whether any alpha sample is less than opaque. Bands share one flag, and a band stops at
// its next row once another has set it; the relaxed load is enough because the flag is only a hint
// to stop early.
bool any_below(const Plane8& alpha, std::int32_t height, std::int32_t width) {
  std::atomic<bool> found{false};
  platform::parallel_for(0, height, [&](int begin, int end) {
    for (int y = begin; y < end && !found.load(std::memory_order_relaxed); ++y) {
      const std::uint8_t* row = alpha.row(y);
      unsigned all = 255;
      // The AND of a row stays 255 only if every sample is 255: 255 & 254 gives 254. This avoids a
      // branch per pixel.
      for (int x = 0; x < width; ++x) all &= row[x];
      if (all != 255) found = true;
    }
  }, kRowsPerBand);
  return found;
}

// The same test for 16-bit samples, where opaque is 65535; the size comes from the plane itself.
bool any_below(const Plane16& alpha) {
  std::atomic<bool> found{false};
  platform::parallel_for(0, alpha.rows, [&](int begin, int end) {
    for (int y = begin; y < end && !found.load(std::memory_order_relaxed); ++y) {
      const std::uint16_t* row = alpha.row(y);
      unsigned all = 65535;
      for (int x = 0; x < alpha.cols; ++x) all &= row[x];
      if (all != 65535) found = true;
    }
  }, kRowsPerBand);
  return found;
}

// Sets only the fields common to all documents here; the caller still has to fill the colour table
// and add the layer.
std::unique_ptr<DivuzDocument> base_document(Mode mode, std::int32_t height, std::int32_t width, double resolution) {
  auto doc = std::make_unique<DivuzDocument>();
  doc->mode = mode;
  doc->height = height;
  doc->width = width;
  doc->dpi = resolution;
  return doc;
}

// The one-layer rule's naming: "Layer 0" keeps its transparency, an opaque
// layer is the Background.
void name_single_layer(PixelLayer& layer, bool transparent) {
  layer.name = transparent ? "Layer 0" : "Background";
  layer.background = !transparent;
}

void adopt_single_layer(DivuzDocument& doc, std::unique_ptr<PixelLayer> layer) {
  // The document owns the layer from here on, and the layer becomes the active one.
  doc.active_layer = doc.layers.insert(std::unique_ptr<Layer>(std::move(layer)), 0, -1);
}

std::vector<Plane8> allocate_planes(int count, std::int32_t height, std::int32_t width) {
  std::vector<Plane8> planes;
  for (int i = 0; i < count; ++i) {
    planes.push_back(Plane8::allocate(height, width));
    // Gives up everything made so far, so callers can take an empty result as failure. This holds
    // because they ask for at least one plane.
    if (!planes.back().has_data()) return {};
  }
  return planes;
}

}  // namespace

std::string* set_error_text(std::string* error, const std::string& text) {
  // The address test skips the case where text is the very string error points to. A null error is
  // allowed and simply drops the text.
  if (error && error != &text) *error = text;
  return error;
}

// Takes 64-bit sizes, so an oversized value can be compared before it is narrowed to 32 bits.
bool image_size_supported(std::int64_t width, std::int64_t height) {
  return width >= 1 && width <= kMaxDocumentWidth && height >= 1 && height <= kMaxDocumentHeight;
}

std::unique_ptr<DivuzDocument> make_single_layer_document(Mode mode, std::int32_t height, std::int32_t width,
                                                          std::vector<Plane8> planes, std::optional<Plane8> alpha,
                                                          ColorTableBytes table, double resolution) {
  auto doc = base_document(mode, height, width, resolution);
  // The table is 768 bytes: 256 reds, then 256 greens, then 256 blues. It is copied, so the
  // caller's buffer need not outlive the call.
  if (table) {
    std::memcpy(doc->color_table.r, table, 256);
    std::memcpy(doc->color_table.g, table + 256, 256);
    std::memcpy(doc->color_table.b, table + 512, 256);
  } else {
    ColorTable::identity(&doc->color_table);
  }
  // An alpha plane that is opaque throughout is dropped, and the layer becomes the Background as
  // if no alpha had been given.
  const bool transparent = alpha && alpha->has_data() && any_below(*alpha, height, width);
  auto layer = std::make_unique<PixelLayer>();
  layer->bounds = {0, 0, height, width};
  layer->planes = std::move(planes);
  name_single_layer(*layer, transparent);
  if (transparent) layer->alpha = std::move(alpha);
  adopt_single_layer(*doc, std::move(layer));
  return doc;
}

std::unique_ptr<DivuzDocument> make_single_layer_document16(Mode mode, std::int32_t height, std::int32_t width,
                                                            std::vector<Plane16> planes, std::optional<Plane16> alpha,
                                                            double resolution) {
  const bool transparent = alpha && alpha->has_data() && any_below(*alpha);
  auto doc = base_document(mode, height, width, resolution);
  doc->depth = 16;
  ColorTable::identity(&doc->color_table);
  auto layer = std::make_unique<PixelLayer>();
  const IRect bounds{0, 0, height, width};
  // Makes the layer's 8-bit planes beside the 16-bit ones; the plane count must be read before
  // planes is moved away below. Null here comes without a sentence, as there is no error
  // parameter.
  if (!layer->allocate_planes(bounds, static_cast<std::int32_t>(planes.size()), transparent, 0, 255)) return nullptr;
  layer->deep_planes = std::move(planes);
  name_single_layer(*layer, transparent);
  if (transparent) layer->deep_alpha = std::move(alpha);
  // The 8-bit planes are filled from the deep ones, so this has to follow the moves of both the
  // planes and the alpha.
  layer->proxy_from_deep(bounds);
  adopt_single_layer(*doc, std::move(layer));
  return doc;
}

std::unique_ptr<DivuzDocument> document_from_image(const DecodedImage& image, bool gray, std::string* error,
                                                   const ColorSpaceRef& space, bool* drew_in_space,
                                                   double resolution) {
  // Cleared first, so every early return reports false.
  if (drew_in_space) *drew_in_space = false;
  if (!image_size_supported(image.width, image.height) || !image.pixels) {
    set_error_text(error, kImageSizeUnsupported);
    return nullptr;
  }
  // The image's own space is the only one drawn "in" without conversion;
  // any other space given falls back to device RGB, as a failed context would.
  const bool own_space = space && space == image.color_space;
  if (own_space && drew_in_space) *drew_in_space = true;
  const std::int32_t h = image.height, w = image.width;
  // Gray needs one plane, colour three.
  std::vector<Plane8> planes = allocate_planes(gray ? 1 : 3, h, w);
  if (planes.empty()) {
    set_error_text(error, "plane allocation failed");
    return nullptr;
  }
  std::optional<Plane8> alpha;
  if (image.has_alpha()) {
    alpha = Plane8::allocate(h, w, 255);
    if (!alpha->has_data()) {
      set_error_text(error, "alpha plane allocation failed");
      return nullptr;
    }
  }
  const RgbaRowDrawer drawer(image, own_space);
  platform::parallel_for(0, h, [&](int begin, int end) {
    // One buffer per band holds a row of four bytes per pixel, so bands never share scratch
    // memory.
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * 4);
    for (int y = begin; y < end; ++y) {
      drawer.draw_row(y, rgba.data());
      const std::uint8_t* s = rgba.data();
      if (gray) {
        std::uint8_t* g = planes[0].row(y);
        // For gray the first of the four channels is taken as the value; the second and third are
        // not looked at.
        for (int x = 0; x < w; ++x) g[x] = s[4 * x];
      } else {
        std::uint8_t* r = planes[0].row(y);
        std::uint8_t* g = planes[1].row(y);
        std::uint8_t* b = planes[2].row(y);
        for (int x = 0; x < w; ++x) r[x] = s[4 * x], g[x] = s[4 * x + 1], b[x] = s[4 * x + 2];
      }
      if (alpha) {
        std::uint8_t* a = alpha->row(y);
        for (int x = 0; x < w; ++x) a[x] = s[4 * x + 3];
      }
    }
  }, kRowsPerBand);
  return make_single_layer_document(gray ? Mode::Grayscale : Mode::RGB, h, w, std::move(planes), std::move(alpha),
                                    nullptr, resolution);
}

std::unique_ptr<DivuzDocument> cmyk_document_from_image(const DecodedImage& image, std::string* error,
                                                        double resolution) {
  if (!image_size_supported(image.width, image.height) || !image.pixels) {
    set_error_text(error, kImageSizeUnsupported);
    return nullptr;
  }
  // Only a four-component image has inks to keep; any other is opened as RGB.
  if (image.color_components != 4) return document_from_image(image, false, error, nullptr, nullptr, resolution);
  const std::int32_t h = image.height, w = image.width;
  std::vector<Plane8> planes = allocate_planes(4, h, w);
  if (planes.empty()) {
    set_error_text(error, "plane allocation failed");
    return nullptr;
  }
  platform::parallel_for(0, h, [&](int begin, int end) {
    std::vector<std::uint8_t> ink(static_cast<std::size_t>(w) * 4);
    for (int y = begin; y < end; ++y) {
      draw_ink_row(image, y, ink.data());
      for (int k = 0; k < 4; ++k) {
        std::uint8_t* p = planes[static_cast<std::size_t>(k)].row(y);
        // Planes hold the inverse of the ink: no ink, 0, is stored as 255, and full ink, 255, as
        // 0.
        for (int x = 0; x < w; ++x) p[x] = static_cast<std::uint8_t>(255 - ink[4 * std::size_t(x) + k]);
      }
    }
  }, kRowsPerBand);
  return make_single_layer_document(Mode::CMYK, h, w, std::move(planes), std::nullopt, nullptr, resolution);
}

std::unique_ptr<DivuzDocument> indexed_document_from_image(const DecodedImage& image, const ColorSpaceRef& space,
                                                           std::string* error, double resolution) {
  const int depth = image.bits_per_component;
  // Only a plain palette image keeps its indices: one integer component of 1, 2, 4 or 8 bits, no
  // alpha, and a space of the indexed model.
  const bool takes = !image.has_alpha() && !image.float_components && image.color_components == 1 &&
                     (depth == 1 || depth == 2 || depth == 4 || depth == 8) && space &&
                     space->model == ColorModel::Indexed;
  const auto as_rgb = [&] { return document_from_image(image, false, error, nullptr, nullptr, resolution); };
  if (!takes) return as_rgb();
  if (!image_size_supported(image.width, image.height)) {
    set_error_text(error, kImageSizeUnsupported);
    return nullptr;
  }
  // A row must hold all its packed indices, rounded up to whole bytes: 10 pixels at 1 bit need (10
  // + 7) / 8 = 2 bytes.
  if (!image.pixels || image.bytes_per_row < (static_cast<std::size_t>(image.width) * depth + 7) / 8) return as_rgb();
  std::uint8_t table[768];
  // Starts as a gray ramp, so an index beyond the palette's count still has a defined colour.
  for (int i = 0; i < 256; ++i) table[i] = table[256 + i] = table[512 + i] = static_cast<std::uint8_t>(i);
  const int count = space->table_count;
  const int comps = space->base_model == ColorModel::Monochrome ? 1 : space->base_model == ColorModel::CMYK ? 4 : 3;
  // The palette must hold count entries of comps bytes each; otherwise the loop below would read
  // past its end.
  if (count < 1 || count > 256 || space->table.size() < static_cast<std::size_t>(count) * comps) return as_rgb();
  for (int i = 0; i < count; ++i) {
    const std::uint8_t* e = space->table.data() + static_cast<std::size_t>(i) * comps;
    if (comps == 3) {
      table[i] = e[0], table[256 + i] = e[1], table[512 + i] = e[2];
    } else if (comps == 1) {
      table[i] = table[256 + i] = table[512 + i] = e[0];
    } else {
      // Black scales the other inks. For the entry 0, 128, 255, 51, k is 204, which gives red 204,
      // green 127 * 204 / 255 = 101 and blue 0.
      const unsigned k = 255u - e[3];
      table[i] = static_cast<std::uint8_t>((255u - e[0]) * k / 255u);
      table[256 + i] = static_cast<std::uint8_t>((255u - e[1]) * k / 255u);
      table[512 + i] = static_cast<std::uint8_t>((255u - e[2]) * k / 255u);
    }
  }
  const std::int32_t h = image.height, w = image.width;
  Plane8 plane = Plane8::allocate(h, w);
  if (!plane.has_data()) {
    set_error_text(error, "plane allocation failed");
    return nullptr;
  }
  const int per_byte = 8 / depth;
  const unsigned mask = (1u << depth) - 1;
  for (int y = 0; y < h; ++y) {
    const std::uint8_t* src = image.row(y);
    std::uint8_t* dst = plane.row(y);
    if (depth == 8) {
      // At 8 bits each byte is already one index. Only w bytes are copied, so row padding stays
      // out.
      std::memcpy(dst, src, static_cast<std::size_t>(w));
      continue;
    }
    for (int x = 0; x < w; ++x) {
      const int m = x % per_byte;
      // The leftmost pixel sits in the highest bits. At depth 2, pixel 5 is in byte 1 with m = 1,
      // so the shift is 8 - 4 = 4; a byte of 0x1B then gives index 1.
      dst[x] = static_cast<std::uint8_t>((src[x / per_byte] >> (8 - (m + 1) * depth)) & mask);
    }
  }
  std::vector<Plane8> planes;
  planes.push_back(std::move(plane));
  // Passing the local table is fine because the callee copies it before returning.
  return make_single_layer_document(Mode::Indexed, h, w, std::move(planes), std::nullopt, table, resolution);
}

}  // namespace photodoc
