#include "Brenlow/windowing/svg_pasteboard.h"

#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "Brenlow/windowing/WexoSystemPasteboard.h"

namespace brenlow {

// The engine holds the one reader and writer of the artwork types.

std::optional<std::string> pasteboardSVGText() {
  const WexoSystemPasteboard board;
  return WexoSkiaEngine::pasteboardSVGText(&board);
}

void writePasteboardSVG(const std::string& svg) {
  WexoSystemPasteboard board;
  WexoSkiaEngine::writeSVGToPasteboard(&board, svg);
}

}  // namespace brenlow
