/*
 * Turns field commits into preview requests and each button into a closing callback. A commit
 * first brings the other pair of the model up to date, because sendPreview() and the buttons read
 * only horizontal and vertical.
 */
#include "Brenlow/models/dialogs/WexoMoveDialog.h"

#include <utility>

namespace brenlow {

WexoMoveDialog::WexoMoveDialog(WexoMoveModel model, std::function<void()> onCancel, OK onOK, WexoMoveEngineRoad road)
    : model(model), on_cancel_(std::move(onCancel)), on_ok_(std::move(onOK)), road_(std::move(road)) {}

void WexoMoveDialog::setPreview(bool on) {
  preview_ = on;
  sendPreview();
}

void WexoMoveDialog::committedXY() {
  model.updatePolarFromXY();
  sendPreview();
}

void WexoMoveDialog::committedPolar() {
  model.updateXYFromPolar();
  sendPreview();
}

void WexoMoveDialog::sendPreview() const {
  if (ended_) return;
  if (preview_) {
    if (road_.previewMove) road_.previewMove(model.horizontal, model.vertical);
  } else if (road_.clearPreview) {
    road_.clearPreview();
  }
}

void WexoMoveDialog::ok() const {
  ended_ = true;
  if (road_.clearPreview) road_.clearPreview();
  if (on_ok_) on_ok_(model.horizontal, model.vertical, false);
}

void WexoMoveDialog::copy() const {
  ended_ = true;
  // True means the engine has taken on the copy, so the dialog leaves through on_cancel_ and the
  // opener does not copy a second time. Otherwise on_ok_ gets the offset with copy set.
  if (road_.duplicate && road_.duplicate(model.horizontal, model.vertical)) {
    if (on_cancel_) on_cancel_();
    return;
  }
  if (on_ok_) on_ok_(model.horizontal, model.vertical, true);
}

void WexoMoveDialog::cancel() const {
  ended_ = true;
  if (road_.clearPreview) road_.clearPreview();
  if (on_cancel_) on_cancel_();
}

void WexoMoveDialog::disappeared() const {
  ended_ = true;
  if (road_.clearPreview) road_.clearPreview();
}

}  // namespace brenlow
