#pragma once

// The Liquify mesh as bytes (the ".msh" file) and as text (base64 of the
// same bytes, the "mesh" argument of the "liquify" filter). Little-endian:
// a 44-byte header (signature "KVQM", version 1, cols, rows, fieldW,
// fieldH, the stored node rectangle x0, y0, w, h, flags) and then the dx,
// dy and, with flags bit 0, freeze values of the rectangle row by row.
// Nodes outside the rectangle are zero.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "raster-engine/kernels/liquify_mesh.h"

namespace photodoc {

void append_u32_le(std::vector<std::uint8_t>& bytes, std::uint32_t value);

}  // namespace photodoc

namespace photodoc::liquify {

constexpr std::size_t kMeshHeaderBytes = 44;
// No mesh file of a grid the reader accepts is longer than this; longer
// files are not read at all.
constexpr std::uint64_t kMaxMeshFileBytes = kMeshHeaderBytes + 12 * static_cast<std::uint64_t>(kMaxNodes);

std::vector<std::uint8_t> mesh_to_file(const Mesh& mesh);
// Grids above kMaxNodes are refused before anything is allocated; values
// that are not finite read as 0, displacements are clamped to +-1023 and
// freeze weights to 0..1. `mesh` is changed only on success.
bool mesh_from_file(const std::uint8_t* bytes, std::size_t length, Mesh* mesh, std::string* error);
std::string base64_encode(const std::uint8_t* bytes, std::size_t length);
// Skips tab, line feed, carriage return and space; the first "=" ends the
// text; any other character outside the alphabet gives false.
bool base64_decode(const std::string& text, std::vector<std::uint8_t>* bytes);
std::string mesh_to_base64(const Mesh& mesh);

}  // namespace photodoc::liquify

namespace photodoc::filters {

bool liquify_mesh_from_base64(const std::string& text, liquify::Mesh* mesh, std::string* error);

}  // namespace photodoc::filters
