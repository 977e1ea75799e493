#pragma once

// The argument dictionary that filter callers hand the raster model: numbers,
// texts and number arrays under text keys. "kernel" (25 numbers, row by row),
// "backgroundRGB" and "foregroundRGB" (0xRRGGBB) are read specially; every
// other number or text is passed on to the filter as it is.

#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "raster-engine/document/divuz_document.h"
#include "raster-engine/filters/filter_catalog.h"

namespace skiabridge {

using WexoArgValue = std::variant<double, std::string, std::vector<double>>;
using WexoFilterArgsDictionary = std::map<std::string, WexoArgValue>;

// The engine's arguments for `spec`: its defaults, overlaid with the
// dictionary. Colours become plane bytes of `document`'s mode and are left
// empty without a document.
photodoc::filters::FilterArgs convertFilterArgs(const photodoc::filters::FilterSpec& spec,
                                                const WexoFilterArgsDictionary& dictionary,
                                                const photodoc::DivuzDocument* document);

// A stable, locale-free text of the dictionary: equal dictionaries give
// equal texts.
std::string describeFilterArgs(const WexoFilterArgsDictionary& dictionary);

}  // namespace skiabridge
