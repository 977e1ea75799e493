#pragma once

// Artwork from outside a document (an SVG file placed in it, SVG text pasted
// or downloaded) made to carry what it shows before it joins the document,
// whose own references are followed further than the artwork's may be.

#include <string>
#include <string_view>

#include "platform/reference_scope.h"

namespace svgscene::renderer {

// Every reference to a file that `scope` lets be read becomes a data URL of
// its picture (an SVG document with its own references confined alike);
// every other reference to a file or an address goes, and so does a link
// record ("link-href") leading outside. References within the artwork,
// data URLs and hyperlinks stay. Pictures are embedded up to
// kMaxImageBytes in all; beyond that their references go too. The text
// comes back as it was when nothing changes.
std::string confine_artwork(std::string_view svg, const platform::ReferenceScope& scope);

}  // namespace svgscene::renderer
