/*
 * Compares what a document contains with what a save-format row can hold and words each difference
 * as a sentence for the warning. divuz_save_losses() sets the document's feature counts against
 * the row's flags, with small predicates for what the flags alone do not settle. Some answers
 * depend on the current lossless and bit-depth options, so the losses have to be worked out again
 * when those change. The result carries its own copy of the row, from which title() takes the
 * name. divuz_save_info() stands apart and only describes the document and its file.
 */
#include "SkiaBridge/WexoDivuzSaveWarning.h"

#include <algorithm>
#include <cmath>
#include <system_error>

#include "SkiaBridge/raster-facade/raster_session.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/divuz_save_options.h"
#include "platform/numbers.h"
#include "raster-formats/encode/flat_writers.h"

namespace skiabridge {

namespace {

std::string with_number(const char* before, std::int64_t n, const char* after) {
  return before + std::to_string(n) + after;
}

// A 16-bit document keeps its depth in this row.
bool keeps_16bit(const WexoDivuzSaveFormat& row, int mode) {
  if (!row.holds16Bit) return false;
  // Through imageIO, depth counts as kept only for Grayscale and RGB: a 16-bit CMYK document saved
  // as public.png is reported as reduced although the row holds 16 bits.
  if (row.writer.kind == WexoDivuzWriterKind::imageIO && mode != static_cast<int>(photodoc::Mode::Grayscale) &&
      mode != static_cast<int>(photodoc::Mode::RGB)) {
    return false;
  }
  // The encoder of this system may store fewer bits than the format can.
  if (row.writer.kind == WexoDivuzWriterKind::imageIO && !photodoc::flat_writer_traits(row.uti).keeps_16bit) {
    return false;
  }
  if (row.deepNeedsLossless && !(row.supportsLossless && divuz_lossless(row))) return false;
  // Only the DPX and Cineon rows have depth choices. A choice of 8 counts as a loss, while 10, 12
  // and 16 pass, because the warning speaks only of a reduction to 8 bits.
  if (!row.bitDepthChoices.empty() && divuz_bit_depth(row) <= 8) return false;
  return true;
}

// PSD and PSB keep the layers' pixels and masks, not the vector parts or
// the styles; TIFF files keep those too, in their private block.
bool keeps_only_photoshop_layers(const WexoDivuzSaveFormat& row) {
  return row.writer.kind == WexoDivuzWriterKind::nativePSD || row.writer.kind == WexoDivuzWriterKind::nativePSB;
}

// OpenRaster keeps the layers but has no masks: its writer applies each
// layer mask to the layer's alpha.
bool applies_layer_masks(const WexoDivuzSaveFormat& row) { return row.writer.kind == WexoDivuzWriterKind::nativeORA; }

}  // namespace

std::string WexoDivuzSaveWarning::title() const { return "Saving as " + format.title + " will change this document."; }

std::string WexoDivuzSaveWarning::message() const {
  std::string text;
  // The line break goes between bullets, not after the last, so losses A and B give two lines
  // before the blank one. An empty list would leave only the closing advice after two line breaks,
  // so check losses first.
  for (std::size_t i = 0; i < losses.size(); ++i) {
    if (i) text += "\n";
    text += "• " + losses[i];
  }
  return text + "\n\nSave a copy to keep the full document, or save anyway.";
}

WexoDivuzSaveWarning divuz_save_losses(const RasterSession& model, const WexoDivuzSaveFormat& row) {
  WexoDivuzSaveWarning warning;
  warning.format = row;
  // With no document the list stays empty, which reads the same as a save that loses nothing.
  if (!model.hasDocument()) return warning;
  const WexoDivuzDocumentFeatures f = model.files().documentFeatures();
  std::vector<std::string>& losses = warning.losses;
  // At most one of these branches applies. The TIFF row holds layers and matches neither of the
  // later two, so layers, masks and styles add no sentence for it.
  if (!row.holdsLayers) {
    if (f.layerCount > 1) losses.push_back(with_number("The ", f.layerCount, " layers will be flattened into one image."));
    if (f.layerMaskCount + f.vectorMaskCount > 0) losses.emplace_back("Layer masks will be applied and discarded.");
  } else if (applies_layer_masks(row)) {
    if (f.layerMaskCount > 0) losses.emplace_back("Layer masks will be applied and discarded.");
  } else if (keeps_only_photoshop_layers(row)) {
    if (f.drawnVectorMaskCount > 0) {
      losses.push_back(with_number("The ", f.drawnVectorMaskCount,
                                   " vector masks will be written as layer masks, and shape layers as pixels."));
    }
    if (f.styledLayerCount > 0) {
      losses.push_back(with_number("The layer styles of ", f.styledLayerCount,
                                   " layers will be discarded; the flattened image keeps their look."));
    }
  }
  if (!row.holdsAlpha && f.hasTransparency) losses.emplace_back("Transparency will be filled with white.");
  if (!row.holdsExtras) {
    if (f.alphaChannelCount > 0) {
      losses.push_back(with_number("The ", f.alphaChannelCount, " alpha channels will be discarded."));
    }
    if (f.pathCount > 0) losses.push_back(with_number("The ", f.pathCount, " saved paths will be discarded."));
  }
  // Grayscale has its own flag, and RGB needs no sentence. Any other mode survives if the row
  // holds extras or lists the mode in keepsModes: Indexed stays in com.zsoft.pcx, but is converted
  // for public.png.
  if (f.mode == static_cast<int>(photodoc::Mode::Grayscale)) {
    if (!row.holdsGray) losses.emplace_back("The image will be converted from Grayscale to RGB.");
  } else if (f.mode != static_cast<int>(photodoc::Mode::RGB) && !row.holdsExtras) {
    const bool kept = std::any_of(row.keepsModes.begin(), row.keepsModes.end(),
                                  [&](photodoc::Mode m) { return static_cast<int>(m) == f.mode; });
    if (!kept) losses.push_back("The image will be converted from " + model.modeName() + " to RGB.");
  }
  if (model.files().bitDepth() == 16 && !keeps_16bit(row, f.mode)) {
    losses.emplace_back("The 16-bit channels will be reduced to 8 bits per channel.");
  }
  // No ISO gain-map encoder exists here: an HDR document's save says it
  // goes out without one.
  if (row.supportsGainMap && model.hasHDRHeadroom()) {
    losses.emplace_back("No HDR gain map will be written: no gain-map encoder is available.");
  }
  // This step must come last, since it looks at what has been collected. Lossy pixels or a palette
  // alone raise no warning: an opaque, single-layer 8-bit RGB document without masks, channels,
  // paths or HDR headroom gets an empty list for JPEG.
  if (!losses.empty()) {
    // The GIF row is marked both paletted and lossy; testing the palette first gives it one
    // sentence instead of two.
    if (row.paletted) {
      losses.emplace_back("Colours will be reduced to a 256-colour palette.");
    } else if (row.lossyPixels && !(row.supportsLossless && divuz_lossless(row))) {
      losses.emplace_back("The pixels will be recompressed (lossy).");
    }
  }
  return warning;
}

std::string divuz_save_info(const RasterSession& model, const std::filesystem::path& file) {
  const double dpi = model.dpi();
  // A whole resolution is shown without decimals and any other with one: 300 gives "300", 72.5
  // gives "72.5".
  const std::string resolution =
      std::floor(dpi) == dpi ? platform::format_fixed(dpi, 0) : platform::format_fixed(dpi, 1);
  std::string text = std::to_string(model.cols()) + " × " + std::to_string(model.rows()) + " px @ " + resolution +
                     " ppi — " + model.modeDepthLabel();
  if (model.hasDocument()) text += "\nProfile: " + model.titleProfileName();
  text += model.files().documentFeatures().hasTransparency ? "\nTransparency: Yes" : "\nTransparency: No";
  const std::int64_t alphas = model.alphaChannelCount();
  if (alphas == 1) text += " — 1 alpha channel";
  if (alphas > 1) text += " — " + std::to_string(alphas) + " alpha channels";
  std::error_code ec;
  // The error_code overload reports failure through ec instead of throwing, and its return value
  // is then not a size, so ec is tested before size. An empty path, an unreadable file or a file
  // of zero bytes leads on to the in-memory sizes below.
  const std::uintmax_t size = file.empty() ? 0 : std::filesystem::file_size(file, ec);
  if (!ec && size > 0) return text + "\nFile: " + platform::format_byte_count(size) + " on disk";
  if (model.hasDocument()) {
    text += "\nDoc: " + platform::format_byte_count(model.flatBytes()) + " / " +
            platform::format_byte_count(model.layeredBytes());
  }
  return text;
}

}  // namespace skiabridge
