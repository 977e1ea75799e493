#include "raster-engine/compositor/colour_sync.h"

#include <lcms2.h>

#include <algorithm>
#include <bit>

#include "raster-colour/cmyk_profile.h"
#include "raster-engine/compositor/look_tables.h"

namespace photodoc {

static_assert(std::endian::native == std::endian::little,
              "ARGB32 words are read by lcms2 as B, G, R, A bytes");

bool ColourSync::set_display_profile(const std::uint8_t* bytes, std::size_t length) {
  std::vector<std::uint8_t> next;
  if (bytes && length) next.assign(bytes, bytes + length);
  if (next == profile_override_) return false;
  profile_override_ = std::move(next);
  stale_ = true;
  return true;
}

bool ColourSync::set_display_space(ColorSpaceRef space) {
  if (same_color_space(space, display_space_)) return false;
  display_space_ = std::move(space);
  stale_ = true;
  composite_filter_.reset();
  stage_.reset();
  return true;
}

bool ColourSync::set_look(const Lut3D* look) {
  const bool valid = look && lut_is_usable(*look);
  if (valid && look_ && look->size == look_->size && look->domain_min[0] == look_->domain_min[0] &&
      look->domain_max[0] == look_->domain_max[0] && look->data == look_->data) {
    return false;
  }
  if (!valid && !look_) return false;
  if (valid) {
    look_ = *look;
  } else {
    look_.reset();
  }
  composite_filter_.reset();
  stage_.reset();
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

bool ColourSync::sync(Mode mode, const std::vector<std::uint8_t>& icc_profile) {
  const std::vector<std::uint8_t>& source = profile_override_.empty() ? icc_profile : profile_override_;
  // Gray documents with a Gray profile show through it like RGB ones
  // through theirs.
  const bool gray_through_profile = mode == Mode::Grayscale && is_gray_profile(source);
  const bool through_profile = (mode == Mode::RGB && !is_gray_profile(source)) || gray_through_profile;
  bool cmyk_changed = false;
  if (mode == Mode::CMYK && (!cmyk_profile_ || cmyk_profile_bytes_ != icc_profile)) {
    // CMYK pixels show through the document's own profile, whatever stands in.
    cmyk_profile_ = color::CmykProfile::for_document(icc_profile);
    cmyk_profile_bytes_ = icc_profile;
    cmyk_changed = true;
  }
  if (!stale_ && through_profile_ == through_profile && source == document_profile_) return cmyk_changed;
  stale_ = false;
  through_profile_ = through_profile;
  document_profile_ = source;
  document_space_.reset();
  lattice_ = Lattice::kNone;
  profile_lattice_.reset();
  composite_filter_.reset();
  stage_.reset();
  // Other modes already come out of their conversion as display RGB.
  if (!through_profile || source.empty()) return cmyk_changed;
  if (gray_through_profile) {
    document_space_ = gray_profile_space(source);
    return cmyk_changed;
  }
  document_space_ = ColorSpace::from_icc(source.data(), source.size());
  if (document_space_) return cmyk_changed;
  // A profile that parses but is not a matrix with curves converts through
  // its lattice when the frame asks for it.
  const color::lcms::Profile p = color::lcms::open_profile(source);
  if (p && color::lcms::is_rgb(p.get())) lattice_ = Lattice::kWanted;
  return cmyk_changed;
}

bool ColourSync::ensure_profile_lattice() {
  if (lattice_ == Lattice::kWanted) {
    const bool made = !document_profile_.empty() &&
                      display_profile_transform(document_profile_.data(), document_profile_.size(), display_space_,
                                                65, "", &profile_lattice_);
    lattice_ = made ? Lattice::kReady : Lattice::kFailed;
    if (made) composite_filter_.reset();
  }
  return lattice_ == Lattice::kReady;
}

ColorFilterRef ColourSync::composite_colour_filter() {
  if (!ensure_profile_lattice()) return nullptr;
  if (!composite_filter_) {
    ColorFilterRef filter;
    if (look_) {
      Lut3D chained;
      if (chain_luts(*look_, profile_lattice_, &chained)) filter = lut_color_filter(chained);
    }
    if (!filter) filter = lut_color_filter(profile_lattice_);
    composite_filter_ = std::move(filter);
  }
  return *composite_filter_;
}

bool ColourSync::refresh_display_stage(bool use_lattice) {
  if (stage_ && stage_->lattice == use_lattice) return false;
  // A whole new stage: clang does not see the nested type, with its member
  // initialisers, as default-constructible for optional::emplace().
  stage_ = DisplayStage{};
  stage_->lattice = use_lattice;
  if (use_lattice) {
    stage_->filter = composite_colour_filter();
    return true;
  }
  // The look acts on the document's colours, then one conversion to the display.
  if (look_) stage_->filter = lut_color_filter(*look_);
  const ColorSpaceRef source = document_space_ ? document_space_ : ColorSpace::srgb();
  if (display_space_ && !source->equals(*display_space_)) {
    stage_->transform.reset(cmsCreateTransform(source->profile(), TYPE_BGRA_8, display_space_->profile(), TYPE_BGRA_8,
                                               INTENT_PERCEPTUAL, cmsFLAGS_NOCACHE | cmsFLAGS_COPY_ALPHA));
  }
  return true;
}

void ColourSync::display_row(Argb32* row, std::int32_t count) const {
  if (!stage_) return;
  if (stage_->filter) stage_->filter->filter_argb32(row, count);
  cmsHTRANSFORM transform = stage_->transform.get();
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

}  // namespace photodoc
