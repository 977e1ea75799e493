#pragma once

// Files dropped on a document window's canvas. A raster document places
// each file into itself (interactively only when one file was dropped); a
// vector document imports ".svg" files and places every other file as a
// linked image centred at the drop point, each next one 12 units right of
// and below the one before. The event filter turns the canvas widget's drag
// and drop events into that road. Main thread only.

#include <QObject>

#include <filesystem>
#include <memory>
#include <vector>

#include "SkiaBridge/values/WexoPoint.h"

class QWidget;

namespace brenlow {

class WexoDocManager;

// `at` is the drop point in the canvas's view points.
void drop_files_on_canvas(WexoDocManager& window, const std::vector<std::filesystem::path>& files,
                          skiabridge::WexoPoint at);

class WexoCanvasDropTarget : public QObject {
 public:
  // Lets `canvas` take drops of local files for `window`; owned by the canvas.
  static void install(QWidget* canvas, std::weak_ptr<WexoDocManager> window);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  WexoCanvasDropTarget(QWidget* canvas, std::weak_ptr<WexoDocManager> window);
  std::weak_ptr<WexoDocManager> window_;
};

}  // namespace brenlow
