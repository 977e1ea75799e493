#pragma once

// What the palette manager asks of top-level windows: which are document
// windows, palettes or file panels, and which hold a sheet.

#include <memory>

class QWidget;

namespace brenlow {

class WexoDocManager;
class WexoDocWindowController;

// The document window `window` is, when it holds a controller.
WexoDocWindowController* document_window_of(QWidget* window);
bool is_palette(const QWidget* window);
bool is_file_panel(const QWidget* window);
// The controller's window while it is visible.
QWidget* window_of(const std::shared_ptr<WexoDocManager>& doc);
// A visible window-modal dialog sits over `window`.
bool has_attached_sheet(const QWidget* window);

}  // namespace brenlow
