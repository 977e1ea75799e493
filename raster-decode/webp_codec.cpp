// WebP through libwebp: still images by the plain decoder, animations by the
// animation decoder, which composes each frame on the canvas.

#include <webp/decode.h>
#include <webp/demux.h>

#include <cstring>
#include <vector>

#include "platform/byte_order.h"
#include "platform/set_error.h"
#include "raster-decode/decode_sentences.h"
#include "raster-decode/exif_block.h"
#include "raster-decode/system_formats.h"

namespace photodoc {

namespace {

struct DemuxDeleter {
  void operator()(WebPDemuxer* d) const { WebPDemuxDelete(d); }
};
struct AnimDeleter {
  void operator()(WebPAnimDecoder* d) const { WebPAnimDecoderDelete(d); }
};

// Cut short when the RIFF container says it holds more than there is.
std::string failure_sentence(std::span<const std::uint8_t> data) {
  // The RIFF size at byte 4 is little-endian and leaves out the first 8 bytes: a value of 1000
  // needs 1008 bytes in all. The sum is made in 64 bits so that a size near the 32-bit limit does
  // not wrap.
  const bool short_of_riff =
      data.size() >= 8 && std::uint64_t(platform::load_u32(data.data() + 4, true)) + 8 > data.size();
  return short_of_riff ? cut_short_sentence("WebP") : damaged_sentence("WebP", "");
}

// Serves a WebP from bytes it does not own. The demuxer answers questions about canvas, chunks and
// frames; pixels come from the plain decoder or, for animations, from an animation decoder made on
// first use and kept between calls.
class WebpCodec final : public ImageCodec {
 public:
  // Takes ownership of `demux`, which points into `data`, so those bytes must outlive this object.
  WebpCodec(std::span<const std::uint8_t> data, WebPDemuxer* demux) : data_(data), demux_(demux) {
    width_ = static_cast<int>(WebPDemuxGetI(demux, WEBP_FF_CANVAS_WIDTH));
    height_ = static_cast<int>(WebPDemuxGetI(demux, WEBP_FF_CANVAS_HEIGHT));
    const std::uint32_t flags = WebPDemuxGetI(demux, WEBP_FF_FORMAT_FLAGS);
    const int frames = static_cast<int>(WebPDemuxGetI(demux, WEBP_FF_FRAME_COUNT));
    // Needs both the flag and at least two frames; otherwise the file counts as one image and goes
    // through `decode_still`.
    animated_ = (flags & ANIMATION_FLAG) && frames >= 2;
    count_ = animated_ ? frames : 1;
    WebPChunkIterator chunk;
    if ((flags & ICCP_FLAG) && WebPDemuxGetChunk(demux, "ICCP", 1, &chunk)) {
      // Copied before the iterator is released. The release belongs inside the branch, because the
      // iterator is filled only when the chunk was found.
      icc_.assign(chunk.chunk.bytes, chunk.chunk.bytes + chunk.chunk.size);
      WebPDemuxReleaseChunkIterator(&chunk);
    }
    if ((flags & EXIF_FLAG) && WebPDemuxGetChunk(demux, "EXIF", 1, &chunk)) {
      exif_ = read_exif_block({chunk.chunk.bytes, chunk.chunk.size});
      WebPDemuxReleaseChunkIterator(&chunk);
    }
  }

  int image_count() const override { return count_; }

  bool properties(int index, ImageProperties* out) const override {
    out->pixel_width = width_;
    out->pixel_height = height_;
    out->dpi_width = exif_.dpi_width;
    out->dpi_height = exif_.dpi_height;
    out->orientation = exif_.orientation;
    out->names_profile = !icc_.empty();
    WebPIterator it;
    // libwebp numbers frames from 1 and takes 0 to mean the last one, hence the added 1.
    if (WebPDemuxGetFrame(demux_.get(), index + 1, &it)) {
      WebPBitstreamFeatures features;
      // Format 2 is lossless, 1 is lossy and 0 is undefined or mixed.
      out->lossless = WebPGetFeatures(it.fragment.bytes, it.fragment.size, &features) == VP8_STATUS_OK &&
                      features.format == 2;
      if (animated_) {
        // Durations come in milliseconds: 40 becomes 0.04 seconds.
        const double delay = it.duration / 1000.0;
        out->webp_delay = {delay, delay};
      }
      WebPDemuxReleaseIterator(&it);
    }
    return true;
  }

  bool decode(int index, DecodedImage* out, std::string* err) override {
    return animated_ ? decode_frame(index, out, err) : decode_still(out, err);
  }

 private:
  // Reads the features first, because size and alpha decide the buffer, then lets libwebp write
  // straight into the pixels of `out`.
  bool decode_still(DecodedImage* out, std::string* err) {
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config) || WebPGetFeatures(data_.data(), data_.size(), &config.input) != VP8_STATUS_OK) {
      platform::set_error(err, failure_sentence(data_));
      return false;
    }
    const bool alpha = config.input.has_alpha;
    if (!out->allocate(config.input.width, config.input.height, 3, alpha ? AlphaInfo::Straight : AlphaInfo::None, 8)) {
      return false;
    }
    config.output.colorspace = alpha ? MODE_RGBA : MODE_RGB;
    // Makes libwebp use the buffer given below. `WebPFreeDecBuffer` then leaves that memory alone,
    // and it stays with `out`.
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = out->pixels.get();
    config.output.u.RGBA.stride = static_cast<int>(out->bytes_per_row);
    config.output.u.RGBA.size = out->bytes_per_row * static_cast<std::size_t>(out->height);
    if (WebPDecode(data_.data(), data_.size(), &config) != VP8_STATUS_OK) {
      WebPFreeDecBuffer(&config.output);
      // Drops a partly written image so that a failure leaves no pixels behind.
      out->pixels.reset();
      platform::set_error(err, failure_sentence(data_));
      return false;
    }
    WebPFreeDecBuffer(&config.output);
    out->color_space = space();
    return true;
  }

  // Frames build on earlier ones, so they can only be produced in order. After frame 5, asking for
  // 7 decodes 6 and 7, while asking for 5 again rewinds and decodes 0 to 5.
  bool decode_frame(int index, DecodedImage* out, std::string* err) {
    if (!anim_) {
      WebPAnimDecoderOptions options;
      if (!WebPAnimDecoderOptionsInit(&options)) return false;
      options.color_mode = MODE_RGBA;
      options.use_threads = 0;
      const WebPData data{data_.data(), data_.size()};
      anim_.reset(WebPAnimDecoderNew(&data, &options));
      next_frame_ = 0;
    }
    if (!anim_) {
      platform::set_error(err, failure_sentence(data_));
      return false;
    }
    // Rewinding also covers the frame returned last, and it guarantees that the loop below runs at
    // least once and sets `frame`.
    if (index < next_frame_) {
      WebPAnimDecoderReset(anim_.get());
      next_frame_ = 0;
    }
    std::uint8_t* frame = nullptr;
    int timestamp = 0;
    for (; next_frame_ <= index; ++next_frame_) {
      if (!WebPAnimDecoderGetNext(anim_.get(), &frame, &timestamp) || !frame) {
        // Starts over after a failure, so that `next_frame_` and the decoder's own position agree
        // on the next call.
        WebPAnimDecoderReset(anim_.get());
        next_frame_ = 0;
        platform::set_error(err, failure_sentence(data_));
        return false;
      }
    }
    if (!out->allocate(width_, height_, 3, AlphaInfo::Straight, 8)) return false;
    // The canvas belongs to the animation decoder, which reuses it for the next frame, so the
    // pixels are copied out.
    std::memcpy(out->pixels.get(), frame, out->bytes_per_row * static_cast<std::size_t>(height_));
    out->color_space = nullptr;
    return true;
  }

  // A profile that cannot be used, or one that is not RGB, gives way to sRGB, since the decoded
  // samples are RGB.
  ImageColorSpaceRef space() const {
    ImageColorSpaceRef s = color_space_from_icc(icc_);
    return s && s->model == ColorModel::RGB ? s : srgb_color_space();
  }

  std::span<const std::uint8_t> data_;
  std::unique_ptr<WebPDemuxer, DemuxDeleter> demux_;
  std::unique_ptr<WebPAnimDecoder, AnimDeleter> anim_;
  // `next_frame_` is the index the animation decoder will produce next; it must be set to 0
  // whenever that decoder is made or reset.
  int width_ = 0, height_ = 0, count_ = 1, next_frame_ = 0;
  bool animated_ = false;
  std::vector<std::uint8_t> icc_;
  ExifFacts exif_;
};

}  // namespace

std::unique_ptr<ImageCodec> open_webp_codec(const EncodedInput& input, const SystemFormat&, std::string* err) {
  const WebPData data{input.bytes.data(), input.bytes.size()};
  WebPDemuxer* demux = WebPDemux(&data);
  // `WebPDemux` gives null for incomplete data as well as for malformed data, so the sentence is
  // chosen from the RIFF size.
  if (!demux) {
    platform::set_error(err, failure_sentence(input.bytes));
    return nullptr;
  }
  return std::make_unique<WebpCodec>(input.bytes, demux);
}

}  // namespace photodoc
