#pragma once

// Files and swatches dropped on a document window's canvas. A raster
// document places each file into itself as a smart object (interactively
// only when one file was dropped); a vector document opens camera-raw files
// in windows of their own, imports ".svg" files and places every other file
// as a linked image centred at the drop point,
// each next one 12 units right of and below the one before. A swatch
// (its id or name as text) paints the fill of the object it is dropped on,
// one undo step. The canvas's drop target decides what a drag is; the event
// filter reads the widget's drag events into it. Main thread only.

#include <QObject>

#include <filesystem>
#include <memory>
#include <vector>

#include "SkiaBridge/values/WexoPoint.h"

#include <optional>
#include <string>

#include "Brenlow/models/swatch-library/WexoSwatch.h"

namespace skiabridge {
class WexoSkiaViewWidget;
struct CanvasDrag;
}

class QMimeData;

namespace brenlow {

class WexoWindowSession;

// `at` is the drop point in the canvas's view points.
void drop_files_on_canvas(WexoWindowSession& window, const std::vector<std::filesystem::path>& files,
                          skiabridge::WexoPoint at);
// The colour swatch of the window's vector document that `text` names by id
// or, failing that, by name; none for gradients and unknown text.
std::optional<WexoSwatch> swatch_for_drag(WexoWindowSession& window, const std::string& text);
// Paints the fill of the object `nid` with the swatch; false when nothing changed.
bool drop_swatch_on_canvas(WexoWindowSession& window, const std::string& text, const std::string& nid);
// The pasteboard of a drag as the canvas reads it.
skiabridge::CanvasDrag canvas_drag_of(const QMimeData* data, skiabridge::WexoPoint at);

class WexoCanvasDropTarget : public QObject {
 public:
  // Lets `canvas` take file and swatch drops for `window`; owned by the canvas.
  static void install(skiabridge::WexoSkiaViewWidget* canvas, std::weak_ptr<WexoWindowSession> window);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  explicit WexoCanvasDropTarget(skiabridge::WexoSkiaViewWidget* canvas);
  skiabridge::WexoSkiaViewWidget* canvas_;
};

}  // namespace brenlow
