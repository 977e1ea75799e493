#pragma once

// What the palette manager asks of top-level windows: which are document
// windows, palettes or file panels, which hold a sheet, and where their
// drawing area begins.

#include <memory>
#include <optional>

#include "Brenlow/models/placement/window_placement.h"

class QWidget;

namespace brenlow {

class WexoWindowSession;
class WexoDocWindowController;

// The document window `window` is, when it holds a controller.
WexoDocWindowController* document_window_of(QWidget* window);
bool is_palette(const QWidget* window);
bool is_file_panel(const QWidget* window);
// The controller's window while it is visible.
QWidget* window_of(const std::shared_ptr<WexoWindowSession>& doc);
// A visible window-modal dialog sits over `window`.
bool has_attached_sheet(const QWidget* window);
// Where the window's drawing area begins: under the tab strip when it
// shows, else under the menu bar.
std::optional<WexoWindowChrome> window_chrome(QWidget* window);

}  // namespace brenlow
