// libFuzzer target for the import dispatcher: the first byte picks the name
// hint, the rest is the data. Whatever comes back must be a valid document or
// a refusal with a sentence.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "raster-formats/import/import_dispatcher.h"

namespace {

const char* const kHints[] = {
    "",          "image.png", "photo.jpg", "anim.gif", "a.webp", "scan.tif", "a.heic", "a.avif",
    "a.jxl",     "a.bmp",     "icon.ico",  "a.tga",    "a.exr",  "a.psd",    "a.dcm",  "drawing.xcf",
    "public.png", "public.tiff", "com.truevision.tga-image", "x.wbmp", "x.pcx", "a.ora", "a.kra", "a.pspimage",
    "a.pdn",
};

}  // namespace

extern "C" const char* __lsan_default_suppressions() { return "leak:libheif.so\nleak:libdav1d.so\n"; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::string hint = kHints[data[0] % (sizeof kHints / sizeof kHints[0])];
  std::string error;
  auto doc = photodoc::open_image_forward(data + 1, size - 1, hint, &error);
  if (doc) {
    std::string reason;
    if (!doc->validate(&reason)) std::abort();
  } else if (error.empty()) {
    std::abort();
  }
  return 0;
}
