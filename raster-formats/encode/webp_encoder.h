#pragma once

// WebP files over libwebp: still images (lossy or lossless) and animations,
// with an ICC profile and the resolution as a small Exif block. The flat
// entries are plain functions over pointers and sizes that never throw;
// their buffers come from malloc and go back through korvi_webp_free. The
// wrappers in photoanim copy results into standard containers.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" {
// Pixels: 8-bit R, G, B, A (straight alpha), rows `stride` bytes apart.
int korvi_webp_encode(const std::uint8_t* rgba, int width, int height, int stride, float quality, int lossless,
                      const std::uint8_t* icc, std::size_t icc_size, const std::uint8_t* exif, std::size_t exif_size,
                      std::uint8_t** out_data, std::size_t* out_size, char* error, std::size_t error_size);
int korvi_webp_anim_encode(const std::uint8_t* const* frames, const int* delays, int frame_count, int width,
                           int height, int stride, float quality, int lossless, int loop_count,
                           const std::uint8_t* icc, std::size_t icc_size, const std::uint8_t* exif,
                           std::size_t exif_size, std::uint8_t** out_data, std::size_t* out_size, char* error,
                           std::size_t error_size);
void korvi_webp_free(void* pointer);
int korvi_webp_anim_info(const std::uint8_t* data, std::size_t size, int* width, int* height, int* frame_count,
                         int* loop_count);
std::uint8_t* korvi_webp_anim_frame(const std::uint8_t* data, std::size_t size, int index, int* width, int* height,
                                    int* timestamp);
int korvi_webp_info(const std::uint8_t* data, std::size_t size, int* width, int* height, int* has_alpha,
                    int* lossless);
std::uint8_t* korvi_webp_decode(const std::uint8_t* data, std::size_t size, int* width, int* height);
std::uint8_t* korvi_webp_chunk(const std::uint8_t* data, std::size_t size, const char* fourcc, std::size_t* out_size);
}

namespace photoanim {

struct WebPOptions {
  bool lossless = false;
  float quality = 75;  // 0 to 100; ignored when lossless
  std::vector<std::uint8_t> icc;
  double resolution = 72;  // dots per inch
  // The picture's EXIF block (TIFF-structured), written instead of the
  // resolution's when not empty, and its XMP packet.
  std::vector<std::uint8_t> exif;
  std::string xmp;
};

// The 66-byte little-endian TIFF structure holding X and Y resolution in
// inches; empty for a resolution that is not finite and in (0, 1e6].
std::vector<std::uint8_t> resolution_exif(double resolution);

// Copies a buffer the flat entries made into `bytes`, then frees it; false,
// with `bytes` empty, when the copy cannot be held.
bool take_webp_buffer(std::uint8_t* buffer, std::size_t size, std::vector<std::uint8_t>& bytes);

// The whole file in `output`; false with the sentence in `error`.
bool write_webp(const std::uint8_t* rgba, std::int32_t width, std::int32_t height, std::uint64_t stride,
                const WebPOptions& options, std::vector<std::uint8_t>& output, std::string& error);

struct WebPAnimInfo {
  int width = 0, height = 0, frame_count = 0, loop_count = 0;
};
struct WebPInfo {
  int width = 0, height = 0;
  bool has_alpha = false, lossless = false;
};

bool webp_anim_info(const std::uint8_t* data, std::size_t size, WebPAnimInfo& info);
// One pixel a word, holding its R, G, B, A bytes in memory order.
bool webp_anim_frame(const std::uint8_t* data, std::size_t size, int index, std::vector<std::uint32_t>& pixels,
                     int& width, int& height, int& timestamp);
bool webp_info(const std::uint8_t* data, std::size_t size, WebPInfo& info);
bool webp_decode(const std::uint8_t* data, std::size_t size, std::vector<std::uint32_t>& pixels, int& width,
                 int& height);
bool webp_chunk(const std::uint8_t* data, std::size_t size, const char* fourcc, std::vector<std::uint8_t>& bytes);

}  // namespace photoanim
