// Opening on the open and save road: every decoder's document ends in
// finishOpen, which validates it and hands it to the session to adopt; a
// failed open keeps the previous document.
#include "SkiaBridge/raster-facade/file_road.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <optional>

#include "SkiaBridge/raster-facade/raster_session.h"
#include "SkiaBridge/raster-facade/divuz_file_functions.h"
#include "SkiaBridge/values/facade_text.h"
#include "platform/atomic_file.h"
#include "platform/log.h"
#include "platform/numbers.h"
#include "platform/perf_log.h"
#include "platform/set_error.h"
#include "raster-colour/colour_arithmetic.h"
#include "raster-engine/compositor/raster_compositor.h"
#include "raster-engine/document/layer_style.h"
#include "raster-engine/document/pixel_layer.h"
#include "raster-engine/document/smart_object_layer.h"
#include "raster-engine/layers/layer_duplication.h"
#include "raster-formats/import/import_dispatcher.h"
#include "raster-formats/import/layered_import.h"
#include "raster-formats/psd/psd_reader.h"

namespace skiabridge {

namespace {

using photodoc::Mode;
using photodoc::Plane8;

// A decoder message that is empty, or that utf8_or_empty reduces to nothing, becomes a fixed
// sentence, so a failed open never reports a blank error.
std::string decoder_sentence(const std::string& message) {
  std::string sentence = utf8_or_empty(message);
  return sentence.empty() ? std::string("decode failed") : sentence;
}

// One megabyte counts as 1048576 bytes here and one decimal is kept, so 1572864 bytes read as 1.5.
std::string megabytes_in(std::uint64_t bytes) {
  return platform::format_fixed(static_cast<double>(bytes) / 1048576.0, 1);
}

// A one-layer picture opened as the Background: transparency is composited
// onto white and the layer becomes the document's Background.
void make_background(photodoc::DivuzDocument& document) {
  // Only a document whose single root is a pixel layer qualifies; several layers or a lone group
  // are left as they are. The is_pixel test is also what makes the static_cast below valid.
  if (document.layers.roots.size() != 1 || !document.layers.roots[0]->is_pixel()) return;
  auto& layer = static_cast<photodoc::PixelLayer&>(*document.layers.roots[0]);
  if (layer.background) return;
  if (layer.alpha && layer.alpha->has_data()) {
    const photodoc::Plane8& alpha = *layer.alpha;
    bool bitmap = document.mode == photodoc::Mode::Bitmap;
    for (photodoc::Plane8& plane : layer.planes) {
      if (!plane.has_data()) continue;
      // Both loops stop at the smaller of plane and alpha, so planes of unequal size are never
      // read or written past their end.
      for (std::int32_t r = 0; r < plane.rows && r < alpha.rows; ++r) {
        std::uint8_t* row = plane.row(r);
        const std::uint8_t* a = alpha.row(r);
        for (std::int32_t c = 0; c < plane.cols && c < alpha.cols; ++c) {
          // Weighted mean of the sample and white, with 127 added to round to nearest. A sample of
          // 100 under alpha 128 gives (12800 + 32385 + 127) / 255 = 177; alpha 0 gives 255 and
          // alpha 255 returns the sample unchanged.
          std::uint32_t mixed = (row[c] * std::uint32_t{a[c]} + (255u - a[c]) * 255u + 127u) / 255u;
          // Blending yields in-between values, so a Bitmap plane is thresholded back to 0 or 255:
          // 177 becomes 255, 127 becomes 0.
          if (bitmap) mixed = mixed >= 128 ? 255 : 0;
          row[c] = static_cast<std::uint8_t>(mixed);
        }
      }
    }
    // Dropped only after every plane is blended, because the reference used in the loops points
    // into this plane.
    layer.alpha.reset();
    // The blend wrote the 8-bit planes only, so the deep alpha goes too and deep_from_proxy is run
    // over the layer's whole rectangle, counted from the layer's own corner.
    if (layer.has_deep_planes()) {
      layer.deep_alpha.reset();
      layer.deep_from_proxy(photodoc::IRect{0, 0, layer.bounds.height(), layer.bounds.width()});
    }
  }
  // Set for opaque layers as well, since only the blending depends on alpha. The flag also makes a
  // second call return early.
  layer.background = true;
  layer.name = "Background";
}

// An active id of 0 counts as no choice made; a layer the decoder already selected is kept. The
// last root is taken, and a document without layers stays at 0.
void activate_top_layer(photodoc::DivuzDocument& document) {
  if (document.active_layer == 0 && !document.layers.roots.empty()) {
    document.active_layer = document.layers.roots.back()->id;
  }
}

}  // namespace

// ---- Opening ----

void FileRoad::adoptOpened(std::unique_ptr<photodoc::DivuzDocument>& document) {
  // The document must not be null. Callers come here either through finishOpen, after validation,
  // or with a document newly built by newDocumentWithWidth.
  activate_top_layer(*document);
  // The notes are moved out before the hand-over, because the session receives the owning pointer
  // by reference and the document must not be relied on through it afterwards.
  std::string note = std::move(document->open_note);
  std::string remark = std::move(document->open_remark);
  document->open_note.clear();
  document->open_remark.clear();
  session_.adoptDocument(document);
  // Both members are overwritten on each adoption, so a document without notes clears those of the
  // one before.
  openNote_ = utf8_or_empty(note);
  openRemark_ = utf8_or_empty(remark);
}

// Takes the decoder's result through the caller's pointer. False means the session was not touched
// and the error holds a sentence; true means the document was passed to adoptOpened.
bool FileRoad::finishOpen(std::unique_ptr<photodoc::DivuzDocument>& document, bool asBackground,
                          std::string* error) {
  if (!document) {
    platform::set_error(error, "decode failed");
    return false;
  }
  // Flattening comes before validation, so the document that is checked is the one that will be
  // adopted.
  if (asBackground) make_background(*document);
  double start = platform::now_ms();
  std::string message;
  bool valid = document->validate(&message);
  platform::perf_log("open:   validate " + platform::perf_ms(platform::now_ms() - start) + " ms");
  if (!valid) {
    platform::set_error(error, "decoded document invalid: " + utf8_or_empty(message));
    // Frees the rejected document at once through the caller's pointer instead of leaving it to
    // the caller's scope.
    document.reset();
    return false;
  }
  adoptOpened(document);
  return true;
}

bool FileRoad::openImageAtPath(const std::string& path, std::string* error) {
  if (path.empty()) {
    platform::set_error(error, "no path");
    return false;
  }
  double start = platform::now_ms();
  std::string message;
  std::unique_ptr<photodoc::DivuzDocument> document = photodoc::open_file(path, &message);
  platform::perf_log("open: decode_file " + platform::perf_ms(platform::now_ms() - start) + " ms  rss " +
                      platform::format_fixed(platform::resident_megabytes(), 0) + " MB");
  if (!document) {
    platform::set_error(error, decoder_sentence(message));
    return false;
  }
  // A document opened from a path is never turned into a Background here; only openImageData lets
  // its caller ask for that.
  return finishOpen(document, false, error);
}

bool FileRoad::openImageData(const std::string& data, const std::string& hint, bool asBackground,
                             std::string* error) {
  if (data.empty()) {
    platform::set_error(error, "no bytes");
    return false;
  }
  platform::PerfScope scope("open: openImageData TOTAL");
  double start = platform::now_ms();
  std::string message;
  // The string serves as a plain byte buffer, passed with its explicit size, so zero bytes inside
  // the image data do not cut it short.
  std::unique_ptr<photodoc::DivuzDocument> document = photodoc::open_image_forward(
      reinterpret_cast<const std::uint8_t*>(data.data()), data.size(), hint, &message);
  platform::perf_log("open:   decode_bytes " + platform::perf_ms(platform::now_ms() - start) + " ms  (" +
                      (hint.empty() ? std::string("?") : hint) + ", " + megabytes_in(data.size()) + " MB in)  rss " +
                      platform::format_fixed(platform::resident_megabytes(), 0) + " MB");
  if (!document) {
    platform::set_error(error, decoder_sentence(message));
    return false;
  }
  return finishOpen(document, asBackground, error);
}

bool FileRoad::openForcedFormatAtPath(const std::string& path, const std::string& formatUTI,
                                      std::string* error) {
  if (path.empty() || formatUTI.empty()) {
    platform::set_error(error, "no path");
    return false;
  }
  std::string bytes, why;
  // A file that reads well but holds no bytes also fails; the reason is then usually blank, hence
  // the fallback sentence below.
  if (!platform::read_file(path, &bytes, &why) || bytes.empty()) {
    platform::set_error(error, why.empty() ? std::string("the file could not be read") : why);
    return false;
  }
  std::string message;
  std::unique_ptr<photodoc::DivuzDocument> document = photodoc::open_forced_format(
      reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), formatUTI, &message);
  if (!document) {
    const std::string sentence = utf8_or_empty(message);
    platform::set_error(error, sentence.empty() ? std::string("the file could not be opened") : sentence);
    return false;
  }
  return finishOpen(document, false, error);
}

bool FileRoad::openHistoricalAtPath(const std::string& path, int format, const photodoc::HistoricalRawOptions* raw,
                                    std::string* error) {
  if (path.empty()) {
    platform::set_error(error, "no path");
    return false;
  }
  photodoc::HistoricalOpenRequest request;
  request.code = format;
  // The caller's raw settings are copied only for the raw format. For other codes, or when the
  // pointer is null, the request keeps its default raw options.
  if (format == photodoc::kHistoricalRaw && raw) request.raw = *raw;
  std::string message;
  std::unique_ptr<photodoc::DivuzDocument> document = photodoc::open_historical(path.c_str(), &request, &message);
  if (!document) {
    platform::set_error(error, message.empty() ? std::string("the file could not be opened") : message);
    return false;
  }
  return finishOpen(document, false, error);
}

bool FileRoad::newDocumentWithWidth(std::int64_t width, std::int64_t height, double dpi, int mode,
                                    int contents, std::uint32_t backgroundRGB, std::string* error) {
  auto fail = [&](std::string sentence) {
    platform::set_error(error, sentence);
    return false;
  };
  // The size checks run on the 64-bit values, before the casts to 32 bits in the create call could
  // wrap a huge number into a small one.
  if (width < 1 || height < 1) return fail("Width and height must be at least 1 pixel.");
  if (width > photodoc::kMaxDocumentWidth) {
    return fail("Width cannot exceed " + std::to_string(photodoc::kMaxDocumentWidth) + " pixels.");
  }
  if (height > photodoc::kMaxDocumentHeight) return fail("Height cannot exceed 32767 pixels.");
  // An unknown mode becomes 3 before it is cast to the enum, so the switch below meets only modes
  // 0 to 6.
  if (mode < 0 || mode > 6) mode = 3;
  // Written as a negated comparison so that NaN, as well as zero and negative values, falls back
  // to 72.
  if (!(dpi > 0)) dpi = 72;
  // Height goes before width in this call, the reverse of this method's own parameters.
  auto document = photodoc::DivuzDocument::create(static_cast<photodoc::Mode>(mode), static_cast<std::int32_t>(height),
                                                  static_cast<std::int32_t>(width), contents == 2, dpi);
  if (!document) return fail("The document could not be allocated at this size.");

  // Only contents 1 paints the given colour; for other values, or without a background layer, the
  // planes stay as create made them.
  photodoc::PixelLayer* background = contents == 1 ? document->background_layer() : nullptr;
  if (background) {
    std::uint32_t r = (backgroundRGB >> 16) & 0xFF, g = (backgroundRGB >> 8) & 0xFF, b = backgroundRGB & 0xFF;
    // The weights add up to 1000 and 500 rounds, so the result stays within 0 to 255. Pure red
    // gives (76245 + 500) / 1000 = 76.
    std::uint32_t luma = (299 * r + 587 * g + 114 * b + 500) / 1000;
    std::vector<std::uint32_t> values;
    switch (static_cast<photodoc::Mode>(mode)) {
      case photodoc::Mode::Bitmap: values = {luma >= 128 ? 255u : 0u}; break;
      case photodoc::Mode::Grayscale: values = {luma}; break;
      case photodoc::Mode::Indexed: {
        const photodoc::ColorTable& table = document->color_table;
        std::uint32_t best = 0;
        // Starting from the largest value lets the first entry always win once; the strict
        // comparison then keeps the lowest index among equally near colours.
        std::uint64_t best_distance = std::numeric_limits<std::uint64_t>::max();
        for (std::uint32_t i = 0; i < 256; ++i) {
          auto d = [](std::uint32_t a, std::uint32_t b) {
            // The difference is taken in signed 64 bits, since an unsigned one would wrap when the
            // table entry is the smaller.
            std::int64_t x = static_cast<std::int64_t>(a) - b;
            return static_cast<std::uint64_t>(x * x);
          };
          std::uint64_t distance = d(table.r[i], r) + d(table.g[i], g) + d(table.b[i], b);
          if (distance < best_distance) {
            best_distance = distance;
            best = i;
          }
        }
        values = {best};
        break;
      }
      case photodoc::Mode::RGB: values = {r, g, b}; break;
      // The first three planes take R, G and B and the fourth the largest of them: white gives 255
      // four times, black 0 four times.
      case photodoc::Mode::CMYK: values = {r, g, b, std::max({r, g, b})}; break;
      // 128 is the neutral middle of both colour axes in 8-bit Lab, so the background becomes a
      // gray with the colour's luma.
      case photodoc::Mode::Lab: values = {luma, 128, 128}; break;
      case photodoc::Mode::Multichannel: values = {luma}; break;
    }
    for (std::size_t i = 0; i < values.size() && i < background->planes.size(); ++i) {
      background->planes[i].fill(static_cast<std::uint8_t>(values[i]));
    }
  }
  adoptOpened(document);
  return true;
}

}  // namespace skiabridge
