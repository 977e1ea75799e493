// JPEG XL through libjxl: the first (coalesced) frame in stored orientation,
// 8-bit, 16-bit or float samples as the file holds them; an animation's
// frames are counted, and the Exif and XMP boxes read on request.

#include <jxl/decode.h>
#include <jxl/resizable_parallel_runner.h>

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/set_error.h"
#include "raster-decode/decode_sentences.h"
#include "raster-decode/system_formats.h"

namespace photodoc {

namespace {

struct DecoderDeleter {
  void operator()(JxlDecoder* d) const { JxlDecoderDestroy(d); }
};
struct RunnerDeleter {
  void operator()(void* r) const { JxlResizableParallelRunnerDestroy(r); }
};

// Compares the enumerated values only. An encoding that describes the same colours in another way,
// such as a custom white point, is not matched and goes through its ICC profile instead.
bool is_srgb(const JxlColorEncoding& e) {
  return e.color_space == JXL_COLOR_SPACE_RGB && e.white_point == JXL_WHITE_POINT_D65 &&
         e.primaries == JXL_PRIMARIES_SRGB && e.transfer_function == JXL_TRANSFER_FUNCTION_SRGB;
}

// The input is never closed: a file cut short then leaves libjxl asking for
// more, where a damaged one makes it fail. Both roads stop at the event they
// wait for, so nothing behind it is needed.
std::string failure_sentence(JxlDecoderStatus status) {
  // Every status other than a call for more input counts as damage, including an event the
  // caller's loop did not expect.
  return status == JXL_DEC_NEED_MORE_INPUT ? cut_short_sentence("JPEG XL") : damaged_sentence("JPEG XL", "");
}

// What open() learns, kept for properties() and decode(). A null space means that decode() picks
// the gray or sRGB default.
struct JxlHeader {
  JxlBasicInfo info{};
  ImageColorSpaceRef space;
  bool names_profile = false;
};

class JxlCodec final : public ImageCodec {
 public:
  explicit JxlCodec(std::span<const std::uint8_t> data) : data_(data) {}

  // Reads no further than the colour encoding, so a file cut off in its pixels still opens and
  // fails only in decode(). libjxl reports the basic info first, and read_colour relies on that
  // for the channel count.
  bool open(std::string* err) {
    std::unique_ptr<JxlDecoder, DecoderDeleter> dec(JxlDecoderCreate(nullptr));
    if (!dec || JxlDecoderSubscribeEvents(dec.get(), JXL_DEC_BASIC_INFO | JXL_DEC_COLOR_ENCODING) != JXL_DEC_SUCCESS) {
      return false;
    }
    // Without this libjxl would swap the sides of a rotated image and report it as upright.
    // decode() sets the same, so the pixels agree with the size and orientation given by
    // properties().
    JxlDecoderSetKeepOrientation(dec.get(), JXL_TRUE);
    JxlDecoderSetInput(dec.get(), data_.data(), data_.size());
    bool have_info = false;
    for (;;) {
      const JxlDecoderStatus s = JxlDecoderProcessInput(dec.get());
      if (s == JXL_DEC_BASIC_INFO) {
        have_info = JxlDecoderGetBasicInfo(dec.get(), &header_.info) == JXL_DEC_SUCCESS;
      } else if (s == JXL_DEC_COLOR_ENCODING) {
        read_colour(dec.get());
        break;
      } else {
        platform::set_error(err, failure_sentence(s));
        return false;
      }
    }
    // An empty side is refused here, so the later calls can count on at least one pixel.
    if (!have_info || header_.info.xsize == 0 || header_.info.ysize == 0) return false;
    if (header_.info.have_animation) count_frames();
    return true;
  }

  int image_count() const override { return 1; }

  bool properties(int, ImageProperties* out) const override {
    out->pixel_width = header_.info.xsize;
    out->pixel_height = header_.info.ysize;
    out->orientation = static_cast<int>(header_.info.orientation);
    out->names_profile = header_.names_profile;
    out->lossless = header_.info.uses_original_profile != JXL_FALSE;
    if (frames_ > 1) out->stored_images = frames_;
    return true;
  }

  // The Exif and XMP boxes (Brotli-compressed ones unpacked), which may come
  // before or after the codestream.
  bool metadata_blocks(int, MetadataBlocks* out) const override {
    std::unique_ptr<JxlDecoder, DecoderDeleter> dec(JxlDecoderCreate(nullptr));
    if (!dec || JxlDecoderSubscribeEvents(dec.get(), JXL_DEC_BOX) != JXL_DEC_SUCCESS ||
        JxlDecoderSetDecompressBoxes(dec.get(), JXL_TRUE) != JXL_DEC_SUCCESS) {
      return false;
    }
    JxlDecoderSetInput(dec.get(), data_.data(), data_.size());
    // Tells libjxl that no data follows, which it needs to find the end of a last box that has no
    // stated length.
    JxlDecoderCloseInput(dec.get());
    std::vector<std::uint8_t> exif, xmp;
    std::vector<std::uint8_t>* target = nullptr;
    const auto finish = [&] {
      // Releasing returns the number of bytes left unused, so a 65536-byte buffer with 60000
      // unused shrinks to the 5536 that were written.
      if (target) target->resize(target->size() - JxlDecoderReleaseBoxBuffer(dec.get()));
      target = nullptr;
    };
    for (;;) {
      const JxlDecoderStatus s = JxlDecoderProcessInput(dec.get());
      if (s == JXL_DEC_BOX) {
        finish();
        JxlBoxType type;
        if (JxlDecoderGetBoxType(dec.get(), type, JXL_TRUE) != JXL_DEC_SUCCESS) break;
        const std::string_view name(type, 4);
        target = name == "Exif" ? &exif : name == "xml " ? &xmp : nullptr;
        // The first box of a kind that held data wins; repeats and other kinds get no buffer, and
        // libjxl passes over them.
        if (!target || !target->empty()) {
          target = nullptr;
          continue;
        }
        target->resize(std::size_t(1) << 16);
        JxlDecoderSetBoxBuffer(dec.get(), target->data(), target->size());
      } else if (s == JXL_DEC_BOX_NEED_MORE_OUTPUT && target && target->size() < kMaxBoxBytes) {
        // The buffer must be released before the resize, which may move it. A full 65536 bytes
        // grow to 131072, and writing goes on at offset 65536.
        const std::size_t used = target->size() - JxlDecoderReleaseBoxBuffer(dec.get());
        target->resize(target->size() * 2);
        JxlDecoderSetBoxBuffer(dec.get(), target->data() + used, target->size() - used);
      } else {
        // Done; or damage or a box past the bound, which drops the box in hand.
        if (s == JXL_DEC_SUCCESS) {
          finish();
        } else if (target) {
          target->clear();
        }
        break;
      }
    }
    // The Exif box starts with the offset of the TIFF header behind those four bytes.
    if (exif.size() > 4) {
      // The offset is big-endian and counts from behind its own four bytes. Zero keeps everything
      // from byte 4 on; in a box of 10 bytes an offset of 6 or more points past the end, and no
      // Exif is given out.
      const std::size_t skip = (std::size_t(exif[0]) << 24) | (exif[1] << 16) | (exif[2] << 8) | exif[3];
      if (skip < exif.size() - 4) {
        out->exif.assign(exif.begin() + static_cast<std::ptrdiff_t>(4 + skip), exif.end());
      }
    }
    out->xmp.assign(xmp.begin(), xmp.end());
    // False when neither box gave anything, which is also the answer for a file without metadata.
    return !out->exif.empty() || !out->xmp.empty();
  }

  bool decode(int, DecodedImage* out, std::string* err) override {
    const JxlBasicInfo& info = header_.info;
    const bool is_float = info.exponent_bits_per_sample > 0;
    // Integer samples go into the next container that holds them, so 10-bit data becomes 16-bit;
    // float samples of any width become 32-bit.
    const int bits = is_float ? 32 : info.bits_per_sample > 8 ? 16 : 8;
    const bool alpha = info.alpha_bits > 0;
    const int colors = info.num_color_channels == 1 ? 1 : 3;
    const AlphaInfo alpha_info = !alpha ? AlphaInfo::None
                                 : info.alpha_premultiplied ? AlphaInfo::Premultiplied : AlphaInfo::Straight;
    if (!out->allocate(static_cast<int>(info.xsize), static_cast<int>(info.ysize), colors, alpha_info, bits, is_float)) {
      return false;
    }
    // The final 0 asks for rows without padding. The size check in the loop compares libjxl's
    // figure with the allocated buffer, so a differing row layout is refused before anything is
    // written.
    const JxlPixelFormat format{static_cast<std::uint32_t>(out->components()),
                                is_float ? JXL_TYPE_FLOAT : bits == 16 ? JXL_TYPE_UINT16 : JXL_TYPE_UINT8,
                                JXL_NATIVE_ENDIAN, 0};
    // A new decoder, since the one in open() is gone and the pixels are reached only by reading
    // from the start again.
    std::unique_ptr<JxlDecoder, DecoderDeleter> dec(JxlDecoderCreate(nullptr));
    std::unique_ptr<void, RunnerDeleter> runner(JxlResizableParallelRunnerCreate(nullptr));
    if (!dec || !runner || JxlDecoderSubscribeEvents(dec.get(), JXL_DEC_FULL_IMAGE) != JXL_DEC_SUCCESS ||
        JxlDecoderSetParallelRunner(dec.get(), JxlResizableParallelRunner, runner.get()) != JXL_DEC_SUCCESS) {
      out->pixels.reset();
      return false;
    }
    // The suggestion depends on the image size, so small images do not pay for many threads.
    JxlResizableParallelRunnerSetThreads(runner.get(),
                                         JxlResizableParallelRunnerSuggestThreads(info.xsize, info.ysize));
    JxlDecoderSetKeepOrientation(dec.get(), JXL_TRUE);
    JxlDecoderSetInput(dec.get(), data_.data(), data_.size());
    const std::size_t size = out->bytes_per_row * static_cast<std::size_t>(out->height);
    JxlDecoderStatus s = JXL_DEC_ERROR;
    // The expected course is one request for a buffer and then the full image. Returning at the
    // first full image leaves an animation's later frames undecoded.
    for (;;) {
      s = JxlDecoderProcessInput(dec.get());
      if (s == JXL_DEC_NEED_IMAGE_OUT_BUFFER) {
        std::size_t needed = 0;
        if (JxlDecoderImageOutBufferSize(dec.get(), &format, &needed) != JXL_DEC_SUCCESS || needed != size ||
            JxlDecoderSetImageOutBuffer(dec.get(), &format, out->pixels.get(), size) != JXL_DEC_SUCCESS) {
          break;
        }
      } else if (s == JXL_DEC_FULL_IMAGE) {
        out->color_space = header_.space ? header_.space : colors == 1 ? gray_gamma22_color_space()
                                                                       : srgb_color_space();
        return true;
      } else {
        break;
      }
    }
    // The buffer may be partly written, so it is dropped before the failure is reported.
    out->pixels.reset();
    platform::set_error(err, failure_sentence(s));
    return false;
  }

 private:
  // Needs header_.info filled in. On each early return header_.space stays null and names_profile
  // false, so the image counts as untagged.
  void read_colour(JxlDecoder* dec) {
    JxlColorEncoding encoding{};
    if (JxlDecoderGetColorAsEncodedProfile(dec, nullptr, JXL_COLOR_PROFILE_TARGET_DATA, &encoding) ==
            JXL_DEC_SUCCESS &&
        (is_srgb(encoding) || encoding.color_space == JXL_COLOR_SPACE_GRAY)) {
      return;  // the default spaces of untagged images
    }
    std::size_t size = 0;
    if (JxlDecoderGetICCProfileSize(dec, nullptr, JXL_COLOR_PROFILE_TARGET_DATA, &size) != JXL_DEC_SUCCESS ||
        size == 0) {
      return;
    }
    std::vector<std::uint8_t> icc(size);
    if (JxlDecoderGetColorAsICCProfile(dec, nullptr, JXL_COLOR_PROFILE_TARGET_DATA, icc.data(), size) !=
        JXL_DEC_SUCCESS) {
      return;
    }
    ImageColorSpaceRef space = color_space_from_icc(icc);
    const ColorModel model = header_.info.num_color_channels == 1 ? ColorModel::Monochrome : ColorModel::RGB;
    // A profile whose model does not match the channels is ignored, as with an RGB profile on a
    // one-channel image.
    if (space && space->model == model) {
      header_.space = space;
      header_.names_profile = true;
    }
  }

  // The animation's frames, as far as the data holds whole frame headers.
  void count_frames() {
    // Only frame events are subscribed, so no pixels are decoded. The count ends at the first
    // other status, be it the end, damage or missing data, and keeps what was found until then;
    // the cap bounds the work.
    std::unique_ptr<JxlDecoder, DecoderDeleter> dec(JxlDecoderCreate(nullptr));
    if (!dec || JxlDecoderSubscribeEvents(dec.get(), JXL_DEC_FRAME) != JXL_DEC_SUCCESS) return;
    JxlDecoderSetInput(dec.get(), data_.data(), data_.size());
    JxlDecoderCloseInput(dec.get());
    while (frames_ < kMaxCountedFrames && JxlDecoderProcessInput(dec.get()) == JXL_DEC_FRAME) ++frames_;
  }

  static constexpr int kMaxCountedFrames = 1 << 16;
  // The box buffer starts at 64 KiB and doubles, reaching this 16 MiB after eight steps; a box
  // that needs still more is dropped.
  static constexpr std::size_t kMaxBoxBytes = std::size_t(16) << 20;
  std::span<const std::uint8_t> data_;
  JxlHeader header_;
  int frames_ = 0;
};

}  // namespace

// The codec keeps a view of input.bytes and reads them again in each later pass, so they must
// outlive it.
std::unique_ptr<ImageCodec> open_jxl_codec(const EncodedInput& input, const SystemFormat&, std::string* err) {
  auto codec = std::make_unique<JxlCodec>(input.bytes);
  if (!codec->open(err)) return nullptr;
  return codec;
}

}  // namespace photodoc
