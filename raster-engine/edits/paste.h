#pragma once

// Paste, Paste Into and Paste Behind: a Clipboard record becomes a new pixel
// layer of the document, as one History step. Pasting into the document the
// pixels came from puts them back in place; otherwise they are centred on a
// target. Paste Into masks the layer by the selection and drops it.

#include <cstdint>
#include <string>
#include <vector>

#include "raster-engine/document/divuz_document.h"
#include "raster-engine/edits/clipboard.h"
#include "raster-engine/history/raster_history.h"

namespace photodoc {

enum class PasteKind : std::int32_t {
  Paste = 0,
  PasteInto = 1,
  PasteBehind = 2,
};

// The clipboard's colour planes in `destination`'s planes; `out` is emptied
// first and filled on success. False with "the clipboard is empty",
// "clipboard planes do not match its rect", "paste: plane clone failed",
// "paste: plane allocation failed" or "cannot paste <mode> pixels into a
// <mode> document; convert the document first".
bool convert_clipboard_planes(const Clipboard& clipboard, Mode destination, std::vector<Plane8>& out,
                              std::string* error);
// The same over the clipboard's 16-bit samples; false, `out` empty, when it
// has none or they do not convert at 16 bits.
bool convert_clipboard_deep_planes(const Clipboard& clipboard, Mode destination, std::vector<Plane16>& out);

// The new layer's id, 0 on failure. `placement` (document pixels, may be
// empty) is the target of Paste and Paste Behind when not empty.
std::uint64_t paste_as_layer(DivuzDocument& document, History& history, const Clipboard& clipboard,
                             const IRect& placement, PasteKind kind, std::string* error);
std::uint64_t paste_normal(DivuzDocument& document, History& history, const Clipboard& clipboard,
                           const IRect& placement, std::string* error);
std::uint64_t paste_into(DivuzDocument& document, History& history, const Clipboard& clipboard,
                         const IRect& placement, std::string* error);
std::uint64_t paste_behind(DivuzDocument& document, History& history, const Clipboard& clipboard,
                           const IRect& placement, std::string* error);

}  // namespace photodoc
