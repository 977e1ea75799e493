#pragma once

// How a clip receives its one image format (RGBA float, rows bottom-up, whole
// bounds at scale 1), and the conversion of a rendered float buffer into the
// 8-bit planes of a raster document.

#include <atomic>
#include <cstdint>

#include "SkiaBridge/wexoofx/effect.h"

namespace wexoofx {

extern std::atomic<std::uint64_t> image_counter;

// How the bound pixels carry alpha; the clip's premultiplication is that of
// its bound image.
enum class ImageAlpha { opaque, unpremultiplied, premultiplied };

struct PlaneTargets {
  std::uint8_t* first = nullptr;
  std::int32_t first_stride = 0;
  std::uint8_t* second = nullptr;
  std::int32_t second_stride = 0;
  std::uint8_t* third = nullptr;
  std::int32_t third_stride = 0;
};

struct AlphaTarget {
  std::uint8_t* data = nullptr;
  std::int32_t stride = 0;
};

// Gives the clip a new width × height image; `pixels` (may be null) is copied.
// The clip's own premultiplication property follows the image's.
void bind_image(Clip& clip, const float* pixels, int width, int height, ImageAlpha alpha);
// Gives the clip an image over the caller's memory, which must outlive the
// binding; unbind_image ends it.
void bind_external_image(Clip& clip, float* pixels, int width, int height, ImageAlpha alpha);
// The same over the part x1..x2 × y1..y2 (0 ≤ x1 ≤ x2 ≤ width, likewise y):
// the image's bounds are that part, its rows those of the whole buffer.
void bind_external_window(Clip& clip, float* pixels, int width, int height, int x1, int y1, int x2, int y2,
                          ImageAlpha alpha);
void unbind_image(Clip& clip);
// Writes a bottom-up float RGBA buffer into top-down 8-bit planes; `channels`
// is 1 (grey) or 3. False, writing nothing, on bad arguments.
bool rgba_to_planes(const float* rgba, int width, int height, int channels, const PlaneTargets* targets,
                    const AlphaTarget* alpha);

}  // namespace wexoofx
