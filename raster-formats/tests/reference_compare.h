#pragma once

// Comparing an opened document with a reference program's decoding of the
// same file.

#include <string>

#include "raster-engine/document/divuz_document.h"
#include "raster-formats/tests/real_files.h"

namespace fixtures {

// Asserts that the active layer of `doc` matches the reference within
// `tolerance` levels, at 16 bits when both are deep and at 8 otherwise.
// Colour is not compared where the reference is fully clear, nor for files
// compared by alpha alone.
void expect_matches_reference(photodoc::DivuzDocument& doc, const ReferenceImage& ref, const RealFile& file,
                              const std::string& label, int tolerance = 1);

}  // namespace fixtures
