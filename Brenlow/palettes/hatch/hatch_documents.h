#pragma once

// The hatch store's tie to the document windows: the active window's
// native engine as the store's engine, and the window controller's
// selection refresh, which lets the store follow a selected hatch.

#include <memory>

namespace brenlow {

class WexoWindowSession;
class WexoHatchEngine;

// The hatch commands of a vector window's native engine; none for raster
// windows and windows without one.
std::shared_ptr<WexoHatchEngine> hatchEngine(const std::shared_ptr<WexoWindowSession>& doc);
// Points the shared store at the palette manager's active window.
void bindHatchStore();

}  // namespace brenlow
