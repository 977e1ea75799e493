#pragma once

// The Brushes palette owns its window: made on first show with the palette
// chrome around the faces, its frame and visibility kept under
// "WexoPalette.Brushes" and "WexoPaletteVisible.Brushes", and registered
// with the palette manager as the self-managed "Brushes". Main thread only.

namespace brenlow {

class WexoPaletteManager;

// Registers the window's roads with the manager; a palette stored as open
// comes back when the manager's first turn runs.
void installBrushesPaletteWindow(WexoPaletteManager& manager);

}  // namespace brenlow
