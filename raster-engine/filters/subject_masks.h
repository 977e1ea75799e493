#pragma once

// The kernels behind the AI subject commands, on 8-bit masks given as a
// pointer, a width, a height and a row stride in bytes: prompt points from a
// selection, the overlap of two masks, edge refinement of a server mask
// against the picture, inversion, dilation of a selection mask and the
// feathered edge of an RGBA patch. A mask pixel counts as set at 128 and
// above unless a kernel says otherwise. They run on the calling thread (the
// refinement hands its thread count to the plane kernels); failures answer
// false with a sentence that starts with the kernel's name.

#include <cstdint>
#include <string>
#include <vector>

namespace photodoc {

struct PromptPoint {
  std::int32_t x = 0;      // column, pixels
  std::int32_t y = 0;      // row
  std::int32_t label = 0;  // 1 foreground, 0 background
  bool operator==(const PromptPoint&) const = default;
};

// Foreground points (one per large connected region of a grid of at most
// 1024 cells on the longer side) then background points (`margin` beyond
// the selection's edge seen from its centre, left, right, up, down). Empty
// for a missing mask, a side below 1 or a stride below the width.
std::vector<PromptPoint> isolate_prompt_points(const std::uint8_t* mask, std::int32_t width, std::int32_t height,
                                               std::int64_t stride, std::int32_t max_foreground,
                                               std::int32_t max_background, std::int32_t margin,
                                               std::int32_t minimum_area);

// Intersection over union of the set pixels; 0 for bad arguments or an
// empty union.
double selection_overlap(const std::uint8_t* a, std::int64_t stride_a, const std::uint8_t* b, std::int64_t stride_b,
                         std::int32_t width, std::int32_t height);

// Every byte becomes 255 − byte; nothing for bad arguments.
void isolate_apply(std::uint8_t* mask, std::int32_t width, std::int32_t height, std::int64_t stride);

namespace fast {

struct RefineParams {
  std::int32_t radius = 0;  // 0…20 pixels; 0 copies
  double eps = 0.0004;
  std::int32_t iterations = 3;  // 1…8
  std::int32_t threads = 0;     // for the plane kernels; 0 lets them choose
};

// One (grey) or three (red, green, blue) planes of the mask's size sharing
// one row stride.
struct MaskGuide {
  const std::uint8_t* planes[3] = {nullptr, nullptr, nullptr};
  std::int32_t count = 0;
  std::int64_t stride = 0;
};

// Guided-filter refinement of the uncertain band round the mask's edges;
// elsewhere the source bytes stay. Source and destination may be one plane.
bool refine_mask(const MaskGuide& guide, std::int32_t width, std::int32_t height, const std::uint8_t* source,
                 std::int64_t source_stride, std::uint8_t* destination, std::int64_t destination_stride,
                 const RefineParams& params, std::string* error);

// Every pixel within Euclidean distance `radius` (0…50) of a set source
// pixel becomes 255; the others keep their byte. Source and destination may
// be one plane.
bool dilate_mask(const std::uint8_t* source, std::int32_t width, std::int32_t height, std::int64_t source_stride,
                 std::int32_t radius, std::uint8_t* destination, std::int64_t destination_stride, std::string* error);

// Fades a patch of premultiplied RGBA over `radius` (0…20) pixels of its
// distance d to the nearest transparent pixel: every byte of a pixel with
// alpha above 0 is scaled by clamp((d − 0.5) / radius, 0, 1), rounded.
bool feather_patch_rgba(std::uint8_t* rgba, std::int32_t width, std::int32_t height, std::int64_t stride,
                        std::int32_t radius, std::string* error);

}  // namespace fast

}  // namespace photodoc
