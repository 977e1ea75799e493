/*
 * Takes the starting radius from the settings in appeared() and, on OK, writes it back before
 * passing it to the caller.
 */
#include "Brenlow/models/dialogs/WexoRoundCornersDialog.h"

#include "packages/utilities/settings/CRPrefUIObj.h"

namespace brenlow {

WexoRoundCornersDialog::WexoRoundCornersDialog(std::function<void()> onCancel, std::function<void(double)> onOK,
                                               utilities::CRPrefUIObj& pref)
    : on_cancel_(std::move(onCancel)), on_ok_(std::move(onOK)), pref_(pref) {}

void WexoRoundCornersDialog::appeared() { radius_ = pref_.settings().round_corners_start_radius(); }

void WexoRoundCornersDialog::ok() {
  const auto& stored = pref_.settings().round_corners_radius;
  // With no radius stored yet, even an untouched start value is saved. An equal one skips the
  // assignment, and with it the save and the observers.
  if (!stored || *stored != radius_) {
    utilities::CRSettings next = pref_.settings();
    next.round_corners_radius = radius_;
    // Assigning tells the observers and saves.
    pref_.set_settings(std::move(next));
  }
  if (on_ok_) on_ok_(radius_);
}

void WexoRoundCornersDialog::cancel() const {
  if (on_cancel_) on_cancel_();
}

}  // namespace brenlow
