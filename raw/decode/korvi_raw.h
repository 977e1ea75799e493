#pragma once

// The raw-decode bridge: five C functions that turn a camera-raw file into
// upright linear-light RGB floats with the shot's metadata, probe a file, and
// pull the largest embedded JPEG preview out of it.
//
// Paths are NUL-terminated UTF-8. Every failure is the plain negative result
// (null or 0) without a message. All functions may be called from any thread
// at once; a decode blocks its caller until its worker bands are done.

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// One decoded picture, 184 bytes; callers compiled apart read it at these
// offsets. Allocated by the bridge with the C allocator; free it with
// korvi_raw_free_image.
typedef struct KorviRawImage {
  int32_t width;     // 0: pixels per row of the upright image
  int32_t height;    // 4
  int32_t channels;  // 8: always 3
  int32_t padding;   // 12
  // 16: width x height x 3 floats, rows top down, each pixel R, G, B; linear
  // light in sRGB primaries (D65), sensor white at 1.0, never negative or
  // non-finite, at most 64 before the colour matrix.
  float* pixels;
  // 24: Exif orientation as read; codes 1 to 8 are already applied to the
  // pixels, other values are kept and not applied; 1 when the file has none.
  int32_t orientation;
  float iso;           // 28: 0 when unknown
  float exposureTime;  // 32: seconds, 0 when unknown
  float fNumber;       // 36: 0 when unknown
  float focalLength;   // 40: millimetres, 0 when unknown
  float wbRed;         // 44: as-shot white-balance multipliers, 1 when not usable
  float wbGreen;       // 48
  float wbBlue;        // 52
  char make[64];       // 56: UTF-8, NUL-terminated, empty when unknown
  char model[64];      // 120
} KorviRawImage;

// A new record, or null. Any non-zero `quick` asks for the fast, roughly
// half-resolution decode.
KorviRawImage* korvi_raw_decode(const char* path, int32_t quick);
// Frees the record and its pixels; null is allowed.
void korvi_raw_free_image(KorviRawImage* image);
// 1 when the raw decoder recognises the file, else 0. Decodes no pixels.
int32_t korvi_raw_can_decode(const char* path);
// The bytes of the largest complete lossy JPEG inside the file, or null; the
// length goes through `length` when it is not null. Free with
// korvi_raw_free_bytes.
uint8_t* korvi_raw_embedded_preview(const char* path, uint64_t* length);
// Frees a preview; null is allowed.
void korvi_raw_free_bytes(uint8_t* bytes);

#ifdef __cplusplus
}  // extern "C"

// The same record through the decoder's own processing with its noise
// reduction (quick: at half size), for the develop's Denoise switch.
KorviRawImage* korvi_raw_decode_denoised(const char* path, bool quick);

static_assert(sizeof(KorviRawImage) == 184, "KorviRawImage is 184 bytes");
static_assert(alignof(KorviRawImage) == 8, "KorviRawImage is aligned to 8 bytes");
#endif
