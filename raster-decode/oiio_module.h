#pragma once

// Finding and opening the OpenImageIO reader module. It sits in Korvi's
// library folder ("lib/korvi" beside the program's "bin" folder, which the
// build tree mirrors for the application and the tests) or in the build
// tree's library folder.

#include <filesystem>
#include <span>
#include <string>

#include "raster-decode/oiio_reader_abi.h"

namespace photodoc {

// The module from the first of `folders` that holds it; null with a sentence
// when none does or it does not load. Each successful call keeps the module
// loaded for the rest of the process.
const KorviOiioReaderApi* load_oiio_reader(std::span<const std::filesystem::path> folders, std::string* err);

// Whether the module sits in one of the usual folders; never loads it.
bool oiio_module_installed();

// The process's module, loaded from the usual folders on the first call and
// configured with the import limits; later calls give the same answer.
const KorviOiioReaderApi* oiio_reader(std::string* err);

}  // namespace photodoc
