// The compositor's colour settings, which its colour sync keeps, and export
// with a look.

#include <lcms2.h>

#include <algorithm>
#include <utility>

#include "platform/worker_pool.h"
#include "raster-colour/lcms_objects.h"
#include "raster-engine/compositor/compositor_records.h"
#include "raster-engine/compositor/look_tables.h"
#include "raster-engine/compositor/raster_compositor.h"
#include "raster-engine/compositor/set_error.h"

namespace photodoc {

bool RasterCompositor::set_display_profile(const std::uint8_t* bytes, std::size_t length) {
  return colour_.set_display_profile(bytes, length);
}

bool RasterCompositor::set_display_space(ColorSpaceRef space) { return colour_.set_display_space(std::move(space)); }

// A look handed over here reaches the screen through the display stage, which refresh_display runs
// over the composite after blending, so the layers' own blending is computed without it.
bool RasterCompositor::set_look(const Lut3D* look) { return colour_.set_look(look); }

// Compares the document's mode and ICC bytes with what the colour sync holds. Only a reported
// change costs anything: the layer surfaces are marked for conversion and the composite for a full
// redo.
void RasterCompositor::sync_color_transform(const DivuzDocument& document) {
  if (colour_.sync(document.mode, document.icc_profile)) {
    // CMYK pixels show through the document's own profile: new bytes convert
    // every layer again.
    for (auto& [id, record] : layers_) record->colour.mark_all_dirty();
    // The display stage overwrites the composite in place, so its document colours are gone. A new
    // transform therefore needs everything composited again, not just converted again.
    damage_.add_all();
  }
}

bool RasterCompositor::ensure_profile_lattice() { return colour_.ensure_profile_lattice(); }

ColorFilterRef RasterCompositor::composite_colour_filter() { return colour_.composite_colour_filter(); }

// Picks one of three routes to sRGB. A lattice filter does the whole conversion and leaves
// `source_space` null; a usable look gives a filter plus the document's space; otherwise only the
// space is given. Because `source_space` can be set even when the result is false, callers must go
// by the return value.
bool prepare_export_colour(const DivuzDocument& document, const std::uint8_t* override_icc,
                           std::size_t override_length, const Lut3D* look,
                           ColorFilterRef* conversion_filter, ColorSpaceRef* source_space,
                           std::string* error) {
  if (conversion_filter) conversion_filter->reset();
  if (source_space) source_space->reset();
  if (document.mode != Mode::RGB) return false;
  // A private ColourSync keeps the export's profile and look out of any compositor's settings.
  // They are set before sync, and the lattice and document space are read after it.
  ColourSync temp;
  const ColorSpaceRef srgb = ColorSpace::srgb();
  temp.set_display_space(srgb);
  temp.set_display_profile(override_icc, override_length);
  temp.set_look(look);
  temp.sync(document.mode, document.icc_profile);
  // This filter already contains the look and the conversion. Reporting a space beside it would
  // make export_pixels convert the colours twice.
  if (temp.ensure_profile_lattice()) {
    if (ColorFilterRef f = temp.composite_colour_filter()) {
      if (conversion_filter) *conversion_filter = f;
      return true;
    }
  }
  ColorSpaceRef space;
  // A profile that needs a lattice but yielded no filter skips this block. `space` then stays null
  // and the function returns false.
  if (!temp.needs_lattice()) {
    space = temp.document_space();
    if (source_space) *source_space = space;
    if (look && lut_is_usable(*look)) {
      Lut3D table;
      if (!look_table_from_lut(*look, space, srgb, &table, error)) return false;
      ColorFilterRef f = lut_color_filter(table);
      if (!f) {
        set_error(error, "The look could not be applied to the exported pixels.");
        return false;
      }
      if (conversion_filter) *conversion_filter = f;
      return true;
    }
  }
  // With no look to apply, an sRGB document has nothing to convert: the result is false and
  // `error` stays untouched.
  return space && !space->equals(*srgb);
}

// Goes through the full preparation, building any lattice or look table, and discards the results.
// It is not a cheap test.
bool profile_transform_ok(const DivuzDocument& document, const std::uint8_t* override_icc,
                          std::size_t override_length, const Lut3D* look) {
  return prepare_export_colour(document, override_icc, override_length, look, nullptr, nullptr);
}

namespace {

// `Max` is the full value of T, and `rgba` must hold width × height × 4 samples without row
// padding. Every failure returns before the first pixel is written.
template <typename T, std::uint32_t Max>
bool export_pixels(const DivuzDocument& document, const std::uint8_t* override_icc,
                   std::size_t override_length, const Lut3D* look, T* rgba, std::int32_t width,
                   std::int32_t height, std::string* error) {
  if (!rgba || width < 1 || height < 1) return false;
  ColorFilterRef filter;
  ColorSpaceRef space;
  if (!prepare_export_colour(document, override_icc, override_length, look, &filter, &space,
                             error)) {
    return false;
  }
  color::lcms::Transform owned;
  const ColorSpaceRef srgb = ColorSpace::srgb();
  // A null space means that the filter does the conversion alone. When both exist, the transform
  // to sRGB runs first and the filter works on its result.
  if (space && !space->equals(*srgb)) {
    const cmsUInt32Number format = sizeof(T) == 1 ? TYPE_RGBA_8 : TYPE_RGBA_16;
    // All workers share this one transform. Without cmsFLAGS_NOCACHE, Little CMS keeps the last
    // converted pixel inside it, which concurrent calls would overwrite.
    owned.reset(
        cmsCreateTransform(space->profile(), format, srgb->profile(), format, INTENT_PERCEPTUAL, cmsFLAGS_NOCACHE));
    if (!owned) {
      set_error(error, "The exported pixels could not be read.");
      return false;
    }
  }
  cmsHTRANSFORM transform = owned.get();
  // Colours convert as opaque; the alpha bytes go back unchanged.
  platform::parallel_for(0, height, [&](int first, int last) {
    // Both buffers belong to one call of the lambda, so workers never share scratch memory.
    std::vector<T> row(static_cast<std::size_t>(width) * 4);
    std::vector<float> px(static_cast<std::size_t>(width) * 4);
    for (int y = first; y < last; ++y) {
      T* pixels = rgba + static_cast<std::size_t>(y) * width * 4;
      std::copy_n(pixels, row.size(), row.data());
      for (std::int32_t x = 0; x < width; ++x) row[4 * x + 3] = static_cast<T>(Max);
      if (transform) {
        cmsDoTransform(transform, row.data(), row.data(), static_cast<cmsUInt32Number>(width));
      }
      if (filter) {
        for (std::size_t i = 0; i < px.size(); ++i) px[i] = static_cast<float>(row[i]) / Max;
        filter->filter_rgba(px.data(), width);
        for (std::size_t i = 0; i < px.size(); ++i) {
          // A NaN fails the first comparison and becomes 0. The clamp also keeps the cast within
          // T's range.
          const float v = px[i] > 0.0f ? (px[i] < 1.0f ? px[i] : 1.0f) : 0.0f;
          // Adding 0.5 rounds to nearest: for 8 bits, 0.5 gives 127.5 + 0.5 = 128, while 1.0 gives
          // 255.5, which truncates to 255.
          row[i] = static_cast<T>(v * Max + 0.5f);
        }
      }
      for (std::int32_t x = 0; x < width; ++x) {
        for (int c = 0; c < 3; ++c) pixels[4 * x + c] = row[4 * x + c];
      }
    }
  });
  return true;
}

}  // namespace

bool export_with_look(const DivuzDocument& document, const std::uint8_t* override_icc,
                      std::size_t override_length, const Lut3D* look, std::uint8_t* rgba,
                      std::int32_t width, std::int32_t height, std::string* error) {
  return export_pixels<std::uint8_t, 255>(document, override_icc, override_length, look, rgba,
                                          width, height, error);
}

bool export_with_look_u16(const DivuzDocument& document, const std::uint8_t* override_icc,
                          std::size_t override_length, const Lut3D* look, std::uint16_t* rgba,
                          std::int32_t width, std::int32_t height, std::string* error) {
  return export_pixels<std::uint16_t, 65535>(document, override_icc, override_length, look, rgba,
                                             width, height, error);
}

}  // namespace photodoc
