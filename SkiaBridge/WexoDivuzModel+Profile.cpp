// The live profile preview of Convert to Profile.

#include "SkiaBridge/WexoDivuzCanvas.h"
#include "SkiaBridge/WexoDivuzModel.h"

namespace skiabridge {

// Previews a colour profile by putting it into doc_ itself and restoring the old one afterwards;
// the pixels are not touched. While a preview is armed, anything that reads the document's profile
// sees the previewed one, so each preview has to be ended. The redraw is skipped when the canvas
// shows another document.
void WexoDivuzModel::redrawThroughProfile() {
  std::shared_ptr<WexoDivuzCanvas> view = boundView_.lock();
  if (canvasShowsDocument(view)) view->divuzSelectionOnlyDidChange();
}

void WexoDivuzModel::beginICCProfilePreview(const std::vector<std::uint8_t>& profile) {
  if (!doc_) return;
  // Only the first call saves. Previewing B and then C on a document with profile A still keeps A;
  // saving each time would make B the one restored.
  if (!iccPreviewArmed_) {
    iccPreviewProfile_ = doc_->icc_profile;
    iccPreviewName_ = doc_->icc_name;
    iccPreviewArmed_ = true;
  }
  doc_->icc_profile = profile;
  // The old name would not describe the previewed profile.
  doc_->icc_name.clear();
  redrawThroughProfile();
}

void WexoDivuzModel::endICCProfilePreview() {
  if (iccPreviewArmed_ && doc_) {
    doc_->icc_profile = std::move(iccPreviewProfile_);
    doc_->icc_name = std::move(iccPreviewName_);
    iccPreviewProfile_.clear();
    iccPreviewName_.clear();
    iccPreviewArmed_ = false;
    redrawThroughProfile();
    return;
  }
  // Without a document there is nothing to restore, but the flag must still drop so that the next
  // preview saves afresh.
  iccPreviewArmed_ = false;
}

}  // namespace skiabridge
