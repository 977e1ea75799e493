// The layered files of the open and save road: TIFF and PSD documents in,
// and out with their layers' pixels and the composite the compositor draws.
#include <algorithm>
#include <memory>
#include <optional>

#include "SkiaBridge/raster-facade/raster_session.h"
#include "SkiaBridge/values/facade_text.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/raster-facade/layer_raster_provider.h"
#include "platform/atomic_file.h"
#include "platform/numbers.h"
#include "platform/perf_log.h"
#include "platform/set_error.h"
#include "raster-engine/layers/layer_duplication.h"
#include "SkiaBridge/export/svg_export_render.h"
#include "raster-formats/import/layered_import.h"
#include "raster-formats/psd/psd_reader.h"
#include "raster-formats/psd/psd_writer.h"
#include "raster-formats/tiff/flatten_planes.h"
#include "raster-formats/tiff/tiff_reader.h"
#include "raster-formats/tiff/tiff_writer.h"

namespace skiabridge {

using photodoc::Plane8;

namespace {

// What the opened file said about its picture, made true of the document
// that is saved in its place.
std::shared_ptr<const photodoc::FlatMetadata> saved_metadata(const photodoc::FlatMetadata& source,
                                                             const photodoc::DivuzDocument& document) {
  // Works on a copy, because refresh_exif changes the block in place and the metadata of the
  // opened file must stay as it was read for the next save. The shared pointer lets the encoder of
  // tiffEncoderOfCopy keep it alive after this call.
  auto metadata = std::make_shared<photodoc::FlatMetadata>(source);
  // The canvas may have changed size since the file was opened, so the block gets the document's
  // present width and height. A file without Exif stays without it.
  if (!metadata->exif.empty()) photodoc::refresh_exif(metadata->exif, document.width, document.height);
  return metadata;
}

}  // namespace

// ---- TIFF and PSD ----

void FileRoad::setTiffSaveCompression(std::int64_t compression, bool saveTransparency, bool discardLayers) {
  // The compression number is stored as given; tiffWriteOptions maps 0, 2 and 3 and takes every
  // other value as LZW, so nothing is refused here.
  tiffCompression_ = compression;
  tiffSaveTransparency_ = saveTransparency;
  tiffDiscardLayers_ = discardLayers;
}

void FileRoad::setTiffEncoding(int jpegQuality, bool littleEndian, bool pyramid, bool zipLayers) {
  // Quality is held to 0..12: 15 becomes 12, -1 becomes 0. The other settings are plain switches
  // read at the next save.
  tiffJPEGQuality_ = std::clamp(jpegQuality, 0, 12);
  tiffLittleEndian_ = littleEndian;
  tiffPyramid_ = pyramid;
  tiffZipLayers_ = zipLayers;
}

std::string FileRoad::lastTiffSoftware() const { return utf8_or_empty(lastTiffExtras_.software); }

// Tries the TIFF reader first, then the road for refused files, and reports the first reader's
// message when both fail. The document reaches the session only through finishOpen.
bool FileRoad::openTIFFAtPath(const std::string& path, std::string* error) {
  if (path.empty()) {
    platform::set_error(error, "no path");
    return false;
  }
  const double start = platform::now_ms();
  std::string message;
  phototiff::TiffReadExtras extras;
  extras.copy_photoshop_layers = false;  // the road keeps only that the file had them
  std::unique_ptr<photodoc::DivuzDocument> document = phototiff::read_tiff_file(path, &message, &extras);
  platform::perf_log("open: read_divuz_tiff " + platform::perf_ms(platform::now_ms() - start) + " ms  rss " +
                     platform::format_fixed(platform::resident_megabytes(), 0) + " MB");
  // The second try needs the bytes, while the first took only the path, so the file is read again
  // here. If that read fails too, the document stays null and the first message is still the one
  // shown.
  if (!document) {
    std::vector<std::uint8_t> bytes;
    if (platform::read_file(path, &bytes)) document = phototiff::open_refused_tiff(bytes.data(), bytes.size(), message);
  }
  if (!document) {
    platform::set_error(error, reader_sentence(message, "TIFF decode failed"));
    return false;
  }
  // The extras are kept only after finishOpen has succeeded, so lastTiffSoftware does not answer
  // for a file that was never opened.
  if (!finishOpen(document, false, error)) return false;
  lastTiffExtras_ = std::move(extras);
  return true;
}

// The same two tries as openTIFFAtPath over bytes already in memory. The string serves as a byte
// container, so zero bytes inside it are data and its size counts, not a terminator.
bool FileRoad::openTIFFData(const std::string& data, std::string* error) {
  if (data.empty()) {
    platform::set_error(error, "no bytes");
    return false;
  }
  platform::PerfScope scope("open: openTIFFData TOTAL");
  std::string message;
  phototiff::TiffReadExtras extras;
  extras.copy_photoshop_layers = false;
  std::unique_ptr<photodoc::DivuzDocument> document = phototiff::read_divuz_tiff_bytes(
      reinterpret_cast<const std::uint8_t*>(data.data()), data.size(), &message, &extras);
  if (!document)
    document = phototiff::open_refused_tiff(reinterpret_cast<const std::uint8_t*>(data.data()), data.size(), message);
  if (!document) {
    platform::set_error(error, reader_sentence(message, "TIFF decode failed"));
    return false;
  }
  platform::perf_log("open: native TIFF depth=" + std::to_string(document->depth) +
                     " foreign=" + (extras.used_foreign_decoder ? "1" : "0"));
  // As on the path road, the extras are taken over last, once the session has accepted the
  // document.
  if (!finishOpen(document, false, error)) return false;
  lastTiffExtras_ = std::move(extras);
  return true;
}

// Gathers the stored settings and the hooks that depend on the document. Both hooks are left unset
// without a document; the callers here check for one before they ask. The metadata pointer is left
// to the caller, who must own what it points to.
phototiff::TiffWriteOptions FileRoad::tiffWriteOptions() const {
  photodoc::DivuzDocument* const doc = session_.divuzDocument();
  phototiff::TiffWriteOptions options;
  // LZW is the fallback: 1 gives LZW, and so does an unknown number such as 9, so an odd setting
  // still produces a file.
  switch (tiffCompression_) {
    case 0: options.compression = phototiff::TiffCompression::none; break;
    case 2: options.compression = phototiff::TiffCompression::zip; break;
    case 3: options.compression = phototiff::TiffCompression::jpeg; break;
    default: options.compression = phototiff::TiffCompression::lzw; break;
  }
  options.jpeg_quality = tiffJPEGQuality_;
  options.planar = tiffPerChannel_;
  options.little_endian = tiffLittleEndian_;
  options.pyramid = tiffPyramid_;
  options.layer_compression = tiffZipLayers_ ? phototiff::TiffLayerCompression::zip : phototiff::TiffLayerCompression::rle;
  options.rows_per_strip = 64;
  options.save_transparency = tiffSaveTransparency_;
  options.write_layers = !tiffDiscardLayers_;
  // A document that is one plain layer needs no compositor to become the flat picture. With more
  // layers, groups or effects the writer gets the compositor's flatten as its hook.
  if (doc && !phototiff::is_single_plain_layer(*doc)) options.flatten = phototiff::flatten_with_compositor;
  if (doc) options.layer_raster = layer_raster_provider(*doc);
  return options;
}

bool FileRoad::writeTIFFToURL(const std::filesystem::path& url, std::string* error) {
  // Held by name until the function returns, so the options, the flatten and the write all run
  // within the pause. As an unnamed temporary it would end on this very line.
  RasterSession::BlendingOptionsPreviewPause remembered(session_);
  photodoc::DivuzDocument* const doc = session_.divuzDocument();
  if (!doc) {
    platform::set_error(error, "There is no raster document to save.");
    return false;
  }
  if (url.empty()) {
    platform::set_error(error, "No destination path.");
    return false;
  }
  std::string message;
  phototiff::TiffWriteOptions options = tiffWriteOptions();
  // The options hold only a raw pointer to the metadata, so this local must outlive the write.
  const auto metadata = saved_metadata(sourceMetadata_, *doc);
  options.metadata = metadata.get();
  if (!phototiff::write_file(*doc, url.string(), options, &message)) {
    platform::set_error(error, "The TIFF could not be written: " + reader_sentence(message, "unknown error"));
    return false;
  }
  return true;
}

// Same order as writeTIFFToURL, but the file goes into `out`, which must not be null.
bool FileRoad::encodeTIFF(std::vector<std::uint8_t>* out, std::string* error) const {
  RasterSession::BlendingOptionsPreviewPause remembered(session_);
  photodoc::DivuzDocument* const doc = session_.divuzDocument();
  if (!doc) {
    platform::set_error(error, "There is no raster document to save.");
    return false;
  }
  std::string message;
  phototiff::TiffWriteOptions options = tiffWriteOptions();
  const auto metadata = saved_metadata(sourceMetadata_, *doc);
  options.metadata = metadata.get();
  if (!phototiff::write_tiff(*doc, *out, options, &message)) {
    platform::set_error(error, "The TIFF could not be written: " + reader_sentence(message, "unknown error"));
    return false;
  }
  return true;
}

// Splits a save in two: the document is copied and the options are fixed now, and the encoding
// runs when the returned function is called. An empty function means failure, with the sentence in
// `error`, so callers must test it before calling.
std::function<bool(std::vector<std::uint8_t>*, std::string*)> FileRoad::tiffEncoderOfCopy(
    std::string* error) const {
  RasterSession::BlendingOptionsPreviewPause remembered(session_);
  photodoc::DivuzDocument* const doc = session_.divuzDocument();
  if (!doc) {
    platform::set_error(error, "There is no raster document to save.");
    return {};
  }
  std::shared_ptr<photodoc::DivuzDocument> copy = photodoc::layer_ops::copy_document(*doc);
  if (!copy) {
    platform::set_error(error, "There is not enough memory to copy the document.");
    return {};
  }
  phototiff::TiffWriteOptions options = tiffWriteOptions();
  auto metadata = saved_metadata(sourceMetadata_, *doc);
  // The raw pointer is taken before the shared pointer moves into the function below. Moving a
  // shared pointer does not move the object, so the address stays valid as long as the function
  // holds it.
  options.metadata = metadata.get();
  return [copy = std::move(copy), options = std::move(options), metadata = std::move(metadata)](
             std::vector<std::uint8_t>* out, std::string* error) mutable {
    // The function works once: the first call gives up the copy whether the encoding succeeded or
    // not, and a second call is refused here instead of writing from a null document.
    if (!copy) return platform::refuse(error, "The copy of the document was already written.");
    std::string message;
    const bool ok = phototiff::write_tiff(*copy, *out, options, &message);
    copy.reset();  // the pixels go before the caller writes the file
    if (!ok) {
      platform::set_error(error, "The TIFF could not be written: " + reader_sentence(message, "unknown error"));
    }
    return ok;
  };
}

void FileRoad::installLayeredImportRenderer() {
  // The importer gets SVG rendering as a hook, set from this side. At 72 dpi one point becomes one
  // pixel.
  phototiff::set_layered_import_renderer(
      [](const std::string& svg, std::vector<std::uint8_t>* png, std::string* error) {
        svgexport::RenderOptions options;
        options.dpi = 72;
        return svgexport::render_png(svg, std::string(), options, png, nullptr, nullptr, nullptr, error);
      });
}

// `note` has two uses: without a document it explains the failure, with one it is a remark on what
// was opened.
bool FileRoad::openPSDData(const std::string& data, std::string* error) {
  if (data.empty()) {
    platform::set_error(error, "no bytes");
    return false;
  }
  platform::PerfScope scope("open: openPSDData TOTAL");
  std::string note;
  std::unique_ptr<photodoc::DivuzDocument> document =
      phototiff::open_psd_or_layers(reinterpret_cast<const std::uint8_t*>(data.data()), data.size(), &note);
  if (!document) {
    platform::set_error(error, reader_sentence(note, "PSD decode failed"));
    return false;
  }
  if (!finishOpen(document, false, error)) return false;
  // Published only after finishOpen succeeded, so a refused document leaves no remark behind.
  lastPSDNote_ = utf8_or_empty(note);
  openNote_ = lastPSDNote_;
  return true;
}

// Flattens first, since the file carries a merged picture whether or not `withLayers` asks for the
// layers, and a failed flatten ends the save before the file is written.
bool FileRoad::writePSDToURL(const std::filesystem::path& url, bool large, std::string* error, bool withLayers) {
  RasterSession::BlendingOptionsPreviewPause remembered(session_);
  photodoc::DivuzDocument* const doc = session_.divuzDocument();
  const char* kind = large ? "PSB" : "PSD";
  if (!doc) {
    platform::set_error(error, "There is no raster document to save.");
    return false;
  }
  std::vector<Plane8> planes;
  std::optional<Plane8> alpha;
  std::string why;
  // Only the compositor's flatten fills `why`; when the plain road fails, the general sentence
  // below stands in for it.
  const bool flattened = phototiff::is_single_plain_layer(*doc)
                             ? phototiff::flatten_to_planes(*doc, planes, alpha)
                             : phototiff::flatten_with_compositor(*doc, planes, alpha, &why);
  if (!flattened) {
    platform::set_error(error, std::string("The ") + kind + " could not be written: " +
                                   (why.empty() ? std::string("the document could not be flattened") : why));
    return false;
  }
  // These are pointers into `planes`, which must therefore neither grow nor go away before the
  // write. The same holds for `deep` and `deep_alpha` below.
  std::vector<const Plane8*> composite;
  for (const Plane8& p : planes) composite.push_back(&p);
  phototiff::PsdWriteOptions options;
  options.layer_raster = layer_raster_provider(*doc);
  options.large = large;
  options.write_layers = withLayers;
  // A 16-bit document the normal stack draws exactly keeps its precision in
  // the merged image, as its TIFF does.
  std::vector<photodoc::Plane16> deep;
  std::optional<photodoc::Plane16> deep_alpha;
  // The cheap checks come first, so the deep flatten runs only for 16-bit documents outside
  // Multichannel. It is asked for as many colour planes as the 8-bit composite has. When it
  // declines, no deep plane is passed and the 8-bit composite stands alone.
  if (doc->depth == 16 && doc->mode != photodoc::Mode::Multichannel &&
      phototiff::flatten_stack_to_deep_planes(*doc, static_cast<std::int32_t>(planes.size()), deep, deep_alpha)) {
    for (const photodoc::Plane16& p : deep) options.deep_planes.push_back(&p);
    if (deep_alpha) options.deep_alpha = &*deep_alpha;
  }
  std::string message;
  if (!phototiff::write_psd_file(*doc, url.string(), composite, alpha ? &*alpha : nullptr, options, &message)) {
    platform::set_error(error,
                        std::string("The ") + kind + " could not be written: " + reader_sentence(message, "unknown error"));
    return false;
  }
  return true;
}

// Zero stands for no document as well, so it is no proof of an empty file.
std::uint64_t FileRoad::estimatedPSDBytes() const {
  photodoc::DivuzDocument* const doc = session_.divuzDocument();
  return doc ? phototiff::estimated_psd_bytes(*doc, false) : 0;
}

bool FileRoad::requiresLargeDocumentFormat() const {
  photodoc::DivuzDocument* const doc = session_.divuzDocument();
  return doc && phototiff::needs_psb(*doc);
}

}  // namespace skiabridge
