// Formats no codec library of ours covers, through the OpenImageIO plug-in,
// loaded the first time such a file comes.

#include <dlfcn.h>
#include <unistd.h>

#include <cstring>
#include <mutex>

#include "quick-action/codecs/codec.h"
#include "quick-action/codecs/oiio_plugin_abi.h"

#ifndef KORVI_QA_PLUGIN_FROM_PROGRAM
// Reads images through a plug-in library that is looked up and opened on first use.
// count_with_oiio and decode_with_oiio both go through plugin(), which keeps the outcome of that
// one search for the life of the process. For decoding, the plug-in calls back into begin_image,
// which allocates the bitmap and returns the memory to fill; ReadTarget carries the state between
// callback and caller.
#define KORVI_QA_PLUGIN_FROM_PROGRAM "../lib/korvi-quick-action"
#endif

namespace quickaction {

namespace {

// As returned by plugin(), both pointers are set or both are null.
struct Plugin {
  KorviOiioCountFn count = nullptr;
  KorviOiioReadFn read = nullptr;
  std::string problem;
};

// Relies on Linux's /proc; an empty path means the link could not be read.
std::filesystem::path program_folder() {
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : exe.parent_path();
}

const Plugin& plugin() {
  // Initialised once, even with several threads calling. A failed search is remembered too, so a
  // plug-in added later is found only after a restart.
  static const Plugin loaded = [] {
    Plugin p;
    // Next to the program while it is built, in its library folder once installed.
    const std::filesystem::path here = program_folder();
    // With the default folder, /usr/bin leads to /usr/bin/../lib/korvi-quick-action. An unknown
    // program folder makes both entries empty, and both are skipped.
    for (const std::filesystem::path& dir : {here, here.empty() ? here : here / KORVI_QA_PLUGIN_FROM_PROGRAM}) {
      if (dir.empty()) continue;
      const std::filesystem::path file = dir / KORVI_OIIO_PLUGIN_FILE;
      if (::access(file.c_str(), R_OK) != 0) continue;
      // RTLD_NOW makes unresolved symbols fail here rather than during a read. The handle stays
      // open on success, as the stored pointers need the library loaded.
      void* handle = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
      if (!handle) {
        p.problem = ::dlerror();
        continue;
      }
      p.count = reinterpret_cast<KorviOiioCountFn>(::dlsym(handle, KORVI_OIIO_COUNT_SYMBOL));
      p.read = reinterpret_cast<KorviOiioReadFn>(::dlsym(handle, KORVI_OIIO_READ_SYMBOL));
      if (p.count && p.read) return p;
    }
    // Clears a half-found pair, so testing read alone is enough in plugin_missing.
    p.count = nullptr;
    p.read = nullptr;
    return p;
  }();
  return loaded;
}

bool plugin_missing(std::string* err) {
  if (plugin().read) return false;
  if (err) *err = "the reader for this format is not installed.";
  return true;
}

struct ReadTarget {
  DecodedFrame* out;
  std::uint64_t file_size;
  // Set when begin_image itself turns the image down; decode_with_oiio prefers it to the plug-in's
  // message.
  std::string refusal;
  bool premultiplied = false;
};

unsigned char* begin_image(void* user, int width, int height, int channels, int bits, int alpha, int premultiplied,
                           int linear, const unsigned char* icc, std::size_t icc_size) {
  auto* t = static_cast<ReadTarget*>(user);
  if (!plausible_size(width, height, t->file_size, &t->refusal)) return nullptr;
  // channels includes alpha: 4 with alpha leaves 3, so RGB; 2 with alpha leaves 1, so gray.
  const ColorModel model = channels - alpha >= 3 ? ColorModel::rgb : ColorModel::gray;
  ColorSpaceRef space = linear && model == ColorModel::rgb ? ColorSpace::linear_srgb()
                                                           : space_for_pixels({icc, icc_size}, model);
  // The channel counts must match, since the plug-in writes that many samples per pixel into this
  // buffer.
  if (!t->out->image.allocate(width, height, space, alpha != 0, bits) || t->out->image.channels() != channels) {
    t->refusal = "out of memory.";
    t->out->image.pixels.reset();
    return nullptr;
  }
  t->premultiplied = premultiplied != 0;
  return t->out->image.pixels.get();
}

// Turns "Cannot open file.\n" into "the file could not be read: cannot open file."
std::string sentence(const char* message) {
  std::string text = message[0] ? message : "unreadable data";
  if (!text.empty()) text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
  while (!text.empty() && (text.back() == '\n' || text.back() == '.')) text.pop_back();
  return "the file could not be read: " + text + ".";
}

}  // namespace

bool count_with_oiio(const SourceFile& file, int* count, std::string* err) {
  if (plugin_missing(err)) return false;
  char message[300] = {};
  if (!plugin().count(file.path.c_str(), count, message, sizeof message)) {
    if (err) *err = sentence(message);
    return false;
  }
  return true;
}

bool decode_with_oiio(const SourceFile& file, DecodedFrame* out, std::string* err) {
  if (plugin_missing(err)) return false;
  ReadTarget target{out, file.bytes.size(), {}};
  KorviOiioSink sink{&target, begin_image};
  char message[300] = {};
  if (!plugin().read(file.path.c_str(), &sink, message, sizeof message)) {
    // The read may fail after begin_image has allocated, so a half-filled bitmap is dropped.
    out->image.pixels.reset();
    if (err) *err = target.refusal.empty() ? sentence(message) : target.refusal;
    return false;
  }
  // Waits until the read is over, because begin_image returns before the pixels are filled.
  if (target.premultiplied) unpremultiply(&out->image);
  return true;
}

}  // namespace quickaction
