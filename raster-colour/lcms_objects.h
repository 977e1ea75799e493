#pragma once

// Owning handles and the few profiles the colour engine builds with Little
// CMS. Transforms made here carry no pixel cache, so one transform may run on
// many threads at once.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace photodoc::color::lcms {

struct ProfileCloser {
  void operator()(void* profile) const;
};
struct TransformDeleter {
  void operator()(void* transform) const;
};
using Profile = std::unique_ptr<void, ProfileCloser>;
using Transform = std::unique_ptr<void, TransformDeleter>;

// Parses ICC bytes; null when Little CMS refuses them.
Profile open_profile(std::span<const std::uint8_t> icc);
Profile make_srgb_profile();
// sRGB primaries adapted to D50 with linear curves: linear-light sRGB.
Profile make_linear_srgb_profile();

// The profile serialised as ICC bytes; empty when it cannot be.
std::vector<std::uint8_t> profile_bytes(void* profile);
// Little CMS's sRGB profile as ICC bytes, made once.
const std::vector<std::uint8_t>& srgb_profile_bytes();

// True when the profile's data colour space is CMYK or RGB.
bool is_cmyk(void* profile);
bool is_rgb(void* profile);
// The profile's English description ("desc" tag), trailing blanks dropped;
// empty when it has none.
std::string description(void* profile);

// True when the profile carries an A2B0 or A2B1 table.
bool has_device_to_pcs_table(void* profile);

// A transform between two profiles in the given Little CMS pixel formats,
// through the device-to-PCS table the profile prefers (A2B0, else A2B1);
// null when Little CMS cannot link them.
Transform make_transform(void* source, std::uint32_t source_format, void* destination,
                         std::uint32_t destination_format);
// The same through the given ICC rendering intent (0 perceptual, 1 relative
// colorimetric, 2 saturation, 3 absolute colorimetric).
Transform make_transform(void* source, std::uint32_t source_format, void* destination,
                         std::uint32_t destination_format, std::uint32_t icc_intent);
void run(void* transform, const void* in, void* out, std::uint32_t pixels);

}  // namespace photodoc::color::lcms
