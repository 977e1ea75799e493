// The flat files whose encoders Korvi carries itself (WebP, JPEG XL, QOI,
// PFM, DPX and Cineon, the historical one-layer formats, Targa and raw
// pixel data): each starts from the baked composite or the deep
// samples, builds the whole file in memory and writes it in one atomic step.
#include <lcms2.h>

#include <algorithm>
#include <cmath>
#include <new>
#include <optional>

#include "SkiaBridge/raster-facade/raster_session.h"
#include "SkiaBridge/raster-facade/export_samples.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "platform/atomic_file.h"
#include "platform/log.h"
#include "platform/set_error.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-colour/lcms_objects.h"
#include "raster-formats/bytes/byte_writing.h"
#include "raster-formats/encode/animation_export.h"
#include "raster-formats/encode/flat_encoders.h"
#include "raster-formats/icons/icon_files.h"
#include "raster-formats/encode/jxl_encoder.h"
#include "raster-formats/flat/film_writer.h"
#include "raster-formats/flat/pfm_format.h"
#include "raster-formats/flat/qoi_format.h"
#include "raster-formats/historical/historical_formats.h"
#include "raster-formats/historical/retro_assembly.h"
#include "raster-formats/encode/webp_encoder.h"

namespace skiabridge {

namespace {

// A dpi of 0 or below counts as 72, so the encoders are handed a positive resolution.
double resolution_of(const photodoc::DivuzDocument& document) { return document.dpi > 0 ? document.dpi : 72; }

// Looks at every fourth byte from index 3 and stops at the first that is not 255. An empty buffer
// counts as opaque. The JPEG XL and QOI writers use the answer to decide whether the file carries
// alpha.
bool any_alpha(const std::vector<std::uint8_t>& rgba) {
  for (std::size_t i = 3; i < rgba.size(); i += 4) {
    if (rgba[i] != 255) return true;
  }
  return false;
}

// The document's own profile when its pixels reach the file unconverted and
// the profile reads as a space of the file's model. The bake's output is
// sRGB, which needs no profile.
std::vector<std::uint8_t> own_profile(const photodoc::DivuzDocument& document, bool gray) {
  // An empty result means "no profile": the callers put it into their options as it is and do not
  // treat it as an error.
  if (FileRoad::exportBakeEnabled() || document.icc_profile.empty()) return {};
  if (document.mode != (gray ? photodoc::Mode::Grayscale : photodoc::Mode::RGB)) return {};
  const photodoc::color::lcms::Profile profile = photodoc::color::lcms::open_profile(document.icc_profile);
  // The mode test alone is not enough, because the embedded bytes may fail to parse or may
  // describe another model. An RGB document holding a CMYK profile gets no profile here instead of
  // a mismatched one.
  if (!profile || cmsGetColorSpace(profile.get()) != (gray ? cmsSigGrayData : cmsSigRgbData)) return {};
  return document.icc_profile;
}

// The last step of the writers that build their file in memory. A failed write is reported with
// the sentence from the atomic write, or with one that names the path when that left none.
bool write_bytes(const std::filesystem::path& url, const std::vector<std::uint8_t>& bytes, std::string* error) {
  std::string sentence;
  const std::string_view view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (platform::write_file_atomically(url, view, &sentence, platform::kUserFileMode)) return true;
  return platform::refuse(error, sentence.empty() ? "The file could not be written to " + url.string() + "." : sentence);
}

// Writes the file `encode` makes of the document's 8-bit pixels, whose
// copy is freed first; a failed encode refuses with its own sentence, or
// `fallback` when it gave none.
template <typename Encode>
bool encode_rgba_to_file(const std::filesystem::path& url, std::vector<std::uint8_t>& rgba, const char* fallback,
                         const Encode& encode, std::string* error) {
  // The encoder fills `bytes` and `sentence`. Success with no bytes is treated as a failure, so an
  // empty file never takes the place of one already at the path.
  std::vector<std::uint8_t> bytes;
  std::string sentence;
  if (!encode(bytes, sentence) || bytes.empty()) {
    return platform::refuse(error, sentence.empty() ? std::string(fallback) : sentence);
  }
  // The callers' lambdas read this same vector by reference, so it may be emptied only after
  // `encode` has returned.
  rgba = {};
  return write_bytes(url, bytes, error);
}

// The deep samples with transparency flattened onto white, `channels` (1:
// the red sample, 3) a pixel; false when they cannot be made.
bool matted_deep_samples(const photodoc::DivuzDocument& document, const std::vector<std::uint8_t>& rgba,
                         const char* label, int channels, std::vector<std::uint16_t>* out) {
  // Goes from the 8-bit composite to 16-bit samples, four to a pixel, bakes them, and then packs
  // them down to `channels` a pixel while blending onto white.
  try {
    std::vector<std::uint16_t> deep;
    bool true16 = false;
    if (!deep_export_samples(document, rgba, &deep, &true16)) return false;
    // Has to run while the samples are still four to a pixel and before the matte, so that the
    // white blended in below is added to the baked values.
    bake_deep_samples(document, &deep, label);
    const std::size_t count = deep.size() / 4;
    out->resize(count * static_cast<std::size_t>(channels));
    for (std::size_t i = 0; i < count; ++i) {
      const std::uint16_t* in = deep.data() + i * 4;
      // 64 bits wide because the product of two 16-bit samples would otherwise be computed as int
      // and overflow near 65535 * 65535. Adding 32767 rounds to nearest. A sample of 20000 at
      // alpha 32768 becomes 42767, and at alpha 0 any sample becomes 65535, which is white. Opaque
      // pixels skip the arithmetic.
      const std::uint64_t a = in[3];
      for (int c = 0; c < channels; ++c) {
        (*out)[i * channels + c] =
            a == 65535 ? in[c] : static_cast<std::uint16_t>((in[c] * a + (65535 - a) * 65535 + 32767) / 65535);
      }
    }
  } catch (const std::bad_alloc&) {
    // Running out of memory becomes an ordinary false, which deepWriterStart turns into a refusal,
    // so the exception does not reach the caller of the export.
    return false;
  }
  return true;
}

}  // namespace

// Shared first steps of the own writers: a document, a path, the composite.
const photodoc::DivuzDocument* FileRoad::ownWriterStart(const std::filesystem::path& url,
                                                        std::vector<std::uint8_t>* rgba, std::string* error) const {
  const photodoc::DivuzDocument* doc = session_.divuzDocument();
  // The comma discards the result of refuse, which has already filled in the message, and returns
  // the null that callers test for.
  if (!doc) return platform::refuse(error, "There is no raster document to save."), nullptr;
  if (url.empty()) return platform::refuse(error, "No destination path."), nullptr;
  // The detail collected here is not passed on: whether the composite failed or memory ran out,
  // the caller gets the same general sentence below.
  std::string why;
  bool made = false;
  try {
    made = baked_export_rgba(*doc, rgba, &why);
  } catch (const std::bad_alloc&) {
    made = false;
  }
  if (!made) return platform::refuse(error, "The document could not be flattened for the export."), nullptr;
  return doc;
}

// Adds the 16-bit step to ownWriterStart for the PFM and film writers. The 8-bit composite is
// local and is gone on return, so they hold just the packed samples. A Grayscale document gives
// one channel and every other mode three, and `channels` must be set before the samples are made
// because it sizes them.
const photodoc::DivuzDocument* FileRoad::deepWriterStart(const std::filesystem::path& url, const char* label,
                                                         int* channels, std::vector<std::uint16_t>* samples,
                                                         std::string* error) const {
  std::vector<std::uint8_t> rgba;
  const photodoc::DivuzDocument* doc = ownWriterStart(url, &rgba, error);
  if (!doc) return nullptr;
  *channels = doc->mode == photodoc::Mode::Grayscale ? 1 : 3;
  if (!matted_deep_samples(*doc, rgba, label, *channels, samples)) {
    return platform::refuse(error, "The samples could not be prepared for the export."), nullptr;
  }
  return doc;
}

bool FileRoad::writeWebPToURL(const std::filesystem::path& url, double quality, bool lossless, std::string* error) {
  // A named object, not a temporary, so the pause covers the composite, the encoding and the write
  // and ends when the method returns by any path.
  RasterSession::BlendingOptionsPreviewPause remembered(session_);
  std::vector<std::uint8_t> rgba;
  const photodoc::DivuzDocument* doc = ownWriterStart(url, &rgba, error);
  if (!doc) return false;
  photoanim::WebPOptions options;
  options.lossless = lossless;
  // Maps 0..1 to 0..100: 0.85 gives 85 and 1.7 gives 100. Non-finite input is replaced first
  // because std::clamp would let a NaN through; infinity therefore ends as 0, not 100.
  options.quality = static_cast<float>(std::clamp(std::isfinite(quality) ? quality : 0.0, 0.0, 1.0) * 100);
  options.icc = own_profile(*doc, false);
  options.resolution = resolution_of(*doc);
  options.exif = sourceMetadata_.exif;
  // Handed the document's present width and height, which can differ from those of the picture the
  // block came with. Without a block there is nothing to refresh.
  if (!options.exif.empty()) photodoc::refresh_exif(options.exif, doc->width, doc->height);
  // WebP has no IPTC container: its descriptive records go into the XMP.
  options.xmp = photodoc::xmp_with_iptc(sourceMetadata_.xmp, sourceMetadata_.iptc);
  return encode_rgba_to_file(
      url, rgba, "The WebP file could not be encoded.",
      [&](std::vector<std::uint8_t>& bytes, std::string& sentence) {
        return photoanim::write_webp(rgba.data(), doc->width, doc->height,
                                     static_cast<std::uint64_t>(doc->width) * 4, options, bytes, sentence);
      },
      error);
}

// Packs the pixels itself, from one of two sources: 16-bit Grayscale and RGB documents use the
// deep samples, everything else uses the 8-bit composite. Unlike the PFM and film writers it keeps
// transparency as a channel and does not blend it onto white.
bool FileRoad::writeJXLToURL(const std::filesystem::path& url, double quality, bool lossless, std::string* error) {
  RasterSession::BlendingOptionsPreviewPause remembered(session_);
  std::vector<std::uint8_t> rgba;
  const photodoc::DivuzDocument* doc = ownWriterStart(url, &rgba, error);
  if (!doc) return false;
  const bool gray = doc->mode == photodoc::Mode::Grayscale;
  photodoc::JxlImage image;
  image.width = static_cast<std::uint32_t>(doc->width);
  image.height = static_cast<std::uint32_t>(doc->height);
  image.channels = gray ? 1 : 3;
  // Decided from the 8-bit composite even when 16-bit samples are written, so it has to happen
  // before `rgba` is emptied in either branch.
  image.alpha = any_alpha(rgba);
  const std::size_t count = static_cast<std::size_t>(doc->width) * static_cast<std::size_t>(doc->height);
  // Opaque gray has 1 sample a pixel, gray with alpha 2, opaque RGB 3 and RGB with alpha 4. Both
  // packing loops and the stride depend on this number.
  const std::uint32_t per_pixel = image.channels + (image.alpha ? 1 : 0);
  std::vector<std::uint8_t> samples8;
  std::vector<std::uint16_t> samples16;
  try {
    // The depth alone does not choose the deep road: a 16-bit document in any other mode is
    // written from its 8-bit composite.
    if (doc->depth == 16 && (gray || doc->mode == photodoc::Mode::RGB)) {
      std::vector<std::uint16_t> deep;
      bool true16 = false;
      if (!deep_export_samples(*doc, rgba, &deep, &true16)) {
        return platform::refuse(error, "The 16-bit samples could not be prepared for the export.");
      }
      // deep_export_samples takes the composite as input, so it can be emptied only from here on.
      rgba = {};
      bake_deep_samples(*doc, &deep, "JPEG XL");
      // Set in this branch alone. The stride and the choice of pixel buffer further down both test
      // for 16, so this value and the filled vector must stay in step.
      image.bits = 16;
      samples16.resize(count * per_pixel);
      for (std::size_t i = 0; i < count; ++i) {
        std::uint16_t* out = samples16.data() + i * per_pixel;
        const std::uint16_t* in = deep.data() + i * 4;
        for (std::uint32_t c = 0; c < image.channels; ++c) out[c] = in[c];
        // Alpha follows directly after the colour samples: index 1 for gray, index 3 for RGB. Gray
        // takes just the first of the four input samples as its colour.
        if (image.alpha) out[image.channels] = in[3];
      }
    } else {
      samples8.resize(count * per_pixel);
      for (std::size_t i = 0; i < count; ++i) {
        std::uint8_t* out = samples8.data() + i * per_pixel;
        const std::uint8_t* in = rgba.data() + i * 4;
        for (std::uint32_t c = 0; c < image.channels; ++c) out[c] = in[c];
        if (image.alpha) out[image.channels] = in[3];
      }
      rgba = {};
    }
  } catch (const std::bad_alloc&) {
    return platform::refuse(error, "The composite could not be prepared for encoding.");
  }
  photodoc::JxlOptions options;
  options.lossless = lossless;
  options.quality = static_cast<float>(std::clamp(std::isfinite(quality) ? quality : 0.0, 0.0, 1.0) * 100);
  options.icc = own_profile(*doc, gray);
  options.resolution = resolution_of(*doc);
  // Counted in bytes, and widened before multiplying. A row of 100 RGB pixels with alpha takes 800
  // bytes at 16 bits, and a row of 100 opaque gray pixels takes 100 bytes at 8 bits.
  const std::uint64_t stride =
      static_cast<std::uint64_t>(doc->width) * per_pixel * (image.bits == 16 ? 2 : 1);
  // Borrows the storage of whichever vector was filled, so neither may be changed or emptied
  // before write_jxl returns.
  const void* pixels = image.bits == 16 ? static_cast<const void*>(samples16.data()) : samples8.data();
  std::vector<std::uint8_t> bytes;
  std::string sentence;
  if (!photodoc::write_jxl(pixels, stride, image, options, bytes, sentence) || bytes.empty()) {
    return platform::refuse(error, sentence.empty() ? std::string("The JPEG XL file could not be encoded.") : sentence);
  }
  samples8 = {};
  samples16 = {};
  return write_bytes(url, bytes, error);
}

// Hands the encoder just the pixels and two flags; the document's profile, resolution and source
// metadata are not passed on to this format.
bool FileRoad::writeQOIToURL(const std::filesystem::path& url, std::string* error) {
  RasterSession::BlendingOptionsPreviewPause remembered(session_);
  std::vector<std::uint8_t> rgba;
  const photodoc::DivuzDocument* doc = ownWriterStart(url, &rgba, error);
  if (!doc) return false;
  photodoc::QoiWriteOptions options;
  options.alpha = any_alpha(rgba) ? 1 : 0;
  options.colorspace = 0;
  return encode_rgba_to_file(
      url, rgba, "The QOI file could not be encoded.",
      [&](std::vector<std::uint8_t>& bytes, std::string& sentence) {
        return photodoc::write_qoi(rgba.data(), doc->width, doc->height, static_cast<std::uint64_t>(doc->width) * 4,
                                   options, bytes, sentence);
      },
      error);
}

bool FileRoad::writeIconToURL(const std::filesystem::path& url, bool icns, std::string* error) {
  // ownWriterStart makes these two tests as well, but its message goes into `ignored` below.
  // Without them here, a missing document or path would be reported as a failure to flatten.
  if (!session_.divuzDocument()) return platform::refuse(error, "There is no raster document to export.");
  if (url.empty()) return platform::refuse(error, "No destination path.");
  RasterSession::BlendingOptionsPreviewPause remembered(session_);
  std::vector<std::uint8_t> rgba;
  std::string ignored;
  const photodoc::DivuzDocument* doc = ownWriterStart(url, &rgba, &ignored);
  if (!doc) return platform::refuse(error, "The document could not be flattened for the icon export.");
  const std::string failed = std::string("The ") + (icns ? "ICNS" : "ICO") + " icon could not be encoded.";
  // A size that occurs twice (at two resolutions) is fitted and encoded once.
  std::vector<photodoc::IconImage> images;
  for (const photodoc::IconSize& size : photodoc::icon_sizes(icns)) {
    photodoc::IconImage image{size, {}};
    for (const photodoc::IconImage& done : images) {
      // Both numbers must match, because the dpi is an input of the PNG encoding too: 32 pixels at
      // 72 dpi cannot stand in for 32 pixels at 144 dpi.
      if (done.size.pixels == size.pixels && done.size.dpi == size.dpi) image.png = done.png;
    }
    if (image.png.empty()) {
      std::string why;
      std::int32_t w = 0, h = 0;
      const std::vector<std::uint8_t> square =
          photodoc::fit_icon_square(rgba.data(), doc->width, doc->height, size.pixels, &why, &w, &h);
      if (square.empty()) {
        // The cause and the two sizes that fit_icon_square reports go to the log, while the caller
        // gets the general sentence.
        platform::log(platform::LogLevel::Warn, "Brenlow",
                      "[NE-2312] icon resample " + std::to_string(w) + "x" + std::to_string(h) + " failed: " + why);
        return platform::refuse(error, failed);
      }
      if (!encodePNGRows(square.data(), size.pixels, size.pixels, 4, size.dpi, &image.png)) {
        return platform::refuse(error, failed);
      }
    }
    images.push_back(std::move(image));
  }
  rgba = {};
  std::vector<std::uint8_t> bytes;
  std::string why;
  const bool built = icns ? photodoc::build_icns(images, &bytes, &why) : photodoc::build_ico(images, &bytes, &why);
  if (!built) return platform::refuse(error, failed);
  return write_bytes(url, bytes, error);
}

// Formats 2 and 4 are accepted only from a Bitmap document and the other format numbers from every
// mode; nullopt means no objection. It needs just the two numbers, so it can be asked before any
// pixels are made.
std::optional<std::string> FileRoad::retroFormatRefusal(int format, int mode) {
  if (mode != static_cast<int>(photodoc::Mode::Bitmap) && (format == 2 || format == 4)) {
    return std::string(format == 2 ? "The X bitmap (.xbm)" : "The Wireless Bitmap (.wbmp)") +
           " holds one bit per pixel. Convert the document with Mode ▸ Bitmap first.";
  }
  return std::nullopt;
}

bool FileRoad::writeRetroToURL(const std::filesystem::path& url, int format, std::string* error) {
  const photodoc::DivuzDocument* current = session_.divuzDocument();
  // Refuses an unsuitable mode before the costly flattening. A missing document is passed over
  // here because ownWriterStart reports it below.
  if (current) {
    // Modes numbered 7 and above are passed as 3. The check only asks whether the number is that
    // of Bitmap.
    const int mode = static_cast<int>(current->mode) >= 7 ? 3 : static_cast<int>(current->mode);
    if (std::optional<std::string> refusal = retroFormatRefusal(format, mode)) {
      return platform::refuse(error, *refusal);
    }
  }
  RasterSession::BlendingOptionsPreviewPause remembered(session_);
  std::vector<std::uint8_t> rgba;
  const photodoc::DivuzDocument* doc = ownWriterStart(url, &rgba, error);
  if (!doc) return false;
  photodoc::RetroImage image;
  // Borrowed from `rgba`, which must therefore stay untouched until write_retro has returned.
  image.pixels = rgba.data();
  image.width = doc->width;
  image.height = doc->height;
  image.stride = static_cast<std::int64_t>(doc->width) * 4;
  image.kind = photodoc::retro_kind_for_mode(doc->mode);
  image.resolution = resolution_of(*doc);
  const std::string file_name = url.filename().string();
  // filename() is empty for a path that ends in a separator, so "image" stands in and the symbol
  // is always made from some text.
  const std::string symbol = photodoc::retro_symbol_name(file_name.empty() ? std::string("image") : file_name);
  std::vector<std::uint8_t> bytes;
  std::string sentence;
  // Tested before the cast to the enum: for a number outside 0..4 the || stops before write_retro
  // is called, and the general sentence is used because no encoder has given one.
  const bool known = format >= 0 && format <= 4;
  if (!known || !photodoc::write_retro(static_cast<photodoc::WexoRetroFormat>(format), image, symbol, bytes, sentence) ||
      bytes.empty()) {
    return platform::refuse(error, !known || sentence.empty() ? std::string("The file could not be encoded.") : sentence);
  }
  rgba = {};
  return write_bytes(url, bytes, error);
}

bool FileRoad::writeHistoricalToURL(const std::filesystem::path& url, int format, std::string* error) {
  if (!session_.divuzDocument()) return platform::refuse(error, "There is no raster document to save.");
  if (url.empty()) return platform::refuse(error, "No destination path.");
  // Two gates, both ahead of the flattening: first the format must be on one of the writable
  // lists, then only Targa and raw go on, and the remaining writable formats get the legacy
  // sentence.
  if (!photodoc::historical_writable(format) && !photodoc::historical_writable_with_limits(format)) {
    return platform::refuse(error, "This historical format cannot be written from the composite.");
  }
  if (format != photodoc::kHistoricalTarga && format != photodoc::kHistoricalRaw) {
    return platform::refuse(error, photodoc::kLegacyUnsupported);
  }
  RasterSession::BlendingOptionsPreviewPause remembered(session_);
  std::vector<std::uint8_t> rgba;
  const photodoc::DivuzDocument* doc = ownWriterStart(url, &rgba, error);
  if (!doc) return false;
  std::vector<std::uint8_t> bytes;
  std::string sentence;
  if (!photodoc::encode_historical(rgba.data(), doc->height, doc->width, format, &bytes, &sentence) || bytes.empty()) {
    return platform::refuse(error, "The file could not be written: " + (sentence.empty() ? std::string("unknown error") : sentence));
  }
  rgba = {};
  return write_bytes(url, bytes, error);
}

// Writes the 16-bit samples with one or three channels and no alpha, so transparent areas come out
// blended onto white.
bool FileRoad::writePFMToURL(const std::filesystem::path& url, std::string* error) {
  RasterSession::BlendingOptionsPreviewPause remembered(session_);
  int channels = 0;
  std::vector<std::uint16_t> samples;
  const photodoc::DivuzDocument* doc = deepWriterStart(url, "PFM", &channels, &samples, error);
  if (!doc) return false;
  std::vector<std::uint8_t> bytes;
  std::string sentence;
  if (!photodoc::write_pfm(samples.data(), doc->width, doc->height, channels, bytes, &sentence) || bytes.empty()) {
    return platform::refuse(error,
                            sentence.empty() ? std::string("The Portable Float Map could not be encoded.") : sentence);
  }
  samples = {};
  return write_bytes(url, bytes, error);
}

bool FileRoad::writeDPXToURL(const std::filesystem::path& url, bool cineon, int bits, bool log, std::string* error) {
  RasterSession::BlendingOptionsPreviewPause remembered(session_);
  int channels = 0;
  std::vector<std::uint16_t> samples;
  const photodoc::DivuzDocument* doc = deepWriterStart(url, cineon ? "Cineon" : "DPX", &channels, &samples, error);
  if (!doc) return false;
  photodoc::FilmWriteOptions options;
  // 8, 12 and 16 are kept and every other number becomes 10: both 14 and 0 give 10. The same rule
  // serves Cineon and DPX.
  options.bits = bits == 8 || bits == 12 || bits == 16 ? bits : 10;
  options.log = log ? 1 : 0;
  options.creator = "Korvi";
  // Just the last component of the path is handed on, without its folders.
  options.file_name = url.filename().string();
  std::vector<std::uint8_t> bytes;
  std::string sentence;
  const auto width = static_cast<std::uint32_t>(doc->width);
  const bool ok = cineon ? photodoc::write_cineon(samples.data(), width, doc->height, channels, options, bytes, &sentence)
                         : photodoc::write_dpx(samples.data(), width, doc->height, channels, options, bytes, &sentence);
  if (!ok || bytes.empty()) {
    const char* fallback = cineon ? "The Cineon file could not be encoded." : "The DPX file could not be encoded.";
    return platform::refuse(error, sentence.empty() ? std::string(fallback) : sentence);
  }
  samples = {};
  return write_bytes(url, bytes, error);
}

int FileRoad::animationFrameCount() const {
  const photodoc::DivuzDocument* doc = session_.divuzDocument();
  if (!doc) return 0;
  return static_cast<int>(photoanim::count_frames(*doc));
}

// Format 1 is animated WebP, which needs every frame in memory before it encodes. Format 2 is
// animated PNG and any other number is GIF; these two are written frame by frame through a file
// sink.
bool FileRoad::writeAnimationToURL(const std::filesystem::path& url, int format, int defaultDelayMS, int loopCount,
                                   double quality, bool lossless, std::string* error) {
  RasterSession::BlendingOptionsPreviewPause remembered(session_);
  const photodoc::DivuzDocument* doc = session_.divuzDocument();
  if (!doc) return platform::refuse(error, "There is no raster document to export.");
  if (url.empty()) return platform::refuse(error, "No destination path.");
  if (doc->width < 1 || doc->height < 1) return platform::refuse(error, "The document has no pixels to export.");
  photoanim::AnimOptions options;
  // Converted from milliseconds to seconds: 40 gives 0.04, and anything below 1 gives 0.1.
  options.default_delay = defaultDelayMS < 1 ? 0.1 : defaultDelayMS / 1000.0;
  // Holds the document by pointer, so the document has to stay in place while frames are being
  // made. A failure shows only as false, since its message is dropped.
  options.composite = [doc](std::vector<std::uint8_t>& rgba) {
    std::string ignored;
    return baked_export_rgba(*doc, &rgba, &ignored);
  };
  const int loops = std::max(loopCount, 0);
  std::string sentence;
  if (format != 1) {
    // Frame by frame into the file: one frame is held at a time.
    photoanim::FrameAnimOptions frame_options;
    frame_options.format = format == 2 ? photoanim::kAnimPng : photoanim::kAnimGif;
    frame_options.loop_count = loops;
    frame_options.resolution = resolution_of(*doc);
    frame_options.icc = own_profile(*doc, false);
    phototiff::FileSink sink;
    if (!sink.open(url.string(), &sentence)) {
      return platform::refuse(error, sentence.empty() ? "The file could not be written to " + url.string() + "." : sentence);
    }
    if (!photoanim::write_frame_animation(*doc, options, frame_options, sink, &sentence)) {
      // A failure recorded by the sink comes first because it names the write itself; the
      // encoder's sentence and then the fixed one are used when the sink has none.
      const std::string failure = sink.failure();
      return platform::refuse(error, !failure.empty()   ? failure
                                     : !sentence.empty() ? sentence
                                                         : std::string("The animation could not be encoded."));
    }
    // Reached only after all frames were written; the error paths above return without committing.
    return sink.commit(error);
  }
  std::vector<photoanim::AnimFrame> frames;
  if (!photoanim::build_frames(*doc, options, frames, &sentence) || frames.empty()) {
    return platform::refuse(error, sentence.empty() ? std::string("The animation's frames could not be built.") : sentence);
  }
  std::vector<std::uint8_t> bytes;
  {
    std::vector<photoanim::WebPAnimFrame> webp;
    // Each entry points into `frames`, so those must not be changed or emptied until
    // write_animation is done. The inner block drops the entries before `frames` is emptied.
    for (const photoanim::AnimFrame& frame : frames) webp.push_back({frame.rgba.data(), photoanim::delay_ms(frame.delay)});
    photoanim::WebPAnimOptions webp_options;
    webp_options.lossless = lossless;
    webp_options.quality = static_cast<float>(std::clamp(std::isfinite(quality) ? quality : 0.0, 0.0, 1.0) * 100);
    webp_options.loop_count = loops;
    webp_options.icc = own_profile(*doc, false);
    webp_options.resolution = resolution_of(*doc);
    if (!photoanim::write_animation(webp, doc->width, doc->height, static_cast<std::uint64_t>(doc->width) * 4,
                                    webp_options, bytes, sentence) ||
        bytes.empty()) {
      return platform::refuse(error,
                              sentence.empty() ? std::string("The animated WebP could not be encoded.") : sentence);
    }
  }
  frames = {};
  return write_bytes(url, bytes, error);
}

bool FileRoad::writeHEIFSequenceToURL(const std::filesystem::path& url, double quality, std::string* error) {
  RasterSession::BlendingOptionsPreviewPause remembered(session_);
  const photodoc::DivuzDocument* doc = session_.divuzDocument();
  if (!doc) return platform::refuse(error, "There is no raster document to export.");
  if (url.empty()) return platform::refuse(error, "No destination path.");
  if (doc->width < 1 || doc->height < 1) return platform::refuse(error, "The document has no pixels to export.");
  // Asked before any frame is made, so a machine without the encoder gets a precise reason
  // straight away.
  if (!photodoc::heif_encoder_available(photodoc::HeifCodec::hevc))
    return platform::refuse(error, "No HEVC encoder is installed, so no HEIF sequence can be written.");
  photoanim::AnimOptions options;
  options.composite = [doc](std::vector<std::uint8_t>& rgba) {
    std::string ignored;
    return baked_export_rgba(*doc, &rgba, &ignored);
  };
  const std::vector<std::uint8_t> icc = own_profile(*doc, false);
  // Quality stays on the 0..1 scale here, and a non-finite value becomes 0.85, where the WebP and
  // JPEG XL writers fall back to 0.
  photodoc::HeifCollectionWriter writer(photodoc::HeifCodec::hevc,
                                        std::clamp(std::isfinite(quality) ? quality : 0.85, 0.0, 1.0));
  std::string sentence;
  // Frames go to the writer one by one. Each FlatImage only points at the frame's pixels and at
  // `icc`, which is declared before the writer and so outlives it. The result of writer.add is
  // handed back to the loop.
  const bool made = photoanim::for_each_frame(
      *doc, options,
      [&](const photoanim::AnimFrame& frame) {
        photodoc::FlatImage image;
        image.width = doc->width;
        image.height = doc->height;
        image.channels = 4;
        image.samples = frame.rgba.data();
        image.resolution = resolution_of(*doc);
        image.icc = &icc;
        return writer.add(image, &sentence);
      },
      &sentence);
  std::vector<std::uint8_t> bytes;
  // The collection is finished only when all frames went in; otherwise the || skips finish and the
  // sentence left by the loop is reported.
  if (!made || !writer.finish(&bytes, &sentence)) {
    return platform::refuse(error, sentence.empty() ? std::string("The HEIF sequence could not be encoded.") : sentence);
  }
  return write_bytes(url, bytes, error);
}

}  // namespace skiabridge
