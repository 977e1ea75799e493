// libFuzzer target for the PSD and PSB reader and the merged-image road
// behind it. Whatever comes back must be a valid document or a refusal
// with a sentence.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "raster-formats/psd/psd_composite.h"
#include "raster-formats/psd/psd_reader.h"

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
  return 0;
}
