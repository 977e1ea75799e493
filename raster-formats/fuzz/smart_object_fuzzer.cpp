// libFuzzer target for the smart-object sources: the bytes are placed under
// each kind's name, their vector source read, and a small clip rendered.
// Whatever comes back must be a result or a refusal with a sentence.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "raster-formats/smart-object/smart_object_render.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::uint8_t> bytes(data, data + size);
  for (const char* name : {"a.svg", "a.pdf", "a.ai", "a.tif", "a.png"}) {
    photodoc::smart_object::SourceInfo info;
    std::string error;
    if (!photodoc::smart_object::place(bytes, name, info, &error)) {
      if (error.empty()) std::abort();
      continue;
    }
    photodoc::SmartObjectLayer layer;
    layer.source_bytes = bytes;
    layer.source_name = name;
    layer.source_kind = info.kind;
    std::vector<std::uint8_t> rgba;
    photodoc::IRect bounds;
    error.clear();
    if (!photodoc::smart_object_thumbnail(layer, 0, {0, 0, 64, 64}, rgba, bounds, &error, true, 72) && error.empty())
      std::abort();
  }
  return 0;
}
