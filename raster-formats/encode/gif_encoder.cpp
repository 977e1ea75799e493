/*
 * Turns a flat image into a one-image GIF in memory. Each pixel becomes a one-byte index into a
 * 256-entry colour map: gray levels serve as indices directly, colours keep their exact values
 * when few enough, and otherwise giflib reduces them. If some pixel has alpha below 128, index 255
 * is set aside for transparency, which leaves 255 entries for colours. The indices are complete
 * before the giflib file is opened, and the bytes reach the caller only once it has closed without
 * error.
 */
#include <gif_lib.h>

#include <algorithm>
#include <memory>
#include <new>
#include <unordered_map>
#include <unordered_set>

#include "raster-engine/compositor/set_error.h"
#include "raster-formats/encode/flat_encoders.h"
#include "raster-formats/encode/flat_samples.h"

namespace photodoc {

namespace {

// giflib's output callback, appending to the vector passed to EGifOpen. A count short of `length`
// tells giflib that the write failed; the exception is caught because it must not travel through C
// code.
int write_memory(GifFileType* gif, const GifByteType* data, int length) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(gif->UserData);
  try {
    out->insert(out->end(), data, data + length);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  return length;
}

// The distinct colours of the pixels that show (alpha from 128), sorted, as
// the palette when there are at most `limit`; false otherwise.
bool exact_palette(const FlatImage& image, const std::vector<GifByteType>& red, const std::vector<GifByteType>& green,
                   const std::vector<GifByteType>& blue, int limit, std::vector<GifByteType>& indices,
                   GifColorType* palette) {
  const std::size_t count = red.size();
  const std::uint32_t channels = image.channels;
  const auto shows = [&](std::size_t i) {
    return !image.has_alpha() || flat_sample8(image, i * channels + channels - 1) >= 128;
  };
  std::vector<std::uint32_t> colours;
  std::unordered_set<std::uint32_t> seen;
  for (std::size_t i = 0; i < count; ++i) {
    if (!shows(i)) continue;
    // Red 255, green 128 and blue 0 pack to 0xFF8000, so the sort below goes by red first.
    const std::uint32_t packed = std::uint32_t(red[i]) << 16 | std::uint32_t(green[i]) << 8 | blue[i];
    if (seen.insert(packed).second) {
      colours.push_back(packed);
      // Giving up here leaves `indices` and `palette` untouched for the quantizer that the caller
      // tries next.
      if (static_cast<int>(colours.size()) > limit) return false;
    }
  }
  // Sorting makes the palette depend on the set of colours alone, not on where they appear in the
  // picture.
  std::sort(colours.begin(), colours.end());
  std::unordered_map<std::uint32_t, GifByteType> index;
  for (std::size_t k = 0; k < colours.size(); ++k) {
    index.emplace(colours[k], static_cast<GifByteType>(k));
    palette[k] = {GifByteType(colours[k] >> 16), GifByteType(colours[k] >> 8), GifByteType(colours[k])};
  }
  for (std::size_t k = colours.size(); k < 256; ++k) palette[k] = {0, 0, 0};
  for (std::size_t i = 0; i < count; ++i) {
    // Hidden pixels keep their old index; encode_gif gives them 255 afterwards.
    if (!shows(i)) continue;
    indices[i] = index[std::uint32_t(red[i]) << 16 | std::uint32_t(green[i]) << 8 | blue[i]];
  }
  return true;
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
    // An alpha channel with no value below 128 does not count as transparency, so such an image
    // keeps all 256 entries.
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
        // Level 255 would collide with the transparent index, so white moves to 254 when there is
        // transparency.
        indices[i] = static_cast<GifByteType>(transparent && v == 255 ? 254 : v);
      }
    } else {
      // GifQuantizeBuffer wants the three channels as separate planes.
      std::vector<GifByteType> red(count), green(count), blue(count);
      for (std::size_t i = 0; i < count; ++i) {
        red[i] = flat_sample8(image, i * channels);
        green[i] = flat_sample8(image, i * channels + 1);
        blue[i] = flat_sample8(image, i * channels + 2);
      }
      int colours = transparent ? 255 : 256;
      if (exact_palette(image, red, green, blue, colours, indices, map->Colors)) {
        // A picture of few colours keeps them all as they are.
      } else if (GifQuantizeBuffer(static_cast<unsigned>(image.width), static_cast<unsigned>(image.height), &colours,
                            red.data(), green.data(), blue.data(), indices.data(), map->Colors) == GIF_ERROR) {
        return refuse(error, "The colours could not be reduced to a palette.");
      }
    }
    // This comes after the palette step because quantizing assigns an index to hidden pixels too.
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
  // The graphics control extension needs the GIF89a version.
  EGifSetGifVersion(gif, true);
  bool ok = EGifPutScreenDesc(gif, image.width, image.height, 8, 0, map.get()) == GIF_OK;
  // The extension applies to the image that follows it, so it goes in before the image descriptor.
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
  // Closing writes the trailer and frees `gif`, so it runs even after a failure.
  if (EGifCloseFile(gif, &code) != GIF_OK) ok = false;
  if (!ok) return refuse(error, "The GIF encoder failed.");
  *out = std::move(file);
  return true;
}

}  // namespace photodoc
