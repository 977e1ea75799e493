#include <gif_lib.h>

#include <memory>
#include <new>

#include "raster-engine/compositor/set_error.h"
#include "raster-formats/encode/flat_encoders.h"
#include "raster-formats/encode/flat_samples.h"

namespace photodoc {

namespace {

int write_memory(GifFileType* gif, const GifByteType* data, int length) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(gif->UserData);
  try {
    out->insert(out->end(), data, data + length);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  return length;
}

}  // namespace

bool encode_gif(const FlatImage& image, double, std::vector<std::uint8_t>* out, std::string* error) {
  if (!out) return refuse(error, "no output buffer");
  if (!flat_image_valid(image)) return refuse(error, "The image has no pixels to encode.");
  if (image.width > 65535 || image.height > 65535) return refuse(error, "GIF files hold at most 65,535 pixels a side.");
  const std::size_t count = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
  const std::uint32_t channels = image.channels;
  bool transparent = false;
  if (image.has_alpha()) {
    for (std::size_t i = 0; i < count && !transparent; ++i) {
      transparent = flat_sample8(image, i * channels + channels - 1) < 128;
    }
  }
  std::vector<GifByteType> indices, file;
  std::unique_ptr<ColorMapObject, void (*)(ColorMapObject*)> map(GifMakeMapObject(256, nullptr), GifFreeMapObject);
  if (!map) return refuse(error, "There is not enough memory to encode the GIF file.");
  try {
    indices.resize(count);
    if (image.gray()) {
      for (int i = 0; i < 256; ++i) map->Colors[i] = {GifByteType(i), GifByteType(i), GifByteType(i)};
      for (std::size_t i = 0; i < count; ++i) {
        const int v = flat_sample8(image, i * channels);
        indices[i] = static_cast<GifByteType>(transparent && v == 255 ? 254 : v);
      }
    } else {
      std::vector<GifByteType> red(count), green(count), blue(count);
      for (std::size_t i = 0; i < count; ++i) {
        red[i] = flat_sample8(image, i * channels);
        green[i] = flat_sample8(image, i * channels + 1);
        blue[i] = flat_sample8(image, i * channels + 2);
      }
      int colours = transparent ? 255 : 256;
      if (GifQuantizeBuffer(static_cast<unsigned>(image.width), static_cast<unsigned>(image.height), &colours,
                            red.data(), green.data(), blue.data(), indices.data(), map->Colors) == GIF_ERROR) {
        return refuse(error, "The colours could not be reduced to a palette.");
      }
    }
    if (transparent) {
      for (std::size_t i = 0; i < count; ++i) {
        if (flat_sample8(image, i * channels + channels - 1) < 128) indices[i] = 255;
      }
    }
  } catch (const std::bad_alloc&) {
    return refuse(error, "There is not enough memory to encode the GIF file.");
  }
  int code = 0;
  GifFileType* gif = EGifOpen(&file, write_memory, &code);
  if (!gif) return refuse(error, std::string("The GIF encoder failed: ") + GifErrorString(code) + ".");
  EGifSetGifVersion(gif, true);
  bool ok = EGifPutScreenDesc(gif, image.width, image.height, 8, 0, map.get()) == GIF_OK;
  if (ok && transparent) {
    GraphicsControlBlock gcb{DISPOSAL_UNSPECIFIED, false, 0, 255};
    GifByteType extension[4];
    EGifGCBToExtension(&gcb, extension);
    ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension) == GIF_OK;
  }
  ok = ok && EGifPutImageDesc(gif, 0, 0, image.width, image.height, false, nullptr) == GIF_OK;
  for (std::int32_t y = 0; ok && y < image.height; ++y) {
    ok = EGifPutLine(gif, indices.data() + static_cast<std::size_t>(y) * image.width, image.width) == GIF_OK;
  }
  code = 0;
  if (EGifCloseFile(gif, &code) != GIF_OK) ok = false;
  if (!ok) return refuse(error, "The GIF encoder failed.");
  *out = std::move(file);
  return true;
}

}  // namespace photodoc
