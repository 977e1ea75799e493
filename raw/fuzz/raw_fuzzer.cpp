// libFuzzer target for the raw readers of our own: the first byte picks the
// reader (embedded-preview search, .cube table, the decoder's open and
// unpack with the TIFF facts the bridge reads). Lens files are liblensfun's
// to read, and only the ones the application ships. A preview found
// must lie inside the bytes; nothing may crash or read outside.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/paths.h"
#include "raw/decode/embedded_preview.h"
#include "raw/decode/raw_decode_pipeline.h"
#include "raw/decode/raw_decoder.h"
#include "raw/raw_engine.h"

using namespace korvi::raw;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::uint8_t* bytes = data + 1;
  const std::size_t n = size - 1;
  switch (data[0] % 3) {
    case 0: {
      const auto found = korvi::raw::find_embedded_preview(bytes, n);
      if (found && (found->offset > n || found->length > n - found->offset)) std::abort();
      break;
    }
    case 1: {
      static const std::string path = [] {
        std::filesystem::path dir;
        if (!platform::make_private_temp_dir("korvi-raw-fuzz", &dir)) std::abort();
        return (dir / "table.cube").string();
      }();
      std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes), std::streamsize(n));
      int size_out = 0;
      const HeskImageRef atlas = HeskReadCubeLUT(path, &size_out);
      if (atlas && atlas->width() != size_out * size_out) std::abort();
      break;
    }
    default: {
      korvi::raw::RawDecoder decoder;
      if (decoder.open(bytes, n) && decoder.unpack()) {
        if (decoder.width() < 1 || decoder.height() < 1) std::abort();
      }
      break;
    }
  }
  return 0;
}
