#pragma once

// Copied pixels travelling between raster documents. The record owns its
// planes; the facade holds one for the process and replaces it on Copy,
// Copy Merged and Cut.

#include <cstdint>
#include <optional>
#include <vector>

#include "raster-engine/document/color_table.h"
#include "raster-engine/document/irect.h"
#include "raster-engine/document/mode.h"
#include "raster-engine/document/plane16.h"
#include "raster-engine/document/plane8.h"

namespace photodoc {

struct Clipboard {
  Mode mode = Mode::RGB;     // of the source document
  IRect rect;                // where the pixels were, in the source's coordinates
  std::vector<Plane8> planes;  // colour planes, each exactly rect-sized
  std::optional<Plane8> alpha;  // the copied pixels' opacity; absent: opaque
  // In copies from 16-bit documents: the 16-bit samples of `planes` and
  // `alpha`, so pasting into a 16-bit document keeps them. Empty otherwise.
  std::vector<Plane16> deep_planes;
  std::optional<Plane16> deep_alpha;
  ColorTable color_table;    // of the source document, whatever its mode
  bool has_source = false;   // filled from a document (not from a system image)
  std::uint64_t source_serial = 0;

  // Nothing visible: no planes, an empty rect, or an alpha plane of zeros.
  bool is_blank() const;
  // The 16-bit samples are there for every colour plane (and the alpha).
  bool has_deep_planes() const;
};

}  // namespace photodoc
