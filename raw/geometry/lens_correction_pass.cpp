// Lens correction: distortion, transverse chromatic aberration and
// vignetting in one pass. Distortion and TCA radii are measured as lensfun
// data are calibrated: 1 at half the shorter side of the calibration frame,
// whose diagonal is this picture's scaled by the crop factors (half a side
// counted between the centres of its end pixels, as lensfun counts it);
// vignetting radii are 1 at the half-diagonal.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "raw/image/child_sampler.h"
#include "raw/image/hesk_image.h"
#include "raw/image/pixel_math.h"
#include "raw/geometry/lens_program.h"

namespace korvi::raw {

namespace {

// The model's radial scale at radius u.
inline float distortion_scale(int model, const float k[3], float u) {
  // At the centre the offset being scaled is practically zero, so the factor has no effect there.
  if (u <= 0.000001f) return 1.0f;
  // Model 0 and the last form leave radius 1 in place, as their terms sum to 1 there; model 1
  // instead leaves the centre's scale at 1. With model 0 and k[0] = 0.02 the scale runs from 0.98
  // near the centre to 1 at u = 1. A model number other than 0 or 1 takes the last form.
  if (model == 0) return 1.0f - k[0] + k[0] * u * u;
  if (model == 1) return 1.0f + k[0] * u * u + k[1] * u * u * u * u;
  return k[0] * u * u * u + k[1] * u * u + k[2] * u + (1.0f - k[0] - k[1] - k[2]);
}

// What one draw needs, unpacked once so that the rows need not do it again. The uniforms are
// copied as raw floats, so the shader's array must follow the layout of LensProgramUniforms. The
// sampler keeps a plain pointer to the child image, which must outlive this object.
struct LensDraw {
  LensProgramUniforms u;
  ChildSampler src;
  explicit LensDraw(const HeskShader& shader) : src(shader.child(0)) {
    std::memcpy(&u, shader.uniforms(), sizeof u);
  }
};

std::shared_ptr<const void> lens_prepare(const HeskShader& shader) { return std::make_shared<LensDraw>(shader); }

// The corrected colour at output point (px, py).
inline void lens_pixel(const LensProgramUniforms& u, const ChildSampler& src, float px, float py, std::uint16_t o[4]) {
  const LensSourcePoints s = lens_source_points(u, px, py);
  float r[4], g[4], b[4];
  // Green is the reference channel: it is read in every case and also supplies alpha. Without a
  // TCA amount the three source points coincide, so this one read serves all the channels.
  src.sample(s.green[0], s.green[1], g);
  if (u.uTcaAmt > 0.0f) {
    src.sample(s.red[0], s.red[1], r);
    src.sample(s.blue[0], s.blue[1], b);
  } else {
    std::memcpy(r, g, sizeof r);
    std::memcpy(b, g, sizeof b);
  }
  // The vignetting gain multiplies colour only; alpha passes through as read.
  o[0] = float_to_half(r[0] * s.gain);
  o[1] = float_to_half(g[1] * s.gain);
  o[2] = float_to_half(b[2] * s.gain);
  o[3] = float_to_half(g[3]);
}

// `out` is the start of row y, not of x0, so x indexes it directly. `prepared` must come from
// lens_prepare.
void lens_kernel(const void* prepared, int y, int x0, int x1, std::uint16_t* out) {
  const LensDraw& d = *static_cast<const LensDraw*>(prepared);
  const float py = float(y) + 0.5f;
  for (int x = x0; x < x1; ++x) lens_pixel(d.u, d.src, float(x) + 0.5f, py, out + std::size_t(x) * 4);
}

// Offsets and counts are in floats, not bytes: uK follows six floats, so its slot has offset 6 and
// count 3. The slot's name is the field's own spelling, which HeskApplyLensCorrection looks up.
#define LENS_SLOT(field) HeskUniformSlot{#field, int(offsetof(LensProgramUniforms, field) / sizeof(float)), \
                                         int(sizeof(LensProgramUniforms::field) / sizeof(float))}

}  // namespace

// Maps backwards, from an output point to where each channel is read, so distortion, TCA and the
// fill zoom cost a single resampling. Both the full pass and the single-pixel read go through
// here.
LensSourcePoints lens_source_points(const LensProgramUniforms& u, float px, float py) {
  // Dividing by the fill factor shortens the offset from the centre, which zooms in.
  const float dx = (px - u.uCenter[0]) / u.uFill, dy = (py - u.uCenter[1]) / u.uFill;
  const float len = std::sqrt(dx * dx + dy * dy);
  const float uv = len * u.uInvHalf * u.uRScale;
  const float ud = len * u.uDistInvUnit;
  float s = 1.0f;
  // The amount blends between no change and the model's scale: a scale of 0.98 at amount 0.5 gives
  // 0.99. The added 0.5 rounds the float model number to its integer.
  if (u.uDistAmt > 0.0f) s = 1.0f + (distortion_scale(int(u.uModel + 0.5f), u.uK, ud) - 1.0f) * u.uDistAmt;
  LensSourcePoints p;
  p.green[0] = u.uCenter[0] + dx * s;
  p.green[1] = u.uCenter[1] + dy * s;
  float fr = 1.0f, fb = 1.0f;
  if (u.uTcaAmt > 0.0f) {
    // The polynomial gives a magnification relative to green, and the amount scales its distance
    // from 1. With a constant term of 1.0005, no other terms and full amount, a green offset of
    // 2000 pixels puts red at 2001.
    fr = 1.0f + (u.uTcaR[2] * ud * ud + u.uTcaR[1] * ud + u.uTcaR[0] - 1.0f) * u.uTcaAmt;
    fb = 1.0f + (u.uTcaB[2] * ud * ud + u.uTcaB[1] * ud + u.uTcaB[0] - 1.0f) * u.uTcaAmt;
  }
  p.red[0] = u.uCenter[0] + dx * s * fr;
  p.red[1] = u.uCenter[1] + dy * s * fr;
  p.blue[0] = u.uCenter[0] + dx * s * fb;
  p.blue[1] = u.uCenter[1] + dy * s * fb;
  p.gain = 1.0f;
  if (u.uVigAmt > 0.0f) {
    // Vignetting is evaluated at the radius after distortion, because the falloff belongs to the
    // place in the source that is read.
    const float r = uv * s, r2 = r * r;
    const float v = 1.0f + u.uVig[0] * r2 + u.uVig[1] * r2 * r2 + u.uVig[2] * r2 * r2 * r2;
    // v is the brightness left at that radius and the gain its inverse: 0.8 gives 1.25, or 1.125
    // at half amount. Where the polynomial falls to 0.001 or below, the gain stays 1 instead of
    // exploding or turning negative.
    if (v > 0.001f) p.gain = 1.0f + (1.0f / v - 1.0f) * u.uVigAmt;
  }
  return p;
}

bool lens_program_uniforms(const HeskLensCorrection& c, int width, int height, LensProgramUniforms* out) {
  // With all three coefficients at zero each distortion model gives a scale of 1, so there is
  // nothing to correct.
  const bool any_k = c.k1 != 0.0f || c.k2 != 0.0f || c.k3 != 0.0f;
  const bool distortion = c.hasDistortion && c.distScale > 0.0005f && any_k;
  const bool tca = c.hasTCA && c.tcaScale > 0.0005f;
  const bool vignetting = c.hasVignetting && c.vigScale > 0.0005f && (c.v1 != 0.0f || c.v2 != 0.0f || c.v3 != 0.0f);
  // `out` is left unwritten on this path. A side of one pixel must stop here, because the unit
  // below divides by the shorter side less one.
  if (!(distortion || tca || vignetting) || width < 2 || height < 2) return false;
  LensProgramUniforms& u = *out;
  u = LensProgramUniforms{};
  u.uCenter[0] = float(width) / 2.0f;
  u.uCenter[1] = float(height) / 2.0f;
  const float half = std::sqrt(u.uCenter[0] * u.uCenter[0] + u.uCenter[1] * u.uCenter[1]);
  u.uInvHalf = 1.0f / std::max(half, 1.0f);
  u.uRScale = c.radiusScale > 0.01f ? c.radiusScale : 1.0f;
  const float calibration = c.aspectRatio >= 1.0f ? c.aspectRatio : 1.5f;
  const float shorter = float(std::min(width, height)), longer = float(std::max(width, height));
  const float picture = longer / shorter;
  // Goes from this picture's half shorter side to its diagonal, and from there to the calibration
  // frame's half shorter side. For 6000 x 4000 with a calibration aspect of 1.5 and radius scale 1
  // the aspect terms cancel, leaving 1/1999.5.
  u.uDistInvUnit = u.uRScale * std::sqrt(calibration * calibration + 1.0f) /
                   (std::sqrt(picture * picture + 1.0f) * (shorter - 1.0f) / 2.0f);
  u.uK[0] = c.k1;
  u.uK[1] = c.k2;
  u.uK[2] = c.k3;
  u.uModel = float(c.distModel);
  u.uDistAmt = c.hasDistortion ? c.distScale : 0.0f;
  u.uTcaR[0] = c.tcaRv;
  u.uTcaR[1] = c.tcaRc;
  u.uTcaR[2] = c.tcaRb;
  u.uTcaB[0] = c.tcaBv;
  u.uTcaB[1] = c.tcaBc;
  u.uTcaB[2] = c.tcaBb;
  u.uTcaAmt = c.hasTCA ? c.tcaScale : 0.0f;
  u.uVig[0] = c.v1;
  u.uVig[1] = c.v2;
  u.uVig[2] = c.v3;
  u.uVigAmt = c.hasVignetting ? c.vigScale : 0.0f;
  u.uFill = 1.0f;
  if (distortion) {
    // Zoom in just enough that the corners and edge midpoints stay filled.
    const float probes[8][2] = {{0, 0}, {float(width), 0}, {0, float(height)}, {float(width), float(height)},
                                {float(width) / 2, 0}, {float(width) / 2, float(height)}, {0, float(height) / 2},
                                {float(width), float(height) / 2}};
    // The furthest a probe reads from the centre, as a fraction of the half size; above 1 it would
    // read outside the picture.
    float reach = 0.0f;
    for (const auto& p : probes) {
      const float jx = p[0] - u.uCenter[0], jy = p[1] - u.uCenter[1];
      const float len = std::sqrt(jx * jx + jy * jy);
      if (len < 0.0001f) continue;
      const float ud = len * u.uDistInvUnit;
      // This repeats the distortion blend of lens_source_points at a fill of 1, so the two must
      // change together.
      const float factor =
          ud <= 0.000001f ? 1.0f : 1.0f + (distortion_scale(c.distModel, u.uK, ud) - 1.0f) * c.distScale;
      reach = std::max(reach, std::max(std::fabs(jx * factor) / std::max(u.uCenter[0], 1.0f),
                                       std::fabs(jy * factor) / std::max(u.uCenter[1], 1.0f)));
    }
    // A reach of 1.03 gives a fill of about 1.032, the extra 0.2 percent being a margin. A reach
    // of 1 or less leaves the fill at 1, so the pass does not zoom out.
    if (reach > 1.0f) u.uFill = 1.002f * reach;
  }
  return true;
}

std::shared_ptr<const HeskRuntimeEffect> HeskLensCorrectF16() {
  using korvi::raw::LensProgramUniforms;
  // Built on the first call and shared from then on.
  static const std::shared_ptr<const HeskRuntimeEffect> effect = std::make_shared<const HeskRuntimeEffect>(
      std::vector<HeskUniformSlot>{LENS_SLOT(uCenter), LENS_SLOT(uInvHalf), LENS_SLOT(uRScale), LENS_SLOT(uDistInvUnit),
                                   LENS_SLOT(uFill), LENS_SLOT(uK), LENS_SLOT(uModel), LENS_SLOT(uDistAmt),
                                   LENS_SLOT(uTcaR), LENS_SLOT(uTcaB), LENS_SLOT(uTcaAmt), LENS_SLOT(uVig),
                                   LENS_SLOT(uVigAmt)},
      std::vector<std::string>{"src"}, int(sizeof(LensProgramUniforms) / sizeof(float)), korvi::raw::lens_prepare,
      korvi::raw::lens_kernel);
  return effect;
}

HeskImageRef HeskApplyLensCorrection(const HeskImageRef& image, const HeskLensCorrection& correction) {
  if (!image) return nullptr;
  korvi::raw::LensProgramUniforms u;
  if (!korvi::raw::lens_program_uniforms(correction, image->width(), image->height(), &u)) return image;
  HeskShaderBuilder builder(HeskLensCorrectF16());
  float values[sizeof u / sizeof(float)];
  std::memcpy(values, &u, sizeof u);
  for (const char* name : {"uCenter", "uInvHalf", "uRScale", "uDistInvUnit", "uFill", "uK", "uModel", "uDistAmt",
                           "uTcaR", "uTcaB", "uTcaAmt", "uVig", "uVigAmt"}) {
    // The slot is used without a test, so each name in this list must also be in the effect's
    // slots. A field missing from this list would reach the kernel as 0, the builder's initial
    // value.
    const HeskUniformSlot* slot = builder.effect()->find_uniform(name);
    builder.uniform(name, values + slot->offset, slot->count);
  }
  // The source as the pass reads it: edges clamped, filtered linearly.
  builder.child("src", HeskChildShader{image, HeskTileMode::Clamp, HeskFilter::Linear, {}});
  const HeskShaderRef shader = builder.makeShader();
  std::shared_ptr<HeskImage> out = HeskImage::allocate(image->width(), image->height());
  if (!shader || !out) return image;
  if (!HeskDrawShader(*shader, out->width(), out->height(), out->mutable_row(0), out->row_stride())) return image;
  return out;
}

HeskImageRef HeskLensCorrectedPixel(const HeskImageRef& image, const HeskLensCorrection& correction, int x, int y) {
  if (!image || x < 0 || y < 0 || x >= image->width() || y >= image->height()) return nullptr;
  korvi::raw::LensProgramUniforms u;
  // Even with nothing to correct the caller gets a 1 x 1 picture, here a window on the source
  // pixel.
  if (!korvi::raw::lens_program_uniforms(correction, image->width(), image->height(), &u))
    return HeskImage::subset(image, x, y, 1, 1);
  std::shared_ptr<HeskImage> out = HeskImage::allocate(1, 1);
  if (!out) return nullptr;
  // The sampler does not own the picture; the caller's `image` keeps it alive through the read.
  const korvi::raw::ChildSampler src(HeskChildShader{image, HeskTileMode::Clamp, HeskFilter::Linear, {}});
  // The uniforms were made for the full size and the point is the same pixel centre the kernel
  // uses, so the result matches that pixel of the full pass.
  korvi::raw::lens_pixel(u, src, float(x) + 0.5f, float(y) + 0.5f, out->mutable_row(0));
  return out;
}

}  // namespace korvi::raw
