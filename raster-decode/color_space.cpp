/*
 * Builds the shared, read-only colour space descriptions that decoded images point to. lcms2
 * profiles live only briefly here: each is serialised to ICC bytes, and the space keeps just
 * those. The three fixed spaces are built on first use in function-local statics, while the other
 * builders make a new object on each call.
 */
#include "raster-decode/color_space.h"

#include <lcms2.h>

#include "platform/byte_order.h"
#include "raster-colour/lcms_objects.h"

namespace photodoc {

namespace {

// lcms2 is asked twice: a null buffer yields the size, then the second call fills the bytes. A
// null profile or a failure in either call gives an empty vector.
std::vector<std::uint8_t> profile_bytes(const color::lcms::Profile& profile) {
  std::vector<std::uint8_t> bytes;
  cmsUInt32Number size = 0;
  if (profile && cmsSaveProfileToMem(profile.get(), nullptr, &size) && size > 0) {
    bytes.resize(size);
    if (!cmsSaveProfileToMem(profile.get(), bytes.data(), &size)) bytes.clear();
  }
  return bytes;
}

ImageColorSpaceRef make_space(ColorModel model, std::vector<std::uint8_t> icc) {
  auto space = std::make_shared<ImageColorSpace>();
  space->model = model;
  space->icc = std::move(icc);
  return space;
}

}  // namespace

int ImageColorSpace::base_components() const {
  switch (base_model) {
    case ColorModel::Monochrome: return 1;
    case ColorModel::CMYK: return 4;
    default: return 3;
  }
}

const ImageColorSpaceRef& srgb_color_space() {
  static const ImageColorSpaceRef space = make_space(ColorModel::RGB, profile_bytes(color::lcms::make_srgb_profile()));
  return space;
}

const ImageColorSpaceRef& gray_gamma22_color_space() {
  static const ImageColorSpaceRef space = [] {
    cmsToneCurve* curve = cmsBuildGamma(nullptr, 2.2);
    const color::lcms::Profile profile(curve ? cmsCreateGrayProfile(cmsD50_xyY(), curve) : nullptr);
    if (curve) cmsFreeToneCurve(curve);
    return make_space(ColorModel::Monochrome, profile_bytes(profile));
  }();
  return space;
}

const ImageColorSpaceRef& extended_linear_srgb_color_space() {
  static const ImageColorSpaceRef space = [] {
    static constexpr double kSrgb[8] = {0.64, 0.33, 0.30, 0.60, 0.15, 0.06, 0.3127, 0.3290};
    ImageColorSpaceRef linear = rgb_color_space_from_primaries(kSrgb, 1.0);
    // The shared object is const, so the flag goes on a copy. If the build failed, the copy starts
    // from a default RGB space without ICC bytes.
    auto s = std::make_shared<ImageColorSpace>(linear ? *linear : ImageColorSpace{});
    s->extended_range = true;
    return ImageColorSpaceRef(s);
  }();
  return space;
}

ImageColorSpaceRef color_space_from_icc(std::span<const std::uint8_t> icc) {
  // The header is 128 bytes; the data colour space sits at offset 16.
  if (icc.size() < 132 || icc[36] != 'a' || icc[37] != 'c' || icc[38] != 's' || icc[39] != 'p') return nullptr;
  const std::uint32_t sig = platform::load_be32(icc.data() + 16);
  ColorModel model;
  switch (sig) {
    case 0x47524159: model = ColorModel::Monochrome; break;  // 'GRAY'
    case 0x52474220: model = ColorModel::RGB; break;         // 'RGB '
    case 0x434D594B: model = ColorModel::CMYK; break;        // 'CMYK'
    default: return nullptr;
  }
  return make_space(model, std::vector<std::uint8_t>(icc.begin(), icc.end()));
}

ImageColorSpaceRef rgb_color_space_from_primaries(const double xy[8], double gamma) {
  const cmsCIExyY white{xy[6], xy[7], 1.0};
  const cmsCIExyYTRIPLE primaries{{xy[0], xy[1], 1.0}, {xy[2], xy[3], 1.0}, {xy[4], xy[5], 1.0}};
  // In the order g, a, b, c, d: (a*x + b)^g from d upwards, c*x below. Both give about 0.00313 at
  // x = 0.04045, so the curve has no step.
  static constexpr cmsFloat64Number kSrgbCurve[5] = {2.4, 1.0 / 1.055, 0.055 / 1.055, 1.0 / 12.92, 0.04045};
  cmsToneCurve* curve = gamma > 0 ? cmsBuildGamma(nullptr, gamma) : cmsBuildParametricToneCurve(nullptr, 4, kSrgbCurve);
  if (!curve) return nullptr;
  cmsToneCurve* curves[3] = {curve, curve, curve};
  std::vector<std::uint8_t> icc = profile_bytes(color::lcms::Profile(cmsCreateRGBProfile(&white, &primaries, curves)));
  // All three channels share one curve, so it is freed once, and before the empty check so that
  // both outcomes release it.
  cmsFreeToneCurve(curve);
  if (icc.empty()) return nullptr;
  return make_space(ColorModel::RGB, std::move(icc));
}

ImageColorSpaceRef indexed_color_space(std::span<const std::uint8_t> rgb_table, int count) {
  auto space = std::make_shared<ImageColorSpace>();
  space->model = ColorModel::Indexed;
  space->base_model = ColorModel::RGB;
  space->table_count = count;
  // The palette is copied, so the space does not depend on the caller's buffer; 256 entries take
  // 768 bytes.
  space->table.assign(rgb_table.begin(), rgb_table.begin() + static_cast<std::ptrdiff_t>(count) * 3);
  return space;
}

}  // namespace photodoc
