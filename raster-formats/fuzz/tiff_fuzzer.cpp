// libFuzzer target for the TIFF open road: libtiff, the system decoder's
// conversion of the kinds not read as stored, and the layered extra tags.
// Whatever comes back must be a valid document or a refusal with a sentence.

#include <cstdint>
#include <cstdlib>
#include <string>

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
  return 0;
}
