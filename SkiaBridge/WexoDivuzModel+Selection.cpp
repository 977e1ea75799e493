// The facade's selection, clipboard and pattern interface: each forwards to
// the selection job, which owns that job's state and logic.
#include <utility>

#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/selection_job.h"

namespace skiabridge {

// Exposes selection, clipboard and pattern commands on the model, and leaves the work to
// SelectionJob. The calls fall into two groups. Those made through selection_ act on this model's
// own job, while the pasteboard and pattern calls made on the SelectionJob class use state that is
// shared by all models. Arguments are passed on without checks, so ranges and combine values are
// the job's concern. Commands return their result and leave the reason for a failure to error.
bool WexoDivuzModel::hasSelection() const { return selection_->hasSelection(); }

bool WexoDivuzModel::isWholeImageSelection() const { return selection_->isWholeImageSelection(); }

bool WexoDivuzModel::isRectSelection() const { return selection_->isRectSelection(); }

WexoDivuzRect WexoDivuzModel::selectionBounds() const { return selection_->selectionBounds(); }

// Not const, unlike the queries around it, so it cannot be called on a const model. The result is
// a pointer and should be tested before use.
const svgscene::PathData* WexoDivuzModel::selectionOutlinePath() { return selection_->selectionOutlinePath(); }

bool WexoDivuzModel::canReselect() const { return selection_->canReselect(); }

bool WexoDivuzModel::selectionHidden() const { return selection_->selectionHidden(); }

void WexoDivuzModel::setSelectionHidden(bool hidden) { selection_->setSelectionHidden(hidden); }

bool WexoDivuzModel::selectAll(std::string* error) { return selection_->selectAll(error); }

bool WexoDivuzModel::deselect(std::string* error) { return selection_->deselect(error); }

bool WexoDivuzModel::reselect(std::string* error) { return selection_->reselect(error); }

// combine is passed on as a plain number, so a value outside the known modes is not stopped here.
// The same holds for the other calls that take it.
bool WexoDivuzModel::selectRect(const WexoDivuzRect& rect, std::int64_t combine, double feather, bool antiAlias,
                                std::string* error) {
  return selection_->selectRect(rect, combine, feather, antiAlias, error);
}

bool WexoDivuzModel::selectEllipse(const WexoDivuzRect& rect, std::int64_t combine, double feather, bool antiAlias,
                                   std::string* error) {
  return selection_->selectEllipse(rect, combine, feather, antiAlias, error);
}

// The points are only read here. They are passed by reference, so a long lasso is not copied on
// the way to the job.
bool WexoDivuzModel::selectLassoPoints(const std::vector<WexoPoint>& points, std::int64_t combine, double feather,
                                       bool antiAlias, std::string* error) {
  return selection_->selectLassoPoints(points, combine, feather, antiAlias, error);
}

// The point is given in whole numbers, so a caller with a fractional canvas position must round it
// first.
bool WexoDivuzModel::selectWandAt(std::int64_t x, std::int64_t y, std::int64_t tolerance, bool contiguous,
                                  std::int64_t combine, bool antiAlias, std::string* error) {
  return selection_->selectWandAt(x, y, tolerance, contiguous, combine, antiAlias, error);
}

bool WexoDivuzModel::grow(std::int64_t tolerance, bool antiAlias, std::string* error) {
  return selection_->grow(tolerance, antiAlias, error);
}

bool WexoDivuzModel::similar(std::int64_t tolerance, bool antiAlias, std::string* error) {
  return selection_->similar(tolerance, antiAlias, error);
}

bool WexoDivuzModel::inverse(std::string* error) { return selection_->inverse(error); }

bool WexoDivuzModel::feather(double radius, std::string* error) { return selection_->feather(radius, error); }

// The offsets are relative to where the outline is now, so repeated calls add up: 5 and then 3
// move it by 8.
bool WexoDivuzModel::moveSelectionOutlineBy(std::int64_t dx, std::int64_t dy, std::string* error) {
  return selection_->moveSelectionOutlineBy(dx, dy, error);
}

bool WexoDivuzModel::border(std::int64_t width, std::string* error) { return selection_->border(width, error); }

bool WexoDivuzModel::selectionToAlphaChannel(const std::string& name, std::string* error) {
  return selection_->selectionToAlphaChannel(name, error);
}

// The index is not compared with the number of channels here.
bool WexoDivuzModel::alphaChannelToSelection(std::int64_t index, std::int64_t combine, std::string* error) {
  return selection_->alphaChannelToSelection(index, combine, error);
}

bool WexoDivuzModel::loadSelectionFromLayerTransparency(std::uint64_t layerId, std::int64_t combine,
                                                        std::string* error) {
  return selection_->loadSelectionFromLayerTransparency(layerId, combine, error);
}

bool WexoDivuzModel::loadSelectionFromLayerMask(std::uint64_t layerId, std::int64_t combine, std::string* error) {
  return selection_->loadSelectionFromLayerMask(layerId, combine, error);
}

// The string is a byte buffer and may contain zeros, so its length must be taken from size().
// Width and height describe its layout, and the origin says where it lies.
bool WexoDivuzModel::loadSelectionFromMaskBytes(const std::string& bytes, std::int64_t width, std::int64_t height,
                                                std::int64_t originX, std::int64_t originY, std::int64_t combine,
                                                std::string* error) {
  return selection_->loadSelectionFromMaskBytes(bytes, width, height, originX, originY, combine, error);
}

// Static state: the pasteboard set here serves every model, not just one. The shared pointer is
// moved on, which saves a change of its reference count.
void WexoDivuzModel::setGeneralPasteboard(std::shared_ptr<WexoPasteboard> pasteboard) {
  SelectionJob::setGeneralPasteboard(std::move(pasteboard));
}

std::shared_ptr<WexoPasteboard> WexoDivuzModel::generalPasteboard() { return SelectionJob::generalPasteboard(); }

// Asks the shared clipboard, so an image copied from one document counts in another as well.
bool WexoDivuzModel::hasClipboardImage() { return SelectionJob::hasClipboardImage(); }

bool WexoDivuzModel::clipboardHoldsNativePixels() { return SelectionJob::clipboardHoldsNativePixels(); }

std::string WexoDivuzModel::pasteboardSVGData() { return SelectionJob::pasteboardSVGData(); }

void WexoDivuzModel::clearClipboardImage() { SelectionJob::clearClipboardImage(); }

bool WexoDivuzModel::hasPattern() { return SelectionJob::hasPattern(); }

std::string WexoDivuzModel::patternName() { return SelectionJob::patternName(); }

// The name belongs to the one shared pattern, so a change made through one model shows in all.
void WexoDivuzModel::setPatternName(const std::string& name) { SelectionJob::setPatternName(name); }

// Returns a pointer to the shared pattern. Test it for null, and do not keep it across a call that
// defines another pattern.
const photodoc::Pattern* WexoDivuzModel::currentPattern() { return SelectionJob::currentPattern(); }

bool WexoDivuzModel::copyToPasteboard(bool merged, std::string* error) {
  return selection_->copyToPasteboard(merged, error);
}

// Answers a question instead of running a command, so true here does not mean success, although
// the method also takes an error string.
bool WexoDivuzModel::selectionMissesLayer(std::uint64_t layerId, const std::string& command,
                                          std::string* error) const {
  return selection_->selectionMissesLayer(layerId, command, error);
}

bool WexoDivuzModel::cutToPasteboard(std::uint32_t backgroundRGB, std::string* error) {
  return selection_->cutToPasteboard(backgroundRGB, error);
}

// Returns a 64-bit number where the neighbouring commands return a bool, so the result should not
// be narrowed.
std::uint64_t WexoDivuzModel::pasteKind(int kind, const WexoDivuzRect& target, std::string* error) {
  return selection_->pasteKind(kind, target, error);
}

bool WexoDivuzModel::definePattern(std::string* error) { return selection_->definePattern(error); }

// As with mask bytes, the string holds raw pixel data that may contain zeros, and width and height
// must match its layout.
bool WexoDivuzModel::definePatternFromRGBA(const std::string& rgba, std::int64_t width, std::int64_t height,
                                           std::string* error) {
  return selection_->definePatternFromRGBA(rgba, width, height, error);
}

}  // namespace skiabridge
