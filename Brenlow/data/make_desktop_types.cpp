// Writes the desktop entry and the MIME type file at build time, their image
// types taken from the format catalogue.
//   make_desktop_types <entry template> <entry out> <types out>

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/atomic_file.h"
#include "raster-decode/mime_description.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: make_desktop_types <entry template> <entry out> <types out>\n");
    return 2;
  }
  std::string entry, error;
  if (!platform::read_file(argv[1], &entry, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  static constexpr std::string_view kTypes = "@KORVI_MIME_TYPES@";
  const std::size_t at = entry.find(kTypes);
  if (at == std::string::npos) {
    std::fprintf(stderr, "%s has no %s to fill in.\n", argv[1], kTypes.data());
    return 1;
  }
  entry.replace(at, kTypes.size(), photodoc::desktop_mime_types());
  if (!platform::write_file_atomically(argv[2], entry, &error) ||
      !platform::write_file_atomically(argv[3], photodoc::mime_definitions_xml(), &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  return 0;
}
