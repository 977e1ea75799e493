#pragma once

// Imported content opened as a new untitled window: encoded image bytes as a
// raster document (the vector window's Rasterize, the welcome window's
// sample). Failures are logged and otherwise silent. Main thread only.

#include <string>

namespace brenlow {

class Document;

// `title` names the new document when not empty; the bytes are decoded as
// a file named after it (or "Untitled") with `extension`, and open as the
// Background. The new, edited and shown document, or null (nothing is
// left open) when the bytes do not decode.
Document* rasterizeImportIntoNewDocument(const std::string& bytes, const std::string& title,
                                         const std::string& extension);

}  // namespace brenlow
