#pragma once

// The bridge's own camera colour: white balance, highlight blending and the
// camera-to-sRGB matrix, derived from the camera's colour matrices and
// applied to developed camera-RGB floats in row bands.

#include <cstddef>
#include <vector>

namespace korvi::raw {

// m0..m8: white-balanced camera RGB to linear sRGB (D65), row-major; then the
// as-shot multipliers of the camera's red, green and blue.
struct KorviCameraTransform {
  float m[9];
  float wbR, wbG, wbB;
};

// One colour matrix of the camera: the Exif light source it was measured
// under and its entries (normally 9, XYZ to camera RGB, row-major).
struct CameraColourMatrix {
  int illuminant = 0;
  std::vector<float> entries;
};

// Exif light-source codes of D65, D50, daylight and the other lights the
// derivation knows.
inline constexpr int kLightD65 = 21;

// The transform for the multipliers and matrices, or false when it cannot be
// made (a multiplier not above 1e-6, a chosen matrix without 9 entries, or a
// singular or non-finite result). Matrices are preferred in the order D65,
// A, B, C, D50, D55, D75, daylight, flash; others are adapted to D65 first.
// Without any, `fallback` (the decoder's own white-balanced camera RGB to
// sRGB matrix, row-major, or null for none) is taken as it is, else camera
// RGB is taken as sRGB: never as XYZ, which turns every picture magenta.
bool derive_camera_transform(const float multipliers[3], const std::vector<CameraColourMatrix>& matrices,
                             KorviCameraTransform* out, const float* fallback = nullptr);

// Converts min(source pixels, output floats / 3) pixels of camera RGB
// (3 floats each) to linear sRGB: scale by t and limit to 0..64, white
// balance, blend near-clipped even highlights toward a common level, apply
// the matrix and pull negative results toward grey. `out` may be `source`.
void korvi_raw_convert_chunk(float* out, std::size_t out_floats, const float* source, std::size_t source_pixels,
                             const KorviCameraTransform& transform, float t);

// The same over a whole picture, in row bands on the worker pool. The result
// does not depend on the number of workers.
void convert_camera_picture(float* out, const float* source, int width, int height,
                            const KorviCameraTransform& transform, float t);

}  // namespace korvi::raw
