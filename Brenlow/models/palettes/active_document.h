#pragma once

// What the controls read of the active document window (the main window's
// document, whose palettes are bound to it). The palette manager supplies
// the facts; until it does, there is no active document window.

#include <functional>
#include <optional>
#include <string>

namespace brenlow {

struct WexoActiveDocumentFacts {
  // Reference point of the selection's box, 0…8 row by row from the top left.
  int reference_anchor_index = 0;
  // The window's fill and stroke (a raster window's foreground and background)
  // as "#RRGGBB"; may be empty.
  std::string fillHex;
  std::string strokeHex;
};

// Replaces the source of the facts; an empty function means no active window.
void set_active_document_source(std::function<std::optional<WexoActiveDocumentFacts>()> source);
std::optional<WexoActiveDocumentFacts> active_document_facts();

// The reference anchor of the active document window held in 0…8; 0 without one.
int activeReferenceAnchorIndex();

}  // namespace brenlow
