#include "Brenlow/doc-manager/WexoCanvasDropRoad.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

#include <algorithm>
#include <cctype>
#include <string>

#include "Brenlow/doc-manager/WexoDocManager.h"
#include "Brenlow/doc-manager/WexoPlaceRoads.h"
#include "Brenlow/doc-manager/WexoVectorPlaceRoads.h"
#include "SkiaBridge/WexoSkiaView.h"

namespace brenlow {

namespace {

constexpr double kDropCascade = 12;

bool is_svg_file(const std::filesystem::path& file) {
  std::string extension = file.extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension == ".svg";
}

std::vector<std::filesystem::path> local_files(const QMimeData* data) {
  std::vector<std::filesystem::path> files;
  if (!data || !data->hasUrls()) return files;
  for (const QUrl& url : data->urls()) {
    if (url.isLocalFile()) files.emplace_back(url.toLocalFile().toStdString());
  }
  return files;
}

}  // namespace

void drop_files_on_canvas(WexoDocManager& window, const std::vector<std::filesystem::path>& files,
                          skiabridge::WexoPoint at) {
  if (window.has_raster_document()) {
    const bool interactive = files.size() == 1;
    for (const std::filesystem::path& file : files) window.place_roads().placeRasterFileDropped(file, interactive);
    return;
  }
  if (!window.has_vector_document()) return;
  if (skiabridge::WexoSkiaView* canvas = window.canvas()) at = canvas->worldFromView(at);
  int placed = 0;
  for (const std::filesystem::path& file : files) {
    if (is_svg_file(file)) {
      window.vector_place_roads().importSVGFile(file);
      continue;
    }
    const double offset = kDropCascade * placed++;
    window.vector_place_roads().placeLinkedImage(file, WexoSkiaEngine::DocumentPoint{at.x + offset, at.y + offset});
  }
}

WexoCanvasDropTarget::WexoCanvasDropTarget(QWidget* canvas, std::weak_ptr<WexoDocManager> window)
    : QObject(canvas), window_(std::move(window)) {}

void WexoCanvasDropTarget::install(QWidget* canvas, std::weak_ptr<WexoDocManager> window) {
  if (!canvas) return;
  canvas->setAcceptDrops(true);
  canvas->installEventFilter(new WexoCanvasDropTarget(canvas, std::move(window)));
}

bool WexoCanvasDropTarget::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
    auto* drag = static_cast<QDropEvent*>(event);
    if (!local_files(drag->mimeData()).empty() && !window_.expired()) {
      drag->acceptProposedAction();
      return true;
    }
    return false;
  }
  if (event->type() != QEvent::Drop) return QObject::eventFilter(watched, event);
  auto* drop = static_cast<QDropEvent*>(event);
  const std::vector<std::filesystem::path> files = local_files(drop->mimeData());
  std::shared_ptr<WexoDocManager> window = window_.lock();
  if (files.empty() || !window) return false;
  drop->acceptProposedAction();
  const QPointF at = drop->position();
  drop_files_on_canvas(*window, files, {at.x(), at.y()});
  return true;
}

}  // namespace brenlow
