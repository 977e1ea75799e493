#pragma once

// The OpenFX probe: renders every plug-in the host registers once over a real
// picture, writes each render as a ".f32" dump and prints a report of how far
// each plug-in got. A diagnostic mode of the program, never the application.

#include <cstdio>
#include <string>
#include <vector>

#include "SkiaBridge/wexoofx/section_mix.h"

namespace wexoofx {

// 0 the report was written, 1 no usable picture, 2 an unknown argument.
// `args` is the command line without the program path.
int run_probe(const std::vector<std::string>& args, std::FILE* out, std::FILE* err);

// `text` padded with spaces to `width` bytes, or cut to width − 1 bytes and "…".
std::string fit_column(const std::string& text, std::size_t width);

}  // namespace wexoofx
