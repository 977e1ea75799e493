// libFuzzer target for the TIFF open road: libtiff, the system decoder's
// conversion of the kinds not read as stored, the layered extra tags, and
// the layered import of layer blocks and pages.
// Whatever comes back must be a valid document or a refusal with a sentence.

#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "raster-formats/import/layered_image_parser.h"
#include "raster-formats/tiff/tiff_reader.h"

extern "C" const char* __lsan_default_suppressions() { return "leak:libheif.so\nleak:libdav1d.so\n"; }

// Every imported layer lies within what it claims: an image of its own size.
static void check_layered_import(const std::uint8_t* data, std::size_t size, const char* extension) {
  const auto imported = phototiff::WexoLayeredImageParser::parse(std::span<const std::uint8_t>(data, size), extension);
  if (!imported) return;
  if (imported->layers.empty() || imported->width < 1 || imported->height < 1) std::abort();
  for (const phototiff::WexoImportedLayer& layer : imported->layers)
    if (layer.image && layer.image->rgba.size() != std::size_t(layer.image->width) * layer.image->height * 4)
      std::abort();
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string error;
  phototiff::TiffReadExtras extras;
  auto doc = phototiff::read_divuz_tiff_bytes(data, size, &error, &extras);
  if (doc) {
    std::string reason;
    if (!doc->validate(&reason)) std::abort();
  } else if (error.empty()) {
    std::abort();
  }
  check_layered_import(data, size, "tif");
  return 0;
}
