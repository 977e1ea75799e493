#pragma once

// A colour space for conversions: an ICC profile opened with Little CMS,
// with its model and the bytes that are embedded in written files.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace quickaction {

enum class ColorModel { gray, rgb, cmyk, other };

class ColorSpace {
 public:
  ~ColorSpace();
  ColorSpace(const ColorSpace&) = delete;
  ColorSpace& operator=(const ColorSpace&) = delete;

  // Null when the bytes are not a usable ICC profile.
  static std::shared_ptr<const ColorSpace> from_icc(std::span<const std::uint8_t> icc);

  // The named spaces, built from their published primaries, white points and
  // transfer curves; created once per process.
  static std::shared_ptr<const ColorSpace> srgb();
  static std::shared_ptr<const ColorSpace> display_p3();
  static std::shared_ptr<const ColorSpace> adobe_rgb();
  static std::shared_ptr<const ColorSpace> romm_rgb();
  static std::shared_ptr<const ColorSpace> rec2020();
  static std::shared_ptr<const ColorSpace> dci_p3();
  static std::shared_ptr<const ColorSpace> linear_srgb();
  static std::shared_ptr<const ColorSpace> gray_gamma22();

  // What RGB pixels without a profile are taken to be: sRGB as Little CMS
  // builds it, unrounded, as lcms's own tools take such files; it embeds as
  // srgb() and counts as the same space.
  static std::shared_ptr<const ColorSpace> assumed_srgb();

  // CMYK pixels that came without a profile: converted by the plain ink
  // formula instead of through a profile.
  static std::shared_ptr<const ColorSpace> uncalibrated_cmyk();

  ColorModel model() const { return model_; }
  // The profile's description ("sRGB IEC61966-2.1"); may be empty.
  const std::string& description() const { return description_; }
  // The profile to embed; empty for the uncalibrated CMYK space.
  const std::vector<std::uint8_t>& icc() const { return icc_; }
  // Little CMS's handle (cmsHPROFILE); null for the uncalibrated CMYK space.
  void* handle() const { return profile_; }

 private:
  ColorSpace() = default;
  static std::shared_ptr<const ColorSpace> adopt(void* profile, const char* description);
  struct Named {
    std::shared_ptr<const ColorSpace> srgb, assumed_srgb, p3, adobe, romm, rec2020, dci, linear, gray, cmyk;
  };
  static Named make_named();
  static const Named& named();

  void* profile_ = nullptr;
  ColorModel model_ = ColorModel::other;
  std::string description_;
  std::vector<std::uint8_t> icc_;
};

using ColorSpaceRef = std::shared_ptr<const ColorSpace>;

// The space of decoded pixels of `model`: the embedded profile when it is
// usable and of that model, otherwise the model's default (sRGB, Generic Gray
// Gamma 2.2, uncalibrated CMYK).
ColorSpaceRef space_for_pixels(std::span<const std::uint8_t> icc, ColorModel model);

// The colour model an ICC header announces (bytes 16 to 19), for listing
// profiles without parsing them.
ColorModel model_of_signature(std::uint32_t signature);

}  // namespace quickaction
