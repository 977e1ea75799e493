/*
 * Opens ICC bytes with Little CMS to test whether they are a usable RGB profile, and converts RGBA
 * pixels from such a profile to sRGB. The profiles opened here live only for one call; the
 * converter keeps just the finished transform.
 */
#include "raster-colour/rgb_profile_view.h"

#include <lcms2.h>

#include "raster-colour/lcms_objects.h"

namespace photodoc::color {

bool is_rgb_profile(std::span<const std::uint8_t> icc) {
  const lcms::Profile profile = lcms::open_profile(icc);
  return profile && lcms::is_rgb(profile.get());
}

bool rgb_profile_links_to_srgb(std::span<const std::uint8_t> icc) {
  const lcms::Profile profile = lcms::open_profile(icc);
  if (!profile || !lcms::is_rgb(profile.get())) return false;
  const lcms::Profile srgb = lcms::make_srgb_profile();
  // The transform is built only to see whether it can be, and is dropped at once.
  return srgb && lcms::make_transform(profile.get(), TYPE_RGB_FLT, srgb.get(), TYPE_RGB_FLT);
}

std::vector<std::uint8_t> rgb_profile_or_srgb(const std::vector<std::uint8_t>& icc) {
  if (!icc.empty() && is_rgb_profile(icc)) return icc;
  return lcms::srgb_profile_bytes();
}

RgbaToSrgb::RgbaToSrgb(std::span<const std::uint8_t> icc) {
  const lcms::Profile profile = lcms::open_profile(icc);
  const lcms::Profile display = lcms::make_srgb_profile();
  if (!profile || !display || !lcms::is_rgb(profile.get())) return;
  // Straight RGBA in and out: Little CMS leaves the extra channel alone.
  lcms::Transform transform = lcms::make_transform(profile.get(), TYPE_RGBA_8, display.get(), TYPE_RGBA_8);
  // Copies of this object share the one transform, which is freed with the last of them.
  if (transform) transform_ = std::shared_ptr<void>(transform.release(), lcms::TransformDeleter{});
}

void RgbaToSrgb::convert(std::uint8_t* rgba, std::uint32_t pixels) const {
  // Source and destination are the same buffer, which works because both formats take four bytes
  // per pixel.
  if (transform_) lcms::run(transform_.get(), rgba, rgba, pixels);
}

}  // namespace photodoc::color
