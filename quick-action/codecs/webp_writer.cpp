// WebP writing through libwebp: lossy or lossless after the source, with
// the profile.

#include <webp/encode.h>
#include <webp/mux.h>

#include <cstring>
#include <memory>

#include "quick-action/codecs/codec.h"

namespace quickaction {

// Runs in a fixed order: reduce to 8 bits, configure, bring the pixels to RGB or RGBA, import,
// encode, then wrap with the profile if there is one. out is assigned only near the end, so
// earlier failures leave its old content alone.
bool encode_webp(const Bitmap& source, const EncodeOptions& options, std::vector<std::uint8_t>* out,
                 std::string* err) {
  Bitmap scratch;
  const Bitmap& image = as_8bit(source, &scratch);
  // The limit is 16383 pixels a side, set by the format's 14-bit size fields. A bitmap without
  // pixels is refused here too, before anything is dereferenced.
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
  if (options.quality) config.quality = static_cast<float>(*options.quality * 100.0);
  picture.use_argb = config.lossless;
  picture.width = image.width;
  picture.height = image.height;
  // Gray is spread to RGB: WebP has no gray pictures.
  std::vector<std::uint8_t> rgb;
  const std::uint8_t* pixels = image.pixels.get();
  int stride = static_cast<int>(image.bytes_per_row());
  int channels = image.channels();
  // Afterwards pixels, stride and channels describe either the caller's rows or the expanded copy,
  // so the import need not know which. For a gray image 100 wide with alpha, the stride becomes
  // 400.
  if (image.model() == ColorModel::gray) {
    channels = image.alpha ? 4 : 3;
    rgb.resize(static_cast<std::size_t>(image.width) * image.height * channels);
    for (std::size_t i = 0, n = static_cast<std::size_t>(image.width) * image.height; i < n; ++i) {
      const std::uint8_t* s = pixels + i * image.channels();
      std::uint8_t* d = rgb.data() + i * channels;
      d[0] = d[1] = d[2] = s[0];
      if (image.alpha) d[3] = s[1];
    }
    pixels = rgb.data();
    stride = image.width * channels;
  } else if (image.model() != ColorModel::rgb) {
    // Nothing has been imported yet, so the picture owns no memory and needs no freeing on this
    // return.
    if (err) *err = "WebP holds RGB images only.";
    return false;
  }
  const int imported = channels == 4 ? WebPPictureImportRGBA(&picture, pixels, stride)
                                     : WebPPictureImportRGB(&picture, pixels, stride);
  // Collects the encoder's output in a growing buffer that it owns; each path below has to clear
  // it.
  WebPMemoryWriter writer;
  WebPMemoryWriterInit(&writer);
  picture.writer = WebPMemoryWrite;
  picture.custom_ptr = &writer;
  const bool ok = imported && WebPEncode(&config, &picture);
  WebPPictureFree(&picture);
  if (!ok) {
    WebPMemoryWriterClear(&writer);
    if (err) *err = "the WebP encoder failed.";
    return false;
  }
  const std::vector<std::uint8_t>& icc = image.space->icc();
  bool assembled = true;
  // Without a profile the encoder's output is already a complete file and is copied as it is.
  if (icc.empty()) {
    out->assign(writer.mem, writer.mem + writer.size);
  } else {
    WebPMux* mux = WebPMuxNew();
    const WebPData bitstream{writer.mem, writer.size}, profile{icc.data(), icc.size()};
    WebPData assembled_data{nullptr, 0};
    assembled = mux && WebPMuxSetImage(mux, &bitstream, 1) == WEBP_MUX_OK &&
                WebPMuxSetChunk(mux, "ICCP", &profile, 1) == WEBP_MUX_OK &&
                WebPMuxAssemble(mux, &assembled_data) == WEBP_MUX_OK;
    // Copied before WebPDataClear frees the assembled buffer.
    if (assembled) out->assign(assembled_data.bytes, assembled_data.bytes + assembled_data.size);
    WebPDataClear(&assembled_data);
    WebPMuxDelete(mux);
  }
  // Waits until here because bitstream points into the writer's memory.
  WebPMemoryWriterClear(&writer);
  if (!assembled) {
    if (err) *err = "the WebP file could not be assembled.";
    return false;
  }
  return true;
}

}  // namespace quickaction
