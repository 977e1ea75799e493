/*
 * Develops a whole picture through the develop effect's row kernel and writes opaque 16-bit RGBA.
 * The colour transform, shader and prepared state are set up first, so a failure there leaves the
 * output untouched. Worker threads then render each band as halves and encode it straight into the
 * caller's buffer by one of three routes: a colour transform, PQ, or plain clamping. The optional
 * plug-in pass rereads the finished output as floats and writes its result back over it, so it
 * must follow the last band.
 */
#include "raw/develop/developed_render.h"

#include <lcms2.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/worker_pool.h"
#include "raster-colour/lcms_objects.h"
#include "raw/image/pixel_math.h"

namespace korvi::raw {

namespace {

namespace lcms = photodoc::color::lcms;

// NaN and both infinities become 0, so an infinite value turns black, not white. Rounds to
// nearest: 0.5 gives 32767.5 + 0.5, stored as 32768.
std::uint16_t sample16(float v) {
  if (!std::isfinite(v)) v = 0.0f;
  return std::uint16_t(std::floor(std::clamp(v, 0.0f, 1.0f) * 65535.0f + 0.5f));
}

// Puts 1.0 at 203 of PQ's 10000 cd/m2, so y is 0.0203 there; anything above 10000 clips to 1.
double pq(double c) {
  double y = std::max(c, 0.0) * 203.0 / 10000.0;
  if (y == 0.0) return 0.0;
  y = std::min(y, 1.0);
  constexpr double m1 = 0.1593017578125, m2 = 78.84375, c1 = 0.8359375, c2 = 18.8515625, c3 = 18.6875;
  const double p = std::pow(y, m1);
  return std::pow((c1 + c2 * p) / (1 + c3 * p), m2);
}

}  // namespace

void HeskEncodePQ(const float linear709[3], std::uint16_t out[3]) {
  double v[3];
  for (int c = 0; c < 3; ++c) {
    double x = std::isfinite(linear709[c]) ? std::max(double(linear709[c]), 0.0) : 0.0;
    // Above 850 cd/m2 (4.1871924 x 203) values bend toward 1000 (4.9261083 x 203) without passing
    // it. Value and slope both match at the knee, so no edge shows.
    if (x > 4.1871924) x = 4.1871924 + 0.7389159 * (1 - std::exp(-(x - 4.1871924) / 0.7389159));
    v[c] = x;
  }
  // Each row sums to 1 with no negative weight, so greys stay grey and the shoulder's ceiling
  // still holds after the mix.
  const double r = 0.6274039 * v[0] + 0.3292830 * v[1] + 0.0433131 * v[2];
  const double g = 0.0690973 * v[0] + 0.9195404 * v[1] + 0.0113623 * v[2];
  const double b = 0.0163914 * v[0] + 0.0880133 * v[1] + 0.8955953 * v[2];
  const double e[3] = {pq(r), pq(g), pq(b)};
  for (int c = 0; c < 3; ++c) out[c] = std::uint16_t(std::floor(std::clamp(e[c], 0.0, 1.0) * 65535.0 + 0.5));
}

std::string HeskRenderDeveloped(const HeskImageRef& image, const HeskAdjustValues& values, bool preserveHighlights,
                                const std::vector<std::uint8_t>& profileICC, int mode, std::uint16_t* output,
                                const std::function<void(float)>& progress, const HeskOFXRender& ofxRender) {
  const int W = image ? image->width() : 0, H = image ? image->height() : 0;
  if (W <= 0 || H <= 0) return "Empty image";
  // A pixel takes 8 bytes, so 2^61 pixels would need 2^64 bytes, more than a 64-bit size can hold.
  if (std::uint64_t(W) * std::uint64_t(H) >= (std::uint64_t(1) << 61)) return "Image too large";
  lcms::Transform to_srgb;
  // In any other case to_srgb stays empty, and the row loop picks its route by that.
  if (mode == kHeskDevelopedInProfile && !profileICC.empty()) {
    lcms::Profile profile = lcms::open_profile(profileICC);
    if (!profile || !lcms::is_rgb(profile.get())) return "Unreadable profile";
    lcms::Profile srgb = lcms::make_srgb_profile();
    to_srgb = lcms::make_transform(profile.get(), TYPE_RGBA_HALF_FLT, srgb.get(), TYPE_RGBA_16);
    if (!to_srgb) return "Color conversion failed";
  }
  if (!output) return "Save failed (no destination)";

  const std::size_t row = std::size_t(W) * 4;
  std::vector<std::uint16_t> band;
  try {
    band.assign(row * std::size_t(std::min(H, kHeskDevelopBandRows)), 0);
  } catch (const std::bad_alloc&) {
    return "Save failed (surface)";
  }
  HeskShaderBuilder builder(HeskDevelopEffect());
  if (!builder.effect()) return "Save failed (shader)";
  HeskChildShader src;
  src.image = image;
  src.tiling = HeskTileMode::Decal;
  src.filter = values.adjust[12] > 0.001f && !(values.sectionsBypassed & kHeskSectionSharpening) ? HeskFilter::Linear
                                                                                                   : HeskFilter::Nearest;
  builder.child("src", src);
  const HeskImageRef mask = preserveHighlights ? HeskBuildPreserveMask(image) : nullptr;
  // Must precede the uniform binding, which needs to know whether a mask was attached.
  const bool has_mask = HeskSetDevelopMaskChild(builder, mask, HeskMatrix(), W, H);
  HeskBindDevelopUniforms(builder, values, mode == kHeskDevelopedPQ, preserveHighlights, has_mask, 1.0f);
  const HeskShaderRef shader = builder.makeShader();
  if (!shader) return "Save failed (shader)";
  std::shared_ptr<const void> prepared;
  try {
    // Prepared once and shared by every row on all threads; it must stay alive until the last
    // kernel call.
    prepared = shader->effect().prepare()(*shader);
  } catch (const std::bad_alloc&) {
    return "Save failed (surface)";
  }
  if (!prepared) return "Save failed (shader)";
  const HeskRuntimeEffect::RowKernel kernel = shader->effect().kernel();

  for (int top = 0; top < H; top += kHeskDevelopBandRows) {
    const int rows = std::min(kHeskDevelopBandRows, H - top);
    platform::parallel_for(
        0, rows,
        [&](int y0, int y1) {
          for (int y = y0; y < y1; ++y) {
            // y counts within the band, top + y within the picture: in the second band y = 3 is
            // picture row 515. Each row has its own slice of both buffers, so threads never write
            // the same samples.
            std::uint16_t* halves = band.data() + std::size_t(y) * row;
            kernel(prepared.get(), top + y, 0, W, halves);
            std::uint16_t* out = output + std::size_t(top + y) * row;
            if (to_srgb) {
              lcms::run(to_srgb.get(), halves, out, std::uint32_t(W));
              for (int x = 0; x < W; ++x) out[std::size_t(x) * 4 + 3] = 65535;
            } else if (mode == kHeskDevelopedPQ) {
              for (int x = 0; x < W; ++x) {
                const float linear[3] = {half_to_float(halves[x * 4]), half_to_float(halves[x * 4 + 1]),
                                         half_to_float(halves[x * 4 + 2])};
                HeskEncodePQ(linear, out + std::size_t(x) * 4);
                out[std::size_t(x) * 4 + 3] = 65535;
              }
            } else {
              for (int x = 0; x < W; ++x) {
                for (int c = 0; c < 3; ++c) out[x * 4 + c] = sample16(half_to_float(halves[x * 4 + c]));
                out[x * 4 + 3] = 65535;
              }
            }
          }
        },
        8);
    if (progress) progress(std::min(0.9f * float(top + rows) / float(H), 0.95f));
  }
  if (!ofxRender || mode == kHeskDevelopedPQ) return {};

  std::vector<float> floats;
  try {
    floats.resize(std::size_t(W) * std::size_t(H) * 4);
  } catch (const std::bad_alloc&) {
    return "Out of memory (OFX)";
  }
  const std::size_t row_samples = std::size_t(W) * 4;
  platform::parallel_for(0, H, [&](int y0, int y1) {
    for (int y = y0; y < y1; ++y) {
      const std::uint16_t* in = output + std::size_t(y) * row_samples;
      // Row 0 lands in row H - 1, as the plug-in expects; the copy back mirrors it again.
      float* to = floats.data() + std::size_t(H - 1 - y) * row_samples;
      for (std::size_t i = 0; i < row_samples; ++i) to[i] = float(in[i]) / 65535.0f;
    }
  });
  const std::string failure = ofxRender(floats.data(), W, H);
  // Returns before the copy back, so the output still holds the plain develop.
  if (!failure.empty()) return "OFX: " + failure;
  platform::parallel_for(0, H, [&](int y0, int y1) {
    for (int y = y0; y < y1; ++y) {
      std::uint16_t* to = output + std::size_t(y) * row_samples;
      const float* from = floats.data() + std::size_t(H - 1 - y) * row_samples;
      for (std::size_t i = 0; i < row_samples; i += 4) {
        // sample16 also absorbs non-finite or out-of-range plug-in results, and the plug-in's
        // alpha is dropped.
        for (int c = 0; c < 3; ++c) to[i + std::size_t(c)] = sample16(from[i + std::size_t(c)]);
        to[i + 3] = 65535;
      }
    }
  });
  if (progress) progress(0.97f);
  return {};
}

}  // namespace korvi::raw
