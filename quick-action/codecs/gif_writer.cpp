// GIF writing through giflib: one frame, colour quantised to 256 entries
// (the last one kept for transparency when there is alpha).

#include <gif_lib.h>

#include <cstring>
#include <memory>

#include "quick-action/codecs/codec.h"

namespace quickaction {

namespace {

// Reduces a bitmap to one palette index per pixel, then streams the indices through giflib into
// the caller's vector. giflib calls write_memory for each piece of output, with the vector as
// UserData. The palette is a plain gray ramp or the quantiser's result, and transparent pixels are
// stamped over the indices afterwards. The giflib calls must keep the order of the format:
// version, screen, graphics control, image descriptor, lines, close.
int write_memory(GifFileType* gif, const GifByteType* data, int length) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(gif->UserData);
  out->insert(out->end(), data, data + length);
  return length;
}

}  // namespace

bool encode_gif(const Bitmap& source, const EncodeOptions&, std::vector<std::uint8_t>* out, std::string* err) {
  Bitmap scratch;
  const Bitmap& image = as_8bit(source, &scratch);
  // GIF stores width and height in 16 bits each, hence 65535.
  if (!image.pixels || image.width > 65535 || image.height > 65535 ||
      (image.model() != ColorModel::gray && image.model() != ColorModel::rgb)) {
    if (err) *err = "GIF cannot hold this image.";
    return false;
  }
  const std::size_t count = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
  const int channels = image.channels();
  const bool gray = image.model() == ColorModel::gray;
  // The last palette entry is kept free for transparency.
  const int transparent = image.alpha ? 255 : NO_TRANSPARENT_COLOR;
  std::vector<GifByteType> indices(count);
  std::unique_ptr<ColorMapObject, void (*)(ColorMapObject*)> map(GifMakeMapObject(256, nullptr), GifFreeMapObject);
  if (!map) {
    if (err) *err = "out of memory.";
    return false;
  }
  if (gray) {
    for (int i = 0; i < 256; ++i) map->Colors[i] = {GifByteType(i), GifByteType(i), GifByteType(i)};
    for (int y = 0; y < image.height; ++y) {
      const std::uint8_t* p = image.row(y);
      for (int x = 0; x < image.width; ++x) {
        // The ramp makes value and index equal; capping at 254 keeps opaque white off the entry
        // reserved for transparency.
        indices[static_cast<std::size_t>(y) * image.width + x] =
            std::min<int>(p[x * channels], image.alpha ? 254 : 255);
      }
    }
  } else {
    std::vector<GifByteType> red(count), green(count), blue(count);
    for (int y = 0; y < image.height; ++y) {
      const std::uint8_t* p = image.row(y);
      for (int x = 0; x < image.width; ++x) {
        const std::size_t i = static_cast<std::size_t>(y) * image.width + x;
        red[i] = p[x * channels];
        green[i] = p[x * channels + 1];
        blue[i] = p[x * channels + 2];
      }
    }
    // Passed by address: the number of entries allowed goes in, the number used comes out. With
    // alpha, 255 entries means indices 0 to 254.
    int colors = image.alpha ? 255 : 256;
    if (GifQuantizeBuffer(static_cast<unsigned>(image.width), static_cast<unsigned>(image.height), &colors,
                          red.data(), green.data(), blue.data(), indices.data(), map->Colors) == GIF_ERROR) {
      if (err) *err = "the colours could not be reduced to a palette.";
      return false;
    }
  }
  if (image.alpha) {
    for (int y = 0; y < image.height; ++y) {
      const std::uint8_t* p = image.row(y);
      for (int x = 0; x < image.width; ++x) {
        if (p[x * channels + channels - 1] < 128) indices[static_cast<std::size_t>(y) * image.width + x] = 255;
      }
    }
  }
  // write_memory only appends, so anything left in the vector would end up before the GIF
  // signature.
  out->clear();
  int error = 0;
  GifFileType* gif = EGifOpen(out, write_memory, &error);
  if (!gif) {
    if (err) *err = std::string(GifErrorString(error)) + ".";
    return false;
  }
  EGifSetGifVersion(gif, true);
  bool ok = EGifPutScreenDesc(gif, image.width, image.height, 8, 0, map.get()) == GIF_OK;
  if (ok && image.alpha) {
    GraphicsControlBlock gcb{DISPOSAL_UNSPECIFIED, false, 0, transparent};
    GifByteType ext[4];
    EGifGCBToExtension(&gcb, ext);
    // A graphics control block applies to the image after it, so it goes out before the
    // descriptor.
    ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, ext) == GIF_OK;
  }
  // The null map makes the frame use the palette written with the screen descriptor.
  ok = ok && EGifPutImageDesc(gif, 0, 0, image.width, image.height, false, nullptr) == GIF_OK;
  for (int y = 0; ok && y < image.height; ++y) {
    ok = EGifPutLine(gif, indices.data() + static_cast<std::size_t>(y) * image.width, image.width) == GIF_OK;
  }
  const int put_error = gif->Error;
  // Closing writes the trailer, so a failure here spoils the file even when each line went
  // through. The earlier error, if there is one, is the one reported.
  if (EGifCloseFile(gif, &error) == GIF_ERROR) ok = false;
  if (!ok && err) *err = std::string(GifErrorString(put_error ? put_error : error)) + ".";
  return ok;
}

}  // namespace quickaction
