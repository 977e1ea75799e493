#pragma once

// A picture's numbers taken as being in an RGB output profile and shown on
// sRGB: the checks made of a chosen output profile and the 8-bit in-place
// conversion a preview runs through it. Little CMS stays behind this file.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace photodoc::color {

// True for ICC bytes Little CMS reads as an RGB profile.
bool is_rgb_profile(std::span<const std::uint8_t> icc);
// An RGB profile that links to sRGB in float RGB through its device-to-PCS
// side (which Little CMS evaluates exactly for lookup-table profiles too).
bool rgb_profile_links_to_srgb(std::span<const std::uint8_t> icc);
// The bytes themselves for an RGB profile, else Little CMS's sRGB profile.
std::vector<std::uint8_t> rgb_profile_or_srgb(const std::vector<std::uint8_t>& icc);

// 8-bit straight RGBA rows whose numbers are in an RGB profile, converted in
// place to sRGB; the alpha bytes are left as they are. One conversion may
// run on many threads at once.
class RgbaToSrgb {
 public:
  RgbaToSrgb() = default;
  // Empty, converting nothing, for bytes that are no RGB profile or that
  // Little CMS cannot link to sRGB.
  explicit RgbaToSrgb(std::span<const std::uint8_t> icc);
  explicit operator bool() const { return transform_ != nullptr; }
  void convert(std::uint8_t* rgba, std::uint32_t pixels) const;

 private:
  std::shared_ptr<void> transform_;
};

}  // namespace photodoc::color
