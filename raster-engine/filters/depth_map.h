#pragma once

// Depth or disparity maps of any size brought to a document: turned upright,
// normalised between two percentiles so that near is 1, scaled to the
// document (bilinearly, or edge-aware through the guided filter with the
// picture's luma as guide) and quantised to a plane. Plain functions on the
// calling thread; only the guided filter uses the worker pool. Failures
// answer false with a sentence that starts with the operation's name.

#include <cstdint>
#include <string>
#include <vector>

#include "raster-engine/document/plane16.h"
#include "raster-engine/document/plane8.h"
#include "raster-engine/filters/guided_filter.h"
#include "raster-engine/filters/plane_f.h"

namespace photodoc::depth {

// Samples row after row without padding; non-finite samples are holes.
// Valid when rows and cols are at least 1 and samples holds rows x cols.
struct DepthMapData {
  std::int32_t rows = 0;
  std::int32_t cols = 0;
  std::vector<float> samples;
  bool isDisparity = false;  // larger is nearer (disparity, or already normalised)

  bool valid() const;
};

struct PipelineOptions {
  double lowPercentile = 1;    // of the finite samples, maps to 0
  double highPercentile = 99;  // maps to 1
  bool invert = false;         // far becomes 1
  bool refineEdges = false;    // guided upsampling instead of bilinear
  // radius and subsample of 0 or less ask for the default rules below.
  fast::GuidedOptions guided{0, 0.001, 0, 0};
};

// Two percentiles of the finite samples (linear between sorted neighbours);
// false, outputs untouched, when there is no finite sample.
bool percentiles(const float* samples, std::size_t count, float& low, float& high, double lowPercent,
                 double highPercent);
bool percentile(const float* samples, std::size_t count, float& out, double percent);

// Samples to 0..1 in place, near = 1 unless invert; holes become 0 and
// isDisparity becomes true.
bool normalize(DepthMapData& map, const PipelineOptions& options, std::string* error = nullptr);

// Pixel-centre bilinear resampling to rows x cols; holes propagate.
bool resample_bilinear(const DepthMapData& map, std::int32_t rows, std::int32_t cols, std::vector<float>& out,
                       std::string* error = nullptr);

// The map at the guide's size, edge-aware, clamped to 0..1 (holes 0).
bool guided_upsample(const DepthMapData& map, const fast::ConstPlaneF& guide, const fast::GuidedOptions& options,
                     std::vector<float>& out, std::string* error = nullptr);

// normalize, then upsample to rows x cols: guided when a valid guide is
// given and refineEdges is on (the guide must then be cols x rows), else
// bilinear and clamped. The map stays normalised even when a later step fails.
bool depth_pipeline(DepthMapData& map, std::int32_t rows, std::int32_t cols, const fast::ConstPlaneF* guide,
                    const PipelineOptions& options, std::vector<float>& out, std::string* error = nullptr);

// Turns the map upright by its EXIF orientation (5 to 8 swap rows and cols);
// 1 and values outside 2..8 change nothing. False only for an invalid map.
bool apply_orientation(DepthMapData& map, int exifOrientation);

// Luma 0..1 of R, G, B, A bytes (alpha ignored); false for a missing
// pointer, a side below 1 or a stride below 4 x width.
bool rgba_luma(const std::uint8_t* rgba, std::int32_t width, std::int32_t height, std::int64_t rowBytes,
               std::vector<float>& out);

// New planes of clamp(v, 0, 1) scaled to 255 / 65535, halves away from
// zero, holes 0; false for a null pointer, a side below 1 or no memory.
bool to_plane8(const float* values, std::int32_t rows, std::int32_t cols, Plane8& out);
bool to_plane16(const float* values, std::int32_t rows, std::int32_t cols, Plane16& out);

// Reciprocals of positive finite samples (1 / max(v, minimum)); every other
// sample becomes not-a-number.
DepthMapData& to_disparity(DepthMapData& map, float minimum);
DepthMapData& to_depth(DepthMapData& map, float minimum);
// Every finite v becomes 1 - v.
void invert(DepthMapData& map);

// 2 x max(ceil(max(guide / map ratio)), 2), at most 64; 4 for an empty map.
int default_upsample_radius(std::int32_t mapRows, std::int32_t mapCols, std::int32_t guideRows,
                            std::int32_t guideCols);
// 1 up to 2 megapixels, 2 up to 8, else 4.
int default_upsample_subsample(std::int32_t width, std::int32_t height);

}  // namespace photodoc::depth
