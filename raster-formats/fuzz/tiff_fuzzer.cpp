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
  // Layer blocks and pages read within their bytes (the sanitizers watch).
  (void)phototiff::WexoLayeredImageParser::parse(std::span<const std::uint8_t>(data, size), "tif");
  return 0;
}
