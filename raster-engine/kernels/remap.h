#pragma once

// Resampling one to four planes through a displacement field: the back end
// of lens correction, the distort family, Pin Warp and Liquify. For each
// destination pixel the field moves the pixel centre (column + 0.5,
// row + 0.5, absolute) to a source position, which is sampled by the edge
// mode and the sampling. Destinations are rect-relative, as every kernel's.

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "raster-engine/kernels/kernel_views.h"

namespace photodoc::fast {

enum class RemapEdge : std::int32_t { clamp = 0, wrap = 1, constant = 2 };
enum class RemapSampling : std::int32_t { nearest = 0, bilinear = 1, bicubic = 2 };

struct RemapPlanes {
  std::array<const View8*, 4> src{};
  std::array<const View8*, 4> dst{};
  std::int32_t count = 0;  // 1..4; entries past it are ignored
};

// Either a function or a pair of buffers giving the displacement (pixels)
// of a point. The function must be safe to call from several threads.
struct RemapField {
  std::function<void(float x, float y, float* dx, float* dy)> fn;
  const float* dx = nullptr;
  const float* dy = nullptr;
  std::int32_t width = 0;  // of the two buffers, rows back to back
  std::int32_t height = 0;
  // The image area the buffers cover; empty means one value per pixel from
  // the image origin.
  IRect area{};
  float amount = 1.0f;  // factor on every displacement
  // Or the displacements of a run of pixel centres (first + j + 0.5,
  // row + 0.5), j < count, of one row: a field computed row by row. Read by
  // remap_u8 only.
  std::function<void(std::int32_t row, std::int32_t first, std::int32_t count, float* dx, float* dy)> rows;
};

struct RemapOptions {
  std::int32_t edge = 0;      // RemapEdge
  std::int32_t sampling = 1;  // RemapSampling
  // Plane k's value for taps outside the source under the constant edge, and
  // for every pixel whose source position is not finite.
  std::array<std::uint8_t, 4> fill{};
};

// The source position of the point (x, y): the point plus the field's
// displacement times the amount.
void eval_remap_field(const RemapField& field, float x, float y, float* sx, float* sy);

bool remap_u8(const RemapPlanes& planes, const IRect& rect, const RemapField& field, const RemapOptions& options,
              std::string* error);
bool remap_plane_u8(const View8& source, const View8& destination, const IRect& rect, const RemapField& field,
                    const RemapOptions& options, std::string* error);

}  // namespace photodoc::fast
