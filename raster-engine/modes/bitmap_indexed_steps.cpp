/*
 * Turns a layer's grey plane into black and white, or its grey or RGB planes into indices with a
 * matching colour table. Bitmap and RGB conversions check their input, allocate a result plane
 * beside the old ones, have a kernel fill it, and swap it into the layer only once the kernel
 * succeeds. Grey to Indexed needs no kernel: the plane stays and the table gives it its new
 * meaning. Kernel errors come back as text, which is prefixed and passed on through the caller's
 * error string.
 */
#include "raster-engine/modes/bitmap_indexed_steps.h"

#include <algorithm>
#include <cmath>

#include "raster-engine/compositor/set_error.h"
#include "raster-engine/geometry/plane_resample.h"
#include "raster-engine/geometry/plane_resampling.h"
#include "raster-engine/kernels/kernel_views.h"
#include "raster-engine/modes/bitmap_conversion.h"
#include "raster-engine/modes/color_tables.h"
#include "raster-engine/modes/dither_settings.h"
#include "raster-engine/modes/indexed_conversion.h"

namespace photodoc::mode_ops {

namespace {

// A diffusion setting k (clamped to 0..12) is dither kernel k + 1.
fast::DitherMethod diffusion_kernel(std::int32_t setting) {
  return static_cast<fast::DitherMethod>(std::clamp(setting, 0, 12) + 1);
}

// Stands in "failed" when a kernel gave no text, so the message does not end at the prefix.
bool failed_with(std::string* error, const char* prefix, const std::string& text) {
  return refuse(error, prefix + (text.empty() ? std::string("failed") : text));
}

}  // namespace

// Resamples the grey plane in place before the kernel runs, while layer.bounds keeps its old size
// until the end. A failure in between can therefore leave plane and bounds disagreeing.
bool gray_layer_to_bitmap(const DivuzDocument& doc, PixelLayer& layer, const ConvertOptions& options,
                          double* resolution, std::string* error) {
  const BitmapMethod method = options.bitmap_method;
  if (method == BitmapMethod::HalftoneScreen && !(options.screen_frequency > 0))
    return refuse(error, "Halftone Screen frequency must be > 0");
  // The sides are tested before the product because negative values would wrap when cast: -1 x -1
  // becomes 1 and would pass the size test. A buffer longer than the pattern is accepted.
  if (method == BitmapMethod::CustomPattern &&
      (options.pattern_width < 1 || options.pattern_height < 1 ||
       options.custom_pattern.size() <
           static_cast<std::size_t>(options.pattern_width) * static_cast<std::size_t>(options.pattern_height)))
    return refuse(error, "Custom Pattern needs a defined pattern");
  if (layer.planes.size() != 1) return refuse(error, "Gray → Bitmap: the layer has no grey plane");

  // An unset input resolution falls back to the document's, and an unset output resolution to the
  // input, which means no resampling.
  const double in = options.bitmap_input_dpi > 0 ? options.bitmap_input_dpi : doc.dpi;
  const double out = options.bitmap_output_dpi > 0 ? options.bitmap_output_dpi : in;
  const bool same = std::fabs(out - in) < 1e-9;
  const std::int32_t h = layer.bounds.height(), w = layer.bounds.width();
  // Going from 300 to 150, 301 rows become 150.5 and round to 151. The sizes stay 64-bit until the
  // limits below are checked, so the later casts to 32 bits cannot cut them off. A single row
  // going from 300 to 72 rounds to 0 and is refused.
  const std::int64_t rows = same ? h : fast::scaled_size(h, in, out);
  const std::int64_t cols = same ? w : fast::scaled_size(w, in, out);
  if (rows < 1 || cols < 1) return refuse(error, "Gray → Bitmap: the output resolution leaves no pixel");
  if (rows > kMaxDocumentHeight || cols > kMaxDocumentWidth)
    return refuse(error, "Gray → Bitmap: the output resolution makes the image too large");

  Plane8& gray = layer.planes[0];
  if (!same) {
    const auto r = static_cast<std::int32_t>(rows), c = static_cast<std::int32_t>(cols);
    // Each axis picks its own filter kind, rows first, since the two can change size differently.
    const geometry_ops::SamplingKinds kinds{fast::auto_resample_kind(h, r), fast::auto_resample_kind(w, c)};
    std::string text;
    if (!geometry_ops::resample_plane8(gray, r, c, kinds, &text))
      return refuse(error, text.find("allocation") != std::string::npos ? "could not allocate the resampled grey"
                                                                         : "Gray → Bitmap: the resample failed");
  }
  Plane8 bitmap = Plane8::allocate(static_cast<std::int32_t>(rows), static_cast<std::int32_t>(cols), 255);
  if (!bitmap.has_data()) return refuse(error, "could not allocate the Bitmap plane");

  // Taken after the resample, so the source view describes the plane at its final size, equal to
  // the target as the kernels require.
  const fast::PlaneRef8 source = fast::to_ref(gray), target = fast::to_ref(bitmap);
  std::string text;
  // Stays false for a method value no case handles, which then ends as an ordinary failure.
  bool ok = false;
  switch (method) {
    case BitmapMethod::Threshold50:
      ok = fast::bitmap_threshold50(source, target, &text);
      break;
    case BitmapMethod::PatternDither:
      ok = fast::bitmap_pattern_dither(source, target, &text);
      break;
    case BitmapMethod::DiffusionDither: {
      const DitherSettings settings = dither_settings();
      ok = fast::gray_to_bitmap(source, target, diffusion_kernel(settings.bitmap_kernel), settings.strength_percent,
                                true, &text);
      break;
    }
    case BitmapMethod::HalftoneScreen:
      // The screen is laid over pixels already at the output resolution, so its period has to come
      // from out and not from in.
      ok = fast::bitmap_halftone_screen(source, target, out, options.screen_frequency, options.screen_angle,
                                        static_cast<std::int32_t>(options.screen_shape), &text);
      break;
    case BitmapMethod::CustomPattern:
      ok = fast::bitmap_custom_pattern(source, target, options.custom_pattern.data(), options.pattern_width,
                                       options.pattern_height, &text);
      break;
  }
  if (!ok) return failed_with(error, "Gray → Bitmap: ", text);
  // This destroys the plane that gray and source refer to; neither may be used from here on.
  layer.planes.clear();
  layer.planes.push_back(std::move(bitmap));
  // The top left corner stays fixed; only the bottom and right edges follow the new size.
  layer.bounds.bottom = layer.bounds.top + static_cast<std::int32_t>(rows);
  layer.bounds.right = layer.bounds.left + static_cast<std::int32_t>(cols);
  if (resolution) *resolution = out;
  return true;
}

bool gray_layer_to_indexed(DivuzDocument& doc, PixelLayer& layer, std::string* error) {
  if (layer.planes.size() != 1) return refuse(error, "Grayscale → Indexed: the layer has no grey plane");
  // The grey bytes already serve as indices: grey 200 becomes index 200, whose entry is (200, 200,
  // 200).
  gray_color_table(doc.color_table);
  return true;
}

// Works on a local table and a separate index plane, so the document's table and the layer's
// planes are replaced only after the kernel succeeds.
bool rgb_layer_to_indexed(DivuzDocument& doc, PixelLayer& layer, const ConvertOptions& options, std::string* error) {
  const IndexedPalette palette = options.indexed_palette;
  // The Web palette is a fixed table of 256 entries, so the bits option is ignored for it.
  const std::int32_t bits = palette == IndexedPalette::Web ? 8 : options.indexed_bits;
  if (bits < 3 || bits > 8) return refuse(error, "Indexed Color resolution must be 3…8 bits/pixel");
  if (layer.planes.size() != 3) return refuse(error, "RGB → Indexed: the layer has no RGB planes");
  Plane8 index = Plane8::allocate(layer.bounds.height(), layer.bounds.width(), 0);
  if (!index.has_data()) return refuse(error, "could not allocate the Indexed plane");

  const DitherSettings settings = dither_settings();
  fast::DitherMethod kernel = fast::DitherMethod::none;
  if (options.indexed_dither == IndexedDither::Pattern) {
    kernel = fast::DitherMethod::bayer8;
  } else if (options.indexed_dither == IndexedDither::Diffusion) {
    // A setting of 0 selects 5, which diffusion_kernel turns into dither kernel 6. A negative
    // setting leaves the kernel at none, so Diffusion then maps without dithering.
    const std::int32_t k = settings.indexed_kernel == 0 ? 5 : settings.indexed_kernel;
    if (k > 0) kernel = diffusion_kernel(k);
  }
  const std::int32_t strength = settings.strength_percent;

  ColorTable table;
  // Gives all 256 entries a defined value before a palette kernel fills in its own.
  gray_color_table(table);
  const fast::PlaneRef8 rgb[3] = {fast::to_ref(layer.planes[0]), fast::to_ref(layer.planes[1]),
                                  fast::to_ref(layer.planes[2])};
  const fast::PlaneRef8 out = fast::to_ref(index);
  std::string text;
  bool ok = false;
  switch (palette) {
    case IndexedPalette::Exact:
      ok = fast::rgb_to_indexed_exact(rgb, bits, out, table, &text);
      break;
    case IndexedPalette::Uniform:
      // Diffusion needs a finished table to search, so the grid is built first and only its 1 <<
      // bits distinct entries are offered: 16 for 4 bits. Without diffusion the uniform kernel
      // makes the table itself and takes Pattern as a flag.
      if (options.indexed_dither == IndexedDither::Diffusion) {
        if (!uniform_color_table(bits, table, nullptr)) return refuse(error, "RGB → Indexed: failed");
        ok = fast::rgb_to_indexed_table(rgb, table, 1 << bits, kernel, strength, out, &text);
      } else {
        ok = fast::rgb_to_indexed_uniform(rgb, bits, options.indexed_dither == IndexedDither::Pattern, out, table,
                                          &text);
      }
      break;
    case IndexedPalette::Web:
      system_color_table(table);
      ok = fast::rgb_to_indexed_table(rgb, table, 256, kernel, strength, out, &text);
      break;
    case IndexedPalette::Adaptive:
      ok = fast::rgb_to_indexed_adaptive(rgb, bits, settings.adaptive_method, kernel, strength, out, table, &text);
      break;
    case IndexedPalette::Custom:
      if (!color_table_from_bytes(options.custom_palette.data(), options.custom_palette.size(), table))
        return refuse(error, "the Custom palette needs a 768-byte colour table");
      ok = fast::rgb_to_indexed_table(rgb, table, 256, kernel, strength, out, &text);
      break;
  }
  if (!ok) return failed_with(error, "RGB → Indexed: ", text);
  // The rgb views refer to these planes and are dead after the clear. The bounds need no change,
  // as the index plane was allocated to their size.
  layer.planes.clear();
  layer.planes.push_back(std::move(index));
  doc.color_table = table;
  return true;
}

}  // namespace photodoc::mode_ops
