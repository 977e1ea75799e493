/*
 * Converts the planes of one layer from one colour mode to another. A conversion checks the plane
 * count, builds the result in new planes and puts them into the layer at the end; grey to RGB
 * reuses the existing plane and RGB to Lab works in place. Functions with a `deep` flag work on
 * the 16-bit twins when deep_path allows it and then remake the 8-bit planes from the result, and
 * otherwise convert the 8-bit planes alone. The document is only read, for its depth, profile and
 * resolution.
 */
#include "raster-engine/modes/layer_mode_conversions.h"

#include <algorithm>
#include <memory>

#include "platform/worker_pool.h"
#include "raster-colour/cmyk_profile.h"
#include "raster-colour/colour_arithmetic.h"
#include "raster-colour/lab_rows.h"
#include "raster-colour/rgb_linearizer.h"
#include "raster-colour/separation.h"
#include "raster-engine/compositor/set_error.h"
#include "raster-engine/kernels/kernel_views.h"
#include "raster-engine/modes/bitmap_conversion.h"
#include "raster-engine/modes/indexed_conversion.h"

namespace photodoc::mode_ops {

namespace {

// Rows per band of the banded conversions: enough work to pay for a hand-off.
constexpr int kMinBandRows = 16;

std::int32_t rows_of(const PixelLayer& layer) { return layer.bounds.height(); }
std::int32_t cols_of(const PixelLayer& layer) { return layer.bounds.width(); }

// The twins count as the source only when the document is 16-bit, they are consistent with the
// layer and the plane cache is valid. If one of these fails, the 8-bit planes are converted
// instead.
bool deep_path(const DivuzDocument& doc, const PixelLayer& layer) {
  return doc.depth == 16 && layer.deep_planes_consistent() && layer.plane_cache_valid();
}

void set_deep(bool* deep, bool value) {
  if (deep) *deep = value;
}

template <class Sample>
void luma_row(const Sample* r, const Sample* g, const Sample* b, Sample* out, std::int32_t n) {
  for (std::int32_t i = 0; i < n; ++i) out[i] = static_cast<Sample>(color::luminance(r[i], g[i], b[i]));
}

// Bands may run on several threads at once. Callers therefore make scratch rows inside the band
// function and write only the rows the band was given.
void rows_in_bands(std::int32_t rows, const std::function<void(int, int)>& band) {
  platform::parallel_for(0, rows, band, kMinBandRows);
}

// Replaces the colour planes with one fresh 8-bit plane written from the
// new 16-bit twin, which becomes the only twin.
void adopt_deep_result(PixelLayer& layer, std::vector<Plane16> twins, std::vector<Plane8> proxies) {
  // The 8-bit planes passed in only need the right size, as their contents are made from the twins
  // in the last step. Both lists must be in the layer by then. The rectangle is in the layer's own
  // coordinates, so it starts at 0, 0 wherever the layer lies.
  layer.deep_planes = std::move(twins);
  layer.planes = std::move(proxies);
  layer.proxy_from_deep({0, 0, rows_of(layer), cols_of(layer)});
}

// The first plane followed by two copies of it; false (the list as it was)
// when a copy cannot be made.
template <class Plane>
bool grey_to_three(std::vector<Plane>& list) {
  std::vector<Plane> three;
  // The original plane is moved and not copied, so only two new planes are needed.
  three.push_back(std::move(list[0]));
  for (int k = 0; k < 2; ++k) {
    three.push_back(three[0].clone());
    if (!three.back().has_data()) {
      // The plane was moved out of the list above. Without putting it back, a failed copy would
      // leave the layer without its pixels.
      list[0] = std::move(three[0]);
      return false;
    }
  }
  list = std::move(three);
  return true;
}

}  // namespace

// A count of 3 gives three planes and any other value gives four. On failure the list is emptied,
// so a caller never sees a partial set.
bool make_planes(std::int32_t rows, std::int32_t cols, std::int32_t count, std::uint8_t fill,
                 std::vector<Plane8>& out) {
  out.clear();
  const std::int32_t n = count == 3 ? 3 : 4;
  for (std::int32_t k = 0; k < n; ++k) {
    Plane8 plane = Plane8::allocate(rows, cols, fill, n - k);
    if (!plane.has_data()) {
      out.clear();
      return false;
    }
    out.push_back(std::move(plane));
  }
  return true;
}

bool make_deep_planes(std::int32_t rows, std::int32_t cols, std::int32_t count, std::uint16_t fill,
                      std::vector<Plane16>& out) {
  out.clear();
  const std::int32_t n = count == 3 ? 3 : 4;
  for (std::int32_t k = 0; k < n; ++k) {
    Plane16 plane = Plane16::allocate(rows, cols, fill);
    // Planes made so far stay in `out` here; the callers below keep the list in a local variable
    // and drop it when they refuse.
    if (!plane.has_data()) return false;
    out.push_back(std::move(plane));
  }
  return true;
}

// Reduces three colour planes to one luminance plane, from the 16-bit twins when they can be used.
// `deep` tells the caller which way was taken: true when the twins were replaced too, false when
// only the 8-bit planes were.
bool rgb_to_gray_deep(const DivuzDocument& doc, PixelLayer& layer, bool* deep, std::string* error) {
  if (layer.planes.size() < 3) return refuse(error, "RGB → Grayscale: the layer does not have three colour planes");
  const std::int32_t h = rows_of(layer), w = cols_of(layer);
  if (deep_path(doc, layer)) {
    std::vector<Plane16> twin(1);
    std::vector<Plane8> proxy(1);
    twin[0] = Plane16::allocate(h, w, 0);
    proxy[0] = Plane8::allocate(h, w, 0);
    // Both planes are checked before the layer is changed, so a refusal leaves its colours in
    // place.
    if (!twin[0].has_data() || !proxy[0].has_data()) return refuse(error, "could not allocate the Grayscale planes");
    const std::vector<Plane16>& src = layer.deep_planes;
    rows_in_bands(h, [&](int first, int last) {
      for (int r = first; r < last; ++r) luma_row(src[0].row(r), src[1].row(r), src[2].row(r), twin[0].row(r), w);
    });
    adopt_deep_result(layer, std::move(twin), std::move(proxy));
    set_deep(deep, true);
    return true;
  }
  set_deep(deep, false);
  Plane8 gray = Plane8::allocate(h, w, 0);
  if (!gray.has_data()) return refuse(error, "could not allocate the Grayscale plane");
  const std::vector<Plane8>& src = layer.planes;
  rows_in_bands(h, [&](int first, int last) {
    for (int r = first; r < last; ++r) luma_row(src[0].row(r), src[1].row(r), src[2].row(r), gray.row(r), w);
  });
  // `src` refers to the layer's own list, so it may be cleared only after the bands have finished
  // reading.
  layer.planes.clear();
  layer.planes.push_back(std::move(gray));
  return true;
}

bool indexed_to_gray(const ColorTable& color_table, PixelLayer& layer, std::string* error) {
  if (layer.planes.empty()) return refuse(error, "Indexed → Grayscale: the layer has no index plane");
  std::uint8_t table[256];
  // The luminance is worked out once for each of the 256 table entries, and each pixel is then a
  // single lookup.
  for (int i = 0; i < 256; ++i)
    table[i] = color::byte_luminance(color_table.r[i], color_table.g[i], color_table.b[i]);
  const std::int32_t h = rows_of(layer), w = cols_of(layer);
  Plane8 gray = Plane8::allocate(h, w, 0);
  if (!gray.has_data()) return refuse(error, "could not allocate the Grayscale plane");
  const Plane8& index = layer.planes[0];
  for (std::int32_t r = 0; r < h; ++r) {
    const std::uint8_t* in = index.row(r);
    std::uint8_t* out = gray.row(r);
    for (std::int32_t c = 0; c < w; ++c) out[c] = table[in[c]];
  }
  layer.planes.clear();
  layer.planes.push_back(std::move(gray));
  return true;
}

// There is no direct step from ink to grey: each row goes through the document's CMYK profile to
// RGB, and the luminance of that RGB is the result.
bool cmyk_to_gray_new(const DivuzDocument& doc, PixelLayer& layer, bool* deep, std::string* error) {
  if (layer.planes.size() < 4) return refuse(error, "CMYK → Grayscale: the layer does not have four ink planes");
  const std::shared_ptr<const color::CmykProfile> profile = color::CmykProfile::for_document(doc.icc_profile);
  const std::int32_t h = rows_of(layer), w = cols_of(layer);
  const bool wide = deep_path(doc, layer);
  // This plane serves both paths: in 8 bits it receives the grey values directly, in 16 bits it is
  // filled from the new twin.
  std::vector<Plane8> proxy(1);
  proxy[0] = Plane8::allocate(h, w, 0);
  if (!proxy[0].has_data()) return refuse(error, "could not allocate the Grayscale plane");
  std::vector<Plane16> twin;
  if (wide) {
    twin.push_back(Plane16::allocate(h, w, 0));
    if (!twin[0].has_data()) return refuse(error, "could not allocate the 16-bit Grayscale plane");
    const std::vector<Plane16>& ink = layer.deep_planes;
    rows_in_bands(h, [&](int first, int last) {
      // One buffer per band holds three rows end to end. With w = 100, red starts at 0, green at
      // 100 and blue at 200.
      std::vector<std::uint16_t> scratch(static_cast<std::size_t>(w) * 3);
      std::uint16_t *r = scratch.data(), *g = r + w, *b = g + w;
      for (int y = first; y < last; ++y) {
        profile->to_rgb_row_u16(ink[0].row(y), ink[1].row(y), ink[2].row(y), ink[3].row(y), r, g, b, w);
        luma_row<std::uint16_t>(r, g, b, twin[0].row(y), w);
      }
    });
    adopt_deep_result(layer, std::move(twin), std::move(proxy));
    set_deep(deep, true);
    return true;
  }
  const std::vector<Plane8>& ink = layer.planes;
  rows_in_bands(h, [&](int first, int last) {
    std::vector<std::uint8_t> scratch(static_cast<std::size_t>(w) * 3);
    std::uint8_t *r = scratch.data(), *g = r + w, *b = g + w;
    for (int y = first; y < last; ++y) {
      profile->to_rgb_row_u8(ink[0].row(y), ink[1].row(y), ink[2].row(y), ink[3].row(y), r, g, b, w);
      luma_row<std::uint8_t>(r, g, b, proxy[0].row(y), w);
    }
  });
  layer.planes = std::move(proxy);
  set_deep(deep, false);
  return true;
}

bool lab_to_gray(PixelLayer& layer, std::string* error) {
  if (layer.planes.empty()) return refuse(error, "Lab → Grayscale: the layer has no L plane");
  const std::int32_t h = rows_of(layer), w = cols_of(layer);
  Plane8 gray = Plane8::allocate(h, w, 0);
  if (!gray.has_data()) return refuse(error, "could not allocate the Grayscale plane");
  // Only the L plane is read; the a and b planes are dropped with the old list.
  for (std::int32_t r = 0; r < h; ++r) lab_rows_to_gray(layer.planes[0].row(r), gray.row(r), static_cast<std::size_t>(w));
  layer.planes.clear();
  layer.planes.push_back(std::move(gray));
  return true;
}

bool bitmap_to_gray(const DivuzDocument& doc, PixelLayer& layer, std::int32_t ratio, double* resolution,
                    std::string* error) {
  if (ratio < 1 || ratio > 16) return refuse(error, "Size Ratio must be 1…16");
  const std::int32_t h = rows_of(layer), w = cols_of(layer);
  // Ensures that the divisions below give at least one row and one column.
  if (h < ratio || w < ratio) return refuse(error, "Size Ratio is larger than the image");
  if (layer.planes.empty()) return refuse(error, "Bitmap → Gray: the layer has no plane");
  // Whole division drops the remainder: 103 columns at a ratio of 4 give 25.
  const std::int32_t rows = h / ratio, cols = w / ratio;
  Plane8 gray = Plane8::allocate(rows, cols, 255);
  if (!gray.has_data()) return refuse(error, "could not allocate the Grayscale plane");
  std::string text;
  if (!fast::bitmap_to_gray(fast::to_ref(layer.planes[0]), ratio, fast::to_ref(gray), &text))
    return refuse(error, "Bitmap → Gray: " + text);
  layer.planes.clear();
  layer.planes.push_back(std::move(gray));
  // A layer's alpha follows its size; Bitmap layers have none in practice.
  layer.alpha.reset();
  // The top-left corner stays where it is and the other two edges move in, so that the bounds
  // match the new plane size.
  layer.bounds.bottom = layer.bounds.top + rows;
  layer.bounds.right = layer.bounds.left + cols;
  // Dividing the resolution by the same ratio keeps the printed size: 300 dpi at a ratio of 4
  // becomes 75. The result is held at 1 or more, so 8 dpi at 16 gives 1 and not 0.5. It is handed
  // back because the document is const here.
  if (resolution) *resolution = std::max(doc.dpi / ratio, 1.0);
  return true;
}

bool gray_to_rgb(const DivuzDocument& doc, PixelLayer& layer, bool* deep, std::string* error) {
  if (layer.planes.empty()) return refuse(error, "Grayscale → RGB: the layer has no plane");
  // Asked before the 8-bit list grows, because from then until the twins follow the two lists
  // differ in length.
  const bool wide = deep_path(doc, layer);
  if (!grey_to_three(layer.planes)) return refuse(error, "could not allocate the RGB planes");
  if (!wide) {
    set_deep(deep, false);
    return true;
  }
  if (!grey_to_three(layer.deep_planes)) return refuse(error, "could not allocate the 16-bit RGB planes");
  // The 8-bit planes are plain copies and are not remade from the twins, so the cache is refreshed
  // here to match the new lists.
  layer.refresh_plane_cache();
  set_deep(deep, true);
  return true;
}

bool indexed_to_rgb(const ColorTable& color_table, PixelLayer& layer, std::string* error) {
  if (layer.planes.empty()) return refuse(error, "Indexed → RGB: the layer has no index plane");
  std::vector<Plane8> rgb;
  if (!make_planes(rows_of(layer), cols_of(layer), 3, 0, rgb)) return refuse(error, "could not allocate the RGB planes");
  // These views borrow the memory of the new planes, so the planes may move into the layer only
  // after the kernel has returned.
  const fast::PlaneRef8 out[3] = {fast::to_ref(rgb[0]), fast::to_ref(rgb[1]), fast::to_ref(rgb[2])};
  fast::indexed_to_rgb(fast::to_ref(layer.planes[0]), color_table, out);
  layer.planes = std::move(rgb);
  return true;
}

// Converts ink to RGB row by row through the document's CMYK profile, at 16 bits when the twins
// can be used. The 8-bit planes are allocated in both cases, as the 16-bit path needs them to
// receive its reduced copy.
bool cmyk_to_rgb_new(const DivuzDocument& doc, PixelLayer& layer, bool* deep, std::string* error) {
  if (layer.planes.size() < 4) return refuse(error, "CMYK → RGB: the layer does not have four ink planes");
  const std::shared_ptr<const color::CmykProfile> profile = color::CmykProfile::for_document(doc.icc_profile);
  const std::int32_t h = rows_of(layer), w = cols_of(layer);
  const bool wide = deep_path(doc, layer);
  std::vector<Plane8> rgb;
  if (!make_planes(h, w, 3, 0, rgb)) return refuse(error, "could not allocate the RGB planes");
  if (wide) {
    std::vector<Plane16> twins;
    if (!make_deep_planes(h, w, 3, 0, twins)) return refuse(error, "could not allocate the 16-bit RGB planes");
    const std::vector<Plane16>& ink = layer.deep_planes;
    rows_in_bands(h, [&](int first, int last) {
      for (int y = first; y < last; ++y)
        profile->to_rgb_row_u16(ink[0].row(y), ink[1].row(y), ink[2].row(y), ink[3].row(y), twins[0].row(y),
                                twins[1].row(y), twins[2].row(y), w);
    });
    adopt_deep_result(layer, std::move(twins), std::move(rgb));
    set_deep(deep, true);
    return true;
  }
  const std::vector<Plane8>& ink = layer.planes;
  rows_in_bands(h, [&](int first, int last) {
    for (int y = first; y < last; ++y)
      profile->to_rgb_row_u8(ink[0].row(y), ink[1].row(y), ink[2].row(y), ink[3].row(y), rgb[0].row(y),
                             rgb[1].row(y), rgb[2].row(y), w);
  });
  layer.planes = std::move(rgb);
  set_deep(deep, false);
  return true;
}

bool lab_to_rgb(PixelLayer& layer, std::string* error) {
  if (layer.planes.size() < 3) return refuse(error, "Lab → RGB: the layer does not have three planes");
  const std::int32_t h = rows_of(layer), w = cols_of(layer);
  std::vector<Plane8> rgb;
  if (!make_planes(h, w, 3, 0, rgb)) return refuse(error, "could not allocate the RGB planes");
  const std::vector<Plane8>& lab = layer.planes;
  for (std::int32_t y = 0; y < h; ++y)
    lab_rows_to_rgb(lab[0].row(y), lab[1].row(y), lab[2].row(y), rgb[0].row(y), rgb[1].row(y), rgb[2].row(y),
                    static_cast<std::size_t>(w));
  // `lab` refers to the list replaced here, so this has to come after the last row.
  layer.planes = std::move(rgb);
  return true;
}

// Separates RGB into four inks with the given setup. When the document's RGB profile yields an
// active linearizer, each row is first turned into linear floats and separated from those;
// otherwise the separation takes the stored values directly. The same choice exists at both
// depths.
bool rgb_to_cmyk_new(const DivuzDocument& doc, PixelLayer& layer, const SeparationSetup& setup, bool* deep,
                     std::string* error) {
  if (layer.planes.size() < 3) return refuse(error, "RGB → CMYK: the layer is not RGB");
  const std::shared_ptr<const color::Separation> separation = color::make_separation(setup);
  const color::RgbLinearizer linearizer(doc.icc_profile);
  const color::RgbLinearizer* active = linearizer.active() ? &linearizer : nullptr;
  const std::int32_t h = rows_of(layer), w = cols_of(layer);
  const bool wide = deep_path(doc, layer);
  std::vector<Plane8> cmyk;
  if (!make_planes(h, w, 4, 255, cmyk)) return refuse(error, "could not allocate the CMYK planes");
  const std::vector<Plane8>& rgb = layer.planes;
  if (wide) {
    std::vector<Plane16> twins;
    if (!make_deep_planes(h, w, 4, 65535, twins)) return refuse(error, "could not allocate the 16-bit CMYK planes");
    const std::vector<Plane16>& src = layer.deep_planes;
    // The returned size is not used; the call is made once on this thread before the bands share
    // the separation.
    separation->lut_size();
    rows_in_bands(h, [&](int first, int last) {
      // Three floats per pixel for one row, private to the band, and left empty when there is no
      // linearizer.
      std::vector<float> scratch(active ? static_cast<std::size_t>(w) * 3 : 0);
      for (int y = first; y < last; ++y) {
        if (active) {
          active->linearize_u16(src[0].row(y), src[1].row(y), src[2].row(y), scratch.data(), w);
          separation->convert_linear_row_u16(scratch.data(), twins[0].row(y), twins[1].row(y), twins[2].row(y),
                                             twins[3].row(y), w);
        } else {
          separation->convert_row_u16(src[0].row(y), src[1].row(y), src[2].row(y), twins[0].row(y),
                                      twins[1].row(y), twins[2].row(y), twins[3].row(y), w);
        }
      }
    });
    adopt_deep_result(layer, std::move(twins), std::move(cmyk));
    set_deep(deep, true);
    return true;
  }
  // separate_planes_u8 takes a single stride for the three sources and a single one for the four
  // results. It can be used only when the strides within each group agree; otherwise the rows are
  // converted one at a time.
  const bool one_source_stride = rgb[0].stride == rgb[1].stride && rgb[1].stride == rgb[2].stride;
  const bool one_result_stride =
      cmyk[0].stride == cmyk[1].stride && cmyk[1].stride == cmyk[2].stride && cmyk[2].stride == cmyk[3].stride;
  if (one_source_stride && one_result_stride) {
    separation->separate_planes_u8(rgb[0].data, rgb[1].data, rgb[2].data, rgb[0].stride, cmyk[0].data, cmyk[1].data,
                                   cmyk[2].data, cmyk[3].data, cmyk[0].stride, h, w, active);
  } else {
    separation->lut_size();
    rows_in_bands(h, [&](int first, int last) {
      std::vector<float> scratch(active ? static_cast<std::size_t>(w) * 3 : 0);
      for (int y = first; y < last; ++y) {
        if (active) {
          active->linearize_u8(rgb[0].row(y), rgb[1].row(y), rgb[2].row(y), scratch.data(), w);
          separation->convert_linear_row_u8(scratch.data(), cmyk[0].row(y), cmyk[1].row(y), cmyk[2].row(y),
                                            cmyk[3].row(y), w);
        } else {
          separation->convert_row_u8(rgb[0].row(y), rgb[1].row(y), rgb[2].row(y), cmyk[0].row(y), cmyk[1].row(y),
                                     cmyk[2].row(y), cmyk[3].row(y), w);
        }
      }
    });
  }
  layer.planes = std::move(cmyk);
  set_deep(deep, false);
  return true;
}

bool gray_to_lab(PixelLayer& layer, std::string* error) {
  if (layer.planes.empty()) return refuse(error, "Grayscale → Lab: the layer has no plane");
  const std::int32_t h = rows_of(layer), w = cols_of(layer);
  std::vector<Plane8> lab;
  // All three Lab planes are made before the first row is read, so a refusal leaves the grey plane
  // in the layer.
  if (!make_planes(h, w, 3, 0, lab)) return refuse(error, "could not allocate the Lab planes");
  for (std::int32_t y = 0; y < h; ++y)
    gray_rows_to_lab(layer.planes[0].row(y), lab[0].row(y), lab[1].row(y), lab[2].row(y),
                     static_cast<std::size_t>(w));
  layer.planes = std::move(lab);
  return true;
}

// Converts in place, with the same rows as input and output, so the row kernel has to read a
// pixel's three values before it writes them. Nothing is allocated and there is no error to
// report; a layer with fewer than three planes is left as it is.
void rgb_to_lab(PixelLayer& layer) {
  if (layer.planes.size() < 3) return;
  std::vector<Plane8>& p = layer.planes;
  for (std::int32_t y = 0; y < rows_of(layer); ++y)
    rgb_rows_to_lab(p[0].row(y), p[1].row(y), p[2].row(y), p[0].row(y), p[1].row(y), p[2].row(y),
                    static_cast<std::size_t>(cols_of(layer)));
}

// Works on the 8-bit ink planes only. The row kernel receives the profile as a callback plus an
// untyped pointer and so depends on the document's profile for its ink colours.
bool cmyk_to_lab_new(const DivuzDocument& doc, PixelLayer& layer, std::string* error) {
  if (layer.planes.size() < 4) return refuse(error, "CMYK → Lab: the layer does not have four ink planes");
  const std::shared_ptr<const color::CmykProfile> profile = color::CmykProfile::for_document(doc.icc_profile);
  const std::int32_t h = rows_of(layer), w = cols_of(layer);
  std::vector<Plane8> lab;
  if (!make_planes(h, w, 3, 0, lab)) return refuse(error, "could not allocate the Lab planes");
  const std::vector<Plane8>& ink = layer.planes;
  // The cast only fits the profile to the callback's void pointer. `profile` holds a reference to
  // the end of the function, so the pointer stays valid while the bands run.
  void* user = const_cast<color::CmykProfile*>(profile.get());
  rows_in_bands(h, [&](int first, int last) {
    for (int y = first; y < last; ++y)
      cmyk_rows_to_lab(ink[0].row(y), ink[1].row(y), ink[2].row(y), ink[3].row(y), lab[0].row(y), lab[1].row(y),
                       lab[2].row(y), static_cast<std::size_t>(w), cmyk_profile_rgb_row, user);
  });
  layer.planes = std::move(lab);
  return true;
}

}  // namespace photodoc::mode_ops
