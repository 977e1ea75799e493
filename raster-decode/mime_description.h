#pragma once

// The desktop's view of the format catalogue: the types the desktop entry
// offers Korvi for, and the type file that defines those the shared MIME
// database lacks. Both are written at build time from the catalogue's rows.

#include <string>

namespace photodoc {

// Every row's MIME types, each once, in table order, each ended by ';' as
// the desktop entry's MimeType key holds them.
std::string desktop_mime_types();

// The shared-mime-info XML that defines the rows' own types.
std::string mime_definitions_xml();

}  // namespace photodoc
