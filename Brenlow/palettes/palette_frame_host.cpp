#include "Brenlow/palettes/palette_frame_host.h"

#include "Brenlow/windowing/palette_host.h"

namespace brenlow {

// The registry is the current palette host; nothing else is either.
WexoPaletteFrameHost* WexoPaletteFrameHost::current() {
  return dynamic_cast<WexoPaletteFrameHost*>(WexoPaletteHost::current());
}

}  // namespace brenlow
