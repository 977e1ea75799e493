// libFuzzer target for the PSD and PSB reader, the merged-image road
// behind it and the layered import. Whatever comes back must be a valid
// document or a refusal with a sentence.

#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "raster-formats/import/layered_image_parser.h"
#include "raster-formats/psd/psd_composite.h"
#include "raster-formats/psd/psd_reader.h"

// Whatever the layered import keeps has layers on a canvas, every image
// exactly of its own size.
static void check_layered_import(const std::uint8_t* data, std::size_t size, const char* extension) {
  const auto imported = phototiff::WexoLayeredImageParser::parse(std::span<const std::uint8_t>(data, size), extension);
  if (!imported) return;
  if (imported->layers.empty() || imported->width < 1 || imported->height < 1) std::abort();
  for (const phototiff::WexoImportedLayer& layer : imported->layers)
    if (layer.image && layer.image->rgba.size() != std::size_t(layer.image->width) * layer.image->height * 4)
      std::abort();
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string message;
  phototiff::PsdCapture capture;
  auto doc = phototiff::read_psd(data, size, &message, &capture);
  if (doc) {
    std::string reason;
    if (!doc->validate(&reason)) std::abort();
  } else if (message.empty()) {
    std::abort();
  }
  std::string why;
  auto composite = phototiff::read_psd_composite(data, size, &why);
  if (composite) {
    std::string reason;
    if (!composite->validate(&reason)) std::abort();
  } else if (why.empty()) {
    std::abort();
  }
  check_layered_import(data, size, "psd");
  return 0;
}
