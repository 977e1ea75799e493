#pragma once

// What a palette's window and its frame ask of the palette registry: closing
// the palette and resetting them all from the frame, recording a drag as the
// user's placement, handing the keyboard back to the document, and the
// active document's canvas and colour-proof state for key routing and the
// backdrop. The registry implements it, so the window and the frame never
// see the registry itself. Main thread only.

#include <optional>
#include <string>

class QWidget;
namespace skiabridge {
class WexoSkiaViewWidget;
}

namespace brenlow {

class WexoPaletteFrameHost {
 public:
  // The current palette registry; null before the first is made and after
  // the last is gone.
  static WexoPaletteFrameHost* current();

  virtual void hidePalette(const std::string& name) = 0;
  // Asks first, then resets every palette.
  virtual void confirmResetAllPalettes(QWidget* relativeTo) = 0;
  virtual void markUserPlaced(QWidget* window) = 0;
  virtual void handKeyboardToDocument() = 0;
  // Null without an active document window.
  virtual skiabridge::WexoSkiaViewWidget* activeCanvas() const = 0;
  // The Color Proof state recorded for the active document, if any.
  virtual std::optional<bool> activeProofState() const = 0;

 protected:
  WexoPaletteFrameHost() = default;
  virtual ~WexoPaletteFrameHost() = default;
};

}  // namespace brenlow
