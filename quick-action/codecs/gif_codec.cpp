// GIF through giflib: the first frame on the logical screen, the frame count,
// and a one-frame writer that quantises colour to 256 entries.

#include <gif_lib.h>

#include <cstring>
#include <memory>

#include "quick-action/codecs/codec.h"

namespace quickaction {

namespace {

// Animations with more frames than this are counted as having this many.
constexpr int kMaxCountedFrames = 1 << 16;

// The cursor giflib reads through. DGifOpen keeps a pointer to it as UserData, so it must outlive
// the GifFileType. at never passes data.size(), which keeps the subtraction in read_memory from
// wrapping.
struct Reader {
  std::span<const std::uint8_t> data;
  std::size_t at = 0;
};

// Copies at most what remains and returns that count. At the end of the data it is 0, a short read
// that giflib reports as an error, which is how a truncated file reaches the callers.
int read_memory(GifFileType* gif, GifByteType* out, int length) {
  auto* r = static_cast<Reader*>(gif->UserData);
  const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(std::max(length, 0)), r->data.size() - r->at);
  std::memcpy(out, r->data.data() + r->at, n);
  r->at += n;
  return static_cast<int>(n);
}

// Appends to the vector given to EGifOpen. Returning the full length tells giflib that the write
// succeeded.
int write_memory(GifFileType* gif, const GifByteType* data, int length) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(gif->UserData);
  out->insert(out->end(), data, data + length);
  return length;
}

// Lets unique_ptr release the decoder on every early return; a close error is dropped, as reading
// is over by then.
struct GifCloser {
  void operator()(GifFileType* gif) const {
    int error = 0;
    DGifCloseFile(gif, &error);
  }
};
using GifReader = std::unique_ptr<GifFileType, GifCloser>;

// DGifOpen already reads the signature and screen descriptor through read_memory, so data that is
// not GIF fails here. The reason comes from error, because there is no GifFileType to ask.
GifReader open_gif(Reader* reader, std::string* err) {
  int error = 0;
  GifReader gif(DGifOpen(reader, read_memory, &error));
  if (!gif && err) *err = std::string("the GIF file is damaged: ") + GifErrorString(error) + ".";
  return gif;
}

// For failures after opening, when the reason sits in gif->Error. GifErrorString gives null for a
// code it does not know.
std::string damaged(GifFileType* gif) {
  const char* why = GifErrorString(gif->Error);
  return std::string("the GIF file is damaged: ") + (why ? why : "unreadable data") + ".";
}

// Skips the rest of an extension or of an image's compressed data.
bool skip_extension(GifFileType* gif, GifByteType* block) {
  // giflib sets block to null at the end of the chain, which must be drained before the next
  // record can be read.
  while (block) {
    if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) return false;
  }
  return true;
}

// Walks the compressed sub-blocks without decompressing them, so counting frames costs no pixel
// work.
bool skip_code(GifFileType* gif) {
  int size = 0;
  GifByteType* block = nullptr;
  if (DGifGetCode(gif, &size, &block) == GIF_ERROR) return false;
  while (block) {
    if (DGifGetCodeNext(gif, &block) == GIF_ERROR) return false;
  }
  return true;
}

}  // namespace

// Counts an image only once its data has been passed over whole: three full frames and half a
// fourth give 3. After opening, an error ends the walk but not the call, so frames already counted
// still stand.
bool count_gif(const SourceFile& file, int* count, std::string* err) {
  Reader reader{file.bytes};
  GifReader gif = open_gif(&reader, err);
  if (!gif) return false;
  int frames = 0;
  GifRecordType record = UNDEFINED_RECORD_TYPE;
  while (record != TERMINATE_RECORD_TYPE && frames < kMaxCountedFrames) {
    if (DGifGetRecordType(gif.get(), &record) == GIF_ERROR) break;  // a truncated tail still counts what came
    if (record == IMAGE_DESC_RECORD_TYPE) {
      if (DGifGetImageDesc(gif.get()) == GIF_ERROR || !skip_code(gif.get())) break;
      ++frames;
    } else if (record == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* block = nullptr;
      if (DGifGetExtension(gif.get(), &code, &block) == GIF_ERROR || !skip_extension(gif.get(), block)) break;
    }
  }
  if (frames == 0) {
    if (err) *err = "the GIF file holds no image.";
    return false;
  }
  *count = frames;
  return true;
}

// Reads records up to the first image descriptor, remembering transparency on the way, then paints
// that frame onto a canvas of the logical screen's size. Unlike count_gif, it fails on a damaged
// record or line.
bool decode_gif(const SourceFile& file, DecodedFrame* out, std::string* err) {
  Reader reader{file.bytes};
  GifReader gif = open_gif(&reader, err);
  if (!gif) return false;
  int transparent = NO_TRANSPARENT_COLOR;
  for (;;) {
    GifRecordType record = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(gif.get(), &record) == GIF_ERROR) {
      if (err) *err = damaged(gif.get());
      return false;
    }
    if (record == TERMINATE_RECORD_TYPE) {
      if (err) *err = "the GIF file holds no image.";
      return false;
    }
    if (record == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* block = nullptr;
      if (DGifGetExtension(gif.get(), &code, &block) == GIF_ERROR) {
        if (err) *err = damaged(gif.get());
        return false;
      }
      GraphicsControlBlock gcb;
      // block[0] is the sub-block's length, 4 for a graphics control block, and the fields start
      // one byte on. The block precedes its image, so the last one met before the descriptor wins.
      if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] == 4 &&
          DGifExtensionToGCB(block[0], block + 1, &gcb) == GIF_OK) {
        transparent = gcb.TransparentColor;
      }
      if (!skip_extension(gif.get(), block)) {
        if (err) *err = damaged(gif.get());
        return false;
      }
      continue;
    }
    if (record != IMAGE_DESC_RECORD_TYPE) continue;
    if (DGifGetImageDesc(gif.get()) == GIF_ERROR) {
      if (err) *err = damaged(gif.get());
      return false;
    }
    break;
  }
  const GifImageDesc& desc = gif->Image;
  // The frame's own palette goes before the screen's; map is null when the file has neither.
  const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
  int width = gif->SWidth, height = gif->SHeight;
  if (width <= 0 || height <= 0) width = desc.Width, height = desc.Height;
  // Both sizes come from the file and both drive allocations below: the screen size for the
  // bitmap, the frame width for line.
  if (!plausible_size(width, height, file.bytes.size(), err) ||
      !plausible_size(desc.Width, desc.Height, file.bytes.size(), err)) {
    return false;
  }
  // A 50x50 frame at (10, 10) on a 100x100 screen leaves a border, so alpha is needed even without
  // a transparent colour.
  const bool covers = desc.Left == 0 && desc.Top == 0 && desc.Width >= width && desc.Height >= height;
  const bool alpha = transparent != NO_TRANSPARENT_COLOR || !covers;
  Bitmap& image = out->image;
  if (!image.allocate(width, height, ColorSpace::assumed_srgb(), alpha, 8)) {
    if (err) *err = "out of memory.";
    return false;
  }
  // With alpha, zero is transparent black, so pixels the frame skips or does not reach need no
  // further write.
  std::memset(image.pixels.get(), 0, image.bytes_per_row() * static_cast<std::size_t>(height));
  std::vector<GifPixelType> line(static_cast<std::size_t>(desc.Width));
  // Interlaced rows come in four passes. For 10 rows the order is 0, 8, then 4, then 2, 6, then 1,
  // 3, 5, 7, 9.
  static constexpr int kPassStart[] = {0, 4, 2, 1}, kPassStep[] = {8, 8, 4, 2};
  const int passes = desc.Interlace ? 4 : 1;
  const int channels = image.channels();
  for (int pass = 0; pass < passes; ++pass) {
    const int start = desc.Interlace ? kPassStart[pass] : 0, step = desc.Interlace ? kPassStep[pass] : 1;
    for (int r = start; r < desc.Height; r += step) {
      if (DGifGetLine(gif.get(), line.data(), desc.Width) == GIF_ERROR) {
        // Drops the half-painted image, so out holds no pixels after a failure.
        image.pixels.reset();
        if (err) *err = damaged(gif.get());
        return false;
      }
      const int y = desc.Top + r;
      // Skipped only after the line was read: the compressed data is one sequential stream, so
      // rows off the screen must be decoded too.
      if (y < 0 || y >= height) continue;
      std::uint8_t* row = image.row(y);
      for (int c = 0; c < desc.Width; ++c) {
        const int x = desc.Left + c;
        const int index = line[static_cast<std::size_t>(c)];
        // NO_TRANSPARENT_COLOR is -1, so without a transparent colour this matches no index.
        if (x < 0 || x >= width || index == transparent) continue;
        std::uint8_t* p = row + static_cast<std::size_t>(x) * channels;
        if (map && index < map->ColorCount) {
          p[0] = map->Colors[index].Red;
          p[1] = map->Colors[index].Green;
          p[2] = map->Colors[index].Blue;
        }
        if (alpha) p[3] = 255;
      }
    }
  }
  return true;
}

bool encode_gif(const Bitmap& source, const EncodeOptions&, std::vector<std::uint8_t>* out, std::string* err) {
  Bitmap scratch;
  const Bitmap& image = as_8bit(source, &scratch);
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
        // The palette is the identity, so the gray value is the index. With alpha, 255 becomes 254
        // and no opaque pixel lands on the transparent entry.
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
        // Overwrites the colour index chosen above, so it must run last. GIF has no partial
        // transparency: alpha 127 becomes transparent, 128 stays opaque.
        if (p[x * channels + channels - 1] < 128) indices[static_cast<std::size_t>(y) * image.width + x] = 255;
      }
    }
  }
  out->clear();
  int error = 0;
  GifFileType* gif = EGifOpen(out, write_memory, &error);
  if (!gif) {
    if (err) *err = std::string(GifErrorString(error)) + ".";
    return false;
  }
  // Selects GIF89a, which the graphics control extension needs; it has to be set before the screen
  // descriptor writes the signature.
  EGifSetGifVersion(gif, true);
  bool ok = EGifPutScreenDesc(gif, image.width, image.height, 8, 0, map.get()) == GIF_OK;
  if (ok && image.alpha) {
    GraphicsControlBlock gcb{DISPOSAL_UNSPECIFIED, false, 0, transparent};
    GifByteType ext[4];
    EGifGCBToExtension(&gcb, ext);
    ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, ext) == GIF_OK;
  }
  ok = ok && EGifPutImageDesc(gif, 0, 0, image.width, image.height, false, nullptr) == GIF_OK;
  for (int y = 0; ok && y < image.height; ++y) {
    ok = EGifPutLine(gif, indices.data() + static_cast<std::size_t>(y) * image.width, image.width) == GIF_OK;
  }
  // EGifCloseFile frees gif, so its error is saved first. The close also runs after a failed
  // write, to release the encoder.
  const int put_error = gif->Error;
  if (EGifCloseFile(gif, &error) == GIF_ERROR) ok = false;
  if (!ok && err) *err = std::string(GifErrorString(put_error ? put_error : error)) + ".";
  return ok;
}

}  // namespace quickaction
