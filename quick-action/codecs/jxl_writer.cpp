// JPEG XL writing through libjxl: lossless when the source was stored with
// its original colours, else at libjxl's visually lossless setting; with the
// profile (sRGB named), Exif and XMP boxes.

#include <jxl/encode.h>
#include <jxl/thread_parallel_runner.h>

#include <bit>
#include <cstring>
#include <memory>

#include "quick-action/codecs/codec.h"
#include "quick-action/codecs/image_metadata.h"

namespace quickaction {

namespace {

using Encoder = std::unique_ptr<JxlEncoder, void (*)(JxlEncoder*)>;
using Runner = std::unique_ptr<void, void (*)(void*)>;

// Encodes a gray or RGB bitmap, with or without alpha, as a JPEG XL byte vector. encode_jxl
// describes the image first, then sets the colours, adds the metadata boxes and hands over the
// pixels; a single ok flag runs through these steps, so the first failure skips the rest and ends
// in one shared error. After the input is closed, a loop drains the encoder into the vector,
// doubling it as needed. The thread runner is optional: when it cannot be created, the encoder
// works on the calling thread.
Runner new_runner() {
  return Runner(JxlThreadParallelRunnerCreate(nullptr, JxlThreadParallelRunnerDefaultNumWorkerThreads()),
                JxlThreadParallelRunnerDestroy);
}

// Tells libjxl how 16-bit samples lie in memory, so the bitmap can be handed over as it is.
JxlEndianness native_endianness() {
  return std::endian::native == std::endian::little ? JXL_LITTLE_ENDIAN : JXL_BIG_ENDIAN;
}

}  // namespace

// The vector holds a valid file only when this returns true; a failure while draining leaves a
// partly filled buffer in it.
bool encode_jxl(const Bitmap& image, const EncodeOptions& options, std::vector<std::uint8_t>* out, std::string* err) {
  if (image.model() != ColorModel::gray && image.model() != ColorModel::rgb) {
    if (err) *err = "JPEG XL holds gray and RGB images only here.";
    return false;
  }
  Encoder enc(JxlEncoderCreate(nullptr), JxlEncoderDestroy);
  Runner runner = new_runner();
  if (!enc) {
    if (err) *err = "the JPEG XL encoder could not start.";
    return false;
  }
  if (runner) JxlEncoderSetParallelRunner(enc.get(), JxlThreadParallelRunner, runner.get());
  // True when at least one of the two kinds is present; an empty one is skipped below.
  const bool boxes = options.metadata && (!options.metadata->exif.empty() || !options.metadata->xmp.empty());
  JxlBasicInfo info;
  JxlEncoderInitBasicInfo(&info);
  info.xsize = static_cast<std::uint32_t>(image.width);
  info.ysize = static_cast<std::uint32_t>(image.height);
  info.bits_per_sample = static_cast<std::uint32_t>(image.bits);
  info.num_color_channels = image.model() == ColorModel::gray ? 1 : 3;
  info.num_extra_channels = image.alpha ? 1 : 0;
  // Alpha is declared twice, as an extra channel and by its depth, and has the same depth as the
  // colours.
  info.alpha_bits = image.alpha ? static_cast<std::uint32_t>(image.bits) : 0;
  // Has to agree with the lossless frame setting below, which libjxl does not accept on XYB
  // colours.
  info.uses_original_profile = options.lossless ? JXL_TRUE : JXL_FALSE;
  const std::vector<std::uint8_t>& icc = image.space->icc();
  bool ok = (!boxes || JxlEncoderUseBoxes(enc.get()) == JXL_ENC_SUCCESS) &&
            JxlEncoderSetBasicInfo(enc.get(), &info) == JXL_ENC_SUCCESS;
  // sRGB is named rather than embedded, so that readers get sRGB pixels back
  // from lossy files too.
  const bool named_srgb = image.space->icc() == ColorSpace::srgb()->icc();
  // A profile other than sRGB is embedded byte for byte; an image with an empty profile is
  // labelled sRGB, in gray or RGB form.
  if (ok && !icc.empty() && !named_srgb) {
    ok = JxlEncoderSetICCProfile(enc.get(), icc.data(), icc.size()) == JXL_ENC_SUCCESS;
  } else if (ok) {
    JxlColorEncoding srgb;
    JxlColorEncodingSetToSRGB(&srgb, info.num_color_channels == 1);
    ok = JxlEncoderSetColorEncoding(enc.get(), &srgb) == JXL_ENC_SUCCESS;
  }
  if (ok && boxes) {
    if (!options.metadata->exif.empty()) {
      // The Exif box starts with the offset of the TIFF header.
      std::vector<std::uint8_t> exif(4, 0);
      // Four zeros and then the TIFF data: 100 bytes of Exif make a box of 104.
      exif.insert(exif.end(), options.metadata->exif.begin(), options.metadata->exif.end());
      // JXL_FALSE stores the box plain, without Brotli compression.
      ok = JxlEncoderAddBox(enc.get(), "Exif", exif.data(), exif.size(), JXL_FALSE) == JXL_ENC_SUCCESS;
    }
    if (ok && !options.metadata->xmp.empty()) {
      ok = JxlEncoderAddBox(enc.get(), "xml ", reinterpret_cast<const std::uint8_t*>(options.metadata->xmp.data()),
                            options.metadata->xmp.size(), JXL_FALSE) == JXL_ENC_SUCCESS;
    }
    // Ends the metadata; the frame can still be added after this.
    JxlEncoderCloseBoxes(enc.get());
  }
  JxlEncoderFrameSettings* settings = ok ? JxlEncoderFrameSettingsCreate(enc.get(), nullptr) : nullptr;
  if (settings && options.lossless) {
    ok = JxlEncoderSetFrameLossless(settings, JXL_TRUE) == JXL_ENC_SUCCESS;
  }
  // Alignment 0 means rows without padding, which the byte count passed below relies on.
  const JxlPixelFormat format{static_cast<std::uint32_t>(image.channels()),
                              image.bits == 16 ? JXL_TYPE_UINT16 : JXL_TYPE_UINT8, native_endianness(), 0};
  ok = ok && settings &&
       JxlEncoderAddImageFrame(settings, &format, image.pixels.get(),
                               image.bytes_per_row() * static_cast<std::size_t>(image.height)) == JXL_ENC_SUCCESS;
  if (!ok) {
    if (err) *err = "the JPEG XL encoder refused the image.";
    return false;
  }
  JxlEncoderCloseInput(enc.get());
  out->assign(1 << 16, 0);
  std::uint8_t* next = out->data();
  std::size_t avail = out->size();
  for (;;) {
    const JxlEncoderStatus status = JxlEncoderProcessOutput(enc.get(), &next, &avail);
    if (status == JXL_ENC_SUCCESS) break;
    if (status != JXL_ENC_NEED_MORE_OUTPUT) {
      if (err) *err = "the JPEG XL encoder failed.";
      return false;
    }
    // next would dangle after resize, so the position is saved first and the pointer rebuilt from
    // it.
    const std::size_t used = static_cast<std::size_t>(next - out->data());
    out->resize(out->size() * 2);
    next = out->data() + used;
    avail = out->size() - used;
  }
  out->resize(static_cast<std::size_t>(next - out->data()));
  return true;
}

}  // namespace quickaction
