// TIFF and PSD through the native layered readers and writers: what the
// facade hands them, what it keeps of an open, and the composite and layer
// raster providers it plugs into the writers.
#include <algorithm>
#include <mutex>

#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/facade_text.h"
#include "platform/numbers.h"
#include "platform/perf_log.h"
#include "platform/set_error.h"
#include "raster-engine/colour/colour_arithmetic.h"
#include "raster-engine/colour/premultiplied.h"
#include "raster-engine/compositor/raster_compositor.h"
#include "raster-engine/document/pixel_layer.h"
#include "raster-engine/document/smart_object_layer.h"
#include "raster-engine/layers/layer_duplication.h"
#include "raster-formats/psd/psd_reader.h"
#include "raster-formats/psd/psd_writer.h"
#include "raster-formats/tiff/flatten_planes.h"
#include "raster-formats/tiff/tiff_reader.h"
#include "raster-formats/tiff/tiff_writer.h"

namespace skiabridge {

namespace {

using photodoc::Mode;
using photodoc::Plane8;

// Layer pixels for the layer blocks: smart objects are rendered from their
// source at the document's resolution in its mode; a smart object that
// cannot be rendered so fails the save with a sentence naming it.
phototiff::RasterProvider layer_raster_provider(const photodoc::DivuzDocument& document) {
  const double dpi = document.dpi;
  const Mode mode = document.mode;
  const photodoc::IRect canvas{0, 0, document.height, document.width};
  return [dpi, mode, canvas](const photodoc::Layer& layer, phototiff::LayerRaster& raster) {
    if (layer.kind() != photodoc::kSmartObjectLayer) return phototiff::layer_raster_of(layer, raster);
    const std::string named = "the smart object '" + layer.name + "'";
    if (mode == Mode::CMYK || mode == Mode::Multichannel) {
      raster.refusal = named + " cannot be rendered into a " + photodoc::mode_name(mode) + " document";
      return false;
    }
    std::vector<std::uint8_t> rgba;
    photodoc::IRect rect;
    if (!photodoc::smart_object::rasterize(layer, dpi, canvas, &rgba, &rect) || rect.empty() ||
        rgba.size() < static_cast<std::size_t>(rect.width()) * static_cast<std::size_t>(rect.height()) * 4) {
      raster.refusal = named + " could not be rendered";
      return false;
    }
    const std::int32_t rows = rect.height(), cols = rect.width();
    const int colours = mode == Mode::RGB || mode == Mode::Lab ? 3 : 1;
    for (int c = 0; c <= colours; ++c) {
      raster.owned.push_back(Plane8::allocate(rows, cols, 0));
      if (!raster.owned.back().has_data()) {
        raster.refusal = named + " could not be rendered: out of memory";
        return false;
      }
    }
    for (std::int32_t y = 0; y < rows; ++y) {
      const std::uint8_t* in = rgba.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(cols) * 4;
      for (std::int32_t x = 0; x < cols; ++x, in += 4) {
        const std::uint32_t a = in[3];
        std::uint8_t straight[3];
        for (int k = 0; k < 3; ++k) {
          straight[k] = photodoc::unpremultiplied<std::uint8_t, 255>(in[k], a);
        }
        if (colours == 1) {
          raster.owned[0].row(y)[x] = static_cast<std::uint8_t>((straight[0] * 77 + straight[1] * 150 + straight[2] * 29) >> 8);
        } else if (mode == Mode::Lab) {
          std::uint8_t lab[3];
          photodoc::color::srgb_bytes_to_lab_bytes(straight[0], straight[1], straight[2], lab);
          for (int k = 0; k < 3; ++k) raster.owned[static_cast<std::size_t>(k)].row(y)[x] = lab[k];
        } else {
          for (int k = 0; k < 3; ++k) raster.owned[static_cast<std::size_t>(k)].row(y)[x] = straight[k];
        }
        raster.owned[static_cast<std::size_t>(colours)].row(y)[x] = static_cast<std::uint8_t>(a);
      }
    }
    raster.rect = rect;
    raster.planes.clear();
    for (int c = 0; c < colours; ++c) raster.planes.push_back(&raster.owned[static_cast<std::size_t>(c)]);
    raster.alpha = &raster.owned[static_cast<std::size_t>(colours)];
    raster.deep_planes.clear();
    raster.deep_alpha = nullptr;
    return true;
  };
}

std::string reader_sentence(const std::string& message, const char* fallback) {
  std::string sentence = utf8_or_empty(message);
  return sentence.empty() ? std::string(fallback) : sentence;
}

}  // namespace

void WexoDivuzModel::initializeClass() {
  static std::once_flag once;
  std::call_once(once, [] { installPathHooks(); });
}

std::string WexoDivuzModel::lastTiffSoftware() const { return utf8_or_empty(lastTiffExtras_.software); }

bool WexoDivuzModel::openTIFFAtPath(const std::string& path, std::string* error) {
  if (path.empty()) {
    platform::set_error(error, "no path");
    return false;
  }
  const double start = platform::now_ms();
  std::string message;
  phototiff::TiffReadExtras extras;
  std::unique_ptr<photodoc::DivuzDocument> document = phototiff::read_tiff_file(path, &message, &extras);
  platform::perf_log("open: read_divuz_tiff " + platform::perf_ms(platform::now_ms() - start) + " ms  rss " +
                     platform::format_fixed(platform::resident_megabytes(), 0) + " MB");
  if (!document) {
    platform::set_error(error, reader_sentence(message, "TIFF decode failed"));
    return false;
  }
  if (!finishOpen(document, false, error)) return false;
  lastTiffExtras_ = std::move(extras);
  return true;
}

bool WexoDivuzModel::openTIFFData(const std::string& data, std::string* error) {
  if (data.empty()) {
    platform::set_error(error, "no bytes");
    return false;
  }
  platform::PerfScope scope("open: openTIFFData TOTAL");
  std::string message;
  phototiff::TiffReadExtras extras;
  std::unique_ptr<photodoc::DivuzDocument> document = phototiff::read_divuz_tiff_bytes(
      reinterpret_cast<const std::uint8_t*>(data.data()), data.size(), &message, &extras);
  if (!document) {
    platform::set_error(error, reader_sentence(message, "TIFF decode failed"));
    return false;
  }
  platform::perf_log("open: native TIFF depth=" + std::to_string(document->depth) +
                     " foreign=" + (extras.used_foreign_decoder ? "1" : "0"));
  if (!finishOpen(document, false, error)) return false;
  lastTiffExtras_ = std::move(extras);
  return true;
}

phototiff::TiffWriteOptions WexoDivuzModel::tiffWriteOptions() const {
  phototiff::TiffWriteOptions options;
  options.lzw = tiffCompression_ != 0;
  options.rows_per_strip = 64;
  options.save_transparency = tiffSaveTransparency_;
  options.write_layers = !tiffDiscardLayers_;
  if (doc_ && !phototiff::is_single_plain_layer(*doc_)) options.flatten = phototiff::flatten_with_compositor;
  if (doc_) options.layer_raster = layer_raster_provider(*doc_);
  return options;
}

bool WexoDivuzModel::writeTIFFToURL(const std::filesystem::path& url, std::string* error) {
  BlendingOptionsPreviewPause remembered(*this);
  if (!doc_) {
    platform::set_error(error, "There is no raster document to save.");
    return false;
  }
  if (url.empty()) {
    platform::set_error(error, "No destination path.");
    return false;
  }
  std::string message;
  if (!phototiff::write_file(*doc_, url.string(), tiffWriteOptions(), &message)) {
    platform::set_error(error, "The TIFF could not be written: " + reader_sentence(message, "unknown error"));
    return false;
  }
  return true;
}

bool WexoDivuzModel::encodeTIFF(std::vector<std::uint8_t>* out, std::string* error) const {
  BlendingOptionsPreviewPause remembered(*this);
  if (!doc_) {
    platform::set_error(error, "There is no raster document to save.");
    return false;
  }
  std::string message;
  if (!phototiff::write_tiff(*doc_, *out, tiffWriteOptions(), &message)) {
    platform::set_error(error, "The TIFF could not be written: " + reader_sentence(message, "unknown error"));
    return false;
  }
  return true;
}

std::function<bool(std::vector<std::uint8_t>*, std::string*)> WexoDivuzModel::tiffEncoderOfCopy(
    std::string* error) const {
  BlendingOptionsPreviewPause remembered(*this);
  if (!doc_) {
    platform::set_error(error, "There is no raster document to save.");
    return {};
  }
  std::shared_ptr<photodoc::DivuzDocument> copy = photodoc::layer_ops::copy_document(*doc_);
  if (!copy) {
    platform::set_error(error, "There is not enough memory to copy the document.");
    return {};
  }
  phototiff::TiffWriteOptions options = tiffWriteOptions();
  return [copy = std::move(copy), options = std::move(options)](std::vector<std::uint8_t>* out,
                                                                 std::string* error) mutable {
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

bool WexoDivuzModel::openPSDData(const std::string& data, std::string* error) {
  if (data.empty()) {
    platform::set_error(error, "no bytes");
    return false;
  }
  platform::PerfScope scope("open: openPSDData TOTAL");
  std::string note;
  std::unique_ptr<photodoc::DivuzDocument> document =
      phototiff::read_psd(reinterpret_cast<const std::uint8_t*>(data.data()), data.size(), &note);
  if (!document) {
    platform::set_error(error, reader_sentence(note, "PSD decode failed"));
    return false;
  }
  if (!finishOpen(document, false, error)) return false;
  lastPSDNote_ = utf8_or_empty(note);
  openNote_ = lastPSDNote_;
  return true;
}

bool WexoDivuzModel::writePSDToURL(const std::filesystem::path& url, bool large, std::string* error) {
  BlendingOptionsPreviewPause remembered(*this);
  const char* kind = large ? "PSB" : "PSD";
  if (!doc_) {
    platform::set_error(error, "There is no raster document to save.");
    return false;
  }
  std::vector<Plane8> planes;
  std::optional<Plane8> alpha;
  std::string why;
  const bool flattened = phototiff::is_single_plain_layer(*doc_)
                             ? phototiff::flatten_to_planes(*doc_, planes, alpha)
                             : phototiff::flatten_with_compositor(*doc_, planes, alpha, &why);
  if (!flattened) {
    platform::set_error(error, std::string("The ") + kind + " could not be written: " +
                                   (why.empty() ? std::string("the document could not be flattened") : why));
    return false;
  }
  std::vector<const Plane8*> composite;
  for (const Plane8& p : planes) composite.push_back(&p);
  phototiff::PsdWriteOptions options;
  options.layer_raster = layer_raster_provider(*doc_);
  options.large = large;
  std::string message;
  if (!phototiff::write_psd_file(*doc_, url.string(), composite, alpha ? &*alpha : nullptr, options, &message)) {
    platform::set_error(error,
                        std::string("The ") + kind + " could not be written: " + reader_sentence(message, "unknown error"));
    return false;
  }
  return true;
}

std::uint64_t WexoDivuzModel::estimatedPSDBytes() const {
  return doc_ ? phototiff::estimated_psd_bytes(*doc_, false) : 0;
}

bool WexoDivuzModel::requiresLargeDocumentFormat() const { return doc_ && phototiff::needs_psb(*doc_); }

}  // namespace skiabridge
