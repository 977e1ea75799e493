#pragma once

// A model's SVG made safe to put into a document: no scripts or event
// handlers, and no reference that could pull a file or an address into the
// document (which the next request would send out). Only data: URLs of
// pictures other than SVG and references inside the markup itself ("#id")
// are kept.

#include <optional>
#include <string>
#include <string_view>

namespace brenlow::ai {

// The markup with every href (plain or prefixed) that may not stay removed, and scripts and "on…" attributes
// stripped. None with a sentence when the markup nests too deeply to be
// read whole, or holds no element at all.
std::optional<std::string> reply_svg_for_document(std::string_view svg, std::string* error = nullptr);

// Whether an href value may stay in a reply's markup.
bool reply_href_allowed(std::string_view href);

}  // namespace brenlow::ai
