// The facade's paths methods, each handed to the paths job.

#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/paths_job.h"

namespace skiabridge {

// Offers path editing on the model while pathsJob_ does the work. The methods pass their arguments
// on unchecked and return the job's answer, so behaviour is changed in the job, and a new
// parameter has to be added in both places. rebuildPathsScene is the step adoptDocument takes
// after swapping the document and before giving the canvas its scene. Where a method takes an
// error string, the pointer goes straight to the job.
void WexoDivuzModel::rebuildPathsScene() { pathsJob_->documentAdopted(); }

void WexoDivuzModel::installPathHooks() { PathsJob::installHooks(); }

// Hands out a mutable scene even from a const model, so const here does not stop a caller from
// changing it.
svgscene::Scene* WexoDivuzModel::pathsScene() const { return pathsJob_->scene(); }

// The same scene with its type erased, which adoptDocument passes to the canvas. Whoever receives
// it must cast it back to the type the job returned.
void* WexoDivuzModel::pathsSceneOpaquePtr() const { return pathsJob_->scene(); }

std::uint64_t WexoDivuzModel::pathsRootNodeId() const { return pathsJob_->rootNodeId(); }

std::uint64_t WexoDivuzModel::pathsNodeIdFor(const std::string& pathId) const { return pathsJob_->nodeIdFor(pathId); }

void WexoDivuzModel::pathsSceneDidChange() { pathsJob_->sceneDidChange(); }

void WexoDivuzModel::pathsSceneDidCommit(const std::string& label) { pathsJob_->sceneDidCommit(label); }

void WexoDivuzModel::pathsSceneUndo() { pathsJob_->sceneUndo(); }

void WexoDivuzModel::pathsSceneRedo() { pathsJob_->sceneRedo(); }

// Takes a pixel callback and a scene callback under one label, so an edit that touches both can be
// given as one step. Each callback gets its own kind of transaction and answers with a bool.
bool WexoDivuzModel::runPathsStep(const std::string& label, const std::function<bool(photodoc::PixelTx&)>& raster,
                                  const std::function<bool(svgscene::Transaction&)>& scene) {
  return pathsJob_->runStep(label, raster, scene);
}

bool WexoDivuzModel::createRulerGuide(const std::string& orientation, double coord) {
  return pathsJob_->createRulerGuide(orientation, coord);
}

bool WexoDivuzModel::applyAISVG(const std::string& svg, bool replace, const std::string& label) {
  return pathsJob_->applyAISVG(svg, replace, label);
}

// The list is returned by value, so adding or deleting paths later does not alter one already
// taken.
std::vector<WexoDivuzPathInfo> WexoDivuzModel::paths() const { return pathsJob_->list(); }

// Returns a reference, not a copy. A caller that needs the old id after changing the active path
// should copy it first.
const std::string& WexoDivuzModel::activePathId() const { return pathsJob_->activePathId(); }

void WexoDivuzModel::setActivePathId(const std::string& pathId) { pathsJob_->setActivePathId(pathId); }

// The result may be empty, so test it before reading.
std::optional<WexoDivuzPathInfo> WexoDivuzModel::activePath() const { return pathsJob_->activePath(); }

std::string WexoDivuzModel::clippingPathName() const { return pathsJob_->clippingPathName(); }

double WexoDivuzModel::clippingFlatness() const { return pathsJob_->clippingFlatness(); }

bool WexoDivuzModel::hasPaths() const { return pathsJob_->hasPaths(); }

std::string WexoDivuzModel::aiContextSVG() const { return pathsJob_->aiContextSVG(); }

std::string WexoDivuzModel::pathDataFor(const std::string& pathId) const { return pathsJob_->pathDataFor(pathId); }

std::string WexoDivuzModel::createPathWithData(const std::string& data, const std::string& kind,
                                               const std::string& name, const std::string& label) {
  return pathsJob_->createPathWithData(data, kind, name, label);
}

// fillRGB is a signed 64-bit number, unlike the unsigned 32-bit colour of strokePath. It can
// therefore hold negative values, and these reach the job as they are.
std::string WexoDivuzModel::createShapeLayerWithPathData(const std::string& data, std::int64_t fillRGB,
                                                         const std::string& label) {
  return pathsJob_->createShapeLayerWithPathData(data, fillRGB, label);
}

bool WexoDivuzModel::setPathAttribute(const std::string& pathId, const std::string& key, const std::string& value,
                                      const std::string& label) {
  return pathsJob_->setPathAttribute(pathId, key, value, label);
}

bool WexoDivuzModel::savePath(const std::string& pathId, const std::string& name) {
  return pathsJob_->savePath(pathId, name);
}

bool WexoDivuzModel::renamePath(const std::string& pathId, const std::string& name) {
  return pathsJob_->renamePath(pathId, name);
}

std::string WexoDivuzModel::duplicatePath(const std::string& pathId) { return pathsJob_->duplicatePath(pathId); }

bool WexoDivuzModel::deletePath(const std::string& pathId) { return pathsJob_->deletePath(pathId); }

// The job gets the whole list in one call, which is not the same as calling deletePath for each
// id, where every call stands alone.
bool WexoDivuzModel::deletePaths(const std::vector<std::string>& pathIds) { return pathsJob_->deletePaths(pathIds); }

bool WexoDivuzModel::setClippingPath(const std::string& pathId, double flatness) {
  return pathsJob_->setClippingPath(pathId, flatness);
}

bool WexoDivuzModel::setVectorMask(std::uint64_t layerId, const std::string& pathId, const std::string& label,
                                   std::string* error) {
  return pathsJob_->setVectorMask(layerId, pathId, label, error);
}

bool WexoDivuzModel::enableVectorMask(std::uint64_t layerId, bool enabled, std::string* error) {
  return pathsJob_->enableVectorMask(layerId, enabled, error);
}

// Goes to the paths job and not to selection_, though it takes the same combine, feather and
// antiAlias values as the selection calls.
bool WexoDivuzModel::pathToSelection(const std::string& pathId, std::int64_t combine, double feather, bool antiAlias,
                                     std::string* error) {
  return pathsJob_->pathToSelection(pathId, combine, feather, antiAlias, error);
}

// The answer is a string and not a bool, so the reason for a failure can only come through error.
std::string WexoDivuzModel::makeWorkPathFromSelectionTolerance(double tolerance, std::string* error) {
  return pathsJob_->makeWorkPathFromSelectionTolerance(tolerance, error);
}

// opacity and mode are both bytes and stand side by side, so swapping them still compiles.
bool WexoDivuzModel::paintPathMask(const photodoc::Plane8& coverage, const photodoc::PaintSource& source,
                                   std::uint8_t opacity, std::uint8_t mode, bool preserveTransparency,
                                   const std::string& label, std::string* error) {
  return pathsJob_->paintPathMask(coverage, source, opacity, mode, preserveTransparency, label, error);
}

bool WexoDivuzModel::fillPath(const std::string& pathId, const WexoDivuzFillOptions& options, bool antiAlias,
                              std::string* error) {
  return pathsJob_->fillPath(pathId, options, antiAlias, error);
}

bool WexoDivuzModel::strokePath(const std::string& pathId, double width, std::uint32_t colorRGB, std::string* error) {
  return pathsJob_->strokePath(pathId, width, colorRGB, error);
}

// An optional result, so a caller must be ready to draw a path without a thumbnail.
std::optional<WexoDivuzModel::PathThumbnail> WexoDivuzModel::pathThumbnail(const std::string& pathId, double width,
                                                                           double height) const {
  return pathsJob_->pathThumbnail(pathId, width, height);
}

// Both pointers go on without a null test here.
void WexoDivuzModel::placeInsertParent(std::uint64_t* parent, std::int32_t* index) {
  pathsJob_->placeInsertParent(parent, index);
}

void WexoDivuzModel::placeRecomposite() { pathsJob_->placeRecomposite(); }

// The offsets are whole numbers, so a fractional move has to be rounded before the call. The body
// is passed by reference and must stay alive until the call returns.
std::uint64_t WexoDivuzModel::wexoDuplicateInOneStep(const std::string& label, std::int64_t dx, std::int64_t dy,
                                                     const DuplicateBody& body, const std::string& fallback,
                                                     std::string* error) {
  return pathsJob_->duplicateInOneStep(label, dx, dy, body, fallback, error);
}

// Takes all the roots at once, so that deleting several layers can be a single step under one
// label.
bool WexoDivuzModel::wexoDeleteInOneStep(const std::string& label, const std::vector<std::uint64_t>& roots,
                                         const DeleteBody& body, const std::string& fallback, std::string* error) {
  return pathsJob_->deleteInOneStep(label, roots, body, fallback, error);
}

// Works inside the PixelTx the caller passes in, so it belongs within a step that is already open,
// unlike the two calls above, which take a body instead.
bool WexoDivuzModel::wexoGiveOwnVectorMaskPathsTo(const std::vector<std::uint64_t>& newIds, photodoc::PixelTx& tx,
                                                  const std::string& label, std::int64_t dx, std::int64_t dy) {
  return pathsJob_->giveOwnVectorMaskPathsTo(newIds, tx, label, dx, dy);
}

}  // namespace skiabridge
