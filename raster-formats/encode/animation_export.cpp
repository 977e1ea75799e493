/*
 * Turns a document's visible pixel layers, or a ready list of frames, into an animated GIF, PNG or
 * WebP. GIF and PNG share a push design: a feed hands over one frame at a time, and the encoder's
 * callback codes it into a byte sink and answers whether to go on, so an encoder needs only one
 * frame in memory. When the feed itself fails, the encoders return false without a message, which
 * leaves the caller free to report the feed's own reason. WebP takes a separate route and passes
 * all its frame pointers to one encoder call. Frame times are brought into one common range before
 * they are written.
 */
#include "raster-formats/encode/animation_export.h"

#include <gif_lib.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <new>

#include "platform/byte_order.h"
#include "raster-engine/compositor/set_error.h"
#include "raster-engine/document/pixel_layer.h"
#include "raster-engine/kernels/palette_quantiser.h"
#include "raster-formats/encode/png_encoder.h"
#include "raster-formats/encode/webp_encoder.h"

namespace photoanim {

namespace {

using platform::refuse;
using platform::set_error;

// NaN, infinity, zero and negative times all count as "no delay given", and the callers then
// choose a fallback.
bool valid(double seconds) { return std::isfinite(seconds) && seconds > 0; }
// The upper limit is 65535 hundredths of a second, the most a 16-bit GIF delay can hold; the lower
// one is a single hundredth.
double clamped(double seconds) { return std::clamp(seconds, 0.01, 655.35); }

// giflib calls this from C code, which an exception must not cross, so running out of memory
// becomes a count of 0. giflib takes a count short of the requested length as a failed write.
int write_sink(GifFileType* gif, const GifByteType* data, int length) {
  auto* sink = static_cast<phototiff::ByteSink*>(gif->UserData);
  try {
    return sink->write(data, static_cast<std::size_t>(length)) ? length : 0;
  } catch (const std::bad_alloc&) {
    return 0;
  }
}

// Nearest palette entry by squared distance, cached on a 5-bit cube.
class NearestColour {
 public:
  // Keeps a reference, so the palette must outlive this object and stay unchanged, or cached
  // answers would no longer fit it. The 32768 slots are 32 levels for each of three channels, with
  // -1 for "not looked up yet".
  explicit NearestColour(const photodoc::fast::Palette& palette) : palette_(palette), cache_(32768, -1) {}
  std::uint8_t operator()(const std::uint8_t* px) {
    // The top 5 bits of each channel form the slot: (255, 0, 8) gives 31 << 10 | 0 << 5 | 1 =
    // 31745.
    const int key = (px[0] >> 3) << 10 | (px[1] >> 3) << 5 | (px[2] >> 3);
    if (cache_[key] >= 0) return static_cast<std::uint8_t>(cache_[key]);
    int best = 0;
    long best_d = -1;
    for (int i = 0; i < palette_.count; ++i) {
      long d = 0;
      for (int c = 0; c < 3; ++c) {
        // Measures from the middle of the cube cell, not from the pixel itself: 200 to 207 all
        // count as 204. The answer therefore depends only on the cell, not on which of its pixels
        // came first.
        const long e = long(palette_.entries[i][c]) - ((px[c] & 0xF8) | 4);
        d += e * e;
      }
      // The strict comparison lets the lower index win a tie.
      if (best_d < 0 || d < best_d) best = i, best_d = d;
    }
    cache_[key] = best;
    return static_cast<std::uint8_t>(best);
  }

 private:
  const photodoc::fast::Palette& palette_;
  std::vector<int> cache_;
};

// The frames in order, each handed to `take` (valid only during the call);
// false when a frame could not be made or `take` answered false.
using FrameFeed = std::function<bool(const std::function<bool(const AnimFrame&)>& take)>;

// The encoders index pixels by height and width alone, so a buffer of any other size has to be
// turned away before it is read.
bool frame_fits(const AnimFrame& frame, std::int32_t height, std::int32_t width) {
  return frame.rgba.size() == static_cast<std::size_t>(height) * static_cast<std::size_t>(width) * 4;
}

// Each frame is quantised, coded and let go before the next is made.
bool encode_gif(const FrameFeed& feed, std::int32_t height, std::int32_t width, const FrameAnimOptions& options,
                phototiff::ByteSink& sink, std::string* error) {
  if (width > 65535 || height > 65535) return refuse(error, "GIF files hold at most 65,535 pixels a side.");
  const std::size_t count = static_cast<std::size_t>(width) * height;
  int code = 0;
  GifFileType* gif = EGifOpen(&sink, write_sink, &code);
  if (!gif) return refuse(error, "The animated GIF could not be encoded.");
  // Graphics control and application extensions belong to GIF89a, so that version is chosen before
  // the header is written.
  EGifSetGifVersion(gif, true);
  // No global colour map is given, because each frame brings its own.
  bool ok = EGifPutScreenDesc(gif, width, height, 8, 0, nullptr) == GIF_OK;
  // The NETSCAPE2.0 application block carries the loop count.
  const GifByteType netscape[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
  const int loops = std::clamp(options.loop_count, 0, 65535);
  // The count is stored low byte first after the sub-block number 1: 300 loops become 44, 1. By
  // the block's convention, 0 means to repeat without end.
  const GifByteType loop_block[] = {1, GifByteType(loops & 255), GifByteType(loops >> 8)};
  ok = ok && EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
       EGifPutExtensionBlock(gif, sizeof netscape, netscape) == GIF_OK &&
       EGifPutExtensionBlock(gif, sizeof loop_block, loop_block) == GIF_OK && EGifPutExtensionTrailer(gif) == GIF_OK;
  std::vector<GifByteType> indices;
  std::vector<std::uint8_t> opaque;
  try {
    indices.resize(count);
    opaque.reserve(count * 3);
  } catch (const std::bad_alloc&) {
    // Does not return at once, because the GIF handle still has to be closed below.
    ok = false;
  }
  bool encoded = true;
  const auto put_frame = [&](const AnimFrame& frame) {
    if (!frame_fits(frame, height, width)) return encoded = false;
    const std::vector<std::uint8_t>& rgba = frame.rgba;
    bool good = true;
    opaque.clear();
    for (std::size_t i = 0; i < count; ++i) {
      // GIF has no partial transparency, so alpha is cut at 128. Only opaque pixels shape the
      // palette; colours under transparent ones would waste entries. The space reserved above
      // covers a fully opaque frame, so this never reallocates.
      if (rgba[i * 4 + 3] >= 128) opaque.insert(opaque.end(), rgba.begin() + i * 4, rgba.begin() + i * 4 + 3);
    }
    photodoc::fast::Palette palette;
    palette.count = 1;
    if (!opaque.empty()) {
      std::string why;
      // At most 255 colours are requested, which leaves index 255 free for transparency. A fully
      // transparent frame skips this step, as its pixels all get 255.
      good = photodoc::fast::quantize_palette(opaque.data(), static_cast<std::int64_t>(opaque.size() / 3), 3, 255,
                                            static_cast<int>(photodoc::fast::QuantiserMethod::Wu), palette, &why);
      if (!good) return encoded = false;
    }
    NearestColour nearest(palette);
    for (std::size_t i = 0; i < count; ++i) {
      indices[i] = rgba[i * 4 + 3] < 128 ? 255 : nearest(rgba.data() + i * 4);
    }
    // The map always has 256 entries, since GIF colour tables come in powers of two and index 255
    // must exist. Unused entries are black.
    ColorMapObject* map = GifMakeMapObject(256, nullptr);
    if (!map) return encoded = false;
    for (int i = 0; i < 256; ++i) {
      map->Colors[i] = i < palette.count ? GifColorType{palette.entries[i][0], palette.entries[i][1], palette.entries[i][2]}
                                         : GifColorType{0, 0, 0};
    }
    // Each frame replaces the last: disposal to the background, so that
    // transparent pixels show through to the page, not to the frame before.
    GraphicsControlBlock gcb{DISPOSE_BACKGROUND, false, delay_centiseconds(frame.delay), 255};
    GifByteType extension[4];
    EGifGCBToExtension(&gcb, extension);
    // The control block applies to the image that follows it, so it has to be written before the
    // image descriptor.
    good = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension) == GIF_OK &&
         EGifPutImageDesc(gif, 0, 0, width, height, false, map) == GIF_OK;
    // giflib keeps its own copy of the map with the image descriptor, so this one can go before
    // the rows are written.
    GifFreeMapObject(map);
    for (std::int32_t y = 0; good && y < height; ++y) {
      good = EGifPutLine(gif, indices.data() + static_cast<std::size_t>(y) * width, width) == GIF_OK;
    }
    return encoded = good;
  };
  const bool fed = ok && feed(put_frame);
  code = 0;
  // Runs on every path once the file is open: it writes the trailer and frees the handle, and a
  // failure here makes the whole export fail.
  if (EGifCloseFile(gif, &code) != GIF_OK) ok = false;
  if (!encoded || !ok) return refuse(error, "The animated GIF could not be encoded.");
  // A false here comes from the feed, not from the coding, so no message is set.
  return fed;
}

void put_chunk(std::vector<std::uint8_t>& out, const char (&type)[5], const std::vector<std::uint8_t>& data) {
  photodoc::png_put_chunk(out, type, data.data(), data.size());
}

// Each frame is coded as a PNG of its own, its chunks written out, and let go
// before the next; `frames` is the count the feed gives.
bool encode_apng(const FrameFeed& feed, std::size_t frames, std::int32_t height, std::int32_t width,
                 const FrameAnimOptions& options, phototiff::ByteSink& sink, std::string* error) {
  // One counter numbers fcTL and fdAT chunks together, as players expect a single unbroken series.
  // With one IDAT per frame, the first frame uses 0 for its fcTL, the second 1 and 2, the third 3
  // and 4.
  std::uint32_t sequence = 0;
  std::size_t f = 0;
  bool encoded = true;
  std::vector<std::uint8_t> out;
  const auto put_frame = [&](const AnimFrame& frame) {
    if (!frame_fits(frame, height, width)) return encoded = false;
    out.clear();
    photodoc::PngOptions png;
    png.resolution = options.resolution > 0 ? options.resolution : 72;
    // Later frames contribute only image data, so a profile in them would be thrown away with
    // their other header chunks.
    if (f == 0) png.icc = &options.icc;
    std::vector<std::uint8_t> file;
    std::string why;
    if (!photodoc::encode_png(frame.rgba.data(), height, width, 4, static_cast<std::uint64_t>(width) * 4, png,
                              &file, &why)) {
      return encoded = false;
    }
    // Walk the frame's chunks: the first frame gives the header chunks, its
    // IDAT stays IDAT; later frames' IDAT become fdAT.
    std::size_t at = 8;
    std::vector<std::uint8_t> fctl;
    platform::append_be32(&fctl, sequence++);
    platform::append_be32(&fctl, static_cast<std::uint32_t>(width));
    platform::append_be32(&fctl, static_cast<std::uint32_t>(height));
    platform::append_be32(&fctl, 0);
    platform::append_be32(&fctl, 0);
    const std::int32_t ms = delay_ms(frame.delay);
    platform::append_be16(&fctl, static_cast<std::uint16_t>(std::min(ms, 65535)));
    platform::append_be16(&fctl, 1000);
    // Milliseconds no longer fit 16 bits here, so the fraction is rewritten in hundredths: 70000
    // ms becomes 7000 / 100, stored as bytes 27, 88, 0, 100. The largest delay, 655350 ms, gives
    // exactly 65535. The last four bytes are patched in place, so this must come before the two
    // bytes pushed below.
    if (ms > 65535) {
      fctl[fctl.size() - 4] = static_cast<std::uint8_t>((ms / 10) >> 8);
      fctl[fctl.size() - 3] = static_cast<std::uint8_t>(ms / 10);
      fctl[fctl.size() - 1] = 100;
      fctl[fctl.size() - 2] = 0;
    }
    fctl.push_back(1);  // dispose to transparent black
    fctl.push_back(0);  // replace
    // The 8-byte PNG signature is written once, ahead of the first frame's chunks.
    if (f == 0) out.insert(out.end(), file.begin(), file.begin() + 8);
    bool frame_control_written = false;
    while (at + 12 <= file.size()) {
      const std::uint32_t length = platform::load_be32(file.data() + at);
      const std::string type(reinterpret_cast<const char*>(file.data() + at + 4), 4);
      // A chunk is a 4-byte length, a 4-byte type, the data and a 4-byte checksum, hence 12 bytes
      // beyond the data.
      const std::size_t end = at + 12 + length;
      if (end > file.size()) break;
      if (type == "IDAT") {
        // The frame control goes directly before the frame's first image data and only once, even
        // if the encoder split the image over several IDAT chunks.
        if (!frame_control_written) {
          put_chunk(out, "fcTL", fctl);
          frame_control_written = true;
        }
        if (f == 0) {
          out.insert(out.end(), file.begin() + at, file.begin() + end);
        } else {
          std::vector<std::uint8_t> fdat;
          platform::append_be32(&fdat, sequence++);
          // Only the data is taken over, after the sequence number. The old checksum covers
          // neither the new type nor that number, so the chunk is built anew.
          fdat.insert(fdat.end(), file.begin() + at + 8, file.begin() + at + 8 + length);
          put_chunk(out, "fdAT", fdat);
        }
      } else if (f == 0 && type != "IEND") {
        out.insert(out.end(), file.begin() + at, file.begin() + end);
        // The animation header must come before the first IDAT, and placing it right after IHDR
        // ensures that. Its frame count is written before the frames exist, so it has to equal
        // what the feed will deliver.
        if (type == "IHDR") {
          std::vector<std::uint8_t> actl;
          platform::append_be32(&actl, static_cast<std::uint32_t>(frames));
          platform::append_be32(&actl, static_cast<std::uint32_t>(std::max(options.loop_count, 0)));
          put_chunk(out, "acTL", actl);
        }
      }
      at = end;
    }
    ++f;
    return encoded = sink.write(out);
  };
  const bool fed = feed(put_frame);
  if (!encoded) return refuse(error, "The animated PNG could not be encoded.");
  // The feed gave up on its own, so the message is left to the caller, and no IEND is written.
  if (!fed) return false;
  out.clear();
  put_chunk(out, "IEND", {});
  if (!sink.write(out)) return refuse(error, "The animated PNG could not be encoded.");
  return true;
}

}  // namespace

double default_delay(double seconds) { return valid(seconds) ? clamped(seconds) : 0.01; }

// Falls back in steps: the layer's own time, then the document default, then 0.01 seconds when
// neither is usable.
double layer_delay(double layer_seconds, double default_seconds) {
  return valid(layer_seconds) ? clamped(layer_seconds) : default_delay(default_seconds);
}

// Gives 10 to 655350. The top of that range is beyond 16 bits, which encode_apng handles by
// changing the denominator.
std::int32_t delay_ms(double seconds) {
  if (!valid(seconds)) return 10;
  return std::max<std::int32_t>(10, static_cast<std::int32_t>(std::round(clamped(seconds) * 1000)));
}

// Rounds to the nearest hundredth: 0.125 seconds becomes 13, and 0.004 is first raised to 0.01 and
// becomes 1.
std::int32_t delay_centiseconds(double seconds) {
  if (!valid(seconds)) return 1;
  return std::clamp<std::int32_t>(static_cast<std::int32_t>(std::round(clamped(seconds) * 100)), 1, 65535);
}

// A layer counts as shown only if it and every group around it are visible; one hidden group hides
// all it contains. count_frames and for_each_frame both rely on this test, which keeps their frame
// counts equal.
bool layer_shown(const photodoc::DivuzDocument& document, const photodoc::Layer& layer) {
  if (!layer.visible) return false;
  auto& layers = const_cast<photodoc::DivuzDocument&>(document).layers;
  for (const photodoc::GroupLayer* group = layers.parent_of(layer.id); group;
       group = layers.parent_of(group->id)) {
    if (!group->visible) return false;
  }
  return true;
}

bool layer_to_rgba(const photodoc::PixelLayer& layer, std::int32_t height, std::int32_t width,
                   std::vector<std::uint8_t>& rgba) {
  if (height <= 0 || width <= 0) return false;
  try {
    // Starting from zeros makes everything outside the layer's bounds transparent, so the loops
    // need to visit only the overlap.
    rgba.assign(static_cast<std::size_t>(height) * width * 4, 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  // A layer without planes is not an error; it yields a fully transparent frame.
  if (layer.planes.empty()) return true;
  const photodoc::IRect& b = layer.bounds;
  // Clips the layer to the document. With left at -10, x starts at 0 and sx at 10, so the hidden
  // first ten columns are skipped. A layer wholly outside gives an empty range and copies nothing.
  const std::int32_t top = std::max(b.top, 0), bottom = std::min(b.bottom, height);
  const std::int32_t left = std::max(b.left, 0), right = std::min(b.right, width);
  // With fewer than three planes, the first one feeds red, green and blue alike, which shows it as
  // gray.
  const bool colour = layer.planes.size() >= 3;
  for (std::int32_t y = top; y < bottom; ++y) {
    const std::uint8_t* r = layer.planes[0].row(y - b.top);
    const std::uint8_t* g = layer.planes[colour ? 1 : 0].row(y - b.top);
    const std::uint8_t* bl = layer.planes[colour ? 2 : 0].row(y - b.top);
    const std::uint8_t* a = layer.alpha ? layer.alpha->row(y - b.top) : nullptr;
    std::uint8_t* out = rgba.data() + (static_cast<std::size_t>(y) * width + left) * 4;
    for (std::int32_t x = left; x < right; ++x, out += 4) {
      const std::int32_t sx = x - b.left;
      out[0] = r[sx];
      out[1] = g[sx];
      out[2] = bl[sx];
      out[3] = a ? a[sx] : 255;
    }
  }
  return true;
}

std::size_t count_frames(const photodoc::DivuzDocument& document) {
  std::size_t count = 0;
  document.layers.for_each([&](const photodoc::Layer& layer) {
    if (layer.is_pixel() && layer_shown(document, layer)) ++count;
  });
  // With no visible pixel layer, for_each_frame offers the flattened document as one frame, hence
  // the minimum of 1.
  return std::max<std::size_t>(count, 1);
}

bool for_each_frame(const photodoc::DivuzDocument& document, const AnimOptions& options,
                    const std::function<bool(const AnimFrame&)>& visit, std::string* error) {
  if (document.height <= 0 || document.width <= 0) return refuse(error, "The document has no pixels to export.");
  bool failed = false, stopped = false, any = false;
  // One buffer serves all layers and is overwritten for each, so a visitor that wants to keep a
  // frame must copy it.
  AnimFrame frame;
  document.layers.for_each([&](const photodoc::Layer& layer) {
    // The walk over the layers has no way to break off, so after a failure or a stop the remaining
    // calls simply do nothing.
    if (failed || stopped || !layer.is_pixel() || !layer_shown(document, layer)) return;
    if (!layer_to_rgba(static_cast<const photodoc::PixelLayer&>(layer), document.height, document.width, frame.rgba)) {
      failed = true;
      return;
    }
    frame.delay = layer_delay(layer.frameDelay, options.default_delay);
    frame.name = layer.name;
    frame.layer_id = layer.id;
    any = true;
    stopped = !visit(frame);
  });
  if (failed) return refuse(error, "There is not enough memory to build the animation's frames.");
  // The visitor asked to stop and knows why, so no message is set.
  if (stopped) return false;
  if (any) return true;
  if (!options.composite) return refuse(error, "The document has no visible pixel layer to use as a frame.");
  frame = AnimFrame{};
  // The callback is other code, so its result is accepted only if it fills the document exactly,
  // at 4 bytes a pixel.
  if (!options.composite(frame.rgba) ||
      frame.rgba.size() != static_cast<std::size_t>(document.height) * document.width * 4) {
    return refuse(error, "The document could not be flattened for the export.");
  }
  frame.delay = default_delay(options.default_delay);
  frame.name = "Composite";
  return visit(frame);
}

// Collects copies of all frames, so it needs memory for the whole animation at once. On any
// failure the list comes back empty, never half filled.
bool build_frames(const photodoc::DivuzDocument& document, const AnimOptions& options, std::vector<AnimFrame>& frames,
                  std::string* error) {
  frames.clear();
  bool out_of_memory = false;
  const bool built = for_each_frame(
      document, options,
      [&](const AnimFrame& frame) {
        try {
          frames.push_back(frame);
        } catch (const std::bad_alloc&) {
          out_of_memory = true;
        }
        return !out_of_memory;
      },
      error);
  // Checked before the general result, because for_each_frame sees only a visitor that stopped and
  // leaves no message for it.
  if (out_of_memory) {
    frames.clear();
    return refuse(error, "There is not enough memory to build the animation's frames.");
  }
  if (!built) frames.clear();
  return built;
}

bool write_animation(const std::vector<WebPAnimFrame>& frames, std::int32_t width, std::int32_t height,
                     std::uint64_t stride, const WebPAnimOptions& options, std::vector<std::uint8_t>& output,
                     std::string& error) {
  output.clear();
  error.clear();
  if (frames.empty()) return error = "An animation needs at least one frame.", false;
  if (width < 1 || height < 1) return error = "The image has no pixels.", false;
  if (width > 16383 || height > 16383) {
    error = "The image is " + std::to_string(width) + " x " + std::to_string(height) +
            " pixels; the WebP format cannot hold a side larger than 16383 pixels.";
    return false;
  }
  // Rows may be padded but not shorter than 4 bytes a pixel: a width of 100 needs at least 400.
  // The upper limit is the largest int, since the encoder takes the stride as one.
  if (stride < 4ull * static_cast<std::uint64_t>(width) || stride > 0x7fffffffull) {
    return error = "The pixel rows are shorter than the image is wide.", false;
  }
  // Only pointers are gathered, not pixels, so the frame buffers must stay alive until the encoder
  // returns.
  std::vector<const std::uint8_t*> pointers;
  std::vector<int> delays;
  for (const WebPAnimFrame& f : frames) {
    if (!f.rgba) return error = "One of the animation's frames has no pixels.", false;
    pointers.push_back(f.rgba);
    delays.push_back(f.delay_ms);
  }
  const std::vector<std::uint8_t> exif = resolution_exif(options.resolution);
  char message[256] = {0};
  std::uint8_t* data = nullptr;
  std::size_t size = 0;
  const int ok = korvi_webp_anim_encode(
      pointers.data(), delays.data(), static_cast<int>(pointers.size()), width, height, static_cast<int>(stride),
      options.quality, options.lossless ? 1 : 0, options.loop_count, options.icc.empty() ? nullptr : options.icc.data(),
      options.icc.size(), exif.empty() ? nullptr : exif.data(), exif.size(), &data, &size, message, sizeof message);
  if (ok && data && size) {
    if (!take_webp_buffer(data, size, output)) return error = "Out of memory holding the encoded animation.", false;
    return true;
  }
  // Also reached when the encoder reports success but gives no data; the message may then be
  // empty, and the plain sentence is used.
  korvi_webp_free(data);
  error = message[0] ? std::string("The animated WebP could not be encoded: ") + message
                     : std::string("The animated WebP could not be encoded.");
  return false;
}

bool encode_frame_animation(const std::vector<AnimFrame>& frames, std::int32_t height, std::int32_t width,
                            const FrameAnimOptions& options, std::vector<std::uint8_t>& out, std::string* error) {
  out.clear();
  if (options.format == kAnimWebP) return refuse(error, "Animated WebP is written by its own encoder.");
  if (frames.empty()) return refuse(error, "There are no frames to write.");
  if (height < 1 || width < 1) return refuse(error, "The document has no pixels to export.");
  // Checks every frame up front, so a wrong size is found before any coding work is done.
  for (const AnimFrame& f : frames) {
    if (!frame_fits(f, height, width)) {
      return refuse(error, options.format == kAnimPng ? "The animated PNG could not be encoded."
                                                      : "The animated GIF could not be encoded.");
    }
  }
  const FrameFeed feed = [&](const std::function<bool(const AnimFrame&)>& take) {
    for (const AnimFrame& f : frames)
      if (!take(f)) return false;
    return true;
  };
  std::vector<std::uint8_t> bytes;
  // Encoding goes into a separate buffer that is moved to out only on success, so a failure leaves
  // out empty. A format that is neither WebP nor PNG is written as GIF.
  phototiff::BytesSink sink(bytes);
  const bool ok = options.format == kAnimPng ? encode_apng(feed, frames.size(), height, width, options, sink, error)
                                             : encode_gif(feed, height, width, options, sink, error);
  if (ok) out = std::move(bytes);
  return ok;
}

// Frames are made from the document while the encoder runs and go straight to the sink, so a late
// failure can leave a partial file there. For PNG the layers are walked twice, first to count and
// then to encode, and must not change in between.
bool write_frame_animation(const photodoc::DivuzDocument& document, const AnimOptions& frames,
                           const FrameAnimOptions& options, phototiff::ByteSink& sink, std::string* error) {
  if (options.format == kAnimWebP) return refuse(error, "Animated WebP is written by its own encoder.");
  if (document.height < 1 || document.width < 1) return refuse(error, "The document has no pixels to export.");
  // A frame the document cannot give ends the feed with its own sentence.
  std::string frame_error;
  const FrameFeed feed = [&](const std::function<bool(const AnimFrame&)>& take) {
    return for_each_frame(document, frames, take, &frame_error);
  };
  std::string encoder_error;
  const bool ok =
      options.format == kAnimPng
          ? encode_apng(feed, count_frames(document), document.height, document.width, options, sink, &encoder_error)
          : encode_gif(feed, document.height, document.width, options, sink, &encoder_error);
  // An encoder's own message takes precedence. If it is empty, the feed ended early by itself, and
  // the reason for that is in frame_error.
  if (!ok) set_error(error, !encoder_error.empty() ? encoder_error : frame_error);
  return ok;
}

}  // namespace photoanim
