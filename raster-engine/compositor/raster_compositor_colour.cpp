// The compositor's display colour: document profile, display space, look,
// profile lattice, the display stage of the composite and export with a look.

#include <lcms2.h>

#include <algorithm>
#include <bit>
#include <limits>

#include "platform/worker_pool.h"
#include "raster-engine/colour/cmyk_profile.h"
#include "raster-engine/colour/lcms_objects.h"
#include "raster-engine/compositor/compositor_records.h"
#include "raster-engine/compositor/look_tables.h"
#include "raster-engine/compositor/raster_compositor.h"
#include "raster-engine/compositor/set_error.h"

namespace photodoc {

static_assert(std::endian::native == std::endian::little,
              "ARGB32 words are read by lcms2 as B, G, R, A bytes");

bool RasterCompositor::set_display_profile(const std::uint8_t* bytes, std::size_t length) {
  std::vector<std::uint8_t> next;
  if (bytes && length) next.assign(bytes, bytes + length);
  if (next == profile_override_) return false;
  profile_override_ = std::move(next);
  profile_override_changed_ = true;
  return true;
}

bool RasterCompositor::set_display_space(ColorSpaceRef space) {
  if (same_color_space(space, display_space_)) return false;
  display_space_ = std::move(space);
  profile_override_changed_ = true;
  colour_filter_dirty_ = true;
  display_pipeline_dirty_ = true;
  return true;
}

bool RasterCompositor::set_look(const Lut3D* look) {
  const bool valid = look && lut_is_usable(*look);
  if (valid && look_on_ && look->size == look_.size &&
      look->domain_min[0] == look_.domain_min[0] && look->domain_max[0] == look_.domain_max[0] &&
      look->data == look_.data) {
    return false;
  }
  if (!valid && !look_on_) return false;
  look_ = valid ? *look : Lut3D();
  look_on_ = valid;
  colour_filter_dirty_ = true;
  display_pipeline_dirty_ = true;
  return true;
}

namespace {

bool is_gray_profile(const std::vector<std::uint8_t>& icc) {
  return icc.size() >= 128 && std::equal(icc.begin() + 16, icc.begin() + 20, "GRAY");
}

// A Gray profile's curve as an RGB space with its white: equal R, G and B
// then convert as the gray they stand for, so a gray document's composite
// goes through the one display stage. Null when the profile has no curve.
ColorSpaceRef gray_profile_space(const std::vector<std::uint8_t>& icc) {
  const color::lcms::Profile gray = color::lcms::open_profile(icc);
  const auto* curve = gray ? static_cast<const cmsToneCurve*>(cmsReadTag(gray.get(), cmsSigGrayTRCTag)) : nullptr;
  if (!curve) return nullptr;
  cmsToneCurve* curves[3] = {const_cast<cmsToneCurve*>(curve), const_cast<cmsToneCurve*>(curve),
                             const_cast<cmsToneCurve*>(curve)};
  const cmsCIExyYTRIPLE primaries = {{0.64, 0.33, 1.0}, {0.30, 0.60, 1.0}, {0.15, 0.06, 1.0}};
  const color::lcms::Profile rgb(cmsCreateRGBProfile(cmsD50_xyY(), &primaries, curves));
  cmsUInt32Number size = 0;
  if (!rgb || !cmsSaveProfileToMem(rgb.get(), nullptr, &size) || size == 0) return nullptr;
  std::vector<std::uint8_t> bytes(size);
  if (!cmsSaveProfileToMem(rgb.get(), bytes.data(), &size)) return nullptr;
  return ColorSpace::from_icc(bytes.data(), bytes.size());
}

}  // namespace

void RasterCompositor::sync_color_transform(const DivuzDocument& document) {
  const std::vector<std::uint8_t>& source =
      profile_override_.empty() ? document.icc_profile : profile_override_;
  // Gray documents with a Gray profile show through it like RGB ones
  // through theirs.
  const bool gray_through_profile = document.mode == Mode::Grayscale && is_gray_profile(source);
  const bool through_profile = (document.mode == Mode::RGB && !is_gray_profile(source)) || gray_through_profile;
  if (document.mode == Mode::CMYK && (!cmyk_profile_ || cmyk_profile_bytes_ != document.icc_profile)) {
    // CMYK pixels show through the document's own profile: new bytes convert
    // every layer again.
    cmyk_profile_ = color::CmykProfile::for_document(document.icc_profile);
    cmyk_profile_bytes_ = document.icc_profile;
    for (auto& [id, record] : layers_) record->colour.mark_all_dirty();
    mark_composite_all_dirty();
  }
  if (colour_synced_ && !profile_override_changed_ && colour_for_rgb_ == through_profile &&
      source == document_profile_) {
    return;
  }
  colour_synced_ = true;
  profile_override_changed_ = false;
  colour_for_rgb_ = through_profile;
  document_profile_ = source;
  document_space_.reset();
  needs_lattice_ = lattice_tried_ = lattice_ready_ = lattice_in_use_ = false;
  profile_lattice_.reset();
  colour_filter_dirty_ = true;
  display_pipeline_dirty_ = true;
  // Other modes already come out of their conversion as display RGB.
  if (!through_profile || source.empty()) return;
  if (gray_through_profile) {
    document_space_ = gray_profile_space(source);
    return;
  }
  document_space_ = ColorSpace::from_icc(source.data(), source.size());
  if (document_space_) return;
  // A profile that parses but is not a matrix with curves converts through
  // its lattice when the frame asks for it.
  const color::lcms::Profile p = color::lcms::open_profile(source);
  if (p) needs_lattice_ = color::lcms::is_rgb(p.get());
}

bool RasterCompositor::ensure_profile_lattice() {
  if (lattice_tried_) return lattice_ready_;
  lattice_tried_ = true;
  if (needs_lattice_ && !document_profile_.empty() &&
      display_profile_transform(document_profile_.data(), document_profile_.size(), display_space_,
                                65, "", &profile_lattice_)) {
    lattice_ready_ = true;
    colour_filter_dirty_ = true;
  }
  return lattice_ready_;
}

ColorFilterRef RasterCompositor::composite_colour_filter() {
  if (!ensure_profile_lattice()) return nullptr;
  if (colour_filter_dirty_) {
    colour_filter_dirty_ = false;
    colour_filter_.reset();
    if (look_on_) {
      Lut3D chained;
      if (chain_luts(look_, profile_lattice_, &chained)) colour_filter_ = lut_color_filter(chained);
    }
    if (!colour_filter_) colour_filter_ = lut_color_filter(profile_lattice_);
  }
  return colour_filter_;
}

void RasterCompositor::rebuild_display_pipeline() {
  display_transform_.reset();
  display_filter_.reset();
  if (lattice_in_use_) {
    display_filter_ = composite_colour_filter();
    return;
  }
  // The look acts on the document's colours, then one conversion to the display.
  if (look_on_) display_filter_ = lut_color_filter(look_);
  const ColorSpaceRef source = document_space_ ? document_space_ : ColorSpace::srgb();
  if (display_space_ && !source->equals(*display_space_)) {
    display_transform_.reset(cmsCreateTransform(source->profile(), TYPE_BGRA_8, display_space_->profile(), TYPE_BGRA_8,
                                                INTENT_PERCEPTUAL, cmsFLAGS_NOCACHE | cmsFLAGS_COPY_ALPHA));
  }
}

void RasterCompositor::display_row(Argb32* row, std::int32_t count) const {
  if (display_filter_) display_filter_->filter_argb32(row, count);
  cmsHTRANSFORM transform = display_transform_.get();
  if (!transform || count <= 0) return;
  // lcms2 converts straight colour only: its premultiplied formats lose the
  // colour of translucent pixels. Opaque and empty pixels pass as they are.
  for (std::int32_t i = 0; i < count; ++i) {
    const Argb32 p = row[i];
    const std::uint32_t a = argb_alpha(p);
    if (a == 0 || a == 255) continue;
    const float k = 255.0f / static_cast<float>(a);
    auto straight = [k](std::uint32_t c) {
      return std::min<std::uint32_t>(static_cast<std::uint32_t>(static_cast<float>(c) * k + 0.5f), 255u);
    };
    row[i] = make_argb(a, straight(argb_red(p)), straight(argb_green(p)), straight(argb_blue(p)));
  }
  cmsDoTransform(transform, row, row, static_cast<cmsUInt32Number>(count));
  for (std::int32_t i = 0; i < count; ++i) {
    const Argb32 p = row[i];
    const std::uint32_t a = argb_alpha(p);
    if (a == 255) continue;
    row[i] = make_argb(a, div255(argb_red(p) * a), div255(argb_green(p) * a), div255(argb_blue(p) * a));
  }
}

bool prepare_export_colour(const DivuzDocument& document, const std::uint8_t* override_icc,
                           std::size_t override_length, const Lut3D* look,
                           ColorFilterRef* conversion_filter, ColorSpaceRef* source_space,
                           std::string* error) {
  if (conversion_filter) conversion_filter->reset();
  if (source_space) source_space->reset();
  if (document.mode != Mode::RGB) return false;
  RasterCompositor temp;
  const ColorSpaceRef srgb = ColorSpace::srgb();
  temp.set_display_space(srgb);
  temp.set_display_profile(override_icc, override_length);
  temp.set_look(look);
  temp.sync_color_transform(document);
  if (temp.ensure_profile_lattice()) {
    if (ColorFilterRef f = temp.composite_colour_filter()) {
      if (conversion_filter) *conversion_filter = f;
      return true;
    }
  }
  ColorSpaceRef space;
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
  return space && !space->equals(*srgb);
}

bool profile_transform_ok(const DivuzDocument& document, const std::uint8_t* override_icc,
                          std::size_t override_length, const Lut3D* look) {
  return prepare_export_colour(document, override_icc, override_length, look, nullptr, nullptr);
}

namespace {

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
  if (space && !space->equals(*srgb)) {
    const cmsUInt32Number format = sizeof(T) == 1 ? TYPE_RGBA_8 : TYPE_RGBA_16;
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
          const float v = px[i] > 0.0f ? (px[i] < 1.0f ? px[i] : 1.0f) : 0.0f;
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
