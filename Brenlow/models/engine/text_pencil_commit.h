#pragma once

// A Text Pencil stroke written into the window's master: the facade's text
// job makes the carrying path and its text as one step, and the page follows
// with the new text selected. False when the master refused it.

namespace skiabridge {
struct TextPencilCommit;
}

namespace brenlow {

class WexoSkiaEngine;

bool text_pencil_commit(WexoSkiaEngine& engine, const skiabridge::TextPencilCommit& stroke);

}  // namespace brenlow
