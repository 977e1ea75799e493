/*
 * Opens a file by rebuilding its picture from its layers: the parser's layers become SVG text, an
 * installed renderer draws that into a PNG, and the PNG is opened as the document. The two
 * wrappers below put this behind a first reader, open_psd for PSD data or a TIFF reader whose
 * refusal the caller passes in, and record in open_note why the result is flattened. The only
 * shared state is the renderer pointer, which must be set before an import can succeed.
 */
#include "raster-formats/import/layered_import.h"

#include <algorithm>
#include <atomic>
#include <optional>
#include <span>
#include <utility>

#include "platform/set_error.h"
#include "raster-decode/decode_limits.h"
#include "raster-formats/import/import_dispatcher.h"
#include "raster-formats/import/layered_image_parser.h"
#include "raster-formats/psd/psd_composite.h"

namespace phototiff {
namespace {

// Atomic, so one thread may install the renderer while another is opening a file.
std::atomic<SvgPngRenderer> g_renderer{nullptr};

}  // namespace

void set_layered_import_renderer(SvgPngRenderer renderer) { g_renderer.store(renderer); }

std::unique_ptr<photodoc::DivuzDocument> open_layered_import(const std::uint8_t* data, std::uint64_t size,
                                                             const std::string& extension, std::string* message) {
  // Loaded once, so the pointer tested for null is the same one called further down, even if
  // another renderer is installed in between.
  const SvgPngRenderer renderer = g_renderer.load();
  if (renderer == nullptr) {
    platform::set_error(message, "the layered import cannot draw its layers here");
    return nullptr;
  }
  // The scope object lives until this function returns, so it is still held while the drawn PNG
  // goes through open_embedded_image.
  const photodoc::ImportScope scope;
  if (!scope.admitted()) {
    platform::set_error(message, photodoc::ImportScope::too_deep_sentence());
    return nullptr;
  }
  const std::optional<LayeredImport> imported =
      WexoLayeredImageParser::parse(std::span<const std::uint8_t>(data, size), extension);
  // Layers whose pixels were all cut off or undecodable would open as a
  // blank canvas that claims to be the file.
  const auto drawn = [](const WexoImportedLayer& layer) { return layer.image.has_value(); };
  // One layer with pixels is enough to go on. An import with an empty layer list stops here too,
  // since none_of is true for an empty range.
  if (!imported || std::none_of(imported->layers.begin(), imported->layers.end(), drawn)) {
    platform::set_error(message, "no layers could be read");
    return nullptr;
  }
  // The canvas is drawn whole: it must fit the allowance like any image.
  std::string why;
  // Comes before the SVG is built, so a canvas over the allowance is refused before its layers are
  // encoded and drawn.
  if (!photodoc::check_import_pixels(imported->width, imported->height, 1, size, &why)) {
    platform::set_error(message, why);
    return nullptr;
  }
  std::string svg = WexoLayeredImageParser::svgFromLayers(imported->width, imported->height, imported->layers);
  std::vector<std::uint8_t> png;
  if (!renderer(svg, &png, &why)) {
    platform::set_error(message, "the layers could not be drawn: " + why);
    return nullptr;
  }
  svg = std::string();
  std::unique_ptr<photodoc::DivuzDocument> doc =
      photodoc::open_embedded_image(png.data(), png.size(), "layers.png", &why);
  if (!doc) platform::set_error(message, "the drawn layers could not be opened: " + why);
  return doc;
}

std::unique_ptr<photodoc::DivuzDocument> open_psd_or_layers(const std::uint8_t* data, std::uint64_t size,
                                                            std::string* message) {
  std::string note;
  std::unique_ptr<photodoc::DivuzDocument> doc = open_psd(data, size, &note);
  if (doc) {
    platform::set_error(message, note);
    return doc;
  }
  std::string why;
  // The second attempt writes its reason to its own string, so that the note from open_psd is
  // still there to report if both fail.
  doc = open_layered_import(data, size, "psd", &why);
  if (!doc) {
    platform::set_error(message, note);
    return nullptr;
  }
  // A document opened this way carries the same sentence twice, in open_note and in the message,
  // so a caller may read either.
  doc->open_note = "Its merged picture could not be read (" + note + "), so it was drawn from its layers as one flattened layer.";
  platform::set_error(message, doc->open_note);
  return doc;
}

std::unique_ptr<photodoc::DivuzDocument> open_refused_tiff(const std::uint8_t* data, std::uint64_t size,
                                                           const std::string& refusal) {
  std::string why;
  std::unique_ptr<photodoc::DivuzDocument> doc = open_layered_import(data, size, "tif", &why);
  // The reason in `why` goes no further: on null the caller still holds its own refusal to report.
  if (doc) doc->open_note = "Its merged picture could not be read (" + refusal + "), so it was drawn from its layers as one flattened layer.";
  return doc;
}

}  // namespace phototiff
