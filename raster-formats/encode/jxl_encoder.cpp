/*
 * Turns raw pixel rows into JPEG XL bytes and reads pixels, profiles and boxes back out, in two
 * layers. The C entries drive libjxl directly and hand out malloc'd buffers; the photodoc
 * functions below them check arguments, call those entries and copy the results into vectors.
 * Writing runs from write_jxl through KorviJxlParams into korvi_jxl_encode, which must set up
 * container, image description, colour, metadata and frame in that order before it pulls output.
 * Each reading entry opens its own decoder over the whole file, subscribes to just the events it
 * needs and loops on the decoder's status. No state is kept between calls.
 */
#include "raster-formats/encode/jxl_encoder.h"

#include <jxl/decode.h>
#include <jxl/encode.h>
#include <jxl/thread_parallel_runner.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "raster-formats/encode/flat_errors.h"
#include "raster-formats/encode/webp_encoder.h"

namespace {

using photodoc::flat_errors::fail;

// Everything one encode holds, released however it ends.
struct EncodeState {
  // Every member starts null and is filled as the encode proceeds, so an early return releases
  // just what exists by then.
  JxlEncoder* encoder = nullptr;
  void* runner = nullptr;
  // Tightly packed copy of the rows, made only when the caller's stride has padding.
  std::uint8_t* packed = nullptr;
  // Owned here until the encode succeeds; then it is set to null and the caller owns the block.
  std::uint8_t* output = nullptr;
  std::uint8_t* exif_box = nullptr;
  ~EncodeState() {
    // The encoder goes before the runner, because it holds a pointer to the runner for its
    // threads.
    if (encoder) JxlEncoderDestroy(encoder);
    if (runner) JxlThreadParallelRunnerDestroy(runner);
    std::free(packed);
    std::free(output);
    std::free(exif_box);
  }
};

// Opens a decoder on a complete file in memory, or returns null with nothing left to release. The
// decoder reads from `data` without copying it, so the bytes must outlive the decoder, and the
// caller destroys it.
JxlDecoder* decoder_over(const std::uint8_t* data, std::size_t size, int events) {
  JxlDecoder* decoder = JxlDecoderCreate(nullptr);
  if (!decoder) return nullptr;
  if (JxlDecoderSubscribeEvents(decoder, events) != JXL_DEC_SUCCESS ||
      JxlDecoderSetInput(decoder, data, size) != JXL_DEC_SUCCESS) {
    JxlDecoderDestroy(decoder);
    return nullptr;
  }
  // Tells the decoder that no more bytes will come, so a truncated file ends in an error and the
  // last box can be seen to end.
  JxlDecoderCloseInput(decoder);
  return decoder;
}

}  // namespace

extern "C" {

// Two curves that meet at quality 30: the linear one gives 0.1 + 70 * 0.09 = 6.4 and the quadratic
// one gives 15.9 - 34.5 + 25 = 6.4. Only the upper end is limited here; jxl_distance_from_quality
// clamps both ends first.
float korvi_jxl_distance_from_quality(float quality) {
  if (quality >= 100.0f) return 0.0f;
  if (quality >= 30.0f) return 0.1f + (100.0f - quality) * 0.09f;
  return 53.0f / 3000.0f * quality * quality - 23.0f / 20.0f * quality + 25.0f;
}

int korvi_jxl_encode(const void* samples, std::uint64_t stride, const KorviJxlParams* params,
                     std::uint8_t** out_data, std::size_t* out_size, char* error, std::size_t error_size) {
  // The outputs are cleared before any check, so every failure leaves a null pointer and a zero
  // size, which write_jxl relies on when it frees `data`.
  if (out_data) *out_data = nullptr;
  if (out_size) *out_size = 0;
  if (!out_size || !samples || !params || !out_data) return fail(error, error_size, "missing arguments");
  const KorviJxlParams& p = *params;
  if (p.width <= 0 || p.height <= 0) return fail(error, error_size, "the image has no pixels");
  if (p.channels != 1 && p.channels != 3) {
    return fail(error, error_size, "only 1 (grayscale) or 3 (RGB) colour channels are supported");
  }
  if (p.bits != 8 && p.bits != 16) return fail(error, error_size, "only 8 and 16 bits per sample are supported");
  const std::uint32_t per_pixel = static_cast<std::uint32_t>(p.channels + (p.alpha ? 1 : 0));
  // Bytes of one row without padding: 100 pixels of RGB with alpha at 16 bits take 100 * 4 * 2 =
  // 800.
  const std::uint64_t row = static_cast<std::uint64_t>(p.width) * per_pixel * (p.bits == 16 ? 2 : 1);
  if (stride < row) return fail(error, error_size, "the pixel rows are shorter than the image is wide");
  EncodeState state;
  const void* pixels = samples;
  const std::uint64_t height = static_cast<std::uint64_t>(p.height);
  // Dividing tests for overflow before the product is formed; height is at least 1 by now.
  if (row > UINT64_MAX / height) return fail(error, error_size, "the image is too large to hold in memory");
  const std::uint64_t total = row * height;
  // The pixel format given to libjxl below has no row padding, so padded rows are closed up first.
  // With a row of 400 bytes and a stride of 512, row 1 moves from offset 512 to offset 400. When
  // stride equals row, the caller's memory is used as it is.
  if (stride > row) {
    if (total > SIZE_MAX) return fail(error, error_size, "the image is too large to hold in memory");
    state.packed = static_cast<std::uint8_t*>(std::malloc(static_cast<std::size_t>(total)));
    if (!state.packed) return fail(error, error_size, "out of memory packing the pixel rows");
    for (std::uint64_t y = 0; y < height; ++y) {
      std::memcpy(state.packed + y * row, static_cast<const std::uint8_t*>(samples) + y * stride, row);
    }
    pixels = state.packed;
  }
  state.encoder = JxlEncoderCreate(nullptr);
  if (!state.encoder) return fail(error, error_size, "the encoder could not be created");
  // Threads are optional: if the runner cannot be made or is refused, the encode goes on with the
  // calling thread alone.
  state.runner = JxlThreadParallelRunnerCreate(nullptr, JxlThreadParallelRunnerDefaultNumWorkerThreads());
  if (state.runner &&
      JxlEncoderSetParallelRunner(state.encoder, JxlThreadParallelRunner, state.runner) != JXL_ENC_SUCCESS) {
    // Cleared right after it is destroyed, otherwise ~EncodeState would destroy it a second time.
    JxlThreadParallelRunnerDestroy(state.runner);
    state.runner = nullptr;
  }
  const bool with_exif = p.exif && p.exif_size;
  // Boxes exist only in the container format, and both choices have to be made before any output
  // is produced.
  if (with_exif && (JxlEncoderUseContainer(state.encoder, JXL_TRUE) != JXL_ENC_SUCCESS ||
                    JxlEncoderUseBoxes(state.encoder) != JXL_ENC_SUCCESS)) {
    return fail(error, error_size, "the container could not be opened for the metadata box");
  }
  JxlBasicInfo info;
  JxlEncoderInitBasicInfo(&info);
  info.xsize = static_cast<std::uint32_t>(p.width);
  info.ysize = static_cast<std::uint32_t>(p.height);
  info.bits_per_sample = static_cast<std::uint32_t>(p.bits);
  // Zero exponent bits declare integer samples rather than floating point.
  info.exponent_bits_per_sample = 0;
  info.num_color_channels = static_cast<std::uint32_t>(p.channels);
  // Alpha is not a colour channel to libjxl but an extra one, so RGB with alpha is 3 colour
  // channels plus 1 extra, while the pixel format counts 4.
  info.num_extra_channels = p.alpha ? 1 : 0;
  info.alpha_bits = p.alpha ? static_cast<std::uint32_t>(p.bits) : 0;
  info.alpha_exponent_bits = 0;
  info.alpha_premultiplied = JXL_FALSE;
  // Lossless coding must keep the samples in their own colour space; lossy coding lets libjxl
  // convert to its internal XYB space.
  info.uses_original_profile = p.lossless ? JXL_TRUE : JXL_FALSE;
  if (JxlEncoderSetBasicInfo(state.encoder, &info) != JXL_ENC_SUCCESS) {
    return fail(error, error_size, "the image description was refused by the encoder");
  }
  // The colour description can only be set once the basic info is in place. Without a profile the
  // samples are declared sRGB, in its gray form for one channel.
  if (p.icc && p.icc_size) {
    if (JxlEncoderSetICCProfile(state.encoder, p.icc, p.icc_size) != JXL_ENC_SUCCESS) {
      return fail(error, error_size, "the ICC profile was refused by the encoder");
    }
  } else {
    JxlColorEncoding colour;
    JxlColorEncodingSetToSRGB(&colour, p.channels == 1 ? JXL_TRUE : JXL_FALSE);
    if (JxlEncoderSetColorEncoding(state.encoder, &colour) != JXL_ENC_SUCCESS) {
      return fail(error, error_size, "the colour encoding was refused by the encoder");
    }
  }
  if (with_exif) {
    // An Exif box starts with a 4-byte offset to the TIFF header. Zero means the header follows at
    // once, so 20 bytes of Exif make a 24-byte box.
    state.exif_box = static_cast<std::uint8_t*>(std::malloc(p.exif_size + 4));
    if (!state.exif_box) return fail(error, error_size, "out of memory building the metadata box");
    std::memset(state.exif_box, 0, 4);
    std::memcpy(state.exif_box + 4, p.exif, p.exif_size);
    if (JxlEncoderAddBox(state.encoder, "Exif", state.exif_box, p.exif_size + 4, JXL_FALSE) != JXL_ENC_SUCCESS) {
      return fail(error, error_size, "the metadata box was refused by the encoder");
    }
    JxlEncoderCloseBoxes(state.encoder);
  }
  JxlEncoderFrameSettings* settings = JxlEncoderFrameSettingsCreate(state.encoder, nullptr);
  if (!settings) return fail(error, error_size, "the frame settings could not be created");
  // An effort below 1 is never passed on, which leaves libjxl's default; one that libjxl refuses
  // ends the encode.
  if (p.effort >= 1 &&
      JxlEncoderFrameSettingsSetOption(settings, JXL_ENC_FRAME_SETTING_EFFORT, p.effort) != JXL_ENC_SUCCESS) {
    return fail(error, error_size, "the effort setting was refused by the encoder");
  }
  if (p.lossless) {
    if (JxlEncoderSetFrameDistance(settings, 0) != JXL_ENC_SUCCESS ||
        JxlEncoderSetFrameLossless(settings, JXL_TRUE) != JXL_ENC_SUCCESS) {
      return fail(error, error_size, "the lossless mode was refused by the encoder");
    }
  } else {
    // libjxl 0.7 has no distance of its own for extra channels: alpha keeps
    // the encoder's default.
    const float d = p.distance < 0 ? 1.0f : std::min(p.distance, 25.0f);
    // `d` is never negative and never above 25: a distance of -1 becomes 1.0 and 40 becomes 25.
    if (JxlEncoderSetFrameDistance(settings, d) != JXL_ENC_SUCCESS) {
      return fail(error, error_size, "the quality setting was refused by the encoder");
    }
  }
  const JxlPixelFormat format{per_pixel, p.bits == 16 ? JXL_TYPE_UINT16 : JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};
  // The size test is repeated because the earlier one runs only when rows are packed; unpadded
  // rows arrive here unchecked.
  if (total > SIZE_MAX ||
      JxlEncoderAddImageFrame(settings, &format, pixels, static_cast<std::size_t>(total)) != JXL_ENC_SUCCESS) {
    return fail(error, error_size, "the pixels were refused by the encoder");
  }
  // Marks the frame just added as the last one; without this the encoder could not finish the
  // file.
  JxlEncoderCloseInput(state.encoder);
  std::size_t capacity = 65536, written = 0;
  state.output = static_cast<std::uint8_t*>(std::malloc(capacity));
  if (!state.output) return fail(error, error_size, "out of memory holding the encoded file");
  for (;;) {
    // Keeps at least 256 KiB free for each call. The first pass grows 65536 to 262144 before any
    // output; if that fills up, the next pass doubles it to 524288.
    while (capacity - written < 262144) {
      auto* grown = static_cast<std::uint8_t*>(std::realloc(state.output, capacity * 2));
      if (!grown) return fail(error, error_size, "out of memory holding the encoded file");
      state.output = grown;
      capacity *= 2;
    }
    std::uint8_t* next = state.output + written;
    std::size_t avail = capacity - written;
    const JxlEncoderStatus status = JxlEncoderProcessOutput(state.encoder, &next, &avail);
    // The encoder advances `next` past what it wrote. The count is stored rather than the pointer,
    // since realloc may move the block.
    written = static_cast<std::size_t>(next - state.output);
    if (status == JXL_ENC_NEED_MORE_OUTPUT) continue;
    if (status != JXL_ENC_SUCCESS) return fail(error, error_size, "the encoder stopped with an error");
    break;
  }
  if (written == 0) return fail(error, error_size, "the encoder produced no bytes");
  *out_data = state.output;
  *out_size = written;
  // The caller now owns the block and gives it back through korvi_jxl_free; left set, the
  // destructor would free it too.
  state.output = nullptr;
  return 1;
}

// Frees with the same C runtime that allocated the buffers. Null is accepted, as with std::free.
void korvi_jxl_free(void* pointer) { std::free(pointer); }

int korvi_jxl_probe(const std::uint8_t* data, std::size_t size, KorviJxlInfo* info) {
  // With missing arguments `*info` is not touched; after this check a failure leaves it zeroed.
  if (!data || size == 0 || !info) return 0;
  *info = {};
  // Only the basic info is subscribed to, so the header is read and no pixels are decoded.
  JxlDecoder* decoder = decoder_over(data, size, JXL_DEC_BASIC_INFO);
  if (!decoder) return 0;
  int ok = 0;
  if (JxlDecoderProcessInput(decoder) == JXL_DEC_BASIC_INFO) {
    JxlBasicInfo basic;
    if (JxlDecoderGetBasicInfo(decoder, &basic) == JXL_DEC_SUCCESS) {
      info->width = static_cast<std::int32_t>(basic.xsize);
      info->height = static_cast<std::int32_t>(basic.ysize);
      info->bits = static_cast<std::int32_t>(basic.bits_per_sample);
      info->channels = static_cast<std::int32_t>(basic.num_color_channels);
      info->has_alpha = basic.alpha_bits != 0;
      info->uses_original_profile = basic.uses_original_profile ? 1 : 0;
      info->in_container = basic.have_container ? 1 : 0;
      ok = 1;
    }
  }
  JxlDecoderDestroy(decoder);
  return ok;
}

// Decodes the first full image into one malloc'd block of interleaved samples at the requested
// depth, whatever depth the file has. The status loop learns the size first, then supplies a
// buffer, then returns it.
void* korvi_jxl_decode(const std::uint8_t* data, std::size_t size, int bits, int* width, int* height, int* channels) {
  // This return leaves the three size outputs as they were, while later failures set them to 0, so
  // callers should initialise them.
  if (!data || size == 0 || (bits != 8 && bits != 16)) return nullptr;
  JxlDecoder* decoder = decoder_over(data, size, JXL_DEC_BASIC_INFO | JXL_DEC_FULL_IMAGE);
  if (!decoder) return nullptr;
  // Pixels stay as stored, without the file's orientation applied, so they match the width and
  // height that are returned.
  JxlDecoderSetKeepOrientation(decoder, JXL_TRUE);
  // Premultiplied colour is divided by alpha again, so callers get straight alpha.
  JxlDecoderSetUnpremultiplyAlpha(decoder, JXL_TRUE);
  JxlPixelFormat format{0, bits == 16 ? JXL_TYPE_UINT16 : JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};
  void* buffer = nullptr;
  int w = 0, h = 0, n = 0;
  for (;;) {
    const JxlDecoderStatus status = JxlDecoderProcessInput(decoder);
    if (status == JXL_DEC_BASIC_INFO) {
      JxlBasicInfo basic;
      if (JxlDecoderGetBasicInfo(decoder, &basic) != JXL_DEC_SUCCESS) break;
      // Colour plus at most one alpha sample; other extra channels in the file are not returned.
      n = static_cast<int>(basic.num_color_channels + (basic.alpha_bits ? 1 : 0));
      w = static_cast<int>(basic.xsize);
      h = static_cast<int>(basic.ysize);
      // The format starts with 0 channels and is completed here, before libjxl uses it to size the
      // buffer.
      format.num_channels = static_cast<std::uint32_t>(n);
    } else if (status == JXL_DEC_NEED_IMAGE_OUT_BUFFER) {
      std::size_t bytes = 0;
      // A second request for a buffer ends the decode as a failure instead of leaking the first
      // one.
      if (buffer || JxlDecoderImageOutBufferSize(decoder, &format, &bytes) != JXL_DEC_SUCCESS) break;
      // At least one byte is requested, because malloc(0) may return null and look like a lack of
      // memory.
      buffer = std::malloc(std::max<std::size_t>(bytes, 1));
      if (!buffer || JxlDecoderSetImageOutBuffer(decoder, &format, buffer, bytes) != JXL_DEC_SUCCESS) break;
    } else if (status == JXL_DEC_FULL_IMAGE) {
      // Returns at the first completed image, so later frames of an animation are not read.
      JxlDecoderDestroy(decoder);
      if (width) *width = w;
      if (height) *height = h;
      if (channels) *channels = n;
      return buffer;
    } else {
      // Errors, truncated input and an end without an image all land here and share the cleanup
      // below.
      break;
    }
  }
  std::free(buffer);
  JxlDecoderDestroy(decoder);
  if (width) *width = 0;
  if (height) *height = 0;
  if (channels) *channels = 0;
  return nullptr;
}

// Returns the ICC profile in a malloc'd block, or null. `*out_size` is written only on success.
std::uint8_t* korvi_jxl_icc_profile(const std::uint8_t* data, std::size_t size, std::size_t* out_size) {
  if (!data || size == 0) return nullptr;
  JxlDecoder* decoder = decoder_over(data, size, JXL_DEC_BASIC_INFO | JXL_DEC_COLOR_ENCODING);
  if (!decoder) return nullptr;
  std::uint8_t* profile = nullptr;
  for (;;) {
    const JxlDecoderStatus status = JxlDecoderProcessInput(decoder);
    if (status == JXL_DEC_BASIC_INFO) continue;
    if (status == JXL_DEC_COLOR_ENCODING) {
      std::size_t n = 0;
      // Asks for the profile that describes the file's original colour, not the one of decoded
      // pixels.
      if (JxlDecoderGetICCProfileSize(decoder, nullptr, JXL_COLOR_PROFILE_TARGET_ORIGINAL, &n) == JXL_DEC_SUCCESS &&
          n > 0) {
        profile = static_cast<std::uint8_t*>(std::malloc(n));
        if (profile && JxlDecoderGetColorAsICCProfile(decoder, nullptr, JXL_COLOR_PROFILE_TARGET_ORIGINAL, profile,
                                                      n) == JXL_DEC_SUCCESS) {
          if (out_size) *out_size = n;
        } else {
          std::free(profile);
          profile = nullptr;
        }
      }
    }
    // Any status other than basic info gets here, so the loop makes one attempt at the profile and
    // stops.
    break;
  }
  JxlDecoderDestroy(decoder);
  return profile;
}

// Returns the contents of the first box of the given type, or null if there is none. An Exif box
// comes back with its 4-byte offset still in front.
std::uint8_t* korvi_jxl_box(const std::uint8_t* data, std::size_t size, const char* type, std::size_t* out_size) {
  // Exactly four characters are needed, since the type is compared below as four bytes without a
  // terminator.
  if (!data || size == 0 || !type || std::strlen(type) != 4) return nullptr;
  JxlDecoder* decoder = decoder_over(data, size, JXL_DEC_BOX);
  if (!decoder) return nullptr;
  // Brotli-compressed boxes are delivered unpacked; the JXL_TRUE passed to JxlDecoderGetBoxType
  // likewise reports the type inside the compression.
  JxlDecoderSetDecompressBoxes(decoder, JXL_TRUE);
  std::uint8_t* buffer = nullptr;
  std::size_t capacity = 0;
  std::size_t filled = 0;
  bool reading = false;
  std::uint8_t* result = nullptr;
  for (;;) {
    const JxlDecoderStatus status = JxlDecoderProcessInput(decoder);
    // The decoder has no event for the end of a box: it shows as the next box starting or the file
    // ending. This test must come before the general box branch, which would take the next box for
    // a new candidate.
    if (reading && (status == JXL_DEC_BOX || status == JXL_DEC_SUCCESS)) {
      // Releasing the buffer returns its unused bytes: 65536 with 65000 left means the box held
      // 536.
      const std::size_t left = JxlDecoderReleaseBoxBuffer(decoder);
      filled = capacity - left;
      result = buffer;
      // Ownership has passed to `result`, so the free after the loop has nothing to release.
      buffer = nullptr;
      if (out_size) *out_size = filled;
      break;
    }
    if (status == JXL_DEC_BOX) {
      JxlBoxType found;
      if (JxlDecoderGetBoxType(decoder, found, JXL_TRUE) != JXL_DEC_SUCCESS) break;
      if (std::memcmp(found, type, 4) != 0) continue;
      capacity = 65536;
      buffer = static_cast<std::uint8_t*>(std::malloc(capacity));
      if (!buffer || JxlDecoderSetBoxBuffer(decoder, buffer, capacity) != JXL_DEC_SUCCESS) break;
      reading = true;
    } else if (status == JXL_DEC_BOX_NEED_MORE_OUTPUT && reading) {
      // The decoder must let go of the buffer before realloc, which may move it.
      const std::size_t left = JxlDecoderReleaseBoxBuffer(decoder);
      const std::size_t used = capacity - left;
      auto* grown = static_cast<std::uint8_t*>(std::realloc(buffer, capacity * 2));
      // A failed realloc leaves the old block in `buffer`, and the free after the loop releases
      // it.
      if (!grown) break;
      buffer = grown;
      capacity *= 2;
      // Writing resumes behind the bytes already held: a full 65536-byte buffer grows to 131072
      // and the decoder gets the second half.
      if (JxlDecoderSetBoxBuffer(decoder, buffer + used, capacity - used) != JXL_DEC_SUCCESS) break;
    } else {
      break;
    }
  }
  std::free(buffer);
  JxlDecoderDestroy(decoder);
  return result;
}

}  // extern "C"

namespace photodoc {

namespace {

// Copies a C entry's buffer into `bytes` and frees it on success and when memory runs out, so the
// caller must not use it again. Null means failure; a non-null buffer with n of 0 gives true and
// an empty vector.
bool take_bytes(std::uint8_t* buffer, std::size_t n, std::vector<std::uint8_t>& bytes) {
  bytes.clear();
  if (!buffer) return false;
  try {
    bytes.assign(buffer, buffer + n);
  } catch (const std::bad_alloc&) {
    korvi_jxl_free(buffer);
    return false;
  }
  korvi_jxl_free(buffer);
  return true;
}

}  // namespace

float jxl_distance_from_quality(float quality) {
  return korvi_jxl_distance_from_quality(std::clamp(quality, 0.0f, 100.0f));
}

// Checks the image with messages fit for a user, then calls the C entry. `output` holds the file
// only when this returns true, and `error` is set whenever it returns false.
bool write_jxl(const void* samples, std::uint64_t stride, const JxlImage& image, const JxlOptions& options,
               std::vector<std::uint8_t>& output, std::string& error) {
  output.clear();
  error.clear();
  // The comma expression stores the message and then returns false; the same form is used in the
  // checks below.
  if (!samples) return error = "There are no pixels to encode.", false;
  if (image.width < 1 || image.height < 1) return error = "The image has no pixels.", false;
  if (image.channels != 1 && image.channels != 3) {
    return error = "Only grayscale and RGB images can be written as JPEG XL.", false;
  }
  if (image.bits != 8 && image.bits != 16) return error = "Only 8-bit and 16-bit samples can be written as JPEG XL.", false;
  constexpr std::uint64_t kSide = 1ull << 30, kPixels = 1ull << 40;
  if (image.width > kSide || image.height > kSide) {
    error = "The image is " + std::to_string(image.width) + " x " + std::to_string(image.height) +
            " pixels; the JPEG XL format cannot hold a side larger than " + std::to_string(kSide) + " pixels.";
    return false;
  }
  // One side is widened before multiplying; in 32 bits, 65536 x 65536 would wrap to 0 and pass.
  if (static_cast<std::uint64_t>(image.width) * image.height > kPixels) {
    error = "The image has more than " + std::to_string(kPixels) +
            " pixels, which is more than the JPEG XL format can hold.";
    return false;
  }
  // Cannot overflow after the side check: at most 2^30 pixels * 4 samples * 2 bytes = 2^33.
  const std::uint64_t row =
      static_cast<std::uint64_t>(image.width) * (image.channels + (image.alpha ? 1 : 0)) * (image.bits == 16 ? 2 : 1);
  if (stride < row) return error = "The pixel rows are shorter than the image is wide.", false;
  // The flat entry counts in 32-bit sides; the format's own limit is larger.
  if (image.width > 0x7fffffffu || image.height > 0x7fffffffu) {
    return error = "The JPEG XL file could not be encoded: the image has too many pixels.", false;
  }
  const std::vector<std::uint8_t> exif = photoanim::resolution_exif(options.resolution);
  KorviJxlParams params{};
  params.width = static_cast<std::int32_t>(image.width);
  params.height = static_cast<std::int32_t>(image.height);
  params.channels = static_cast<std::int32_t>(image.channels);
  params.alpha = image.alpha ? 1 : 0;
  params.bits = static_cast<std::int32_t>(image.bits);
  params.lossless = options.lossless ? 1 : 0;
  params.distance = options.lossless ? 0.0f : jxl_distance_from_quality(options.quality);
  params.effort = options.effort;
  // An empty profile becomes null, which makes korvi_jxl_encode declare sRGB. The pointers borrow
  // from `options` and `exif`, which both outlive the call.
  params.icc = options.icc.empty() ? nullptr : options.icc.data();
  params.icc_size = options.icc.size();
  params.exif = exif.empty() ? nullptr : exif.data();
  params.exif_size = exif.size();
  char message[256] = {0};
  std::uint8_t* data = nullptr;
  std::size_t size = 0;
  if (korvi_jxl_encode(samples, stride, &params, &data, &size, message, sizeof message) && data && size) {
    try {
      output.assign(data, data + size);
    } catch (const std::bad_alloc&) {
      // The C buffer has no owner object here, so it has to be freed by hand before leaving the
      // catch.
      korvi_jxl_free(data);
      output.clear();
      return error = "Out of memory holding the encoded JPEG XL.", false;
    }
    korvi_jxl_free(data);
    return true;
  }
  // After a failed encode `data` is null and this does nothing.
  korvi_jxl_free(data);
  // The buffer starts zeroed, so an empty first character means that no reason was given.
  error = message[0] ? std::string("The JPEG XL file could not be encoded: ") + message
                     : std::string("The JPEG XL file could not be encoded.");
  return false;
}

bool jxl_probe(const std::uint8_t* data, std::size_t size, JxlInfo& info) {
  // `info` is reset first, so a failed probe leaves the defaults rather than an earlier file's
  // values.
  info = {};
  KorviJxlInfo flat{};
  if (!korvi_jxl_probe(data, size, &flat)) return false;
  info.width = static_cast<std::uint32_t>(flat.width);
  info.height = static_cast<std::uint32_t>(flat.height);
  info.bits = static_cast<std::uint32_t>(flat.bits);
  info.channels = static_cast<std::uint32_t>(flat.channels);
  info.has_alpha = flat.has_alpha != 0;
  info.uses_original_profile = flat.uses_original_profile != 0;
  info.in_container = flat.in_container != 0;
  return true;
}

// Probes first to fill `info`, then decodes with a second decoder. `info.bits` is the depth stored
// in the file and may differ from `bits`, the depth of the samples. `info` stays filled if only
// the decode fails.
bool jxl_decode(const std::uint8_t* data, std::size_t size, int bits, std::vector<std::uint8_t>& samples,
                JxlInfo& info) {
  samples.clear();
  if (bits != 8 && bits != 16) return false;
  if (!jxl_probe(data, size, info)) return false;
  int w = 0, h = 0, n = 0;
  void* buffer = korvi_jxl_decode(data, size, bits, &w, &h, &n);
  // Matches the decoder's buffer because its rows have no padding: 10 x 4 pixels with 4 channels
  // at 16 bits take 320 bytes. After a failed decode the sizes are 0 and the buffer is null, so
  // take_bytes returns false.
  const std::size_t bytes = static_cast<std::size_t>(w) * h * n * (bits / 8);
  return take_bytes(static_cast<std::uint8_t*>(buffer), bytes, samples);
}

// False covers both an unreadable file and one that yields no profile; `bytes` is empty in either
// case.
bool jxl_icc_profile(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& bytes) {
  std::size_t n = 0;
  std::uint8_t* buffer = korvi_jxl_icc_profile(data, size, &n);
  return take_bytes(buffer, n, bytes);
}

// A type that is not four characters long gives false, the same result as a box that is not found.
bool jxl_box(const std::uint8_t* data, std::size_t size, const char* type, std::vector<std::uint8_t>& bytes) {
  std::size_t n = 0;
  std::uint8_t* buffer = korvi_jxl_box(data, size, type, &n);
  return take_bytes(buffer, n, bytes);
}

}  // namespace photodoc
