#pragma once

// A document window as its jobs, menu rows and palettes see it, one role at
// a time: the document, its raster and vector models, the dialog host, the
// tools and selection, the view, the palette models and the window's menu
// roads (roads()); and which kind of document it holds, which most callers
// ask first.
// Callers include the role headers they reach. The window's controller
// implements every role (WexoWindowRoles.h). Main thread only.

#include <memory>
#include <optional>

#include "Brenlow/views/canvas_view_host.h"
#include "SkiaBridge/canvas-tools/tool_roles.h"

namespace skiabridge {
class CanvasNavigation;
class CanvasRasterHost;
class WexoSkiaView;
}  // namespace skiabridge

namespace brenlow {

class WexoWindowDialogs;
class WexoWindowDocument;
class WexoWindowPalettes;
class WexoWindowRaster;
class WexoWindowRoads;
class WexoWindowTools;
class WexoWindowVector;
class WexoWindowView;

class WexoWindowSession : public WexoCanvasViewHost {
 public:
  WexoWindowSession() = default;
  ~WexoWindowSession() override = default;
  WexoWindowSession(const WexoWindowSession&) = delete;
  WexoWindowSession& operator=(const WexoWindowSession&) = delete;

  // The session while its window lives; commands that outlive the window
  // hold it weakly.
  virtual std::weak_ptr<WexoWindowSession> weak_session() = 0;

  virtual bool has_vector_document() const = 0;
  virtual bool has_raster_document() const = 0;

  virtual WexoWindowDocument& document() = 0;
  virtual const WexoWindowDocument& document() const = 0;
  virtual WexoWindowRaster& raster() = 0;
  virtual const WexoWindowRaster& raster() const = 0;
  virtual WexoWindowVector& vector() = 0;
  virtual const WexoWindowVector& vector() const = 0;
  virtual WexoWindowDialogs& dialogs() = 0;
  virtual const WexoWindowDialogs& dialogs() const = 0;
  virtual WexoWindowTools& tools() = 0;
  virtual const WexoWindowTools& tools() const = 0;
  virtual WexoWindowView& view() = 0;
  virtual const WexoWindowView& view() const = 0;
  virtual WexoWindowPalettes& palettes() = 0;
  virtual const WexoWindowPalettes& palettes() const = 0;
  // The window's menu roads, which its controller owns.
  virtual WexoWindowRoads& roads() const = 0;

  // The window's canvas; none before the boot or after the window closed.
  skiabridge::WexoSkiaView* canvas() const;
  // Parts of the same canvas, for roads that need no more of it: where it
  // looks, its raster tools, and the roles its vector tools are given.
  skiabridge::CanvasNavigation* canvas_navigation() const;
  skiabridge::CanvasRasterHost* canvas_raster() const;
  std::optional<skiabridge::ToolRoles> canvas_roles() const;
};

class WexoDocManager;
// The controller's window as a session, for code that holds the controller
// by its own type without knowing it; null for null.
std::shared_ptr<WexoWindowSession> window_session(const std::shared_ptr<WexoDocManager>& controller);

}  // namespace brenlow
