// lcms2-backed RGB colour spaces.

#include "raster-engine/compositor/color_space.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace photodoc {

// Evaluates the curve on |x| and restores the sign, so negative inputs mirror the positive side:
// the power segment applies from d upwards, the line c·x + f below it.
double TransferFunction::eval(double x) const {
  const double sign = x < 0 ? -1.0 : 1.0;
  x = std::fabs(x);
  const double y = x >= d ? std::pow(a * x + b, g) + e : c * x + f;
  return sign * y;
}

bool TransferFunction::invertible() const {
  // Written as negated comparisons so that NaN fails too.
  if (!(g > 0) || !(a > 0)) return false;
  // A toe that is flat or falls has no inverse. The type 2 curve with a = 1 and b = −0.1 is
  // refused here, as it has d = 0.1 and c = 0.
  if (d > 0 && !(c > 0)) return false;
  return std::isfinite(g) && std::isfinite(a) && std::isfinite(b) && std::isfinite(c) &&
         std::isfinite(d) && std::isfinite(e) && std::isfinite(f);
}

// Call only when invertible() holds, since it divides by a, g and, in the toe, c.
double TransferFunction::eval_inverse(double y) const {
  const double sign = y < 0 ? -1.0 : 1.0;
  y = std::fabs(y);
  // The knee is the line's value at d and decides which segment y came from. For the sRGB curve, d
  // = 0.04045 and c = 1/12.92 put it near 0.00313, so y = 0.002 takes the line and gives 0.02584.
  // Without a toe, minus infinity sends every y to the power branch.
  const double knee = d > 0 ? c * d + f : -INFINITY;
  double x = 0;
  if (d > 0 && y < knee) {
    x = (y - f) / c;
  } else {
    // The max keeps pow from getting a negative base, which would give NaN for a fractional
    // exponent.
    x = (std::pow(std::max(y - e, 0.0), 1.0 / g) - b) / a;
  }
  return sign * x;
}

namespace {

// Rewrites lcms parametric types 1 to 5 in the one seven-parameter form, in the order g, a, b, c,
// d, e, f; other types give nullopt.
std::optional<TransferFunction> parametric_of(const cmsToneCurve* curve) {
  if (!curve) return std::nullopt;
  const int type = cmsGetToneCurveParametricType(curve);
  const double* p = cmsGetToneCurveParams(curve);
  if (!p) return std::nullopt;
  TransferFunction tf;
  switch (type) {
    case 1:
      tf.g = p[0];
      break;
    case 2:  // (a·x + b)^g, 0 below -b/a
      tf = {p[0], p[1], p[2], 0, p[1] != 0 ? -p[2] / p[1] : 0, 0, 0};
      break;
    case 3:  // (a·x + b)^g + c, c below -b/a
      // The offset p[3] goes into both e and f, as it applies on either side of the break.
      tf = {p[0], p[1], p[2], 0, p[1] != 0 ? -p[2] / p[1] : 0, p[3], p[3]};
      break;
    case 4:
      tf = {p[0], p[1], p[2], p[3], p[4], 0, 0};
      break;
    case 5:
      tf = {p[0], p[1], p[2], p[3], p[4], p[5], p[6]};
      break;
    default:
      return std::nullopt;
  }
  return tf;
}

bool same_parameters(const TransferFunction& x, const TransferFunction& y) {
  return x.g == y.g && x.a == y.a && x.b == y.b && x.c == y.c && x.d == y.d && x.e == y.e &&
         x.f == y.f;
}

}  // namespace

// Takes ownership of the profile and caches its colorants, one per matrix column with X, Y, Z down
// the rows. The pointers from cmsReadTag belong to the profile and are not freed here.
ColorSpace::ColorSpace(color::lcms::Profile profile) : profile_(std::move(profile)) {
  cmsHPROFILE p = profile_.get();
  const cmsTagSignature colorants[3] = {cmsSigRedColorantTag, cmsSigGreenColorantTag,
                                     cmsSigBlueColorantTag};
  for (int col = 0; col < 3; ++col) {
    const auto* xyz = static_cast<const cmsCIEXYZ*>(cmsReadTag(p, colorants[col]));
    if (!xyz) continue;
    matrix_[0][col] = xyz->X;
    matrix_[1][col] = xyz->Y;
    matrix_[2][col] = xyz->Z;
  }
  const auto* r = static_cast<const cmsToneCurve*>(cmsReadTag(p, cmsSigRedTRCTag));
  const auto* g = static_cast<const cmsToneCurve*>(cmsReadTag(p, cmsSigGreenTRCTag));
  const auto* b = static_cast<const cmsToneCurve*>(cmsReadTag(p, cmsSigBlueTRCTag));
  auto tr = parametric_of(r);
  auto tg = parametric_of(g);
  auto tb = parametric_of(b);
  // One transfer function can stand for the space only if all three channels have exactly the same
  // parameters.
  if (tr && tg && tb && same_parameters(*tr, *tg) && same_parameters(*tr, *tb)) transfer_ = tr;
}

ColorSpaceRef ColorSpace::srgb() {
  static const ColorSpaceRef space(new ColorSpace(color::lcms::make_srgb_profile()));
  return space;
}

ColorSpaceRef ColorSpace::from_icc(const void* bytes, std::size_t length) {
  // An ICC profile needs at least its 128-byte header and 4-byte tag count, and the length must
  // fit the 32-bit argument below.
  if (!bytes || length < 132 || length > 0xFFFFFFFFu) return nullptr;
  color::lcms::Profile p(cmsOpenProfileFromMem(bytes, static_cast<cmsUInt32Number>(length)));
  if (!p) return nullptr;
  // The RGB test is needed as well, because cmsIsMatrixShaper also accepts grey profiles.
  if (cmsGetColorSpace(p.get()) != cmsSigRgbData || !cmsIsMatrixShaper(p.get())) return nullptr;
  return ColorSpaceRef(new ColorSpace(std::move(p)));
}

// Builds a new profile with the same colorants and a gamma of 1.0 on each channel; returns null if
// a colorant or curve can't be written.
ColorSpaceRef ColorSpace::make_linear() const {
  color::lcms::Profile owned(cmsCreateProfilePlaceholder(nullptr));
  cmsHPROFILE p = owned.get();
  if (!p) return nullptr;
  cmsSetProfileVersion(p, 4.3);
  cmsSetDeviceClass(p, cmsSigDisplayClass);
  cmsSetColorSpace(p, cmsSigRgbData);
  cmsSetPCS(p, cmsSigXYZData);
  cmsWriteTag(p, cmsSigMediaWhitePointTag, cmsD50_XYZ());
  const cmsTagSignature colorants[3] = {cmsSigRedColorantTag, cmsSigGreenColorantTag,
                                     cmsSigBlueColorantTag};
  bool ok = true;
  for (int col = 0; col < 3; ++col) {
    cmsCIEXYZ xyz{matrix_[0][col], matrix_[1][col], matrix_[2][col]};
    ok = ok && cmsWriteTag(p, colorants[col], &xyz);
  }
  cmsToneCurve* linear = cmsBuildGamma(nullptr, 1.0);
  ok = ok && linear && cmsWriteTag(p, cmsSigRedTRCTag, linear) &&
       cmsWriteTag(p, cmsSigGreenTRCTag, linear) && cmsWriteTag(p, cmsSigBlueTRCTag, linear);
  // cmsWriteTag stores its own copy, so the curve is freed here whether or not the writes
  // succeeded.
  if (linear) cmsFreeToneCurve(linear);
  if (!ok) return nullptr;
  // The constructor reads the tags back from the profile, so they must be written before this
  // point.
  return ColorSpaceRef(new ColorSpace(std::move(owned)));
}

// Compares by behaviour, within tolerances: colorants first, then each curve at 65 evenly spaced
// points. A sampled curve can therefore equal a parametric one.
bool ColorSpace::equals(const ColorSpace& other) const {
  if (this == &other) return true;
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      if (std::fabs(matrix_[r][c] - other.matrix_[r][c]) > 1e-6) return false;
    }
  }
  const cmsTagSignature trcs[3] = {cmsSigRedTRCTag, cmsSigGreenTRCTag, cmsSigBlueTRCTag};
  for (cmsTagSignature sig : trcs) {
    const auto* a = static_cast<const cmsToneCurve*>(cmsReadTag(profile_.get(), sig));
    const auto* b = static_cast<const cmsToneCurve*>(cmsReadTag(other.profile_.get(), sig));
    if (!a || !b) return a == b;
    for (int i = 0; i <= 64; ++i) {
      const float x = static_cast<float>(i) / 64.0f;
      if (std::fabs(cmsEvalToneCurveFloat(a, x) - cmsEvalToneCurveFloat(b, x)) > 1e-5f) {
        return false;
      }
    }
  }
  return true;
}

bool same_color_space(const ColorSpaceRef& a, const ColorSpaceRef& b) {
  // Two nulls count as the same space; a null and a real space do not.
  if (!a || !b) return a == b;
  return a->equals(*b);
}

}  // namespace photodoc
