#pragma once

// JPEG XL files over libjxl: gray or RGB samples at 8 or 16 bits with an
// optional alpha sample, lossy (a butteraugli distance from the quality) or
// lossless, with an ICC profile or the sRGB encoding and the resolution as an
// "Exif" box. The flat entries never throw; their buffers come from malloc
// and go back through korvi_jxl_free. Probing and decoding entries read back
// what a file holds.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" {
struct KorviJxlParams {
  std::int32_t width;
  std::int32_t height;
  std::int32_t channels;  // 1 or 3
  std::int32_t alpha;
  std::int32_t bits;  // 8 or 16
  std::int32_t lossless;
  float distance;
  std::int32_t effort;  // 0 or less: libjxl's default
  const std::uint8_t* icc;
  std::uint64_t icc_size;
  const std::uint8_t* exif;
  std::uint64_t exif_size;
};
struct KorviJxlInfo {
  std::int32_t width, height, bits, channels, has_alpha, uses_original_profile, in_container;
};
// Samples interleaved per pixel, colour first, then alpha; 16-bit ones in
// native byte order.
int korvi_jxl_encode(const void* samples, std::uint64_t stride, const KorviJxlParams* params,
                     std::uint8_t** out_data, std::size_t* out_size, char* error, std::size_t error_size);
void korvi_jxl_free(void* pointer);
float korvi_jxl_distance_from_quality(float quality);
int korvi_jxl_probe(const std::uint8_t* data, std::size_t size, KorviJxlInfo* info);
void* korvi_jxl_decode(const std::uint8_t* data, std::size_t size, int bits, int* width, int* height, int* channels);
std::uint8_t* korvi_jxl_icc_profile(const std::uint8_t* data, std::size_t size, std::size_t* out_size);
std::uint8_t* korvi_jxl_box(const std::uint8_t* data, std::size_t size, const char* type, std::size_t* out_size);
}

namespace photodoc {

struct JxlImage {
  std::uint32_t width = 0, height = 0;
  std::uint32_t channels = 3;  // colour channels, 1 or 3
  bool alpha = false;
  std::uint32_t bits = 8;
};

struct JxlOptions {
  bool lossless = false;
  float quality = 90;  // 0 to 100; ignored when lossless
  std::int32_t effort = 0;
  std::vector<std::uint8_t> icc;
  double resolution = 72;
};

struct JxlInfo {
  std::uint32_t width = 0, height = 0, bits = 0, channels = 0;
  bool has_alpha = false, uses_original_profile = false, in_container = false;
};

// libjxl's mapping: 100 → 0, 90 → 1, 30 → 6.4, 0 → 25; quality clamped to 0..100.
float jxl_distance_from_quality(float quality);

bool write_jxl(const void* samples, std::uint64_t stride, const JxlImage& image, const JxlOptions& options,
               std::vector<std::uint8_t>& output, std::string& error);

bool jxl_probe(const std::uint8_t* data, std::size_t size, JxlInfo& info);
// Samples of `bits` (8 or 16, native order) as bytes.
bool jxl_decode(const std::uint8_t* data, std::size_t size, int bits, std::vector<std::uint8_t>& samples,
                JxlInfo& info);
bool jxl_icc_profile(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& bytes);
bool jxl_box(const std::uint8_t* data, std::size_t size, const char* type, std::vector<std::uint8_t>& bytes);

}  // namespace photodoc
