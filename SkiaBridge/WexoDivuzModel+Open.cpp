// Every road by which a raster document comes into a window ends in
// adoptDocument, which swaps it in, resets the history and binds it to the
// canvas; the roads themselves are the file road's.
#include "SkiaBridge/WexoDivuzCanvas.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/raster-facade/layer_commands.h"
#include "SkiaBridge/raster-facade/layer_transforms_job.h"
#include "SkiaBridge/raster-facade/tonal_previews.h"
#include "SkiaBridge/raster-facade/selection_job.h"
#include "SkiaBridge/raster-facade/modes_and_profiles.h"
#include "SkiaBridge/raster-facade/filters_job.h"
#include "SkiaBridge/raster-facade/smart_objects.h"
#include "platform/perf_log.h"

namespace skiabridge {

// Swaps a raster document into the model and passes the calls that open or create one to files_.
// The canvas is unbound first because it was handed a raw pointer to the old document, which doc_
// is about to let go. The tonal, filter, layer, mode, thumbnail, channel, selection, smart object
// and transform jobs are told while doc_ still holds the old document; files_ and the paths job
// are told after the swap. Only then does the canvas get the new document.
void WexoDivuzModel::adoptDocument(std::unique_ptr<photodoc::DivuzDocument>& document) {
  platform::PerfScope scope("open: adoptDocument (bind + first compositor pass)");
  std::shared_ptr<WexoDivuzCanvas> view = boundView_.lock();
  if (canvasShowsDocument(view)) view->unbindDivuzDocument();
  tonal_->documentAdopted();
  filters_->documentAdopted();
  layers_->documentAdopted();
  modes_->documentAdopted();
  resetMasksAndChannels();
  selection_->documentAdopted();
  smartObjects_->documentAdopted();
  transforms_->documentAdopted();

  // The move leaves the caller's pointer empty. Calls above this line still see the old document
  // through doc_, calls below it see the new one, so moving a call across it changes what that
  // call works on.
  doc_ = std::move(document);
  files_->documentAdopted();
  // Steps recorded on the old document must not be undone on the new one.
  history_->clear();
  markClean();
  rebuildPathsScene();
  // The paths scene has to be rebuilt before this, since pathsSceneOpaquePtr fetches it from the
  // paths job. With no live canvas or an empty document, nothing is bound.
  if (view && doc_) {
    view->bindDivuzDocument(doc_.get());
    view->divuzSetPathsScene(pathsSceneOpaquePtr());
  }
  // Runs last, when the document, the history, the paths scene and the canvas already agree.
  applyDirty({}, photodoc::HistoryEvent::Clear);
}

// The pointer goes by reference, so the document can be moved out of it, as adoptDocument does.
bool WexoDivuzModel::finishOpen(std::unique_ptr<photodoc::DivuzDocument>& document, bool asBackground,
                                std::string* error) {
  return files_->finishOpen(document, asBackground, error);
}

bool WexoDivuzModel::openImageAtPath(const std::string& path, std::string* error) {
  return files_->openImageAtPath(path, error);
}

bool WexoDivuzModel::openImageData(const std::string& data, const std::string& hint, bool asBackground,
                                   std::string* error) {
  return files_->openImageData(data, hint, asBackground, error);
}

bool WexoDivuzModel::openForcedFormatAtPath(const std::string& path, const std::string& formatUTI,
                                            std::string* error) {
  return files_->openForcedFormatAtPath(path, formatUTI, error);
}

bool WexoDivuzModel::newDocumentWithWidth(std::int64_t width, std::int64_t height, double dpi, int mode,
                                          int contents, std::uint32_t backgroundRGB, std::string* error) {
  return files_->newDocumentWithWidth(width, height, dpi, mode, contents, backgroundRGB, error);
}

const std::string& WexoDivuzModel::openNote() const { return files_->openNote(); }

}  // namespace skiabridge
