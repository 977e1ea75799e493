// libFuzzer target for the native TIFF road with its system-decoder
// fallback and the layered extra tags. Whatever comes back must be a valid
// document or a refusal with a sentence.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "raster-formats/tiff/system_tiff_decoder.h"
#include "raster-formats/tiff/tiff_reader.h"

extern "C" const char* __lsan_default_suppressions() { return "leak:libheif.so\nleak:libdav1d.so\n"; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool installed = [] {
    phototiff::set_foreign_decoder(phototiff::decode_tiff_with_system_decoder);
    return true;
  }();
  (void)installed;
  std::string error;
  phototiff::TiffReadExtras extras;
  auto doc = phototiff::read_divuz_tiff_bytes(data, size, &error, &extras);
  if (doc) {
    std::string reason;
    if (!doc->validate(&reason)) std::abort();
  } else if (error.empty()) {
    std::abort();
  }
  return 0;
}
