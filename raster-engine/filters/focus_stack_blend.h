#pragma once

// A focus stack fused one frame at a time, so that its working set is a few
// planes of one frame's size whatever the number of frames: a first pass
// adds every frame's sharpness into a per-pixel sum; a second pass gives each
// frame its share of that sum as its weight and adds each of its channels'
// Laplacian pyramids, times the weight's Gaussian pyramid, into one running
// pyramid per channel; the last step collapses a channel's pyramid. The
// numbers are those of focus_weights followed by focus_blend_channel, but for
// the rounding of the sum (float here, double there). A single frame comes
// back unchanged.
//
// Use: begin; for every frame, its gray into inputPlane(), addSharpness;
// for every frame in the same order, its gray into inputPlane(), weighFrame,
// then for every channel that channel into inputPlane() and addChannel;
// finally finishChannel for every channel. Each step spends what
// inputPlane() held. One thread drives it; every step
// runs its loops on the worker pool. Failures answer false with a sentence
// that starts with the step's name.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "raster-engine/filters/optics_kernels.h"
#include "raster-engine/filters/plane_f.h"
#include "raster-engine/filters/pyramid.h"

namespace photodoc::fast {

class FocusStackBlend {
 public:
  bool begin(std::int32_t width, std::int32_t height, std::size_t frames, std::size_t channels,
             const FocusOptions& options, std::string* error);
  // width x height floats (stride = width) the caller fills before each step;
  // valid from begin until finishChannel.
  PlaneF inputPlane();
  bool addSharpness(std::string* error);
  bool weighFrame(std::string* error);
  bool addChannel(std::size_t channel, std::string* error);
  // After the last frame: frees what only the frames needed (finishChannel
  // does it too), so that the results are made in that memory.
  void endFrames();
  // After every frame's channels; frees that channel's pyramid.
  bool finishChannel(std::size_t channel, const PlaneF& output, std::string* error);

 private:
  bool sharpness_into_weight(std::string* error);

  FocusOptions options_;
  std::int32_t width_ = 0, height_ = 0;
  int levels_ = 1;
  std::size_t frames_ = 0, channels_ = 0, summed_ = 0, weighed_ = 0;
  std::vector<float> sum_;
  Pyramid input_;   // level 0 is inputPlane(); a channel's Laplacian pyramid after addChannel
  Pyramid weight_;  // the weighed frame's weight and its Gaussian pyramid
  std::vector<Pyramid> blend_;
};

}  // namespace photodoc::fast
