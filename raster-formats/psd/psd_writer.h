#pragma once

// Writes a document as a Photoshop file: PSD (version 1, sides up to 30000
// pixels, 32-bit lengths) or PSB (version 2, sides up to 300000, 64-bit
// section lengths), with its layers, image resources, alpha channels and
// the flattened composite the caller made.

#include <cstdint>
#include <string>
#include <vector>

#include "raster-engine/document/divuz_document.h"
#include "raster-formats/bytes/byte_writing.h"
#include "raster-formats/psd/layer_raster.h"

namespace phototiff {

struct PsdWriteOptions {
  RasterProvider layer_raster;  // handed to the layer writer
  Bytes image_resources;        // a ready section body; built from the document when empty
  bool large = false;           // PSB
  // Off: a flattened file, the composite alone without a layer section.
  bool write_layers = true;
  // The composite's colour planes and transparency at 16 bits, when the
  // caller could draw them so: a 16-bit file's merged image then keeps its
  // precision instead of the 8-bit planes widened.
  std::vector<const photodoc::Plane16*> deep_planes;
  const photodoc::Plane16* deep_alpha = nullptr;
};

// The whole file into `out` (emptied first). `planes` are the composite's
// colour planes, canvas-sized; `alpha` its transparency or null.
bool encode_psd(const photodoc::DivuzDocument& document, Bytes& out, const std::vector<const photodoc::Plane8*>& planes,
                const photodoc::Plane8* alpha, const PsdWriteOptions& options, std::string* error = nullptr);

// encode_psd, then the bytes replace the file at `path` atomically: a failed
// write leaves the old file as it was.
bool write_psd_file(const photodoc::DivuzDocument& document, const std::string& path,
                    const std::vector<const photodoc::Plane8*>& planes, const photodoc::Plane8* alpha,
                    const PsdWriteOptions& options, std::string* error = nullptr);

// An upper estimate of the file's size, without touching pixels; 0 for a
// document without pixels.
std::uint64_t estimated_psd_bytes(const photodoc::DivuzDocument& document, bool large);
// A side above 30000, or a PSD estimate above 2 GiB.
bool needs_psb(const photodoc::DivuzDocument& document);

std::uint16_t psd_mode_number(photodoc::Mode mode);
// A section length: 8 bytes when `large`, else the low 32 bits as 4.
void put_psd_length(Bytes& out, bool large, std::uint64_t value);

}  // namespace phototiff
