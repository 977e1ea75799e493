// GIF through giflib. A still image that covers its canvas without
// transparency stays indexed; everything else is composed on the canvas,
// one image per frame.

#include <gif_lib.h>

#include <cstring>
#include <vector>

#include "platform/set_error.h"
#include "raster-decode/decode_limits.h"
#include "raster-decode/decode_sentences.h"
#include "raster-decode/frame_canvas.h"
#include "raster-decode/system_formats.h"

namespace photodoc {

namespace {

// One image of the file with its own copies of indices and palette, usable after giflib has closed
// the file. The indices run row by row from the top, for interlaced images too.
struct GifFrame {
  FrameRect rect;
  std::vector<std::uint8_t> indices;
  std::vector<std::uint8_t> palette;  // RGB triples
  int transparent = -1;
  int disposal = 0;  // 2 restore background, 3 restore previous
  double delay = 0;
};

struct GifRead {
  std::span<const std::uint8_t> data;
  std::size_t pos = 0;
  bool ran_out = false;  // giflib asked for bytes past the end
};

// Feeds giflib from memory. With 10 bytes left and 16 asked, 10 are copied and returned and
// ran_out is set, which later selects the cut-short sentence.
int on_gif_read(GifFileType* gif, GifByteType* out, int n) {
  auto* r = static_cast<GifRead*>(gif->UserData);
  const std::size_t take = std::min<std::size_t>(static_cast<std::size_t>(std::max(n, 0)), r->data.size() - r->pos);
  if (take > 0) std::memcpy(out, r->data.data() + r->pos, take);
  r->pos += take;
  if (take < static_cast<std::size_t>(std::max(n, 0))) r->ran_out = true;
  return static_cast<int>(take);
}

std::vector<std::uint8_t> palette_of(const ColorMapObject* map) {
  std::vector<std::uint8_t> rgb;
  if (!map || !map->Colors) return rgb;
  for (int i = 0; i < map->ColorCount; ++i) rgb.insert(rgb.end(), {map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue});
  return rgb;
}

// Holds the frames read at opening and composes them on demand. canvas_ shows the state after
// frame next_frame_ - 1, so decoding in rising order draws each frame once.
class GifCodec final : public ImageCodec {
 public:
  int width = 0, height = 0;
  std::vector<GifFrame> frames;

  int image_count() const override { return static_cast<int>(frames.size()); }

  bool properties(int index, ImageProperties* out) const override {
    out->pixel_width = width;
    out->pixel_height = height;
    const double delay = frames[static_cast<std::size_t>(index)].delay;
    out->gif_delay = {delay, delay};
    return true;
  }

  bool decode(int index, DecodedImage* out, std::string*) override {
    const GifFrame& first = frames.front();
    if (frames.size() == 1 && first.transparent < 0 && first.rect.x == 0 && first.rect.y == 0 &&
        first.rect.width == width && first.rect.height == height) {
      if (!out->allocate(width, height, 1, AlphaInfo::None, 8)) return false;
      std::memcpy(out->pixels.get(), first.indices.data(), first.indices.size());
      out->color_space = indexed_color_space(first.palette, static_cast<int>(first.palette.size() / 3));
      return true;
    }
    // Frames build on those before them, so going back, or asking for the same frame again, starts
    // over: after frame 5 next_frame_ is 6, and a request for 5 redraws 0 to 5.
    if (index < next_frame_) next_frame_ = 0;
    if (next_frame_ == 0 && !canvas_.reset(width, height)) return false;
    for (; next_frame_ <= index; ++next_frame_) draw_frame(next_frame_);
    return canvas_.copy_to(out);
  }

 private:
  void draw_frame(int i) {
    const GifFrame& f = frames[static_cast<std::size_t>(i)];
    // The previous frame's disposal waits until the next one is drawn, because copy_to has to show
    // that frame before it is removed.
    if (i > 0) {
      const GifFrame& prev = frames[static_cast<std::size_t>(i - 1)];
      if (prev.disposal == 2) canvas_.clear(prev.rect);
      if (prev.disposal == 3) canvas_.restore();
    }
    // Saved after the previous frame's disposal and before this one is drawn, so that restore
    // brings back the canvas without this frame.
    if (f.disposal == 3) canvas_.save();
    std::vector<std::uint8_t> rgba(f.indices.size() * 4);
    const int colors = static_cast<int>(f.palette.size() / 3);
    for (std::size_t p = 0; p < f.indices.size(); ++p) {
      const int k = f.indices[p];
      // An index beyond the palette would read past its end, so it is treated like the transparent
      // one; with alpha 0 the canvas below shows through.
      if (k == f.transparent || k >= colors) continue;  // left transparent
      std::memcpy(&rgba[p * 4], &f.palette[static_cast<std::size_t>(k) * 3], 3);
      rgba[p * 4 + 3] = 255;
    }
    canvas_.draw(rgba.data(), static_cast<std::size_t>(f.rect.width) * 4, f.rect, true);
  }

  int next_frame_ = 0;
  FrameCanvas canvas_;
};

// Reads every frame; a file cut short keeps the frames completed before the cut.
bool read_frames(GifFileType* gif, std::uint64_t data_length, GifCodec* codec, std::string* err) {
  std::vector<std::uint8_t> global = palette_of(gif->SColorMap);
  GraphicsControlBlock gcb{};
  // A zeroed block would make index 0 transparent, so images without a graphics control extension
  // need this value set.
  gcb.TransparentColor = NO_TRANSPARENT_COLOR;
  std::int64_t pixels = 0;
  GifRecordType record = UNDEFINED_RECORD_TYPE;
  while (DGifGetRecordType(gif, &record) == GIF_OK && record != TERMINATE_RECORD_TYPE) {
    if (record == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* ext = nullptr;
      if (DGifGetExtension(gif, &code, &ext) != GIF_OK) break;
      if (code == GRAPHICS_EXT_FUNC_CODE && ext && ext[0] == 4) DGifExtensionToGCB(4, ext + 1, &gcb);
      // The remaining sub-blocks have to be read up to the terminator, where ext becomes null,
      // before the next record can be read.
      while (ext) {
        if (DGifGetExtensionNext(gif, &ext) != GIF_OK) return !codec->frames.empty();
      }
      continue;
    }
    if (record != IMAGE_DESC_RECORD_TYPE) break;
    if (DGifGetImageDesc(gif) != GIF_OK) break;
    const GifImageDesc& d = gif->Image;
    if (d.Width < 1 || d.Height < 1) break;
    // Sizes add up over the frames, since all of them are held in memory, and the sum is checked
    // before this frame's indices are allocated. A refusal fails the file even when earlier frames
    // were complete.
    pixels += std::int64_t(d.Width) * d.Height;
    if (!check_import_pixels(pixels, 1, 1, data_length, err)) return false;
    GifFrame f;
    f.rect = {d.Left, d.Top, d.Width, d.Height};
    f.palette = d.ColorMap ? palette_of(d.ColorMap) : global;
    f.transparent = gcb.TransparentColor;
    f.disposal = gcb.DisposalMode;
    f.delay = gcb.DelayTime / 100.0;
    f.indices.resize(static_cast<std::size_t>(d.Width) * static_cast<std::size_t>(d.Height));
    bool complete = true;
    if (d.Interlace) {
      // Interlaced rows arrive in four passes but are stored at their final place: for a height of
      // 10 the order is 0, 8, 4, 2, 6, 1, 3, 5, 7, 9.
      static constexpr int kStart[] = {0, 4, 2, 1}, kStep[] = {8, 8, 4, 2};
      for (int pass = 0; pass < 4 && complete; ++pass) {
        for (int y = kStart[pass]; y < d.Height && complete; y += kStep[pass]) {
          complete = DGifGetLine(gif, &f.indices[static_cast<std::size_t>(y) * d.Width], d.Width) == GIF_OK;
        }
      }
    } else {
      for (int y = 0; y < d.Height && complete; ++y) {
        complete = DGifGetLine(gif, &f.indices[static_cast<std::size_t>(y) * d.Width], d.Width) == GIF_OK;
      }
    }
    if (!complete) break;
    codec->frames.push_back(std::move(f));
    // A graphics control extension applies to the one image after it, so its values must not carry
    // over to the next.
    gcb = GraphicsControlBlock{};
    gcb.TransparentColor = NO_TRANSPARENT_COLOR;
  }
  if (codec->frames.empty() && err && err->empty()) {
    *err = static_cast<const GifRead*>(gif->UserData)->ran_out ? cut_short_sentence("GIF")
                                                                : "The GIF file is damaged or holds no complete image.";
  }
  return !codec->frames.empty();
}

}  // namespace

std::unique_ptr<ImageCodec> open_gif_codec(const EncodedInput& input, const SystemFormat&, std::string* err) {
  GifRead read{input.bytes, 0};
  int error = 0;
  GifFileType* gif = DGifOpen(&read, on_gif_read, &error);
  if (!gif) {
    platform::set_error(err, read.ran_out ? cut_short_sentence("GIF") : damaged_sentence("GIF", ""));
    return nullptr;
  }
  auto codec = std::make_unique<GifCodec>();
  codec->width = gif->SWidth;
  codec->height = gif->SHeight;
  const bool ok = read_frames(gif, input.length, codec.get(), err);
  DGifCloseFile(gif, &error);
  if (!ok) return nullptr;
  // A canvas declared without a size takes the extent of the first image.
  if (codec->width < 1 || codec->height < 1) {
    // An image of 100 x 80 at x = 10 on a canvas declared 0 x 50 gives 110 x 80; a declared side
    // larger than that extent is kept.
    const FrameRect& r = codec->frames.front().rect;
    codec->width = std::max(codec->width, r.x + r.width);
    codec->height = std::max(codec->height, r.y + r.height);
  }
  return codec;
}

}  // namespace photodoc
