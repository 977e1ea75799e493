/*
 * Turns a thumbnail request into packed bitmap bytes. newDevelopedThumbnail first maps the request
 * to develop values, then has decode_source fetch a picture, trying the denoised raw decode, the
 * plain raw decode and the ordinary decoder in turn; the last one fills its picture through
 * LinearHalfSink. Orientation, scaling, lens correction, straighten and crop work on that picture
 * before the develop, while the profile conversion, the plug-in pass and the packing work on the
 * half buffer the develop returns. Calls share the plug-in callback, guarded by ofx_lock, and a
 * lookup table that is built once.
 */
#include "raw/develop/develop_renderer.h"

#include <exiv2/exiv2.hpp>
#include <libraw/libraw.h>
#include <lcms2.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>

#include "platform/log.h"
#include "platform/worker_pool.h"
#include "raster-colour/lcms_objects.h"
#include "raster-decode/image_drawing.h"
#include "raster-decode/image_source.h"
#include "raw/raw_engine.h"

namespace korvi::raw {
namespace {

namespace lcms = photodoc::color::lcms;

std::mutex& ofx_lock() {
  static std::mutex lock;
  return lock;
}

// Touch the returned reference only while holding ofx_lock(); a caller that wants to run the
// callback copies it first.
HeskRawDevelopRenderer::OFXRender& ofx_render() {
  static HeskRawDevelopRenderer::OFXRender render;
  return render;
}

// The result is an index into HeskRawLooks(), so this order has to follow that table from its
// entry 1 on. An unknown name gives 0, the neutral look.
int look_code(const std::string& look) {
  static const char* const kLooks[] = {"bw", "kodak-portra-400", "kodak-kodachrome-64", "kodak-tri-x-400"};
  for (int i = 0; i < 4; ++i)
    if (look == kLooks[i]) return i + 1;
  return 0;
}

// A curve, HSL set or table that cannot be built or loaded leaves its feature off and does not
// fail the thumbnail.
HeskAdjustValues develop_state(const HeskThumbnailRequest& r) {
  HeskAdjustValues v;
  v.preserveColors = r.preserveColors;
  v.printSimulation = r.printSimulation;
  v.cmykSimulation = r.cmykSimulation;
  v.look = look_code(r.look);
  const std::size_t n = r.toneCurve.size();
  // Needs at least two whole x, y pairs; a list of another length is ignored.
  if (n >= 4 && n % 2 == 0) {
    std::vector<float> xs, ys;
    bool bent = false;
    for (std::size_t i = 0; i < n; i += 2) {
      xs.push_back(std::clamp(r.toneCurve[i], 0.0f, 1.0f));
      ys.push_back(std::clamp(r.toneCurve[i + 1], 0.0f, 1.0f));
      // A curve whose points all lie within 0.002 of the diagonal is left off. With (0, 0), (0.5,
      // 0.55), (1, 1) the middle point is 0.05 away, so the strip is built.
      bent = bent || std::abs(ys.back() - xs.back()) > 0.002f;
    }
    if (bent) {
      v.curveImage = HeskCurveLUTImage(xs.data(), ys.data(), int(xs.size()));
      v.curveOn = v.curveImage != nullptr;
    }
  }
  if (!r.colorWheels.empty()) HeskColorWheelsFromArray(r.colorWheels.data(), int(r.colorWheels.size()), &v.wheels);
  if (!r.hslCurves.empty()) {
    std::vector<float> samples(6144);
    if (HeskBakeHSLCurves(r.hslCurves.data(), int(r.hslCurves.size()), samples.data())) {
      v.hslImage = HeskHSLCurvesLUTImage(samples.data());
      v.hslOn = v.hslImage != nullptr;
    }
  }
  if (!r.lutPath.empty()) {
    int size = 0;
    HeskImageRef lut = HeskLoadCubeLUT(r.lutPath, &size);
    if (lut && size > 1) {
      v.lutImage = std::move(lut);
      v.lutSize = size;
      v.lutDomain = r.lutDomain;
    }
  }
  const auto& table = HeskSliderTable();
  // Entries past the table's length are not read. A given exposure of 7 becomes 5, the slider's
  // maximum.
  for (int i = 0; i < kHeskSliderCount; ++i)
    v.adjust[std::size_t(i)] = std::size_t(i) < r.adjustments.size()
                                   ? std::clamp(r.adjustments[std::size_t(i)], table[std::size_t(i)].min,
                                                table[std::size_t(i)].max)
                                   : table[std::size_t(i)].defaultValue;
  return v;
}

// A limit on the pixels LinearHalfSink accepts and on the size a reduced decode aims at. It is a
// double so that width times height is compared without integer overflow.
constexpr double kMostSourcePixels = 150000000;

// sRGB-encoded 16-bit samples to linear light.
const std::vector<float>& srgb16_to_linear() {
  // One entry for each 16-bit value, so any sample can index it unchecked. Built on first use,
  // which the language makes safe between threads; 32768 maps to about 0.214.
  static const std::vector<float> table = [] {
    std::vector<float> t(65536);
    for (std::size_t i = 0; i < t.size(); ++i) {
      const double v = double(i) / 65535.0;
      t[i] = float(v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4));
    }
    return t;
  }();
  return table;
}

// Decoded rows as premultiplied linear-light sRGB halves, as they arrive.
class LinearHalfSink : public photodoc::RowSink {
 public:
  // Chooses the path rows() takes, so it must have succeeded before rows arrive. Samples deeper
  // than 8 bits keep their depth, except in four-component pictures, which go through the 8-bit
  // drawer.
  bool begin(const photodoc::DecodedImage& shape) override {
    if (shape.width < 1 || shape.height < 1 || double(shape.width) * double(shape.height) > kMostSourcePixels)
      return false;
    deep_ = shape.bits_per_component > 8 && shape.color_components != 4;
    floats_ = shape.float_components;
    if (!deep_) drawer_ = std::make_unique<photodoc::RgbaRowDrawer>(shape, false);
    image_ = HeskImage::allocate(shape.width, shape.height);
    return image_ != nullptr;
  }
  // `first` is the picture row of the band's row 0. Each worker has its own row buffers and writes
  // its own output rows, so the loop needs no lock.
  void rows(int first, const photodoc::DecodedImage& band) override {
    if (!image_) return;
    const std::vector<float>& linear = srgb16_to_linear();
    const int w = image_->width();
    platform::parallel_for(0, band.height, [&](int a, int b) {
      std::vector<std::uint16_t> row16(std::size_t(w) * 4);
      std::vector<std::uint8_t> row8(deep_ ? 0 : std::size_t(w) * 4);
      for (int y = a; y < b && first + y < image_->height(); ++y) {
        if (deep_) {
          photodoc::draw_deep_row(band, y, false, floats_, row16.data());
        } else {
          drawer_->draw_row(band, y, row8.data());
          // 257 spreads 0..255 over the full 16-bit range, as 255 * 257 = 65535, so both paths
          // share one table.
          for (std::size_t i = 0; i < row8.size(); ++i) row16[i] = std::uint16_t(row8[i] * 257u);
        }
        std::uint16_t* out = image_->mutable_row(first + y);
        for (int x = 0; x < w; ++x) {
          const std::uint16_t* in = row16.data() + std::size_t(x) * 4;
          const float alpha = float(in[3]) / 65535.0f;
          // Alpha is multiplied in after the table lookup, in linear light; multiplying the
          // encoded sample first would darken soft edges.
          for (int c = 0; c < 3; ++c) out[x * 4 + c] = HeskFloatToHalf(linear[in[c]] * alpha);
          out[x * 4 + 3] = HeskFloatToHalf(alpha);
        }
      }
    }, 16);
  }
  void reset() { image_.reset(), drawer_.reset(); }
  HeskImageRef image() const { return image_; }

 private:
  bool deep_ = false, floats_ = false;
  std::unique_ptr<photodoc::RgbaRowDrawer> drawer_;
  std::shared_ptr<HeskImage> image_;
};

// An ordinary picture through the system decoder, no larger than about
// twice the wanted long edge where the format shrinks cheaply, turned
// upright by its Exif orientation; its recorded long edge in `fullLongEdge`.
HeskImageRef decode_ordinary_picture(const std::string& path, int longEdge, int* fullLongEdge) {
  std::unique_ptr<photodoc::ImageSource> source = photodoc::ImageSource::from_path(path);
  if (!source || source->image_count() < 1) return nullptr;
  photodoc::ImageProperties properties;
  if (!source->properties(0, &properties) || properties.pixel_width < 1 || properties.pixel_height < 1)
    return nullptr;
  const double x = double(properties.pixel_width), y = double(properties.pixel_height);
  const double longer = std::max(x, y);
  // A pixel count: the square of twice the wanted long edge. For 512 that is 1048576; a 6000 x
  // 4000 picture then gets a scale of about 0.209 and is asked for at 1254 x 836. The long edge
  // asked for does not go below 64.
  const double wanted = std::min(4.0 * double(longEdge) * double(longEdge), kMostSourcePixels);
  LinearHalfSink sink;
  bool decoded = false;
  if (wanted < x * y) {
    const double most = std::max(std::floor(std::sqrt(wanted / (x * y)) * longer), 64.0);
    decoded = source->decode_rows_reduced(0, sink, int(std::ceil(x * most / longer)),
                                          int(std::ceil(y * most / longer))) &&
              sink.image();
  }
  if (!decoded) {
    // A reduced decode that failed may have left a partly filled picture; without the reset,
    // sink.image() could vouch for that one.
    sink.reset();
    decoded = source->decode_rows(0, sink) && sink.image();
  }
  if (!decoded) return nullptr;
  *fullLongEdge = int(longer);
  const int orientation = properties.orientation.value_or(1);
  return HeskApplyOrientation(sink.image(), orientation >= 1 && orientation <= 8 ? orientation : 1);
}

// The source at about the wanted size and the full-resolution long edge
// (0 when unknown).
HeskImageRef decode_source(const HeskThumbnailRequest& r, int* fullLongEdge) {
  *fullLongEdge = 0;
  if (r.denoise) {
    if (KorviRawImage* decoded = korvi_raw_decode_denoised(r.path.c_str(), false)) {
      HeskImageRef image = HeskRawImageToSkImage(decoded);
      // Freed before the result is tested, so a failed conversion does not leak the decode.
      korvi_raw_free_image(decoded);
      if (image) {
        *fullLongEdge = std::max(image->width(), image->height());
        return image;
      }
    }
    platform::log(platform::LogLevel::Warn, "",
                  "[HeskRawDevelopRenderer] " + r.path + ": the denoised decode failed, decoding without it");
  }
  // A quick decode counts as half size: one with a long edge of 3000 is recorded as 6000. That
  // figure later sets the sharpening scale.
  bool quick = false;
  if (KorviRawImage* decoded = HeskDecodeRawForLongEdge(r.path, r.longEdge, &quick)) {
    HeskImageRef image = HeskRawImageToSkImage(decoded);
    korvi_raw_free_image(decoded);
    if (image) {
      *fullLongEdge = std::max(image->width(), image->height()) * (quick ? 2 : 1);
      return image;
    }
  }
  return decode_ordinary_picture(r.path, r.longEdge, fullLongEdge);
}

}  // namespace

void HeskRawDevelopRenderer::setOFXRender(OFXRender render) {
  std::lock_guard<std::mutex> hold(ofx_lock());
  ofx_render() = std::move(render);
}

void HeskRawDevelopRenderer::quiesceForTermination() { HeskQuiesceDevelopGPU(); }

std::shared_ptr<HeskThumbnail> HeskRawDevelopRenderer::newDevelopedThumbnail(const HeskThumbnailRequest& r) {
  if (r.longEdge < 1 || r.path.empty()) return nullptr;
  HeskAdjustValues v = develop_state(r);

  // The output profile, when it reads as one; one that does not is ignored.
  lcms::Transform toSRGB;
  std::vector<std::uint8_t> icc;
  // 132 bytes are an ICC header of 128 and the tag count after it; anything shorter cannot be a
  // profile. toSRGB stays empty unless each step succeeds, and the conversion below is then
  // skipped.
  if (!r.profileICCPath.empty() && HeskReadWholeFile(r.profileICCPath, &icc) && icc.size() >= 132) {
    lcms::Profile profile = lcms::open_profile(icc);
    if (profile && lcms::is_rgb(profile.get())) {
      lcms::Profile srgb = lcms::make_srgb_profile();
      toSRGB = lcms::make_transform(profile.get(), TYPE_RGBA_HALF_FLT, srgb.get(), TYPE_RGBA_HALF_FLT);
    }
  }

  int fullLongEdge = 0;
  HeskImageRef image = decode_source(r, &fullLongEdge);
  if (!image) return nullptr;
  image = HeskScaleToLongEdge(HeskApplyOrientation(image, r.orientation), r.longEdge);
  if (!image) return nullptr;

  if (v.adjust[12] > 0.001f) {
    const int full = fullLongEdge > 0 ? fullLongEdge : HeskSourceLongEdge(r.path);
    const int now = std::max(image->width(), image->height());
    // The radius is set for the full-size picture, so it shrinks with the thumbnail: 600 out of
    // 6000 gives 0.1. This has to happen before the crop, which shortens the long edge without
    // changing the scale. An unknown full size gives 1.
    v.sharpenScale = full > 0 && now > 0 ? std::clamp(float(now) / float(full), 0.01f, 1.0f) : 1.0f;
  }
  // Runs before straighten and crop because a lens correction is centred on the whole frame. The
  // three amounts are percentages, so the default of 100 becomes 1.
  if (r.lensProfileEnable) {
    HeskLensSettings lens;
    lens.enabled = true;
    lens.profileName = r.lensProfileName;
    lens.automatic = r.lensProfileAuto;
    lens.distortionAmount = v.adjust[16] / 100;
    lens.vignettingAmount = v.adjust[17] / 100;
    lens.tcaAmount = v.adjust[18] / 100;
    image = HeskApplyLensCorrection(image, HeskLensCorrectionForFile(r.path, lens));
  }
  image = HeskApplyStraighten(image, float(r.straightenDeg));
  image = HeskApplyCrop(image, float(r.cropLeft), float(r.cropTop), float(r.cropRight), float(r.cropBottom));
  if (!image) return nullptr;

  std::vector<std::uint16_t> halves;
  int w = 0, h = 0;
  if (!HeskDevelopToHalfFloat(image, v, r.preserveHighlights, &halves, &w, &h) || w < 1 || h < 1) return nullptr;
  const std::size_t count = std::size_t(w) * std::size_t(h);

  if (toSRGB) {
    // Converts in place. A floating-point transform does not limit its results, so the loop after
    // it brings them back to 0..1 and sets the fourth sample to 1.
    lcms::run(toSRGB.get(), halves.data(), halves.data(), std::uint32_t(count));
    for (std::size_t i = 0; i < count; ++i) {
      for (int c = 0; c < 3; ++c)
        halves[i * 4 + c] = HeskFloatToHalf(std::clamp(HeskHalfToFloat(halves[i * 4 + c]), 0.0f, 1.0f));
      halves[i * 4 + 3] = HeskFloatToHalf(1.0f);
    }
  }

  if (!r.ofxPlugin.empty()) {
    OFXRender render;
    {
      // The callback is copied under the lock and run outside it, so a slow plug-in holds up
      // neither other thumbnails nor setOFXRender.
      std::lock_guard<std::mutex> hold(ofx_lock());
      render = ofx_render();
    }
    std::vector<float> rgba(count * 4);
    // The plug-in works on a separate, flipped copy. `halves` is written only when the error text
    // is empty, so a failed pass leaves the develop as it was.
    HeskHalfRowsToFloatFlipped(halves.data(), w, h, rgba.data());
    const std::string error = render ? render(r.ofxPlugin, rgba.data(), w, h, r.ofxParams) : "OFX disabled in this build";
    if (!error.empty())
      platform::log(platform::LogLevel::Warn, "",
                    "[HeskRawDevelopRenderer] OFX '" + r.ofxPlugin + "' fallita: " + error);
    else
      HeskFloatRowsToHalfFlipped(rgba.data(), w, h, halves.data());
  }

  auto out = std::make_shared<HeskThumbnail>();
  out->width = w;
  out->height = h;
  // Decided by the requested long edge and not by the size after cropping, so equal requests get
  // equal depths.
  if (r.longEdge < 1024) {
    out->bitsPerSample = 8;
    out->bytes.resize(count * 4);
    HeskHalfToRGBA8Dithered(halves.data(), count, out->bytes.data(), w);
  } else {
    out->bitsPerSample = 16;
    out->bytes.resize(count * 8);
    for (std::size_t i = 0; i < count; ++i)
      for (int c = 0; c < 4; ++c) {
        const float f = c == 3 ? 1.0f : std::clamp(HeskHalfToFloat(halves[i * 4 + c]), 0.0f, 1.0f);
        // Rounded, then split low byte first whatever the machine's byte order: 0.5 becomes 32768,
        // stored as 0x00, 0x80.
        const auto s = std::uint16_t(std::lround(f * 65535.0f));
        out->bytes[(i * 4 + c) * 2] = std::uint8_t(s & 0xff);
        out->bytes[(i * 4 + c) * 2 + 1] = std::uint8_t(s >> 8);
      }
  }
  return out;
}

int HeskSourceLongEdge(const std::string& path) {
  // A camera file's own size, read from its header without decoding.
  {
    auto lr = std::make_unique<LibRaw>(LIBRAW_OPTIONS_NONE);
    if (lr->open_file(path.c_str()) == LIBRAW_SUCCESS) {
      const int edge = std::max<int>(lr->imgdata.sizes.width, lr->imgdata.sizes.height);
      if (edge > 0) return edge;
    }
  }
  try {
    // Silences Exiv2's log for the whole process. Exiv2 throws on files it cannot read; the catch
    // turns that into 0, which newDevelopedThumbnail treats as an unknown size.
    Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(path);
    if (!image.get()) return 0;
    image->readMetadata();
    return std::max(image->pixelWidth(), image->pixelHeight());
  } catch (...) {
    return 0;
  }
}

}  // namespace korvi::raw
