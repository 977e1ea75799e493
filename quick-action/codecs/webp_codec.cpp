// WebP through libwebp: the first frame of still and animated files with the
// embedded profile; lossy or lossless writing after the source.

#include <webp/decode.h>
#include <webp/demux.h>
#include <webp/encode.h>
#include <webp/mux.h>

#include <cstring>
#include <memory>

#include "quick-action/codecs/codec.h"

namespace quickaction {

namespace {

// Lets each return path close the demuxer without a call of its own.
struct DemuxDeleter {
  void operator()(WebPDemuxer* d) const { WebPDemuxDelete(d); }
};
using Demuxer = std::unique_ptr<WebPDemuxer, DemuxDeleter>;

// The demuxer does not copy the file: it and the iterators made from it point into file.bytes,
// which must stay alive and unchanged while they are in use. A null result means that the
// container could not be parsed.
Demuxer open_demux(const SourceFile& file, std::string* err) {
  WebPData data{file.bytes.data(), file.bytes.size()};
  Demuxer demux(WebPDemux(&data));
  if (!demux && err) *err = "the WebP file is damaged.";
  return demux;
}

}  // namespace

// Parses the container without decoding pixels. A still image counts as one frame, and the lower
// bound of 1 keeps a zero from reaching the caller.
bool count_webp(const SourceFile& file, int* count, std::string* err) {
  Demuxer demux = open_demux(file, err);
  if (!demux) return false;
  *count = static_cast<int>(std::max<std::uint32_t>(1, WebPDemuxGetI(demux.get(), WEBP_FF_FRAME_COUNT)));
  return true;
}

// Works from the container inwards: canvas size, profile, first frame, then pixels. The size is
// checked before the bitmap is allocated, so an implausible header costs no memory.
bool decode_webp(const SourceFile& file, DecodedFrame* out, std::string* err) {
  Demuxer demux = open_demux(file, err);
  if (!demux) return false;
  const int width = static_cast<int>(WebPDemuxGetI(demux.get(), WEBP_FF_CANVAS_WIDTH));
  const int height = static_cast<int>(WebPDemuxGetI(demux.get(), WEBP_FF_CANVAS_HEIGHT));
  if (!plausible_size(width, height, file.bytes.size(), err)) return false;
  // Only borrows the chunk's bytes, so the colour space is made before the iterator is released.
  // Without an ICCP chunk the span stays empty and space_for_pixels gets just the colour model.
  std::span<const std::uint8_t> icc;
  WebPChunkIterator chunk;
  const bool has_icc = WebPDemuxGetChunk(demux.get(), "ICCP", 1, &chunk) != 0;
  if (has_icc) icc = {chunk.chunk.bytes, chunk.chunk.size};
  ColorSpaceRef space = space_for_pixels(icc, ColorModel::rgb);
  if (has_icc) WebPDemuxReleaseChunkIterator(&chunk);

  WebPIterator frame;
  // Frames are numbered from 1; 0 would ask for the last one.
  if (!WebPDemuxGetFrame(demux.get(), 1, &frame)) {
    if (err) *err = "the WebP file holds no image.";
    return false;
  }
  // Releases the frame iterator on every return below. Being declared after demux, it runs before
  // the demuxer is deleted.
  struct Release {
    WebPIterator* it;
    ~Release() { WebPDemuxReleaseIterator(it); }
  } release{&frame};
  WebPBitstreamFeatures features;
  if (WebPGetFeatures(frame.fragment.bytes, frame.fragment.size, &features) != VP8_STATUS_OK) {
    if (err) *err = "the WebP file is damaged.";
    return false;
  }
  // An animation's first frame may cover only part of the canvas; the rest
  // stays transparent.
  const bool covers = frame.x_offset == 0 && frame.y_offset == 0 && frame.width == width && frame.height == height;
  Bitmap& image = out->image;
  // A partial frame forces an alpha channel even if it has none itself, because the uncovered
  // canvas must be transparent. The partial branch below relies on this when it addresses the
  // bitmap with 4 bytes per pixel.
  if (!image.allocate(width, height, space, frame.has_alpha || !covers, 8)) {
    if (err) *err = "out of memory.";
    return false;
  }
  const std::size_t stride = image.bytes_per_row();
  bool ok = false;
  // A full-canvas frame is decoded straight into the bitmap, with no second buffer. The decoder
  // gets the buffer size and returns null if the picture does not fit or cannot be decoded.
  if (covers) {
    std::uint8_t* target = image.pixels.get();
    ok = (image.alpha ? WebPDecodeRGBAInto(frame.fragment.bytes, frame.fragment.size, target, stride * height,
                                           static_cast<int>(stride))
                      : WebPDecodeRGBInto(frame.fragment.bytes, frame.fragment.size, target, stride * height,
                                          static_cast<int>(stride))) != nullptr;
  } else {
    // Zero bytes give transparent black wherever the frame does not reach.
    std::memset(image.pixels.get(), 0, stride * static_cast<std::size_t>(height));
    int w = 0, h = 0;
    // Memory from libwebp has to go back through WebPFree. The RGBA decoder delivers 4 bytes per
    // pixel for opaque frames too, with alpha 255, matching the bitmap's layout.
    std::unique_ptr<std::uint8_t, void (*)(void*)> pixels(
        WebPDecodeRGBA(frame.fragment.bytes, frame.fragment.size, &w, &h), WebPFree);
    ok = pixels != nullptr;
    // Copies the frame row by row to its place, clipped to the canvas. On a canvas 400 wide, a
    // frame 200 wide at x 40 copies min(200, 360) = 200 pixels, 800 bytes, starting at byte 160 of
    // the row; at x 300 only 100 pixels would remain visible.
    for (int y = 0; ok && y < h && frame.y_offset + y < height; ++y) {
      const int visible = std::min(w, width - frame.x_offset);
      if (visible <= 0) break;
      std::memcpy(image.row(frame.y_offset + y) + static_cast<std::size_t>(frame.x_offset) * 4,
                  pixels.get() + static_cast<std::size_t>(y) * w * 4, static_cast<std::size_t>(visible) * 4);
    }
  }
  if (!ok) {
    // Drops partly decoded pixels, so the bitmap cannot pass for a finished image.
    image.pixels.reset();
    if (err) *err = "the WebP file is damaged.";
    return false;
  }
  // libwebp reports 1 for lossy and 2 for lossless. The answer describes the first frame only.
  out->lossless = features.format == 2;
  return true;
}

bool encode_webp(const Bitmap& source, const EncodeOptions& options, std::vector<std::uint8_t>* out,
                 std::string* err) {
  // Lives as long as image, which may refer to it when the source had to be converted to 8 bits.
  Bitmap scratch;
  const Bitmap& image = as_8bit(source, &scratch);
  if (!image.pixels || image.width > WEBP_MAX_DIMENSION || image.height > WEBP_MAX_DIMENSION) {
    if (err) *err = "WebP cannot hold this image.";
    return false;
  }
  WebPConfig config;
  WebPPicture picture;
  if (!WebPConfigInit(&config) || !WebPPictureInit(&picture)) {
    if (err) *err = "the WebP encoder could not start.";
    return false;
  }
  config.lossless = options.lossless ? 1 : 0;
  // Quality comes as a fraction: 0.8 becomes 80. If it is absent, the default from WebPConfigInit
  // stays. In lossless mode libwebp reads the number as compression effort, not as fidelity.
  if (options.quality) config.quality = static_cast<float>(*options.quality * 100.0);
  // Must be set before the import, which reads it to choose the storage: ARGB keeps the exact
  // values, while the lossy path converts to YUV with reduced colour resolution.
  picture.use_argb = config.lossless;
  picture.width = image.width;
  picture.height = image.height;
  // Gray is spread to RGB: WebP has no gray pictures.
  std::vector<std::uint8_t> rgb;
  const std::uint8_t* pixels = image.pixels.get();
  int stride = static_cast<int>(image.bytes_per_row());
  int channels = image.channels();
  if (image.model() == ColorModel::gray) {
    channels = image.alpha ? 4 : 3;
    rgb.resize(static_cast<std::size_t>(image.width) * image.height * channels);
    // Pixel i is read at i * channels(), so the gray rows must follow each other without padding.
    // A gray and alpha pair (90, 128) becomes (90, 90, 90, 128).
    for (std::size_t i = 0, n = static_cast<std::size_t>(image.width) * image.height; i < n; ++i) {
      const std::uint8_t* s = pixels + i * image.channels();
      std::uint8_t* d = rgb.data() + i * channels;
      d[0] = d[1] = d[2] = s[0];
      if (image.alpha) d[3] = s[1];
    }
    pixels = rgb.data();
    stride = image.width * channels;
  } else if (image.model() != ColorModel::rgb) {
    if (err) *err = "WebP holds RGB images only.";
    return false;
  }
  const int imported = channels == 4 ? WebPPictureImportRGBA(&picture, pixels, stride)
                                     : WebPPictureImportRGB(&picture, pixels, stride);
  WebPMemoryWriter writer;
  WebPMemoryWriterInit(&writer);
  picture.writer = WebPMemoryWrite;
  picture.custom_ptr = &writer;
  // A failed import skips the encoder, and both cases share the cleanup below. The picture holds
  // its own copy of the pixels and is freed whatever the result.
  const bool ok = imported && WebPEncode(&config, &picture);
  WebPPictureFree(&picture);
  if (!ok) {
    WebPMemoryWriterClear(&writer);
    if (err) *err = "the WebP encoder failed.";
    return false;
  }
  const std::vector<std::uint8_t>& icc = image.space->icc();
  bool assembled = true;
  if (icc.empty()) {
    out->assign(writer.mem, writer.mem + writer.size);
  } else {
    // A profile needs the extended container, so the encoded image is wrapped again together with
    // an ICCP chunk. The && chain stops at the first failure, and the cleanup after it accepts a
    // null mux and empty data.
    WebPMux* mux = WebPMuxNew();
    const WebPData bitstream{writer.mem, writer.size}, profile{icc.data(), icc.size()};
    WebPData assembled_data{nullptr, 0};
    assembled = mux && WebPMuxSetImage(mux, &bitstream, 1) == WEBP_MUX_OK &&
                WebPMuxSetChunk(mux, "ICCP", &profile, 1) == WEBP_MUX_OK &&
                WebPMuxAssemble(mux, &assembled_data) == WEBP_MUX_OK;
    if (assembled) out->assign(assembled_data.bytes, assembled_data.bytes + assembled_data.size);
    WebPDataClear(&assembled_data);
    WebPMuxDelete(mux);
  }
  WebPMemoryWriterClear(&writer);
  if (!assembled) {
    if (err) *err = "the WebP file could not be assembled.";
    return false;
  }
  return true;
}

}  // namespace quickaction
