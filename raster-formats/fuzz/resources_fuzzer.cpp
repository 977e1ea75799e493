// libFuzzer target for the Photoshop structures inside files: the low two
// bits of the first byte pick the parser (0 image resources, 1 the TIFF
// document data block, 2 and 3 the layer information), its other bits the
// options (8 little-endian, 16 PSB widths, 32 16-bit, 64 and 128 the mode);
// the rest is the data. A layer tree that is read must leave a valid
// document behind.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "raster-formats/psd/document_data_block.h"
#include "raster-formats/psd/image_resources.h"
#include "raster-formats/psd/layer_info_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::uint8_t pick = data[0];
  data += 1;
  size -= 1;
  std::string error;
  switch (pick & 3) {
    case 0: {
      phototiff::ImageResources record;
      phototiff::parse_image_resources(data, size, record, 64, 48, &error);
      auto doc = photodoc::DivuzDocument::create(photodoc::Mode::RGB, 64, 48, false);
      phototiff::apply_image_resources(record, *doc);
      (void)phototiff::encode_image_resources(record, 64, 48);
      return 0;
    }
    case 1: {
      phototiff::Bytes out;
      int depth = 0;
      phototiff::read_document_data_block(data, size, (pick & 8) != 0, out, &error, &depth);
      return 0;
    }
    default: {
      const photodoc::Mode modes[] = {photodoc::Mode::RGB, photodoc::Mode::Grayscale, photodoc::Mode::CMYK,
                                      photodoc::Mode::Multichannel};
      auto doc = photodoc::DivuzDocument::create(modes[(pick >> 6) & 3], 40, 30, false);
      if (!doc) return 0;
      phototiff::LayrCrossRef cross;
      const bool big = (pick & 8) == 0, psb = (pick & 16) != 0;
      const int depth = (pick & 32) ? 16 : 8;
      if (phototiff::read_layer_info(data, size, *doc, &error, &cross, big, depth, psb)) {
        std::string reason;
        // The reader leaves validation to its callers; a tree it installs
        // must still be one the document accepts.
        if (!doc->validate(&reason)) std::abort();
      }
      return 0;
    }
  }
}
