/*
 * Decodes RGB samples to linear light by one of two routes chosen once, in the constructor: plain
 * sRGB lookup tables, or a Little CMS transform from the document's profile to linear sRGB. The
 * tables serve whenever there is no usable RGB profile or it is close enough to sRGB. The 8-bit
 * and 16-bit entry points share one template and differ only in the transform and table they pass.
 */
#include "raster-colour/rgb_linearizer.h"

#include <lcms2.h>

#include <algorithm>
#include <cmath>

#include "raster-colour/colour_arithmetic.h"
#include "raster-colour/lcms_objects.h"

namespace photodoc::color {

namespace {

constexpr int kChunkPixels = 2048;
// Largest difference, in encoded 0..1 units, at which a profile still counts as sRGB.
constexpr double kSrgbTolerance = 0.01;

// True when the profile maps a lattice of colours onto sRGB within the tolerance.
bool approximately_srgb(void* profile) {
  lcms::Profile srgb = lcms::make_srgb_profile();
  lcms::Transform transform = lcms::make_transform(profile, TYPE_RGB_8, srgb.get(), TYPE_RGB_FLT);
  if (!transform) return false;
  constexpr int kSteps = 16;  // 0, 17, ..., 255 per channel
  std::vector<std::uint8_t> in;
  for (int r = 0; r < kSteps; ++r)
    for (int g = 0; g < kSteps; ++g)
      for (int b = 0; b < kSteps; ++b) in.insert(in.end(), {static_cast<std::uint8_t>(r * 17),
                                                            static_cast<std::uint8_t>(g * 17),
                                                            static_cast<std::uint8_t>(b * 17)});
  const int count = kSteps * kSteps * kSteps;
  std::vector<float> out(static_cast<std::size_t>(count) * 3);
  lcms::run(transform.get(), in.data(), out.data(), count);
  // Negating the <= makes a NaN count as a mismatch too. The tolerance is about two and a half
  // 8-bit levels: an input of 51 (0.2) must come out between 0.19 and 0.21.
  for (std::size_t i = 0; i < out.size(); ++i)
    if (!(std::fabs(out[i] - in[i] / 255.0) <= kSrgbTolerance)) return false;
  return true;
}

}  // namespace

// Members are destroyed in reverse order: the transforms go first, then the profiles, then the
// bytes the source was opened from. Keep that order when adding members.
struct RgbLinearizer::Core {
  std::vector<std::uint8_t> icc;
  lcms::Profile source;
  lcms::Profile destination;
  lcms::Transform transform8, transform16;
  float decode8[256];
  std::vector<float> decode16;
  bool active = false;
};

RgbLinearizer::RgbLinearizer(const std::vector<std::uint8_t>& icc) : core_(std::make_unique<Core>()) {
  Core& core = *core_;
  // Both tables are filled before the early returns below, because an inactive linearizer decodes
  // with them.
  for (int v = 0; v < 256; ++v) core.decode8[v] = static_cast<float>(srgb_decode(v / 255.0));
  core.decode16.resize(65536);
  for (int v = 0; v < 65536; ++v) core.decode16[v] = static_cast<float>(srgb_decode(v / 65535.0));
  if (icc.empty()) return;
  core.icc = icc;
  core.source = lcms::open_profile(core.icc);
  if (!lcms::is_rgb(core.source.get()) || approximately_srgb(core.source.get())) return;
  core.destination = lcms::make_linear_srgb_profile();
  core.transform8 = lcms::make_transform(core.source.get(), TYPE_RGB_8, core.destination.get(), TYPE_RGB_FLT);
  core.transform16 = lcms::make_transform(core.source.get(), TYPE_RGB_16, core.destination.get(), TYPE_RGB_FLT);
  // Both depths need a transform. If either is missing, both use the tables, so 8-bit and 16-bit
  // rows follow the same route.
  core.active = core.transform8 != nullptr && core.transform16 != nullptr;
}

// Defined here because the unique_ptr can only delete Core where its type is complete.
RgbLinearizer::~RgbLinearizer() = default;

bool RgbLinearizer::active() const { return core_->active; }

namespace {

// Sample must match the input format the transform was made with, and decode needs an entry for
// every value Sample can hold: 256 or 65536. The transform is not touched while inactive.
template <typename Sample>
void linearize(void* transform, bool active, const float* decode, const Sample* r, const Sample* g, const Sample* b,
               float* out, int n) {
  if (!active) {
    for (int i = 0; i < n; ++i) {
      out[3 * i + 0] = decode[r[i]];
      out[3 * i + 1] = decode[g[i]];
      out[3 * i + 2] = decode[b[i]];
    }
    return;
  }
  // Interleaving goes through a fixed stack buffer, so n may be any length: 5000 pixels run as
  // 2048, 2048 and 904, written from out + 0, + 6144 and + 12288.
  Sample in[kChunkPixels * 3];
  for (int start = 0; start < n; start += kChunkPixels) {
    int count = std::min(kChunkPixels, n - start);
    for (int i = 0; i < count; ++i) {
      in[3 * i + 0] = r[start + i];
      in[3 * i + 1] = g[start + i];
      in[3 * i + 2] = b[start + i];
    }
    lcms::run(transform, in, out + 3 * start, static_cast<std::uint32_t>(count));
  }
}

}  // namespace

void RgbLinearizer::linearize_u8(const std::uint8_t* r, const std::uint8_t* g, const std::uint8_t* b, float* out,
                                 int n) const {
  linearize(core_->transform8.get(), core_->active, core_->decode8, r, g, b, out, n);
}

void RgbLinearizer::linearize_u16(const std::uint16_t* r, const std::uint16_t* g, const std::uint16_t* b,
                                  float* out, int n) const {
  linearize(core_->transform16.get(), core_->active, core_->decode16.data(), r, g, b, out, n);
}

}  // namespace photodoc::color
