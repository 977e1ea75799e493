#pragma once

// A new tool in the active raster window brings the Control Palette up,
// unless the user closed it ("WexoOptionsBarUserClosed", which the palette
// manager sets on hiding the palette and clears on showing it). Main thread only.

namespace brenlow {

// Through the current palette manager: shows "Control Palette" for the
// active document's window (else the main window) when the user has not
// closed it and it is not already visible.
void showOptionsBarIfAllowed();

}  // namespace brenlow
