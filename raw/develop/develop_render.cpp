// Developing a prepared picture into a half-float buffer, the picture's
// measured anchors, the preserve mask and the develop histogram.

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
#include <new>
#include <mutex>
#include <vector>

#include "platform/log.h"
#include "platform/worker_pool.h"
#include "raw/image/pixel_math.h"
#include "raw/raw_engine.h"

namespace korvi::raw {

namespace {

// Set by HeskQuiesceDevelopGPU and read by HeskDevelopToHalfFloatGPU. HeskRenderDevelop does not
// test it, so the CPU develop goes on working once it is set.
std::atomic<bool> g_quiesced{false};

// Keeps the buffer's memory for the next develop into it.
void empty(std::vector<std::uint16_t>* out, int* w, int* h) {
  // Each pointer may be null; HeskRenderDevelop also comes here when `out` itself is the missing
  // argument.
  if (out) out->clear();
  if (w) *w = 0;
  if (h) *h = 0;
}

// A small develop of the picture for a measurement.
bool proxy_develop(const HeskImageRef& image, const HeskAdjustValues& values, bool preserve,
                   std::vector<float>* luminance) {
  // Rendered through HeskRenderDevelop and not HeskDevelopToHalfFloat, since the latter resolves
  // the anchors first and would start further measurements from inside one. A null proxy is turned
  // down there, so it needs no test here.
  const HeskImageRef proxy = HeskScaleToLongEdge(image, 64);
  std::vector<std::uint16_t> pixels;
  int w = 0, h = 0;
  if (!HeskRenderDevelop(proxy, values, preserve, &pixels, &w, &h)) return false;
  luminance->resize(std::size_t(w) * std::size_t(h));
  // The develop is bound with outputLinear false, so its samples are sRGB-encoded and must be
  // decoded before the luminance weights apply: an encoded 0.5 counts as about 0.214. The fourth
  // sample is ignored.
  for (std::size_t i = 0; i < luminance->size(); ++i) {
    const std::uint16_t* p = pixels.data() + i * 4;
    const float r = srgb_decode_plain(half_to_float(p[0]));
    const float g = srgb_decode_plain(half_to_float(p[1]));
    const float b = srgb_decode_plain(half_to_float(p[2]));
    (*luminance)[i] = 0.2126f * r + 0.7152f * g + 0.0722f * b;
  }
  return !luminance->empty();
}

// The value at `fraction` of the sorted order, without a full sort. `values` must not be empty, or
// size() - 1 wraps around. The elements are reordered in place, which does no harm to a second
// call on the same vector, as the set of values stays the same. With 4096 values, 0.01 picks index
// 40 and 0.99 index 4054.
float rank(std::vector<float>& values, double fraction) {
  const std::size_t k = std::size_t(std::floor(double(values.size() - 1) * fraction));
  std::nth_element(values.begin(), values.begin() + std::ptrdiff_t(k), values.end());
  return values[k];
}

// A box filter of window 2r + 1 over a w x h plane, the border repeated:
// horizontal pass, then vertical.
std::vector<float> box_filter(const std::vector<float>& in, int w, int h, int r) {
  std::vector<float> tmp(in.size()), out(in.size());
  const float norm = 1.0f / float(2 * r + 1);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      float sum = 0;
      // Clamping the index keeps 2r + 1 terms in each sum, so one `norm` also fits the border.
      // With r = 4 at x = 0, the first sample is counted five times and the next four once each,
      // for nine in total.
      for (int d = -r; d <= r; ++d) sum += in[std::size_t(y) * w + std::size_t(std::clamp(x + d, 0, w - 1))];
      tmp[std::size_t(y) * w + x] = sum * norm;
    }
  // Averages the finished row averages, so it must read `tmp` and start after the whole horizontal
  // pass. The two passes together give the mean of a square of (2r + 1) x (2r + 1) samples.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      float sum = 0;
      for (int d = -r; d <= r; ++d) sum += tmp[std::size_t(std::clamp(y + d, 0, h - 1)) * w + x];
      out[std::size_t(y) * w + x] = sum * norm;
    }
  return out;
}

}  // namespace

HeskShaderRef HeskMakeDevelopShader(const HeskImageRef& image, const HeskAdjustValues& values,
                                    bool preserveHighlights, int width, int height) {
  HeskShaderBuilder builder(HeskDevelopEffect());
  if (!builder.effect() || !image) return nullptr;
  HeskChildShader src;
  src.image = image;
  src.tiling = HeskTileMode::Decal;
  // The same decision HeskBindDevelopUniforms reaches for uSharpAmount: an amount up to 0.001
  // counts as none, and a bypassed section falls back to the default amount of 0. Keep both in
  // step, or the filter no longer matches what the program does.
  const bool sharpening = values.adjust[12] > 0.001f && !(values.sectionsBypassed & kHeskSectionSharpening);
  src.filter = sharpening ? HeskFilter::Linear : HeskFilter::Nearest;
  builder.child("src", src);
  HeskImageRef mask;
  // A mask that could not be built stays null. HeskSetDevelopMaskChild then binds a placeholder
  // and returns false, which reaches the program as uHasMask 0, so the develop goes on without it.
  if (preserveHighlights) mask = HeskBuildPreserveMask(image);
  const bool has_mask = HeskSetDevelopMaskChild(builder, mask, HeskMatrix(), width, height);
  HeskBindDevelopUniforms(builder, values, false, preserveHighlights, has_mask, 1.0f);
  return builder.makeShader();
}

// Draws at the picture's own size, four halves per pixel, and takes the anchors in `values` as
// they stand. On failure the buffer is emptied and the sizes are 0, so an old frame cannot pass
// for a new one.
bool HeskRenderDevelop(const HeskImageRef& image, const HeskAdjustValues& values, bool preserveHighlights,
                       std::vector<std::uint16_t>* out, int* outWidth, int* outHeight) {
  if (outWidth) *outWidth = 0;
  if (outHeight) *outHeight = 0;
  // A pixel takes four halves of two bytes, hence the 8: the buffer's size in bytes has to fit a
  // size_t.
  if (!image || !out || image->width() < 1 || image->height() < 1 ||
      std::size_t(image->width()) * std::size_t(image->height()) > std::numeric_limits<std::size_t>::max() / 8) {
    korvi::raw::empty(out, outWidth, outHeight);
    return false;
  }
  const int w = image->width(), h = image->height();
  // Every sample is drawn over: a buffer of the size already (the frame
  // before of a drag, a develop at rest again) is not filled first.
  try {
    out->resize(std::size_t(w) * std::size_t(h) * 4);
  } catch (const std::bad_alloc&) {
    korvi::raw::empty(out, outWidth, outHeight);
    return false;
  }
  const HeskShaderRef shader = HeskMakeDevelopShader(image, values, preserveHighlights, w, h);
  if (!shader || !HeskDrawShader(*shader, w, h, out->data(), std::size_t(w) * 4)) {
    korvi::raw::empty(out, outWidth, outHeight);
    return false;
  }
  if (outWidth) *outWidth = w;
  if (outHeight) *outHeight = h;
  return true;
}

// Fills in only the anchors that are still unset and leaves them unset when a measurement fails.
// The print range comes first because HeskDesatWhiteMax keeps the print simulation on and so
// measures through the range just found.
HeskAdjustValues HeskResolveDevelopAnchors(const HeskImageRef& image, const HeskAdjustValues& values,
                                           bool preserveHighlights) {
  HeskAdjustValues v = values;
  if (v.printSimulation && v.printL0 == 0.0f && v.printL1 == 1.0f) {
    float low = 0, high = 1;
    if (HeskMeasurePrintRange(image, v, preserveHighlights, &low, &high)) {
      v.printL0 = low;
      v.printL1 = high;
    }
  }
  // An anchor outside the open interval 0..1 counts as unmeasured. It is measured only when slider
  // 8 is in use, which spares the proxy develop otherwise.
  if (v.adjust[8] < -0.001f && (v.desatWhiteMax <= 0.0f || v.desatWhiteMax >= 1.0f)) {
    float anchor = 1;
    if (HeskDesatWhiteMax(image, v, preserveHighlights, &anchor)) v.desatWhiteMax = anchor;
  }
  return v;
}

bool HeskDevelopToHalfFloat(const HeskImageRef& image, const HeskAdjustValues& values, bool preserveHighlights,
                            std::vector<std::uint16_t>* out, int* outWidth, int* outHeight) {
  if (!image) {
    korvi::raw::empty(out, outWidth, outHeight);
    return false;
  }
  return HeskRenderDevelop(image, HeskResolveDevelopAnchors(image, values, preserveHighlights), preserveHighlights,
                           out, outWidth, outHeight);
}

// Returns false on each path with `out` emptied, so a caller has to be ready to use
// HeskDevelopToHalfFloat for the pixels.
bool HeskDevelopToHalfFloatGPU(const HeskImageRef& image, const HeskAdjustValues&, bool,
                               std::vector<std::uint16_t>* out, int* outWidth, int* outHeight) {
  korvi::raw::empty(out, outWidth, outHeight);
  if (!image || korvi::raw::g_quiesced.load() || image->width() < 1 || image->height() < 1) return false;
  static std::once_flag logged;
  std::call_once(logged, [] {
    platform::log(platform::LogLevel::Default, "",
                  "[HeskDevelopGPU] no Metal device/queue \xE2\x80\x94 develop stays on the CPU");
  });
  return false;
}

void HeskQuiesceDevelopGPU() { korvi::raw::g_quiesced.store(true); }

bool HeskMeasurePrintRange(const HeskImageRef& image, const HeskAdjustValues& values, bool preserveHighlights,
                           float* low, float* high) {
  *low = 0;
  *high = 1;
  // The simulation is switched off because its own range is being sought; left on, the result
  // would depend on the anchors it is to supply. The other adjustments stay, apart from
  // sharpening.
  HeskAdjustValues v = values;
  v.printSimulation = false;
  v.adjust[12] = 0;
  std::vector<float> lum;
  if (!korvi::raw::proxy_develop(image, v, preserveHighlights, &lum)) return false;
  for (float& y : lum) {
    // Luminance to CIE lightness, scaled to 0..1: a cube root, with a straight line near black. A
    // luminance of 0.18 gives about 0.495.
    const float f = y > 0.008856f ? korvi::raw::fast_pow(y, 1.0f / 3.0f) : 7.787f * y + 16.0f / 116.0f;
    y = korvi::raw::clampf((116.0f * f - 16.0f) / 100.0f, 0.0f, 1.0f);
  }
  const float p1 = korvi::raw::rank(lum, 0.01), p99 = korvi::raw::rank(lum, 0.99);
  // A nearly flat picture has no usable range; the caller keeps 0 and 1. Written as a negation so
  // that a NaN is turned down too.
  if (!(p99 > p1 + 0.001f)) return false;
  *low = p1;
  *high = p99;
  return true;
}

bool HeskDesatWhiteMax(const HeskImageRef& image, const HeskAdjustValues& values, bool preserveHighlights,
                       float* anchor) {
  *anchor = 1;
  HeskAdjustValues v = values;
  // The adjustment that needs the anchor is off while it is measured, as are the curve and
  // sharpening. The 99.5th percentile is then held at 0.02 or more, well above the 0.001 below
  // which HeskBindDevelopUniforms would read it as 1.
  v.adjust[8] = 0;
  v.desatWhiteMax = 1;
  v.curveOn = false;
  v.curveImage.reset();
  v.adjust[12] = 0;
  std::vector<float> lum;
  if (!korvi::raw::proxy_develop(image, v, preserveHighlights, &lum)) return false;
  *anchor = korvi::raw::clampf(korvi::raw::rank(lum, 0.995), 0.02f, 1.0f);
  return true;
}

bool HeskDevelopHistogram(const HeskImageRef& image, const HeskAdjustValues& values, bool preserveHighlights,
                          float bins[64]) {
  std::fill(bins, bins + 64, 0.0f);
  std::vector<std::uint16_t> pixels;
  int w = 0, h = 0;
  if (!HeskDevelopToHalfFloat(image, values, preserveHighlights, &pixels, &w, &h)) return false;
  for (std::size_t i = 0; i < std::size_t(w) * std::size_t(h); ++i) {
    const std::uint16_t* p = pixels.data() + i * 4;
    const float y = 0.2126f * korvi::raw::half_to_float(p[0]) + 0.7152f * korvi::raw::half_to_float(p[1]) +
                    0.0722f * korvi::raw::half_to_float(p[2]);
    // The weights are applied to the encoded samples here, with no decoding. 0.5 falls in bin 32;
    // 1.0 would give 64, which min() puts in the last bin, 63.
    bins[std::min(int(std::floor(korvi::raw::clampf(y, 0.0f, 1.0f) * 64.0f)), 63)] += 1.0f;
  }
  const float top = *std::max_element(bins, bins + 64);
  if (top > 0)
    for (int i = 0; i < 64; ++i) bins[i] /= top;
  return true;
}

namespace {

// The mask depends only on the picture, and a drag develops the same
// pictures frame after frame (the preview and the scope's small copy in
// turn): the masks of the last few pictures are kept, newest first.
struct PreserveMaskMemo {
  static constexpr std::size_t kPictures = 4;
  struct Entry {
    // Weak, so the memo does not keep a picture alive. It also keeps the match exact: a new
    // picture at a reused address cannot equal an expired entry, which locks to null.
    std::weak_ptr<const HeskImage> image;
    HeskImageRef mask;
  };
  std::mutex lock;
  std::vector<Entry> entries;
};

PreserveMaskMemo& preserve_mask_memo() {
  // Not deleted, so it remains usable by a thread that is still developing while the process
  // destroys its statics.
  static auto* memo = new PreserveMaskMemo();
  return *memo;
}

HeskImageRef build_preserve_mask(const HeskImageRef& image);

}  // namespace

HeskImageRef HeskBuildPreserveMask(const HeskImageRef& image) {
  if (!image) return nullptr;
  PreserveMaskMemo& memo = preserve_mask_memo();
  auto& entries = memo.entries;
  {
    std::lock_guard<std::mutex> hold(memo.lock);
    for (std::size_t i = 0; i < entries.size(); ++i)
      if (entries[i].mask && entries[i].image.lock() == image) {
        // Moves the hit to the front and keeps the order of the rest: a hit at index 2 turns A B C
        // D into C A B D.
        std::rotate(entries.begin(), entries.begin() + std::ptrdiff_t(i), entries.begin() + std::ptrdiff_t(i) + 1);
        return entries.front().mask;
      }
  }
  // Built without the lock, so lookups of other pictures need not wait for it. A null mask is
  // stored as well, but the lookup skips it and the next call tries again.
  HeskImageRef mask = build_preserve_mask(image);
  std::lock_guard<std::mutex> hold(memo.lock);
  // Pictures gone from the process free their slots first.
  std::erase_if(entries, [](const PreserveMaskMemo::Entry& e) { return e.image.expired(); });
  entries.insert(entries.begin(), PreserveMaskMemo::Entry{image, mask});
  if (entries.size() > PreserveMaskMemo::kPictures) entries.resize(PreserveMaskMemo::kPictures);
  return mask;
}

namespace {

// A guided filter with the luminance as its own guide: it smooths flat areas and keeps strong
// edges.
HeskImageRef build_preserve_mask(const HeskImageRef& image) {
  const HeskImageRef proxy = HeskScaleToLongEdge(image, 256);
  if (!proxy) return nullptr;
  const int w = proxy->width(), h = proxy->height();
  try {
    std::vector<float> in(std::size_t(w) * std::size_t(h)), sq(in.size());
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const std::uint16_t* p = proxy->row(y) + std::size_t(x) * 4;
        const float l = std::max(0.2126f * korvi::raw::half_to_float(p[0]) + 0.7152f * korvi::raw::half_to_float(p[1]) +
                                     0.0722f * korvi::raw::half_to_float(p[2]),
                                 0.0f);
        in[std::size_t(y) * w + x] = l;
        sq[std::size_t(y) * w + x] = l * l;
      }
    // At a long edge of 256 the radius is 16, a window of 33; small pictures get at least 4.
    const int r = std::max(4, int(std::lround(float(std::max(w, h)) * 0.0625f)));
    const std::vector<float> mean = korvi::raw::box_filter(in, w, h, r);
    const std::vector<float> mean_sq = korvi::raw::box_filter(sq, w, h, r);
    std::vector<float> a(in.size()), b(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) {
      // Rounding can push the difference slightly below zero. With a variance of 0, a is 0 and the
      // result is the local mean; with 0.09, a is 0.9 and the pixel nearly keeps its own value.
      const float var = std::max(mean_sq[i] - mean[i] * mean[i], 0.0f);
      a[i] = var / (var + 0.01f);
      b[i] = mean[i] * (1.0f - a[i]);
    }
    const std::vector<float> ma = korvi::raw::box_filter(a, w, h, r), mb = korvi::raw::box_filter(b, w, h, r);
    std::vector<std::uint16_t> pixels(in.size() * 4);
    for (std::size_t i = 0; i < in.size(); ++i) {
      const std::uint16_t q = korvi::raw::float_to_half(ma[i] * in[i] + mb[i]);
      pixels[i * 4] = pixels[i * 4 + 1] = pixels[i * 4 + 2] = q;
      pixels[i * 4 + 3] = 0x3C00;
    }
    return HeskImage::make(w, h, std::move(pixels));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

}  // namespace

}  // namespace korvi::raw
