// One whole-process open or save of a large case, for peak resident memory
// beside the document's own pixels (run under /usr/bin/time -f %M):
//   korvi-memory-probe tga-make OUT WIDTH HEIGHT       a 32-bit Targa of a picture
//   korvi-memory-probe tga-open FILE                   opens it into a document
//   korvi-memory-probe gif-save OUT FRAMES SIDE [--all-frames]
//       an animated GIF of FRAMES layers of SIDE x SIDE, frame by frame into
//       the file, or with every frame built first and the file in memory
//   korvi-memory-probe tiff-save OUT LAYERS WIDTH HEIGHT
//       a layered TIFF of LAYERS layers, each with a drop shadow and a stroke
// Prints the document's pixel bytes (MiB) on its standard output.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/numbers.h"
#include "raster-engine/document/pixel_layer.h"
#include "raster-formats/bytes/byte_writing.h"
#include "raster-formats/encode/animation_export.h"
#include "raster-formats/historical/historical_formats.h"
#include "raster-formats/import/import_dispatcher.h"
#include "raster-formats/tiff/flatten_planes.h"
#include "raster-formats/tiff/tiff_writer.h"

namespace {

int fail(const std::string& why) {
  std::fprintf(stderr, "korvi-memory-probe: %s\n", why.c_str());
  return 1;
}

void print_pixels(double bytes) { std::printf("%s\n", platform::format_fixed(bytes / 1048576.0, 1).c_str()); }

// Layers of a disc over a ramp, each its own colours, transparent around.
std::unique_ptr<photodoc::DivuzDocument> layered(int layers, int width, int height, bool styled) {
  auto doc = photodoc::DivuzDocument::create(photodoc::Mode::RGB, height, width, true);
  if (!doc) return nullptr;
  for (int i = 0; i < layers; ++i) {
    auto layer = std::make_unique<photodoc::PixelLayer>();
    layer->name = "Layer " + std::to_string(i + 2);
    if (!layer->allocate_planes({0, 0, height, width}, 3, true, 0, 0)) return nullptr;
    const int radius = std::min(width, height) / 3;
    for (int y = 0; y < height; ++y) {
      for (int c = 0; c < 3; ++c) {
        std::uint8_t* row = layer->planes[static_cast<std::size_t>(c)].row(y);
        for (int x = 0; x < width; ++x) row[x] = static_cast<std::uint8_t>((x * (c + 1) + y * 3 + i * 29) >> 3);
      }
      std::uint8_t* a = layer->alpha->row(y);
      const int dy = y - height / 2;
      for (int x = 0; x < width; ++x) {
        const int dx = x - width / 2 - (i % 9) * width / 40;
        a[x] = dx * dx + dy * dy < radius * radius ? 255 : 0;
      }
    }
    layer->frameDelay = 0.1;
    layer->dropShadow.on = styled;
    layer->dropShadow.distance = 12;
    layer->dropShadow.size = 8;
    layer->stroke.on = styled;
    doc->layers.insert(std::move(layer), 0, -1);
  }
  return doc;
}

double layer_bytes(int layers, int width, int height) { return double(layers) * width * height * 4; }

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  std::string error;
  if (mode == "tga-make" && argc == 5) {
    const int width = std::atoi(argv[3]), height = std::atoi(argv[4]);
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
        p[0] = static_cast<std::uint8_t>(x >> 4);
        p[1] = static_cast<std::uint8_t>(y >> 4);
        p[2] = static_cast<std::uint8_t>((x ^ y) >> 3);
        p[3] = static_cast<std::uint8_t>(x < 256 ? x : 255);
      }
    if (!photodoc::write_historical(rgba.data(), height, width, photodoc::kHistoricalTarga, argv[2], &error, 72)) {
      return fail(error);
    }
    return 0;
  }
  if (mode == "tga-open" && argc == 3) {
    const std::unique_ptr<photodoc::DivuzDocument> doc = photodoc::open_file(argv[2], &error);
    if (!doc) return fail(error);
    print_pixels(layer_bytes(1, doc->width, doc->height));
    return 0;
  }
  if (mode == "gif-save" && (argc == 5 || argc == 6)) {
    const int frames = std::atoi(argv[3]), side = std::atoi(argv[4]);
    const bool all_frames = argc == 6 && std::string(argv[5]) == "--all-frames";
    const std::unique_ptr<photodoc::DivuzDocument> doc = layered(frames, side, side, false);
    if (!doc) return fail("the document could not be made");
    print_pixels(layer_bytes(frames, side, side));
    if (all_frames) {
      std::vector<photoanim::AnimFrame> made;
      std::vector<std::uint8_t> bytes;
      if (!photoanim::build_frames(*doc, {}, made, &error) ||
          !photoanim::encode_frame_animation(made, side, side, {}, bytes, &error)) {
        return fail(error);
      }
      const std::string_view view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
      return platform::write_file_atomically(argv[2], view, &error, 0644) ? 0 : fail(error);
    }
    phototiff::FileSink sink;
    if (!sink.open(argv[2], &error) || !photoanim::write_frame_animation(*doc, {}, {}, sink, &error) ||
        !sink.commit(&error)) {
      return fail(error);
    }
    return 0;
  }
  if (mode == "tiff-save" && argc == 6) {
    const int layers = std::atoi(argv[3]), width = std::atoi(argv[4]), height = std::atoi(argv[5]);
    const std::unique_ptr<photodoc::DivuzDocument> doc = layered(layers, width, height, true);
    if (!doc) return fail("the document could not be made");
    print_pixels(layer_bytes(layers, width, height));
    phototiff::TiffWriteOptions options;
    options.flatten = phototiff::flatten_with_compositor;
    return phototiff::write_file(*doc, argv[2], options, &error) ? 0 : fail(error);
  }
  std::fputs("usage: korvi-memory-probe tga-make OUT W H | tga-open FILE | gif-save OUT FRAMES SIDE [--all-frames] | "
             "tiff-save OUT LAYERS W H\n",
             stderr);
  return 64;
}
