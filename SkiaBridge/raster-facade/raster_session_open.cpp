// Every road by which a raster document comes into a window ends in
// adoptDocument, which swaps it in, resets the history and binds it to the
// canvas; the roads themselves are the file road's.
#include "SkiaBridge/raster-facade/WexoDivuzCanvas.h"
#include "SkiaBridge/raster-facade/raster_session.h"
#include "SkiaBridge/raster-facade/paths_job.h"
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

void RasterSession::adoptDocument(std::unique_ptr<photodoc::DivuzDocument>& document) {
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

  doc_ = std::move(document);
  files_->documentAdopted();
  history_->clear();
  markClean();
  pathsJob().documentAdopted();
  if (view && doc_) {
    view->bindDivuzDocument(doc_.get());
    view->divuzSetPathsScene(pathsJob().scene());
  }
  applyDirty({}, photodoc::HistoryEvent::Clear);
}

}  // namespace skiabridge
