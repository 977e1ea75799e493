// Process entry of Korvi.
#include <cstdio>
#include <cstring>

namespace {

void print_usage() {
  std::printf(
      "Usage: Korvi [file ...]\n"
      "\n"
      "Korvi is a graphics application: vector illustrations, layered raster images\n"
      "and camera-raw development. The document windows are not available in this build yet.\n");
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      print_usage();
      return 0;
    }
  }
  print_usage();
  return 0;
}
