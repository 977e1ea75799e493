/*
 * Encodes RGBA pixels into still or animated WebP files and reads such files back, in two layers.
 * The flat korvi_ functions drive libwebp and hand results out as heap buffers that the caller
 * must release; the photoanim wrappers call them and move each buffer into a vector. Metadata is
 * added after the pixels are encoded: the finished bitstream is opened in a mux, which takes ICCP
 * and EXIF in the flat layer, and write_webp adds XMP in a second pass. No state is kept between
 * calls.
 */
#include "raster-formats/encode/webp_encoder.h"

#include <webp/decode.h>
#include <webp/demux.h>
#include <webp/encode.h>
#include <webp/mux.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/byte_order.h"
#include "raster-formats/encode/flat_errors.h"

namespace {

// The format stores a side in 14 bits, and 2^14 - 1 is 16383. Once a width has passed this bound,
// 4 * width is at most 65532, so the stride checks cannot overflow an int.
constexpr int kMaxSide = 16383;
constexpr const char* kVersionMismatch = "the WebP encoder could not be initialised (library version mismatch)";

using photodoc::flat_errors::fail;
using photodoc::flat_errors::put_error;

// The texts are string literals, so the pointer stays valid after the picture that held the code
// is freed.
const char* korvi_webp_error_text(WebPEncodingError code) {
  switch (code) {
    case VP8_ENC_OK: return "no error";
    case VP8_ENC_ERROR_OUT_OF_MEMORY:
    case VP8_ENC_ERROR_BITSTREAM_OUT_OF_MEMORY: return "out of memory";
    case VP8_ENC_ERROR_NULL_PARAMETER: return "a null parameter reached the encoder";
    case VP8_ENC_ERROR_INVALID_CONFIGURATION: return "invalid encoder configuration";
    case VP8_ENC_ERROR_BAD_DIMENSION: return "the image is too large for the WebP format (max 16383 x 16383)";
    case VP8_ENC_ERROR_PARTITION0_OVERFLOW:
    case VP8_ENC_ERROR_PARTITION_OVERFLOW: return "the encoder partition overflowed";
    case VP8_ENC_ERROR_BAD_WRITE: return "the encoder could not write its output";
    case VP8_ENC_ERROR_FILE_TOO_BIG: return "the encoded file would exceed 4 GB";
    case VP8_ENC_ERROR_USER_ABORT: return "the encode was aborted";
    default: return "unknown encoder error";
  }
}

// Lossless keeps the colours under transparent pixels; lossy keeps alpha
// exact. Null when the configuration holds, else what failed.
const char* configure(WebPConfig& config, float quality, int lossless) {
  // Init must come first, since it fills the fields with defaults that the lines below adjust. It
  // also compares the header's ABI version with the linked library's.
  if (!WebPConfigInit(&config)) return kVersionMismatch;
  if (lossless) {
    // The preset's scale runs from 0 (fast) to 9 (small). It sets method and quality itself, so
    // the caller's quality plays no part in this branch.
    if (!WebPConfigLosslessPreset(&config, 6)) return "invalid lossless preset";
    // Left at 0, the encoder may rewrite the RGB values where alpha is 0 to save bytes, and
    // decoding would not give back the same pixels.
    config.exact = 1;
  } else {
    // Out-of-range values are pulled in rather than refused: 130 encodes as 100 and -5 as 0.
    config.quality = std::clamp(quality, 0.0f, 100.0f);
    config.method = 4;
    config.alpha_quality = 100;
  }
  config.thread_level = 1;
  return WebPValidateConfig(&config) ? nullptr : "invalid WebP encoder configuration";
}

// A block counts as present only with both a pointer and a length. The still encoder uses the same
// test to decide whether it needs a mux at all.
bool has(const std::uint8_t* p, std::size_t n) { return p != nullptr && n != 0; }

// Adds the ICCP and EXIF chunks present; the mux copies them.
bool set_chunks(WebPMux* mux, const std::uint8_t* icc, std::size_t icc_size, const std::uint8_t* exif,
                std::size_t exif_size) {
  // An absent block is skipped and counts as success. After a false the mux may already hold the
  // ICC profile, so the callers delete it without assembling.
  if (has(icc, icc_size)) {
    const WebPData data{icc, icc_size};
    if (WebPMuxSetChunk(mux, "ICCP", &data, 1) != WEBP_MUX_OK) return false;
  }
  if (has(exif, exif_size)) {
    const WebPData data{exif, exif_size};
    if (WebPMuxSetChunk(mux, "EXIF", &data, 1) != WEBP_MUX_OK) return false;
  }
  return true;
}

// Moves an assembled container into a malloc buffer of its own.
bool hand_out(WebPData& assembled, std::uint8_t** out_data, std::size_t* out_size) {
  // The minimum of 1 matters because malloc(0) may return null, which the test below would take
  // for a failed allocation.
  auto* copy = static_cast<std::uint8_t*>(std::malloc(std::max<std::size_t>(assembled.size, 1)));
  if (copy && assembled.size) std::memcpy(copy, assembled.bytes, assembled.size);
  // The size is read before the clear, which resets the struct. The clear comes before the null
  // test so that the container is released on both paths.
  const std::size_t size = assembled.size;
  WebPDataClear(&assembled);
  if (!copy) return false;
  *out_data = copy;
  *out_size = size;
  return true;
}

}  // namespace

extern "C" {

// Imports the pixels, encodes them into a memory writer and, when there is metadata, wraps the
// result with a mux. Cleanup is by hand: an early return has to release whatever exists by then,
// first the picture, then the writer as well, later the mux.
int korvi_webp_encode(const std::uint8_t* rgba, int width, int height, int stride, float quality, int lossless,
                      const std::uint8_t* icc, std::size_t icc_size, const std::uint8_t* exif, std::size_t exif_size,
                      std::uint8_t** out_data, std::size_t* out_size, char* error, std::size_t error_size) {
  // The outputs are reset before any check, so a failed call leaves null and 0 behind instead of
  // stale values.
  if (out_data) *out_data = nullptr;
  if (out_size) *out_size = 0;
  if (!out_size || !rgba || !out_data) return fail(error, error_size, "korvi_webp_encode: missing buffer");
  if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) {
    return fail(error, error_size, "the image is too large for the WebP format (max 16383 x 16383)");
  }
  // The stride is in bytes: a width of 100 needs at least 400, and a larger value allows padding
  // at the end of a row.
  if (stride < 4 * width) return fail(error, error_size, "korvi_webp_encode: stride shorter than a row");
  WebPConfig config;
  WebPPicture picture;
  if (!WebPPictureInit(&picture)) return fail(error, error_size, kVersionMismatch);
  if (const char* failed = configure(config, quality, lossless)) return fail(error, error_size, failed);
  // Must be set before the allocation, because it selects the planes: ARGB for lossless, YUV with
  // alpha for lossy.
  picture.use_argb = lossless ? 1 : 0;
  picture.width = width;
  picture.height = height;
  if (!WebPPictureAlloc(&picture)) return fail(error, error_size, "out of memory allocating the WebP picture");
  if (!WebPPictureImportRGBA(&picture, rgba, stride)) {
    WebPPictureFree(&picture);
    return fail(error, error_size, "the pixels could not be imported into the WebP encoder");
  }
  // The writer grows a heap buffer as the encoder emits bytes; WebPMemoryWrite finds it through
  // custom_ptr. It must stay alive until WebPEncode returns.
  WebPMemoryWriter writer;
  WebPMemoryWriterInit(&writer);
  picture.writer = WebPMemoryWrite;
  picture.custom_ptr = &writer;
  if (!WebPEncode(&config, &picture)) {
    put_error(error, error_size, korvi_webp_error_text(picture.error_code));
    // A failed encode may have written part of its output, so the writer is cleared along with the
    // picture.
    WebPMemoryWriterClear(&writer);
    WebPPictureFree(&picture);
    return 0;
  }
  WebPPictureFree(&picture);
  // WebPEncode already produces a complete RIFF file; only metadata chunks call for the extended
  // container.
  if (!has(icc, icc_size) && !has(exif, exif_size)) {
    *out_data = writer.mem;
    *out_size = writer.size;
    return 1;
  }
  WebPMux* mux = WebPMuxNew();
  if (!mux) {
    WebPMemoryWriterClear(&writer);
    return fail(error, error_size, "out of memory building the WebP container");
  }
  // This only points at the writer's memory, and the 0 passed to WebPMuxSetImage tells the mux not
  // to copy it either. The writer may therefore be cleared only after the mux has been assembled
  // and deleted.
  const WebPData bitstream{writer.mem, writer.size};
  WebPData assembled{nullptr, 0};
  const bool ok = WebPMuxSetImage(mux, &bitstream, 0) == WEBP_MUX_OK && set_chunks(mux, icc, icc_size, exif, exif_size) &&
                  WebPMuxAssemble(mux, &assembled) == WEBP_MUX_OK;
  WebPMuxDelete(mux);
  WebPMemoryWriterClear(&writer);
  if (!ok) {
    WebPDataClear(&assembled);
    return fail(error, error_size, "the WebP metadata container could not be assembled");
  }
  if (!hand_out(assembled, out_data, out_size)) return fail(error, error_size, "out of memory copying the WebP container");
  return 1;
}

// Every frame is a full canvas with the same width, height and stride, and delays holds one
// duration in milliseconds per frame. The frames go through the animation encoder, then the
// assembled file is opened again in a mux to set the loop count and add the metadata.
int korvi_webp_anim_encode(const std::uint8_t* const* frames, const int* delays, int frame_count, int width,
                           int height, int stride, float quality, int lossless, int loop_count,
                           const std::uint8_t* icc, std::size_t icc_size, const std::uint8_t* exif,
                           std::size_t exif_size, std::uint8_t** out_data, std::size_t* out_size, char* error,
                           std::size_t error_size) {
  if (out_data) *out_data = nullptr;
  if (out_size) *out_size = 0;
  if (!out_size || !frames || !delays || !out_data) {
    return fail(error, error_size, "korvi_webp_anim_encode: missing buffer");
  }
  if (frame_count <= 0) return fail(error, error_size, "an animation needs at least one frame");
  if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) {
    return fail(error, error_size, "the image is too large for the WebP format (max 16383 x 16383)");
  }
  if (stride < 4 * width) return fail(error, error_size, "korvi_webp_anim_encode: stride shorter than a row");
  WebPConfig config;
  if (configure(config, quality, lossless) != nullptr) return fail(error, error_size, "invalid WebP encoder configuration");
  WebPAnimEncoderOptions options;
  if (!WebPAnimEncoderOptionsInit(&options)) {
    return fail(error, error_size, "the WebP animation encoder could not be initialised (library version mismatch)");
  }
  // In WebP a loop count of 0 means repeat for ever, so a negative count such as -1 also loops
  // without end.
  options.anim_params.loop_count = std::max(loop_count, 0);
  WebPAnimEncoder* encoder = WebPAnimEncoderNew(width, height, &options);
  if (!encoder) return fail(error, error_size, "the WebP animation encoder could not be created");
  // Reads the text before deleting the encoder, which owns it. The encoder is gone afterwards, so
  // a call to this must be followed by leaving the function.
  auto encoder_error = [&](const char* fallback) {
    const char* text = WebPAnimEncoderGetError(encoder);
    put_error(error, error_size, text && *text ? text : fallback);
    WebPAnimEncoderDelete(encoder);
    return 0;
  };
  // The encoder takes start times, not durations. Delays of 100, 0 and 50 give starts at 0, 100
  // and 101, and the closing call gets 151.
  int timestamp = 0;
  for (int i = 0; i < frame_count; ++i) {
    if (!frames[i]) {
      WebPAnimEncoderDelete(encoder);
      return fail(error, error_size, "korvi_webp_anim_encode: a frame buffer is missing");
    }
    WebPPicture picture;
    if (!WebPPictureInit(&picture)) {
      WebPAnimEncoderDelete(encoder);
      return fail(error, error_size, "the WebP picture could not be initialised");
    }
    // Set for lossy frames too: the animation encoder compares ARGB canvases to find the area that
    // changed between frames.
    picture.use_argb = 1;
    picture.width = width;
    picture.height = height;
    if (!WebPPictureAlloc(&picture)) {
      WebPAnimEncoderDelete(encoder);
      return fail(error, error_size, "out of memory allocating the WebP picture");
    }
    if (!WebPPictureImportRGBA(&picture, frames[i], stride)) {
      WebPPictureFree(&picture);
      WebPAnimEncoderDelete(encoder);
      return fail(error, error_size, "the pixels could not be imported into the WebP encoder");
    }
    const bool added = WebPAnimEncoderAdd(encoder, &picture, timestamp, &config) != 0;
    // Freed before the result is looked at, so success and failure both release the picture.
    WebPPictureFree(&picture);
    if (!added) return encoder_error("a frame could not be added to the animation");
    // Delays below 2, including 0 and negative ones, count as 1 ms. Each start is thus later than
    // the one before; the encoder refuses timestamps that go backwards.
    timestamp += delays[i] < 2 ? 1 : delays[i];
  }
  // A null frame closes the animation and gives the end time of the last frame. Without it the
  // encoder would have to estimate that frame's duration.
  if (!WebPAnimEncoderAdd(encoder, nullptr, timestamp, nullptr)) return encoder_error("the animation could not be closed");
  WebPData assembled{nullptr, 0};
  if (!WebPAnimEncoderAssemble(encoder, &assembled)) return encoder_error("the animation could not be assembled");
  WebPAnimEncoderDelete(encoder);
  // The 1 makes the mux take its own copy, which is why the assembled data can be cleared on the
  // next line, unlike the still path, where the mux borrows.
  WebPMux* mux = WebPMuxCreate(&assembled, 1);
  WebPDataClear(&assembled);
  if (!mux) return fail(error, error_size, "the assembled animation could not be re-opened for muxing");
  bool ok = true;
  WebPMuxAnimParams params;
  // A single frame may be assembled as a plain still with no animation parameters. Failing to read
  // them is then no error, and ok stays true. Reading before setting keeps the background colour
  // as the encoder wrote it.
  if (WebPMuxGetAnimationParams(mux, &params) == WEBP_MUX_OK) {
    params.loop_count = std::max(loop_count, 0);
    ok = WebPMuxSetAnimationParams(mux, &params) == WEBP_MUX_OK;
  }
  WebPData container{nullptr, 0};
  ok = ok && set_chunks(mux, icc, icc_size, exif, exif_size) && WebPMuxAssemble(mux, &container) == WEBP_MUX_OK;
  WebPMuxDelete(mux);
  if (!ok) {
    WebPDataClear(&container);
    return fail(error, error_size, "the WebP animation container could not be assembled");
  }
  if (!hand_out(container, out_data, out_size)) return fail(error, error_size, "out of memory copying the WebP animation");
  return 1;
}

// Null is accepted, as std::free ignores it.
void korvi_webp_free(void* pointer) { std::free(pointer); }

// Opens a decoder just for the canvas header; no frame is decoded. Each output pointer may be
// null, and none is written on failure.
int korvi_webp_anim_info(const std::uint8_t* data, std::size_t size, int* width, int* height, int* frame_count,
                         int* loop_count) {
  if (!data || size == 0) return 0;
  WebPAnimDecoderOptions options;
  if (!WebPAnimDecoderOptionsInit(&options)) return 0;
  const WebPData input{data, size};
  WebPAnimDecoder* decoder = WebPAnimDecoderNew(&input, &options);
  if (!decoder) return 0;
  WebPAnimInfo info;
  const bool ok = WebPAnimDecoderGetInfo(decoder, &info) != 0;
  WebPAnimDecoderDelete(decoder);
  if (!ok) return 0;
  if (width) *width = static_cast<int>(info.canvas_width);
  if (height) *height = static_cast<int>(info.canvas_height);
  if (frame_count) *frame_count = static_cast<int>(info.frame_count);
  if (loop_count) *loop_count = static_cast<int>(info.loop_count);
  return 1;
}

// A frame may build on the canvas left by earlier ones, so decoding starts at the first frame on
// every call. Index 5 costs six decodes, and fetching ten frames one by one costs 55. The result
// is the whole composed canvas, not just the changed rectangle.
std::uint8_t* korvi_webp_anim_frame(const std::uint8_t* data, std::size_t size, int index, int* width, int* height,
                                    int* timestamp) {
  if (!data || size == 0 || index < 0) return nullptr;
  WebPAnimDecoderOptions options;
  if (!WebPAnimDecoderOptionsInit(&options)) return nullptr;
  const WebPData input{data, size};
  WebPAnimDecoder* decoder = WebPAnimDecoderNew(&input, &options);
  if (!decoder) return nullptr;
  WebPAnimInfo info;
  std::uint8_t* copy = nullptr;
  // The cast to unsigned is sound because negative indexes were turned away above.
  if (WebPAnimDecoderGetInfo(decoder, &info) && static_cast<std::uint32_t>(index) < info.frame_count) {
    std::uint8_t* canvas = nullptr;
    // The decoder reports when a frame ends, not when it starts: with durations of 100 and 40 ms,
    // frame 0 gives 100 and frame 1 gives 140.
    int stamp = 0;
    bool ok = true;
    for (int i = 0; i <= index && ok; ++i) ok = WebPAnimDecoderGetNext(decoder, &canvas, &stamp) != 0;
    const std::size_t bytes = static_cast<std::size_t>(info.canvas_width) * info.canvas_height * 4;
    // The canvas belongs to the decoder and dies with it, so it is copied before the delete below.
    if (ok && canvas) copy = static_cast<std::uint8_t*>(std::malloc(std::max<std::size_t>(bytes, 1)));
    if (copy) {
      std::memcpy(copy, canvas, bytes);
      if (width) *width = static_cast<int>(info.canvas_width);
      if (height) *height = static_cast<int>(info.canvas_height);
      if (timestamp) *timestamp = stamp;
    }
  }
  WebPAnimDecoderDelete(decoder);
  return copy;
}

// Parses only the headers, so it is cheap but does not prove that the pixels decode.
int korvi_webp_info(const std::uint8_t* data, std::size_t size, int* width, int* height, int* has_alpha,
                    int* lossless) {
  if (!data || size == 0) return 0;
  WebPBitstreamFeatures features;
  if (WebPGetFeatures(data, size, &features) != VP8_STATUS_OK) return 0;
  if (width) *width = features.width;
  if (height) *height = features.height;
  if (has_alpha) *has_alpha = features.has_alpha ? 1 : 0;
  // Format 2 is lossless and 1 is lossy; animations report 0 for undefined or mixed, and so come
  // out as not lossless.
  if (lossless) *lossless = features.format == 2 ? 1 : 0;
  return 1;
}

// The library's buffer goes back through WebPFree and the caller gets a malloc copy that suits
// korvi_webp_free. Width and height are written only when that copy exists.
std::uint8_t* korvi_webp_decode(const std::uint8_t* data, std::size_t size, int* width, int* height) {
  if (!data || size == 0) return nullptr;
  int w = 0, h = 0;
  std::uint8_t* pixels = WebPDecodeRGBA(data, size, &w, &h);
  if (!pixels) return nullptr;
  const std::size_t bytes = static_cast<std::size_t>(w) * h * 4;
  auto* copy = static_cast<std::uint8_t*>(std::malloc(std::max<std::size_t>(bytes, 1)));
  if (copy) std::memcpy(copy, pixels, bytes);
  WebPFree(pixels);
  if (copy) {
    if (width) *width = w;
    if (height) *height = h;
  }
  return copy;
}

// The name needs exactly four characters, so XMP is asked for with a trailing space. An empty
// chunk gives null just like an absent one, and out_size is left alone then, so callers should set
// it beforehand.
std::uint8_t* korvi_webp_chunk(const std::uint8_t* data, std::size_t size, const char* fourcc, std::size_t* out_size) {
  if (!data || size == 0 || !fourcc || std::strlen(fourcc) != 4) return nullptr;
  const WebPData input{data, size};
  // With 0 the mux borrows the input, and the chunk found is not owned here either; it is copied
  // out before the mux is deleted.
  WebPMux* mux = WebPMuxCreate(&input, 0);
  if (!mux) return nullptr;
  WebPData chunk{nullptr, 0};
  std::uint8_t* copy = nullptr;
  if (WebPMuxGetChunk(mux, fourcc, &chunk) == WEBP_MUX_OK && chunk.size) {
    copy = static_cast<std::uint8_t*>(std::malloc(chunk.size));
    if (copy) {
      std::memcpy(copy, chunk.bytes, chunk.size);
      if (out_size) *out_size = chunk.size;
    }
  }
  WebPMuxDelete(mux);
  return copy;
}

}  // extern "C"

namespace photoanim {

namespace {

void append_u16_le(std::vector<std::uint8_t>& out, std::uint16_t v) { platform::append_uint(&out, v, 2, true); }
void append_u32_le(std::vector<std::uint8_t>& out, std::uint32_t v) { platform::append_uint(&out, v, 4, true); }

// Writes one 12-byte TIFF directory entry: tag, type, a count of 1, and a value. For type 5, a
// rational of 8 bytes, the value does not fit and the field holds an offset instead.
void entry(std::vector<std::uint8_t>& out, std::uint16_t tag, std::uint16_t type, std::uint32_t value) {
  append_u16_le(out, tag);
  append_u16_le(out, type);
  append_u32_le(out, 1);
  append_u32_le(out, value);
}

// Takes over the buffer and frees it on every path shown, so callers must not touch it again. The
// width and height must be those reported with it, since width * height * 4 bytes are read.
bool copy_words(std::uint8_t* buffer, int width, int height, std::vector<std::uint32_t>& pixels) {
  if (!buffer) return false;
  try {
    pixels.resize(static_cast<std::size_t>(width) * height);
  } catch (const std::bad_alloc&) {
    korvi_webp_free(buffer);
    return false;
  }
  std::memcpy(pixels.data(), buffer, pixels.size() * 4);
  korvi_webp_free(buffer);
  return true;
}

}  // namespace

std::vector<std::uint8_t> resolution_exif(double resolution) {
  std::vector<std::uint8_t> out;
  if (!std::isfinite(resolution) || resolution <= 0 || resolution > 1'000'000) return out;
  std::uint32_t numerator = 0, denominator = 1;
  const double whole = std::floor(resolution + 0.5);
  // Whole resolutions are stored over 1 and others over 10000: 72 becomes 72/1, and 118.11 becomes
  // 1181100/10000.
  if (std::fabs(resolution - whole) <= 1e-9) {
    numerator = static_cast<std::uint32_t>(whole);
  } else {
    numerator = static_cast<std::uint32_t>(std::llround(resolution * 10'000));
    denominator = 10'000;
  }
  // The size adds up as 8 for the header, 2 for the entry count, 36 for three entries, 4 for the
  // next-directory link and 16 for two rationals.
  out.reserve(66);
  out.push_back('I');
  out.push_back('I');
  // 42 is TIFF's magic number; then come the offset of the directory, right behind the 8-byte
  // header, and its entry count.
  append_u16_le(out, 42);
  append_u32_le(out, 8);
  append_u16_le(out, 3);
  // The directory ends at byte 50 (8 + 2 + 36 + 4), where the X rational starts, with Y 8 bytes
  // later. Another entry would move both offsets by 12.
  entry(out, 0x011A, 5, 50);
  entry(out, 0x011B, 5, 58);
  // The resolution unit is a 16-bit value, 2 for inches. Written as a little-endian 32-bit word,
  // it lands in the first two bytes of the field, where a reader expects it.
  append_u16_le(out, 0x0128);
  append_u16_le(out, 3);
  append_u32_le(out, 1);
  append_u32_le(out, 2);
  // A link of 0 says that no further directory follows.
  append_u32_le(out, 0);
  for (int i = 0; i < 2; ++i) {
    append_u32_le(out, numerator);
    append_u32_le(out, denominator);
  }
  return out;
}

namespace {

// The file rebuilt with an XMP chunk; the mux sets the extended header's flag.
bool add_xmp_chunk(std::vector<std::uint8_t>& file, const std::string& xmp) {
  const WebPData in{file.data(), file.size()};
  // The 1 gives the mux its own copy, so nothing in it points into the vector that is overwritten
  // below.
  WebPMux* mux = WebPMuxCreate(&in, 1);
  if (!mux) return false;
  const WebPData chunk{reinterpret_cast<const std::uint8_t*>(xmp.data()), xmp.size()};
  WebPData assembled{nullptr, 0};
  const bool ok = WebPMuxSetChunk(mux, "XMP ", &chunk, 1) == WEBP_MUX_OK && WebPMuxAssemble(mux, &assembled) == WEBP_MUX_OK;
  WebPMuxDelete(mux);
  if (ok) {
    try {
      file.assign(assembled.bytes, assembled.bytes + assembled.size);
    } catch (const std::bad_alloc&) {
      WebPDataClear(&assembled);
      return false;
    }
  }
  WebPDataClear(&assembled);
  return ok;
}

}  // namespace

// The buffer is consumed either way; a caller must not free it after a false.
bool take_webp_buffer(std::uint8_t* buffer, std::size_t size, std::vector<std::uint8_t>& bytes) {
  try {
    bytes.assign(buffer, buffer + size);
  } catch (const std::bad_alloc&) {
    bytes.clear();
    korvi_webp_free(buffer);
    return false;
  }
  korvi_webp_free(buffer);
  return true;
}

// Validates at full integer width, narrows for the flat encoder, then takes its buffer over and
// adds XMP. On failure the output is left empty.
bool write_webp(const std::uint8_t* rgba, std::int32_t width, std::int32_t height, std::uint64_t stride,
                const WebPOptions& options, std::vector<std::uint8_t>& output, std::string& error) {
  output.clear();
  error.clear();
  if (!rgba) return error = "There are no pixels to encode.", false;
  if (width < 1 || height < 1) return error = "The image has no pixels.", false;
  if (width > kMaxSide || height > kMaxSide) {
    error = "The image is " + std::to_string(width) + " x " + std::to_string(height) +
            " pixels; the WebP format cannot hold a side larger than " + std::to_string(kMaxSide) + " pixels.";
    return false;
  }
  // The upper bound is the largest int, because the stride is narrowed to int for the flat call.
  if (stride < 4ull * static_cast<std::uint64_t>(width) || stride > 0x7fffffffull) {
    return error = "The pixel rows are shorter than the image is wide.", false;
  }
  // The caller's EXIF block wins outright; the two are not merged. If it is empty and the
  // resolution is out of range, no EXIF chunk is written.
  const std::vector<std::uint8_t> exif = options.exif.empty() ? resolution_exif(options.resolution) : options.exif;
  // Zeroed so that an encoder that leaves no text is recognised below and gets the shorter
  // sentence.
  char message[256] = {0};
  std::uint8_t* data = nullptr;
  std::size_t size = 0;
  const int ok = korvi_webp_encode(rgba, width, height, static_cast<int>(stride), options.quality,
                                   options.lossless ? 1 : 0, options.icc.empty() ? nullptr : options.icc.data(),
                                   options.icc.size(), exif.empty() ? nullptr : exif.data(), exif.size(), &data,
                                   &size, message, sizeof message);
  if (ok && data && size) {
    if (!take_webp_buffer(data, size, output)) return error = "Out of memory holding the encoded WebP.", false;
    // The flat encoder has no XMP parameter, so a second mux pass rebuilds the finished file.
    // Losing the metadata fails the whole write.
    if (!options.xmp.empty() && !add_xmp_chunk(output, options.xmp)) {
      output.clear();
      return error = "The WebP metadata container could not be assembled.", false;
    }
    return true;
  }
  korvi_webp_free(data);
  error = message[0] ? std::string("The WebP file could not be encoded: ") + message
                     : std::string("The WebP file could not be encoded.");
  return false;
}

// Inside this namespace WebPAnimInfo is the struct from this module's header, which hides
// libwebp's type of the same name used by the flat functions above.
bool webp_anim_info(const std::uint8_t* data, std::size_t size, WebPAnimInfo& info) {
  info = {};
  return korvi_webp_anim_info(data, size, &info.width, &info.height, &info.frame_count, &info.loop_count) != 0;
}

bool webp_anim_frame(const std::uint8_t* data, std::size_t size, int index, std::vector<std::uint32_t>& pixels,
                     int& width, int& height, int& timestamp) {
  pixels.clear();
  width = height = timestamp = 0;
  std::uint8_t* buffer = korvi_webp_anim_frame(data, size, index, &width, &height, &timestamp);
  if (copy_words(buffer, width, height, pixels)) return true;
  // The flat call has already filled these if only the copy into the vector failed, so they are
  // zeroed again.
  width = height = timestamp = 0;
  return false;
}

bool webp_info(const std::uint8_t* data, std::size_t size, WebPInfo& info) {
  info = {};
  int alpha = 0, lossless = 0;
  if (!korvi_webp_info(data, size, &info.width, &info.height, &alpha, &lossless)) return false;
  info.has_alpha = alpha != 0;
  info.lossless = lossless != 0;
  return true;
}

bool webp_decode(const std::uint8_t* data, std::size_t size, std::vector<std::uint32_t>& pixels, int& width,
                 int& height) {
  pixels.clear();
  width = height = 0;
  std::uint8_t* buffer = korvi_webp_decode(data, size, &width, &height);
  if (copy_words(buffer, width, height, pixels)) return true;
  width = height = 0;
  return false;
}

// False covers a missing chunk, an unreadable file and a failed copy alike.
bool webp_chunk(const std::uint8_t* data, std::size_t size, const char* fourcc, std::vector<std::uint8_t>& bytes) {
  bytes.clear();
  std::size_t n = 0;
  std::uint8_t* buffer = korvi_webp_chunk(data, size, fourcc, &n);
  return buffer != nullptr && take_webp_buffer(buffer, n, bytes);
}

}  // namespace photoanim
