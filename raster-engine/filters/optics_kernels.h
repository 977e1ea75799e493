#pragma once

// Float-plane measurements behind the optics commands: the tilt of the
// dominant straight edges (a Hough vote steered by each edge pixel's
// gradient), the translation between two planes (phase correlation), and
// focus stacking (sharpness weights and a Laplacian-pyramid blend). Every
// function answers false with a sentence that starts with its name; finding
// nothing is not a failure but a result with `found` cleared.

#include <cstdint>
#include <string>
#include <vector>

#include "raster-engine/filters/plane_f.h"

namespace photodoc::fast {

struct HorizonOptions {
  double maxAngleDeg = 15;   // (0, 45]
  double stepDeg = 0.1;      // [0.01, 5]
  double windowDeg = 3;      // half width of the bins one pixel votes for
  double edgeQuantile = 0.9; // share of the weakest gradients that do not vote
  std::int32_t workSize = 1024;  // longest working side; <= 0 keeps the size
};

struct HorizonResult {
  std::uint8_t found = 0;
  double angleDeg = 0;       // x right, y down; clamped to the search range
  std::uint8_t vertical = 0; // the near-vertical family won
  double confidence = 0;     // 0..1
  double peak = 0;
  std::uint64_t votes = 0;
  std::int32_t factor = 1;   // box reduction applied
};

bool estimate_horizon_angle(const ConstPlaneF& plane, const HorizonOptions& options, HorizonResult& result,
                            std::string* error);

struct PhaseCorrOptions {
  std::uint8_t window = 1;    // Hann window before the transform
  std::uint8_t subpixel = 1;  // refine the peak
  double maxShift = 0.5;      // share of each side searched, (0, 0.5]
  double eps = 0;             // regularisation relative to the largest cross power
};

struct PhaseCorrResult {
  std::uint8_t found = 0;
  double dx = 0;  // move the second plane by this to lay it over the first
  double dy = 0;
  double peak = 0;
  double ratio = 0;  // peak over the best value outside its 5 x 5 block
};

bool phase_correlate(const ConstPlaneF& a, const ConstPlaneF& b, const PhaseCorrOptions& options,
                     PhaseCorrResult& result, std::string* error);
// Offset of a peak from its centre sample, -0.5..0.5.
double subpixel_peak_offset(double left, double centre, double right);
// phase_correlate rounded to whole pixels; `found` cleared when the ratio is
// below minRatio.
bool estimate_shift(const ConstPlaneF& a, const ConstPlaneF& b, const PhaseCorrOptions& options,
                    PhaseCorrResult& result, std::string* error, double minRatio);

struct FocusOptions {
  std::int32_t levels = 0;   // pyramid levels; <= 0 means 9
  std::int32_t radius = 3;   // box radius of the sharpness mean
  double contrast = 1;       // exponent of the sharpness
  std::uint32_t threads = 0; // 0: the process pool
};

// Squared Laplacian, box-averaged over `radius`.
bool focus_sharpness(const ConstPlaneF& source, std::int32_t radius, const PlaneF& output, std::uint32_t threads,
                     std::string* error);
// One width x height array per source; the weights of a pixel add up to 1.
bool focus_weights(const std::vector<ConstPlaneF>& sources, const FocusOptions& options,
                   std::vector<std::vector<float>>& weights, std::string* error);
bool focus_blend_channel(const std::vector<ConstPlaneF>& sources, const std::vector<ConstPlaneF>& weights,
                         const FocusOptions& options, const PlaneF& output, std::string* error);
// focus_weights and focus_blend_channel in one, through FocusStackBlend: a
// working set of a few planes whatever the number of sources.
bool focus_stack_gray(const std::vector<ConstPlaneF>& sources, const FocusOptions& options, const PlaneF& output,
                      std::string* error);

}  // namespace photodoc::fast
