// One whole-process open, for timing against other programs' start-up and
// decode: reads the file named first into a raster document and exits.
// Exits 2 when OpenImageIO ended up mapped although the format is one of
// Korvi's own.
//   korvi-open-probe FILE [--own-format]

#include <cstdio>
#include <fstream>
#include <string>

#include "raster-formats/import/import_dispatcher.h"

namespace {

bool maps_openimageio() {
  std::ifstream maps("/proc/self/maps");
  for (std::string line; std::getline(maps, line);) {
    if (line.find("libOpenImageIO") != std::string::npos) return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: korvi-open-probe FILE [--own-format]\n", stderr);
    return 64;
  }
  std::string error;
  if (!photodoc::open_file(argv[1], &error)) {
    std::fprintf(stderr, "korvi-open-probe: %s\n", error.c_str());
    return 1;
  }
  if (argc > 2 && std::string(argv[2]) == "--own-format" && maps_openimageio()) {
    std::fputs("korvi-open-probe: OpenImageIO is mapped\n", stderr);
    return 2;
  }
  return 0;
}
