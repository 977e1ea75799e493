// JPEG XL through libjxl: the first frame, turned upright, in its original
// colour space; frames are counted. Writing is lossless when the source was
// stored with its original colours, else at libjxl's visually lossless setting.

#include <jxl/decode.h>
#include <jxl/encode.h>
#include <jxl/thread_parallel_runner.h>

#include <bit>
#include <cstring>
#include <memory>

#include "quick-action/codecs/codec.h"
#include "quick-action/codecs/image_metadata.h"

namespace quickaction {

namespace {

// Counts the frames of a JPEG XL file, decodes its first frame with its metadata, and encodes a
// bitmap with profile and metadata boxes. Both readers hand libjxl the whole file at once and then
// loop on JxlDecoderProcessInput, answering each event until one ends the loop. While decode_jxl
// runs, a BoxReader shares its decoder and gathers the Exif and XMP bytes, which are copied to the
// frame after the loop. encode_jxl sets up header, colours, boxes and frame in that order, then
// drains the encoder into a growing vector.
constexpr int kMaxCountedFrames = 1 << 16;

using Decoder = std::unique_ptr<JxlDecoder, void (*)(JxlDecoder*)>;
using Encoder = std::unique_ptr<JxlEncoder, void (*)(JxlEncoder*)>;
using Runner = std::unique_ptr<void, void (*)(void*)>;

// May hold null if libjxl cannot create the runner; the callers then set none, and libjxl works on
// the calling thread.
Runner new_runner() {
  return Runner(JxlThreadParallelRunnerCreate(nullptr, JxlThreadParallelRunnerDefaultNumWorkerThreads()),
                JxlThreadParallelRunnerDestroy);
}

// 16-bit samples pass between libjxl and the bitmap in the machine's own byte order, so no
// swapping is needed.
JxlEndianness native_endianness() {
  return std::endian::native == std::endian::little ? JXL_LITTLE_ENDIAN : JXL_BIG_ENDIAN;
}

const char* kDamaged = "the JPEG XL file is damaged.";

}  // namespace

// Subscribes to header and frame events but not to pixels, so frames are counted without an output
// buffer. A still image is answered from the header alone; an animation is walked to its end or to
// the bound.
bool count_jxl(const SourceFile& file, int* count, std::string* err) {
  Decoder dec(JxlDecoderCreate(nullptr), JxlDecoderDestroy);
  if (!dec || JxlDecoderSubscribeEvents(dec.get(), JXL_DEC_BASIC_INFO | JXL_DEC_FRAME) != JXL_DEC_SUCCESS ||
      JxlDecoderSetInput(dec.get(), file.bytes.data(), file.bytes.size()) != JXL_DEC_SUCCESS) {
    if (err) *err = kDamaged;
    return false;
  }
  // Says that no more bytes will come, so a file cut short ends the loop instead of waiting for
  // input.
  JxlDecoderCloseInput(dec.get());
  int frames = 0;
  bool animated = false;
  for (;;) {
    const JxlDecoderStatus status = JxlDecoderProcessInput(dec.get());
    if (status == JXL_DEC_BASIC_INFO) {
      JxlBasicInfo info;
      if (JxlDecoderGetBasicInfo(dec.get(), &info) != JXL_DEC_SUCCESS) break;
      animated = info.have_animation;
      if (!animated) {
        *count = 1;
        return true;
      }
    } else if (status == JXL_DEC_FRAME) {
      // Bounds the work on a very long animation: at 65536 frames the loop stops and that number
      // is reported.
      if (++frames >= kMaxCountedFrames) break;
    } else {
      // Success, or a damaged tail: the frames seen so far count.
      break;
    }
  }
  // Reached with zero when the header could not be read or an animation broke off before its first
  // frame.
  if (frames == 0) {
    if (err) *err = kDamaged;
    return false;
  }
  *count = frames;
  return true;
}

namespace {

// Collects the Exif and XMP boxes (Brotli-compressed ones unpacked) while
// the file decodes; they may come before or after the picture.
class BoxReader {
 public:
  explicit BoxReader(JxlDecoder* dec) : dec_(dec) {}

  // Starts on a new box. The one before is closed first, because its buffer must be released and
  // trimmed before target_ changes. If a file has two boxes of one kind, the later one overwrites
  // the earlier.
  void on_box() {
    finish();
    JxlBoxType type;
    // JXL_TRUE asks for the type inside a Brotli-compressed box, so packed and plain Exif boxes
    // take the same path.
    if (JxlDecoderGetBoxType(dec_, type, JXL_TRUE) != JXL_DEC_SUCCESS) return;
    // The type is four characters with no terminating zero, so the length is given.
    const std::string name(type, 4);
    if (name == "Exif") {
      target_ = &exif;
    } else if (name == "xml ") {
      target_ = &xmp_bytes;
    } else {
      // With no buffer set, libjxl passes over the content of this box.
      return;
    }
    target_->resize(1 << 16);
    used_ = 0;
    JxlDecoderSetBoxBuffer(dec_, target_->data(), target_->size());
  }

  // More room for the box in hand; false past the bound on metadata size.
  bool grow() {
    if (!target_) return false;
    // Releasing returns the count of unused bytes at the end, and must come before resize, which
    // may move the storage. A full 65536-byte buffer with 0 left gives used_ = 65536; the vector
    // then doubles to 131072 and writing goes on at offset 65536.
    used_ = target_->size() - JxlDecoderReleaseBoxBuffer(dec_);
    // Doubling from 64 KiB reaches this 16 MiB bound after eight steps.
    if (target_->size() >= kMaxBoxBytes) return false;
    target_->resize(target_->size() * 2);
    JxlDecoderSetBoxBuffer(dec_, target_->data() + used_, target_->size() - used_);
    return true;
  }

  // Cuts the vector to the bytes really written: 131072 with 60000 unused becomes 71072. Does
  // nothing when no box is in hand, so it can be called before every box and once more after the
  // loop.
  void finish() {
    if (!target_) return;
    target_->resize(target_->size() - JxlDecoderReleaseBoxBuffer(dec_));
    target_ = nullptr;
  }

  std::vector<std::uint8_t> exif, xmp_bytes;

 private:
  static constexpr std::size_t kMaxBoxBytes = 16u << 20;
  // Borrowed from decode_jxl, whose decoder outlives the reader.
  JxlDecoder* dec_;
  std::vector<std::uint8_t>* target_ = nullptr;
  std::size_t used_ = 0;
};

}  // namespace

// Success depends on a complete first frame alone: trouble after it still leaves a valid result,
// while trouble before it clears the pixels and returns false.
bool decode_jxl(const SourceFile& file, DecodedFrame* out, std::string* err) {
  Decoder dec(JxlDecoderCreate(nullptr), JxlDecoderDestroy);
  Runner runner = new_runner();
  if (!dec ||
      JxlDecoderSubscribeEvents(dec.get(), JXL_DEC_BASIC_INFO | JXL_DEC_COLOR_ENCODING | JXL_DEC_FULL_IMAGE |
                                               JXL_DEC_BOX) != JXL_DEC_SUCCESS ||
      JxlDecoderSetDecompressBoxes(dec.get(), JXL_TRUE) != JXL_DEC_SUCCESS ||
      (runner && JxlDecoderSetParallelRunner(dec.get(), JxlThreadParallelRunner, runner.get()) != JXL_DEC_SUCCESS) ||
      JxlDecoderSetInput(dec.get(), file.bytes.data(), file.bytes.size()) != JXL_DEC_SUCCESS) {
    if (err) *err = kDamaged;
    return false;
  }
  JxlDecoderCloseInput(dec.get());
  JxlBasicInfo info{};
  JxlPixelFormat format{3, JXL_TYPE_UINT8, native_endianness(), 0};
  std::vector<std::uint8_t> icc;
  BoxReader boxes(dec.get());
  bool pictured = false;
  Bitmap& image = out->image;
  for (;;) {
    const JxlDecoderStatus status = JxlDecoderProcessInput(dec.get());
    if (status == JXL_DEC_BASIC_INFO) {
      if (JxlDecoderGetBasicInfo(dec.get(), &info) != JXL_DEC_SUCCESS) break;
      // Checked before the pixel buffer is allocated, since the dimensions come from the file; err
      // is filled by the call.
      if (!plausible_size(info.xsize, info.ysize, file.bytes.size(), err)) return false;
      // Gives 1 for gray, 2 for gray with alpha, 3 for RGB and 4 for RGBA.
      format.num_channels = info.num_color_channels + (info.alpha_bits > 0 ? 1 : 0);
      // A 10-bit file is read as 16-bit, with libjxl scaling its samples to the full range.
      format.data_type = info.bits_per_sample > 8 ? JXL_TYPE_UINT16 : JXL_TYPE_UINT8;
    } else if (status == JXL_DEC_COLOR_ENCODING) {
      std::size_t size = 0;
      // Asks for the profile of the pixels as they are delivered. If it is missing, unreadable or
      // 64 MiB and more, icc stays empty and space_for_pixels has only the model to go by.
      if (JxlDecoderGetICCProfileSize(dec.get(), &format, JXL_COLOR_PROFILE_TARGET_DATA, &size) == JXL_DEC_SUCCESS &&
          size > 0 && size < (64u << 20)) {
        icc.resize(size);
        if (JxlDecoderGetColorAsICCProfile(dec.get(), &format, JXL_COLOR_PROFILE_TARGET_DATA, icc.data(), size) !=
            JXL_DEC_SUCCESS) {
          icc.clear();
        }
      }
    } else if (status == JXL_DEC_NEED_IMAGE_OUT_BUFFER) {
      const ColorModel model = info.num_color_channels == 1 ? ColorModel::gray : ColorModel::rgb;
      std::size_t size = 0;
      // The size check ties the two layouts together: format has alignment 0, so rows are packed,
      // and libjxl's total must equal the bitmap's row size times its height before it may write
      // there.
      if (!image.allocate(static_cast<int>(info.xsize), static_cast<int>(info.ysize), space_for_pixels(icc, model),
                          info.alpha_bits > 0, format.data_type == JXL_TYPE_UINT16 ? 16 : 8) ||
          JxlDecoderImageOutBufferSize(dec.get(), &format, &size) != JXL_DEC_SUCCESS ||
          size != image.bytes_per_row() * static_cast<std::size_t>(image.height)) {
        image.pixels.reset();
        if (err) *err = "out of memory.";
        return false;
      }
      // libjxl writes straight into the bitmap, so its pixels must stay in place until the full
      // image event.
      if (JxlDecoderSetImageOutBuffer(dec.get(), &format, image.pixels.get(), size) != JXL_DEC_SUCCESS) break;
    } else if (status == JXL_DEC_FULL_IMAGE) {
      // Only the first frame is wanted; what follows is read for its boxes.
      if (!pictured && info.alpha_premultiplied) unpremultiply(&image);
      pictured = true;
      // Later frames are passed over undecoded, so they ask for no buffer and the first picture is
      // not overwritten.
      JxlDecoderSkipFrames(dec.get(), kMaxCountedFrames);
    } else if (status == JXL_DEC_BOX) {
      boxes.on_box();
    } else if (status == JXL_DEC_BOX_NEED_MORE_OUTPUT) {
      // An oversized box ends the whole loop, so the picture is kept only if it was already
      // complete.
      if (!boxes.grow()) break;
    } else {
      break;  // success, or damage after the picture: what was read stands
    }
  }
  boxes.finish();
  if (!pictured) {
    image.pixels.reset();
    if (err) *err = kDamaged;
    return false;
  }
  // The Exif box starts with the offset of the TIFF header.
  if (boxes.exif.size() > 4) {
    // Big-endian offset, counted from after its own four bytes: 0 gives 4, and 6 gives 10. An
    // offset past the end leaves out->exif untouched.
    const std::size_t offset = 4 + ((std::size_t(boxes.exif[0]) << 24) | (boxes.exif[1] << 16) |
                                    (boxes.exif[2] << 8) | boxes.exif[3]);
    if (offset < boxes.exif.size()) out->exif.assign(boxes.exif.begin() + static_cast<std::ptrdiff_t>(offset), boxes.exif.end());
  }
  out->xmp.assign(boxes.xmp_bytes.begin(), boxes.xmp_bytes.end());
  // False when the file stored its colours in libjxl's own XYB space; such files are written again
  // with loss.
  out->lossless = info.uses_original_profile;
  // libjxl turns the pixels by default, and the size in the header is already the upright one, so
  // no caller should turn them again.
  out->oriented = true;
  return true;
}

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
  const bool boxes = options.metadata && (!options.metadata->exif.empty() || !options.metadata->xmp.empty());
  // Init gives the unset fields defined defaults, among them alpha that is not premultiplied.
  JxlBasicInfo info;
  JxlEncoderInitBasicInfo(&info);
  info.xsize = static_cast<std::uint32_t>(image.width);
  info.ysize = static_cast<std::uint32_t>(image.height);
  info.bits_per_sample = static_cast<std::uint32_t>(image.bits);
  info.num_color_channels = image.model() == ColorModel::gray ? 1 : 3;
  info.num_extra_channels = image.alpha ? 1 : 0;
  info.alpha_bits = image.alpha ? static_cast<std::uint32_t>(image.bits) : 0;
  // Lossless coding needs the original profile; with JXL_FALSE libjxl may convert to XYB.
  info.uses_original_profile = options.lossless ? JXL_TRUE : JXL_FALSE;
  const std::vector<std::uint8_t>& icc = image.space->icc();
  // Boxes must be enabled before any output is made, and are left off when there is no metadata to
  // write.
  bool ok = (!boxes || JxlEncoderUseBoxes(enc.get()) == JXL_ENC_SUCCESS) &&
            JxlEncoderSetBasicInfo(enc.get(), &info) == JXL_ENC_SUCCESS;
  // sRGB is named rather than embedded, so that readers get sRGB pixels back
  // from lossy files too.
  const bool named_srgb = image.space->icc() == ColorSpace::srgb()->icc();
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
      // The four zero bytes say the TIFF header follows at once; decode_jxl turns that 0 into
      // offset 4 and gets the same bytes back.
      exif.insert(exif.end(), options.metadata->exif.begin(), options.metadata->exif.end());
      ok = JxlEncoderAddBox(enc.get(), "Exif", exif.data(), exif.size(), JXL_FALSE) == JXL_ENC_SUCCESS;
    }
    if (ok && !options.metadata->xmp.empty()) {
      ok = JxlEncoderAddBox(enc.get(), "xml ", reinterpret_cast<const std::uint8_t*>(options.metadata->xmp.data()),
                            options.metadata->xmp.size(), JXL_FALSE) == JXL_ENC_SUCCESS;
    }
    JxlEncoderCloseBoxes(enc.get());
  }
  // Owned by the encoder, so it is not freed here. Unless lossless is set, the distance stays at
  // libjxl's default.
  JxlEncoderFrameSettings* settings = ok ? JxlEncoderFrameSettingsCreate(enc.get(), nullptr) : nullptr;
  if (settings && options.lossless) {
    ok = JxlEncoderSetFrameLossless(settings, JXL_TRUE) == JXL_ENC_SUCCESS;
  }
  const JxlPixelFormat format{static_cast<std::uint32_t>(image.channels()),
                              image.bits == 16 ? JXL_TYPE_UINT16 : JXL_TYPE_UINT8, native_endianness(), 0};
  ok = ok && settings &&
       JxlEncoderAddImageFrame(settings, &format, image.pixels.get(),
                               image.bytes_per_row() * static_cast<std::size_t>(image.height)) == JXL_ENC_SUCCESS;
  if (!ok) {
    if (err) *err = "the JPEG XL encoder refused the image.";
    return false;
  }
  // Marks the frame as the last one, which libjxl must know before it can finish the stream.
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
    // Kept as an offset because resize may move the storage. With 65520 of 65536 bytes used, the
    // vector doubles to 131072 and 65552 are free.
    const std::size_t used = static_cast<std::size_t>(next - out->data());
    out->resize(out->size() * 2);
    next = out->data() + used;
    avail = out->size() - used;
  }
  // Drops the unused tail, so the size of the vector is the size of the file.
  out->resize(static_cast<std::size_t>(next - out->data()));
  return true;
}

}  // namespace quickaction
