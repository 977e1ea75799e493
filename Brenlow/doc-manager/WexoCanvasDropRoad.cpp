/*
 * Turns files and swatches dropped on the canvas into placed content or a fill. An event filter on
 * the canvas widget translates Qt drag events into the canvas's own drag record and passes them to
 * its drop target, which answers through three callbacks set by install. Those callbacks reach the
 * window session weakly and call the free functions here, where the kind of document decides what
 * happens. The probe made during a drag and the final swatch drop share one lookup, so they agree
 * on which swatches count.
 */
#include "Brenlow/doc-manager/WexoCanvasDropRoad.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

#include <algorithm>
#include <cctype>
#include <string>

#include "Brenlow/doc-manager/WexoWindowSession.h"
#include "Brenlow/doc-manager/WexoWindowVector.h"
#include "Brenlow/doc-manager/WexoWindowPalettes.h"
#include "Brenlow/doc-manager/WexoWindowRoads.h"
#include "Brenlow/models/window-controller/WexoSwatchesVM.h"
#include "Brenlow/doc-manager/WexoNewDocumentController.h"
#include "Brenlow/doc-manager/WexoPlaceRoads.h"
#include "Brenlow/doc-manager/WexoVectorPlaceRoads.h"
#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/WexoSkiaView.h"
#include "SkiaBridge/raster-facade/camera_raw_documents.h"
#include "SkiaBridge/canvas_drop_target.h"
#include "SkiaBridge/vector-facade/swatches.h"
#include "SkiaBridge/widget/WexoSkiaViewWidget.h"

namespace brenlow {

namespace {

constexpr double kDropCascade = 12;

// The extension is compared in lower case, so "Art.SVG" matches while "art.svg.png" does not. The
// unsigned char parameter matters because tolower is undefined for negative values.
bool is_svg_file(const std::filesystem::path& file) {
  std::string extension = file.extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension == ".svg";
}

}  // namespace

void drop_files_on_canvas(WexoWindowSession& window, const std::vector<std::filesystem::path>& files,
                          skiabridge::WexoPoint at) {
  if (window.has_raster_document()) {
    // Only a single dropped file is placed interactively; with several, each is placed without
    // that step. The drop point plays no part for raster documents.
    const bool interactive = files.size() == 1;
    for (const std::filesystem::path& file : files)
      window.roads().place_roads().placeRasterFileDropped(file, interactive);
    return;
  }
  if (!window.has_vector_document()) return;
  // From here on the point is in document coordinates, so the cascade offset below does not depend
  // on the zoom.
  if (skiabridge::WexoSkiaView* canvas = window.canvas()) at = canvas->worldFromView(at);
  int placed = 0;
  for (const std::filesystem::path& file : files) {
    // A camera-raw file is developed into a document of its own: a link could not show it.
    if (skiabridge::CameraRawDocuments::isCameraRawURL(file)) {
      // Without a document controller the file is skipped; either way it never falls through to
      // the linked-image path.
      if (WexoNewDocumentController* documents = WexoNewDocumentController::shared()) {
        documents->openDocumentWithContentsOfURL(file, true, {});
      }
      continue;
    }
    if (is_svg_file(file)) {
      window.roads().vector_place_roads().importSVGFile(file);
      continue;
    }
    // Only linked images advance the count. Dropping a.png, b.svg and c.png at (100, 50) puts
    // a.png at (100, 50) and c.png at (112, 62), since the SVG takes no step.
    const double offset = kDropCascade * placed++;
    window.roads().vector_place_roads().placeLinkedImage(file,
                                                         WexoSkiaEngine::DocumentPoint{at.x + offset, at.y + offset});
  }
}

// Looks for an id first and a name second, and returns a copy.
std::optional<WexoSwatch> swatch_for_drag(WexoWindowSession& window, const std::string& text) {
  if (!window.has_vector_document()) return std::nullopt;
  const std::vector<WexoSwatch>& swatches = window.palettes().svg_swatches_vm()->swatches();
  auto usable = [](const WexoSwatch& swatch) { return !swatch.isGradient(); };
  for (const WexoSwatch& swatch : swatches) {
    // An id match settles the answer even when it is a gradient, which gives nothing rather than
    // trying the text as a name.
    if (swatch.id == text) return usable(swatch) ? std::optional<WexoSwatch>(swatch) : std::nullopt;
  }
  for (const WexoSwatch& swatch : swatches) {
    // Gradients are passed over here, so if a gradient and a plain swatch share a name, the plain
    // one is found whichever comes first.
    if (swatch.name == text && usable(swatch)) return swatch;
  }
  return std::nullopt;
}

bool drop_swatch_on_canvas(WexoWindowSession& window, const std::string& text, const std::string& nid) {
  std::optional<WexoSwatch> swatch = swatch_for_drag(window, text);
  if (!swatch || !window.vector().skia_engine() || !window.vector().skia_engine()->native_model->hasMaster())
    return false;
  // Colour work is done on a copy, while the id handed to apply below remains that of the dropped
  // swatch, also for a tint.
  WexoSwatch applied = *swatch;
  if (swatch->isTint()) {
    if (std::optional<WexoSwatch> base = window.palettes().svg_swatches_vm()->parentSwatch(*swatch))
      applied.swatchRowColor(*base);
  }
  // A none swatch is written as the word "none" instead of a hex colour.
  const std::string colour = swatch->isNone() ? std::string("none") : applied.tintedHex(100);
  // A refused fill returns before the page mirror and the usage counts are touched.
  if (!window.vector().skia_engine()->native_model->swatches().apply({nid}, "fill", swatch->id, colour)) return false;
  window.vector().skia_engine()->mirrorMasterToPageAsync();
  window.palettes().svg_swatches_vm()->refreshUsage();
  return true;
}

// Null data yields a record holding only the point. A drag can carry both files and text, and both
// are then filled in.
skiabridge::CanvasDrag canvas_drag_of(const QMimeData* data, skiabridge::WexoPoint at) {
  skiabridge::CanvasDrag drag;
  drag.at = at;
  if (!data) return drag;
  if (data->hasUrls()) {
    for (const QUrl& url : data->urls()) {
      if (url.isLocalFile()) drag.urls.push_back("file://" + url.toLocalFile().toStdString());
    }
  }
  if (data->hasText()) drag.plainText = data->text().toStdString();
  return drag;
}

// The canvas is also the QObject parent, so it deletes this filter and canvas_ stays valid for the
// filter's life.
WexoCanvasDropTarget::WexoCanvasDropTarget(skiabridge::WexoSkiaViewWidget* canvas) : QObject(canvas), canvas_(canvas) {}

void WexoCanvasDropTarget::install(skiabridge::WexoSkiaViewWidget* canvas, std::weak_ptr<WexoWindowSession> window) {
  if (!canvas) return;
  skiabridge::CanvasDropTarget& drops = canvas->canvas().drops();
  // The weak pointer keeps the canvas from holding its session alive; once the session is gone,
  // drops do nothing and the probe answers no.
  drops.onDropFiles = [window](const std::vector<std::filesystem::path>& files, skiabridge::WexoPoint at) {
    if (std::shared_ptr<WexoWindowSession> self = window.lock()) drop_files_on_canvas(*self, files, at);
  };
  drops.onSwatchDragProbe = [window](const std::string& text) {
    std::shared_ptr<WexoWindowSession> self = window.lock();
    return self && swatch_for_drag(*self, text).has_value();
  };
  drops.onDropSwatch = [window](const std::string& text, const std::string& nid) {
    if (std::shared_ptr<WexoWindowSession> self = window.lock()) drop_swatch_on_canvas(*self, text, nid);
  };
  canvas->setAcceptDrops(true);
  // Not leaked: the canvas owns the filter as its child. Each call adds another one.
  canvas->installEventFilter(new WexoCanvasDropTarget(canvas));
}

bool WexoCanvasDropTarget::eventFilter(QObject* watched, QEvent* event) {
  skiabridge::CanvasDropTarget& drops = canvas_->canvas().drops();
  switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
      // Qt's enter and move events both derive from QDropEvent, so one cast serves the two cases.
      auto* drag = static_cast<QDropEvent*>(event);
      const QPointF at = drag->position();
      const skiabridge::CanvasDrag read = canvas_drag_of(drag->mimeData(), {at.x(), at.y()});
      const bool copy = (event->type() == QEvent::DragEnter ? drops.draggingEntered(read)
                                                            : drops.draggingUpdated(read)) ==
                        skiabridge::CanvasDragOperation::copy;
      if (copy) {
        drag->setDropAction(Qt::CopyAction);
        drag->accept();
      } else {
        drag->ignore();
      }
      // A swatch entering over bare canvas keeps coming so that the objects it crosses are asked.
      if (event->type() == QEvent::DragEnter && !copy && drops.swatchIdFromDrag(read)) drag->accept();
      return true;
    }
    case QEvent::DragLeave:
      drops.draggingExited();
      return true;
    case QEvent::Drop: {
      auto* drop = static_cast<QDropEvent*>(event);
      const QPointF at = drop->position();
      // The result is kept because draggingEnded runs whether or not the drop succeeded, before
      // the event is answered.
      const bool done = drops.performDragOperation(canvas_drag_of(drop->mimeData(), {at.x(), at.y()}));
      drops.draggingEnded();
      if (done) {
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
      } else {
        drop->ignore();
      }
      return true;
    }
    default:
      // Other events go to the base class, which does not consume them, so the canvas still
      // handles them itself.
      return QObject::eventFilter(watched, event);
  }
}

}  // namespace brenlow
