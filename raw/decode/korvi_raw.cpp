/*
 * Entry points that take a path check it first, then either run the decode pipeline or map the
 * file and ask the decoder or the preview finder about its bytes. Both decode functions go through
 * decode_record, which moves the result into a C record, leaving the record and its pixels as two
 * separate allocations. A preview pointer lies 8 bytes into its block, so it has to go back
 * through korvi_raw_free_bytes and not through free().
 */
#include "raw/decode/korvi_raw.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "platform/mapped_file.h"
#include "platform/utf8.h"
#include "raw/decode/embedded_preview.h"
#include "raw/decode/raw_decode_pipeline.h"
#include "raw/decode/raw_decoder.h"

namespace {

// A usable path: present, non-empty, valid UTF-8.
bool usable_path(const char* path, std::string* out) {
  if (!path || !*path) return false;
  std::string text(path);
  if (!platform::is_valid_utf8(text)) return false;
  *out = std::move(text);
  return true;
}

}  // namespace

extern "C" {

namespace {

KorviRawImage* decode_record(const char* path, bool quick, bool denoised) {
  std::string file;
  if (!usable_path(path, &file)) return nullptr;
  try {
    korvi::raw::DecodedRaw decoded;
    if (!korvi::raw::korvi_raw_decode_file(file, quick, &decoded, denoised)) return nullptr;
    auto* image = static_cast<KorviRawImage*>(std::calloc(1, sizeof(KorviRawImage)));
    // The pixels are released only after this check; until then `decoded` owns them and frees them
    // on the early return.
    if (!image) return nullptr;
    image->width = decoded.width;
    image->height = decoded.height;
    image->channels = 3;
    image->pixels = decoded.pixels.release();
    image->orientation = decoded.orientation;
    image->iso = decoded.iso;
    image->exposureTime = decoded.exposure_time;
    image->fNumber = decoded.f_number;
    image->focalLength = decoded.focal_length;
    image->wbRed = decoded.wb[0];
    image->wbGreen = decoded.wb[1];
    image->wbBlue = decoded.wb[2];
    std::memcpy(image->make, decoded.make, sizeof image->make);
    std::memcpy(image->model, decoded.model, sizeof image->model);
    return image;
  } catch (...) {
    // Running out of memory anywhere in the decode.
    return nullptr;
  }
}

}  // namespace

KorviRawImage* korvi_raw_decode(const char* path, int32_t quick) { return decode_record(path, quick != 0, false); }

void korvi_raw_free_image(KorviRawImage* image) {
  if (!image) return;
  if (image->pixels && std::int64_t(image->width) * image->height * image->channels != 0) std::free(image->pixels);
  std::free(image);
}

int32_t korvi_raw_can_decode(const char* path) {
  std::string file;
  if (!usable_path(path, &file)) return 0;
  platform::MappedFile mapped;
  if (!mapped.open(file) || mapped.size() == 0) return 0;
  // Only opening is tried, without the size limits and the unpacking of a full decode, so 1 does
  // not promise that korvi_raw_decode will succeed.
  return korvi::raw::raw_decoder_recognises(mapped.data(), mapped.size()) ? 1 : 0;
}

uint8_t* korvi_raw_embedded_preview(const char* path, uint64_t* length) {
  std::string file;
  if (!usable_path(path, &file)) return nullptr;
  platform::MappedFile mapped;
  if (!mapped.open(file)) return nullptr;
  const std::optional<korvi::raw::KorviPreviewCandidate> found =
      korvi::raw::find_embedded_preview(mapped.data(), mapped.size());
  // The upper limit keeps the 8 bytes added below from wrapping size_t, which would give a tiny
  // block for a huge copy.
  if (!found || found->length == 0 || found->length > SIZE_MAX - 8) return nullptr;
  auto* block = static_cast<uint8_t*>(std::malloc(static_cast<std::size_t>(found->length) + 8));
  if (!block) return nullptr;
  const uint64_t n = found->length;
  // The length is kept in front of the bytes handed out: a 1000-byte preview takes a 1008-byte
  // block.
  std::memcpy(block, &n, 8);
  std::memcpy(block + 8, mapped.data() + found->offset, static_cast<std::size_t>(n));
  if (length) *length = n;
  return block + 8;
}

void korvi_raw_free_bytes(uint8_t* bytes) {
  if (bytes) std::free(bytes - 8);
}

}  // extern "C"

KorviRawImage* korvi_raw_decode_denoised(const char* path, bool quick) { return decode_record(path, quick, true); }
