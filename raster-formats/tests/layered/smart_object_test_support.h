#pragma once

// Small sources for the smart-object tests: PDFs written around a content
// stream, PNGs with a recorded resolution, layers holding a source.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "raster-engine/document/smart_object_layer.h"

namespace smart_fixtures {

using Bytes = std::vector<std::uint8_t>;

inline Bytes bytes_of(const std::string& text) { return Bytes(text.begin(), text.end()); }

// A PDF whose pages each draw one content stream over the media box
// (x, y, w, h); `info_title` goes into the information dictionary when set.
Bytes make_pdf(const std::vector<std::string>& contents, double x = 0, double y = 0, double w = 200, double h = 100,
               const std::string& info_title = "");

// A w × h PNG of one straight RGBA colour, recording `dpi` when above 0.
Bytes make_png(int w, int h, std::uint32_t rgba, double dpi = 0);

std::unique_ptr<photodoc::SmartObjectLayer> make_layer(Bytes bytes, std::int32_t kind, const std::string& name = "",
                                                       const photodoc::PlacementMatrix& m = photodoc::kIdentityPlacement);

}  // namespace smart_fixtures
