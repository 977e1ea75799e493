/*
 * Blends frames of one size by local sharpness, level by level in a pyramid. Only sum_ and blend_
 * gather values across frames; input_ and weight_ are overwritten for each one. The counters
 * summed_ and weighed_ enforce the order of the passes, since a weight is a share of a sum that
 * must be complete first. With a single frame the weighting is bypassed and its channels are
 * copied straight into blend_.
 */
#include "raster-engine/filters/focus_stack_blend.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "platform/worker_pool.h"
#include "raster-engine/filters/float_planes.h"
#include "raster-engine/kernels/vector_clones.h"

namespace photodoc::fast {

namespace {

constexpr int kBlendMinRows = 16;
// Added to a frame's sharpness both in the sum and in the share, so the shares of a pixel still
// add up to one, but for rounding. It also avoids 0 / 0 in flat areas: two frames of zero
// sharpness get 0.000001 / 0.000002 = 0.5 each.
constexpr double kWeightFloor = 0.000001;

bool blend_fail(std::string* error, const char* sentence) {
  if (error) *error = sentence;
  return false;
}

// fma rounds once per step, so the result does not depend on whether a clone would otherwise fuse
// the multiply and the add.
KORVI_VECTOR_CLONES
void weighted_add(const float* level, const float* weight, std::size_t count, float* sum) {
  for (std::size_t i = 0; i < count; ++i) sum[i] = std::fma(level[i], weight[i], sum[i]);
}

// Runs body(first, last) over the cells of whole rows of a w-wide level.
template <typename Body>
void over_cells(std::int32_t rows, std::int32_t w, int threads, const Body& body) {
  platform::parallel_bands(rows, kBlendMinRows, threads, [&](int first, int last) {
    body(static_cast<std::size_t>(first) * static_cast<std::size_t>(w),
         static_cast<std::size_t>(last) * static_cast<std::size_t>(w));
  });
}

}  // namespace

bool FocusStackBlend::begin(std::int32_t width, std::int32_t height, std::size_t frames, std::size_t channels,
                            const FocusOptions& options, std::string* error) {
  *this = FocusStackBlend();
  if (width < 1 || height < 1) return blend_fail(error, "FocusStackBlend::begin: the frames are empty");
  if (frames < 1) return blend_fail(error, "FocusStackBlend::begin: no frame");
  if (channels < 1) return blend_fail(error, "FocusStackBlend::begin: no channel");
  if (options.radius < 0) return blend_fail(error, "FocusStackBlend::begin: the sharpness radius is negative");
  // Written as a negated test so that a NaN contrast is refused too.
  if (!(options.contrast > 0)) return blend_fail(error, "FocusStackBlend::begin: contrast must be positive");
  options_ = options;
  width_ = width;
  height_ = height;
  frames_ = frames;
  channels_ = channels;
  // Zero or a negative count selects 9 levels. The result is then capped by what the frame size
  // allows, with at least one level: a request of 12 where pyramid_level_count answers 5 gives 5.
  levels_ = options.levels > 0 ? options.levels : 9;
  levels_ = std::max(1, std::min(levels_, pyramid_level_count(width, height, 16)));
  const std::size_t n = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  // A single frame needs just the input plane, so the sum, the weight and the blend levels stay
  // unshaped; addChannel fills blend_ itself in that case.
  bool ok = shape_pyramid(input_, frames > 1 ? levels_ : 1, width, height);
  try {
    if (ok && frames > 1) sum_.assign(n, 0.0f);
    blend_.resize(channels);
  } catch (const std::bad_alloc&) {
    ok = false;
  }
  if (ok && frames > 1) {
    ok = shape_pyramid(weight_, levels_, width, height);
    // addChannel adds onto these levels without clearing them, so they have to start at zero.
    for (std::size_t c = 0; ok && c < channels; ++c) ok = shape_pyramid(blend_[c], levels_, width, height);
  }
  if (!ok) {
    *this = FocusStackBlend();
    return blend_fail(error, "FocusStackBlend::begin: out of memory");
  }
  return true;
}

// Gives an empty plane before a successful begin and after endFrames, when there is no storage to
// point at.
PlaneF FocusStackBlend::inputPlane() {
  if (input_.levels.empty()) return {};
  return {input_.levels[0].data(), width_, height_, width_};
}

// Used by both passes, so the sharpness weighed later is computed exactly as the one that was
// summed. It needs level 0 of weight_, which begin shapes only for two or more frames; both
// callers return earlier for a single frame.
bool FocusStackBlend::sharpness_into_weight(std::string* error) {
  const PlaneF weight{weight_.levels[0].data(), width_, height_, width_};
  const PlaneF input{input_.levels[0].data(), width_, height_, width_};
  // Once the squared Laplacian is made the gray is spent, so its plane holds
  // the box mean's horizontal pass.
  if (!focus_sharpness(input, 0, weight, options_.threads, error)) return false;
  if (options_.radius > 0 &&
      !box_mean(weight, options_.radius, weight, input, static_cast<int>(options_.threads), error))
    return false;
  // The exponent widens or narrows the lead of the sharper frame: with contrast 2, sharpness 4
  // against 1 becomes 16 against 1. An exponent of 1 would change nothing, so the costly pow is
  // skipped.
  if (options_.contrast != 1) {
    const double e = options_.contrast;
    float* w = weight.data;
    over_cells(height_, width_, static_cast<int>(options_.threads), [&](std::size_t first, std::size_t last) {
      for (std::size_t i = first; i < last; ++i) w[i] = static_cast<float>(std::pow(static_cast<double>(w[i]), e));
    });
  }
  return true;
}

bool FocusStackBlend::addSharpness(std::string* error) {
  if (input_.levels.empty() || summed_ >= frames_)
    return blend_fail(error, "FocusStackBlend::addSharpness: every frame was added already");
  ++summed_;
  if (frames_ == 1) return true;
  if (!sharpness_into_weight(error)) return false;
  const float* w = weight_.levels[0].data();
  float* sum = sum_.data();
  over_cells(height_, width_, static_cast<int>(options_.threads), [&](std::size_t first, std::size_t last) {
    for (std::size_t i = first; i < last; ++i) sum[i] += static_cast<float>(static_cast<double>(w[i]) + kWeightFloor);
  });
  return true;
}

// The sum must hold every frame before any share is taken, or the shares would not add up to one.
// Sharpness 3 and 1 in two frames give a sum of 4 and weights of about 0.75 and 0.25.
bool FocusStackBlend::weighFrame(std::string* error) {
  if (input_.levels.empty() || summed_ != frames_)
    return blend_fail(error, "FocusStackBlend::weighFrame: the sharpness of every frame is needed first");
  if (weighed_ >= frames_) return blend_fail(error, "FocusStackBlend::weighFrame: every frame was weighed already");
  ++weighed_;
  if (frames_ == 1) return true;
  if (!sharpness_into_weight(error)) return false;
  float* w = weight_.levels[0].data();
  const float* sum = sum_.data();
  over_cells(height_, width_, static_cast<int>(options_.threads), [&](std::size_t first, std::size_t last) {
    for (std::size_t i = first; i < last; ++i)
      w[i] = static_cast<float>((static_cast<double>(w[i]) + kWeightFloor) / static_cast<double>(sum[i]));
  });
  // Level 0 of weight_ is both the source and part of the result, so the pyramid is built around
  // the weights just written.
  return gaussian_pyramid(ConstPlaneF(w, width_, height_, width_), levels_, weight_,
                          static_cast<int>(options_.threads), error);
}

// Uses the weight left by the latest weighFrame, so a frame's channels must all be added before
// the next frame is weighed. Contributions simply accumulate, so the caller adds each channel once
// per frame.
bool FocusStackBlend::addChannel(std::size_t channel, std::string* error) {
  if (input_.levels.empty() || weighed_ == 0)
    return blend_fail(error, "FocusStackBlend::addChannel: no frame was weighed");
  if (channel >= channels_) return blend_fail(error, "FocusStackBlend::addChannel: no such channel");
  Pyramid& blend = blend_[channel];
  if (frames_ == 1) {
    try {
      // Copied rather than moved, because input_ must still be there for the caller to fill with
      // the next channel.
      blend.levels.assign(1, input_.levels[0]);
    } catch (const std::bad_alloc&) {
      return blend_fail(error, "FocusStackBlend::addChannel: out of memory");
    }
    blend.widths.assign(1, width_);
    blend.heights.assign(1, height_);
    return true;
  }
  const int threads = static_cast<int>(options_.threads);
  if (!laplacian_pyramid(ConstPlaneF(input_.levels[0].data(), width_, height_, width_), levels_, input_, threads,
                         error))
    return false;
  // The loop below indexes all three pyramids with the same k, so a differing level count would
  // read past the end of one.
  if (input_.levels.size() != weight_.levels.size() || input_.levels.size() != blend.levels.size())
    return blend_fail(error, "FocusStackBlend::addChannel: the pyramids disagree on the level count");
  for (std::size_t k = 0; k < blend.levels.size(); ++k) {
    const float* l = input_.levels[k].data();
    const float* g = weight_.levels[k].data();
    float* acc = blend.levels[k].data();
    over_cells(blend.heights[k], blend.widths[k], threads, [&](std::size_t first, std::size_t last) {
      // With weights 0.75 and 0.25, coefficients 8 and 4 from two frames accumulate to 7.
      weighted_add(l + first, g + first, last - first, acc + first);
    });
  }
  return true;
}

// With input_ empty, addSharpness, weighFrame and addChannel all refuse until the next begin.
// Calling this again does no harm, which finishChannel relies on.
void FocusStackBlend::endFrames() {
  input_ = {};
  weight_ = {};
  sum_ = {};
}

bool FocusStackBlend::finishChannel(std::size_t channel, const PlaneF& output, std::string* error) {
  if (channel >= channels_ || blend_[channel].levels.empty())
    return blend_fail(error, "FocusStackBlend::finishChannel: no such channel, or it was finished already");
  if (weighed_ != frames_) return blend_fail(error, "FocusStackBlend::finishChannel: frames are missing");
  endFrames();
  if (!collapse_pyramid(blend_[channel], output, static_cast<int>(options_.threads), error)) return false;
  // Emptying the pyramid marks the channel as finished: the check at the top then refuses a second
  // call for it.
  blend_[channel] = {};
  return true;
}

}  // namespace photodoc::fast
