/*
 * Finds the OpenImageIO reader module on disk, loads it and hands out its function table.
 * oiio_reader() does this once for the process with the usual folders and sets the limits before
 * anyone sees the table. load_oiio_reader() does the search itself and sets no limits, and
 * oiio_module_installed() only looks for the file.
 */
#include "raster-decode/oiio_module.h"

#include <dlfcn.h>
#include <unistd.h>

#include <vector>

#include "platform/paths.h"
#include "platform/set_error.h"
#include "raster-decode/decode_limits.h"
#include "korvi_build_paths.h"

#ifndef KORVI_OIIO_READER_FROM_PROGRAM
#define KORVI_OIIO_READER_FROM_PROGRAM "../lib/korvi"
#endif

namespace photodoc {

const KorviOiioReaderApi* load_oiio_reader(std::span<const std::filesystem::path> folders, std::string* err) {
  std::string problem;
  for (const std::filesystem::path& folder : folders) {
    const std::filesystem::path file = folder / KORVI_OIIO_READER_FILE;
    // A missing or unreadable file is no problem to report; if every folder ends here, the
    // sentence says the module is not installed.
    if (folder.empty() || ::access(file.c_str(), R_OK) != 0) continue;
    // RTLD_NOW resolves functions here, so a missing one shows as a failed load and not in a later
    // call.
    void* handle = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
      // Only the first problem is kept, while later folders still get their turn.
      if (problem.empty()) problem = ::dlerror();
      continue;
    }
    auto entry = reinterpret_cast<KorviOiioReaderApiFn>(::dlsym(handle, KORVI_OIIO_READER_API_SYMBOL));
    if (entry != nullptr) return entry();
    if (problem.empty()) problem = file.string() + " is not Korvi's reader module";
    ::dlclose(handle);
  }
  platform::set_error(err, problem.empty() ? std::string("Korvi's OpenImageIO reader module (") +
                                                 KORVI_OIIO_READER_FILE + ") is not installed."
                                           : "Korvi's OpenImageIO reader module could not be loaded: " + problem + ".");
  return nullptr;
}

namespace {

std::vector<std::filesystem::path> usual_folders() {
  std::vector<std::filesystem::path> folders;
  if (const std::filesystem::path program = platform::program_dir(); !program.empty()) {
    folders.push_back((program / KORVI_OIIO_READER_FROM_PROGRAM).lexically_normal());
  }
#ifdef KORVI_OIIO_READER_BUILD_DIR
  folders.emplace_back(KORVI_OIIO_READER_BUILD_DIR);
#endif
  return folders;
}

}  // namespace

bool oiio_module_installed() {
  for (const std::filesystem::path& folder : usual_folders()) {
    if (!folder.empty() && ::access((folder / KORVI_OIIO_READER_FILE).c_str(), R_OK) == 0) return true;
  }
  return false;
}

const KorviOiioReaderApi* oiio_reader(std::string* err) {
  struct Loaded {
    const KorviOiioReaderApi* api = nullptr;
    std::string problem;
  };
  // A static local is set up once even when threads race for it. A failure is kept too, so later
  // calls repeat its sentence without searching again.
  static const Loaded loaded = [] {
    Loaded l;
    l.api = load_oiio_reader(usual_folders(), &l.problem);
    // OpenImageIO's own limits, set to Korvi's: no image larger than the
    // import allowance in four 32-bit samples a pixel.
    if (l.api != nullptr) l.api->configure(64, static_cast<int>(kImportPixelAllowance * 4 * 4 >> 20));
    return l;
  }();
  if (loaded.api == nullptr) platform::set_error(err, loaded.problem);
  return loaded.api;
}

}  // namespace photodoc
